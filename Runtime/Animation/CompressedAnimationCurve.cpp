#include "Runtime/Animation/CompressedAnimationCurve.h"
#include <algorithm>
#include <cmath>

namespace
{
constexpr int kSlopeBits = 6;

// Hundredths of a second after `origin`, as an unsigned count: times
// before the origin, NaN and counts beyond 32 bits saturate. The product
// stays in single precision: a float time such as 0.29 lies just below its
// hundredth, and only the rounded float product truncates back to it (a
// double product would store 28 and bring the key back at 0.28).
uint32_t TimeToTicks(float time, float origin)
{
    const float offset = time - origin;
    const float ticks = offset * 100.0f;
    if (!(ticks > 0.0f))
        return 0;
    return ticks >= 4294967296.0f ? 0xFFFFFFFFu : uint32_t(ticks);
}

bool SlopesDiffer(const AnimationCurveQuat::Key& key)
{
    return !(key.inSlope == key.outSlope);
}
} // namespace

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuat::KeyframeContainer& keys = source.curve.GetKeys();
    const size_t count = keys.size();
    float origin = 0.0f;
    for (const auto& key : keys)
        origin = std::min(origin, key.time);
    std::vector<uint32_t, StlAllocatorWithLabel<uint32_t, kMemTempAlloc>> deltas(count);
    uint32_t previous = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t ticks = TimeToTicks(keys[i].time, origin);
        deltas[i] = ticks - previous;
        previous = ticks;
    }
    m_Times.PackInts(deltas.data(), count);

    std::vector<Quaternionf, StlAllocatorWithLabel<Quaternionf, kMemTempAlloc>> values(count);
    bool separate = false;
    for (size_t i = 0; i < count; ++i)
    {
        values[i] = keys[i].value;
        separate = separate || SlopesDiffer(keys[i]);
    }
    m_Values.PackQuats(values.data(), count);

    std::vector<float, StlAllocatorWithLabel<float, kMemTempAlloc>> slopes;
    slopes.reserve(count * (separate ? 8 : 4));
    for (const auto& key : keys)
        for (int c = 0; c < 4; ++c)
            slopes.push_back(key.inSlope[c]);
    if (separate)
        for (const auto& key : keys)
            for (int c = 0; c < 4; ++c)
                slopes.push_back(key.outSlope[c]);
    m_Slopes.PackFloats(slopes.data(), 1, sizeof(float), slopes.size(), kSlopeBits, false);
    m_PreInfinity = source.curve.GetPreInfinity();
    m_PostInfinity = source.curve.GetPostInfinity();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& target) const
{
    AnimationCurveQuat::KeyframeContainer& keys = target.curve.GetKeys();
    keys.clear();
    target.path = m_Path;
    target.curve.SetPreInfinity(m_PreInfinity);
    target.curve.SetPostInfinity(m_PostInfinity);
    const uint64_t count = m_Times.m_NumItems;
    // Every count is bounded by bytes that the file really holds: the values
    // take four bytes per key.
    const bool separate = uint64_t(m_Slopes.m_NumItems) == count * 8;
    if (!m_Times.IsConsistent() || !m_Values.IsConsistent() || !m_Slopes.IsConsistent() || m_Values.m_NumItems != count ||
        (!separate && uint64_t(m_Slopes.m_NumItems) != count * 4))
        return false;
    const size_t keyCount = size_t(count);
    const size_t slopeCount = size_t(m_Slopes.m_NumItems);
    std::vector<uint32_t, StlAllocatorWithLabel<uint32_t, kMemTempAlloc>> deltas(keyCount);
    std::vector<Quaternionf, StlAllocatorWithLabel<Quaternionf, kMemTempAlloc>> values(keyCount);
    std::vector<float, StlAllocatorWithLabel<float, kMemTempAlloc>> slopes(slopeCount);
    if (!m_Times.UnpackInts(deltas.data()) || !m_Values.UnpackQuats(values.data()) ||
        !m_Slopes.UnpackFloats(slopes.data(), 1, sizeof(float), 0, int64_t(slopes.size())))
        return false;
    keys.resize(size_t(count));
    uint32_t ticks = 0;
    for (size_t i = 0; i < size_t(count); ++i)
    {
        ticks += deltas[i];
        keys[i].time = float(double(ticks) * 0.01);
        keys[i].value = values[i];
        const float* in = &slopes[i * 4];
        const float* out = separate ? &slopes[size_t(count) * 4 + i * 4] : in;
        keys[i].inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        keys[i].outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    target.curve.InvalidateCache();
    return true;
}
