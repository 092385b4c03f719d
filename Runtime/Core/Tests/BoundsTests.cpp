#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

bool IsEmptyBox(const MinMaxAABB& b)
{
    return b.m_Min == Vector3f::infinityVec && b.m_Max == -Vector3f::infinityVec;
}
}

TEST(AABB, ContainsDistanceAndEncapsulate)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    EXPECT_TRUE(box.Contains(Vector3f(2, 2, 3)));     // on a face
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(2, 2, 3), box), 0.0f);
    EXPECT_FALSE(box.Contains(Vector3f(2.001f, 2, 3)));
    EXPECT_FLOAT_EQ(SqrDistancePointAABB(Vector3f(4, 0, 3), box), 4.0f + 1.0f);

    AABB grown = box;
    grown.Encapsulate(Vector3f(1.5f, 2.5f, 3));
    ExpectNear(grown.m_Center, box.m_Center);
    ExpectNear(grown.m_Extent, box.m_Extent);
    grown.Encapsulate(Vector3f(4, 2, 3));
    ExpectNear(grown.m_Center, Vector3f(2, 2, 3));
    ExpectNear(grown.m_Extent, Vector3f(2, 1, 1));
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f::zero);
}

TEST(AABB, CornerOrders)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    Vector3f v[8];
    box.GetVertices(v);
    EXPECT_EQ(v[0], Vector3f(-1, -2, -3));
    EXPECT_EQ(v[1], Vector3f(1, -2, -3));
    EXPECT_EQ(v[2], Vector3f(-1, 2, -3));
    EXPECT_EQ(v[7], Vector3f(1, 2, 3));
    MinMaxAABB mm(Vector3f(-1, -2, -3), Vector3f(1, 2, 3));
    mm.GetVertices(v);
    EXPECT_EQ(v[0], Vector3f(-1, -2, -3));
    EXPECT_EQ(v[1], Vector3f(1, -2, -3));
    EXPECT_EQ(v[2], Vector3f(1, 2, -3));
    EXPECT_EQ(v[3], Vector3f(-1, 2, -3));
    EXPECT_EQ(v[6], Vector3f(1, 2, 3));
    EXPECT_EQ(v[7], Vector3f(-1, 2, 3));
}

TEST(AABB, UnionMinMax)
{
    MinMaxAABB empty, result;
    MinMaxAABB valid(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    UnionAABBMinMax(empty, empty, result);
    EXPECT_TRUE(IsEmptyBox(result));
    EXPECT_TRUE(result.IsEmpty());
    UnionAABBMinMax(empty, valid, result);
    EXPECT_EQ(result.m_Min, valid.m_Min);
    EXPECT_EQ(result.m_Max, valid.m_Max);
    UnionAABBMinMax(valid, empty, result);
    EXPECT_EQ(result.m_Min, valid.m_Min);
    EXPECT_EQ(result.m_Max, valid.m_Max);

    MinMaxAABB partial(Vector3f(kInf, kInf, 5), Vector3f(-kInf, -kInf, 6));
    EXPECT_FALSE(partial.IsEmpty());
    UnionAABBMinMax(empty, partial, result);
    EXPECT_EQ(result.m_Min.z, 5.0f);
    EXPECT_EQ(result.m_Max.z, 6.0f);

    // Both corners of b take part on both sides.
    MinMaxAABB inverted(Vector3f(3, 3, 3), Vector3f(2, 2, 2));
    UnionAABBMinMax(valid, inverted, result);
    EXPECT_EQ(result.m_Min, Vector3f(0, 0, 0));
    EXPECT_EQ(result.m_Max, Vector3f(3, 3, 3));
}

TEST(AABB, Transforms)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    AABB out;
    Matrix4x4f rotY;
    QuaternionToMatrix(AxisAngleToQuaternion(Vector3f::yAxis, 3.14159265f / 2), rotY);
    TransformAABB(box, rotY, out);
    ExpectNear(out.m_Extent, Vector3f(3, 2, 1));
    ExpectNear(out.m_Center, Vector3f(3, 2, -1));

    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    TransformAABB(box, scale, out);
    ExpectNear(out.m_Extent, Vector3f(2, 4, 6));
    ExpectNear(out.m_Center, Vector3f(2, 4, 6));

    Quaternionf q = Normalize(Quaternionf(0.3f, 0.2f, 0.1f, 0.9f));
    Vector3f pos(5, -1, 2);
    Matrix4x4f tr;
    tr.SetTranslateRotate(pos, q);
    AABB viaMatrix, viaPosRot, back;
    TransformAABB(box, tr, viaMatrix);
    TransformAABBByPositionRotation(box, pos, q, viaPosRot);
    ExpectNear(viaMatrix.m_Center, viaPosRot.m_Center);
    ExpectNear(viaMatrix.m_Extent, viaPosRot.m_Extent);
    InverseTransformAABB(viaPosRot, pos, q, back);
    ExpectNear(back.m_Center, box.m_Center, 1e-4f);

    // Corners give the tight box; the fast form is conservative.
    Matrix4x4f shear;
    shear.SetIdentity();
    shear.Get(0, 1) = 1.0f;
    AABB tight, loose;
    TransformAABBByCorners(box, shear, tight);
    TransformAABB(box, shear, loose);
    ExpectNear(tight.m_Extent, Vector3f(3, 2, 3));
    EXPECT_GE(loose.m_Extent.x, tight.m_Extent.x);
}

