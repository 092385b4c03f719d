/*
 * Keeps a Box2D body in step with a component's fields and transform. CreateBody turns the checked
 * fields and the transform pose into a body, the setters and ApplyFields update it later, and
 * ReleaseBody or ForgetBody ends the link. Mass takes a detour: the body's user data points back
 * to its Body2D, and the world's mass rule reads m_Mass from there whenever Box2D resets mass
 * data. MoveRotation and EndMoveRotation form a pair that borrows the angular velocity and damping
 * in between, so other methods check m_RotationMovePending before touching either.
 */
#include "Runtime/Physics2D/Body2D.h"

#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kRadToDeg = 57.29578f;

// The finite test comes first because clamping does not remove a NaN. A mass of 0 is clamped to
// 0.0001, while a NaN mass yields the fallback.
float ClampOrDefault(float v, float lo, float hi, float fallback)
{
    if (!IsFinite2D(v))
        return fallback;
    return std::clamp(v, lo, hi);
}

Quaternionf ZRotation(float angle)
{
    return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// A body's own Body2D is its user data; bodies of no component (the ground
// body is static anyway) keep the library's mass data.
class MassRule2D : public b2MassRule
{
public:
    bool ComputeMassData(b2Body* body, b2MassData* data) override
    {
        const Body2D* owner = reinterpret_cast<const Body2D*>(GetBodyUserData(*body));
        // False tells the library to go on with its own mass calculation.
        if (owner == nullptr)
            return false;
        ComputeMassRule2D(*body, owner->m_Mass, *data);
        return true;
    }
};

MassRule2D g_MassRule;
}

b2MassRule& GetMassRule2D()
{
    return g_MassRule;
}

// Inverse of ZRotation, in radians: a quarter turn has z and w near 0.707, and twice their arc
// tangent is pi / 2. The result can reach 2 pi in size, because q and -q are the same rotation but
// give angles a full turn apart.
float ZAngleOfRotation(const Quaternionf& q)
{
    return 2.0f * std::atan2(q.z, q.w);
}

// Removes the present turn about z first and then applies the new one, so tilt about x and y
// survives. Going from 30 to 90 degrees amounts to a further 60 about z.
Quaternionf ReplaceZAngle(const Quaternionf& q, float angle)
{
    return ZRotation(angle) * ZRotation(-ZAngleOfRotation(q)) * q;
}

Body2D::Body2D() : m_WriteBackNode(this), m_InterpolationNode(this)
{
}

// The nodes are unlinked here as well because ReleaseBody returns early when there is no body, and
// a list must not keep a node of a destroyed object.
Body2D::~Body2D()
{
    ReleaseBody();
    m_WriteBackNode.RemoveFromList();
    m_InterpolationNode.RemoveFromList();
}

void Body2D::Reset()
{
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = 0;
    m_SleepingMode = 1;
    m_CollisionDetection = 0;
}

// Repairs loaded fields before they reach Box2D. Numbers are clamped and a non-finite one gets its
// Reset value; an unknown mode returns to its default, so a sleeping mode of 5 becomes 1 but an
// interpolation of 5 becomes 0.
void Body2D::CheckConsistency()
{
    m_Mass = ClampOrDefault(m_Mass, 0.0001f, 1000000.0f, 1.0f);
    m_LinearDrag = ClampOrDefault(m_LinearDrag, 0.0f, 1000000.0f, 0.0f);
    m_AngularDrag = ClampOrDefault(m_AngularDrag, 0.0f, 1000000.0f, 0.05f);
    m_GravityScale = ClampOrDefault(m_GravityScale, -1000000.0f, 1000000.0f, 1.0f);
    if (m_Interpolate > 2)
        m_Interpolate = 0;
    if (m_SleepingMode > 2)
        m_SleepingMode = 1;
    if (m_CollisionDetection > 1)
        m_CollisionDetection = 0;
}

void Body2D::CreateBody()
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body != nullptr || world == nullptr)
        return;
    CheckConsistency();
    Body2DSetup setup;
    setup.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    setup.linearDamping = m_LinearDrag;
    setup.angularDamping = m_AngularDrag;
    // Mode 0 never sleeps, mode 1 starts awake and may sleep, and mode 2 starts asleep.
    setup.allowSleep = m_SleepingMode != 0;
    setup.awake = m_SleepingMode != 2;
    setup.fixedRotation = m_FixedAngle;
    setup.bullet = m_CollisionDetection == 1;
    setup.gravityScale = m_GravityScale;
    // ComputeMassData finds the owner through this pointer, so this object must stay at its
    // address while the body exists.
    setup.userData = reinterpret_cast<uintptr_t>(this);
    if (m_Active)
    {
        setup.position = b2Vec2(m_TransformPose.position.x, m_TransformPose.position.y);
        setup.angle = ZAngleOfRotation(m_TransformPose.rotation);
        // A transform that is not finite starts the body at the origin.
        if (!IsFinite2D(setup.position) || !IsFinite2D(setup.angle))
        {
            setup.position = b2Vec2(0.0f, 0.0f);
            setup.angle = 0.0f;
        }
        // Remembers the transform pose the body was last matched to; OnTransformChanged measures
        // small moves against it.
        m_SyncedPose = m_TransformPose;
    }
    m_Body = CreateBox2DBody(*world, setup);
    if (m_Body == nullptr)
        return;
    m_CurrentPose = m_TransformPose;
    // Needs m_Body to be set, since ApplyMass does nothing without it.
    ApplyMass();
    m_PreviousPoseValid = false;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->UpdateRigidbodyDepth(*this);
}

