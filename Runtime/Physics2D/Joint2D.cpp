/*
 * Turns the settings of joint components into Box2D joints and removes them again. ReCreate
 * destroys the current joint and, if the object is active and the component enabled, calls the
 * subclass's Create, which fills a Box2D definition and hands it to FinalizeCreateJoint. m_Joint
 * is the shared state: while it is null, the component has nothing in the world. The joint's user
 * data points back at the component, so code that walks the world's joints can reach it. Springs
 * and wheels receive stiffness and damping in a second pass, UpdateSpring, because these depend on
 * the bodies' effective mass.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace
{
constexpr float kDegToRad = 0.017453292f;
constexpr float kPi = 3.1415927f;

// TransferFields methods skip plain values for this transfer, so a new object reference belongs
// outside the kIsRemap guard and a new number or bool inside it.
template<class T>
constexpr bool kIsRemap = std::is_same_v<T, ReferenceRemapTransfer>;
template<class T>
constexpr bool kIsTypeTree = std::is_same_v<T, TypeTreeTransfer>;

// Below the lower bound gives the lower bound, otherwise at most the upper.
float ClampJoint(float v, float lo, float hi)
{
    // Written as a negated >= because comparisons with NaN are false: for the range 0 to 1, NaN
    // and -3 both give 0 here, and infinity gives 1 below.
    if (!(v >= lo))
        return lo;
    return std::min(v, hi);
}

b2Vec2 CheckAnchor(const b2Vec2& v)
{
    // A vector that fails the test is replaced whole, its good coordinate included.
    return IsFinite2D(v) ? v : b2Vec2(0.0f, 0.0f);
}

Vector3f LossyScaleOf(const Component* component)
{
    // A null component, or one without an object or transform, falls back to scale 1, which leaves
    // an anchor as it is.
    GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    Transform* t = go != nullptr ? go->QueryTransform() : nullptr;
    return t != nullptr ? t->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
}

// Inverse effective mass of the two bodies at their world anchors along
// `axis` (a unit vector); `offset` is added to A's lever arm.
float InverseMassAlong(const b2Body& a, const b2Body& b, const b2Vec2& pA, const b2Vec2& pB, const b2Vec2& axis, const b2Vec2& offset)
{
    const b2Vec2 rA = pA - a.GetWorldCenter() + offset;
    const b2Vec2 rB = pB - b.GetWorldCenter();
    // Static and kinematic bodies count as infinitely heavy and add 0 to the sum.
    const float mA = a.GetType() == b2_dynamicBody && a.GetMass() > 0.0f ? 1.0f / a.GetMass() : 0.0f;
    const float mB = b.GetType() == b2_dynamicBody && b.GetMass() > 0.0f ? 1.0f / b.GetMass() : 0.0f;
    // Box2D's GetInertia is taken about the body origin, so mass times the squared centre offset
    // is subtracted to get the inertia about the centre of mass. Inertia 5, mass 2 and a centre 1
    // away from the origin leave 3, so iA is 1/3.
    const float iA = a.GetType() == b2_dynamicBody && a.GetInertia() > 0.0f ? 1.0f / (a.GetInertia() - a.GetMass() * a.GetLocalCenter().LengthSquared()) : 0.0f;
    const float iB = b.GetType() == b2_dynamicBody && b.GetInertia() > 0.0f ? 1.0f / (b.GetInertia() - b.GetMass() * b.GetLocalCenter().LengthSquared()) : 0.0f;
    const float crA = b2Cross(rA, axis), crB = b2Cross(rB, axis);
    // With fixed rotation nothing may be left after that subtraction, and the division gives
    // infinity; the finite test drops that term instead of spoiling the sum. Two dynamic bodies of
    // mass 2 with the axis through both centres give 0.5 + 0.5 = 1.
    const float inv = mA + mB + (IsFinite2D(iA) ? iA : 0.0f) * crA * crA + (IsFinite2D(iB) ? iB : 0.0f) * crB * crB;
    return IsFinite2D(inv) ? inv : 0.0f;
}
}

template<class T>
void JointMotor2D::Transfer(T& transfer)
{
    transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
    transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
}

template<class T>
void JointAngleLimit2D::Transfer(T& transfer)
{
    transfer.Transfer(m_LowerAngle, "m_LowerAngle");
    transfer.Transfer(m_UpperAngle, "m_UpperAngle");
}

template<class T>
void JointTranslationLimits2D::Transfer(T& transfer)
{
    transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
    transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
}

template<class T>
void JointSuspension2D::Transfer(T& transfer)
{
    if constexpr (kIsTypeTree<T>)
        transfer.SetVersion(2);
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_Angle, "m_Angle");
}

// Works in place. CheckConsistency runs it on the stored settings, while the wheel's Create and
// UpdateSpring run it on a copy and leave the component's values alone.
void JointSuspension2D::Clamp()
{
    m_DampingRatio = ClampJoint(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampJoint(m_Frequency, 0.0f, 1000000.0f);
    m_Angle = ClampJoint(m_Angle, -1000000.0f, 1000000.0f);
}

void SpringFromFrequency(float mass, float frequency, float dampingRatio, float& stiffness, float& damping)
{
    // Hertz to radians per second. For mass 2, frequency 1 and ratio 0.5, omega is 6.283,
    // stiffness 2 * 39.48 = 78.96 and damping 2 * 2 * 0.5 * 6.283 = 12.57.
    const float omega = 2.0f * kPi * frequency;
    stiffness = mass * omega * omega;
    damping = 2.0f * mass * dampingRatio * omega;
    // An overflowing or NaN result becomes 0, which means no spring force, rather than reaching
    // the solver.
    if (!IsFinite2D(stiffness) || stiffness < 0.0f)
        stiffness = 0.0f;
    if (!IsFinite2D(damping) || damping < 0.0f)
        damping = 0.0f;
}

Joint2D* GetJoint2DOfJoint(const b2Joint* joint)
{
    if (joint == nullptr)
        return nullptr;
    // Reverses the cast in FinalizeCreateJoint, which stores a Joint2D pointer. Storing another
    // type there would break the callers that walk the world's joints.
    return reinterpret_cast<Joint2D*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
}

// ---- Joint2D

Joint2D::Joint2D(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

Joint2D::~Joint2D()
{
    // The subclass part is already gone, so its override cannot run here. The Box2D joint must
    // still go, or its user data would point at a dead component.
    Joint2D::DestroyJoint(true);
}

template<class TransferFunction>
void Joint2D::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (!kIsRemap<TransferFunction>)
    {
        transfer.Transfer(m_CollideConnected, "m_CollideConnected");
        transfer.Align();
    }
    // Stays outside the guard because the remap transfer has to see object references.
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

TEVLO_IMPLEMENT_TRANSFERS(Joint2D);

void Joint2D::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    // Other awake modes leave the joint alone. ReCreate destroys first, so waking twice still
    // leaves a single joint.
    if (awakeMode == 0 || (awakeMode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        ReCreate(false);
}

void Joint2D::Reset()
{
    Behaviour::Reset();
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

void Joint2D::Deactivate(int deactivateMode)
{
    // True for modes 2 and 3 alone, since clearing bit 0 maps both to 2. Those modes drop a saved
    // reference angle; other modes keep it for the next creation.
    DestroyJoint((deactivateMode & ~1) == 2);
    Behaviour::Deactivate(deactivateMode);
}

void Joint2D::AddToManager() { ReCreate(false); }
void Joint2D::RemoveFromManager() { DestroyJoint(false); }

void Joint2D::ReCreate(bool forget)
{
    // Goes through the virtual method, so a hinge or slider can save its angle before Create asks
    // for it.
    DestroyJoint(forget);
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive() && GetEnabled())
        Create();
}

// The base has nothing to keep and ignores the flag. Overrides must read what they need from
// m_Joint before calling this, as the joint is gone afterwards.
void Joint2D::DestroyJoint(bool)
{
    if (m_Joint == nullptr)
        return;
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

b2Body* Joint2D::GetBody()
{
    // Null when the object has no Rigidbody2D of exactly this class; creation then stops without a
    // warning.
    GameObject* go = GetGameObjectPtr();
    Rigidbody2D* rb = go != nullptr ? static_cast<Rigidbody2D*>(go->QueryComponentExactType(Rigidbody2D::kClassID)) : nullptr;
    return rb != nullptr ? rb->GetOrCreateBody() : nullptr;
}

b2Body* Joint2D::GetConnectedBody()
{
    // Without a connected Rigidbody2D the joint is tied to the static ground body, that is, to a
    // fixed place in the world.
    if (Rigidbody2D* connected = m_ConnectedRigidBody.Get())
        return connected->GetOrCreateBody();
    return GetPhysics2DGroundBody();
}

// A missing Rigidbody2D on the component's own object passes here and is caught later, when
// GetBody returns null.
bool Joint2D::CanCreate() const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || GetPhysics2DWorld() == nullptr)
        return false;
    if (Rigidbody2D* connected = m_ConnectedRigidBody.Get())
    {
        GameObject* other = connected->GetGameObjectPtr();
        if (other == nullptr || !other->IsActive())
            return false;
    }
    return true;
}

// m_Joint is overwritten without freeing what it held, so an older joint has to be destroyed
// first, as ReCreate does. An early return leaves m_Joint as it was, which is null after ReCreate.
void Joint2D::FinalizeCreateJoint(b2JointDef& definition)
{
    GameObject* go = GetGameObjectPtr();
    b2World* world = GetPhysics2DWorld();
    if (go == nullptr || !go->IsActive() || world == nullptr)
        return;
    b2Body* a = GetBody();
    b2Body* b = GetConnectedBody();
    if (a == nullptr || b == nullptr)
        return;
    // Reached when the connected reference names the component's own Rigidbody2D; Box2D requires
    // two different bodies.
    if (a == b)
    {
        char text[512];
        std::snprintf(text, sizeof(text), "Cannot create 2D joint on '%s' as it connects to itself.\n", go->GetName());
        WarningStringObject(text, GetInstanceID());
        return;
    }
    definition.bodyA = a;
    definition.bodyB = b;
    definition.collideConnected = m_CollideConnected;
    // Inside this method `this` is a Joint2D pointer even for a subclass, which matches the cast
    // back in GetJoint2DOfJoint.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Joint = world->CreateJoint(&definition);
    // Box2D does not wake bodies when a joint is created, so two sleeping bodies would ignore the
    // new constraint until something else woke them.
    a->SetAwake(true);
    b->SetAwake(true);
}

// ---- AnchoredJoint2D

AnchoredJoint2D::AnchoredJoint2D(MemoryLabel label, ObjectCreationMode mode) : Joint2D(label, mode)
{
}

template<class TransferFunction>
void AnchoredJoint2D::TransferFields(TransferFunction& transfer)
{
    // Base fields go first at each level, so the transfer order runs from Behaviour down to the
    // subclass.
    Joint2D::TransferFields(transfer);
    if constexpr (!kIsRemap<TransferFunction>)
    {
        transfer.Transfer(m_Anchor, "m_Anchor");
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
    }
}

TEVLO_IMPLEMENT_TRANSFERS(AnchoredJoint2D);

void AnchoredJoint2D::Reset()
{
    Joint2D::Reset();
    m_Anchor = b2Vec2(0.0f, 0.0f);
    m_ConnectedAnchor = b2Vec2(0.0f, 0.0f);
}

void AnchoredJoint2D::CheckConsistency()
{
    Joint2D::CheckConsistency();
    m_Anchor = CheckAnchor(m_Anchor);
    m_ConnectedAnchor = CheckAnchor(m_ConnectedAnchor);
}

void AnchoredJoint2D::SetAnchor(const b2Vec2& anchor)
{
    // The local anchors are given to Box2D at creation, so a live joint is rebuilt. Without one
    // the value waits for the next Create.
    m_Anchor = anchor;
    if (m_Joint != nullptr)
        ReCreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const b2Vec2& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        ReCreate(false);
}

b2Vec2 AnchoredJoint2D::ScaledAnchor() const
{
    // The body carries no scale, so the anchor takes it on: (1, 2) under scale (2, 3) becomes (2,
    // 6).
    const Vector3f s = LossyScaleOf(this);
    const b2Vec2 a = CheckAnchor(m_Anchor);
    // The product of two finite numbers can overflow, hence the second check.
    return CheckAnchor(b2Vec2(a.x * s.x, a.y * s.y));
}

b2Vec2 AnchoredJoint2D::ScaledConnectedAnchor() const
{
    Rigidbody2D* connected = m_ConnectedRigidBody.Get();
    // The ground body has no transform to take a scale from, so its anchor is used as given.
    const Vector3f s = connected != nullptr ? LossyScaleOf(connected) : Vector3f(1.0f, 1.0f, 1.0f);
    const b2Vec2 a = CheckAnchor(m_ConnectedAnchor);
    return CheckAnchor(b2Vec2(a.x * s.x, a.y * s.y));
}

// ---- DistanceJoint2D

DistanceJoint2D::DistanceJoint2D(MemoryLabel label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode)
{
}

template<class TransferFunction>
void DistanceJoint2D::TransferFields(TransferFunction& transfer)
{
    AnchoredJoint2D::TransferFields(transfer);
    if constexpr (!kIsRemap<TransferFunction>)
    {
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
        transfer.Align();
    }
}

TEVLO_IMPLEMENT_TRANSFERS(DistanceJoint2D);

void DistanceJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Distance = ClampJoint(m_Distance, 0.005f, 1000000.0f);
}

void DistanceJoint2D::Create()
{
    if (!CanCreate())
        return;
    // Clamped again because m_Distance is public and can change without CheckConsistency running.
    const float distance = ClampJoint(m_Distance, 0.005f, 1000000.0f);
    b2DistanceJointDef def;
    def.localAnchorA = ScaledAnchor();
    def.localAnchorB = ScaledConnectedAnchor();
    def.length = distance;
    def.maxLength = distance;
    // A rope holds at most its length and lets the bodies come closer; a
    // rod holds its length both ways. The library has no stiffness-0 rod, so
    // the rod is a distance with equal limits.
    def.minLength = m_MaxDistanceOnly ? 0.0f : distance;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    FinalizeCreateJoint(def);
}

// ---- HingeJoint2D

HingeJoint2D::HingeJoint2D(MemoryLabel label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode)
{
}

template<class TransferFunction>
void HingeJoint2D::TransferFields(TransferFunction& transfer)
{
    AnchoredJoint2D::TransferFields(transfer);
    if constexpr (!kIsRemap<TransferFunction>)
    {
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_AngleLimits, "m_AngleLimits");
    }
}

TEVLO_IMPLEMENT_TRANSFERS(HingeJoint2D);

void HingeJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Motor = JointMotor2D();
    m_AngleLimits = JointAngleLimit2D();
    m_UseMotor = false;
    m_UseLimits = false;
}

void HingeJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Motor.m_MotorSpeed = ClampJoint(m_Motor.m_MotorSpeed, -1000000.0f, 1000000.0f);
    m_Motor.m_MaximumMotorForce = ClampJoint(m_Motor.m_MaximumMotorForce, 0.0f, 1000000.0f);
    // The two limits are clamped separately and may stay in reverse order here; Create sorts them.
    m_AngleLimits.m_LowerAngle = ClampJoint(m_AngleLimits.m_LowerAngle, -1000000.0f, 1000000.0f);
    m_AngleLimits.m_UpperAngle = ClampJoint(m_AngleLimits.m_UpperAngle, -1000000.0f, 1000000.0f);
}

void HingeJoint2D::Create()
{
    if (!CanCreate())
        return;
    // The bodies are needed before FinalizeCreateJoint because the reference angle is computed
    // from both.
    b2Body* a = GetBody();
    b2Body* b = GetConnectedBody();
    if (a == nullptr || b == nullptr)
        return;
    b2RevoluteJointDef def;
    def.localAnchorA = ScaledAnchor();
    def.localAnchorB = ScaledConnectedAnchor();
    // The relative angle from which the limits measure. A saved one wins: a hinge made at 0
    // degrees and re-created at 30 still measures from 0, not from 30.
    def.referenceAngle = m_HasReferenceAngle ? m_ReferenceAngle : b->GetAngle() - a->GetAngle();
    // Settings are in degrees and Box2D works in radians. Limits 90 and -90 become 1.571 and
    // -1.571 and are then swapped.
    float lower = ClampJoint(m_AngleLimits.m_LowerAngle, -1000000.0f, 1000000.0f) * kDegToRad;
    float upper = ClampJoint(m_AngleLimits.m_UpperAngle, -1000000.0f, 1000000.0f) * kDegToRad;
    if (lower > upper)
        std::swap(lower, upper);
    def.enableLimit = m_UseLimits;
    def.lowerAngle = lower;
    def.upperAngle = upper;
    def.enableMotor = m_UseMotor;
    def.motorSpeed = ClampJoint(m_Motor.m_MotorSpeed, -1000000.0f, 1000000.0f) * kDegToRad;
    def.maxMotorTorque = ClampJoint(m_Motor.m_MaximumMotorForce, 0.0f, 1000000.0f);
    FinalizeCreateJoint(def);
}

namespace
{
// A hinge or slider that is re-created keeps the angle between its bodies;
// one that is forgotten starts from the bodies' angles again.
template<class BoxJoint>
void KeepReferenceAngle(b2Joint* joint, bool forget, bool& hasAngle, float& angle)
{
    // Forgetting clears the flag, and the leftover angle is then ignored. A live joint hands over
    // its angle. With neither, the saved pair is untouched, so an angle kept on disabling survives
    // the DestroyJoint call that ReCreate makes on enabling.
    if (forget)
        hasAngle = false;
    else if (joint != nullptr)
    {
        // The cast is unchecked, so BoxJoint has to be the type that the component's Create
        // builds.
        angle = static_cast<BoxJoint*>(joint)->GetReferenceAngle();
        hasAngle = true;
    }
}
} // namespace

void HingeJoint2D::DestroyJoint(bool forget)
{
    // Must come before the base call, which frees the joint this reads from.
    KeepReferenceAngle<b2RevoluteJoint>(m_Joint, forget, m_HasReferenceAngle, m_ReferenceAngle);
    Joint2D::DestroyJoint(forget);
}

// ---- SliderJoint2D

SliderJoint2D::SliderJoint2D(MemoryLabel label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode)
{
}

template<class TransferFunction>
void SliderJoint2D::TransferFields(TransferFunction& transfer)
{
    if constexpr (kIsTypeTree<TransferFunction>)
        transfer.SetVersion(2);
    AnchoredJoint2D::TransferFields(transfer);
    if constexpr (!kIsRemap<TransferFunction>)
    {
        transfer.Transfer(m_Angle, "m_Angle");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
    }
}

TEVLO_IMPLEMENT_TRANSFERS(SliderJoint2D);

void SliderJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Angle = 0.0f;
    m_Motor = JointMotor2D();
    m_TranslationLimits = JointTranslationLimits2D();
    m_UseMotor = false;
    m_UseLimits = false;
}

void SliderJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Motor.m_MotorSpeed = ClampJoint(m_Motor.m_MotorSpeed, -1000000.0f, 1000000.0f);
    m_Motor.m_MaximumMotorForce = ClampJoint(m_Motor.m_MaximumMotorForce, 0.0f, 1000000.0f);
    m_TranslationLimits.m_LowerTranslation = ClampJoint(m_TranslationLimits.m_LowerTranslation, -1000000.0f, 1000000.0f);
    m_TranslationLimits.m_UpperTranslation = ClampJoint(m_TranslationLimits.m_UpperTranslation, -1000000.0f, 1000000.0f);
    // An upper limit below the lower one is raised to it: 3 and 1 become 3 and 3. Create swaps
    // such a pair instead, if it meets one.
    m_TranslationLimits.m_UpperTranslation = std::max(m_TranslationLimits.m_UpperTranslation, m_TranslationLimits.m_LowerTranslation);
    m_Angle = ClampJoint(m_Angle, -1000000.0f, 1000000.0f);
    AnchoredJoint2D::CheckConsistency();
}

void SliderJoint2D::Create()
{
    if (!CanCreate())
        return;
    b2Body* a = GetBody();
    b2Body* b = GetConnectedBody();
    if (a == nullptr || b == nullptr)
        return;
    const float angle = ClampJoint(m_Angle, -1000000.0f, 1000000.0f) * kDegToRad;
    b2PrismaticJointDef def;
    def.localAnchorA = ScaledAnchor();
    def.localAnchorB = ScaledConnectedAnchor();
    // The sliding direction in body A's local frame, so it turns with that body: 0 degrees gives
    // (1, 0) and 90 gives about (0, 1).
    def.localAxisA = b2Vec2(std::cos(angle), std::sin(angle));
    // A slider holds its bodies at this relative angle. Reusing the saved one keeps a small solver
    // error from becoming the new rest angle.
    def.referenceAngle = m_HasReferenceAngle ? m_ReferenceAngle : b->GetAngle() - a->GetAngle();
    float lower = ClampJoint(m_TranslationLimits.m_LowerTranslation, -1000000.0f, 1000000.0f);
    float upper = ClampJoint(m_TranslationLimits.m_UpperTranslation, -1000000.0f, 1000000.0f);
    // The library asserts lower ≤ upper.
    if (lower > upper)
        std::swap(lower, upper);
    def.enableLimit = m_UseLimits;
    def.lowerTranslation = lower;
    def.upperTranslation = upper;
    def.enableMotor = m_UseMotor;
    def.maxMotorForce = ClampJoint(m_Motor.m_MaximumMotorForce, 0.0f, 1000000.0f);
    def.motorSpeed = ClampJoint(m_Motor.m_MotorSpeed, -1000000.0f, 1000000.0f) * kDegToRad;
    FinalizeCreateJoint(def);
}

void SliderJoint2D::DestroyJoint(bool forget)
{
    KeepReferenceAngle<b2PrismaticJoint>(m_Joint, forget, m_HasReferenceAngle, m_ReferenceAngle);
    Joint2D::DestroyJoint(forget);
}

// ---- SpringJoint2D

SpringJoint2D::SpringJoint2D(MemoryLabel label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode)
{
}

template<class TransferFunction>
void SpringJoint2D::TransferFields(TransferFunction& transfer)
{
    AnchoredJoint2D::TransferFields(transfer);
    if constexpr (!kIsRemap<TransferFunction>)
    {
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
    }
}

TEVLO_IMPLEMENT_TRANSFERS(SpringJoint2D);

void SpringJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

void SpringJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Distance = ClampJoint(m_Distance, 0.005f, 1000000.0f);
    m_Frequency = ClampJoint(m_Frequency, 0.0f, 1000000.0f);
    m_DampingRatio = ClampJoint(m_DampingRatio, 0.0f, 1.0f);
}

void SpringJoint2D::Create()
{
    if (!CanCreate())
        return;
    const float distance = ClampJoint(m_Distance, 0.005f, 1000000.0f);
    const float frequency = ClampJoint(m_Frequency, 0.0f, 1000000.0f);
    b2DistanceJointDef def;
    def.localAnchorA = ScaledAnchor();
    def.localAnchorB = ScaledConnectedAnchor();
    def.length = distance;
    if (frequency == 0.0f)
    {
        // Frequency 0 was a rigid rod; stiffness 0 here means no spring.
        def.minLength = distance;
        def.maxLength = distance;
    }
    else
    {
        // Limits this wide leave the length to the spring, which pulls towards def.length.
        def.minLength = 0.0f;
        def.maxLength = 1000000.0f;
    }
    // The real values need the effective mass at the world anchors, which are read from the
    // finished joint, so UpdateSpring sets them right after creation.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    FinalizeCreateJoint(def);
    UpdateSpring();
}

void SpringJoint2D::UpdateSpring()
{
    // Null when FinalizeCreateJoint gave up, so Create can call this without checking.
    if (m_Joint == nullptr)
        return;
    const float frequency = ClampJoint(m_Frequency, 0.0f, 1000000.0f);
    // A joint created at frequency 0 is a rod and has no spring to set.
    if (frequency == 0.0f)
        return;
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_Joint);
    const b2Body& a = *joint->GetBodyA();
    const b2Body& b = *joint->GetBodyB();
    const b2Vec2 pA = joint->GetAnchorA(), pB = joint->GetAnchorB();
    b2Vec2 axis = pB - pA;
    // Normalize returns the length from before scaling. Anchors closer than the slop give no
    // dependable direction, and a zero axis removes both rotation terms from InverseMassAlong.
    if (axis.Normalize() < b2_linearSlop)
        axis = b2Vec2(0.0f, 0.0f);
    const float inverse = InverseMassAlong(a, b, pA, pB, axis, b2Vec2(0.0f, 0.0f));
    // Without a direction the linear masses alone stand for the pair.
    const float mass = inverse > 0.0f ? 1.0f / inverse : 0.0f;
    float stiffness, damping;
    SpringFromFrequency(mass, frequency, ClampJoint(m_DampingRatio, 0.0f, 1.0f), stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

// ---- WheelJoint2D

WheelJoint2D::WheelJoint2D(MemoryLabel label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode)
{
}

template<class TransferFunction>
void WheelJoint2D::TransferFields(TransferFunction& transfer)
{
    AnchoredJoint2D::TransferFields(transfer);
    if constexpr (!kIsRemap<TransferFunction>)
    {
        transfer.Transfer(m_Suspension, "m_Suspension");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
    }
}

TEVLO_IMPLEMENT_TRANSFERS(WheelJoint2D);

void WheelJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Suspension = JointSuspension2D();
    m_Motor = JointMotor2D();
    m_UseMotor = false;
}

void WheelJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Motor.m_MotorSpeed = ClampJoint(m_Motor.m_MotorSpeed, -1000000.0f, 1000000.0f);
    m_Motor.m_MaximumMotorForce = ClampJoint(m_Motor.m_MaximumMotorForce, 0.0f, 1000000.0f);
    m_Suspension.Clamp();
}

void WheelJoint2D::Create()
{
    // A wheel needs a connected body.
    if (!CanCreate() || m_ConnectedRigidBody.Get() == nullptr)
        return;
    JointSuspension2D suspension = m_Suspension;
    suspension.Clamp();
    // The default angle of 90 degrees gives 1.571 radians, so the suspension axis is about (0, 1)
    // in body A's frame.
    const float angle = suspension.m_Angle / 360.0f * 2.0f * kPi;
    b2WheelJointDef def;
    def.localAnchorA = ScaledAnchor();
    def.localAnchorB = ScaledConnectedAnchor();
    def.localAxisA = b2Vec2(std::cos(angle), std::sin(angle));
    def.enableMotor = m_UseMotor;
    def.maxMotorTorque = ClampJoint(m_Motor.m_MaximumMotorForce, 0.0f, 1000000.0f);
    def.motorSpeed = ClampJoint(m_Motor.m_MotorSpeed, -1000000.0f, 1000000.0f) * kDegToRad;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    FinalizeCreateJoint(def);
    UpdateSpring();
}

void WheelJoint2D::UpdateSpring()
{
    if (m_Joint == nullptr)
        return;
    JointSuspension2D suspension = m_Suspension;
    suspension.Clamp();
    b2WheelJoint* joint = static_cast<b2WheelJoint*>(m_Joint);
    const b2Body& a = *joint->GetBodyA();
    const b2Body& b = *joint->GetBodyB();
    const b2Vec2 pA = joint->GetAnchorA(), pB = joint->GetAnchorB();
    // Body A's current rotation turns the local axis into world space; it stays a unit vector, as
    // InverseMassAlong expects.
    const b2Vec2 axis = b2Mul(a.GetTransform().q, joint->GetLocalAxisA());
    // The offset stretches A's lever arm to B's anchor. With A's centre at (0, 0), pA at (1, 0)
    // and pB at (1, -0.5), the arm is (1, -0.5).
    const float inverse = InverseMassAlong(a, b, pA, pB, axis, pB - pA);
    // Two bodies that cannot move give inverse 0; mass 0 then switches the spring off instead of
    // dividing by zero.
    const float mass = inverse > 0.0f ? 1.0f / inverse : 0.0f;
    float stiffness, damping;
    // Frequency 0 needs no special case: omega is 0, so stiffness and damping both come out as 0.
    SpringFromFrequency(mass, suspension.m_Frequency, suspension.m_DampingRatio, stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}
