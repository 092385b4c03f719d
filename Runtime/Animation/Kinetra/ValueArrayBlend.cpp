/*
 * Blends sets of animation values entry by entry, under byte masks that pick what is written. The
 * position, quaternion, scale and float arrays go through one common view, so a single loop serves
 * all four and only quaternions branch off to rotation maths. Ints are chosen rather than mixed,
 * in a loop of their own in the two blends, and the two difference operations leave them alone.
 * ValueArraySubtract makes differences of the form that an additive ValueArrayLayerBlend lays back
 * on, so both must keep the same multiplication order.
 */
#include "Runtime/Animation/Kinetra/ValueArrayBlend.h"
#include <algorithm>

namespace kinetra
{
namespace
{
// The arrays that blending treats alike: positions, scales and floats mix
// linearly, quaternions by sign-corrected sums.
struct LinearArray
{
    float* data;
    // Floats per element: 1 for the float array, 4 for the others. The count is in elements, so
    // position 3 lies in floats 12 to 15.
    uint32_t lanes;
    uint32_t count;
};

// Slots without a case, the bools among them, count as empty, which keeps a loop bounded by this
// count away from the null that MaskBytes returns for them.
uint32_t MaskCount(const ValueArrayMask& mask, int slot)
{
    switch (slot)
    {
    case kIntSlot: return mask.m_IntCount;
    case kFloatSlot: return mask.m_FloatCount;
    case kPositionSlot: return mask.m_PositionCount;
    case kQuaternionSlot: return mask.m_QuaternionCount;
    case kScaleSlot: return mask.m_ScaleCount;
    default: return 0;
    }
}

const uint8_t* MaskBytes(const ValueArrayMask& mask, int slot)
{
    switch (slot)
    {
    case kIntSlot: return mask.m_IntValues.Get();
    case kFloatSlot: return mask.m_FloatValues.Get();
    case kPositionSlot: return mask.m_PositionValues.Get();
    case kQuaternionSlot: return mask.m_QuaternionValues.Get();
    case kScaleSlot: return mask.m_ScaleValues.Get();
    default: return nullptr;
    }
}

// The cast to const picks the other overload; without it the function would call itself.
uint8_t* MaskBytes(ValueArrayMask& mask, int slot) { return const_cast<uint8_t*>(MaskBytes(static_cast<const ValueArrayMask&>(mask), slot)); }

// The view gives writable floats even for const values, so callers must Store only into the array
// they mean to change.
LinearArray Linear(const ValueArray& values, int slot)
{
    switch (slot)
    {
    case kFloatSlot: return {values.m_FloatValues.Get(), 1, values.m_FloatCount};
    case kPositionSlot: return {reinterpret_cast<float*>(values.m_PositionValues.Get()), 4, values.m_PositionCount};
    case kQuaternionSlot: return {reinterpret_cast<float*>(values.m_QuaternionValues.Get()), 4, values.m_QuaternionCount};
    case kScaleSlot: return {reinterpret_cast<float*>(values.m_ScaleValues.Get()), 4, values.m_ScaleCount};
    default: return {nullptr, 0, 0};
    }
}

// A lone float is padded with zeros to go through the same float4 arithmetic; Store drops the
// three extra lanes again.
float4 Load(const LinearArray& array, uint32_t i)
{
    if (array.lanes == 1)
        return float4(array.data[i], 0.0f, 0.0f, 0.0f);
    const float* p = array.data + size_t(i) * 4;
    return float4(p[0], p[1], p[2], p[3]);
}

void Store(const LinearArray& array, uint32_t i, const float4& v)
{
    if (array.lanes == 1)
    {
        array.data[i] = v.x;
        return;
    }
    float* p = array.data + size_t(i) * 4;
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
    p[3] = v.w;
}

// Adds w·q to the accumulator, on the side of its hemisphere.
float4 AccumulateRotation(const float4& sum, const float4& q, float w)
{
    // q and -q are the same rotation, so a q pointing away from the sum is subtracted. With sum
    // (0, 0, 0, 0.5), q (0, 0, 0, -1) and w 0.5 the result is (0, 0, 0, 1), where plain addition
    // would cancel to zero.
    return Dot4(sum, q) < 0.0f ? sum - q * w : sum + q * w;
}
} // namespace

void ValueArrayBlend(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs, const float* weights,
    uint32_t count, const ValueArrayMask& mask)
{
    // Without inputs the output stays as it was, even when defaults are given.
    if (count == 0)
        return;
    float sum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
        sum += weights[k];
    // Weights are used as given. Floats 4 and 8 at weights 0.5 and 0.25 over a default of 2 give 2
    // + 2 + 0.5 = 4.5; without defaults they give 4.
    const bool fill = defaults != nullptr && sum < 1.0f;
    const float rest = 1.0f - sum;

    for (int slot : {kPositionSlot, kQuaternionSlot, kScaleSlot, kFloatSlot})
    {
        const LinearArray out = Linear(output, slot);
        uint32_t n = std::min(out.count, MaskCount(mask, slot));
        for (uint32_t k = 0; k < count; ++k)
            n = std::min(n, Linear(*inputs[k], slot).count);
        LinearArray fallback = {nullptr, 0, 0};
        if (fill)
        {
            // The defaults limit the count only when they are going to be read.
            fallback = Linear(*defaults, slot);
            n = std::min(n, fallback.count);
        }
        const uint8_t* selected = MaskBytes(mask, slot);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (selected[i] == 0)
                continue;
            float4 accumulator;
            if (slot == kQuaternionSlot)
            {
                for (uint32_t k = 0; k < count; ++k)
                    accumulator = AccumulateRotation(accumulator, Load(Linear(*inputs[k], slot), i), weights[k]);
                if (fill)
                    accumulator = AccumulateRotation(accumulator, Load(fallback, i), rest);
                // Normalising cancels the overall scale, so for rotations only the ratio of the
                // weights matters.
                accumulator = QuatNormalize(accumulator);
            }
            else
            {
                for (uint32_t k = 0; k < count; ++k)
                    accumulator = accumulator + Load(Linear(*inputs[k], slot), i) * weights[k];
                if (fill)
                    accumulator = accumulator + Load(fallback, i) * rest;
            }
            Store(out, i, accumulator);
        }
    }

