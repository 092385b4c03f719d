/*
 * Checks the functions that turn sizes and points into Box2D fixtures, above all what they refuse.
 * Box2D guards its own input largely with assertions, so bad numbers have to be caught before they
 * reach it: a refusal returns null or 0 and leaves the body without a new fixture. The fixture
 * class supplies one dynamic body in a new world, and FixtureCount shows whether a refused call
 * left anything behind. The polygon check is also tested alone, without a world.
 */
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Tools/TestMain/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class Shape2DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializePhysics2D();
        Body2DSetup setup;
        setup.type = b2_dynamicBody;
        body = CreateBox2DBody(*GetPhysics2DWorld(), setup);
    }
    void TearDown() override { CleanupPhysics2D(); }

    int FixtureCount() const
    {
        int n = 0;
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            ++n;
        return n;
    }

    // Owned by the world, so nothing here deletes it, and it must not be used after
    // CleanupPhysics2D.
    b2Body* body = nullptr;
};

TEST_F(Shape2DTest, InvalidBoxesAndCirclesAreRefusedWithAnError)
{
    // The last pair is positive and finite, so a test for sign and finiteness alone would let it
    // through; it is refused for being too small. NaN fails every ordered comparison, so a check
    // written as size <= 0 would miss it.
    const b2Vec2 sizes[] = {{0, 1}, {1, 0}, {-1, 1}, {kNaN, 1}, {1, kInf}, {1e-9f, 1e-9f}};
    for (const b2Vec2& size : sizes)
    {
        LogCapture log;
        EXPECT_EQ(CreateBoxFixture(*body, size, b2Vec2(0, 0), 0.0f, Fixture2DSetup()), nullptr) << size.x << "," << size.y;
        EXPECT_GE(log.Count(), 1u);
    }
    {
        LogCapture log;
        EXPECT_EQ(CreateBoxFixture(*body, b2Vec2(1, 1), b2Vec2(kNaN, 0), 0.0f, Fixture2DSetup()), nullptr);
        EXPECT_EQ(CreateBoxFixture(*body, b2Vec2(1, 1), b2Vec2(0, 0), kInf, Fixture2DSetup()), nullptr);
    }
    const float radii[] = {0.0f, -1.0f, kNaN, kInf};
    for (float r : radii)
    {
        LogCapture log;
        EXPECT_EQ(CreateCircleFixture(*body, r, b2Vec2(0, 0), Fixture2DSetup()), nullptr) << r;
        EXPECT_GE(log.Count(), 1u);
    }
    // Counted once after all the refusals, so a fixture left by any of them shows up here.
    EXPECT_EQ(FixtureCount(), 0);
    // The body's own pose must be finite too.
    LogCapture log;
    Body2DSetup bad;
    bad.position = b2Vec2(kNaN, 0);
    EXPECT_EQ(CreateBox2DBody(*GetPhysics2DWorld(), bad), nullptr);
}

TEST_F(Shape2DTest, BoxCoversItsSizeAtItsOffset)
{
    b2Fixture* f = CreateBoxFixture(*body, b2Vec2(6, 1), b2Vec2(1, 2), 0.0f, Fixture2DSetup());
    ASSERT_NE(f, nullptr);
    // ComputeAABB overwrites this value with the bounds at the body's present transform.
    b2AABB box = f->GetAABB(0);
    f->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
    // Box2D gives polygons a thin skin, b2_polygonRadius, on both sides, hence twice the radius on
    // top of the size.
    EXPECT_NEAR(box.upperBound.x - box.lowerBound.x, 6.0f + 2 * b2_polygonRadius, 1e-4f);
    EXPECT_NEAR(box.upperBound.y - box.lowerBound.y, 1.0f + 2 * b2_polygonRadius, 1e-4f);
    // The two bounds add up to twice the centre, 2 * 1, and the skin cancels out.
    EXPECT_NEAR(box.lowerBound.x + box.upperBound.x, 2.0f, 1e-4f);
}

