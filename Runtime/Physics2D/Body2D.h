#pragma once
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Physics2D/Physics2DManager.h"

#include <cstdint>

class Rigidbody2D;

struct Pose2D
{
    Vector3f position;
    Quaternionf rotation;
};

enum ForceMode2D : int
{
    kForceMode2DForce = 0,
    kForceMode2DImpulse = 1,
};

// The world's rule for the mass data of dynamic bodies (the engine's mass
// rule, with the Body2D in the body's user data giving the mass).
b2MassRule& GetMassRule2D();

// Z angle of a rotation: the part of it about the world Z axis.
float ZAngleOfRotation(const Quaternionf& q);
// The rotation with its Z part replaced by `angle`; tilt about X and Y stays.
Quaternionf ReplaceZAngle(const Quaternionf& q, float angle);

// One body of the 2D world: the state and rules of a Rigidbody2D apart from
// the object model. The owner's transform is reached through
// `m_TransformPose` and `m_Depth` (world pose and number of ancestors); with
// a component (`m_Component`) the manager refreshes the pose from its
// transform and writes results back into it.
class Body2D
{
public:
    Body2D();
    ~Body2D();
    Body2D(const Body2D&) = delete;
    Body2D& operator=(const Body2D&) = delete;

    void Reset();
    // Clamps the serialized values; non-finite values go to their defaults,
    // so nothing non-finite reaches the library's mass or damping.
    void CheckConsistency();

    void CreateBody();
    void ReleaseBody();
    // The world went away with the body: only the pointer is dropped.
    void ForgetBody();
    b2Body* GetBody() const { return m_Body; }

    // Re-applies every field to the body, as after loading.
    void ApplyFields();
    void SetMass(float mass);
    void ApplyMass();
    void SetGravityScale(float scale);
    void SetIsKinematic(bool kinematic);
    void SetSleepingMode(int mode);
    void SetFixedAngle(bool fixed);

    b2Vec2 GetVelocity() const;
    void SetVelocity(const b2Vec2& velocity);
    void AddForce(const b2Vec2& force, int mode);
    float GetAngularVelocityDegrees() const;
    bool IsSleeping() const;
    bool IsBodyActive() const;

    void RecordPreviousPose();
    void MoveRotation(float angle, float fixedDeltaTime);
    void EndMoveRotation();
    void ResetInvalidPose();
    void RecreateJoints();

    // The owner's transform moved (flags: 1 position, 2 rotation, 8 scale,
    // 32 parent).
    void OnTransformChanged(int flags);

    // Serialized fields.
    float m_Mass = 1.0f;
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1.0f;
    bool m_FixedAngle = false;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    uint8_t m_SleepingMode = 1;
    uint8_t m_CollisionDetection = 0;

    // The owner's transform.
    Rigidbody2D* m_Component = nullptr;
    Pose2D m_TransformPose;
    int m_Depth = 0;
    bool m_Active = true;

    // Run-time state read and written by the manager.
    Body2DNode m_WriteBackNode;
    Body2DNode m_InterpolationNode;
    Pose2D m_PreviousPose;
    Pose2D m_CurrentPose;
    Pose2D m_SyncedPose;
    bool m_PreviousPoseValid = false;
    bool m_Writing = false;

private:
    b2Body* m_Body = nullptr;
    bool m_RotationMovePending = false;
    float m_SavedAngularVelocity = 0.0f;
};
