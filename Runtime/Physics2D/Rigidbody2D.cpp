/*
 * Connects a scene object to its body in the 2D world, using the library's user data to get back
 * from fixtures, joints and bodies to the components. Loading or activation copies the transform's
 * pose into the Body2D record and builds the body from it; later transform changes and the
 * animator's root motion reach the body through messages. Releasing runs in a fixed order:
 * colliders leave first, then the collision listener forgets the component, then joints go, and
 * the body last. Most methods do nothing without a body, game object or transform, so they can be
 * called at any stage of the object's life.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RootMotionRecord.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
// The message carries the change flags as a plain integer.
void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->OnTransformChanged(static_cast<int>(data.data));
}

// The message carries the address of the sender's record, so the handled mark set on it is seen by
// the sender. A null address is ignored.
void HandleAnimatorMove(Object* receiver, int, MessageData& data)
{
    if (auto* record = reinterpret_cast<RootMotionRecord*>(data.data))
        static_cast<Rigidbody2D*>(receiver)->OnAnimatorMove(*record);
}

// Every enabled collider of the object and of its active descendants.
void CollectColliders(GameObject& gameObject, std::vector<Collider2D*>& out)
{
    // Only children are tested for being active; the object the walk starts from is taken as it
    // is. The walk does not stop at a child with a Rigidbody2D of its own, so that child's
    // colliders are gathered too.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFromClassID(Collider2D::kClassID))
            out.push_back(static_cast<Collider2D*>(component));
    }
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject* child = transform->GetChild(i).GetGameObjectPtr();
        if (child != nullptr && child->IsActive())
            CollectColliders(*child, out);
    }
}
}

Rigidbody2D::Rigidbody2D(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode)
{
    // The way back from a library body to this component; GetRigidbody2DOfBody reads it.
    m_Body2D.m_Component = this;
}

Rigidbody2D::~Rigidbody2D()
{
    // Operation 3 makes the joints forget as well as go. The back pointer is cleared only
    // afterwards, so lookups made during the release still find this component.
    ReleaseBody(3);
    m_Body2D.m_Component = nullptr;
}

void Rigidbody2D::InitializeClass()
{
    // Callbacks are added only while the dispatcher is not yet initialised; after that, or without
    // a dispatcher, this does nothing.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
        {
            dispatcher->RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
            dispatcher->RegisterMessageCallback(kClassID, kOnAnimatorMoveBuiltin, &HandleAnimatorMove, kMessageParameterAnimationInternal);
        }
}

// One list serves every kind of transfer, so changing a name or the order here changes the stored
// form. The reference remap pass stops after the base class because none of these fields refers to
// another object.
template<class TransferFunction>
void Rigidbody2D::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    else
    {
        Body2D& b = m_Body2D;
        transfer.Transfer(b.m_Mass, "m_Mass");
        transfer.Transfer(b.m_LinearDrag, "m_LinearDrag");
        transfer.Transfer(b.m_AngularDrag, "m_AngularDrag");
        transfer.Transfer(b.m_GravityScale, "m_GravityScale");
        transfer.Transfer(b.m_FixedAngle, "m_FixedAngle");
        transfer.Transfer(b.m_IsKinematic, "m_IsKinematic");
        transfer.Transfer(b.m_Interpolate, "m_Interpolate");
        transfer.Transfer(b.m_SleepingMode, "m_SleepingMode");
        transfer.Transfer(b.m_CollisionDetection, "m_CollisionDetection");
        transfer.Align();
    }
}

TEVLO_IMPLEMENT_TRANSFERS(Rigidbody2D);

void Rigidbody2D::Reset()
{
    Component::Reset();
    m_Body2D.Reset();
}

void Rigidbody2D::CheckConsistency()
{
    Component::CheckConsistency();
    m_Body2D.CheckConsistency();
}

// Without a game object the record counts as inactive and the pose keeps its earlier value.
// CreateBody calls this first, so that the body starts from the current transform.
void Rigidbody2D::SyncOwnerState()
{
    GameObject* go = GetGameObjectPtr();
    m_Body2D.m_Active = go != nullptr && go->IsActive();
    ReadTransformPose();
}

void Rigidbody2D::ReadTransformPose()
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    transform->GetPositionAndRotation(m_Body2D.m_TransformPose.position, m_Body2D.m_TransformPose.rotation);
    m_Body2D.m_Depth = transform->GetHierarchyDepth();
}

void Rigidbody2D::ApplyPoseToTransform(const Pose2D& pose)
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform != nullptr)
        transform->SetPositionAndRotation(pose.position, pose.rotation);
}

// A body is made only for an active object that has none. Colliders come last because their
// fixtures need the body to be there.
void Rigidbody2D::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive() && GetBody() == nullptr)
        CreateBody();
    // Fields are pushed only when bits 1 and 4 are both clear: mode 2 applies them, modes 1, 4 and
    // 5 do not.
    if ((awakeMode & 5) == 0)
        m_Body2D.ApplyFields();
    if ((awakeMode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        RecreateColliders();
}

void Rigidbody2D::CreateBody()
{
    if (GetBody() != nullptr)
        return;
    SyncOwnerState();
    m_Body2D.CreateBody();
}

// Unlike AwakeFromLoad this does not ask whether the object is active, so a joint can get a body
// from an inactive one; SyncOwnerState records that state in m_Active.
b2Body* Rigidbody2D::GetOrCreateBody()
{
    if (GetBody() == nullptr)
        CreateBody();
    return GetBody();
}

void Rigidbody2D::ReleaseBody(int operation)
{
    b2Body* body = GetBody();
    if (body == nullptr)
        return;
    // Colliders first: their fixtures move to another body (or go), so none
    // is destroyed behind its collider's back with the body.
    std::vector<Collider2D*> colliders;
    // Colliders are gathered before any is touched, since rebuilding changes the fixture list
    // being walked. A collider with several fixtures is taken once, and fixtures without user data
    // are skipped.
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        Collider2D* collider = reinterpret_cast<Collider2D*>(GetFixtureUserData(*f));
        if (collider != nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
            colliders.push_back(collider);
    }
    // The library lists fixtures newest first; rebuild in creation order.
    std::reverse(colliders.begin(), colliders.end());
    GameObject* go = GetGameObjectPtr();
    // Rebuilding makes sense only while the object lives on in an active state; otherwise the
    // fixtures are just destroyed.
    const bool keepColliders = go != nullptr && go->IsActive() && !go->IsBeingDestroyed();
    for (Collider2D* collider : colliders)
    {
        // Passing this component lets the collider leave out the body that is about to go when it
        // looks for a new one.
        if (keepColliders)
            collider->Recreate(false, this);
        else
            collider->DestroyFixtures(false);
    }
    GetCollisionListener2D().RemoveRigidbody(*this);
    // Joints are collected before any is destroyed: destroying unlinks them
    // from the list being walked.
    std::vector<Joint2D*> joints;
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = GetJoint2DOfJoint(edge->joint))
            joints.push_back(joint);
    // True for operations 2 and 3 alone: 3 & ~1 is 2, while 1 & ~1 is 0.
    const bool forget = (operation & ~1) == 2;
    for (Joint2D* joint : joints)
        joint->DestroyJoint(forget);
    // Contacts of fixtures still on the body end with it (the library tells
    // the listener).
    m_Body2D.ReleaseBody();
}

void Rigidbody2D::Deactivate(int deactivateMode)
{
    // The release still asks the game object about its state, so it comes before the base class's
    // part.
    ReleaseBody(deactivateMode);
    Component::Deactivate(deactivateMode);
}

void Rigidbody2D::RecreateColliders()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    std::vector<Collider2D*> colliders;
    CollectColliders(*go, colliders);
    // The walk selects by class, so the enabled state is tested here. Null means that no body is
    // left out of the collider's search.
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled())
            collider->Recreate(false, nullptr);
}

void Rigidbody2D::RecreateJoints()
{
    b2Body* body = GetBody();
    if (body == nullptr)
        return;
    std::vector<Joint2D*> joints;
    // The search through the list keeps a component from being rebuilt twice when several library
    // joints lead back to it.
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = GetJoint2DOfJoint(edge->joint))
            if (std::find(joints.begin(), joints.end(), joint) == joints.end())
                joints.push_back(joint);
    for (Joint2D* joint : joints)
        joint->ReCreate(false);
}

void Rigidbody2D::OnTransformChanged(int flags)
{
    if (GetBody() == nullptr)
        return;
    // Poses written while the manager interpolates are for display; read back here, they would be
    // taken for a move and shift the body.
    if (Physics2DManager* manager = GetPhysics2DManager(); manager != nullptr && manager->IsInterpolating())
        return;
    ReadTransformPose();
    m_Body2D.OnTransformChanged(flags);
}

void Rigidbody2D::OnAnimatorMove(RootMotionRecord& record)
{
    b2Body* body = GetBody();
    if (body == nullptr || record.handled)
        return;
    const Quaternionf& q = record.targetRotation;
    // Turns a rotation about z into radians: for a quarter turn z and w are both 0.7071, atan2
    // gives 0.7854 and the angle is 1.5708.
    const float angle = 2.0f * std::atan2(q.z, q.w);
    if (m_Body2D.m_IsKinematic)
    {
        // The position is advanced by the record's delta, but the angle is the target itself, not
        // a change.
        const b2Vec2 position(body->GetPosition().x + record.deltaPosition.x, body->GetPosition().y + record.deltaPosition.y);
        // Non-finite motion would poison the world: the body stays put.
        if (IsFinite2D(position) && IsFinite2D(angle))
            body->SetTransform(position, angle);
    }
    else
    {
        const TimeManager* time = GetTimeManagerPtr();
        const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
        // Turns the frame's movement into a speed: 0.1 units in 0.02 seconds become 5 units per
        // second. A zero or missing frame time gives speed 0 instead of a division by zero.
        const float k = deltaTime > 0.0f ? 1.0f / deltaTime : 0.0f;
        GameObject* go = GetGameObjectPtr();
        Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
        const Quaternionf r = transform != nullptr ? transform->GetRotation() : Quaternionf();
        // Both velocities are brought into the transform's own axes, so that the blend below acts
        // on the object's up direction even when it is turned.
        const Quaternionf inverse = Conjugate(r);
        const Vector3f a = RotateVectorByQuat(inverse, record.deltaPosition * k);
        const b2Vec2 velocity = body->GetLinearVelocity();
        const Vector3f v = RotateVectorByQuat(inverse, Vector3f(velocity.x, velocity.y, 0.0f));
        const float w = record.gravityWeight;
        // Cancels the share of gravity that the weight does not grant. With weight 0.25, mass 2,
        // gravity scale 1 and gravity -9.81, the factor is -1.5 and the force 14.715 upwards,
        // against a pull of 19.62; a quarter of gravity remains. At weight 1 the force is zero.
        if (m_Body2D.m_GravityScale > 0.0f)
        {
            const b2Vec2 gravity = GetPhysics2DSettings().m_Gravity;
            const float scale = -(1.0f - w) * m_Body2D.m_GravityScale * m_Body2D.m_Mass;
            AddForce(b2Vec2(gravity.x * scale, gravity.y * scale), kForceMode2DForce);
        }
        // Sideways motion comes from the animation alone. Along the local y axis weight 1 keeps
        // the body's own speed and weight 0 takes the animation's.
        const Vector3f local(a.x, w * v.y + (1.0f - w) * a.y, a.z);
        const Vector3f world = RotateVectorByQuat(r, local);
        SetVelocity(b2Vec2(world.x, world.y));
        // Takes the fixed step, not the frame time, because the turn is carried out by the next
        // physics step.
        m_Body2D.MoveRotation(angle, time != nullptr ? time->GetFixedDeltaTime() : 0.0f);
    }
    // Reached by both branches, so a record whose motion was refused as non-finite is still marked
    // handled.
    body->SetAwake(true);
    record.handled = true;
}

Rigidbody2D* FindRigidbody2D(GameObject& gameObject, const Rigidbody2D* excluded)
{
    // An inactive or excluded component does not end the search; the walk goes on to the parent.
    for (Transform* t = gameObject.QueryTransform(); t != nullptr; t = t->GetParent())
    {
        GameObject* go = t->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        Rigidbody2D* rb = static_cast<Rigidbody2D*>(go->QueryComponentExactType(Rigidbody2D::kClassID));
        if (rb != nullptr && rb != excluded && go->IsActive())
            return rb;
    }
    // An object without a transform never enters the loop above, so its own component is checked
    // here under the same conditions.
    if (gameObject.QueryTransform() == nullptr)
    {
        Rigidbody2D* rb = static_cast<Rigidbody2D*>(gameObject.QueryComponentExactType(Rigidbody2D::kClassID));
        if (rb != nullptr && rb != excluded && gameObject.IsActive())
            return rb;
    }
    return nullptr;
}

Rigidbody2D* GetRigidbody2DOfBody(const b2Body* body)
{
    if (body == nullptr)
        return nullptr;
    // The body's user data is the address of its Body2D, not of the component. A Body2D used on
    // its own has no component and yields null.
    const Body2D* core = reinterpret_cast<const Body2D*>(GetBodyUserData(*body));
    return core != nullptr ? core->m_Component : nullptr;
}
