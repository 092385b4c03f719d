/*
 * Implements a wheel shape that mirrors serialized suspension and tyre settings into the physics
 * kit. Setters store a value and then go through PushWheel, which rebuilds the complete descriptor
 * with MakeWheelDesc, hands it to the shape and wakes the actor; with no shape they just store.
 * Create builds the shape from the same descriptor, so a new wheel and an updated one are derived
 * alike. Position takes a separate path, from SetCenter through TransformChanged to the pose
 * functions. Sizes are kept in local units and scaled when the descriptor is made.
 */
#include "Runtime/Physics/WheelCollider.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/JointSerializeTraits.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// The specialization must be declared before TransferFields is instantiated with a curve. The
// order of the calls is the order of the values in stored data, so moving one changes the format.
template<>
struct SerializeTraits<WheelFrictionCurve>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template<class T>
    static void Transfer(WheelFrictionCurve& c, T& transfer)
    {
        transfer.Transfer(c.extremumSlip, "extremumSlip", 0x800);
        transfer.Transfer(c.extremumValue, "extremumValue", 0x800);
        transfer.Transfer(c.asymptoteSlip, "asymptoteSlip", 0x800);
        transfer.Transfer(c.asymptoteValue, "asymptoteValue", 0x800);
        transfer.Transfer(c.stiffnessFactor, "stiffnessFactor", 0x800);
    }
};

namespace
{
constexpr float kWakeCounter = 0.39999998f;
constexpr int kFrictionlessMaterial = 2;

KitTireFunction ToTire(const WheelFrictionCurve& c)
{
    KitTireFunction f;
    f.extremumSlip = c.extremumSlip;
    f.extremumValue = c.extremumValue;
    f.asymptoteSlip = c.asymptoteSlip;
    f.asymptoteValue = c.asymptoteValue;
    f.stiffnessFactor = c.stiffnessFactor;
    return f;
}
} // namespace

WheelCollider::WheelCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
{
}

// Calls Component's transfer directly, not Collider's, and therefore handles m_Enabled itself as
// the last field. The sequence of calls defines the stored layout.
template<class TransferFunction>
void WheelCollider::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", 0x800);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", 0x800);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
    // Stored data may hold any nonzero value; a 7, for instance, is read as 1, so a later write
    // gives 1.
    if (transfer.IsReading())
        m_Enabled = m_Enabled != 0 ? 1 : 0;
}

TEVLO_IMPLEMENT_TRANSFERS(WheelCollider);

void WheelCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f();
    m_Radius = 1.0f;
    m_SuspensionDistance = 0.1f;
    m_SuspensionSpring = JointSpring{1.0f, 0.0f, 0.0f};
    m_Mass = 1.0f;
    m_ForwardFriction = WheelFrictionCurve();
    m_SidewaysFriction = WheelFrictionCurve();
}

// Half the bounds' height becomes the radius: an extent of 0.5 in y gives radius 0.5 and travel
// 0.05. Without bounds the wheel gets radius 1 and travel 0.1. The setters are used so that an
// existing shape follows at once.
void WheelCollider::ResetFromContext()
{
    Collider::ResetFromContext();
    AABB bounds;
    if (GetLocalBoundsOfObject(*this, bounds))
    {
        SetCenter(bounds.m_Center);
        SetRadius(bounds.m_Extent.y);
        SetSuspensionDistance(0.1f * bounds.m_Extent.y);
    }
    else
    {
        SetCenter(Vector3f());
        SetRadius(1.0f);
        SetSuspensionDistance(0.1f);
    }
    // The constructor's curves are far stiffer than a fitted wheel's.
    const WheelFrictionCurve fitted{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
    SetForwardFriction(fitted);
    SetSidewaysFriction(fitted);
}

void WheelCollider::AwakeFromLoad(int awakeMode)
{
    // The transfer fills the fields without telling the shape, so each one is passed through its
    // own setter. This works because the setters update the shape even when the value equals the
    // stored one. Without a shape there is nothing to update.
    if (m_Shape != nullptr)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionDistance(m_SuspensionDistance);
        SetSuspensionSpring(m_SuspensionSpring);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
        SetMass(m_Mass);
    }
    Collider::AwakeFromLoad(awakeMode);
}

