/*
 * Casts rays and point queries against small scenes of boxes and polygons and checks which
 * colliders come back, in what order and with what numbers. BoxAt places a unit box and Cast runs
 * RaycastAll over the full depth range, while cases about depth, result room or camera rays call
 * the manager directly. The query settings are global, so a case that installs its own values
 * relies on TearDown to drop them. The last case compares the limited Raycast with the full
 * RaycastAll result by result.
 */
#include <string>
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Tests/Physics2DTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

class Physics2DQueryTest : public Physics2DSceneTest
{
protected:
    // Installed settings would otherwise carry over and change which colliders the next case hits.
    void TearDown() override
    {
        Physics2DSceneTest::TearDown();
        SetPhysics2DSettings(nullptr);
    }

    // The box is one unit wide and high, so its faces are 0.5 from the given point; z serves only
    // as the depth for filters and camera rays.
    BoxCollider2D& BoxAt(const char* name, float x, float y, float z = 0.0f)
    {
        GameObject& go = Make(name, Vector3f(x, y, z));
        return Add<BoxCollider2D>(go, "BoxCollider2D");
    }

    // A mask of -1 has every layer bit set, and the infinite bounds let any depth through.
    std::vector<RaycastHit2D> Cast(b2Vec2 origin, b2Vec2 direction, float distance, int mask = -1)
    {
        std::vector<RaycastHit2D> hits;
        GetPhysics2DManager()->RaycastAll(origin, direction, distance, mask, -kInf, kInf, hits);
        return hits;
    }
};
}

TEST_F(Physics2DQueryTest, RayStartingInsideABoxReportsItFirstWithTheNormalBack)
{
    BoxCollider2D& inside = BoxAt("inside", 0, 0);
    BoxCollider2D& ahead = BoxAt("ahead", 5, 0);
    // The direction has length 2 on purpose. It is normalised before use, so the ray is 10 long,
    // not 20: the face at 4.5 gives distance 4.5 and fraction 4.5 / 10 = 0.45.
    std::vector<RaycastHit2D> hits = Cast(b2Vec2(0, 0), b2Vec2(2, 0), 10.0f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].m_Collider, &inside);
    EXPECT_EQ(hits[0].m_Fraction, 0.0f);
    // There is no surface to take a normal from at the start point, so the normal is the reversed
    // ray direction.
    EXPECT_NEAR(hits[0].m_Normal.x, -1.0f, 1e-6f);
    EXPECT_EQ(hits[1].m_Collider, &ahead);
    EXPECT_NEAR(hits[1].m_Point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[1].m_Distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[1].m_Fraction, 0.45f, 1e-4f);

    Physics2DSettingsValues settings;
    settings.m_RaycastsStartInColliders = false;
    SetPhysics2DSettings(&settings);
    hits = Cast(b2Vec2(0, 0), b2Vec2(1, 0), 10.0f);
    // The box around the origin is skipped altogether, not reported at its far side.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].m_Collider, &ahead);
}