TEST(AABB, OverlapTests)
{
    AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    AABB touching(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBAABB(a, touching));
    EXPECT_TRUE(IntersectAABBAABBInclusive(a, touching));
    EXPECT_TRUE(IntersectAABBAABB(a, AABB(Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1))));

    EXPECT_FALSE(IntersectAABBSphere(a, Sphere(Vector3f(3, 0, 0), 2)));   // only touches
    EXPECT_TRUE(IntersectAABBSphere(a, Sphere(Vector3f(3, 0, 0), 2.01f)));

    TaggedMinMaxAABB list[2] = { { 7, MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)) },
                                 { 8, MinMaxAABB(Vector3f(1, 0, 0), Vector3f(2, 1, 1)) } };
    MinMaxAABB all = UnionOfBoxes(list, 2);
    EXPECT_EQ(all.m_Min, Vector3f(1, 0, 0));
    EXPECT_EQ(all.m_Max, Vector3f(6, 6, 6));
    EXPECT_TRUE(AnyBoxOverlaps(MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)), list, 2));
    EXPECT_FALSE(AnyBoxOverlaps(MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(0.5f, 1, 1)), list, 2));
    EXPECT_TRUE(IsEmptyBox(UnionOfBoxes(list, 0)));
}

TEST(AABB, RayTests)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    float tNear = 0, tFar = 0;
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), box, &tNear, &tFar));
    EXPECT_EQ(tNear, -1.0f);
    EXPECT_EQ(tFar, 1.0f);

    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(5, 0, 0), Vector3f(1, 0, 0)), box, &tNear, &tFar));   // box behind
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-5, 3, 0), Vector3f(1, 0, 0)), box, &tNear));          // parallel, outside slab
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, 0.5f, 0), Vector3f(2, 0, 0)), box, &tNear, &tFar));
    EXPECT_FLOAT_EQ(tNear, 2.0f);
    EXPECT_FLOAT_EQ(tFar, 3.0f);
}

