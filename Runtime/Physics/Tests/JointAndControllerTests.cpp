/*
 * Covers joints and the character controller, from the values handed to the kit to what happens
 * when the scene runs. Descriptor tests call FillDescriptor directly or read a live joint back
 * with SaveToDesc, so they need no steps. The breaking and holding tests step the world, and the
 * controller tests drive Move by hand. Messages sent to an object are seen through the probe log,
 * and the hit handler is a static hook that its test must put back.
 */
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Matches a whole entry, so object name, message and argument must all agree.
bool Logged(const std::string& entry) { return std::find(ProbeLog().begin(), ProbeLog().end(), entry) != ProbeLog().end(); }

TEST_F(PhysicsTest, JointFramesFollowAnchorAndAxis)
{
    GameObject& go = Make("hinged");
    Add<Rigidbody>(go);
    Tevlo::HingeJoint& joint = Add<Tevlo::HingeJoint>(go);
    struct Case { Vector3f anchor; Vector3f normal; };
    // The axis stays along x while the normal depends on the anchor. A zero anchor gives no
    // direction and the normal is y; an anchor along y gives z, in line with the cross product of
    // axis and anchor.
    const Case cases[] = {{Vector3f(0, 0, 0), Vector3f(0, 1, 0)}, {Vector3f(0, 0.5f, 0), Vector3f(0, 0, 1)}};
    for (const Case& c : cases)
    {
        joint.SetAnchor(c.anchor);
        Vector3f anchor, axis, normal;
        joint.GetWorldFrame(anchor, axis, normal);
        EXPECT_TRUE(CompareApproximately(axis, Vector3f(1, 0, 0)));
        EXPECT_TRUE(CompareApproximately(normal, c.normal));
    }
}

TEST_F(PhysicsTest, HingeLimitsOutOfRangeAreClampedAndSwapped)
{
    GameObject& go = Make("hinged");
    Add<Rigidbody>(go);
    Tevlo::HingeJoint& joint = Add<Tevlo::HingeJoint>(go);
    // The limits are both out of order and out of range: 400 is cut to 360, then the pair is
    // exchanged to give -10 and 360 degrees, or about -0.1745 and 6.2832 radians.
    joint.m_Limits.min = 400.0f;
    joint.m_Limits.max = -10.0f;
    joint.m_Limits.minBounce = 0.25f;
    joint.m_UseLimits = true;
    joint.m_UseSpring = true;
    KitJointDesc desc;
    joint.FillDescriptor(desc);
    EXPECT_NEAR(desc.limitLow.value, -10.0f / 360.0f * 2.0f * 3.1415927f, 1e-6f);
    EXPECT_NEAR(desc.limitHigh.value, 2.0f * 3.1415927f, 1e-5f);
    // The bounce was set on min and comes out on the high limit, so a swap must move the whole
    // limit and not just its angle.
    EXPECT_FLOAT_EQ(desc.limitHigh.restitution, 0.25f);
    EXPECT_EQ(desc.revoluteFlags, 5u);
}

TEST_F(PhysicsTest, SpringJointResetAndDistances)
{
    GameObject& go = Make("spring");
    Add<Rigidbody>(go);
    Tevlo::SpringJoint& joint = Add<Tevlo::SpringJoint>(go);
    // Reset supplies the defaults checked below, so it has to run before Create copies them into
    // the kit joint.
    joint.Reset();
    joint.Create();
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    KitJointDesc desc;
    joint.GetKitJoint()->SaveToDesc(desc);
    EXPECT_FLOAT_EQ(desc.minDistance, 0.0f);
    EXPECT_FLOAT_EQ(desc.maxDistance, 0.5f);
    EXPECT_FLOAT_EQ(desc.distanceSpring, 2.0f);
    EXPECT_FLOAT_EQ(desc.distanceDamper, 0.2f);
    EXPECT_EQ(desc.distanceFlags, 7u);
    // Changes the joint that already exists: the new distance shows in the descriptor without
    // another Create.
    joint.SetMaxDistance(0.2f);
    joint.GetKitJoint()->SaveToDesc(desc);
    EXPECT_FLOAT_EQ(desc.minDistance, 0.0f);
    EXPECT_FLOAT_EQ(desc.maxDistance, 0.2f);
}

TEST_F(PhysicsTest, CharacterJointTwistLimitsAreExchangedWhenReversed)
{
    GameObject& go = Make("ragdoll");
    Add<Rigidbody>(go);
    Tevlo::CharacterJoint& joint = Add<Tevlo::CharacterJoint>(go);
    joint.Reset();
    // Low and high are reversed, with different bounces to tell them apart. The descriptor's low
    // limit must be the -30 one together with its 0.2.
    joint.m_LowTwistLimit = SoftJointLimit{30.0f, 0.1f, 0, 0};
    joint.m_HighTwistLimit = SoftJointLimit{-30.0f, 0.2f, 0, 0};
    KitJointDesc desc;
    joint.FillDescriptor(desc);
    EXPECT_LT(desc.twistLow.value, 0.0f);
    EXPECT_FLOAT_EQ(desc.twistLow.restitution, 0.2f);
    EXPECT_EQ(desc.sixDofFlags, uint32_t(kKitSixDofSlerpDrive));
    EXPECT_EQ(desc.motions[0], kKitMotionLocked);
    EXPECT_EQ(desc.motions[4], kKitMotionLimited);
    // CheckConsistency clamps the members themselves, 200 to 180 and -5 to 0. It leaves low above
    // high, since the exchange belongs to FillDescriptor.
    joint.m_LowTwistLimit.limit = 200.0f;
    joint.m_Swing1Limit.limit = -5.0f;
    joint.CheckConsistency();
    EXPECT_FLOAT_EQ(joint.m_LowTwistLimit.limit, 180.0f);
    EXPECT_FLOAT_EQ(joint.m_Swing1Limit.limit, 0.0f);
}

