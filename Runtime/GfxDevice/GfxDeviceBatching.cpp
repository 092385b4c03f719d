/*
 * Gathers skinning work and small meshes so that many of them cost one wait or one draw. Each of
 * the three parts is a begin, add, end sequence, and all keep their progress in one BatchingState
 * per device. Skinning maps a buffer and queues a job per mesh, then waits, unmaps and releases in
 * EndSkinning. The static part copies indices into an array of its own and passes it to the vertex
 * buffer at the end; the dynamic part borrows a chunk of the dynamic buffer, fills it, and returns
 * and draws it at the end. A mesh or sprite refused by a batch is left out before any count or
 * output changes, so the batch goes on with the others.
 */
#include <algorithm>
#include <cstring>
#include <deque>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Skinning/SkinMeshInfo.h"
#include "Runtime/GfxDevice/SpriteVertex.h"
#include "Runtime/GfxDevice/VBO.h"

// The CPU skinning queue and geometry batching of the base device. Skinning
// jobs write straight into the mapped stream 0 of each mesh's buffer and are
// joined once per frame; static batches draw ranges of one shared vertex
// buffer with one merged index list; dynamic batches transform every mesh
// into the dynamic buffer and draw once with an identity world matrix.

namespace
{
// Sizes the index array in BeginStaticBatching and bounds StaticBatchMesh, so both must keep using
// this one constant. At two bytes an index the array takes 98304 bytes.
constexpr UInt32 kStaticBatchMaxIndices = 49152;
// Batched indices are 16-bit: no batch may address more vertices.
constexpr UInt32 kMaxBatchVertices = 65536;

// Statistics ticks are nanoseconds of the statistics clock, so a test clock
// gives exact figures.
int64_t NowTicks() { return int64_t(GetGfxStatsTime() * 1e9); }

bool IsTopology(GfxPrimitiveType topology) { return topology >= kPrimitiveTriangles && topology < kPrimitiveTypeCount; }

// Chooses the mode by what ends up in the chunk, not by the topology the caller named, so it has
// to agree with the conversions in DynamicBatchMesh.
DynamicVBORenderMode RenderModeForBatch(GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip: return kDrawIndexedTriangleStrip;
    case kPrimitiveQuads: return kDrawIndexedTriangles2; // quads arrive as triangles
    case kPrimitiveLines: return kDrawIndexedLines;
    case kPrimitiveLineStrip: return kDrawIndexedLines; // strips arrive as segments
    case kPrimitivePoints: return kDrawIndexedPoints;
    default: return kDrawIndexedTriangles;
    }
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The range [first index byte, + count indices) of an index buffer, or null
// with an error when it lies outside the buffer's indices.
const UInt16* IndexRange(const IndexBufferData& indices, int64_t firstIndexByte, int64_t indexCount, const char* operation)
{
    // Null means two things: nothing to read here, or a refusal below. Callers tell them apart by
    // testing for null together with indexCount > 0.
    if (indexCount == 0)
        return nullptr;
    const int64_t available = indices.count > 0 ? int64_t(indices.count) * int64_t(sizeof(UInt16)) : 0;
    // The start is compared with the available bytes before it is subtracted, and the count is
    // compared by division, so nothing here overflows. With 100 indices (200 bytes) and a start at
    // byte 50, at most 75 indices pass. An odd start is refused because it would split 16-bit
    // indices.
    if (indices.indices == nullptr || firstIndexByte < 0 || indexCount < 0 || (firstIndexByte & 1) != 0 ||
        firstIndexByte > available || indexCount > (available - firstIndexByte) / int64_t(sizeof(UInt16)))
    {
        ErrorString(FormatString("%s: the indices lie outside the index buffer", operation));
        return nullptr;
    }
    return reinterpret_cast<const UInt16*>(static_cast<const UInt8*>(indices.indices) + firstIndexByte);
}

// Appends indices + offset (mod 2^16; callers have checked every result lies
// inside the batch's vertices), joining strips with degenerate triangles.
class IndexWriter
{
public:
    // Begins just past what earlier meshes wrote, so a new writer per mesh continues the same
    // list. The caller must have checked the room with Needed, as nothing is checked while
    // writing.
    IndexWriter(UInt16* destination, UInt32 written, bool joinStrips) : m_Out(destination + written), m_Written(written), m_Join(joinStrips) {}