TEST_F(Physics2DQueryTest, DistanceRulesCapInfinityAndRefuseEmptyOrBrokenRays)
{
    BoxAt("far", 50.5f, 0);
    // +infinity: the hit 50 away has fraction 50.
    std::vector<RaycastHit2D> hits = Cast(b2Vec2(0, 0), b2Vec2(1, 0), kInf);
    ASSERT_EQ(hits.size(), 1u);
    // The near face is at 50.5 - 0.5 = 50. For an infinite ray the fraction equals the distance,
    // so it can be far above 1.
    EXPECT_NEAR(hits[0].m_Fraction, 50.0f, 1e-2f);
    EXPECT_NEAR(hits[0].m_Distance, 50.0f, 1e-3f);
    struct Case
    {
        b2Vec2 origin, direction;
        float distance;
    };
    // Each row breaks one thing: a zero, negative or NaN distance, a NaN origin, an infinite
    // direction, or a direction of no length. The box lies on the ray's line, and the result must
    // still be empty.
    const Case none[] = {
        {b2Vec2(0, 0), b2Vec2(1, 0), 0.0f},
        {b2Vec2(0, 0), b2Vec2(1, 0), -5.0f},
        {b2Vec2(0, 0), b2Vec2(1, 0), NAN},
        {b2Vec2(NAN, 0), b2Vec2(1, 0), 100.0f},
        {b2Vec2(0, 0), b2Vec2(kInf, 0), 100.0f},
        {b2Vec2(0, 0), b2Vec2(0, 0), 100.0f},
    };
    for (const Case& c : none)
        EXPECT_TRUE(Cast(c.origin, c.direction, c.distance).empty()) << c.origin.x << " " << c.direction.x << " " << c.distance;
    // A distance too large for floats still ends at a finite point.
    EXPECT_EQ(Cast(b2Vec2(0, 0), b2Vec2(1, 0), 3e38f).size(), 1u);
    RaycastHit2D one;
    // With room for 0 hits nothing is reported even though the box is there; room for 1 finds it.
    EXPECT_EQ(GetPhysics2DManager()->Raycast(b2Vec2(0, 0), b2Vec2(1, 0), kInf, -1, -kInf, kInf, &one, 0), 0);
    EXPECT_EQ(GetPhysics2DManager()->Raycast(b2Vec2(0, 0), b2Vec2(1, 0), kInf, -1, -kInf, kInf, &one, 1), 1);
}

TEST_F(Physics2DQueryTest, MasksTriggersAndDepthSelectColliders)
{
    BoxCollider2D& near = BoxAt("near", 2, 0, 0);
    BoxCollider2D& far = BoxAt("far", 4, 0, 5);
    near.GetGameObject().SetLayer(3);
    far.SetIsTrigger(true);
    // Clearing bit 3 hides the near box, which leaves the far one. It is a trigger, so triggers
    // are hit by default.
    EXPECT_EQ(Cast(b2Vec2(0, 0), b2Vec2(1, 0), 10.0f, ~(1 << 3)).size(), 1u);
    std::vector<RaycastHit2D> hits;
    // A minimum depth of 1 shuts out the near box at depth 0 and lets in the far one at 5.
    GetPhysics2DManager()->RaycastAll(b2Vec2(0, 0), b2Vec2(1, 0), 10.0f, -1, 1.0f, kInf, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].m_Collider, &far);
    // Bounds given the wrong way round are swapped.
    GetPhysics2DManager()->RaycastAll(b2Vec2(0, 0), b2Vec2(1, 0), 10.0f, -1, 1.0f, -1.0f, hits);
    // The bounds 1 and -1 become -1 to 1, which holds depth 0 but not 5. The same vector is passed
    // again, so a size of 1 also shows that old results are replaced, not added to.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].m_Collider, &near);
    Physics2DSettingsValues settings;
    settings.m_RaycastsHitTriggers = false;
    SetPhysics2DSettings(&settings);
    EXPECT_EQ(Cast(b2Vec2(0, 0), b2Vec2(1, 0), 10.0f).size(), 1u);
    std::vector<Collider2D*> found;
    // The point is the centre of the trigger box, so the trigger setting holds for overlap queries
    // as well as for rays.
    GetPhysics2DManager()->OverlapPoint(b2Vec2(4, 0), -1, -kInf, kInf, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(Physics2DQueryTest, CameraRaysMeetOverlappingSpritesNearestDepthFirst)
{
    BoxCollider2D& front = BoxAt("z0", 0, 0, 0);
    BoxCollider2D& back = BoxAt("z1", 0, 0, 1);
    RaycastHit2D hits[4];
    // The ray runs along z and meets each box at that box's depth. From z = -10 the boxes at 0 and
    // 1 are 10 and 11 away.
    int n = GetPhysics2DManager()->GetRayIntersection(Vector3f(0.1f, 0.1f, -10), Vector3f(0, 0, 1), kInf, -1, hits, 4);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].m_Collider, &front);
    EXPECT_EQ(hits[1].m_Collider, &back);
    EXPECT_NEAR(hits[0].m_Distance, 10.0f, 1e-4f);
    // From the other side the order turns round: the box at depth 1 is 9 away and the one at 0 is
    // 10.
    n = GetPhysics2DManager()->GetRayIntersection(Vector3f(0.1f, 0.1f, 10), Vector3f(0, 0, -1), kInf, -1, hits, 4);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].m_Collider, &back);
    // Results beyond the room given are dropped.
    EXPECT_EQ(GetPhysics2DManager()->GetRayIntersection(Vector3f(0.1f, 0.1f, 10), Vector3f(0, 0, -1), kInf, -1, hits, 1), 1);
    // Parallel to the plane, or of no length: nothing.
    EXPECT_EQ(GetPhysics2DManager()->GetRayIntersection(Vector3f(-5, 0, 0), Vector3f(1, 0, 0), kInf, -1, hits, 4), 0);
    // The ray points at both boxes, but its length is zero.
    EXPECT_EQ(GetPhysics2DManager()->GetRayIntersection(Vector3f(0, 0, -10), Vector3f(0, 0, 1), 0.0f, -1, hits, 4), 0);
}

