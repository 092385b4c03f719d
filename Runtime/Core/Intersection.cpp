/*
 * Tests boxes, spheres, rays, segments, planes and triangles against each other, and derives
 * planes, corners and bounding spheres of frustums. The functions keep no state and return
 * geometry through output parameters. Planes from ExtractProjectionPlanes feed the box tests,
 * which share BoxOutsidePlane. Corners from CalculateFrustumCorners can be cut by
 * CalculateFrustumSliceCorners and enclosed by CalculateBoundingSphereOfFrustum; these depend on
 * the same corner order.
 */
#include "Runtime/Core/Intersection.h"
#include <cmath>
#include <limits>
#include "Runtime/Core/Matrix4x4.h"

// Boxes overlap when their centres are closer than the summed half extents on each axis. The
// negated comparison makes NaN count as a miss.
bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

// Squared values spare a square root. A sphere of radius 0 never passes, even inside the box,
// because 0 < 0 is false.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return SqrDistancePointAABB(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

// Narrows one interval of ray distances axis by axis and writes the outputs only on a hit.
// Distances are in multiples of the direction's length.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outNear, float* outFar)
{
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        // A zero direction component gives infinite distances, which reject
        // an origin outside that slab.
        float d = box.m_Center[i] - ray.m_Origin[i];
        float inv = 1.0f / ray.m_Direction[i];
        // With the centre 5 away, extent 1 and direction 2, the slab spans 4 * 0.5 = 2 to 6 * 0.5
        // = 3. A negative direction swaps the two, hence the ordering below.
        float t1 = (d - box.m_Extent[i]) * inv;
        float t2 = (d + box.m_Extent[i]) * inv;
        float lo = t1 < t2 ? t1 : t2;
        float hi = t1 < t2 ? t2 : t1;
        if (lo > tNear)
            tNear = lo;
        if (hi < tFar)
            tFar = hi;
        // An empty interval means the slabs are not crossed together; a negative far distance
        // means the box lies behind the origin.
        if (tNear > tFar || tFar < 0.0f)
            return false;
    }
    *outNear = tNear;
    *outFar = tFar;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outNear)
{
    float tFar;
    return IntersectRayAABB(ray, box, outNear, &tFar);
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane out[6])
{
    Vector4f row0 = m.GetRow(0), row1 = m.GetRow(1), row2 = m.GetRow(2), row3 = m.GetRow(3);
    // A clip-space point is inside when -w <= x <= w, and likewise for y and z. Since x + w >= 0
    // is row3 + row0 applied to the point, each sum or difference of rows is one plane.
    Vector4f planes[6] = { row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2 };
    for (int i = 0; i < 6; ++i)
    {
        out[i] = Plane(planes[i].x, planes[i].y, planes[i].z, planes[i].w);
        out[i].NormalizeUnsafe();
    }
}

// The radius is how far the box reaches along the normal, so the box is outside only if its
// foremost corner is behind the plane. With extents (1, 2, 3) and normal (0, 1, 0) it is 2, so a
// centre at -1.5 is not outside.
static inline bool BoxOutsidePlane(const AABB& box, const Plane& p)
{
    float dist = p.GetDistanceToPoint(box.m_Center);
    float radius = std::fabs(p.normal.x) * box.m_Extent.x + std::fabs(p.normal.y) * box.m_Extent.y + std::fabs(p.normal.z) * box.m_Extent.z;
    return dist + radius < 0.0f;
}

// The test is conservative: a box beyond a frustum edge can pass when no single plane has it
// wholly outside. A count of 0 gives true.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxOutsidePlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // At most 32 planes: the bit would otherwise wrap to 0 and never end the loop.
    uint32_t bit = 1;
    // The loop stops after the highest set bit, so later planes are not read. Mask 5 tests planes
    // 0 and 2, and mask 0 gives true.
    for (int i = 0; i < 32 && bit <= mask; ++i, bit <<= 1)
        if ((mask & bit) && BoxOutsidePlane(box, planes[i]))
            return false;
    return true;
}

