#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// The serialized form of a float curve held by a component: the keys (time,
// value, in slope, out slope), then the two wrap modes. Curves read from a
// file keep only keys with finite values, in time order and one per time,
// with known wrap modes, so that evaluation never meets what it cannot
// interpolate. `Label` is the memory label of the key list while it is
// transferred.
struct CheckedCurveKey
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

template<MemoryLabel Label>
struct CheckedCurveData
{
    std::vector<CheckedCurveKey, StlAllocatorWithLabel<CheckedCurveKey, Label>> m_Curve;
    int32_t m_PreInfinity = kInternalWrapModeClamp;
    int32_t m_PostInfinity = kInternalWrapModeClamp;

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

template<MemoryLabel Label, class TransferFunction>
void TransferCheckedCurve(TransferFunction& transfer, AnimationCurve& curve, const char* name)
{
    CheckedCurveData<Label> data;
    if (!transfer.IsReading())
    {
        for (const Keyframe& key : curve.GetKeys())
            data.m_Curve.push_back(CheckedCurveKey{key.time, key.value, key.inSlope, key.outSlope});
        data.m_PreInfinity = curve.GetPreInfinity();
        data.m_PostInfinity = curve.GetPostInfinity();
    }
    transfer.Transfer(data, name);
    if (!transfer.IsReading())
        return;
    AnimationCurve::KeyframeContainer& keys = curve.GetKeys();
    keys.clear();
    for (const CheckedCurveKey& key : data.m_Curve)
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