    // Indices a mesh of `count` indices adds, joins included.
    static UInt32 Needed(UInt32 count, UInt32 alreadyWritten, bool joinStrips)
    {
        if (count == 0)
            return 0;
        if (!joinStrips)
            return count;
        // Has to match what Append writes, or the capacity checks of the callers fail to cover it.
        // A strip of 5 indices needs 6 places as the first strip and 8 after another one.
        return count + (alreadyWritten > 0 ? 2 : 0) + (count & 1);
    }

    void Append(const UInt16* indices, UInt32 count, UInt16 offset)
    {
        if (count == 0)
            return;
        const UInt16 first = UInt16(indices[0] + offset);
        // Repeating the previous strip's last index and the new strip's first makes zero-area
        // triangles between them. Strips 0 1 2 3 and 4 5 6 become 0 1 2 3 3 4 4 5 6 6, the last 6
        // being the padding below. Reading m_Out[-1] is valid only because something was written
        // before.
        if (m_Join && m_Written > 0)
        {
            m_Out[0] = m_Out[-1];
            m_Out[1] = first;
            Advance(2);
        }
        for (UInt32 i = 0; i < count; ++i)
            m_Out[i] = UInt16(indices[i] + offset);
        Advance(count);
        // Keeps the total even, so the next strip begins at an even position. Triangles in a strip
        // alternate their winding, and an odd start would turn the next mesh's faces around.
        if (m_Join && (count & 1) != 0)
        {
            m_Out[0] = m_Out[-1];
            Advance(1);
        }
    }

    UInt32 GetWritten() const { return m_Written; }

private:
    void Advance(UInt32 n)
    {
        m_Out += n;
        m_Written += n;
    }
    UInt16* m_Out;
    UInt32 m_Written;
    bool m_Join;
};

// Lowest and highest of a list of indices.
void IndexBounds(const UInt16* indices, size_t count, UInt32& lowest, UInt32& highest)
{
    // Starts inverted so that the first index replaces both. An empty list therefore gives 65535
    // and 0, which callers must not read as bounds: they test the count first.
    UInt16 lo = 0xFFFF, hi = 0;
    for (size_t i = 0; i < count; ++i)
    {
        lo = std::min(lo, indices[i]);
        hi = std::max(hi, indices[i]);
    }
    lowest = lo;
    highest = hi;
}

using TempIndexArray = std::vector<UInt16, StlAllocatorWithLabel<UInt16, kMemTempAlloc>>;
}

// The skinning, static and dynamic fields are independent of each other, so a static and a dynamic
// batch may be open at once, but never two of a kind. The object and its static index array
// outlive the batches and are reused until DestroyBatchingState.
struct GfxDevice::BatchingState
{
    struct SkinEntry
    {
        // The queue's own copy, whose block is released once the job is done, by EndSkinning or
        // DestroyBatchingState.
        SkinMeshInfo info;
        // Its stream 0 stays mapped from SkinMesh until EndSkinning. Null when the record brings
        // its own destination, in which case there is nothing to unmap.
        VBO* vbo = nullptr;
    };
    // Jobs hold pointers to their entries while the queue grows: a deque
    // never moves the entries it already holds.
    std::deque<SkinEntry, StlAllocatorWithLabel<SkinEntry, kMemDynamicArray>> skinQueue;
    // -1 stands for no open group; SkinMesh then runs its work on the calling thread.
    int skinGroup = -1;
    UInt32 skinReserved = 0;
    UInt32 skinSubmitted = 0;
    bool skinning = false;