// Overlapping boxes at one depth meet a camera ray in instance-ID order,
// whichever was made first and wherever the broad phase keeps them; a box
// in front still comes before both.
TEST_F(Physics2DQueryTest, CameraRaysMeetBoxesOfOneDepthInInstanceIDOrder)
{
    // The six boxes are shifted by at most 0.1 in x, so all of them cover the ray's point (0.1,
    // 0.1) and tie on distance.
    std::vector<BoxCollider2D*> boxes;
    for (int i = 0; i < 6; ++i)
        boxes.push_back(&BoxAt(("tie" + std::to_string(i)).c_str(), 0.05f * float(i % 3), 0.0f, 0.0f));
    // Moving some through the broad phase changes its order, not the answer.
    for (int i : {4, 1})
        boxes[size_t(i)]->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.01f, 0.0f, 0.0f));
    BoxCollider2D& front = BoxAt("front", 0, 0, -1);
    RaycastHit2D hits[8];
    for (const float z : {-10.0f, 10.0f})
    {
        const int n = GetPhysics2DManager()->GetRayIntersection(Vector3f(0.1f, 0.1f, z), Vector3f(0, 0, z < 0 ? 1.0f : -1.0f), kInf, -1, hits, 8);
        ASSERT_EQ(n, 7) << z;
        // From z = -10 the front box is 9 away and comes first, with the ties at 1 to 6. From z =
        // 10 it is 11 away and comes last, at 6, with the ties at 0 to 5.
        const int firstTie = z < 0 ? 1 : 0;
        EXPECT_EQ(hits[z < 0 ? 0 : 6].m_Collider, &front) << z;
        // Six tied hits make five neighbouring pairs, hence the bound of firstTie + 5.
        for (int i = firstTie; i < firstTie + 5; ++i)
            EXPECT_LT(hits[i].m_Collider->GetInstanceID(), hits[i + 1].m_Collider->GetInstanceID()) << z << " at " << i;
    }
}

TEST_F(Physics2DQueryTest, AConcaveColliderGivesOneHitForItsNearestPiece)
{
    GameObject& go = Make("comb", Vector3f(5, 0, 0));
    PolygonCollider2D& poly = Add<PolygonCollider2D>(go, "PolygonCollider2D");
    poly.m_Poly.m_Paths = {{b2Vec2(-1, -1), b2Vec2(1, -1), b2Vec2(1, 1), b2Vec2(0.5f, 1), b2Vec2(0.5f, -0.5f), b2Vec2(-0.5f, -0.5f),
        b2Vec2(-0.5f, 1), b2Vec2(-1, 1)}};
    poly.Recreate(false, nullptr);
    ASSERT_GE(poly.GetFixtures().size(), 2u);
    // At y = 0.5 the ray crosses both upright arms, x from 4 to 4.5 and from 5.5 to 6, which
    // belong to different pieces. One hit per collider is reported, at the nearer arm.
    std::vector<RaycastHit2D> hits = Cast(b2Vec2(0, 0.5f), b2Vec2(1, 0), 20.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].m_Point.x, 4.0f, 1e-3f);
}

