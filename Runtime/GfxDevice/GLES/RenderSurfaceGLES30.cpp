/*
 * Creates the GL storage behind ES 3.0 render surfaces and caches the framebuffers and resolve
 * renderbuffers built on them. A surface attaches itself to whichever framebuffer is bound, so the
 * cache binds a new framebuffer first, calls AttachColor and AttachDepth on its surfaces, then
 * restores the earlier binding. Cached records are found by surface pointer, so a surface's
 * framebuffers must be removed before the surface is freed. Discards wait as bits in pendingBits
 * until BindFramebufferGLES30 next binds a record that uses the surface.
 */
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES30.h"
#include <algorithm>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"

namespace
{
// Resolves of screenshots and grabs come in many sizes; past this many the
// old ones are dropped instead of kept for the life of the device.
constexpr size_t kMaxResolveTargets = 8;

// Keeps a face usable both as an offset from the +X cube target and as an index into six faces. A
// desc's default face of -1 becomes 0, and 7 becomes 5.
int ClampFace(int face) { return std::clamp(face, 0, 5); }

// Allocates mip level 0 with undefined contents, since no pixels are passed. It works on the
// texture currently bound to the target, so the caller binds first. TexImage2D still needs a
// transfer format and type that match the internal format, even without data.
void DefineLevel0(GLenum target, GLenum format, int width, int height)
{
    GLenum transferFormat = 0, transferType = 0;
    GetTransferFormatAndTypeGLES3(format, transferFormat, transferType);
    gGL.TexImage2D(target, 0, GLint(format), width, height, 0, transferFormat, transferType, nullptr);
}

// A packed depth-stencil texture is attached twice, once per attachment point, because GL tracks
// depth and stencil separately. Without the second call the stencil half would not be reachable
// through this framebuffer.
void AttachTextureDepth(GLenum target, GLuint name, GLenum format)
{
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, target, name, 0);
    if (HasStencilGLES30(format))
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, target, name, 0);
}

// Framebuffer 0 is the window's only on a real window system; headless it
// stands for the display framebuffer, whose attachments are named normally.
bool IsWindowFramebuffer(GLuint name) { return name == 0 && GetGLESDefaultFramebuffer() == 0; }
} // namespace

bool HasStencilGLES30(GLenum internalFormat)
{
    return internalFormat == GL_DEPTH24_STENCIL8 || internalFormat == GL_DEPTH32F_STENCIL8;
}

// ---- surfaces

RenderTexture2DGLES30::RenderTexture2DGLES30(GfxDeviceGLES& device, TextureID texture, GLenum format, int w, int h, bool noStorage)
    : m_Device(device)
{
    kind = kSurfaceTexture2DGLES30;
    textureID = texture;
    internalFormat = format;
    width = w;
    height = h;
    samples = 1;
    dim = kTexDim2D;
    // With noStorage only the description is recorded: no GL name is requested and no level is
    // defined here. The destructor deletes the texture in either case.
    if (noStorage)
        return;
    device.BindTextureUnit0GLES(GL_TEXTURE_2D, EnsureGLTextureNameGLES(texture));
    DefineLevel0(GL_TEXTURE_2D, format, w, h);
}

RenderTexture2DGLES30::~RenderTexture2DGLES30() { m_Device.DeleteTexture(textureID); }

void RenderTexture2DGLES30::AttachColor(int attachment, int)
{
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + attachment, GL_TEXTURE_2D, GetGLTextureNameGLES(textureID), 0);
}

// The face is ignored, as a 2D texture has one image. The internal format recorded at construction
// decides whether stencil is attached too.
void RenderTexture2DGLES30::AttachDepth(int) { AttachTextureDepth(GL_TEXTURE_2D, GetGLTextureNameGLES(textureID), internalFormat); }

RenderTextureCubeGLES30::RenderTextureCubeGLES30(GfxDeviceGLES& device, TextureID texture, GLenum format, int w, int h)
    : m_Device(device)
{
    kind = kSurfaceTextureCubeGLES30;
    textureID = texture;
    internalFormat = format;
    width = w;
    height = h;
    samples = 1;
    dim = kTexDimCUBE;
    device.BindTextureUnit0GLES(GL_TEXTURE_CUBE_MAP, EnsureGLTextureNameGLES(texture));
    // All six faces get the same format and size, which a cube map needs to be complete. The face
    // targets are consecutive enums, so +X plus i reaches each one.
    for (int i = 0; i < 6; ++i)
        DefineLevel0(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, format, w, h);
}

