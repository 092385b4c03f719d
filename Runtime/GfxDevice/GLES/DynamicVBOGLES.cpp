// The per-draw geometry buffer of the GLES devices.
#include "Runtime/GfxDevice/GLES/DynamicVBOGLES.h"
#include <algorithm>
#include <cstring>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES/DrawSetupGLES.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/VertexBufferGLES.h"

namespace
{
// Integer division drops the remainder, so 100 rounded to 64 is 163 / 64 = 2, times 64 = 128. A
// value already on the boundary stays as it is, and 0 stays 0. The multiple must not be 0.
size_t RoundUp(size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// Quads take the default branch because DrawChunk turns them into indexed triangles.
GfxPrimitiveType PrimitiveOfMode(DynamicVBORenderMode mode)
{
    switch (mode)
    {
    case kDrawTriangleStrip:
    case kDrawIndexedTriangleStrip: return kPrimitiveTriangleStrip;
    case kDrawIndexedLines: return kPrimitiveLines;
    case kDrawIndexedPoints: return kPrimitivePoints;
    default: return kPrimitiveTriangles;
    }
}

// Writes two triangles for each four vertices, so the output needs room for quads x 6 entries.
// Quad 1 starts at vertex 4 and gives 5, 6, 4 and 6, 7, 4. Indices are 16 bits wide: quad 16383
// ends at vertex 65535, and any further quad would wrap round to vertex 0.
void FillQuadIndices(UInt16* out, size_t quads)
{
    for (size_t q = 0; q < quads; ++q)
    {
        const UInt16 v = UInt16(q * 4);
        UInt16* d = out + q * 6;
        d[0] = UInt16(v + 1);
        d[1] = UInt16(v + 2);
        d[2] = v;
        d[3] = UInt16(v + 2);
        d[4] = UInt16(v + 3);
        d[5] = v;
    }
}

// Serves both buffer and client-memory chunks. With a GL buffer the caller passes a null base and
// the pointers become plain byte offsets into it; with buffer 0 the base is the CPU address.
// Channels missing from the mask get an entry too, so the caller has to hand the same mask to
// SetupVertexAttribsGLES.
void ChunkSources(UInt32 mask, UInt32 stride, GLuint buffer, const UInt8* base, VertexChannelSourceGLES out[kShaderChannelCount])
{
    UInt32 offsets[kShaderChannelCount];
    GetChunkLayoutGLES(mask, offsets);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        out[c].buffer = buffer;
        out[c].pointer = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offsets[c]);
        out[c].stride = GLsizei(stride);
        out[c].components = VBO::GetDefaultChannelDimension(c);
        out[c].type = c == kShaderChannelColor ? GL_UNSIGNED_BYTE : GL_FLOAT;
        out[c].normalizedByte = c == kShaderChannelColor;
        // Colour is packed as four bytes that GL scales to 0..1, whatever the default dimension of
        // the channel says.
        if (c == kShaderChannelColor)
            out[c].components = 4;
    }
}

// Counts a chunk draw the way the statistics count primitives.
void CountChunk(GfxDeviceGLES& device, int32_t primitives, UInt32 vertices)
{
    // Strip counts arrive as count - 2, which is -1 for a single vertex; the clamp keeps such
    // draws from lowering the totals. Lines and points are added to the triangle count as well.
    GfxDeviceStats::DrawStats& s = device.GetFrameStats().GetDrawStats();
    ++s.drawCalls;
    s.triangles += std::max(primitives, 0);
    s.primitives += std::max(primitives, 0);
    s.vertices += int32_t(vertices);
}
} // namespace

// Packs the channels of the mask in ascending order without padding and returns the stride. A
// missing channel gets the offset at which the next present one starts, so offsets mean something
// only together with the mask. An empty mask gives stride 0.
UInt32 GetChunkLayoutGLES(UInt32 channelMask, UInt32 offsets[kShaderChannelCount])
{
    UInt32 offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        offsets[c] = offset;
        if (channelMask & (1u << c))
            offset += UInt32(VBO::GetDefaultChannelSize(c));
    }
    return offset;
}

// ---- rings

