/*
 * Manages the memory behind Metal draws: mesh vertex and index buffers, per-frame scratch space
 * for dynamic geometry and indices, the ring of shader constants, and the fog records. Mesh data
 * stays in buffers owned by its MetalVBO, while short-lived data is appended to scratch buffers
 * whose fill mark moves forward with use. Before old memory is used again, its frame number is
 * checked against the completed frame, and memory the GPU may still read is replaced by a new
 * buffer. The draw methods bind streams, obtain a descriptor, let the device prepare the draw, and
 * issue it only if that succeeds.
 */
#include "Runtime/GfxDevice/Metal/MetalBuffers.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Half.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

namespace
{
// Option 0 selects shared storage with the default CPU cache mode. The rest of the code depends on
// that, since it writes to buffers through contents().
MTLRef<MTLBuffer> MetalNewBuffer(MTLDevice& device, const void* bytes, int32_t length)
{
    return bytes != nullptr ? device.newBufferWithBytes(bytes, uint64_t(length), 0) : device.newBufferWithLength(uint64_t(length), 0);
}

// Keeps the buffer only if its length matches exactly, so a shrink from 600 to 300 bytes also
// allocates. With null bytes a matching buffer is left as it is. The length reported is that of
// the resulting buffer, 0 when creation failed.
MTLRef<MTLBuffer> MetalUpdateBuffer(MTLDevice& device, MTLRef<MTLBuffer> buffer, bool forceNew, const void* bytes, int32_t length,
    int32_t* outLength)
{
    if (!buffer || forceNew || buffer->length() != size_t(length))
        buffer = MetalNewBuffer(device, bytes, length);
    else if (bytes != nullptr)
        std::memcpy(buffer->contents(), bytes, size_t(length));
    if (outLength != nullptr)
        *outLength = buffer ? int32_t(buffer->length()) : 0;
    return buffer;
}

// Metal has no quad primitive, so quads fall to the default and are drawn as triangles; DrawVBO
// expands their indices beforehand.
MTLPrimitiveType ToMetalPrimitive(GfxPrimitiveType t)
{
    switch (t)
    {
    case kPrimitiveTriangleStrip: return MTLPrimitiveTypeTriangleStrip;
    case kPrimitiveLines: return MTLPrimitiveTypeLine;
    case kPrimitiveLineStrip: return MTLPrimitiveTypeLineStrip;
    case kPrimitivePoints: return MTLPrimitiveTypePoint;
    default: return MTLPrimitiveTypeTriangle;
    }
}

// Counted in indices: 64000 of them take 128000 bytes, which fits the first scratch allocation of
// 131072.
enum { kIndexScratchLimit = 64000 };
}

// Makes room for size more bytes after the fill mark, or starts a new buffer. With 130048 of
// 131072 bytes used, a request for 2048 needs 132096, so a buffer of that length is created and
// writing restarts at 0. Callers must read used and buffer after this call, and must hold their
// own reference if they still need the old buffer.
void MetalScratchBuffer::EnsureCapacity(MTLDevice& device, int32_t size)
{
    const int64_t need = int64_t(MetalAlign64(size)) + used;
    if (capacity >= need)
        return;
    buffer = device.newBufferWithLength(uint64_t(need), 0);
    // A failed allocation leaves capacity 0, so the next request tries again.
    capacity = buffer ? int32_t(need) : 0;
    used = 0;
}

// ---- Index scratch

