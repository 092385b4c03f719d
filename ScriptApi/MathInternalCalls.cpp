// The internal calls of the maths value types, each behind one slot named
// with its full parameter list. The engine side defines them over its own
// records (Vector3f, Quaternionf, Matrix4x4f, AABB, Ray); the script types
// have the same layout, so each call is made through exactly the function
// type the engine defines and the values cross by address unchanged.
#include "ScriptApi/MathInternalCalls.h"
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

namespace TevloEngine
{
// The script records and the engine records share their layout.
static_assert(sizeof(Vector2) == sizeof(Vector2f) && offsetof(Vector2, y) == offsetof(Vector2f, y));
// Equal size together with an equal offset of the last member catches an added, missing or shifted
// field. A mismatch stops the build here, where otherwise the reinterpreted pointers below would
// read wrong floats at run time.
static_assert(sizeof(Vector3) == sizeof(Vector3f) && offsetof(Vector3, z) == offsetof(Vector3f, z));
static_assert(sizeof(Vector4) == sizeof(Vector4f) && offsetof(Vector4, w) == offsetof(Vector4f, w));
static_assert(sizeof(Quaternion) == sizeof(Quaternionf) && offsetof(Quaternion, w) == offsetof(Quaternionf, w));
// Element m33 must be the last of the sixteen floats, at index 15. That holds for row-major and
// column-major storage alike, so the next line settles which one it is.
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f) && offsetof(Matrix4x4, m33) == 15 * sizeof(float));
// Row 1, column 2 at index 9 means column-major order: 2 * 4 + 1 = 9. Row-major storage would put
// it at 1 * 4 + 2 = 6, and matrices would cross transposed.
static_assert(offsetof(Matrix4x4, m12) == 9 * sizeof(float));
static_assert(sizeof(Bounds) == sizeof(AABB) && offsetof(Bounds, m_Extents) == offsetof(AABB, m_Extent));
// Inside this namespace the plain name Ray is the script type, so the engine's type needs the
// leading colons. The same goes for Plane on the next line.
static_assert(sizeof(Ray) == sizeof(::Ray) && offsetof(Ray, m_Direction) == offsetof(::Ray, m_Direction));
static_assert(sizeof(Plane) == sizeof(::Plane) && offsetof(Plane, m_Distance) == offsetof(::Plane, distance));
static_assert(sizeof(Rect) == sizeof(Rectf) && offsetof(Rect, m_Height) == offsetof(Rectf, height));
static_assert(sizeof(Color) == sizeof(ColorRGBAf) && offsetof(Color, a) == offsetof(ColorRGBAf, a));
static_assert(sizeof(Color32) == sizeof(ColorRGBA32) && offsetof(Color32, a) == offsetof(ColorRGBA32, a));
// Only the size is checked, against a plain 32-bit integer, as there is no engine record to
// compare members with.
static_assert(sizeof(LayerMask) == sizeof(uint32_t));

