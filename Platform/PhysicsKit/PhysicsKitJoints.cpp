// Joints by descriptor: six degrees of freedom and revolute joints on the
// library's spring-capable generic constraint, distance joints as our own
// spring between two anchors. Breaks are read from the joint's reaction
// after each step.
#include <algorithm>
#include <cmath>
#include <new>
#include "Platform/PhysicsKit/PhysicsKitInternal.h"
#include "Runtime/Core/MemoryManager.h"

using namespace kit;

namespace
{

// The joint frame in an actor's frame: x along the axis, y along the normal.
btTransform JointFrame(const Vector3f& anchor, const Vector3f& axisIn, const Vector3f& normalIn)
{
    // Builds an orthonormal basis by taking the normal's part along the axis away from it. Axis
    // (1,0,0) with normal (1,1,0) leaves (0,1,0), and the cross product gives (0,0,1). An axis too
    // short to normalize falls back to x.
    btVector3 axis = ToBt(axisIn);
    if (axis.length2() < 1e-10f)
        axis = btVector3(1, 0, 0);
    axis.normalize();
    btVector3 normal = ToBt(normalIn);
    normal -= axis * axis.dot(normal);
    // A normal parallel to the axis, or a zero one, has nothing left after the subtraction, so the
    // library picks any perpendicular. Its second vector is dropped because the binormal is
    // computed below for both cases.
    if (normal.length2() < 1e-10f)
    {
        btVector3 q;
        btPlaneSpace1(axis, normal, q);
    }
    normal.normalize();
    const btVector3 binormal = axis.cross(normal);
    // The matrix constructor takes rows, so listing the x parts, then y, then z puts axis, normal
    // and binormal in the columns.
    btMatrix3x3 basis(axis.x(), normal.x(), binormal.x(), axis.y(), normal.y(), binormal.y(), axis.z(), normal.z(), binormal.z());
    return btTransform(basis, ToBt(anchor));
}

// The frame in the body's centre-of-mass frame (or in the world without an
// actor).
btTransform BodyFrame(const KitJointDesc& d, int i)
{
    const btTransform inActor = JointFrame(d.localAnchor[i], d.localAxis[i], d.localNormal[i]);
    const ActorImpl* a = static_cast<const ActorImpl*>(d.actors[i]);
    if (a == nullptr)
        return inActor;
    // The library places a body by its centre of mass, while descriptors use the actor's own
    // frame. With the mass centre at x = 0.5, an anchor at x = 2 becomes x = 1.5 here.
    return ToBt(InversePose(a->massLocal)) * inActor;
}

btRigidBody& BodyOf(const KitJointDesc& d, int i)
{
    const ActorImpl* a = static_cast<const ActorImpl*>(d.actors[i]);
    // The fixed body is one static body shared by the library's constraints. It stands for the
    // world, which is why BodyFrame leaves the frame of an absent actor in world coordinates.
    return a != nullptr ? *a->body : btTypedConstraint::getFixedBody();
}

// The library reads the order of the two limits: equal values lock the axis, low below high bounds
// it, and low above high, as in (1, -1), leaves it free. Limits given in the wrong order are
// therefore sorted, or a limited axis would turn into a free one.
void SetAxisLimit(btGeneric6DofSpring2Constraint& c, int axis, int motion, float lo, float hi)
{
    if (motion == kKitMotionLocked)
        c.setLimit(axis, 0, 0);
    else if (motion == kKitMotionLimited)
        c.setLimit(axis, std::min(lo, hi), std::max(lo, hi));
    else
        c.setLimit(axis, 1, -1);
}

void ApplyDrive(btGeneric6DofSpring2Constraint& c, int axis, const KitDrive& drive, float target, float targetVelocity)
{
    // Position and velocity drives are independent bits and may both act on one axis. A position
    // drive without a positive spring counts as off, and its damping is then not applied either.
    const bool position = (drive.driveType & kKitDrivePosition) != 0 && drive.spring > 0.0f;
    const bool velocity = (drive.driveType & kKitDriveVelocity) != 0;
    c.enableSpring(axis, position);
    if (position)
    {
        c.setStiffness(axis, drive.spring);
        c.setDamping(axis, drive.damping);
        c.setEquilibriumPoint(axis, target);
    }
    c.enableMotor(axis, velocity);
    if (velocity)
    {
        c.setTargetVelocity(axis, targetVelocity);
        // An infinite or huge force limit is cut to 1e30 so that the solver's arithmetic on it
        // stays finite.
        c.setMaxMotorForce(axis, std::min(drive.forceLimit, 1.0e30f));
    }
}

btTypedConstraint* BuildSixDof(const KitJointDesc& d)
{
    // The rotation order has to stay RO_XYZ: EulerXYZ and FromEulerXYZ measure and rebuild the
    // angles in that order when ProjectJoints compares them with the same limits.
    btGeneric6DofSpring2Constraint* c =
        NewKit<btGeneric6DofSpring2Constraint>(BodyOf(d, 0), BodyOf(d, 1), BodyFrame(d, 0), BodyFrame(d, 1), RO_XYZ);
    // One linear limit serves the three translation axes, symmetric about zero: a value of 0.2
    // lets each limited axis move from -0.2 to 0.2.
    const float linear = std::fabs(d.linearLimit.value);
    for (int axis = 0; axis < 3; ++axis)
        SetAxisLimit(*c, axis, d.motions[axis], -linear, linear);
    // Axes 3 to 5 are the rotations about the joint frame's x, y and z. Twist has separate low and
    // high ends, while each swing is one value mirrored about zero.
    SetAxisLimit(*c, 3, d.motions[3], d.twistLow.value, d.twistHigh.value);
    SetAxisLimit(*c, 4, d.motions[4], -std::fabs(d.swing1Limit.value), std::fabs(d.swing1Limit.value));
    SetAxisLimit(*c, 5, d.motions[5], -std::fabs(d.swing2Limit.value), std::fabs(d.swing2Limit.value));
    c->setBounce(3, std::clamp(d.twistLow.restitution, 0.0f, 1.0f));
    c->setBounce(4, std::clamp(d.swing1Limit.restitution, 0.0f, 1.0f));
    c->setBounce(5, std::clamp(d.swing2Limit.restitution, 0.0f, 1.0f));
    ApplyDrive(*c, 0, d.xDrive, d.drivePosition.x, d.driveLinearVelocity.x);
    ApplyDrive(*c, 1, d.yDrive, d.drivePosition.y, d.driveLinearVelocity.y);
    ApplyDrive(*c, 2, d.zDrive, d.drivePosition.z, d.driveLinearVelocity.z);
    // Rotation drives: the twist drive about x, the swing drive about y and z;
    // the slerp drive (flag) drives all three. The target angles come from the
    // drive orientation.
    const Vector3f euler = QuaternionToEulerAngles(d.driveOrientation);
    // Exactly one of the two branches sets the motors and springs of the rotation axes, so with
    // the flag set the twist and swing drives have no effect.
    if ((d.sixDofFlags & kKitSixDofSlerpDrive) != 0)
    {
        ApplyDrive(*c, 3, d.slerpDrive, euler.x, d.driveAngularVelocity.x);
        ApplyDrive(*c, 4, d.slerpDrive, euler.y, d.driveAngularVelocity.y);
        ApplyDrive(*c, 5, d.slerpDrive, euler.z, d.driveAngularVelocity.z);
    }
    else
    {
        ApplyDrive(*c, 3, d.twistDrive, euler.x, d.driveAngularVelocity.x);
        ApplyDrive(*c, 4, d.swingDrive, euler.y, d.driveAngularVelocity.y);
        ApplyDrive(*c, 5, d.swingDrive, euler.z, d.driveAngularVelocity.z);
    }
    return c;
}

btTypedConstraint* BuildRevolute(const KitJointDesc& d)
{
    // A hinge is the generic constraint with five axes locked. The descriptor's axis is the
    // frame's x, so the hinge angle is axis 3, and the limit, spring and motor below all act on
    // it.
    btGeneric6DofSpring2Constraint* c =
        NewKit<btGeneric6DofSpring2Constraint>(BodyOf(d, 0), BodyOf(d, 1), BodyFrame(d, 0), BodyFrame(d, 1), RO_XYZ);
    for (int axis = 0; axis < 3; ++axis)
        c->setLimit(axis, 0, 0);
    c->setLimit(4, 0, 0);
    c->setLimit(5, 0, 0);
    if ((d.revoluteFlags & kKitRevoluteLimitEnabled) != 0)
    {
        c->setLimit(3, std::min(d.limitLow.value, d.limitHigh.value), std::max(d.limitLow.value, d.limitHigh.value));
        // The axis has a single bounce value for both ends, so the larger restitution of the two
        // limits is used.
        c->setBounce(3, std::clamp(std::max(d.limitLow.restitution, d.limitHigh.restitution), 0.0f, 1.0f));
    }
    else
        c->setLimit(3, 1, -1);
    if ((d.revoluteFlags & kKitRevoluteSpringEnabled) != 0)
    {
        c->enableSpring(3, true);
        c->setStiffness(3, std::max(0.0f, d.spring));
        c->setDamping(3, std::max(0.0f, d.damper));
        c->setEquilibriumPoint(3, d.springTarget);
    }
    // A velocity that is not finite, or is 1e30 or more, leaves the motor off even with its flag
    // set.
    if ((d.revoluteFlags & kKitRevoluteMotorEnabled) != 0 && IsFiniteFloat(d.motorVelocity) && d.motorVelocity < 1.0e30f)
    {
        c->enableMotor(3, true);
        c->setTargetVelocity(3, d.motorVelocity);
        c->setMaxMotorForce(3, std::max(0.0f, std::min(d.motorForce, 1.0e30f)));
    }
    return c;
}
} // namespace

