/*
 * Steps small scenes at 50 Hz and checks the outcome: repeatable motion, breaking joints, contact
 * and trigger reports, group filtering and the character controller. Helpers build a scene, run it
 * and reduce the run to one value, such as a hash, a step number or a text log, which the tests
 * then compare. Reports are read after each Simulate call, before the next step. Each run makes
 * its own scene and releases it at the end, so runs can be compared without sharing simulation
 * state.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
// Position goes in the shape's local pose and the kind stays at its default. Returns null if the
// scene refuses the actor.
KitShape* AddStaticBox(KitScene& scene, const Vector3f& at, const Vector3f& half, uint32_t flags = 0, void* user = nullptr)
{
    KitShapeDesc d;
    d.halfExtents = half;
    d.localPose.position = at;
    d.flags = flags;
    d.userData = user;
    KitActor* a = scene.CreateStaticActor(d);
    return a != nullptr ? a->GetShape(0) : nullptr;
}

// The shape must be attached before the mass is worked out from it. If that fails, the body still
// gets the wanted mass, with its centre at the origin and an inertia of 1 on each axis, so it can
// be simulated.
KitActor* AddBox(KitScene& scene, const Vector3f& at, const Vector3f& half, float mass, uint32_t shapeFlags = 0)
{
    KitPose pose;
    pose.position = at;
    KitActor* a = scene.CreateDynamicActor(pose, KitBodyDesc(), nullptr);
    KitShapeDesc d;
    d.halfExtents = half;
    d.flags = shapeFlags;
    a->CreateShape(d);
    if (!a->UpdateMassFromShapes(mass))
        a->SetMassSpace(mass, Vector3f(), Vector3f(1, 1, 1));
    return a;
}

// Mixes the float's four bytes into an FNV-1a hash, lowest byte first. It works on the bits, so a
// difference in the last digit changes the result and 0.0 and -0.0 count as different.
uint32_t HashBits(uint32_t h, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i)
    {
        h ^= (bits >> (8 * i)) & 0xFFu;
        h *= 16777619u;
    }
    return h;
}

// A stack of boxes and a hinged plank, stepped 250 times at 50 Hz.
uint32_t RunStackAndHinge()
{
    KitScene* scene = KitScene::Create(KitSceneDesc());
    AddStaticBox(*scene, Vector3f(0, -0.5f, 0), Vector3f(20, 0.5f, 20));
    std::vector<KitActor*> bodies;
    // The boxes start 0.01 apart and shifted sideways by 0, 0.05 or 0.1 in turn, so the stack has
    // to settle through many contacts instead of resting in perfect alignment.
    for (int i = 0; i < 8; ++i)
        bodies.push_back(AddBox(*scene, Vector3f(0.05f * float(i % 3), 0.5f + 1.01f * float(i), 0), Vector3f(0.5f, 0.5f, 0.5f), 1.0f));
    KitActor* plank = AddBox(*scene, Vector3f(4, 3, 0), Vector3f(1, 0.1f, 0.3f), 2.0f);
    bodies.push_back(plank);
    KitJointDesc hinge;
    hinge.kind = kKitJointRevolute;
    hinge.actors[0] = plank;
    hinge.localAnchor[0] = Vector3f(-1, 0, 0);
    // The second actor is left unset, so this anchor is in world space. It matches the first one:
    // the plank's centre (4,3,0) plus (-1,0,0) is (3,3,0), and the joint starts without any error
    // to correct.
    hinge.localAnchor[1] = Vector3f(3, 3, 0);
    hinge.localAxis[0] = hinge.localAxis[1] = Vector3f(0, 0, 1);
    hinge.localNormal[0] = hinge.localNormal[1] = Vector3f(0, 1, 0);
    EXPECT_NE(scene->CreateJoint(hinge), nullptr);
    for (int step = 0; step < 250; ++step)
        scene->Simulate(0.02f);
    // The FNV starting value. The bodies are hashed in the order they were created, with position
    // and rotation, so the order must stay the same between runs.
    uint32_t h = 2166136261u;
    for (KitActor* b : bodies)
    {
        const KitPose p = b->GetGlobalPose();
        for (float v : {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w})
            h = HashBits(h, v);
    }
    // The plank swung down and hangs under its hinge.
    EXPECT_LT(plank->GetGlobalPose().position.y, 2.5f);
    EXPECT_NEAR(bodies[0]->GetGlobalPose().position.y, 0.5f, 0.05f);
    KitScene::Release(scene);
    return h;
}

// Runs are compared with each other and not with a stored hash, so the test asks for repeatability
// without fixing one exact result.
TEST(PhysicsKitSimulation, StackAndHingeAreDeterministicAcrossFreshScenes)
{
    const uint32_t first = RunStackAndHinge();
    EXPECT_EQ(RunStackAndHinge(), first);
    EXPECT_EQ(RunStackAndHinge(), first);
}

// A body hanging from the world by a fixed joint: the joint holds m·g.
int StepsUntilBreak(float breakForce)
{
    KitScene* scene = KitScene::Create(KitSceneDesc());
    KitActor* body = AddBox(*scene, Vector3f(0, 5, 0), Vector3f(0.5f, 0.5f, 0.5f), 10.0f);
    KitJointDesc fixed;
    fixed.kind = kKitJointSixDof;
    // Locking every motion turns the six-degree joint into a fixed one.
    for (int& m : fixed.motions)
        m = kKitMotionLocked;
    fixed.actors[0] = body;
    // With no second actor this is a world position, equal to where the body starts, so the joint
    // carries the weight alone and has no offset to pull in.
    fixed.localAnchor[1] = Vector3f(0, 5, 0);
    fixed.maxForce = breakForce;
    static int userData;
    fixed.userData = &userData;
    KitJoint* joint = scene->CreateJoint(fixed);
    EXPECT_NE(joint, nullptr);
    // Stays -1 if the joint holds for all 50 steps; otherwise it becomes the index of the step
    // that broke it and ends the loop.
    int broke = -1;
    for (int step = 0; step < 50 && broke < 0; ++step)
    {
        scene->Simulate(0.02f);
        for (const KitBrokenJointReport& r : scene->GetBrokenJointReports())
        {
            EXPECT_EQ(r.userData, &userData);
            EXPECT_GT(r.impulse, 0.0f);
            broke = step;
        }
    }
    if (broke < 0)
    {
        // In one second of free fall the body would drop about 4.9 units, so staying within 0.01
        // shows that the joint really carried it.
        EXPECT_NEAR(body->GetGlobalPose().position.y, 5.0f, 0.01f);
    }
    KitScene::Release(scene);
    return broke;
}

TEST(PhysicsKitSimulation, JointsBreakAboveTheirForce)
{
    // The load is 98.1. A limit of 78.48 must give way and one of 147.15 must hold, as must the
    // largest float.
    const float weight = 10.0f * 9.81f;
    EXPECT_GE(StepsUntilBreak(weight * 0.8f), 0);
    EXPECT_EQ(StepsUntilBreak(weight * 1.5f), -1);
    EXPECT_EQ(StepsUntilBreak(std::numeric_limits<float>::max()), -1);
}

std::string ReportLog()
{
    KitScene* scene = KitScene::Create(KitSceneDesc());
    // Sets both orders of each pair of groups 0 to 2 and leaves the pair 0-0 silent. The ground
    // and the ball are put in group 1 below, so their contact is reported.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            scene->SetActorGroupPairFlags(i, j, i == 0 && j == 0 ? 0 : (kKitContactStart | kKitContactEnd | kKitContactTouch));
    static int groundTag, triggerTag;
    KitShape* ground = AddStaticBox(*scene, Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5), 0, &groundTag);
    KitShape* trigger = AddStaticBox(*scene, Vector3f(0, 3, 0), Vector3f(1, 0.5f, 1), kKitTriggerFlags, &triggerTag);
    ground->GetActor().SetContactReportGroup(1);
    KitActor* ball = AddBox(*scene, Vector3f(0, 6, 0), Vector3f(0.25f, 0.25f, 0.25f), 1.0f);
    ball->SetContactReportGroup(1);
    std::string log;
    for (int step = 0; step < 150; ++step)
    {
        // After two seconds the ball is at rest on the ground. A speed of 8 lifts it by about 64 /
        // (2 * 9.81) = 3.3, enough to reach the trigger, whose lower face is at y = 2.5.
        if (step == 100)
            ball->SetLinearVelocity(Vector3f(0, 8, 0));
        scene->Simulate(0.02f);
        for (const KitTriggerReport& t : scene->GetTriggerReports())
            log += "T" + std::to_string(t.status) + "@" + std::to_string(step) + (t.triggerShape == trigger ? "" : "?") + " ";
        for (const KitContactReport& c : scene->GetContactReports())
        {
            if (c.events & kKitContactStart)
                log += "E@" + std::to_string(step) + " ";
            if (c.events & kKitContactEnd)
                log += "X@" + std::to_string(step) + " ";
            // Lasting contacts are logged on every 50th step only, which keeps the log short. The
            // ball is still falling at step 50, so step 100 is the one that counts.
            if ((c.events & kKitContactTouch) && !(c.events & kKitContactStart) && (step % 50 == 0))
                log += "S@" + std::to_string(step) + " ";
            EXPECT_EQ(c.actor0, &ground->GetActor());
            if (c.events & kKitContactTouch)
            {
                EXPECT_FALSE(c.points.empty());
            }
        }
    }
    KitScene::Release(scene);
    return log;
}

TEST(PhysicsKitSimulation, ReportsEnterStayExitAndTriggersInAFixedOrder)
{
    const std::string log = ReportLog();
    // Falls through the trigger (enter, stays, leaves), lands (enter, stay),
    // is thrown up (exit) and into the trigger again.
    EXPECT_NE(log.find("T1@"), std::string::npos) << log;
    EXPECT_NE(log.find("T4@"), std::string::npos) << log;
    EXPECT_NE(log.find("T2@"), std::string::npos) << log;
    // find gives the first match, so this compares the first entry with the first exit. The later
    // throw adds more entries but does not disturb the check.
    EXPECT_LT(log.find("T1@"), log.find("T2@")) << log;
    EXPECT_NE(log.find("E@"), std::string::npos) << log;
    EXPECT_NE(log.find("S@100"), std::string::npos) << log;
    EXPECT_NE(log.find("X@"), std::string::npos) << log;
    EXPECT_EQ(log.find("?"), std::string::npos) << log;
    // The log carries step numbers, so a second run must produce the same events at the same steps
    // and in the same order.
    EXPECT_EQ(ReportLog(), log);
}

// The box rests on the floor from the start, yet no pair flags are set in this scene, so contact
// alone must not produce a report.
TEST(PhysicsKitSimulation, ContactReportsFollowTheGroupPairFlags)
{
    KitScene* scene = KitScene::Create(KitSceneDesc());
    AddStaticBox(*scene, Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    AddBox(*scene, Vector3f(0, 0.5f, 0), Vector3f(0.5f, 0.5f, 0.5f), 1.0f);
    size_t reports = 0;
    for (int step = 0; step < 20; ++step)
    {
        scene->Simulate(0.02f);
        reports += scene->GetContactReports().size();
    }
    EXPECT_EQ(reports, 0u);
    KitScene::Release(scene);
}

TEST(PhysicsKitSimulation, GroupCollisionFlagsLetLayersPass)
{
    KitScene* scene = KitScene::Create(KitSceneDesc());
    KitShapeDesc floor;
    floor.halfExtents = Vector3f(5, 0.5f, 5);
    floor.localPose.position = Vector3f(0, -0.5f, 0);
    floor.group = 8;
    scene->CreateStaticActor(floor);
    KitActor* box = AddBox(*scene, Vector3f(0, 1, 0), Vector3f(0.5f, 0.5f, 0.5f), 1.0f);
    // The box is in the default group 0 and the floor in group 8. With this pair switched off the
    // box falls through; had it landed, its centre would stay near y = 0.5.
    scene->SetGroupCollisionFlag(0, 8, false);
    for (int step = 0; step < 50; ++step)
        scene->Simulate(0.02f);
    EXPECT_LT(box->GetGlobalPose().position.y, -1.0f);
    KitScene::Release(scene);
}

// A floor with one block from x = 2 to 4 whose top is at the given height, and a controller that
// walks towards it. The controller belongs to the scene and goes with it.
struct ControllerScene
{
    KitScene* scene = KitScene::Create(KitSceneDesc());
    KitController* controller = nullptr;

    explicit ControllerScene(float stepHeight)
    {
        AddStaticBox(*scene, Vector3f(0, -0.5f, 0), Vector3f(20, 0.5f, 20));
        AddStaticBox(*scene, Vector3f(3, stepHeight * 0.5f, 0), Vector3f(1, stepHeight * 0.5f, 2));
        KitControllerDesc d;
        d.radius = 0.3f;
        d.height = 1.4f;
        d.skinWidth = 0.08f;
        d.stepOffset = 0.3f;
        d.slopeLimit = 0.7071f;
        // The centre starts at skin 0.08 + radius 0.3 + half height 0.7 = 1.08, so the capsule
        // hovers one skin width above the floor.
        d.position = Vector3f(0, 0.08f + 0.3f + 0.7f, 0);
        controller = scene->CreateController(d);
    }
    ~ControllerScene() { KitScene::Release(scene); }

    float WalkForward()
    {
        // Sixty moves of 0.05 cover 3 units if nothing blocks the way, which ends on top of the
        // block. The downward part keeps the controller on the ground.
        for (int i = 0; i < 60; ++i)
            controller->Move(Vector3f(0.05f, -0.2f, 0), ~0u, 0.0f, 1.0f);
        return controller->GetPosition().x;
    }
};

TEST(PhysicsKitController, ClimbsTheStepOffsetButNoHigher)
{
    ControllerScene low(0.3f);
    ASSERT_NE(low.controller, nullptr);
    EXPECT_GT(low.WalkForward(), 2.5f);
    EXPECT_NEAR(low.controller->GetPosition().y, 0.3f + 0.08f + 1.0f, 0.02f);

    // Just 0.01 above the step offset of 0.3, the block must act as a wall: the controller stops
    // before x = 2 and stays at floor height.
    ControllerScene high(0.31f);
    EXPECT_LT(high.WalkForward(), 2.0f);
    EXPECT_NEAR(high.controller->GetPosition().y, 0.08f + 1.0f, 0.02f);
}

TEST(PhysicsKitController, ReportsGroundAndWalls)
{
    ControllerScene s(1.0f);
    const uint32_t falling = s.controller->Move(Vector3f(0, -0.5f, 0), ~0u, 0.0f, 1.0f);
    EXPECT_EQ(falling, uint32_t(kKitCollisionDown));
    uint32_t flags = 0;
    // The flags are gathered over all moves because the block is some 17 moves away, so the first
    // ones cannot report a side.
    for (int i = 0; i < 60; ++i)
        flags |= s.controller->Move(Vector3f(0.1f, -0.1f, 0), ~0u, 0.0f, 1.0f);
    EXPECT_NE(flags & kKitCollisionSides, 0u);
    // A NaN displacement must report no collision at all.
    EXPECT_EQ(s.controller->Move(Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0), ~0u, 0, 1), 0u);
}
} // namespace
