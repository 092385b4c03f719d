// The internal calls of the maths value types, each behind one slot named
// with its full parameter list and typed by the engine's declaration. The
// engine defines them over its own records (Vector3f, Quaternionf,
// Matrix4x4f, AABB, Ray); the script types have the same layout, so their
// values cross as bit copies of the engine's records, in and out.
#include "ScriptApi/Maths/MathInternalCalls.h"
#include <bit>
#include <cstddef>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Plane.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Ray.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector4.h"
#include "Runtime/Mono/Bindings/MathBindings.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Core/ValueWrapperBindings.h"

namespace TevloEngine
{
// The script records and the engine records share their layout.
static_assert(sizeof(Vector2) == sizeof(Vector2f) && offsetof(Vector2, y) == offsetof(Vector2f, y));
static_assert(sizeof(Vector3) == sizeof(Vector3f) && offsetof(Vector3, z) == offsetof(Vector3f, z));
static_assert(sizeof(Vector4) == sizeof(Vector4f) && offsetof(Vector4, w) == offsetof(Vector4f, w));
static_assert(sizeof(Quaternion) == sizeof(Quaternionf) && offsetof(Quaternion, w) == offsetof(Quaternionf, w));
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f) && offsetof(Matrix4x4, m33) == 15 * sizeof(float));
static_assert(offsetof(Matrix4x4, m12) == 9 * sizeof(float));
static_assert(sizeof(Bounds) == sizeof(AABB) && offsetof(Bounds, m_Extents) == offsetof(AABB, m_Extent));
static_assert(sizeof(Ray) == sizeof(::Ray) && offsetof(Ray, m_Direction) == offsetof(::Ray, m_Direction));
static_assert(sizeof(Plane) == sizeof(::Plane) && offsetof(Plane, m_Distance) == offsetof(::Plane, distance));
static_assert(sizeof(Rect) == sizeof(Rectf) && offsetof(Rect, m_Height) == offsetof(Rectf, height));
static_assert(sizeof(Color) == sizeof(ColorRGBAf) && offsetof(Color, a) == offsetof(ColorRGBAf, a));
static_assert(sizeof(Color32) == sizeof(ColorRGBA32) && offsetof(Color32, a) == offsetof(ColorRGBA32, a));
static_assert(sizeof(LayerMask) == sizeof(uint32_t));

