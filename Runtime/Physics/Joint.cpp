/*
 * Turns serialized joint settings into joints of the physics kit and keeps the two in step. Each
 * joint kind's Create takes a start descriptor, fills in its own fields, lets FinalizeCreate add
 * the actors, break limits and frames, and then loads the result into the present kit joint or has
 * the scene make one. Setters store their value first and then push it through a save, change and
 * load of the kit joint's descriptor, so without a kit joint the value waits in its member. The
 * shared state is m_Joint, which may be null, and m_FramesSetUp, which keeps later Create calls
 * from measuring the frames again.
 */
#include "Runtime/Physics/Joint.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Physics/JointSerializeTraits.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/Matrix3x3.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

using namespace Tevlo;

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kLargestFloat = 3.4028235e38f;
// The settings hold degrees and the kit descriptors get radians: 180 gives 180 / 360 * 2 * kPi,
// about 3.1416.
float Radians(float degrees) { return degrees / 360.0f * 2.0f * kPi; }
// Only positive infinity is replaced, by the largest finite float. Negative infinity and NaN pass
// through unchanged.
float FiniteLimit(float v) { return std::isinf(v) && v > 0.0f ? kLargestFloat : v; }

Transform* TransformOf(const Component* c)
{
    GameObject* go = c != nullptr ? c->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->QueryTransform() : nullptr;
}

// Gives null for a missing body, one without a GameObject, or one whose GameObject is inactive.
// Callers read null as a joint attached to the world, so connected anchors and axes are then world
// values.
Rigidbody* UsableConnectedBody(const PPtr<Rigidbody>& ref)
{
    Rigidbody* body = ref.Get();
    if (body == nullptr || body->GetGameObjectPtr() == nullptr || !body->GetGameObject().IsActive())
        return nullptr;
    return body;
}

// The axis made unit; the normal made its unit orthogonal part, or the
// fixed completion of the axis when that vanishes.
void OrthoNormalize(Vector3f& axis, Vector3f& normal)
{
    axis = NormalizeSafe(axis, Vector3f(1, 0, 0));
    // Takes away the part of the normal that runs along the axis. This needs the unit axis from
    // the step above, as the projection would otherwise have the wrong length.
    normal = normal - axis * Dot(axis, normal);
    const float length = Magnitude(normal);
    // Below this length the normal was zero or nearly parallel to the axis, and dividing by it
    // would give a meaningless direction.
    if (length >= 1e-5f)
    {
        normal = normal / length;
        return;
    }
    // Completion: the cross product with the axis of the smallest component.
    if (std::fabs(axis.z) > 0.70710677f)
    {
        // The 0.7071 threshold keeps a at about 0.5 or more in both branches, so the square root
        // and division never meet zero. For the axis (1, 0, 0) the other branch runs with a = 1
        // and k = 1 and gives the normal (0, 1, 0).
        const float a = axis.y * axis.y + axis.z * axis.z;
        const float k = 1.0f / std::sqrt(a);
        normal = Vector3f(0, -axis.z * k, axis.y * k);
    }
    else
    {
        const float a = axis.x * axis.x + axis.y * axis.y;
        const float k = 1.0f / std::sqrt(a);
        normal = Vector3f(-axis.y * k, axis.x * k, 0);
    }
}
} // namespace

void DestroyJointComponent(Tevlo::Joint& joint) { DestroyObjectChecked(&joint, false); }

// Infinite break limits are the stored default. FinalizeCreate turns them into finite numbers for
// the kit, while the members keep infinity.
Joint::Joint(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_BreakForce(std::numeric_limits<float>::infinity())
    , m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

// The kit joint's userData points at this object, so it must be released before the object goes
// away.
Joint::~Joint() { ReleaseKitJoint(); }

// Shared leading part of the serialized layout. The order of the calls is the order of the data,
// so moving one changes the format. SpringJoint passes withAxis as false, which leaves m_Axis out
// of its data.
template<class TransferFunction>
void Joint::TransferJointPart(TransferFunction& transfer, bool withAxis)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    if (withAxis)
        transfer.Transfer(m_Axis, "m_Axis", 0x800);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", 0x800);
    // The bool before this is shorter than the vector after it, so the stream is brought back to
    // alignment first.
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 0x800);
}

