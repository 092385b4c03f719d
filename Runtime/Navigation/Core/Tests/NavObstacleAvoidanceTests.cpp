#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Navigation/Core/NavObstacleAvoidance.h"

namespace
{
const float kZero[3] = {0, 0, 0};

NavAvoidanceParams Pattern(int divs, int rings, int depth)
{
    NavAvoidanceParams params;
    params.adaptiveDivs = uint8_t(divs);
    params.adaptiveRings = uint8_t(rings);
    params.adaptiveDepth = uint8_t(depth);
    return params;
}
} // namespace

TEST(NavObstacleAvoidance, WithNothingAroundTheDesiredVelocityStands)
{
    NavAvoidanceQuery query;
    query.reset();
    const float pos[] = {1, 0, 1}, vel[] = {0.5f, 0, 0}, dvel[] = {1.0f, 0, 2.0f};
    float nvel[3];
    EXPECT_EQ(query.sampleVelocityAdaptive(pos, 0.5f, 3.0f, vel, dvel, nvel, NavAvoidanceParams()), 0);
    EXPECT_FLOAT_EQ(nvel[0], 1.0f);
    EXPECT_FLOAT_EQ(nvel[2], 2.0f);

    // With a neighbour but no speed allowed: standing still.
    const float other[] = {3, 0, 1};
    query.addCircle(other, 0.5f, 0.5f, kZero, kZero);
    EXPECT_EQ(query.sampleVelocityAdaptive(pos, 0.5f, 0.0f, vel, dvel, nvel, NavAvoidanceParams()), 0);
    EXPECT_EQ(nvel[0], 0.0f);
    EXPECT_EQ(nvel[2], 0.0f);
}

TEST(NavObstacleAvoidance, ThePatternIsClampedToItsLimits)
{
    // A desired velocity of 0 keeps every sample within vmax: each counts.
    struct Case
    {
        int divs, rings, depth, samples;
    };
    const Case cases[] = {
        {7, 3, 3, 3 * (1 + 7 * 3)},
        {0, 1, 1, 1 + 1},
        {40, 1, 1, 1 + 32},
        {7, 9, 1, 1 + 7 * 4},
        {7, 0, 2, 2 * (1 + 7)},
        {7, 3, 0, 0},
    };
    for (const Case& c : cases)
    {
        NavAvoidanceQuery query;
        query.reset();
        const float other[] = {3, 0, 0};
        query.addCircle(other, 0.5f, 0.5f, kZero, kZero);
        float nvel[3];
        EXPECT_EQ(query.sampleVelocityAdaptive(kZero, 0.5f, 2.0f, kZero, kZero, nvel, Pattern(c.divs, c.rings, c.depth)), c.samples)
            << c.divs << " divisions, " << c.rings << " rings, depth " << c.depth;
    }
}

TEST(NavObstacleAvoidance, OverlappingCirclesPreferMovingApart)
{
    NavAvoidanceQuery query;
    query.reset();
    const float other[] = {0.5f, 0, 0};
    query.addCircle(other, 0.5f, 0.5f, kZero, kZero);
    query.prepare(kZero, kZero, 1.0f, NavAvoidanceParams());
    const float away[] = {-1, 0, 0}, towards[] = {1, 0, 0};
    const float penaltyAway = query.processSample(away, kZero, 0.5f, kZero, kZero);
    const float penaltyTowards = query.processSample(towards, kZero, 0.5f, kZero, kZero);
    EXPECT_LT(penaltyAway, penaltyTowards);
    EXPECT_TRUE(std::isfinite(penaltyAway));
}

TEST(NavObstacleAvoidance, TheWeightSaysWhoseVelocityCounts)
{
    // A neighbour 2 ahead coming at 1 per second; standing still as the
    // candidate. Weight 0: its velocity is ignored and there is no hit.
    // Weight 1: it keeps its velocity and the circles touch after 1 s.
    const float other[] = {2, 0, 0}, coming[] = {-1, 0, 0};
    float penalty[2];
    for (int w = 0; w < 2; ++w)
    {
        NavAvoidanceQuery query;
        query.reset();
        query.addCircle(other, 0.5f, float(w), coming, coming);
        query.prepare(kZero, kZero, 1.0f, NavAvoidanceParams());
        penalty[w] = query.processSample(kZero, kZero, 0.5f, kZero, kZero);
    }
    const NavAvoidanceParams defaults;
    // The side term min(0.5 dp.vab + 0.5, 2 np.vab) is 0 for both: np is
    // perpendicular to the line between them and vab lies on it.
    const float expected0 = defaults.weightSide * 0.0f + defaults.weightToi / (1.0f + 0.1f);
    const float expected1 = defaults.weightSide * 0.0f + defaults.weightToi / (0.5f + 0.1f);
    EXPECT_NEAR(penalty[0], expected0, 1e-5f);
    EXPECT_NEAR(penalty[1], expected1, 1e-5f);
}