// Keeps the negative distance nearest to zero: -3 and -1 give 1.
float SmallestOutsideDistanceToPlanes(const Vector3f& p, const Plane* planes, int count)
{
    if (count <= 0)
        return 0.0f;
    float best = -std::numeric_limits<float>::infinity();
    bool outside = false;
    for (int i = 0; i < count; ++i)
    {
        float s = planes[i].GetDistanceToPoint(p);
        if (s > best && s < 0.0f)
        {
            best = s;
            outside = true;
        }
    }
    return outside ? -best : 0.0f;
}

// Solves the plane equation for the distance along the ray. A plane behind or at the origin gives
// false but still writes outDistance; a nearly parallel one leaves it unwritten.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outDistance)
{
    float denominator = Dot(plane.normal, ray.m_Direction);
    if (std::fabs(denominator) < 1e-6f)
        return false;
    float t = (-Dot(plane.normal, ray.m_Origin) - plane.distance) / denominator;
    *outDistance = t;
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& start, const Vector3f& end, const Plane& plane, Vector3f* outPoint)
{
    Vector3f v = end - start;
    float denominator = Dot(plane.normal, v);
    if (std::fabs(denominator) < 1e-6f)
        return false;
    // Both end points count as hits. From height 2 to height -2 above the plane, t = -2 / -4 =
    // 0.5.
    float t = (-Dot(plane.normal, start) - plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    *outPoint = start + v * t;
    return true;
}

// Finds the hit's barycentric weights u (for b) and v (for c) before the distance, leaving early
// once one is out of range. The output is written only on a hit.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* outDistance)
{
    Vector3f edge1 = b - a;
    Vector3f edge2 = c - a;
    Vector3f p = Cross(ray.m_Direction, edge2);
    float det = Dot(edge1, p);
    // A tiny determinant means a ray parallel to the triangle or a triangle without area. Taking
    // the absolute value accepts hits from both sides.
    if (std::fabs(det) < 1e-6f)
        return false;
    float inv = 1.0f / det;
    Vector3f s = ray.m_Origin - a;
    float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    Vector3f q = Cross(s, edge1);
    float v = Dot(ray.m_Direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    float t = Dot(edge2, q) * inv;
    if (t < 0.0f)
        return false;
    *outDistance = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, &t);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f out[8])
{
    // Entry i + 4 is the far counterpart of near corner i, the pairing the slice function blends
    // along.
    static const float kSigns[8][3] = {
        { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 },
        { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 },
    };
    for (int i = 0; i < 8; ++i)
        clipToWorld.PerspectiveMultiplyPoint3(Vector3f(kSigns[i][0], kSigns[i][1], kSigns[i][2]), out[i]);
}

void CalculateFrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8])
{
    // Results are gathered here first so that out may be the same array as corners.
    Vector3f slice[8];
    for (int i = 0; i < 4; ++i)
    {
        slice[i] = corners[i] * (1.0f - nearFraction) + corners[i + 4] * nearFraction;
        slice[i + 4] = corners[i] * (1.0f - farFraction) + corners[i + 4] * farFraction;
    }
    for (int i = 0; i < 8; ++i)
        out[i] = slice[i];
}

// Takes the segment from a to b as the diameter and checks the other two points. The outputs are
// written even when the answer is false.
static bool DiameterSphereHolds(const Vector3f& a, const Vector3f& b, const Vector3f& p, const Vector3f& q, Vector3f& center, float& sqrRadius)
{
    center = (a + b) * 0.5f;
    sqrRadius = SqrMagnitude(a - center);
    return SqrMagnitude(p - center) <= sqrRadius && SqrMagnitude(q - center) <= sqrRadius;
}

// Only corners 0, 3, 5 and 7 are looked at. The sphere across far corners 5 and 7 is tried first,
// then the one across 0 and 3, and last the sphere through all four.
void CalculateBoundingSphereOfFrustum(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    const Vector3f& p0 = corners[0];
    const Vector3f& p1 = corners[3];
    const Vector3f& p2 = corners[5];
    const Vector3f& p3 = corners[7];
    Vector3f center;
    float sqrRadius;
    if (DiameterSphereHolds(p2, p3, p0, p1, center, sqrRadius) || DiameterSphereHolds(p0, p1, p2, p3, center, sqrRadius))
    {
        outCenter = center;
        outRadius = std::sqrt(sqrRadius);
        return;
    }
    const Vector3f points[4] = { p0, p1, p2, p3 };
    CalculateSphereFrom4Points(points, outCenter, outRadius);
}

