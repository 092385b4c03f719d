#pragma once
#include <cmath>
#include <cstdint>

// Every float that becomes an integer where the float came from outside
// (files, scripts, shader text, pixel values) goes through here: truncated
// toward zero, saturated to [lo, hi], and NaN gives the caller's default.
// Plain conversion of NaN, infinities or out-of-range values is undefined
// behaviour.
inline int32_t FloatToIntSaturated(float value, int32_t lo, int32_t hi, int32_t nanDefault)
{
    if (std::isnan(value))
        return nanDefault;
    if (value <= float(lo))
        return lo;
    if (value >= float(hi))
        return hi;
    const int32_t v = int32_t(value);
    return v < lo ? lo : (v > hi ? hi : v);
}

inline int32_t FloatToIntSaturated(float value, int32_t nanDefault)
{
    return FloatToIntSaturated(value, INT32_MIN, INT32_MAX, nanDefault);
}

// floor(value) saturated to the int32 range; NaN gives 0.
inline int32_t FloorToIntSaturated(float value)
{
    return std::isnan(value) ? 0 : FloatToIntSaturated(std::floor(value), 0);
}

// Truncated toward zero and saturated to [0, 2^32 - 1]; NaN gives 0.
inline uint32_t FloatToUnsignedSaturated(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 0xFFFFFFFFu;
    return uint32_t(value);
}