TEST(Planes, BoxAgainstPlanes)
{
    Plane p(1, 0, 0, 0);   // inside is x >= 0
    AABB onPlane(Vector3f(-1, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBPlanes(onPlane, &p, 1));
    AABB outside(Vector3f(-1.0001f, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBPlanes(outside, &p, 1));

    Matrix4x4f proj, view, vp;
    proj.SetPerspective(60, 1, 1, 100);
    view.SetIdentity();
    vp = proj * view;
    Plane frustum[6];
    ExtractProjectionPlanes(vp, frustum);
    for (const Plane& plane : frustum)
        EXPECT_NEAR(Magnitude(plane.normal), 1.0f, 1e-5f);
    EXPECT_GT(frustum[kPlaneFrustumNear].GetDistanceToPoint(Vector3f(0, 0, -2)), 0.0f);
    EXPECT_LT(frustum[kPlaneFrustumNear].GetDistanceToPoint(Vector3f(0, 0, 0)), 0.0f);
    EXPECT_NEAR(frustum[kPlaneFrustumFar].GetDistanceToPoint(Vector3f(0, 0, -100)), 0.0f, 1e-3f);

    AABB straddlesNear(Vector3f(0, 0, -1), Vector3f(0.2f, 0.2f, 0.2f));
    EXPECT_TRUE(IntersectAABBFrustum(straddlesNear, frustum));
    EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)), frustum));
    AABB beyondFar(Vector3f(0, 0, -200), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBFrustum(beyondFar, frustum));
    EXPECT_TRUE(IntersectAABBPlanesMasked(beyondFar, frustum, 0));
    EXPECT_FALSE(IntersectAABBPlanesMasked(beyondFar, frustum, 32));
    EXPECT_TRUE(IntersectAABBPlanesMasked(beyondFar, frustum, 15));
    // A mask with the top bit set ends after 32 planes.
    Plane many[32];
    for (Plane& q : many)
        q = Plane(0, 1, 0, 10);
    EXPECT_TRUE(IntersectAABBPlanesMasked(beyondFar, many, 0xFFFFFFFFu));
}

TEST(Planes, DistancesRaysAndSegments)
{
    Plane planes[2] = { Plane(1, 0, 0, 0), Plane(0, 1, 0, 0) };
    EXPECT_FLOAT_EQ(SmallestOutsideDistanceToPlanes(Vector3f(-3, -5, 0), planes, 2), 3.0f);
    EXPECT_EQ(SmallestOutsideDistanceToPlanes(Vector3f(1, 1, 0), planes, 2), 0.0f);
    EXPECT_EQ(SmallestOutsideDistanceToPlanes(Vector3f(-1, -1, 0), planes, 0), 0.0f);

    Plane ground(0, 1, 0, 0);
    float t = 123;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), ground, &t));
    EXPECT_EQ(t, 123.0f);
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 1, 0), Vector3f(0, 1, 0)), ground, &t));
    EXPECT_FLOAT_EQ(t, -1.0f);
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 2, 0), Vector3f(0, -2, 0)), ground, &t));
    EXPECT_FLOAT_EQ(t, 1.0f);

    Vector3f hit(9, 9, 9);
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 2, 3), Vector3f(1, 0, 3), ground, &hit));
    EXPECT_EQ(hit, Vector3f(1, 0, 3));
    hit = Vector3f(9, 9, 9);
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(1, 2, 3), Vector3f(1, 1, 3), ground, &hit));
    EXPECT_EQ(hit, Vector3f(9, 9, 9));
}

TEST(Planes, RayTriangle)
{
    Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    float t = 0;
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, 1), Vector3f(0, 0, -1)), a, b, c, &t));
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, -1), Vector3f(0, 0, 1)), a, b, c));   // back side
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)), a, b, c));   // on the edge u + v = 1
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.6f, 0.6f, 1), Vector3f(0, 0, -1)), a, b, c));
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, 1), Vector3f(1, 0, 0)), a, b, c));   // parallel
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, 1), Vector3f(0, 0, 1)), a, b, c));   // behind
    EXPECT_FLOAT_EQ(TriangleArea(a, b, c), 0.5f);
}