// Kept apart from TransferJointPart because these fields come after the ones each joint kind adds
// in between.
template<class TransferFunction>
void Joint::TransferClosingFields(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
}

// Can run again on a joint that is already built. Create then updates or replaces the kit joint,
// and an inactive object gives its kit joint up.
void Joint::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::CheckConsistency()
{
    Component::CheckConsistency();
    GameObject* go = GetGameObjectPtr();
    // A joint may not connect an object to its own Rigidbody. Such a reference is cleared, which
    // leaves the joint attached to the world.
    if (go != nullptr && !m_ConnectedBody.IsNull() && go->QueryComponent(Rigidbody::kClassID) == m_ConnectedBody.Get())
        m_ConnectedBody = PPtr<Rigidbody>();
}

// The connected body, break limits and collision flag are not assigned here.
void Joint::Reset()
{
    Component::Reset();
    m_Anchor = Vector3f();
    m_ConnectedAnchor = Vector3f();
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1, 0, 0);
}

void Joint::ResetFromContext()
{
    Component::ResetFromContext();
    AABB bounds;
    GameObject* go = GetGameObjectPtr();
    // Puts the anchor at the top of the local bounds, on the object's own vertical axis: a centre
    // y of 0.5 and an extent y of 1 give (0, 1.5, 0). The centre's x and z are not used. Without
    // bounds the anchor is the local origin.
    if (go != nullptr && CalculateLocalAABB(*go, bounds))
        SetAnchor(Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f));
    else
        SetAnchor(Vector3f());
}

void Joint::Deactivate(int deactivateMode)
{
    ReleaseKitJoint();
    Component::Deactivate(deactivateMode);
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    // Mask bit 1 recomputes axes and normals, bit 2 recomputes anchors, and 3 does both.
    RefreshFrames(1);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    RefreshFrames(2);
}

// While auto configuration is on and a kit joint exists, the refresh below computes
// m_ConnectedAnchor afresh and replaces the value given here.
void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    RefreshFrames(2);
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value;
    RefreshFrames(3);
}

// Only stores the flag, which reaches the kit at the next FinalizeCreate. The joint kinds below
// have their own versions that also update an existing kit joint.
void Joint::SetEnableCollision(bool enable) { m_EnableCollision = enable; }

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    if (body != m_ConnectedBody)
        m_ConnectedBody = body;
    // Create runs even when the reference did not change. If the body did change, FinalizeCreate
    // sees a different actor, drops the old kit joint and measures the frames again.
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive())
        Create();
}

// Gives the anchor, axis and normal in world space, or the untransformed local values when there
// is no Transform. CharacterJoint and ConfigurableJoint take the normal from a stored second axis
// instead.
void Joint::GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // The test is on the squared length, so an axis shorter than about 0.003 counts as unset and
    // becomes the x axis.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    // The cross product is zero for an anchor at the origin or on the axis line. OrthoNormalize
    // then picks a normal from the axis alone.
    normal = Cross(axis, m_Anchor);
    OrthoNormalize(axis, normal);
    Transform* t = TransformOf(this);
    if (t == nullptr)
    {
        anchor = m_Anchor;
        return;
    }
    anchor = t->TransformPoint(m_Anchor);
    axis = t->TransformDirection(axis);
    normal = t->TransformDirection(normal);
}

