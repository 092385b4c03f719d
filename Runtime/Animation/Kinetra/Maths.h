#pragma once
#include <cmath>

namespace kinetra
{
// Four single-precision lanes; a weight passed as a float4 carries the same
// value in every lane.
struct alignas(16) float4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr float4() = default;
    constexpr float4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    explicit constexpr float4(float s) : x(s), y(s), z(s), w(s) {}
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};
static_assert(sizeof(float4) == 4 * sizeof(float), "float4 is four packed lanes");

inline float4 operator+(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline float4 operator-(const float4& a, const float4& b) { return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline float4 operator-(const float4& a) { return float4(-a.x, -a.y, -a.z, -a.w); }
inline float4 operator*(const float4& a, const float4& b) { return float4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
inline float4 operator*(const float4& a, float s) { return float4(a.x * s, a.y * s, a.z * s, a.w * s); }
inline float4 operator*(float s, const float4& a) { return a * s; }
inline bool operator==(const float4& a, const float4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

inline float4 Float4Zero() { return float4(); }
inline float4 Float4MulAdd(const float4& a, const float4& b, const float4& c) { return a + b * c; }
inline float4 Float4Sub(const float4& a, const float4& b) { return a - b; }
inline float4 Float4AddScaledDifference(const float4& a, const float4& b, const float4& c, const float4& d) { return a + (b - c) * d; }
inline float4 Float4Lerp(const float4& a, const float4& b, const float4& t) { return a + (b - a) * t; }

inline float Dot4(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

inline float4 QuatIdentity() { return float4(0.0f, 0.0f, 0.0f, 1.0f); }
inline float4 QuatConj(const float4& q) { return float4(-q.x, -q.y, -q.z, q.w); }
// Hamilton product in (x, y, z, w) layout: a ⊗ b applies b first.
inline float4 QuatMul(const float4& a, const float4& b)
{
    return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                  a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                  a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
// The unit quaternion of q. A quaternion too short to have a direction
// (all blend weights 0, a zero record) or one that is not finite gives the
// identity rotation instead of NaN.
float4 QuatNormalize(const float4& q);
// An estimate of 1 / sqrt(x) for a positive, finite, normal x, within one
// part in 2^8: the same on every machine, since it reads a table by the
// leading bits of x and never the processor's own estimate.
float RsqrtEstimate(float x);
// q normalised as root motion normalises: the estimate of the reciprocal
// length refined by two Newton steps, with QuatNormalize's identity for a
// quaternion without direction.
float4 QuatNormalizeEstimated(const float4& q);
// The rotation weighted toward the identity: the vector part scaled by t,
// the scalar part kept, normalised. t = 0 gives the identity, t = 1 gives q.
float4 QuatWeight(const float4& q, float t);
// v rotated by the unit quaternion q (w lane 0).
float4 QuatRotate(const float4& q, const float4& v);

// Translation, rotation and scale; the w lanes of t and s are not read.
struct xform
{
    float4 t = float4(0.0f, 0.0f, 0.0f, 0.0f);
    float4 q = float4(0.0f, 0.0f, 0.0f, 1.0f);
    float4 s = float4(1.0f, 1.0f, 1.0f, 1.0f);
};
static_assert(sizeof(xform) == 3 * sizeof(float4), "xform is three float4");

inline xform XformIdentity() { return xform(); }
// a ⊗ b: b expressed in the frame of a.
xform XformMul(const xform& a, const xform& b);
// The transform applied at weight w: translation scaled, rotation weighted
// toward the identity, scale reset to one.
xform WeightXform(const xform& x, float w);
// Linear blend from a to b; the rotation takes the shorter way.
xform BlendXform(const xform& a, const xform& b, float w);
} // namespace kinetra
