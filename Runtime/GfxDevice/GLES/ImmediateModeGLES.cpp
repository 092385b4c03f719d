// Immediate-mode drawing of the GLES devices: vertices collected in CPU
// memory and drawn in one piece at the end (or at a primitive boundary once
// the list is long).
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES/DrawSetupGLES.h"
#include "Runtime/GfxDevice/GLES/DynamicVBOGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/VertexBufferGLES.h"

namespace
{
// ES 2.0 keeps 1024 quads in its element buffer, ES 3.0 512; longer quad
// lists are cut before they run out.
constexpr int kQuadsES2 = 1024;
constexpr int kQuadsES3 = 512;

// Both ends are handled before the cast because converting a float outside a byte's range is
// undefined. The fraction is cut off, so 0.5 (127.5) becomes 127.
UInt8 ColorByte(float c)
{
    if (!(c > 0.0f)) // NaN as well
        return 0;
    if (c > 1.0f)
        return 255;
    return UInt8(c * 255.0f);
}

// Two triangles per quad, wound like the quad's own corners 0, 1, 2, 3. Quad 1 starts at vertex 4
// and yields 5, 6, 4 and 6, 7, 4. With 1024 quads the highest index is 4095, well within 16 bits.
std::vector<UInt16> QuadIndices(int quads)
{
    std::vector<UInt16> out(size_t(quads) * 6);
    for (int q = 0; q < quads; ++q)
    {
        const UInt16 v = UInt16(q * 4);
        UInt16* d = out.data() + size_t(q) * 6;
        d[0] = UInt16(v + 1);
        d[1] = UInt16(v + 2);
        d[2] = v;
        d[3] = UInt16(v + 2);
        d[4] = UInt16(v + 3);
        d[5] = v;
    }
    return out;
}
} // namespace

// Only the kind and the list are reset. The current normal, colour and coordinates stay, which
// ImmediateVertex relies on when it cuts a long list and begins again in the middle of a shape.
void GfxDeviceGLES::ImmediateBegin(GfxPrimitiveType type)
{
    m_Draw->immediate.kind = type;
    m_Draw->immediate.vertices.clear();
}

// Stride of the byte list in the current mode. Counting, appending and attribute setup all have to
// use this value, since the list itself carries no vertex size.
size_t GfxDeviceGLES::ImmediateVertexBytes() const
{
    return m_IsES3 ? ImmediateModeGLES::kVertexBytesES3 : ImmediateModeGLES::kVertexBytesES2;
}

// Appends a snapshot of the current vertex, so normal, colour and coordinates must be set before
// the position and hold for later vertices until changed.
void GfxDeviceGLES::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeGLES& im = m_Draw->immediate;
    const size_t stride = ImmediateVertexBytes();
    const size_t n = im.vertices.size() / stride;
    // A list is cut only after whole primitives: three vertices for triangles, otherwise four,
    // which is one quad or two lines. For a strip four is an even count, so the continued strip
    // starts with the same winding as the first.
    const size_t boundary = im.kind == kPrimitiveTriangles ? 3 : 4;
    if (n > ImmediateModeGLES::kVertexLimit && n % boundary == 0)
    {
        // A cut strip goes on from its last two vertices, so that no
        // triangle is lost at the cut.
        ImmediateModeGLES::Vertex carry[2];
        const bool strip = im.kind == kPrimitiveTriangleStrip;
        if (strip)
        {
            // Copied out first because ImmediateEnd empties the list. A strip cut after 8 vertices
            // goes on from 6 and 7, so the next vertex forms triangle 6, 7, 8.
            std::memcpy(&carry[0], im.vertices.data() + (n - 2) * stride, stride);
            std::memcpy(&carry[1], im.vertices.data() + (n - 1) * stride, stride);
        }
        const int kind = im.kind;
        ImmediateEnd();
        ImmediateBegin(GfxPrimitiveType(kind));
        if (strip)
            for (const ImmediateModeGLES::Vertex& v : carry)
                im.vertices.insert(im.vertices.end(), reinterpret_cast<const UInt8*>(&v), reinterpret_cast<const UInt8*>(&v) + stride);
    }
    im.current.position[0] = x;
    im.current.position[1] = y;
    im.current.position[2] = z;
    const auto* bytes = reinterpret_cast<const UInt8*>(&im.current);
    // Only the first stride bytes of the current vertex are stored, so fields a mode needs must
    // lie within its stride.
    im.vertices.insert(im.vertices.end(), bytes, bytes + stride);
}

