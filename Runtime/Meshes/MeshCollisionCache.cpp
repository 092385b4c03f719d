/*
 * Keeps a free list of reusable integer indices and the lazily cooked collision data of a mesh.
 * Cooking goes through one process-wide cooker pointer, null until it is set. Each of the two
 * kinds, triangle and convex, has a pointer and a flag telling whether that pointer is a cooked
 * stream or a finished handle. Precooking may leave a stream, which the awake step turns into a
 * handle; otherwise the first request cooks the mesh directly.
 */
#include "Runtime/Meshes/MeshCollisionCache.h"

#include "Runtime/Core/LogAssert.h"

// Slot 0 is a placeholder that keeps index 0 out of circulation; the head starts at 1.
IndexFreeList::IndexFreeList() : m_Next{2}, m_Allocated{0} {}

int IndexFreeList::Allocate()
{
    // A head equal to the size means no freed index is left. From the initial state, the first
    // call appends 2, returns 1 and moves the head to 2.
    if (size_t(m_Head) == m_Next.size())
    {
        m_Next.push_back(m_Head + 1);
        m_Allocated.push_back(0);
    }
    const int index = m_Head;
    m_Head = m_Next[size_t(index)];
    m_Allocated[size_t(index)] = 1;
    return index;
}

bool IndexFreeList::IsAllocated(int index) const
{
    return index > 0 && size_t(index) < m_Next.size() && m_Allocated[size_t(index)] != 0;
}

bool IndexFreeList::Release(int index)
{
    // This check also guards the vector accesses below against zero, negative and too large
    // indices.
    if (!IsAllocated(index))
    {
        ErrorString("Releasing an index that is not allocated");
        return false;
    }
    // The old head must be linked before it is overwritten, or the rest of the chain is lost.
    m_Next[size_t(index)] = m_Head;
    m_Allocated[size_t(index)] = 0;
    m_Head = index;
    return true;
}

IndexFreeList& GetMeshIDFreeList()
{
    static IndexFreeList s_List;
    return s_List;
}

namespace
{
IMeshCollisionCooker* s_Cooker = nullptr;
}

IMeshCollisionCooker* GetMeshCollisionCooker() { return s_Cooker; }
void SetMeshCollisionCooker(IMeshCollisionCooker* cooker) { s_Cooker = cooker; }

void* MeshCollisionCache::GetSharedTriangleMesh(Mesh& mesh)
{
    if (m_Triangle == nullptr && s_Cooker != nullptr)
        m_Triangle = s_Cooker->CreateMeshFromMesh(mesh, 0);
    // A stream is not a usable handle, so callers get null until AwakeFromLoad has converted it.
    return m_TriangleIsStream ? nullptr : m_Triangle;
}

void* MeshCollisionCache::GetSharedConvexMesh(Mesh& mesh)
{
    if (m_Convex == nullptr && s_Cooker != nullptr)
        m_Convex = s_Cooker->CreateMeshFromMesh(mesh, 1);
    return m_ConvexIsStream ? nullptr : m_Convex;
}

void MeshCollisionCache::VertexDataHasChanged()
{
    if (m_Convex != nullptr || m_Triangle != nullptr)
        m_Stale = true;
}

void MeshCollisionCache::PrecookOnLoadingThread(Mesh& mesh, int usageFlags)
{
    if (s_Cooker == nullptr)
        return;
    if ((usageFlags & 4) != 0 && m_Triangle == nullptr)
    {
        m_Triangle = s_Cooker->CookMeshToStream(mesh, 0);
        // A failed cook leaves null and a clear flag, so a later request can still cook directly.
        m_TriangleIsStream = m_Triangle != nullptr;
    }
    if ((usageFlags & 2) != 0 && m_Convex == nullptr)
    {
        m_Convex = s_Cooker->CookMeshToStream(mesh, 1);
        m_ConvexIsStream = m_Convex != nullptr;
    }
}

void MeshCollisionCache::AwakeFromLoad(int awakeMode)
{
    if ((m_Convex != nullptr || m_Triangle != nullptr) && (awakeMode & 1) == 0)
        m_Stale = true;
    if ((awakeMode & 2) == 0 || s_Cooker == nullptr)
        return;
    if (m_TriangleIsStream)
    {
        // The stream pointer is held aside because the member is overwritten, and it is released
        // only after the handle has been built from it.
        void* stream = m_Triangle;
        m_Triangle = s_Cooker->CreateMeshFromStream(stream, 0);
        s_Cooker->ReleaseStream(stream);
        m_TriangleIsStream = false;
    }
    if (m_ConvexIsStream)
    {
        void* stream = m_Convex;
        m_Convex = s_Cooker->CreateMeshFromStream(stream, 1);
        s_Cooker->ReleaseStream(stream);
        m_ConvexIsStream = false;
    }
}

void MeshCollisionCache::Cleanup()
{
    if (s_Cooker != nullptr)
    {
        // The flag picks the release call, since streams and handles are released differently.
        if (m_Triangle != nullptr)
            m_TriangleIsStream ? s_Cooker->ReleaseStream(m_Triangle) : s_Cooker->ReleaseMesh(m_Triangle, 0);
        if (m_Convex != nullptr)
            m_ConvexIsStream ? s_Cooker->ReleaseStream(m_Convex) : s_Cooker->ReleaseMesh(m_Convex, 1);
    }
    m_Triangle = nullptr;
    m_Convex = nullptr;
    m_TriangleIsStream = false;
    m_ConvexIsStream = false;
}