TEST(Frustum, CornersSlicesAndSpheres)
{
    Matrix4x4f proj, inv;
    proj.SetPerspective(90, 1, 1, 10);
    ASSERT_TRUE(InvertMatrix4x4Full(proj, inv));
    Vector3f corners[8];
    CalculateFrustumCorners(inv, corners);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(corners[i].z, -1.0f, 1e-4f);
    ExpectNear(corners[0], Vector3f(-1, -1, -1), 1e-4f);
    ExpectNear(corners[6], Vector3f(10, 10, -10), 1e-3f);

    Matrix4x4f zero;
    zero.SetZero();
    CalculateFrustumCorners(zero, corners + 0);
    EXPECT_EQ(corners[3], Vector3f(0, 0, 0));

    CalculateFrustumCorners(inv, corners);
    Vector3f slice[8];
    CalculateFrustumSliceCorners(corners, 0, 1, slice);
    for (int i = 0; i < 8; ++i)
        ExpectNear(slice[i], corners[i]);

    Vector3f center;
    float radius;
    CalculateBoundingSphereOfFrustum(corners, center, radius);
    for (const Vector3f& c : corners)
        EXPECT_LE(Magnitude(c - center), radius * 1.0001f);

    // Wide frustum: the far-face diagonal sphere already holds 0 and 3.
    Matrix4x4f longProj;
    longProj.SetPerspective(150, 1, 1, 10);
    ASSERT_TRUE(InvertMatrix4x4Full(longProj, inv));
    CalculateFrustumCorners(inv, corners);
    CalculateBoundingSphereOfFrustum(corners, center, radius);
    ExpectNear(center, (corners[5] + corners[7]) * 0.5f, 1e-3f);
    EXPECT_NEAR(radius, Magnitude(corners[5] - corners[7]) * 0.5f, 1e-3f);

    // Neither diameter sphere holds the other two points: through all four.
    Vector3f pts[8];
    pts[0] = Vector3f(-1, -1, -1);
    pts[3] = Vector3f(-1, 1, -1);
    pts[5] = Vector3f(1.2f, -1.2f, -2);
    pts[7] = Vector3f(-1.2f, 1.2f, -2);
    CalculateBoundingSphereOfFrustum(pts, center, radius);
    for (int i : { 0, 3, 5, 7 })
        EXPECT_NEAR(Magnitude(pts[i] - center), radius, 1e-4f) << i;
}

TEST(Frustum, SphereFromFourPoints)
{
    const Vector3f onSphere[4] = { Vector3f(3, 2, 1), Vector3f(1, 4, 1), Vector3f(1, 2, 3), Vector3f(-1, 2, 1) };
    Vector3f center;
    float radius;
    CalculateSphereFrom4Points(onSphere, center, radius);
    ExpectNear(center, Vector3f(1, 2, 1), 1e-4f);
    EXPECT_NEAR(radius, 2.0f, 1e-4f);

    // Coplanar points have no circumscribed sphere: the result stays finite
    // and still holds every point.
    const Vector3f coplanarSets[2][4] = {
        { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0) },
        { Vector3f(0.1f, 0.2f, 0.3f), Vector3f(1.1f, 0.7f, 0.3f), Vector3f(0.3f, 1.9f, 2.1f), Vector3f(1.3f, 2.4f, 2.1f) },
    };
    for (const auto& set : coplanarSets)
    {
        CalculateSphereFrom4Points(set, center, radius);
        ASSERT_TRUE(std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(center.z) && std::isfinite(radius));
        for (const Vector3f& p : set)
            EXPECT_LE(Magnitude(p - center), radius * 1.001f + 1e-5f);
    }
}

TEST(Frustum, LightPyramid)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    Vector3f p[5];
    CalculateLightPyramid(10, 2, m, p);
    EXPECT_EQ(p[0], Vector3f(1, 2, 3));
    EXPECT_EQ(p[1], Vector3f(-4, -3, 13));
    EXPECT_EQ(p[2], Vector3f(6, -3, 13));
    EXPECT_EQ(p[3], Vector3f(6, 7, 13));
    EXPECT_EQ(p[4], Vector3f(-4, 7, 13));
}
