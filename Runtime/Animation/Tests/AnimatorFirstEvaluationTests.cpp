#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Tests/AnimationTestConstants.h"
#include "Runtime/Animation/Tests/LoadedLevelFixture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// On at the clip's start, off from a hundredth of a second on.
ClipFloatCurve SwitchOff(const char* path)
{
    ClipFloatCurve c;
    c.path = path;
    c.attribute = "m_IsActive";
    c.classID = 1;
    Keyframe on(0.0f, 1.0f), off(0.01f, 0.0f), end(1.0f, 0.0f);
    on.outSlope = off.inSlope = -100.0f;
    c.curve.AddKey(on);
    c.curve.AddKey(off);
    c.curve.AddKey(end);
    return c;
}

ClipVector3Curve Walk(const char* path)
{
    ClipVector3Curve c;
    c.path = path;
    KeyframeTpl<Vector3f> from(0.0f, Vector3f(0, 0, 0)), to(1.0f, Vector3f(1, 0, 0));
    from.outSlope = to.inSlope = Vector3f(1, 0, 0);
    c.curve.AddKey(from);
    c.curve.AddKey(to);
    return c;
}

Animator* AddAnimatedObject(DataFolderBuilder& builder, Transform& at, const char* name, const AnimationClipDescription& clip)
{
    AnimationClip* made = AddAnimationClip(builder, kFile, clip);
    AnimatorController* controller = made != nullptr ? AddSingleClipController(builder, kFile, name, made, "Play") : nullptr;
    auto* animator = dynamic_cast<Animator*>(builder.CreateObject("level0", Animator::kClassID));
    if (controller == nullptr || animator == nullptr)
        return nullptr;
    animator->Reset();
    animator->SetRuntimeAnimatorController(controller);
    at.GetGameObjectPtr()->AppendComponentNoNotify(*animator);
    return animator;
}

// Parent / Child / Leg: the parent's animator switches the child's object
// off once its clip has started; the child's own animator walks its leg.
class NestedAnimators : public LoadedLevelFixture
{
protected:
    void SetUp() override
    {
        LoadLevel("NestedAnimators", [](DataFolderBuilder& builder) {
            Transform* parent = AddSceneGameObject(builder, "level0", "Parent", nullptr);
            Transform* child = AddSceneGameObject(builder, "level0", "Child", parent);
            ASSERT_NE(AddSceneGameObject(builder, "level0", "Leg", child), nullptr);
            AnimationClipDescription hide;
            hide.name = "hide";
            hide.loopTime = true;
            hide.floats = {SwitchOff("Child")};
            hide.positions = {Walk("Child")};
            ASSERT_NE(AddAnimatedObject(builder, *parent, "parent", hide), nullptr);
            AnimationClipDescription walk;
            walk.name = "walk";
            walk.loopTime = true;
            walk.positions = {Walk("Leg")};
            ASSERT_NE(AddAnimatedObject(builder, *child, "child", walk), nullptr);
        });
        ASSERT_FALSE(HasFatalFailure());
        for (int32_t id : levelIDs)
            if (auto* a = dynamic_cast<Animator*>(Object::FindObjectByInstanceID(id)))
                (a->GetGameObject().GetName() == std::string("Parent") ? parent : child) = a;
        ASSERT_TRUE(parent != nullptr && child != nullptr);
    }
    Animator* parent = nullptr;
    Animator* child = nullptr;
};
} // namespace

// The parent's write switches the child's object off before the child's
// turn to write: the child wrote nothing, so its next evaluation is still
// its first. A paused frame keeps the parent's flag as well.
TEST_F(NestedAnimators, AnAnimatorSwitchedOffBeforeItsWriteKeepsItsFirstEvaluation)
{
    LogCapture log;
    GameObject& childObject = child->GetGameObject();
    ASSERT_TRUE(childObject.IsActive());
    // The child's animator goes last in the list, as a script that enables
    // it again would put it, so the parent's write comes first.
    child->SetEnabled(false);
    child->SetEnabled(true);
    ASSERT_EQ(GetAnimatorManager()->GetAnimatorCount(), 2u);
    ASSERT_EQ(GetAnimatorManager()->GetAnimator(1), child);
    GetAnimatorManager()->Update(0.0f);
    EXPECT_TRUE(childObject.IsActive());
    EXPECT_TRUE(parent->IsFirstEvaluation()) << "a pass with no time keeps the flag";
    EXPECT_TRUE(child->IsFirstEvaluation());
    GetAnimatorManager()->Update(kFrame30);
    EXPECT_FALSE(parent->IsFirstEvaluation());
    EXPECT_FALSE(childObject.IsActive()) << "the parent's curve switched the child off";
    EXPECT_TRUE(child->IsFirstEvaluation());
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}
