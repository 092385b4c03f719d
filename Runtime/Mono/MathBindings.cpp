// Internal calls of TevloEngine.Vector3, Quaternion, Matrix4x4, Bounds and
// Mathf. None has an engine object, so none raises.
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
#include "Runtime/Mono/RegisterAllInternalCalls.h"

// Two conversions are tried in turn: the general one, then a plain from-to rotation that ignores
// up. Quaternion LookRotation depends on out keeping its old value when this returns false.
bool LookRotationForScripts(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    // This fails for a forward that is too short as well as for an up parallel to it. The length
    // test below tells the two apart, and only the second case goes on to the fallback.
    if (LookRotationToQuaternion(forward, up, &out))
        return true;
    float length = Magnitude(forward);
    // The negated comparison also catches a NaN length, which a plain less-or-equal test would let
    // through to the division.
    if (!(length > 0.00001f))
        return false;
    Matrix3x3f m;
    // The division makes the target a unit vector like zAxis: a forward of (0, 3, 0) arrives as
    // (0, 1, 0).
    m.SetFromToRotation(Vector3f::zAxis, forward / length);
    out = Matrix3x3ToQuaternion(m);
    return true;
}

// Keeps the interpolations from running past their end points: 1.5 becomes 1 and -0.2 becomes 0. A
// NaN fails both comparisons and comes out as 1.
static float Clamp01(float t) { return t < 0.0f ? 0.0f : (t < 1.0f ? t : 1.0f); }

Vector3f Vector3_CUSTOM_INTERNAL_CALL_Slerp(const Vector3f* a, const Vector3f* b, float t)
{
    return SlerpVector3(*a, *b, Clamp01(t));
}

// Both limits go through unclamped, and the angle is in radians, whereas AngleAxis takes degrees.
Vector3f Vector3_CUSTOM_INTERNAL_CALL_RotateTowards(const Vector3f* current, const Vector3f* target, float maxRadiansDelta,
    float maxMagnitudeDelta)
{
    return RotateTowards(*current, *target, maxRadiansDelta, maxMagnitudeDelta);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis)
{
    float length = Magnitude(*axis);
    // An axis too short to give a direction, or one with a NaN length, yields no rotation instead
    // of a division by almost zero.
    if (!(length > 0.000001f))
        return Quaternionf::identity();
    const float kPi = 3.1415927f;
    // A quaternion holds half the rotation angle, in radians. For 180 degrees about (0, 2, 0),
    // half is about 1.5708 and s is 1 / 2, so y becomes 1 and w about 0; dividing by length means
    // the axis need not be normalized.
    float half = angle / 360.0f * 2.0f * kPi * 0.5f;
    float s = std::sin(half) / length;
    return Quaternionf(axis->x * s, axis->y * s, axis->z * s, std::cos(half));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f* fromDirection, const Vector3f* toDirection)
{
    Quaternionf result;
    FromToRotationQuaternion(*fromDirection, *toDirection, &result);
    return result;
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* upwards)
{
    // LookRotationForScripts leaves result alone when it fails, so this starting value is what the
    // script gets along with the log message.
    Quaternionf result = Quaternionf::identity();
    if (!LookRotationForScripts(*forward, *upwards, result))
        LogMessage("Look rotation viewing vector is zero", 0, "", __LINE__, kLogModeLog, 0, 0);
    return result;
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf* from, const Quaternionf* to, float t)
{
    return SlerpQuaternion(*from, *to, Clamp01(t));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Lerp(const Quaternionf* from, const Quaternionf* to, float t)
{
    float tc = Clamp01(t);
    Quaternionf target = *to;
    // A quaternion and its negative are the same rotation. Negating the target when the dot
    // product is negative makes the blend take the shorter way round.
    if (Dot(*from, target) < 0.0f)
        target = -target;
    Quaternionf r = *from + (target - *from) * tc;
    // The straight line between two unit quaternions passes inside the unit sphere, so the blend
    // is shorter than 1 and has to be normalized again.
    return r / Magnitude(r);
}

// Flips the top bit of the float, so zeros and NaNs change sign too. The copies through memcpy
// avoid reading a float through an integer pointer, which the language leaves undefined.
static float FlipSign(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    bits ^= 0x80000000u;
    std::memcpy(&v, &bits, sizeof(bits));
    return v;
}

// The conjugate, with no division by the length.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf* rotation)
{
    // Negating x, y and z inverts a unit quaternion only; for one of length 2, the product with
    // its conjugate has w = 4, not 1.
    return Quaternionf(FlipSign(rotation->x), FlipSign(rotation->y), FlipSign(rotation->z), rotation->w);
}

Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation)
{
    float length = Magnitude(*rotation);
    // The angles are taken from a unit quaternion; one with almost no length counts as no
    // rotation, which avoids dividing by almost zero.
    Quaternionf q = length < 0.00001f ? Quaternionf::identity() : *rotation / length;
    return QuaternionToEulerAngles(q);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler)
{
    return EulerAnglesToQuaternion(*euler);
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f* m)
{
    Matrix4x4f result;
    InvertMatrix4x4Full(*m, result);
    return result;
}

