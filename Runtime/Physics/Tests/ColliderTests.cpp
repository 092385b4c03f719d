/*
 * Builds small scenes from Make and Add and compares what the physics side holds with numbers
 * worked out by hand. Sizes and scales set on components are read back from the kit shapes, while
 * layers, triggers and body ownership are checked through raycasts and the actor's shape count.
 * The car test alone advances the simulation, so the other results must hold as soon as a setter
 * or SetParent returns. An ASSERT stands before a shape or hit is used, because a null or an
 * unfilled result would make the following lines meaningless.
 */
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include <cmath>
#include <limits>
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"

namespace
{
TEST_F(PhysicsTest, ScaledSizesReachTheKitShapes)
{
    struct BoxCase { Vector3f scale; Vector3f size; Vector3f half; };
    // Half extents are |scale| * size / 2 per axis. The mirrored case shows the absolute value: -2
    // * 1 / 2 would be -1, but 1 is expected, since a box with a negative extent has no meaning.
    const BoxCase boxes[] = {
        {Vector3f(1, 1, 1), Vector3f(1, 2, 3), Vector3f(0.5f, 1, 1.5f)},
        {Vector3f(-2, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 0.5f, 0.5f)},
    };
    for (const BoxCase& c : boxes)
    {
        GameObject& go = Make("box");
        go.QueryTransform()->SetLocalScale(c.scale);
        BoxCollider& box = Add<BoxCollider>(go);
        box.SetSize(c.size);
        ASSERT_NE(box.GetShape(), nullptr);
        EXPECT_TRUE(CompareApproximately(box.GetShape()->GetBoxHalfExtents(), c.half));
    }
    struct SphereCase { Vector3f scale; float radius; float expected; };
    // The radius follows the largest scale axis: 0.5 * 2 = 1.0, whatever y and z are. A scale of
    // zero ends at the floor of 1e-5 instead of a radius of 0.
    const SphereCase spheres[] = {{Vector3f(2, 1, 0.5f), 0.5f, 1.0f}, {Vector3f(0, 0, 0), 0.5f, 1e-5f}};
    for (const SphereCase& c : spheres)
    {
        GameObject& go = Make("sphere");
        go.QueryTransform()->SetLocalScale(c.scale);
        SphereCollider& sphere = Add<SphereCollider>(go);
        sphere.SetRadius(c.radius);
        EXPECT_FLOAT_EQ(sphere.GetScaledRadius(), c.expected);
    }
    struct CapsuleCase { Vector3f scale; float radius, height, r, h; };
    // The radius takes the larger of the x and z scales, the height takes y, and h is the straight
    // part between the caps. First case: r = 0.5 * 2 = 1, h = 1 * 3 - 2 * 1 = 1. Second case: 0.5
    // - 2 * 0.5 = -0.5, which is raised to 1e-5.
    const CapsuleCase capsules[] = {
        {Vector3f(2, 3, 1), 0.5f, 1.0f, 1.0f, 1.0f},
        {Vector3f(1, 1, 1), 0.5f, 0.5f, 0.5f, 1e-5f},
    };
    for (const CapsuleCase& c : capsules)
    {
        GameObject& go = Make("capsule");
        go.QueryTransform()->SetLocalScale(c.scale);
        CapsuleCollider& capsule = Add<CapsuleCollider>(go);
        capsule.SetRadius(c.radius);
        capsule.SetHeight(c.height);
        float r, h;
        capsule.GetGlobalExtents(r, h);
        EXPECT_FLOAT_EQ(r, c.r);
        EXPECT_FLOAT_EQ(h, c.h);
        ASSERT_NE(capsule.GetShape(), nullptr);
        EXPECT_FLOAT_EQ(capsule.GetShape()->GetHeight(), c.h);
    }
    GameObject& upright = Make("upright");
    CapsuleCollider& capsule = Add<CapsuleCollider>(upright);
    capsule.SetRadius(1.0f);
    capsule.SetHeight(4.0f);
    // Height counts the caps, so a capsule of height 4 and radius 1 reaches 2 up and down from its
    // centre and 1 to the sides.
    const ColliderBounds bounds = capsule.GetBounds();
    EXPECT_TRUE(CompareApproximately(bounds.center, Vector3f(), 1e-4f));
    EXPECT_TRUE(CompareApproximately(bounds.extent, Vector3f(1, 2, 1), 1e-4f));
}

TEST_F(PhysicsTest, RaysFollowLayersTriggersAndDirections)
{
    GameObject& wall = Make("wall", Vector3f(0, 0, 10));
    Add<BoxCollider>(wall);
    GameObject& zone = Make("zone", Vector3f(0, 0, 5));
    Add<BoxCollider>(zone).SetIsTrigger(true);
    RaycastHit hit;
    // The direction is deliberately not of unit length. The zone is a unit box at z = 5, so its
    // near face lies at 4.5, and that is the distance expected below; measured in multiples of the
    // direction it would be 0.9.
    const Ray3 ray{Vector3f(), Vector3f(0, 0, 5)};
    ASSERT_TRUE(manager->Raycast(ray, std::numeric_limits<float>::infinity(), ~0u, hit));
    EXPECT_EQ(hit.m_Collider->GetGameObjectPtr(), &zone);
    EXPECT_NEAR(hit.m_Distance, 4.5f, 1e-3f);
    EXPECT_EQ(manager->RaycastAll(ray, 100.0f, ~0u).size(), 2u);
    // A direction this short cannot be normalised to anything useful, so the query reports no hit
    // even though two boxes lie along z.
    EXPECT_FALSE(manager->Raycast(Ray3{Vector3f(), Vector3f(0, 0, 1e-6f)}, 100.0f, ~0u, hit));

    // The layer moves the shape into another group at once.
    wall.SetLayer(9);
    // Both objects have to leave the masked layers, as either box left behind would still stop the
    // ray.
    zone.SetLayer(9);
    EXPECT_FALSE(manager->Raycast(ray, 100.0f, ~(1u << 9), hit));

    // The ray-cast service answers in instance IDs.
    IRaycast* service = GetRaycastInterface();
    ASSERT_NE(service, nullptr);
    RaycastServiceHit serviceHit;
    ASSERT_TRUE(service->Raycast(ray, 100.0f, ~0u, serviceHit));
    // Neither object has a rigidbody, so the second ID falls back to the collider's own.
    EXPECT_EQ(serviceHit.colliderInstanceID, serviceHit.rigidbodyOrColliderInstanceID);
    // The first segment crosses the zone and then the wall, and must report the wall. The second
    // has a length of 1e-7, so one result is expected for two segments.
    const RaycastSegment segments[] = {{0, Vector3f(), Vector3f(0, 0, 20)}, {0, Vector3f(), Vector3f(0, 0, 1e-7f)}};
    RaycastSegmentResult results[2];
    // Segments pass triggers; a segment of length 1e-6 or less finds nothing.
    ASSERT_EQ(service->BatchIntersect(segments, 2, results, ~0u, false), 1);
    EXPECT_EQ(results[0].index, 0u);
    EXPECT_EQ(results[0].colliderInstanceID, wall.QueryComponent(Collider::kClassID)->GetInstanceID());
}

TEST_F(PhysicsTest, ReparentingMovesTheShapeToTheNewBody)
{
    GameObject& a = Make("a");
    Rigidbody& bodyA = Add<Rigidbody>(a);
    bodyA.SetUseGravity(false);
    GameObject& b = Make("b", Vector3f(5, 0, 0));
    Rigidbody& bodyB = Add<Rigidbody>(b);
    bodyB.SetUseGravity(false);
    GameObject& child = Make("child", Vector3f(0, 1, 0));
    // Parenting comes before the collider is added, so the box finds its body by looking up the
    // hierarchy at creation. The second SetParent then tests the move of a shape that already
    // exists.
    child.QueryTransform()->SetParent(a.QueryTransform());
    BoxCollider& box = Add<BoxCollider>(child);
    EXPECT_EQ(box.GetRigidbody(), &bodyA);
    child.QueryTransform()->SetParent(b.QueryTransform());
    EXPECT_EQ(box.GetRigidbody(), &bodyB);
    // The old actor must give the shape up, otherwise the box would collide and weigh for both
    // bodies.
    EXPECT_EQ(bodyA.GetActor()->GetShapeCount(), 0);
}

TEST_F(PhysicsTest, WheelNeedsABodyAndValidCurves)
{
    GameObject& lone = Make("lone");
    // With no rigidbody on the object or above it, the component exists but gets no shape.
    WheelCollider& unattached = Add<WheelCollider>(lone);
    EXPECT_EQ(unattached.GetShape(), nullptr);

    GameObject& car = Make("car", Vector3f(0, 2, 0));
    // Only y is scaled, and both wheel lengths follow it: radius 0.5 * 2 = 1.0 and suspension 0.2
    // * 2 = 0.4.
    car.QueryTransform()->SetLocalScale(Vector3f(1, 2, 1));
    Add<Rigidbody>(car);
    WheelCollider& wheel = Add<WheelCollider>(car);
    wheel.SetRadius(0.5f);
    wheel.SetSuspensionDistance(0.2f);
    EXPECT_FLOAT_EQ(wheel.GetGlobalRadius(), 1.0f);
    EXPECT_FLOAT_EQ(wheel.GetGlobalSuspensionDistance(), 0.4f);
    ASSERT_NE(wheel.GetShape(), nullptr);
    EXPECT_FLOAT_EQ(wheel.GetShape()->GetWheel().radius, 1.0f);

    WheelFrictionCurve bad;
    // Two curve points at the same slip leave no span between extremum and asymptote, so the curve
    // is invalid and Create ends without a shape.
    bad.asymptoteSlip = bad.extremumSlip;
    wheel.SetForwardFriction(bad);
    wheel.Create(nullptr);
    EXPECT_EQ(wheel.GetShape(), nullptr);
}

TEST_F(PhysicsTest, WheelsHoldACarAboveTheGround)
{
    // One unit thick and centred at -0.5, so the ground's top is at y = 0 and heights below can be
    // read directly.
    GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground).SetSize(Vector3f(50, 1, 50));
    GameObject& car = Make("car", Vector3f(0, 1.0f, 0));
    Add<BoxCollider>(car).SetSize(Vector3f(2, 0.5f, 4));
    Rigidbody& body = Add<Rigidbody>(car);
    body.SetMass(100.0f);
    for (const Vector3f& at : {Vector3f(-1, 0, -1.5f), Vector3f(1, 0, -1.5f), Vector3f(-1, 0, 1.5f), Vector3f(1, 0, 1.5f)})
    {
        // The world position is set before parenting, which keeps it. Each wheel centre therefore
        // sits level with the car's origin, and the car's y is also the height of its wheel
        // centres.
        GameObject& w = Make("wheel", at + Vector3f(0, 1.0f, 0));
        w.QueryTransform()->SetParent(car.QueryTransform());
        WheelCollider& wheel = Add<WheelCollider>(w);
        wheel.SetRadius(0.4f);
        wheel.SetSuspensionDistance(0.3f);
        wheel.SetSuspensionSpring(JointSpring{5000.0f, 500.0f, 0.0f});
        ASSERT_NE(wheel.GetShape(), nullptr);
        EXPECT_EQ(wheel.GetRigidbody(), &body);
    }
    Step(250);
    // 0.7 is the radius 0.4 plus the suspension 0.3. The weight is 100 * 9.81 = 981, a quarter of
    // it is 245.25 per wheel, and divided by the spring's 5000 that compresses each by about
    // 0.049, so the car rests near 0.651.
    const float y = car.QueryTransform()->GetPosition().y;
    // Resting on the springs: the wheel centres 0.7 above the ground less
    // the compression that carries the weight.
    EXPECT_NEAR(y, 0.7f - 981.0f / 4.0f / 5000.0f, 0.03f);
    EXPECT_NEAR(body.GetVelocity().y, 0.0f, 0.1f);
}
} // namespace