namespace
{
// The text is the key of the slot: type, method and full parameter list, where an ampersand marks
// a value passed by address and System.Single is a float. It has to agree with the function type
// used in the wrapper below, and the compiler cannot check one against the other.
ScriptInternalCallSlot s_Vector3_Slerp{"TevloEngine.Vector3::INTERNAL_CALL_Slerp(TevloEngine.Vector3&,TevloEngine.Vector3&,System.Single)"};
ScriptInternalCallSlot s_Vector3_RotateTowards{
    "TevloEngine.Vector3::INTERNAL_CALL_RotateTowards(TevloEngine.Vector3&,TevloEngine.Vector3&,System.Single,System.Single)"};
ScriptInternalCallSlot s_Time_get_deltaTime{"TevloEngine.Time::get_deltaTime()"};
ScriptInternalCallSlot s_Quaternion_AngleAxis{"TevloEngine.Quaternion::INTERNAL_CALL_AngleAxis(System.Single,TevloEngine.Vector3&)"};
ScriptInternalCallSlot s_Quaternion_FromToRotation{
    "TevloEngine.Quaternion::INTERNAL_CALL_FromToRotation(TevloEngine.Vector3&,TevloEngine.Vector3&)"};
ScriptInternalCallSlot s_Quaternion_LookRotation{
    "TevloEngine.Quaternion::INTERNAL_CALL_LookRotation(TevloEngine.Vector3&,TevloEngine.Vector3&)"};
ScriptInternalCallSlot s_Quaternion_Slerp{
    "TevloEngine.Quaternion::INTERNAL_CALL_Slerp(TevloEngine.Quaternion&,TevloEngine.Quaternion&,System.Single)"};
ScriptInternalCallSlot s_Quaternion_Lerp{
    "TevloEngine.Quaternion::INTERNAL_CALL_Lerp(TevloEngine.Quaternion&,TevloEngine.Quaternion&,System.Single)"};
ScriptInternalCallSlot s_Quaternion_Inverse{"TevloEngine.Quaternion::INTERNAL_CALL_Inverse(TevloEngine.Quaternion&)"};
ScriptInternalCallSlot s_Quaternion_ToEulerRad{"TevloEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(TevloEngine.Quaternion&)"};
ScriptInternalCallSlot s_Quaternion_FromEulerRad{"TevloEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(TevloEngine.Vector3&)"};
ScriptInternalCallSlot s_Matrix_Inverse{"TevloEngine.Matrix4x4::INTERNAL_CALL_Inverse(TevloEngine.Matrix4x4&)"};
ScriptInternalCallSlot s_Matrix_Transpose{"TevloEngine.Matrix4x4::INTERNAL_CALL_Transpose(TevloEngine.Matrix4x4&)"};
ScriptInternalCallSlot s_Matrix_Invert{"TevloEngine.Matrix4x4::INTERNAL_CALL_Invert(TevloEngine.Matrix4x4&,TevloEngine.Matrix4x4&)"};
// An instance getter, so the parameter list is empty. The matrix itself is still passed, as the
// leading pointer argument in MatrixIsIdentity.
ScriptInternalCallSlot s_Matrix_isIdentity{"TevloEngine.Matrix4x4::get_isIdentity()"};
ScriptInternalCallSlot s_Matrix_TRS{
    "TevloEngine.Matrix4x4::INTERNAL_CALL_TRS(TevloEngine.Vector3&,TevloEngine.Quaternion&,TevloEngine.Vector3&)"};
// Takes plain floats only, so nothing in the list carries an ampersand, unlike the calls that pass
// vectors or matrices.
ScriptInternalCallSlot s_Matrix_Ortho{
    "TevloEngine.Matrix4x4::Ortho(System.Single,System.Single,System.Single,System.Single,System.Single,System.Single)"};
ScriptInternalCallSlot s_Matrix_Perspective{"TevloEngine.Matrix4x4::Perspective(System.Single,System.Single,System.Single,System.Single)"};
ScriptInternalCallSlot s_Bounds_Contains{"TevloEngine.Bounds::INTERNAL_CALL_Internal_Contains(TevloEngine.Bounds&,TevloEngine.Vector3&)"};
ScriptInternalCallSlot s_Bounds_SqrDistance{
    "TevloEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance(TevloEngine.Bounds&,TevloEngine.Vector3&)"};
// The ray comes before the bounds, the reverse of the two other Bounds calls. The final
// System.Single& is the distance the call writes back.
ScriptInternalCallSlot s_Bounds_IntersectRay{
    "TevloEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay(TevloEngine.Ray&,TevloEngine.Bounds&,System.Single&)"};
ScriptInternalCallSlot s_Mathf_NextPowerOfTwo{"TevloEngine.Mathf::NextPowerOfTwo(System.Int32)"};
ScriptInternalCallSlot s_Random_RandomRangeInt{"TevloEngine.Random::RandomRangeInt(System.Int32,System.Int32)"};
ScriptInternalCallSlot s_Random_Range{"TevloEngine.Random::Range(System.Single,System.Single)"};
ScriptInternalCallSlot s_LayerMask_LayerToName{"TevloEngine.LayerMask::LayerToName(System.Int32)"};
ScriptInternalCallSlot s_LayerMask_NameToLayer{"TevloEngine.LayerMask::NameToLayer(System.String)"};

// Holds addresses and not copies, so whoever walks the list works on the same slot objects the
// wrappers use. A new slot must be added here as well as above, since GetMathInternalCallSlots
// reports nothing else.
ScriptInternalCallSlot* const kSlots[] = {
    &s_Vector3_Slerp,
    &s_Vector3_RotateTowards,
    &s_Time_get_deltaTime,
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
    &s_Random_RandomRangeInt,
    &s_Random_Range,
    &s_LayerMask_LayerToName,
    &s_LayerMask_NameToLayer,
};

// Converts a returned engine record to its script twin by copying its bits. std::bit_cast compiles
// only when both types have the same size and are trivially copyable, so a layout change of that
// kind cannot slip through.
template<class To, class From>
To As(const From& v)
{
    return std::bit_cast<To>(v);
}
// Views an argument as the engine's type in place, without a copy. Nothing is checked here: the
// size and offset assertions at the top of the file are what justify the cast. The result is
// const, so it does not serve for output arguments.
template<class To, class From>
const To* AsPtr(const From* v)
{
    return reinterpret_cast<const To*>(v);
}
} // namespace