// Returns the connected anchor in world space. With autoConfigure it also overwrites
// m_ConnectedAnchor so that both anchors meet at the same point now. For unrotated, unscaled
// objects at (0, 5, 0) and (0, 3, 0) and an anchor of zero, m_ConnectedAnchor becomes (0, 2, 0)
// and the result is (0, 5, 0).
Vector3f Joint::CalculateGlobalConnectedAnchor(bool autoConfigure)
{
    Rigidbody* connected = UsableConnectedBody(m_ConnectedBody);
    Transform* other = TransformOf(connected);
    if (autoConfigure)
    {
        Transform* t = TransformOf(this);
        const Vector3f w = t != nullptr ? t->TransformPoint(m_Anchor) : m_Anchor;
        if (other != nullptr)
        {
            m_ConnectedAnchor = other->InverseTransformPoint(w);
            return other->TransformPoint(m_ConnectedAnchor);
        }
        // With no usable body there is no local space to convert into, so the member holds a world
        // position.
        m_ConnectedAnchor = w;
        return w;
    }
    return other != nullptr ? other->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

// Writes only the frame parts chosen by mask and leaves the rest of the descriptor as it was.
// Index 0 is this object's side and index 1 the connected side, whatever order the actors have.
void Joint::CalculateLocalFrames(KitJointDesc& desc, int mask)
{
    Vector3f anchor, axis, normal;
    GetWorldFrame(anchor, axis, normal);
    const Vector3f c = CalculateGlobalConnectedAnchor(m_AutoConfigureConnectedAnchor);
    Transform* t = TransformOf(this);
    Transform* b = TransformOf(UsableConnectedBody(m_ConnectedBody));
    if (t == nullptr)
        return;
    if ((mask & 2) != 0)
    {
        // The body's position is subtracted first and the offset is then turned as a direction.
        desc.localAnchor[0] = t->InverseTransformDirection(anchor - t->GetPosition());
        desc.localAnchor[1] = b != nullptr ? b->InverseTransformDirection(c - b->GetPosition()) : c;
    }
    if ((mask & 1) != 0)
    {
        desc.localAxis[0] = t->InverseTransformDirection(axis);
        desc.localNormal[0] = t->InverseTransformDirection(normal);
        // Both sides start from the same world axis and normal, so the two frames coincide at the
        // moment they are measured.
        desc.localAxis[1] = b != nullptr ? b->InverseTransformDirection(axis) : axis;
        desc.localNormal[1] = b != nullptr ? b->InverseTransformDirection(normal) : normal;
    }
}

// Shared last step before the descriptor is loaded. It must follow StartDescriptor, because it may
// release the kit joint that StartDescriptor reads from. This object's actor goes into slot
// actorIndex and the connected one into the other slot.
void Joint::FinalizeCreate(KitJointDesc& desc, int actorIndex)
{
    desc.maxForce = FiniteLimit(m_BreakForce);
    desc.maxTorque = FiniteLimit(m_BreakTorque);
    desc.userData = this;
    // Sets or clears just the collision bit, so other flags taken over from the running joint
    // survive.
    desc.jointFlags = m_EnableCollision ? (desc.jointFlags | kKitJointCollisionEnabled) : (desc.jointFlags & ~uint32_t(kKitJointCollisionEnabled));
    KitActor* own = nullptr;
    if (GameObject* go = GetGameObjectPtr())
        if (Rigidbody* body = static_cast<Rigidbody*>(go->QueryComponent(Rigidbody::kClassID)))
        {
            // The actor has to exist before GetActor is read below, and its pose is synced so the
            // joint is built from the Transform's present position.
            body->CreateActor(true);
            body->SyncPoseFromTransform();
            own = body->GetActor();
        }
    KitActor* other = nullptr;
    if (Rigidbody* connected = UsableConnectedBody(m_ConnectedBody))
    {
        connected->CreateActor(true);
        connected->SyncPoseFromTransform();
        other = connected->GetActor();
    }
    // The descriptor still holds the actors StartDescriptor left in it, so this tells whether the
    // joint now links different bodies. An existing kit joint is then released, which also makes
    // the frame test below true.
    const bool changed = desc.actors[actorIndex] != own || desc.actors[1 - actorIndex] != other;
    desc.actors[actorIndex] = own;
    desc.actors[1 - actorIndex] = other;
    if (changed)
        ReleaseKitJoint();
    // A kept joint keeps its frames. Measuring them again after the bodies have moved would take
    // the present offset as the new rest position.
    if (!m_FramesSetUp || m_Joint == nullptr)
    {
        CalculateLocalFrames(desc, 3);
        m_FramesSetUp = true;
    }
}

KitJointDesc Joint::StartDescriptor(KitJointKind kind) const
{
    KitJointDesc desc;
    desc.kind = kind;
    if (kind == kKitJointRevolute)
    {
        desc.projectionDistance = 1.0f;
    }
    // Settings are taken over only from a kit joint that is simulating and of the same kind. A
    // broken one contributes nothing, and the descriptor keeps its starting values.
    if (m_Joint != nullptr && m_Joint->GetState() == kKitJointSimulating && m_Joint->GetKind() == kind)
        m_Joint->SaveToDesc(desc);
    return desc;
}

void Joint::CreateFromFilled(KitJointDesc& desc)
{
    // Updating in place is tried first. If the kit joint refuses the descriptor, it is released
    // and a new one is made. Without a scene m_Joint stays null.
    if (m_Joint != nullptr && m_Joint->LoadFromDesc(desc))
        return;
    ReleaseKitJoint();
    if (KitScene* scene = GetDynamicsScene())
        m_Joint = scene->CreateJoint(desc);
}

// May be called repeatedly, since a null m_Joint returns at once. The pointer is cleared even when
// there is no scene to release into.
void Joint::ReleaseKitJoint()
{
    if (m_Joint == nullptr)
        return;
    if (KitScene* scene = GetDynamicsScene())
        scene->ReleaseJoint(m_Joint);
    m_Joint = nullptr;
}

void Joint::RefreshFrames(int mask)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || m_Joint == nullptr)
        return;
    KitJointDesc desc;
    // The full present state is read first, so loading the descriptor back changes only the frame
    // parts that mask selects.
    m_Joint->SaveToDesc(desc);
    CalculateLocalFrames(desc, mask);
    m_Joint->LoadFromDesc(desc);
}

