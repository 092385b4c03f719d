#include "Runtime/Animation/Kinetra/Maths.h"
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace kinetra
{
float4 QuatNormalize(const float4& q)
{
    const float lengthSquared = Dot4(q, q);
    // Below the smallest normal float the reciprocal square root overflows;
    // a NaN or infinite length has no direction either.
    if (!(lengthSquared >= FLT_MIN) || !std::isfinite(lengthSquared))
        return QuatIdentity();
    return q * (1.0f / std::sqrt(lengthSquared));
}

namespace
{
// 1 / sqrt at the middle of each of 512 intervals: 256 of [1, 2) and 256 of
// [2, 4), by the top eight mantissa bits, rounded to nine bits.
struct RsqrtTable
{
    float entries[512];
    RsqrtTable()
    {
        for (int i = 0; i < 512; ++i)
        {
            const double low = i < 256 ? 1.0 + i / 256.0 : 2.0 + (i - 256) / 128.0;
            const double width = i < 256 ? 1.0 / 256.0 : 1.0 / 128.0;
            const double exact = 1.0 / std::sqrt(low + width * 0.5);
            entries[i] = float(std::round(exact * 512.0) / 512.0);
        }
    }
};
} // namespace

float RsqrtEstimate(float x)
{
    static const RsqrtTable table;
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int exponent = int((bits >> 23) & 0xffu) - 127;
    // x = m * 2^e with e even and m in [1, 4).
    const int odd = exponent & 1;
    const int half = (exponent - odd) / 2;
    const uint32_t index = uint32_t(odd) << 8 | ((bits >> 15) & 0xffu);
    return std::ldexp(table.entries[index], -half);
}

float4 QuatNormalizeEstimated(const float4& q)
{
    const float lengthSquared = Dot4(q, q);
    if (!(lengthSquared >= FLT_MIN) || !std::isfinite(lengthSquared))
        return QuatIdentity();
    float r = RsqrtEstimate(lengthSquared);
    for (int step = 0; step < 2; ++step)
        r = r * (3.0f - lengthSquared * r * r) * 0.5f;
    return q * r;
}

float4 QuatWeight(const float4& q, float t)
{
    return QuatNormalize(float4(q.x * t, q.y * t, q.z * t, q.w));
}

float4 QuatRotate(const float4& q, const float4& v)
{
    // v + 2w(u × v) + 2u × (u × v), u the vector part.
    const float cx = q.y * v.z - q.z * v.y;
    const float cy = q.z * v.x - q.x * v.z;
    const float cz = q.x * v.y - q.y * v.x;
    const float ccx = q.y * cz - q.z * cy;
    const float ccy = q.z * cx - q.x * cz;
    const float ccz = q.x * cy - q.y * cx;
    return float4(v.x + 2.0f * (q.w * cx + ccx), v.y + 2.0f * (q.w * cy + ccy), v.z + 2.0f * (q.w * cz + ccz), 0.0f);
}

xform XformMul(const xform& a, const xform& b)
{
    xform result;
    result.t = a.t + QuatRotate(a.q, a.s * b.t);
    result.t.w = 0.0f;
    result.q = QuatMul(a.q, b.q);
    result.s = a.s * b.s;
    return result;
}

xform WeightXform(const xform& x, float w)
{
    xform result;
    result.t = x.t * w;
    result.q = QuatWeight(x.q, w);
    result.s = float4(1.0f);
    return result;
}

xform BlendXform(const xform& a, const xform& b, float w)
{
    xform result;
    result.t = a.t + (b.t - a.t) * w;
    const float sign = Dot4(a.q, b.q) < 0.0f ? -1.0f : 1.0f;
    result.q = QuatNormalize(a.q + (b.q * sign - a.q) * w);
    result.s = a.s + (b.s - a.s) * w;
    return result;
}
} // namespace kinetra
