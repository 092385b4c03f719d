#include "Runtime/Objects/Tests/ReferenceProbes.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include <cstdio>

namespace
{
template<class TransferFunction>
void TransferProbe(ReferenceProbe& probe, TransferFunction& transfer)
{
    transfer.Transfer(probe.target, "m_Target");
    transfer.Transfer(probe.value, "m_Value");
}

template<class TransferFunction>
void TransferAsset(ReferenceAsset& asset, TransferFunction& transfer)
{
    transfer.Transfer(asset.reference, "m_Reference");
}

void RecordClasses()
{
    ClassID(
        kReferenceProbeClassID,
        [] { Object::RegisterClass(kReferenceProbeClassID, 2, "ReferenceProbe", int(sizeof(ReferenceProbe)), &ProduceObjectOfClass<ReferenceProbe>, false); },
        nullptr, nullptr, nullptr);
    ClassID(
        kReferenceAssetClassID,
        [] { Object::RegisterClass(kReferenceAssetClassID, 130, "ReferenceAsset", int(sizeof(ReferenceAsset)), &ProduceObjectOfClass<ReferenceAsset>, false); },
        nullptr, nullptr, nullptr);
}

int s_Registered = AddObjectModelTestSetup(ObjectModelTestSetup{&RecordClasses, nullptr, 2});
}

std::vector<std::string>& ReferenceProbeEvents()
{
    static std::vector<std::string> events;
    return events;
}

void ReferenceProbe::AwakeFromLoad(int mode)
{
    Component::AwakeFromLoad(mode);
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    char text[128];
    std::snprintf(text, sizeof(text), "%s:Awake%d@%g", go != nullptr ? go->GetName() : "?", mode,
        transform != nullptr ? double(transform->GetPosition().x) : 0.0);
    ReferenceProbeEvents().push_back(text);
}

void ReferenceProbe::Transfer(BinaryWriteTransfer& t) { Component::Transfer(t); TransferProbe(*this, t); }
void ReferenceProbe::Transfer(BinaryReadTransfer& t) { Component::Transfer(t); TransferProbe(*this, t); }
void ReferenceProbe::Transfer(ReferenceRemapTransfer& t) { Component::Transfer(t); TransferProbe(*this, t); }
void ReferenceProbe::Transfer(TypeTreeTransfer& t) { Component::Transfer(t); TransferProbe(*this, t); }

void ReferenceAsset::Transfer(BinaryWriteTransfer& t) { NamedObject::Transfer(t); TransferAsset(*this, t); }
void ReferenceAsset::Transfer(BinaryReadTransfer& t) { NamedObject::Transfer(t); TransferAsset(*this, t); }
void ReferenceAsset::Transfer(ReferenceRemapTransfer& t) { NamedObject::Transfer(t); TransferAsset(*this, t); }
void ReferenceAsset::Transfer(TypeTreeTransfer& t) { NamedObject::Transfer(t); TransferAsset(*this, t); }
