/*
 * Wraps one kit actor per body and keeps it in step with the Transform, the serialized fields and
 * the animator. Active objects keep their actor in the dynamics scene and inactive ones in the
 * inactive scene; CreateActor moves a body between the two by saving its state, releasing it and
 * building a new actor. Setters write the stored field and, where an actor exists, the actor as
 * well, so the fields can rebuild it later. List membership (depth order, interpolation) follows
 * the actor's existence and scene, so code that changes either must refresh it. ConstantForce, at
 * the end, feeds forces into a sibling body on each fixed update.
 */
#include "Runtime/Physics/Rigidbody.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RootMotionRecord.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Used both in a new body's description and for the explicit WakeUp calls below, so created and
// woken bodies start with the same counter.
constexpr float kWakeCounter = 0.39999998f;

void OnTransformChangedHandler(Object* receiver, int, MessageData& data)
{
    // Only a manager that has these messages turned off blocks the change; with no manager at all
    // it still goes through.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && !manager->GetRigidbodyTransformMessages())
        return;
    static_cast<Rigidbody*>(receiver)->TransformChanged(int(data.data));
}

void OnAnimatorMoveHandler(Object* receiver, int, MessageData& data)
{
    // The message's integer carries a pointer to the sender's record. It is marked handled only
    // after the motion was applied, so a body without an actor leaves it open for another
    // receiver.
    RootMotionRecord* record = reinterpret_cast<RootMotionRecord*>(data.data);
    if (record == nullptr || record->handled)
        return;
    Rigidbody* body = static_cast<Rigidbody*>(receiver);
    if (body->GetActor() == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the step is 0, which AnimatorMove turns into zero wanted velocity
    // instead of dividing by it.
    body->AnimatorMove(record->deltaPosition, record->targetRotation, record->gravityWeight, time != nullptr ? time->GetDeltaTime() : 0.0f);
    record->handled = true;
}

// Null when the component has no GameObject or the object has no Transform; callers must test the
// result.
Transform* TransformOf(const Component& c)
{
    GameObject* go = c.GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}

// Mass at or below 0, or not finite, would make the kit body immovable or
// poison it: the smallest mass is used instead, also for data that never
// ran the consistency check.
float SafeMass(float mass) { return std::isfinite(mass) && mass >= kKitMinimumMass ? mass : kKitMinimumMass; }

// The colliders whose shapes are on the actor, gathered before any of them
// changes the actor.
std::vector<Collider*> CollidersOnActor(KitActor& actor)
{
    std::vector<Collider*> colliders;
    // One collider can own several shapes, so each is listed once, in the order of its first
    // shape. Shapes without user data belong to no collider and are skipped.
    for (int i = 0; i < actor.GetShapeCount(); ++i)
        if (Collider* c = static_cast<Collider*>(actor.GetShape(i)->GetUserData()))
            if (std::find(colliders.begin(), colliders.end(), c) == colliders.end())
                colliders.push_back(c);
    return colliders;
}
} // namespace

// The handlers cast the receiver to Rigidbody unchecked, which holds because they are registered
// for this class ID. Without a dispatcher nothing is registered.
void Rigidbody::InitializeClass()
{
    MessageDispatcher* d = GetMessageDispatcherPtr();
    if (d == nullptr)
        return;
    d->RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
    d->RegisterMessageCallback(kClassID, kOnAnimatorMoveBuiltin, &OnAnimatorMoveHandler, kMessageParameterAnimationInternal);
}

Rigidbody::Rigidbody(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_OrderingNode(this)
    , m_InterpolationNode(this)
{
}

// Passing false detaches the colliders without building them again, since the body they would
// attach to is going away.
Rigidbody::~Rigidbody() { ReleaseActor(false); }

// One template serves reading and writing, so the order of these calls is the data layout: moving,
// adding or dropping one changes how stored data is read.
template<class TransferFunction>
void Rigidbody::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_Drag, "m_Drag", 0x800);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 0x800);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 0x800);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    // An out-of-range value read from data turns interpolation off: 3 becomes 0 here, while
    // SetInterpolation would clamp the same 3 to 2.
    if (transfer.IsReading())
        m_Interpolate = m_Interpolate > 2 ? 0 : m_Interpolate;
}

TEVLO_IMPLEMENT_TRANSFERS(Rigidbody);

