/*
 * Steps small scenes and checks the log of collision and trigger messages that the probes on the
 * objects write. An entry reads receiver, message and other object, with "-" in the last place for
 * collision messages. The helpers build a static floor and falling boxes, and StepAndTake cuts the
 * log down to the steps a test asks about. The log, the probe handler and the physics settings are
 * shared by all tests, so whoever changes them has to put them back.
 */
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

class ContactMessageTest : public Physics2DSceneTest
{
protected:
    // Tests install settings that are local variables, so the pointer is cleared before another
    // test can step a world with it.
    void TearDown() override
    {
        Physics2DSceneTest::TearDown();
        SetPhysics2DSettings(nullptr);
    }

    // Messages of this step only.
    Log StepAndTake(int steps = 1)
    {
        // Clearing first drops what set-up or earlier steps logged. The log is copied before the
        // second clear because Probe2DMessages hands out the shared list itself.
        Probe2DMessages().clear();
        Step(steps);
        Log log = Probe2DMessages();
        Probe2DMessages().clear();
        return log;
    }

    // Entries must match in full, so the receiver and the other side are checked along with the
    // message.
    static int Count(const Log& log, const std::string& entry) { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }

    GameObject& Floor()
    {
        // One unit high and centred at y -0.5, the floor has its top at y 0. It has no
        // Rigidbody2D, so it doesn't move.
        GameObject& ground = Make("floor", Vector3f(0, -0.5f, 0));
        BoxCollider2D& box = Add<BoxCollider2D>(ground, "BoxCollider2D");
        box.m_Size = b2Vec2(20, 1);
        // Writing m_Size directly leaves the fixtures built by Add as they were; this rebuilds
        // them at the new size.
        box.Recreate(false, nullptr);
        AddProbe(ground);
        return ground;
    }

    GameObject& Box(const char* name, float x, float y, bool trigger = false)
    {
        GameObject& go = Make(name, Vector3f(x, y, 0));
        Add<Rigidbody2D>(go, "Rigidbody2D");
        // The collider keeps its default size of one unit, so a box made at y 0.5 starts exactly
        // on the floor's top.
        BoxCollider2D& box = Add<BoxCollider2D>(go, "BoxCollider2D");
        box.SetIsTrigger(trigger);
        AddProbe(go);
        return go;
    }

    // A scene of a trigger zone, falling boxes and a floor; the whole log.
    Log RunScene()
    {
        // Each run in a world of its own, as after a level load.
        CleanupPhysics2D();
        InitializePhysics2D();
        Floor();
        GameObject& zone = Make("zone", Vector3f(0, 2, 0));
        BoxCollider2D& area = Add<BoxCollider2D>(zone, "BoxCollider2D");
        // The zone covers x -3 to 3 and y 1.5 to 2.5. The boxes reach from x -2.5 to 2.5 and start
        // above it, so each falls through the zone on its way to the floor.
        area.m_Size = b2Vec2(6, 1);
        area.SetIsTrigger(true);
        AddProbe(zone);
        // Starting heights rise by 0.3 from 4.0 to 5.2, which spreads the arrivals over different
        // steps and gives the log an order worth comparing.
        for (int i = 0; i < 5; ++i)
        {
            const std::string name = "box" + std::to_string(i);
            Box(name.c_str(), -2.0f + static_cast<float>(i), 4.0f + 0.3f * static_cast<float>(i));
        }
        Probe2DMessages().clear();
        Step(150);
        return Probe2DMessages();
    }
};
}

TEST_F(ContactMessageTest, RestingBoxGetsEnterThenStayWhileAwakeThenExit)
{
    Floor();
    GameObject& box = Box("box", 0, 0.5f);
    Log log = StepAndTake(5);
    EXPECT_EQ(Count(log, "box:OnCollisionEnter2D:-"), 1);
    EXPECT_EQ(Count(log, "floor:OnCollisionEnter2D:-"), 1);
    // Of the five steps one goes to the enter, which leaves at most four stays; three allows for
    // one step of slack.
    EXPECT_GE(Count(log, "box:OnCollisionStay2D:-"), 3);
    // Only one side has a body: no stay is held back while it sleeps, since
    // the pair's rule asks for both bodies asleep.
    box.QueryTransform()->SetPosition(Vector3f(0, 10, 0));
    log = StepAndTake();
    EXPECT_EQ(Count(log, "box:OnCollisionExit2D:-"), 1);
    EXPECT_EQ(Count(log, "floor:OnCollisionExit2D:-"), 1);
    // The exit is sent once. An empty log on the next step shows that the pair is no longer
    // tracked.
    EXPECT_EQ(StepAndTake(), Log());
}

