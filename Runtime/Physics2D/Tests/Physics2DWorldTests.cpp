/*
 * Runs whole physics steps against a live world and checks the poses that come out: determinism,
 * speed limits, world recreation, write-back to the transform pose and smoothing between steps.
 * The fixture builds the module anew for each case, AddBody and AddBox fill the world, and
 * FixedUpdateWith(0.02f) stands in for the player loop, so a step has a fixed length and the
 * expected numbers can be worked out by hand. Bodies are released before the world they were
 * created in is cleaned up or recreated.
 */
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Body2D.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Tools/TestMain/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
class Physics2DWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Results are compared across worlds, so no case may inherit one.
        CleanupPhysics2D();
        InitializePhysics2D();
    }
    void TearDown() override
    {
        // Bodies go first, while the world that holds their Box2D bodies still exists.
        bodies.clear();
        CleanupPhysics2D();
    }

    // The pose and depth are set before CreateBody, so the Box2D body starts at that place. The
    // returned reference stays valid when more bodies are added, because the vector holds pointers
    // and growing it does not move the Body2D objects. A body made here has no fixture until
    // AddBox gives it one.
    Body2D& AddBody(float x, float y, int depth = 0)
    {
        bodies.push_back(std::make_unique<Body2D>());
        Body2D& rb = *bodies.back();
        rb.m_TransformPose.position = Vector3f(x, y, 0.0f);
        rb.m_Depth = depth;
        rb.CreateBody();
        return rb;
    }

    void AddBox(Body2D& rb, float size)
    {
        // A failed ASSERT leaves this helper but not the calling test, and it needs a function
        // returning void. Adding a fixture with density makes Box2D recompute the mass, so
        // ApplyMass comes after it.
        ASSERT_NE(CreateBoxFixture(*rb.GetBody(), b2Vec2(size, size), b2Vec2(0, 0), 0.0f, Fixture2DSetup()), nullptr);
        rb.ApplyMass();
    }

    // Returns a value that changes if any final position or angle differs in even one bit. The
    // callers need an empty scene beforehand, since leftover bodies would be hashed too and would
    // disturb the pile.
    uint64_t DropBoxesAndHash()
    {
        // The ground box is 1 high and centred at y -0.5, so its top face lies at y 0.
        CreateBoxFixture(*GetPhysics2DGroundBody(), b2Vec2(20.0f, 1.0f), b2Vec2(0.0f, -0.5f), 0.0f, Fixture2DSetup());
        // Ten columns, x from -2.5 to 2.45, by five rows, y from 1.0 to 3.4. The boxes are 0.5
        // wide, so they start 0.05 apart sideways and 0.1 apart upwards, without overlap. Creation
        // order is fixed because it can affect the order in which contacts are solved.
        for (int i = 0; i < 50; ++i)
            AddBox(AddBody(-2.5f + static_cast<float>(i % 10) * 0.55f, 1.0f + static_cast<float>(i / 10) * 0.6f), 0.5f);
        // 300 steps of 0.02 are six seconds, time enough to fall and pile up.
        for (int step = 0; step < 300; ++step)
            GetPhysics2DManager()->FixedUpdateWith(0.02f);
        uint64_t hash = 14695981039346656037ull;
        auto mix = [&hash](float v) {
            // The raw bits are mixed instead of the value, so rounding cannot hide a difference;
            // even 0.0 and -0.0 count as different.
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof(bits));
            for (int b = 0; b < 4; ++b)
            {
                // Takes the lowest byte first. The multiplication after each xor makes the result
                // depend on the order of the bytes, so two bodies that swap places change the
                // hash.
                hash ^= (bits >> (8 * b)) & 0xFFu;
                hash *= 1099511628211ull;
            }
        };
        for (auto& rb : bodies)
        {
            const b2Body& body = *rb->GetBody();
            mix(body.GetPosition().x);
            mix(body.GetPosition().y);
            mix(body.GetAngle());
            // The boxes must have landed: a hash of bodies still falling
            // through nothing would prove little.
            EXPECT_GT(body.GetPosition().y, 0.0f);
            EXPECT_LT(body.GetPosition().y, 4.0f);
        }
        return hash;
    }

    // Brings the world back to the bare ground body, the state in which
    // RecreatePhysics2DWorldIfEmpty may replace it. DestroyFixture unlinks the head of the list,
    // so the loop asks for the new head each time instead of following a pointer into a freed
    // fixture.
    void ClearScene()
    {
        bodies.clear();
        b2Body* ground = GetPhysics2DGroundBody();
        while (ground->GetFixtureList() != nullptr)
            ground->DestroyFixture(ground->GetFixtureList());
    }

    std::vector<std::unique_ptr<Body2D>> bodies;
};

