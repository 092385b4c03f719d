#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Vector3.h"

class Matrix4x4f;
struct Quaternionf;

// Axis-aligned box as centre and half size.
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    constexpr AABB() {}
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& c, const Vector3f& e) { m_Center = c; m_Extent = e; }

    // Grows the box (re-centred) so that it holds p.
    void Encapsulate(const Vector3f& p);
    // Points on a face are inside.
    bool Contains(const Vector3f& p) const;
    // Corner k takes +extent on x, y, z for bits 0, 1, 2 of k.
    void GetVertices(Vector3f outVertices[8]) const;

    static const AABB zero;
};

inline constexpr AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

// Axis-aligned box as its two corners; the empty box is (+inf, -inf).
class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    constexpr MinMaxAABB() : m_Min(Vector3f::infinityVec), m_Max(-Vector3f::infinityVec.x, -Vector3f::infinityVec.y, -Vector3f::infinityVec.z) {}
    constexpr MinMaxAABB(const Vector3f& mn, const Vector3f& mx) : m_Min(mn), m_Max(mx) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init() { *this = MinMaxAABB(); }
    // Empty when the whole minimum is +inf or the whole maximum is -inf.
    bool IsEmpty() const;
    void Encapsulate(const Vector3f& p) { m_Min = Min(m_Min, p); m_Max = Max(m_Max, p); }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    AABB ToAABB() const { return AABB(GetCenter(), GetExtent()); }
    // Corners around the near z face, then the far one (frustum corner order).
    void GetVertices(Vector3f outVertices[8]) const;
};

float SqrDistancePointAABB(const Vector3f& p, const AABB& box);
void UnionAABBMinMax(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& result);
// Affine matrices only: the bottom row is ignored.
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& result);
void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);
// Tight box of the eight transformed corners.
void TransformAABBByCorners(const AABB& box, const Matrix4x4f& m, AABB& result);

// A box in a list of ray-cast candidates: a 32-bit value, then the corners.
struct TaggedMinMaxAABB
{
    int32_t value;
    MinMaxAABB box;
};
MinMaxAABB UnionOfBoxes(const TaggedMinMaxAABB* boxes, size_t count);
// True as soon as `box` touches or overlaps one box of the list.
bool AnyBoxOverlaps(const MinMaxAABB& box, const TaggedMinMaxAABB* boxes, size_t count);
