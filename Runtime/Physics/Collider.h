#pragma once
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Core/AABB.h"
#include "Runtime/Objects/PPtr.h"

class PhysicMaterial;
class Rigidbody;
class Transform;

// Axis-aligned box as centre and extent.
struct ColliderBounds
{
    Vector3f center;
    Vector3f extent;
};

// Base of every 3D collider: where its kit shape lives (on the actor of the
// rigid body it belongs to, or on a static actor of its own), which
// material, group and trigger flags the shape carries, and how transform,
// layer, activation and enable changes reach the kit.
class Collider : public Component
{
public:
    TEVLO_CLASS(Collider, Component)
    Collider(MemoryLabel label, ObjectCreationMode mode);
    ~Collider() override;

    void AwakeFromLoad(int awakeMode) override;
    void SupportedMessagesDidChange(int newMask) override;
    void Deactivate(int deactivateMode) override;
    TEVLO_DECLARE_TRANSFERS();

    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual ColliderBounds GetBounds();
    // Creates the kit shape (ignoring one rigid body when finding the owner).
    virtual void Create(Rigidbody* ignore) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void Recreate();
    virtual bool GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose);
    virtual void TransformChanged(int changeMask);
    virtual void SetStaticPose();

    Rigidbody* GetRigidbody() const;
    Rigidbody* FindAttachedRigidbody(Rigidbody* ignore) const;
    int GetMaterialIndex() const;
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    bool GetIsTrigger() const { return m_IsTrigger != 0; }
    bool GetEnabled() const { return m_Enabled != 0; }
    KitShape* GetShape() const { return m_Shape; }
    void SetShapeInternal(KitShape* shape) { m_Shape = shape; }
    void LayerChanged();
    void RecreateIfActive();
    void UpdateRigidbodyMass();
    // Creates the shape when missing (awake path).
    void GetOrCreateShape();

    static void InitializeClass();

protected:
    // The common creation step of every kind.
    void CreateShape(KitShapeDesc& desc, bool applyMaterial, Rigidbody* ignore);
    bool GetRelativeToParentPoseWithCenter(const Vector3f& center, const Quaternionf& extra, Transform& self, Transform& body, KitPose& pose);
    void SetStaticPoseWithCenter(const Vector3f& center, const Quaternionf& extra);
    // The base part of a transform change (re-creation when the owner changed).
    bool BaseTransformChanged(int changeMask);
    // Shape on a body: local pose (and mass); static: global pose.
    void ApplyPoseChange(int changeMask, bool updateMass);
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    PPtr<PhysicMaterial> m_Material;
    KitShape* m_Shape = nullptr;
    uint8_t m_IsTrigger = 0;
    uint8_t m_Enabled = 1;
};

// Lossy world scale of a component's transform.
Vector3f GetColliderScale(const Component& component);
// The bounds of the component's game object in its own space (its renderer's,
// else its mesh filter's mesh's); false without a game object or either.
bool GetLocalBoundsOfObject(const Component& component, AABB& bounds);