TEST_F(Physics2DWorldTest, InitialisationRegistersModuleAndHooksAndCleanupRemovesThem)
{
    EXPECT_NE(GetPhysics2DInterface(), nullptr);
    EXPECT_NE(GetPlayerLoopHooks()->entries[kHookPhysics2DFixedStep], nullptr);
    EXPECT_NE(GetPlayerLoopHooks()->entries[kHookPhysics2DAfterSteps], nullptr);
    ASSERT_NE(GetPhysics2DGroundBody(), nullptr);
    EXPECT_EQ(GetPhysics2DGroundBody()->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().y, -9.81f);
    CleanupPhysics2D();
    EXPECT_EQ(GetPhysics2DInterface(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks()->entries[kHookPhysics2DFixedStep], nullptr);
    EXPECT_EQ(GetPhysics2DWorld(), nullptr);
    // Starts the module again after the explicit cleanup, so TearDown finds the state it finds
    // after other cases and a second start in one process is exercised.
    InitializePhysics2D();
}

TEST_F(Physics2DWorldTest, DroppedBoxesGiveTheSameHashInFreshAndRecreatedWorlds)
{
    // The same scene is hashed three times: in the world from SetUp, after a full cleanup and
    // start, and after recreating an emptied world. Any state carried over from an earlier run
    // would show as a different hash.
    const uint64_t first = DropBoxesAndHash();
    bodies.clear();
    CleanupPhysics2D();
    InitializePhysics2D();
    EXPECT_EQ(DropBoxesAndHash(), first);

    ClearScene();
    const b2World* before = GetPhysics2DWorld();
    RecreatePhysics2DWorldIfEmpty();
    EXPECT_NE(GetPhysics2DWorld(), nullptr);
    // The one body left is the ground body.
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
    (void)before;
    EXPECT_EQ(DropBoxesAndHash(), first);
}

// The largest move and turn of a body in one step are the settings', not
// numbers built into the library: a fast body covers what its speed asks
// for up to that limit.
TEST_F(Physics2DWorldTest, LargestMoveAndTurnInOneStepFollowTheSettings)
{
    struct Case
    {
        float maxTranslationSpeed, maxRotationDegrees;
        float speed, spin;
        float wantMove, wantTurn;
    };
    // Wanted values are speed times 0.02, cut at the limit. Row one: 150 gives 3 units and 200
    // gives 4 radians, under 100 units and 360 degrees. Row two: 50 would give 1 unit but is cut
    // to 0.5, and 4 radians are cut to 90 degrees. Row three: 1 unit stays under 2, while -1
    // radian is cut to -45 degrees, keeping its sign.
    const Case cases[] = {
        // The defaults: 100 units and a full turn a step are far off.
        {100.0f, 360.0f, 150.0f, 200.0f, 3.0f, 4.0f},
        {0.5f, 90.0f, 50.0f, 200.0f, 0.5f, 1.5707963f},
        {2.0f, 45.0f, 50.0f, -50.0f, 1.0f, -0.7853982f},
    };
    for (const Case& c : cases)
    {
        Physics2DSettingsValues settings;
        settings.m_MaxTranslationSpeed = c.maxTranslationSpeed;
        settings.m_MaxRotationSpeed = c.maxRotationDegrees;
        settings.ApplySolverSettings();
        // Starts at the origin with no fixture, so the position after one step is the move itself
        // and nothing can collide.
        Body2D& rb = AddBody(0, 0);
        rb.SetGravityScale(0.0f);
        rb.SetVelocity(b2Vec2(c.speed, 0.0f));
        // Box2D divides the spin by 1 + step * damping, so any damping would leave the turn short
        // of the wanted value.
        rb.GetBody()->SetAngularDamping(0.0f);
        rb.GetBody()->SetAngularVelocity(c.spin);
        GetPhysics2DManager()->FixedUpdateWith(0.02f);
        EXPECT_NEAR(rb.GetBody()->GetPosition().x, c.wantMove, 1e-5f) << c.maxTranslationSpeed;
        EXPECT_NEAR(rb.GetBody()->GetAngle(), c.wantTurn, 1e-5f) << c.maxRotationDegrees;
        bodies.clear();
        settings.Reset();
    }
}

TEST_F(Physics2DWorldTest, WorldWithABodyOrGroundFixtureIsNotRecreated)
{
    Body2D& rb = AddBody(0, 0);
    b2Body* body = rb.GetBody();
    RecreatePhysics2DWorldIfEmpty();
    // Two bodies are the ground and rb; the unchanged pointer below shows that rb still has its
    // old Box2D body.
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 2);
    EXPECT_EQ(rb.GetBody(), body);
    bodies.clear();

    // With the bodies gone, one fixture on the ground body must be enough to keep the world.
    CreateCircleFixture(*GetPhysics2DGroundBody(), 1.0f, b2Vec2(0, 0), Fixture2DSetup());
    RecreatePhysics2DWorldIfEmpty();
    EXPECT_NE(GetPhysics2DGroundBody()->GetFixtureList(), nullptr);
}

