#pragma once
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

// The asset that gives colliders their friction and bounciness; fixtures
// keep the values they were created with.
class PhysicsMaterial2D : public NamedObject, public Material2DValues
{
public:
    TEVLO_CLASS(PhysicsMaterial2D, NamedObject)
    PhysicsMaterial2D(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override { Material2DValues::Reset(); }
    void CheckConsistency() override { Material2DValues::CheckConsistency(); }
    TEVLO_DECLARE_TRANSFERS();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};
