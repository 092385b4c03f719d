// Internal calls of TevloEngine.Transform.
#include "Runtime/Mono/Bindings/TransformBindings.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Mono/Bindings/MathBindings.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Transform.h"

// The conversion yields a reference, so no call below has a null case of its own for self. A
// parent argument, which may be null, goes through ScriptingObjectToObjectOrNull instead.
static Transform& Self(ScriptingObjectPtr self) { return ScriptingObjectToObject<Transform>(self); }

// The getters hand their result back through value, into storage the caller provides. The pointer
// is written without a test, so it must be a valid address.
void Transform_CUSTOM_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetPosition(); }
void Transform_CUSTOM_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetPosition(*value); }
void Transform_CUSTOM_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetLocalPosition();
}
// The local setters mirror the world ones: the struct arrives by address and is only read, so the
// caller's copy does not change.
void Transform_CUSTOM_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalPosition(*value);
}
void Transform_CUSTOM_INTERNAL_get_localEulerAngles(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetLocalEulerAngles();
}
// The angles pass through unconverted, so the unit and the rotation order are those of
// SetLocalEulerAngles.
void Transform_CUSTOM_INTERNAL_set_localEulerAngles(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalEulerAngles(*value);
}
void Transform_CUSTOM_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value) { *value = Self(self).GetRotation(); }
// The quaternion reaches the transform as it came from the caller; any normalising is up to
// SetRotation.
void Transform_CUSTOM_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetRotation(*value);
}
void Transform_CUSTOM_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = Self(self).GetLocalRotation();
}
void Transform_CUSTOM_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetLocalRotation(*value);
}
void Transform_CUSTOM_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetLocalScale(); }
void Transform_CUSTOM_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalScale(*value);
}
// There is a getter but no setter: under a rotated parent with unequal scales the true world
// transform can contain shear, which three scale factors cannot express.
void Transform_CUSTOM_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetWorldScaleLossy();
}
// Both matrices are read-only for scripts. They are copied whole into the caller's storage, so
// changing the result there does not move the transform.
void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = Self(self).GetWorldToLocalMatrix();
}
void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = Self(self).GetLocalToWorldMatrix();
}

ScriptingObjectPtr Transform_Get_Custom_PropParentInternal(ScriptingObjectPtr self)
{
    // GetParent's pointer is passed on without a test, so what a script sees for a transform
    // without a parent is decided by the conversion.
    return ObjectToScriptingObject(Self(self).GetParent());
}

// Assigning the parent property behaves as Transform_CUSTOM_SetParent does with worldPositionStays
// set to true.
void Transform_Set_Custom_PropParentInternal(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Transform& transform = Self(self);
    // A null value is allowed here and reaches SetParent as a null parent, which is why this
    // conversion differs from the one for self.
    transform.SetParent(ScriptingObjectToObjectOrNull<Transform>(value), kWorldPositionStays);
}

// Unlike the property setter above, this call lets the script choose what is kept: true selects
// kWorldPositionStays and false selects kLocalPositionStays.
void Transform_CUSTOM_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays)
{
    Transform& transform = Self(self);
    transform.SetParent(ScriptingObjectToObjectOrNull<Transform>(parent),
        worldPositionStays ? kWorldPositionStays : kLocalPositionStays);
}

int Transform_Get_Custom_PropChildCount(ScriptingObjectPtr self) { return Self(self).GetChildrenCount(); }

// Valid indices run from 0 to the child count less one; with three children, 0 to 2 are accepted,
// while -1 and 3 raise the exception.
ScriptingObjectPtr Transform_CUSTOM_GetChild(ScriptingObjectPtr self, int index)
{
    Transform& transform = Self(self);
    // The test has to come before GetChild, which returns a reference and so has no way to report
    // that there is no such child.
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseTevloException("Transform child out of bounds");
    return ObjectToScriptingObject(&transform.GetChild(index));
}

// Stops at the first child whose re-parenting is refused (for instance while
// the hierarchy is being activated), so the call always ends.
void Transform_CUSTOM_DetachChildren(ScriptingObjectPtr self) { Self(self).DetachChildren(); }
void Transform_CUSTOM_SetAsFirstSibling(ScriptingObjectPtr self) { Self(self).SetAsFirstSibling(); }
bool Transform_Get_Custom_PropHasChanged(ScriptingObjectPtr self) { return Self(self).GetHasChanged(); }
void Transform_Set_Custom_PropHasChanged(ScriptingObjectPtr self, bool value) { Self(self).SetHasChanged(value); }

// Turns the transform towards a world-space point. The direction is the target less the current
// world position: from (1, 0, 0) to a target at (1, 0, 5) it is (0, 0, 5), passed on without being
// normalised.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    Transform& transform = Self(self);
    Vector3f direction = *worldPosition - transform.GetPosition();
    // Only a starting value; it is never applied when the lookup below reports failure.
    Quaternionf rotation = Quaternionf::identity();
    // A direction and up vector that LookRotationForScripts refuses leave the current rotation
    // untouched, instead of resetting it to identity.
    if (LookRotationForScripts(direction, *worldUp, rotation))
        transform.SetRotation(rotation);
}

// Axis and angle are forwarded unchanged, so the angle's unit and the axis's space are those of
// Transform::RotateAround.
void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis, float angle)
{
    Self(self).RotateAround(*axis, angle);
}

