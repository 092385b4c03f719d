#pragma once
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/NamedObject.h"

// Friction and bounciness of colliders: each loaded material owns one entry
// of the kit scene's material table, which shapes name by index.
class PhysicMaterial : public NamedObject
{
public:
    TEVLO_CLASS(PhysicMaterial, NamedObject)
    PhysicMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    bool ReleaseMainThreadResources() override;
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    // The kit descriptor of the serialized values.
    KitMaterialDesc MakeDescriptor() const;
    void CopyToDefaultMaterial();
    void ReleaseKitMaterial();
    int GetMaterialIndex() const { return m_MaterialIndex; }
    // Scene rebuild: the index becomes the new one (0 when refused).
    void SetMaterialIndex(int index) { m_MaterialIndex = index; }
    const KitMaterialDesc& GetKitDescriptor() const { return m_KitDesc; }

    static void InitializeClass();

    float dynamicFriction = 0.4f;
    float staticFriction = 0.4f;
    float bounciness = 0.0f;
    int frictionCombine = 0;
    int bounceCombine = 0;
    Vector3f frictionDirection2;
    float dynamicFriction2 = 0.0f;
    float staticFriction2 = 0.0f;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void UpdateAnisotropy(KitMaterialDesc& desc) const;

    int m_MaterialIndex = -1;
    KitMaterialDesc m_KitDesc;
};
