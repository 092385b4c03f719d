/*
 * Checks that a curve on "m_Enabled" switches the one script it names when two scripts share a
 * game object. The fixture gives each script component its own MonoScript asset, since that
 * reference is what tells the two apart. The first test binds through the generic binding cache
 * and writes a value straight into the target it gets back. The second builds a legacy clip, plays
 * it on an Animation component and samples it at chosen times. Both then compare the enabled flags
 * of the two scripts.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The comma expression runs the installation while the test program's globals are initialised,
// before main starts any test; the true merely gives the constant a value.
const bool g_AnimationInstalled = (InstallAnimationModule(), true);

// Two scripts of different classes on one game object: a curve on the
// enabled flag names the second by its script and must switch that one.
class AnimatedScriptEnabled : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        go = &Make("switched");
        first = AddScript(*go, TestScript::Plain);
        second = AddScript(*go, TestScript::Derived);
        ASSERT_TRUE(first != nullptr && second != nullptr);
        // Script assets of the test's own, as a loaded scene's components have.
        for (::MonoBehaviour* behaviour : {first, second})
        {
            // The script asset is made from the component's own class, and the component then
            // refers to it by instance ID. A binding finds its component through this reference.
            MonoScript* script = MonoScript::CreateForClass(behaviour->GetClass());
            ASSERT_NE(script, nullptr);
            script->SetClass(behaviour->GetClass());
            m_Scripts.push_back(script->GetInstanceID());
            behaviour->SetScriptReference(script->GetInstanceID());
        }
        // These checks guard the meaning of the tests: with a shared script asset a binding could
        // not tell the components apart, and with a flag already off a switch to off would prove
        // nothing.
        ASSERT_TRUE(first->GetScript() != nullptr && second->GetScript() != nullptr);
        ASSERT_NE(first->GetScript(), second->GetScript());
        ASSERT_TRUE(first->GetEnabled() && second->GetEnabled());
    }

    void TearDown() override
    {
        // The base fixture is torn down first and the script assets go afterwards. They are looked
        // up by ID, so one that no longer exists is skipped instead of being reached through a
        // stale pointer.
        ScriptComponentFixture::TearDown();
        for (int id : m_Scripts)
            if (Object* script = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(script);
    }

    GameObject* go = nullptr;
    std::vector<int> m_Scripts;
    ::MonoBehaviour* first = nullptr;
    ::MonoBehaviour* second = nullptr;
};
} // namespace

// The animator's binding of a script's enabled flag (its custom binding).
TEST_F(AnimatedScriptEnabled, TheAnimatorsCurveSwitchesTheScriptItNames)
{
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    ASSERT_NE(cache, nullptr);
    GenericBinding binding;
    // The generic binding names its attribute by hash, whereas the legacy curve in the other test
    // carries the plain string.
    binding.attribute = kinetra::NameToID("m_Enabled");
    binding.classID = uint16_t(::MonoBehaviour::kClassID);
    binding.customType = uint8_t(MonoBehaviourPropertyBinding::kBindingType);
    binding.script.SetInstanceID(second->GetScript()->GetInstanceID());
    CurveTarget target;
    EXPECT_EQ(cache->BindFloatCurve(binding, *go->QueryTransform(), target), kBoundBoolValue);
    EXPECT_EQ(target.targetObject, second);
    // The target is bound as a bool, so the float 0 arrives as false.
    WriteCurveTargetFloat(target, 0.0f);
    EXPECT_FALSE(second->GetEnabled());
    EXPECT_TRUE(first->GetEnabled());

    // Without a script to name there is no target.
    binding.script.SetInstanceID(0);
    // A fresh target is used so that the result of the first binding cannot be mistaken for this
    // one's.
    CurveTarget none;
    EXPECT_EQ(cache->BindFloatCurve(binding, *go->QueryTransform(), none), kBindFailed);
    EXPECT_EQ(none.targetKind, uint32_t(CurveTarget::kUnbound));
}

// A legacy clip's curve on the second script's enabled flag binds and
// switches that script, leaving the first alone.
TEST_F(AnimatedScriptEnabled, ALegacyCurveSwitchesTheScriptItNames)
{
    DataFolderBuilder builder;
    AnimationClipDescription d;
    d.name = "blink";
    ClipFloatCurve enabled;
    enabled.attribute = "m_Enabled";
    enabled.classID = ::MonoBehaviour::kClassID;
    enabled.scriptInstanceID = second->GetScript()->GetInstanceID();
    // The flag goes from 1 at time 0 to 0 at time 1. The slope of -1 on both keys is (0 - 1) / (1
    // - 0), which makes the curve a straight line.
    Keyframe on(0.0f, 1.0f), off(1.0f, 0.0f);
    on.outSlope = off.inSlope = -1.0f;
    enabled.curve.AddKey(on);
    enabled.curve.AddKey(off);
    d.floats = {enabled};
    AnimationClip* clip = AddLegacyAnimationClip(builder, "sharedassets0.assets", d, 1);
    ASSERT_NE(clip, nullptr);
    std::string error;
    auto* animation = static_cast<Animation*>(AddComponentFromName(*go, "Animation", &error));
    ASSERT_NE(animation, nullptr) << error;
    animation->SetClips({clip});
    animation->SetClip(clip);
    AnimationState* state = animation->GetState("blink");
    ASSERT_NE(state, nullptr);
    animation->Play(*state, Animation::kStopAll);
    // Capture starts after the setup, so the count at the end covers the two samplings alone.
    LogCapture log;
    // The time is set by hand and sampled directly, so the result does not depend on a clock. At
    // time 1 the curve gives 0, which disables the script.
    state->SetTime(1.0f);
    animation->SampleInternal();
    EXPECT_FALSE(second->GetEnabled());
    EXPECT_TRUE(first->GetEnabled());
    // Counting the bound curves shows that the clip's single curve found a target, and that it was
    // not bound a second time for the other script.
    size_t bound = 0;
    for (const LegacyBoundCurve& curve : animation->GetBoundCurves())
        bound += curve.Code() != kLegacyUnbound ? 1 : 0;
    EXPECT_EQ(bound, 1u);
    // Going back to time 0 gives 1 and enables the script again, so the binding must keep working
    // on a script that is disabled.
    state->SetTime(0.0f);
    animation->SampleInternal();
    EXPECT_TRUE(second->GetEnabled());
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}