namespace MathCalls
{
// The pattern of the wrappers: fetch the function behind the slot with the engine's exact
// signature, pass records by address and scalars by value, then convert the returned record.
Vector3 Vector3Slerp(const Vector3& a, const Vector3& b, float t)
{
    // The return type is the engine's Vector3f and not the script's Vector3. Some calling
    // conventions return a class with constructors differently from a plain struct of the same
    // size, so naming the script type here could read the result from the wrong place.
    auto f = ScriptGetInternalCall<Vector3f (*)(const Vector3f*, const Vector3f*, float)>(s_Vector3_Slerp);
    return As<Vector3>(f(AsPtr<Vector3f>(&a), AsPtr<Vector3f>(&b), t));
}

// The two limits are both floats, so the compiler would not notice them swapped: the radians come
// first, then the magnitude.
Vector3 Vector3RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    auto f = ScriptGetInternalCall<Vector3f (*)(const Vector3f*, const Vector3f*, float, float)>(s_Vector3_RotateTowards);
    return As<Vector3>(f(AsPtr<Vector3f>(&current), AsPtr<Vector3f>(&target), maxRadiansDelta, maxMagnitudeDelta));
}

float TimeDeltaTime() { return ScriptGetInternalCall<float (*)()>(s_Time_get_deltaTime)(); }

// The angle travels by value and only the axis by address, which matches System.Single followed by
// Vector3& in the slot's name.
Quaternion QuaternionAngleAxis(float angle, const Vector3& axis)
{
    auto f = ScriptGetInternalCall<Quaternionf (*)(float, const Vector3f*)>(s_Quaternion_AngleAxis);
    return As<Quaternion>(f(angle, AsPtr<Vector3f>(&axis)));
}

Quaternion QuaternionFromToRotation(const Vector3& from, const Vector3& to)
{
    auto f = ScriptGetInternalCall<Quaternionf (*)(const Vector3f*, const Vector3f*)>(s_Quaternion_FromToRotation);
    return As<Quaternion>(f(AsPtr<Vector3f>(&from), AsPtr<Vector3f>(&to)));
}

Quaternion QuaternionLookRotation(const Vector3& forward, const Vector3& upwards)
{
    auto f = ScriptGetInternalCall<Quaternionf (*)(const Vector3f*, const Vector3f*)>(s_Quaternion_LookRotation);
    return As<Quaternion>(f(AsPtr<Vector3f>(&forward), AsPtr<Vector3f>(&upwards)));
}

// Has the same function type as QuaternionLerp, so the slot alone decides which of the two runs.
// Mixing up the slots would still compile.
Quaternion QuaternionSlerp(const Quaternion& from, const Quaternion& to, float t)
{
    auto f = ScriptGetInternalCall<Quaternionf (*)(const Quaternionf*, const Quaternionf*, float)>(s_Quaternion_Slerp);
    return As<Quaternion>(f(AsPtr<Quaternionf>(&from), AsPtr<Quaternionf>(&to), t));
}

Quaternion QuaternionLerp(const Quaternion& from, const Quaternion& to, float t)
{
    auto f = ScriptGetInternalCall<Quaternionf (*)(const Quaternionf*, const Quaternionf*, float)>(s_Quaternion_Lerp);
    return As<Quaternion>(f(AsPtr<Quaternionf>(&from), AsPtr<Quaternionf>(&to), t));
}

Quaternion QuaternionInverse(const Quaternion& rotation)
{
    auto f = ScriptGetInternalCall<Quaternionf (*)(const Quaternionf*)>(s_Quaternion_Inverse);
    return As<Quaternion>(f(AsPtr<Quaternionf>(&rotation)));
}

// Crosses record types: a quaternion's address goes in and a three-float vector comes back.
// QuaternionFromEulerRad goes the other way, and both pass angles on in radians without converting
// them.
Vector3 QuaternionToEulerRad(const Quaternion& rotation)
{
    auto f = ScriptGetInternalCall<Vector3f (*)(const Quaternionf*)>(s_Quaternion_ToEulerRad);
    return As<Vector3>(f(AsPtr<Quaternionf>(&rotation)));
}

Quaternion QuaternionFromEulerRad(const Vector3& euler)
{
    auto f = ScriptGetInternalCall<Quaternionf (*)(const Vector3f*)>(s_Quaternion_FromEulerRad);
    return As<Quaternion>(f(AsPtr<Vector3f>(&euler)));
}

// Returns the inverse only and gives no sign of whether the matrix could be inverted. A caller who
// has to know that uses MatrixInvert.
Matrix4x4 MatrixInverse(const Matrix4x4& m)
{
    auto f = ScriptGetInternalCall<Matrix4x4f (*)(const Matrix4x4f*)>(s_Matrix_Inverse);
    return As<Matrix4x4>(f(AsPtr<Matrix4x4f>(&m)));
}

Matrix4x4 MatrixTranspose(const Matrix4x4& m)
{
    auto f = ScriptGetInternalCall<Matrix4x4f (*)(const Matrix4x4f*)>(s_Matrix_Transpose);
    return As<Matrix4x4>(f(AsPtr<Matrix4x4f>(&m)));
}

