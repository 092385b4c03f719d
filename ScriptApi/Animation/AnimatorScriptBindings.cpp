// Internal calls of the animator classes.
#include "ScriptApi/Animation/AnimatorApi.h"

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

// Hashes are unsigned in native code and signed in script. StringToHash casts the result to
// int32_t and Play casts it back to uint32_t, so a hash of 0x80000000 reads as -2147483648 in
// script and still names the same state.
uint32_t HashOf(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    const std::string text = ScriptingStringArgToCpp(name);
    return kinetra::NameToID(text.c_str());
}

// The name is converted again here, and just for a failed result, so a successful set pays for one
// conversion, the one in HashOf.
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

void CrossFadeTo(ScriptingObjectPtr self, ScriptingStringPtr animation, float fadeLength, int32_t mode)
{
    Animation& component = Legacy(self);
    // A null name becomes an empty string, so the component is asked for "" and never handed a
    // null pointer.
    const std::string name = animation != nullptr ? ScriptingStringArgToCpp(animation) : std::string();
    component.CrossFade(name.c_str(), fadeLength, mode);
}

ScriptingObjectPtr StateNamed(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animation& component = Legacy(self);
    const std::string text = name != nullptr ? ScriptingStringArgToCpp(name) : std::string();
    return StateObject(component.GetState(text.c_str()));
}

ScriptingObjectPtr StateAtIndex(ScriptingObjectPtr self, int32_t index)
{
    Animation& component = Legacy(self);
    // The check comes before the lookup because the index arrives straight from script. With three
    // states, 0 to 2 pass, while -1 and 3 raise.
    if (index < 0 || index >= component.GetStateCount())
        RaiseTevloException("Animation State out of bounds!");
    return StateObject(component.GetStateAtIndex(index));
}

ScriptingObjectPtr ClipObject(int32_t instanceID)
{
    // The ID is turned into an object by the PPtr's conversion to a pointer below, not when it is
    // set.
    PPtr<AnimationClip> clip;
    clip.SetInstanceID(instanceID);
    return ObjectToScriptingObject(static_cast<AnimationClip*>(clip));
}
} // namespace

namespace TevloEngine
{
// These lines expand the bodies written in the member lists. The bodies call Self, HashOf, Report
// and the other helpers by bare name, so the helpers must be declared above this point.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_ANIMATION_INFO_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_ANIMATION_STATE_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_ANIMATION_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_ANIMATOR_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetAnimatorBindings, TEVLO_ANIMATION_MEMBERS, TEVLO_ANIMATION_STATE_MEMBERS, TEVLO_ANIMATION_INFO_MEMBERS,
    TEVLO_ANIMATOR_MEMBERS)
} // namespace TevloEngine
