/*
 * Turns local capsule settings into world-sized physics shapes, for a full capsule and for a thin
 * one that hangs from a point. The setters store the local value and, once a shape exists, push
 * the result to it; before that, Create reads the stored fields. Loading runs the same setters
 * over the freshly read fields, which is why they push even when the value has not changed. Both
 * classes get their pose from a centre and a rotation handed to shared Collider helpers.
 */
#include "Runtime/Physics/CapsuleCollider.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Turns the shape's y axis to point down; w is the cosine of 90 degrees as float arithmetic yields
// it, not an exact zero.
const Quaternionf kHalfTurnX(1.0f, 0.0f, 0.0f, -4.371139e-8f);

// Swaps NaN and infinity for the same 1e-5 floor the callers apply, since std::max alone would let
// infinity through.
float Finite(float v) { return std::isfinite(v) ? v : 1e-5f; }
} // namespace

CapsuleCollider::CapsuleCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
{
}

template<class TransferFunction>
void CapsuleCollider::TransferFields(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

TEVLO_IMPLEMENT_TRANSFERS(CapsuleCollider);

void CapsuleCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f();
}

void CapsuleCollider::ResetFromContext()
{
    Collider::ResetFromContext();
    AABB bounds;
    if (GetLocalBoundsOfObject(*this, bounds))
    {
        const Vector3f& e = bounds.m_Extent;
        // Radius first: SetHeight works out the cylinder from the radius stored by then.
        SetRadius(std::max(e.x, e.z));
        SetHeight(2.0f * e.y);
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetCenter(Vector3f());
}

void CapsuleCollider::AwakeFromLoad(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        TransformChanged(int(0x80000000u));
    }
    Collider::AwakeFromLoad(awakeMode);
}

// Splits the scaled capsule into a radius and the straight part between its round ends. The radius
// follows the larger of the x and z scales. With radius 0.5, height 3 and scale (2, 2, 1), r is 1
// and the cylinder is 6 - 2 = 4. A capsule shorter than its own diameter keeps a cylinder of 1e-5
// and so is practically a sphere.
void CapsuleCollider::GetGlobalExtents(float& radius, float& height) const
{
    const Vector3f s = GetColliderScale(*this);
    const float k = std::max(std::fabs(s.x), std::fabs(s.z));
    const float r = m_Radius * k;
    radius = std::max(1e-5f, Finite(r));
    height = std::max(1e-5f, Finite(std::max(1e-5f, std::fabs(m_Height * s.y)) - 2.0f * r));
}

// The kit capsule runs along its own y axis, so this turns y onto the wanted axis: x for 0, z for
// 2. Any other value leaves it along y, only flipped, which a capsule does not show.
Quaternionf CapsuleCollider::GetDirectionRotation(int direction)
{
    if (direction == 0)
        return Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    if (direction == 2)
        return Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f);
    return kHalfTurnX;
}

void CapsuleCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    KitShapeDesc desc;
    desc.kind = kKitShapeCapsule;
    GetGlobalExtents(desc.radius, desc.height);
    CreateShape(desc, true, ignore);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    float r, h;
    GetGlobalExtents(r, h);
    m_Shape->SetRadius(r);
    m_Shape->SetHeight(h);
}

// Takes the two ends of the straight part in world space and pads their box by the radius, which
// fits a tilted capsule too. An upright one at the origin with r 0.5 and h 1 has ends at y 0.5 and
// -0.5 and an extent of (0.5, 1, 0.5).
ColliderBounds CapsuleCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    float r, h;
    GetGlobalExtents(r, h);
    const KitPose pose = m_Shape->GetGlobalPose();
    const Vector3f a = TransformPoint(pose, Vector3f(0, h * 0.5f, 0));
    const Vector3f b = TransformPoint(pose, Vector3f(0, -h * 0.5f, 0));
    const Vector3f mn = Min(a, b) - Vector3f(r, r, r);
    const Vector3f mx = Max(a, b) + Vector3f(r, r, r);
    ColliderBounds bounds;
    bounds.center = (mn + mx) * 0.5f;
    bounds.extent = (mx - mn) * 0.5f;
    return bounds;
}