UInt16* GfxDeviceMetal::AllocateIndexScratch(int32_t indexCount, int32_t& outBytes)
{
    outBytes = 0;
    // The scratch reservation holds 64000 indices; a larger request is
    // refused rather than written past the reservation.
    if (indexCount <= 0 || indexCount > kIndexScratchLimit)
    {
        if (indexCount > kIndexScratchLimit)
            ErrorString("Metal: too many indices for one draw (at most 64000)");
        return nullptr;
    }
    // The space is handed out but not yet taken: the caller advances used once it has written its
    // indices. A second request before that would get the same memory.
    MetalScratchBuffer& s = *GetMetalContext().currentScratch;
    const int32_t bytes = indexCount * 2;
    if (!s.buffer)
    {
        const int32_t size = std::max(bytes, 131072);
        s.buffer = GetMTLDevice().newBufferWithLength(uint64_t(size), 0);
        // Recorded even if the allocation failed. The null check below catches that, and the next
        // call comes back here because the buffer is still null.
        s.capacity = size;
        s.used = 0;
    }
    s.EnsureCapacity(GetMTLDevice(), bytes);
    if (!s.buffer)
        return nullptr;
    outBytes = bytes;
    return reinterpret_cast<UInt16*>(s.WritePosition());
}

// ---- Constant ring

void MetalConstantRing::Reset()
{
    for (auto& b : m_Buffers)
        b.reset();
    m_Contents = nullptr;
    // Points at the last buffer, so the first NextBuffer wraps round to buffer 0.
    m_Current = kBufferCount - 1;
    m_BlockStart = m_BlockSize = 0;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
    std::memset(m_FrameTags, 0, sizeof(m_FrameTags));
    m_FrameNumber = 0;
}

void MetalConstantRing::SetFrame(int32_t frameNumber)
{
    // Must be set before NextBuffer, which tags the chosen buffer with this number.
    m_FrameNumber = frameNumber;
    NextBuffer();
    m_BlockSize = 0;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
}

void MetalConstantRing::NextBuffer()
{
    m_Current = (m_Current + 1) % kBufferCount;
    MTLRef<MTLBuffer>& b = m_Buffers[m_Current];
    // A buffer whose tag may still be in flight is replaced, not overwritten. This also covers a
    // frame that goes round the whole ring: it meets its own tag and gets new memory, so its
    // earlier draws keep their constants.
    if ((!b || MetalFrameMayBeInFlight(m_FrameTags[m_Current], m_CompletedFrame.load(std::memory_order_acquire))) && m_Device != nullptr)
    {
        b = m_Device->newBufferWithLength(kBufferSize, 0);
        if (b)
            b->setLabel("ConstBuffer_" + std::to_string(m_FrameNumber));
    }
    m_FrameTags[m_Current] = m_FrameNumber;
    m_Contents = b ? static_cast<UInt8*>(b->contents()) : nullptr;
    m_BlockStart = 0;
}

// Opens a block behind the previous one. The order for a draw is BeginBlock, Reserve per stage,
// EndBlock, then writing through StageData and Bind.
void MetalConstantRing::BeginBlock()
{
    m_BlockStart += m_BlockSize;
    m_BlockSize = 0;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
}

// Stage offsets are relative to the block, so they survive a move to another buffer. Reserving 192
// bytes and then 80 gives offsets 0 and 192 and a block of 272. The limit is tested by subtraction
// so that a huge size cannot overflow the sum. A refused request leaves the block unchanged.
void MetalConstantRing::Reserve(int32_t kind, int32_t size)
{
    if (kind < 0 || kind >= 6 || size < 0 || size > kBufferSize - m_BlockSize)
    {
        ErrorString("Metal: constant block reservation out of range");
        return;
    }
    m_StageOffsets[kind] = m_BlockSize;
    m_StageSizes[kind] = size;
    m_BlockSize += size;
}

void MetalConstantRing::EndBlock()
{
    m_BlockSize = MetalAlign64(m_BlockSize);
    // The block's place is settled here. It moves to the start of the next buffer as a whole if it
    // would cross the end, and nothing is copied, so constants must be written after this call.
    if (m_BlockStart + m_BlockSize > kBufferSize)
        NextBuffer();
}

