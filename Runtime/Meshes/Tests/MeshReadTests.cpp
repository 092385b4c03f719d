// Serialized meshes written field by field, one damaged field per case, read
// and awoken: every refused mesh is empty, logs why, and never reads or
// writes out of bounds. The first case is the undamaged mesh.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Settings for one serialized mesh, with defaults that give a valid one of four vertices and two
// triangles. Build writes the fields in the order in which the mesh reads them, so a change to
// that layout has to be repeated here. A case alters the settings first and then calls Build.
struct MeshFile
{
    struct Sub
    {
        uint32_t firstByte, indexCount;
        int32_t topology;
    };
    // firstByte is an offset in bytes: three 16-bit indices come before the second sub-mesh, so it
    // starts at 6.
    std::vector<Sub> subMeshes{{0, 3, 0}, {6, 3, 0}};
    std::vector<uint16_t> indices{0, 1, 2, 1, 2, 3};
    uint32_t bindPoses = 1;
    std::vector<int32_t> skinBones; // one per vertex when not empty
    std::vector<uint32_t> shapeVertexIndices;
    // Each pair is a first entry and a count, referring to the shape vertices; the channel pairs
    // refer to the shapes in the same way.
    std::vector<std::pair<uint32_t, uint32_t>> shapes;
    std::vector<std::pair<int32_t, int32_t>> channels;
    uint8_t meshCompression = 0;
    uint32_t vertexCount = 4;
    uint32_t channelMask = 0x09; // position and uv
    uint8_t uvFormat = 0, uvDimension = 2;
    // Added to the correct size of the vertex data. It changes both the size that is declared and
    // the bytes that follow.
    int32_t dataSizeDelta = 0;
    bool writeStreams = true;
    // Cuts the finished file to this many bytes; 0 leaves it whole.
    size_t truncateTo = 0;

