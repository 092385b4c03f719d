/*
 * Changes the velocities and positions of particles by curves over their lifetime, by a speed
 * limit and by wind. The step path works on a range of the buffer and adds one step's effect,
 * while the procedural path works on the whole buffer and adds the closed-form result from birth
 * to the current age, with matching displacement bounds. Curve velocity goes into the animated
 * velocity, which the speed limit reads, so it must be added before the limit runs. Wind needs a
 * snapshot of the zones in the playback state before its update. Random blends normally come from
 * each particle's seed plus a salt, so they repeat from step to step and agree between both paths.
 */
#include "Runtime/Particles/VelocityModules.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/WindZone.h"

namespace
{
// Each module adds its own salt to the particle's seed, so their draws differ for the same
// particle. The step and procedural forms of a module must share one salt, or a particle would
// follow a different blend in each.
constexpr uint32_t kVelocitySalt = 0xE0FBD834u;
constexpr uint32_t kClampSalt = 0x13371337u;
constexpr uint32_t kForceSalt = 0x12460F3Bu;

enum Kernel
{
    kConstantKernel,
    kRandomPolynomialKernel,
    kSinglePolynomialKernel,
    kGeneralKernel,
};

// One kernel for the three axes, chosen once per update: a mixed set takes
// the single polynomial form of each axis (its maximum form).
Kernel ChooseVelocityKernel(const MinMaxCurve* const* c)
{
    // Example: a constant x with two-curve y and z, all optimized, is neither all constant nor all
    // random, so every axis takes its polyMax form and no random blend happens. A single axis that
    // isn't optimized sends all three to the general kernel.
    bool allConstant = true, allRandom = true, allOptimized = true;
    for (int k = 0; k < 3; ++k)
    {
        allConstant = allConstant && c[k]->minMaxState == kMinMaxScalar;
        allRandom = allRandom && (c[k]->minMaxState == kMinMaxTwoCurves || c[k]->minMaxState == kMinMaxTwoScalars);
        allOptimized = allOptimized && c[k]->isOptimized;
    }
    // Tested before the optimized flag because constants read just the scalar and need no
    // polynomial.
    if (allConstant)
        return kConstantKernel;
    if (!allOptimized)
        return kGeneralKernel;
    return allRandom ? kRandomPolynomialKernel : kSinglePolynomialKernel;
}

// Evaluates one axis at normalised age u; r blends from the minimum at 0 to the maximum at 1. The
// polynomial forms are used without the scalar, whereas the general form multiplies it in.
float RunKernel(Kernel kernel, const MinMaxCurve& c, float u, float r)
{
    switch (kernel)
    {
    case kConstantKernel:
        return c.scalar;
    case kRandomPolynomialKernel:
        return (1.0f - r) * c.polyMin.Evaluate(u) + r * c.polyMax.Evaluate(u);
    case kSinglePolynomialKernel:
        return c.polyMax.Evaluate(u);
    default:
    {
        // The curves themselves; only two curves blend.
        const float m = c.maxCurve.Evaluate(u) * c.scalar;
        return c.minMaxState == kMinMaxTwoCurves ? r * m + (1.0f - r) * c.minCurve.Evaluate(u) * c.scalar : m;
    }
    }
}

// Removes the share d of the excess over the limit: a = 10, limit = 4, d = 0.25 gives 7.5 + 1 =
// 8.5. A d of 1 cuts straight to the limit and 0 changes nothing. The share is taken per call,
// without regard to the length of the step.
float Dampen(float a, float limit, float d) { return a > limit ? a * (1.0f - d) + limit * d : a; }
} // namespace

// Gives the matrix from simulation space into module space, the reverse direction of
// ModuleToSimulation below. For a world module on a local simulation this is localToWorld. The
// result tells whether a conversion is needed; if not, out is the identity.
bool GetSpaceConversionMatrix(Matrix4x4f& out, bool moduleInWorld, bool simulationInWorld, const ParticleSystemPlaybackState& state)
{
    if (moduleInWorld == simulationInWorld)
    {
        out.SetIdentity();
        return false;
    }
    out = moduleInWorld ? state.localToWorld : state.worldToLocal;
    return true;
}

void VelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
    size_t from, size_t to) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    const Kernel kernel = ChooseVelocityKernel(curves);
    // Curves in local space on a world simulation turn with the emitter;
    // curves in world space on a local simulation turn against it.
    const bool convert = inWorldSpace != !settings.moveWithTransform;
    const Matrix4x4f& m = inWorldSpace ? state.worldToLocal : state.localToWorld;
    for (size_t i = from; i < to; ++i)
    {
        Vector3f v;
        // Constants are the same for each particle and age, so the seed and the age aren't read.
        if (kernel == kConstantKernel)
            v = Vector3f(x.scalar, y.scalar, z.scalar);
        else
        {
            XorshiftRandom r(ps.randomSeed[i] + kVelocitySalt);
            const float u = NormalizedAge(ps, i);
            // Separate declarators fix the order of the draws: first x, then y, then z. Drawing
            // inside the call's argument list would leave that order to the compiler.
            const float r1 = r.NextFloat01(), r2 = r.NextFloat01(), r3 = r.NextFloat01();
            v = Vector3f(RunKernel(kernel, x, u, r1), RunKernel(kernel, y, u, r2), RunKernel(kernel, z, u, r3));
        }
        if (convert)
            v = m.MultiplyVector3(v);
        // Added, not assigned, so contributions already in the animated velocity are kept.
        ps.animatedVelocity[i] += v;
    }
}

void ClampVelocityModule::CheckConsistency()
{
    // The negated test also catches NaN, which std::min would not reliably remove. NaN and -2
    // become 0, and 3 becomes 1 below.
    if (!(dampen >= 0.0f))
        dampen = 0.0f;
    dampen = std::min(1.0f, dampen);
    for (MinMaxCurve* c : {&x, &y, &z, &magnitude})
    {
        if (!(c->scalar > 0.0f))
            c->scalar = 0.0f;
        // Built after the scalar is corrected, because the polynomial forms already contain it.
        c->BuildOptimizedCurves();
    }
}

// Limits the sum of own and animated velocity, then stores the sum less the animated part. With 3
// own and 5 animated along x, a limit of 4 and full dampening, the sum 8 becomes 4 and the own
// velocity -1, so that both together move at 4.
void ClampVelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
    size_t from, size_t to) const
{
    Matrix4x4f m = ParticleIdentityMatrix(), back = ParticleIdentityMatrix();
    bool convert = false;
    // Space matters just for separate axes; the limit on total speed is applied in simulation
    // space.
    if (separateAxis)
    {
        convert = GetSpaceConversionMatrix(m, inWorldSpace, !settings.moveWithTransform, state);
        // The way back from module space, the inverse of the matrix above. It is read only when a
        // conversion takes place.
        back = inWorldSpace ? state.worldToLocal : state.localToWorld;
    }
    for (size_t i = from; i < to; ++i)
    {
        const float t = NormalizedAge(ps, i);
        XorshiftRandom random(ps.randomSeed[i] + kClampSalt);
        const float r1 = random.NextFloat01(), r2 = random.NextFloat01(), r3 = random.NextFloat01();
        const Vector3f animated = ps.animatedVelocity[i];
        Vector3f v = ps.velocity[i] + animated;
        if (!separateAxis)
        {
            float s = Magnitude(v);
            // Below this length there is no reliable direction, and dividing could blow up. The
            // zero direction makes the sum zero, so the own velocity becomes exactly the opposite
            // of the animated one.
            const Vector3f n = s > 1e-5f ? v / s : Vector3f(0.0f, 0.0f, 0.0f);
            s = Dampen(s, magnitude.Evaluate(t, r1), dampen);
            ps.velocity[i] = n * s - animated;
            continue;
        }
        if (convert)
            v = m.MultiplyVector3(v);
        const float limits[3] = {x.Evaluate(t, r1), y.Evaluate(t, r2), z.Evaluate(t, r3)};
        for (int k = 0; k < 3; ++k)
        {
            // Indexing from x relies on x, y and z lying next to each other in memory.
            float& c = (&v.x)[k];
            const float sign = c < 0.0f ? -1.0f : 1.0f;
            // The limit applies to the size of the component and the sign is put back: -10 with a
            // limit of 4 and dampening of 0.5 becomes -7.
            c = sign * Dampen(std::fabs(c), limits[k], dampen);
        }
        if (convert)
            v = back.MultiplyVector3(v);
        ps.velocity[i] = v - animated;
    }
}