// Copies the current block to fresh space, so that the next draw can change some constants while
// earlier draws still read theirs. A block of 320 bytes at 640 is copied to 960. Stage offsets
// stay valid because they are relative.
void MetalConstantRing::CarryForward()
{
    if (m_BlockSize <= 0 || m_Contents == nullptr)
        return;
    const int32_t to = m_BlockStart + m_BlockSize;
    if (to + m_BlockSize > kBufferSize)
    {
        // The old buffer stays referenced until the copy is done.
        MTLRef<MTLBuffer> old = m_Buffers[m_Current];
        // Taken before NextBuffer, which replaces m_Contents and sets the block start to 0.
        const UInt8* from = m_Contents + m_BlockStart;
        NextBuffer();
        if (m_Contents != nullptr)
            std::memcpy(m_Contents, from, size_t(m_BlockSize));
        return;
    }
    std::memmove(m_Contents + to, m_Contents + m_BlockStart, size_t(m_BlockSize));
    m_BlockStart = to;
}

void MetalConstantRing::Bind(int32_t kind, MTLRenderCommandEncoder& encoder)
{
    // Constants occupy buffer index 0 in both stages. The offset is that of the current block, so
    // a block that has moved must be bound again.
    if (kind == kShaderVertex)
        encoder.setVertexBuffer(m_Buffers[m_Current], uint64_t(m_BlockStart + m_StageOffsets[kShaderVertex]), 0);
    else
        encoder.setFragmentBuffer(m_Buffers[m_Current], uint64_t(m_BlockStart + m_StageOffsets[kShaderFragment]), 0);
}

UInt8* MetalConstantRing::StageData(int32_t kind, int32_t& outSize) const
{
    outSize = 0;
    // A stage with nothing reserved gets null, as does a ring whose buffer could not be created;
    // callers have to check before writing.
    if (kind < 0 || kind >= 6 || m_Contents == nullptr || m_StageSizes[kind] <= 0)
        return nullptr;
    outSize = m_StageSizes[kind];
    return m_Contents + m_BlockStart + m_StageOffsets[kind];
}

// ---- MetalVBO

void MetalVBO::UpdateVertexData(const VertexBufferData& data)
{
    MTLDevice& device = m_Device.GetMTLDevice();
    m_StrideMask = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        m_Streams[s] = data.streams[s];
        // Computed in 64 bits, so the range test below sees the true product even where 32 bits
        // would overflow.
        const int64_t size = int64_t(data.vertexCount) * data.streams[s].stride;
        const bool inside = data.buffer != nullptr && data.vertexCount >= 0 &&
            int64_t(data.streams[s].offset) + size <= int64_t(data.bufferSize) && size <= INT32_MAX;
        if (size > 0 && !inside)
            ErrorString("Metal: vertex stream lies outside the mesh data");
        if (size > 0 && inside)
        {
            m_StreamBuffers[s] = MetalUpdateBuffer(device, m_StreamBuffers[s], false, data.buffer + data.streams[s].offset, int32_t(size), nullptr);
            // Set for accepted streams alone. A rejected stream keeps a zero stride and loses its
            // buffer, so no stale data of the previous mesh is drawn.
            m_StrideMask |= UInt32(data.streams[s].stride) << (8 * s);
        }
        else
            m_StreamBuffers[s].reset();
    }
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    m_VertexCount = std::max(data.vertexCount, 0);
}

void MetalVBO::UpdateIndexData(const IndexBufferData& data)
{
    // Indices are 16-bit, hence two bytes each. The stored length comes from the buffer and is 0
    // if creation failed, which makes DrawVBO return early.
    if (data.indices != nullptr && data.count > 0)
        m_IndexBuffer = MetalUpdateBuffer(m_Device.GetMTLDevice(), m_IndexBuffer, false, data.indices, data.count * 2, &m_IndexLength);
    else
    {
        m_IndexBuffer.reset();
        m_IndexLength = 0;
    }
}

