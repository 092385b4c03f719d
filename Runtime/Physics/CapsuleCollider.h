#pragma once
#include "Runtime/Physics/Collider.h"

// A capsule along the local X, Y or Z axis.
class CapsuleCollider : public Collider
{
public:
    TEVLO_CLASS(CapsuleCollider, Collider)
    CapsuleCollider(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    // Added to an object: around its local bounds, standing along y (the
    // direction stays what it was).
    void ResetFromContext() override;
    TEVLO_DECLARE_TRANSFERS();

    ColliderBounds GetBounds() override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose) override;
    void TransformChanged(int changeMask) override;
    void SetStaticPose() override;

    // World radius and cylinder height.
    void GetGlobalExtents(float& radius, float& height) const;
    static Quaternionf GetDirectionRotation(int direction);
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetDirection(int direction);
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    int GetDirection() const { return m_Direction; }
    const Vector3f& GetCenter() const { return m_Center; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int m_Direction = 1;
    Vector3f m_Center;
};

// A thin swept capsule hanging down from a local point: simple wheels.
class RaycastCollider : public Collider
{
public:
    TEVLO_CLASS(RaycastCollider, Collider)
    RaycastCollider(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    // Added to an object: from the centre of its local bounds down by their
    // half height.
    void ResetFromContext() override;
    TEVLO_DECLARE_TRANSFERS();

    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose) override;
    void TransformChanged(int changeMask) override;
    void SetStaticPose() override;

    float GetGlobalLength() const;
    void SetLength(float length);
    void SetCenter(const Vector3f& center);
    float GetLength() const { return m_Length; }
    const Vector3f& GetCenter() const { return m_Center; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    Vector3f m_Center;
    float m_Length = 1.0f;
};