bool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f* inMatrix, Matrix4x4f* dest)
{
    return InvertMatrix4x4Full(*inMatrix, *dest);
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f* m)
{
    Matrix4x4f result;
    // Fills a separate matrix, since writing into the source would overwrite elements before their
    // mirror positions are read.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.Get(r, c) = m->Get(c, r);
    return result;
}

bool Matrix4x4_Get_Custom_PropIsIdentity(const Matrix4x4f* self) { return self->IsIdentity(0.00001f); }

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f* pos, const Quaternionf* q, const Vector3f* s)
{
    Matrix4x4f result;
    result.SetTranslateRotateScale(*pos, *q, *s);
    return result;
}

// Maps the box onto -1 to 1 on each axis, looking down negative z. With left -1 and right 3, the
// scale is 0.5 and the offset -0.5, so x = 3 gives 1 and x = -1 gives -1. With zNear 1 and zFar
// 11, z = -1 gives -1 and z = -11 gives 1. The two bounds of each pair must differ, as their
// difference is the divisor.
Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetZero();
    m.Get(0, 0) = 2.0f / (right - left);
    m.Get(1, 1) = 2.0f / (top - bottom);
    m.Get(2, 2) = -2.0f / (zFar - zNear);
    m.Get(0, 3) = -(left + right) / (right - left);
    m.Get(1, 3) = -(bottom + top) / (top - bottom);
    m.Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    m.Get(3, 3) = 1.0f;
    return m;
}

Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetPerspective(fov, aspect, zNear, zFar);
    return m;
}

bool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const AABB* m, const Vector3f* point) { return m->Contains(*point); }

float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const AABB* m, const Vector3f* point)
{
    return SqrDistancePointAABB(*point, *m);
}

bool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const Ray* ray, const AABB* bounds, float* dist)
{
    return IntersectRayAABB(*ray, *bounds, dist);
}

// Copies the highest set bit of value - 1 into all lower bits, then adds 1. For 5, 4 (binary 100)
// fills to 7 and gives 8. Subtracting first keeps exact powers: 8 becomes 7, then 8 again. Zero
// and negative values fill all 32 bits and wrap to 0.
int Mathf_CUSTOM_NextPowerOfTwo(int value)
{
    uint32_t v = uint32_t(value) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return int(v + 1u);
}

// Pairs each managed method name with its native function. The table has static lifetime, so
// GetMathBindings can hand it out without a copy, and its count follows the array when entries are
// added.
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Bounds::INTERNAL_CALL_Internal_Contains", &Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains),
    BindInternalCall("TevloEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance", &Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance),
    BindInternalCall("TevloEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay", &Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay),
    BindInternalCall("TevloEngine.Mathf::NextPowerOfTwo", &Mathf_CUSTOM_NextPowerOfTwo),
    BindInternalCall("TevloEngine.Matrix4x4::INTERNAL_CALL_Inverse", &Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse),
    BindInternalCall("TevloEngine.Matrix4x4::INTERNAL_CALL_Invert", &Matrix4x4_CUSTOM_INTERNAL_CALL_Invert),
    BindInternalCall("TevloEngine.Matrix4x4::INTERNAL_CALL_Transpose", &Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose),
    BindInternalCall("TevloEngine.Matrix4x4::get_isIdentity", &Matrix4x4_Get_Custom_PropIsIdentity),
    BindInternalCall("TevloEngine.Matrix4x4::INTERNAL_CALL_TRS", &Matrix4x4_CUSTOM_INTERNAL_CALL_TRS),
    BindInternalCall("TevloEngine.Matrix4x4::Ortho", &Matrix4x4_CUSTOM_Ortho),
    BindInternalCall("TevloEngine.Matrix4x4::Perspective", &Matrix4x4_CUSTOM_Perspective),
    BindInternalCall("TevloEngine.Quaternion::INTERNAL_CALL_AngleAxis", &Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis),
    BindInternalCall("TevloEngine.Quaternion::INTERNAL_CALL_FromToRotation", &Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation),
    BindInternalCall("TevloEngine.Quaternion::INTERNAL_CALL_LookRotation", &Quaternion_CUSTOM_INTERNAL_CALL_LookRotation),
    BindInternalCall("TevloEngine.Quaternion::INTERNAL_CALL_Slerp", &Quaternion_CUSTOM_INTERNAL_CALL_Slerp),
    BindInternalCall("TevloEngine.Quaternion::INTERNAL_CALL_Lerp", &Quaternion_CUSTOM_INTERNAL_CALL_Lerp),
    BindInternalCall("TevloEngine.Quaternion::INTERNAL_CALL_Inverse", &Quaternion_CUSTOM_INTERNAL_CALL_Inverse),
    BindInternalCall("TevloEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", &Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad),
    BindInternalCall("TevloEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", &Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad),
    BindInternalCall("TevloEngine.Vector3::INTERNAL_CALL_Slerp", &Vector3_CUSTOM_INTERNAL_CALL_Slerp),
    BindInternalCall("TevloEngine.Vector3::INTERNAL_CALL_RotateTowards", &Vector3_CUSTOM_INTERNAL_CALL_RotateTowards),
};

InternalCallGroup GetMathBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
