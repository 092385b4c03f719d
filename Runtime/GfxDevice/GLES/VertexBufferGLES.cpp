// Mesh vertex and index buffers of the GLES devices.
#include "Runtime/GfxDevice/GLES/VertexBufferGLES.h"
#include <algorithm>
#include <cstring>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES/DrawSetupGLES.h"
#include "Runtime/GfxDevice/GLES/DynamicVBOGLES.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GLES/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"

namespace
{
// Shader input slot -> GL attribute, for attributes 0 to 10.
constexpr int kSlotOfAttribute[11] = {kVertexCompVertex, kVertexCompColor, kVertexCompNormal, 5, 6, 7, 8, 9, 10, 11, 12};

// Bytes one vertex takes for this channel. A float channel of dimension 3 takes 12, a half-float
// one of dimension 2 takes 4. A colour takes 4 whatever its dimension says, and the remaining
// formats take one byte per component.
size_t ChannelBytes(const ChannelInfo& c)
{
    switch (c.format)
    {
    case kChannelFormatFloat: return size_t(c.dimension) * 4;
    case kChannelFormatFloat16: return size_t(c.dimension) * 2;
    case kChannelFormatColor: return 4;
    default: return size_t(c.dimension);
    }
}

// Maps a channel format to the GL component type. For an unknown format it clears ok but still
// returns GL_FLOAT, so the caller has a legal enum in hand while it reports the error.
GLenum ChannelType(const ChannelInfo& c, bool& ok)
{
    ok = true;
    switch (c.format)
    {
    case kChannelFormatFloat: return GL_FLOAT;
    // The half-float enum of the OES extension differs from the one in core ES 3.0, so the value
    // in the caps wins and the OES one serves only when the caps hold 0.
    case kChannelFormatFloat16: return gGraphicsCaps.halfFloatType != 0 ? gGraphicsCaps.halfFloatType : GL_HALF_FLOAT_OES;
    case kChannelFormatColor: return GL_UNSIGNED_BYTE;
    case kChannelFormatByte: return GL_BYTE;
    default: ok = false; return GL_FLOAT;
    }
}

// Capped at 11 because kSlotOfAttribute has 11 entries: every attribute number below this limit
// can index the table, even when the device offers 16 attributes.
int AttributeLimit() { return std::clamp(gGraphicsCaps.vertexAttribLimit, 0, 11); }

// Bits 0 to n - 1 (n at most 31).
UInt32 LowBits(int n) { return (1u << n) - 1u; }

// The attributes (bit n: attribute n) whose slots are in a target mask: the
// inverse of kSlotOfAttribute, slots 1-3 to attributes 0-2 and the texture
// coordinates 5-12 to attributes 3-10.
UInt32 AttributesOfSlots(UInt32 targetMask) { return ((targetMask >> 1) & 0x7u) | (((targetMask >> 5) & 0xFFu) << 3); }
// Guards the shifts above against a change to the table. Target mask 0x2A (slots 1, 3 and 5) gives
// 0x5 from the first term and 0x8 from the second, so 0xD: attributes 0, 2 and 3.
static_assert(kSlotOfAttribute[0] == 1 && kSlotOfAttribute[1] == 2 && kSlotOfAttribute[2] == 3 && kSlotOfAttribute[3] == 5 &&
    kSlotOfAttribute[10] == 12);

// Binds only when the name differs from the last one bound through the same variable. Channels
// that share one interleaved buffer therefore cost a single bind per draw.
void BindArrayBuffer(GLuint& bound, GLuint name)
{
    if (bound != name)
    {
        gGL.BindBuffer(GL_ARRAY_BUFFER, name);
        bound = name;
    }
}

// A GL buffer's storage as an outside allocation, renewed each time its
// storage is given anew (glBufferData) and removed with the buffer.
void RecordBufferStorage(GLuint name, size_t size)
{
    // The key comes from the buffer name, which stays the same when the storage is renewed, so the
    // old record has to go before the new size is entered under that key.
    UnregisterExternalAllocation(GLBufferAccountingKeyGLES(name));
    RegisterExternalAllocation(GLBufferAccountingKeyGLES(name), size, nullptr, __FILE__, __LINE__);
}
// Does nothing for name 0 and zeroes the caller's variable at the end, so a second call is
// harmless. The accounting record goes even when the GL entry point is null.
void DeleteRecordedBuffer(GLuint& name)
{
    if (name == 0)
        return;
    UnregisterExternalAllocation(GLBufferAccountingKeyGLES(name));
    if (gGL.DeleteBuffers != nullptr)
        gGL.DeleteBuffers(1, &name);
    name = 0;
}

// Quads are counted as triangles, in line with GetPrimitiveModeGLES, which has no quad mode to
// hand to GL.
void CountDraw(GfxDeviceGLES& device, UInt32 count, UInt32 vertices, GfxPrimitiveType type)
{
    device.GetFrameStats().AddDrawCall(int32_t(count), int32_t(vertices), type == kPrimitiveQuads ? kPrimitiveTriangles : type);
}

// The index range [first, first + count) of a draw inside `available`
// indices, with every index below the vertex count.
bool CheckIndexRange(const UInt16* indices, size_t available, UInt32 firstIndexByte, UInt32 count, UInt32 vertexCount, UInt16 maxIndex)
{
    // The offset is in bytes and must fall on a 16-bit index. The sum is taken in 64 bits so that
    // a huge count cannot wrap. With 12 indices available, offset 12 and count 6 give 6 + 6 = 12
    // and pass; count 7 fails.
    if (firstIndexByte % 2 != 0 || uint64_t(firstIndexByte / 2) + count > available)
    {
        ErrorString("Draw reads past the mesh indices");
        return false;
    }
    // maxIndex covers the whole index array, so a value below the vertex count clears any range
    // without a scan. Otherwise only the drawn range is scanned: with 100 vertices and maxIndex
    // 100, a range that does not use index 100 still draws.
    if (count != 0 && maxIndex >= vertexCount && !IndicesInRangeGLES(indices + firstIndexByte / 2, count, vertexCount))
    {
        ErrorString("Mesh index out of the vertex range");
        return false;
    }
    return true;
}
} // namespace

