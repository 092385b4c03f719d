#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of MonoBehaviourBindings.cpp, declared once: the binding file defines
// and registers them, and managed callers take their slot types from these
// declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h).

// ---- Internal calls (registered in MonoBehaviourBindings.cpp)
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self);
void MonoBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time);
void MonoBehaviour_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time, float repeatRate);
ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine);
ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value);
void MonoBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName);
void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine);
void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine);