TEST_F(ContactMessageTest, KinematicTriggerPassingAStaticColliderReportsEnterAndExit)
{
    GameObject& wall = Make("wall", Vector3f(0, 0, 0));
    Add<BoxCollider2D>(wall, "BoxCollider2D");
    AddProbe(wall);
    GameObject& mover = Make("mover", Vector3f(-3, 0, 0));
    Rigidbody2D& rb = Add<Rigidbody2D>(mover, "Rigidbody2D");
    // Gravity and contacts don't act on a kinematic body, so the velocity set below carries it
    // straight through the wall. The two unit boxes overlap while its centre is between x -1 and
    // 1.
    rb.GetBody2D().SetIsKinematic(true);
    Add<BoxCollider2D>(mover, "BoxCollider2D").SetIsTrigger(true);
    AddProbe(mover);
    rb.SetVelocity(b2Vec2(5, 0));

    Log log = StepAndTake(60);
    EXPECT_EQ(Count(log, "mover:OnTriggerEnter2D:wall"), 1);
    EXPECT_EQ(Count(log, "wall:OnTriggerEnter2D:mover"), 1);
    EXPECT_GE(Count(log, "mover:OnTriggerStay2D:wall"), 5);
    EXPECT_EQ(Count(log, "mover:OnTriggerExit2D:wall"), 1);
    EXPECT_EQ(Count(log, "wall:OnTriggerExit2D:mover"), 1);
    // Enter comes before any stay, exit last.
    const auto enter = std::find(log.begin(), log.end(), "mover:OnTriggerEnter2D:wall");
    const auto exit = std::find(log.begin(), log.end(), "mover:OnTriggerExit2D:wall");
    // A missing exit would be the end iterator and pass here; the counts above rule that out.
    EXPECT_LT(enter, exit);
}

TEST_F(ContactMessageTest, TwoKinematicBodiesWithoutSensorsNeverTouch)
{
    GameObject& a = Make("a", Vector3f(0, 0, 0));
    Add<Rigidbody2D>(a, "Rigidbody2D").GetBody2D().SetIsKinematic(true);
    Add<BoxCollider2D>(a, "BoxCollider2D");
    AddProbe(a);
    // Half a unit apart, the two unit boxes overlap from the start, so the empty log comes from
    // the pair being refused and not from distance.
    GameObject& b = Make("b", Vector3f(0.5f, 0, 0));
    Add<Rigidbody2D>(b, "Rigidbody2D").GetBody2D().SetIsKinematic(true);
    Add<BoxCollider2D>(b, "BoxCollider2D");
    AddProbe(b);
    EXPECT_EQ(StepAndTake(5), Log());
}

TEST_F(ContactMessageTest, RebuildKeepsTheContactAndDisablingDropsItSilently)
{
    Floor();
    GameObject& box = Box("box", 0, 0.5f);
    // The result is dropped: these steps only get the enter out of the way, so that a second one
    // would show up below.
    StepAndTake(3);
    // Moving a collider by script rebuilds its fixtures: no exit, no second enter.
    box.QueryTransform()->SetPosition(Vector3f(0.1f, 0.5f, 0));
    Log log = StepAndTake(2);
    EXPECT_EQ(Count(log, "box:OnCollisionExit2D:-"), 0);
    EXPECT_EQ(Count(log, "box:OnCollisionEnter2D:-"), 0);
    EXPECT_GE(Count(log, "box:OnCollisionStay2D:-"), 1);
    // A disabled collider's pairs vanish without an exit.
    static_cast<Collider2D*>(box.QueryComponent(Collider2D::kClassID))->SetEnabled(false);
    log = StepAndTake(2);
    EXPECT_EQ(Count(log, "box:OnCollisionExit2D:-"), 0);
    EXPECT_EQ(Count(log, "floor:OnCollisionExit2D:-"), 0);
}