// CreateJoint and LoadFromDesc both ask this before they change anything, so the builders can rely
// on its rules. A null actor stands for the world and is allowed on one side only.
bool IsValidJointDesc(const KitJointDesc& d)
{
    if (d.actors[0] == nullptr && d.actors[1] == nullptr)
        return false;
    if (d.actors[0] == d.actors[1])
        return false;
    // As at least one actor is present and each one present must be dynamic, a joint always has a
    // dynamic side.
    for (KitActor* a : d.actors)
        if (a != nullptr && !a->IsDynamic())
            return false;
    for (int i = 0; i < 2; ++i)
        if (!IsFiniteVector(d.localAnchor[i]) || !IsFiniteVector(d.localAxis[i]) || !IsFiniteVector(d.localNormal[i]))
            return false;
    // The two distances are compared only when both limits are on. Equal values pass and make a
    // link of fixed length.
    if (d.kind == kKitJointDistance && (d.distanceFlags & kKitDistanceMaxEnabled) != 0 && (d.distanceFlags & kKitDistanceMinEnabled) != 0 &&
        d.maxDistance < d.minDistance)
        return false;
    // NaN needs its own test because NaN < 0 is false. Infinity passes and makes the joint
    // unbreakable in CheckJointBreaks.
    if (std::isnan(d.maxForce) || std::isnan(d.maxTorque) || d.maxForce < 0.0f || d.maxTorque < 0.0f)
        return false;
    return true;
}

