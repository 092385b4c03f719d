/*
 * Declares the joint components, which keep their settings as serialized fields and reach the
 * simulated joint through m_Joint. The base class holds the shared part (anchors, axis, connected
 * body, break limits) and the steps that turn it into a KitJointDesc. Each subclass adds its own
 * limits, springs or drives and supplies Create, the entry point for making the kit joint. The
 * fields outlive the kit joint, which disappears when it breaks, so a reader of m_Joint has to
 * expect null.
 */
#pragma once
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/Rigidbody.h"

class Transform;

// Limits, springs and motors as the joints serialize them.
struct SoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;
};

struct JointDrive
{
    int mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    // The largest finite float, so a drive left at its defaults is in effect not capped by force.
    float maximumForce = 3.4028235e38f;
};

struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
};

struct JointMotor
{
    float targetVelocity = 0.0f;
    float force = 0.0f;
    int freeSpin = 0;
};

// Grouped here by end, the min values before the max values, while SerializeTraits<JointLimits>
// writes min and max first. That code names the members one by one, so reordering this struct does
// not change the file layout.
struct JointLimits
{
    float min = 0.0f;
    float minBounce = 0.0f;
    float minHardness = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float maxHardness = 0.0f;
};

namespace Tevlo
{
// Ties the actor of its own game object's rigid body to a connected body's
// actor, or to a point in the world.
class Joint : public Component
{
public:
    TEVLO_CLASS(Joint, Component)
    Joint(MemoryLabel label, ObjectCreationMode mode);
    ~Joint() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Added to an object: the anchor on top of its local bounds.
    void ResetFromContext() override;
    void Deactivate(int deactivateMode) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool value);
    // Overridden by each joint class below: ApplyCollisionFlag wants a KitJointKind, and the base
    // class has no kind of its own to give it.
    virtual void SetEnableCollision(bool enable);
    // CharacterJoint and ConfigurableJoint override this; they are the two classes that store a
    // second axis (m_SwingAxis, m_SecondaryAxis) besides m_Axis.
    virtual void GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    virtual void Create() = 0;
    virtual void RefreshFrames(int mask);

    void SetConnectedBody(PPtr<Rigidbody> body);
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    // Only stores the value; the call does not touch a kit joint that already exists.
    // SetBreakTorque behaves the same way.
    void SetBreakForce(float force) { m_BreakForce = force; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    KitJoint* GetKitJoint() const { return m_Joint; }
    // The kit broke and releases the joint itself.
    void ClearKitJoint() { m_Joint = nullptr; }
    void ReleaseKitJoint();

    Vector3f CalculateGlobalConnectedAnchor(bool autoConfigure);
    void CalculateLocalFrames(KitJointDesc& desc, int mask);
    void FinalizeCreate(KitJointDesc& desc, int actorIndex);
    // Build, keep the simulating joint's state, fill, finalize, load or create.
    void CreateFromFilled(KitJointDesc& desc);
    KitJointDesc StartDescriptor(KitJointKind kind) const;
    void ApplyCollisionFlag(KitJointKind kind, bool enable);

protected:
    template<class TransferFunction>
    void TransferJointPart(TransferFunction& transfer, bool withAxis);
    template<class TransferFunction>
    void TransferClosingFields(TransferFunction& transfer);

    // Null until a kit joint is made, and null again after a break, when
    // PhysicsManager::CollectReports calls ClearKitJoint. That call drops the pointer without
    // releasing anything, because the kit frees a broken joint itself and a second release would
    // act on a dead object.
    KitJoint* m_Joint = nullptr;
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis{1.0f, 0.0f, 0.0f};
    bool m_FramesSetUp = false;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision = false;
    PPtr<Rigidbody> m_ConnectedBody;
};

class FixedJoint : public Joint
{
public:
    TEVLO_CLASS(FixedJoint, Joint)
    FixedJoint(MemoryLabel label, ObjectCreationMode mode);
    TEVLO_DECLARE_TRANSFERS();
    void SetEnableCollision(bool enable) override;
    void Create() override;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

class HingeJoint : public Joint
{
public:
    TEVLO_CLASS(HingeJoint, Joint)
    HingeJoint(MemoryLabel label, ObjectCreationMode mode);
    TEVLO_DECLARE_TRANSFERS();
    void SetEnableCollision(bool enable) override;
    void Create() override;
    // The revolute part of the descriptor (limits, motor, spring, flags).
    void FillDescriptor(KitJointDesc& desc) const;

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    // The switches are kept apart from the values, so turning limits, motor or spring off leaves
    // their numbers in place for when they are turned on again.
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

class SpringJoint : public Joint
{
public:
    TEVLO_CLASS(SpringJoint, Joint)
    SpringJoint(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();
    void SetEnableCollision(bool enable) override;
    void Create() override;

    void SetSpring(float spring);
    void SetDamper(float damper);
    void SetMaxDistance(float distance);
    void ApplyDistances(KitJointDesc& desc) const;

    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.5f;
    float m_Spring = 2.0f;
    float m_Damper = 0.2f;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    // Takes a plain function pointer, so a static function or a lambda without captures fits. A
    // change that depends on a new value therefore has to store it in the SpringJoint first and
    // read it back from the reference it is handed.
    void Reload(void (*change)(SpringJoint&, KitJointDesc&));
};

class CharacterJoint : public Joint
{
public:
    TEVLO_CLASS(CharacterJoint, Joint)
    CharacterJoint(MemoryLabel label, ObjectCreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();
    void SetEnableCollision(bool enable) override;
    void GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;
    void RefreshFrames(int mask) override;
    void SetSwingAxis(const Vector3f& axis);
    void SetTargetRotation(const Quaternionf& rotation);
    void FillDescriptor(KitJointDesc& desc) const;

    // Perpendicular to the default m_Axis: (1, 0, 0) and (0, 1, 0) have a dot product of 0, so
    // together they fix a full frame. A swing axis parallel to m_Axis would leave the rotation
    // about that axis undetermined.
    Vector3f m_SwingAxis{0.0f, 1.0f, 0.0f};
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    uint8_t m_RotationDriveType = 0;
    float m_RotationDriveSpring = 50.0f;
    float m_RotationDriveDamper = 5.0f;
    float m_RotationDriveForceLimit = 20.0f;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    Quaternionf m_FrameRotation;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void ApplyDriveOrientation();
};

class ConfigurableJoint : public Joint
{
public:
    TEVLO_CLASS(ConfigurableJoint, Joint)
    ConfigurableJoint(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();
    void SetEnableCollision(bool enable) override;
    void GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;
    void SetSecondaryAxis(const Vector3f& axis);
    void FillDescriptor(KitJointDesc& desc) const;

    int m_XMotion = 2, m_YMotion = 2, m_ZMotion = 2;
    int m_AngularXMotion = 2, m_AngularYMotion = 2, m_AngularZMotion = 2;
    // One limit serves the three linear axes together. Rotation is finer: x has separate low and
    // high ends, while y and z have one limit each.
    SoftJointLimit m_LinearLimit;
    SoftJointLimit m_LowAngularXLimit, m_HighAngularXLimit, m_AngularYLimit, m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive, m_AngularXDrive, m_AngularYZDrive, m_SlerpDrive;
    int m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 5.0f;
    int m_RotationDriveMode = 0;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;
    Vector3f m_SecondaryAxis;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};
} // namespace Tevlo

// Destroys a broken joint's component at once (the manager allows it for
// that one call).
void DestroyJointComponent(Tevlo::Joint& joint);