    // Allocated by the first BeginStaticBatching and kept for later batches.
    UInt16* staticIndices = nullptr;
    ChannelBindings staticChannels;
    int64_t staticStart = 0;
    UInt32 staticIndexCount = 0;
    // The sum of the meshes' vertices, not the width of the range they span. Meshes of 50 vertices
    // at 100 and 20 vertices at 400 give a count of 70 but a range from 100 up to, not including,
    // 420.
    UInt32 staticVertexCount = 0;
    int32_t staticMeshCount = 0;
    GfxPrimitiveType staticTopology = kPrimitiveTriangles;
    // The largest value, so that the first mesh's start replaces it in the minimum.
    UInt32 staticFirstVertex = 0xFFFFFFFFu;
    UInt32 staticVertexEnd = 0;
    bool staticActive = false;

    ChannelBindings dynamicChannels;
    UInt32 dynamicMask = 0;
    UInt32 dynamicMaxVertices = 0;
    UInt32 dynamicMaxIndices = 0;
    // Moves forward with each mesh, while indexBase stays at the chunk's start and
    // dynamicIndexCount gives the place of the next index.
    UInt8* vertexWrite = nullptr;
    UInt16* indexBase = nullptr;
    UInt32 dynamicVertexCount = 0;
    UInt32 dynamicIndexCount = 0;
    int32_t dynamicMeshCount = 0;
    GfxPrimitiveType dynamicTopology = kPrimitiveTriangles;
    UInt32 dynamicStride = 0;
    // True while a chunk is on loan from the dynamic buffer. It doubles as the sign of an open
    // batch: without it the add and end functions return silently.
    bool chunkObtained = false;
    int64_t dynamicStart = 0;

    // Room for `vertices` more vertices and `indices` more indices in the
    // chunk (and within 16-bit indices).
    bool DynamicFits(uint64_t vertices, uint64_t indices) const
    {
        // The 64-bit parameters widen the sums, so large counts cannot wrap around and appear to
        // fit.
        const uint64_t vertexLimit = std::min<uint64_t>(dynamicMaxVertices, kMaxBatchVertices);
        return dynamicVertexCount + vertices <= vertexLimit && dynamicIndexCount + indices <= dynamicMaxIndices;
    }
};

GfxDevice::BatchingState& GfxDevice::GetBatchingState()
{
    if (m_Batching == nullptr)
        m_Batching = TEVLO_NEW(BatchingState, kMemGfxDevice)();
    return *m_Batching;
}

void GfxDevice::DestroyBatchingState()
{
    if (m_Batching == nullptr)
        return;
    BatchingState& state = *m_Batching;
    // Jobs still running write into buffers and read records: join them. The
    // buffers may be gone by now, so they are not unmapped.
    if (state.skinGroup >= 0 && GetJobScheduler() != nullptr)
        GetJobScheduler()->WaitForGroup(state.skinGroup);
    for (BatchingState::SkinEntry& entry : state.skinQueue)
        entry.info.Release();
    if (state.staticIndices != nullptr)
        TEVLO_FREE(kMemBatchedGeometry, state.staticIndices);
    TEVLO_DELETE(m_Batching, kMemGfxDevice);
    m_Batching = nullptr;
}

// For triangle strips the joins count towards this limit too, up to three extra indices per mesh.
UInt32 GfxDevice::GetStaticBatchMaxIndices() { return kStaticBatchMaxIndices; }

// ---------------------------------------------------------------------------
// CPU skinning

void GfxDevice::BeginSkinning(int32_t maxSkinCount)
{
    BatchingState& state = GetBatchingState();
    if (state.skinning)
    {
        ErrorString("BeginSkinning: the previous skinning was not ended; it is ended now");
        EndSkinning();
    }
    state.skinning = true;
    // A count of zero or less reserves nothing and opens no group, so each mesh is then skinned
    // inside SkinMesh.
    state.skinReserved = maxSkinCount > 0 ? UInt32(maxSkinCount) : 0;
    state.skinSubmitted = 0;
    state.skinGroup = -1;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && state.skinReserved > 0)
        state.skinGroup = scheduler->BeginGroup(int(state.skinReserved));
}