// The common step of both mesh draw methods. Vertex buffers and the default buffer are bound
// before PrepareDraw, and its result decides whether the draw is issued.
bool MetalVBO::BindAndPrepare(const ChannelBindings& channels)
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_StreamBuffers[s])
            m_Device.SetVertexBuffer(m_StreamBuffers[s], 0, s);
    const MetalVertexDescriptorEntry* entry = m_Device.GetVertexDescriptor(channels, m_Channels, m_StrideMask);
    if (entry != nullptr && entry->needsDefaultBuffer)
        m_Device.BindDefaultAttributeBuffer();
    return m_Device.PrepareDraw(entry, channels);
}

void MetalVBO::DrawVBO(const ChannelBindings& channels, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology, UInt32,
    UInt32 vertexCount)
{
    if (m_IndexLength == 0)
        return;
    if (!m_StreamBuffers[0] || !m_IndexBuffer)
    {
        ConsolePrintf("metal: VB or IB is null\n");
        return;
    }
    // The start is a byte offset and must be even for 16-bit indices. In a 600-byte buffer, offset
    // 540 with 30 indices ends exactly at 600 and passes; 31 indices are refused. The sum is taken
    // in 64 bits so that large arguments cannot wrap.
    if (uint64_t(firstIndexByte) + uint64_t(indexCount) * 2 > uint64_t(m_IndexLength) || (firstIndexByte & 1) != 0)
    {
        ErrorString("Metal: draw reads indices past the index buffer");
        return;
    }
    MTLRef<MTLBuffer> indexBuffer = m_IndexBuffer;
    uint64_t indexOffset = firstIndexByte;
    uint64_t drawIndices = indexCount;
    if (topology == kPrimitiveQuads)
    {
        // Four indices become six, and an incomplete quad is dropped: 10 indices give 2 quads and
        // 12 indices. The scratch limit allows 10666 quads for one draw. Zero quads end at the
        // null check, without an error.
        const int32_t quads = int32_t(indexCount / 4);
        int32_t bytes = 0;
        UInt16* dst = m_Device.AllocateIndexScratch(quads * 6, bytes);
        if (dst == nullptr)
            return;
        const UInt16* src = reinterpret_cast<const UInt16*>(static_cast<const UInt8*>(m_IndexBuffer->contents()) + firstIndexByte);
        const size_t converted = VBO::ConvertQuadsToTriangles(dst, size_t(bytes), src, size_t(quads));
        MetalScratchBuffer& s = *GetMetalContext().currentScratch;
        indexBuffer = s.buffer;
        // Read after the allocation, which may have reset the fill mark, and before the advance of
        // 12 bytes per converted quad.
        indexOffset = uint64_t(s.used);
        s.used += int32_t(converted * 12);
        drawIndices = converted * 6;
    }
    if (!BindAndPrepare(channels))
        return;
    MTLRenderCommandEncoder* encoder = m_Device.GetEncoder();
    encoder->drawIndexedPrimitives(ToMetalPrimitive(topology), drawIndices, MTLIndexTypeUInt16, indexBuffer, indexOffset);
    m_Device.GetFrameStats().AddDrawCall(int32_t(indexCount), int32_t(vertexCount), topology);
}

