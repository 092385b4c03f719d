/*
 * Tessellates contours and compares the summed triangle area with the area the shape should cover.
 * Each case uses a new tessellator, adds its contours, tessellates, and only then reads vertices
 * and triangles.
 */
#include <gtest/gtest.h>
#include "Runtime/Core/Tessellator.h"

namespace
{
// Half the cross product of two edges, positive for counter-clockwise corners. Vertices are packed
// x, y pairs, hence the factor 2.
float TriangleArea(const float* v, const int* tri)
{
    const float* a = v + tri[0] * 2;
    const float* b = v + tri[1] * 2;
    const float* c = v + tri[2] * 2;
    return 0.5f * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

float TotalArea(const Tessellator& t)
{
    float sum = 0;
    for (int i = 0; i < t.GetTriangleCount(); ++i)
    {
        const int* tri = t.GetTriangles() + i * 3;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(tri[k], 0);
            EXPECT_LT(tri[k], t.GetVertexCount());
        }
        float a = TriangleArea(t.GetVertices(), tri);
        // Absolute values keep triangles of opposite winding from cancelling out. Triangles that
        // overlap would push the sum above the true area.
        sum += a < 0 ? -a : a;
    }
    return sum;
}
}

TEST(Tessellator, SquareWithHole)
{
    // Outer square counter-clockwise, hole clockwise; strided records.
    struct P { float x, y, pad; };
    const P outer[4] = { { 0, 0, 9 }, { 10, 0, 9 }, { 10, 10, 9 }, { 0, 10, 9 } };
    const P hole[4] = { { 3, 3, 9 }, { 3, 7, 9 }, { 7, 7, 9 }, { 7, 3, 9 } };

    Tessellator t;
    ASSERT_TRUE(t.IsValid());
    t.AddContour(outer, sizeof(P), 4);
    ASSERT_TRUE(t.Tessellate());
    EXPECT_EQ(t.GetTriangleCount(), 2);
    EXPECT_FLOAT_EQ(TotalArea(t), 100.0f);

    Tessellator withHole;
    withHole.AddContour(outer, sizeof(P), 4);
    withHole.AddContour(hole, sizeof(P), 4);
    ASSERT_TRUE(withHole.Tessellate());
    EXPECT_EQ(withHole.GetVertexCount(), 8);
    // The 4 by 4 hole is taken out of the 10 by 10 square: 100 - 16 = 84.
    EXPECT_FLOAT_EQ(TotalArea(withHole), 84.0f);

    // Nonzero rule: a contour fills whichever way it runs, and the same
    // winding twice still counts as filled once.
    Tessellator reversed;
    reversed.AddContour(hole, sizeof(P), 4);
    ASSERT_TRUE(reversed.Tessellate());
    EXPECT_FLOAT_EQ(TotalArea(reversed), 16.0f);

    Tessellator overlap;
    overlap.AddContour(outer, sizeof(P), 4);
    overlap.AddContour(outer, sizeof(P), 4);
    ASSERT_TRUE(overlap.Tessellate());
    EXPECT_FLOAT_EQ(TotalArea(overlap), 100.0f);
}

TEST(Tessellator, NothingToTessellate)
{
    Tessellator t;
    // A null contour adds nothing even with a count of 3. The result of Tessellate is left open
    // here; only the triangle count matters.
    t.AddContour(nullptr, 8, 3);
    t.Tessellate();
    EXPECT_EQ(t.GetTriangleCount(), 0);
}