bool CapsuleCollider::GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose)
{
    return GetRelativeToParentPoseWithCenter(m_Center, GetDirectionRotation(m_Direction), self, body, pose);
}

void CapsuleCollider::SetStaticPose() { SetStaticPoseWithCenter(m_Center, GetDirectionRotation(m_Direction)); }

void CapsuleCollider::TransformChanged(int changeMask)
{
    if (!BaseTransformChanged(changeMask))
        return;
    ApplyPoseChange(changeMask, true);
    if ((changeMask & kScaleChanged) != 0)
        ScaleChanged();
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    float r, h;
    GetGlobalExtents(r, h);
    m_Shape->SetRadius(r);
    UpdateRigidbodyMass();
}

void CapsuleCollider::SetHeight(float height)
{
    if (height != m_Height)
        m_Height = height;
    if (m_Shape == nullptr)
        return;
    float r, h;
    GetGlobalExtents(r, h);
    m_Shape->SetHeight(h);
    UpdateRigidbodyMass();
}

void CapsuleCollider::SetDirection(int direction)
{
    if (direction != m_Direction)
        m_Direction = direction;
    // The direction has no part in the shape's radius or height; it enters through the rotation in
    // the pose, so the pose is what has to be refreshed.
    if (m_Shape != nullptr)
        TransformChanged(int(0x80000000u));
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (center != m_Center)
        m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(int(0x80000003u));
}

// ---------------------------------------------------------------------------

RaycastCollider::RaycastCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
{
}

template<class TransferFunction>
void RaycastCollider::TransferFields(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", 0x800);
    transfer.Transfer(m_Length, "m_Length", 0x800);
}

TEVLO_IMPLEMENT_TRANSFERS(RaycastCollider);

void RaycastCollider::Reset()
{
    Collider::Reset();
    m_Length = 1.0f;
    m_Center = Vector3f();
}

void RaycastCollider::ResetFromContext()
{
    Collider::ResetFromContext();
    AABB bounds;
    if (GetLocalBoundsOfObject(*this, bounds))
    {
        SetLength(bounds.m_Extent.y);
        SetCenter(bounds.m_Center);
        return;
    }
    SetLength(1.0f);
    SetCenter(Vector3f());
}

void RaycastCollider::AwakeFromLoad(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Collider::AwakeFromLoad(awakeMode);
}

float RaycastCollider::GetGlobalLength() const
{
    const Vector3f s = GetColliderScale(*this);
    return std::max(1e-5f, Finite(std::fabs(m_Length * s.y)));
}

void RaycastCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    KitShapeDesc desc;
    desc.kind = kKitShapeCapsule;
    // The radius is a constant picked by the trigger state; the transform's scale has no effect on
    // it.
    desc.radius = GetIsTrigger() ? 0.05f : 1e-5f;
    desc.height = GetGlobalLength();
    desc.swept = true;
    CreateShape(desc, true, ignore);
}

void RaycastCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->SetHeight(GetGlobalLength());
}

bool RaycastCollider::GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose)
{
    // The shape hangs from m_Center, so its middle lies half the length lower: with centre y 1 and
    // length 2 the middle is at 0, and the unscaled capsule reaches from 1 down to -1.
    const Vector3f top(m_Center.x, m_Center.y - 0.5f * m_Length, m_Center.z);
    return GetRelativeToParentPoseWithCenter(top, kHalfTurnX, self, body, pose);
}

void RaycastCollider::SetStaticPose()
{
    SetStaticPoseWithCenter(Vector3f(m_Center.x, m_Center.y - 0.5f * m_Length, m_Center.z), kHalfTurnX);
}

void RaycastCollider::TransformChanged(int changeMask)
{
    if (m_Shape == nullptr)
        return;
    ApplyPoseChange(changeMask, false);
    if ((changeMask & kScaleChanged) != 0)
        ScaleChanged();
}

void RaycastCollider::SetLength(float length)
{
    if (length != m_Length)
        m_Length = length;
    if (m_Shape != nullptr)
        m_Shape->SetHeight(GetGlobalLength());
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    if (center != m_Center)
        m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(3);
}