// GL ES has no quad primitive. Quads fall through to GL_TRIANGLES, which is why the DrawVBO
// methods rewrite quad indices before they draw.
GLenum GetPrimitiveModeGLES(GfxPrimitiveType type)
{
    switch (type)
    {
    case kPrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
    case kPrimitiveLines: return GL_LINES;
    case kPrimitiveLineStrip: return GL_LINE_STRIP;
    case kPrimitivePoints: return GL_POINTS;
    default: return GL_TRIANGLES;
    }
}

// An empty range passes, and the pointer is not touched when count is 0. The cost is linear, so
// CheckIndexRange avoids the call where the stored maximum already settles the question.
bool IndicesInRangeGLES(const UInt16* indices, size_t count, UInt32 vertexCount)
{
    for (size_t i = 0; i < count; ++i)
        if (indices[i] >= vertexCount)
            return false;
    return true;
}

// Both UpdateVertexData methods run this before they read the data. It checks that each valid
// channel fits inside its stream's stride and that each used stream fits inside the source buffer.
bool ValidateVertexLayoutGLES(const VertexBufferData& data)
{
    if (data.vertexCount < 0 || data.bufferSize < 0)
        return false;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& ch = data.channels[c];
        if (!ch.IsValid())
            continue;
        // The stream number is tested before it is used as an index into data.streams just below.
        if (ch.stream >= kMaxVertexStreams || ch.format > kChannelFormatByte || ch.dimension > 4)
            return false;
        const StreamInfo& s = data.streams[ch.stream];
        // The stream must list the channel in its mask, and the channel must end within one
        // vertex. With stride 16, a colour at offset 12 ends at 16 and passes; two floats at 12
        // end at 20 and fail.
        if ((s.channelMask & (1u << c)) == 0 || size_t(ch.offset) + ChannelBytes(ch) > s.stride)
            return false;
    }
    for (const StreamInfo& s : data.streams)
    {
        if (s.channelMask == 0)
            continue;
        // Computed in 64 bits, so a large stride times a large vertex count cannot wrap to a small
        // size. When the product is 0 the stream needs no source memory, and a null buffer is
        // accepted.
        const uint64_t bytes = uint64_t(s.stride) * uint64_t(data.vertexCount);
        if (bytes != 0 && (data.buffer == nullptr || uint64_t(s.offset) + bytes > uint64_t(data.bufferSize)))
            return false;
    }
    return true;
}

// Brings GL and the tracked mask back into step. It covers the device's full attribute range,
// beyond the 11 that mesh draws use, and clears enabledAttribs so that the next set-up enables
// what it needs again.
void ResetVertexAttribStateGLES(GfxDeviceGLES& device)
{
    for (int32_t i = 0; i < gGraphicsCaps.vertexAttribLimit; ++i)
        gGL.DisableVertexAttribArray(GLuint(i));
    device.GetDrawState().enabledAttribs = 0;
}

void SetupVertexAttribsGLES(GfxDeviceGLES& device, const ChannelBindings& bindings, const VertexChannelSourceGLES ch[kShaderChannelCount],
    UInt32 presentMask)
{
    const bool es3 = device.IsES3();
    UInt32& enabled = device.GetDrawState().enabledAttribs;
    UInt32 mask = 0;
    // Starts at a value other than 0, so the first feed binds even when its source is client
    // memory, which needs buffer 0 bound.
    GLuint bound = ~0u;
    const int limit = AttributeLimit();
    auto feed = [&](int attribute, int channel, bool normalized) {
        const VertexChannelSourceGLES& c = ch[channel];
        // enabled still holds the mask of the previous draw here, so an array that was already on
        // is not switched on again.
        if ((enabled & (1u << attribute)) == 0)
            gGL.EnableVertexAttribArray(GLuint(attribute));
        // glVertexAttribPointer captures the array buffer bound at the time of the call, so the
        // bind has to come first. With buffer 0 the pointer is a client address, otherwise a byte
        // offset.
        BindArrayBuffer(bound, c.buffer);
        gGL.VertexAttribPointer(GLuint(attribute), c.components, c.type, normalized ? GL_TRUE : GL_FALSE, c.stride, c.pointer);
        mask |= 1u << attribute;
    };
    // Only the attributes whose slot the bindings fill, in ascending order; a
    // slot whose source channel the mesh lacks stays off rather than read
    // through a pointer into nothing.
    for (UInt32 wanted = AttributesOfSlots(bindings.GetTargetMask()) & LowBits(limit); wanted != 0; wanted &= wanted - 1u)
    {
        // Takes the lowest set bit, and the loop step then clears it: 0xD yields attributes 0, 2
        // and 3. The loop ends at 0, for which __builtin_ctz has no defined result.
        const int attribute = __builtin_ctz(wanted);
        const int source = bindings.GetSource(kSlotOfAttribute[attribute]);
        // The range tests come before the shift, since a negative or too large source would make
        // the shift undefined.
        if (source < 0 || source >= kShaderChannelCount || !((presentMask >> source) & 1))
            continue;
        const VertexChannelSourceGLES& c = ch[source];
        bool normalized;
        // ES 3.0 scales byte and colour data on every attribute but the position. ES 2.0 asks for
        // scaling on the colour attribute whatever its type, where GL ignores the flag for floats,
        // and on attributes 2 and up only for signed bytes.
        if (es3)
            normalized = attribute != 0 && c.normalizedByte;
        else
            normalized = attribute == 1 || (attribute >= 2 && c.type == GL_BYTE);
        feed(attribute, source, normalized);
    }
    // Texture-coordinate generation reads the position or the normal; the
    // attribute stays below the device's attribute limit.
    const int units = std::min(gGraphicsCaps.textureUnitLimit, 8);
    // For generated coordinates ES 3.0 looks only at what the mesh has, while ES 2.0 also wants
    // the bindings to use the channel as a source. The present test in the next lines applies to
    // both.
    const UInt32 tested = es3 ? presentMask : bindings.GetSourceMask();
    // Bit 0 stands for the position channel and bit 1 for the normal. If neither is wanted and
    // present, the loop below does not run at all.
    const bool position = device.IsPositionRequiredForTexGenAny() && (tested & 1) && (presentMask & 1);
    const bool normal = device.IsNormalRequiredForTexGenAny() && (tested & 2) && (presentMask & 2);
    // Texture unit i uses attribute 3 + i. With a limit of 8 attributes only units 0 to 4 are
    // reached. This runs after the mesh's own channels, so a generated coordinate replaces one
    // already set on the same attribute.
    for (int i = 0; (position || normal) && i < units && 3 + i < limit; ++i)
    {
        // The position wins when a unit asks for both. A unit that asks for neither keeps what the
        // loop above gave it.
        if (position && device.IsPositionRequiredForTexGen(i))
            feed(3 + i, kShaderChannelVertex, false);
        else if (normal && device.IsNormalRequiredForTexGen(i))
            feed(3 + i, kShaderChannelNormal, false);
    }
    // The arrays left on from the last draw that this one does not feed, in
    // ascending order.
    for (UInt32 stale = enabled & ~mask & LowBits(limit); stale != 0; stale &= stale - 1u)
        gGL.DisableVertexAttribArray(GLuint(__builtin_ctz(stale)));
    // Stored last because both feed and the stale loop need the previous mask. With 0xF before and
    // 0x9 now, the stale bits are 0x6, so attributes 1 and 2 were just switched off.
    enabled = mask;
}