// Takes over the record and maps stream 0 of the buffer as its destination, if there is one. A
// true result means the record was accepted, not that its vertices are ready: they are complete
// only after EndSkinning has waited for the jobs.
bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    BatchingState& state = GetBatchingState();
    // On every refusal the record's block is released here, as on success
    // after the job: the caller hands the record over either way.
    SkinMeshInfo info = skin;
    if (vbo != nullptr)
    {
        VertexStreamData mapped;
        if (!vbo->MapVertexStream(mapped, 0))
        {
            info.Release();
            return false;
        }
        // The job writes vertexCount x stride bytes in the record's layout.
        info.destinationVertices = mapped.buffer;
        // The stride must match exactly, but the buffer may be larger than the record needs: room
        // for 500 vertices accepts a record of 300. The destination is stored before IsValid runs,
        // so the record is judged as the job will see it.
        if (mapped.buffer == nullptr || mapped.stride != info.destinationStride || mapped.vertexCount < info.vertexCount || !info.IsValid())
        {
            ErrorString("SkinMesh: the vertex buffer's stream 0 does not match the skin record");
            // EndSkinning unmaps only the buffers of queued entries, so a refused one must be
            // unmapped here.
            vbo->UnmapVertexStream(0);
            info.Release();
            return false;
        }
    }
    else if (!info.IsValid())
    {
        ErrorString("SkinMesh: the skin record describes no usable stream");
        info.Release();
        return false;
    }
    state.skinQueue.push_back(BatchingState::SkinEntry{info, vbo});
    // The job gets the address of the queued copy, because the local record is gone when this
    // function returns.
    SkinMeshInfo* queued = &state.skinQueue.back().info;
    JobScheduler* scheduler = GetJobScheduler();
    // Past the reserved count (or without a group) the job runs here: the
    // group's job array holds exactly what BeginSkinning reserved.
    const bool submitted = scheduler != nullptr && state.skinGroup >= 0 && state.skinSubmitted < state.skinReserved &&
                           scheduler->SubmitJob(state.skinGroup, &SkinMeshJob, queued, nullptr);
    // A job the scheduler turns down is run here as well, so a queued record is skinned either
    // way. Only accepted jobs count against the reservation.
    if (submitted)
        ++state.skinSubmitted;
    else
        SkinMeshJob(queued);
    return true;
}

void GfxDevice::EndSkinning()
{
    // The wait must come first: unmapping a buffer or releasing a record while a job runs would
    // take away memory it still uses. The group number is reset afterwards so that
    // DestroyBatchingState does not wait for a finished group.
    BatchingState& state = GetBatchingState();
    if (state.skinGroup >= 0 && GetJobScheduler() != nullptr)
        GetJobScheduler()->WaitForGroup(state.skinGroup);
    state.skinGroup = -1;
    for (BatchingState::SkinEntry& entry : state.skinQueue)
    {
        if (entry.vbo != nullptr)
            entry.vbo->UnmapVertexStream(0);
        entry.info.Release();
    }
    state.skinQueue.clear();
    state.skinReserved = 0;
    state.skinSubmitted = 0;
    state.skinning = false;
}

// ---------------------------------------------------------------------------
// Static batching

void GfxDevice::BeginStaticBatching(const ChannelBindings& channels, GfxPrimitiveType topology)
{
    BatchingState& state = GetBatchingState();
    // Cleared before the topology check, so after a refusal no batch is open: StaticBatchMesh
    // reports an error and EndStaticBatching does nothing. A batch that was never ended is dropped
    // undrawn.
    state.staticActive = false;
    if (!IsTopology(topology))
    {
        ErrorString("BeginStaticBatching: unknown topology");
        return;
    }
    if (state.staticIndices == nullptr)
        state.staticIndices =
            static_cast<UInt16*>(TEVLO_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchMaxIndices * sizeof(UInt16), 32));
    state.staticStart = NowTicks();
    state.staticChannels = channels;
    state.staticIndexCount = 0;
    state.staticVertexCount = 0;
    state.staticMeshCount = 0;
    state.staticTopology = topology;
    state.staticFirstVertex = 0xFFFFFFFFu;
    state.staticVertexEnd = 0;
    state.staticActive = true;
}

