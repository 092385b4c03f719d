#include "ScriptApi/Animation/AnimatorApi.h"
#include <limits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Animation/AnimatorScriptBindings.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine
{
namespace
{
#define ANIMATOR_SLOT(var, function, name) ScriptInternalCallSlotT<decltype(::function)> var{"TevloEngine." name}
ANIMATOR_SLOT(s_ClipInstance, AnimationInfo_CUSTOM_ClipInstanceToScriptingObject,
    "AnimationInfo::ClipInstanceToScriptingObject(System.Int32)");
ANIMATOR_SLOT(s_StringToHash, Animator_CUSTOM_StringToHash, "Animator::StringToHash(System.String)");
ANIMATOR_SLOT(s_SetBoolString, Animator_CUSTOM_SetBoolString, "Animator::SetBoolString(System.String,System.Boolean)");
ANIMATOR_SLOT(s_SetTriggerString, Animator_CUSTOM_SetTriggerString, "Animator::SetTriggerString(System.String)");
ANIMATOR_SLOT(s_ResetTriggerString, Animator_CUSTOM_ResetTriggerString, "Animator::ResetTriggerString(System.String)");
ANIMATOR_SLOT(s_Play, Animator_CUSTOM_Play, "Animator::Play(System.Int32,System.Int32,System.Single)");
ANIMATOR_SLOT(s_GetController, Animator_Get_Custom_PropRuntimeAnimatorController, "Animator::get_runtimeAnimatorController()");
ANIMATOR_SLOT(s_CrossFade, Animation_CUSTOM_CrossFade, "Animation::CrossFade(System.String,System.Single,TevloEngine.PlayMode)");
ANIMATOR_SLOT(s_PlayDefault, Animation_CUSTOM_PlayDefaultAnimation, "Animation::PlayDefaultAnimation(TevloEngine.PlayMode)");
ANIMATOR_SLOT(s_GetState, Animation_CUSTOM_GetState, "Animation::GetState(System.String)");
ANIMATOR_SLOT(s_GetStateAtIndex, Animation_CUSTOM_GetStateAtIndex, "Animation::GetStateAtIndex(System.Int32)");
ANIMATOR_SLOT(s_GetStateCount, Animation_CUSTOM_GetStateCount, "Animation::GetStateCount()");
ANIMATOR_SLOT(s_SetWrapMode, AnimationState_Set_Custom_PropWrapMode, "AnimationState::set_wrapMode(TevloEngine.WrapMode)");
ANIMATOR_SLOT(s_SetSpeed, AnimationState_Set_Custom_PropSpeed, "AnimationState::set_speed(System.Single)");
#undef ANIMATOR_SLOT
} // namespace

ScriptClass* g_AnimationEnumeratorClass = nullptr;

IEnumeratorObject* Animation::GetEnumerator()
{
    auto* e = static_cast<Enumerator*>(ScriptObjectNew(g_AnimationEnumeratorClass));
    e->m_Outer = this;
    e->m_CurrentIndex = -1;
    return static_cast<IEnumeratorObject*>(static_cast<ScriptObject*>(e));
}

bool Animation::Enumerator::MoveNext()
{
    const int32_t count = ScriptNullCheck(m_Outer)->GetStateCount();
    ++m_CurrentIndex;
    return m_CurrentIndex < count;
}

ScriptObject* Animation::Enumerator::get_Current() { return ScriptNullCheck(m_Outer)->GetStateAtIndex(m_CurrentIndex); }

void AnimationState::set_wrapMode(WrapMode value) { s_SetWrapMode(this, int32_t(value)); }
void AnimationState::set_speed(float value) { s_SetSpeed(this, value); }

AnimationState* Animation::GetState(ScriptString* name) { return static_cast<AnimationState*>(s_GetState(this, name)); }
AnimationState* Animation::GetStateAtIndex(int32_t index) { return static_cast<AnimationState*>(s_GetStateAtIndex(this, index)); }
int32_t Animation::GetStateCount() { return s_GetStateCount(this); }
bool Animation::PlayDefaultAnimation(PlayMode mode) { return s_PlayDefault(this, int32_t(mode)); }
void Animation::CrossFade(ScriptString* animation, float fadeLength, PlayMode mode) { s_CrossFade(this, animation, fadeLength, int32_t(mode)); }

AnimationClip* AnimationInfo::ClipInstanceToScriptingObject(int32_t instanceID)
{
    return static_cast<AnimationClip*>(s_ClipInstance(instanceID));
}

AnimationClip* AnimationInfo::get_clip() { return m_ClipInstanceID != 0 ? ClipInstanceToScriptingObject(m_ClipInstanceID) : nullptr; }

bool AnimatorStateInfo::IsName(ScriptString* name)
{
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_Name || hash == m_Path;
}

bool AnimatorStateInfo::IsTag(ScriptString* tag) { return Animator::StringToHash(tag) == m_Tag; }
bool AnimatorTransitionInfo::IsName(ScriptString* name) { return Animator::StringToHash(name) == m_Name; }
bool AnimatorTransitionInfo::IsUserName(ScriptString* name) { return Animator::StringToHash(name) == m_UserName; }

int32_t Animator::StringToHash(ScriptString* name) { return s_StringToHash(name); }
void Animator::SetBoolString(ScriptString* name, bool value) { s_SetBoolString(this, name, value); }
void Animator::SetTriggerString(ScriptString* name) { s_SetTriggerString(this, name); }
void Animator::ResetTriggerString(ScriptString* name) { s_ResetTriggerString(this, name); }
void Animator::PlayHash(int32_t stateNameHash, int32_t layer, float normalizedTime) { s_Play(this, stateNameHash, layer, normalizedTime); }
void Animator::PlayName(ScriptString* stateName, int32_t layer, float normalizedTime)
{
    PlayHash(StringToHash(stateName), layer, normalizedTime);
}
void Animator::PlayNameOnly(ScriptString* stateName) { PlayName(stateName, -1, -std::numeric_limits<float>::infinity()); }

RuntimeAnimatorController* Animator::get_runtimeAnimatorController()
{
    return static_cast<RuntimeAnimatorController*>(s_GetController(this));
}

void RegisterAnimatorScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* behaviour)
{
    const char* const ns = "TevloEngine";
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    ScriptClassBuilder<AnimationClip>(image, ns, "AnimationClip", object, kSealed);
    ScriptClassBuilder<RuntimeAnimatorController>(image, ns, "RuntimeAnimatorController", object);
    ScriptClassBuilder<AnimationInfo>(image, ns, "AnimationInfo", nullptr)
        .Field("m_ClipInstanceID", &AnimationInfo::m_ClipInstanceID, kScriptFieldPrivate)
        .Field("m_Weight", &AnimationInfo::m_Weight, kScriptFieldPrivate)
        .Method<&AnimationInfo::ClipInstanceToScriptingObject>("ClipInstanceToScriptingObject", kScriptMethodPrivate)
        .Method<&AnimationInfo::get_clip>("get_clip")
        .Method<&AnimationInfo::get_weight>("get_weight");
    ScriptClassBuilder<AnimatorStateInfo>(image, ns, "AnimatorStateInfo", nullptr)
        .Field("m_Name", &AnimatorStateInfo::m_Name, kScriptFieldPrivate)
        .Field("m_Path", &AnimatorStateInfo::m_Path, kScriptFieldPrivate)
        .Field("m_NormalizedTime", &AnimatorStateInfo::m_NormalizedTime, kScriptFieldPrivate)
        .Field("m_Length", &AnimatorStateInfo::m_Length, kScriptFieldPrivate)
        .Field("m_Tag", &AnimatorStateInfo::m_Tag, kScriptFieldPrivate)
        .Field("m_Loop", &AnimatorStateInfo::m_Loop, kScriptFieldPrivate)
        .Method<&AnimatorStateInfo::IsName>("IsName")
        .Method<&AnimatorStateInfo::IsTag>("IsTag")
        .Method<&AnimatorStateInfo::get_nameHash>("get_nameHash")
        .Method<&AnimatorStateInfo::get_normalizedTime>("get_normalizedTime")
        .Method<&AnimatorStateInfo::get_length>("get_length")
        .Method<&AnimatorStateInfo::get_tagHash>("get_tagHash")
        .Method<&AnimatorStateInfo::get_loop>("get_loop");
    ScriptClassBuilder<AnimatorTransitionInfo>(image, ns, "AnimatorTransitionInfo", nullptr)
        .Field("m_Name", &AnimatorTransitionInfo::m_Name, kScriptFieldPrivate)
        .Field("m_UserName", &AnimatorTransitionInfo::m_UserName, kScriptFieldPrivate)
        .Field("m_NormalizedTime", &AnimatorTransitionInfo::m_NormalizedTime, kScriptFieldPrivate)
        .Method<&AnimatorTransitionInfo::IsName>("IsName")
        .Method<&AnimatorTransitionInfo::IsUserName>("IsUserName")
        .Method<&AnimatorTransitionInfo::get_nameHash>("get_nameHash")
        .Method<&AnimatorTransitionInfo::get_userNameHash>("get_userNameHash")
        .Method<&AnimatorTransitionInfo::get_normalizedTime>("get_normalizedTime");
    ScriptClassBuilder<HumanLimit>(image, ns, "HumanLimit", nullptr)
        .Field("m_Min", &HumanLimit::m_Min, kScriptFieldPrivate)
        .Field("m_Max", &HumanLimit::m_Max, kScriptFieldPrivate)
        .Field("m_Center", &HumanLimit::m_Center, kScriptFieldPrivate)
        .Field("m_AxisLength", &HumanLimit::m_AxisLength, kScriptFieldPrivate)
        .Field("m_UseDefaultValues", &HumanLimit::m_UseDefaultValues, kScriptFieldPrivate)
        .Method<&HumanLimit::get_useDefaultValues>("get_useDefaultValues")
        .Method<&HumanLimit::set_useDefaultValues>("set_useDefaultValues")
        .Method<&HumanLimit::get_min>("get_min")
        .Method<&HumanLimit::set_min>("set_min")
        .Method<&HumanLimit::get_max>("get_max")
        .Method<&HumanLimit::set_max>("set_max")
        .Method<&HumanLimit::get_center>("get_center")
        .Method<&HumanLimit::set_center>("set_center")
        .Method<&HumanLimit::get_axisLength>("get_axisLength")
        .Method<&HumanLimit::set_axisLength>("set_axisLength");
    ScriptClassBuilder<HumanBone>(image, ns, "HumanBone", nullptr)
        .Field("m_BoneName", &HumanBone::m_BoneName, kScriptFieldPrivate)
        .Field("m_HumanName", &HumanBone::m_HumanName, kScriptFieldPrivate)
        .Field("limit", &HumanBone::limit)
        .Method<&HumanBone::get_boneName>("get_boneName")
        .Method<&HumanBone::set_boneName>("set_boneName")
        .Method<&HumanBone::get_humanName>("get_humanName")
        .Method<&HumanBone::set_humanName>("set_humanName");
    ScriptClassBuilder<SkeletonBone>(image, ns, "SkeletonBone", nullptr)
        .Field("name", &SkeletonBone::name)
        .Field("position", &SkeletonBone::position)
        .Field("rotation", &SkeletonBone::rotation)
        .Field("scale", &SkeletonBone::scale);
    ScriptRegisterEnum<PlayMode>(image, ns, "PlayMode", {{"StopSameLayer", PlayMode::StopSameLayer}, {"StopAll", PlayMode::StopAll}});
    ScriptRegisterEnum<WrapMode>(image, ns, "WrapMode",
        {{"Default", WrapMode::Default}, {"Once", WrapMode::Once}, {"Clamp", WrapMode::Clamp}, {"Loop", WrapMode::Loop},
            {"PingPong", WrapMode::PingPong}, {"ClampForever", WrapMode::ClampForever}});
    ScriptClassBuilder<AnimationState>(image, ns, "AnimationState", ScriptClassFromName(image, ns, "TrackedReference"), kSealed)
        .Method<&AnimationState::set_wrapMode>("set_wrapMode")
        .Method<&AnimationState::set_speed>("set_speed");
    ScriptClassBuilder<Animation>(image, ns, "Animation", behaviour, kSealed)
        .Method<&Animation::GetState>("GetState")
        .Method<&Animation::get_Item>("get_Item")
        .Method<&Animation::GetStateAtIndex>("GetStateAtIndex", kScriptMethodPrivate)
        .Method<&Animation::GetStateCount>("GetStateCount", kScriptMethodPrivate)
        .Method<&Animation::PlayDefaultAnimation>("PlayDefaultAnimation", kScriptMethodPrivate)
        .Method<&Animation::Play>("Play")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Animation::PlayMode_>("Play")
        .MethodRecord(DefaultValueRecord("PlayMode.StopSameLayer"), 0)
        .Method<&Animation::CrossFade>("CrossFade")
        .MethodRecord(DefaultValueRecord("0.3F"), 1)
        .MethodRecord(DefaultValueRecord("PlayMode.StopSameLayer"), 2)
        .Method<&Animation::CrossFadeName>("CrossFade")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Animation::GetEnumerator>("GetEnumerator", kScriptMethodPublic | kScriptMethodVirtual);
    g_AnimationEnumeratorClass = ScriptClassBuilder<Animation::Enumerator>(image, ns, "Animation/Enumerator", ScriptGetCorlib().objectClass,
        kScriptClassSealed)
        .Field("m_Outer", &Animation::Enumerator::m_Outer, kScriptFieldPrivate)
        .Field("m_CurrentIndex", &Animation::Enumerator::m_CurrentIndex, kScriptFieldPrivate)
        .Method<&Animation::Enumerator::get_Current>("get_Current", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&Animation::Enumerator::MoveNext>("MoveNext", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&Animation::Enumerator::Reset>("Reset", kScriptMethodPublic | kScriptMethodVirtual)
        .Interface(ScriptGetCorlib().enumeratorInterface);
    ScriptClassBuilder<Animator>(image, ns, "Animator", behaviour, kSealed)
        .Method<&Animator::StringToHash>("StringToHash")
        .Method<&Animator::SetBoolString>("SetBoolString", kScriptMethodPrivate)
        .Method<&Animator::SetTriggerString>("SetTriggerString", kScriptMethodPrivate)
        .Method<&Animator::ResetTriggerString>("ResetTriggerString", kScriptMethodPrivate)
        .Method<&Animator::SetBool>("SetBool")
        .Method<&Animator::SetTrigger>("SetTrigger")
        .Method<&Animator::ResetTrigger>("ResetTrigger")
        .Method<&Animator::PlayName>("Play")
        .MethodRecord(DefaultValueRecord("-1"), 1)
        .MethodRecord(DefaultValueRecord("float.NegativeInfinity"), 2)
        .Method<&Animator::PlayNameOnly>("Play")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Animator::PlayHash>("Play")
        .MethodRecord(DefaultValueRecord("-1"), 1)
        .MethodRecord(DefaultValueRecord("float.NegativeInfinity"), 2)
        .Method<&Animator::get_runtimeAnimatorController>("get_runtimeAnimatorController");
}
} // namespace TevloEngine