// ---- the device's buffers

namespace
{
// Skinned vertices land in the first stream's current buffer.
GLuint SkinDestinationBuffer(VBO* destination)
{
    // The cast relies on this query being installed only by an ES 3.0 device, whose CreateVBO
    // makes GLES3VBO objects. A stream without a buffer yields name 0.
    DataBufferGLES30* buffer = static_cast<GLES3VBO*>(destination)->GetStreamBuffer(0);
    return buffer != nullptr ? buffer->GetName() : 0;
}
} // namespace

VBO* GfxDeviceGLES::CreateVBO()
{
    // Installed again on each ES 3.0 creation with the same function, so no separate start-up step
    // has to come before the first mesh.
    if (m_IsES3)
        SetSkinDestinationBufferQueryGLES3(&SkinDestinationBuffer);
    VBO* vbo = m_IsES3 ? static_cast<VBO*>(TEVLO_NEW(GLES3VBO, kMemGfxDevice)(*this)) : TEVLO_NEW(GLES2VBO, kMemGfxDevice)(*this);
    RegisterVBO(vbo);
    return vbo;
}

void GfxDeviceGLES::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // The registration and the skinning code's reference are dropped while the object still
    // exists; after the delete the same address may belong to another buffer. A null argument has
    // already returned above.
    UnregisterVBO(vbo);
    if (m_IsES3)
        ForgetSkinDestinationGLES3(vbo);
    TEVLO_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO& GfxDeviceGLES::GetDynamicVBO()
{
    // Created on first use and kept in the shared draw state. The concrete type follows m_IsES3,
    // which is what the ES 2.0 draw paths rely on when they cast the result to DynamicGLES2VBO.
    if (m_Draw->dynamicVBO == nullptr)
        m_Draw->dynamicVBO = m_IsES3 ? static_cast<DynamicVBO*>(TEVLO_NEW(DynamicGLES3VBO, kMemGfxDevice)(*this))
                                     : TEVLO_NEW(DynamicGLES2VBO, kMemGfxDevice)(*this);
    return *m_Draw->dynamicVBO;
}

// ---- ES 2.0

GLES2VBO::GLES2VBO(GfxDeviceGLES& device) : m_Device(device) {}

GLES2VBO::~GLES2VBO() { ReleaseBuffers(); }

bool GLES2VBO::ShouldUseVertexBuffer() const
{
    // Client memory needs all of these at once: dynamic data, no threaded mode, the caps flag for
    // client arrays, no preference for small buffers, and at most 1024 bytes. 32 vertices of 32
    // bytes are 1024 and stay in client memory; a 33rd moves the mesh to buffers.
    const bool clientMemory = IsDynamic() && GetGfxThreadingMode() != kGfxThreadingModeThreaded && gGraphicsCaps.useClientArraysForDynamic &&
        !gGraphicsCaps.smallDynamicInBuffers && GetBufferedDataSize() <= 1024;
    return !clientMemory;
}

bool GLES2VBO::ShouldUseIndexBuffer() const
{
    // Dynamic indices stay in client memory up to and including 512 of them; from 513 on they go
    // into a buffer. Static indices and threaded mode take the buffer each time.
    if (m_IndicesDynamic && GetGfxThreadingMode() != kGfxThreadingModeThreaded && gGraphicsCaps.useClientArraysForDynamic)
        return m_Indices.size() > 512;
    return true;
}

// Takes in a new vertex layout and its data, then passes them to GL. When the layout is refused or
// buffering fails, m_Valid stays false and the draw methods return early.
void GLES2VBO::UpdateVertexData(const VertexBufferData& buffer)
{
    m_Valid = ValidateVertexLayoutGLES(buffer);
    if (!m_Valid)
    {
        ErrorString("Invalid vertex layout: the mesh is not drawn");
        return;
    }
    // Read before BufferVertexData replaces the buffered data, because the upload has to know
    // whether the size grew.
    const size_t oldSize = GetBufferedDataSize();
    std::memcpy(m_Streams, buffer.streams, sizeof(m_Streams));
    if (!BufferVertexData(buffer))
    {
        m_Valid = false;
        return;
    }
    UploadVertexBuffers(oldSize < GetBufferedDataSize());
}

