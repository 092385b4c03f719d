#pragma once
#include <cmath>
#include <cstdint>

// Every float from a material or from shader text that becomes an integer
// field goes through here: truncated toward zero, saturated to [lo, hi], and
// NaN gives the field's default. Plain conversion of NaN, infinities or
// out-of-range values is undefined behaviour.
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
