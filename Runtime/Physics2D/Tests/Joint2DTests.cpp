/*
 * Ties bodies to the ground or to each other with joint components, then checks either the motion
 * after some steps or the values the Box2D joint received. Joint fields are mostly written
 * directly and reach Box2D only through ReCreate, so the tests set the fields, call it, and then
 * use GetJoint. Hang puts the ground anchor at the origin, which makes a body's distance from the
 * origin the length of its joint. The last test checks clamping and spring conversion as plain
 * arithmetic, without a scene.
 */
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestScene.h"
#include "Tools/TestMain/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class Joint2DTest : public Physics2DSceneTest
{
protected:
    // A body hanging from the ground at the origin by the joint.
    template<class T>
    T& Hang(const char* className, float x, float y, Rigidbody2D** body = nullptr)
    {
        GameObject& go = Make(className, Vector3f(x, y, 0));
        Rigidbody2D& rb = Add<Rigidbody2D>(go, "Rigidbody2D");
        if (body != nullptr)
            *body = &rb;
        // The connected body is left unset, which joins the body to the ground.
        T& joint = Add<T>(go, className);
        // The anchor on the ground is the origin.
        joint.m_ConnectedAnchor = b2Vec2(0, 0);
        // Add has already made a joint from the default values, so the new anchor needs a rebuild.
        // A test that changes more fields afterwards has to call ReCreate again.
        joint.ReCreate(false);
        return joint;
    }

    // Equals the joint's length only for bodies made by Hang, whose ground anchor is the origin,
    // and while the body's own anchor is at its centre.
    static float DistanceFromOrigin(const Rigidbody2D& rb) { return rb.GetBody()->GetPosition().Length(); }
};
}

TEST_F(Joint2DTest, RopeStopsAtItsLengthAndAllowsCloser)
{
    Rigidbody2D* rb = nullptr;
    DistanceJoint2D& rope = Hang<DistanceJoint2D>("DistanceJoint2D", 0.0f, -1.0f, &rb);
    // Twice the starting distance, so the rope begins slack.
    rope.m_Distance = 2.0f;
    rope.m_MaxDistanceOnly = true;
    rope.ReCreate(false);
    ASSERT_NE(rope.GetJoint(), nullptr);
    // Starting 1 unit away it falls freely until the rope is taut.
    Step(5);
    EXPECT_GT(std::fabs(rb->GetVelocity().y), 0.5f);
    EXPECT_LT(DistanceFromOrigin(*rb), 2.0f);
    // The body started straight below the anchor, so it comes to rest there without swinging.
    Step(200);
    EXPECT_NEAR(DistanceFromOrigin(*rb), 2.0f, 0.02f);
    // Thrown up, it comes closer.
    rb->SetVelocity(b2Vec2(0, 8));
    Step(10);
    // A rod would have held it at 2 against the throw.
    EXPECT_LT(DistanceFromOrigin(*rb), 1.8f);
}

TEST_F(Joint2DTest, RigidDistanceHoldsItsLengthBothWays)
{
    Rigidbody2D* rb = nullptr;
    DistanceJoint2D& rod = Hang<DistanceJoint2D>("DistanceJoint2D", 0.0f, -1.0f, &rb);
    rod.m_Distance = 1.0f;
    rod.ReCreate(false);
    for (int i = 0; i < 100; ++i)
    {
        // The velocity is overwritten before every step, in a pattern that repeats after six: (3,
        // 4), (-1, 0), (3, 0), (-1, 4) and so on. The rod is thus both pushed and pulled.
        rb->SetVelocity(b2Vec2(i % 2 == 0 ? 3.0f : -1.0f, i % 3 == 0 ? 4.0f : 0.0f));
        Step();
        // Box2D's position solver accepts errors of about b2_linearSlop, so an exact length can't
        // be asked for.
        EXPECT_NEAR(DistanceFromOrigin(*rb), 1.0f, 2.0f * b2_linearSlop) << "step " << i;
    }
}