// Brings the GL buffers in line with the buffered data. Static meshes use one buffer; dynamic ones
// use three with the same contents, so any of them is complete when MapVertexStream rotates. grown
// forces new storage.
void GLES2VBO::UploadVertexBuffers(bool grown)
{
    const bool dynamic = IsDynamic();
    const int count = dynamic ? 3 : 1;
    bool full = grown;
    m_VerticesInBuffers = ShouldUseVertexBuffer();
    if (!m_VerticesInBuffers)
    {
        // The choice can change between updates. Once the data is drawn from client memory, the GL
        // copies are deleted so that they do not take up memory or look current.
        for (GLuint& name : m_VertexBuffers)
            DeleteRecordedBuffer(name);
        m_CurrentBuffer = 0;
        return;
    }
    if (m_VertexBuffers[0] == 0)
    {
        gGL.GenBuffers(1, &m_VertexBuffers[0]);
        full = true;
    }
    if (dynamic && m_VertexBuffers[1] == 0)
    {
        // Creates two names at once, filling entries 1 and 2. New names have no storage yet, so
        // full must be set or the glBufferSubData path would write into nothing.
        gGL.GenBuffers(2, &m_VertexBuffers[1]);
        full = true;
    }
    // A mesh that turned from dynamic to static keeps buffer 0 and gives back the other two.
    if (!dynamic && m_VertexBuffers[1] != 0)
    {
        DeleteRecordedBuffer(m_VertexBuffers[1]);
        DeleteRecordedBuffer(m_VertexBuffers[2]);
    }
    m_VertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    const size_t size = GetBufferedDataSize();
    for (int i = 0; i < count; ++i)
    {
        gGL.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
        // New storage is needed for new names and for growth. After a shrink the smaller size is
        // what gets remembered, so a later growth gets new storage even if the old one would have
        // held it.
        if (full || gGraphicsCaps.useMapBufferRangeUpdates || size > m_VertexBufferSize)
        {
            gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), GetVertexStreamData(0) != nullptr ? m_VertexData : nullptr, m_VertexUsage);
            // Every glBufferData gives the buffer new storage of this size,
            // so the record follows each one.
            RecordBufferStorage(m_VertexBuffers[i], size);
        }
        else
            gGL.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size), m_VertexData);
        m_Device.GetFrameStats().AddVertexBufferUpload(size);
    }
    m_VertexBufferSize = size;
    // A static mesh gives up its client copy once GL has the data. From then on Draw depends on
    // the buffer alone, and Recreate skips the vertex upload because m_VertexData is null.
    if (!HasStreamWithMode(kStreamModeDynamic) && !dynamic)
        UnbufferVertexData();
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    m_CurrentBuffer = 0;
}

void GLES2VBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // A copy: the caller may free or reuse its array after this call, and
    // client-memory draws read the indices later.
    const UInt16* src = static_cast<const UInt16*>(buffer.indices);
    // A null array or a count of 0 or less becomes an empty list: src + 0 then equals src, and
    // assign copies nothing.
    const size_t count = src != nullptr && buffer.count > 0 ? size_t(buffer.count) : 0;
    m_Indices.assign(src, src + count);
    // The largest index lets CheckIndexRange accept most draws without a scan. An empty list
    // leaves it at 0.
    m_MaxIndex = 0;
    for (UInt16 i : m_Indices)
        m_MaxIndex = std::max(m_MaxIndex, i);
    UploadIndexBuffer();
}

void GLES2VBO::UploadIndexBuffer()
{
    m_IndicesInBuffer = ShouldUseIndexBuffer();
    if (!m_IndicesInBuffer)
    {
        // This also sets m_IndexBuffer to 0, the value DrawVBO tests when it chooses between a
        // buffer offset and a client pointer.
        DeleteRecordedBuffer(m_IndexBuffer);
        return;
    }
    if (m_IndexBuffer == 0)
        gGL.GenBuffers(1, &m_IndexBuffer);
    m_IndexBufferSize = m_Indices.size() * sizeof(UInt16);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_IndexBufferSize), m_Indices.empty() ? nullptr : m_Indices.data(),
        m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    RecordBufferStorage(m_IndexBuffer, m_IndexBufferSize);
    m_Device.GetFrameStats().AddIndexBufferUpload(m_IndexBufferSize);
    // With an element buffer bound, GL reads the index pointer of a draw as an offset, so the
    // binding is not left behind for draws from client memory.
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Draws a range of the mesh's own indices. firstIndexByte counts bytes, not indices. Quads are
// first rewritten as triangles in temporary memory; other topologies use the stored indices as
// they are.
void GLES2VBO::DrawVBO(const ChannelBindings& channels, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology, UInt32,
    UInt32 vertexCount)
{
    if (!m_Valid || !CheckIndexRange(m_Indices.data(), m_Indices.size(), firstIndexByte, indexCount, UInt32(GetBufferedVertexCount()), m_MaxIndex))
        return;
    if (topology == kPrimitiveQuads)
    {
        // Left-over indices are ignored: 10 indices make 2 quads, which become 12 triangle indices
        // in 24 bytes.
        const UInt32 quads = indexCount / 4;
        if (quads == 0)
            return;
        const size_t bytes = size_t(quads) * 12;
        DynamicGLES2VBO& dynamic = static_cast<DynamicGLES2VBO&>(m_Device.GetDynamicVBO());
        if (gGraphicsCaps.useClientArraysForDynamic)
        {
            // The vector has to live until Draw returns, because glDrawElements reads client
            // indices during the call.
            std::vector<UInt16, StlAllocatorWithLabel<UInt16, kMemVertexData>> triangles(size_t(quads) * 6);
            VBO::ConvertQuadsToTriangles(triangles.data(), bytes, m_Indices.data() + firstIndexByte / 2, quads);
            Draw(channels, 0, triangles.data(), quads * 6, kPrimitiveTriangles, vertexCount);
            return;
        }
        auto* dst = static_cast<UInt16*>(dynamic.GetDynamicStagingMemoryGLES2(GL_ELEMENT_ARRAY_BUFFER, bytes, false));
        if (dst == nullptr)
            return;
        VBO::ConvertQuadsToTriangles(dst, bytes, m_Indices.data() + firstIndexByte / 2, quads);
        // A result of 0 means the staging memory is not in a GL buffer, so dst itself is passed as
        // a client pointer. Otherwise the indices start at offset 0 of the returned buffer.
        const GLuint buffer = dynamic.CommitDynamicStagingGLES2(bytes, false);
        Draw(channels, buffer, buffer != 0 ? nullptr : dst, quads * 6, kPrimitiveTriangles, vertexCount);
        return;
    }
    if (m_IndexBuffer != 0)
        Draw(channels, m_IndexBuffer, reinterpret_cast<const void*>(uintptr_t(firstIndexByte)), indexCount, topology, vertexCount);
    else
        Draw(channels, 0, m_Indices.data() + firstIndexByte / 2, indexCount, topology, vertexCount);
}

