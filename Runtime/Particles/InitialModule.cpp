/*
 * Sets the starting state of new particles and pulls live ones down by gravity. Start fills slots
 * already present in the buffer, while StartProcedural works out which particles of an event would
 * still be alive and appends just those. Both take their numbers from the module's single random
 * stream, so the count and order of draws fix every particle that follows. ResetSeed restarts that
 * stream.
 */
#include "Runtime/Particles/InitialModule.h"
#include <atomic>

namespace
{
std::atomic<uint32_t> g_AutomaticSeed{4919u};
}

// fetch_add returns the value before the addition, so the + 1u hands back the number just stored.
// Threads calling at once get different seeds until the counter wraps.
uint32_t GetAutomaticRandomSeed() { return g_AutomaticSeed.fetch_add(1u) + 1u; }

InitialModule::InitialModule()
    : ParticleSystemModule(true)
{
}

void InitialModule::CheckConsistency()
{
    float& life = startLifetime.scalar;
    // Written as a negated test so that NaN also lands on the minimum; a plain "life < 0.05f"
    // would let it through.
    if (!(life >= 0.05f))
        life = 0.05f;
    life = std::min(life, 100000.0f);
    startLifetime.BuildOptimizedCurves();
    if (!(startSize.scalar > 0.0f))
        startSize.scalar = 0.0f;
    startSize.BuildOptimizedCurves();
    if (maxNumParticles < 0)
        maxNumParticles = 0;
    gravityModifier = FiniteOr(gravityModifier, 0.0f);
    inheritVelocity = FiniteOr(inheritVelocity, 0.0f);
}

void InitialModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    // A random seed of 0 means "none chosen" and takes a fresh automatic seed, so such systems
    // differ from run to run of ResetSeed.
    const uint32_t seed = settings.randomSeed != 0 ? settings.randomSeed : GetAutomaticRandomSeed();
    random.Seed(seed);
}

void InitialModule::Start(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState&, ParticleBuffer& ps,
    const Matrix4x4f& emission, size_t first, float t)
{
    const size_t count = ps.GetCount();
    const float tn = t / settings.lengthInSec;
    const Vector3f origin = emission.GetPosition();
    const Vector3f direction = emission.GetAxisZ();
    const bool speeds = ps.UsesRotationalSpeeds();
    const bool axes = ps.UsesRotationAxes();
    const int extras = ps.GetExtraArrayCount();
    for (size_t i = first; i < count; ++i)
    {
        // One draw feeds size, lifetime, rotation and, through bits 15 to 22, colour, so these are
        // correlated within a particle. Splitting it into several draws would change every later
        // particle.
        const uint32_t w = random.NextU32();
        const float r = XorshiftRandom::ToFloat01(w);
        const uint32_t b = (w >> 15) & 0xFFu;
        const ColorRGBA32 color = startColor.Evaluate(tn, b);
        const float size = startSize.Evaluate(tn, r);
        const float life = startLifetime.Evaluate(tn, r);
        const float rotation = startRotation.Evaluate(tn, r);
        ps.position[i] = origin;
        ps.velocity[i] = direction;
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.lifetime[i] = ps.startLifetime[i] = life > 0.0f ? life : 0.0f;
        ps.size[i] = size > 0.0f ? size : 0.0f;
        ps.rotation[i] = rotation;
        if (speeds)
            ps.rotationalSpeed[i] = 0.0f;
        ps.color[i] = color;
        ps.randomSeed[i] = random.NextU32();
        if (axes)
            ps.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int e = 0; e < extras; ++e)
            ps.extra[e][i] = 0.0f;
    }
}

void InitialModule::StartProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state,
    ParticleBuffer& ps, const ProceduralEmissionEvent& event)
{
    const float tn = event.time / settings.lengthInSec;
    const Matrix4x4f emission = settings.moveWithTransform ? ParticleIdentityMatrix() : state.localToWorld;
    const Vector3f origin = emission.GetPosition();
    const Vector3f direction = emission.GetAxisZ();
    const bool speeds = ps.UsesRotationalSpeeds();
    const bool axes = ps.UsesRotationAxes();
    const int extras = ps.GetExtraArrayCount();
    for (int i = 0; i < event.count; ++i)
    {
        const uint32_t w = random.NextU32();
        const float r = XorshiftRandom::ToFloat01(w);
        const uint32_t b = (w >> 15) & 0xFFu;
        const ColorRGBA32 color = startColor.Evaluate(tn, b);
        const float size = startSize.Evaluate(tn, r);
        const float life = startLifetime.Evaluate(tn, r);
        const float rotation = startRotation.Evaluate(tn, r);
        const float start = life > 0.0f ? life : 0.0f;
        // The first rateCount particles are spread over time and the rest share the event's
        // moment. With fraction 0.25 and spacing 0.1, particle 2 has offset 0.225; a start
        // lifetime of 1 and an age of 0.5 leave it 0.275.
        const float offset = i < event.rateCount ? (float(i) + event.fraction) * event.spacing : 0.0f;
        const float remaining = start - event.age - offset;
        // A particle already dead has used one draw, a kept one uses two. Moving this test past
        // the second draw would shift the stream.
        if (remaining < 0.0f)
            continue;
        const size_t k = ps.GetCount();
        ps.Resize(k + 1);
        ps.position[k] = origin;
        ps.velocity[k] = direction;
        ps.animatedVelocity[k] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.lifetime[k] = remaining;
        ps.startLifetime[k] = start;
        ps.size[k] = size > 0.0f ? size : 0.0f;
        ps.rotation[k] = rotation;
        if (speeds)
            ps.rotationalSpeed[k] = 0.0f;
        ps.color[k] = color;
        ps.randomSeed[k] = random.NextU32();
        if (axes)
            ps.axisOfRotation[k] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int e = 0; e < extras; ++e)
            ps.extra[e][k] = 0.0f;
    }
}

Vector3f InitialModule::GetGravity(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state) const
{
    if (!state.hasPhysics)
        return Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f g = state.physicsGravity * gravityModifier;
    // Particles that move with the transform are stored in its local space, so world gravity must
    // be turned into that space first.
    if (settings.moveWithTransform)
        g = state.worldToLocal.MultiplyVector3(g);
    return g;
}

void InitialModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
    size_t from, size_t to, float dt) const
{
    const Vector3f dv = GetGravity(settings, state) * dt;
    // Velocity changes shorter than 0.0001 are skipped, which spares the loop when gravity is off.
    if (SqrMagnitude(dv) >= 1e-8f)
        for (size_t i = from; i < to; ++i)
            ps.velocity[i] += dv;
    for (size_t i = from; i < to; ++i)
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    if (ps.UsesRotationalSpeeds())
        for (size_t i = from; i < to; ++i)
            ps.rotationalSpeed[i] = 0.0f;
}