RenderTextureCubeGLES30::~RenderTextureCubeGLES30() { m_Device.DeleteTexture(textureID); }

void RenderTextureCubeGLES30::AttachColor(int attachment, int face)
{
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampFace(face),
                             GetGLTextureNameGLES(textureID), 0);
}

void RenderTextureCubeGLES30::AttachDepth(int face)
{
    AttachTextureDepth(GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampFace(face), GetGLTextureNameGLES(textureID), internalFormat);
}

// A nonzero existing name is wrapped: format, size and sample count are only recorded, and no GL
// call is made. Otherwise a renderbuffer is generated and left bound to GL_RENDERBUFFER. Sample
// counts of 0 and 1 both take the single-sampled path, while 4 allocates multisampled storage.
RenderBufferGLES30::RenderBufferGLES30(GLenum format, int w, int h, int sampleCount, GLuint existing)
{
    kind = kSurfaceRenderBufferGLES30;
    internalFormat = format;
    width = w;
    height = h;
    samples = sampleCount;
    if (existing != 0)
    {
        m_Name = existing;
        m_Owned = false;
        return;
    }
    gGL.GenRenderbuffers(1, &m_Name);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, m_Name);
    if (sampleCount < 2)
        gGL.RenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    else
        gGL.RenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, format, w, h);
}

RenderBufferGLES30::~RenderBufferGLES30()
{
    // The name is 0 after ForgetName, which keeps a name from a lost context from being deleted in
    // a new one.
    if (m_Name != 0 && m_Owned)
        gGL.DeleteRenderbuffers(1, &m_Name);
}

void RenderBufferGLES30::AttachColor(int attachment, int)
{
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + attachment, GL_RENDERBUFFER, m_Name);
}

void RenderBufferGLES30::AttachDepth(int)
{
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Name);
    if (HasStencilGLES30(internalFormat))
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Name);
}

// GL has no cube renderbuffer, so six separate ones stand in for the faces. Framebuffer descs
// refer to this outer surface, not to the faces, so pending bits and cache lookups also go by the
// outer one.
RenderBufferCubeGLES30::RenderBufferCubeGLES30(GLenum format, int w, int h, int sampleCount)
{
    kind = kSurfaceRenderBufferCubeGLES30;
    internalFormat = format;
    width = w;
    height = h;
    samples = sampleCount;
    dim = kTexDimCUBE;
    for (RenderBufferGLES30*& face : m_Faces)
        face = TEVLO_NEW(RenderBufferGLES30, kMemGfxDevice)(format, w, h, sampleCount, 0);
}

RenderBufferCubeGLES30::~RenderBufferCubeGLES30()
{
    for (RenderBufferGLES30* face : m_Faces)
        TEVLO_DELETE(face, kMemGfxDevice);
}

// The clamped face picks the renderbuffer; the -1 passed on is ignored there.
void RenderBufferCubeGLES30::AttachColor(int attachment, int face) { m_Faces[ClampFace(face)]->AttachColor(attachment, -1); }
void RenderBufferCubeGLES30::AttachDepth(int face) { m_Faces[ClampFace(face)]->AttachDepth(-1); }

// ---- framebuffer cache

bool FramebufferDescGLES30::Uses(const RenderSurfaceGLES30* surface) const
{
    // Null never matches, although unused slots in a desc are null. Otherwise removing a null
    // surface would drop every framebuffer that has no depth.
    if (surface == nullptr)
        return false;
    if (depth == surface)
        return true;
    for (int i = 0; i < colorCount && i < 4; ++i)
        if (color[i] == surface)
            return true;
    return false;
}

// Strict weak order for the map key. Colour counts are compared first, so the final loop runs over
// the same number of slots in both descs. Pointers go through std::less because a plain < on
// unrelated objects gives no guaranteed order. Pending bits are not part of the key, so a discard
// does not lead to a second framebuffer.
bool FramebufferCacheGLES30::DescLess::operator()(const FramebufferDescGLES30& a, const FramebufferDescGLES30& b) const
{
    if (a.colorCount != b.colorCount)
        return a.colorCount < b.colorCount;
    if (a.depth != b.depth)
        return std::less<const void*>()(a.depth, b.depth);
    if (a.face != b.face)
        return a.face < b.face;
    for (int i = 0; i < a.colorCount && i < 4; ++i)
        if (a.color[i] != b.color[i])
            return std::less<const void*>()(a.color[i], b.color[i]);
    return false;
}