// Not const, since the per-frame option advances the module's own generator.
void ForceModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
    size_t from, size_t to, float dt)
{
    Matrix4x4f m = ParticleIdentityMatrix();
    // Force vectors go from the module's space into the simulation space.
    const bool simulationInWorld = !settings.moveWithTransform;
    bool convert = false;
    if (inWorldSpace != simulationInWorld)
    {
        convert = true;
        m = simulationInWorld ? state.localToWorld : state.worldToLocal;
    }
    for (size_t i = from; i < to; ++i)
    {
        const float t = NormalizedAge(ps, i);
        float r1, r2, r3;
        if (randomizePerFrame)
        {
            // These draws come from one stream shared by the particles, so a particle's force
            // changes each step and depends on how many were handled before it. The seeded branch
            // gives a particle the same three numbers each step.
            r1 = random.NextFloat01();
            r2 = random.NextFloat01();
            r3 = random.NextFloat01();
        }
        else
        {
            XorshiftRandom r(ps.randomSeed[i] + kForceSalt);
            r1 = r.NextFloat01();
            r2 = r.NextFloat01();
            r3 = r.NextFloat01();
        }
        Vector3f f(x.Evaluate(t, r1), y.Evaluate(t, r2), z.Evaluate(t, r3));
        if (convert)
            f = m.MultiplyVector3(f);
        // The curves give acceleration, so the step length scales it: a force of 2 over 0.02
        // seconds adds 0.04.
        ps.velocity[i] += f * dt;
    }
}

namespace
{
// A box in world axes brought into the system's local axes (eight corners).
// The box is a displacement, not a place: the rotation and scale apply, the
// system's position does not.
void BoxToLocal(Vector3f& minimum, Vector3f& maximum, const Matrix4x4f& localToWorld)
{
    Matrix4x4f worldToLocal;
    InvertAffineMatrix4x4(localToWorld, worldToLocal);
    const float inf = std::numeric_limits<float>::infinity();
    // Inverted infinities let the first corner set both ends without a special case.
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (int c = 0; c < 8; ++c)
    {
        // The three bits of c pick the side per axis: c = 5 takes maximum x, minimum y and maximum
        // z. After a rotation any corner may be an extreme, so all eight are needed.
        const Vector3f corner((c & 1) ? maximum.x : minimum.x, (c & 2) ? maximum.y : minimum.y, (c & 4) ? maximum.z : minimum.z);
        const Vector3f p = worldToLocal.MultiplyVector3(corner);
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    minimum = lo;
    maximum = hi;
}

// Curve vectors go from the module's space into the simulation space.
bool ModuleToSimulation(Matrix4x4f& m, bool moduleInWorld, const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state)
{
    const bool simulationInWorld = !settings.moveWithTransform;
    // On false m is left as it was, which is why the callers set it to identity first.
    if (moduleInWorld == simulationInWorld)
        return false;
    m = simulationInWorld ? state.localToWorld : state.worldToLocal;
    return true;
}
} // namespace

// Adds the whole displacement since birth to the position already in the buffer, so that must be
// the birth position. A second call on the same data would add the displacement again.
void VelocityModule::UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state,
    ParticleBuffer& ps) const
{
    Matrix4x4f m;
    m.SetIdentity();
    const bool convert = ModuleToSimulation(m, inWorldSpace, settings, state);
    const size_t count = ps.GetCount();
    for (size_t i = 0; i < count; ++i)
    {
        XorshiftRandom r(ps.randomSeed[i] + kVelocitySalt);
        const float u = NormalizedAge(ps, i);
        const float r1 = r.NextFloat01(), r2 = r.NextFloat01(), r3 = r.NextFloat01();
        const float life = ps.startLifetime[i];
        Vector3f d(x.EvaluateIntegrated(u, r1), y.EvaluateIntegrated(u, r2), z.EvaluateIntegrated(u, r3));
        // The integral runs over normalised age, so the lifetime turns it into distance. A
        // constant 2 at u = 0.5 integrates to 1; with a lifetime of 4 that is 4 units, the same as
        // 2 per second for 2 seconds.
        d = d * life;
        // The curves' value at this age, each axis by its own state.
        Vector3f v(x.Evaluate(u, r1), y.Evaluate(u, r2), z.Evaluate(u, r3));
        if (convert)
        {
            d = m.MultiplyVector3(d);
            v = m.MultiplyVector3(v);
        }
        ps.position[i] += d;
        ps.animatedVelocity[i] += v;
    }
}

