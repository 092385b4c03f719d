// The native side of TevloEngine.Vector3's, Quaternion's, Matrix4x4's,
// Bounds' and Mathf's internal calls, whose declarations are the script
// classes' member lists.
#include "Runtime/Mono/Bindings/MathBindings.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/Matrix3x3.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Ray.h"

bool LookRotationForScripts(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    // The direct construction comes first; the code below runs only when it reports failure, which
    // covers an `up` parallel to `forward` as well as a `forward` too short to use.
    if (LookRotationToQuaternion(forward, up, &out))
        return true;
    float length = Magnitude(forward);
    // Written as a negated greater-than so that a NaN length also ends here instead of reaching
    // the division.
    if (!(length > 0.00001f))
        return false;
    Matrix3x3f m;
    // The division makes `forward` unit length. `up` plays no part in this fallback, so the roll
    // about `forward` is whatever the shortest rotation gives.
    m.SetFromToRotation(Vector3f::zAxis, forward / length);
    out = Matrix3x3ToQuaternion(m);
    return true;
}

// A NaN fails both comparisons and comes out as 1.
static float Clamp01(float t) { return t < 0.0f ? 0.0f : (t < 1.0f ? t : 1.0f); }

Vector3f NativeVector3Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    return SlerpVector3(a, b, Clamp01(t));
}

Vector3f NativeVector3RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta,
    float maxMagnitudeDelta)
{
    return RotateTowards(current, target, maxRadiansDelta, maxMagnitudeDelta);
}

Quaternionf NativeQuaternionAngleAxis(float angle, const Vector3f& axis)
{
    // The axis need not be unit length, since its length is divided out of the sine below. An axis
    // too short to give a direction, or a NaN one, yields the identity.
    float length = Magnitude(axis);
    if (!(length > 0.000001f))
        return Quaternionf::identity();
    const float kPi = 3.1415927f;
    // Degrees become half the angle in radians. For 90 about (0, 2, 0): half is 0.7854, s is
    // 0.7071 / 2 = 0.3536, and the result is (0, 0.7071, 0, 0.7071).
    float half = angle / 360.0f * 2.0f * kPi * 0.5f;
    float s = std::sin(half) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

Quaternionf NativeQuaternionFromToRotation(const Vector3f& fromDirection, const Vector3f& toDirection)
{
    Quaternionf result;
    FromToRotationQuaternion(fromDirection, toDirection, &result);
    return result;
}

Quaternionf NativeQuaternionLookRotation(const Vector3f& forward, const Vector3f& upwards)
{
    // Preset because LookRotationForScripts leaves its output alone on failure; a zero `forward`
    // therefore logs a message and returns the identity rather than raising.
    Quaternionf result = Quaternionf::identity();
    if (!LookRotationForScripts(forward, upwards, result))
        LogMessage("Look rotation viewing vector is zero", 0, "", __LINE__, kLogModeLog, 0, 0);
    return result;
}

Quaternionf NativeQuaternionSlerp(const Quaternionf& from, const Quaternionf& to, float t)
{
    return SlerpQuaternion(from, to, Clamp01(t));
}

Quaternionf NativeQuaternionLerp(const Quaternionf& from, const Quaternionf& to, float t)
{
    float tc = Clamp01(t);
    Quaternionf target = to;
    // q and -q are the same rotation, so the target is negated when it lies in the opposite half,
    // to blend along the shorter way. From (0, 0, 0, 1) to (0, 0, 0, -1) the target becomes (0, 0,
    // 0, 1); without this, t = 0.5 would blend to zero and the division below would have no length
    // to use.
    if (Dot(from, target) < 0.0f)
        target = -target;
    Quaternionf r = from + (target - from) * tc;
    // A componentwise blend of two unit quaternions is shorter than 1 between the ends, so it is
    // scaled back to unit length.
    return r / Magnitude(r);
}

static float FlipSign(float v)
{
    // Toggles only the IEEE sign bit, so 0 becomes -0 and no value is rounded. memcpy gives access
    // to the bits without breaking the aliasing rules.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    bits ^= 0x80000000u;
    std::memcpy(&v, &bits, sizeof(bits));
    return v;
}

// The conjugate, with no division by the length.
Quaternionf NativeQuaternionInverse(const Quaternionf& rotation)
{
    // Equals the inverse for a unit quaternion only, so callers should pass a normalised one.
    return Quaternionf(FlipSign(rotation.x), FlipSign(rotation.y), FlipSign(rotation.z), rotation.w);
}

Vector3f NativeQuaternionToEulerRad(const Quaternionf& rotation)
{
    float length = Magnitude(rotation);
    // The input is normalised before the conversion; one shorter than 0.00001 counts as no
    // rotation, which avoids dividing by nearly zero.
    Quaternionf q = length < 0.00001f ? Quaternionf::identity() : rotation / length;
    return QuaternionToEulerAngles(q);
}

Quaternionf NativeQuaternionFromEulerRad(const Vector3f& euler)
{
    return EulerAnglesToQuaternion(euler);
}

Matrix4x4f NativeMatrix4x4Inverse(const Matrix4x4f& m)
{
    Matrix4x4f result;
    // The bool result is dropped here; NativeMatrix4x4Invert is the call that passes it on.
    InvertMatrix4x4Full(m, result);
    return result;
}

bool NativeMatrix4x4Invert(const Matrix4x4f& inMatrix, Matrix4x4f& dest)
{
    return InvertMatrix4x4Full(inMatrix, dest);
}

Matrix4x4f NativeMatrix4x4Transpose(const Matrix4x4f& m)
{
    Matrix4x4f result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.Get(r, c) = m.Get(c, r);
    return result;
}

bool NativeMatrix4x4IsIdentity(const Matrix4x4f& m) { return m.IsIdentity(0.00001f); }

Matrix4x4f NativeMatrix4x4TRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f result;
    result.SetTranslateRotateScale(pos, q, s);
    return result;
}

