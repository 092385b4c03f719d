// TevloEngine.Transform: the forwarding members reach the engine's transform
// through one slot per internal call; the rest is script code over them and
// the maths types, written in the order scripts evaluate it (results are
// compared bit for bit with the engine's, so nothing here is regrouped).
#include <bit>
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Bindings/TransformBindings.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Maths/MathSupport.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/TransformApi.h"

namespace TevloEngine
{
namespace
{
#define TR_SLOT(var, fn, name) ScriptInternalCallSlotT<decltype(::fn)> var{"TevloEngine.Transform::" name}
TR_SLOT(s_get_position, Transform_CUSTOM_INTERNAL_get_position, "INTERNAL_get_position(TevloEngine.Vector3&)");
TR_SLOT(s_set_position, Transform_CUSTOM_INTERNAL_set_position, "INTERNAL_set_position(TevloEngine.Vector3&)");
TR_SLOT(s_get_localPosition, Transform_CUSTOM_INTERNAL_get_localPosition, "INTERNAL_get_localPosition(TevloEngine.Vector3&)");
TR_SLOT(s_set_localPosition, Transform_CUSTOM_INTERNAL_set_localPosition, "INTERNAL_set_localPosition(TevloEngine.Vector3&)");
TR_SLOT(s_get_rotation, Transform_CUSTOM_INTERNAL_get_rotation, "INTERNAL_get_rotation(TevloEngine.Quaternion&)");
TR_SLOT(s_set_rotation, Transform_CUSTOM_INTERNAL_set_rotation, "INTERNAL_set_rotation(TevloEngine.Quaternion&)");
TR_SLOT(s_get_localRotation, Transform_CUSTOM_INTERNAL_get_localRotation, "INTERNAL_get_localRotation(TevloEngine.Quaternion&)");
TR_SLOT(s_set_localRotation, Transform_CUSTOM_INTERNAL_set_localRotation, "INTERNAL_set_localRotation(TevloEngine.Quaternion&)");
TR_SLOT(s_get_localEulerAngles, Transform_CUSTOM_INTERNAL_get_localEulerAngles, "INTERNAL_get_localEulerAngles(TevloEngine.Vector3&)");
TR_SLOT(s_set_localEulerAngles, Transform_CUSTOM_INTERNAL_set_localEulerAngles, "INTERNAL_set_localEulerAngles(TevloEngine.Vector3&)");
TR_SLOT(s_get_localScale, Transform_CUSTOM_INTERNAL_get_localScale, "INTERNAL_get_localScale(TevloEngine.Vector3&)");
TR_SLOT(s_set_localScale, Transform_CUSTOM_INTERNAL_set_localScale, "INTERNAL_set_localScale(TevloEngine.Vector3&)");
TR_SLOT(s_get_lossyScale, Transform_CUSTOM_INTERNAL_get_lossyScale, "INTERNAL_get_lossyScale(TevloEngine.Vector3&)");
TR_SLOT(s_get_worldToLocalMatrix, Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix,
    "INTERNAL_get_worldToLocalMatrix(TevloEngine.Matrix4x4&)");
TR_SLOT(s_get_localToWorldMatrix, Transform_CUSTOM_INTERNAL_get_localToWorldMatrix,
    "INTERNAL_get_localToWorldMatrix(TevloEngine.Matrix4x4&)");
TR_SLOT(s_get_parentInternal, Transform_Get_Custom_PropParentInternal, "get_parentInternal()");
TR_SLOT(s_set_parentInternal, Transform_Set_Custom_PropParentInternal, "set_parentInternal(TevloEngine.Transform)");
TR_SLOT(s_SetParent, Transform_CUSTOM_SetParent, "SetParent(TevloEngine.Transform,System.Boolean)");
TR_SLOT(s_get_childCount, Transform_Get_Custom_PropChildCount, "get_childCount()");
TR_SLOT(s_GetChild, Transform_CUSTOM_GetChild, "GetChild(System.Int32)");
TR_SLOT(s_DetachChildren, Transform_CUSTOM_DetachChildren, "DetachChildren()");
TR_SLOT(s_SetAsFirstSibling, Transform_CUSTOM_SetAsFirstSibling, "SetAsFirstSibling()");
TR_SLOT(s_get_hasChanged, Transform_Get_Custom_PropHasChanged, "get_hasChanged()");
TR_SLOT(s_set_hasChanged, Transform_Set_Custom_PropHasChanged, "set_hasChanged(System.Boolean)");
TR_SLOT(s_TransformDirection, Transform_CUSTOM_INTERNAL_CALL_TransformDirection,
    "INTERNAL_CALL_TransformDirection(TevloEngine.Transform,TevloEngine.Vector3&)");
TR_SLOT(s_InverseTransformDirection, Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection,
    "INTERNAL_CALL_InverseTransformDirection(TevloEngine.Transform,TevloEngine.Vector3&)");
TR_SLOT(s_TransformPoint, Transform_CUSTOM_INTERNAL_CALL_TransformPoint,
    "INTERNAL_CALL_TransformPoint(TevloEngine.Transform,TevloEngine.Vector3&)");
TR_SLOT(s_InverseTransformPoint, Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint,
    "INTERNAL_CALL_InverseTransformPoint(TevloEngine.Transform,TevloEngine.Vector3&)");
TR_SLOT(s_RotateAroundInternal, Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal,
    "INTERNAL_CALL_RotateAroundInternal(TevloEngine.Transform,TevloEngine.Vector3&,System.Single)");
TR_SLOT(s_LookAt, Transform_CUSTOM_INTERNAL_CALL_LookAt,
    "INTERNAL_CALL_LookAt(TevloEngine.Transform,TevloEngine.Vector3&,TevloEngine.Vector3&)");
#undef TR_SLOT

ScriptInternalCallSlot* const kSlots[] = {
    &s_get_position, &s_set_position, &s_get_localPosition, &s_set_localPosition, &s_get_rotation, &s_set_rotation,
    &s_get_localRotation, &s_set_localRotation, &s_get_localEulerAngles, &s_set_localEulerAngles, &s_get_localScale,
    &s_set_localScale, &s_get_lossyScale, &s_get_worldToLocalMatrix, &s_get_localToWorldMatrix, &s_get_parentInternal,
    &s_set_parentInternal, &s_SetParent, &s_get_childCount, &s_GetChild, &s_DetachChildren, &s_SetAsFirstSibling,
    &s_get_hasChanged, &s_set_hasChanged, &s_TransformDirection, &s_InverseTransformDirection, &s_TransformPoint,
    &s_InverseTransformPoint, &s_RotateAroundInternal, &s_LookAt,
};

// The script records and the engine's share their layout (checked with the
// maths calls); values cross as bit copies.
Vector3f* Native(Vector3* v) { return reinterpret_cast<Vector3f*>(v); }
const Vector3f* NativeIn(const Vector3* v) { return reinterpret_cast<const Vector3f*>(v); }
Quaternionf* Native(Quaternion* q) { return reinterpret_cast<Quaternionf*>(q); }
const Quaternionf* NativeIn(const Quaternion* q) { return reinterpret_cast<const Quaternionf*>(q); }
Matrix4x4f* Native(Matrix4x4* m) { return reinterpret_cast<Matrix4x4f*>(m); }
Vector3 Script(const Vector3f& v) { return std::bit_cast<Vector3>(v); }
Transform* AsTransform(ScriptObject* o) { return static_cast<Transform*>(o); }

Vector3 Degrees(Vector3 radians) { return {radians.x * kRad2Deg, radians.y * kRad2Deg, radians.z * kRad2Deg}; }
Vector3 Radians(Vector3 degrees) { return {degrees.x * kDeg2Rad, degrees.y * kDeg2Rad, degrees.z * kDeg2Rad}; }

// Without the UI module no RectTransform class exists and nothing matches;
// the check goes by name so that the class needs no hook here.
bool IsRectTransform(const ScriptObject* o)
{
    for (const ScriptClass* k = o != nullptr ? o->klass : nullptr; k != nullptr; k = k->parent)
        if (std::strcmp(k->fullName.c_str(), "TevloEngine.RectTransform") == 0)
            return true;
    return false;
}

const char* const kRectTransformParentWarning =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with the "
    "worldPositionStays argument set to false. This will retain local orientation and scale rather than world orientation "
    "and scale, which can prevent common UI scaling issues.";

ScriptClass* g_EnumeratorClass = nullptr;
} // namespace

// ---- Forwarding members

Vector3 Transform::get_position()
{
    Vector3 value{};
    INTERNAL_get_position(&value);
    return value;
}
void Transform::set_position(Vector3 value) { INTERNAL_set_position(&value); }
void Transform::INTERNAL_get_position(Vector3* value) { s_get_position(this, Native(value)); }
void Transform::INTERNAL_set_position(Vector3* value) { s_set_position(this, NativeIn(value)); }

Vector3 Transform::get_localPosition()
{
    Vector3 value{};
    INTERNAL_get_localPosition(&value);
    return value;
}
void Transform::set_localPosition(Vector3 value) { INTERNAL_set_localPosition(&value); }
void Transform::INTERNAL_get_localPosition(Vector3* value) { s_get_localPosition(this, Native(value)); }
void Transform::INTERNAL_set_localPosition(Vector3* value) { s_set_localPosition(this, NativeIn(value)); }

Vector3 Transform::get_localEulerAngles()
{
    Vector3 value{};
    INTERNAL_get_localEulerAngles(&value);
    return value;
}
void Transform::set_localEulerAngles(Vector3 value) { INTERNAL_set_localEulerAngles(&value); }
void Transform::INTERNAL_get_localEulerAngles(Vector3* value) { s_get_localEulerAngles(this, Native(value)); }
void Transform::INTERNAL_set_localEulerAngles(Vector3* value) { s_set_localEulerAngles(this, NativeIn(value)); }

Quaternion Transform::get_rotation()
{
    Quaternion value{};
    INTERNAL_get_rotation(&value);
    return value;
}
void Transform::set_rotation(Quaternion value) { INTERNAL_set_rotation(&value); }
void Transform::INTERNAL_get_rotation(Quaternion* value) { s_get_rotation(this, Native(value)); }
void Transform::INTERNAL_set_rotation(Quaternion* value) { s_set_rotation(this, NativeIn(value)); }

Quaternion Transform::get_localRotation()
{
    Quaternion value{};
    INTERNAL_get_localRotation(&value);
    return value;
}
void Transform::set_localRotation(Quaternion value) { INTERNAL_set_localRotation(&value); }
void Transform::INTERNAL_get_localRotation(Quaternion* value) { s_get_localRotation(this, Native(value)); }
void Transform::INTERNAL_set_localRotation(Quaternion* value) { s_set_localRotation(this, NativeIn(value)); }

Vector3 Transform::get_localScale()
{
    Vector3 value{};
    INTERNAL_get_localScale(&value);
    return value;
}
void Transform::set_localScale(Vector3 value) { INTERNAL_set_localScale(&value); }
void Transform::INTERNAL_get_localScale(Vector3* value) { s_get_localScale(this, Native(value)); }
void Transform::INTERNAL_set_localScale(Vector3* value) { s_set_localScale(this, NativeIn(value)); }

Vector3 Transform::get_lossyScale()
{
    Vector3 value{};
    INTERNAL_get_lossyScale(&value);
    return value;
}
void Transform::INTERNAL_get_lossyScale(Vector3* value) { s_get_lossyScale(this, Native(value)); }

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    Matrix4x4 value{};
    INTERNAL_get_worldToLocalMatrix(&value);
    return value;
}
void Transform::INTERNAL_get_worldToLocalMatrix(Matrix4x4* value) { s_get_worldToLocalMatrix(this, Native(value)); }
Matrix4x4 Transform::get_localToWorldMatrix()
{
    Matrix4x4 value{};
    INTERNAL_get_localToWorldMatrix(&value);
    return value;
}
void Transform::INTERNAL_get_localToWorldMatrix(Matrix4x4* value) { s_get_localToWorldMatrix(this, Native(value)); }