// The world may already be gone, in which case the pointer is just dropped. Box2D destroys the
// fixtures and joints attached to a body along with it.
void Body2D::ReleaseBody()
{
    if (m_Body == nullptr)
        return;
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyBody(m_Body);
    m_Body = nullptr;
    m_RotationMovePending = false;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveRigidbody(*this);
}

// Drops the pointer without destroying the body or telling the manager, so the caller must account
// for the body's end.
void Body2D::ForgetBody()
{
    m_Body = nullptr;
    m_RotationMovePending = false;
    m_WriteBackNode.RemoveFromList();
    m_InterpolationNode.RemoveFromList();
}

void Body2D::ApplyFields()
{
    CheckConsistency();
    if (m_Body == nullptr)
        return;
    ApplyMass();
    m_Body->SetLinearDamping(m_LinearDrag);
    // Damping is held at zero during a rotation move. A changed drag is not lost, as
    // EndMoveRotation applies m_AngularDrag.
    if (!m_RotationMovePending)
        m_Body->SetAngularDamping(m_AngularDrag);
    SetGravityScale(m_GravityScale);
    SetIsKinematic(m_IsKinematic);
    SetFixedAngle(m_FixedAngle);
    m_Body->SetBullet(m_CollisionDetection == 1);
    m_PreviousPoseValid = false;
    SetSleepingMode(m_SleepingMode);
}

void Body2D::SetMass(float mass)
{
    // A non-finite value keeps the current mass, whereas CheckConsistency would fall back to 1.
    m_Mass = ClampOrDefault(mass, 0.0001f, 1000000.0f, m_Mass);
    ApplyMass();
}

void Body2D::ApplyMass()
{
    // The library's reset asks the world's mass rule, which reads m_Mass.
    if (m_Body != nullptr)
        m_Body->ResetMassData();
}

void Body2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampOrDefault(scale, -1000000.0f, 1000000.0f, m_GravityScale);
    if (m_Body == nullptr)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // A sleeping body would not notice the new scale; a scale of zero gives it no reason to wake.
    if (m_GravityScale != 0.0f)
        m_Body->SetAwake(true);
}

void Body2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    const b2BodyType type = kinematic ? b2_kinematicBody : b2_dynamicBody;
    // Changing the type resets the mass data through the mass rule.
    if (m_Body->GetType() != type)
        m_Body->SetType(type);
    m_Body->SetAwake(true);
    if (kinematic)
    {
        // During a rotation move the body's angular velocity belongs to the move, so the saved one
        // is cleared and EndMoveRotation then restores zero.
        if (m_RotationMovePending)
            m_SavedAngularVelocity = 0.0f;
        else
        {
            m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            m_Body->SetAngularVelocity(0.0f);
        }
    }
}

// Modes outside 0 to 2 become 1. Mode 2 does not put an existing body to sleep; starting asleep
// takes effect in CreateBody.
void Body2D::SetSleepingMode(int mode)
{
    m_SleepingMode = static_cast<uint8_t>(mode >= 0 && mode <= 2 ? mode : 1);
    if (m_Body == nullptr)
        return;
    m_Body->SetSleepingAllowed(m_SleepingMode != 0);
    if (m_SleepingMode == 0)
        m_Body->SetAwake(true);
}

void Body2D::SetFixedAngle(bool fixed)
{
    m_FixedAngle = fixed;
    if (m_Body == nullptr)
        return;
    // On a change Box2D also zeroes the angular velocity and resets the mass data, which runs the
    // mass rule again.
    m_Body->SetFixedRotation(fixed);
}

b2Vec2 Body2D::GetVelocity() const
{
    return m_Body != nullptr ? m_Body->GetLinearVelocity() : b2Vec2(0.0f, 0.0f);
}

void Body2D::SetVelocity(const b2Vec2& velocity)
{
    if (m_Body == nullptr || m_Body->GetType() == b2_staticBody || !IsFinite2D(velocity))
        return;
    if (velocity.LengthSquared() > 0.0f)
        m_Body->SetAwake(true);
    m_Body->SetLinearVelocity(velocity);
}

