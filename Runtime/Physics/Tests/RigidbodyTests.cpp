/*
 * Checks how a rigidbody passes constraints, mass, forces and mass properties on to its actor, and
 * how it stays in step with its game object's transform and active state. Most checks read the
 * result straight after the setter, without a simulation step, so changes have to take effect at
 * once.
 */
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include <cmath>
#include <limits>
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
TEST_F(PhysicsTest, FreezeRotationKeepsPositionBits)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    struct Case { int before; bool freeze; int after; };
    // The rotation bits are 0x70 and the position bits 0x0E. Freezing ORs the rotation bits in, so
    // 0x4 becomes 0x74; unfreezing clears only them, so 0x7E becomes 0x0E.
    const Case cases[] = {{0x4, true, 0x74}, {0x74, false, 0x4}, {0x7E, false, 0x0E}, {0, true, 0x70}};
    for (const Case& c : cases)
    {
        body.SetConstraints(c.before);
        body.SetFreezeRotation(c.freeze);
        EXPECT_EQ(body.GetConstraints(), c.after);
        EXPECT_EQ(int(body.GetActor()->GetBodyFlags() & kKitBodyFreezeAll), c.after);
    }
}

TEST_F(PhysicsTest, MassIsNeverZeroAndUnknownForceModesAreRefused)
{
    GameObject& go = Make("body");
    Add<BoxCollider>(go);
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetUseGravity(false);
    // NaN is included because each ordered comparison with it is false, so a plain "less than the
    // minimum" test would let it through.
    for (float mass : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        body.SetMass(mass);
        EXPECT_GE(body.GetActor()->GetMass(), kKitMinimumMass);
        EXPECT_TRUE(std::isfinite(body.GetActor()->GetMass()));
    }
    body.SetMass(2.0f);
    // The refused calls must also leave the velocity alone: the impulse of 4 on a mass of 2 then
    // gives exactly 2. A velocity change ignores the mass and adds 1, giving 3.
    EXPECT_FALSE(body.AddForce(Vector3f(1, 0, 0), 7));
    EXPECT_FALSE(body.AddForce(Vector3f(1, 0, 0), -1));
    EXPECT_TRUE(body.AddForce(Vector3f(4, 0, 0), kForceModeImpulse));
    EXPECT_NEAR(body.GetVelocity().x, 2.0f, 1e-5f);
    EXPECT_TRUE(body.AddForce(Vector3f(1, 0, 0), kForceModeVelocityChange));
    EXPECT_NEAR(body.GetVelocity().x, 3.0f, 1e-5f);
}

TEST_F(PhysicsTest, TriggerOnlyBodyHasUnitInertiaAtItsOrigin)
{
    GameObject& go = Make("body");
    BoxCollider& box = Add<BoxCollider>(go);
    box.SetCenter(Vector3f(2, 0, 0));
    box.SetIsTrigger(true);
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetMass(3.0f);
    // A trigger adds nothing to the mass properties, so the centre stays at the origin despite the
    // box's offset of 2, and the inertia stays at 1 despite the mass of 3.
    EXPECT_TRUE(CompareApproximately(body.GetCenterOfMass(), Vector3f()));
    EXPECT_TRUE(CompareApproximately(body.GetActor()->GetMassSpaceInertia(), Vector3f(1, 1, 1)));
    // Once the box is solid, the centre of mass must move to the box's centre without any further
    // call on the body.
    box.SetIsTrigger(false);
    EXPECT_NEAR(body.GetCenterOfMass().x, 2.0f, 1e-4f);
}

TEST_F(PhysicsTest, DeactivatingKeepsTheVelocity)
{
    GameObject& go = Make("body");
    Add<BoxCollider>(go);
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(3, 0, 0));
    go.Deactivate(0);
    EXPECT_FALSE(body.IsInMainScene());
    // Deactivating takes the actor out of the scene, so the velocity has to survive outside it
    // until the object is activated again.
    EXPECT_EQ(GetDynamicsScene()->GetActorCount(), 0);
    go.Activate();
    EXPECT_TRUE(body.IsInMainScene());
    EXPECT_NEAR(body.GetVelocity().x, 3.0f, 1e-4f);
    ASSERT_NE(go.QueryComponent(Collider::kClassID), nullptr);
    // The collider must also be linked to the same body again after reactivation.
    EXPECT_EQ(static_cast<Collider*>(go.QueryComponent(Collider::kClassID))->GetRigidbody(), &body);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransform)
{
    GameObject& go = Make("body");
    Add<BoxCollider>(go);
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetIsKinematic(true);
    // This covers both directions: first the body follows a position written to the transform,
    // then MovePosition moves the body and one step writes the result back to the transform.
    go.QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    Step(5);
    EXPECT_TRUE(CompareApproximately(go.QueryTransform()->GetPosition(), Vector3f(1, 2, 3)));
    EXPECT_TRUE(CompareApproximately(body.GetPosition(), Vector3f(1, 2, 3), 1e-4f));
    body.MovePosition(Vector3f(1, 0, 3));
    Step(1);
    EXPECT_TRUE(CompareApproximately(go.QueryTransform()->GetPosition(), Vector3f(1, 0, 3), 1e-4f));
}
} // namespace