    uint32_t n = std::min(output.m_IntCount, mask.m_IntCount);
    for (uint32_t k = 0; k < count; ++k)
        n = std::min(n, inputs[k]->m_IntCount);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (mask.m_IntValues[i] == 0)
            continue;
        // The strict comparison lets the first of equal weights win: 0.4, 0.4, 0.2 takes input 0.
        // Defaults never supply an int, however small the weights are.
        uint32_t best = 0;
        for (uint32_t k = 1; k < count; ++k)
            if (weights[k] > weights[best])
                best = k;
        output.m_IntValues[i] = inputs[best]->m_IntValues[i];
    }
}

void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& source, const ValueArrayMask& sourceMask, float weight,
    bool additive, ValueArray& output, ValueArrayMask& pendingMask)
{
    for (int slot : {kPositionSlot, kQuaternionSlot, kScaleSlot, kFloatSlot})
    {
        const LinearArray in = Linear(source, slot);
        const LinearArray out = Linear(output, slot);
        const LinearArray fallback = Linear(defaults, slot);
        const uint32_t n = std::min({in.count, out.count, fallback.count, MaskCount(sourceMask, slot), MaskCount(pendingMask, slot)});
        const uint8_t* selected = MaskBytes(sourceMask, slot);
        uint8_t* pending = MaskBytes(pendingMask, slot);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (selected[i] == 0)
                continue;
            // The first layer to reach an entry starts from the default, later ones from the
            // output. With default 10, a layer of 20 at weight 0.5 gives 15, and a next layer of
            // 35 at 0.5 gives 25.
            const float4 previous = pending[i] != 0 ? Load(fallback, i) : Load(out, i);
            const float4 value = Load(in, i);
            // A layer that is not additive replaces the previous value outright from weight 1
            // upwards, while an additive weight is not capped here.
            float4 result;
            if (slot == kQuaternionSlot)
            {
                if (additive)
                    result = QuatMul(previous, QuatWeight(value, weight));
                else if (weight < 1.0f)
                {
                    // Flipping the value onto the previous rotation's hemisphere makes the mix
                    // take the shorter way round.
                    const float sign = Dot4(previous, value) < 0.0f ? -1.0f : 1.0f;
                    result = QuatNormalize(previous + (value * sign - previous) * weight);
                }
                else
                    result = value;
            }
            else if (additive)
                result = previous + value * weight;
            else
                result = weight < 1.0f ? previous + (value - previous) * weight : value;
            Store(out, i, result);
            // Cleared whatever the weight, because the output now holds a value for the next layer
            // to build on.
            pending[i] = 0;
        }
    }

    const uint32_t n = std::min({source.m_IntCount, output.m_IntCount, defaults.m_IntCount, sourceMask.m_IntCount, pendingMask.m_IntCount});
    for (uint32_t i = 0; i < n; ++i)
    {
        if (sourceMask.m_IntValues[i] == 0)
            continue;
        const int32_t previous = pendingMask.m_IntValues[i] != 0 ? defaults.m_IntValues[i] : output.m_IntValues[i];
        // Exactly 0.5 keeps the previous int. The additive flag plays no part, so an additive
        // layer replaces ints too.
        output.m_IntValues[i] = weight > 0.5f ? source.m_IntValues[i] : previous;
        pendingMask.m_IntValues[i] = 0;
    }
}

void ValueArraySubtract(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    for (int slot : {kPositionSlot, kQuaternionSlot, kScaleSlot, kFloatSlot})
    {
        const LinearArray base = Linear(reference, slot);
        const LinearArray v = Linear(values, slot);
        const uint32_t n = std::min({base.count, v.count, MaskCount(mask, slot)});
        const uint8_t* selected = MaskBytes(mask, slot);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (selected[i] == 0)
                continue;
            // The conjugate goes on the left so that, for unit rotations, reference ⊗ result gives
            // the old value back, matching the previous ⊗ delta of an additive layer.
            if (slot == kQuaternionSlot)
                Store(v, i, QuatNormalize(QuatMul(QuatConj(Load(base, i)), Load(v, i))));
            else
                Store(v, i, Load(v, i) - Load(base, i));
        }
    }
}

// No pending mask is consulted, so the output must already hold the values to add to. With a 5, b
// 3 and weight 0.5, an output of 1 becomes 2.
void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& output, float weight,
    const ValueArrayMask& mask)
{
    for (int slot : {kPositionSlot, kQuaternionSlot, kScaleSlot, kFloatSlot})
    {
        const LinearArray first = Linear(a, slot);
        const LinearArray second = Linear(b, slot);
        const LinearArray out = Linear(output, slot);
        const uint32_t n = std::min({first.count, second.count, out.count, MaskCount(mask, slot)});
        const uint8_t* selected = MaskBytes(mask, slot);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (selected[i] == 0)
                continue;
            if (slot == kQuaternionSlot)
            {
                const float4 difference = QuatMul(QuatConj(Load(second, i)), Load(first, i));
                Store(out, i, QuatNormalize(QuatMul(Load(out, i), QuatWeight(difference, weight))));
            }
            else
                Store(out, i, Load(out, i) + (Load(first, i) - Load(second, i)) * weight);
        }
    }
}
} // namespace kinetra