    std::vector<uint8_t> bytes;
    template<class T>
    void Put(T v)
    {
        // Appends the value as it lies in memory. T alone decides how many bytes are written,
        // which is why constants are written with an explicit type.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    void Align()
    {
        // Padding counts from the start of the buffer, so the position in the whole file decides,
        // not the size of the last field.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    std::vector<uint8_t> Build()
    {
        // Clearing first lets Build be called again on the same settings.
        bytes.clear();
        Put<int32_t>(4);
        bytes.insert(bytes.end(), {'m', 'e', 's', 'h'});
        Put<uint32_t>(uint32_t(subMeshes.size()));
        for (const Sub& s : subMeshes)
        {
            Put(s.firstByte), Put(s.indexCount), Put(s.topology), Put<uint32_t>(0), Put<uint32_t>(0);
            for (int i = 0; i < 6; ++i)
                Put<float>(0);
        }
        Put<uint32_t>(uint32_t(shapeVertexIndices.size()));
        for (uint32_t index : shapeVertexIndices)
        {
            // A shape vertex is nine floats followed by the index of the mesh vertex it moves.
            for (int i = 0; i < 9; ++i)
                Put<float>(0.5f);
            Put(index);
        }
        Put<uint32_t>(uint32_t(shapes.size()));
        for (auto [first, count] : shapes)
            Put(first), Put(count), Put<uint8_t>(0), Put<uint8_t>(0), Align();
        Put<uint32_t>(uint32_t(channels.size()));
        for (auto [first, count] : channels)
            Put<int32_t>(0), Put<uint32_t>(7), Put(first), Put(count);
        Put<uint32_t>(0); // full weights
        Put<uint32_t>(bindPoses);
        // Elements 0, 5, 10 and 15 form the diagonal, so each pose is the identity matrix.
        for (uint32_t b = 0; b < bindPoses; ++b)
            for (int i = 0; i < 16; ++i)
                Put<float>(i % 5 == 0 ? 1.0f : 0.0f);
        Put<uint32_t>(0);                                  // bone name hashes
        Put<uint32_t>(0);                                  // root bone
        // Five single bytes, which Align then pads to eight.
        Put(meshCompression), Put<uint8_t>(0), Put<uint8_t>(1), Put<uint8_t>(0), Put<uint8_t>(0);
        Align();
        // The length is in bytes, not indices: six indices give 12.
        Put<uint32_t>(uint32_t(indices.size() * 2));
        for (uint16_t i : indices)
            Put(i);
        Align();
        Put<uint32_t>(uint32_t(skinBones.size()));
        for (int32_t bone : skinBones)
        {
            // All the weight is on the first bone; the other three are bone 0 with no weight.
            Put<float>(1), Put<float>(0), Put<float>(0), Put<float>(0);
            Put(bone), Put<int32_t>(0), Put<int32_t>(0), Put<int32_t>(0);
        }
        // Vertex data: one stream, position then uv.
        Put(channelMask), Put(vertexCount);
        Put<uint32_t>(6);
        const uint8_t uvOffset = 12;
        // Each entry holds stream, offset, format and dimension. Entry 0 is the position with
        // three floats, and entry 3, which matches bit 3 of the mask, is the uv that follows it at
        // byte 12.
        const uint8_t table[6][4] = {{0, 0, 0, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, uvOffset, uvFormat, uvDimension}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        for (const auto& c : table)
            bytes.insert(bytes.end(), c, c + 4);
        // The default is 12 + 2 x 4 = 20 bytes, or 80 for four vertices. Formats without a size of
        // their own count as 4, so a file with an invalid format still gets a definite length.
        const uint32_t stride = 12 + uint32_t(uvDimension) * (uvFormat == 0 ? 4 : uvFormat == 1 ? 2 : uvFormat == 3 ? 1 : 4);
        // Four records are written, of which just the first describes a stream.
        Put<uint32_t>(writeStreams ? 4 : 0);
        if (writeStreams)
            for (int s = 0; s < 4; ++s)
                Put<uint32_t>(s == 0 ? channelMask : 0), Put<uint32_t>(0), Put<uint8_t>(s == 0 ? uint8_t(stride) : 0), Put<uint8_t>(0),
                    Put<uint16_t>(0);
        // Computed in 64 bits: 0x10000000 vertices of 20 bytes are 0x140000000, and the declared
        // size keeps the lower 32 bits, 0x40000000.
        const int64_t size = int64_t(uint64_t(vertexCount) * stride) + dataSizeDelta;
        Put<int32_t>(int32_t(size));
        // A negative size writes nothing, and a huge one stops at 1 MiB while the declared size
        // stays as it was. With 0 or 0x3f as its top byte a float cannot be infinite or NaN.
        for (int64_t i = 0; i < std::max<int64_t>(size, 0) && i < (1 << 20); ++i)
            bytes.push_back(uint8_t(i % 3 == 0 ? 0 : 0x3f));
        Align();
        // An empty compressed block: five float vectors, then six integer vectors that lack the
        // two floats for range and start.
        for (int v = 0; v < 5; ++v) // float packed vectors
            Put<uint32_t>(0), Put<float>(0), Put<float>(0), Put<uint32_t>(0), Put<uint8_t>(0), Align();
        for (int v = 0; v < 6; ++v)
            Put<uint32_t>(0), Put<uint32_t>(0), Put<uint8_t>(0), Align();
        for (int i = 0; i < 6; ++i)
            Put<float>(1);
        Put<int32_t>(0);
        // The cut comes last, so the sizes declared inside the file still describe the full
        // length.
        if (truncateTo != 0 && truncateTo < bytes.size())
            bytes.resize(truncateTo);
        return bytes;
    }
};

// Feeds the raw bytes straight to the mesh's own transfer. The mesh is not awoken here; the caller
// does that before checking the outcome.
void Read(Mesh& mesh, const std::vector<uint8_t>& bytes)
{
    MemoryCacheReader storage(bytes.data(), bytes.size());
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
    mesh.Transfer(transfer);
    transfer.GetCachedReader().EndRead();
}

// accepted tells whether the mesh must survive reading and waking with its contents or end up
// empty.
struct ReadCase
{
    const char* name;
    std::function<void(MeshFile&)> damage;
    bool accepted;
};
} // namespace

TEST_F(MeshTest, DamagedMeshFilesAreRefusedAndLeaveAnEmptyMesh)
{
    // Sub-mesh 1 with 4 indices ends at 6 + 8 = 14, past the 12 bytes of indices. The unpacked one
    // starts at 8 and gets an extra index, so it fits in 14 bytes and the gap alone is wrong.
    // 0xfffffffe plus 6 wraps to 4 in 32 bits, which would look like a valid end. Mask 0x49 adds
    // bit 6, while six channels use bits 0 to 5.
    const ReadCase cases[] = {
        {"valid", [](MeshFile&) {}, true},
        {"valid skin", [](MeshFile& f) { f.skinBones = {0, 0, 0, 0}; }, true},
        {"valid blend shape", [](MeshFile& f) { f.shapeVertexIndices = {3}, f.shapes = {{0, 1}}, f.channels = {{0, 1}}; }, true},
        {"valid data without stream records", [](MeshFile& f) { f.writeStreams = false; }, true},
        {"sub-mesh past the index buffer", [](MeshFile& f) { f.subMeshes[1].indexCount = 4; }, false},
        {"sub-mesh not packed", [](MeshFile& f) { f.subMeshes[1].firstByte = 8, f.indices.push_back(0); }, false},
        {"sub-mesh first byte wraps", [](MeshFile& f) { f.subMeshes[1].firstByte = 0xfffffffe; }, false},
        {"index equal to the vertex count", [](MeshFile& f) { f.indices[5] = 4; }, false},
        {"index 65535", [](MeshFile& f) { f.indices[0] = 0xffff; }, false},
        {"skin shorter than the vertices", [](MeshFile& f) { f.skinBones = {0, 0, 0}; }, false},
        {"bone index past the bind poses", [](MeshFile& f) { f.skinBones = {0, 1, 0, 0}; }, false},
        {"negative bone index", [](MeshFile& f) { f.skinBones = {0, -1, 0, 0}; }, false},
        {"blend-shape vertex past the vertices", [](MeshFile& f) { f.shapeVertexIndices = {4}, f.shapes = {{0, 1}}; }, false},
        {"blend shape past its vertices", [](MeshFile& f) { f.shapeVertexIndices = {1}, f.shapes = {{0, 2}}; }, false},
        {"channel past the shapes", [](MeshFile& f) { f.shapeVertexIndices = {1}, f.shapes = {{0, 1}}, f.channels = {{1, 1}}; }, false},
        {"negative channel frame", [](MeshFile& f) { f.shapeVertexIndices = {1}, f.shapes = {{0, 1}}, f.channels = {{-1, 1}}; }, false},
        {"vertex data one byte short", [](MeshFile& f) { f.dataSizeDelta = -1; }, false},
        {"negative vertex data size", [](MeshFile& f) { f.dataSizeDelta = -1000; }, false},
        {"format 7", [](MeshFile& f) { f.uvFormat = 7; }, false},
        {"dimension 255", [](MeshFile& f) { f.uvDimension = 255; }, false},
        {"dimension 5", [](MeshFile& f) { f.uvDimension = 5; }, false},
        {"colour format on a uv", [](MeshFile& f) { f.uvFormat = 2, f.uvDimension = 1; }, false},
        {"65,536 vertices", [](MeshFile& f) { f.vertexCount = 65536; }, false},
        {"vertex count times stride past 32 bits", [](MeshFile& f) { f.vertexCount = 0x10000000, f.dataSizeDelta = 0; }, false},
        {"channel bit 6", [](MeshFile& f) { f.channelMask = 0x49; }, false},
        {"compressed", [](MeshFile& f) { f.meshCompression = 2, f.vertexCount = 0; }, false},
        {"truncated in the name", [](MeshFile& f) { f.truncateTo = 6; }, false},
        {"truncated in the vertex data", [](MeshFile& f) { f.truncateTo = 400; }, false},
    };
    for (const ReadCase& c : cases)
    {
        // Starts from the valid defaults each time, so a case contains its own damage and nothing
        // else.
        MeshFile file;
        c.damage(file);
        const std::vector<uint8_t> bytes = file.Build();
        Mesh& mesh = NewMesh();
        LogCapture log;
        Read(mesh, bytes);
        // Reading returns no result, so acceptance is judged from the mesh after it has been
        // awoken.
        mesh.AwakeFromLoad(kDidLoadFromDisk);
        if (c.accepted)
        {
            EXPECT_EQ(mesh.GetVertexCount(), 4u) << c.name << log.AllText();
            EXPECT_EQ(mesh.GetSubMeshCount(), 2) << c.name;
            // The mask asks for exactly the channels in the file, so a buffer must be available.
            EXPECT_NE(mesh.GetSharedVBO(0x09), nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(mesh.GetVertexCount(), 0u) << c.name;
        EXPECT_EQ(mesh.GetTotalIndexCount(), 0u) << c.name;
        // An empty mesh still has one sub-mesh, so 1 here means that the two from the file are
        // gone.
        EXPECT_EQ(mesh.GetSubMeshCount(), 1) << c.name;
        // A file cut inside its name may leave the name empty, so both forms of the message count.
        EXPECT_TRUE(log.Contains("The mesh 'mesh' cannot be used") || log.Contains("The mesh '' cannot be used")) << c.name << log.AllText();
        // The mask covers all six channels; with no vertices there must be no buffer for any of
        // them.
        EXPECT_EQ(mesh.GetSharedVBO(0x3f), nullptr) << c.name;
    }
}

// The description a data file carries: the mesh at version 8, its sub-mesh
// records at version 2.
TEST_F(MeshTest, DescribesTheMeshAndItsSubMeshesWithTheirVersions)
{
    Mesh& mesh = GridMesh(2, 2);
    TypeTree tree;
    GenerateObjectTypeTree(mesh, tree, 0);
    EXPECT_EQ(tree.m_Type, "Mesh");
    EXPECT_EQ(tree.m_Version, 8);
    const TypeTree* subMeshes = nullptr;
    for (const TypeTree& child : tree.m_Children)
        if (std::strcmp(child.m_Name.c_str(), "m_SubMeshes") == 0)
            subMeshes = &child;
    ASSERT_NE(subMeshes, nullptr);
    ASSERT_EQ(subMeshes->m_Children.size(), 1u);
    // The vector has a single array child, and that array has two children, of which the last is
    // the element type.
    const TypeTree& array = subMeshes->m_Children.front();
    ASSERT_EQ(array.m_Children.size(), 2u);
    const TypeTree& element = array.m_Children.back();
    EXPECT_EQ(element.m_Type, "SubMesh");
    EXPECT_EQ(element.m_Version, 2);
    // The version belongs to the record as a whole; its first field stays at 1.
    EXPECT_EQ(element.m_Children.front().m_Version, 1);
}

TEST_F(MeshTest, AWrittenMeshReadsBackTheSame)
{
    Mesh& source = GridMesh(3, 2);
    // The second sub-mesh must exist before it is given triangles. Its indices follow those of the
    // first, so the firstByte compared below is not simply 0.
    source.SetSubMeshCount(2);
    const int32_t tri[3] = {0, 1, 4};
    source.SetTriangles(tri, 3, 1);
    ByteVector buffer;
    WriteObjectToBuffer(source, buffer, 0);
    Mesh& copy = NewMesh();
    ReadObjectFromBuffer(copy, buffer, 0);
    copy.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(copy.GetVertexCount(), source.GetVertexCount());
    EXPECT_EQ(copy.GetIndexBuffer(), source.GetIndexBuffer());
    EXPECT_EQ(copy.GetSubMesh(1).firstByte, source.GetSubMesh(1).firstByte);
    EXPECT_EQ(copy.GetBounds().m_Extent.x, source.GetBounds().m_Extent.x);
    std::vector<Vector2f> a(copy.GetVertexCount()), b(copy.GetVertexCount());
    copy.GetUv(0, a.data());
    source.GetUv(0, b.data());
    // Texture coordinates must return bit for bit, not just within a tolerance.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector2f)), 0);
    TypeTree tree;
    // Nothing is checked on this tree; describing a mesh with two sub-meshes just has to complete.
    GenerateObjectTypeTree(source, tree, 0);
}
