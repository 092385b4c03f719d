#pragma once
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"

class Rigidbody;
using RigidbodyNode = ListNode<Rigidbody>;

// The previous pose of an interpolated body, kept by the manager's list.
struct RigidbodyInterpolation
{
    Vector3f position;
    Quaternionf rotation;
    bool reset = false;
};

// Force modes as scripts pass them.
enum ForceMode : int
{
    kForceModeForce = 0,
    kForceModeImpulse = 1,
    kForceModeVelocityChange = 2,
    kForceModeAcceleration = 5,
};

// A simulated body: one dynamic kit actor that the colliders of its game
// object and children attach their shapes to.
class Rigidbody : public Component
{
public:
    TEVLO_CLASS(Rigidbody, Component)
    Rigidbody(MemoryLabel label, ObjectCreationMode mode);
    ~Rigidbody() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(int newMask) override;
    void Deactivate(int deactivateMode) override;
    TEVLO_DECLARE_TRANSFERS();

    void CreateActor(bool inMainScene);
    void ReleaseActor(bool recreateColliders);
    KitActor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_InMainScene; }

    float GetDrag() const;
    float GetAngularDrag() const;
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    bool GetIsKinematic() const;
    void SetIsKinematic(bool kinematic);
    void SetFreezeRotation(bool freeze);
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetUseGravity(bool useGravity);
    bool GetUseGravity() const { return m_UseGravity; }
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetInterpolation(int mode);
    int GetInterpolation() const { return m_Interpolate; }

    // False (nothing happens) for a mode the kit does not know.
    bool AddForce(const Vector3f& force, int mode);
    bool AddRelativeForce(const Vector3f& force, int mode);
    bool AddTorque(const Vector3f& torque, int mode);
    bool AddRelativeTorque(const Vector3f& torque, int mode);
    Vector3f GetCenterOfMass() const;

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    void SetVelocity(const Vector3f& v);
    void SetAngularVelocity(const Vector3f& v);
    void SetPosition(const Vector3f& p);
    void SetRotation(const Quaternionf& q);
    void MovePosition(const Vector3f& p);
    void MoveRotation(const Quaternionf& q);
    bool IsSleeping() const;
    void UpdateMassDistribution();
    void SyncPoseFromTransform();
    void TransformChanged(int changeMask);
    // Root motion: delta position, target rotation, gravity weight.
    void AnimatorMove(const Vector3f& delta, const Quaternionf& rotation, float gravityWeight, float frameDeltaTime);
    void UpdateSortingDepth();

    bool IsTransformDriven() const { return m_TransformDrivesKinematic; }
    RigidbodyInterpolation* GetInterpolationState() { return m_InterpolationLinked ? &m_Interpolation : nullptr; }

    RigidbodyNode m_OrderingNode;
    RigidbodyNode m_InterpolationNode;

    static void InitializeClass();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void UpdateInterpolationNode();
    void ApplyReportGroup(int mask);

    KitActor* m_Actor = nullptr;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InMainScene = false;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int m_Constraints = 0;
    int m_CollisionDetection = 0;
    int m_AppliedCollisionDetection = 0;
    uint8_t m_Interpolate = 0;
    bool m_TransformDrivesKinematic = false;
    bool m_InterpolationLinked = false;
    RigidbodyInterpolation m_Interpolation;
};

// Fixed forces and torques on the game object's rigid body at every fixed step.
class ConstantForce : public Behaviour
{
public:
    TEVLO_CLASS(ConstantForce, Behaviour)
    ConstantForce(MemoryLabel label, ObjectCreationMode mode);
    ~ConstantForce() override;
    void Reset() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();

    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    BehaviourListNode m_FixedNode;
};
