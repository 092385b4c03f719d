/*
 * Turns the serialized friction and bounce values into a kit descriptor and keeps it in one entry
 * of the scene's material table. Loading fills the entry, and releasing gives it back. Entry 0
 * belongs to the default material, so an index of 0 or less means this material has no entry of
 * its own.
 */
#include "Runtime/Physics/PhysicMaterial.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// Data saved with the old spelling still loads into bounciness.
void PhysicMaterial::InitializeClass() { RegisterFieldNameConversion("PhysicMaterial", "bouncyness", "bounciness"); }

PhysicMaterial::PhysicMaterial(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

PhysicMaterial::~PhysicMaterial() { ReleaseKitMaterial(); }

bool PhysicMaterial::ReleaseMainThreadResources()
{
    ReleaseKitMaterial();
    return true;
}

void PhysicMaterial::Reset()
{
    NamedObject::Reset();
    dynamicFriction = 0.4f;
    staticFriction = 0.4f;
    bounciness = 0.0f;
    frictionCombine = 0;
    bounceCombine = 0;
    frictionDirection2 = Vector3f();
    dynamicFriction2 = 0.0f;
    staticFriction2 = 0.0f;
}

template<class TransferFunction>
void PhysicMaterial::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(dynamicFriction, "dynamicFriction", 0x800);
    transfer.Transfer(staticFriction, "staticFriction", 0x800);
    transfer.Transfer(bounciness, "bounciness", 0x800);
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
    transfer.Transfer(frictionDirection2, "frictionDirection2", kCompactValueMask);
    transfer.Transfer(dynamicFriction2, "dynamicFriction2");
    transfer.Transfer(staticFriction2, "staticFriction2");
}

TEVLO_IMPLEMENT_TRANSFERS(PhysicMaterial);

KitMaterialDesc PhysicMaterial::MakeDescriptor() const
{
    // NaN and infinity become 0 before clamping, so a bounciness of 1.7 ends as 1 and an infinite
    // one as 0.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    KitMaterialDesc d;
    // The kit takes no negative friction.
    d.dynamicFriction = std::max(0.0f, finite(dynamicFriction));
    d.staticFriction = std::max(0.0f, finite(staticFriction));
    d.restitution = std::clamp(finite(bounciness), 0.0f, 1.0f);
    d.dynamicFrictionV = std::max(0.0f, finite(dynamicFriction2));
    d.staticFrictionV = std::max(0.0f, finite(staticFriction2));
    d.anisotropyDirection = Vector3f(1, 0, 0);
    d.flags = 0;
    d.frictionCombine = std::clamp(frictionCombine, 0, 3);
    d.restitutionCombine = std::clamp(bounceCombine, 0, 3);
    UpdateAnisotropy(d);
    return d;
}

void PhysicMaterial::UpdateAnisotropy(KitMaterialDesc& d) const
{
    const float length = Magnitude(frictionDirection2);
    // Written as a negated comparison so that a NaN length fails too. A direction of length 0.05
    // gives an isotropic material, while (0, 0, 2) is scaled to (0, 0, 1) and sets the flag.
    if (!(length >= 0.1f) || !std::isfinite(length))
    {
        d.anisotropyDirection = Vector3f();
        d.flags &= ~uint32_t(kKitMaterialAnisotropic);
        return;
    }
    d.anisotropyDirection = frictionDirection2 / length;
    d.flags |= kKitMaterialAnisotropic;
}

void PhysicMaterial::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    // Stored even when there is no scene; PhysicsManager::RecreateSceneIfEmpty creates the new
    // entry from this copy.
    m_KitDesc = MakeDescriptor();
    KitScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // An entry of its own is updated in place, which keeps the index that shapes refer to.
    // Otherwise a new one is created, and a refusal (negative index) falls back to the default
    // entry 0.
    if (m_MaterialIndex <= 0 || !scene->SetMaterial(m_MaterialIndex, m_KitDesc))
        m_MaterialIndex = std::max(0, scene->CreateMaterial(m_KitDesc));
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetDefaultMaterial() == this)
        CopyToDefaultMaterial();
}

void PhysicMaterial::CopyToDefaultMaterial()
{
    m_KitDesc = MakeDescriptor();
    if (KitScene* scene = GetDynamicsScene())
        scene->SetMaterial(0, m_KitDesc);
}

void PhysicMaterial::ReleaseKitMaterial()
{
    // The test for a positive index protects the shared entry 0. Setting -1 afterwards makes a
    // second call, such as the destructor's, release nothing.
    if (KitScene* scene = GetDynamicsScene(); scene != nullptr && m_MaterialIndex > 0)
        scene->ReleaseMaterial(m_MaterialIndex);
    m_MaterialIndex = -1;
}