TEST_F(Shape2DTest, EdgesAreTwoSidedSegmentsAndRefuseNonFinitePoints)
{
    const b2Vec2 chain[] = {{-1, 0}, {0, 0}, {0.001f, 0}, {1, 1}};
    std::vector<b2Fixture*> made;
    // The second segment is shorter than the weld distance and is skipped.
    EXPECT_EQ(CreateEdgeFixtures(*body, chain, 4, Fixture2DSetup(), &made), 2);
    ASSERT_EQ(made.size(), 2u);
    // A one-sided edge would let bodies pass from one side, which the rising circle case below
    // relies on not happening.
    EXPECT_TRUE(static_cast<b2EdgeShape*>(made[0]->GetShape())->m_oneSided == false);

    LogCapture log;
    // The segment from (1, 0) to (2, 0) is finite, yet the wanted count is 0: a bad first point
    // must not leave part of the chain behind.
    const b2Vec2 firstNaN[] = {{kNaN, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(CreateEdgeFixtures(*body, firstNaN, 3, Fixture2DSetup(), nullptr), 0);
    const b2Vec2 one[] = {{0, 0}};
    EXPECT_EQ(CreateEdgeFixtures(*body, one, 1, Fixture2DSetup(), nullptr), 0);
    // The two fixtures of the good chain are still there and the refused calls added none.
    EXPECT_EQ(FixtureCount(), 2);
}

TEST_F(Shape2DTest, ACircleRisingIntoAnEdgeFromBelowCollides)
{
    // Without gravity nothing but the edge can stop the ball, so staying below it means a
    // collision.
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    const b2Vec2 line[] = {{-5, 0}, {5, 0}};
    ASSERT_EQ(CreateEdgeFixtures(*GetPhysics2DGroundBody(), line, 2, Fixture2DSetup(), nullptr), 1);
    b2Body* ball = body;
    ball->SetTransform(b2Vec2(0, -2), 0);
    ASSERT_NE(CreateCircleFixture(*ball, 0.5f, b2Vec2(0, 0), Fixture2DSetup()), nullptr);
    ball->SetLinearVelocity(b2Vec2(0, 5));
    // 60 steps of 0.02 are 1.2 seconds; at speed 5 a ball from y -2 would reach y 4 if the edge
    // let it through.
    for (int i = 0; i < 60; ++i)
        GetPhysics2DWorld()->Step(0.02f, 8, 3);
    EXPECT_LT(ball->GetPosition().y, 0.0f);
}

TEST(Polygon2DCheck, AcceptsExactlyUsableConvexPolygons)
{
    struct Case
    {
        const char* name;
        std::vector<b2Vec2> points;
        bool valid;
        size_t kept;
    };
    // The last column counts the hull points left after welding and dropping inner points, and is
    // 0 for a refused shape. In the welded row, (0.01, 0.01) lies about 0.014 from the first
    // corner and merges with it, leaving a triangle. Nine points exceed Box2D's usual limit of
    // eight vertices. Winding does not matter, as the clockwise row shows.
    const Case cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, 4},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true, 4},
        {"inner point dropped", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}}, true, 4},
        {"welded duplicate", {{0, 0}, {1, 0}, {1, 1}, {0.01f, 0.01f}}, true, 3},
        {"two points", {{0, 0}, {1, 0}}, false, 0},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false, 0},
        {"all welded", {{0, 0}, {0.01f, 0}, {0, 0.01f}}, false, 0},
        {"nine points", {{0, 0}, {1, 0}, {2, 0.5f}, {2.5f, 1}, {2, 2}, {1, 2.5f}, {0, 2}, {-0.5f, 1}, {-0.2f, 0.3f}}, false, 0},
        {"NaN point", {{0, 0}, {kNaN, 0}, {1, 1}}, false, 0},
        {"infinite point", {{0, 0}, {kInf, 0}, {1, 1}}, false, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<b2Vec2> kept;
        EXPECT_EQ(IsValidPolygon2D(c.points.data(), static_cast<int>(c.points.size()), kept), c.valid) << c.name;
        EXPECT_EQ(kept.size(), c.kept) << c.name;
    }
}

TEST_F(Shape2DTest, InvalidPolygonIsRefusedAndValidOneKeepsItsPoints)
{
    {
        LogCapture log;
        const b2Vec2 line[] = {{0, 0}, {1, 1}, {2, 2}};
        EXPECT_EQ(CreatePolygonFixture(*body, line, 3, Fixture2DSetup()), nullptr);
        EXPECT_GE(log.Count(), 1u);
    }
    // Points 0.003 apart: far enough for our check, so they must all reach
    // the shape (the library's own weld is finer).
    const b2Vec2 pts[] = {{0, 0}, {1, 0}, {1, 1}, {0.0f, 1.0f}, {-0.06f, 0.5f}};
    b2Fixture* f = CreatePolygonFixture(*body, pts, 5, Fixture2DSetup());
    ASSERT_NE(f, nullptr);
    // The fifth point stands 0.06 outside the line from the fourth to the first, so it is a real
    // corner of the hull and must not be dropped as collinear.
    EXPECT_EQ(static_cast<b2PolygonShape*>(f->GetShape())->m_count, 5);
}
}