void VelocityModule::CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Matrix4x4f& localToWorld, float time) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k)
    {
        const MinMaxCurve& c = *curves[k];
        std::pair<float, float> range;
        if (c.minMaxState == kMinMaxScalar || c.minMaxState == kMinMaxTwoScalars)
        {
            const std::pair<float, float> v = c.GetRange();
            // A constant integrates to c x u, which starts at 0, so the range must include the
            // birth point. Constants from 2 to 3 over a time of 5 give 0 to 15, not 10 to 15.
            range = {std::min(0.0f, v.first), std::max(0.0f, v.second)};
        }
        else
            range = c.GetIntegratedRange();
        (&minimum.x)[k] = time * range.first;
        (&maximum.x)[k] = time * range.second;
    }
    if (inWorldSpace)
        BoxToLocal(minimum, maximum, localToWorld);
}

// Rebuilds both effects of the force since birth, so the buffer must hold the birth position and
// velocity beforehand.
void ForceModule::UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state,
    ParticleBuffer& ps) const
{
    Matrix4x4f m;
    m.SetIdentity();
    const bool convert = ModuleToSimulation(m, inWorldSpace, settings, state);
    const size_t count = ps.GetCount();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = NormalizedAge(ps, i);
        const float life = ps.startLifetime[i];
        XorshiftRandom r(ps.randomSeed[i] + kForceSalt);
        const float r1 = r.NextFloat01(), r2 = r.NextFloat01(), r3 = r.NextFloat01();
        Vector3f dv(x.EvaluateIntegrated(t, r1), y.EvaluateIntegrated(t, r2), z.EvaluateIntegrated(t, r3));
        Vector3f dp(x.EvaluateDoubleIntegrated(t, r1), y.EvaluateDoubleIntegrated(t, r2), z.EvaluateDoubleIntegrated(t, r3));
        dv = dv * life;
        // Two integrations over normalised age need the lifetime squared. A constant 2 at u = 0.5
        // with a lifetime of 4 gives 2 x 0.125 x 16 = 4, which matches half of 2 x 2² after 2
        // seconds.
        dp = dp * (life * life);
        if (convert)
        {
            dv = m.MultiplyVector3(dv);
            dp = m.MultiplyVector3(dp);
        }
        ps.position[i] += dp;
        ps.velocity[i] += dv;
    }
}

void ForceModule::CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Matrix4x4f& localToWorld, float time) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k)
    {
        const MinMaxCurve& c = *curves[k];
        std::pair<float, float> range;
        if (c.minMaxState == kMinMaxScalar || c.minMaxState == kMinMaxTwoScalars)
        {
            // A constant c integrates twice to c u² / 2 over normalised age u.
            const std::pair<float, float> v = c.GetRange();
            range = {std::min(0.0f, 0.5f * v.first), std::max(0.0f, 0.5f * v.second)};
        }
        else
            range = c.GetDoubleIntegratedRange();
        (&minimum.x)[k] = time * time * range.first;
        (&maximum.x)[k] = time * time * range.second;
    }
    if (inWorldSpace)
        BoxToLocal(minimum, maximum, localToWorld);
}

