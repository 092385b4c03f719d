#pragma once
#include <vector>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"

inline Matrix4x4f ParticleIdentityMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Base of every particle module: the `enabled` flag, serialized first and
// followed by an alignment to 4 bytes.
class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool on) : enabled(on) {}
    virtual ~ParticleSystemModule() = default;

    template<class TransferFunction>
    void TransferBase(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};

// The serialized main settings of a system.
struct ParticleSystemMainSettings
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true;

    // NaN takes the default; the duration stays in 0.1..100000, the delay
    // in 0..100000 and the speed in 0..1000, so that step counts stay bounded.
    void CheckConsistency();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    }
};

// What the emission module carries between calls for its caller.
struct EmissionAccumulator
{
    float interval = 0.0f;
    float fraction = 0.0f;
};

// One emission step of a system simulated in closed form: its particles are
// rebuilt from it at its age instead of being stepped.
struct ProceduralEmissionEvent
{
    float time = 0.0f;
    float age = 0.0f;
    float fraction = 0.0f;
    float spacing = 0.0f;
    int count = 0;
    int rateCount = 0;
    int reserved = 0;
};

// A collision plane: n·x + d = 0 with a unit normal n.
struct CollisionPlane
{
    Vector3f normal;
    float distance = 0.0f;
};

class IRaycast;

// A wind zone as the particle jobs see it, taken on the main thread.
struct WindZoneRecord
{
    Vector3f position;
    Vector3f axis;
    int32_t mode = 0;
    float radius = 0.0f;
    float strength = 0.0f;
};

// Render modes of the particle renderer, as the jobs see them.
enum ParticleRenderMode : int
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretch = 1,
    kParticleRenderHorizontal = 2,
    kParticleRenderVertical = 3,
    kParticleRenderMesh = 4,
};

// Run-time state of a system; never serialized. The snapshot fields are
// taken on the main thread before a job starts, so that scripts changing the
// physics gravity or the renderer while the job runs never race it.
struct ParticleSystemPlaybackState
{
    float accumulatedTime = 0.0f;
    float remainingDelay = 0.0f;
    bool playing = false;
    bool stopped = true;
    bool stopEmitting = false;
    int collisionBudget = 0;
    bool subEmitter = false;
    bool deferredSubEmission = false;
    bool proceduralCapable = true;
    bool externallyModified = false;
    bool culled = false;
    double cullingTime = 0.0;
    int loopCount = 0;
    Matrix4x4f localToWorld = ParticleIdentityMatrix();
    Matrix4x4f worldToLocal = ParticleIdentityMatrix();
    Vector3f emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f minBounds = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f maxBounds = Vector3f(0.0f, 0.0f, 0.0f);
    float cycleTime = 0.0f;
    EmissionAccumulator emission;
    std::vector<ProceduralEmissionEvent> emissionEvents;

    // Snapshots for the running update.
    Vector3f physicsGravity = Vector3f(0.0f, 0.0f, 0.0f);
    bool hasPhysics = false;
    float fixedDeltaTime = 0.02f;
    int renderMode = kParticleRenderBillboard;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    // Collision: the planes (gathered on the main thread before the job and
    // released after it), the ray-cast service, and the ray budget and
    // cursor of world collisions with a cache.
    std::vector<CollisionPlane> collisionPlanes;
    // The wind zones of the external forces module, for one update.
    std::vector<WindZoneRecord> windZones;
    IRaycast* raycast = nullptr;
    uint32_t collisionRayCursor = 0;
    // Steps of the last update (tests read them).
    int lastStepCount = 0;
    float lastStepLength = 0.0f;

    // Advances the cycle by one step.
    void AdvanceTime(const ParticleSystemMainSettings& settings, float step);
};

// (start lifetime − remaining lifetime) / start lifetime; a start lifetime
// of 0 counts as the end of life.
inline float NormalizedAge(const ParticleBuffer& ps, size_t i)
{
    const float start = ps.startLifetime[i];
    if (!(start > 0.0f))
        return 1.0f;
    return (start - ps.lifetime[i]) / start;
}

// The matrix from the simulation space into a module's space: true and the
// matrix when the spaces differ (local-to-world when the module is in world
// space, its inverse otherwise); identity and false when they agree.
bool GetSpaceConversionMatrix(Matrix4x4f& out, bool moduleInWorld, bool simulationInWorld, const ParticleSystemPlaybackState& state);

// Finite value or the fallback.
inline float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