Transform* Transform::get_parentInternal() { return AsTransform(s_get_parentInternal(this)); }
void Transform::set_parentInternal(Transform* value) { s_set_parentInternal(this, value); }
void Transform::SetParent(Transform* parent, bool worldPositionStays) { s_SetParent(this, parent, worldPositionStays); }
int32_t Transform::get_childCount() { return s_get_childCount(this); }
Transform* Transform::GetChild(int32_t index) { return AsTransform(s_GetChild(this, index)); }
void Transform::DetachChildren() { s_DetachChildren(this); }
void Transform::SetAsFirstSibling() { s_SetAsFirstSibling(this); }
bool Transform::get_hasChanged() { return s_get_hasChanged(this); }
void Transform::set_hasChanged(bool value) { s_set_hasChanged(this, value); }

Vector3 Transform::INTERNAL_CALL_TransformDirection(Transform* self, Vector3* direction)
{
    return Script(s_TransformDirection(self, NativeIn(direction)));
}
Vector3 Transform::INTERNAL_CALL_InverseTransformDirection(Transform* self, Vector3* direction)
{
    return Script(s_InverseTransformDirection(self, NativeIn(direction)));
}
Vector3 Transform::INTERNAL_CALL_TransformPoint(Transform* self, Vector3* position)
{
    return Script(s_TransformPoint(self, NativeIn(position)));
}
Vector3 Transform::INTERNAL_CALL_InverseTransformPoint(Transform* self, Vector3* position)
{
    return Script(s_InverseTransformPoint(self, NativeIn(position)));
}
void Transform::INTERNAL_CALL_RotateAroundInternal(Transform* self, Vector3* axis, float angle)
{
    s_RotateAroundInternal(self, NativeIn(axis), angle);
}
void Transform::INTERNAL_CALL_LookAt(Transform* self, Vector3* worldPosition, Vector3* worldUp)
{
    s_LookAt(self, NativeIn(worldPosition), NativeIn(worldUp));
}

