/*
 * Script-facing glue for the animation classes: enumeration of an Animation's states, name checks
 * on animator records, playing a state by name, and the registration of all these types. Name
 * checks and name-based play turn the string into a hash with Animator::StringToHash and work on
 * the number from there. RegisterAnimatorScriptClasses has to run before an Animation is
 * enumerated, because it stores the class from which the enumerator objects are created.
 */
#include "ScriptApi/Animation/AnimatorApi.h"
#include <limits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine
{
// Null until registration fills it in; GetEnumerator creates its objects from this class.
ScriptClass* g_AnimationEnumeratorClass = nullptr;

IEnumeratorObject* Animation::GetEnumerator()
{
    auto* e = static_cast<Enumerator*>(ScriptObjectNew(g_AnimationEnumeratorClass));
    e->m_Outer = this;
    // The index starts one before the first state because MoveNext advances before it tests.
    e->m_CurrentIndex = -1;
    // The cast goes by way of ScriptObject. On the script side, the Interface row in the
    // registration is what makes this object an enumerator.
    return static_cast<IEnumeratorObject*>(static_cast<ScriptObject*>(e));
}

// With two states the index goes 0, 1, 2 and the results are true, true, false. The count is asked
// for again at each call, so states added or removed during a loop change where it ends.
bool Animation::Enumerator::MoveNext()
{
    const int32_t count = ScriptNullCheck(m_Outer)->GetStateCount();
    ++m_CurrentIndex;
    return m_CurrentIndex < count;
}

// The index is passed on unchecked, so this is meaningful only after a MoveNext that returned
// true: before the first one it is -1, and after the last it equals the count or more.
ScriptObject* Animation::Enumerator::get_Current() { return ScriptNullCheck(m_Outer)->GetStateAtIndex(m_CurrentIndex); }

// An ID of 0 means that no clip is set. Any other ID is resolved to its script object at each
// call.
AnimationClip* AnimationInfo::get_clip() { return m_ClipInstanceID != 0 ? ClipInstanceToScriptingObject(m_ClipInstanceID) : nullptr; }

// Either of two stored hashes will do, the state's name or its path, so callers may pass either
// form. Only hashes are compared, so two strings with the same hash could not be told apart.
bool AnimatorStateInfo::IsName(ScriptString* name)
{
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_Name || hash == m_Path;
}

bool AnimatorStateInfo::IsTag(ScriptString* tag) { return Animator::StringToHash(tag) == m_Tag; }
bool AnimatorTransitionInfo::IsName(ScriptString* name) { return Animator::StringToHash(name) == m_Name; }
// Checks the user name alone; a string that matches the transition's m_Name needs IsName instead.
bool AnimatorTransitionInfo::IsUserName(ScriptString* name) { return Animator::StringToHash(name) == m_UserName; }

// Hashes the name and defers to the hash-based Play, so both ways of naming a state share one
// path.
void Animator::PlayName(ScriptString* stateName, int32_t layer, float normalizedTime)
{
    Play(StringToHash(stateName), layer, normalizedTime);
}
// Layer -1 and a time of negative infinity stand for arguments the caller did not give. Neither
// can be mistaken for a real layer index or a real time, whereas 0 is a valid value for both.
void Animator::PlayNameOnly(ScriptString* stateName) { PlayName(stateName, -1, -std::numeric_limits<float>::infinity()); }

// The two class arguments are parents: object for the clip, controller and motion classes,
// behaviour for Animation and Animator. The names and accessors given here are what scripts bind
// to, so a changed string breaks them even though the C++ still compiles.
void RegisterAnimatorScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* behaviour)
{
    const char* const ns = "TevloEngine";
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    ScriptClassBuilder<AnimationClip>(image, ns, "AnimationClip", object, kSealed);
    ScriptClassBuilder<RuntimeAnimatorController>(image, ns, "RuntimeAnimatorController", object);
    ScriptClassBuilder<Motion>(image, ns, "Motion", object, kScriptClassPublic | kScriptClassAbstract);
    // The plain records from here to SkeletonBone are registered with no parent class. The member
    // macro at the end expands into more chained builder calls, so its list decides which methods
    // are published.
    ScriptClassBuilder<AnimationInfo>(image, ns, "AnimationInfo", nullptr)
        .Field("m_ClipInstanceID", &AnimationInfo::m_ClipInstanceID, kScriptFieldPrivate)
        .Field("m_Weight", &AnimationInfo::m_Weight, kScriptFieldPrivate)
        TEVLO_ANIMATION_INFO_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // The fields are private to scripts, which read them through the accessors. The hash accessors
    // let a script compare a hash it worked out earlier instead of passing a string to IsName each
    // time.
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
    // The limit field holds a HumanLimit, the record registered just above. It is exposed
    // directly, while the two names go through accessors.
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
    // Each pair ties the name scripts see to the C++ value, so a new enumerator stays unknown to
    // scripts until it gets a pair here.
    ScriptRegisterEnum<WrapMode>(image, ns, "WrapMode",
        {{"Default", WrapMode::Default}, {"Once", WrapMode::Once}, {"Clamp", WrapMode::Clamp}, {"Loop", WrapMode::Loop},
            {"PingPong", WrapMode::PingPong}, {"ClampForever", WrapMode::ClampForever}});
    // The parent is looked up by name in the same image, so TrackedReference must have been
    // registered there before this line runs.
    ScriptClassBuilder<AnimationState>(image, ns, "AnimationState", ScriptClassFromName(image, ns, "TrackedReference"), kSealed)
        TEVLO_ANIMATION_STATE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // The default member record names "Item", the .NET convention that lets scripts index an
    // Animation with square brackets.
    ScriptClassBuilder<Animation>(image, ns, "Animation", behaviour, kSealed)
        .Record(DefaultMemberRecord("Item")) TEVLO_ANIMATION_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // This is the one registration here whose result is kept, for GetEnumerator. The class hangs
    // off the core object class, and its virtual methods together with the Interface row let
    // script foreach loops drive it.
    g_AnimationEnumeratorClass = ScriptClassBuilder<Animation::Enumerator>(image, ns, "Animation/Enumerator", ScriptGetCorlib().objectClass,
        kScriptClassSealed)
        .Field("m_Outer", &Animation::Enumerator::m_Outer, kScriptFieldPrivate)
        .Field("m_CurrentIndex", &Animation::Enumerator::m_CurrentIndex, kScriptFieldPrivate)
        .Method<&Animation::Enumerator::get_Current>("get_Current", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&Animation::Enumerator::MoveNext>("MoveNext", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&Animation::Enumerator::Reset>("Reset", kScriptMethodPublic | kScriptMethodVirtual)
        .Interface(ScriptGetCorlib().enumeratorInterface);
    ScriptClassBuilder<Animator>(image, ns, "Animator", behaviour, kSealed)
        TEVLO_ANIMATOR_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}
} // namespace TevloEngine