void DynamicBufferRingGLES2::Create(GLenum t, size_t count, size_t size, bool map)
{
    target = t;
    mapMode = map;
    size = RoundUp(size, 8);
    names.assign(count, 0);
    sizes.assign(count, size);
    next = current = 0;
    // Staging memory is needed wherever the buffer can't be mapped. One block serves the whole
    // ring, since one reservation is open at a time. It is zeroed because it also supplies the
    // first contents of the buffers below.
    if (!(mapMode && gGraphicsCaps.hasMapBuffer))
    {
        staging = static_cast<UInt8*>(TEVLO_MALLOC_ALIGNED(kMemGfxDevice, size, 32));
        std::memset(staging, 0, size);
        capacity = size;
    }
    gGL.GenBuffers(GLsizei(count), names.data());
    // Buffers of a rotating ring get their storage now, so that Commit can overwrite them in
    // place. A mapping ring gets its storage with each reservation instead.
    if (!mapMode)
        for (GLuint name : names)
        {
            gGL.BindBuffer(target, name);
            gGL.BufferData(target, GLsizeiptr(size), staging, GL_STREAM_DRAW);
            RecordStorage(name, size);
        }
    gGL.BindBuffer(target, 0);
}

void DynamicBufferRingGLES2::RecordStorage(GLuint name, size_t bytes)
{
    // The old record goes first, so a buffer that Commit reallocates is counted once, with its
    // latest size.
    UnregisterExternalAllocation(GLBufferAccountingKeyGLES(name));
    RegisterExternalAllocation(GLBufferAccountingKeyGLES(name), bytes, nullptr, __FILE__, __LINE__);
}

void DynamicBufferRingGLES2::ForgetStorage()
{
    for (GLuint name : names)
        if (name != 0)
            UnregisterExternalAllocation(GLBufferAccountingKeyGLES(name));
}

void DynamicBufferRingGLES2::Destroy()
{
    // The accounting keys are made from the buffer names, so the records must go before the names
    // are deleted and cleared. A ring that was never created, or is already destroyed, passes
    // through without effect.
    ForgetStorage();
    if (!names.empty() && gGL.DeleteBuffers != nullptr)
        gGL.DeleteBuffers(GLsizei(names.size()), names.data());
    names.clear();
    sizes.clear();
    if (staging != nullptr)
        TEVLO_FREE(kMemGfxDevice, staging);
    staging = nullptr;
    capacity = 0;
}

// Lends memory for one write of up to size bytes; the pointer is good until Commit. It returns
// null for a ring without buffers or when mapping fails, and GetChunk passes that on as false.
void* DynamicBufferRingGLES2::Reserve(size_t size)
{
    if (names.empty())
        return nullptr;
    pending = size;
    // Only the CPU block grows here. The GL buffer catches up in Commit, which compares the size
    // it is given with the recorded one.
    if (staging != nullptr && capacity < size)
    {
        const size_t grown = RoundUp(size, 8);
        auto* bigger = static_cast<UInt8*>(TEVLO_MALLOC_ALIGNED(kMemGfxDevice, grown, 32));
        std::memcpy(bigger, staging, capacity);
        TEVLO_FREE(kMemGfxDevice, staging);
        staging = bigger;
        capacity = grown;
    }
    if (mapMode && gGraphicsCaps.hasMapBuffer && gGlesExtensions != nullptr && gGlesExtensions->mapBufferOES != nullptr)
    {
        gGL.BindBuffer(target, names[0]);
        // Null data gives the buffer fresh storage, so the driver need not wait for draws that
        // still read the previous chunk before it maps.
        gGL.BufferData(target, GLsizeiptr(size), nullptr, GL_STREAM_DRAW);
        void* p = gGlesExtensions->mapBufferOES(target, GL_WRITE_ONLY_OES);
        mapped = p != nullptr;
        return p;
    }
    // Without mapping, the single buffer drops its old storage here and gets new storage from the
    // staging block in Commit.
    if (mapMode)
    {
        gGL.BindBuffer(target, names[0]);
        gGL.BufferData(target, 0, nullptr, GL_STREAM_DRAW);
    }
    return staging;
}

void DynamicBufferRingGLES2::Commit(size_t size)
{
    if (names.empty())
        return;
    // Zero stands for the whole reservation.
    if (size == 0)
        size = pending;
    // Never more than was reserved: the staging area ends there.
    size = std::min(size, pending);
    if (mapMode)
    {
        gGL.BindBuffer(target, names[0]);
        if (mapped && gGlesExtensions != nullptr && gGlesExtensions->unmapBuffer != nullptr)
            gGlesExtensions->unmapBuffer(target);
        else if (staging != nullptr)
            gGL.BufferData(target, GLsizeiptr(size), staging, GL_STREAM_DRAW);
        mapped = false;
        next = current = 0;
    }
    else
    {
        // Each commit writes the next buffer in turn, which keeps it away from the buffers that
        // recent draws may still be reading. With 32 buffers, index 31 is followed by 0. The index
        // just written stays in current, where GetCurrent finds it for the draw.
        current = next;
        next = (next + 1) % names.size();
        gGL.BindBuffer(target, names[current]);
        // A buffer of 8096 bytes takes a 5000-byte chunk in place, while a 9000-byte chunk
        // reallocates it. The recorded size has to follow each reallocation, because both this
        // test and ChooseRing rely on it.
        if (sizes[current] < size || gGraphicsCaps.useMapBufferRangeUpdates)
        {
            gGL.BufferData(target, GLsizeiptr(size), staging, GL_STREAM_DRAW);
            sizes[current] = size;
            RecordStorage(names[current], size);
        }
        else
            gGL.BufferSubData(target, 0, GLsizeiptr(size), staging);
    }
    gGL.BindBuffer(target, 0);
    pending = 0;
}

