#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptClass;
struct ScriptImage;

// The state-machine animation classes of "TevloEngine.dll": the animator,
// its controllers, the clip a weight record names and the state and
// transition records. States, tags and parameters are named by the hash of
// their names, so the name overloads hash here before they reach native code.
namespace TevloEngine
{
struct AnimationClip : Object
{
};

struct RuntimeAnimatorController : Object
{
};

// The asset class of what an animator state plays.
struct Motion : Object
{
};

// The members over internal calls of the animation classes, in the order of
// their method rows; the bodies are expanded in AnimatorScriptBindings.cpp.
// An ID of no object gives a null clip.
#define TEVLO_ANIMATION_INFO_MEMBERS(X) \
    X(AnimationInfo, StaticCall, Private, AnimationClip*, ClipInstanceToScriptingObject, (int32_t instanceID), (instanceID), { return static_cast<AnimationClip*>(ClipObject(instanceID)); }) \
    X(AnimationInfo, Row, Public, AnimationClip*, get_clip, (), ()) \
    X(AnimationInfo, Row, Public, float, get_weight, (), ())

struct AnimationInfo
{
    int32_t m_ClipInstanceID;
    float m_Weight;

    TEVLO_ANIMATION_INFO_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    AnimationClip* get_clip();
    float get_weight() { return m_Weight; }
};
TEVLO_ANIMATION_INFO_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct AnimatorStateInfo
{
    int32_t m_Name;
    int32_t m_Path;
    float m_NormalizedTime;
    float m_Length;
    int32_t m_Tag;
    int32_t m_Loop;

    bool IsName(ScriptString* name);
    bool IsTag(ScriptString* tag);
    int32_t get_nameHash() { return m_Name; }
    float get_normalizedTime() { return m_NormalizedTime; }
    float get_length() { return m_Length; }
    int32_t get_tagHash() { return m_Tag; }
    bool get_loop() { return m_Loop != 0; }
};

struct AnimatorTransitionInfo
{
    int32_t m_Name;
    int32_t m_UserName;
    float m_NormalizedTime;

    bool IsName(ScriptString* name);
    bool IsUserName(ScriptString* name);
    int32_t get_nameHash() { return m_Name; }
    int32_t get_userNameHash() { return m_UserName; }
    float get_normalizedTime() { return m_NormalizedTime; }
};

// The rotation limits of one bone of a humanoid avatar's description.
struct HumanLimit
{
    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength;
    int32_t m_UseDefaultValues;

    bool get_useDefaultValues() { return m_UseDefaultValues != 0; }
    void set_useDefaultValues(bool value) { m_UseDefaultValues = value ? 1 : 0; }
    Vector3 get_min() { return m_Min; }
    void set_min(Vector3 value) { m_Min = value; }
    Vector3 get_max() { return m_Max; }
    void set_max(Vector3 value) { m_Max = value; }
    Vector3 get_center() { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    float get_axisLength() { return m_AxisLength; }
    void set_axisLength(float value) { m_AxisLength = value; }
};

// Which bone of a model's skeleton plays which part of the human body.
struct HumanBone
{
    ScriptString* m_BoneName;
    ScriptString* m_HumanName;
    HumanLimit limit;

    ScriptString* get_boneName() { return m_BoneName; }
    void set_boneName(ScriptString* value) { m_BoneName = value; }
    ScriptString* get_humanName() { return m_HumanName; }
    void set_humanName(ScriptString* value) { m_HumanName = value; }
};

// One bone of a model's skeleton in its reference pose, relative to its
// parent.
struct SkeletonBone
{
    ScriptString* name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

enum class PlayMode : int32_t
{
    StopSameLayer = 0,
    StopAll = 4,
};

enum class WrapMode : int32_t
{
    Default = 0,
    Once = 1,
    Clamp = 1,
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,
};

// A state whose native record is gone raises System.NullReferenceException
// "GetRef".
#define TEVLO_ANIMATION_STATE_MEMBERS(X) \
    X(AnimationState, Call, Public, void, set_wrapMode, (WrapMode value), (value), { State(self).SetWrapMode(int32_t(value)); }) \
    X(AnimationState, Call, Public, void, set_speed, (float value), (value), { State(self).SetSpeed(value); })

// One state of a legacy Animation component, held as a tracked reference.
struct AnimationState : TrackedReference
{
    TEVLO_ANIMATION_STATE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_ANIMATION_STATE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// A name no state has logs the component's error; an index outside the
// states raises TevloException "Animation State out of bounds!".
#define TEVLO_ANIMATION_MEMBERS(X) \
    X(Animation, Call, Public, AnimationState*, GetState, (ScriptString* name), (name), { return static_cast<AnimationState*>(StateNamed(self, name)); }) \
    X(Animation, Row, Public, AnimationState*, get_Item, (ScriptString* name), (name)) \
    X(Animation, Call, Private, AnimationState*, GetStateAtIndex, (int32_t index), (index), { return static_cast<AnimationState*>(StateAtIndex(self, index)); }) \
    X(Animation, Call, Private, int32_t, GetStateCount, (), (), { return Legacy(self).GetStateCount(); }) \
    X(Animation, Call, Private, bool, PlayDefaultAnimation, (PlayMode mode), (mode), { return Legacy(self).PlayDefaultAnimation(int32_t(mode)); }) \
    X(Animation, Row, Public, bool, Play, (), ()) \
    X(Animation, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Animation, NamedRow, Public, bool, PlayMode_, (PlayMode mode), (mode), Play) \
    X(Animation, Record, , , , , , DefaultValueRecord("PlayMode.StopSameLayer"), 0) \
    X(Animation, Call, Public, void, CrossFade, (ScriptString* animation, float fadeLength, PlayMode mode), (animation, fadeLength, mode), { CrossFadeTo(self, animation, fadeLength, int32_t(mode)); }) \
    X(Animation, Record, , , , , , DefaultValueRecord("0.3F"), 1) \
    X(Animation, Record, , , , , , DefaultValueRecord("PlayMode.StopSameLayer"), 2) \
    X(Animation, NamedRow, Public, void, CrossFadeName, (ScriptString* animation), (animation), CrossFade) \
    X(Animation, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Animation, Row, PublicVirtual, IEnumeratorObject*, GetEnumerator, (), ())

// The legacy animation component: states by name or index, cross-fades and
// the default clip.
struct Animation : Behaviour
{
    TEVLO_ANIMATION_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    // The walk over the states: the count is read again on every step.
    struct Enumerator : ScriptObject
    {
        Animation* m_Outer;
        int32_t m_CurrentIndex;