void MetalVBO::DrawCustomIndexed(const ChannelBindings& channels, void* indices, UInt32 indexCount, GfxPrimitiveType topology, UInt32,
    UInt32, UInt32 drawVertexCount)
{
    if (!m_StreamBuffers[0])
    {
        ConsolePrintf("metal: VB is null\n");
        return;
    }
    if (indices == nullptr || indexCount == 0)
        return;
    int32_t bytes = 0;
    // The cap keeps the cast to a signed count positive; a count that large is then refused by the
    // scratch limit.
    UInt16* dst = m_Device.AllocateIndexScratch(int32_t(std::min<UInt32>(indexCount, INT32_MAX / 4)), bytes);
    if (dst == nullptr)
        return;
    // The indices are copied, so the caller may reuse its array as soon as this method returns.
    std::memcpy(dst, indices, size_t(bytes));
    MetalScratchBuffer& s = *GetMetalContext().currentScratch;
    MTLRef<MTLBuffer> scratch = s.buffer;
    const int32_t offset = s.used;
    if (BindAndPrepare(channels))
    {
        m_Device.GetEncoder()->drawIndexedPrimitives(ToMetalPrimitive(topology), indexCount, MTLIndexTypeUInt16, scratch, uint64_t(offset));
        m_Device.GetFrameStats().AddDrawCall(int32_t(indexCount), int32_t(drawVertexCount), topology);
    }
    // Takes the written range even if the draw was skipped, so the next request starts behind it.
    s.used += MetalAlign64(bytes);
}

bool MetalVBO::MapVertexStream(VertexStreamData& out, unsigned stream)
{
    if (stream >= kMaxVertexStreams || !m_StreamBuffers[stream])
    {
        ConsolePrintf("metal: attempt to map null vertex buffer\n");
        return false;
    }
    // Points straight into the stream's buffer, so writes need no later upload. The pointer lasts
    // until UpdateVertexData replaces or drops that buffer.
    out.buffer = static_cast<UInt8*>(m_StreamBuffers[stream]->contents());
    out.channelMask = m_Streams[stream].channelMask;
    out.stride = m_Streams[stream].stride;
    out.vertexCount = m_VertexCount;
    return true;
}

// Adds the strides packed in the mask. With 1000 vertices, strides 32 and 12 and 6000 bytes of
// indices the result is 50000.
int32_t MetalVBO::GetRuntimeMemorySize() const
{
    int64_t strides = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        strides += (m_StrideMask >> (8 * s)) & 0xFF;
    return int32_t(std::min<int64_t>(int64_t(m_IndexLength) + int64_t(m_VertexCount) * strides, INT32_MAX));
}

// ---- DynamicMetalVBO

void DynamicMetalVBO::SetFrame(int32_t frameNumber, int32_t completedFrame)
{
    // The unsigned cast keeps the slot within 0 to 2 even for a negative frame number. Frame 7
    // uses slot 1, last used by frame 4.
    const int slot = int(uint32_t(frameNumber) % 3u);
    for (MetalScratchBuffer* r : {&m_IndexRecords[slot], &m_VertexRecords[slot]})
    {
        if (MetalFrameMayBeInFlight(r->frameNumber, completedFrame))
            r->capacity = 0;
        r->frameNumber = frameNumber;
        r->used = 0;
    }
    m_CurrentIndex = &m_IndexRecords[slot];
    m_CurrentVertex = &m_VertexRecords[slot];
}

// Built at first use and shared by later quad draws. Quad 1 gets the indices 5, 6, 4, 6, 7, 4.
// With 16380 quads the highest index is 65519, which still fits in 16 bits.
const MTLRef<MTLBuffer>& DynamicMetalVBO::GetQuadIndexBuffer()
{
    if (!m_QuadIndexBuffer)
    {
        std::vector<UInt16, StlAllocatorWithLabel<UInt16, kMemDynamicGeometry>> indices(size_t(kQuadIndexQuads) * 6);
        for (int q = 0; q < kQuadIndexQuads; ++q)
        {
            UInt16* i = &indices[size_t(q) * 6];
            const UInt16 b = UInt16(q * 4);
            i[0] = UInt16(b + 1), i[1] = UInt16(b + 2), i[2] = b, i[3] = UInt16(b + 2), i[4] = UInt16(b + 3), i[5] = b;
        }
        m_QuadIndexBuffer = m_Device.GetMTLDevice().newBufferWithBytes(indices.data(), indices.size() * 2, 0);
    }
    return m_QuadIndexBuffer;
}