// ---- ES 2.0

DynamicGLES2VBO::DynamicGLES2VBO(GfxDeviceGLES& device) : m_Device(device)
{
    // With client arrays for both vertices and indices no ring is built here;
    // GetDynamicStagingMemoryGLES2 creates one if a caller insists on a GL buffer. If client
    // indices can't be used, construction goes on to the rings.
    if (gGraphicsCaps.useClientArraysForDynamic)
    {
        Grow(m_ClientVertices, m_ClientVertexCapacity, 8096);
        Grow(m_ClientIndices, m_ClientIndexCapacity, 4096);
        if (gGraphicsCaps.useClientIndexArrays)
            return;
    }
    // One mapped buffer of each kind replaces the rotation. The large rings stay empty, which
    // makes ChooseRing settle on the small ones.
    if (gGraphicsCaps.singleDynamicBuffer)
    {
        m_SmallVertex.Create(GL_ARRAY_BUFFER, 1, 0x8000, true);
        m_SmallIndex.Create(GL_ELEMENT_ARRAY_BUFFER, 1, 8096, true);
        return;
    }
    m_SmallVertex.Create(GL_ARRAY_BUFFER, 32, 8096, false);
    m_SmallIndex.Create(GL_ELEMENT_ARRAY_BUFFER, 16, 4096, false);
    m_LargeVertex.Create(GL_ARRAY_BUFFER, 32, 0x8000, false);
    m_LargeIndex.Create(GL_ELEMENT_ARRAY_BUFFER, 32, 0x4000, false);
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    for (UInt8** p : {&m_ClientVertices, &m_ClientIndices})
        if (*p != nullptr)
            TEVLO_FREE(kMemGfxDevice, *p);
    for (DynamicBufferRingGLES2* r : {&m_SmallVertex, &m_LargeVertex, &m_SmallIndex, &m_LargeIndex})
        r->Destroy();
    if (m_QuadBuffer != 0)
        UnregisterExternalAllocation(GLBufferAccountingKeyGLES(m_QuadBuffer));
    if (m_QuadBuffer != 0 && gGL.DeleteBuffers != nullptr)
        gGL.DeleteBuffers(1, &m_QuadBuffer);
    if (m_QuadIndices != nullptr)
        TEVLO_FREE(kMemGfxDevice, m_QuadIndices);
}

// The old contents are not carried over: the block is freed before the new one is allocated, and
// pointers handed out earlier become invalid when it grows.
UInt8* DynamicGLES2VBO::Grow(UInt8*& buffer, size_t& capacity, size_t size)
{
    if (capacity < size || buffer == nullptr)
    {
        if (buffer != nullptr)
            TEVLO_FREE(kMemGfxDevice, buffer);
        buffer = static_cast<UInt8*>(TEVLO_MALLOC_ALIGNED(kMemGfxDevice, size, 32));
        capacity = size;
    }
    return buffer;
}

// The small ring is taken for requests up to twice the size of its next buffer, provided that this
// doubled size is below half of the large buffer. At the starting vertex sizes, 2 x 8096 = 16192
// is below 32768 / 2 = 16384, so 16192 bytes go to the small ring and more to the large one. At
// the starting index sizes, 2 x 4096 = 8192 equals 16384 / 2, so the large ring is chosen.
DynamicBufferRingGLES2* DynamicGLES2VBO::ChooseRing(DynamicBufferRingGLES2& small, DynamicBufferRingGLES2& large, size_t request)
{
    if (large.names.empty())
        return &small;
    const size_t s = 2 * small.sizes[small.next];
    const size_t l = large.sizes[large.next];
    return s < request || s >= l / 2 ? &large : &small;
}