TEST_F(Joint2DTest, SpringOfOneHertzWithoutDampingSwingsOncePerSecond)
{
    Rigidbody2D* rb = nullptr;
    SpringJoint2D& spring = Hang<SpringJoint2D>("SpringJoint2D", 1.5f, 0.0f, &rb);
    // Without gravity the spring alone drives the motion, and it swings evenly about its rest
    // length.
    rb->GetBody2D().SetGravityScale(0.0f);
    // A mass other than 1 shows that the period follows the frequency alone: the stiffness has to
    // be scaled by the mass.
    rb->GetBody2D().SetMass(3.0f);
    spring.m_Distance = 1.0f;
    spring.m_Frequency = 1.0f;
    spring.m_DampingRatio = 0.0f;
    spring.ReCreate(false);
    // Upward crossings of the rest length, timed between steps.
    const float dt = 0.002f;
    std::vector<float> crossings;
    float previous = DistanceFromOrigin(*rb) - 1.0f;
    // 2000 steps of 0.002 seconds make 4 seconds. Starting 0.5 beyond the rest length, the body
    // crosses it outward at about 0.75 and 1.75 seconds, well inside that time.
    for (int i = 1; i <= 2000; ++i)
    {
        Step(1, dt);
        const float now = DistanceFromOrigin(*rb) - 1.0f;
        // Interpolates the crossing within the step. With previous -0.001 and now 0.003 the
        // quotient is 0.75, so the crossing lies a quarter of the way from step i - 1 to i. The
        // signs differ, so the divisor is above zero.
        if (previous < 0.0f && now >= 0.0f)
            crossings.push_back((static_cast<float>(i) - now / (now - previous)) * dt);
        previous = now;
    }
    ASSERT_GE(crossings.size(), 2u);
    EXPECT_NEAR(crossings[1] - crossings[0], 1.0f, 0.02f);
}

TEST_F(Joint2DTest, FrequencyZeroSpringIsRigid)
{
    Rigidbody2D* rb = nullptr;
    SpringJoint2D& spring = Hang<SpringJoint2D>("SpringJoint2D", 0.0f, -1.0f, &rb);
    // Box2D treats a distance joint of frequency 0 as a rigid one. The length is left as it is,
    // which the check below expects to be 1.
    spring.m_Frequency = 0.0f;
    spring.ReCreate(false);
    Step(50);
    EXPECT_NEAR(DistanceFromOrigin(*rb), 1.0f, 2.0f * b2_linearSlop);
}

TEST_F(Joint2DTest, HingeKeepsItsReferenceAngleAcrossAnchorChangesUntilDestroyed)
{
    GameObject& a = Make("a", Vector3f(0, 0, 0));
    Rigidbody2D& ra = Add<Rigidbody2D>(a, "Rigidbody2D");
    GameObject& b = Make("b", Vector3f(1, 0, 0));
    // A quaternion holds half the angle, so this is a turn of 0.5 radians about z, the reference
    // angle expected below.
    b.QueryTransform()->SetRotation(Quaternionf(0, 0, std::sin(0.25f), std::cos(0.25f)));
    Rigidbody2D& rbB = Add<Rigidbody2D>(b, "Rigidbody2D");
    ra.GetBody2D().SetGravityScale(0.0f);
    rbB.GetBody2D().SetGravityScale(0.0f);
    HingeJoint2D& hinge = Add<HingeJoint2D>(a, "HingeJoint2D");
    hinge.m_ConnectedRigidBody = PPtr<Rigidbody2D>(&rbB);
    // Added, it was made against the ground; measured anew against b.
    hinge.ReCreate(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.5f, 1e-5f);
    // Turns the Box2D body directly. If SetAnchor measured the angle again it would find 1.2, so
    // 0.5 proves that the saved one was used.
    rbB.GetBody()->SetTransform(rbB.GetBody()->GetPosition(), 1.2f);
    hinge.SetAnchor(b2Vec2(0.5f, 0));
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.5f, 1e-5f);
    // Disabling and enabling keeps it; a deactivation on the way to
    // destruction forgets it.
    hinge.SetEnabled(false);
    hinge.SetEnabled(true);
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.5f, 1e-5f);
    hinge.Deactivate(2);
    EXPECT_FALSE(hinge.HasSavedReferenceAngle());
}