// Affects dynamic bodies only. Force mode accumulates until the next step, while other modes
// change the velocity at once: an impulse of 4 on a mass of 2 adds 2.
void Body2D::AddForce(const b2Vec2& force, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody || !IsFinite2D(force))
        return;
    m_Body->SetAwake(true);
    if (mode == kForceMode2DForce)
        m_Body->ApplyForceToCenter(force, true);
    else
    {
        const b2Body& body = *m_Body;
        const float inverseMass = body.GetMass() > 0.0f ? 1.0f / body.GetMass() : 0.0f;
        m_Body->SetLinearVelocity(body.GetLinearVelocity() + inverseMass * force);
    }
}

float Body2D::GetAngularVelocityDegrees() const
{
    if (m_Body == nullptr)
        return 0.0f;
    // While a move is pending the body carries the speed of the move, so the saved velocity is
    // reported.
    return (m_RotationMovePending ? m_SavedAngularVelocity : m_Body->GetAngularVelocity()) * kRadToDeg;
}

bool Body2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

bool Body2D::IsBodyActive() const
{
    return m_Body != nullptr && m_Body->IsEnabled();
}

void Body2D::RecordPreviousPose()
{
    m_PreviousPose = m_CurrentPose;
    m_PreviousPoseValid = true;
}

// Turns the body by velocity so that one step of fixedDeltaTime covers the angle. Sine and cosine
// wrap the difference to the shorter way: from 350 to 10 degrees is +20, or about 0.349 radians,
// which over 0.02 seconds needs 17.45 radians per second.
void Body2D::MoveRotation(float angle, float fixedDeltaTime)
{
    if (m_Body == nullptr || !IsFinite2D(angle))
        return;
    const float current = m_Body->GetAngle();
    const float delta = std::atan2(std::sin(angle - current), std::cos(angle - current));
    // Saved on the first call only; a second call before EndMoveRotation would otherwise save the
    // speed of the move itself.
    if (!m_RotationMovePending)
        m_SavedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody && fixedDeltaTime > 0.0f)
    {
        const float w = delta / fixedDeltaTime;
        if (w != 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(w);
    }
    // Damping would slow the turn and leave it short of the target.
    m_Body->SetAngularDamping(0.0f);
    m_RotationMovePending = true;
}

void Body2D::EndMoveRotation()
{
    if (!m_RotationMovePending || m_Body == nullptr)
        return;
    m_RotationMovePending = false;
    if (m_Body->GetType() != b2_staticBody)
    {
        if (m_SavedAngularVelocity != 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(m_SavedAngularVelocity);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}

// Puts the body at the origin at rest, then rebuilds the joints for the new pose.
void Body2D::ResetInvalidPose()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->SetAngularVelocity(0.0f);
    }
    RecreateJoints();
}

void Body2D::OnTransformChanged(int flags)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    const bool messagesOn = manager == nullptr || manager->IsTransformMessageEnabled();
    // With messages off, changes are ignored while this object is writing or while an awake
    // dynamic body is in charge of its own pose. Kinematic and sleeping bodies still follow the
    // transform.
    if (!messagesOn && (m_Writing || (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())))
        return;
    if ((flags & 0x20) != 0 && manager != nullptr)
        manager->UpdateRigidbodyDepth(*this);
    const bool positionFlag = (flags & 1) != 0;
    const bool rotationFlag = (flags & 2) != 0;
    bool realMove = positionFlag;
    // With interpolation mode 1 and a recorded previous pose, a shift below 0.0001 on both axes is
    // not a move: 5.00005 against a synced 5.0 leaves the body alone. The test must precede the
    // update of m_SyncedPose below.
    if (realMove && m_Interpolate == 1 && m_PreviousPoseValid &&
        std::fabs(m_TransformPose.position.x - m_SyncedPose.position.x) < 0.0001f &&
        std::fabs(m_TransformPose.position.y - m_SyncedPose.position.y) < 0.0001f)
        realMove = false;
    if (positionFlag || rotationFlag)
    {
        m_SyncedPose = m_TransformPose;
        // The part without a flag comes from the body, so a pure rotation does not pull it back to
        // the transform's position.
        b2Vec2 target = positionFlag ? b2Vec2(m_TransformPose.position.x, m_TransformPose.position.y) : m_Body->GetPosition();
        float angle = rotationFlag ? ZAngleOfRotation(m_TransformPose.rotation) : m_Body->GetAngle();
        if ((rotationFlag || realMove) && IsFinite2D(target) && IsFinite2D(angle))
        {
            m_Body->SetTransform(target, angle);
            m_Body->SetAwake(true);
            m_CurrentPose = m_TransformPose;
        }
        if (messagesOn)
        {
            // A real move invalidates the recorded previous pose, and an explicit rotation ends a
            // pending rotation move, giving back the saved velocity and the drag.
            if (realMove)
                m_PreviousPoseValid = false;
            if (rotationFlag)
                EndMoveRotation();
        }
    }
    if ((flags & (1 | 2 | 8)) != 0)
        RecreateJoints();
}

void Body2D::RecreateJoints()
{
    if (m_Component != nullptr)
        m_Component->RecreateJoints();
}
