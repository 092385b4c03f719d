// The mesh's fields in files: names, order and alignment, the element
// records, and the compressed block. A mesh with a compression level is
// stored in the compressed block with the plain index, skin and vertex
// fields empty; copies between objects always take the plain form.
#include "Runtime/Meshes/MeshSerialization.h"

#include <cstring>
#include <type_traits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Stream form of a bounding box. TransferFields fills it by position, centre first, so the member
// order matters there as well as in the stream.
struct SerializedAABB
{
    Vector3f m_Center, m_Extent;
    static const char* GetTypeString() { return "AABB"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};

// Stream form of a sub-mesh. TransferFields converts it in both directions with positional
// initializer lists; as most members are plain integers, reordering them here would swap values
// without a compile error.
struct SerializedSubMesh
{
    uint32_t firstByte = 0, indexCount = 0;
    int32_t topology = 0;
    uint32_t firstVertex = 0, vertexCount = 0;
    SerializedAABB localAABB;
    static const char* GetTypeString() { return "SubMesh"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // The version belongs to the type description, so only the type tree pass sets it; the
        // binary passes move the same fields without it.
        if constexpr (std::is_same_v<T, TypeTreeTransfer>)
            transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(topology, "topology");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

struct SerializedMatrix
{
    float e[16] = {};
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // Names follow row and column, storage runs column by column. Row 1, column 2 is
        // kNames[6], "e12", but memory element 9; the x translation in element 12 is stored as
        // "e03".
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23", "e30",
            "e31", "e32", "e33"};
        // Row by row in the stream; column-major in memory.
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                transfer.Transfer(e[col * 4 + row], kNames[row * 4 + col]);
    }
};

// Each weight and index is a named field of its own, the brackets being part of the name, and all
// four weights come before the four indices.
struct SerializedInfluence
{
    BoneInfluence b;
    static const char* GetTypeString() { return "BoneInfluence"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(b.weight[0], "weight[0]");
        transfer.Transfer(b.weight[1], "weight[1]");
        transfer.Transfer(b.weight[2], "weight[2]");
        transfer.Transfer(b.weight[3], "weight[3]");
        transfer.Transfer(b.boneIndex[0], "boneIndex[0]");
        transfer.Transfer(b.boneIndex[1], "boneIndex[1]");
        transfer.Transfer(b.boneIndex[2], "boneIndex[2]");
        transfer.Transfer(b.boneIndex[3], "boneIndex[3]");
    }
};

struct SerializedShapeVertex
{
    BlendShapeVertex v;
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(v.vertex, "vertex");
        transfer.Transfer(v.normal, "normal");
        transfer.Transfer(v.tangent, "tangent");
        transfer.Transfer(v.index, "index");
    }
};

struct SerializedShape
{
    MeshBlendShape s;
    static const char* GetTypeString() { return "MeshBlendShape"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(s.firstVertex, "firstVertex");
        transfer.Transfer(s.vertexCount, "vertexCount");
        transfer.Transfer(s.hasNormals, "hasNormals");
        transfer.Transfer(s.hasTangents, "hasTangents");
        // The record ends in two flags, so the stream is padded here to put the next element of
        // the array back on its boundary.
        transfer.Align();
    }
};

struct SerializedChannel
{
    MeshBlendShapeChannel c;
    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(c.name, "name");
        transfer.Transfer(c.nameHash, "nameHash");
        transfer.Transfer(c.frameIndex, "frameIndex");
        transfer.Transfer(c.frameCount, "frameCount");
    }
};