namespace
{
ScriptInternalCallSlotT<decltype(Vector3_CUSTOM_INTERNAL_CALL_Slerp)> s_Vector3_Slerp{"TevloEngine.Vector3::INTERNAL_CALL_Slerp(TevloEngine.Vector3&,TevloEngine.Vector3&,System.Single)"};
ScriptInternalCallSlotT<decltype(Vector3_CUSTOM_INTERNAL_CALL_RotateTowards)> s_Vector3_RotateTowards{
    "TevloEngine.Vector3::INTERNAL_CALL_RotateTowards(TevloEngine.Vector3&,TevloEngine.Vector3&,System.Single,System.Single)"};
ScriptInternalCallSlotT<decltype(Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis)> s_Quaternion_AngleAxis{"TevloEngine.Quaternion::INTERNAL_CALL_AngleAxis(System.Single,TevloEngine.Vector3&)"};
ScriptInternalCallSlotT<decltype(Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation)> s_Quaternion_FromToRotation{
    "TevloEngine.Quaternion::INTERNAL_CALL_FromToRotation(TevloEngine.Vector3&,TevloEngine.Vector3&)"};
ScriptInternalCallSlotT<decltype(Quaternion_CUSTOM_INTERNAL_CALL_LookRotation)> s_Quaternion_LookRotation{
    "TevloEngine.Quaternion::INTERNAL_CALL_LookRotation(TevloEngine.Vector3&,TevloEngine.Vector3&)"};
ScriptInternalCallSlotT<decltype(Quaternion_CUSTOM_INTERNAL_CALL_Slerp)> s_Quaternion_Slerp{
    "TevloEngine.Quaternion::INTERNAL_CALL_Slerp(TevloEngine.Quaternion&,TevloEngine.Quaternion&,System.Single)"};
ScriptInternalCallSlotT<decltype(Quaternion_CUSTOM_INTERNAL_CALL_Lerp)> s_Quaternion_Lerp{
    "TevloEngine.Quaternion::INTERNAL_CALL_Lerp(TevloEngine.Quaternion&,TevloEngine.Quaternion&,System.Single)"};
ScriptInternalCallSlotT<decltype(Quaternion_CUSTOM_INTERNAL_CALL_Inverse)> s_Quaternion_Inverse{"TevloEngine.Quaternion::INTERNAL_CALL_Inverse(TevloEngine.Quaternion&)"};
ScriptInternalCallSlotT<decltype(Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad)> s_Quaternion_ToEulerRad{"TevloEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(TevloEngine.Quaternion&)"};
ScriptInternalCallSlotT<decltype(Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad)> s_Quaternion_FromEulerRad{"TevloEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(TevloEngine.Vector3&)"};
ScriptInternalCallSlotT<decltype(Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse)> s_Matrix_Inverse{"TevloEngine.Matrix4x4::INTERNAL_CALL_Inverse(TevloEngine.Matrix4x4&)"};
ScriptInternalCallSlotT<decltype(Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose)> s_Matrix_Transpose{"TevloEngine.Matrix4x4::INTERNAL_CALL_Transpose(TevloEngine.Matrix4x4&)"};
ScriptInternalCallSlotT<decltype(Matrix4x4_CUSTOM_INTERNAL_CALL_Invert)> s_Matrix_Invert{"TevloEngine.Matrix4x4::INTERNAL_CALL_Invert(TevloEngine.Matrix4x4&,TevloEngine.Matrix4x4&)"};
ScriptInternalCallSlotT<decltype(Matrix4x4_Get_Custom_PropIsIdentity)> s_Matrix_isIdentity{"TevloEngine.Matrix4x4::get_isIdentity()"};
ScriptInternalCallSlotT<decltype(Matrix4x4_CUSTOM_INTERNAL_CALL_TRS)> s_Matrix_TRS{
    "TevloEngine.Matrix4x4::INTERNAL_CALL_TRS(TevloEngine.Vector3&,TevloEngine.Quaternion&,TevloEngine.Vector3&)"};
ScriptInternalCallSlotT<decltype(Matrix4x4_CUSTOM_Ortho)> s_Matrix_Ortho{
    "TevloEngine.Matrix4x4::Ortho(System.Single,System.Single,System.Single,System.Single,System.Single,System.Single)"};
ScriptInternalCallSlotT<decltype(Matrix4x4_CUSTOM_Perspective)> s_Matrix_Perspective{"TevloEngine.Matrix4x4::Perspective(System.Single,System.Single,System.Single,System.Single)"};
ScriptInternalCallSlotT<decltype(Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains)> s_Bounds_Contains{"TevloEngine.Bounds::INTERNAL_CALL_Internal_Contains(TevloEngine.Bounds&,TevloEngine.Vector3&)"};
ScriptInternalCallSlotT<decltype(Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance)> s_Bounds_SqrDistance{
    "TevloEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance(TevloEngine.Bounds&,TevloEngine.Vector3&)"};
ScriptInternalCallSlotT<decltype(Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay)> s_Bounds_IntersectRay{
    "TevloEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay(TevloEngine.Ray&,TevloEngine.Bounds&,System.Single&)"};
ScriptInternalCallSlotT<decltype(Mathf_CUSTOM_NextPowerOfTwo)> s_Mathf_NextPowerOfTwo{"TevloEngine.Mathf::NextPowerOfTwo(System.Int32)"};

ScriptInternalCallSlot* const kSlots[] = {
    &s_Vector3_Slerp,
    &s_Vector3_RotateTowards,
    &s_Quaternion_AngleAxis,
    &s_Quaternion_FromToRotation,
    &s_Quaternion_LookRotation,
    &s_Quaternion_Slerp,
    &s_Quaternion_Lerp,
    &s_Quaternion_Inverse,
    &s_Quaternion_ToEulerRad,
    &s_Quaternion_FromEulerRad,
    &s_Matrix_Inverse,
    &s_Matrix_Transpose,
    &s_Matrix_Invert,
    &s_Matrix_isIdentity,
    &s_Matrix_TRS,
    &s_Matrix_Ortho,
    &s_Matrix_Perspective,
    &s_Bounds_Contains,
    &s_Bounds_SqrDistance,
    &s_Bounds_IntersectRay,
    &s_Mathf_NextPowerOfTwo,
};

template<class To, class From>
To As(const From& v)
{
    return std::bit_cast<To>(v);
}

// The engine's record copied from a script value for the length of one call,
// so that the engine reads an object of its own type.
template<class Native>
struct NativeCopy
{
    Native value;
    operator const Native*() const { return &value; }
};
template<class To, class From>
NativeCopy<To> AsPtr(const From* v)
{
    return NativeCopy<To>{std::bit_cast<To>(*v)};
}
} // namespace