// Repairs the stored field itself. SetMass later stores whatever it is given, which is why the
// mass goes through SafeMass again wherever it reaches the actor.
void Rigidbody::CheckConsistency()
{
    Component::CheckConsistency();
    m_Mass = SafeMass(m_Mass);
}

// Does nothing when the actor is already in the requested scene, moves it when it is in the other
// one, and builds it from the stored fields when there is none. If the requested scene does not
// exist, an existing actor stays where it is.
void Rigidbody::CreateActor(bool inMainScene)
{
    if (m_Actor != nullptr && m_InMainScene == inMainScene)
        return;
    KitScene* scene = inMainScene ? GetDynamicsScene() : GetInactiveScene();
    if (scene == nullptr)
        return;
    KitBodyDesc desc;
    desc.wakeCounter = kWakeCounter;
    KitPose pose;
    if (m_Actor != nullptr)
    {
        // Description and pose must be taken before the release, because the actor is gone
        // afterwards. They carry the live state over, not the serialized fields.
        m_Actor->SaveBodyDesc(desc);
        pose = m_Actor->GetGlobalPose();
        ReleaseActor(true);
    }
    else
    {
        desc.mass = SafeMass(m_Mass);
        desc.inertia = Vector3f(1, 1, 1);
        desc.linearDamping = m_Drag;
        desc.angularDamping = m_AngularDrag;
        // Gravity is inverted here: the kit flag disables it, so it is raised when m_UseGravity is
        // false. Constraints are masked so that stray bits in the stored value cannot switch on
        // unrelated body flags.
        desc.flags = (m_UseGravity ? 0u : uint32_t(kKitBodyDisableGravity)) | (m_IsKinematic ? uint32_t(kKitBodyKinematic) : 0u) |
            (uint32_t(m_Constraints) & kKitBodyFreezeAll);
        if (Transform* t = TransformOf(*this))
        {
            pose.position = t->GetPosition();
            pose.rotation = t->GetRotation();
        }
    }
    // If creation fails after a move, the old actor is already released and the body is left
    // without one; the other methods test m_Actor for this reason.
    m_Actor = scene->CreateDynamicActor(pose, desc, this);
    if (m_Actor == nullptr)
        return;
    m_Actor->SetLinearDamping(desc.linearDamping);
    m_Actor->SetAngularDamping(desc.angularDamping);
    // Must be set before UpdateInterpolationNode, which links the body only when it is in the main
    // scene.
    m_InMainScene = inMainScene;
    // The report group was set on the old actor, so the new one needs it again, from the messages
    // the object currently supports.
    if (inMainScene && GetGameObjectPtr() != nullptr)
        ApplyReportGroup(GetGameObject().GetSupportedMessages());
    UpdateInterpolationNode();
}

// The order matters: gather the colliders, let them clean up while the actor still exists, release
// it, clear the pointer, and only then rebuild. Collider::Create therefore runs while m_Actor is
// null.
void Rigidbody::ReleaseActor(bool recreateColliders)
{
    if (m_Actor != nullptr)
    {
        std::vector<Collider*> colliders = CollidersOnActor(*m_Actor);
        for (Collider* c : colliders)
            c->Cleanup();
        m_Actor->GetScene().ReleaseActor(m_Actor);
        m_Actor = nullptr;
        if (recreateColliders)
            for (Collider* c : colliders)
            {
                // Colliders that are disabled or on an inactive object stay without shapes.
                GameObject* go = c->GetGameObjectPtr();
                if (go != nullptr && go->IsActive() && c->GetEnabled())
                    c->Create(this);
            }
        m_InterpolationNode.RemoveFromList();
        m_InterpolationLinked = false;
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    // Outside the test on purpose of the list, not the actor: the ordering node leaves its list
    // even when there was no actor to release.
    m_OrderingNode.RemoveFromList();
}

// Chooses the scene from the object's active state, then pushes fields, pose and list membership
// to the actor in that order. Without an actor, everything after CreateActor is skipped.
void Rigidbody::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActive();
    CreateActor(active);
    if (m_Actor == nullptr)
        return;
    // An actor that already existed, or was moved between scenes, still has its earlier settings,
    // so the loaded fields are pushed through the setters. Modes with the lowest bit set skip
    // this.
    if ((awakeMode & 1) == 0)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationNode();
    // Has to come after SetIsKinematic, which clears m_TransformDrivesKinematic; for a kinematic
    // body the sync sets it again.
    if (active)
        SyncPoseFromTransform();
    if (!m_IsKinematic)
        m_TransformDrivesKinematic = false;
    // Sent only once the actor is in place, so that receivers in the hierarchy find the new body
    // and not the released one.
    if ((awakeMode & kActivateAwakeFromLoad) != 0)
        if (Transform* t = TransformOf(*this))
        {
            MessageData data;
            t->SendMessageToHierarchy(kForceRecreateCollider, data);
        }
    // Releasing an actor takes the ordering node off its list, so the body is filed again here.
    UpdateSortingDepth();
}

