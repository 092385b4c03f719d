// The expected values below were worked out by hand (and checked with a few
// lines of python3, double precision), not by running this code.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Navigation/Core/NavGeometry.h"

namespace
{
// The unit square in x-z, wound so that its inside is the non-negative side
// of every edge: (0,0) (0,1) (1,1) (1,0).
const float kSquare[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};

TEST(NavGeometry, ClosestHeightKeepsASmallToleranceOutsideEdges)
{
    // a = (0,1,0), b = (0,3,1), c = (1,2,0): e0 = c - a = (1,1,0), e1 = b - a = (0,2,1),
    // so a point (u, ?, v) has barycentrics u (along e0) and v (along e1), and
    // h = 1 + u + 2v.
    const float a[] = {0, 1, 0}, b[] = {0, 3, 1}, c[] = {1, 2, 0};
    struct Case
    {
        float u, v;
        bool hit;
        float height;
    };
    const Case cases[] = {
        {0.25f, 0.25f, true, 1.75f},       // inside: 1 + 0.25 + 0.5
        {-0.00005f, 0.5f, true, 1.99995f}, // 0.00005 outside the edge ac: within 0.0001
        {-0.0002f, 0.5f, false, 0},        // 0.0002 outside: refused
        {0.5f, 0.50005f, true, 2.5001f},   // u + v = 1.00005 <= 1.0001
        {0.5f, 0.5002f, false, 0},         // u + v = 1.0002
    };
    for (const Case& test : cases)
    {
        const float p[] = {test.u, 100.0f, test.v};
        float h = -7.0f;
        EXPECT_EQ(closestHeightPointTriangle(p, a, b, c, h), test.hit) << test.u << "," << test.v;
        if (test.hit)
            EXPECT_NEAR(h, test.height, 2e-6f);
        else
            EXPECT_EQ(h, -7.0f) << "a miss leaves the height alone";
    }
}

TEST(NavGeometry, DegenerateTrianglesHaveNoHeight)
{
    // Collinear in x-z (the determinant dot00 dot11 - dot01^2 is 8 * 2 - 4^2 = 0),
    // and a triangle of one repeated point.
    const float a[] = {0, 0, 0}, b[] = {1, 5, 1}, c[] = {2, 0, 2};
    const float p[] = {1, 0, 1};
    float h = 42.0f;
    EXPECT_FALSE(closestHeightPointTriangle(p, a, b, c, h));
    EXPECT_FALSE(closestHeightPointTriangle(p, a, a, a, h));
    EXPECT_EQ(h, 42.0f);
    // A vertical triangle (all in one x-z line) likewise.
    const float d[] = {0, 0, 0}, e[] = {0, 3, 0}, f[] = {1, 0, 0};
    EXPECT_FALSE(closestHeightPointTriangle(p, d, e, f, h));
}

TEST(NavGeometry, DistanceToSegment)
{
    struct Case
    {
        float pt[3], p[3], q[3];
        float dist, t;
    };
    const Case cases[] = {
        {{3, 9, 4}, {0, 5, 0}, {0, 5, 0}, 25.0f, 0.0f},  // p = q: distance to p, t = 0
        {{1, 0, 2}, {0, 0, 0}, {4, 0, 0}, 4.0f, 0.25f},  // foot at x = 1
        {{-2, 0, 1}, {0, 0, 0}, {4, 0, 0}, 5.0f, 0.0f},  // before p: clamped
        {{7, 3, -4}, {0, 0, 0}, {4, 0, 0}, 25.0f, 1.0f}, // beyond q: (3, -4) from q
        {{1, 0, 1}, {0, 0, 0}, {2, 0, 2}, 0.0f, 0.5f},   // on the segment
    };
    for (const Case& test : cases)
    {
        float t = -1.0f;
        EXPECT_FLOAT_EQ(distancePtSegSqr2D(test.pt, test.p, test.q, t), test.dist);
        EXPECT_FLOAT_EQ(t, test.t);
    }
}

TEST(NavGeometry, ClosestPointOnTriangleInEveryRegion)
{
    // The right triangle a = (0,0,0), b = (2,0,0), c = (0,0,2) in the ground plane.
    const float a[] = {0, 0, 0}, b[] = {2, 0, 0}, c[] = {0, 0, 2};
    struct Case
    {
        float p[3];
        float expected[3];
    };
    const Case cases[] = {
        {{-1, 3, -1}, {0, 0, 0}},        // vertex region of a
        {{5, 0, -1}, {2, 0, 0}},         // vertex region of b
        {{-1, 0, 4}, {0, 0, 2}},         // vertex region of c
        {{1, 1, -1}, {1, 0, 0}},         // edge ab
        {{-3, 2, 0.5f}, {0, 0, 0.5f}},   // edge ac
        {{3, 0, 3}, {1, 0, 1}},          // edge bc: (3,3) projects onto x + z = 2 at (1,1)
        {{0.5f, 3, 0.5f}, {0.5f, 0, 0.5f}}, // inside: straight down
    };
    for (const Case& test : cases)
    {
        float closest[3];
        closestPtPointTriangle(closest, test.p, a, b, c);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(closest[i], test.expected[i], 1e-6f) << test.p[0] << "," << test.p[1] << "," << test.p[2] << " axis " << i;
    }
}

TEST(NavGeometry, ClassifyOffMeshPointBySide)
{
    const float bmin[] = {0, 0, 0}, bmax[] = {10, 5, 10};
    struct Case
    {
        float x, z;
        int side;
    };
    const Case cases[] = {
        {0, 0, 255},   // the lower corner itself is inside: x = bmin.x is not below it
        {5, 5, 255},   // inside
        {10, 5, 0},    // x = bmax.x counts as beyond: +x
        {10, 10, 1},   // +x +z
        {5, 10, 2},    // +z
        {-1, 10, 3},   // -x +z
        {-1, 5, 4},    // -x
        {-1, -1, 5},   // -x -z
        {5, -1, 6},    // -z
        {10, -1, 7},   // +x -z
    };
    for (const Case& test : cases)
    {
        const float pt[] = {test.x, 100.0f, test.z};
        EXPECT_EQ(int(classifyOffMeshPoint(pt, bmin, bmax)), test.side) << test.x << "," << test.z;
    }
}

TEST(NavGeometry, PointInConvexPolygonCountsEdgesInside)
{
    struct Case
    {
        float x, z;
        bool inside;
    };
    const Case cases[] = {
        {0.5f, 0.5f, true}, {0.5f, 0.0f, true}, {0.0f, 0.0f, true}, {1.0f, 0.3f, true},
        {0.5f, -0.001f, false}, {1.001f, 0.5f, false}, {-0.5f, 2.0f, false},
    };
    for (const Case& test : cases)
    {
        const float pt[] = {test.x, 0, test.z};
        EXPECT_EQ(pointInConvexPolygon(pt, kSquare, 4), test.inside) << test.x << "," << test.z;
    }
    const float pt[] = {123, 0, -45};
    EXPECT_TRUE(pointInConvexPolygon(pt, kSquare, 0)) << "an empty polygon holds every point";
}

TEST(NavGeometry, SegmentClippingAgainstAPolygon)
{
    float tmin, tmax;
    int segMin, segMax;
    // (-1, 0.5) to (2, 0.5): enters across x = 0 (edge 0, from vertex 0 to 1)
    // at t = 1/3 and leaves across x = 1 (edge 2) at t = 2/3.
    const float p0[] = {-1, 0, 0.5f}, p1[] = {2, 0, 0.5f};
    ASSERT_TRUE(intersectSegmentPoly2D(p0, p1, kSquare, 4, tmin, tmax, segMin, segMax));
    EXPECT_NEAR(tmin, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(tmax, 2.0f / 3.0f, 1e-6f);
    EXPECT_EQ(segMin, 0);
    EXPECT_EQ(segMax, 2);
    // Wholly inside: nothing is crossed.
    const float q0[] = {0.25f, 0, 0.25f}, q1[] = {0.75f, 0, 0.5f};
    ASSERT_TRUE(intersectSegmentPoly2D(q0, q1, kSquare, 4, tmin, tmax, segMin, segMax));
    EXPECT_EQ(tmin, 0.0f);
    EXPECT_EQ(tmax, 1.0f);
    EXPECT_EQ(segMin, -1);
    EXPECT_EQ(segMax, -1);
    // Parallel to the edge z = 0 and outside it: refused at the first edge.
    const float r0[] = {-1, 0, -0.5f}, r1[] = {2, 0, -0.5f};
    EXPECT_FALSE(intersectSegmentPoly2D(r0, r1, kSquare, 4, tmin, tmax, segMin, segMax));
    // Passing beside the square.
    const float s0[] = {-1, 0, 3}, s1[] = {3, 0, 1.5f};
    EXPECT_FALSE(intersectSegmentPoly2D(s0, s1, kSquare, 4, tmin, tmax, segMin, segMax));
}

TEST(NavGeometry, DistancesToPolygonEdges)
{
    // (0.5, 0.25): edge 0 (x = 0) at 0.25, edge 1 (z = 1) at 0.5625, edge 2
    // (x = 1) at 0.25, edge 3 (z = 0, from (1,0) to (0,0)) at 0.0625.
    float ed[4], et[4];
    const float pt[] = {0.5f, 0, 0.25f};
    EXPECT_TRUE(distancePtPolyEdgesSqr(pt, kSquare, 4, ed, et));
    EXPECT_FLOAT_EQ(ed[0], 0.25f);
    EXPECT_FLOAT_EQ(ed[1], 0.5625f);
    EXPECT_FLOAT_EQ(ed[2], 0.25f);
    EXPECT_FLOAT_EQ(ed[3], 0.0625f);
    EXPECT_FLOAT_EQ(et[0], 0.25f);
    EXPECT_FLOAT_EQ(et[3], 0.5f);
    const float outside[] = {2, 0, 0.5f};
    EXPECT_FALSE(distancePtPolyEdgesSqr(outside, kSquare, 4, ed, et));
    EXPECT_FLOAT_EQ(ed[2], 1.0f);
}

TEST(NavGeometry, PolygonOverlap)
{
    const float shifted[] = {0.5f, 0, 0.5f, 0.5f, 0, 1.5f, 1.5f, 0, 1.5f, 1.5f, 0, 0.5f};
    const float touching[] = {1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
    const float apart[] = {3, 0, 0, 3, 0, 1, 4, 0, 1, 4, 0, 0};
    const float triangle[] = {0.9f, 0, 0.9f, 0.9f, 0, 3, 3, 0, 0.9f};
    EXPECT_TRUE(overlapPolyPoly2D(kSquare, 4, shifted, 4));
    EXPECT_FALSE(overlapPolyPoly2D(kSquare, 4, touching, 4)) << "shared edges do not overlap (0.0001 margin)";
    EXPECT_FALSE(overlapPolyPoly2D(kSquare, 4, apart, 4));
    EXPECT_TRUE(overlapPolyPoly2D(kSquare, 4, triangle, 3));
}
} // namespace
