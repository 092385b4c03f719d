// The internal calls of the maths value types, expanded from their member
// lists (MathTypes.h). The engine's maths works on its own records
// (Vector3f, Quaternionf, Matrix4x4f, AABB, Ray); the script types have the
// same layout, so their values cross as bit copies of the engine's records,
// in and out.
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
// A value copied bit for bit into the record of the same layout, so that
// each side reads an object of its own type.
template<class To, class From>
To MathValue(const From& v)
{
    static_assert(sizeof(To) == sizeof(From));
    return std::bit_cast<To>(v);
}
} // namespace

TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_BOUNDS_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_MATHF_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_MATRIX4X4_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_QUATERNION_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_VECTOR3_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetMathBindings, TEVLO_BOUNDS_MEMBERS, TEVLO_MATHF_MEMBERS, TEVLO_MATRIX4X4_MEMBERS, TEVLO_QUATERNION_MEMBERS,
    TEVLO_VECTOR3_MEMBERS)

namespace MathCalls
{
float TimeDeltaTime() { return Time::get_deltaTime(); }
} // namespace MathCalls
} // namespace TevloEngine
