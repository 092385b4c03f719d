#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/TevloEngineObjects.h"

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