void Joint::ApplyCollisionFlag(KitJointKind kind, bool enable)
{
    if (m_Joint != nullptr)
    {
        KitJointDesc desc = StartDescriptor(kind);
        desc.jointFlags = enable ? (desc.jointFlags | kKitJointCollisionEnabled) : (desc.jointFlags & ~uint32_t(kKitJointCollisionEnabled));
        m_Joint->LoadFromDesc(desc);
    }
    // Stored with or without a kit joint, so that a later Create applies the same choice.
    m_EnableCollision = enable;
}

// ---------------------------------------------------------------------------
// Fixed

FixedJoint::FixedJoint(MemoryLabel label, ObjectCreationMode mode)
    : Joint(label, mode)
{
}

// Anchors and axis are not part of this kind's data, so TransferJointPart is bypassed.
template<class TransferFunction>
void FixedJoint::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
    TransferClosingFields(transfer);
}

TEVLO_IMPLEMENT_TRANSFERS(FixedJoint);

void FixedJoint::SetEnableCollision(bool enable) { ApplyCollisionFlag(kKitJointSixDof, enable); }

void FixedJoint::Create()
{
    KitJointDesc desc = StartDescriptor(kKitJointSixDof);
    // A fixed joint is a six-degree joint with every motion locked.
    for (int& motion : desc.motions)
        motion = kKitMotionLocked;
    FinalizeCreate(desc, 0);
    CreateFromFilled(desc);
}

// ---------------------------------------------------------------------------
// Hinge

HingeJoint::HingeJoint(MemoryLabel label, ObjectCreationMode mode)
    : Joint(label, mode)
{
}