// Lends memory for the caller to fill and remembers the layout and mode. ReleaseChunk must follow
// with the counts really written, and DrawChunk then draws from what was remembered.
bool DynamicGLES2VBO::GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode,
    void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_LastRenderMode = renderMode;
    // Channel bits 0 to 5 are kept; higher bits would have no place in the layout.
    m_LastChunkChannels = channelMask & 0x3F;
    UInt32 offsets[kShaderChannelCount];
    m_LastChunkStride = GetChunkLayoutGLES(m_LastChunkChannels, offsets);
    // The shared quad indices cover 16380 quads: larger quad chunks are
    // beyond 16-bit indices.
    if (renderMode == kDrawQuads && maxVertices > kDynamicQuadLimitGLES * 4u)
    {
        ErrorString("Too many quads for one dynamic chunk");
        m_LendedChunk = false;
        return false;
    }
    // A request for 0 vertices still reserves room for 8, and 8 is then the limit that
    // ReleaseChunk applies.
    m_MaxVertices = maxVertices != 0 ? maxVertices : 8;
    // Rounding to 1024 lets chunks of similar size share one reservation size: 100 vertices of 24
    // bytes are 2400 bytes and reserve 3072.
    const size_t vertexBytes = RoundUp(size_t(m_LastChunkStride) * m_MaxVertices, 1024);
    if (m_ClientVertices != nullptr)
    {
        *outVertices = Grow(m_ClientVertices, m_ClientVertexCapacity, vertexBytes);
        // A null ring tells ReleaseChunk that there is nothing to upload.
        m_VertexRing = nullptr;
    }
    else
    {
        m_VertexRing = ChooseRing(m_SmallVertex, m_LargeVertex, vertexBytes);
        *outVertices = m_VertexRing->Reserve(vertexBytes);
        if (*outVertices == nullptr)
            return false;
    }
    // Reset for each chunk, or a chunk without indices would commit and draw with the ring of the
    // one before. A limit of 0 also forces the index count in ReleaseChunk to 0.
    m_IndexRing = nullptr;
    m_MaxIndices = 0;
    // A caller that asks for no index pointer gets a chunk without indices.
    if (maxIndices != 0 && outIndices != nullptr && DynamicVBO::RenderModeNeedsIndices(renderMode))
    {
        m_MaxIndices = maxIndices;
        const size_t indexBytes = RoundUp(size_t(maxIndices) * 2, 1024);
        // Client index memory only on a device that draws from client
        // index arrays; the others take the index ring.
        if (m_ClientIndices != nullptr && gGraphicsCaps.useClientIndexArrays)
            *outIndices = Grow(m_ClientIndices, m_ClientIndexCapacity, indexBytes);
        else
        {
            m_IndexRing = ChooseRing(m_SmallIndex, m_LargeIndex, indexBytes);
            *outIndices = m_IndexRing->Reserve(indexBytes);
        }
        return *outIndices != nullptr;
    }
    if (outIndices != nullptr)
        *outIndices = nullptr;
    return true;
}

void DynamicGLES2VBO::ReleaseChunk(UInt32 vertices, UInt32 indices)
{
    m_LendedChunk = false;
    // Counts above the reservation would draw past what was written.
    vertices = std::min(vertices, m_MaxVertices);
    indices = std::min(indices, m_MaxIndices);
    m_LastChunkVertices = vertices;
    m_LastChunkIndices = indices;
    // Only the bytes in use are committed, not the rounded reservation.
    if (m_VertexRing != nullptr)
        m_VertexRing->Commit(size_t(vertices) * m_LastChunkStride);
    if (m_IndexRing != nullptr)
        m_IndexRing->Commit(size_t(indices) * 2);
    // An empty channel mask marks a chunk as not drawable, and DrawChunk returns at once on it. An
    // indexed mode with vertices but no indices ends up here too; quads do not, as their indices
    // come from the shared buffer.
    const bool drawable = vertices != 0 && (indices != 0 || !DynamicVBO::RenderModeNeedsIndices(m_LastRenderMode));
    if (!drawable)
        m_LastChunkChannels = 0;
    GetChunkLayoutGLES(m_LastChunkChannels, m_Offsets);
}

