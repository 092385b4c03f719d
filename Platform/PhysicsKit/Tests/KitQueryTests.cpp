#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
struct SceneFixture : public ::testing::Test
{
    KitScene* scene = nullptr;
    void SetUp() override { scene = KitScene::Create(KitSceneDesc()); }
    void TearDown() override { KitScene::Release(scene); }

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
        if (found && c.expected != nullptr)
        {
            EXPECT_EQ(hit.shape, c.expected) << c.name;
            EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-3f) << c.name;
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
    std::vector<KitShape*> found;
    for (const KitRaycastHit& h : hits)
        found.push_back(h.shape);
    EXPECT_NE(std::find(found.begin(), found.end(), a), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), b), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), c), found.end());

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
    KitShapeDesc near;
    near.halfExtents = Vector3f(1, 1, 1);
    near.localPose.position = Vector3f(0, 0, -5);
    near.group = 1;
    KitShapeDesc farther = near;
    farther.localPose.position = Vector3f(0, 0, 5);
    farther.group = 2;
    KitShape* s1 = actor->CreateShape(near);
    KitShape* s2 = actor->CreateShape(farther);
    ASSERT_TRUE(actor->UpdateMassFromShapes(2.0f));
    // The centre of mass lies between the two boxes; the actor frame stays.
    EXPECT_NEAR(actor->GetCenterOfMassLocal().z, 0.0f, 1e-4f);
    EXPECT_NEAR(actor->GetGlobalPose().position.z, 20.0f, 1e-4f);

    KitRaycastHit hit;
    ASSERT_TRUE(scene->RaycastClosest(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, ~0u, kKitQueryAll, hit));
    EXPECT_EQ(hit.shape, s1);
    EXPECT_NEAR(hit.distance, 14.0f, 1e-3f);
    ASSERT_TRUE(scene->RaycastClosest(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, ~(1u << 1), kKitQueryAll, hit));
    EXPECT_EQ(hit.shape, s2);
    EXPECT_NEAR(hit.distance, 24.0f, 1e-3f);
}

TEST(PhysicsKitDescriptors, ShapeAndJointChecks)
{
    KitShapeDesc box;
    EXPECT_TRUE(IsValidShapeDesc(box));
    box.halfExtents = Vector3f(1, 0, 1);
    EXPECT_FALSE(IsValidShapeDesc(box));
    box.halfExtents = Vector3f(1, kNaN, 1);
    EXPECT_FALSE(IsValidShapeDesc(box));

    KitShapeDesc wheel;
    wheel.kind = kKitShapeWheel;
    EXPECT_TRUE(IsValidShapeDesc(wheel));
    wheel.wheel.lateral.asymptoteSlip = wheel.wheel.lateral.extremumSlip;
    EXPECT_FALSE(IsValidShapeDesc(wheel));

    KitJointDesc joint;
    EXPECT_FALSE(IsValidJointDesc(joint)); // no actors
}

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
    a.dynamicFriction = -3.0f;
    b.frictionCombine = kKitCombineAverage;
    CombineKitMaterials(a, b, f, r);
    EXPECT_FLOAT_EQ(f, 0.3f);
}
} // namespace
