/*
 * Works out how many particles one interval emits, from a rate over time or distance plus, in time
 * mode, timed bursts. The fractional remainder lives in the caller's accumulator, so the same one
 * must be passed each step or slow rates would never emit.
 */
#include "Runtime/Particles/EmissionModule.h"

EmissionModule::EmissionModule()
    : ParticleSystemModule(true)
{
    rate.scalar = 1.0f;
    rate.BuildOptimizedCurves();
}

void EmissionModule::CheckConsistency()
{
    if (!(rate.scalar > 0.0f))
        rate.scalar = 0.0f;
    // A huge rate is still a finite count per interval.
    rate.scalar = std::min(rate.scalar, 1e9f);
    const bool optimized = rate.isOptimized;
    rate.BuildOptimizedCurves();
    // The rebuild can clear the flag but not turn on one that was off.
    rate.isOptimized = optimized && rate.isOptimized;
    if (m_BurstCount > kMaxBursts)
        m_BurstCount = kMaxBursts;
    for (int i = 0; i < GetBurstCount(); ++i)
        if (!(burstTime[i] > 0.0f))
            burstTime[i] = 0.0f;
}

EmissionModule::Counts EmissionModule::ComputeEmitCount(EmissionAccumulator& acc, const Vector3f& emitterVelocity, float t0, float t1,
    float dt, float duration, uint32_t limit) const
{
    const auto R = [this](float x) {
        const float v = rate.EvaluateMax(x);
        return v > 0.0f ? v : 0.0f;
    };
    float expected = 0.0f;
    const float a = std::max(t0, 0.0f), b = std::max(t1, 0.0f);
    // Crossing the cycle's end puts t1 below t0: with duration 5, t0 4.9, t1 0.1 and constant rate
    // 10, 1 + 1 = 2 are expected.
    const bool wrapped = b < a;
    if (m_Type != kTime)
        expected = Magnitude(emitterVelocity) * dt * R(t1 / duration);
    else if (wrapped)
        expected = b * R(b / duration) + (duration - a) * R(1.0f);
    else
        expected = (b - a) * R(b / duration);
    if (!std::isfinite(expected) || expected < 0.0f)
        expected = 0.0f;
    acc.interval = expected >= 0.0001f ? 1.0f / expected : 1.0f;
    // With 0.7 carried and 0.4 expected, 1 is emitted and 0.1 kept.
    const float sum = expected + acc.fraction;
    const float whole = std::floor(sum);
    acc.fraction = sum - whole;
    if (!(acc.fraction >= 0.0f && acc.fraction < 1.0f))
        acc.fraction = 0.0f;
    Counts counts;
    // Compared before the cast, since converting a float beyond the range of uint32_t is
    // undefined.
    counts.rate = double(whole) >= double(limit) ? limit : uint32_t(whole);
    uint64_t total = counts.rate;
    if (m_Type == kTime)
    {
        float upper = b;
        if (wrapped)
        {
            for (int i = 0; i < GetBurstCount(); ++i)
                if (burstTime[i] >= 0.0f && burstTime[i] < b)
                    total += burstCount[i];
            // The windows are half-open, so a burst on a boundary waits for the next interval; the
            // margin lets one set exactly at the duration fire.
            upper = duration + 0.0001f;
        }
        for (int i = 0; i < GetBurstCount(); ++i)
            if (burstTime[i] >= a && burstTime[i] < upper)
                total += burstCount[i];
    }
    counts.total = total >= limit ? limit : uint32_t(total);
    return counts;
}