// Reads the remembered chunk without using it up, so the same chunk can be drawn again with other
// channel bindings.
void DynamicGLES2VBO::DrawChunk(const ChannelBindings& channels)
{
    if (m_LastChunkChannels == 0 || m_LastChunkVertices == 0)
        return;
    const UInt32 v = m_LastChunkVertices, i = m_LastChunkIndices;
    const GLuint vertexBuffer = m_ClientVertices != nullptr ? 0 : (m_VertexRing != nullptr ? m_VertexRing->GetCurrent() : 0);
    GLuint indexBuffer = 0;
    const void* indices = nullptr;
    if (m_LastRenderMode == kDrawQuads)
    {
        // Built at the first quad draw and shared by all later ones. Each quad takes 6 indices of
        // 2 bytes, hence the 12. The CPU copy is kept, so after Recreate the buffer is uploaded
        // again without being refilled.
        if (m_QuadBuffer == 0)
        {
            const size_t bytes = size_t(kDynamicQuadLimitGLES) * 12;
            if (m_QuadIndices == nullptr)
            {
                m_QuadIndices = static_cast<UInt16*>(TEVLO_MALLOC_ALIGNED(kMemGfxDevice, bytes, 16));
                FillQuadIndices(m_QuadIndices, kDynamicQuadLimitGLES);
            }
            gGL.GenBuffers(1, &m_QuadBuffer);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadBuffer);
            gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), m_QuadIndices, GL_STATIC_DRAW);
            RegisterExternalAllocation(GLBufferAccountingKeyGLES(m_QuadBuffer), bytes, nullptr, __FILE__, __LINE__);
        }
        indexBuffer = m_QuadBuffer;
    }
    else if (m_IndexRing != nullptr)
        indexBuffer = m_IndexRing->GetCurrent();
    else
        indices = m_ClientIndices;
    VertexChannelSourceGLES sources[kShaderChannelCount];
    ChunkSources(m_LastChunkChannels, m_LastChunkStride, vertexBuffer, vertexBuffer != 0 ? nullptr : m_ClientVertices, sources);
    // Binding 0 matters for client indices: with a buffer bound, GL would read the pointer as an
    // offset into it. For a ring or the quad buffer, the null pointer means offset 0.
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    m_Device.SetDrawPrimitiveType(PrimitiveOfMode(m_LastRenderMode));
    // As for vertex buffers: the colour counts as bound only when the pass
    // wires it; a fixed-function pass that does not reads its own colour.
    m_Device.SetVertexColorBound(channels.GetSource(kVertexCompColor) == kShaderChannelColor && ((m_LastChunkChannels >> kShaderChannelColor) & 1));
    m_Device.BeforeDrawCall(false);
    SetupVertexAttribsGLES(m_Device, channels, sources, m_LastChunkChannels);
    int32_t primitives = 0;
    // Timing starts after the state set-up, so the ticks cover the GL draw call alone.
    const int64_t start = GetGfxStatsTicks();
    switch (m_LastRenderMode)
    {
    case kDrawTriangleStrip:
        gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(v));
        primitives = int32_t(v) - 2;
        break;
    case kDrawQuads:
        // Whole quads only: the same v / 4 x 6 rule as the ES 3.0 device.
        gGL.DrawElements(GL_TRIANGLES, GLsizei(v / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
        // Ten vertices make 10 / 4 = 2 whole quads: 12 indices are drawn, 4 triangles are counted
        // and the last two vertices are ignored.
        primitives = int32_t(v / 4 * 2);
        break;
    case kDrawIndexedTriangleStrip:
        gGL.DrawElements(GL_TRIANGLE_STRIP, GLsizei(i), GL_UNSIGNED_SHORT, indices);
        primitives = int32_t(i) - 2;
        break;
    case kDrawIndexedLines:
        gGL.DrawElements(GL_LINES, GLsizei(i), GL_UNSIGNED_SHORT, indices);
        primitives = int32_t(i / 2);
        break;
    case kDrawIndexedPoints:
        gGL.DrawElements(GL_POINTS, GLsizei(i), GL_UNSIGNED_SHORT, indices);
        primitives = int32_t(i);
        break;
    case kDrawIndexedTriangles:
    case kDrawIndexedTriangles2:
        gGL.DrawElements(GL_TRIANGLES, GLsizei(i), GL_UNSIGNED_SHORT, indices);
        primitives = int32_t(i / 3);
        break;
    default: return;
    }
    m_Device.GetFrameStats().AddDrawTicks(GetGfxStatsTicks() - start);
    CountChunk(m_Device, primitives, v);
}

void DynamicGLES2VBO::Recreate()
{
    // The lost context took the old storage; its names may come back for
    // the new buffers, so their records go first.
    if (m_QuadBuffer != 0)
        UnregisterExternalAllocation(GLBufferAccountingKeyGLES(m_QuadBuffer));
    // A zero name makes the next quad draw create the buffer again.
    m_QuadBuffer = 0;
    for (DynamicBufferRingGLES2* r : {&m_SmallVertex, &m_LargeVertex, &m_SmallIndex, &m_LargeIndex})
    {
        if (r->names.empty())
            continue;
        // The records are keyed by the old names, so they must go before GenBuffers overwrites
        // those names. The old buffers are not deleted, since they went with their context.
        r->ForgetStorage();
        gGL.GenBuffers(GLsizei(r->names.size()), r->names.data());
        // The buffers get storage of the recorded sizes again, without contents. Otherwise Commit
        // would trust sizes[] and write in place into a buffer that has no storage. A mapping ring
        // is skipped because Reserve allocates for it.
        if (!r->mapMode)
            for (size_t n = 0; n < r->names.size(); ++n)
            {
                gGL.BindBuffer(r->target, r->names[n]);
                gGL.BufferData(r->target, GLsizeiptr(r->sizes[n]), nullptr, GL_STREAM_DRAW);
                r->RecordStorage(r->names[n], r->sizes[n]);
            }
        gGL.BindBuffer(r->target, 0);
    }
}