void GfxDevice::StaticBatchMesh(UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices, int32_t firstIndexByte, int32_t indexCount)
{
    BatchingState& state = GetBatchingState();
    if (!state.staticActive)
    {
        ErrorString("StaticBatchMesh: no static batch has begun");
        return;
    }
    // The sum is formed in 64 bits because the end of the range is stored in 32 bits below and
    // would otherwise wrap to a small value.
    if (indexCount < 0 || uint64_t(firstVertex) + vertexCount > 0xFFFFFFFFu)
    {
        ErrorString("StaticBatchMesh: invalid vertex or index count");
        return;
    }
    const UInt16* source = IndexRange(indices, firstIndexByte, indexCount, "StaticBatchMesh");
    // Only a refused range stops here. A mesh with no indices goes on, adding its vertices and
    // itself to the counts.
    if (source == nullptr && indexCount > 0)
        return;
    const bool join = state.staticTopology == kPrimitiveTriangleStrip;
    const UInt32 needed = IndexWriter::Needed(UInt32(indexCount), state.staticIndexCount, join);
    // The subtraction cannot wrap, as the written count never passes the capacity. With 48000
    // indices written, 1152 are left and a triangle mesh of 1155 is refused.
    if (needed > kStaticBatchMaxIndices - state.staticIndexCount)
    {
        ErrorString("StaticBatchMesh: the mesh does not fit the static batch's index buffer (GetStaticBatchMaxIndices)");
        return;
    }
    state.staticVertexCount += vertexCount;
    state.staticFirstVertex = std::min(state.staticFirstVertex, firstVertex);
    // Widens one range over all the meshes, which the final draw passes along with the indices.
    state.staticVertexEnd = std::max(state.staticVertexEnd, firstVertex + vertexCount);
    // The indices already address the shared vertex buffer.
    IndexWriter writer(state.staticIndices, state.staticIndexCount, join);
    writer.Append(source, UInt32(indexCount), 0);
    state.staticIndexCount = writer.GetWritten();
    ++state.staticMeshCount;
}

void GfxDevice::EndStaticBatching(VBO& vbo, const float matrix[16], int32_t transformType, int32_t)
{
    BatchingState& state = GetBatchingState();
    if (!state.staticActive)
        return;
    // Set before the draw, since the whole batch shares this one matrix: unlike dynamic batches,
    // the vertices are not transformed here.
    SetWorldMatrixAndType(matrix, transformType);
    // A batch without indices issues no draw, yet its time and counts still enter the statistics
    // below.
    if (state.staticIndexCount > 0)
        vbo.DrawCustomIndexed(state.staticChannels, state.staticIndices, state.staticIndexCount, state.staticTopology, state.staticFirstVertex,
            state.staticVertexEnd, state.staticVertexCount);
    m_Stats.GetDrawStats().batchTicks += NowTicks() - state.staticStart;
    m_Stats.AddBatch(GetPrimitiveCount(int32_t(state.staticIndexCount), state.staticTopology), int32_t(state.staticVertexCount),
        state.staticMeshCount);
    state.staticActive = false;
}

// ---------------------------------------------------------------------------
// Dynamic batching

