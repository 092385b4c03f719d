/*
 * Declares two colliders, a box and a sphere, that keep their shape as plain local values and plug
 * into Collider through a similar set of overrides for loading, creating the physics shape and
 * following the transform. The inline getters hand out the stored values as they are, while the
 * setters and overrides are defined out of line. The two classes share no state of their own.
 */
#pragma once
#include "Runtime/Physics/Collider.h"

class BoxCollider : public Collider
{
public:
    TEVLO_CLASS(BoxCollider, Collider)
    BoxCollider(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    // Added to an object: the box around the object's local bounds.
    void ResetFromContext() override;
    TEVLO_DECLARE_TRANSFERS();

    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose) override;
    void TransformChanged(int changeMask) override;
    void SetStaticPose() override;

    Vector3f GetGlobalExtents() const;
    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& center);
    // Returns a reference to the member, not a copy: a caller that needs the old size after a
    // later change must copy it first.
    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    Vector3f m_Center;
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
};

class SphereCollider : public Collider
{
public:
    TEVLO_CLASS(SphereCollider, Collider)
    SphereCollider(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    // Added to an object: centred on its local bounds, as wide as their
    // largest extent.
    void ResetFromContext() override;
    TEVLO_DECLARE_TRANSFERS();

    // Of the two classes here only the sphere overrides this; a box answers through Collider.
    ColliderBounds GetBounds() override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose) override;
    void TransformChanged(int changeMask) override;
    void SetStaticPose() override;

    float GetScaledRadius() const;
    void SetRadius(float radius);
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    const Vector3f& GetCenter() const { return m_Center; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    float m_Radius = 0.5f;
    Vector3f m_Center;
};