static double Determinant(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return m.GetDeterminant();
}

// Each point on the sphere gives one linear equation in the centre and a constant term, solved by
// Cramer's rule. s holds the squared lengths, which replace the x, y and z columns in turn for dx,
// dy and dz.
void CalculateSphereFrom4Points(const Vector3f p[4], Vector3f& outCenter, float& outRadius)
{
    float rows[4][4];
    float s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = SqrMagnitude(p[i]);

    for (int i = 0; i < 4; ++i) { rows[i][0] = p[i].x; rows[i][1] = p[i].y; rows[i][2] = p[i].z; rows[i][3] = 1.0f; }
    double a = Determinant(rows);
    for (int i = 0; i < 4; ++i) { rows[i][0] = s[i]; rows[i][1] = p[i].y; rows[i][2] = p[i].z; rows[i][3] = 1.0f; }
    double dx = Determinant(rows);
    for (int i = 0; i < 4; ++i) { rows[i][0] = p[i].x; rows[i][1] = s[i]; rows[i][2] = p[i].z; rows[i][3] = 1.0f; }
    double dy = Determinant(rows);
    for (int i = 0; i < 4; ++i) { rows[i][0] = p[i].x; rows[i][1] = p[i].y; rows[i][2] = s[i]; rows[i][3] = 1.0f; }
    double dz = Determinant(rows);
    for (int i = 0; i < 4; ++i) { rows[i][0] = s[i]; rows[i][1] = p[i].x; rows[i][2] = p[i].y; rows[i][3] = p[i].z; }
    double c = Determinant(rows);

    if (a != 0.0)
    {
        Vector3f center(float(dx / (2.0 * a)), float(dy / (2.0 * a)), float(dz / (2.0 * a)));
        // Rounding can push this slightly below zero, so it is limited before the root.
        double sqrRadius = double(SqrMagnitude(center)) - c / a;
        float radius = float(std::sqrt(sqrRadius > 0.0 ? sqrRadius : 0.0));
        // Nearly coplanar points give a tiny `a` from rounding and a sphere
        // that need not pass through them; such a result is not used.
        bool valid = std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(center.z) && std::isfinite(radius);
        // The relative and absolute margins keep rounding from rejecting a good sphere, including
        // a very small one.
        float limit = radius * 1.001f + 1e-5f;
        for (int i = 0; valid && i < 4; ++i)
            valid = SqrMagnitude(p[i] - center) <= limit * limit;
        if (valid)
        {
            outCenter = center;
            outRadius = radius;
            return;
        }
    }

    // Coplanar points have no circumscribed sphere; the sphere about their
    // centroid through the farthest point still holds all four.
    Vector3f centroid = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
    float sqrRadius = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        float d = SqrMagnitude(p[i] - centroid);
        if (d > sqrRadius)
            sqrRadius = d;
    }
    // For the corners of a unit square this gives its middle and a radius of about 0.707.
    outCenter = centroid;
    outRadius = std::sqrt(sqrRadius);
}

void CalculateLightPyramid(float distance, float divisor, const Matrix4x4f& m, Vector3f out[5])
{
    Vector3f apex = m.GetPosition();
    Vector3f x = m.GetAxisX(), y = m.GetAxisY(), z = m.GetAxisZ();
    // Half the width of the far face: a distance of 10 and a divisor of 2 put its corners 10 along
    // z and 5 to either side along x and y, given unit axes.
    float w = distance / divisor;
    static const float kSx[4] = { -1, 1, 1, -1 };
    static const float kSy[4] = { -1, -1, 1, 1 };
    out[0] = apex;
    for (int i = 0; i < 4; ++i)
        out[i + 1] = apex + z * distance + (x * kSx[i] + y * kSy[i]) * w;
}
