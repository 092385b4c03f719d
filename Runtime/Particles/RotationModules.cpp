/*
 * Adds curve-driven rotation to the particles in a buffer. Both Update methods add to the
 * rotational speeds, so their contributions stack, while UpdateProcedural adds straight to the
 * angle. The particle's seed supplies the random value, so it is the same on every step.
 */
#include "Runtime/Particles/RotationModules.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Particles/ColorModules.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace
{
// Separate salts give the two modules different random values from one particle seed.
constexpr uint32_t kRotationSalt = 0x6AED452Eu;
constexpr uint32_t kRotationBySpeedSalt = 0xDEC4AEA1u;
} // namespace

void RotationModule::Update(const ParticleSystemMainSettings&, const ParticleSystemPlaybackState&, ParticleBuffer& ps, size_t from,
    size_t to) const
{
    if (!ps.UsesRotationalSpeeds())
        return;
    for (size_t i = from; i < to; ++i)
        ps.rotationalSpeed[i] += curve.Evaluate(NormalizedAge(ps, i), ParticleRandomFloat(ps.randomSeed[i], kRotationSalt));
}

void RotationModule::UpdateProcedural(const ParticleSystemPlaybackState&, ParticleBuffer& ps) const
{
    const size_t count = ps.GetCount();
    for (size_t i = 0; i < count; ++i)
    {
        const float r = ParticleRandomFloat(ps.randomSeed[i], kRotationSalt);
        // The integral runs over normalised age, so the lifetime converts it: a constant 2 halfway
        // through a 4 second life adds 4 * 1 = 4 radians.
        ps.rotation[i] += ps.startLifetime[i] * curve.EvaluateIntegrated(NormalizedAge(ps, i), r);
    }
}

void RotationBySpeedModule::CheckConsistency()
{
    // Unlike the colour and size ranges, this one keeps its lower speed and
    // widens upwards.
    if (!std::isfinite(range.x) || !std::isfinite(range.y))
        range = Vector2f(0.0f, 1.0f);
    // A range of (2, 1) becomes (2, 2.001).
    range.y = std::max(range.y, range.x + 0.001f);
}

void RotationBySpeedModule::Update(const ParticleSystemMainSettings&, const ParticleSystemPlaybackState&, ParticleBuffer& ps, size_t from,
    size_t to) const
{
    if (!ps.UsesRotationalSpeeds())
        return;
    for (size_t i = from; i < to; ++i)
    {
        const float u = SpeedToCurveTime(Magnitude(ps.velocity[i] + ps.animatedVelocity[i]), range);
        ps.rotationalSpeed[i] += curve.Evaluate(u, ParticleRandomFloat(ps.randomSeed[i], kRotationBySpeedSalt));
    }
}
