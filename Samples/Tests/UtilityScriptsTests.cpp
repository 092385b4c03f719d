/*
 * Builds small scenes out of real game objects, drives the sample scripts through messages, mouse
 * input and simulated frames, and then checks what became of the objects. Trigger entries are
 * mostly sent by script message, with one test letting the physics scene produce them. Objects
 * that may have been destroyed are tested with op_Implicit, which turns false once the engine
 * object is gone. The leaderboard test also swaps a service into the process-wide
 * GameCenterBackend and has to take it out again at its end. The message parser is tested alone,
 * without a scene.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Host/GameCenterBackend.h"
#include "Platform/Host/LocalLeaderboardService.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/InputManager.h"
#include "Samples/Tests/SampleTestScene.h"
#include "Samples/UtilityScripts.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
class UtilityScripts : public SampleTestScene
{
protected:
    static bool Active(TE::GameObject* object) { return ScriptingObjectToObject<::GameObject>(object).IsActive(); }
    // Counts by exact name over whatever FindObjectsOfType returns; the op_Implicit test comes
    // first so that the name is read only from live objects.
    static int CountNamed(const char* name)
    {
        int count = 0;
        ScriptArrayOf<TE::Object*>* all = TE::Object::FindObjectsOfType(TE::TypeOf<TE::GameObject>());
        for (uintptr_t i = 0; i < ScriptArrayLength(all); ++i)
            if (TE::Object::op_Implicit(all->Data()[i]) && std::string(ScriptStringToUtf8(all->Data()[i]->get_name()).c_str()) == name)
                ++count;
        return count;
    }
    // An entry into the trigger (the entering collider is not looked at).
    static void Enter(TE::GameObject* trigger)
    {
        // The handler is found by name and gets no argument. RequireReceiver asks for a receiver,
        // so a trigger object without its script does not pass unnoticed.
        Script([&] { trigger->SendMessage(ScriptStringNew("DoActivateTrigger"), nullptr, TE::SendMessageOptions::RequireReceiver); });
    }
};
} // namespace

// Fires on the triggerCount-th entry only, or on every entry with repeat.
TEST_F(UtilityScripts, ActivateTriggerCountsItsEntries)
{
    struct Case
    {
        int32_t count;
        bool repeat;
        // Element i is the target's expected state right after entry i + 1, so the list's length
        // also sets how many entries are sent.
        std::vector<bool> fires;
    };
    // With count 3 and no repeat, entries 1 and 2 only count down, entry 3 fires and entry 4 finds
    // the count used up. With repeat the count holds nothing back: count 3 fires from entry 1 on.
    const Case cases[] = {
        {1, false, {true, false, false, false}},
        {3, false, {false, false, true, false}},
        {1, true, {true, true, true, true}},
        {3, true, {true, true, true, true}},
    };
    for (const Case& c : cases)
    {
        TE::GameObject* target = Make("target");
        target->SetActive(false);
        TE::GameObject* trigger = Make("trigger");
        auto* activate = Add<ActivateTrigger>(trigger);
        // The default mode matters beyond this test: the physics test and the chain's child
        // trigger set no action and rely on Activate.
        EXPECT_EQ(activate->action, ActivateTrigger::Mode::Activate);
        activate->target = target;
        activate->triggerCount = c.count;
        activate->repeatTrigger = c.repeat;
        for (size_t entry = 0; entry < c.fires.size(); ++entry)
        {
            Enter(trigger);
            EXPECT_EQ(Active(target), c.fires[entry]) << "count " << c.count << " repeat " << c.repeat << " entry " << entry + 1;
            // Switched off again after each entry, so the next check sees that entry's effect
            // alone and not a leftover activation.
            target->SetActive(false);
        }
        TE::Object::DestroyImmediateNow(trigger);
        TE::Object::DestroyImmediateNow(target);
    }
}

// A body falling through a real trigger collider fires it once.
TEST_F(UtilityScripts, ActivateTriggerFiresFromThePhysicsScene)
{
    TE::GameObject* target = Make("target");
    target->SetActive(false);
    TE::GameObject* trigger = MakeBox("trigger", TE::Vector3{0.0f, 0.0f, 0.0f}, TE::Vector3{4.0f, 1.0f, 4.0f});
    // As a trigger the box lets the falling body pass through and reports the entry instead of
    // stopping it.
    ScriptingObjectToObject<::GameObject>(trigger).QueryComponentOfType<::Collider>()->SetIsTrigger(true);
    Add<ActivateTrigger>(trigger)->target = target;
    // The falling box's underside starts at 2.75 and the trigger's top is at 0.5, so the body has
    // 2.25 units to fall before it enters.
    MakeBox("falling", TE::Vector3{0.0f, 3.0f, 0.0f}, TE::Vector3{0.5f, 0.5f, 0.5f}, 1.0f);
    Frames(90);
    EXPECT_TRUE(Active(target));
}

// Replace copies the source to the target's place and removes the target;
// without a source nothing happens. Trigger sets off the target's children.
TEST_F(UtilityScripts, ActivateTriggerReplacesAndChains)
{
    TE::GameObject* target = Make("replaced");
    Place(target, TE::Vector3{2.0f, 3.0f, 4.0f});
    TE::GameObject* trigger = Make("trigger");
    auto* replace = Add<ActivateTrigger>(trigger);
    replace->action = ActivateTrigger::Mode::Replace;
    replace->target = target;
    // Two entries go to this one trigger; repeat keeps the second live whatever the first, without
    // a source, did to the count.
    replace->repeatTrigger = true;
    Enter(trigger);
    Frames(1);
    EXPECT_TRUE(TE::Object::op_Implicit(target));

    TE::GameObject* source = Make("replacement");
    replace->source = source;
    Enter(trigger);
    Frames(1);
    EXPECT_FALSE(TE::Object::op_Implicit(target));
    int copies = 0;
    ScriptArrayOf<TE::Object*>* all = TE::Object::FindObjectsOfType(TE::TypeOf<TE::GameObject>());
    for (uintptr_t i = 0; i < ScriptArrayLength(all); ++i)
    {
        auto* object = static_cast<TE::GameObject*>(all->Data()[i]);
        // The source is left out by pointer, and rfind from position 0 is a prefix test, so a copy
        // whose name has something appended still counts.
        if (object != source && std::string(ScriptStringToUtf8(object->get_name()).c_str()).rfind("replacement", 0) == 0)
        {
            ++copies;
            const TE::Vector3 p = PositionOf(object);
            // The expected place is the target's (2, 3, 4); the source was never placed there, so
            // a copy left at the source's own position would fail.
            EXPECT_NEAR(p.x, 2.0f, 1e-5f);
            EXPECT_NEAR(p.y, 3.0f, 1e-5f);
            EXPECT_NEAR(p.z, 4.0f, 1e-5f);
        }
    }
    EXPECT_EQ(copies, 1);

    // A chain: the parent's trigger broadcasts to its children's triggers.
    TE::GameObject* chained = Make("chained");
    chained->SetActive(false);
    TE::GameObject* head = Make("head");
    TE::GameObject* child = Make("child", head);
    auto* broadcast = Add<ActivateTrigger>(Make("switch"));
    broadcast->action = ActivateTrigger::Mode::Trigger;
    broadcast->target = head;
    Add<ActivateTrigger>(child)->target = chained;
    // The head itself answers too: a trigger of its own that deactivates nothing.
    auto* own = Add<ActivateTrigger>(head);
    own->action = ActivateTrigger::Mode::Enable;
    // One entry at the switch runs on to head, whose broadcast reaches the child's trigger, and
    // that one activates chained. No other trigger here has chained as its target, so its state
    // proves the whole path.
    Enter(broadcast->get_gameObject());
    EXPECT_TRUE(Active(chained));
}

// The destructor's children stay at their world places once it is gone.
TEST_F(UtilityScripts, TimedObjectDestructorDetachesItsChildren)
{
    for (bool detach : {true, false})
    {
        TE::GameObject* parent = Make("timed");
        // Kept inactive until the fields are set: the script wakes at SetActive(true), and a timer
        // started earlier would run with the default timeOut.
        parent->SetActive(false);
        Place(parent, TE::Vector3{5.0f, 0.0f, 0.0f});
        TE::GameObject* child = Make("child", parent);
        child->get_transform()->set_localPosition(TE::Vector3{1.0f, 2.0f, 0.0f});
        auto* timed = Add<TimedObjectDestructor>(parent);
        timed->timeOut = 0.5f;
        timed->detachChildren = detach;
        parent->SetActive(true);
        // The two waits bracket the 0.5 s timeout: still alive after 20 frames, gone after 40.
        // This holds for a frame step between 0.0125 and 0.025 s.
        Frames(20);
        EXPECT_TRUE(TE::Object::op_Implicit(parent));
        Frames(20);
        EXPECT_FALSE(TE::Object::op_Implicit(parent));
        // Without detaching, the child goes down with its parent.
        EXPECT_EQ(TE::Object::op_Implicit(child), detach);
        if (detach)
        {
            const TE::Vector3 p = PositionOf(child);
            // Local (1, 2, 0) under a parent at (5, 0, 0) is world (6, 2, 0). A child detached
            // without keeping its world place would read x as 1.
            EXPECT_NEAR(p.x, 6.0f, 1e-5f);
            EXPECT_NEAR(p.y, 2.0f, 1e-5f);
            EXPECT_FALSE(TE::Object::op_Implicit(child->get_transform()->get_parent()));
        }
    }
}

// One dragger for every drag; the body takes the drag values while held and
// gets its own back on release; static colliders are not dragged.
TEST_F(UtilityScripts, DragRigidbodyDragsAndRestores)
{
    MakeMainCamera(TE::Vector3{0.0f, 0.0f, -10.0f});
    TE::GameObject* box = MakeBox("box", TE::Vector3{0.0f, 0.0f, 0.0f}, TE::Vector3{1.0f, 1.0f, 1.0f}, 1.0f);
    ::Rigidbody& body = *ScriptingObjectToObject<::GameObject>(box).QueryComponentOfType<::Rigidbody>();
    // Without gravity the box stays at the screen centre, where the clicks below aim.
    body.SetUseGravity(false);
    // Both values differ from the 10 and 5 used while dragging, and from each other, so a missed
    // or swapped restore shows.
    body.SetDrag(0.5f);
    body.SetAngularDrag(0.25f);
    MakeBox("wall", TE::Vector3{3.0f, 0.0f, 0.0f}, TE::Vector3{1.0f, 1.0f, 1.0f});
    auto* drag = Add<DragRigidbody>(Make("dragger script"));
    Frames(2);
    InputManager& input = Input();

    // A click on the static wall (3 units right of the centre, under the
    // camera's 60 degree view on 640 x 480) makes nothing.
    input.SetMousePosition(Vector2f(320.0f + 3.0f / 10.0f / std::tan(30.0f * 3.14159265f / 180.0f) * 240.0f, 240.0f));
    input.SetKeyState(kMouseButtonKeyCode, true);
    Frames(1);
    input.SetKeyState(kMouseButtonKeyCode, false);
    Frames(1);
    EXPECT_FALSE(TE::Object::op_Implicit(drag->springJoint));
    EXPECT_EQ(CountNamed("Rigidbody dragger"), 0);

    // The second round starts with the joint left by the first: the dragger count must stay 1, and
    // the values given back must again be 0.5 and 0.25, not the drag's own 10 and 5.
    for (int round = 0; round < 2; ++round)
    {
        input.SetMousePosition(Vector2f(320.0f, 240.0f));
        input.SetKeyState(kMouseButtonKeyCode, true);
        Frames(1);
        // Asserted, not just expected, because the joint is dereferenced further down.
        ASSERT_TRUE(TE::Object::op_Implicit(drag->springJoint));
        EXPECT_EQ(CountNamed("Rigidbody dragger"), 1);
        Frames(5);
        EXPECT_FLOAT_EQ(body.GetDrag(), 10.0f);
        EXPECT_FLOAT_EQ(body.GetAngularDrag(), 5.0f);
        // The dragger follows the pointer at the hit's distance.
        input.SetMousePosition(Vector2f(400.0f, 240.0f));
        Frames(2);
        // 80 pixels right of the centre is about 1.8 units for a hit 9.5 units away, well clear of
        // the 0.5 limit.
        EXPECT_GT(drag->springJoint->get_transform()->get_position().x, 0.5f);
        input.SetKeyState(kMouseButtonKeyCode, false);
        Frames(2);
        EXPECT_FLOAT_EQ(body.GetDrag(), 0.5f);
        EXPECT_FLOAT_EQ(body.GetAngularDrag(), 0.25f);
        // Release only clears the connected body; the joint itself lives on for the next drag.
        EXPECT_FALSE(TE::Object::op_Implicit(drag->springJoint->get_connectedBody()));
    }
}

// The achievement text: one "|", a finite percentage in 0..100 read in the
// invariant format; anything else logs the text and reports nothing.
TEST(LeaderboardMessageParse, AchievementTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        double percent;
        const char* identifier;
    };
    // Both ends of the range are accepted, 0 and 100. "20,2" fails because the comma is no decimal
    // point in the invariant format, and "|id" because the number is empty.
    const Case cases[] = {
        {"20.2|id", true, 20.2, "id"},
        {"0|a.b", true, 0.0, "a.b"},
        {"100|a", true, 100.0, "a"},
        {"x|id", false, 0, ""},
        {"20.2", false, 0, ""},
        {"nan|id", false, 0, ""},
        {"inf|id", false, 0, ""},
        {"120|id", false, 0, ""},
        {"-1|id", false, 0, ""},
        {"20,2|id", false, 0, ""},
        {"20.2|a|b", false, 0, ""},
        {"|id", false, 0, ""},
    };
    for (const Case& c : cases)
    {
        // Starts outside 0..100, so a parser that returns true without writing the percentage
        // fails even the "0|a.b" case.
        double percent = -7.0;
        std::string identifier;
        EXPECT_EQ(ParseAchievementMessage(c.text, percent, identifier), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ(percent, c.percent) << c.text;
            EXPECT_EQ(identifier, c.identifier) << c.text;
        }
    }
}

// JSCall's messages reach the local leaderboard through the receiver.
TEST_F(UtilityScripts, LeaderboardMessagesReachTheLocalLeaderboard)
{
    auto owned = std::make_unique<LocalLeaderboardService>(std::string());
    // Ownership moves to the backend on the next line; this borrowed pointer is good only while
    // the backend keeps the service.
    LocalLeaderboardService* service = owned.get();
    GameCenterBackend::Get().SetService(std::move(owned));
    LogCapture log;

    TE::GameObject* board = Make("board");
    auto* receiver = Add<LeaderboardMessages>(board);
    EXPECT_EQ(std::string(ScriptStringToUtf8(receiver->scoreCategory).c_str()), "sample.score");
    // Added after the service is set, since its Start signs in through the backend, and on the
    // receiver's own object, where its messages are delivered.
    Add<JSCall>(board);
    Frames(1); // Start: "InitGameCneter" signs the player in
    EXPECT_TRUE(service->IsAuthenticated());

    auto send = [&](const char* method, ScriptObject* value) {
        Script([&] { board->SendMessage(ScriptStringNew(method), value, TE::SendMessageOptions::RequireReceiver); });
    };
    const int32_t score = 100;
    // SendMessage passes an object, so the integer is boxed as an Int32 first.
    send("SubmitScore", ScriptValueBox(ScriptGetCorlib().int32Class, &score));
    for (const char* bad : {"x|id", "20.2", "nan|id", "120|id"})
    {
        // Cleared each time so that the quoted text found below comes from this message alone.
        log.Clear();
        send("SubmitAchievement", ScriptStringNew(bad));
        EXPECT_TRUE(log.Contains(std::string("\"") + bad + "\"")) << bad;
    }
    send("SubmitAchievement", ScriptStringNew("20.2|your.achievement.id1.here"));
    Frames(3);

    std::vector<LeaderboardScore> scores;
    // The result is read on the very next line, so this relies on the service calling back before
    // LoadTopScore returns.
    service->LoadTopScore("sample.score", [&](bool, std::vector<LeaderboardScore> s) { scores = std::move(s); });
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].value, 100);
    std::vector<LeaderboardAchievement> achievements;
    service->LoadAchievements([&](bool, std::vector<LeaderboardAchievement> a) { achievements = std::move(a); });
    // Exactly one entry also shows that the four bad texts stored nothing.
    ASSERT_EQ(achievements.size(), 1u);
    EXPECT_EQ(achievements[0].identifier, "your.achievement.id1.here");
    EXPECT_DOUBLE_EQ(achievements[0].percentComplete, 20.2);
    // The backend outlives the test, so the service is taken out here; the borrowed pointer must
    // not be used after this.
    GameCenterBackend::Get().SetService(nullptr);
}

// The tornado circles its pivot; a pivot or speed from the data that is not
// a number turns nothing and leaves the object where it was.
TEST_F(UtilityScripts, RotateTornadoIgnoresSettingsThatAreNotNumbers)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case
    {
        TE::Vector3 pivot;
        float speed;
        bool turns;
    };
    const Case cases[] = {{{0, 0, 0}, 90.0f, true}, {{nan, 0, 0}, 90.0f, false}, {{0, inf, 0}, 90.0f, false}, {{0, 0, 0}, nan, false},
        {{0, 0, 0}, inf, false}};
    for (const Case& c : cases)
    {
        TE::GameObject* tornado = Make("tornado");
        Place(tornado, TE::Vector3{5.0f, 0.0f, 0.0f});
        auto* script = Add<RotateTornado>(tornado);
        script->pivot = c.pivot;
        script->speed = c.speed;
        Frames(10);
        const TE::Vector3 at = PositionOf(tornado);
        EXPECT_TRUE(Finite(at)) << c.speed;
        // Holds for both outcomes: circling the origin keeps the distance of 5, and an object that
        // did not turn is still at (5, 0, 0).
        EXPECT_NEAR(std::sqrt(at.x * at.x + at.z * at.z), 5.0f, 1e-3f) << c.speed;
        // Compared exactly on purpose: with a setting that is not finite, x must still be the very
        // 5.0 it was placed at, while any real turn changes it.
        EXPECT_EQ(at.x != 5.0f, c.turns) << c.speed << " " << c.pivot.x << " " << c.pivot.y;
        TE::Object::DestroyImmediateNow(tornado);
    }
}