// Works from joint.desc alone, so the descriptor must be stored before the call. A distance joint
// gets no library constraint; GetReaction and DestroyConstraint tell it by the null pointer, and
// ApplyOwnJointForces does its work.
bool kit::BuildConstraint(SceneImpl& scene, JointImpl& joint)
{
    const KitJointDesc& d = joint.desc;
    const bool collide = (d.jointFlags & kKitJointCollisionEnabled) != 0;
    if (d.kind == kKitJointDistance)
    {
        ActorImpl* a0 = static_cast<ActorImpl*>(d.actors[0]);
        ActorImpl* a1 = static_cast<ActorImpl*>(d.actors[1]);
        if (a0 != nullptr && a1 != nullptr)
        {
            // Each body keeps its own list of bodies to ignore, so the pair is entered on both
            // sides. For the other kinds addConstraint does this work.
            a0->body->setIgnoreCollisionCheck(a1->body, !collide);
            a1->body->setIgnoreCollisionCheck(a0->body, !collide);
        }
        return true;
    }
    joint.constraint = d.kind == kKitJointRevolute ? BuildRevolute(d) : BuildSixDof(d);
    // Clears the reaction so that a joint rebuilt by LoadFromDesc doesn't report the forces of its
    // former constraint before the next step.
    joint.feedback = btJointFeedback();
    // The library keeps this pointer and writes through it while solving. The joint must therefore
    // stay at its address until the constraint is gone.
    joint.constraint->setJointFeedback(&joint.feedback);
    joint.constraint->enableFeedback(true);
    // The second argument disables collision between the two bodies, hence the negation.
    scene.world->addConstraint(joint.constraint, !collide);
    return true;
}