// This call and the three after it return the vector by value, unlike the property getters, which
// write through a pointer. The managed declaration has to agree with that form.
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction)
{
    return Self(self).TransformDirection(*direction);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(ScriptingObjectPtr self, const Vector3f* direction)
{
    return Self(self).InverseTransformDirection(*direction);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).TransformPoint(*position);
}
// The counterpart of TransformPoint; the argument is only read, and the result is a separate
// vector.
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).InverseTransformPoint(*position);
}

// Each row ties the name under which a call is registered to its native function. BindInternalCall
// erases the function's type, so the compiler cannot notice a name paired with the wrong function.
// The two spellings differ for properties: Transform_Get_Custom_PropChildCount is registered as
// get_childCount. Being const at namespace scope, the array is local to this file, so other
// binding files can use the same name.
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Transform::INTERNAL_get_position", &Transform_CUSTOM_INTERNAL_get_position),
    BindInternalCall("TevloEngine.Transform::INTERNAL_set_position", &Transform_CUSTOM_INTERNAL_set_position),
    BindInternalCall("TevloEngine.Transform::INTERNAL_get_localPosition", &Transform_CUSTOM_INTERNAL_get_localPosition),
    BindInternalCall("TevloEngine.Transform::INTERNAL_set_localPosition", &Transform_CUSTOM_INTERNAL_set_localPosition),
    BindInternalCall("TevloEngine.Transform::INTERNAL_get_localEulerAngles", &Transform_CUSTOM_INTERNAL_get_localEulerAngles),
    BindInternalCall("TevloEngine.Transform::INTERNAL_set_localEulerAngles", &Transform_CUSTOM_INTERNAL_set_localEulerAngles),
    BindInternalCall("TevloEngine.Transform::INTERNAL_get_rotation", &Transform_CUSTOM_INTERNAL_get_rotation),
    BindInternalCall("TevloEngine.Transform::INTERNAL_set_rotation", &Transform_CUSTOM_INTERNAL_set_rotation),
    BindInternalCall("TevloEngine.Transform::INTERNAL_get_localRotation", &Transform_CUSTOM_INTERNAL_get_localRotation),
    BindInternalCall("TevloEngine.Transform::INTERNAL_set_localRotation", &Transform_CUSTOM_INTERNAL_set_localRotation),
    BindInternalCall("TevloEngine.Transform::INTERNAL_get_localScale", &Transform_CUSTOM_INTERNAL_get_localScale),
    BindInternalCall("TevloEngine.Transform::INTERNAL_set_localScale", &Transform_CUSTOM_INTERNAL_set_localScale),
    BindInternalCall("TevloEngine.Transform::INTERNAL_get_lossyScale", &Transform_CUSTOM_INTERNAL_get_lossyScale),
    BindInternalCall("TevloEngine.Transform::INTERNAL_get_worldToLocalMatrix", &Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix),
    BindInternalCall("TevloEngine.Transform::INTERNAL_get_localToWorldMatrix", &Transform_CUSTOM_INTERNAL_get_localToWorldMatrix),
    BindInternalCall("TevloEngine.Transform::get_parentInternal", &Transform_Get_Custom_PropParentInternal),
    BindInternalCall("TevloEngine.Transform::set_parentInternal", &Transform_Set_Custom_PropParentInternal),
    BindInternalCall("TevloEngine.Transform::SetParent", &Transform_CUSTOM_SetParent),
    BindInternalCall("TevloEngine.Transform::get_childCount", &Transform_Get_Custom_PropChildCount),
    BindInternalCall("TevloEngine.Transform::GetChild", &Transform_CUSTOM_GetChild),
    BindInternalCall("TevloEngine.Transform::DetachChildren", &Transform_CUSTOM_DetachChildren),
    BindInternalCall("TevloEngine.Transform::SetAsFirstSibling", &Transform_CUSTOM_SetAsFirstSibling),
    BindInternalCall("TevloEngine.Transform::get_hasChanged", &Transform_Get_Custom_PropHasChanged),
    BindInternalCall("TevloEngine.Transform::set_hasChanged", &Transform_Set_Custom_PropHasChanged),
    BindInternalCall("TevloEngine.Transform::INTERNAL_CALL_LookAt", &Transform_CUSTOM_INTERNAL_CALL_LookAt),
    BindInternalCall("TevloEngine.Transform::INTERNAL_CALL_RotateAroundInternal", &Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal),
    BindInternalCall("TevloEngine.Transform::INTERNAL_CALL_TransformDirection", &Transform_CUSTOM_INTERNAL_CALL_TransformDirection),
    BindInternalCall("TevloEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
        &Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection),
    BindInternalCall("TevloEngine.Transform::INTERNAL_CALL_TransformPoint", &Transform_CUSTOM_INTERNAL_CALL_TransformPoint),
    BindInternalCall("TevloEngine.Transform::INTERNAL_CALL_InverseTransformPoint", &Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint),
};

// Has the shape of InternalCallGroupFunction, so it can be given to AddInternalCallGroup. The
// result points into the static table and stays valid after the return.
InternalCallGroup GetTransformBindings()
{
    // The count follows the table, so a new row needs no change here; the present 30 rows give 30.
    // The slot and row members of the group keep their defaults of null and zero.
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
