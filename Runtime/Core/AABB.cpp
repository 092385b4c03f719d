/*
 * Grows, merges, transforms and measures axis-aligned boxes in two forms: centre with half size,
 * and minimum with maximum corner. Growing a centre-form box by points works on its corners and
 * converts back at the end. The transforms finish reading their input before they write, so the
 * result may be the source box itself. Merging relies on the empty box (+inf, -inf), which leaves
 * the other operand of Min and Max unchanged.
 */
#include "Runtime/Core/AABB.h"
#include <cmath>
#include <limits>
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/Matrix3x3.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"

void AABB::Encapsulate(const Vector3f& p)
{
    // With centre 0 and extent 1 on an axis, a point at 3 gives corners -1 and 3, so centre 1 and
    // extent 2.
    Vector3f mn = Min(m_Center - m_Extent, p);
    Vector3f mx = Max(m_Center + m_Extent, p);
    m_Center = (mn + mx) * 0.5f;
    m_Extent = (mx - mn) * 0.5f;
}

bool AABB::Contains(const Vector3f& p) const
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < m_Center[i] - m_Extent[i] || p[i] > m_Center[i] + m_Extent[i])
            return false;
    return true;
}

void AABB::GetVertices(Vector3f out[8]) const
{
    for (int k = 0; k < 8; ++k)
        out[k] = Vector3f(m_Center.x + ((k & 1) ? m_Extent.x : -m_Extent.x),
                          m_Center.y + ((k & 2) ? m_Extent.y : -m_Extent.y),
                          m_Center.z + ((k & 4) ? m_Extent.z : -m_Extent.z));
}

bool MinMaxAABB::IsEmpty() const
{
    return m_Min == Vector3f::infinityVec || m_Max == -Vector3f::infinityVec;
}

void MinMaxAABB::GetVertices(Vector3f out[8]) const
{
    // Around each z face: (-,-), (+,-), (+,+), (-,+).
    static const int kX[4] = { 0, 1, 1, 0 };
    static const int kY[4] = { 0, 0, 1, 1 };
    // k & 3 walks round a face and k >= 4 picks the far z: corner 6 reads entry 2 of both tables
    // and takes the maximum on x, y and z.
    for (int k = 0; k < 8; ++k)
        out[k] = Vector3f(kX[k & 3] ? m_Max.x : m_Min.x, kY[k & 3] ? m_Max.y : m_Min.y, k >= 4 ? m_Max.z : m_Min.z);
}

// Sums per axis the squared part of the offset that lies beyond the half size, so a point inside
// or on a face gives 0. With extent 1, offsets of 3 on x and 0.5 on y give (3 - 1)² + 0 = 4.
float SqrDistancePointAABB(const Vector3f& p, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float d = p[i] - box.m_Center[i];
        float e = box.m_Extent[i];
        if (d < -e)
            sum += (d + e) * (d + e);
        else if (d > e)
            sum += (d - e) * (d - e);
    }
    return sum;
}

void UnionAABBMinMax(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& result)
{
    // Building the union in a local lets result be a or b itself. When a is empty, r stays (+inf,
    // -inf) and takes its corners from b.
    MinMaxAABB r;
    if (!a.IsEmpty())
        r = a;
    if (b.IsEmpty())
    {
        result = r;
        return;
    }
    // Both corners of b count on both sides, so a b with min above max still
    // yields a box that holds both of its points.
    r.m_Min = Min(r.m_Min, Min(b.m_Max, b.m_Min));
    r.m_Max = Max(r.m_Max, Max(b.m_Min, b.m_Max));
    result = r;
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& result)
{
    Vector3f center = m.MultiplyPoint3(box.m_Center);
    Vector3f extent;
    // Absolute values along each matrix row give the half size without visiting corners: a quarter
    // turn about z makes extent (1, 2, 3) into (2, 1, 3).
    for (int r = 0; r < 3; ++r)
        extent[r] = std::fabs(m.Get(r, 0) * box.m_Extent.x) + std::fabs(m.Get(r, 1) * box.m_Extent.y) + std::fabs(m.Get(r, 2) * box.m_Extent.z);
    result.m_Center = center;
    result.m_Extent = extent;
}

static void RotateBox(const AABB& box, const Matrix3x3f& rot, const Vector3f& center, AABB& result)
{
    Vector3f extent;
    for (int r = 0; r < 3; ++r)
        extent[r] = std::fabs(rot.Get(r, 0) * box.m_Extent.x) + std::fabs(rot.Get(r, 1) * box.m_Extent.y) + std::fabs(rot.Get(r, 2) * box.m_Extent.z);
    result.m_Center = center;
    result.m_Extent = extent;
}

void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f rot;
    QuaternionToMatrix(rotation, rot);
    RotateBox(box, rot, rot.MultiplyVector3(box.m_Center) + position, result);
}

// Removes the position before rotating, the reverse order of TransformAABBByPositionRotation. The
// conjugate undoes the rotation provided the quaternion has unit length.
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f rot;
    QuaternionToMatrix(Conjugate(rotation), rot);
    RotateBox(box, rot, rot.MultiplyVector3(box.m_Center - position), result);
}

void TransformAABBByCorners(const AABB& box, const Matrix4x4f& m, AABB& result)
{
    Vector3f corners[8];
    box.GetVertices(corners);
    Vector3f mn = Vector3f::infinityVec;
    Vector3f mx = -Vector3f::infinityVec;
    for (const Vector3f& c : corners)
    {
        Vector3f p = m.MultiplyPoint3(c);
        mn = Min(mn, p);
        mx = Max(mx, p);
    }
    result.m_Center = (mn + mx) * 0.5f;
    result.m_Extent = (mx - mn) * 0.5f;
}

// Empty entries need no test because their infinities lose every Min and Max; a count of 0 returns
// the empty box.
MinMaxAABB UnionOfBoxes(const TaggedMinMaxAABB* boxes, size_t count)
{
    MinMaxAABB r;
    for (size_t i = 0; i < count; ++i)
    {
        r.m_Min = Min(r.m_Min, boxes[i].box.m_Min);
        r.m_Max = Max(r.m_Max, boxes[i].box.m_Max);
    }
    return r;
}

bool AnyBoxOverlaps(const MinMaxAABB& box, const TaggedMinMaxAABB* boxes, size_t count)
{
    AABB a = box.ToAABB();
    for (size_t i = 0; i < count; ++i)
        if (IntersectAABBAABBInclusive(a, boxes[i].box.ToAABB()))
            return true;
    return false;
}