// Undoes BuildConstraint and reads joint.desc to do so, which must still be the descriptor the
// joint was built from.
void kit::DestroyConstraint(SceneImpl& scene, JointImpl& joint)
{
    const KitJointDesc& d = joint.desc;
    if (joint.constraint != nullptr)
    {
        // The world holds a pointer to the constraint, so it is taken out before it is deleted.
        // The null afterwards makes a later call pass over this part, as happens when a broken
        // joint is released.
        scene.world->removeConstraint(joint.constraint);
        DeleteKit(joint.constraint);
        joint.constraint = nullptr;
    }
    else if (d.kind == kKitJointDistance)
    {
        ActorImpl* a0 = static_cast<ActorImpl*>(d.actors[0]);
        ActorImpl* a1 = static_cast<ActorImpl*>(d.actors[1]);
        if (a0 != nullptr && a1 != nullptr)
        {
            a0->body->setIgnoreCollisionCheck(a1->body, false);
            a1->body->setIgnoreCollisionCheck(a0->body, false);
        }
    }
}

KitJoint* KitScene::CreateJoint(const KitJointDesc& desc)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    if (!IsValidJointDesc(desc))
        return nullptr;
    // The descriptor is checked before the lock is taken; from here on the joint list and the
    // world change together under it.
    std::lock_guard<std::mutex> lock(s->queryLock);
    JointImpl* j = NewKit<JointImpl>();
    j->scene = s;
    // Must come before BuildConstraint, which reads the copy in the joint and not the argument.
    j->desc = desc;
    j->serial = s->nextSerial++;
    BuildConstraint(*s, *j);
    s->joints.push_back(j);
    return j;
}

// Takes no lock itself: ReleaseJoint already holds queryLock, and a std::mutex can't be locked
// twice by one thread. The constraint goes first because it points at the feedback inside the
// joint.
void SceneImpl::ReleaseJointNow(JointImpl* joint)
{
    DestroyConstraint(*this, *joint);
    auto it = std::find(joints.begin(), joints.end(), joint);
    // A broken joint has already been moved out of this list, so not finding it is normal.
    if (it != joints.end())
        joints.erase(it);
    DeleteKit(joint);
}

void KitScene::ReleaseJoint(KitJoint* joint)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    JointImpl* j = static_cast<JointImpl*>(joint);
    if (j == nullptr)
        return;
    // A broken joint is the kit's to release.
    if (std::find(s->brokenJoints.begin(), s->brokenJoints.end(), j) != s->brokenJoints.end())
        return;
    std::lock_guard<std::mutex> lock(s->queryLock);
    s->ReleaseJointNow(j);
}

int KitJoint::GetState() const { return static_cast<const JointImpl*>(this)->state; }
KitJointKind KitJoint::GetKind() const { return static_cast<const JointImpl*>(this)->desc.kind; }
void* KitJoint::GetUserData() const { return static_cast<const JointImpl*>(this)->desc.userData; }
// Returns the stored descriptor, so a caller can save it, change a few fields and pass it to
// LoadFromDesc.
void KitJoint::SaveToDesc(KitJointDesc& desc) const { desc = static_cast<const JointImpl*>(this)->desc; }

// Replaces the constraint as a whole instead of editing it. The kind can't change and a broken
// joint can't be revived; a refused descriptor leaves the joint as it was.
bool KitJoint::LoadFromDesc(const KitJointDesc& desc)
{
    JointImpl* j = static_cast<JointImpl*>(this);
    if (j->state != kKitJointSimulating || desc.kind != j->desc.kind || !IsValidJointDesc(desc))
        return false;
    SceneImpl& s = *j->scene;
    std::lock_guard<std::mutex> lock(s.queryLock);
    // The old actors must be released from each other before the descriptor that names them is
    // overwritten.
    DestroyConstraint(s, *j);
    j->desc = desc;
    BuildConstraint(s, *j);
    return true;
}

