/*
 * Implements a test component and a test asset that each carry a serialized object reference. A
 * static initialiser queues both classes with the object model fixture, which records them before
 * the class tables are built. A single field template per class serves the transfer types.
 */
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
void RecordReferenceProbeClasses()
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

// The last value must equal the number of classes recorded above, because the fixture reports it
// without counting.
int s_ReferenceProbesRegistered = AddObjectModelTestSetup(ObjectModelTestSetup{&RecordReferenceProbeClasses, nullptr, 2});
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
    // A long game object name is cut to fit and the text stays terminated. Without a transform the
    // position is written as 0.
    char text[128];
    std::snprintf(text, sizeof(text), "%s:Awake%d@%g", go != nullptr ? go->GetName() : "?", mode,
        transform != nullptr ? double(transform->GetPosition().x) : 0.0);
    ReferenceProbeEvents().push_back(text);
}

template<class TransferFunction>
void ReferenceProbe::TransferFields(TransferFunction& transfer)
{
    // Base fields come first, and this order is the serialized order, so moving a line changes the
    // stored layout.
    Component::Transfer(transfer);
    transfer.Transfer(target, "m_Target");
    transfer.Transfer(value, "m_Value");
}

TEVLO_IMPLEMENT_TRANSFERS(ReferenceProbe);

template<class TransferFunction>
void ReferenceAsset::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(reference, "m_Reference");
}

TEVLO_IMPLEMENT_TRANSFERS(ReferenceAsset);
