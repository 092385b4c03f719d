/*
 * Cooking runs in stages that share one path: the mesh's sub-meshes are flattened into welded
 * positions and one 16-bit triangle list, the kit cooks that data into a stream, and a kit mesh is
 * created from the rewound stream. CreateNxMesh runs all stages with a temporary stream, while
 * CookMeshToNewStream stops at the stream so that creation can follow later. The cooker object at
 * the end offers both routes to meshes through the collision cache interface, with meshes and
 * streams passed as untyped pointers.
 */
#include "Runtime/Physics/CollisionMeshCooking.h"
#include <new>
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/TransformType.h"
#include "Runtime/Core/VertexWeld.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCollisionCache.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Physics/MemoryStream.h"

bool ExtractCollisionMeshData(Mesh& mesh, std::vector<Vector3f>& vertices, std::vector<uint16_t>& indices, std::vector<uint16_t>& remap)
{
    vertices.clear();
    indices.clear();
    remap.clear();
    const uint32_t count = mesh.GetVertexCount();
    if (count == 0)
        return false;
    // A mesh that was not kept readable frees its CPU copy after upload: its
    // positions, or its indices, are only on the device.
    uint64_t described = 0;
    // The sum covers all sub-meshes, and the index buffer's size is halved to compare it in 16-bit
    // indices: sub-meshes of 36 and 6 indices need a size of at least 84.
    for (const SubMesh& sub : mesh.GetSubMeshes())
        described += sub.indexCount;
    if (!mesh.HasVertexBlock() || !mesh.GetVertexData().HasChannel(kChannelVertex) || mesh.GetIndexBuffer().size() / 2 < described)
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible", mesh.GetInstanceID());
        return false;
    }
    vertices.resize(count);
    mesh.GetVertices(vertices.data());
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh.GetSubMesh(s);
        // An empty sub-mesh has no source to read, but its topology is still checked, so an empty
        // sub-mesh of lines rejects the whole mesh too.
        const uint16_t* source = sub.indexCount != 0 ? mesh.GetSubMeshBuffer16(s) : nullptr;
        if (sub.topology == kTopologyTriangles)
        {
            if (source != nullptr)
                indices.insert(indices.end(), source, source + sub.indexCount);
        }
        else if (sub.topology == kTopologyTriangleStrip)
        {
            if (source == nullptr)
                continue;
            // The converter writes through a raw pointer, so the array must first grow by three
            // indices for each triangle counted. The start is kept as an offset because resizing
            // can move the storage.
            const size_t at = indices.size();
            indices.resize(at + 3 * size_t(CountTrianglesInStrip(source, sub.indexCount)));
            ConvertStripToTriangles(source, sub.indexCount, indices.data() + at);
        }
        else
        {
            ErrorStringObject("Failed to extract collision data: non-triangle mesh.", mesh.GetInstanceID());
            vertices.clear();
            indices.clear();
            return false;
        }
    }
    // The count starts at the full size, so the resize below changes nothing unless welding lowers
    // it. When welding reports false, the remap becomes the identity and callers can still look up
    // every original vertex.
    size_t welded = vertices.size();
    remap.resize(vertices.size());
    if (!WeldVertices(&vertices[0].x, welded, indices.data(), indices.size(), remap.data()))
        for (size_t i = 0; i < remap.size(); ++i)
            remap[i] = uint16_t(i);
    vertices.resize(welded);
    return true;
}

bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformFlags, KitStream& stream)
{
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices, remap;
    if (!ExtractCollisionMeshData(mesh, vertices, indices, remap))
        return false;
    // The matrix is applied after welding, so equality is judged in mesh space; with flags 0 the
    // matrix is ignored.
    if (transformFlags != 0)
        for (Vector3f& v : vertices)
            v = matrix.MultiplyPoint3(v);
    // The kit takes no mesh of one triangle: it gets the triangle twice.
    if (indices.size() == 3)
        indices.insert(indices.end(), {indices[0], indices[1], indices[2]});
    // A hull is computed from the points alone: the indices are not passed on, and neither is the
    // mirroring flag.
    if (convex)
    {
        KitConvexMeshDesc desc;
        desc.numVertices = uint32_t(vertices.size());
        desc.pointStrideBytes = sizeof(Vector3f);
        desc.points = vertices.data();
        desc.flags = kKitConvexComputeHull;
        return KitCookConvexMesh(desc, stream);
    }
    KitTriangleMeshDesc desc;
    desc.numVertices = uint32_t(vertices.size());
    // A doubled single triangle has 6 indices and so counts as 2 here. The descriptor only points
    // into the local vectors, which must stay unchanged until cooking returns.
    desc.numTriangles = uint32_t(indices.size() / 3);
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * sizeof(uint16_t);
    desc.points = vertices.data();
    desc.triangles = indices.data();
    desc.flags = kKitMesh16BitIndices | ((transformFlags & kOddNegativeScaleTransform) != 0 ? kKitMeshFlipNormals : 0u);
    return KitCookTriangleMesh(desc, stream);
}

MemoryStream* CookMeshToNewStream(Mesh& mesh, bool convex)
{
    void* storage = AllocateWithLabel(sizeof(MemoryStream), alignof(MemoryStream), kMemFile, kAllocateOptionNone, __FILE__, __LINE__);
    MemoryStream* stream = new (storage) MemoryStream(nullptr, 0);
    if (!CookMesh(mesh, convex, Matrix4x4f::identity(), 0, *stream))
    {
        DeleteCookedStream(stream);
        return nullptr;
    }
    return stream;
}

void DeleteCookedStream(MemoryStream* stream)
{
    if (stream == nullptr)
        return;
    // Mirrors the placement new in CookMeshToNewStream: the destructor is called by hand, then the
    // memory goes back under the label it was allocated with.
    stream->~MemoryStream();
    FreeWithLabel(stream, kMemFile);
}

namespace
{
void* CreateFromStream(MemoryStream& stream, bool convex)
{
    // Cooking leaves the stream positioned after what it wrote, and a kept stream may be read more
    // than once, so each creation starts from the beginning.
    stream.Rewind();
    if (convex)
        return KitConvexMesh::Create(stream);
    return KitTriangleMesh::Create(stream);
}
} // namespace

void* CreateNxMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformFlags)
{
    MemoryStream stream(nullptr, 0);
    if (!CookMesh(mesh, convex, matrix, transformFlags, stream))
        return nullptr;
    return CreateFromStream(stream, convex);
}

namespace
{
// Kind 0: triangle mesh, 1: convex mesh.
class PhysicsMeshCooker final : public IMeshCollisionCooker
{
public:
    void* CreateMeshFromMesh(Mesh& mesh, int kind) override { return CreateNxMesh(mesh, kind == 1, Matrix4x4f::identity(), 0); }
    void* CookMeshToStream(Mesh& mesh, int kind) override { return CookMeshToNewStream(mesh, kind == 1); }
    void* CreateMeshFromStream(void* stream, int kind) override
    {
        return stream != nullptr ? CreateFromStream(*static_cast<MemoryStream*>(stream), kind == 1) : nullptr;
    }
    void ReleaseStream(void* stream) override { DeleteCookedStream(static_cast<MemoryStream*>(stream)); }
    // The handle carries no type, so the kind must be the one it was created with; every kind
    // other than 1 is released as a triangle mesh.
    void ReleaseMesh(void* handle, int kind) override
    {
        if (kind == 1)
            KitConvexMesh::Release(static_cast<KitConvexMesh*>(handle));
        else
            KitTriangleMesh::Release(static_cast<KitTriangleMesh*>(handle));
    }
};

PhysicsMeshCooker g_Cooker;
} // namespace

void InstallMeshCollisionCooker() { SetMeshCollisionCooker(&g_Cooker); }
