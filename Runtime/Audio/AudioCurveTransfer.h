#pragma once
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// The serialized form of the audio components' curves: the keys (time,
// value, in slope, out slope), then the two wrap modes. Curves read from a
// file keep only keys with finite values, in time order, so that evaluation
// never meets what it cannot interpolate.
struct AudioCurveKey
{
    float time = 0.0f;
    float value = 0.0f;
    float inSlope = 0.0f;
    float outSlope = 0.0f;

    static const char* GetTypeString() { return "Keyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

struct AudioCurveData
{
    std::vector<AudioCurveKey, StlAllocatorWithLabel<AudioCurveKey, kMemAudio>> m_Curve;
    int m_PreInfinity = kInternalWrapModeClamp;
    int m_PostInfinity = kInternalWrapModeClamp;

    static const char* GetTypeString() { return "AnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
            transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};

template<class TransferFunction>
void TransferAudioCurve(TransferFunction& transfer, AnimationCurve& curve, const char* name)
{
    AudioCurveData data;
    if (!transfer.IsReading())
    {
        for (const Keyframe& key : curve.GetKeys())
            data.m_Curve.push_back(AudioCurveKey{key.time, key.value, key.inSlope, key.outSlope});
        data.m_PreInfinity = curve.GetPreInfinity();
        data.m_PostInfinity = curve.GetPostInfinity();
    }
    transfer.Transfer(data, name);
    if (!transfer.IsReading())
        return;
    AnimationCurve::KeyframeContainer& keys = curve.GetKeys();
    keys.clear();
    for (const AudioCurveKey& key : data.m_Curve)
    {
        if (!std::isfinite(key.time) || !std::isfinite(key.value))
            continue;
        Keyframe k(key.time, key.value);
        k.inSlope = std::isnan(key.inSlope) ? 0.0f : key.inSlope;
        k.outSlope = std::isnan(key.outSlope) ? 0.0f : key.outSlope;
        keys.push_back(k);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys.erase(std::unique(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }), keys.end());
    const auto wrap = [](int mode) { return mode >= kInternalWrapModePingPong && mode <= kInternalWrapModeClamp ? mode : int(kInternalWrapModeClamp); };
    curve.SetPreInfinity(wrap(data.m_PreInfinity));
    curve.SetPostInfinity(wrap(data.m_PostInfinity));
    curve.InvalidateCache();
}

// The value of a curve at `x` clamped into its time range; 0 without keys,
// the key's value with one key.
inline float EvaluateAudioCurve(const AnimationCurve& curve, float x)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return 0.0f;
    if (count == 1)
        return curve.GetKey(0).value;
    const std::pair<float, float> range = curve.GetTimeRange();
    if (!(x >= range.first))
        x = range.first;
    if (x > range.second)
        x = range.second;
    return curve.Evaluate(x);
}