TEST_F(Joint2DTest, LimitsAreOrderedScaledAnchorsAndSelfConnectionWarns)
{
    GameObject& go = Make("limits", Vector3f(0, 0, 0));
    go.QueryTransform()->SetLocalScale(Vector3f(2, 3, 1));
    Rigidbody2D& rb = Add<Rigidbody2D>(go, "Rigidbody2D");
    HingeJoint2D& hinge = Add<HingeJoint2D>(go, "HingeJoint2D");
    hinge.m_UseLimits = true;
    // Given in reverse order and in degrees. The joint must receive them sorted and in radians, as
    // Box2D requires lower not to exceed upper.
    hinge.m_AngleLimits.m_LowerAngle = 90.0f;
    hinge.m_AngleLimits.m_UpperAngle = -90.0f;
    // Box2D knows no scale, so the object's (2, 3) is multiplied into the anchor, which arrives as
    // (2, 3).
    hinge.m_Anchor = b2Vec2(1, 1);
    hinge.ReCreate(false);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // Valid only until the ReCreate at the end, which leaves the hinge without a joint, so all
    // reads through it come first.
    b2RevoluteJoint& revolute = *static_cast<b2RevoluteJoint*>(hinge.GetJoint());
    EXPECT_NEAR(revolute.GetLowerLimit(), -1.5707964f, 1e-5f);
    EXPECT_NEAR(revolute.GetUpperLimit(), 1.5707964f, 1e-5f);
    EXPECT_NEAR(revolute.GetLocalAnchorA().x, 2.0f, 1e-5f);
    EXPECT_NEAR(revolute.GetLocalAnchorA().y, 3.0f, 1e-5f);

    // A slider loaded with lower 2 and upper 1 ends at 2..2.
    SliderJoint2D& slider = Add<SliderJoint2D>(go, "SliderJoint2D");
    // Unlike the hinge's limits these aren't swapped: the upper one is raised to the lower.
    slider.m_TranslationLimits.m_LowerTranslation = 2.0f;
    slider.m_TranslationLimits.m_UpperTranslation = 1.0f;
    slider.CheckConsistency();
    EXPECT_FLOAT_EQ(slider.m_TranslationLimits.m_UpperTranslation, 2.0f);

    // Has to exist before the ReCreate below, which logs the warning it looks for.
    LogCapture log;
    hinge.m_ConnectedRigidBody = PPtr<Rigidbody2D>(&rb);
    hinge.ReCreate(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_TRUE(log.Contains("Cannot create 2D joint on 'limits' as it connects to itself."));
}

TEST_F(Joint2DTest, JointsOfAMovedBodyAreCollectedThenRecreated)
{
    GameObject& a = Make("a", Vector3f(0, 0, 0));
    Rigidbody2D& ra = Add<Rigidbody2D>(a, "Rigidbody2D");
    GameObject& b = Make("b", Vector3f(2, 0, 0));
    Rigidbody2D& rbB = Add<Rigidbody2D>(b, "Rigidbody2D");
    std::vector<DistanceJoint2D*> joints;
    for (int i = 0; i < 3; ++i)
    {
        DistanceJoint2D& joint = Add<DistanceJoint2D>(a, "DistanceJoint2D");
        joint.m_ConnectedRigidBody = PPtr<Rigidbody2D>(&rbB);
        joint.ReCreate(false);
        joints.push_back(&joint);
    }
    ASSERT_EQ(GetPhysics2DWorld()->GetJointCount(), 3);
    // Re-creating puts new joints at the head of the body's list while it is
    // walked; every joint must come back exactly once.
    a.QueryTransform()->SetPosition(Vector3f(0, 1, 0));
    EXPECT_EQ(GetPhysics2DWorld()->GetJointCount(), 3);
    for (DistanceJoint2D* joint : joints)
        EXPECT_NE(joint->GetJoint(), nullptr);
    // The joint components sit on a and outlive b. Their Box2D joints go with b's body, so each
    // component has to drop its pointer or it would dangle.
    Destroy(b);
    EXPECT_EQ(GetPhysics2DWorld()->GetJointCount(), 0);
    for (DistanceJoint2D* joint : joints)
        EXPECT_EQ(joint->GetJoint(), nullptr);
    (void)ra;
}

TEST(Joint2DValues, ClampsAndSpringConversion)
{
    JointSuspension2D suspension;
    // The ratio is cut to its upper bound of 1 and the frequency raised to 0, while a NaN angle
    // ends at the lower bound and not at 0.
    suspension.m_DampingRatio = 1.5f;
    suspension.m_Frequency = -1.0f;
    suspension.m_Angle = NAN;
    suspension.Clamp();
    EXPECT_FLOAT_EQ(suspension.m_DampingRatio, 1.0f);
    EXPECT_FLOAT_EQ(suspension.m_Frequency, 0.0f);
    EXPECT_FLOAT_EQ(suspension.m_Angle, -1000000.0f);
    float k, d;
    // With mass 2, frequency 1 and damping ratio 0.5, the angular frequency w is 2 pi. Stiffness
    // is mass * w * w, about 78.96, and damping is 2 * mass * ratio * w, about 12.57.
    SpringFromFrequency(2.0f, 1.0f, 0.5f, k, d);
    EXPECT_NEAR(k, 2.0f * 4.0f * 3.14159265f * 3.14159265f, 1e-3f);
    EXPECT_NEAR(d, 2.0f * 2.0f * 0.5f * 2.0f * 3.14159265f, 1e-4f);
    // k and d still hold the results from above, so the zeros show that a NaN mass writes both
    // outputs and doesn't just return early.
    SpringFromFrequency(NAN, 1.0f, 0.5f, k, d);
    EXPECT_EQ(k, 0.0f);
    EXPECT_EQ(d, 0.0f);
}