void GfxDevice::BeginDynamicBatching(const ChannelBindings& channels, UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices,
    GfxPrimitiveType topology)
{
    BatchingState& state = GetBatchingState();
    if (state.chunkObtained)
    {
        // The unfinished batch's chunk goes back undrawn, or the dynamic
        // buffer would stay lent.
        ErrorString("BeginDynamicBatching: the previous dynamic batch was not ended; it is dropped");
        GetDynamicVBO().ReleaseChunk(0, 0);
    }
    state.chunkObtained = false;
    if (!IsTopology(topology))
    {
        ErrorString("BeginDynamicBatching: unknown topology");
        return;
    }
    state.dynamicStart = NowTicks();
    state.dynamicChannels = channels;
    // Drops bits beyond the known channels. The stride, the chunk request and the vertex writing
    // all take this same mask, so that they agree on one vertex layout.
    state.dynamicMask = channelMask & ((1u << kShaderChannelCount) - 1);
    state.dynamicMaxVertices = maxVertices;
    // Quads become two triangles (six indices) per four; a line strip of n
    // indices becomes n - 1 segments of two.
    uint64_t indices = maxIndices;
    // Sizes the chunk for the converted indices: 8 quad indices become 12. For a line strip, two
    // per index is slightly more than needed, as 5 indices make 4 segments and thus 8 indices,
    // with 10 reserved. The 64-bit value keeps the doubling from overflowing before the clamp.
    if (topology == kPrimitiveQuads)
        indices = indices / 4 * 6;
    else if (topology == kPrimitiveLineStrip)
        indices = indices * 2;
    state.dynamicMaxIndices = UInt32(std::min<uint64_t>(indices, 0xFFFFFFFFu));
    state.dynamicVertexCount = 0;
    state.dynamicIndexCount = 0;
    state.dynamicMeshCount = 0;
    state.dynamicTopology = topology;
    state.dynamicStride = UInt32(GetBatchVertexStride(state.dynamicMask));
    void* vertices = nullptr;
    void* indexChunk = nullptr;
    // These maximums are only a reservation; EndDynamicBatching reports what was really used. If
    // no chunk is given, the meshes that follow are ignored without an error.
    state.chunkObtained = GetDynamicVBO().GetChunk(state.dynamicMask, state.dynamicMaxVertices, state.dynamicMaxIndices,
        RenderModeForBatch(topology), &vertices, &indexChunk);
    state.vertexWrite = static_cast<UInt8*>(vertices);
    state.indexBase = static_cast<UInt16*>(indexChunk);
    // A null pointer is accepted for a part of which nothing was requested.
    if (state.chunkObtained && ((vertices == nullptr && state.dynamicMaxVertices > 0) || (indexChunk == nullptr && state.dynamicMaxIndices > 0)))
    {
        // A chunk without the memory it promised is useless: give it back.
        GetDynamicVBO().ReleaseChunk(0, 0);
        state.chunkObtained = false;
    }
}