template<class TransferFunction>
void HingeJoint::TransferFields(TransferFunction& transfer)
{
    TransferJointPart(transfer, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferClosingFields(transfer);
}

TEVLO_IMPLEMENT_TRANSFERS(HingeJoint);

void HingeJoint::SetEnableCollision(bool enable) { ApplyCollisionFlag(kKitJointRevolute, enable); }

// Limits, motor and spring values are written even when switched off. The flags at the end decide
// which of them act.
void HingeJoint::FillDescriptor(KitJointDesc& desc) const
{
    desc.motorVelocity = Radians(m_Motor.targetVelocity);
    desc.motorForce = m_Motor.force;
    desc.motorFreeSpin = m_Motor.freeSpin != 0;
    auto clampLimit = [](float v) {
        // NaN fails both range comparisons and needs its own test. It becomes 0, while 400 is
        // reported and becomes 360. The stored m_Limits stay as they are.
        if (v < -360.0f || v > 360.0f || std::isnan(v))
        {
            ErrorString("Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.");
            return std::isnan(v) ? 0.0f : std::clamp(v, -360.0f, 360.0f);
        }
        return v;
    };
    const float mn = Radians(clampLimit(m_Limits.min));
    const float mx = Radians(clampLimit(m_Limits.max));
    KitRevoluteLimit low{mn, m_Limits.minBounce, m_Limits.minHardness};
    KitRevoluteLimit high{mx, m_Limits.maxBounce, m_Limits.maxHardness};
    // Whole limits are swapped, so bounce and hardness stay with their angle. A min of 90 and a
    // max of 30 give the min's bounce to the high limit at 90 degrees.
    if (mn > mx)
        std::swap(low, high);
    desc.limitLow = low;
    desc.limitHigh = high;
    desc.spring = m_Spring.spring;
    desc.damper = m_Spring.damper;
    desc.springTarget = Radians(m_Spring.targetPosition);
    desc.revoluteFlags = (m_UseLimits ? kKitRevoluteLimitEnabled : 0u) | (m_UseMotor ? kKitRevoluteMotorEnabled : 0u) |
        (m_UseSpring ? kKitRevoluteSpringEnabled : 0u);
}

void HingeJoint::Create()
{
    KitJointDesc desc = StartDescriptor(kKitJointRevolute);
    FillDescriptor(desc);
    FinalizeCreate(desc, 0);
    CreateFromFilled(desc);
}

// ---------------------------------------------------------------------------
// Spring

SpringJoint::SpringJoint(MemoryLabel label, ObjectCreationMode mode)
    : Joint(label, mode)
{
}

void SpringJoint::Reset()
{
    Joint::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

template<class TransferFunction>
void SpringJoint::TransferFields(TransferFunction& transfer)
{
    // The false argument leaves out the axis, which a distance joint does not use here.
    TransferJointPart(transfer, false);
    transfer.Transfer(m_Spring, "m_Spring", 0x800);
    transfer.Transfer(m_Damper, "m_Damper", 0x800);
    transfer.Transfer(m_MinDistance, "m_MinDistance", 0x800);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", 0x800);
    TransferClosingFields(transfer);
}

TEVLO_IMPLEMENT_TRANSFERS(SpringJoint);

void SpringJoint::SetEnableCollision(bool enable) { ApplyCollisionFlag(kKitJointDistance, enable); }

void SpringJoint::ApplyDistances(KitJointDesc& desc) const
{
    // The comparison is with the descriptor's present minimum.
    if (desc.minDistance < m_MaxDistance)
    {
        desc.minDistance = m_MinDistance;
        desc.maxDistance = m_MaxDistance;
    }
    else
    {
        desc.minDistance = m_MaxDistance;
        desc.maxDistance = m_MinDistance;
    }
}

void SpringJoint::Create()
{
    KitJointDesc desc = StartDescriptor(kKitJointDistance);
    desc.distanceSpring = m_Spring;
    desc.distanceDamper = m_Damper;
    ApplyDistances(desc);
    // Both distance limits and the spring are switched on at every Create, next to any flags taken
    // over from the running joint.
    desc.distanceFlags |= kKitDistanceMaxEnabled | kKitDistanceMinEnabled | kKitDistanceSpringEnabled;
    FinalizeCreate(desc, 0);
    CreateFromFilled(desc);
}

// Applies one change to the existing kit joint. The callback is a plain function pointer and
// cannot capture, so the joint is passed in, and the setter must store its member before calling.
void SpringJoint::Reload(void (*change)(SpringJoint&, KitJointDesc&))
{
    if (m_Joint == nullptr)
        return;
    KitJointDesc desc = StartDescriptor(kKitJointDistance);
    change(*this, desc);
    m_Joint->LoadFromDesc(desc);
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    Reload([](SpringJoint& j, KitJointDesc& d) { d.distanceSpring = j.m_Spring; });
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    Reload([](SpringJoint& j, KitJointDesc& d) { d.distanceDamper = j.m_Damper; });
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    Reload([](SpringJoint& j, KitJointDesc& d) { j.ApplyDistances(d); });
}

// ---------------------------------------------------------------------------
// Character

CharacterJoint::CharacterJoint(MemoryLabel label, ObjectCreationMode mode)
    : Joint(label, mode)
{
}

void CharacterJoint::Reset()
{
    Joint::Reset();
    m_RotationDriveSpring = 50.0f;
    m_RotationDriveDamper = 5.0f;
    m_RotationDriveForceLimit = 20.0f;
    m_LowTwistLimit = SoftJointLimit{-20.0f, 0, 0, 0};
    m_HighTwistLimit = SoftJointLimit{70.0f, 0, 0, 0};
    m_Swing1Limit = SoftJointLimit{40.0f, 0, 0, 0};
    m_Swing2Limit = SoftJointLimit{0.0f, 0, 0, 0};
}

void CharacterJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    // NaN goes to the lower bound, so a NaN low twist becomes -180 and a swing limit of 200
    // becomes 180. Swing limits cannot be negative. The order of the two twist limits is settled
    // in FillDescriptor, not here.
    auto clamp = [](float v, float lo, float hi) { return v < lo || std::isnan(v) ? lo : std::min(v, hi); };
    m_LowTwistLimit.limit = clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    m_Swing1Limit.limit = clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

template<class TransferFunction>
void CharacterJoint::TransferFields(TransferFunction& transfer)
{
    TransferJointPart(transfer, true);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    TransferClosingFields(transfer);
}

TEVLO_IMPLEMENT_TRANSFERS(CharacterJoint);

// Besides the world frame, this refreshes m_FrameRotation, which ApplyDriveOrientation needs.
// Without a Transform the early return leaves that member unchanged.
void CharacterJoint::GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    normal = m_SwingAxis;
    OrthoNormalize(axis, normal);
    Transform* t = TransformOf(this);
    if (t == nullptr)
    {
        anchor = m_Anchor;
        return;
    }
    anchor = t->TransformPoint(m_Anchor);
    axis = t->TransformDirection(axis);
    normal = t->TransformDirection(normal);
    // Axis and normal are at right angles here, so their cross product completes the three
    // directions the rotation is built from.
    const Vector3f binormal = Cross(axis, normal);
    Matrix3x3f m;
    // Rows: axis, normal, binormal.
    m.Get(0, 0) = axis.x, m.Get(0, 1) = axis.y, m.Get(0, 2) = axis.z;
    m.Get(1, 0) = normal.x, m.Get(1, 1) = normal.y, m.Get(1, 2) = normal.z;
    m.Get(2, 0) = binormal.x, m.Get(2, 1) = binormal.y, m.Get(2, 2) = binormal.z;
    m_FrameRotation = Matrix3x3ToQuaternion(m) * Conjugate(t->GetRotation());
}

void CharacterJoint::FillDescriptor(KitJointDesc& desc) const
{
    desc.motions[0] = desc.motions[1] = desc.motions[2] = kKitMotionLocked;
    KitSoftLimit low{Radians(m_LowTwistLimit.limit), m_LowTwistLimit.bounciness, m_LowTwistLimit.spring, m_LowTwistLimit.damper};
    KitSoftLimit high{Radians(m_HighTwistLimit.limit), m_HighTwistLimit.bounciness, m_HighTwistLimit.spring, m_HighTwistLimit.damper};
    // Swaps the complete limits, so a low of 70 and a high of -20 trade places together with their
    // bounce, spring and damper.
    if (low.value > high.value)
        std::swap(low, high);
    desc.twistLow = low;
    desc.twistHigh = high;
    desc.swing1Limit = KitSoftLimit{Radians(m_Swing1Limit.limit), m_Swing1Limit.bounciness, m_Swing1Limit.spring, m_Swing1Limit.damper};
    desc.swing2Limit = KitSoftLimit{Radians(m_Swing2Limit.limit), m_Swing2Limit.bounciness, m_Swing2Limit.spring, m_Swing2Limit.damper};
    desc.motions[3] = desc.motions[4] = desc.motions[5] = kKitMotionLimited;
    desc.driveAngularVelocity = m_TargetAngularVelocity;
    // Assigned, not merged, so flags taken over from a running joint are dropped. The same drive
    // goes into the swing, twist and slerp slots.
    desc.sixDofFlags = kKitSixDofSlerpDrive;
    const KitDrive drive{int(m_RotationDriveType), m_RotationDriveSpring, m_RotationDriveDamper, m_RotationDriveForceLimit};
    desc.swingDrive = desc.twistDrive = desc.slerpDrive = drive;
}

void CharacterJoint::Create()
{
    KitJointDesc desc = StartDescriptor(kKitJointSixDof);
    FillDescriptor(desc);
    FinalizeCreate(desc, 0);
    CreateFromFilled(desc);
    // Must come after the kit joint exists, since SetTargetRotation stores nothing without one.
    // Each Create makes the object's present rotation the drive target.
    if (Transform* t = TransformOf(this))
        SetTargetRotation(t->GetRotation());
}

void CharacterJoint::RefreshFrames(int mask)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || m_Joint == nullptr)
        return;
    KitJointDesc desc;
    m_Joint->SaveToDesc(desc);
    // Angular motions are set to limited again, as in FillDescriptor, so they hold whatever the
    // saved descriptor contained.
    desc.motions[3] = desc.motions[4] = desc.motions[5] = kKitMotionLimited;
    CalculateLocalFrames(desc, mask);
    m_Joint->LoadFromDesc(desc);
}