// Returns string literals, so nothing needs freeing. Statuses outside these four, the multisample
// one among them, give "unknown error".
const char* FramebufferStatusNameGLES30(GLenum status)
{
    switch (status)
    {
    case 0x8CD6: return "INCOMPLETE_ATTACHMENT";
    case 0x8CD7: return "INCOMPLETE_MISSING_ATTACHMENT";
    case 0x8CD9: return "INCOMPLETE_DIMENSIONS";
    case 0x8CDD: return "UNSUPPORTED";
    default: return "unknown error";
    }
}

// The returned record belongs to the cache and stays valid until one of its surfaces is removed or
// the cache is cleared. On a hit existingName is ignored. It is 64 bits wide so that -1 differs
// from every GLuint, leaving 0 free to register framebuffer 0.
FramebufferGLES30* FramebufferCacheGLES30::GetFramebuffer(const FramebufferDescGLES30& source, int64_t existingName)
{
    // Normalising a copy keeps lookups and attachment loops inside the four slots: a count of 6
    // becomes 4, and with a count of 1 slots 1 to 3 are nulled.
    FramebufferDescGLES30 desc = source;
    desc.colorCount = std::clamp(desc.colorCount, 0, 4);
    for (int i = desc.colorCount; i < 4; ++i)
        desc.color[i] = nullptr;
    auto it = m_Framebuffers.find(desc);
    if (it != m_Framebuffers.end())
        return it->second;
    FramebufferGLES30* record = TEVLO_NEW(FramebufferGLES30, kMemGfxDevice)();
    record->desc = desc;
    if (existingName != -1)
    {
        record->name = GLuint(existingName);
    }
    else
    {
        // Attaching needs the new framebuffer bound, so the caller's binding is saved here and put
        // back at the end.
        GLint previous = 0;
        gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        gGL.GenFramebuffers(1, &record->name);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, record->name);
        for (int i = 0; i < desc.colorCount; ++i)
            if (desc.color[i] != nullptr && desc.color[i]->kind != kSurfaceDummyGLES30)
                desc.color[i]->AttachColor(i, desc.face);
        if (desc.depth != nullptr)
            desc.depth->AttachDepth(desc.face);
        // An incomplete framebuffer is reported but still cached and returned, so later requests
        // for the same desc hit the record and do not report again.
        const GLenum status = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            ErrorString(FormatString("Framebuffer is not complete: %s", FramebufferStatusNameGLES30(status)));
        gGL.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
    m_Framebuffers.emplace(desc, record);
    return record;
}

// The buffer stays owned by the cache, and a later miss may free it through the trim, so callers
// should not hold it across further requests. The trim runs before the allocation, so the new
// buffer cannot be caught by it.
RenderBufferGLES30* FramebufferCacheGLES30::GetResolveRenderbuffer(GLenum format, int width, int height)
{
    const ResolveKey key(format, width, height);
    auto it = m_Resolve.find(key);
    if (it != m_Resolve.end())
        return it->second;
    TrimResolveTargets();
    RenderBufferGLES30* buffer = TEVLO_NEW(RenderBufferGLES30, kMemGfxDevice)(format, width, height, 1, 0);
    m_Resolve.emplace(key, buffer);
    return buffer;
}

// Drops every resolve target at once rather than the oldest. With 8 held, the next new size
// empties the map and leaves just the new buffer. Framebuffers go before the renderbuffer they
// use, since they are found by its pointer.
void FramebufferCacheGLES30::TrimResolveTargets()
{
    if (m_Resolve.size() < kMaxResolveTargets)
        return;
    for (auto& entry : m_Resolve)
    {
        RemoveSurfaceFramebuffers(entry.second);
        TEVLO_DELETE(entry.second, kMemGfxDevice);
    }
    m_Resolve.clear();
}

// A format of 0 leaves that attachment out. With 7 buffers held and both formats wanted, 7 + 2
// exceeds 8, so the trim happens up front; with 6 held both fit and neither request trims.
FramebufferGLES30* FramebufferCacheGLES30::GetResolveFramebuffer(GLenum colorFormat, GLenum depthFormat, int width, int height)
{
    // Both renderbuffers are taken before either is used, so a trim while
    // getting the second cannot free the first.
    if (colorFormat != 0 && depthFormat != 0 && m_Resolve.size() + 2 > kMaxResolveTargets)
        TrimResolveTargets();
    FramebufferDescGLES30 desc;
    if (colorFormat != 0)
    {
        desc.colorCount = 1;
        desc.color[0] = GetResolveRenderbuffer(colorFormat, width, height);
    }
    if (depthFormat != 0)
        desc.depth = GetResolveRenderbuffer(depthFormat, width, height);
    return GetFramebuffer(desc);
}