TEST_F(Physics2DWorldTest, RecreatedWorldTakesTheSettingsGravity)
{
    Physics2DSettingsValues settings;
    settings.m_Gravity = b2Vec2(1.0f, -2.0f);
    // The call gets the address of a local, so it is set back to null before the local goes out of
    // scope. The expectations come after that and read the gravity held by the world itself.
    SetPhysics2DSettings(&settings);
    RecreatePhysics2DWorldIfEmpty();
    SetPhysics2DSettings(nullptr);
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().x, 1.0f);
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().y, -2.0f);
}

// Physics knows x, y and the Z angle; z and the tilt live in the transform pose alone and must
// survive the write-back. The quaternion is built from half the angle, hence 0.2617994 radians,
// which is 15 degrees, for a tilt of 30.
TEST_F(Physics2DWorldTest, WriteBackKeepsTiltAndZAndSkipsSleepingBodies)
{
    Body2D& rb = AddBody(0, 5);
    AddBox(rb, 1.0f);
    // 30 degrees about X, then the body angle 90 degrees about Z.
    const Quaternionf tilt(std::sin(0.2617994f), 0, 0, std::cos(0.2617994f));
    rb.m_TransformPose.position.z = 3.0f;
    rb.m_TransformPose.rotation = tilt;
    rb.GetBody()->SetTransform(rb.GetBody()->GetPosition(), 1.5707964f);
    GetPhysics2DManager()->FixedUpdateWith(0.02f);
    EXPECT_FLOAT_EQ(rb.m_TransformPose.position.z, 3.0f);
    EXPECT_NEAR(ZAngleOfRotation(rb.m_TransformPose.rotation), 1.5707964f, 1e-4f);
    // Removing the Z turn again must give back the tilt unchanged.
    const Quaternionf back = ReplaceZAngle(rb.m_TransformPose.rotation, 0.0f);
    EXPECT_TRUE(CompareApproximately(back, tilt, 1e-4f));
    EXPECT_LT(rb.m_TransformPose.position.y, 5.0f);

    // The body itself is still near x 0, so a write-back would overwrite the 7; finding 7
    // afterwards proves the sleeping body was passed over.
    rb.GetBody()->SetAwake(false);
    rb.m_TransformPose.position = Vector3f(7, 7, 7);
    GetPhysics2DManager()->FixedUpdateWith(0.02f);
    EXPECT_FLOAT_EQ(rb.m_TransformPose.position.x, 7.0f);
}