// Offers the rings to callers outside the chunk path. Each request is paired with
// CommitDynamicStagingGLES2, and m_PendingRing carries the chosen ring between the two.
void* DynamicGLES2VBO::GetDynamicStagingMemoryGLES2(GLenum target, size_t size, bool forceGL)
{
    if (!forceGL && gGraphicsCaps.useClientArraysForDynamic)
    {
        // The client arrays are the ones GetChunk lends, so a request here ends the use of a chunk
        // kept in them. With no pending ring, the commit returns 0.
        m_PendingRing = nullptr;
        if (target == GL_ELEMENT_ARRAY_BUFFER)
            return Grow(m_ClientIndices, m_ClientIndexCapacity, size);
        return Grow(m_ClientVertices, m_ClientVertexCapacity, size);
    }
    if (target == GL_ELEMENT_ARRAY_BUFFER)
    {
        // The constructor leaves the rings empty when client arrays serve everything, so a forced
        // request creates the small ring on first use.
        if (m_SmallIndex.names.empty())
            m_SmallIndex.Create(GL_ELEMENT_ARRAY_BUFFER, 16, 4096, false);
        m_PendingRing = ChooseRing(m_SmallIndex, m_LargeIndex, size);
    }
    else
    {
        if (m_SmallVertex.names.empty())
            m_SmallVertex.Create(GL_ARRAY_BUFFER, 32, 8096, false);
        m_PendingRing = ChooseRing(m_SmallVertex, m_LargeVertex, size);
    }
    return m_PendingRing->Reserve(size);
}

GLuint DynamicGLES2VBO::CommitDynamicStagingGLES2(size_t size, bool)
{
    // Name 0 means that the data stays in client memory and is to be read through the pointer
    // handed out before.
    if (m_PendingRing == nullptr)
        return 0;
    m_PendingRing->Commit(size);
    const GLuint name = m_PendingRing->GetCurrent();
    // The reservation is used up; a second commit without a new request returns 0.
    m_PendingRing = nullptr;
    return name;
}

// ---- ES 3.0

DynamicGLES3VBO::DynamicGLES3VBO(GfxDeviceGLES& device) : m_Device(device) {}

DynamicGLES3VBO::~DynamicGLES3VBO()
{
    ReleaseChunkBuffers();
    if (m_QuadBuffer != nullptr)
        m_QuadBuffer->Release();
}

// Ends the current chunk. The counts go to 0 so that DrawChunk has nothing to draw until the next
// ReleaseChunk. Clearing the vectors keeps their capacity, which spares a new allocation for the
// next chunk of similar size.
void DynamicGLES3VBO::ReleaseChunkBuffers()
{
    for (DataBufferGLES30** b : {&m_VertexBuffer, &m_IndexBuffer})
        if (*b != nullptr)
        {
            (*b)->Release();
            *b = nullptr;
        }
    m_LastChunkVertices = m_LastChunkIndices = 0;
    m_Vertices.clear();
    m_Indices.clear();
    m_VertexMapped = m_IndexMapped = false;
}

