// Internal calls of the animator classes.
#include "ScriptApi/AnimatorScriptBindings.h"

#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/PPtr.h"

namespace
{
Animator& Self(ScriptingObjectPtr self) { return ScriptingObjectToObject<Animator>(self); }

// Null is answered before the conversion, so ScriptingStringArgToCpp is not called for it here.
// NameToID reads the bytes through c_str(), so the local text has to live until the hash is
// returned.
uint32_t HashOf(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    const std::string text = ScriptingStringArgToCpp(name);
    return kinetra::NameToID(text.c_str());
}

// Shared tail of the three parameter setters: a result other than kParameterDone becomes a report
// tied to the animator's instance ID. The name is converted again here because the setters pass on
// only its hash, and a successful call skips that cost.
void Report(Animator& animator, ParameterResult result, ScriptingStringPtr name)
{
    if (result != kParameterDone)
        ReportParameterError(result, ScriptingStringArgToCpp(name).c_str(), animator.GetInstanceID());
}
} // namespace

ScriptingObjectPtr AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(int32_t instanceID)
{
    // The ID goes into a PPtr, and converting that to a pointer yields the clip to wrap.
    PPtr<AnimationClip> clip;
    clip.SetInstanceID(instanceID);
    return ObjectToScriptingObject(static_cast<AnimationClip*>(clip));
}

void Animator_CUSTOM_Play(ScriptingObjectPtr self, int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    // The script order is state, layer, time, while GotoState takes the layer first. The cast
    // keeps the hash's bits, so -1 from a script arrives as 4294967295.
    Self(self).GotoState(layer, uint32_t(stateNameHash), normalizedTime);
}

ScriptingObjectPtr Animator_Get_Custom_PropRuntimeAnimatorController(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self(self).GetRuntimeAnimatorController());
}

// Script integers are signed, so a hash of 2147483648 or more comes out negative. Play casts it
// back to the same unsigned value.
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
// The macro joins its literal to the "TevloEngine." prefix, giving names such as
// "TevloEngine.Animator::Play". SetBool, SetTrigger and ResetTrigger need no rows because their
// script methods forward to the String forms.
const InternalCallEntry kEntries[] = {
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

// The count is taken from the array, so a new row is included without further change. The group
// refers to kEntries, which has static storage and outlives the call.
InternalCallGroup GetAnimatorBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