// Removing the node first makes repeated calls harmless and files the body under its current
// hierarchy depth. A body without an actor, a Transform or a place in the main scene stays off the
// list.
void Rigidbody::UpdateSortingDepth()
{
    m_OrderingNode.RemoveFromList();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Transform* t = TransformOf(*this);
    if (manager != nullptr && m_Actor != nullptr && m_InMainScene && t != nullptr)
        manager->AddToDepthList(t->GetHierarchyDepth(), m_OrderingNode);
}

// Links or unlinks the body to match the current state; call it after changing the mode, the actor
// or the scene.
void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool wanted = m_Interpolate != 0 && m_Actor != nullptr && m_InMainScene && manager != nullptr;
    if (!wanted)
    {
        m_InterpolationNode.RemoveFromList();
        m_InterpolationLinked = false;
        return;
    }
    // An already linked body keeps its interpolation data. A newly linked one is seeded with the
    // actor's present pose, so it does not start from a default pose.
    if (!m_InterpolationLinked)
    {
        m_Interpolation = RigidbodyInterpolation();
        m_Interpolation.position = m_Actor->GetGlobalPose().position;
        m_Interpolation.rotation = m_Actor->GetGlobalPose().rotation;
        manager->AddToInterpolationList(m_InterpolationNode);
        m_InterpolationLinked = true;
    }
}

void Rigidbody::Deactivate(int deactivateMode)
{
    // Mode 3 leaves the actor in its scene; other modes move it to the inactive one.
    if (deactivateMode != 3)
        CreateActor(false);
    // Needed separately because CreateActor drops the node only when it really releases an actor,
    // which mode 3 and a body already in the inactive scene do not reach.
    m_OrderingNode.RemoveFromList();
    Component::Deactivate(deactivateMode);
}

// Both branches end with the same field values; with an actor they go through the setters so the
// kit body changes too.
void Rigidbody::Reset()
{
    Component::Reset();
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        m_Actor->ClearBodyFlags(kKitBodyDisableGravity);
        m_Actor->WakeUp(kWakeCounter);
        m_UseGravity = true;
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_AngularDrag = 0.05f;
        m_Drag = 0.0f;
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_CollisionDetection = 0;
        m_AppliedCollisionDetection = 0;
    }
    m_TransformDrivesKinematic = false;
    m_Interpolate = 0;
    UpdateInterpolationNode();
}

void Rigidbody::ApplyReportGroup(int mask)
{
    if (m_Actor != nullptr)
        m_Actor->SetContactReportGroup(ContactReportGroupFromMessageMask(mask));
}

void Rigidbody::SupportedMessagesDidChange(int newMask)
{
    Component::SupportedMessagesDidChange(newMask);
    ApplyReportGroup(newMask);
}

// While an actor exists its value is the one reported; the stored field answers only without one.
float Rigidbody::GetDrag() const { return m_Actor != nullptr ? m_Actor->GetLinearDamping() : m_Drag; }
float Rigidbody::GetAngularDrag() const { return m_Actor != nullptr ? m_Actor->GetAngularDamping() : m_AngularDrag; }

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetAngularDamping(drag);
}

bool Rigidbody::GetIsKinematic() const { return m_Actor != nullptr ? (m_Actor->GetBodyFlags() & kKitBodyKinematic) != 0 : m_IsKinematic; }

void Rigidbody::SetIsKinematic(bool kinematic)
{
    if (m_Actor != nullptr)
    {
        if (kinematic)
            m_Actor->RaiseBodyFlags(kKitBodyKinematic);
        else
            m_Actor->ClearBodyFlags(kKitBodyKinematic);
    }
    m_IsKinematic = kinematic;
    UpdateInterpolationNode();
    // Ownership of the kinematic pose starts afresh: the flag turns true again only when
    // SyncPoseFromTransform or TransformChanged hands over a Transform pose.
    m_TransformDrivesKinematic = false;
}

