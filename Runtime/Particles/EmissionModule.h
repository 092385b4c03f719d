#pragma once
#include "Runtime/Particles/ParticleSystemModule.h"

// How many particles an interval emits: a rate over time or over distance
// and up to four bursts. The fraction carries in the caller's accumulator.
class EmissionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxBursts = 4;
    enum Type : int32_t { kTime = 0, kDistance = 1 };

    EmissionModule();
    static const char* GetTypeString() { return "EmissionModule"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(rate, "rate");
        static const char* const kCounts[kMaxBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const kTimes[kMaxBursts] = {"time0", "time1", "time2", "time3"};
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstCount[i], kCounts[i]);
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstTime[i], kTimes[i]);
        transfer.Transfer(m_BurstCount, "m_BurstCount");
        transfer.Align();
    }
    void CheckConsistency();

    struct Counts
    {
        uint32_t total = 0;
        uint32_t rate = 0;
    };
    // The counts of the interval t0..t1 (cycle times, length dt) of a cycle
    // of `duration`. Counts saturate at `limit`.
    Counts ComputeEmitCount(EmissionAccumulator& accumulator, const Vector3f& emitterVelocity, float t0, float t1, float dt,
        float duration, uint32_t limit = 0xFFFFFFFFu) const;
    int GetBurstCount() const { return std::min<int>(m_BurstCount, kMaxBursts); }

    int32_t m_Type = kTime;
    MinMaxCurve rate;
    uint16_t burstCount[kMaxBursts] = {30, 30, 30, 30};
    float burstTime[kMaxBursts] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t m_BurstCount = 0;
};