// Draws with indices the caller supplies for this one call. No stored maximum exists for them, so
// the whole array is scanned against the vertex count before GL sees it.
void GLES2VBO::DrawCustomIndexed(const ChannelBindings& channels, void* indices, UInt32 indexCount, GfxPrimitiveType topology, UInt32,
    UInt32, UInt32 drawVertexCount)
{
    const auto* src = static_cast<const UInt16*>(indices);
    if (!m_Valid || (indexCount != 0 && src == nullptr))
        return;
    if (!IndicesInRangeGLES(src, indexCount, UInt32(GetBufferedVertexCount())))
    {
        ErrorString("Mesh index out of the vertex range");
        return;
    }
    if (gGraphicsCaps.useClientIndexArrays)
    {
        Draw(channels, 0, src, indexCount, topology, drawVertexCount);
        return;
    }
    DynamicGLES2VBO& dynamic = static_cast<DynamicGLES2VBO&>(m_Device.GetDynamicVBO());
    const size_t bytes = size_t(indexCount) * 2;
    void* dst = dynamic.GetDynamicStagingMemoryGLES2(GL_ELEMENT_ARRAY_BUFFER, bytes, true);
    if (dst == nullptr)
        return;
    // Copied into staging memory and committed before the draw, for devices whose caps do not
    // allow client index arrays.
    std::memcpy(dst, src, bytes);
    Draw(channels, dynamic.CommitDynamicStagingGLES2(bytes, true), nullptr, indexCount, topology, drawVertexCount);
}

// The common end of the ES 2.0 draws: describes each channel, sets the attributes and issues the
// call. vertexCount goes only into the statistics. indices is a byte offset when indexBuffer is
// not 0, and an address otherwise.
void GLES2VBO::Draw(const ChannelBindings& channels, GLuint indexBuffer, const void* indices, UInt32 indexCount, GfxPrimitiveType type,
    UInt32 vertexCount)
{
    // The buffer that MapVertexStream last rotated to, so a draw sees the latest written data. 0
    // selects client memory.
    const GLuint vertexBuffer = m_VerticesInBuffers ? m_VertexBuffers[m_CurrentBuffer] : 0;
    if (vertexBuffer == 0 && m_VertexData == nullptr)
        return; // the data lives only in GL and the buffer is lost
    VertexChannelSourceGLES sources[kShaderChannelCount];
    UInt32 present = 0;
    for (const StreamInfo& s : m_Streams)
        present |= s.channelMask;
    size_t offsets[kShaderChannelCount];
    int strides[kShaderChannelCount];
    GetChannelOffsets(offsets, strides);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        if (!info.IsValid())
        {
            // A stream mask may name a channel that has no valid description. Its bit is removed
            // because its entry in sources is never filled.
            present &= ~(1u << c);
            continue;
        }
        bool ok;
        sources[c].type = ChannelType(info, ok);
        if (!ok)
            ErrorString("Vertex channel has invalid type for GLES");
        sources[c].buffer = vertexBuffer;
        // Either an offset into the bound buffer or a real address in the client copy, matching
        // the buffer name set just above.
        sources[c].pointer = vertexBuffer != 0 ? reinterpret_cast<const void*>(offsets[c]) : m_VertexData + offsets[c];
        sources[c].stride = strides[c];
        sources[c].components = info.format == kChannelFormatColor ? 4 : info.dimension;
        sources[c].normalizedByte = info.format == kChannelFormatColor || info.format == kChannelFormatByte;
    }
    // A pass that wires colour to a mesh without colours takes the constant
    // colour, not an attribute array that is switched off (black).
    m_Device.SetVertexColorBound(channels.GetSource(kVertexCompColor) == kShaderChannelColor && ((present >> kShaderChannelColor) & 1));
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    SetupVertexAttribsGLES(m_Device, channels, sources, present);
    m_Device.SetDrawPrimitiveType(type);
    m_Device.BeforeDrawCall(false);
    // The ticks cover only the glDrawElements call, not the state set-up before it.
    const int64_t start = GetGfxStatsTicks();
    gGL.DrawElements(GetPrimitiveModeGLES(type), GLsizei(indexCount), GL_UNSIGNED_SHORT, indices);
    m_Device.GetFrameStats().AddDrawTicks(GetGfxStatsTicks() - start);
    CountDraw(m_Device, indexCount, vertexCount, type);
}