void GfxDevice::DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices, UInt32 firstVertex, UInt32 vertexCount,
    const IndexBufferData& indices, UInt32 firstIndexByte, UInt32 indexCount)
{
    // All checks come before the first write into the chunk, because a half-written mesh could not
    // be taken back.
    BatchingState& state = GetBatchingState();
    if (!state.chunkObtained)
        return;
    const UInt16* source = IndexRange(indices, firstIndexByte, indexCount, "DynamicBatchMesh");
    if (source == nullptr && indexCount > 0)
        return;
    // Every source channel of the mask must lie inside the vertex data, in
    // the layout the batch writes.
    if (uint64_t(firstVertex) + vertexCount > uint64_t(vertices.vertexCount > 0 ? vertices.vertexCount : 0))
    {
        ErrorString("DynamicBatchMesh: the vertex range lies outside the vertex data");
        return;
    }
    const uint64_t bufferSize = vertices.bufferSize > 0 ? uint64_t(vertices.bufferSize) : 0;
    const UInt8* sources[kShaderChannelCount] = {};
    int strides[kShaderChannelCount] = {};
    int firstStream = -1;
    bool severalStreams = false;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(state.dynamicMask & (1u << c)))
            continue;
        const ChannelInfo& channel = vertices.channels[c];
        if (!channel.IsValid())
            continue; // written as zeros
        // Colours are four bytes whatever dimension they are described with.
        if (channel.format != VBO::GetDefaultChannelFormat(c) ||
            (channel.format != kChannelFormatColor && channel.dimension != VBO::GetDefaultChannelDimension(c)))
        {
            ErrorString("DynamicBatchMesh: a vertex channel is not in the batch's vertex format");
            return;
        }
        // The stream number is tested before it is used as an array index; an invalid one leaves
        // null for the next check to refuse.
        const StreamInfo* stream = channel.stream < kMaxVertexStreams ? &vertices.streams[channel.stream] : nullptr;
        const uint64_t size = uint64_t(VBO::GetDefaultChannelSize(c));
        // The channel must end within its stride, and the last vertex within the buffer. A 12-byte
        // channel at offset 24 of a 32-byte stride would end at 36 and is refused. Vertices 10 to
        // 29 at that stride need 960 bytes past the stream's offset.
        if (stream == nullptr || vertices.buffer == nullptr || uint64_t(channel.offset) + size > stream->stride ||
            (vertexCount > 0 && uint64_t(stream->offset) + (uint64_t(firstVertex) + vertexCount) * stream->stride > bufferSize))
        {
            ErrorString("DynamicBatchMesh: a vertex channel lies outside the vertex data");
            return;
        }
        // Points at the range's first vertex, so vertex 0 of the transform is firstVertex of the
        // source data.
        sources[c] = vertices.buffer + stream->offset + uint64_t(firstVertex) * stream->stride + channel.offset;
        strides[c] = stream->stride;
        // Notes whether the channels come from more than one stream, which the transform is told
        // below.
        if (firstStream < 0)
            firstStream = channel.stream;
        else if (firstStream != channel.stream)
            severalStreams = true;
    }
    if (vertexCount > 0 && firstVertex > 0xFFFFu)
    {
        ErrorString("DynamicBatchMesh: the first vertex is beyond 16-bit indices");
        return;
    }
    UInt32 lowest = 0, highest = 0;
    IndexBounds(source, indexCount, lowest, highest);
    // The lower bound is tested first, so the subtraction cannot wrap. With firstVertex 100 and 50
    // vertices, indices 100 to 149 pass.
    if (indexCount > 0 && (lowest < firstVertex || highest - firstVertex >= vertexCount))
    {
        ErrorString("DynamicBatchMesh: an index refers outside the mesh's vertices");
        return;
    }

    // Quads become triangles and line strips segments before they are
    // appended; other topologies go as they are.
    TempIndexArray converted;
    const UInt16* appended = source;
    UInt32 appendedCount = indexCount;
    if (state.dynamicTopology == kPrimitiveQuads)
    {
        // Indices that do not fill a quad are dropped: 10 indices give 2 quads and 12 triangle
        // indices.
        const size_t quads = indexCount / 4;
        converted.resize(quads * 6);
        VBO::ConvertQuadsToTriangles(converted.data(), converted.size() * sizeof(UInt16), source, quads);
        appended = converted.data();
        appendedCount = UInt32(converted.size());
    }
    else if (state.dynamicTopology == kPrimitiveLineStrip)
    {
        // Fewer than two indices make no segment, and the test keeps the unsigned n - 1 from
        // wrapping at zero. The strip 7 8 9 becomes 7 8 8 9.
        const size_t segments = indexCount > 1 ? indexCount - 1 : 0;
        converted.resize(segments * 2);
        for (size_t i = 0; i < segments; ++i)
        {
            converted[i * 2] = source[i];
            converted[i * 2 + 1] = source[i + 1];
        }
        appended = converted.data();
        appendedCount = UInt32(converted.size());
    }
    const bool join = state.dynamicTopology == kPrimitiveTriangleStrip;
    // Measured after conversion and with strip joins included, since that is what reaches the
    // chunk.
    const UInt32 needed = IndexWriter::Needed(appendedCount, state.dynamicIndexCount, join);
    if (!state.DynamicFits(vertexCount, needed))
    {
        ErrorString("DynamicBatchMesh: the mesh does not fit the dynamic batch");
        return;
    }
    IndexWriter writer(state.indexBase, state.dynamicIndexCount, join);
    // Moves indices from the source's numbering to the batch's, and may wrap below zero on
    // purpose. With 40 vertices batched and firstVertex 100 the offset is 65476, and index 103
    // becomes 65579, which is 43 in 16 bits: the mesh's fourth vertex.
    writer.Append(appended, appendedCount, UInt16(state.dynamicVertexCount - firstVertex));
    state.dynamicIndexCount = writer.GetWritten();

    TransformVerticesForBatch(sources, strides, state.dynamicMask, state.vertexWrite, matrix, vertexCount, severalStreams);
    state.vertexWrite += size_t(vertexCount) * state.dynamicStride;
    // Raised only after the index offset has been taken from it, since that offset is the number
    // of vertices before this mesh.
    state.dynamicVertexCount += vertexCount;
    ++state.dynamicMeshCount;
}

