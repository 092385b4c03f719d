/*
 * Checks the rules Body2D lays over the library's body: mass and inertia, value limits, forces,
 * kinematic mode, creation state, teleports and one-step turns. Most tests fill in a Body2D
 * directly, create its body in a fresh world and read the result from the library, stepping the
 * manager where time matters. No game object or component takes part.
 */
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Body2D.h"
#include "Tools/TestMain/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Gives each test its own world. A test's local Body2D objects are destroyed before TearDown runs,
// while the world still exists.
class Body2DTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializePhysics2D(); }
    void TearDown() override { CleanupPhysics2D(); }
};

TEST_F(Body2DTest, MassRuleScalesCentreInertiaByTheBodyMass)
{
    Body2D rb;
    rb.m_Mass = 2.0f;
    rb.CreateBody();
    // The box is 1 x 1 with its centre one unit along x, so the centre of mass lies away from the
    // body's origin.
    ASSERT_NE(CreateBoxFixture(*rb.GetBody(), b2Vec2(1, 1), b2Vec2(1, 0), 0.0f, Fixture2DSetup()), nullptr);
    rb.ApplyMass();
    const b2Body& body = *rb.GetBody();
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0f);
    EXPECT_NEAR(body.GetLocalCenter().x, 1.0f, 1e-5f);
    // The library reports inertia about the body's origin, so m·|c|² is taken off to get the part
    // about the centre: (1 + 1) / 12 for unit mass, times 2, is 0.33333. With 2 · 1² added back it
    // is 2.33333.
    EXPECT_NEAR(body.GetInertia() - body.GetMass() * body.GetLocalCenter().LengthSquared(), 0.33333f, 1e-4f);
    EXPECT_NEAR(body.GetInertia(), 2.33333f, 1e-4f);

    // The library resets mass data on a type change; the rule must survive it.
    rb.SetIsKinematic(true);
    // Back to dynamic without calling ApplyMass, so the values below must come from the type
    // change itself.
    rb.SetIsKinematic(false);
    EXPECT_FLOAT_EQ(rb.GetBody()->GetMass(), 2.0f);
    EXPECT_NEAR(rb.GetBody()->GetInertia(), 2.33333f, 1e-4f);

    rb.SetFixedAngle(true);
    EXPECT_FLOAT_EQ(rb.GetBody()->GetMass(), 2.0f);
    // No rotational inertia about the centre: only the m·|c|² term is left.
    EXPECT_FLOAT_EQ(rb.GetBody()->GetInertia(), 2.0f);
}

TEST_F(Body2DTest, TriggerOnlyAndShapelessBodiesGetTheirMassAndInertiaOne)
{
    Body2D trigger;
    trigger.m_Mass = 3.0f;
    trigger.CreateBody();
    // A sensor adds no mass. Though it is centred at x = 2, the centre of mass must stay at the
    // origin, and the inertia is 1 whatever the body's mass.
    Fixture2DSetup sensor;
    sensor.isSensor = true;
    ASSERT_NE(CreateBoxFixture(*trigger.GetBody(), b2Vec2(4, 4), b2Vec2(2, 0), 0.0f, sensor), nullptr);
    trigger.ApplyMass();
    EXPECT_FLOAT_EQ(trigger.GetBody()->GetMass(), 3.0f);
    EXPECT_FLOAT_EQ(trigger.GetBody()->GetInertia(), 1.0f);
    EXPECT_FLOAT_EQ(trigger.GetBody()->GetLocalCenter().x, 0.0f);

    // No ApplyMass here: creating the body must be enough to give it the rule's values.
    Body2D bare;
    bare.m_Mass = 5.0f;
    bare.CreateBody();
    EXPECT_FLOAT_EQ(bare.GetBody()->GetMass(), 5.0f);
    EXPECT_FLOAT_EQ(bare.GetBody()->GetInertia(), 1.0f);
}

