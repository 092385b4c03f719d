/*
 * Tests how a device merges many small meshes into one draw and how it queues CPU skinning. Static
 * batches gather index lists for a shared vertex buffer and hand them to it at the end, while
 * dynamic batches copy transformed vertices and rebased indices into a chunk borrowed from the
 * dynamic buffer. Recording buffers stand in on both paths and keep what they were given, so the
 * tests can compare indices, vertices, statistics and log messages after the batch has ended. The
 * skinning tests watch the order in which vertex streams are mapped and unmapped, with and without
 * worker threads. The last test calls the batch vertex transform directly.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/SpriteVertex.h"
#include "Runtime/GfxDevice/Tests/OneBoneSkin.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Doubles x, then moves by (10, 20, 30).
const float kMove[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
// The index canary 0xCDCD is made of the same byte, so both buffers start with one uniform
// pattern.
constexpr UInt8 kCanary = 0xCD;
constexpr size_t kSlack = 256;

// Hands out chunks with canary bytes past the reserved sizes, so a write
// past what a batch asked for shows.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    // Reserves room for exactly the requested maximum, with the slack behind it. The pointers stay
    // valid until the next chunk is requested, because that refills the vectors.
    bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode, void** outVertices,
        void** outIndices) override
    {
        // Counted before the failure check, so refused requests show up as well.
        ++getChunkCalls;
        if (fail)
            return false;
        mask = channelMask;
        mode = renderMode;
        vertexBytes = size_t(VBO::GetDefaultVertexStride(channelMask)) * maxVertices;
        indexLimit = maxIndices;
        vertices.assign(vertexBytes + kSlack, kCanary);
        indices.assign(maxIndices + kSlack, 0xCDCD);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    // Keeps the counts alone. The contents are left in place so that a test can read them after
    // the batch has ended.
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override
    {
        releasedVertices = actualVertices;
        releasedIndices = actualIndices;
    }
    void DrawChunk(const ChannelBindings&) override { ++draws; }

    // Scans the slack behind the reserved vertex bytes and indices. It covers the space outside
    // the reservation, not whether the space inside was filled.
    bool CanariesIntact() const
    {
        for (size_t i = vertexBytes; i < vertices.size(); ++i)
            if (vertices[i] != kCanary)
                return false;
        for (size_t i = indexLimit; i < indices.size(); ++i)
            if (indices[i] != 0xCDCD)
                return false;
        return true;
    }
    // Relies on the released count, so it gives the batch's indices after the batch has been
    // ended.
    std::vector<UInt16> WrittenIndices() const { return std::vector<UInt16>(indices.begin(), indices.begin() + releasedIndices); }
    // The stride is in bytes, whereas the result is indexed in floats: with stride 36, vertex 5
    // starts at byte 180 and its element 6 is byte 24 of that vertex.
    const float* VertexFloats(UInt32 vertex, UInt32 stride) const { return reinterpret_cast<const float*>(vertices.data() + vertex * stride); }

    bool fail = false;
    int getChunkCalls = 0;
    int draws = 0;
    UInt32 mask = 0;
    DynamicVBORenderMode mode = kDrawIndexedTriangles;
    size_t vertexBytes = 0;
    size_t indexLimit = 0;
    UInt32 releasedVertices = 0;
    UInt32 releasedIndices = 0;
    std::vector<UInt8> vertices;
    std::vector<UInt16> indices;
};

// A buffered vertex buffer that logs mapping and keeps what it was asked to
// draw.
class RecordingVBO : public BufferedVBO
{
public:
    // The log may be null. Several buffers can share one log, which then shows the order of calls
    // across them.
    RecordingVBO(std::string name, std::vector<std::string>* log) : m_Name(std::move(name)), m_Log(log) {}

    void UpdateVertexData(const VertexBufferData& buffer) override { BufferVertexData(buffer); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelBindings&, UInt32, UInt32, GfxPrimitiveType, UInt32, UInt32) override {}
    void DrawCustomIndexed(const ChannelBindings&, void* data, UInt32 indexCount, GfxPrimitiveType topology, UInt32 rangeBegin,
        UInt32 rangeEnd, UInt32 drawVertexCount) override
    {
        // Copies the indices, so the comparison does not depend on the device's index memory after
        // the draw.
        const UInt16* p = static_cast<const UInt16*>(data);
        drawnIndices.assign(p, p + indexCount);
        drawnTopology = topology;
        drawnRange[0] = rangeBegin;
        drawnRange[1] = rangeEnd;
        drawnVertexCount = drawVertexCount;
        ++draws;
    }
    bool IsVertexBufferLost() const override { return false; }
    bool MapVertexStream(VertexStreamData& out, unsigned stream) override
    {
        // Logged before the outcome is known: a map that fails still leaves a "map" entry, but no
        // "unmap" should follow it.
        if (m_Log != nullptr)
            m_Log->push_back("map " + m_Name);
        // A forced failure skips the base call, so the stream does not become mapped.
        return !failMap && BufferedVBO::MapVertexStream(out, stream);
    }
    void UnmapVertexStream(unsigned stream) override
    {
        if (m_Log != nullptr)
            m_Log->push_back("unmap " + m_Name);
        BufferedVBO::UnmapVertexStream(stream);
    }

    bool failMap = false;
    int draws = 0;
    std::vector<UInt16> drawnIndices;
    GfxPrimitiveType drawnTopology = kPrimitiveTriangles;
    UInt32 drawnRange[2] = {0, 0};
    UInt32 drawnVertexCount = 0;

private:
    std::string m_Name;
    std::vector<std::string>* m_Log;
};

// A null device that lends the recording dynamic buffer and remembers the last world matrix, which
// tells whether a batch was drawn with the caller's transform or with identity.
class BatchDevice : public NullGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
    void SetWorldMatrix(const float matrix[16]) override
    {
        std::memcpy(world, matrix, sizeof(world));
        NullGfxDevice::SetWorldMatrix(matrix);
    }
    const GfxDeviceStats::DrawStats& Stats() const { return GetFrameStats().GetDrawStats(); }

    RecordingDynamicVBO dynamic;
    float world[16] = {};
};

int CountMessages(const LogCapture& log, const std::string& fragment)
{
    int n = 0;
    // A message counts once, however often the fragment occurs in it.
    for (const std::string& m : log.Messages())
        n += m.find(fragment) != std::string::npos ? 1 : 0;
    return n;
}

// The statistics read this instead of real time, so a test can set an exact duration.
double g_FakeTime = 0.0;
double FakeClock() { return g_FakeTime; }

class BatchingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_FakeTime = 1.0;
        SetGfxStatsClock(&FakeClock);
    }
    // Removes the fake clock, which is installed globally and would otherwise stay in use after
    // this fixture.
    void TearDown() override { SetGfxStatsClock(nullptr); }

    BatchDevice device;
    ChannelBindings channels;
};

// The result points into the vector without owning it, so the vector must outlive its use and must
// not be resized meanwhile.
IndexBufferData Indices(std::vector<UInt16>& data)
{
    IndexBufferData ib;
    ib.indices = data.data();
    ib.count = int32_t(data.size());
    return ib;
}
}

// ---------------------------------------------------------------------------
// Static batching

TEST_F(BatchingTest, StaticBatchesMergeIndexListsAndJoinStrips)
{
    struct Case
    {
        const char* name;
        GfxPrimitiveType topology;
        std::vector<std::vector<UInt16>> meshes;
        std::vector<UInt16> expected;
        // Strips count n - 2 with the degenerate triangles of padding and joins included: 10
        // indices give 8. Lists count n / 3, and points one per index.
        int32_t triangles;
    };
    const Case cases[] = {
        // The odd first mesh repeats its last index, then the join repeats it
        // again and adds the next mesh's first.
        {"strip, odd then even", kPrimitiveTriangleStrip, {{0, 1, 2}, {3, 4, 5, 6}}, {0, 1, 2, 2, 2, 3, 3, 4, 5, 6}, 8},
        {"strip, even then odd", kPrimitiveTriangleStrip, {{0, 1, 2, 3}, {4, 5, 6}}, {0, 1, 2, 3, 3, 4, 4, 5, 6, 6}, 8},
        {"strip, an empty mesh adds no join", kPrimitiveTriangleStrip, {{0, 1, 2, 3}, {}, {4, 5, 6, 7}}, {0, 1, 2, 3, 3, 4, 4, 5, 6, 7}, 8},
        {"triangles", kPrimitiveTriangles, {{0, 1, 2}, {5, 4, 3}}, {0, 1, 2, 5, 4, 3}, 2},
        {"points count one per index", kPrimitivePoints, {{0, 1, 2, 3}, {4, 5, 6}}, {0, 1, 2, 3, 4, 5, 6}, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The device is shared by the cases, so without this the counts would add up from one to
        // the next.
        device.ResetFrameStats();
        RecordingVBO shared("shared", nullptr);
        device.BeginStaticBatching(channels, c.topology);
        // Each mesh sits at 100 + 10 x its position in the shared buffer and
        // reads its indices from the middle of a larger index buffer.
        for (size_t m = 0; m < c.meshes.size(); ++m)
        {
            // The two leading 999s take 4 bytes, the byte offset passed below. A 999 in the drawn
            // list would mean the offset was ignored.
            std::vector<UInt16> buffer(2, 999);
            buffer.insert(buffer.end(), c.meshes[m].begin(), c.meshes[m].end());
            device.StaticBatchMesh(UInt32(100 + 10 * m), 4, Indices(buffer), 4, int32_t(c.meshes[m].size()));
        }
        // Moving the clock between begin and end makes the batch last 0.5 s, expected below as
        // 500000000 ticks.
        g_FakeTime = 1.5;
        device.EndStaticBatching(shared, kMove, kUniformScaleTransform, 0);
        g_FakeTime = 1.0;
        ASSERT_EQ(shared.draws, 1);
        EXPECT_EQ(shared.drawnIndices, c.expected);
        EXPECT_EQ(shared.drawnTopology, c.topology);
        EXPECT_EQ(shared.drawnRange[0], 100u);
        // The range ends one past the last vertex of the last mesh, for two meshes at 110 + 4 =
        // 114. It spans the gaps between meshes, whereas the vertex count just adds 4 per mesh: 8
        // vertices in a range of 14.
        EXPECT_EQ(shared.drawnRange[1], UInt32(100 + 10 * (c.meshes.size() - 1) + 4));
        EXPECT_EQ(shared.drawnVertexCount, UInt32(4 * c.meshes.size()));
        // Static vertices are not transformed on the CPU, so the caller's matrix has to reach the
        // device.
        EXPECT_EQ(std::vector<float>(device.world, device.world + 16), std::vector<float>(kMove, kMove + 16));
        const GfxDeviceStats::DrawStats& stats = device.Stats();
        EXPECT_EQ(stats.batches, 1);
        // The mesh without indices still counts as a draw call and contributes its 4 vertices.
        EXPECT_EQ(stats.batchedDrawCalls, int32_t(c.meshes.size()));
        EXPECT_EQ(stats.batchedTriangles, c.triangles);
        EXPECT_EQ(stats.batchedVertices, int32_t(4 * c.meshes.size()));
        EXPECT_EQ(stats.batchTicks, 500000000);
    }
}

TEST_F(BatchingTest, StaticBatchRefusesWhatItsIndexBufferCannotHold)
{
    ASSERT_EQ(GfxDevice::GetStaticBatchMaxIndices(), 49152u);
    LogCapture log;
    RecordingVBO shared("shared", nullptr);
    // Three short of the capacity, so the next mesh of three fills it to the last index.
    std::vector<UInt16> big(49152 - 3, 7);
    std::vector<UInt16> three = {1, 2, 3};
    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    device.StaticBatchMesh(0, 8, Indices(big), 0, int32_t(big.size()));
    device.StaticBatchMesh(0, 8, Indices(three), 0, 3); // exactly full
    device.StaticBatchMesh(0, 8, Indices(three), 0, 3); // one too many
    // The buffer holds 3 indices, 6 bytes. Starting at byte 2 and reading 3 indices would end at
    // byte 8.
    device.StaticBatchMesh(0, 8, Indices(three), 2, 3); // past its buffer
    device.StaticBatchMesh(0, 8, Indices(three), -2, 1);
    device.StaticBatchMesh(0, 8, Indices(three), 0, -1);
    device.EndStaticBatching(shared, kIdentity, 0, 0);
    EXPECT_EQ(shared.drawnIndices.size(), 49152u);
    // The two accepted meshes are drawn and counted. Each of the four refusals logs one message
    // and leaves the batch usable.
    EXPECT_EQ(device.Stats().batchedDrawCalls, 2);
    EXPECT_EQ(CountMessages(log, "StaticBatchMesh"), 4);

    // A strip's joins count against the capacity too.
    std::vector<UInt16> strip(49152 - 4, 7);
    std::vector<UInt16> two = {1, 2};
    device.BeginStaticBatching(channels, kPrimitiveTriangleStrip);
    // 49148 is even, so no padding is needed: 49148 + 2 join indices + 2 of the next mesh = 49152.
    device.StaticBatchMesh(0, 8, Indices(strip), 0, int32_t(strip.size()));
    device.StaticBatchMesh(0, 8, Indices(two), 0, 2); // 2 + 2 joins: fits exactly
    device.StaticBatchMesh(0, 8, Indices(two), 0, 1); // 1 + 2 + 1: does not
    device.EndStaticBatching(shared, kIdentity, 0, 0);
    EXPECT_EQ(shared.drawnIndices.size(), 49152u);
}

// ---------------------------------------------------------------------------
// Dynamic batching

namespace
{
// A mesh of `count` vertices: position (v, 2v, 3v), normal (0, 1, 0), colour
// v, uv (v / 10, 1). Either one stream in the default layout or two streams.
struct TestMesh
{
    std::vector<UInt8> bytes;
    // Points into the bytes above, so it is valid as long as this mesh lives. Copying just this
    // description shares the same vertex bytes.
    VertexBufferData data;

    TestMesh(int count, bool twoStreams)
    {
        const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
        const int channelsOfStream1 = (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0);
        // Position 12, normal 12, colour 4 and uv 8 bytes make 36 in one stream. Split, position
        // and normal take 24 in the first stream, colour and uv 12 in the second.
        int stride[2] = {36, 0};
        if (twoStreams)
        {
            stride[0] = 24;
            stride[1] = 12;
        }
        // Offsets count from the start of a vertex within its own stream, so the colour moves from
        // 24 to 0 and the uv from 28 to 4 when they get a second stream.
        const UInt8 offsets[kShaderChannelCount] = {0, 12, UInt8(twoStreams ? 0 : 24), UInt8(twoStreams ? 4 : 28), 0, 0};
        for (int c = 0; c < 4; ++c)
        {
            ChannelInfo& info = data.channels[c];
            info.stream = UInt8(twoStreams && (channelsOfStream1 & (1 << c)) ? 1 : 0);
            info.offset = offsets[c];
            info.format = UInt8(VBO::GetDefaultChannelFormat(c));
            info.dimension = UInt8(VBO::GetDefaultChannelDimension(c));
        }
        data.streams[0].channelMask = twoStreams ? 3u : mask;
        data.streams[0].stride = UInt8(stride[0]);
        if (twoStreams)
        {
            data.streams[1].channelMask = UInt32(channelsOfStream1);
            data.streams[1].stride = UInt8(stride[1]);
            // The second stream begins after all vertices of the first, for 6 vertices at byte 6 x
            // 24 = 144.
            data.streams[1].offset = UInt32(stride[0] * count);
        }
        bytes.resize(size_t(stride[0] + stride[1]) * count);
        for (int v = 0; v < count; ++v)
        {
            const float position[3] = {float(v), float(2 * v), float(3 * v)};
            const float normal[3] = {0, 1, 0};
            const UInt8 color[4] = {UInt8(v), UInt8(v), UInt8(v), 255};
            const float uv[2] = {v / 10.0f, 1};
            UInt8* first = bytes.data() + size_t(v) * stride[0];
            // With one stream, colour and uv simply follow the 24 bytes of position and normal, so
            // the same copies serve both layouts.
            UInt8* second = twoStreams ? bytes.data() + data.streams[1].offset + size_t(v) * stride[1] : first + 24;
            std::memcpy(first, position, 12);
            std::memcpy(first + 12, normal, 12);
            std::memcpy(second, color, 4);
            std::memcpy(second + 4, uv, 8);
        }
        // Taken after the resize, which could have moved the storage.
        data.buffer = bytes.data();
        data.bufferSize = int32_t(bytes.size());
        data.vertexCount = count;
    }
};

const UInt32 kMeshMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
}

TEST_F(BatchingTest, DynamicBatchTransformsMeshesAndOffsetsTheirIndices)
{
    for (bool twoStreams : {false, true})
    {
        SCOPED_TRACE(twoStreams ? "two streams" : "one stream");
        BatchDevice d;
        TestMesh mesh(6, twoStreams);
        // The two 9s are skipped by the byte offset of 4. The rest refer to mesh vertices 2 to 5
        // and are rebased by subtracting 2 and adding the vertices already batched: 2, 3, 4 become
        // 0, 1, 2 for the first mesh and 4, 5, 6 for the second.
        std::vector<UInt16> tris = {9, 9, 2, 3, 4, 4, 3, 5};
        d.BeginDynamicBatching(channels, kMeshMask, 100, 100, kPrimitiveTriangles);
        EXPECT_EQ(d.dynamic.mode, kDrawIndexedTriangles);
        EXPECT_EQ(d.dynamic.mask, kMeshMask);
        // Vertices 2..5 of the mesh, twice: once moved, once as they are.
        d.DynamicBatchMesh(kMove, mesh.data, 2, 4, Indices(tris), 4, 6);
        d.DynamicBatchMesh(kIdentity, mesh.data, 2, 4, Indices(tris), 4, 6);
        d.EndDynamicBatching(kNoScaleTransform);
        EXPECT_EQ(d.dynamic.WrittenIndices(), (std::vector<UInt16>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
        EXPECT_EQ(d.dynamic.releasedVertices, 8u);
        EXPECT_EQ(d.dynamic.draws, 1);
        // The vertices already carry their own transforms, so the batch has to be drawn with
        // identity. Any other matrix would transform them twice.
        EXPECT_EQ(std::vector<float>(d.world, d.world + 16), std::vector<float>(kIdentity, kIdentity + 16));
        // Vertex 0 of the batch is mesh vertex 2 moved: (2 x 2 + 10, 4 + 20, 6 + 30);
        // its normal (0, 1, 0) by the 3x3 over its first column's length 2.
        const float* v0 = d.dynamic.VertexFloats(0, 36);
        EXPECT_EQ(std::vector<float>(v0, v0 + 6), (std::vector<float>{14, 24, 36, 0, 0.5f, 0}));
        UInt8 color[4];
        // Four colour bytes occupy the slot of float 6, so they are copied out rather than read as
        // a float.
        std::memcpy(color, v0 + 6, 4);
        EXPECT_EQ(color[0], 2);
        EXPECT_EQ(v0[7], 0.2f);
        // Batch vertex 5 is the second vertex of the second mesh, mesh vertex 3, unmoved: (3, 6,
        // 9). The output has the single 36-byte layout for both source layouts.
        const float* v5 = d.dynamic.VertexFloats(5, 36);
        EXPECT_EQ(std::vector<float>(v5, v5 + 3), (std::vector<float>{3, 6, 9}));
        EXPECT_TRUE(d.dynamic.CanariesIntact());
        const GfxDeviceStats::DrawStats& stats = d.Stats();
        EXPECT_EQ(stats.batches, 1);
        EXPECT_EQ(stats.batchedDrawCalls, 2);
        EXPECT_EQ(stats.batchedTriangles, 4);
        EXPECT_EQ(stats.batchedVertices, 8);
    }
}

TEST_F(BatchingTest, DynamicBatchTopologies)
{
    struct Case
    {
        const char* name;
        GfxPrimitiveType topology;
        std::vector<UInt16> indices; // of mesh vertices 0..3, batched twice
        DynamicVBORenderMode mode;
        std::vector<UInt16> expected;
        // Lines count one per segment and points one per index, so this is a number of primitives
        // rather than of triangles for those.
        int32_t triangles;
    };
    // Both meshes use vertices 0 to 3, so the second one's indices are raised by 4. A quad's 4
    // indices grow to 6, and a line strip of n indices becomes 2 x (n - 1): 0, 1, 2 turns into 0,
    // 1, 1, 2. The odd strip is padded to 0, 1, 2, 2, joined by 2, 4, and the second one is padded
    // again.
    const Case cases[] = {
        {"one quad becomes two triangles", kPrimitiveQuads, {0, 1, 2, 3}, kDrawIndexedTriangles2, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, 4},
        {"strips joined after offsetting", kPrimitiveTriangleStrip, {0, 1, 2}, kDrawIndexedTriangleStrip, {0, 1, 2, 2, 2, 4, 4, 5, 6, 6}, 8},
        {"lines", kPrimitiveLines, {0, 1, 2, 3}, kDrawIndexedLines, {0, 1, 2, 3, 4, 5, 6, 7}, 4},
        {"line strips become segments", kPrimitiveLineStrip, {0, 1, 2}, kDrawIndexedLines, {0, 1, 1, 2, 4, 5, 5, 6}, 4},
        {"points", kPrimitivePoints, {3, 2}, kDrawIndexedPoints, {3, 2, 7, 6}, 4},
    };
    TestMesh mesh(4, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BatchDevice d;
        std::vector<UInt16> indices = c.indices;
        // Eight vertices are exactly what two meshes need, and 12 indices exactly what the two
        // quads expand to, so the quad case fills the chunk to its end.
        d.BeginDynamicBatching(channels, kMeshMask, 8, 12, c.topology);
        EXPECT_EQ(d.dynamic.mode, c.mode);
        d.DynamicBatchMesh(kIdentity, mesh.data, 0, 4, Indices(indices), 0, UInt32(indices.size()));
        d.DynamicBatchMesh(kIdentity, mesh.data, 0, 4, Indices(indices), 0, UInt32(indices.size()));
        d.EndDynamicBatching(0);
        EXPECT_EQ(d.dynamic.WrittenIndices(), c.expected);
        EXPECT_EQ(d.Stats().batchedTriangles, c.triangles);
        EXPECT_TRUE(d.dynamic.CanariesIntact());
    }
}

TEST_F(BatchingTest, DynamicBatchRefusesMeshesItCannotHoldOrRead)
{
    TestMesh mesh(4, false);
    std::vector<UInt16> quad = {0, 1, 2, 0, 2, 3};
    struct Case
    {
        const char* name;
        UInt32 firstVertex, vertexCount, firstIndexByte, indexCount;
        // Damages a copy of the mesh's description. It is null where the arguments themselves are
        // at fault.
        void (*corrupt)(VertexBufferData&);
    };
    // The limits are missed narrowly: vertices 2 + 4 exceed 4, bytes 4 + 12 exceed the 12 of the
    // index buffer, and index 0 lies below first vertex 1. The stream needs 4 x 36 = 144 bytes but
    // is told 143, and a uv at offset 30 would end at 38 in a vertex of 36.
    const Case cases[] = {
        {"more vertices than the mesh has", 2, 4, 0, 0, nullptr},
        {"indices past the index buffer", 0, 4, 4, 6, nullptr},
        {"an index outside the mesh's vertices", 1, 3, 0, 6, nullptr},
        {"a stream running past the vertex data", 0, 4, 0, 6, [](VertexBufferData& d) { d.bufferSize -= 1; }},
        {"a channel in another format", 0, 4, 0, 6, [](VertexBufferData& d) { d.channels[0].format = kChannelFormatFloat16; }},
        {"a channel past its stream's vertex", 0, 4, 0, 6, [](VertexBufferData& d) { d.channels[3].offset = 30; }},
        {"a channel in a stream that does not exist", 0, 4, 0, 6, [](VertexBufferData& d) { d.channels[1].stream = 7; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BatchDevice d;
        LogCapture log;
        VertexBufferData data = mesh.data;
        if (c.corrupt != nullptr)
            c.corrupt(data);
        // Room for 16 of each is ample, so a refusal here comes from the mesh and not from the
        // capacity.
        d.BeginDynamicBatching(channels, kMeshMask, 16, 16, kPrimitiveTriangles);
        d.DynamicBatchMesh(kIdentity, data, c.firstVertex, c.vertexCount, Indices(quad), c.firstIndexByte, c.indexCount);
        d.EndDynamicBatching(0);
        EXPECT_EQ(d.dynamic.releasedVertices, 0u);
        EXPECT_EQ(d.dynamic.releasedIndices, 0u);
        EXPECT_EQ(CountMessages(log, "DynamicBatchMesh"), 1);
    }

    // Capacity: the third mesh passes the vertex maximum, a fourth the index
    // maximum; what fits is kept and nothing is written past the chunk.
    BatchDevice d;
    LogCapture log;
    // Index 0 is valid for the mesh, so nothing but the number of indices can cause the refusal.
    std::vector<UInt16> many(30, 0);
    d.BeginDynamicBatching(channels, kMeshMask, 10, 12, kPrimitiveTriangles);
    d.DynamicBatchMesh(kIdentity, mesh.data, 0, 4, Indices(quad), 0, 6);
    d.DynamicBatchMesh(kIdentity, mesh.data, 0, 4, Indices(quad), 0, 6);
    // Two meshes use 8 of 10 vertices and all 12 indices. A third would need 12 vertices, and it
    // must leave the first two untouched.
    d.DynamicBatchMesh(kIdentity, mesh.data, 0, 4, Indices(quad), 0, 6);
    d.EndDynamicBatching(0);
    EXPECT_EQ(d.dynamic.releasedVertices, 8u);
    EXPECT_EQ(d.dynamic.releasedIndices, 12u);
    EXPECT_TRUE(d.dynamic.CanariesIntact());
    // With room for 100 vertices, the 30 indices against 12 are what does not fit. The device
    // takes a new batch after one that had a refusal.
    d.BeginDynamicBatching(channels, kMeshMask, 100, 12, kPrimitiveTriangles);
    d.DynamicBatchMesh(kIdentity, mesh.data, 0, 4, Indices(many), 0, 30);
    d.EndDynamicBatching(0);
    EXPECT_EQ(d.dynamic.releasedIndices, 0u);
    EXPECT_TRUE(d.dynamic.CanariesIntact());
    // One message from each of the two batches.
    EXPECT_EQ(CountMessages(log, "does not fit the dynamic batch"), 2);
}

TEST_F(BatchingTest, WithoutAChunkNothingIsWrittenOrDrawn)
{
    device.dynamic.fail = true;
    TestMesh mesh(4, false);
    std::vector<UInt16> quad = {0, 1, 2, 0, 2, 3};
    device.BeginDynamicBatching(channels, kMeshMask, 16, 16, kPrimitiveTriangles);
    device.DynamicBatchMesh(kIdentity, mesh.data, 0, 4, Indices(quad), 0, 6);
    device.EndDynamicBatching(0);
    // The chunk is requested once, when the batch begins. Adding a mesh and ending the batch must
    // cope with its absence without asking again.
    EXPECT_EQ(device.dynamic.getChunkCalls, 1);
    EXPECT_EQ(device.dynamic.draws, 0);
    EXPECT_EQ(device.Stats().batches, 0);
}

TEST_F(BatchingTest, AnUnendedDynamicBatchGivesItsChunkBack)
{
    // The null device's dynamic buffer lends one chunk at a time.
    NullGfxDevice null;
    LogCapture log;
    TestMesh mesh(4, false);
    std::vector<UInt16> quad = {0, 1, 2, 0, 2, 3};
    null.BeginDynamicBatching(channels, kMeshMask, 16, 16, kPrimitiveTriangles);
    null.DynamicBatchMesh(kIdentity, mesh.data, 0, 4, Indices(quad), 0, 6);
    // Beginning again while a batch is open gives the old chunk back first. Otherwise the buffer
    // could not lend another one.
    null.BeginDynamicBatching(channels, kMeshMask, 16, 16, kPrimitiveTriangles);
    null.DynamicBatchMesh(kIdentity, mesh.data, 0, 4, Indices(quad), 0, 6);
    null.EndDynamicBatching(0);
    // The abandoned batch is dropped, not drawn: one draw and one batch remain, and a message
    // reports it.
    EXPECT_EQ(null.GetFrameStats().GetDrawStats().drawCalls, 1);
    EXPECT_EQ(null.GetFrameStats().GetDrawStats().batches, 1);
    EXPECT_EQ(CountMessages(log, "was not ended"), 1);
}

TEST_F(BatchingTest, SpritesCarryTheColourAndOptionalDirections)
{
    const SpriteVertex sprite[4] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}, {{0, 1, 0}, {0, 1}}};
    const UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
    const ColorRGBA32 color(10, 20, 30, 40);
    const UInt32 base = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    struct Case
    {
        UInt32 mask;
        UInt32 stride;
        int colorOffset;
    };
    // Position, colour and uv take 12 + 4 + 8 = 24 bytes. A normal adds 12 ahead of the colour,
    // moving it to 24, while a tangent adds 16 at the end and leaves the colour where it is.
    const Case cases[] = {
        {base, 24, 12},
        {base | (1u << kShaderChannelNormal), 36, 24},
        {base | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent), 52, 24},
        {base | (1u << kShaderChannelTangent), 40, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stride);
        BatchDevice d;
        // Exactly two sprites of 4 vertices and 6 indices fit, so a write beyond the second one
        // would hit a canary.
        d.BeginDynamicBatching(channels, c.mask, 8, 12, kPrimitiveTriangles);
        d.DynamicBatchSprite(kMove, sprite, 4, indices, 6, color);
        d.DynamicBatchSprite(kIdentity, sprite, 4, indices, 6, color);
        d.EndDynamicBatching(0);
        EXPECT_EQ(d.dynamic.WrittenIndices(), (std::vector<UInt16>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
        EXPECT_TRUE(d.dynamic.CanariesIntact());
        // Vertex 2: (1, 1, 0) moved to (12, 21, 30); vertex 6 as it is.
        const float* v2 = d.dynamic.VertexFloats(2, c.stride);
        EXPECT_EQ(std::vector<float>(v2, v2 + 3), (std::vector<float>{12, 21, 30}));
        for (UInt32 v = 0; v < 8; ++v)
        {
            ColorRGBA32 written;
            std::memcpy(&written, d.dynamic.vertices.data() + v * c.stride + c.colorOffset, 4);
            EXPECT_EQ(written, color);
        }
        // The uv follows the 4 colour bytes. With the colour at 12 it starts at float (12 + 4) / 4
        // = 4. Vertex 6 is corner 2 of the second sprite, with uv (1, 1).
        const float* uv6 = d.dynamic.VertexFloats(6, c.stride) + (c.colorOffset + 4) / 4;
        EXPECT_EQ(std::vector<float>(uv6, uv6 + 2), (std::vector<float>{1, 1}));
        if (c.mask & (1u << kShaderChannelNormal))
        {
            // The normal comes right after the 3 floats of the position. Here (0, 0, -1) passes
            // through the matrix without being divided by the first column's length 2, as a mesh's
            // normal would be.
            const float* n = v2 + 3;
            EXPECT_EQ(std::vector<float>(n, n + 3), (std::vector<float>{0, 0, -1}));
        }
        if (c.mask & (1u << kShaderChannelTangent))
        {
            // The tangent is the last 16 bytes of the vertex. (1, 0, 0) comes out as (2, 0, 0),
            // keeping the matrix's scale, and w stays -1.
            const float* t = v2 + (c.stride - 16) / 4;
            EXPECT_EQ(std::vector<float>(t, t + 4), (std::vector<float>{2, 0, 0, -1}));
        }
        EXPECT_EQ(d.Stats().batchedTriangles, 4);
    }

    // Other layouts, indices outside the sprite and sprites past the chunk
    // are refused.
    BatchDevice d;
    LogCapture log;
    // Four vertices allow indices 0 to 3, so the 4 is one too high.
    const UInt16 bad[3] = {0, 1, 4};
    d.BeginDynamicBatching(channels, base | (1u << kShaderChannelTexCoord1), 8, 12, kPrimitiveTriangles);
    d.DynamicBatchSprite(kIdentity, sprite, 4, indices, 6, color);
    d.EndDynamicBatching(0);
    // Six vertices hold one sprite. The one with the bad index takes up no room, the next fits,
    // and the last would need 8.
    d.BeginDynamicBatching(channels, base, 6, 12, kPrimitiveTriangles);
    d.DynamicBatchSprite(kIdentity, sprite, 4, bad, 3, color);
    d.DynamicBatchSprite(kIdentity, sprite, 4, indices, 6, color);
    d.DynamicBatchSprite(kIdentity, sprite, 4, indices, 6, color);
    d.EndDynamicBatching(0);
    EXPECT_EQ(d.dynamic.releasedVertices, 4u);
    EXPECT_TRUE(d.dynamic.CanariesIntact());
    // One message each for the unsupported channel, the bad index and the sprite that no longer
    // fits.
    EXPECT_EQ(CountMessages(log, "DynamicBatchSprite"), 3);
}

TEST(AddBatchingStats, AddsOneBatch)
{
    NullGfxDevice device;
    // The arguments are triangles, vertices and draw calls. Each call adds its values to the
    // running totals and counts as one batch.
    device.AddBatchingStats(10, 20, 3);
    device.AddBatchingStats(1, 2, 1);
    const GfxDeviceStats::DrawStats& stats = device.GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.batches, 2);
    EXPECT_EQ(stats.batchedTriangles, 11);
    EXPECT_EQ(stats.batchedVertices, 22);
    EXPECT_EQ(stats.batchedDrawCalls, 4);
}

// ---------------------------------------------------------------------------
// CPU skinning queue

namespace
{
// A vertex buffer whose stream 0 holds `count` packed positions, all zero.
struct SkinTarget
{
    RecordingVBO vbo;
    std::vector<UInt8> bytes;

    SkinTarget(const char* name, std::vector<std::string>* log, int count) : vbo(name, log)
    {
        VertexBufferData data;
        data.channels[0].dimension = 3;
        data.streams[0].channelMask = 1;
        data.streams[0].stride = 12;
        // Zeros make an untouched stream recognisable, since the skinned positions expected below
        // are not zero.
        bytes.assign(size_t(count) * 12, 0);
        data.buffer = bytes.data();
        data.bufferSize = int32_t(bytes.size());
        data.vertexCount = count;
        vbo.SetVertexStreamMode(0, kStreamModeDynamic);
        vbo.UpdateVertexData(data);
    }
    // Reads the buffer's own stream rather than the vector it was filled from, so it shows what
    // skinning wrote.
    const float* Positions() const { return reinterpret_cast<const float*>(vbo.GetVertexStreamData(0)); }
};

using devicetest::SkinSource;

// The parameter chooses between worker threads and inline execution. Both have to give the same
// results and the same log.
class SkinningQueueTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // With workers the jobs run on other threads; without, inline.
        if (GetParam())
            CreateJobScheduler();
    }
    void TearDown() override
    {
        if (GetParam())
            DestroyJobScheduler();
    }
    // The fixture's members are destroyed after TearDown has removed the scheduler, so skinning
    // must be finished by the end of a test.
    NullGfxDevice device;
    std::vector<std::string> log;
};
}

TEST_P(SkinningQueueTest, JobsWriteMappedStreamsThatEndSkinningUnmapsInOrder)
{
    // Targets and sources live until the end of the test, beyond the EndSkinning call that
    // completes the jobs using them.
    SkinTarget a("a", &log, 64), b("b", &log, 64), c("c", &log, 64);
    SkinSource sa(64, 1), sb(64, 2), sc(64, 3, true);
    // Two reserved, three queued: the queue grows while jobs run.
    device.BeginSkinning(2);
    EXPECT_TRUE(device.SkinMesh(sa.info, &a.vbo));
    EXPECT_TRUE(device.SkinMesh(sb.info, &b.vbo));
    EXPECT_TRUE(device.SkinMesh(sc.info, &c.vbo));
    EXPECT_TRUE(a.vbo.IsVertexStreamMapped(0));
    // All three maps are logged as soon as the calls return, so mapping belongs to queueing. No
    // stream is unmapped yet, even if its job is already done.
    EXPECT_EQ(log, (std::vector<std::string>{"map a", "map b", "map c"}));
    device.EndSkinning();
    EXPECT_EQ(log, (std::vector<std::string>{"map a", "map b", "map c", "unmap a", "unmap b", "unmap c"}));
    EXPECT_FALSE(c.vbo.IsVertexStreamMapped(0));
    for (const SkinTarget* t : {&a, &b, &c})
    {
        const float expected = t == &a ? 2.0f : t == &b ? 3.0f : 4.0f;
        EXPECT_EQ(t->Positions()[0], expected);
        // Vertex 63 is the last one, so the first and last positions together show that the job
        // covered the whole stream.
        EXPECT_EQ(t->Positions()[63 * 3], expected);
        EXPECT_EQ(t->Positions()[63 * 3 + 1], 1.0f);
    }
    // The source built with the extra flag yields y = 11 where the others yield 1, so each target
    // received its own source's result.
    EXPECT_EQ(c.Positions()[1], 11.0f);
    EXPECT_EQ(b.Positions()[1], 1.0f);
    // The queue is empty: a second frame starts afresh.
    log.clear();
    SkinSource again(64, 5);
    // A stale entry from the first frame would show as a further unmap in the log or as an old x
    // of 2 instead of 6.
    device.BeginSkinning(1);
    EXPECT_TRUE(device.SkinMesh(again.info, &a.vbo));
    device.EndSkinning();
    EXPECT_EQ(log, (std::vector<std::string>{"map a", "unmap a"}));
    EXPECT_EQ(a.Positions()[0], 6.0f);
}

TEST_P(SkinningQueueTest, RefusedRecordsQueueNothing)
{
    LogCapture capture;
    // The small target has 4 vertices for records of 8, so skinning into it would write past its
    // stream.
    SkinTarget ok("ok", &log, 8), broken("broken", &log, 8), small("small", &log, 4);
    broken.vbo.failMap = true;
    SkinSource s1(8, 1), s2(8, 1), s3(8, 1), s4(8, 1);
    std::vector<float> own(8 * 3, 0.0f);
    // Without a target buffer the record names its destination itself, here room for 8 packed
    // positions.
    s4.info.destinationVertices = own.data();
    device.BeginSkinning(4);
    EXPECT_FALSE(device.SkinMesh(s1.info, &broken.vbo)); // stream 0 cannot be mapped
    EXPECT_FALSE(device.SkinMesh(s2.info, &small.vbo));  // the stream is shorter than the record
    EXPECT_TRUE(device.SkinMesh(s3.info, &ok.vbo));
    EXPECT_TRUE(device.SkinMesh(s4.info, nullptr)); // into the record's own memory
    device.EndSkinning();
    // A failed map is not followed by an unmap. The short stream is unmapped at once, before the
    // next record is queued, and the record with its own memory leaves no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"map broken", "map small", "unmap small", "map ok", "unmap ok"}));
    EXPECT_EQ(ok.Positions()[0], 2.0f);
    EXPECT_EQ(own[0], 2.0f);
    // Still zero: the refusal came before any vertex was written.
    EXPECT_EQ(small.Positions()[0], 0.0f);
    // Of the two refusals, one logs a message with this name.
    EXPECT_EQ(CountMessages(capture, "SkinMesh"), 1);
}

// Runs each queue test twice and names the runs after the way their jobs execute, which makes a
// failure that needs threads easy to spot.
INSTANTIATE_TEST_SUITE_P(Scheduling, SkinningQueueTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? std::string("Workers") : std::string("Inline"); });

// Normals and tangents leave a batch with the matrix's 3x3 over the length
// of its first column (1 when that length is 1e-6 or less), on the kernel
// path of one interleaved stream and the generic one alike; positions take
// the whole matrix and the tangent's w is copied.
TEST(BatchVertexTransform, DirectionsAreDividedByTheFirstColumnsLength)
{
    struct Case
    {
        const char* name;
        float m[16];
        float normal[3];  // of the source normal (0, 0, -1)
        float tangent[3]; // of the source tangent (1, 0, 0)
    };
    // With scale 2, the normal becomes (0, 0, -2) / 2. With 3 on x alone, z stays -1 and is still
    // divided by 3, so a result need not have unit length. The last two columns are too short to
    // divide by: the divisor is 1 and the products stay as they are, -2 and 1e-7.
    const Case cases[] = {
        {"uniform scale 2", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}, {0, 0, -1}, {1, 0, 0}},
        {"scale 3 on x only", {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 0, -1.0f / 3}, {1, 0, 0}},
        {"degenerate first column", {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, {0, 0, -2}, {0, 0, 0}},
        {"tiny first column", {1e-7f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 0, -1}, {1e-7f, 0, 0}},
    };
    // position, normal, tangent packed as the batch's own layout
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    // Ten floats, 40 bytes: position at 0, normal at byte 12, tangent at 24 with its w of -1.
    const float vertex[10] = {1, 1, 1, 0, 0, -1, 1, 0, 0, -1};
    for (const Case& c : cases)
        for (bool severalStreams : {false, true})
        {
            const uint8_t* base = reinterpret_cast<const uint8_t*>(vertex);
            // The entries follow the channel order, so the tangent comes last. Channels missing
            // from the mask have a null source and stride 0.
            const uint8_t* sources[kBatchChannelCount] = {base, base + 12, nullptr, nullptr, nullptr, base + 24};
            const int strides[kBatchChannelCount] = {40, 40, 0, 0, 0, 40};
            float out[10] = {};
            // The data is the same single stream both times. Just the flag differs, which sends it
            // through the other path for comparison.
            TransformVerticesForBatch(sources, strides, mask, out, c.m, 1, severalStreams);
            const char* path = severalStreams ? "generic" : "kernel";
            // For position (1, 1, 1) the x result is the sum of the matrix's first row, with
            // uniform scale 2 + 0 + 0 + 1 = 3. Unlike the directions, it is not divided.
            EXPECT_FLOAT_EQ(out[0], c.m[0] + c.m[4] + c.m[8] + c.m[12]) << c.name << " " << path;
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_NEAR(out[3 + i], c.normal[i], 1e-6f) << c.name << " " << path << " normal " << i;
                EXPECT_NEAR(out[6 + i], c.tangent[i], 1e-6f) << c.name << " " << path << " tangent " << i;
            }
            EXPECT_EQ(out[9], -1.0f) << c.name << " " << path;
        }
}