// Switches only the 0x70 bits and keeps the rest: from 0x0E, freezing gives 0x7E, and unfreezing
// that gives 0x0E again.
void Rigidbody::SetFreezeRotation(bool freeze)
{
    const int flags = m_Actor != nullptr ? int(m_Actor->GetBodyFlags() & kKitBodyFreezeAll) : (m_Constraints & 0x7E);
    SetConstraints(freeze ? (flags | 0x70) : (flags & ~0x70));
}

void Rigidbody::SetConstraints(int constraints)
{
    if (m_Actor != nullptr)
    {
        const uint32_t before = m_Actor->GetBodyFlags() & kKitBodyFreezeAll;
        const uint32_t after = uint32_t(constraints) & kKitBodyFreezeAll;
        // Wakes the body only when a frozen axis is released, since it may now have to move. With
        // before 0x70 and after 0x10, before & ~after is 0x60, so it wakes; adding constraints
        // gives 0 and does not.
        if ((before & ~after) != 0)
            m_Actor->WakeUp(kWakeCounter);
        // Old bits are cleared first because raising flags only adds; without this a released axis
        // would stay frozen.
        m_Actor->ClearBodyFlags(kKitBodyFreezeAll);
        m_Actor->RaiseBodyFlags(after);
    }
    m_Constraints = constraints;
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    if (m_Actor != nullptr)
    {
        if (useGravity)
        {
            m_Actor->ClearBodyFlags(kKitBodyDisableGravity);
            // A body asleep in mid-air would otherwise stay there after gravity comes back.
            // Turning gravity off needs no wake.
            m_Actor->WakeUp(kWakeCounter);
        }
        else
            m_Actor->RaiseBodyFlags(kKitBodyDisableGravity);
    }
    m_UseGravity = useGravity;
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = mass;
    UpdateMassDistribution();
}

// Derives the mass distribution from the shapes. When the kit cannot, the mass is set directly
// with (1, 1, 1), the same vector CreateActor uses as inertia.
void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    const float mass = SafeMass(m_Mass);
    if (!m_Actor->UpdateMassFromShapes(mass))
        m_Actor->SetMassSpace(mass, Vector3f(), Vector3f(1, 1, 1));
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Both fields must match to skip the work. Loading can change m_CollisionDetection alone:
    // stored 1 with applied 0 still gets through and is applied.
    if (mode == m_AppliedCollisionDetection && mode == m_CollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    // Gathered into a list first, because Recreate changes the actor's shapes while the loop runs.
    std::vector<Collider*> colliders = CollidersOnActor(*m_Actor);
    for (Collider* c : colliders)
        c->Recreate();
    m_Actor->SetContinuousCollision(mode != 0);
}

void Rigidbody::SetInterpolation(int mode)
{
    // Out-of-range modes go to the nearest end: -1 becomes 0 and 5 becomes 2.
    m_Interpolate = uint8_t(std::clamp(mode, 0, 2));
    UpdateInterpolationNode();
}

// Returns false without an actor. A kinematic body takes no force, but the result still tells
// whether the mode was in the accepted range, so callers get the same answer for a bad mode. The
// three methods below follow the same pattern.
bool Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (m_Actor == nullptr)
        return false;
    if (GetIsKinematic())
        return mode >= kKitForce && mode <= kKitAcceleration;
    return m_Actor->AddForce(force, mode);
}

bool Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (m_Actor == nullptr)
        return false;
    if (GetIsKinematic())
        return mode >= kKitForce && mode <= kKitAcceleration;
    return m_Actor->AddLocalForce(force, mode);
}

bool Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor == nullptr)
        return false;
    if (GetIsKinematic())
        return mode >= kKitForce && mode <= kKitAcceleration;
    return m_Actor->AddTorque(torque, mode);
}

bool Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (m_Actor == nullptr)
        return false;
    if (GetIsKinematic())
        return mode >= kKitForce && mode <= kKitAcceleration;
    return m_Actor->AddLocalTorque(torque, mode);
}