TEST_F(PhysicsTest, BrokenJointTellsItsObjectAndGoes)
{
    GameObject& go = Make("hanging", Vector3f(0, 5, 0));
    Add<BoxCollider>(go);
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetMass(10.0f);
    AddProbe(go);
    Tevlo::FixedJoint& joint = Add<Tevlo::FixedJoint>(go);
    // Holding 10 units of mass against gravity takes about 98 of force, nearly twice the 50
    // allowed, so the weight alone breaks the joint.
    joint.SetBreakForce(50.0f);
    joint.Create();
    // Taken before stepping because the break destroys the component: the reference is dead
    // afterwards, and only the ID can still be looked up.
    const int jointID = joint.GetInstanceID();
    Step(5);
    EXPECT_TRUE(Logged("hanging:OnJointBreak:positive"));
    EXPECT_EQ(Object::FindObjectByInstanceID(jointID), nullptr);
    EXPECT_LT(go.QueryTransform()->GetPosition().y, 5.0f);
}

TEST_F(PhysicsTest, UnbreakableJointHolds)
{
    GameObject& go = Make("hanging", Vector3f(0, 5, 0));
    Add<BoxCollider>(go);
    Add<Rigidbody>(go).SetMass(10.0f);
    Tevlo::FixedJoint& joint = Add<Tevlo::FixedJoint>(go);
    // The same load as in the breaking test, but with no break force set. No other body is
    // connected, so the joint holds the object to the world at its starting height.
    joint.Create();
    Step(50);
    EXPECT_NEAR(go.QueryTransform()->GetPosition().y, 5.0f, 0.01f);
    EXPECT_NE(joint.GetKitJoint(), nullptr);
}

TEST_F(PhysicsTest, ControllerResetValuesAndScale)
{
    GameObject& go = Make("player", Vector3f(0, 1.08f, 0));
    CharacterController& controller = Add<CharacterController>(go);
    controller.Reset();
    float r, h;
    // h leaves out the caps: a full height of 2 less 2 * 0.3 gives 1.4. Under the scale (2, 1, 3)
    // the radius takes the larger of x and z, 0.3 * 3 = 0.9, and the height takes y, leaving 2 -
    // 1.8 = 0.2.
    controller.GetGlobalExtents(r, h);
    EXPECT_FLOAT_EQ(r, 0.3f);
    EXPECT_FLOAT_EQ(h, 1.4f);
    go.QueryTransform()->SetLocalScale(Vector3f(2, 1, 3));
    controller.GetGlobalExtents(r, h);
    EXPECT_FLOAT_EQ(r, 0.9f);
    EXPECT_NEAR(h, 0.2f, 1e-6f);
    // A controller refuses to be a trigger; the setter has no effect.
    controller.SetIsTrigger(true);
    EXPECT_FALSE(controller.GetIsTrigger());
}

TEST_F(PhysicsTest, ControllerLandingZeroesTheVerticalSpeed)
{
    GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
    GameObject& go = Make("player", Vector3f(0, 3, 0));
    CharacterController& controller = Add<CharacterController>(go);
    ASSERT_NE(controller.GetKitController(), nullptr);
    controller.SetVerticalSpeed(-4.0f);
    // From y = 3 this move ends at 2.5, still well clear of the ground, so the vertical speed set
    // by hand must survive it.
    uint32_t flags = controller.Move(Vector3f(0, -0.5f, 0));
    EXPECT_FALSE(controller.IsGrounded());
    EXPECT_FLOAT_EQ(controller.GetVerticalSpeed(), -4.0f);
    // Ten moves of 0.5 are more than the remaining fall needs, and the bound keeps a missed
    // landing from looping forever. The centre comes to rest at 1.08: half the height of 2, plus a
    // gap of 0.08.
    for (int i = 0; i < 10 && (flags & kKitCollisionDown) == 0; ++i)
        flags = controller.Move(Vector3f(0, -0.5f, 0));
    EXPECT_TRUE(controller.IsGrounded());
    EXPECT_FLOAT_EQ(controller.GetVerticalSpeed(), 0.0f);
    // The transform carries the capsule's centre onto the controller.
    EXPECT_NEAR(go.QueryTransform()->GetPosition().y, 1.0f + 0.08f, 0.02f);
    // Motion that is not finite is refused and reports no collision flags.
    EXPECT_EQ(controller.Move(Vector3f(std::numeric_limits<float>::infinity(), 0, 0)), 0u);
}

// Global because the hook is a plain function pointer and has nowhere to carry a counter.
int g_Nested = 0;
// Each move made here hits the ground again and calls this handler again, so nothing but the
// controller's own nesting limit ends the recursion.
void MoveAgainFromHandler(CharacterController& controller, const ControllerHitRecord&)
{
    ++g_Nested;
    controller.Move(Vector3f(0, -0.1f, 0));
}

TEST_F(PhysicsTest, MovesFromHitHandlersNestOnlyAFewLevels)
{
    GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
    // Starts at the resting height, so the first small move down already touches the ground.
    GameObject& go = Make("player", Vector3f(0, 1.08f, 0));
    CharacterController& controller = Add<CharacterController>(go);
    AddProbe(go);
    CharacterController::SetHitDispatch(&MoveAgainFromHandler);
    g_Nested = 0;
    controller.Move(Vector3f(0, -0.1f, 0));
    // The dispatch is shared by all controllers. Left in place, it would run in later tests too.
    CharacterController::SetHitDispatch(nullptr);
    EXPECT_EQ(g_Nested, CharacterController::kMaxMoveNesting);
}
} // namespace