bool DynamicGLES3VBO::GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode,
    void** outVertices, void** outIndices)
{
    ReleaseChunkBuffers();
    UInt32 offsets[kShaderChannelCount];
    const UInt32 stride = GetChunkLayoutGLES(channelMask & 0x3F, offsets);
    // 65536 vertices are 16384 quads, whose last index is 65535, the highest that 16 bits can
    // hold.
    if (renderMode == kDrawQuads && maxVertices > 65536u)
    {
        ErrorString("Too many quads for one dynamic chunk");
        return false;
    }
    m_MaxVertices = maxVertices;
    // A caller that asks for no index pointer gets a chunk without indices.
    m_MaxIndices = outIndices != nullptr ? maxIndices : 0;
    const size_t vertexBytes = RoundUp(size_t(maxVertices) * stride, 64);
    const size_t indexBytes = RoundUp(size_t(m_MaxIndices) * 2, 64);
    const bool mapping = gGraphicsCaps.useMappedDynamicBuffers && !gGraphicsCaps.dynamicBufferOrphaning;
    // Explicit flushing lets ReleaseChunk pass on just the part that was written. With the
    // unsynchronized bit GL doesn't wait for earlier draws, so the mapped buffer must not be one
    // that the GPU still reads.
    const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    // Picks the home of one array: a mapped buffer for 1024 bytes or more, or for smaller sizes
    // too if the caps ask for it, and otherwise the CPU vector. Vertices and indices are decided
    // separately, so one chunk may mix both.
    auto place = [&](size_t bytes, int32_t binding, DataBufferGLES30*& buffer, bool& mapped, auto& array) -> void* {
        if (mapping && bytes != 0 && (bytes >= 1024 || gGraphicsCaps.useMapBufferRangeUpdates))
        {
            buffer = GetBufferManagerGLES30().AcquireBuffer(bytes, binding);
            // The range to map must lie inside the storage, so a buffer that is too small is
            // enlarged first, without data.
            if (buffer->GetSize() < bytes)
                buffer->Upload(bytes, nullptr);
            void* p = buffer->Map(0, bytes, access);
            if (p != nullptr)
            {
                mapped = true;
                return p;
            }
            // When mapping fails, the buffer is given back and the CPU vector takes over, so the
            // caller still gets memory.
            buffer->Release();
            buffer = nullptr;
        }
        // At least 64 bytes, so that data() is a usable pointer even for an empty request.
        array.resize(std::max(bytes, size_t(64)));
        return array.data();
    };
    *outVertices = place(vertexBytes, kDataBufferDynamicVertex, m_VertexBuffer, m_VertexMapped, m_Vertices);
    if (outIndices != nullptr)
        *outIndices = m_MaxIndices != 0 ? place(indexBytes, kDataBufferDynamicIndex, m_IndexBuffer, m_IndexMapped, m_Indices) : nullptr;
    m_LastRenderMode = renderMode;
    m_LastChunkChannels = channelMask & 0x3F;
    m_LastChunkStride = stride;
    m_LendedChunk = true;
    return true;
}

void DynamicGLES3VBO::ReleaseChunk(UInt32 vertices, UInt32 indices)
{
    m_LendedChunk = false;
    vertices = std::min(vertices, m_MaxVertices);
    indices = std::min(indices, m_MaxIndices);
    // GetChunk rounded the reservation the same way and the count is clamped to it, so the rounded
    // size stays inside the mapped range. Ten vertices of 28 bytes are 280 bytes and flush 320.
    const size_t vertexBytes = RoundUp(size_t(vertices) * m_LastChunkStride, 64);
    if (m_VertexMapped)
    {
        // The buffer was mapped for explicit flushing: writes that are not flushed before Unmap
        // are not guaranteed to reach it.
        m_VertexBuffer->FlushMapped(0, vertexBytes);
        m_VertexBuffer->Unmap();
    }
    else if (size_t(vertices) * m_LastChunkStride > 1023)
    {
        // From 1024 bytes on, the CPU copy moves into a pooled buffer. Smaller chunks stay in the
        // vector, and DrawChunk reads them as client memory.
        m_VertexBuffer = GetBufferManagerGLES30().AcquireBuffer(vertexBytes, kDataBufferDynamicVertex);
        m_VertexBuffer->Update(0, std::min(vertexBytes, m_Vertices.size()), m_Vertices.data());
    }
    const size_t indexBytes = RoundUp(size_t(indices) * 2, 64);
    // The same split as for vertices: 600 indices are 1200 bytes and go to a buffer, while 500 are
    // 1000 bytes and stay in the vector.
    if (m_IndexMapped)
    {
        m_IndexBuffer->FlushMapped(0, indexBytes);
        m_IndexBuffer->Unmap();
    }
    else if (size_t(indices) * 2 >= 1024)
    {
        m_IndexBuffer = GetBufferManagerGLES30().AcquireBuffer(indexBytes, kDataBufferDynamicIndex);
        m_IndexBuffer->Update(0, std::min(indexBytes, m_Indices.size()), m_Indices.data());
    }
    m_VertexMapped = m_IndexMapped = false;
    m_LastChunkVertices = vertices;
    m_LastChunkIndices = indices;
}

// The buffer grows on demand and is reused for every smaller draw, since the indices of fewer
// quads are a prefix of those for more. It stays owned by this object; the caller must not release
// it.
DataBufferGLES30* DynamicGLES3VBO::GetQuadIndexBufferGLES3(UInt32 vertices)
{
    const UInt32 quads = vertices / 4;
    if (m_QuadBuffer != nullptr && m_QuadBufferQuads >= quads)
        return m_QuadBuffer;
    std::vector<UInt16, StlAllocatorWithLabel<UInt16, kMemGfxDevice>> indices(size_t(quads) * 6);
    FillQuadIndices(indices.data(), quads);
    // A buffer still in use is swapped for another instead of being overwritten; an idle one is
    // kept and simply uploaded again at the larger size.
    if (m_QuadBuffer != nullptr && m_QuadBuffer->IsInUse())
    {
        m_QuadBuffer->Release();
        m_QuadBuffer = nullptr;
    }
    if (m_QuadBuffer == nullptr)
        m_QuadBuffer = GetBufferManagerGLES30().AcquireBuffer(indices.size() * 2, kDataBufferStaticIndex);
    m_QuadBuffer->Upload(indices.size() * 2, indices.data());
    m_QuadBufferQuads = quads;
    return m_QuadBuffer;
}

