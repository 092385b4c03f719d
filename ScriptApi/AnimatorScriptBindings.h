#pragma once
#include <cstdint>
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of TevloEngine.AnimationInfo and Animator over the
// animator component, declared once (see RegisterAllInternalCalls.h).

// An ID of no object gives null.
ScriptingObjectPtr AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(int32_t instanceID);
// Asks for the state in the animator's next update; layer -1 finds the
// layer that has it, a normalized time of -inf keeps a state already playing.
void Animator_CUSTOM_Play(ScriptingObjectPtr self, int32_t stateNameHash, int32_t layer, float normalizedTime);
ScriptingObjectPtr Animator_Get_Custom_PropRuntimeAnimatorController(ScriptingObjectPtr self);
// The CRC-32 of the name's UTF-8 bytes; null and "" give 0.
int32_t Animator_CUSTOM_StringToHash(ScriptingStringPtr name);
// A missing parameter, one of another type or one a curve drives is
// reported as a warning naming it; the animator stays as it was.
void Animator_CUSTOM_SetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name, bool value);
void Animator_CUSTOM_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name);
void Animator_CUSTOM_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name);

InternalCallGroup GetAnimatorBindings();
