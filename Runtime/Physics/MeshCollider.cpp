/*
 * Keeps a collider's shape in step with its mesh, its flags and its scale. Create is the central
 * path: it drops the old shape, takes the mesh's shared cooked copy or cooks a private one, and
 * hands it to CreateShapeFromMesh. m_SharedKitMesh records which of the two is in use, and so
 * whether Cleanup has to release the cooked mesh. Recreate is the cheaper path that makes a new
 * shape over the same cooked mesh.
 */
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GarbageCollectSharedAssets.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
void OnMeshDeleteHandler(Object* receiver, int, MessageData&) { static_cast<MeshCollider*>(receiver)->Cleanup(); }

bool IsActiveAndEnabled(const Collider& c)
{
    GameObject* go = c.GetGameObjectPtr();
    return go != nullptr && go->IsActive() && c.GetEnabled();
}
} // namespace

namespace
{
// Reports the objects this collider refers to by instance ID. A new reference field needs a mark
// here as well, or the collector is not told of it.
void MarkMeshColliderReferences(Object& object, UnloadMarkFunction mark, void* collector)
{
    MeshCollider& collider = static_cast<MeshCollider&>(object);
    mark(collector, collider.GetGameObjectInstanceID());
    mark(collector, collider.GetMaterial().GetInstanceID());
    mark(collector, collider.GetSharedMesh().GetInstanceID());
}
}

void MeshCollider::InitializeClass()
{
    RegisterUnloadReferences(kClassID, &MarkMeshColliderReferences);
    if (MessageDispatcher* d = GetMessageDispatcherPtr())
        d->RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, &OnMeshDeleteHandler, 0);
}

MeshCollider::MeshCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode), m_MeshNode(this) {}

MeshCollider::~MeshCollider()
{
    // A shape still here releases its private mesh with it.
    MeshCollider::Cleanup();
    m_MeshNode.RemoveFromList();
}

template<class TransferFunction>
void MeshCollider::TransferFields(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    // The two flags take one byte each, so the stream is padded before the mesh reference.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    if (transfer.IsReading())
    {
        // A file may hold any byte value; after this the flags are exactly 0 or 1.
        m_SmoothSphereCollisions = m_SmoothSphereCollisions != 0 ? 1 : 0;
        m_Convex = m_Convex != 0 ? 1 : 0;
    }
}

TEVLO_IMPLEMENT_TRANSFERS(MeshCollider);

void MeshCollider::AwakeFromLoad(int awakeMode)
{
    // SetSharedMesh below reacts only to a different mesh ID, so a load that changed just the
    // flags has to be noticed here by comparing them with the live shape.
    if (m_Shape != nullptr)
    {
        const bool convexShape = m_Shape->GetKind() == kKitShapeConvex;
        const bool smoothShape = (m_Shape->GetMeshFlags() & kKitMeshSmoothSphereCollisions) != 0;
        if (convexShape != GetConvex() || smoothShape != GetSmoothSphereCollisions())
            Create(nullptr);
    }
    // Not a no-op although it passes the member to itself: the comparison is with m_CurrentMesh,
    // the mesh of the last Create, which loading does not change.
    SetSharedMesh(m_Mesh);
    Collider::AwakeFromLoad(awakeMode);
}