// Lends out space at the fill marks without advancing them. The caller fills it, calls
// ReleaseChunk with the real counts, and may then call DrawChunk; a second GetChunk before the
// release would hand out the same memory.
bool DynamicMetalVBO::GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode,
    void** outVertices, void** outIndices)
{
    MTLDevice& device = m_Device.GetMTLDevice();
    const UInt32 stride = UInt32(VBO::GetDefaultVertexStride(channelMask));
    // A request for zero vertices still reserves room for 8, but m_MaxVertices stays 0, so a
    // release counts none of them.
    const uint64_t vertexBytes = uint64_t(stride) * (maxVertices != 0 ? maxVertices : 8);
    const uint64_t indexBytes = uint64_t(maxIndices) * 2;
    if (vertexBytes > uint64_t(INT32_MAX) / 2 || indexBytes > uint64_t(INT32_MAX) / 2)
    {
        ErrorString("Metal: dynamic geometry chunk too large");
        return false;
    }
    m_LendedChunk = true;
    m_LastChunkChannels = channelMask;
    m_LastChunkStride = stride;
    m_LastRenderMode = renderMode;
    m_MaxVertices = maxVertices;
    m_MaxIndices = 0;
    m_CurrentVertex->EnsureCapacity(device, int32_t(vertexBytes));
    if (outVertices != nullptr)
        *outVertices = m_CurrentVertex->WritePosition();
    // Read after EnsureCapacity, because a new buffer restarts at 0.
    m_VertexOffset = m_CurrentVertex->used;
    // Strips and quads are drawn without caller indices. Their index limit stays 0, so
    // ReleaseChunk clamps whatever index count it is given.
    if (maxIndices != 0 && renderMode != kDrawTriangleStrip && renderMode != kDrawQuads)
    {
        m_CurrentIndex->EnsureCapacity(device, int32_t(indexBytes));
        if (outIndices != nullptr)
            *outIndices = m_CurrentIndex->WritePosition();
        m_IndexOffset = m_CurrentIndex->used;
        m_MaxIndices = maxIndices;
    }
    else if (outIndices != nullptr)
        *outIndices = nullptr;
    return m_CurrentVertex->buffer != nullptr;
}

void DynamicMetalVBO::ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices)
{
    m_LendedChunk = false;
    // Counts above what GetChunk reserved would run past the memory handed
    // out; they are clamped to the reservation.
    if (actualVertices > m_MaxVertices || actualIndices > m_MaxIndices)
        ErrorString("Metal: dynamic geometry released with more than it reserved");
    actualVertices = std::min(actualVertices, m_MaxVertices);
    actualIndices = std::min(actualIndices, m_MaxIndices);
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    const bool stripOrQuads = m_LastRenderMode == kDrawTriangleStrip || m_LastRenderMode == kDrawQuads;
    if (actualVertices != 0 && (actualIndices != 0 || stripOrQuads))
    {
        // Advances by what was really used, so the rest of the reservation is free again. With 100
        // vertices of 24 bytes reserved and 40 used, the mark moves by 960 bytes.
        m_CurrentVertex->used += MetalAlign64(int32_t(actualVertices * m_LastChunkStride));
        m_CurrentIndex->used += MetalAlign64(int32_t(actualIndices * 2));
    }
    else
        m_LastChunkChannels = 0;
}

