// Internal calls of the animator classes.
#include "ScriptApi/Animation/AnimatorScriptBindings.h"

#include <string>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/PPtr.h"

namespace
{
Animator& Self(ScriptingObjectPtr self) { return ScriptingObjectToObject<Animator>(self); }

uint32_t HashOf(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    const std::string text = ScriptingStringArgToCpp(name);
    return kinetra::NameToID(text.c_str());
}

void Report(Animator& animator, ParameterResult result, ScriptingStringPtr name)
{
    if (result != kParameterDone)
        ReportParameterError(result, ScriptingStringArgToCpp(name).c_str(), animator.GetInstanceID());
}
Animation& Legacy(ScriptingObjectPtr self) { return ScriptingObjectToObject<Animation>(self); }

AnimationState& State(ScriptingObjectPtr self) { return *static_cast<AnimationState*>(GetScriptingPointerFieldChecked(self)); }

ScriptingObjectPtr StateObject(AnimationState* state)
{
    return TrackedReferenceToScriptingObject(state, GetCommonScriptingClasses().animationState);
}
} // namespace

void Animation_CUSTOM_CrossFade(ScriptingObjectPtr self, ScriptingStringPtr animation, float fadeLength, int32_t mode)
{
    Animation& component = Legacy(self);
    const std::string name = animation != nullptr ? ScriptingStringArgToCpp(animation) : std::string();
    component.CrossFade(name.c_str(), fadeLength, mode);
}

bool Animation_CUSTOM_PlayDefaultAnimation(ScriptingObjectPtr self, int32_t mode) { return Legacy(self).PlayDefaultAnimation(mode); }

ScriptingObjectPtr Animation_CUSTOM_GetState(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animation& component = Legacy(self);
    const std::string text = name != nullptr ? ScriptingStringArgToCpp(name) : std::string();
    return StateObject(component.GetState(text.c_str()));
}

ScriptingObjectPtr Animation_CUSTOM_GetStateAtIndex(ScriptingObjectPtr self, int32_t index)
{
    Animation& component = Legacy(self);
    if (index < 0 || index >= component.GetStateCount())
        RaiseTevloException("Animation State out of bounds!");
    return StateObject(component.GetStateAtIndex(index));
}

int32_t Animation_CUSTOM_GetStateCount(ScriptingObjectPtr self) { return Legacy(self).GetStateCount(); }

void AnimationState_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int32_t value) { State(self).SetWrapMode(value); }

void AnimationState_Set_Custom_PropSpeed(ScriptingObjectPtr self, float value) { State(self).SetSpeed(value); }

ScriptingObjectPtr AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(int32_t instanceID)
{
    PPtr<AnimationClip> clip;
    clip.SetInstanceID(instanceID);
    return ObjectToScriptingObject(static_cast<AnimationClip*>(clip));
}

void Animator_CUSTOM_Play(ScriptingObjectPtr self, int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    Self(self).GotoState(layer, uint32_t(stateNameHash), normalizedTime);
}

ScriptingObjectPtr Animator_Get_Custom_PropRuntimeAnimatorController(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self(self).GetRuntimeAnimatorController());
}

int32_t Animator_CUSTOM_StringToHash(ScriptingStringPtr name) { return int32_t(HashOf(name)); }

void Animator_CUSTOM_SetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name, bool value)
{
    Animator& animator = Self(self);
    Report(animator, animator.SetBool(HashOf(name), value), name);
}

void Animator_CUSTOM_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = Self(self);
    Report(animator, animator.SetTrigger(HashOf(name)), name);
}

void Animator_CUSTOM_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = Self(self);
    Report(animator, animator.ResetTrigger(HashOf(name)), name);
}

namespace
{
#define ANIMATOR_CALL(name, function) BindInternalCall("TevloEngine." name, &function)
const InternalCallEntry kEntries[] = {
    ANIMATOR_CALL("Animation::CrossFade", Animation_CUSTOM_CrossFade),
    ANIMATOR_CALL("Animation::PlayDefaultAnimation", Animation_CUSTOM_PlayDefaultAnimation),
    ANIMATOR_CALL("Animation::GetState", Animation_CUSTOM_GetState),
    ANIMATOR_CALL("Animation::GetStateAtIndex", Animation_CUSTOM_GetStateAtIndex),
    ANIMATOR_CALL("Animation::GetStateCount", Animation_CUSTOM_GetStateCount),
    ANIMATOR_CALL("AnimationState::set_wrapMode", AnimationState_Set_Custom_PropWrapMode),
    ANIMATOR_CALL("AnimationState::set_speed", AnimationState_Set_Custom_PropSpeed),
    ANIMATOR_CALL("AnimationInfo::ClipInstanceToScriptingObject", AnimationInfo_CUSTOM_ClipInstanceToScriptingObject),
    ANIMATOR_CALL("Animator::Play", Animator_CUSTOM_Play),
    ANIMATOR_CALL("Animator::get_runtimeAnimatorController", Animator_Get_Custom_PropRuntimeAnimatorController),
    ANIMATOR_CALL("Animator::StringToHash", Animator_CUSTOM_StringToHash),
    ANIMATOR_CALL("Animator::SetBoolString", Animator_CUSTOM_SetBoolString),
    ANIMATOR_CALL("Animator::SetTriggerString", Animator_CUSTOM_SetTriggerString),
    ANIMATOR_CALL("Animator::ResetTriggerString", Animator_CUSTOM_ResetTriggerString),
};
#undef ANIMATOR_CALL
} // namespace

InternalCallGroup GetAnimatorBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
