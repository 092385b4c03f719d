#pragma once
#include "Runtime/Objects/Component.h"
#include "Runtime/Physics2D/Body2D.h"

class GameObject;
class Transform;
struct RootMotionRecord;

// The component that gives its game object one body in the 2D world. The
// body's rules live in Body2D; this class ties them to the object model:
// the transform in both directions, the colliders that put fixtures on the
// body and the joints that hold it.
class Rigidbody2D : public Component
{
public:
    TEVLO_CLASS(Rigidbody2D, Component)
    Rigidbody2D(MemoryLabel label, ObjectCreationMode mode);
    ~Rigidbody2D() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int deactivateMode) override;
    TEVLO_DECLARE_TRANSFERS();
    static void InitializeClass();

    Body2D& GetBody2D() { return m_Body2D; }
    const Body2D& GetBody2D() const { return m_Body2D; }
    b2Body* GetBody() const { return m_Body2D.GetBody(); }
    // Creates the body when there is none (joints ask for one on demand).
    b2Body* GetOrCreateBody();
    void CreateBody();
    // Operation: the deactivation mode; 2 and 3 are on the way to destruction.
    void ReleaseBody(int operation);
    void RecreateColliders();
    // Joints attached to the body are collected first, then each destroys
    // and re-creates its own joint.
    void RecreateJoints();
    void ApplyMass() { m_Body2D.ApplyMass(); }

    b2Vec2 GetVelocity() const { return m_Body2D.GetVelocity(); }
    void SetVelocity(const b2Vec2& v) { m_Body2D.SetVelocity(v); }
    void AddForce(const b2Vec2& force, int mode) { m_Body2D.AddForce(force, mode); }

    // The transform's world pose into the body's record, and back.
    void ReadTransformPose();
    void ApplyPoseToTransform(const Pose2D& pose);
    void OnTransformChanged(int flags);
    // The animator's root motion: a kinematic body moves by it, a dynamic
    // one takes it as velocity with the gravity weight's share of gravity.
    // Marks the record handled; nothing when it already is or without a body.
    void OnAnimatorMove(RootMotionRecord& record);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void SyncOwnerState();

    Body2D m_Body2D;
};

// The game object's Rigidbody2D when it is not `excluded` and its object is
// active, else the same of the nearest ancestor; null without one.
Rigidbody2D* FindRigidbody2D(GameObject& gameObject, const Rigidbody2D* excluded);
// The Rigidbody2D whose body this is, or null (the ground body has none).
Rigidbody2D* GetRigidbody2DOfBody(const b2Body* body);