void CharacterJoint::SetEnableCollision(bool enable)
{
    if (m_Joint != nullptr)
    {
        KitJointDesc desc = StartDescriptor(kKitJointSixDof);
        desc.jointFlags = enable ? (desc.jointFlags | kKitJointCollisionEnabled) : (desc.jointFlags & ~uint32_t(kKitJointCollisionEnabled));
        desc.motions[3] = desc.motions[4] = desc.motions[5] = kKitMotionLimited;
        m_Joint->LoadFromDesc(desc);
    }
    m_EnableCollision = enable;
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    RefreshFrames(1);
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    if (m_Joint != nullptr)
    {
        const float length = Magnitude(rotation);
        // ApplyDriveOrientation uses conjugates as inverses, which holds only for unit
        // quaternions. A length of 2 is divided out, and a near-zero, infinite or NaN length gives
        // the identity.
        m_TargetRotation = length < 1e-5f || !std::isfinite(length) ? Quaternionf::identity() : rotation / length;
    }
    ApplyDriveOrientation();
}

void CharacterJoint::ApplyDriveOrientation()
{
    if (m_Joint == nullptr)
        return;
    KitJointDesc desc;
    m_Joint->SaveToDesc(desc);
    // Carries the inverted target rotation over into the joint frame. With an identity
    // m_FrameRotation the result is simply the conjugate of the target.
    desc.driveOrientation = m_FrameRotation * Conjugate(m_TargetRotation) * Conjugate(m_FrameRotation);
    m_Joint->LoadFromDesc(desc);
}