namespace MathCalls
{
Vector3 Vector3Slerp(const Vector3& a, const Vector3& b, float t)
{
    return As<Vector3>(s_Vector3_Slerp(AsPtr<Vector3f>(&a), AsPtr<Vector3f>(&b), t));
}

Vector3 Vector3RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    return As<Vector3>(s_Vector3_RotateTowards(AsPtr<Vector3f>(&current), AsPtr<Vector3f>(&target), maxRadiansDelta, maxMagnitudeDelta));
}

float TimeDeltaTime() { return Time::get_deltaTime(); }

Quaternion QuaternionAngleAxis(float angle, const Vector3& axis)
{
    return As<Quaternion>(s_Quaternion_AngleAxis(angle, AsPtr<Vector3f>(&axis)));
}

Quaternion QuaternionFromToRotation(const Vector3& from, const Vector3& to)
{
    return As<Quaternion>(s_Quaternion_FromToRotation(AsPtr<Vector3f>(&from), AsPtr<Vector3f>(&to)));
}

Quaternion QuaternionLookRotation(const Vector3& forward, const Vector3& upwards)
{
    return As<Quaternion>(s_Quaternion_LookRotation(AsPtr<Vector3f>(&forward), AsPtr<Vector3f>(&upwards)));
}

Quaternion QuaternionSlerp(const Quaternion& from, const Quaternion& to, float t)
{
    return As<Quaternion>(s_Quaternion_Slerp(AsPtr<Quaternionf>(&from), AsPtr<Quaternionf>(&to), t));
}

Quaternion QuaternionLerp(const Quaternion& from, const Quaternion& to, float t)
{
    return As<Quaternion>(s_Quaternion_Lerp(AsPtr<Quaternionf>(&from), AsPtr<Quaternionf>(&to), t));
}

Quaternion QuaternionInverse(const Quaternion& rotation)
{
    return As<Quaternion>(s_Quaternion_Inverse(AsPtr<Quaternionf>(&rotation)));
}

Vector3 QuaternionToEulerRad(const Quaternion& rotation)
{
    return As<Vector3>(s_Quaternion_ToEulerRad(AsPtr<Quaternionf>(&rotation)));
}

Quaternion QuaternionFromEulerRad(const Vector3& euler)
{
    return As<Quaternion>(s_Quaternion_FromEulerRad(AsPtr<Vector3f>(&euler)));
}

Matrix4x4 MatrixInverse(const Matrix4x4& m)
{
    return As<Matrix4x4>(s_Matrix_Inverse(AsPtr<Matrix4x4f>(&m)));
}

Matrix4x4 MatrixTranspose(const Matrix4x4& m)
{
    return As<Matrix4x4>(s_Matrix_Transpose(AsPtr<Matrix4x4f>(&m)));
}

bool MatrixInvert(const Matrix4x4& in, Matrix4x4& dest)
{
    Matrix4x4f out;
    bool inverted = s_Matrix_Invert(AsPtr<Matrix4x4f>(&in), &out);
    dest = As<Matrix4x4>(out);
    return inverted;
}

bool MatrixIsIdentity(const Matrix4x4& m)
{
    return s_Matrix_isIdentity(AsPtr<Matrix4x4f>(&m));
}

Matrix4x4 MatrixTRS(const Vector3& pos, const Quaternion& q, const Vector3& s)
{
    return As<Matrix4x4>(s_Matrix_TRS(AsPtr<Vector3f>(&pos), AsPtr<Quaternionf>(&q), AsPtr<Vector3f>(&s)));
}

Matrix4x4 MatrixOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    return As<Matrix4x4>(s_Matrix_Ortho(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 MatrixPerspective(float fov, float aspect, float zNear, float zFar)
{
    return As<Matrix4x4>(s_Matrix_Perspective(fov, aspect, zNear, zFar));
}

bool BoundsContains(const Bounds& m, const Vector3& point)
{
    return s_Bounds_Contains(AsPtr<AABB>(&m), AsPtr<Vector3f>(&point));
}

float BoundsSqrDistance(const Bounds& m, const Vector3& point)
{
    return s_Bounds_SqrDistance(AsPtr<AABB>(&m), AsPtr<Vector3f>(&point));
}

bool BoundsIntersectRay(const Ray& ray, const Bounds& bounds, float& distance)
{
    return s_Bounds_IntersectRay(AsPtr<::Ray>(&ray), AsPtr<AABB>(&bounds), &distance);
}

int32_t MathfNextPowerOfTwo(int32_t value)
{
    return s_Mathf_NextPowerOfTwo(value);
}

} // namespace MathCalls

ScriptInternalCallSlot* const* GetMathInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