// The library itself asks the world's mass rule whenever it resets a body's
// mass data, so a fixture made or destroyed through it leaves the body with
// the rule's mass, not one from the fixtures' density.
TEST_F(Body2DTest, EveryMassResetOfTheLibraryFollowsTheRule)
{
    Body2D rb;
    rb.m_Mass = 2.0f;
    rb.CreateBody();
    b2Body& body = *rb.GetBody();
    // ApplyMass is not called anywhere in this test; each change goes straight through the
    // library.
    b2Fixture* box = CreateBoxFixture(body, b2Vec2(3, 1), b2Vec2(1, 0), 0.0f, Fixture2DSetup());
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0f);
    EXPECT_NEAR(body.GetLocalCenter().x, 1.0f, 1e-5f);
    // Centre inertia of a 3 x 1 box, (9 + 1) / 12, for mass 2 instead of 3.
    EXPECT_NEAR(body.GetInertia() - 2.0f * body.GetLocalCenter().LengthSquared(), 10.0f / 12.0f * 2.0f, 1e-4f);

    // Centred at x = -4, the circle would drag the centre of mass to the left if sensors were
    // counted.
    Fixture2DSetup sensor;
    sensor.isSensor = true;
    ASSERT_NE(CreateCircleFixture(body, 5.0f, b2Vec2(-4, 0), sensor), nullptr);
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0f);
    EXPECT_NEAR(body.GetLocalCenter().x, 1.0f, 1e-5f);

    // With only the sensor left, the body is treated like one without shapes: inertia 1 and the
    // centre back at the origin.
    body.DestroyFixture(box);
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(body.GetInertia(), 1.0f);
    EXPECT_FLOAT_EQ(body.GetLocalCenter().x, 0.0f);

    // A kinematic body has mass 0 in the library; the configured mass must return with the dynamic
    // type.
    body.SetType(b2_kinematicBody);
    EXPECT_FLOAT_EQ(body.GetMass(), 0.0f);
    body.SetType(b2_dynamicBody);
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0f);
}

// Needs no world, because CheckConsistency works on the fields and no body is created.
TEST(Body2DConsistency, ClampsAndReplacesNonFiniteValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float mass, linearDrag, angularDrag, gravity;
        float wantMass, wantLinear, wantAngular, wantGravity;
    };
    // Finite values are clamped to the nearest limit, while non-finite ones are replaced by the
    // default: a mass of 2e6 becomes 1e6, but an infinite mass becomes 1. Gravity scale may be
    // negative, down to -1e6; drags stop at 0.
    const Case cases[] = {
        {0.0f, -5.0f, -1.0f, 2.0f, 0.0001f, 0.0f, 0.0f, 2.0f},
        {-3.0f, 2e6f, 2e6f, -2e6f, 0.0001f, 1e6f, 1e6f, -1e6f},
        {2e6f, 1.0f, 1.0f, 2e6f, 1e6f, 1.0f, 1.0f, 1e6f},
        {nan, nan, nan, nan, 1.0f, 0.0f, 0.05f, 1.0f},
        {inf, inf, -inf, inf, 1.0f, 0.0f, 0.05f, 1.0f},
    };
    for (const Case& c : cases)
    {
        Body2D rb;
        rb.m_Mass = c.mass;
        rb.m_LinearDrag = c.linearDrag;
        rb.m_AngularDrag = c.angularDrag;
        rb.m_GravityScale = c.gravity;
        // Modes outside their range go to a fixed fallback rather than the nearest valid value:
        // sleeping mode 9 becomes 1, although 2 is valid.
        rb.m_Interpolate = 3;
        rb.m_SleepingMode = 9;
        rb.m_CollisionDetection = 2;
        rb.CheckConsistency();
        EXPECT_FLOAT_EQ(rb.m_Mass, c.wantMass) << c.mass;
        EXPECT_FLOAT_EQ(rb.m_LinearDrag, c.wantLinear) << c.linearDrag;
        EXPECT_FLOAT_EQ(rb.m_AngularDrag, c.wantAngular) << c.angularDrag;
        EXPECT_FLOAT_EQ(rb.m_GravityScale, c.wantGravity) << c.gravity;
        EXPECT_EQ(rb.m_Interpolate, 0);
        EXPECT_EQ(rb.m_SleepingMode, 1);
        EXPECT_EQ(rb.m_CollisionDetection, 0);
    }
}