        bool MoveNext();
        ScriptObject* get_Current();
        void Reset() { m_CurrentIndex = -1; }
    };

    IEnumeratorObject* GetEnumerator();
    AnimationState* get_Item(ScriptString* name) { return GetState(name); }
    bool Play() { return PlayDefaultAnimation(PlayMode::StopSameLayer); }
    bool PlayMode_(PlayMode mode) { return PlayDefaultAnimation(mode); }
    void CrossFadeName(ScriptString* animation) { CrossFade(animation, 0.3f, PlayMode::StopSameLayer); }
};
TEVLO_ANIMATION_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// States and parameters by the CRC-32 of their names' UTF-8 bytes (null and
// "" give 0). A missing parameter, one of another type or one a curve drives
// is reported as a warning naming it, and the animator stays as it was. Play
// asks for the state in the animator's next update; layer -1 finds the layer
// that has it, a normalized time of -inf keeps a state already playing.
#define TEVLO_ANIMATOR_MEMBERS(X) \
    X(Animator, StaticCall, Public, int32_t, StringToHash, (ScriptString* name), (name), { return int32_t(HashOf(name)); }) \
    X(Animator, Call, Private, void, SetBoolString, (ScriptString* name, bool value), (name, value), { ::Animator& animator = Self(self); Report(animator, animator.SetBool(HashOf(name), value), name); }) \
    X(Animator, Call, Private, void, SetTriggerString, (ScriptString* name), (name), { ::Animator& animator = Self(self); Report(animator, animator.SetTrigger(HashOf(name)), name); }) \
    X(Animator, Call, Private, void, ResetTriggerString, (ScriptString* name), (name), { ::Animator& animator = Self(self); Report(animator, animator.ResetTrigger(HashOf(name)), name); }) \
    X(Animator, Row, Public, void, SetBool, (ScriptString* name, bool value), (name, value)) \
    X(Animator, Row, Public, void, SetTrigger, (ScriptString* name), (name)) \
    X(Animator, Row, Public, void, ResetTrigger, (ScriptString* name), (name)) \
    X(Animator, NamedRow, Public, void, PlayName, (ScriptString* stateName, int32_t layer, float normalizedTime), (stateName, layer, normalizedTime), Play) \
    X(Animator, Record, , , , , , DefaultValueRecord("-1"), 1) \
    X(Animator, Record, , , , , , DefaultValueRecord("float.NegativeInfinity"), 2) \
    X(Animator, NamedRow, Public, void, PlayNameOnly, (ScriptString* stateName), (stateName), Play) \
    X(Animator, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Animator, Call, Public, void, Play, (int32_t stateNameHash, int32_t layer, float normalizedTime), (stateNameHash, layer, normalizedTime), { Self(self).GotoState(layer, uint32_t(stateNameHash), normalizedTime); }) \
    X(Animator, Record, , , , , , DefaultValueRecord("-1"), 1) \
    X(Animator, Record, , , , , , DefaultValueRecord("float.NegativeInfinity"), 2) \
    X(Animator, Call, Public, RuntimeAnimatorController*, get_runtimeAnimatorController, (), (), { return static_cast<RuntimeAnimatorController*>(ObjectToScriptingObject(Self(self).GetRuntimeAnimatorController())); })

struct Animator : Behaviour
{
    TEVLO_ANIMATOR_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void SetBool(ScriptString* name, bool value) { SetBoolString(name, value); }
    void SetTrigger(ScriptString* name) { SetTriggerString(name); }
    void ResetTrigger(ScriptString* name) { ResetTriggerString(name); }
    void PlayName(ScriptString* stateName, int32_t layer, float normalizedTime);
    void PlayNameOnly(ScriptString* stateName);
};
TEVLO_ANIMATOR_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The internal calls of the classes above, derived from their member lists.
InternalCallGroup GetAnimatorBindings();

void RegisterAnimatorScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* behaviour);
} // namespace TevloEngine