// The reaction is the one on the first actor's side. Without a library constraint it is the force
// last stored by ApplyOwnJointForces, with no torque, since that force acts at the anchors.
void KitJoint::GetReaction(Vector3f& force, Vector3f& torque) const
{
    const JointImpl* j = static_cast<const JointImpl*>(this);
    if (j->constraint == nullptr)
    {
        force = j->ownForce;
        torque = Vector3f();
        return;
    }
    force = FromBt(j->feedback.m_appliedForceBodyA);
    torque = FromBt(j->feedback.m_appliedTorqueBodyA);
}

namespace
{
Vector3f WorldAnchor(const KitJointDesc& d, int i)
{
    const ActorImpl* a = static_cast<const ActorImpl*>(d.actors[i]);
    // An anchor without an actor is already in world coordinates.
    return a != nullptr ? TransformPoint(a->GetGlobalPose(), d.localAnchor[i]) : d.localAnchor[i];
}
} // namespace

// applyForce adds to a body's force accumulator, which the world step consumes, so this must run
// before the step it is meant for and with that step's dt.
void SceneImpl::ApplyOwnJointForces(float dt)
{
    for (JointImpl* j : joints)
    {
        const KitJointDesc& d = j->desc;
        if (d.kind != kKitJointDistance)
            continue;
        ActorImpl* a0 = static_cast<ActorImpl*>(d.actors[0]);
        ActorImpl* a1 = static_cast<ActorImpl*>(d.actors[1]);
        const Vector3f p0 = WorldAnchor(d, 0);
        const Vector3f p1 = WorldAnchor(d, 1);
        const Vector3f delta = p1 - p0;
        const float length = Magnitude(delta);
        // Cleared before the early exits below, so a slack joint reports zero and not its last
        // pull.
        j->ownForce = Vector3f();
        // Coinciding anchors give no direction to push along. Written as a negation, the test also
        // catches a NaN length.
        if (!(length > 1e-6f) || !IsFiniteFloat(length))
            continue;
        const Vector3f n = delta / length;
        // The sign carries the direction: with a maximum of 2 a length of 2.5 gives 0.5 and pulls
        // the anchors together; with a minimum of 1 a length of 0.8 gives -0.2 and pushes them
        // apart. Between the limits it stays zero.
        float stretch = 0.0f;
        if ((d.distanceFlags & kKitDistanceMaxEnabled) != 0 && length > d.maxDistance)
            stretch = length - d.maxDistance;
        else if ((d.distanceFlags & kKitDistanceMinEnabled) != 0 && length < d.minDistance)
            stretch = length - d.minDistance;
        if (stretch == 0.0f)
            continue;
        // The velocity of the body's material point at the anchor, including its spin. The library
        // wants the point relative to the mass centre; the world side stands still.
        auto velocityAt = [](ActorImpl* a, const Vector3f& p) {
            return a != nullptr ? FromBt(a->body->getVelocityInLocalPoint(ToBt(p) - a->body->getCenterOfMassPosition())) : Vector3f();
        };
        // Positive while the anchors move apart, so the damper term adds to the pull on a
        // stretched joint that is still stretching.
        const float closing = Dot(velocityAt(a1, p1) - velocityAt(a0, p0), n);
        float magnitude;
        // With spring 100, damper 10, stretch 0.5 and the anchors parting at 1, the force is 50 +
        // 10 = 60.
        if ((d.distanceFlags & kKitDistanceSpringEnabled) != 0)
            magnitude = d.distanceSpring * stretch + d.distanceDamper * closing;
        else
        {
            // A rigid limit: the force that removes the stretch and the
            // closing speed within one step for the lighter side.
            float inverseMass = 0.0f;
            if (a0 != nullptr && !a0->body->isKinematicObject())
                inverseMass += float(a0->body->getInvMass());
            if (a1 != nullptr && !a1->body->isKinematicObject())
                inverseMass += float(a1->body->getInvMass());
            if (inverseMass <= 0.0f)
                continue;
            // Stretch 0.1, dt 0.02, no relative speed and inverse mass 1 give 0.1 / 0.02 = 5, then
            // 5 / 0.02 = 250, halved to 125.
            magnitude = (stretch / dt + closing) / (dt * inverseMass) * 0.5f;
        }
        const Vector3f force = n * magnitude;
        // A positive force draws the first actor towards the second, and the second gets the
        // opposite one. Each is applied at its anchor so that it also turns the body, and activate
        // wakes a sleeping body, which would otherwise not respond.
        if (a0 != nullptr && !a0->body->isKinematicObject())
        {
            a0->body->applyForce(ToBt(force), ToBt(p0) - a0->body->getCenterOfMassPosition());
            a0->body->activate();
        }
        if (a1 != nullptr && !a1->body->isKinematicObject())
        {
            a1->body->applyForce(ToBt(-force), ToBt(p1) - a1->body->getCenterOfMassPosition());
            a1->body->activate();
        }
        j->ownForce = force;
    }
}

