/*
 * Fires animation events at script components and checks what the handlers receive and what they
 * leave behind. Two tests call FireAnimationEventToScripts directly and read the calls recorded by
 * the fixture's message script through Take, which also empties the record. The third puts an
 * event into a clip and fires it through the clip's time window, using a handler class registered
 * here that writes to its event. A LogCapture shows which cases report an error and which stay
 * silent.
 */
#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipRecords.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "ScriptApi/Core/NativeValueWrappers.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Animation/AnimationEventDispatch.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
namespace TE = TevloEngine;

// A handler that answers through its event: it doubles the float, sets the
// int and replaces the text.
struct EventWriter : TE::MonoBehaviour
{
    void OnStep(TE::AnimationEvent* e)
    {
        // Doubling makes the result depend on the value received, so repeated firings can be told
        // apart; the int and the text are fixed values.
        e->set_floatParameter(e->get_floatParameter() * 2.0f);
        e->set_intParameter(7);
        e->set_stringParameter(ScriptStringNew("seen"));
    }
};

ScriptClass* EventWriterClass()
{
    // The class is registered on the first call and reused afterwards. Being static, the pointer
    // can be set by the lambda without a capture. If registration fails before setting it, it
    // stays null, which the test asserts against.
    static ScriptClass* klass = nullptr;
    if (klass == nullptr)
    {
        RtString error;
        ScriptRegisterAssembly(
            "AnimationEventWriters.dll",
            [](ScriptImage* image) {
                klass = ScriptClassBuilder<EventWriter>(image, "AnimationEventWriters", "EventWriter", ScriptClassSlot<TE::MonoBehaviour>::klass)
                            .Method<&EventWriter::OnStep>("OnStep");
            },
            &error);
    }
    return klass;
}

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
    // Drops whatever was recorded while the scripts were added, so the next Take holds the event's
    // calls alone.
    Take();
    AnimationEvent joint = Event("OnJointBreak");
    EXPECT_TRUE(FireAnimationEventToScripts(joint, *go.QueryTransform()));
    // One entry per script: the 0.5 set by Event shows up as 50 in the record.
    EXPECT_EQ(Take(), (Events{"OnJointBreak:50", "OnJointBreak:50"}));

    AnimationEvent plain = Event("OnCollisionEnter2D");
    EXPECT_TRUE(FireAnimationEventToScripts(plain, *go.QueryTransform()));
    EXPECT_EQ(Take().size(), 2u);

    AnimationEvent hit = Event("OnControllerColliderHit");
    hit.objectReferenceParameter = go.QueryTransform();
    EXPECT_TRUE(FireAnimationEventToScripts(hit, *go.QueryTransform()));
    const Events hits = Take();
    ASSERT_EQ(hits.size(), 2u);
    // Only the message name is compared, as the text after the colon depends on the object passed.
    EXPECT_NE(hits[0].find("OnControllerColliderHit:"), std::string::npos);

    AnimationEvent missing = Event("NobodyHasThis");
    LogCapture quiet;
    // An event no script has a method for still returns true and logs nothing.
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
    // The method exists but cannot take an event's argument. The call still returns true; the
    // failure shows in the log and in the empty record.
    EXPECT_TRUE(FireAnimationEventToScripts(pause, *go.QueryTransform()));
    EXPECT_TRUE(Take().empty());
    EXPECT_NE(log.AllText().find("Failed to call AnimationEvent OnApplicationPause of class MessagesScript."), std::string::npos)
        << log.AllText();

    // The same event that reached the scripts in the test above is refused with false once the
    // object is inactive.
    go.SetActive(false);
    AnimationEvent joint = Event("OnJointBreak");
    EXPECT_FALSE(FireAnimationEventToScripts(joint, *go.QueryTransform()));
    EXPECT_TRUE(Take().empty());
}

// A handler writes into the clip's own event: the next firing carries what
// the last handler left there.
TEST_F(AnimationEventDispatch, AHandlersWritesThroughItsEventReachTheClipsEvent)
{
    ASSERT_NE(EventWriterClass(), nullptr);
    GameObject& go = Make("writer");
    std::string error;
    ASSERT_NE(AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, EventWriterClass(), &error), nullptr) << error;
    // The clip is made on its own and belongs to no component, so the test destroys it at the end.
    auto* clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(clip, nullptr);
    AnimationEvent step = Event("OnStep");
    step.time = 0.5f;
    clip->GetEvents().push_back(step);
    LogCapture log;
    // The event's time of 0.5 lies inside the window from 0.25 to 0.75, so one event fires.
    EXPECT_EQ(clip->FireAnimationEvents(0.25f, 0.75f, *go.QueryTransform()), 1);
    const AnimationEvent& stored = clip->GetEvents().front();
    // The handler turned 0.5 into 1.0 in the clip's own event. The name and time, which it does
    // not touch, must come through unchanged.
    EXPECT_EQ(stored.floatParameter, 1.0f);
    EXPECT_EQ(stored.intParameter, 7);
    EXPECT_EQ(std::string(stored.data.c_str()), "seen");
    EXPECT_EQ(std::string(stored.functionName.c_str()), "OnStep");
    EXPECT_EQ(stored.time, 0.5f);
    clip->FireAnimationEvents(0.25f, 0.75f, *go.QueryTransform());
    // The second firing starts from the stored 1.0 and gives 2.0; had the handler worked on a
    // copy, the value would still be 0.5.
    EXPECT_EQ(clip->GetEvents().front().floatParameter, 2.0f);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    Object::DestroyImmediate(clip);
}