void ExternalForcesModule::GatherWindZones(ParticleSystemPlaybackState& state, double timeSinceSceneLoad)
{
    // Replaces the previous snapshot; without this, zones would pile up with each call. The
    // records hold copied values, so the update reads no live zone or transform.
    state.windZones.clear();
    const float a0 = float(timeSinceSceneLoad) * 3.1415927f;
    for (WindZone* zone : GetWindZoneList())
    {
        Transform* t = zone->GetGameObjectPtr() != nullptr ? zone->GetGameObject().QueryTransform() : nullptr;
        if (t == nullptr)
            continue;
        WindZoneRecord r;
        r.position = t->GetPosition();
        const Matrix4x4f m = t->GetLocalToWorldMatrix();
        // The third matrix column is the zone's z axis in world space. It is not normalised, so a
        // zone scaled by 2 along z pushes twice as hard.
        r.axis = Vector3f(m.m_Data[8], m.m_Data[9], m.m_Data[10]);
        r.mode = zone->m_Mode;
        r.radius = zone->m_Radius;
        const float a = a0 * zone->m_WindPulseFrequency;
        // Three cosines at different rates make the gusts uneven. With a pulse magnitude of 1 the
        // factor stays between 0.001 and 1.999.
        r.strength = zone->m_WindMain * (1.0f + zone->m_WindPulseMagnitude * 0.333f * (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)));
        state.windZones.push_back(r);
    }
}

// Swapping with an empty vector also gives up the allocated memory, which clear would keep.
void ExternalForcesModule::ReleaseWindZones(ParticleSystemPlaybackState& state) { std::vector<WindZoneRecord>().swap(state.windZones); }

void ExternalForcesModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
    size_t from, size_t to, float dt) const
{
    if (state.windZones.empty() || from >= to)
        return;
    // Brings the zones into simulation space: the system's local axes if it moves with its
    // transform, otherwise world space as stored.
    const Matrix4x4f M = settings.moveWithTransform ? state.worldToLocal : ParticleIdentityMatrix();
    const Vector3f lo = state.minBounds, hi = state.maxBounds;
    for (const WindZoneRecord& zone : state.windZones)
    {
        const float s = zone.strength * multiplier;
        // An infinite or NaN strength would spread into the velocities for good, so such a zone is
        // skipped.
        if (!std::isfinite(s))
            continue;
        if (zone.mode == 0)
        {
            // The push is the same everywhere, so it is worked out once, outside the loop.
            const Vector3f d = M.MultiplyVector3(zone.axis) * (s * dt);
            for (size_t i = from; i < to; ++i)
                ps.velocity[i] += d;
        }
        else if (zone.mode == 1)
        {
            // A position needs the translation too, unlike the axis above.
            const Vector3f c = M.MultiplyPoint3(zone.position);
            // The sphere against the system's bounds.
            const Vector3f nearest(std::clamp(c.x, lo.x, hi.x), std::clamp(c.y, lo.y, hi.y), std::clamp(c.z, lo.z, hi.z));
            // Clamping the centre to the box gives the box's nearest point. The negated test drops
            // a zone that merely touches the bounds, and one whose radius is 0 or NaN.
            if (!(SqrMagnitude(nearest - c) < zone.radius * zone.radius))
                continue;
            for (size_t i = from; i < to; ++i)
            {
                const Vector3f o = c - ps.position[i];
                const float r = Magnitude(o);
                // A particle practically at the centre has no direction to be pulled in, so it
                // gets no push.
                const Vector3f n = r > 1e-5f ? o / r : Vector3f(0.0f, 0.0f, 0.0f);
                float f = zone.radius != 0.0f ? r / zone.radius : 1.0f;
                f = f > 0.0f ? std::min(1.0f, f) : 0.0f;
                // The pull weakens with the square of the distance: at 5 of a radius of 10 it is
                // 0.75 of the strength. From the radius outwards f is held at 1, which makes it
                // zero.
                ps.velocity[i] += n * (s * (1.0f - f * f) * dt);
            }
        }
    }
}