bool GLES2VBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    // Dynamic meshes move to the next of the three buffers (0, 1, 2, 0) on each map, so that
    // writing does not touch the buffer the previous draw read. Static meshes stay on buffer 0.
    m_CurrentBuffer = IsDynamic() ? (m_CurrentBuffer + 1) % 3 : 0;
    const StreamInfo& info = GetBufferedStream(stream);
    const size_t size = size_t(GetBufferedVertexCount()) * info.stride;
    // True when this stream fills the entire buffer. glMapBufferOES cannot map a part, so without
    // range mapping only such a stream is mapped in GL.
    const bool whole = info.offset == 0 && size == GetBufferedDataSize();
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = GetBufferedVertexCount();
    if (m_VerticesInBuffers && m_VertexBuffers[m_CurrentBuffer] != 0 &&
        (gGraphicsCaps.hasMapBufferRange || (gGraphicsCaps.hasMapBuffer && whole)))
    {
        gGL.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
        void* pointer = nullptr;
        if (gGraphicsCaps.hasMapBufferRange && gGlesExtensions != nullptr && gGlesExtensions->mapBufferRange != nullptr)
            pointer = gGlesExtensions->mapBufferRange(GL_ARRAY_BUFFER, GLintptr(info.offset), GLsizeiptr(size),
                GL_MAP_WRITE_BIT | (whole ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_INVALIDATE_RANGE_BIT));
        else if (gGlesExtensions != nullptr && gGlesExtensions->mapBufferOES != nullptr)
        {
            pointer = gGlesExtensions->mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
            if (pointer != nullptr)
                pointer = static_cast<UInt8*>(pointer) + info.offset;
            m_WholeBufferMapping = pointer != nullptr;
        }
        if (pointer == nullptr)
            return false;
        // The client copy no longer matches what is written through the mapping. Its absence also
        // tells UnmapVertexStream that there is a GL mapping to end rather than data to upload.
        UnbufferVertexData();
        outData.buffer = static_cast<UInt8*>(pointer);
        m_IsStreamMapped[stream] = true;
        return true;
    }
    // Without a usable GL mapping the caller writes into the client copy. UnmapVertexStream then
    // uploads it, or the next draw reads it directly.
    return BufferedVBO::MapVertexStream(outData, stream);
}

void GLES2VBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    m_IsStreamMapped[stream] = false;
    // Vertices in client memory need no upload: Draw reads m_VertexData itself.
    if (!m_VerticesInBuffers || m_VertexBuffers[m_CurrentBuffer] == 0)
        return;
    // m_CurrentBuffer has not moved since the map, so this binds the same buffer that was mapped.
    gGL.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
    if ((gGraphicsCaps.hasMapBufferRange || m_WholeBufferMapping) && gGlesExtensions != nullptr && gGlesExtensions->unmapBuffer != nullptr &&
        m_VertexData == nullptr)
        gGlesExtensions->unmapBuffer(GL_ARRAY_BUFFER);
    else if (m_VertexData != nullptr)
    {
        // Uploads the whole buffered block, not just the one stream: as new storage when the caps
        // ask for it, otherwise in place.
        if (gGraphicsCaps.useMapBufferRangeUpdates)
            gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(GetBufferedDataSize()), m_VertexData, m_VertexUsage);
        else
            gGL.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(GetBufferedDataSize()), m_VertexData);
    }
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    m_WholeBufferMapping = false;
}

void GLES2VBO::MarkBuffersLost()
{
    // The lost context took the storage with it; its names may come back
    // for other buffers.
    for (GLuint& name : m_VertexBuffers)
    {
        if (name != 0)
            UnregisterExternalAllocation(GLBufferAccountingKeyGLES(name));
        // The name is only forgotten. Deleting it through GL could hit a buffer of the new context
        // that was given the same number.
        name = 0;
    }
    if (m_IndexBuffer != 0)
        UnregisterExternalAllocation(GLBufferAccountingKeyGLES(m_IndexBuffer));
    m_IndexBuffer = 0;
    if (!m_VerticesInBuffers)
        UnbufferVertexData();
    m_VerticesInBuffers = true;
    m_IndicesInBuffer = true;
}

void GLES2VBO::Recreate()
{
    // The dead names have to be cleared first; otherwise the uploads below would take them for
    // live buffers and create no new ones.
    MarkBuffersLost();
    if (GetBufferedDataSize() > 0 && m_VertexData != nullptr)
        UploadVertexBuffers(true);
    if (m_IndexBufferSize > 0)
        UploadIndexBuffer();
}

