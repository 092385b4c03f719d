#include "Runtime/Particles/VelocityModules.h"

namespace
{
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

Kernel ChooseVelocityKernel(const MinMaxCurve* const* c)
{
    bool allConstant = true, allRandom = true, allOptimized = true;
    for (int k = 0; k < 3; ++k)
    {
        allConstant = allConstant && c[k]->minMaxState == kMinMaxScalar;
        allRandom = allRandom && c[k]->UsesMinCurve();
        allOptimized = allOptimized && c[k]->isOptimized;
    }
    if (allConstant)
        return kConstantKernel;
    if (!allOptimized)
        return kGeneralKernel;
    return allRandom ? kRandomPolynomialKernel : kSinglePolynomialKernel;
}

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
        const float m = c.maxCurve.Evaluate(u) * c.scalar;
        if (c.minMaxState == kMinMaxTwoCurves)
            return r * m + (1.0f - r) * c.minCurve.Evaluate(u) * c.scalar;
        return m;
    }
    }
}

float Dampen(float a, float limit, float d) { return a > limit ? a * (1.0f - d) + limit * d : a; }
} // namespace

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
        if (kernel == kConstantKernel)
            v = Vector3f(x.scalar, y.scalar, z.scalar);
        else
        {
            XorshiftRandom r(ps.randomSeed[i] + kVelocitySalt);
            const float u = NormalizedAge(ps, i);
            const float r1 = r.NextFloat01(), r2 = r.NextFloat01(), r3 = r.NextFloat01();
            v = Vector3f(RunKernel(kernel, x, u, r1), RunKernel(kernel, y, u, r2), RunKernel(kernel, z, u, r3));
        }
        if (convert)
            v = m.MultiplyVector3(v);
        ps.animatedVelocity[i] += v;
    }
}

void ClampVelocityModule::CheckConsistency()
{
    if (!(dampen >= 0.0f))
        dampen = 0.0f;
    dampen = std::min(1.0f, dampen);
    for (MinMaxCurve* c : {&x, &y, &z, &magnitude})
    {
        if (!(c->scalar > 0.0f))
            c->scalar = 0.0f;
        c->BuildOptimizedCurves();
    }
}

void ClampVelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
    size_t from, size_t to) const
{
    Matrix4x4f m = ParticleIdentityMatrix(), back = ParticleIdentityMatrix();
    bool convert = false;
    if (separateAxis)
    {
        convert = GetSpaceConversionMatrix(m, inWorldSpace, !settings.moveWithTransform, state);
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
            float& c = (&v.x)[k];
            const float sign = c < 0.0f ? -1.0f : 1.0f;
            c = sign * Dampen(std::fabs(c), limits[k], dampen);
        }
        if (convert)
            v = back.MultiplyVector3(v);
        ps.velocity[i] = v - animated;
    }
}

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
        ps.velocity[i] += f * dt;
    }
}

void ForceModule::CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, float time) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k)
    {
        const std::pair<float, float> range = curves[k]->GetDoubleIntegratedRange();
        (&minimum.x)[k] = time * time * range.first;
        (&maximum.x)[k] = time * time * range.second;
    }
}
