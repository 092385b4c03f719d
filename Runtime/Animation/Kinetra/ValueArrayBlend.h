#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/ValueArray.h"

namespace kinetra
{
// All value arrays and masks of one call are made for the same constant;
// where counts differ anyway the loops stop at the smallest, so no array is
// read or written past its end. Bools are never touched.

// Weighted mix of `count` inputs into output, entry by entry where the mask
// selects. With defaults and a weight sum S below 1, the defaults make up
// the missing 1 - S. Ints take the input of the largest weight.
void ValueArrayBlend(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs, const float* weights,
    uint32_t count, const ValueArrayMask& mask);

// Lays one layer over the output. An entry whose pending bit is set takes
// its default as the previous value; every entry written clears its bit.
void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& source, const ValueArrayMask& sourceMask, float weight,
    bool additive, ValueArray& output, ValueArrayMask& pendingMask);

// values = values - reference (quaternions: conj(reference) ⊗ values).
void ValueArraySubtract(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);

// output += weight · (a - b) (quaternions: output ⊗ W(conj(b) ⊗ a, weight)).
void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& output, float weight,
    const ValueArrayMask& mask);
} // namespace kinetra