void GLES2VBO::ReleaseBuffers()
{
    for (GLuint& name : m_VertexBuffers)
        DeleteRecordedBuffer(name);
    DeleteRecordedBuffer(m_IndexBuffer);
    // The destructor comes through here too, possibly with no GL entry points loaded.
    // DeleteRecordedBuffer makes the same kind of test for itself.
    if (gGL.BindBuffer == nullptr)
        return;
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// ---- ES 3.0

GLES3VBO::GLES3VBO(GfxDeviceGLES& device) : m_Device(device) {}

GLES3VBO::~GLES3VBO() { ReleaseBuffers(); }

// Gives each stream's buffers back to the manager and drops the client copies. The rotation
// restarts at 0, since UpdateVertexData fills only that entry.
void GLES3VBO::FreeStreams()
{
    for (Stream& s : m_StreamData)
    {
        for (DataBufferGLES30*& b : s.buffers)
            if (b != nullptr)
            {
                b->Release();
                b = nullptr;
            }
        s.copy.clear();
        s.current = 0;
    }
}

void GLES3VBO::ReleaseBuffers()
{
    FreeStreams();
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->Release();
    m_IndexBuffer = nullptr;
}

// The buffer that draws read now, out of the up to three a stream rotates through. Null for a
// stream number out of range or a stream without data.
DataBufferGLES30* GLES3VBO::GetStreamBuffer(unsigned stream) const
{
    return stream < kMaxVertexStreams ? m_StreamData[stream].buffers[m_StreamData[stream].current] : nullptr;
}

// Adds the index buffer and every buffer of each stream, including those not current. The client
// copies are not counted. The sum is held at INT32_MAX so that the conversion cannot turn
// negative.
int32_t GLES3VBO::GetRuntimeMemorySize() const
{
    size_t total = m_IndexBuffer != nullptr ? m_IndexBuffer->GetSize() : 0;
    for (const Stream& s : m_StreamData)
        for (const DataBufferGLES30* b : s.buffers)
            if (b != nullptr)
                total += b->GetSize();
    return int32_t(std::min<size_t>(total, INT32_MAX));
}

void GLES3VBO::UpdateVertexData(const VertexBufferData& buffer)
{
    // Done before the layout check, so a refused layout leaves no buffers of the previous mesh
    // behind.
    FreeStreams();
    m_Valid = ValidateVertexLayoutGLES(buffer);
    if (!m_Valid)
    {
        ErrorString("Invalid vertex layout: the mesh is not drawn");
        return;
    }
    const UInt32 count = UInt32(buffer.vertexCount);
    for (unsigned i = 0; i < kMaxVertexStreams; ++i)
    {
        const StreamInfo& info = buffer.streams[i];
        Stream& s = m_StreamData[i];
        m_Streams[i] = info;
        s.channelMask = info.channelMask;
        s.stride = info.stride;
        if (info.channelMask == 0)
            continue;
        const size_t size = size_t(count) * info.stride;
        const UInt8* src = buffer.buffer != nullptr ? buffer.buffer + info.offset : nullptr;
        // Only the first buffer is taken here. A second and third are acquired by MapVertexStream
        // when the current one is still in use, so meshes that are never remapped hold one per
        // stream.
        s.buffers[0] = GetBufferManagerGLES30().AcquireBuffer(size, m_StreamModes[i] == kStreamModeWritePersist ? kDataBufferDynamicVertex
                                                                                                                : kDataBufferStaticVertex);
        s.buffers[0]->Upload(size, src);
        // The copy is what Recreate refills the buffers from, and what MapVertexStream hands out
        // when GL mapping is unavailable. With a null source it starts empty and the resize fills
        // it with zeros.
        s.copy.assign(src, src != nullptr ? src + size : src);
        s.copy.resize(size);
    }
    m_VertexCount = count;
    std::memcpy(m_Channels, buffer.channels, sizeof(m_Channels));
}

void GLES3VBO::UpdateIndexData(const IndexBufferData& buffer)
{
    const UInt16* src = static_cast<const UInt16*>(buffer.indices);
    const size_t count = src != nullptr && buffer.count > 0 ? size_t(buffer.count) : 0;
    m_Indices.assign(src, src + count);
    m_MaxIndex = 0;
    for (UInt16 i : m_Indices)
        m_MaxIndex = std::max(m_MaxIndex, i);
    const size_t size = count * 2;
    // A buffer that earlier draws may still read is handed back instead of overwritten, and a
    // different one is taken below. An idle buffer is reused.
    if (m_IndexBuffer != nullptr && m_IndexBuffer->IsInUse())
    {
        m_IndexBuffer->Release();
        m_IndexBuffer = nullptr;
    }
    if (m_IndexBuffer == nullptr)
        m_IndexBuffer = GetBufferManagerGLES30().AcquireBuffer(size, m_IndicesDynamic ? kDataBufferDynamicIndex : kDataBufferStaticIndex);
    m_IndexBuffer->Upload(size, count != 0 ? m_Indices.data() : nullptr);
}

// Draws a range of the mesh's own indices. The checks and the quad conversion read m_Indices, the
// client copy, so nothing has to be read back from GL.
void GLES3VBO::DrawVBO(const ChannelBindings& channels, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology, UInt32,
    UInt32 vertexCount)
{
    if (!m_Valid || m_IndexBuffer == nullptr ||
        !CheckIndexRange(m_Indices.data(), m_Indices.size(), firstIndexByte, indexCount, m_VertexCount, m_MaxIndex))
        return;
    if (topology != kPrimitiveQuads)
    {
        Draw(channels, m_IndexBuffer, firstIndexByte, indexCount, topology, vertexCount);
        return;
    }
    const UInt32 quads = indexCount / 4;
    if (quads == 0)
        return;
    // 8 quad indices make 2 quads, so 12 triangle indices in 24 bytes, uploaded to a buffer
    // borrowed for this draw.
    std::vector<UInt16, StlAllocatorWithLabel<UInt16, kMemVertexData>> triangles(size_t(quads) * 6, 0);
    VBO::ConvertQuadsToTriangles(triangles.data(), triangles.size() * 2, m_Indices.data() + firstIndexByte / 2, quads);
    DataBufferGLES30* buffer = GetBufferManagerGLES30().AcquireBuffer(triangles.size() * 2, kDataBufferDynamicIndex);
    buffer->Upload(triangles.size() * 2, triangles.data());
    Draw(channels, buffer, 0, quads * 6, kPrimitiveTriangles, vertexCount);
    // Handed back only after Draw, which needs its name and records its use.
    buffer->Release();
}

void GLES3VBO::DrawCustomIndexed(const ChannelBindings& channels, void* indices, UInt32 indexCount, GfxPrimitiveType topology,
    UInt32 vertexRangeBegin, UInt32 vertexRangeEnd, UInt32)
{
    const auto* src = static_cast<const UInt16*>(indices);
    if (!m_Valid || indexCount == 0 || src == nullptr)
        return;
    if (!IndicesInRangeGLES(src, indexCount, m_VertexCount))
    {
        ErrorString("Mesh index out of the vertex range");
        return;
    }
    DataBufferGLES30* buffer = GetBufferManagerGLES30().AcquireBuffer(size_t(indexCount) * 2, kDataBufferDynamicIndex);
    buffer->Upload(size_t(indexCount) * 2, src);
    // The size of the vertex range goes only into the statistics. An empty or reversed range
    // counts as 0 instead of wrapping to a huge unsigned number.
    Draw(channels, buffer, 0, indexCount, topology, vertexRangeEnd > vertexRangeBegin ? vertexRangeEnd - vertexRangeBegin : 0);
    buffer->Release();
}

void GLES3VBO::Draw(const ChannelBindings& channels, DataBufferGLES30* indexBuffer, size_t indexOffset, UInt32 indexCount,
    GfxPrimitiveType type, UInt32 vertexCount)
{
    // Written only for the channels that are present, the only ones the
    // attribute set-up reads: the rest is left as it is.
    union Sources
    {
        // The empty constructor leaves the array uninitialised, so a draw does not pay to set up
        // entries for channels the mesh lacks.
        Sources() {}
        VertexChannelSourceGLES at[kShaderChannelCount];
    } sources;
    UInt32 present = 0;
    for (const Stream& s : m_StreamData)
        present |= s.channelMask;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        // Besides a valid description, the channel needs a current buffer in its stream. Streams
        // without data have none, and the name lookup below would go through a null pointer.
        if (!info.IsValid() || info.stream >= kMaxVertexStreams || m_StreamData[info.stream].buffers[m_StreamData[info.stream].current] == nullptr)
        {
            present &= ~(1u << c);
            continue;
        }
        const Stream& s = m_StreamData[info.stream];
        VertexChannelSourceGLES source;
        bool ok;
        source.type = ChannelType(info, ok);
        if (!ok)
            ErrorString("Vertex channel has invalid type for GLES");
        source.buffer = s.buffers[s.current]->GetName();
        // Each stream has a buffer of its own, so the offset within the vertex is enough. The ES
        // 2.0 path keeps all streams in one buffer and needs offsets that include the stream's
        // start.
        source.pointer = reinterpret_cast<const void*>(uintptr_t(info.offset));
        source.stride = GLsizei(s.stride);
        source.components = info.format == kChannelFormatColor ? 4 : info.dimension;
        source.normalizedByte = info.format == kChannelFormatColor || info.format == kChannelFormatByte;
        sources.at[c] = source;
    }
    m_Device.SetVertexColorBound(channels.GetSource(kVertexCompColor) == kShaderChannelColor && ((present >> kShaderChannelColor) & 1));
    m_Device.SetDrawPrimitiveType(type);
    m_Device.BeforeDrawCall(false);
    SetupVertexAttribsGLES(m_Device, channels, sources.at, present);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->GetName());
    const int64_t start = GetGfxStatsTicks();
    gGL.DrawElements(GetPrimitiveModeGLES(type), GLsizei(indexCount), GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(indexOffset));
    m_Device.GetFrameStats().AddDrawTicks(GetGfxStatsTicks() - start);
    CountDraw(m_Device, indexCount, vertexCount, type);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (Stream& s : m_StreamData)
        if (s.buffers[s.current] != nullptr)
            s.buffers[s.current]->RecordUse();
    // Use is recorded for the streams and the indices once the draw is issued. MapVertexStream and
    // UpdateIndexData ask IsInUse before they write to the same buffers.
    indexBuffer->RecordUse();
}