TEST_F(ContactMessageTest, PolygonPiecesTouchingMakeOnePairRecord)
{
    Floor();
    GameObject& go = Make("comb", Vector3f(0, 0.5f, 0));
    Add<Rigidbody2D>(go, "Rigidbody2D");
    PolygonCollider2D& poly = Add<PolygonCollider2D>(go, "PolygonCollider2D");
    // A comb whose three teeth rest on the floor.
    poly.m_Poly.m_Paths = {{b2Vec2(-1.5f, -0.5f), b2Vec2(-1, -0.5f), b2Vec2(-1, 0), b2Vec2(-0.25f, 0), b2Vec2(-0.25f, -0.5f), b2Vec2(0.25f, -0.5f),
        b2Vec2(0.25f, 0), b2Vec2(1, 0), b2Vec2(1, -0.5f), b2Vec2(1.5f, -0.5f), b2Vec2(1.5f, 0.5f), b2Vec2(-1.5f, 0.5f)}};
    // The paths were written directly, so the fixtures have to be rebuilt from them.
    poly.Recreate(false, nullptr);
    // With fewer than three pieces the teeth might share a fixture, and the test would not show
    // several Box2D contacts merging into one record and one enter.
    ASSERT_GE(poly.GetFixtures().size(), 3u);
    AddProbe(go);
    Log log = StepAndTake(5);
    EXPECT_EQ(Count(log, "comb:OnCollisionEnter2D:-"), 1);
    EXPECT_EQ(GetCollisionListener2D().GetRecordCount(), 1u);
}

TEST_F(ContactMessageTest, LayerMatrixRowOfTheFirstFixtureDecides)
{
    Physics2DSettingsValues settings;
    // The settings are passed by address and read later, so the masks changed further down take
    // effect without another call.
    SetPhysics2DSettings(&settings);
    GameObject& floor = Floor();
    floor.SetLayer(8);
    GameObject& box = Box("box", 0, 0.6f);
    box.SetLayer(9);
    // Both ways cleared: the box falls through.
    settings.SetLayerCollisionMask(9, ~(1u << 8));
    settings.SetLayerCollisionMask(8, ~(1u << 9));
    // The fixtures were added under the old masks. Refilter makes Box2D ask the filter again about
    // their pairs.
    for (b2Fixture* f : static_cast<Collider2D*>(box.QueryComponent(Collider2D::kClassID))->GetFixtures())
        f->Refilter();
    Log log = StepAndTake(30);
    EXPECT_EQ(Count(log, "box:OnCollisionEnter2D:-"), 0);
    // A box resting on the floor would stay at y 0.5, while below -1 its centre is past the
    // floor's underside.
    EXPECT_LT(box.QueryTransform()->GetPosition().y, -1.0f);
}

TEST_F(ContactMessageTest, MessageLogIsTheSameInEveryRun)
{
    const Log first = RunScene();
    // Replaces the scene's objects by hand between the runs, so nothing from the first is left to
    // send messages in the second. The framework still calls TearDown once more at the end.
    Physics2DSceneTest::TearDown();
    Physics2DSceneTest::SetUp();
    const Log second = RunScene();
    // Guards the comparison below, which two empty logs would also pass.
    EXPECT_GT(first.size(), 20u);
    EXPECT_EQ(first, second);
    EXPECT_GE(Count(first, "zone:OnTriggerEnter2D:box0"), 1);
    EXPECT_GE(Count(first, "box4:OnCollisionEnter2D:-"), 1);
}

TEST_F(ContactMessageTest, AChangeInACallbackStopsTheContactsLaterDeliveriesOnlyWhenSet)
{
    for (const bool stops : {true, false})
    {
        Physics2DSettingsValues settings;
        settings.m_ChangeStopsCallbacks = stops;
        SetPhysics2DSettings(&settings);
        GameObject& floor = Floor();
        GameObject& box = Box("box", 0, 0.5f);
        // Whoever hears of the contact first disables the other's collider.
        Probe2DHandler() = [&](const std::string& entry) {
            if (entry.find("OnCollisionEnter2D") == std::string::npos)
                return;
            // An entry starts with its receiver's name, and rfind from position 0 tests for just
            // that prefix. If the box is hearing the message, the floor is the other side.
            GameObject& other = entry.rfind("box:", 0) == 0 ? floor : box;
            static_cast<Collider2D*>(other.QueryComponent(Collider2D::kClassID))->SetEnabled(false);
        };
        const Log log = StepAndTake(5);
        const int enters = Count(log, "box:OnCollisionEnter2D:-") + Count(log, "floor:OnCollisionEnter2D:-");
        // With the setting on, the first receiver's change cancels the delivery to the second,
        // leaving one enter. With it off, both sides still hear of the contact.
        EXPECT_EQ(enters, stops ? 1 : 2) << (stops ? "on" : "off");
        // The handler refers to this round's floor, box and settings scope, so it goes before they
        // are destroyed. Both objects must go too, since the next round builds its own in the same
        // world.
        Probe2DHandler() = nullptr;
        Destroy(box);
        Destroy(floor);
    }
}