// Returns the engine's success flag and has the result written straight into dest, so no bit copy
// is needed. On false, the content of dest is whatever the engine left there.
bool MatrixInvert(const Matrix4x4& in, Matrix4x4& dest)
{
    auto f = ScriptGetInternalCall<bool (*)(const Matrix4x4f*, Matrix4x4f*)>(s_Matrix_Invert);
    // The cast is written out because AsPtr yields a const pointer, and the engine has to write
    // through this one.
    return f(AsPtr<Matrix4x4f>(&in), reinterpret_cast<Matrix4x4f*>(&dest));
}

bool MatrixIsIdentity(const Matrix4x4& m)
{
    return ScriptGetInternalCall<bool (*)(const Matrix4x4f*)>(s_Matrix_isIdentity)(AsPtr<Matrix4x4f>(&m));
}

// The order is translation, rotation, scale. The first and last are both Vector3, so swapping them
// compiles and gives a wrong matrix.
Matrix4x4 MatrixTRS(const Vector3& pos, const Quaternion& q, const Vector3& s)
{
    auto f = ScriptGetInternalCall<Matrix4x4f (*)(const Vector3f*, const Quaternionf*, const Vector3f*)>(s_Matrix_TRS);
    return As<Matrix4x4>(f(AsPtr<Vector3f>(&pos), AsPtr<Quaternionf>(&q), AsPtr<Vector3f>(&s)));
}

// Six floats in a row with no type to tell them apart: left, right, bottom, top, near, far. The
// order must stay that of the engine's function.
Matrix4x4 MatrixOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    auto f = ScriptGetInternalCall<Matrix4x4f (*)(float, float, float, float, float, float)>(s_Matrix_Ortho);
    return As<Matrix4x4>(f(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 MatrixPerspective(float fov, float aspect, float zNear, float zFar)
{
    auto f = ScriptGetInternalCall<Matrix4x4f (*)(float, float, float, float)>(s_Matrix_Perspective);
    return As<Matrix4x4>(f(fov, aspect, zNear, zFar));
}

bool BoundsContains(const Bounds& m, const Vector3& point)
{
    auto f = ScriptGetInternalCall<bool (*)(const AABB*, const Vector3f*)>(s_Bounds_Contains);
    return f(AsPtr<AABB>(&m), AsPtr<Vector3f>(&point));
}

float BoundsSqrDistance(const Bounds& m, const Vector3& point)
{
    auto f = ScriptGetInternalCall<float (*)(const AABB*, const Vector3f*)>(s_Bounds_SqrDistance);
    return f(AsPtr<AABB>(&m), AsPtr<Vector3f>(&point));
}

// The reference becomes a pointer to the caller's own variable, so the engine writes the distance
// directly. The return value tells whether there was a hit, and the wrapper does not touch
// distance itself.
bool BoundsIntersectRay(const Ray& ray, const Bounds& bounds, float& distance)
{
    auto f = ScriptGetInternalCall<bool (*)(const ::Ray*, const AABB*, float*)>(s_Bounds_IntersectRay);
    return f(AsPtr<::Ray>(&ray), AsPtr<AABB>(&bounds), &distance);
}

int32_t MathfNextPowerOfTwo(int32_t value)
{
    return ScriptGetInternalCall<int (*)(int)>(s_Mathf_NextPowerOfTwo)(value);
}

// The integer and the float range are two separate engine calls with their own slots. The limits
// are passed on as given, with no ordering or adjustment here.
int32_t RandomRangeInt(int32_t min, int32_t max)
{
    return ScriptGetInternalCall<int (*)(int, int)>(s_Random_RandomRangeInt)(min, max);
}

float RandomRange(float min, float max) { return ScriptGetInternalCall<float (*)(float, float)>(s_Random_Range)(min, max); }

// Script strings need no conversion: the object pointer itself crosses in both directions, here as
// the result and in LayerMaskNameToLayer as the argument.
ScriptString* LayerMaskLayerToName(int32_t layer)
{
    return ScriptGetInternalCall<ScriptString* (*)(int32_t)>(s_LayerMask_LayerToName)(layer);
}

int32_t LayerMaskNameToLayer(ScriptString* layerName)
{
    return ScriptGetInternalCall<int32_t (*)(ScriptString*)>(s_LayerMask_NameToLayer)(layerName);
}
} // namespace MathCalls

// Returns the static array itself, so the caller must not free it and may keep the pointer. The
// pointers in it are const but the slots behind them are not, which lets the caller fill them in.
ScriptInternalCallSlot* const* GetMathInternalCallSlots(size_t& count)
{
    // Worked out from the array, so the count follows when a slot is added to or removed from the
    // list.
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
