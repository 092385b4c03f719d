// TevloEngine.Transform: the members over its internal calls (declared in its
// member list, TevloEngineObjects.h) and script code over them and
// the maths types, written in the order scripts evaluate it (results are
// compared bit for bit with the engine's, so nothing here is regrouped).
#include <bit>
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Maths/MathSupport.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/TransformApi.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace TevloEngine
{
namespace
{
// Gives scripts the Transform members that are more than a bare internal call. The value
// properties are generated by macro over out-parameter getters and by-address setters, and the
// other members combine those properties with Quaternion and Vector3 operations. Angles reach and
// leave scripts in degrees and are turned into radians before the quaternion helpers see them.
// Registration also fills the global enumerator class that GetEnumerator instantiates, so
// RegisterTransformClass has to run before a script can loop over children.
Vector3 Degrees(Vector3 radians) { return {radians.x * kRad2Deg, radians.y * kRad2Deg, radians.z * kRad2Deg}; }
Vector3 Radians(Vector3 degrees) { return {degrees.x * kDeg2Rad, degrees.y * kDeg2Rad, degrees.z * kDeg2Rad}; }

// Without the UI module no RectTransform class exists and nothing matches;
// the check goes by name so that the class needs no hook here.
bool IsRectTransform(const ScriptObject* o)
{
    // Follows the parent chain, so a class derived from the named one matches too. A null object
    // starts the loop with a null class and falls through to false.
    for (const ScriptClass* k = o != nullptr ? o->klass : nullptr; k != nullptr; k = k->parent)
        if (std::strcmp(k->fullName.c_str(), "TevloEngine.RectTransform") == 0)
            return true;
    return false;
}

const char* const kRectTransformParentWarning =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with the "
    "worldPositionStays argument set to false. This will retain local orientation and scale rather than world orientation "
    "and scale, which can prevent common UI scaling issues.";

// Null until RegisterTransformClass sets it; GetEnumerator reads it without a test.
ScriptClass* g_EnumeratorClass = nullptr;
} // namespace

// ---- Value properties over their out-parameter calls

#define TEVLO_TRANSFORM_VALUE_GET(T, prop) \
    T Transform::get_##prop() { return ScriptOutValue(this, &Transform::INTERNAL_get_##prop); }
// The setter hands over the address of its own by-value parameter, which lives only until the
// internal call returns.
#define TEVLO_TRANSFORM_VALUE_PROPERTY(T, prop)                                                                                    \
    TEVLO_TRANSFORM_VALUE_GET(T, prop)                                                                                             \
    void Transform::set_##prop(T value) { INTERNAL_set_##prop(&value); }
// For position this yields get_position, which returns what INTERNAL_get_position writes, and
// set_position. The scale and matrices listed with the GET form have no setter.
TEVLO_TRANSFORM_VALUE_PROPERTY(Vector3, position)
TEVLO_TRANSFORM_VALUE_PROPERTY(Vector3, localPosition)
TEVLO_TRANSFORM_VALUE_PROPERTY(Vector3, localEulerAngles)
TEVLO_TRANSFORM_VALUE_PROPERTY(Quaternion, rotation)
TEVLO_TRANSFORM_VALUE_PROPERTY(Quaternion, localRotation)
TEVLO_TRANSFORM_VALUE_PROPERTY(Vector3, localScale)
TEVLO_TRANSFORM_VALUE_GET(Vector3, lossyScale)
TEVLO_TRANSFORM_VALUE_GET(Matrix4x4, worldToLocalMatrix)
TEVLO_TRANSFORM_VALUE_GET(Matrix4x4, localToWorldMatrix)
#undef TEVLO_TRANSFORM_VALUE_PROPERTY
#undef TEVLO_TRANSFORM_VALUE_GET

// ---- Script-side members

Vector3 Transform::get_eulerAngles() { return Degrees(Quaternion::Internal_ToEulerRad(get_rotation())); }
// Only the resulting quaternion is passed on, so reading eulerAngles back derives the angles anew
// and may give another triple for the same orientation, such as 10 after setting 370.
void Transform::set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Internal_FromEulerRad(Radians(value))); }
// Only the rotation enters here and in the two getters below, so scale has no effect on the axes.
Vector3 Transform::get_right() { return Quaternion::op_MultiplyPoint(get_rotation(), Vector3::get_right()); }
Vector3 Transform::get_up() { return Quaternion::op_MultiplyPoint(get_rotation(), Vector3::get_up()); }
Vector3 Transform::get_forward() { return Quaternion::op_MultiplyPoint(get_rotation(), Vector3::get_forward()); }
// The direction is the sole input: the rotation held so far, roll included, does not influence the
// new one.
void Transform::set_forward(Vector3 value) { set_rotation(Quaternion::LookRotationForward(value)); }