// ---------------------------------------------------------------------------
// Configurable

ConfigurableJoint::ConfigurableJoint(MemoryLabel label, ObjectCreationMode mode)
    : Joint(label, mode)
    , m_SecondaryAxis(0.0f, 0.0f, 0.0f)
{
}

void ConfigurableJoint::Reset()
{
    // The base values come first, then everything specific to this kind, including a secondary
    // axis of (0, 1, 0) in place of the constructor's zero vector.
    Joint::Reset();
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularXDrive = m_AngularYZDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = Vector3f();
    m_TargetRotation = Quaternionf::identity();
    m_TargetVelocity = Vector3f();
    m_TargetAngularVelocity = Vector3f();
    m_SecondaryAxis = Vector3f(0, 1, 0);
}

template<class TransferFunction>
void ConfigurableJoint::TransferFields(TransferFunction& transfer)
{
    TransferJointPart(transfer, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // The two bools above sit next to each other in the data, and one alignment after the pair
    // serves both.
    transfer.Align();
    TransferClosingFields(transfer);
}

TEVLO_IMPLEMENT_TRANSFERS(ConfigurableJoint);

// The anchor is local in either mode. m_ConfiguredInWorldSpace affects only the two axes, which
// are then taken as world directions and not turned with the object.
void ConfigurableJoint::GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    normal = m_SecondaryAxis;
    OrthoNormalize(axis, normal);
    Transform* t = TransformOf(this);
    anchor = t != nullptr ? t->TransformPoint(m_Anchor) : m_Anchor;
    if (!m_ConfiguredInWorldSpace && t != nullptr)
    {
        axis = t->TransformDirection(axis);
        normal = t->TransformDirection(normal);
    }
}