void SceneImpl::CheckJointBreaks(float dt)
{
    // The index advances only when a joint stays. Breaking one erases it, and the next joint
    // slides into the same index.
    for (size_t i = 0; i < joints.size();)
    {
        JointImpl* j = joints[i];
        const KitJointDesc& d = j->desc;
        // Limits of 3e38 and above, which take in the largest float and infinity, mean
        // unbreakable. One finite limit is enough to have the joint checked.
        const bool breakable = d.maxForce < 3.0e38f || d.maxTorque < 3.0e38f;
        if (!breakable)
        {
            ++i;
            continue;
        }
        Vector3f force, torque;
        // Has to be read before DestroyConstraint, after which the constraint and its feedback are
        // no longer consulted.
        j->GetReaction(force, torque);
        // The torque about the joint's anchor, not about the body's centre.
        if (j->constraint != nullptr && d.actors[0] != nullptr)
        {
            const ActorImpl* a0 = static_cast<const ActorImpl*>(d.actors[0]);
            // Takes away the part of the torque that only comes from the force acting off-centre.
            // With the anchor at r = (1,0,0) and force (0,10,0), a torque of (0,0,10) about the
            // mass centre becomes zero about the anchor.
            const Vector3f r = WorldAnchor(d, 0) - FromBt(a0->body->getCenterOfMassPosition());
            torque = torque - Cross(r, force);
        }
        const float f = Magnitude(force);
        const float t = Magnitude(torque);
        // Reaching a limit exactly still holds; passing either one breaks the joint.
        if (f <= d.maxForce && t <= d.maxTorque)
        {
            ++i;
            continue;
        }
        // The joint object outlives its break: only the constraint goes, and the pointer moves to
        // brokenJoints so that the report and the caller's handle still refer to a live object.
        DestroyConstraint(*this, *j);
        j->state = kKitJointBroken;
        joints.erase(joints.begin() + std::ptrdiff_t(i));
        brokenJoints.push_back(j);
        // The reported value is the larger of force and torque over the step: 500 and 20 with dt
        // 0.02 give 10.
        brokenReports.push_back(KitBrokenJointReport{j, d.userData, std::max(f, t) * dt});
    }
}

// ---------------------------------------------------------------------------
// Projection: the constraint solver lets a joint stretch under large forces;
// past the joint's distance or angle the kit puts the body back.

namespace
{
// Rotation = Rx(x) Ry(y) Rz(z), the order the six-degree-of-freedom
// constraint measures its angles in.
btVector3 EulerXYZ(const btMatrix3x3& m)
{
    // In this order the element m[0][2] is the sine of the y angle. Rounding can carry it slightly
    // past 1, where asin would return NaN.
    const btScalar sy = std::clamp(m[0][2], btScalar(-1), btScalar(1));
    return btVector3(std::atan2(-m[1][2], m[2][2]), std::asin(sy), std::atan2(-m[0][1], m[0][0]));
}

// The inverse of EulerXYZ; the factors must keep this order or clamped angles would rebuild a
// different rotation.
btQuaternion FromEulerXYZ(const btVector3& e)
{
    return btQuaternion(btVector3(1, 0, 0), e.x()) * btQuaternion(btVector3(0, 1, 0), e.y()) * btQuaternion(btVector3(0, 0, 1), e.z());
}

// The range a motion allows; false when it is free.
bool AllowedRange(int motion, float lo, float hi, float& outLo, float& outHi)
{
    // A free motion leaves both outputs unset, so the caller may use them only after a true
    // result.
    if (motion == kKitMotionFree)
        return false;
    if (motion == kKitMotionLocked)
        lo = hi = 0.0f;
    // Sorted because std::clamp requires its low bound not to exceed the high one.
    outLo = std::min(lo, hi);
    outHi = std::max(lo, hi);
    return true;
}

// Kinematic actors and those with a controller are placed by something else, so projection doesn't
// move them.
bool Movable(const ActorImpl* a) { return a != nullptr && a->dynamic && (a->flags & kKitBodyKinematic) == 0 && a->controller == nullptr; }

btTransform ActorFrame(const ActorImpl* a) { return a != nullptr ? ToBt(a->GetGlobalPose()) : btTransform::getIdentity(); }
} // namespace