// Changes neither the chunk nor the fill marks, so one chunk can be drawn repeatedly with
// different bindings until the next GetChunk or SetFrame.
void DynamicMetalVBO::DrawChunk(const ChannelBindings& channels)
{
    if (m_LastChunkChannels == 0 || !m_CurrentVertex->buffer)
        return;
    m_Device.SetVertexBuffer(m_CurrentVertex->buffer, m_VertexOffset, 0);
    const MetalVertexDescriptorEntry* entry = m_Device.GetVertexDescriptorForDefaultLayout(channels, m_LastChunkChannels);
    if (entry != nullptr && entry->needsDefaultBuffer)
        m_Device.BindDefaultAttributeBuffer();
    if (!m_Device.PrepareDraw(entry, channels))
        return;
    MTLRenderCommandEncoder* encoder = m_Device.GetEncoder();
    GfxDeviceStats& stats = m_Device.GetFrameStats();
    const int32_t v = int32_t(m_LastChunkVertices), n = int32_t(m_LastChunkIndices);
    auto indexed = [&](MTLPrimitiveType type) {
        encoder->drawIndexedPrimitives(type, uint64_t(n), MTLIndexTypeUInt16, m_CurrentIndex->buffer, uint64_t(m_IndexOffset));
    };
    switch (m_LastRenderMode)
    {
    case kDrawIndexedTriangles:
    case kDrawIndexedTriangles2:
        indexed(MTLPrimitiveTypeTriangle);
        stats.AddDrawCall(n, v, kPrimitiveTriangles);
        break;
    case kDrawTriangleStrip:
        encoder->drawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, uint64_t(v));
        stats.AddDrawCall(v, v, kPrimitiveTriangleStrip);
        break;
    case kDrawQuads:
    {
        // The shared quad index buffer holds 16380 quads; more are clamped.
        int32_t quads = v / 4;
        if (quads > kQuadIndexQuads)
        {
            ErrorString("Metal: dynamic quad chunk above 16380 quads drawn in part");
            quads = kQuadIndexQuads;
        }
        encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, uint64_t(quads) * 6, MTLIndexTypeUInt16, GetQuadIndexBuffer(), 0);
        stats.AddDrawCall(quads * 4, v, kPrimitiveQuads);
        break;
    }
    case kDrawIndexedTriangleStrip:
        indexed(MTLPrimitiveTypeTriangleStrip);
        stats.AddDrawCall(n, v, kPrimitiveTriangleStrip);
        break;
    case kDrawIndexedLines:
        indexed(MTLPrimitiveTypeLine);
        stats.AddDrawCall(n, v, kPrimitiveLines);
        break;
    case kDrawIndexedPoints:
        indexed(MTLPrimitiveTypePoint);
        stats.AddDrawCall(n, v, kPrimitivePoints);
        break;
    default:
        indexed(MTLPrimitiveTypeTriangle);
        stats.AddDrawCall(0, v, kPrimitiveTriangles);
        break;
    }
}

void DynamicMetalVBO::DrawImmediate(GfxPrimitiveType type, int32_t texCoordCount, const ChannelBindings& channels, int32_t vertexCount,
    const void* vertices)
{
    if (vertexCount <= 0 || vertices == nullptr)
        return;
    const int32_t bytes = vertexCount * int32_t(sizeof(MetalImmediateVertex));
    m_CurrentVertex->EnsureCapacity(m_Device.GetMTLDevice(), bytes);
    if (!m_CurrentVertex->buffer)
        return;
    std::memcpy(m_CurrentVertex->WritePosition(), vertices, size_t(bytes));
    const int32_t offset = m_CurrentVertex->used;
    // Space is taken before PrepareDraw, so a skipped draw still uses it up. The bind offset was
    // saved first.
    m_CurrentVertex->used += MetalAlign64(bytes);
    m_Device.SetVertexBuffer(m_CurrentVertex->buffer, offset, 0);
    const MetalVertexDescriptorEntry* entry = m_Device.GetImmediateVertexDescriptor(texCoordCount, channels.GetSourceMask());
    if (entry != nullptr && entry->needsDefaultBuffer)
        m_Device.BindDefaultAttributeBuffer();
    if (!m_Device.PrepareDraw(entry, channels))
        return;
    MTLRenderCommandEncoder* encoder = m_Device.GetEncoder();
    GfxDeviceStats& stats = m_Device.GetFrameStats();
    switch (type)
    {
    case kPrimitiveTriangles: encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, uint64_t(vertexCount)); break;
    case kPrimitiveTriangleStrip: encoder->drawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, uint64_t(vertexCount)); break;
    case kPrimitiveQuads:
        encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, uint64_t(std::min(vertexCount / 4, int32_t(kQuadIndexQuads))) * 6,
            MTLIndexTypeUInt16, GetQuadIndexBuffer(), 0);
        break;
    case kPrimitiveLines: encoder->drawPrimitives(MTLPrimitiveTypeLine, 0, uint64_t(vertexCount)); break;
    default: break;
    }
    // Depends on the order of the enum: types after kPrimitiveLines are reported as triangles with
    // a count of 0.
    stats.AddDrawCall(type <= kPrimitiveLines ? vertexCount : 0, vertexCount, type <= kPrimitiveLines ? type : kPrimitiveTriangles);
}

