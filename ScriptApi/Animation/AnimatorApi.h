#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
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

struct AnimationInfo
{
    int32_t m_ClipInstanceID;
    float m_Weight;

    static AnimationClip* ClipInstanceToScriptingObject(int32_t instanceID);
    AnimationClip* get_clip();
    float get_weight() { return m_Weight; }
};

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

// One state of a legacy Animation component, held as a tracked reference.
struct AnimationState : TrackedReference
{
    void set_wrapMode(WrapMode value);
    void set_speed(float value);
};

// The legacy animation component: states by name or index, cross-fades and
// the default clip.
struct Animation : Behaviour
{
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
    AnimationState* GetState(ScriptString* name);
    AnimationState* get_Item(ScriptString* name) { return GetState(name); }
    AnimationState* GetStateAtIndex(int32_t index);
    int32_t GetStateCount();
    bool PlayDefaultAnimation(PlayMode mode);
    bool Play() { return PlayDefaultAnimation(PlayMode::StopSameLayer); }
    bool PlayMode_(PlayMode mode) { return PlayDefaultAnimation(mode); }
    void CrossFade(ScriptString* animation, float fadeLength, PlayMode mode);
    void CrossFadeName(ScriptString* animation) { CrossFade(animation, 0.3f, PlayMode::StopSameLayer); }
};

struct Animator : Behaviour
{
    static int32_t StringToHash(ScriptString* name);
    void SetBoolString(ScriptString* name, bool value);
    void SetTriggerString(ScriptString* name);
    void ResetTriggerString(ScriptString* name);
    void SetBool(ScriptString* name, bool value) { SetBoolString(name, value); }
    void SetTrigger(ScriptString* name) { SetTriggerString(name); }
    void ResetTrigger(ScriptString* name) { ResetTriggerString(name); }
    void PlayHash(int32_t stateNameHash, int32_t layer, float normalizedTime);
    void PlayName(ScriptString* stateName, int32_t layer, float normalizedTime);
    void PlayNameOnly(ScriptString* stateName);
    RuntimeAnimatorController* get_runtimeAnimatorController();
};

void RegisterAnimatorScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* behaviour);
} // namespace TevloEngine
