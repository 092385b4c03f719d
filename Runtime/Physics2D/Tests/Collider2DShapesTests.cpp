/*
 * Builds Box2D fixtures from collider values on the shared ground body and checks the size,
 * position or refusal that results. The functions that clamp collider values, pick a material and
 * build a regular polygon are checked on plain values, without a world. The fixture cases need
 * InitializePhysics2D to have run before Ground is called, so their test class brackets each one
 * with set-up and clean-up.
 */
#include "Runtime/Physics2D/Collider2DShapes.h"
#include "Runtime/Physics2D/Physics2DManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class Collider2DShapesTest : public ::testing::Test
{
protected:
    // A new world for each test means the ground body starts without fixtures, which the
    // empty-list check below relies on.
    void SetUp() override { InitializePhysics2D(); }
    void TearDown() override { CleanupPhysics2D(); }
    b2Body& Ground() { return *GetPhysics2DGroundBody(); }
};

TEST_F(Collider2DShapesTest, ScaleReachesBoxAndCircle)
{
    // Size 2 x 1 scaled by (3, 1) gives 6 x 1. Box2D widens a polygon's bounds by b2_polygonRadius
    // on each side, so twice that is taken off before comparing.
    b2Fixture* box = CreateBoxCollider2D(Ground(), ShapeMatrix2D::Scale(3, 1), b2Vec2(2, 1), b2Vec2(0, 0), Fixture2DSetup());
    ASSERT_NE(box, nullptr);
    b2AABB aabb;
    box->GetShape()->ComputeAABB(&aabb, Ground().GetTransform(), 0);
    EXPECT_NEAR(aabb.upperBound.x - aabb.lowerBound.x - 2 * b2_polygonRadius, 6.0f, 1e-4f);
    EXPECT_NEAR(aabb.upperBound.y - aabb.lowerBound.y - 2 * b2_polygonRadius, 1.0f, 1e-4f);

    // The matrix moves the centre from x 1 to 2, while the separate scale vector sizes the radius:
    // 1 becomes 2, not shrunk by the 0.5.
    b2Fixture* circle = CreateCircleCollider2D(Ground(), ShapeMatrix2D::Scale(2, 0.5f), b2Vec2(2, 0.5f), 1.0f, b2Vec2(1, 0), Fixture2DSetup());
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->GetShape()->m_radius, 2.0f);
    EXPECT_FLOAT_EQ(static_cast<b2CircleShape*>(circle->GetShape())->m_p.x, 2.0f);
}

TEST_F(Collider2DShapesTest, DegenerateShapesCreateNothing)
{
    EXPECT_EQ(CreateBoxCollider2D(Ground(), ShapeMatrix2D::Scale(0, 1), b2Vec2(1, 1), b2Vec2(0, 0), Fixture2DSetup()), nullptr);
    EXPECT_EQ(CreateBoxCollider2D(Ground(), ShapeMatrix2D::Scale(kNaN, 1), b2Vec2(1, 1), b2Vec2(0, 0), Fixture2DSetup()), nullptr);
    EXPECT_EQ(CreateCircleCollider2D(Ground(), ShapeMatrix2D(), b2Vec2(1, 1), kNaN, b2Vec2(0, 0), Fixture2DSetup()), nullptr);
    const std::vector<b2Vec2> close = {{0, 0}, {0.007f, 0}};
    EXPECT_EQ(CreateEdgeCollider2D(Ground(), ShapeMatrix2D(), close, Fixture2DSetup(), nullptr), 0);
    // One NaN point rejects the whole chain, although (1, 0) and (2, 0) alone would form an edge.
    const std::vector<b2Vec2> nanFirst = {{kNaN, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(CreateEdgeCollider2D(Ground(), ShapeMatrix2D(), nanFirst, Fixture2DSetup(), nullptr), 0);
    // Must come before the tiny circle below, which does add a fixture.
    EXPECT_EQ(Ground().GetFixtureList(), nullptr);
    // A zero-scaled circle still gets the smallest radius rather than none.
    b2Fixture* tiny = CreateCircleCollider2D(Ground(), ShapeMatrix2D(), b2Vec2(0, 0), 1.0f, b2Vec2(0, 0), Fixture2DSetup());
    ASSERT_NE(tiny, nullptr);
    EXPECT_FLOAT_EQ(tiny->GetShape()->m_radius, 0.0001f);
}

TEST(Collider2DConsistency, BoxAndCircleValues)
{
    struct Case
    {
        b2Vec2 size, center;
        b2Vec2 wantSize, wantCenter;
    };
    // A NaN component resets the whole size, so (NaN, 2) becomes (1, 1) and not (1, 2). Finite
    // values are clamped one by one, so -1 and 0 both become 0.0001.
    const Case boxes[] = {
        {{kNaN, 2}, {kNaN, 1}, {1, 1}, {0, 0}},
        {{-1, 0}, {1, 2}, {0.0001f, 0.0001f}, {1, 2}},
        {{3, 4}, {0, 0}, {3, 4}, {0, 0}},
    };
    for (const Case& c : boxes)
    {
        b2Vec2 size = c.size, center = c.center;
        CheckBoxCollider2D(size, center);
        EXPECT_FLOAT_EQ(size.x, c.wantSize.x);
        EXPECT_FLOAT_EQ(size.y, c.wantSize.y);
        EXPECT_FLOAT_EQ(center.x, c.wantCenter.x);
    }
    // Input, then expected radius: NaN and negatives go to the lower bound, 2e6 to the upper one.
    const float radii[][2] = {{kNaN, 0.0001f}, {-1, 0.0001f}, {2e6f, 1e6f}, {0.5f, 0.5f}};
    for (const auto& r : radii)
    {
        float radius = r[0];
        b2Vec2 center(0, 0);
        CheckCircleCollider2D(radius, center);
        EXPECT_FLOAT_EQ(radius, r[1]) << r[0];
    }
}

TEST(Collider2DMaterial, OwnThenDefaultThenBuiltIn)
{
    // The fallback's negative restitution shows that values are clamped on the way in. One setup
    // serves all three calls, so each has to overwrite the friction left by the one before.
    Material2DValues own{0.1f, 0.2f}, fallback{0.7f, -3.0f};
    Fixture2DSetup setup;
    ApplyMaterial2D(setup, &own, &fallback);
    EXPECT_FLOAT_EQ(setup.friction, 0.1f);
    ApplyMaterial2D(setup, nullptr, &fallback);
    EXPECT_FLOAT_EQ(setup.friction, 0.7f);
    EXPECT_FLOAT_EQ(setup.restitution, 0.0f);
    ApplyMaterial2D(setup, nullptr, nullptr);
    EXPECT_FLOAT_EQ(setup.friction, 0.4f);
}

TEST(Collider2DPolygon, RegularPentagonStartsStraightUp)
{
    // The corners run clockwise from the top: the second lies 72 degrees on, at x = sin(72°),
    // about 0.951.
    const std::vector<b2Vec2> p = CreateRegularPolygon2D(5, 1, 1, 0, 0);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_FLOAT_EQ(p[0].y, 1.0f);
    EXPECT_NEAR(p[1].x, std::sin(6.2831855f / 5), 1e-6f);
    std::vector<b2Vec2> kept;
    EXPECT_TRUE(IsValidPolygon2D(p.data(), 5, kept));
}
}