void ConfigurableJoint::FillDescriptor(KitJointDesc& desc) const
{
    desc.motions[0] = m_XMotion;
    desc.motions[1] = m_YMotion;
    desc.motions[2] = m_ZMotion;
    desc.motions[3] = m_AngularXMotion;
    desc.motions[4] = m_AngularYMotion;
    desc.motions[5] = m_AngularZMotion;
    // Angular limits are converted to radians, while the linear limit is a distance and passes
    // unchanged.
    auto limit = [](const SoftJointLimit& l, bool angular) {
        return KitSoftLimit{angular ? Radians(l.limit) : l.limit, l.bounciness, l.spring, l.damper};
    };
    desc.linearLimit = limit(m_LinearLimit, false);
    // The angular axes map onto the kit's names: Y is swing1, Z is swing2 and X is the twist with
    // separate low and high ends.
    desc.swing1Limit = limit(m_AngularYLimit, true);
    desc.swing2Limit = limit(m_AngularZLimit, true);
    KitSoftLimit low = limit(m_LowAngularXLimit, true), high = limit(m_HighAngularXLimit, true);
    if (low.value > high.value)
        std::swap(low, high);
    desc.twistLow = low;
    desc.twistHigh = high;
    auto drive = [](const JointDrive& d) { return KitDrive{d.mode, d.positionSpring, d.positionDamper, d.maximumForce}; };
    desc.xDrive = drive(m_XDrive);
    desc.yDrive = drive(m_YDrive);
    desc.zDrive = drive(m_ZDrive);
    desc.swingDrive = drive(m_AngularYZDrive);
    desc.twistDrive = drive(m_AngularXDrive);
    desc.slerpDrive = drive(m_SlerpDrive);
    desc.projectionMode = m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    desc.projectionAngle = Radians(m_ProjectionAngle);
    // A nonzero mode selects the slerp drive. All the drives are filled in either way.
    desc.sixDofFlags = m_RotationDriveMode != 0 ? kKitSixDofSlerpDrive : 0u;
    desc.drivePosition = m_TargetPosition;
    desc.driveOrientation = m_TargetRotation;
    desc.driveLinearVelocity = m_TargetVelocity;
    desc.driveAngularVelocity = m_TargetAngularVelocity;
}

void ConfigurableJoint::SetEnableCollision(bool enable) { ApplyCollisionFlag(kKitJointSixDof, enable); }

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    RefreshFrames(1);
}

void ConfigurableJoint::Create()
{
    KitJointDesc desc = StartDescriptor(kKitJointSixDof);
    FillDescriptor(desc);
    FinalizeCreate(desc, m_SwapBodies ? 1 : 0);
    if (m_SwapBodies)
    {
        std::swap(desc.localNormal[0], desc.localNormal[1]);
        std::swap(desc.localAxis[0], desc.localAxis[1]);
        std::swap(desc.localAnchor[0], desc.localAnchor[1]);
    }
    // Unlike CreateFromFilled, this ignores what LoadFromDesc returns and looks at the joint's
    // state afterwards. A broken joint is released and built anew below, and any other is kept.
    // FinalizeCreate may already have released the joint, in which case only the creation runs.
    if (m_Joint != nullptr)
    {
        m_Joint->LoadFromDesc(desc);
        if (m_Joint->GetState() == kKitJointBroken)
        {
            ReleaseKitJoint();
        }
        else
            return;
    }
    if (KitScene* scene = GetDynamicsScene())
        m_Joint = scene->CreateJoint(desc);
}
