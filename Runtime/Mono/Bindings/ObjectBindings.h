/*
 * Declares the native functions behind script calls on objects, components, behaviours and
 * scriptable objects. Managed references arrive as wrappers, which the functions turn into native
 * objects before working on them; results that are objects go back as wrappers. Component calls
 * first find the owning game object and then act on that, so they raise when there is none. The
 * functions share no state and need no order among themselves, but a signature changed here must
 * also change in the definition and in the managed declaration.
 */
#pragma once
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of ObjectBindings.cpp, declared once: the binding file defines
// and registers them, and managed callers take their slot types from these
// declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h).

// ---- Internal calls (registered in ObjectBindings.cpp)
bool Behaviour_Get_Custom_PropEnabled(ScriptingObjectPtr self);
void Behaviour_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value);
bool Behaviour_Get_Custom_PropIsActiveAndEnabled(ScriptingObjectPtr self);
ScriptingObjectPtr Component_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type);
ScriptingArrayPtr Component_CUSTOM_GetComponentsWithCorrectReturnType(ScriptingObjectPtr self, ScriptingObjectPtr type);
// `resultList` is filled in place, so nothing is returned; it must pass the results list check
// first.
void Component_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType, ScriptingObjectPtr listElementType, bool recursive, bool includeInactive, ScriptingObjectPtr resultList);
void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int options);
ScriptingStringPtr Component_Get_Custom_PropTag(ScriptingObjectPtr self);
void Component_Set_Custom_PropTag(ScriptingObjectPtr self, ScriptingStringPtr value);
ScriptingObjectPtr Component_Get_Custom_PropRigidbody(ScriptingObjectPtr self);
ScriptingObjectPtr Component_Get_Custom_PropRigidbody2D(ScriptingObjectPtr self);
ScriptingObjectPtr Component_Get_Custom_PropCamera(ScriptingObjectPtr self);
ScriptingObjectPtr Component_Get_Custom_PropLight(ScriptingObjectPtr self);
ScriptingObjectPtr Component_Get_Custom_PropRenderer(ScriptingObjectPtr self);
ScriptingObjectPtr Component_Get_Custom_PropAudio(ScriptingObjectPtr self);
ScriptingObjectPtr Component_Get_Custom_PropGuiText(ScriptingObjectPtr self);
ScriptingObjectPtr Component_Get_Custom_PropGuiTexture(ScriptingObjectPtr self);
ScriptingObjectPtr Component_Get_Custom_PropParticleSystem(ScriptingObjectPtr self);
ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingle(ScriptingObjectPtr data);
// The position and rotation come by address and must not be null.
ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data, const Vector3f* pos, const Quaternionf* rot);
// `obj` may be null or already destroyed; either is ignored.
void Object_CUSTOM_Destroy(ScriptingObjectPtr obj, float t);
void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr obj, bool allowDestroyingAssets);
ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type);
// For use from the managed constructor: `self` is the object under construction.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self);
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className);
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingObjectPtr type);