// Covers both ways in, the field read at creation and the setter on a live body. Non-finite masses
// become 1, and a negative one is raised to the minimum.
TEST_F(Body2DTest, NonFiniteMassNeverReachesTheBody)
{
    Body2D rb;
    rb.m_Mass = std::numeric_limits<float>::quiet_NaN();
    rb.CreateBody();
    EXPECT_FLOAT_EQ(rb.GetBody()->GetMass(), 1.0f);
    rb.SetMass(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(rb.GetBody()->GetMass(), 1.0f);
    rb.SetMass(-4.0f);
    EXPECT_FLOAT_EQ(rb.GetBody()->GetMass(), 0.0001f);
}

TEST_F(Body2DTest, ForceWaitsForTheStepWhileImpulseActsAtOnce)
{
    // Without gravity, the velocity below comes from the force and impulse alone.
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    Body2D rb;
    rb.m_Mass = 2.0f;
    rb.CreateBody();
    // The library drops forces on a sleeping body, so AddForce has to wake it first.
    rb.GetBody()->SetAwake(false);
    rb.AddForce(b2Vec2(4, 0), kForceMode2DForce);
    EXPECT_TRUE(rb.GetBody()->IsAwake());
    EXPECT_FLOAT_EQ(rb.GetVelocity().x, 0.0f);
    GetPhysics2DManager()->FixedUpdateWith(0.02f);
    // Force over mass times the step: 4 / 2 · 0.02 = 0.04.
    EXPECT_NEAR(rb.GetVelocity().x, 4.0f / 2.0f * 0.02f, 1e-5f);

    rb.AddForce(b2Vec2(0, 4), kForceMode2DImpulse);
    // The impulse changes velocity at once by 4 / 2 = 2, without a step. It acts at the centre of
    // mass, so no spin appears.
    EXPECT_FLOAT_EQ(rb.GetVelocity().y, 2.0f);
    EXPECT_FLOAT_EQ(rb.GetBody()->GetAngularVelocity(), 0.0f);
}

TEST_F(Body2DTest, KinematicBodiesStopIgnoreForcesAndMoveAtTheirVelocity)
{
    Body2D rb;
    rb.CreateBody();
    // Both velocities are set first, so that the zeros after the switch show that becoming
    // kinematic clears them.
    rb.SetVelocity(b2Vec2(3, 1));
    rb.GetBody()->SetAngularVelocity(2.0f);
    rb.SetIsKinematic(true);
    EXPECT_EQ(rb.GetBody()->GetType(), b2_kinematicBody);
    EXPECT_FLOAT_EQ(rb.GetVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(rb.GetBody()->GetAngularVelocity(), 0.0f);

    rb.AddForce(b2Vec2(100, 0), kForceMode2DImpulse);
    EXPECT_FLOAT_EQ(rb.GetVelocity().x, 0.0f);
    rb.SetVelocity(b2Vec2(1, 0));
    // Ten steps of 0.02 seconds at speed 1 cover 0.2 units.
    for (int i = 0; i < 10; ++i)
        GetPhysics2DManager()->FixedUpdateWith(0.02f);
    EXPECT_NEAR(rb.GetBody()->GetPosition().x, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(rb.GetBody()->GetPosition().y, 0.0f); // no gravity on it

    rb.SetIsKinematic(false);
    EXPECT_EQ(rb.GetBody()->GetType(), b2_dynamicBody);
    // Going back to dynamic keeps the velocity; only the switch to kinematic clears it.
    EXPECT_FLOAT_EQ(rb.GetVelocity().x, 1.0f);
}

TEST_F(Body2DTest, CreationFollowsTransformAndSleepingMode)
{
    Body2D rb;
    rb.m_TransformPose.position = Vector3f(2, 3, 0);
    // A quaternion holds the half angle, so the sine and cosine of 0.7853982 describe a turn of
    // 1.5707964 radians.
    rb.m_TransformPose.rotation = Quaternionf(0, 0, std::sin(0.7853982f), std::cos(0.7853982f));
    rb.m_SleepingMode = 2;
    rb.m_CollisionDetection = 1;
    rb.CreateBody();
    EXPECT_FLOAT_EQ(rb.GetBody()->GetPosition().x, 2.0f);
    EXPECT_NEAR(rb.GetBody()->GetAngle(), 1.5707964f, 1e-5f);
    EXPECT_FALSE(rb.GetBody()->IsAwake());
    EXPECT_TRUE(rb.GetBody()->IsBullet());
    // GetRigidbody2DOfBody depends on this link from the body to its Body2D.
    EXPECT_EQ(GetBodyUserData(*rb.GetBody()), reinterpret_cast<uintptr_t>(&rb));
    // Mode 2 starts the body asleep; mode 0 both wakes it and forbids sleep from then on.
    rb.SetSleepingMode(0);
    EXPECT_TRUE(rb.GetBody()->IsAwake());
    EXPECT_FALSE(rb.GetBody()->IsSleepingAllowed());
}

TEST_F(Body2DTest, TransformMovesTeleportExceptTinyMovesUnderInterpolation)
{
    Body2D rb;
    rb.m_Interpolate = 1;
    rb.CreateBody();
    rb.GetBody()->SetAwake(false);
    // A move of 5 units is far above the tiny-move limit, so the body jumps there and wakes even
    // with interpolation on.
    rb.m_TransformPose.position = Vector3f(5, 0, 0);
    rb.OnTransformChanged(1);
    EXPECT_FLOAT_EQ(rb.GetBody()->GetPosition().x, 5.0f);
    EXPECT_TRUE(rb.GetBody()->IsAwake());

    // The previous pose is recorded at x = 5, then the body is put at 5.5 as if a step had moved
    // it. The transform reports 5.00005, only 0.00005 from the recorded pose; following it would
    // throw the step's movement away.
    rb.RecordPreviousPose();
    rb.GetBody()->SetTransform(b2Vec2(5.5f, 0), 0.0f);
    rb.m_TransformPose.position = Vector3f(5.00005f, 0, 0);
    rb.OnTransformChanged(1);
    EXPECT_FLOAT_EQ(rb.GetBody()->GetPosition().x, 5.5f);
    // A teleport would have ended the interpolation; the ignored move leaves the recorded pose
    // usable.
    EXPECT_TRUE(rb.m_PreviousPoseValid);
}

TEST_F(Body2DTest, MoveRotationTurnsForOneStepThenRestoresSpin)
{
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    Body2D rb;
    rb.CreateBody();
    rb.GetBody()->SetAngularVelocity(0.5f);
    // Turning 0.2 radians in one step of 0.02 seconds takes 10 radians per second, far above the
    // body's own spin of 0.5.
    rb.MoveRotation(0.2f, 0.02f);
    // Until the step has run, the getter reports the body's own spin, not the temporary one: 0.5
    // radians, about 28.65 degrees, per second.
    EXPECT_NEAR(rb.GetAngularVelocityDegrees(), 0.5f * 57.29578f, 1e-3f);
    GetPhysics2DManager()->FixedUpdateWith(0.02f);
    EXPECT_NEAR(rb.GetBody()->GetAngle(), 0.2f, 1e-4f);
    // After the step both spin and angular damping must be back at their own values, or the body
    // would keep turning at the temporary speed.
    EXPECT_NEAR(rb.GetBody()->GetAngularVelocity(), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(rb.GetBody()->GetAngularDamping(), 0.05f);
}
}