// ---- Device slots

VBO* GfxDeviceMetal::CreateVBO()
{
    MetalVBO* vbo = TEVLO_NEW(MetalVBO, kMemGfxDevice)(*this);
    RegisterVBO(vbo);
    return vbo;
}

void GfxDeviceMetal::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Taken out of the registry before it is freed, so the registry holds no dangling pointer.
    UnregisterVBO(vbo);
    TEVLO_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO& GfxDeviceMetal::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
    {
        m_DynamicVBO = TEVLO_NEW(DynamicMetalVBO, kMemGfxDevice)(*this);
        // Selects the scratch records for the current frame. Without it, an object created in the
        // middle of a frame would have none to write to until the next frame starts.
        m_DynamicVBO->SetFrame(GetMetalContext().currentFrame, GetMetalContext().completedFrame.load());
    }
    return *m_DynamicVBO;
}

void GfxDeviceMetal::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFFogColor, fog.color[0], fog.color[1], fog.color[2], fog.color[3]);
    const float range = fog.end - fog.start;
    // Linear fog is stored as a slope and an offset. Start 10 and end 60 give a = 0.02, slope
    // -0.02 and offset 1.2, which is 1 at distance 10 and 0 at 60. A range of nearly zero would
    // divide by almost nothing, so both terms stay 0.
    const float a = (fog.fogMode == kFogLinear && std::fabs(range) > 0.0001f) ? 1.0f / range : 0.0f;
    float values[8] = {fog.density * 1.2011224f, fog.density * 1.442695f, 0.0f, 0.0f, fog.color[0], fog.color[1], fog.color[2], fog.color[3]};
    if (fog.fogMode == kFogLinear && a != 0.0f)
    {
        values[2] = -a;
        values[3] = fog.end * a;
    }
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFFogParams, values[0], values[1], values[2], values[3]);
    // The built-in parameters are already updated here, so an unchanged fog or a missing buffer
    // skips the buffer record alone.
    if (std::memcmp(values, m_LastFogValues, sizeof(values)) == 0 || !m_FogBuffer)
        return;
    std::memcpy(m_LastFogValues, values, sizeof(values));
    // Moves to a new record, because draws already encoded still refer to the old one by offset.
    // After offset 32736 it wraps to 0.
    m_FogWriteOffset = m_FogWriteOffset + 32 >= 32768 ? 0 : m_FogWriteOffset + 32;
    UInt8* record = static_cast<UInt8*>(m_FogBuffer->contents()) + m_FogWriteOffset;
    // A record is 32 bytes: four float parameters, the color as four halves, and 8 zero bytes.
    std::memcpy(record, values, 16);
    uint16_t halves[4];
    ConvertFloatsToHalves(values + 4, halves, 4);
    std::memcpy(record + 16, halves, 8);
    std::memset(record + 24, 0, 8);
}

// The newest record and its remembered values stay, so enabling the same fog again writes nothing
// new to the buffer.
void GfxDeviceMetal::DisableFog()
{
    m_FogParams.fogMode = kFogDisabled;
    m_FogParams.density = 0.0f;
}