void GfxDevice::DynamicBatchSprite(const float matrix[16], const SpriteVertex* vertices, UInt32 vertexCount, const UInt16* indices,
    UInt32 indexCount, ColorRGBA32 color)
{
    BatchingState& state = GetBatchingState();
    if (!state.chunkObtained)
        return;
    // Sprites write position, colour and uv, plus normals and tangents when
    // the batch has them: the batch must have exactly that layout.
    const UInt32 optional = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    const UInt32 required = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    // Normal and tangent bits are masked out before comparing, so either may be present; a missing
    // required channel or another extra one refuses the sprite.
    if ((state.dynamicMask & ~optional) != required)
    {
        ErrorString("DynamicBatchSprite: the batch's channels are not those of sprite vertices");
        return;
    }
    if ((vertexCount > 0 && vertices == nullptr) || (indexCount > 0 && indices == nullptr))
    {
        ErrorString("DynamicBatchSprite: no sprite geometry");
        return;
    }
    UInt32 lowest = 0, highest = 0;
    IndexBounds(indices, indexCount, lowest, highest);
    // Sprite indices count from zero, so only the upper bound needs testing.
    if (indexCount > 0 && highest >= vertexCount)
    {
        ErrorString("DynamicBatchSprite: an index refers outside the sprite's vertices");
        return;
    }
    if (!state.DynamicFits(vertexCount, indexCount))
    {
        ErrorString("DynamicBatchSprite: the sprite does not fit the dynamic batch");
        return;
    }
    // The number of vertices already batched becomes the base of the sprite's indices: after four
    // sprites of 4 vertices, the next starts at 16. Narrowing it to 16 bits loses nothing for a
    // sprite with vertices, because DynamicFits holds the total to 65536.
    WriteSpriteGeometry(state.vertexWrite, state.indexBase + state.dynamicIndexCount, matrix, vertices, vertexCount, indices, indexCount,
        color.GetPacked(), UInt16(state.dynamicVertexCount), state.dynamicMask);
    state.vertexWrite += size_t(vertexCount) * state.dynamicStride;
    state.dynamicVertexCount += vertexCount;
    state.dynamicIndexCount += indexCount;
    ++state.dynamicMeshCount;
}

void GfxDevice::EndDynamicBatching(int32_t transformType)
{
    BatchingState& state = GetBatchingState();
    if (!state.chunkObtained)
        return;
    DynamicVBO& dynamic = GetDynamicVBO();
    // Hands the chunk back with the sizes really filled, ahead of the draw that reads it.
    dynamic.ReleaseChunk(state.dynamicVertexCount, state.dynamicIndexCount);
    // The vertices were already transformed by their own meshes' matrices, so another world matrix
    // would move them twice.
    SetWorldMatrixAndType(kIdentity, transformType);
    dynamic.DrawChunk(state.dynamicChannels);
    m_Stats.GetDrawStats().batchTicks += NowTicks() - state.dynamicStart;
    // Quads and line strips were turned into triangles and segments.
    int32_t primitives;
    // The index count is that of the converted list, so quads are counted as triangles: 2 quads
    // wrote 12 indices and count as 4.
    switch (state.dynamicTopology)
    {
    case kPrimitiveQuads: primitives = int32_t(state.dynamicIndexCount / 3); break;
    case kPrimitiveLineStrip: primitives = GetPrimitiveCount(int32_t(state.dynamicIndexCount), kPrimitiveLines); break;
    default: primitives = GetPrimitiveCount(int32_t(state.dynamicIndexCount), state.dynamicTopology); break;
    }
    m_Stats.AddBatch(primitives, int32_t(state.dynamicVertexCount), state.dynamicMeshCount);
    // The chunk is back, so a second end does nothing and the next begin does not release it
    // again.
    state.chunkObtained = false;
}

void GfxDevice::AddBatchingStats(int32_t batchedTris, int32_t batchedVerts, int32_t batchedCalls)
{
    // Adds the caller's figures as they are; unlike the two end functions it records no batching
    // time.
    m_Stats.AddBatch(batchedTris, batchedVerts, batchedCalls);
}