TEST(NavObstacleAvoidance, WallsAheadAndWallsTouched)
{
    const NavAvoidanceParams params;
    // Oriented as the crowd adds walls: the agent (x < 1) on the side where
    // triArea2D(pos, p, q) >= 0.
    const float p[] = {1, 0, 5}, q[] = {1, 0, -5};
    const float ahead[] = {1, 0, 0}, back[] = {-1, 0, 0};
    {
        // A wall 1 ahead: hit after 1 s, which counts double (2 s = the horizon).
        NavAvoidanceQuery query;
        query.reset();
        query.addSegment(p, q);
        query.prepare(kZero, kZero, 1.0f, params);
        const float toward = query.processSample(ahead, kZero, 0.5f, kZero, kZero);
        const float half[] = {0.5f, 0, 0};
        const float slower = query.processSample(half, kZero, 0.5f, kZero, kZero);
        // 1 ahead at 1/s: tmin = 2 x 1 = 2 = the horizon, no worse than none.
        EXPECT_NEAR(toward, params.weightDesVel * 1.0f + params.weightCurVel * 1.0f + params.weightToi / 1.1f, 1e-5f);
        EXPECT_LT(slower, toward);
    }
    {
        // The sign of the ray: a wall half a unit ahead is hit after 0.5 s
        // (counted double: 1 s, half the horizon); the same wall behind is
        // never hit.
        const struct
        {
            const char* what;
            float p[3], q[3];
            float toi;
        } walls[] = {
            {"ahead", {0.5f, 0, 5}, {0.5f, 0, -5}, params.weightToi / 0.6f},
            {"behind", {-0.5f, 0, -5}, {-0.5f, 0, 5}, params.weightToi / 1.1f},
        };
        for (const auto& wall : walls)
        {
            NavAvoidanceQuery query;
            query.reset();
            query.addSegment(wall.p, wall.q);
            query.prepare(kZero, kZero, 1.0f, params);
            const float penalty = query.processSample(ahead, kZero, 0.5f, kZero, kZero);
            EXPECT_NEAR(penalty - params.weightDesVel - params.weightCurVel, wall.toi, 1e-4f) << wall.what;
        }
    }
    {
        // Standing on the wall: moving into it hits at once, moving away not.
        const float onWall[] = {1, 0, 0};
        NavAvoidanceQuery query;
        query.reset();
        query.addSegment(p, q);
        query.prepare(onWall, kZero, 1.0f, params);
        EXPECT_EQ(query.getSegment(0).touch, 1);
        const float into = query.processSample(ahead, onWall, 0.5f, kZero, kZero);
        const float off = query.processSample(back, onWall, 0.5f, kZero, kZero);
        EXPECT_NEAR(into - params.weightDesVel - params.weightCurVel, params.weightToi / 0.1f, 1e-4f);
        EXPECT_NEAR(off - params.weightDesVel - params.weightCurVel, params.weightToi / 1.1f, 1e-4f);
    }
}

TEST(NavObstacleAvoidance, AHeadOnNeighbourGivesABetterVelocityThanTheDesiredOne)
{
    NavAvoidanceQuery query;
    query.reset();
    const float other[] = {2, 0, 0}, coming[] = {-1, 0, 0};
    query.addCircle(other, 0.5f, 0.5f, coming, coming);
    const float dvel[] = {1, 0, 0};
    float nvel[3];
    const int samples = query.sampleVelocityAdaptive(kZero, 0.5f, 1.0f, dvel, dvel, nvel, NavAvoidanceParams());
    EXPECT_GT(samples, 0);
    // The search ends on a velocity that scores better than going on.
    const float chosen = query.processSample(nvel, kZero, 0.5f, dvel, dvel);
    const float straight = query.processSample(dvel, kZero, 0.5f, dvel, dvel);
    EXPECT_LT(chosen, straight);
    EXPECT_LT(nvel[0], 1.0f) << "it gives way";
    EXPECT_LE(nvel[0] * nvel[0] + nvel[2] * nvel[2], (1.0f + 0.001f) * (1.0f + 0.001f));
    // Circles and segments beyond eight are ignored.
    for (int i = 0; i < 10; ++i)
    {
        query.addCircle(other, 0.5f, 0.5f, coming, coming);
        query.addSegment(other, coming);
    }
    EXPECT_EQ(query.getCircleCount(), NavAvoidanceQuery::kMaxCircles);
    EXPECT_EQ(query.getSegmentCount(), NavAvoidanceQuery::kMaxSegments);
}