Matrix4x4f NativeMatrix4x4Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f m;
    // Only seven entries are set below; the others must be zero.
    m.SetZero();
    // Maps each range onto -1 to 1. With left 0 and right 10, the scale is 0.2 and the offset in
    // (0, 3) is -1, so x = 0 gives -1 and x = 10 gives 1. z is negated: with zNear 1 and zFar 3, z
    // = -1 gives -1 and z = -3 gives 1. The two bounds of a pair must differ, as their difference
    // is a divisor.
    m.Get(0, 0) = 2.0f / (right - left);
    m.Get(1, 1) = 2.0f / (top - bottom);
    m.Get(2, 2) = -2.0f / (zFar - zNear);
    m.Get(0, 3) = -(left + right) / (right - left);
    m.Get(1, 3) = -(bottom + top) / (top - bottom);
    m.Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    m.Get(3, 3) = 1.0f;
    return m;
}

Matrix4x4f NativeMatrix4x4Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetPerspective(fov, aspect, zNear, zFar);
    return m;
}

bool NativeBoundsContains(const AABB& m, const Vector3f& point) { return m.Contains(point); }

float NativeBoundsSqrDistance(const AABB& m, const Vector3f& point)
{
    return SqrDistancePointAABB(point, m);
}

bool NativeBoundsIntersectRay(const Ray& ray, const AABB& bounds, float& dist)
{
    return IntersectRayAABB(ray, bounds, &dist);
}

int NativeMathfNextPowerOfTwo(int value)
{
    // Subtracting 1 first keeps exact powers unchanged; the shifts then copy the top set bit into
    // every lower one, and adding 1 carries to the next power. 5 becomes 4, then 7, then 8; 8
    // becomes 7, then 8. The unsigned arithmetic wraps, so zero and negative values return 0.
    uint32_t v = uint32_t(value) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return int(v + 1u);
}