void Transform::set_parent(Transform* value)
{
    // The warning is advice only; the parent is set all the same.
    if (IsRectTransform(this))
        Debug::LogWarningContext(ScriptStringNew(kRectTransformParentWarning), this);
    set_parentInternal(value);
}

void Transform::Translate(Vector3 translation, Space relativeTo)
{
    // Only Self turns the vector first. For an object whose forward is world (1,0,0), a Self move
    // of (0,0,1) adds (1,0,0), while a World move adds (0,0,1).
    if (relativeTo == Space::World)
        set_position(Vector3::op_Addition(get_position(), translation));
    else
        set_position(Vector3::op_Addition(get_position(), TransformDirection(translation)));
}

void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    // Angles arrive in degrees; 90 becomes about 1.5708 before the quaternion is built.
    Quaternion q = Quaternion::Internal_FromEulerRad(Vector3::op_Multiply(eulerAngles, kDeg2Rad));
    if (relativeTo == Space::Self)
    {
        // With q on the right it applies before the local rotation, which makes it a turn about
        // the object's own axes.
        set_localRotation(Quaternion::op_Multiply(get_localRotation(), q));
        return;
    }
    // World space turns the rotation by q's conjugate through the current
    // rotation; each use reads the rotation again, as scripts do.
    Quaternion first = get_rotation();
    Quaternion inverse = Quaternion::Inverse(get_rotation());
    Quaternion last = get_rotation();
    // In exact arithmetic this reduces to q * rotation, a turn about the world axes. The longer
    // product rounds differently, so shortening it would change the low bits of the result.
    set_rotation(Quaternion::op_Multiply(first, Quaternion::op_Multiply(Quaternion::op_Multiply(inverse, q), last)));
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle)
{
    // Two steps: the position circles the point, then the orientation turns by the same angle.
    // With the point at the origin, a position of (1,0,0) turned 180 degrees about y ends at
    // (-1,0,0), up to rounding.
    Vector3 p = get_position();
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    Vector3 offset = Vector3::op_Subtraction(p, point);
    set_position(Vector3::op_Addition(point, Quaternion::op_MultiplyPoint(q, offset)));
    // AngleAxis above took the angle in degrees, but this call takes radians.
    RotateAroundInternal(axis, angle * kDeg2Rad);
}

void Transform::LookAt(Transform* target, Vector3 worldUp)
{
    // A destroyed target compares equal to null and turns nothing.
    if (Object::op_Inequality(target, nullptr))
        LookAt(target->get_position(), worldUp);
}

IEnumeratorObject* Transform::GetEnumerator()
{
    auto* e = static_cast<Enumerator*>(ScriptObjectNew(g_EnumeratorClass));
    e->outer = this;
    // One before the first child, because a loop calls MoveNext before it first reads Current.
    e->currentIndex = -1;
    return static_cast<IEnumeratorObject*>(static_cast<ScriptObject*>(e));
}

bool Transform::Enumerator::MoveNext()
{
    // The count is read at every step, so children added or removed during a loop move its end.
    // With two children the index goes from -1 to 0 and 1, then to 2, where the result is false.
    int32_t childCount = ScriptNullCheck(outer)->get_childCount();
    ++currentIndex;
    return currentIndex < childCount;
}

// The index is passed on as it stands: -1 before the first MoveNext and the child count after the
// last, neither of which names a child.
ScriptObject* Transform::Enumerator::get_Current() { return ScriptNullCheck(outer)->GetChild(currentIndex); }

// ---- Registration

ScriptClass* RegisterTransformClass(ScriptImage* image, ScriptClass* component)
{
    const char* const ns = "TevloEngine";
    using T = Transform;
    ScriptRegisterEnum<Space>(image, ns, "Space", {{"World", Space::World}, {"Self", Space::Self}});
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    ScriptClass* transform = ScriptClassBuilder<T>(image, ns, "Transform", component) TEVLO_TRANSFORM_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // The slash marks a class nested in Transform. The Interface row makes it an IEnumerator, the
    // type under which GetEnumerator hands it out.
    g_EnumeratorClass = ScriptClassBuilder<T::Enumerator>(image, ns, "Transform/Enumerator", ScriptGetCorlib().objectClass,
        kScriptClassSealed)
        .Field("outer", &T::Enumerator::outer, kScriptFieldPrivate)
        .Field("currentIndex", &T::Enumerator::currentIndex, kScriptFieldPrivate)
        .Method<&T::Enumerator::get_Current>("get_Current", kVirtual)
        .Method<&T::Enumerator::MoveNext>("MoveNext", kVirtual)
        .Method<&T::Enumerator::Reset>("Reset", kVirtual)
        .Interface(ScriptGetCorlib().enumeratorInterface);
    return transform;
}

ScriptInternalCallSlot* const* GetTransformApiInternalCallSlots(size_t& count)
{
    const InternalCallGroup group = GetTransformBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
} // namespace TevloEngine
