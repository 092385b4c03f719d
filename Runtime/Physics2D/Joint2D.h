#pragma once
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics2D/Physics2DTransfer.h"

class Rigidbody2D;

struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;
    float m_MaximumMotorForce = 10000.0f;
    static const char* GetTypeString() { return "JointMotor2D"; }
    template<class T> void Transfer(T& transfer);
};

struct JointAngleLimit2D
{
    float m_LowerAngle = 0.0f;
    float m_UpperAngle = 359.0f;
    static const char* GetTypeString() { return "JointAngleLimit2D"; }
    template<class T> void Transfer(T& transfer);
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;
    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template<class T> void Transfer(T& transfer);
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    float m_Angle = 90.0f;
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template<class T> void Transfer(T& transfer);
    void Clamp();
};

// A behaviour that ties the body of its own Rigidbody2D to a connected one
// (or to the ground body). The library joint exists while the behaviour is
// enabled and active and the two bodies differ; every creation reads the
// current settings and scales.
class Joint2D : public Behaviour
{
public:
    TEVLO_CLASS(Joint2D, Behaviour)
    Joint2D(MemoryLabel label, ObjectCreationMode mode);
    ~Joint2D() override;

    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    void Deactivate(int deactivateMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();

    virtual void Create() = 0;
    // `forget` drops what a re-creation would keep (the hinge's and the
    // slider's reference angle).
    virtual void DestroyJoint(bool forget);
    void ReCreate(bool forget);
    // Springs follow the bodies' effective mass: called before every step.
    virtual void UpdateSpring() {}

    b2Joint* GetJoint() const { return m_Joint; }
    // The world went away with the joint.
    void ForgetJoint() { m_Joint = nullptr; }
    b2Body* GetBody();
    b2Body* GetConnectedBody();

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected = false;

protected:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    // Common fields, the self-connection check and the creation.
    void FinalizeCreateJoint(b2JointDef& definition);
    // The preconditions every kind shares (active objects, connected object).
    bool CanCreate() const;

    b2Joint* m_Joint = nullptr;
};

class AnchoredJoint2D : public Joint2D
{
public:
    TEVLO_CLASS(AnchoredJoint2D, Joint2D)
    AnchoredJoint2D(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();

    virtual void SetAnchor(const b2Vec2& anchor);
    virtual void SetConnectedAnchor(const b2Vec2& anchor);

    b2Vec2 m_Anchor{0.0f, 0.0f};
    b2Vec2 m_ConnectedAnchor{0.0f, 0.0f};

protected:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    b2Vec2 ScaledAnchor() const;
    b2Vec2 ScaledConnectedAnchor() const;
};

class DistanceJoint2D : public AnchoredJoint2D
{
public:
    TEVLO_CLASS(DistanceJoint2D, AnchoredJoint2D)
    DistanceJoint2D(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();
    void Create() override;

    float m_Distance = 1.0f;
    bool m_MaxDistanceOnly = false;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

class HingeJoint2D : public AnchoredJoint2D
{
public:
    TEVLO_CLASS(HingeJoint2D, AnchoredJoint2D)
    HingeJoint2D(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();
    void Create() override;
    void DestroyJoint(bool forget) override;

    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointAngleLimit2D m_AngleLimits;

    bool HasSavedReferenceAngle() const { return m_HasReferenceAngle; }
    float GetSavedReferenceAngle() const { return m_ReferenceAngle; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    bool m_HasReferenceAngle = false;
    float m_ReferenceAngle = 0.0f;
};

class SliderJoint2D : public AnchoredJoint2D
{
public:
    TEVLO_CLASS(SliderJoint2D, AnchoredJoint2D)
    SliderJoint2D(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();
    void Create() override;
    void DestroyJoint(bool forget) override;

    float m_Angle = 0.0f;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointTranslationLimits2D m_TranslationLimits;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    bool m_HasReferenceAngle = false;
    float m_ReferenceAngle = 0.0f;
};

class SpringJoint2D : public AnchoredJoint2D
{
public:
    TEVLO_CLASS(SpringJoint2D, AnchoredJoint2D)
    SpringJoint2D(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();
    void Create() override;
    void UpdateSpring() override;

    float m_Distance = 1.0f;
    float m_DampingRatio = 0.0f;
    float m_Frequency = 1.0f;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

class WheelJoint2D : public AnchoredJoint2D
{
public:
    TEVLO_CLASS(WheelJoint2D, AnchoredJoint2D)
    WheelJoint2D(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();
    void Create() override;
    void UpdateSpring() override;

    JointSuspension2D m_Suspension;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

// The joint behind a library joint (its user data), or null.
Joint2D* GetJoint2DOfJoint(const b2Joint* joint);
// Spring and damping of a spring of `frequency` hertz and `dampingRatio`
// acting on `mass`: stiffness m·ω², damping 2·m·ζ·ω.
void SpringFromFrequency(float mass, float frequency, float dampingRatio, float& stiffness, float& damping);
