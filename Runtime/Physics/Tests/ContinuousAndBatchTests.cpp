/*
 * Checks two behaviours that depend on more than one shape at a time: whether a fast body is
 * stopped by a thin plate under each collision detection mode, and whether a batch of segments
 * gives the same answers in a crowded scene as single rays would. The batch goes through the
 * ray-cast service and is compared by instance ID, since its results carry no pointers.
 */
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include <vector>
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
TEST_F(PhysicsTest, FastBodiesStopAtThinWallsOnlyWhenContinuous)
{
    for (const int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        // The sets stand 100 apart and each plate is 10 wide, so the bodies left from one mode
        // cannot touch those of the next.
        GameObject& plate = Make("plate", Vector3f(100.0f * float(mode), 0, 0));
        Add<BoxCollider>(plate).SetSize(Vector3f(10, 0.1f, 10));
        GameObject& shot = Make("shot", Vector3f(100.0f * float(mode), 2, 0));
        Add<BoxCollider>(shot).SetSize(Vector3f(0.2f, 0.2f, 0.2f));
        Rigidbody& body = Add<Rigidbody>(shot);
        body.SetUseGravity(false);
        body.SetCollisionDetectionMode(mode);
        // The plate fills y from -0.05 to 0.05 and the shot starts at 2 with half a size of 0.1.
        // Mode 0 tests for overlap at the end of a step and jumps across, ending below -2; modes 1
        // and 2 must stay above the plate's middle.
        body.SetVelocity(Vector3f(0, -200, 0));
        Step(3);
        const float y = body.GetPosition().y;
        if (mode == 0)
            EXPECT_LT(y, -2.0f);
        else
            EXPECT_GT(y, 0.0f);
    }
}

TEST_F(PhysicsTest, BatchedSegmentsFindTheClosestCandidateEvenInCrowds)
{
    // More shapes in the batch's box than a fixed scratch room would hold.
    const int kBoxes = 300;
    std::vector<Collider*> row;
    for (int i = 0; i < kBoxes; ++i)
    {
        GameObject& go = Make("wall", Vector3f(2.0f * float(i), 0, 10));
        row.push_back(&Add<BoxCollider>(go));
    }
    // A moving box in front of the first wall block.
    GameObject& mover = Make("mover", Vector3f(0, 0, 5));
    Collider& moverCollider = Add<BoxCollider>(mover);
    Rigidbody& body = Add<Rigidbody>(mover);
    body.SetUseGravity(false);

    std::vector<RaycastSegment> segments;
    // Each segment runs straight through the wall of its own index, so entry i is expected to name
    // row[i].
    for (int i = 0; i < kBoxes; ++i)
        segments.push_back({0, Vector3f(2.0f * float(i), 0, 0), Vector3f(2.0f * float(i), 0, 20)});
    // Between two walls: nothing.
    segments.push_back({0, Vector3f(1, 0, 0), Vector3f(1, 0, 20)});
    IRaycast* service = GetRaycastInterface();
    ASSERT_NE(service, nullptr);
    // Sized for every segment, although the one in the gap yields no result: walls are 1 wide and
    // 2 apart, so x = 1 is free.
    std::vector<RaycastSegmentResult> results(segments.size());

    for (const bool staticOnly : {false, true})
    {
        SCOPED_TRACE(staticOnly);
        const int n = service->BatchIntersect(segments.data(), int(segments.size()), results.data(), ~0u, staticOnly);
        ASSERT_EQ(n, kBoxes);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(results[size_t(i)].index, uint32_t(i));
            // Only segment 0 meets the mover, whose near face is at z = 5 - 0.5 = 4.5. With
            // staticOnly the collider on a rigidbody is passed over and the same segment reaches
            // the wall at 9.5.
            const bool blocked = i == 0 && !staticOnly;
            const Collider* expected = blocked ? &moverCollider : row[size_t(i)];
            EXPECT_EQ(results[size_t(i)].colliderInstanceID, expected->GetInstanceID());
            EXPECT_NEAR(results[size_t(i)].point.z, blocked ? 4.5f : 9.5f, 1e-3f);
            // A collider on a body reports the body's ID here, a static one its own.
            EXPECT_EQ(results[size_t(i)].rigidbodyOrColliderInstanceID, blocked ? body.GetInstanceID() : expected->GetInstanceID());
        }
    }
    // The layer mask leaves the walls out.
    EXPECT_EQ(service->BatchIntersect(segments.data(), int(segments.size()), results.data(), 0u, false), 0);
}
} // namespace
