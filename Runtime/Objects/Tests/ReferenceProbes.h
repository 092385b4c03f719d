#pragma once
#include <string>
#include <vector>
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

// A test component (class ID 22, "ReferenceProbe") with one serialized object
// reference and one integer. Its awakes are recorded as
// "<game object name>:Awake<mode>@<world x>".
constexpr int kReferenceProbeClassID = 22;
class ReferenceProbe : public Component
{
public:
    static constexpr int kClassID = kReferenceProbeClassID;
    ReferenceProbe(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void AwakeFromLoad(int mode) override;
    TEVLO_DECLARE_TRANSFERS();

    PPtr<Object> target;
    int value = 0;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

// A test asset (class ID 24, "ReferenceAsset"): a named object with one
// serialized object reference.
constexpr int kReferenceAssetClassID = 24;
class ReferenceAsset : public NamedObject
{
public:
    static constexpr int kClassID = kReferenceAssetClassID;
    ReferenceAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    TEVLO_DECLARE_TRANSFERS();

    PPtr<Object> reference;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

std::vector<std::string>& ReferenceProbeEvents();