TEST_F(Physics2DWorldTest, NonFinitePoseAfterAStepIsReset)
{
    Body2D& rb = AddBody(0, 0);
    AddBox(rb, 1.0f);
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    rb.GetBody()->SetLinearVelocity(b2Vec2(NAN, 0.0f));
    GetPhysics2DManager()->FixedUpdateWith(0.02f);
    EXPECT_TRUE(std::isfinite(rb.m_TransformPose.position.x));
    // The body began at x 0 and must be back there. The velocity has to be cleared as well, or the
    // next step would make the pose non-finite again.
    EXPECT_FLOAT_EQ(rb.GetBody()->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(rb.GetVelocity().x, 0.0f);
}

// Mode 1 blends between the last two physics poses, mode 2 runs on from the last one with the
// current velocity, and a body left at the default mode is not touched. The bodies stand 10 apart
// so that they never meet.
TEST_F(Physics2DWorldTest, InterpolationAndExtrapolationBetweenSteps)
{
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    Body2D& lerp = AddBody(0, 0);
    lerp.m_Interpolate = 1;
    Body2D& extra = AddBody(0, 10);
    extra.m_Interpolate = 2;
    Body2D& none = AddBody(0, 20);
    AddBox(lerp, 1.0f);
    AddBox(extra, 1.0f);
    AddBox(none, 1.0f);
    for (Body2D* rb : {&lerp, &extra, &none})
    {
        rb->SetVelocity(b2Vec2(1.0f, 0.0f));
        rb->GetBody()->SetAngularDamping(0.0f);
    }
    extra.GetBody()->SetAngularVelocity(1.5707964f); // 90 degrees per second
    Physics2DManager& manager = *GetPhysics2DManager();
    manager.FixedUpdateWith(0.02f); // files the bodies into the interpolation list
    manager.FixedUpdateWith(0.02f);
    // It takes two steps for the previous and current poses to lie one step's movement apart,
    // about 0.02 at 1 unit per second.
    const float previous = lerp.m_PreviousPose.position.x;
    const float current = lerp.m_CurrentPose.position.x;
    ASSERT_GT(current, previous);

    none.m_TransformPose.position.x = 42.0f;
    // 0.005 into a step of 0.02 is a quarter of the way, hence the factor 0.25; the extrapolated
    // body moves on by 1 unit per second * 0.005.
    manager.InterpolateWith(0.005f, 0.02f);
    EXPECT_NEAR(lerp.m_TransformPose.position.x, previous + 0.25f * (current - previous), 1e-5f);
    EXPECT_NEAR(extra.m_TransformPose.position.x, extra.m_CurrentPose.position.x + 0.005f, 1e-5f);
    EXPECT_FLOAT_EQ(none.m_TransformPose.position.x, 42.0f);

    const float before = ZAngleOfRotation(extra.m_CurrentPose.rotation);
    manager.InterpolateWith(0.01f, 0.02f);
    // 90 degrees per second for 0.01 seconds is 0.9 degrees; 57.29578 turns radians into degrees.
    EXPECT_NEAR((ZAngleOfRotation(extra.m_TransformPose.rotation) - before) * 57.29578f, 0.9f, 1e-3f);
    // Smoothing never changes the physics pose itself.
    EXPECT_FLOAT_EQ(lerp.m_CurrentPose.position.x, current);

    // Turning the mode off takes effect at the next step, after which smoothing must leave the
    // pose at -1.
    lerp.m_Interpolate = 0;
    manager.FixedUpdateWith(0.02f);
    lerp.m_TransformPose.position.x = -1.0f;
    manager.InterpolateWith(0.005f, 0.02f);
    EXPECT_FLOAT_EQ(lerp.m_TransformPose.position.x, -1.0f);
}

TEST_F(Physics2DWorldTest, ChildDepthIsWrittenAfterParentDepth)
{
    // Filed in the wrong order on purpose: the depth lists put it right.
    Body2D& child = AddBody(0, 0, 1);
    Body2D& parent = AddBody(0, 0, 0);
    AddBox(child, 1.0f);
    AddBox(parent, 1.0f);
    std::vector<const Body2D*> order;
    // The write-back order is observable through the interpolation list,
    // which is rebuilt in write order.
    child.m_Interpolate = 1;
    parent.m_Interpolate = 1;
    GetPhysics2DManager()->UpdateRigidbodyDepth(child);
    GetPhysics2DManager()->FixedUpdateWith(0.02f);
    EXPECT_TRUE(parent.m_InterpolationNode.IsInList());
    // The parent comes directly before the child although the child was created first, so depth
    // decides the order and not creation.
    EXPECT_EQ(parent.m_InterpolationNode.GetNext(), &child.m_InterpolationNode);
}
}