void DynamicGLES3VBO::DrawChunk(const ChannelBindings& channels)
{
    const UInt32 v = m_LastChunkVertices, i = m_LastChunkIndices;
    if (v == 0 || m_LastChunkChannels == 0)
        return;
    // ReleaseChunk does not mark empty chunks here, so an indexed mode without indices is turned
    // away at this point.
    const bool indexed = DynamicVBO::RenderModeNeedsIndices(m_LastRenderMode);
    if (indexed && i == 0)
        return;
    VertexChannelSourceGLES sources[kShaderChannelCount];
    const GLuint vertexBuffer = m_VertexBuffer != nullptr ? m_VertexBuffer->GetName() : 0;
    ChunkSources(m_LastChunkChannels, m_LastChunkStride, vertexBuffer, vertexBuffer != 0 ? nullptr : m_Vertices.data(), sources);
    m_Device.SetDrawPrimitiveType(PrimitiveOfMode(m_LastRenderMode));
    // As for vertex buffers: the colour counts as bound only when the pass
    // wires it; a fixed-function pass that does not reads its own colour.
    m_Device.SetVertexColorBound(channels.GetSource(kVertexCompColor) == kShaderChannelColor && ((m_LastChunkChannels >> kShaderChannelColor) & 1));
    m_Device.BeforeDrawCall(false);
    SetupVertexAttribsGLES(m_Device, channels, sources, m_LastChunkChannels);
    const void* indices = nullptr;
    // With a buffer bound, the null pointer is offset 0; with 0 bound, GL reads the indices from
    // the vector's address.
    if (m_IndexBuffer != nullptr)
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer->GetName());
    else
    {
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        indices = m_Indices.empty() ? nullptr : m_Indices.data();
    }
    int32_t primitives = 0;
    switch (m_LastRenderMode)
    {
    case kDrawTriangleStrip:
        gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(v));
        primitives = int32_t(v) - 2;
        break;
    case kDrawQuads:
    {
        // Quad chunks replace the element binding made above with the shared indices.
        DataBufferGLES30* quads = GetQuadIndexBufferGLES3(v);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quads->GetName());
        gGL.DrawElements(GL_TRIANGLES, GLsizei(v / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Recorded after the draw that reads the buffer; GetQuadIndexBufferGLES3 asks IsInUse
        // before it writes to it again.
        quads->RecordUse();
        primitives = int32_t(v / 4 * 2);
        break;
    }
    case kDrawIndexedTriangleStrip:
        gGL.DrawElements(GL_TRIANGLE_STRIP, GLsizei(i), GL_UNSIGNED_SHORT, indices);
        // Fewer than three indices make no triangle; i is unsigned, so the test comes before the
        // subtraction.
        primitives = i < 3 ? 0 : int32_t(i) - 2;
        break;
    case kDrawIndexedLines:
        gGL.DrawElements(GL_LINES, GLsizei(i), GL_UNSIGNED_SHORT, indices);
        primitives = int32_t(i / 2);
        break;
    case kDrawIndexedPoints:
        gGL.DrawElements(GL_POINTS, GLsizei(i), GL_UNSIGNED_SHORT, indices);
        primitives = int32_t(i);
        break;
    // Both indexed triangle modes end here, with three indices to a triangle.
    default:
        gGL.DrawElements(GL_TRIANGLES, GLsizei(i), GL_UNSIGNED_SHORT, indices);
        primitives = int32_t(i / 3);
        break;
    }
    if (m_VertexBuffer != nullptr)
        m_VertexBuffer->RecordUse();
    if (m_IndexBuffer != nullptr)
    {
        m_IndexBuffer->RecordUse();
        // Unbound again, so that a later draw with client indices does not have its pointer read
        // as an offset.
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    CountChunk(m_Device, primitives, v);
}

// Lets go of every buffer held and zeroes the quad count; the next chunk and the next quad draw
// acquire new ones.
void DynamicGLES3VBO::Recreate()
{
    ReleaseChunkBuffers();
    if (m_QuadBuffer != nullptr)
        m_QuadBuffer->Release();
    m_QuadBuffer = nullptr;
    m_QuadBufferQuads = 0;
}