void MeshCollider::Reset()
{
    Collider::Reset();
    GameObject* go = GetGameObjectPtr();
    MeshFilter* filter = go != nullptr ? static_cast<MeshFilter*>(go->QueryComponent(MeshFilter::kClassID)) : nullptr;
    if (filter != nullptr && m_Mesh.GetInstanceID() == 0)
    {
        const PPtr<Mesh> mesh = filter->GetSharedMesh();
        if (mesh.GetInstanceID() != m_Mesh.GetInstanceID())
        {
            m_Mesh = mesh;
            if (go->IsActive())
                Create(nullptr);
        }
    }
    m_SmoothSphereCollisions = 0;
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    if (mesh.GetInstanceID() == m_CurrentMesh)
        return;
    m_Mesh = mesh;
    // Only an enabled collider has a shape.
    if (IsActiveAndEnabled(*this))
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex ? 1 : 0;
    // Without a shape the new flag is just stored and the next Create reads it.
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::Create(Rigidbody* ignore)
{
    // Has to come first: Cleanup relies on m_SharedKitMesh still describing the old shape, and the
    // code below overwrites it.
    Cleanup();
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
    {
        m_CurrentMesh = 0;
        return;
    }
    m_CurrentMesh = mesh->GetInstanceID();
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    Matrix4x4f scale;
    const int scaleFlags = transform->GetWorldScaleMatrix(scale);
    MeshCollisionCache& cache = mesh->GetCollisionCache();
    void* kitMesh = nullptr;
    // The shared copy is cooked without scale, so it fits only when the world scale matrix reports
    // no flags. A stale cache also leads to a private mesh.
    if (scaleFlags != 0 || cache.IsStale())
    {
        m_SharedKitMesh = false;
        kitMesh = CreateNxMesh(*mesh, GetConvex(), scale, scaleFlags);
    }
    else
    {
        m_SharedKitMesh = true;
        kitMesh = GetConvex() ? cache.GetSharedConvexMesh(*mesh) : cache.GetSharedTriangleMesh(*mesh);
    }
    if (kitMesh == nullptr)
        return;
    // Puts the collider on the mesh's user list, through which the deletion message reaches
    // OnMeshDeleteHandler. Cleanup takes it off again.
    mesh->AddObjectUser(m_MeshNode);
    CreateShapeFromMesh(kitMesh, GetConvex(), ignore);
}

void MeshCollider::CreateShapeFromMesh(void* kitMesh, bool convex, Rigidbody* ignore)
{
    KitShapeDesc desc;
    if (convex)
    {
        desc.kind = kKitShapeConvex;
        desc.convexMesh = static_cast<KitConvexMesh*>(kitMesh);
    }
    else
    {
        desc.kind = kKitShapeMesh;
        desc.triangleMesh = static_cast<KitTriangleMesh*>(kitMesh);
    }
    if (GetSmoothSphereCollisions())
        desc.meshFlags |= kKitMeshSmoothSphereCollisions;
    CreateShape(desc, true, ignore);
    // No shape means Cleanup would later find nothing to release, so a private mesh is let go
    // here. A shared one stays with the mesh's cache.
    if (m_Shape == nullptr && !m_SharedKitMesh)
        ReleasePrivateKitMesh(kitMesh, convex);
}

void MeshCollider::ReleasePrivateKitMesh(void* kitMesh, bool convex)
{
    if (convex)
        KitConvexMesh::Release(static_cast<KitConvexMesh*>(kitMesh));
    else
        KitTriangleMesh::Release(static_cast<KitTriangleMesh*>(kitMesh));
}

void MeshCollider::Cleanup()
{
    // Done before the early return, because a failed CreateShape leaves the collider on the mesh's
    // user list without a shape.
    m_MeshNode.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    // The kind comes from the shape and not from m_Convex: SetConvex changes the flag before
    // Create gets here, and trusting it would release the mesh as the wrong type. Both values are
    // read before the base clean-up removes the shape.
    const bool convex = m_Shape->GetKind() == kKitShapeConvex;
    void* kitMesh = convex ? static_cast<void*>(m_Shape->GetConvexMesh()) : static_cast<void*>(m_Shape->GetTriangleMesh());
    Collider::Cleanup();
    if (!m_SharedKitMesh)
        ReleasePrivateKitMesh(kitMesh, convex);
}

void MeshCollider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    const bool convex = m_Shape->GetKind() == kKitShapeConvex;
    void* kitMesh = convex ? static_cast<void*>(m_Shape->GetConvexMesh()) : static_cast<void*>(m_Shape->GetTriangleMesh());
    // The shape goes, the cooked mesh stays for the new one (the collider
    // holds its private mesh, the mesh's cache its shared one).
    Collider::Cleanup();
    // m_SharedKitMesh and the place on the user list still hold, since only the base clean-up ran
    // and the cooked mesh is the same.
    CreateShapeFromMesh(kitMesh, convex, nullptr);
}

void MeshCollider::ScaleChanged() { Create(nullptr); }

bool MeshCollider::GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose)
{
    // Collider and body sit on one transform, so there is no offset between them.
    if (&self == &body)
    {
        pose = KitPose();
        return true;
    }
    return Collider::GetRelativeToParentPose(self, body, pose);
}

void MeshCollider::TransformChanged(int changeMask)
{
    if (!BaseTransformChanged(changeMask))
    {
        if (IsActiveAndEnabled(*this))
            Create(nullptr);
        return;
    }
    ApplyPoseChange(changeMask, true);
    // A new scale is cooked in.
    if ((changeMask & kScaleChanged) != 0)
        Create(nullptr);
}