// Four flat arrays that refer to one another by index: a channel selects frames through frameIndex
// and frameCount, and a shape selects vertices through firstVertex and vertexCount.
struct SerializedShapes
{
    std::vector<SerializedShapeVertex> vertices;
    std::vector<SerializedShape> shapes;
    std::vector<SerializedChannel> channels;
    std::vector<float> fullWeights;
    static const char* GetTypeString() { return "BlendShapeData"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

// Resizes the output to the input and converts element by element. Elements already in the output
// survive the resize, so the callback must overwrite each field or old values would show through.
template<class OutList, class InList, class F>
void Convert(const InList& in, OutList& out, F f)
{
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        f(in[i], out[i]);
}
} // namespace

// Lets VertexData go through transfer.Transfer like any other field by forwarding to its own
// Transfer. A specialization has to be declared before the first use that would instantiate it, so
// it stands ahead of TransferFields.
template<>
struct SerializeTraits<VertexData>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "VertexData"; }
    template<class TransferFunction>
    static void Transfer(VertexData& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// Set while one object's data is copied into another: meshes then keep
// their exact values rather than the stored compressed form.
constexpr uint32_t kObjectCopyFlag = kPerformUnloadDependencyTracking;

// One body serves reading, writing, type tree building and reference remapping, so the field order
// is the same for each. Engine types are first copied into the local stream forms; on reading the
// copy runs the other way after the last field has arrived.
template<class TransferFunction>
void Mesh::TransferFields(TransferFunction& transfer)
{
    constexpr bool kReading = std::is_same_v<TransferFunction, BinaryReadTransfer>;
    constexpr bool kRemapping = std::is_same_v<TransferFunction, ReferenceRemapTransfer>;
    // None of the mesh's own fields below is an object reference, so the remap pass visits the
    // vertex data and stops.
    if constexpr (kRemapping)
    {
        transfer.Transfer(m_VertexData, "m_VertexData", 1);
        return;
    }
    else
    {
        NamedObject::Transfer(transfer);
        if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
            transfer.SetVersion(8);
        std::vector<SerializedSubMesh> subMeshes;
        SerializedShapes shapes;
        std::vector<SerializedMatrix> bindPose;
        std::vector<SerializedInfluence> skin;
        SerializedAABB bounds;
        // When reading, the local forms start empty and the mesh's converted members keep their
        // old values until the block at the end.
        if constexpr (!kReading)
        {
            Convert(m_SubMeshes, subMeshes, [](const SubMesh& a, SerializedSubMesh& b) {
                b = {a.firstByte, a.indexCount, a.topology, a.firstVertex, a.vertexCount, {a.localAABB.m_Center, a.localAABB.m_Extent}};
            });
            Convert(m_Shapes.vertices, shapes.vertices, [](const BlendShapeVertex& a, SerializedShapeVertex& b) { b.v = a; });
            Convert(m_Shapes.shapes, shapes.shapes, [](const MeshBlendShape& a, SerializedShape& b) { b.s = a; });
            Convert(m_Shapes.channels, shapes.channels, [](const MeshBlendShapeChannel& a, SerializedChannel& b) { b.c = a; });
            shapes.fullWeights.assign(m_Shapes.fullWeights.begin(), m_Shapes.fullWeights.end());
            // Both sides hold 16 floats column by column, so a plain copy is enough; the change to
            // row order happens in SerializedMatrix::Transfer.
            Convert(m_BindPose, bindPose, [](const Matrix4x4f& a, SerializedMatrix& b) { std::memcpy(b.e, a.GetPtr(), sizeof(b.e)); });
            Convert(m_Skin, skin, [](const BoneInfluence& a, SerializedInfluence& b) { b.b = a; });
            bounds = {m_LocalAABB.m_Center, m_LocalAABB.m_Extent};
        }
        transfer.Transfer(subMeshes, "m_SubMeshes", 1);
        transfer.Transfer(shapes, "m_Shapes", 1);
        transfer.Transfer(bindPose, "m_BindPose", 1);
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
        transfer.Transfer(m_StreamCompression, "m_StreamCompression", 1);
        transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
        transfer.Align();
        // Has to come after m_MeshCompression is transferred, since a reader decides by the level
        // it has just read. Level 2 with the copy flag clear gives the compressed form; the same
        // level with the flag set gives the plain one. Type tree building keeps false, which is
        // harmless to the layout because both forms have the same fields.
        bool compressedForm = false;
        if constexpr (kReading || std::is_same_v<TransferFunction, BinaryWriteTransfer>)
            compressedForm = m_MeshCompression != 0 && (transfer.GetFlags() & kObjectCopyFlag) == 0;
        // The compressed form writes the plain fields empty and reads them
        // into throw-away temporaries.
        std::vector<uint8_t> unusedIndices;
        std::vector<SerializedInfluence> unusedSkin;
        VertexData unusedVertices;
        // Both operands have the same type, so the field is present in either form and only its
        // contents differ.
        transfer.Transfer(compressedForm ? unusedIndices : m_IndexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(compressedForm ? unusedSkin : skin, "m_Skin", 1);
        transfer.Transfer(compressedForm ? unusedVertices : m_VertexData, "m_VertexData", 1);
        transfer.Align();
        // Transferred in the plain form too, just left empty, so that the fields after it stay in
        // place.
        CompressedMesh compressed;
        if constexpr (!kReading)
            if (compressedForm)
                CompressedMesh::Compress(compressed, *this, m_MeshCompression);
        transfer.Transfer(compressed, "m_CompressedMesh", 1);
        transfer.Transfer(bounds, "m_LocalAABB", 1);
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
        if constexpr (kReading)
        {
            Convert(subMeshes, m_SubMeshes, [](const SerializedSubMesh& a, SubMesh& b) {
                b = {a.firstByte, a.indexCount, a.topology, a.firstVertex, a.vertexCount, AABB(a.localAABB.m_Center, a.localAABB.m_Extent)};
            });
            Convert(shapes.vertices, m_Shapes.vertices, [](const SerializedShapeVertex& a, BlendShapeVertex& b) { b = a.v; });
            Convert(shapes.shapes, m_Shapes.shapes, [](const SerializedShape& a, MeshBlendShape& b) { b = a.s; });
            Convert(shapes.channels, m_Shapes.channels, [](const SerializedChannel& a, MeshBlendShapeChannel& b) { b = a.c; });
            m_Shapes.fullWeights.assign(shapes.fullWeights.begin(), shapes.fullWeights.end());
            Convert(bindPose, m_BindPose, [](const SerializedMatrix& a, Matrix4x4f& b) { std::memcpy(b.GetPtr(), a.e, sizeof(a.e)); });
            // In the compressed form skin was never filled, so this empties m_Skin. It must run
            // before Decompress, or it would wipe what that call restores.
            Convert(skin, m_Skin, [](const SerializedInfluence& a, BoneInfluence& b) { b = a.b; });
            m_LocalAABB = AABB(bounds.m_Center, bounds.m_Extent);
            m_IndicesOnlyOnDevice = false;
            // The vertex and index data have been replaced, so both are flagged as changed, and
            // skin caches built from the earlier data are dropped.
            m_VerticesDirty = true;
            m_IndicesDirty = true;
            DropSkinCaches();
            std::string reason;
            // The order of the tests matters: truncated data is refused before any decompression,
            // and validation comes last so that it also covers what Decompress produced. Any
            // failure empties the mesh and passes on the reason, so a half-read mesh is not kept.
            if (transfer.GetCachedReader().IsOutOfBounds())
                RefuseAndEmpty("its data is truncated");
            else if (compressedForm && !CompressedMesh::Decompress(compressed, *this, reason))
                RefuseAndEmpty(reason);
            else if (!ValidateMeshData(reason))
                RefuseAndEmpty(reason);
        }
    }
}

TEVLO_IMPLEMENT_TRANSFERS(Mesh);

void CopyMeshSerialized(Mesh& source, Mesh& destination) { CopySerialized(source, destination); }
