#include "Runtime/Particles/RotationModules.h"
#include "Runtime/Particles/ColorModules.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace
{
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
        ps.rotation[i] += ps.startLifetime[i] * curve.EvaluateIntegrated(NormalizedAge(ps, i), r);
    }
}

void RotationBySpeedModule::CheckConsistency() { CheckSpeedRange(range); }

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