void GfxDeviceGLES::ImmediateNormal(float x, float y, float z)
{
    float* n = m_Draw->immediate.current.normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
}

void GfxDeviceGLES::ImmediateColor(float r, float g, float b, float a)
{
    UInt8* c = m_Draw->immediate.current.color;
    c[0] = ColorByte(r);
    c[1] = ColorByte(g);
    c[2] = ColorByte(b);
    c[3] = ColorByte(a);
}

void GfxDeviceGLES::ImmediateTexCoordAll(float x, float y, float z)
{
    // The clamp keeps a negative or oversized reported limit from writing past the stored
    // coordinates.
    const int units = m_IsES3 ? std::clamp(gGraphicsCaps.textureCoordLimit, 0, int(ImmediateModeGLES::kStoredCoords))
                              : int(ImmediateModeGLES::kCoords);
    for (int i = 0; i < units; ++i)
    {
        float* t = m_Draw->immediate.current.texCoords[i];
        t[0] = x;
        t[1] = y;
        t[2] = z;
    }
}

void GfxDeviceGLES::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    // A bad unit is reported and dropped; the coordinates set earlier stay as they were.
    if (unit < 0 || unit >= ImmediateModeGLES::kCoords)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    float* t = m_Draw->immediate.current.texCoords[unit];
    t[0] = x;
    t[1] = y;
    t[2] = z;
}

