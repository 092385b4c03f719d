#pragma once
#include <cstdint>
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of TevloEngine.Animation, AnimationState,
// AnimationInfo and Animator over the animation components, declared once (see RegisterAllInternalCalls.h).

// The legacy Animation component and its states. A name no state has logs
// the component's error; an index outside the states raises
// TevloException "Animation State out of bounds!"; a state whose native
// record is gone raises System.NullReferenceException "GetRef".
void Animation_CUSTOM_CrossFade(ScriptingObjectPtr self, ScriptingStringPtr animation, float fadeLength, int32_t mode);
bool Animation_CUSTOM_PlayDefaultAnimation(ScriptingObjectPtr self, int32_t mode);
ScriptingObjectPtr Animation_CUSTOM_GetState(ScriptingObjectPtr self, ScriptingStringPtr name);
ScriptingObjectPtr Animation_CUSTOM_GetStateAtIndex(ScriptingObjectPtr self, int32_t index);
int32_t Animation_CUSTOM_GetStateCount(ScriptingObjectPtr self);
void AnimationState_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int32_t value);
void AnimationState_Set_Custom_PropSpeed(ScriptingObjectPtr self, float value);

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
