/*
 * Declares the native functions behind the managed Transform class, so that the binding table and
 * typed callers share one set of signatures. Every function takes the managed object first and
 * finds the engine transform from it. Property structs travel by address, written by getters and
 * only read by setters, while the direction and point conversions return their vector by value. A
 * signature changed here has to change in the managed declaration as well, because registration
 * erases the types.
 */
#pragma once
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of TransformBindings.cpp, declared once: the binding file defines
// and registers them, and managed callers take their slot types from these
// declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h).

// ---- Internal calls (registered in TransformBindings.cpp)
void Transform_CUSTOM_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_localEulerAngles(ScriptingObjectPtr self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_localEulerAngles(ScriptingObjectPtr self, const Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value);
void Transform_CUSTOM_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value);
void Transform_CUSTOM_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value);
void Transform_CUSTOM_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value);
void Transform_CUSTOM_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value);
void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value);
ScriptingObjectPtr Transform_Get_Custom_PropParentInternal(ScriptingObjectPtr self);
// Null is accepted as value; the move uses the mode that keeps the world position.
void Transform_Set_Custom_PropParentInternal(ScriptingObjectPtr self, ScriptingObjectPtr value);
// The parent may be null; the flag picks whether the world or the local placement is kept.
void Transform_CUSTOM_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays);
int Transform_Get_Custom_PropChildCount(ScriptingObjectPtr self);
// Raises a managed exception when index is negative or not below the child count.
ScriptingObjectPtr Transform_CUSTOM_GetChild(ScriptingObjectPtr self, int index);
void Transform_CUSTOM_DetachChildren(ScriptingObjectPtr self);
void Transform_CUSTOM_SetAsFirstSibling(ScriptingObjectPtr self);
bool Transform_Get_Custom_PropHasChanged(ScriptingObjectPtr self);
void Transform_Set_Custom_PropHasChanged(ScriptingObjectPtr self, bool value);
// Leaves the rotation as it is when no look rotation can be made from the two vectors.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition, const Vector3f* worldUp);
// The axis is passed by address, the angle by value.
void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis, float angle);
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction);
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(ScriptingObjectPtr self, const Vector3f* direction);
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* position);
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* position);
