#include <gtest/gtest.h>
#include <algorithm>
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/PolygonClipping.h"

namespace
{
void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void BoxCorners(const Vector3f& mn, const Vector3f& mx, Vector3f out[8])
{
    MinMaxAABB(mn, mx).GetVertices(out);
}
}

TEST(PolygonClipping, ClipPolygonByPlane)
{
    const Vector3f tri[3] = { Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 1, 0) };
    Vector3f out[8], newPoints[8];
    uint8_t outCount = 99, newCount = 0;

    EXPECT_TRUE(ClipPolygonByPlane(3, tri, Plane(1, 0, 0, 0), outCount, out, newCount, newPoints));
    ASSERT_EQ(outCount, 3);
    EXPECT_EQ(out[0], tri[1]);
    EXPECT_EQ(out[1], tri[2]);
    EXPECT_EQ(out[2], tri[0]);   // on-plane vertex x = 1 of plane x - 1 >= 0 below is kept too
    EXPECT_EQ(newCount, 0);

    EXPECT_FALSE(ClipPolygonByPlane(3, tri, Plane(-1, 0, 0, 0), outCount, out, newCount, newPoints));
    EXPECT_EQ(outCount, 0);
    EXPECT_FALSE(ClipPolygonByPlane(2, tri, Plane(1, 0, 0, 0), outCount, out, newCount, newPoints));
    EXPECT_EQ(outCount, 0);

    // Vertices exactly on the plane are inside and emitted unchanged.
    EXPECT_TRUE(ClipPolygonByPlane(3, tri, Plane(1, 0, 0, -1), outCount, out, newCount, newPoints));
    EXPECT_EQ(outCount, 3);
    EXPECT_EQ(out[2], tri[0]);

    // A square cut through the middle: four points, two of them new.
    const Vector3f square[4] = { Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0) };
    newCount = 3;
    EXPECT_TRUE(ClipPolygonByPlane(4, square, Plane(1, 0, 0, 0), outCount, out, newCount, newPoints));
    EXPECT_EQ(outCount, 4);
    EXPECT_EQ(newCount, 5);
    ExpectNear(newPoints[3], Vector3f(0, -1, 0));
    ExpectNear(newPoints[4], Vector3f(0, 1, 0));
    ExpectNear(out[0], Vector3f(0, -1, 0));
    EXPECT_EQ(out[1], square[1]);
    EXPECT_EQ(out[2], square[2]);
    ExpectNear(out[3], Vector3f(0, 1, 0));
}

TEST(PolygonClipping, ProjectClippedPolygonsToScreenRect)
{
    Matrix4x4f proj;
    proj.SetPerspective(90, 1, 0.5f, 100);
    Plane camera(0, 0, -1, -0.5f);   // keeps z <= -0.5

    // A cube around the camera covers the whole view.
    Vector3f c[8];
    BoxCorners(Vector3f(-10, -10, -10), Vector3f(10, 10, 10), c);
    const Vector3f cube[24] = { c[0], c[1], c[2], c[3], c[7], c[6], c[5], c[4], c[0], c[3], c[7], c[4],
                                c[1], c[5], c[6], c[2], c[4], c[5], c[1], c[0], c[6], c[7], c[3], c[2] };
    const uint8_t counts[6] = { 4, 4, 4, 4, 4, 4 };
    MinMaxAABB box;
    ProjectClippedPolygonsToScreenRect(cube, counts, 6, camera, proj, box);
    EXPECT_EQ(box.m_Min.x, -1.0f);
    EXPECT_EQ(box.m_Min.y, -1.0f);
    EXPECT_EQ(box.m_Max.x, 1.0f);
    EXPECT_EQ(box.m_Max.y, 1.0f);

    // A small cube straight ahead gives a small centred rectangle.
    BoxCorners(Vector3f(-1, -1, -11), Vector3f(1, 1, -9), c);
    const Vector3f small[24] = { c[0], c[1], c[2], c[3], c[7], c[6], c[5], c[4], c[0], c[3], c[7], c[4],
                                 c[1], c[5], c[6], c[2], c[4], c[5], c[1], c[0], c[6], c[7], c[3], c[2] };
    box.Init();
    ProjectClippedPolygonsToScreenRect(small, counts, 6, camera, proj, box);
    EXPECT_NEAR(box.m_Max.x, 1.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(box.m_Min.y, -1.0f / 9.0f, 1e-5f);

    // Behind the clipping plane: the box stays as initialised.
    BoxCorners(Vector3f(-1, -1, 1), Vector3f(1, 1, 3), c);
    const Vector3f behind[24] = { c[0], c[1], c[2], c[3], c[7], c[6], c[5], c[4], c[0], c[3], c[7], c[4],
                                  c[1], c[5], c[6], c[2], c[4], c[5], c[1], c[0], c[6], c[7], c[3], c[2] };
    box.Init();
    ProjectClippedPolygonsToScreenRect(behind, counts, 6, camera, proj, box);
    EXPECT_TRUE(box.IsEmpty());
}

TEST(PolygonClipping, ClipFrustumByBoxAndSweep)
{
    Vector3f frustum[8];
    BoxCorners(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), frustum);
    Vector3f light(0, 0, 1);

    ShadowHullPoints out;
    ClipFrustumByBoxAndSweep(frustum, light, MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), out);
    EXPECT_TRUE(out.empty());

    // A box holding the whole frustum: 24 face vertices, each with the point
    // where it leaves the box against the light (z = -10 here).
    MinMaxAABB big(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    ClipFrustumByBoxAndSweep(frustum, light, big, out);
    ASSERT_EQ(out.size(), 48u);
    for (size_t i = 0; i < out.size(); i += 2)
    {
        EXPECT_EQ(out[i + 1].x, out[i].x);
        EXPECT_EQ(out[i + 1].y, out[i].y);
        EXPECT_FLOAT_EQ(out[i + 1].z, -10.0f);
    }
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(std::count(out.begin(), out.end(), frustum[k]), 3) << k;

    // Half overlap: every point lies inside the box, caps included.
    out.clear();
    MinMaxAABB half(Vector3f(0, -10, -10), Vector3f(10, 10, 10));
    ClipFrustumByBoxAndSweep(frustum, Vector3f(0.3f, 0.2f, 1), half, out);
    ASSERT_FALSE(out.empty());
    bool sawCut = false;
    for (const Vector3f& p : out)
    {
        EXPECT_GE(p.x, -1e-5f);
        EXPECT_LE(p.x, 10.0001f);
        sawCut = sawCut || std::fabs(p.x) < 1e-5f;
    }
    EXPECT_TRUE(sawCut);
}
