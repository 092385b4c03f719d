#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of EngineObjectBindings.cpp, declared once: the binding file defines
// and registers them, and managed callers take their slot types from these
// declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h).

// ---- Internal calls (registered in EngineObjectBindings.cpp)
ScriptingObjectPtr Component_CUSTOM_InternalGetTransform(ScriptingObjectPtr self);
ScriptingObjectPtr Component_CUSTOM_InternalGetGameObject(ScriptingObjectPtr self);
void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr mono, ScriptingStringPtr name);
ScriptingObjectPtr GameObject_Get_Custom_PropTransform(ScriptingObjectPtr self);
void MonoBehaviour_CUSTOM_ctor(ScriptingObjectPtr);
ScriptingStringPtr Object_Get_Custom_PropName(ScriptingObjectPtr self);
void Object_Set_Custom_PropName(ScriptingObjectPtr self, ScriptingStringPtr value);
void Object_Set_Custom_PropHideFlags(ScriptingObjectPtr self, int value);
ScriptingStringPtr Object_CUSTOM_ToString(ScriptingObjectPtr self);
bool Object_CUSTOM_CompareBaseObjectsInternal(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs);
ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self);
ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self);
