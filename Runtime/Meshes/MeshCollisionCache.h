#pragma once
#include <cstdint>
#include <vector>

class Mesh;

// Hands out small reusable integers, never 0: a freed index comes back before
// new ones, the last freed first.
class IndexFreeList
{
public:
    IndexFreeList();
    int Allocate();
    // Refuses (false) an index that was never handed out or is already free:
    // either would hand the same index to two owners later.
    bool Release(int index);
    bool IsAllocated(int index) const;

private:
    std::vector<int32_t> m_Next;
    std::vector<uint8_t> m_Allocated;
    int32_t m_Head = 1;
};

// The global list meshes take their internal IDs from.
IndexFreeList& GetMeshIDFreeList();

// What the physics module gives the collision cache: cooking a mesh into a
// handle or a stream and releasing them. None is installed until a physics
// module registers one, and without it nothing is cooked.
class IMeshCollisionCooker
{
public:
    virtual ~IMeshCollisionCooker() = default;
    // kind 0: triangle mesh, 1: convex mesh.
    virtual void* CreateMeshFromMesh(Mesh& mesh, int kind) = 0;
    virtual void* CookMeshToStream(Mesh& mesh, int kind) = 0;
    virtual void* CreateMeshFromStream(void* stream, int kind) = 0;
    virtual void ReleaseStream(void* stream) = 0;
    virtual void ReleaseMesh(void* handle, int kind) = 0;
};
IMeshCollisionCooker* GetMeshCollisionCooker();
void SetMeshCollisionCooker(IMeshCollisionCooker* cooker);

// The cooked triangle and convex meshes of one mesh, shared by the colliders
// that use it unscaled.
class MeshCollisionCache
{
public:
    ~MeshCollisionCache() { Cleanup(); }
    void* GetSharedTriangleMesh(Mesh& mesh);
    void* GetSharedConvexMesh(Mesh& mesh);
    void VertexDataHasChanged();
    void PrecookOnLoadingThread(Mesh& mesh, int usageFlags);
    void AwakeFromLoad(int awakeMode);
    void Cleanup();
    bool IsStale() const { return m_Stale; }
    bool HasConvexMesh() const { return m_Convex != nullptr && !m_ConvexIsStream; }
    bool HasTriangleMesh() const { return m_Triangle != nullptr && !m_TriangleIsStream; }

private:
    void* m_Convex = nullptr;
    void* m_Triangle = nullptr;
    bool m_ConvexIsStream = false;
    bool m_TriangleIsStream = false;
    bool m_Stale = false;
};