// ---- Script-side members

Vector3 Transform::get_eulerAngles() { return Degrees(Quaternion::Internal_ToEulerRad(get_rotation())); }
void Transform::set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Internal_FromEulerRad(Radians(value))); }
Vector3 Transform::get_right() { return Quaternion::op_MultiplyPoint(get_rotation(), Vector3::get_right()); }
Vector3 Transform::get_up() { return Quaternion::op_MultiplyPoint(get_rotation(), Vector3::get_up()); }
Vector3 Transform::get_forward() { return Quaternion::op_MultiplyPoint(get_rotation(), Vector3::get_forward()); }
void Transform::set_forward(Vector3 value) { set_rotation(Quaternion::LookRotationForward(value)); }

void Transform::set_parent(Transform* value)
{
    if (IsRectTransform(this))
        WarningStringObject(kRectTransformParentWarning, GetInstanceID());
    set_parentInternal(value);
}

void Transform::Translate(Vector3 translation, Space relativeTo)
{
    if (relativeTo == Space::World)
        set_position(Vector3::op_Addition(get_position(), translation));
    else
        set_position(Vector3::op_Addition(get_position(), TransformDirection(translation)));
}

void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    Quaternion q = Quaternion::Internal_FromEulerRad(Vector3::op_Multiply(eulerAngles, kDeg2Rad));
    if (relativeTo == Space::Self)
    {
        set_localRotation(Quaternion::op_Multiply(get_localRotation(), q));
        return;
    }
    // World space turns the rotation by q's conjugate through the current
    // rotation; each use reads the rotation again, as scripts do.
    Quaternion first = get_rotation();
    Quaternion inverse = Quaternion::Inverse(get_rotation());
    Quaternion last = get_rotation();
    set_rotation(Quaternion::op_Multiply(first, Quaternion::op_Multiply(Quaternion::op_Multiply(inverse, q), last)));
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle)
{
    Vector3 p = get_position();
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    Vector3 offset = Vector3::op_Subtraction(p, point);
    set_position(Vector3::op_Addition(point, Quaternion::op_MultiplyPoint(q, offset)));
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
    e->currentIndex = -1;
    return static_cast<IEnumeratorObject*>(static_cast<ScriptObject*>(e));
}