// Only the y scale counts, and its sign is dropped: radius 0.5 under a y scale of -2 gives 1.
// Zero, tiny and non-finite results become 1e-5, so the kit is given a positive, finite radius.
float WheelCollider::GetGlobalRadius() const
{
    const float r = std::fabs(m_Radius * GetColliderScale(*this).y);
    return std::isfinite(r) ? std::max(1e-5f, r) : 1e-5f;
}

// Follows the radius rule, so a wheel with no travel still reports 1e-5.
float WheelCollider::GetGlobalSuspensionDistance() const
{
    const float d = std::fabs(m_SuspensionDistance * GetColliderScale(*this).y);
    return std::isfinite(d) ? std::max(1e-5f, d) : 1e-5f;
}

KitWheelDesc WheelCollider::MakeWheelDesc() const
{
    KitWheelDesc w;
    w.radius = GetGlobalRadius();
    w.suspensionTravel = GetGlobalSuspensionDistance();
    w.spring = m_SuspensionSpring.spring;
    w.damper = m_SuspensionSpring.damper;
    w.targetValue = m_SuspensionSpring.targetPosition;
    w.longitudinal = ToTire(m_ForwardFriction);
    w.lateral = ToTire(m_SidewaysFriction);
    // Loaded masses can still be below the limit, since SetMass leaves a value equal to m_Mass
    // alone. The test avoids dividing by zero and caps the inverse at 100000, which is 1 / 1e-5.
    w.inverseWheelMass = m_Mass < 1e-5f ? 100000.0f : 1.0f / m_Mass;
    // The class stores no torques or steering angle, so each descriptor starts them at zero.
    w.motorTorque = 0.0f;
    w.brakeTorque = 0.0f;
    w.steerAngle = 0.0f;
    return w;
}

void WheelCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    KitShapeDesc desc;
    desc.kind = kKitShapeWheel;
    desc.material = kFrictionlessMaterial;
    desc.wheel = MakeWheelDesc();
    m_IsTrigger = 0;
    // A wheel is not created without a body: the error is reported and m_Shape stays empty, after
    // which setters merely store their values. The old shape has already been cleaned up by then.
    if (FindAttachedRigidbody(ignore) == nullptr)
    {
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    CreateShape(desc, false, ignore);
}

void WheelCollider::PushWheel()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->SetWheel(MakeWheelDesc());
    m_Shape->GetActor().WakeUp(kWakeCounter);
}

void WheelCollider::ScaleChanged() { PushWheel(); }

bool WheelCollider::GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose)
{
    return GetRelativeToParentPoseWithCenter(m_Center, Quaternionf::identity(), self, body, pose);
}

void WheelCollider::SetStaticPose() { SetStaticPoseWithCenter(m_Center, Quaternionf::identity()); }

void WheelCollider::TransformChanged(int changeMask)
{
    if (m_Shape == nullptr)
        return;
    // The pose is applied before the wheel is rescaled, and the actor is woken even if only the
    // pose changed, so that a resting body reacts to the moved wheel.
    ApplyPoseChange(changeMask, false);
    if ((changeMask & kScaleChanged) != 0)
        ScaleChanged();
    m_Shape->GetActor().WakeUp(kWakeCounter);
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    if (center != m_Center)
        m_Center = center;
    // Runs for an unchanged center as well, which AwakeFromLoad relies on to place the shape from
    // loaded data.
    if (m_Shape != nullptr)
        TransformChanged(3);
}

void WheelCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    PushWheel();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance != m_SuspensionDistance)
        m_SuspensionDistance = distance;
    PushWheel();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    PushWheel();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    if (curve != m_ForwardFriction)
        m_ForwardFriction = curve;
    PushWheel();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (curve != m_SidewaysFriction)
        m_SidewaysFriction = curve;
    PushWheel();
}

void WheelCollider::SetMass(float mass)
{
    // Infinite and NaN masses become 1e-5, as do zero and negative ones.
    if (mass != m_Mass)
        m_Mass = std::isfinite(mass) ? std::max(1e-5f, mass) : 1e-5f;
    PushWheel();
}