// Draws what has been collected and empties the list. The vertices go to a buffer object where one
// is available, otherwise the attributes read client memory; both cases share one path through
// base and arrayBuffer. A second call without new vertices returns at once.
void GfxDeviceGLES::ImmediateEnd()
{
    ImmediateModeGLES& im = m_Draw->immediate;
    const size_t stride = ImmediateVertexBytes();
    size_t n = im.vertices.size() / stride;
    if (n == 0)
        return;
    const int kind = im.kind;
    // Quads draw whole quads only: an index past the list would read
    // vertices that were never written.
    if (kind == kPrimitiveQuads)
        n -= n % 4;
    // Three quad vertices round down to none and are dropped here, so they cannot become the start
    // of a later list; seven would draw as four.
    if (n == 0)
    {
        im.vertices.clear();
        return;
    }
    const int quadLimit = m_IsES3 ? kQuadsES3 : kQuadsES2;
    ResetVertexAttribStateGLES(*this);
    const size_t bytes = n * stride;
    GLuint arrayBuffer = 0;
    const UInt8* base = reinterpret_cast<const UInt8*>(im.vertices.data());
    DataBufferGLES30* pooled = nullptr;
    if (m_IsES3)
    {
        // Shorter ES 3.0 lists are not uploaded: arrayBuffer stays 0 and base keeps the address of
        // the list.
        if (bytes >= 2048)
        {
            pooled = GetBufferManagerGLES30().AcquireBuffer(bytes, kDataBufferDynamicVertex);
            pooled->Upload(bytes, base);
            arrayBuffer = pooled->GetName();
            base = nullptr;
        }
    }
    else if (bytes != 0)
    {
        auto& dynamic = static_cast<DynamicGLES2VBO&>(GetDynamicVBO());
        void* staging = dynamic.GetDynamicStagingMemoryGLES2(GL_ARRAY_BUFFER, bytes, false);
        if (staging != nullptr)
        {
            std::memcpy(staging, base, bytes);
            arrayBuffer = dynamic.CommitDynamicStagingGLES2(bytes, false);
            // With a buffer, base becomes null and the attribute pointers turn into plain offsets.
            // If the commit gives no buffer, they point into the staging memory instead.
            base = arrayBuffer != 0 ? nullptr : static_cast<const UInt8*>(staging);
        }
    }
    GLuint quadBuffer = 0;
    if (kind == kPrimitiveQuads && n != 0)
    {
        if (m_IsES3)
        {
            // The indices are the same for every quad list, so the buffer is filled at the first
            // quad draw and kept.
            if (im.quadBufferES3 == nullptr)
            {
                const std::vector<UInt16> indices = QuadIndices(quadLimit);
                im.quadBufferES3 = GetBufferManagerGLES30().AcquireBuffer(indices.size() * 2, kDataBufferStaticIndex);
                im.quadBufferES3->Upload(indices.size() * 2, indices.data());
            }
            quadBuffer = im.quadBufferES3->GetName();
        }
        else
        {
            if (im.quadBuffer == 0)
            {
                const std::vector<UInt16> indices = QuadIndices(quadLimit);
                gGL.GenBuffers(1, &im.quadBuffer);
                gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, im.quadBuffer);
                gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
            }
            quadBuffer = im.quadBuffer;
        }
    }
    if (!m_IsES3)
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadBuffer);

    // Attributes: 0 position, 2 normal, 1 colour, 3 + i coordinates i.
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    bindings.Bind(kShaderChannelNormal, kVertexCompNormal);
    bindings.Bind(kShaderChannelColor, kVertexCompColor);
    SetVertexColorBound(true);
    SetDrawPrimitiveType(kind);
    if (!m_IsES3)
        BeforeDrawCall(true);
    // Eleven attributes are three fixed ones plus eight coordinate sets. With a device limit of 8,
    // feed skips attributes 8 and up, which leaves coordinate sets 0 to 4.
    const int limit = std::min(gGraphicsCaps.vertexAttribLimit, 11);
    const int coords = std::min(int(ImmediateModeGLES::kCoords), m_IsES3 ? 8 : gGraphicsCaps.textureImageUnitLimit);
    // An offset into the bound buffer, or an address in client memory.
    auto pointer = [&](size_t offset) { return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset); };
    UInt32& enabled = m_Draw->enabledAttribs;
    auto feed = [&](GLuint attribute, GLint components, GLenum type, bool normalized, size_t offset) {
        if (int(attribute) >= limit)
            return;
        gGL.EnableVertexAttribArray(attribute);
        gGL.VertexAttribPointer(attribute, components, type, normalized ? GL_TRUE : GL_FALSE, GLsizei(stride), pointer(offset));
        enabled |= 1u << attribute;
    };
    if (m_IsES3)
        BeforeDrawCall(true);
    // Must come before the feed calls: glVertexAttribPointer records the buffer bound at that
    // moment, and with buffer 0 it takes the pointer as a client address.
    gGL.BindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
    feed(0, 3, GL_FLOAT, false, offsetof(ImmediateModeGLES::Vertex, position));
    feed(2, 3, GL_FLOAT, false, offsetof(ImmediateModeGLES::Vertex, normal));
    // Normalized, so the bytes 0 to 255 reach the shader as 0 to 1.
    feed(1, 4, GL_UNSIGNED_BYTE, true, offsetof(ImmediateModeGLES::Vertex, color));
    for (int i = 0; i < coords; ++i)
        feed(GLuint(3 + i), 3, GL_FLOAT, false, offsetof(ImmediateModeGLES::Vertex, texCoords) + size_t(i) * 12);

    int32_t primitives = 0;
    bool drawn = true;
    switch (kind)
    {
    case kPrimitiveTriangles:
        gGL.DrawArrays(GL_TRIANGLES, 0, GLsizei(n));
        primitives = int32_t(n / 3);
        break;
    case kPrimitiveTriangleStrip:
        gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(n));
        // Each vertex after the second adds a triangle; one or two vertices count as none.
        primitives = std::max(int32_t(n) - 2, 0);
        break;
    case kPrimitiveQuads:
        if (m_IsES3)
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadBuffer);
        // Six indices per four vertices: n = 8 gives 12. The null pointer is offset 0 in the bound
        // element buffer.
        gGL.DrawElements(GL_TRIANGLES, GLsizei(n / 2 * 3), GL_UNSIGNED_SHORT, nullptr);
        if (m_IsES3)
        {
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            im.quadBufferES3->RecordUse();
        }
        primitives = int32_t(n / 2);
        break;
    case kPrimitiveLines:
        gGL.DrawArrays(GL_LINES, 0, GLsizei(n));
        primitives = int32_t(n / 2);
        break;
    default: drawn = false; break;
    }
    // An unknown kind draws nothing and is not counted, but the state below is still put back.
    if (drawn)
    {
        GfxDeviceStats::DrawStats& s = m_Stats.GetDrawStats();
        ++s.drawCalls;
        s.triangles += primitives;
        s.primitives += primitives;
        s.vertices += int32_t(n);
    }
    // Left bound, these buffers would make later client-memory pointers count as offsets.
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (pooled != nullptr)
    {
        pooled->RecordUse();
        pooled->Release();
    }
    ResetVertexAttribStateGLES(*this);
    im.vertices.clear();
}