// Without an actor these getters return default-constructed values, not the Transform's pose.
Vector3f Rigidbody::GetCenterOfMass() const { return m_Actor != nullptr ? m_Actor->GetCenterOfMassLocal() : Vector3f(); }
Vector3f Rigidbody::GetPosition() const { return m_Actor != nullptr ? m_Actor->GetGlobalPose().position : Vector3f(); }
Quaternionf Rigidbody::GetRotation() const { return m_Actor != nullptr ? m_Actor->GetGlobalPose().rotation : Quaternionf(); }
Vector3f Rigidbody::GetVelocity() const { return m_Actor != nullptr ? m_Actor->GetLinearVelocity() : Vector3f(); }
Vector3f Rigidbody::GetAngularVelocity() const { return m_Actor != nullptr ? m_Actor->GetAngularVelocity() : Vector3f(); }

void Rigidbody::SetVelocity(const Vector3f& v)
{
    if (m_Actor != nullptr)
        m_Actor->SetLinearVelocity(v);
}

void Rigidbody::SetAngularVelocity(const Vector3f& v)
{
    if (m_Actor != nullptr)
        m_Actor->SetAngularVelocity(v);
}

// Places the body at once. For a dynamic body it also flags the interpolation for a reset, so the
// jump is not treated as ordinary motion.
void Rigidbody::SetPosition(const Vector3f& p)
{
    if (m_Actor == nullptr)
        return;
    if (!GetIsKinematic())
    {
        if (m_InterpolationLinked)
            m_Interpolation.reset = true;
        m_Actor->SetGlobalPosition(p);
        return;
    }
    m_Actor->SetGlobalPosition(p);
    // The move target is set to the same point, so a target left by an earlier MovePosition does
    // not pull the body away again.
    m_Actor->MoveGlobalPosition(p);
    m_TransformDrivesKinematic = false;
}

void Rigidbody::SetRotation(const Quaternionf& q)
{
    if (m_Actor == nullptr)
        return;
    if (!GetIsKinematic())
    {
        if (m_InterpolationLinked)
            m_Interpolation.reset = true;
        m_Actor->SetGlobalOrientation(q);
        return;
    }
    m_Actor->SetGlobalOrientation(q);
    m_Actor->MoveGlobalOrientation(q);
    m_TransformDrivesKinematic = false;
}

// Unlike SetPosition, a kinematic body only gets a target here and is not placed directly, and a
// dynamic body is placed without an interpolation reset.
void Rigidbody::MovePosition(const Vector3f& p)
{
    if (m_Actor == nullptr)
        return;
    if (!GetIsKinematic())
        m_Actor->SetGlobalPosition(p);
    else
    {
        m_Actor->MoveGlobalPosition(p);
        m_TransformDrivesKinematic = false;
    }
}

void Rigidbody::MoveRotation(const Quaternionf& q)
{
    if (m_Actor == nullptr)
        return;
    if (!GetIsKinematic())
        m_Actor->SetGlobalOrientation(q);
    else
    {
        m_Actor->MoveGlobalOrientation(q);
        m_TransformDrivesKinematic = false;
    }
}

bool Rigidbody::IsSleeping() const { return m_Actor != nullptr && m_Actor->IsSleeping(); }

void Rigidbody::SyncPoseFromTransform()
{
    Transform* t = TransformOf(*this);
    if (m_Actor == nullptr || t == nullptr)
        return;
    KitPose pose;
    pose.position = t->GetPosition();
    pose.rotation = t->GetRotation();
    m_Actor->SetGlobalPose(pose);
    // A kinematic body also gets the pose as its move target, so the target agrees with where it
    // was just placed.
    if (GetIsKinematic())
    {
        m_Actor->MoveGlobalPose(pose);
        m_TransformDrivesKinematic = true;
    }
}

