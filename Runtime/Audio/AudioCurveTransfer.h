#pragma once
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/CheckedCurveTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// The audio components' curves are stored in the checked form.
template<class TransferFunction>
void TransferAudioCurve(TransferFunction& transfer, AnimationCurve& curve, const char* name)
{
    TransferCheckedCurve<kMemAudio>(transfer, curve, name);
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
