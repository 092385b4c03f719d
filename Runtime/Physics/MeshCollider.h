#pragma once
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Physics/Collider.h"

class Mesh;

// A collision shape made from a mesh: its triangles, or their convex hull.
// Unscaled colliders share the mesh's cooked copy; a scaled one cooks its
// own with the scale baked in.
class MeshCollider : public Collider
{
public:
    TEVLO_CLASS(MeshCollider, Collider)
    MeshCollider(MemoryLabel label, ObjectCreationMode mode);
    ~MeshCollider() override;
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void Recreate() override;
    bool GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose) override;
    void TransformChanged(int changeMask) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    bool GetConvex() const { return m_Convex != 0; }
    void SetConvex(bool convex);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions != 0; }
    // Stores the flag; the shape takes it when it is next built.
    void SetSmoothSphereCollisions(bool smooth) { m_SmoothSphereCollisions = smooth ? 1 : 0; }
    // Whether the shape's cooked mesh is the mesh's shared one.
    bool UsesSharedKitMesh() const { return m_Shape != nullptr && m_SharedKitMesh; }

    static void InitializeClass();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    // A shape over the kit mesh; a private kit mesh goes when no shape
    // could be made of it.
    void CreateShapeFromMesh(void* kitMesh, bool convex, Rigidbody* ignore);
    void ReleasePrivateKitMesh(void* kitMesh, bool convex);

    uint8_t m_SmoothSphereCollisions = 0;
    uint8_t m_Convex = 0;
    bool m_SharedKitMesh = false;
    PPtr<Mesh> m_Mesh;
    int m_CurrentMesh = 0;
    ListNode<Object> m_MeshNode;
};