// Carries an edit of the Transform to the actor. The mask decides how much of the pose a dynamic
// body takes; a kinematic one takes it whole.
void Rigidbody::TransformChanged(int changeMask)
{
    if (m_Actor == nullptr)
        return;
    const bool kinematic = GetIsKinematic();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // With collider transform messages off, an awake dynamic body ignores the change and keeps its
    // simulated pose. Sleeping and kinematic bodies still follow the Transform.
    if (manager != nullptr && !manager->GetColliderTransformMessages() && !kinematic && !m_Actor->IsSleeping())
        return;
    Transform* t = TransformOf(*this);
    if (t == nullptr)
        return;
    KitPose pose;
    pose.position = t->GetPosition();
    pose.rotation = t->GetRotation();
    const bool position = (changeMask & kPositionChanged) != 0;
    const bool rotation = (changeMask & kRotationChanged) != 0;
    const bool scale = (changeMask & kScaleChanged) != 0;
    if (!position && !rotation && !scale)
        return;
    if (!kinematic)
    {
        // Only the changed part is written, so moving the object leaves the body's simulated
        // rotation alone. A scale change sends the full pose, even when position and rotation bits
        // are clear.
        if ((position && rotation) || scale)
            m_Actor->SetGlobalPose(pose);
        else if (rotation)
            m_Actor->SetGlobalOrientation(pose.rotation);
        else
            m_Actor->SetGlobalPosition(pose.position);
        if (m_InterpolationLinked)
            m_Interpolation.reset = true;
        return;
    }
    m_Actor->SetGlobalPose(pose);
    m_Actor->MoveGlobalPose(pose);
    m_TransformDrivesKinematic = true;
}

// Applies one frame of root motion. A kinematic body is placed directly; a dynamic one gets a
// velocity that would cover the delta in the frame.
void Rigidbody::AnimatorMove(const Vector3f& delta, const Quaternionf& rotation, float gravityWeight, float frameDeltaTime)
{
    if (m_Actor == nullptr)
        return;
    if (GetIsKinematic())
    {
        SetPosition(m_Actor->GetGlobalPose().position + delta);
        SetRotation(rotation);
        return;
    }
    // A delta of 0.1 over 0.02 seconds gives a wanted speed of 5. A zero or negative frame time
    // gives 0.
    const float inverseDelta = frameDeltaTime > 0.0f ? 1.0f / frameDeltaTime : 0.0f;
    const Vector3f wanted = delta * inverseDelta;
    const Quaternionf r = m_Actor->GetGlobalPose().rotation;
    const Quaternionf inverse = Conjugate(r);
    // Both velocities are turned into the body's own frame, so that the blend below acts on the
    // body's y axis and not the world's.
    const Vector3f d = RotateVectorByQuat(inverse, wanted);
    const Vector3f v = RotateVectorByQuat(inverse, m_Actor->GetLinearVelocity());
    const float w = gravityWeight;
    // Only y is blended; x and z come wholly from the animation, replacing the simulated speed
    // there. With w = 0.25, v.y = -4 and d.y = 2, y is 0.25 * -4 + 0.75 * 2 = 0.5.
    const Vector3f local(d.x, w * v.y + (1.0f - w) * d.y, d.z);
    if (m_UseGravity)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            m_Actor->AddForce(manager->GetGravity() * -(1.0f - w), kKitForce);
    // Turned back to world space with r, the rotation read before MoveRotation changes it; the
    // frames must match.
    m_Actor->SetLinearVelocity(RotateVectorByQuat(r, local));
    MoveRotation(rotation);
}

// ---------------------------------------------------------------------------

ConstantForce::ConstantForce(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_FixedNode(this)
{
}

ConstantForce::~ConstantForce() { m_FixedNode.RemoveFromList(); }

void ConstantForce::Reset()
{
    Behaviour::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f();
}

void ConstantForce::FixedUpdate()
{
    // The body is looked up on each step instead of cached, so adding or removing a Rigidbody at
    // run time is noticed. While it is missing, the error is logged every step.
    Rigidbody* body = GetGameObjectPtr() != nullptr ? static_cast<Rigidbody*>(GetGameObject().QueryComponent(Rigidbody::kClassID)) : nullptr;
    if (body == nullptr)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    // World-space and body-space parts are added separately, so the relative ones turn with the
    // body. On a kinematic body these calls apply nothing.
    body->AddForce(m_Force, kForceModeForce);
    body->AddRelativeForce(m_RelativeForce, kForceModeForce);
    body->AddTorque(m_Torque, kForceModeForce);
    body->AddRelativeTorque(m_RelativeTorque, kForceModeForce);
}

void ConstantForce::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_FixedNode, kEngineBehaviourQueueIndex); }
void ConstantForce::RemoveFromManager() { BaseBehaviourManager::RemoveBehaviour(m_FixedNode); }

// As with Rigidbody, the order of the fields after the base class data is the stored layout.
template<class TransferFunction>
void ConstantForce::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}

TEVLO_IMPLEMENT_TRANSFERS(ConstantForce);