void SceneImpl::ProjectJoints()
{
    for (JointImpl* j : joints)
    {
        const KitJointDesc& d = j->desc;
        // Mode 1 corrects both position and angle, mode 2 position only; with other values the
        // joint is not projected.
        if (d.kind != kKitJointSixDof || (d.projectionMode != 1 && d.projectionMode != 2) || j->state != kKitJointSimulating)
            continue;
        ActorImpl* a0 = static_cast<ActorImpl*>(d.actors[0]);
        ActorImpl* a1 = static_cast<ActorImpl*>(d.actors[1]);
        // Only one actor is moved per joint: the first if it can be, otherwise the second.
        const bool moveFirst = Movable(a0);
        if (!moveFirst && !Movable(a1))
            continue;
        // These frames stay in actor space, unlike those of BodyFrame, because the result is
        // written back as an actor pose and not as a mass-centre pose.
        const btTransform local0 = JointFrame(d.localAnchor[0], d.localAxis[0], d.localNormal[0]);
        const btTransform local1 = JointFrame(d.localAnchor[1], d.localAxis[1], d.localNormal[1]);
        const btTransform f0 = ActorFrame(a0) * local0;
        const btTransform f1 = ActorFrame(a1) * local1;
        // The second frame seen from the first, as the constraint measures.
        const btTransform rel = f0.inverse() * f1;
        btTransform wanted = rel;

        const float linear = std::fabs(d.linearLimit.value);
        btVector3 offset = rel.getOrigin();
        for (int axis = 0; axis < 3; ++axis)
        {
            float lo, hi;
            if (AllowedRange(d.motions[axis], -linear, linear, lo, hi))
                offset[axis] = std::clamp(offset[axis], btScalar(lo), btScalar(hi));
        }
        const float distance = std::max(0.0f, d.projectionDistance);
        bool project = false;
        // The tolerance decides whether to act, not how far to go. A locked axis that is off by
        // 0.3 with a tolerance of 0.1 goes back to 0, while an error of 0.05 is left to the
        // solver.
        if ((offset - rel.getOrigin()).length() > distance)
        {
            wanted.setOrigin(offset);
            project = true;
        }
        if (d.projectionMode == 1)
        {
            btVector3 angles = EulerXYZ(rel.getBasis());
            const float limits[3][2] = {{d.twistLow.value, d.twistHigh.value},
                {-std::fabs(d.swing1Limit.value), std::fabs(d.swing1Limit.value)},
                {-std::fabs(d.swing2Limit.value), std::fabs(d.swing2Limit.value)}};
            for (int axis = 0; axis < 3; ++axis)
            {
                float lo, hi;
                // Rotations follow the three translations in the motions array, hence the 3. Free
                // axes keep their measured angle.
                if (AllowedRange(d.motions[3 + axis], limits[axis][0], limits[axis][1], lo, hi))
                    angles[axis] = std::clamp(angles[axis], btScalar(lo), btScalar(hi));
            }
            const btQuaternion target = FromEulerXYZ(angles);
            // A single angle between the present and the allowed rotation is compared, not each
            // axis by itself.
            const btScalar error = rel.getRotation().angleShortestPath(target);
            if (error > std::max(0.0f, d.projectionAngle))
            {
                wanted.setRotation(target);
                project = true;
            }
        }
        if (!project)
            continue;
        KitPose pose;
        // Solves f0 * wanted = f1 for the actor that moves. The first needs the frame f1 *
        // inverse(wanted), the second f0 * wanted; the inverse of the actor's local frame then
        // turns the joint frame into the actor's pose.
        if (moveFirst)
            pose = FromBt(f1 * wanted.inverse() * local0.inverse());
        else
            pose = FromBt(f0 * wanted * local1.inverse());
        if (!IsFinitePose(pose))
            continue;
        // The step that projects holds the query lock.
        (moveFirst ? a0 : a1)->SetGlobalPoseLocked(pose);
    }
}
