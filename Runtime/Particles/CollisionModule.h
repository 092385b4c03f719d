#pragma once
#include <memory>
#include "Runtime/Core/Hash.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Core/RaycastInterface.h"
#include "Runtime/Particles/ParticleSystemModule.h"

// The plane a particle collides with in one step (simulation space); a
// distance of the largest float means none.
struct CollisionPlaneHit
{
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    float distance = 3.402823466e+38f;
    bool exact = false;
    int32_t colliderInstanceID = 0;
    int32_t bodyInstanceID = 0;
    bool Collides() const { return distance != 3.402823466e+38f; }
};

// What the collision step asks of the owning system: the collision
// sub-emitters at a particle, and killing one (its death sub-emitters fire,
// the last particle moves into its slot and the count shrinks).
class ParticleCollisionResponder
{
public:
    virtual void EmitCollisionSubEmitters(size_t index) = 0;
    virtual void KillCollidedParticle(size_t index, size_t& count) = 0;

protected:
    ~ParticleCollisionResponder() = default;
};

// Collisions with up to six planes or with the world's colliders (through
// the ray-cast service's batch intersection, which only reads the physics
// scene under its query lock).
class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;
    // The cache of world planes is emptied once it holds this many.
    static constexpr size_t kMaxCacheEntries = 16384;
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

    // Main thread, before the system's job: the planes in simulation space.
    void PrepareCollisionPlanes(const ParticleSystemMainSettings& settings, ParticleSystemPlaybackState& state) const;
    static void FreeCollisionPlanes(ParticleSystemPlaybackState& state);
    // One step over [first, count) after the particles have moved by dt.
    void Update(const ParticleSystemMainSettings& settings, ParticleSystemPlaybackState& state, ParticleBuffer& ps, size_t first, float dt,
        ParticleCollisionResponder& responder);
    // The response at collision point c with unit normal n: position and
    // total velocity v mirrored, damped and bounced.
    static void Reflect(const Vector3f& c, const Vector3f& n, float dampen, float bounce, Vector3f& position, Vector3f& v);
    size_t GetCacheSize() const { return m_Cache ? m_Cache->Size() : 0; }
    // World rays cast by the last step (tests read it).
    uint32_t GetLastRayCount() const { return m_LastRays; }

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

private:
    void DetectPlaneCollisions(const ParticleSystemPlaybackState& state, const ParticleBuffer& ps, size_t first);
    void RaycastWorldCollisions(const ParticleSystemMainSettings& settings, ParticleSystemPlaybackState& state, const ParticleBuffer& ps,
        size_t first, size_t firstRay, int budget, float dt, bool useCache);
    void LookupCachedCollisions(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, const ParticleBuffer& ps,
        size_t from, size_t to, float dt);
    void ResolveCollisions(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps, size_t first,
        float dt, ParticleCollisionResponder& responder);

    // Per-step scratch, owned by the one job of the system.
    std::vector<CollisionPlaneHit> m_Hits;
    std::vector<RaycastSegment> m_Rays;
    std::vector<RaycastSegmentResult> m_RayHits;
    std::shared_ptr<CollisionCache> m_Cache;
    uint32_t m_LastRays = 0;
};

class ParticleSystem;

class ParticleSystem;

// Sub-emitter references: two births, two collisions, two deaths. The
// owning system resolves them afresh before every update into its prepared
// records (births along the particles' lives, collisions from the collision
// step, deaths from the particle removal).
class SubModule : public ParticleSystemModule
{
public:
    static constexpr int kSlots = 6;
    SubModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void CheckConsistency() {}

    // The systems the references resolve to (loading them when they are
    // not loaded yet), packed to the front in slot order; the count is
    // returned. Main thread.
    int GetSubEmitters(ParticleSystem* out[kSlots]) const;
    int GetBirthEmitters(ParticleSystem* out[2]) const { return GetKind(0, out); }
    int GetCollisionEmitters(ParticleSystem* out[2]) const { return GetKind(1, out); }
    int GetDeathEmitters(ParticleSystem* out[2]) const { return GetKind(2, out); }
    // 0 birth, 1 collision, 2 death; 0 for any other kind.
    int GetSubEmitterCount(int kind) const;

    // Instance IDs of subEmitterBirth, subEmitterBirth1, subEmitterCollision,
    // subEmitterCollision1, subEmitterDeath, subEmitterDeath1.
    int32_t systems[kSlots] = {};

private:
    int GetKind(int kind, ParticleSystem* out[2]) const;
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