// Gives the caller memory to write one stream into, either mapped from GL or the client copy.
// UnmapVertexStream has to follow before the new contents can be drawn.
bool GLES3VBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams || m_StreamData[stream].buffers[0] == nullptr)
        return false;
    Stream& s = m_StreamData[stream];
    const size_t size = size_t(m_VertexCount) * s.stride;
    // Moves on only when the current buffer is still in use, unlike ES 2.0, which rotates on every
    // map. The next entry is acquired the first time the rotation reaches it.
    if (s.buffers[s.current]->IsInUse())
    {
        s.current = (s.current + 1) % 3;
        if (s.buffers[s.current] == nullptr)
            s.buffers[s.current] =
                GetBufferManagerGLES30().AcquireBuffer(size, m_StreamModes[stream] == kStreamModeWritePersist ? kDataBufferDynamicVertex
                                                                                                              : kDataBufferStaticVertex);
    }
    DataBufferGLES30* buffer = s.buffers[s.current];
    // Uploading null data gives the buffer enough storage without filling it; mapping beyond its
    // size would fail.
    if (buffer->GetSize() < size)
        buffer->Upload(size, nullptr);
    void* pointer = nullptr;
    s.mappedInGL = false;
    if (gGraphicsCaps.useMappedDynamicBuffers)
    {
        // Unsynchronised mapping does not wait for pending draws, hence the in-use test above. The
        // old contents are discarded, so the caller must write the whole stream.
        pointer = buffer->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        s.mappedInGL = pointer != nullptr;
    }
    if (pointer == nullptr)
        pointer = s.copy.data();
    outData.buffer = static_cast<UInt8*>(pointer);
    outData.channelMask = s.channelMask;
    outData.stride = int32_t(s.stride);
    outData.vertexCount = int32_t(m_VertexCount);
    m_IsStreamMapped[stream] = true;
    return pointer != nullptr;
}

// Ends a GL mapping or uploads the client copy, as mappedInGL recorded at map time. A call without
// a matching map returns at once, so nothing is uploaded twice.
void GLES3VBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams || !m_IsStreamMapped[stream])
        return;
    Stream& s = m_StreamData[stream];
    DataBufferGLES30* buffer = s.buffers[s.current];
    if (s.mappedInGL)
        buffer->Unmap();
    else
        buffer->Upload(s.copy.size(), s.copy.data());
    s.mappedInGL = false;
    m_IsStreamMapped[stream] = false;
}

void GLES3VBO::Recreate()
{
    // The old names died with the context: their buffers go back, which drops
    // them, and new pool buffers are filled from the copies.
    for (unsigned i = 0; i < kMaxVertexStreams; ++i)
    {
        Stream& s = m_StreamData[i];
        for (DataBufferGLES30*& b : s.buffers)
        {
            if (b != nullptr)
                b->Release();
            b = nullptr;
        }
        // Only entry 0 is refilled below; a rotation left at 1 or 2 would make draws find a null
        // buffer.
        s.current = 0;
        if (s.channelMask == 0)
            continue;
        s.buffers[0] = GetBufferManagerGLES30().AcquireBuffer(s.copy.size(), m_StreamModes[i] == kStreamModeWritePersist ? kDataBufferDynamicVertex
                                                                                                                        : kDataBufferStaticVertex);
        s.buffers[0]->Upload(s.copy.size(), s.copy.data());
    }
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->Release();
    // Acquired even when there are no indices, so m_IndexBuffer is not null afterwards. The upload
    // then gets size 0 and a null pointer.
    m_IndexBuffer = GetBufferManagerGLES30().AcquireBuffer(m_Indices.size() * 2, m_IndicesDynamic ? kDataBufferDynamicIndex : kDataBufferStaticIndex);
    m_IndexBuffer->Upload(m_Indices.size() * 2, m_Indices.empty() ? nullptr : m_Indices.data());
}
