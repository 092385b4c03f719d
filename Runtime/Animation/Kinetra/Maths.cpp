#include "Runtime/Animation/Kinetra/Maths.h"
#include <cfloat>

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
