#pragma once
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/ParticleSystemModule.h"

// Collisions with planes or the world's colliders. This build reads,
// writes and checks its settings; the collision step itself is not run yet
// (systems with it enabled simulate as if it were off).
class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;
    CollisionModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "CollisionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlanes[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
        TransferBase(transfer);
        transfer.Transfer(type, "type");
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(planes[i], kPlanes[i]);
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.Align();
        transfer.Transfer(collidesWith, "collidesWith");
        transfer.Transfer(quality, "quality");
        transfer.Align();
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
    }
    void CheckConsistency();

    struct LayerMask
    {
        uint32_t m_Bits = 0xFFFFFFFFu;
        static const char* GetTypeString() { return "BitField"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Bits, "m_Bits"); }
    };

    int32_t type = 0;
    PPtr<Transform> planes[kMaxPlanes];
    float dampen = 0.0f;
    float bounce = 1.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeed = 0.0f;
    float particleRadius = 0.01f;
    LayerMask collidesWith;
    int32_t quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
};

class ParticleSystem;

// Sub-emitter references: two births, two collisions, two deaths. This
// build reads, writes and remaps them; the sub-emitter emissions are not
// run yet.
class SubModule : public ParticleSystemModule
{
public:
    static constexpr int kSlots = 6;
    SubModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void CheckConsistency() {}

    // Instance IDs of subEmitterBirth, subEmitterBirth1, subEmitterCollision,
    // subEmitterCollision1, subEmitterDeath, subEmitterDeath1.
    int32_t systems[kSlots] = {};
};

// The sub module's references as serialized PPtr<ParticleSystem> (class 198).
struct ParticleSystemReference
{
    int32_t* instanceID;
};

template<>
struct SerializeTraits<ParticleSystemReference>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return GetPPtrTypeString(198); }
    template<class TransferFunction>
    static void Transfer(ParticleSystemReference& data, TransferFunction& transfer)
    {
        int32_t id = *data.instanceID;
        transfer.TransferPPtrID(id);
        if (TransferStoresReference(transfer))
            *data.instanceID = id;
    }
};

template<class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[kSlots] = {"subEmitterBirth", "subEmitterBirth1", "subEmitterCollision", "subEmitterCollision1",
        "subEmitterDeath", "subEmitterDeath1"};
    TransferBase(transfer);
    for (int i = 0; i < kSlots; ++i)
    {
        ParticleSystemReference ref{&systems[i]};
        transfer.Transfer(ref, kNames[i]);
    }
}