// Call this before freeing a surface. A record left behind would keep a dangling pointer, and a
// new surface allocated at the same address could match it and get a framebuffer with the old
// attachments.
void FramebufferCacheGLES30::RemoveSurfaceFramebuffers(const RenderSurfaceGLES30* surface)
{
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!it->second->desc.Uses(surface))
        {
            ++it;
            continue;
        }
        FramebufferGLES30* record = it->second;
        // The record pointer is taken before the erase, which invalidates the old iterator and
        // returns the next one.
        it = m_Framebuffers.erase(it);
        if (record->name != 0)
            gGL.DeleteFramebuffers(1, &record->name);
        TEVLO_DELETE(record, kMemGfxDevice);
    }
}

void FramebufferCacheGLES30::Clear()
{
    for (auto& entry : m_Framebuffers)
    {
        // The destructor also comes through here, possibly with no GL entry points loaded, hence
        // the null checks. Name 0 is skipped because it was never generated by the cache or has
        // been forgotten.
        if (entry.second->name != 0 && gGL.DeleteFramebuffers != nullptr)
            gGL.DeleteFramebuffers(1, &entry.second->name);
        TEVLO_DELETE(entry.second, kMemGfxDevice);
    }
    m_Framebuffers.clear();
    for (auto& entry : m_Resolve)
    {
        // Without the entry point the name is dropped first, so that the surface's destructor does
        // not call through a null pointer.
        if (gGL.DeleteRenderbuffers == nullptr)
            entry.second->ForgetName();
        TEVLO_DELETE(entry.second, kMemGfxDevice);
    }
    m_Resolve.clear();
}

// Zeroing the names first turns Clear into a pure memory release: both deletion paths skip name 0.
void FramebufferCacheGLES30::Forget()
{
    for (auto& entry : m_Framebuffers)
        entry.second->name = 0;
    for (auto& entry : m_Resolve)
        entry.second->ForgetName();
    Clear();
}

void BindFramebufferGLES30(const FramebufferGLES30& record)
{
    // The window's framebuffer takes only GL_BACK or GL_NONE as draw buffer,
    // and names its buffers, not attachments, when invalidated.
    const bool window = IsWindowFramebuffer(record.name);
    GLenum drawBuffers[4];
    GLsizei drawCount = 0;
    // Six entries cover the worst case: four colours plus depth and stencil.
    GLenum invalidate[6];
    GLsizei invalidateCount = 0;
    const FramebufferDescGLES30& desc = record.desc;
    for (int k = 0; k < desc.colorCount && k < 4; ++k)
    {
        RenderSurfaceGLES30* surface = desc.color[k];
        if (surface == nullptr)
            continue;
        drawBuffers[drawCount++] = window ? GL_BACK : GLenum(GL_COLOR_ATTACHMENT0 + k);
        if (surface->pendingBits & kSurfacePendingDiscardGLES30)
        {
            invalidate[invalidateCount++] = window ? GL_COLOR : GLenum(GL_COLOR_ATTACHMENT0 + k);
            // The bit is cleared as soon as the discard is queued. Left set, the next bind would
            // throw away what had been drawn since.
            surface->pendingBits &= ~uint32_t(kSurfacePendingDiscardGLES30);
        }
    }
    // Depth and stencil are discarded together under one pending bit. A dummy depth is passed over
    // and keeps its bit.
    if (desc.depth != nullptr && desc.depth->kind != kSurfaceDummyGLES30 && (desc.depth->pendingBits & kSurfacePendingDiscardGLES30))
    {
        invalidate[invalidateCount++] = window ? GL_DEPTH : GLenum(GL_DEPTH_ATTACHMENT);
        invalidate[invalidateCount++] = window ? GL_STENCIL : GLenum(GL_STENCIL_ATTACHMENT);
        desc.depth->pendingBits &= ~uint32_t(kSurfacePendingDiscardGLES30);
    }
    // The bind has to come first, as both DrawBuffers and InvalidateFramebuffer act on the bound
    // framebuffer. For a generated framebuffer with two colours, the second pending discard, both
    // are enabled for drawing and only GL_COLOR_ATTACHMENT1 is invalidated.
    gGL.BindFramebuffer(GL_FRAMEBUFFER, record.name);
    gGL.DrawBuffers(drawCount, drawBuffers);
    if (invalidateCount > 0)
        gGL.InvalidateFramebuffer(GL_FRAMEBUFFER, invalidateCount, invalidate);
}
