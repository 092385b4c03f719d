#include <gtest/gtest.h>
#include "Runtime/Animation/AnimationClipRecords.h"
#include "ScriptApi/Animation/AnimationEventDispatch.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
class AnimationEventDispatch : public ScriptComponentFixture
{
protected:
    AnimationEvent Event(const char* name)
    {
        AnimationEvent event;
        event.functionName = name;
        event.floatParameter = 0.5f;
        return event;
    }
};
} // namespace

TEST_F(AnimationEventDispatch, EveryScriptGetsTheArgumentItsMethodTakes)
{
    GameObject& go = Make("figure");
    ASSERT_NE(AddScript(go, TestScript::Messages), nullptr);
    ASSERT_NE(AddScript(go, TestScript::Messages), nullptr);
    Take();
    AnimationEvent joint = Event("OnJointBreak");
    EXPECT_TRUE(FireAnimationEventToScripts(joint, *go.QueryTransform()));
    EXPECT_EQ(Take(), (Events{"OnJointBreak:50", "OnJointBreak:50"}));

    AnimationEvent plain = Event("OnCollisionEnter2D");
    EXPECT_TRUE(FireAnimationEventToScripts(plain, *go.QueryTransform()));
    EXPECT_EQ(Take().size(), 2u);

    AnimationEvent hit = Event("OnControllerColliderHit");
    hit.objectReferenceParameter = go.QueryTransform();
    EXPECT_TRUE(FireAnimationEventToScripts(hit, *go.QueryTransform()));
    const Events hits = Take();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NE(hits[0].find("OnControllerColliderHit:"), std::string::npos);

    AnimationEvent missing = Event("NobodyHasThis");
    LogCapture quiet;
    EXPECT_TRUE(FireAnimationEventToScripts(missing, *go.QueryTransform()));
    EXPECT_EQ(quiet.Count(), 0u);
}

TEST_F(AnimationEventDispatch, UnsupportedParametersAreLoggedAndInactiveObjectsRefuse)
{
    GameObject& go = Make("figure");
    ASSERT_NE(AddScript(go, TestScript::Messages), nullptr);
    Take();
    AnimationEvent pause = Event("OnApplicationPause");
    LogCapture log;
    EXPECT_TRUE(FireAnimationEventToScripts(pause, *go.QueryTransform()));
    EXPECT_TRUE(Take().empty());
    EXPECT_NE(log.AllText().find("Failed to call AnimationEvent OnApplicationPause of class MessagesScript."), std::string::npos)
        << log.AllText();

    go.SetActive(false);
    AnimationEvent joint = Event("OnJointBreak");
    EXPECT_FALSE(FireAnimationEventToScripts(joint, *go.QueryTransform()));
    EXPECT_TRUE(Take().empty());
}
