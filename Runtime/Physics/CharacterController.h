#pragma once
#include "Runtime/Physics/Collider.h"

struct ControllerHitRecord
{
    Collider* collider = nullptr;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength = 0.0f;
};

// A capsule that scripts move explicitly, sliding along walls and climbing
// steps; not simulated as a body.
class CharacterController : public Collider
{
public:
    TEVLO_CLASS(CharacterController, Collider)
    // Hit handlers that move the controller again nest at most this deep.
    static constexpr int kMaxMoveNesting = 8;

    CharacterController(MemoryLabel label, ObjectCreationMode mode);
    ~CharacterController() override;
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    // Added to an object: wide and tall enough to hold its local bounds
    // seen from its origin.
    void ResetFromContext() override;
    TEVLO_DECLARE_TRANSFERS();

    void SetIsTrigger(bool trigger) override;
    ColliderBounds GetBounds() override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int changeMask) override;

    uint32_t Move(const Vector3f& motion);
    bool IsGrounded() const { return (m_LastFlags & kKitCollisionDown) != 0; }
    const Vector3f& GetVelocity() const { return m_LastVelocity; }
    const Vector3f& GetCenter() const { return m_Center; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    float GetStepOffset() const { return m_StepOffset; }
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    void SetVerticalSpeed(float speed) { m_VerticalSpeed = speed; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    void GetGlobalExtents(float& radius, float& height) const;
    Vector3f GetWorldCenter() const;
    KitController* GetKitController() const { return m_Controller; }
    // Root motion: false when not handled.
    bool HandleAnimatorMove(const Vector3f& delta, const Quaternionf& rotation, float gravityWeight, float deltaTime);

    static void InitializeClass();

    // The last move's hits are delivered through this; the default sends
    // "OnControllerColliderHit" when a script would receive it.
    using HitDispatch = void (*)(CharacterController& controller, const ControllerHitRecord& hit);
    static void SetHitDispatch(HitDispatch dispatch);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    KitController* m_Controller = nullptr;
    float m_MinMoveDistance = 0.0f;
    float m_SkinWidth = 0.08f;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_Height = 2.0f;
    float m_Radius = 0.3f;
    Vector3f m_Center;
    bool m_CollisionSwitch = true;
    float m_VerticalSpeed = 0.0f;
    Vector3f m_LastVelocity;
    uint32_t m_LastFlags = 0;
    bool m_MovingSelf = false;
};

class WheelCollider;