bool Transform::Enumerator::MoveNext()
{
    int32_t childCount = ScriptNullCheck(outer)->get_childCount();
    ++currentIndex;
    return currentIndex < childCount;
}

ScriptObject* Transform::Enumerator::get_Current() { return ScriptNullCheck(outer)->GetChild(currentIndex); }

// ---- Registration

ScriptClass* RegisterTransformClass(ScriptImage* image, ScriptClass* component)
{
    const char* const ns = "TevloEngine";
    using T = Transform;
    ScriptRegisterEnum<Space>(image, ns, "Space", {{"World", Space::World}, {"Self", Space::Self}});
    constexpr uint32_t kPrivate = kScriptMethodPrivate;
    // Members scripts of other assemblies do not see (the access value
    // between private and family).
    constexpr uint32_t kAssembly = 0x3;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    ScriptClass* transform = ScriptClassBuilder<T>(image, ns, "Transform", component)
        .Method<&T::get_position>("get_position")
        .Method<&T::set_position>("set_position")
        .Method<&T::INTERNAL_get_position>("INTERNAL_get_position", kPrivate)
        .Method<&T::INTERNAL_set_position>("INTERNAL_set_position", kPrivate)
        .Method<&T::get_localPosition>("get_localPosition")
        .Method<&T::set_localPosition>("set_localPosition")
        .Method<&T::INTERNAL_get_localPosition>("INTERNAL_get_localPosition", kPrivate)
        .Method<&T::INTERNAL_set_localPosition>("INTERNAL_set_localPosition", kPrivate)
        .Method<&T::get_eulerAngles>("get_eulerAngles")
        .Method<&T::set_eulerAngles>("set_eulerAngles")
        .Method<&T::get_localEulerAngles>("get_localEulerAngles")
        .Method<&T::set_localEulerAngles>("set_localEulerAngles")
        .Method<&T::INTERNAL_get_localEulerAngles>("INTERNAL_get_localEulerAngles", kPrivate)
        .Method<&T::INTERNAL_set_localEulerAngles>("INTERNAL_set_localEulerAngles", kPrivate)
        .Method<&T::get_right>("get_right")
        .Method<&T::get_up>("get_up")
        .Method<&T::get_forward>("get_forward")
        .Method<&T::set_forward>("set_forward")
        .Method<&T::get_rotation>("get_rotation")
        .Method<&T::set_rotation>("set_rotation")
        .Method<&T::INTERNAL_get_rotation>("INTERNAL_get_rotation", kPrivate)
        .Method<&T::INTERNAL_set_rotation>("INTERNAL_set_rotation", kPrivate)
        .Method<&T::get_localRotation>("get_localRotation")
        .Method<&T::set_localRotation>("set_localRotation")
        .Method<&T::INTERNAL_get_localRotation>("INTERNAL_get_localRotation", kPrivate)
        .Method<&T::INTERNAL_set_localRotation>("INTERNAL_set_localRotation", kPrivate)
        .Method<&T::get_localScale>("get_localScale")
        .Method<&T::set_localScale>("set_localScale")
        .Method<&T::INTERNAL_get_localScale>("INTERNAL_get_localScale", kPrivate)
        .Method<&T::INTERNAL_set_localScale>("INTERNAL_set_localScale", kPrivate)
        .Method<&T::get_parent>("get_parent")
        .Method<&T::set_parent>("set_parent")
        .Method<&T::get_parentInternal>("get_parentInternal", kAssembly)
        .Method<&T::set_parentInternal>("set_parentInternal", kAssembly)
        .Method<static_cast<void (T::*)(T*)>(&T::SetParent)>("SetParent")
        .Method<static_cast<void (T::*)(T*, bool)>(&T::SetParent)>("SetParent")
        .Method<&T::get_worldToLocalMatrix>("get_worldToLocalMatrix")
        .Method<&T::INTERNAL_get_worldToLocalMatrix>("INTERNAL_get_worldToLocalMatrix", kPrivate)
        .Method<&T::get_localToWorldMatrix>("get_localToWorldMatrix")
        .Method<&T::INTERNAL_get_localToWorldMatrix>("INTERNAL_get_localToWorldMatrix", kPrivate)
        .Method<&T::Translate>("Translate")
        .MethodRecord(DefaultValueRecord("Space.Self"), 1)
        .Method<static_cast<void (T::*)(Vector3)>(&T::Rotate)>("Rotate")
        .Method<static_cast<void (T::*)(Vector3, Space)>(&T::Rotate)>("Rotate")
        .MethodRecord(DefaultValueRecord("Space.Self"), 1)
        .Method<static_cast<void (T::*)(float, float, float)>(&T::Rotate)>("Rotate")
        .Method<static_cast<void (T::*)(float, float, float, Space)>(&T::Rotate)>("Rotate")
        .MethodRecord(DefaultValueRecord("Space.Self"), 3)
        .Method<&T::RotateAround>("RotateAround")
        .Method<&T::RotateAroundInternal>("RotateAroundInternal", kAssembly)
        .Method<&T::INTERNAL_CALL_RotateAroundInternal>("INTERNAL_CALL_RotateAroundInternal", kPrivate)
        .Method<static_cast<void (T::*)(T*)>(&T::LookAt)>("LookAt")
        .Method<static_cast<void (T::*)(T*, Vector3)>(&T::LookAt)>("LookAt")
        .MethodRecord(DefaultValueRecord("Vector3.up"), 1)
        .Method<static_cast<void (T::*)(Vector3, Vector3)>(&T::LookAt)>("LookAt")
        .MethodRecord(DefaultValueRecord("Vector3.up"), 1)
        .Method<&T::INTERNAL_CALL_LookAt>("INTERNAL_CALL_LookAt", kPrivate)
        .Method<static_cast<Vector3 (T::*)(Vector3)>(&T::TransformDirection)>("TransformDirection")
        .Method<static_cast<Vector3 (T::*)(float, float, float)>(&T::TransformDirection)>("TransformDirection")
        .Method<&T::INTERNAL_CALL_TransformDirection>("INTERNAL_CALL_TransformDirection", kPrivate)
        .Method<&T::InverseTransformDirection>("InverseTransformDirection")
        .Method<&T::INTERNAL_CALL_InverseTransformDirection>("INTERNAL_CALL_InverseTransformDirection", kPrivate)
        .Method<&T::TransformPoint>("TransformPoint")
        .Method<&T::INTERNAL_CALL_TransformPoint>("INTERNAL_CALL_TransformPoint", kPrivate)
        .Method<&T::InverseTransformPoint>("InverseTransformPoint")
        .Method<&T::INTERNAL_CALL_InverseTransformPoint>("INTERNAL_CALL_InverseTransformPoint", kPrivate)
        .Method<&T::get_childCount>("get_childCount")
        .Method<&T::DetachChildren>("DetachChildren")
        .Method<&T::SetAsFirstSibling>("SetAsFirstSibling")
        .Method<&T::get_lossyScale>("get_lossyScale")
        .Method<&T::INTERNAL_get_lossyScale>("INTERNAL_get_lossyScale", kPrivate)
        .Method<&T::get_hasChanged>("get_hasChanged")
        .Method<&T::set_hasChanged>("set_hasChanged")
        .Method<&T::GetEnumerator>("GetEnumerator", kVirtual)
        .Method<&T::GetChild>("GetChild");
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
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