// A cast that hands out only the nearest few hits must give exactly the
// first few of the full list, whatever the library skips on the way: ties
// (boxes whose faces line up), a box the ray starts in, colliders of several
// pieces, a masked layer, a depth outside the range and a trigger.
TEST_F(Physics2DQueryTest, TheNearestFewAreTheFirstFewOfAllHits)
{
    for (int i = 0; i < 12; ++i)
    {
        // Boxes i and i + 6 share x and depth, one above y = 0 and one below, so their faces line
        // up and give ties.
        const float x = 2.0f + 1.5f * float(i % 6);
        BoxCollider2D& box = BoxAt(("box" + std::to_string(i)).c_str(), x, i < 6 ? 0.5f : -0.5f, float(i % 3));
        if (i == 7)
            box.GetGameObject().SetLayer(4);
        if (i == 9)
            box.SetIsTrigger(true);
    }
    BoxAt("start", 0, 0);
    GameObject& go = Make("comb", Vector3f(13, 0, 0));
    PolygonCollider2D& comb = Add<PolygonCollider2D>(go, "PolygonCollider2D");
    comb.m_Poly.m_Paths = {{b2Vec2(-1, -1), b2Vec2(1, -1), b2Vec2(1, 1), b2Vec2(0.5f, 1), b2Vec2(0.5f, -0.5f), b2Vec2(-0.5f, -0.5f),
        b2Vec2(-0.5f, 1), b2Vec2(-1, 1)}};
    comb.Recreate(false, nullptr);

    Physics2DManager& manager = *GetPhysics2DManager();
    // The first origin is inside the start box, the second is left of it, and the third is beyond
    // the comb, so that the ray runs back through the scene.
    const b2Vec2 origins[] = {b2Vec2(0, 0), b2Vec2(-1, 0.25f), b2Vec2(16, -0.2f)};
    for (const b2Vec2& origin : origins)
        for (int a = -6; a <= 6; ++a)
        {
            const b2Vec2 direction = origin.x > 10 ? b2Vec2(-1.0f, 0.03f * float(a)) : b2Vec2(1.0f, 0.03f * float(a));
            // A maximum depth of 1.5 drops the boxes at depth 2.
            for (const float maxDepth : {kInf, 1.5f})
            {
                std::vector<RaycastHit2D> all;
                manager.RaycastAll(origin, direction, 30.0f, ~(1 << 4), -kInf, maxDepth, all);
                // Goes one past the full count, so a request for more hits than exist is covered
                // too, and an empty list is still tried with size 1.
                for (int size = 1; size <= int(all.size()) + 1; ++size)
                {
                    // At most 13 colliders can be hit (11 unmasked boxes, the start box and the
                    // comb), so the largest size is 14 and fits.
                    RaycastHit2D few[16];
                    const int n = manager.Raycast(origin, direction, 30.0f, ~(1 << 4), -kInf, maxDepth, few, size);
                    ASSERT_EQ(n, std::min(size, int(all.size()))) << origin.x << " " << a << " size " << size;
                    for (int i = 0; i < n; ++i)
                    {
                        EXPECT_EQ(few[i].m_Collider, all[size_t(i)].m_Collider) << origin.x << " " << a << " size " << size << " at " << i;
                        // Compared exactly, without a tolerance: both calls must arrive at the
                        // same floats.
                        EXPECT_EQ(few[i].m_Fraction, all[size_t(i)].m_Fraction);
                        EXPECT_EQ(few[i].m_Point.x, all[size_t(i)].m_Point.x);
                    }
                }
            }
        }
}
