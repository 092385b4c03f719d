/*
 * Checks what rays find in a scene, then which descriptors are accepted and how two materials
 * combine. The ray tests place shapes at known positions, cast without stepping the simulation and
 * compare the hit with values worked out by hand. Shapes must therefore be visible to queries as
 * soon as they are created or regrouped. The same ray is sent through several query paths where
 * their answers have to agree. Each test builds its own scene, so no shape is left over from
 * another.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
// Gives each test a fresh scene and releases it afterwards. The tests leave their actors to be
// released with the scene, so shape pointers must not be kept beyond the test.
struct SceneFixture : public ::testing::Test
{
    KitScene* scene = nullptr;
    void SetUp() override { scene = KitScene::Create(KitSceneDesc()); }
    void TearDown() override { KitScene::Release(scene); }

    // Places the box through the shape's local pose, as a static actor is made here from a shape
    // descriptor alone. Returns null if the actor was refused, which the caller has to check
    // before using the shape.
    KitShape* StaticBox(const Vector3f& at, const Vector3f& half, int group = 0, uint32_t flags = 0)
    {
        KitShapeDesc d;
        d.kind = kKitShapeBox;
        d.halfExtents = half;
        d.localPose.position = at;
        d.group = group;
        d.flags = flags;
        KitActor* a = scene->CreateStaticActor(d);
        return a != nullptr ? a->GetShape(0) : nullptr;
    }
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(SceneFixture, RayTable)
{
    // The four boxes stand on separate lines along z, at (x, y) = (0,0), (0,50), (0,-50) and
    // (50,0). A ray along one line cannot meet the box of another, so a null expectation means
    // that the box on that line was filtered out or out of reach.
    KitShape* far = StaticBox(Vector3f(0, 0, 10000), Vector3f(1, 1, 1));
    KitShape* layered = StaticBox(Vector3f(0, 50, 10), Vector3f(1, 1, 1), 5);
    KitShape* trigger = StaticBox(Vector3f(0, -50, 10), Vector3f(1, 1, 1), 0, kKitTriggerFlags);
    KitShape* hidden = StaticBox(Vector3f(50, 0, 10), Vector3f(1, 1, 1), 0, kKitTriggerFlags | kKitShapeRaycastInvisible);
    ASSERT_TRUE(far && layered && trigger && hidden);

    struct Case
    {
        const char* name;
        Vector3f origin, direction;
        float distance;
        uint32_t mask;
        uint32_t flags;
        KitShape* expected;
        float expectedDistance;
    };
    // Expected distances run to the near face: 10000 - 1 = 9999 for the far box from the origin,
    // and 10 - 1 = 9 for the others. The rows with zero, negative and NaN distance start at z =
    // 9990, where a valid ray would hit after 9 units. The row with a direction of length 5 also
    // expects 9, not 9 / 5 = 1.8, so the distance is in world units.
    const Case cases[] = {
        {"+inf reaches a box 1e4 away", Vector3f(0, 0, 0), Vector3f(0, 0, 1), kInf, ~0u, kKitQueryAll, far, 9999.0f},
        {"finite distance short of it", Vector3f(0, 0, 0), Vector3f(0, 0, 1), 9000.0f, ~0u, kKitQueryAll, nullptr, 0},
        {"distance 0 finds nothing", Vector3f(0, 0, 9990), Vector3f(0, 0, 1), 0.0f, ~0u, kKitQueryAll, nullptr, 0},
        {"negative distance finds nothing", Vector3f(0, 0, 9990), Vector3f(0, 0, 1), -5.0f, ~0u, kKitQueryAll, nullptr, 0},
        {"NaN distance finds nothing", Vector3f(0, 0, 9990), Vector3f(0, 0, 1), kNaN, ~0u, kKitQueryAll, nullptr, 0},
        {"NaN origin finds nothing", Vector3f(kNaN, 0, 0), Vector3f(0, 0, 1), kInf, ~0u, kKitQueryAll, nullptr, 0},
        {"zero direction finds nothing", Vector3f(0, 0, 0), Vector3f(0, 0, 0), kInf, ~0u, kKitQueryAll, nullptr, 0},
        {"direction of length 5 works as unit", Vector3f(0, 0, 9990), Vector3f(0, 0, 5), 10.0f, ~0u, kKitQueryAll, far, 9.0f},
        {"layer mask admits layer 5", Vector3f(0, 50, 0), Vector3f(0, 0, 1), 100.0f, 1u << 5, kKitQueryAll, layered, 9.0f},
        {"layer mask excludes layer 5", Vector3f(0, 50, 0), Vector3f(0, 0, 1), 100.0f, ~(1u << 5), kKitQueryAll, nullptr, 0},
        {"triggers are hit", Vector3f(0, -50, 0), Vector3f(0, 0, 1), 100.0f, ~0u, kKitQueryAll, trigger, 9.0f},
        {"triggers skipped on request", Vector3f(0, -50, 0), Vector3f(0, 0, 1), 100.0f, ~0u, kKitQueryAll | kKitQuerySkipTriggers, nullptr, 0},
        {"ray-invisible shapes are never hit", Vector3f(50, 0, 0), Vector3f(0, 0, 1), 100.0f, ~0u, kKitQueryAll, nullptr, 0},
        {"static shapes left out", Vector3f(0, 0, 0), Vector3f(0, 0, 1), kInf, ~0u, kKitQueryDynamic, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        KitRaycastHit hit;
        const bool found = scene->RaycastClosest(c.origin, c.direction, c.distance, c.mask, c.flags, hit);
        EXPECT_EQ(found, c.expected != nullptr) << c.name;
        // Both conditions are needed: without a hit the result holds nothing to compare, and an
        // unexpected hit has already been reported above.
        if (found && c.expected != nullptr)
        {
            EXPECT_EQ(hit.shape, c.expected) << c.name;
            // Near 10000 neighbouring floats lie about 0.00098 apart, so this tolerance allows
            // roughly one step of rounding for the far box.
            EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-3f) << c.name;
            // The rays that should hit all travel towards +z and meet the face that looks back
            // along -z.
            EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f) << c.name;
        }
    }
}

TEST_F(SceneFixture, RaycastAllReportsEveryShapeAndLayerChangesRefilter)
{
    KitShape* a = StaticBox(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    KitShape* b = StaticBox(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    KitShape* c = StaticBox(Vector3f(0, 0, 15), Vector3f(1, 1, 1));
    std::vector<KitRaycastHit> hits;
    scene->RaycastAll(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, ~0u, kKitQueryAll, hits);
    ASSERT_EQ(hits.size(), 3u);
    // The shapes are collected and searched for one by one, so the test does not depend on the
    // order in which hits are reported.
    std::vector<KitShape*> found;
    for (const KitRaycastHit& h : hits)
        found.push_back(h.shape);
    EXPECT_NE(std::find(found.begin(), found.end(), a), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), b), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), c), found.end());

    // Moving the nearest box to group 3 and masking out bit 3 must let the ray through to the
    // second box. No simulation step lies between, so the query has to see the new group at once.
    a->SetGroup(3);
    KitRaycastHit hit;
    ASSERT_TRUE(scene->RaycastClosest(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, ~(1u << 3), kKitQueryAll, hit));
    EXPECT_EQ(hit.shape, b);
}

TEST_F(SceneFixture, DynamicBodyShapesAreFoundPerChild)
{
    KitBodyDesc body;
    body.flags = kKitBodyDisableGravity;
    KitPose pose;
    pose.position = Vector3f(0, 0, 20);
    KitActor* actor = scene->CreateDynamicActor(pose, body, nullptr);
    // The two children sit at local z = -5 and +5 on a body at z = 20, so their centres are at 15
    // and 25 and their near faces at 14 and 24. They get different groups so that one can be
    // masked without the other.
    KitShapeDesc near;
    near.halfExtents = Vector3f(1, 1, 1);
    near.localPose.position = Vector3f(0, 0, -5);
    near.group = 1;
    KitShapeDesc farther = near;
    farther.localPose.position = Vector3f(0, 0, 5);
    farther.group = 2;
    KitShape* s1 = actor->CreateShape(near);
    KitShape* s2 = actor->CreateShape(farther);
    // Equal boxes on opposite sides balance, so the centre of mass stays at the body's origin.
    // Recomputing it must not move the actor's pose or the children with it.
    ASSERT_TRUE(actor->UpdateMassFromShapes(2.0f));
    // The centre of mass lies between the two boxes; the actor frame stays.
    EXPECT_NEAR(actor->GetCenterOfMassLocal().z, 0.0f, 1e-4f);
    EXPECT_NEAR(actor->GetGlobalPose().position.z, 20.0f, 1e-4f);

    KitRaycastHit hit;
    ASSERT_TRUE(scene->RaycastClosest(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, ~0u, kKitQueryAll, hit));
    EXPECT_EQ(hit.shape, s1);
    EXPECT_NEAR(hit.distance, 14.0f, 1e-3f);
    // Masking out group 1 hides the nearer child only. Filtering works per shape, so the ray goes
    // on to the other child of the same actor.
    ASSERT_TRUE(scene->RaycastClosest(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, ~(1u << 1), kKitQueryAll, hit));
    EXPECT_EQ(hit.shape, s2);
    EXPECT_NEAR(hit.distance, 24.0f, 1e-3f);
}

// Hit distance, point and normal on rounded shapes against values worked out
// by hand (sphere: solve |o + t d - c| = r; capsule: the same against the
// cylinder or a cap's sphere), through every road a ray takes: the scene's
// closest and all-hits queries on a static shape and on a body's child shape,
// and the shape's own cast. A box stands beside them for reference.
TEST(PhysicsKitRays, RoundedShapesAreHitExactly)
{
    // A quarter turn about z lays the capsule's axis, which is y when unrotated, along x.
    const Quaternionf quarterZ = AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.57079632679f);
    struct Case
    {
        const char* name;
        KitShapeKind kind;
        float radius, height;
        Vector3f halfExtents;
        Vector3f at;
        Quaternionf rotation;
        Vector3f origin, direction;
        float distance;
        Vector3f point, normal;
    };
    const Quaternionf none;
    // For the first sphere the ray passes 1 unit off centre, so it meets the surface sqrt(1.5 *
    // 1.5 - 1) = 1.118034 before z = 5, at 3.881966. Capsule height is the length between the cap
    // centres: height 2 puts the upper centre at y = 1, and a ray 0.3 off the axis meets the cap
    // at 1 + 0.4 = 1.4. Some slanted directions are not of unit length; their distances are still
    // world lengths, such as 4 * sqrt(1.01) = 4.019950 for the box.
    const Case cases[] = {
        {"sphere one unit off centre", kKitShapeSphere, 1.5f, 0, {}, {0, 0, 5}, none, {1, 0, 0}, {0, 0, 1}, 3.881966f, {1, 0, 3.881966f},
            {0.666667f, 0, -0.745356f}},
        {"sphere, slanted ray", kKitShapeSphere, 1.5f, 0, {}, {0, 0, 5}, none, {0, 0, 0}, {0.28f, 0, 0.96f}, 4.261484f,
            {1.193215f, 0, 4.091024f}, {0.795477f, 0, -0.605984f}},
        {"sphere, glancing ray", kKitShapeSphere, 1.5f, 0, {}, {0, 0, 5}, none, {1.45f, 0, 0}, {0, 0, 1}, 4.615943f, {1.45f, 0, 4.615943f},
            {0.966667f, 0, -0.256038f}},
        {"sphere, nearly tangent ray", kKitShapeSphere, 1.5f, 0, {}, {0, 0, 5}, none, {1.49f, 0, 0}, {0, 0, 1}, 4.827084f,
            {1.49f, 0, 4.827084f}, {0.993333f, 0, -0.115277f}},
        {"capsule side, glancing ray", kKitShapeCapsule, 0.5f, 2.0f, {}, {0, 0, 5}, none, {0.49f, 0, 0}, {0, 0, 1}, 4.900501f,
            {0.49f, 0, 4.900501f}, {0.98f, 0, -0.198997f}},
        {"capsule side", kKitShapeCapsule, 0.5f, 2.0f, {}, {0, 0, 5}, none, {0.3f, 0.5f, 0}, {0, 0, 1}, 4.6f, {0.3f, 0.5f, 4.6f},
            {0.6f, 0, -0.8f}},
        {"capsule cap along the axis", kKitShapeCapsule, 0.5f, 2.0f, {}, {0, 0, 5}, none, {0.3f, 10, 5}, {0, -1, 0}, 8.6f, {0.3f, 1.4f, 5},
            {0.6f, 0.8f, 0}},
        {"capsule cap, slanted ray", kKitShapeCapsule, 0.5f, 2.0f, {}, {0, 0, 5}, none, {0.2f, 3, 4.5f}, {0, -1, 0.25f}, 1.603295f,
            {0.2f, 1.444575f, 4.888856f}, {0.4f, 0.889150f, -0.222288f}},
        {"turned capsule side", kKitShapeCapsule, 0.5f, 2.0f, {}, {10, 0, 0}, quarterZ, {10.8f, 5, 0.3f}, {0, -1, 0}, 4.6f,
            {10.8f, 0.4f, 0.3f}, {0, 0.8f, 0.6f}},
        {"turned capsule cap", kKitShapeCapsule, 0.5f, 2.0f, {}, {10, 0, 0}, quarterZ, {20, 0, 0.3f}, {-1, 0, 0}, 8.6f, {11.4f, 0, 0.3f},
            {0.8f, 0, 0.6f}},
        {"box face", kKitShapeBox, 0, 0, {1, 1, 1}, {0, 0, 5}, none, {0.3f, 0.2f, 0}, {0, 0, 1}, 4.0f, {0.3f, 0.2f, 4}, {0, 0, -1}},
        {"box face, slanted ray", kKitShapeBox, 0, 0, {1, 1, 1}, {0, 0, 5}, none, {0, 0, 0}, {0.1f, 0, 1}, 4.019950f, {0.4f, 0, 4},
            {0, 0, -1}},
    };
    // The road names the query path in the failure message, next to the case name traced by the
    // loop, since every path is held to the same numbers.
    auto expectHit = [](const KitRaycastHit& hit, const Case& c, const char* road) {
        SCOPED_TRACE(road);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(hit.point.y, c.point.y, 1e-4f);
        EXPECT_NEAR(hit.point.z, c.point.z, 1e-4f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KitShapeDesc d;
        d.kind = c.kind;
        d.radius = c.radius;
        d.height = c.height;
        d.halfExtents = c.halfExtents;
        d.localPose.position = c.at;
        d.localPose.rotation = c.rotation;

        // A scene of its own for each case means one shape in all, so the all-hits query must
        // return exactly one entry.
        KitScene* scene = KitScene::Create(KitSceneDesc());
        KitActor* still = scene->CreateStaticActor(d);
        ASSERT_NE(still, nullptr);
        KitRaycastHit hit;
        ASSERT_TRUE(scene->RaycastClosest(c.origin, c.direction, 100.0f, ~0u, kKitQueryAll, hit));
        expectHit(hit, c, "closest, static shape");
        std::vector<KitRaycastHit> hits;
        scene->RaycastAll(c.origin, c.direction, 100.0f, ~0u, kKitQueryAll, hits);
        ASSERT_EQ(hits.size(), 1u);
        expectHit(hits[0], c, "all, static shape");
        ASSERT_TRUE(still->GetShape(0)->Raycast(c.origin, c.direction, 100.0f, hit));
        expectHit(hit, c, "the shape's own cast");
        // Short of the surface: no hit.
        EXPECT_FALSE(scene->RaycastClosest(c.origin, c.direction, c.distance - 1e-3f, ~0u, kKitQueryAll, hit));
        // The static shape has to go before the body's child takes the same place; otherwise both
        // would be hit and the count of one below would fail.
        scene->ReleaseActor(still);

        // The same shape as a child of a body, away from the body's frame.
        KitBodyDesc bodyDesc;
        bodyDesc.flags = kKitBodyDisableGravity;
        KitPose bodyPose;
        // The body stands 3 units back along z and its child 3 units forward, so the shape ends up
        // where it was: for a centre at z = 5 the body is at 2. The child keeps the case's
        // rotation because the body has none.
        bodyPose.position = c.at - Vector3f(0, 0, 3);
        KitActor* body = scene->CreateDynamicActor(bodyPose, bodyDesc, nullptr);
        d.localPose.position = Vector3f(0, 0, 3);
        ASSERT_NE(body->CreateShape(d), nullptr);
        ASSERT_TRUE(body->UpdateMassFromShapes(1.0f));
        ASSERT_TRUE(scene->RaycastClosest(c.origin, c.direction, 100.0f, ~0u, kKitQueryAll, hit));
        expectHit(hit, c, "closest, body's child");
        hits.clear();
        scene->RaycastAll(c.origin, c.direction, 100.0f, ~0u, kKitQueryAll, hits);
        ASSERT_EQ(hits.size(), 1u);
        expectHit(hits[0], c, "all, body's child");
        KitScene::Release(scene);
    }
}

// As for every convex shape, a ray that starts inside a sphere or capsule
// does not hit it; the shape behind it still counts.
TEST(PhysicsKitRays, RaysFromInsideARoundedShapeSkipIt)
{
    KitScene* scene = KitScene::Create(KitSceneDesc());
    KitShapeDesc sphere;
    sphere.kind = kKitShapeSphere;
    sphere.radius = 1.5f;
    sphere.localPose.position = Vector3f(0, 0, 5);
    KitShapeDesc capsule = sphere;
    capsule.kind = kKitShapeCapsule;
    capsule.radius = 0.5f;
    capsule.height = 2.0f;
    capsule.localPose.position = Vector3f(10, 0, 5);
    KitShapeDesc wall;
    // The wall is wide enough to stand behind both shapes, and its front face is at z = 20 - 0.5 =
    // 19.5.
    wall.halfExtents = Vector3f(20, 20, 0.5f);
    wall.localPose.position = Vector3f(0, 0, 20);
    ASSERT_TRUE(scene->CreateStaticActor(sphere) && scene->CreateStaticActor(capsule));
    KitShape* behind = scene->CreateStaticActor(wall)->GetShape(0);
    // Each origin lies inside one of the shapes, some close to the surface. The second is
    // sqrt(1.5) = 1.22 from the sphere's centre, under its radius of 1.5; the fourth is in the
    // capsule's upper cap, 0.36 from the cap centre at y = 1, under 0.5.
    const Vector3f origins[] = {{0, 0, 5}, {1, 0.5f, 4.5f}, {10, 0, 5}, {10.2f, 1.3f, 5}, {10.1f, -1.2f, 4.9f}};
    for (const Vector3f& o : origins)
    {
        KitRaycastHit hit;
        ASSERT_TRUE(scene->RaycastClosest(o, Vector3f(0, 0, 1), 100.0f, ~0u, kKitQueryAll, hit));
        EXPECT_EQ(hit.shape, behind);
        EXPECT_NEAR(hit.distance, 19.5f - o.z, 1e-4f);
    }
    KitScene::Release(scene);
}

TEST(PhysicsKitDescriptors, ShapeAndJointChecks)
{
    // The default descriptor is valid, and each change below spoils one value. NaN gets its own
    // check because it compares false with everything, so a plain test for values of zero or less
    // would let it through.
    KitShapeDesc box;
    EXPECT_TRUE(IsValidShapeDesc(box));
    box.halfExtents = Vector3f(1, 0, 1);
    EXPECT_FALSE(IsValidShapeDesc(box));
    box.halfExtents = Vector3f(1, kNaN, 1);
    EXPECT_FALSE(IsValidShapeDesc(box));

    KitShapeDesc wheel;
    wheel.kind = kKitShapeWheel;
    EXPECT_TRUE(IsValidShapeDesc(wheel));
    // Equal slips are refused: the two points of the friction curve may not fall together.
    wheel.wheel.lateral.asymptoteSlip = wheel.wheel.lateral.extremumSlip;
    EXPECT_FALSE(IsValidShapeDesc(wheel));

    KitJointDesc joint;
    EXPECT_FALSE(IsValidJointDesc(joint)); // no actors
}

// With both modes at their default the values are averaged: (0.2 + 0.6) / 2 = 0.4 and (0 + 1) / 2
// = 0.5. Setting a mode on one material is then enough to override the other's average, whichever
// of the two arguments carries it.
TEST(PhysicsKitMaterials, CombineUsesTheLargerMode)
{
    KitMaterialDesc a, b;
    a.dynamicFriction = 0.2f;
    b.dynamicFriction = 0.6f;
    a.restitution = 0.0f;
    b.restitution = 1.0f;
    float f = 0, r = 0;
    CombineKitMaterials(a, b, f, r);
    EXPECT_FLOAT_EQ(f, 0.4f);
    EXPECT_FLOAT_EQ(r, 0.5f);
    b.frictionCombine = kKitCombineMax;
    a.restitutionCombine = kKitCombineMin;
    CombineKitMaterials(a, b, f, r);
    EXPECT_FLOAT_EQ(f, 0.6f);
    EXPECT_FLOAT_EQ(r, 0.0f);
    // Negative friction counts as zero before combining, so the average is (0 + 0.6) / 2 = 0.3
    // rather than -1.2.
    a.dynamicFriction = -3.0f;
    b.frictionCombine = kKitCombineAverage;
    CombineKitMaterials(a, b, f, r);
    EXPECT_FLOAT_EQ(f, 0.3f);
}
} // namespace
