/*
 * Keeps the ES 2.0 render surfaces and the framebuffers that join them. SetRenderTargets only
 * records the wanted target in m_Active; EnsureBound later makes it m_Bound, binds it in GL and
 * runs pending clears, so work on the target has to pass through EnsureBound first. Framebuffers
 * are built on demand and cached by target description, which is why releasing a surface must also
 * remove the cached entries that use it. Discards wait as flags on the surfaces until their target
 * is left. Where the Apple multisample path exists, grabs from a multisampled target go through a
 * resolve.
 */
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES20.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"

namespace
{
constexpr GLenum kRGBA8OES = 0x8058;
constexpr GLenum kRGExt = 0x8227;
constexpr GLenum kRedExt = 0x1903;
constexpr GLenum kSRGBAlphaExt = 0x8C42;
constexpr GLenum kDepth24Stencil8OES = 0x88F0;
constexpr GLenum kDepthStencilOES = 0x84F9;
constexpr GLenum kUnsignedInt248OES = 0x84FA;
constexpr GLenum kDepthComponent24OES = 0x81A6;
constexpr GLenum kDepthComponent16NonlinearNV = 0x8E2C;
constexpr GLenum kCompareRefToTextureExt = 0x884E;
constexpr GLenum kTextureCompareModeExt = 0x884C;
constexpr GLenum kTextureCompareFuncExt = 0x884D;
constexpr GLenum kColorExt = 0x1800;
constexpr GLenum kDepthExt = 0x1801;
constexpr GLenum kStencilExt = 0x1802;
constexpr GLenum kDrawFramebufferApple = 0x8CA9;
constexpr GLenum kReadFramebufferApple = 0x8CA8;

bool IsDepthFormat(int format) { return format == kRTFormatDepth || format == kRTFormatShadowMap; }

// Takes the same format numbers as ColorTypeGLES2, and the two must stay in step: glTexImage2D
// accepts only certain pairs. The result also serves as the internal format, which ES 2.0 wants
// equal to the format. Unlisted formats give 0.
GLenum ColorFormatGLES2(int format)
{
    switch (format)
    {
    case 0: case 2: case 5: case 6: case 11: return GL_RGBA;
    case 4: return GL_RGB;
    case 12: case 13: return kRGExt;
    case 14: case 15: case 16: return kRedExt;
    default: return 0;
    }
}

GLenum ColorTypeGLES2(int format)
{
    switch (format)
    {
    case 0: case 16: return GL_UNSIGNED_BYTE;
    // The half-float token of the ES 2.0 extension differs from the ES 3.0 one, so the value comes
    // from the caps.
    case 2: case 13: case 15: return GLenum(gGraphicsCaps.halfFloatType);
    case 4: return GL_UNSIGNED_SHORT_5_6_5;
    case 5: return GL_UNSIGNED_SHORT_4_4_4_4;
    case 6: return GL_UNSIGNED_SHORT_5_5_5_1;
    case 11: case 12: case 14: return GL_FLOAT;
    default: return 0;
    }
}

GLenum TextureTarget(const RenderSurfaceGLES2& s) { return s.dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }

void RenderbufferStorage(int samples, GLenum format, int width, int height)
{
    // Multisampled storage needs more than one sample, the capability and the entry point;
    // otherwise the buffer gets ordinary single-sample storage.
    if (samples > 1 && gGraphicsCaps.hasMultisample && gGlesExtensions != nullptr &&
        gGlesExtensions->renderbufferStorageMultisample != nullptr)
        gGlesExtensions->renderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        gGL.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
}

// A binding of 0 is not enough: the platform's default framebuffer must be 0 too for the window's
// attachment names to apply.
bool IsWindowFramebufferBound()
{
    GLint binding = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return binding == 0 && GetGLESDefaultFramebuffer() == 0;
}
} // namespace

// All four slots are compared, also those past colorCount, so unused slots must be null for equal
// targets to match.
bool RenderTargetGLES2::operator==(const RenderTargetGLES2& o) const
{
    return std::memcmp(color, o.color, sizeof(color)) == 0 && depth == o.depth && colorCount == o.colorCount && mipLevel == o.mipLevel &&
           face == o.face;
}

// Null is turned away first because empty slots hold null and would otherwise count as a use.
bool RenderTargetGLES2::Uses(const RenderSurfaceGLES2* surface) const
{
    if (surface == nullptr)
        return false;
    if (depth == surface)
        return true;
    for (int i = 0; i < colorCount && i < 4; ++i)
        if (color[i] == surface)
            return true;
    return false;
}

// Orders the keys of the framebuffer cache. It has to look at the same fields as operator==; a
// field left out would let two different targets share one framebuffer. Pointers go through
// std::less because a plain < between unrelated objects has no guaranteed order.
bool RenderTargetsGLES2::TargetLess::operator()(const RenderTargetGLES2& a, const RenderTargetGLES2& b) const
{
    for (int i = 0; i < 4; ++i)
        if (a.color[i] != b.color[i])
            return std::less<const void*>()(a.color[i], b.color[i]);
    if (a.depth != b.depth)
        return std::less<const void*>()(a.depth, b.depth);
    if (a.colorCount != b.colorCount)
        return a.colorCount < b.colorCount;
    if (a.mipLevel != b.mipLevel)
        return a.mipLevel < b.mipLevel;
    return a.face < b.face;
}

RenderTargetsGLES2::RenderTargetsGLES2(GfxDeviceGLES& device)
    : m_Device(device)
{
    // The backBuffer mark makes DestroySurface refuse these surfaces, which are members of this
    // object and not heap allocations.
    for (RenderSurfaceGLES2* s : {&m_DummyColor, &m_DummyDepth, &m_BackColor, &m_BackDepth})
    {
        s->samples = 1;
        s->backBuffer = true;
    }
    m_DummyColor.colorSurface = m_BackColor.colorSurface = true;
    m_DummyDepth.colorSurface = m_BackDepth.colorSurface = false;
    m_Active = m_Bound = BackBufferTarget();
    // Framebuffer 0 stands in until InitBackBuffer or DetectDefaultFramebuffer supplies the real
    // name.
    m_Framebuffers[m_Active] = 0;
}

RenderTargetsGLES2::~RenderTargetsGLES2()
{
    if (gGL.DeleteFramebuffers == nullptr)
        return;
    // The back buffer's entry holds a name that was handed in or queried, not generated here, so
    // it is left alone.
    for (auto& entry : m_Framebuffers)
        if (entry.second != 0 && entry.first.color[0] != &m_BackColor)
            gGL.DeleteFramebuffers(1, &entry.second);
}

// The key consists of the addresses of this object's own members, so cached entries would no
// longer match if the object were moved.
RenderTargetGLES2 RenderTargetsGLES2::BackBufferTarget() const
{
    RenderTargetGLES2 t;
    t.color[0] = const_cast<RenderSurfaceGLES2*>(&m_BackColor);
    t.depth = const_cast<RenderSurfaceGLES2*>(&m_BackDepth);
    t.colorCount = 1;
    return t;
}

void RenderTargetsGLES2::InitBackBuffer(GLuint framebuffer, GLuint colorRenderbuffer, GLuint depthRenderbuffer, int width, int height,
                                        bool stencil)
{
    // Framebuffers made of the back buffer's surfaces and others hold the
    // buffers of the display surface being replaced: they are made again
    // when next needed. The back buffer's own stands for the display.
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (it->second == 0 || (!it->first.Uses(&m_BackColor) && !it->first.Uses(&m_BackDepth)))
        {
            ++it;
            continue;
        }
        GLuint name = it->second;
        gGL.DeleteFramebuffers(1, &name);
        it = m_Framebuffers.erase(it);
    }
    m_BackColor.renderbuffer = colorRenderbuffer;
    m_BackColor.width = m_BackDepth.width = width;
    m_BackColor.height = m_BackDepth.height = height;
    m_BackColor.format = kRTFormatARGB32;
    m_BackDepth.renderbuffer = depthRenderbuffer;
    m_BackDepth.depth = stencil ? 2 : 1;
    m_BackDepth.stencil = stencil;
    m_Framebuffers[BackBufferTarget()] = framebuffer;
    // The shell's surfaces are cleared when the first frame binds them.
    m_BackColor.clearPending = m_BackDepth.clearPending = true;
    m_Active = BackBufferTarget();
    m_BoundCurrent = false;
    // Stops EnsureBound from querying GL and replacing the values just handed in.
    m_DefaultFramebufferDetected = true;
}

// Runs from the first EnsureBound when no back buffer was handed in. It must come before any other
// framebuffer is bound, because it takes the current binding as the display's.
void RenderTargetsGLES2::DetectDefaultFramebuffer()
{
    m_DefaultFramebufferDetected = true;
    GLint framebuffer = 0, r = 0, g = 0, b = 0, a = 0, depthBits = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gGL.GetIntegerv(GL_RED_BITS, &r);
    gGL.GetIntegerv(GL_GREEN_BITS, &g);
    gGL.GetIntegerv(GL_BLUE_BITS, &b);
    gGL.GetIntegerv(GL_ALPHA_BITS, &a);
    gGL.GetIntegerv(GL_DEPTH_BITS, &depthBits);
    struct Bits
    {
        GLint r, g, b, a;
        int format;
    };
    static const Bits kFormats[] = {{4, 4, 4, 4, kRTFormatARGB4444}, {5, 5, 5, 1, kRTFormatARGB1555}, {5, 6, 5, 0, kRTFormatRGB565}};
    // A display that matches no row of the table, such as one with 8 bits per channel, keeps this
    // format.
    m_BackColor.format = kRTFormatARGB32;
    for (const Bits& bits : kFormats)
        if (bits.r == r && bits.g == g && bits.b == b && bits.a == a)
            m_BackColor.format = bits.format;
    // Depth bits become the depth format: none is 0, 16 bits is 1, anything else, such as 24, is
    // 2.
    m_BackDepth.depth = depthBits == 0 ? 0 : depthBits == 16 ? 1 : 2;
    m_Framebuffers[BackBufferTarget()] = GLuint(framebuffer);
}

// ---- creation

RenderSurfaceGLES2* RenderTargetsGLES2::CreateColorSurface(TextureID texture, GLuint renderbuffer, int width, int height,
                                                           TextureDimension dim, UInt32 flags, int format, int samples)
{
    if (!gGraphicsCaps.hasRenderTexture || !gGraphicsCaps.IsRenderTextureFormatSupported(format))
        return nullptr;
    // Without sRGB support an sRGB request renders linear, as textures do.
    if ((flags & kSurfaceCreateSRGB) && !gGraphicsCaps.hasSRGB)
        flags &= ~UInt32(kSurfaceCreateSRGB);
    // Only the ARGB32 format has an sRGB form here; for other formats the request has no effect on
    // storage.
    const bool srgb = (flags & kSurfaceCreateSRGB) && format == kRTFormatARGB32;
    const GLenum glFormat = srgb ? kSRGBAlphaExt : ColorFormatGLES2(format);
    const GLenum type = srgb ? GL_UNSIGNED_BYTE : ColorTypeGLES2(format);
    const bool needsRenderbuffer = texture == 0 && renderbuffer == 0 && !IsDepthFormat(format);
    // Renderbuffers need a sized format, and two are offered. Other formats are refused before the
    // surface is allocated, so the early return has nothing to free.
    const GLenum rbFormat = format == kRTFormatARGB32 ? kRGBA8OES : format == kRTFormatRGB565 ? GL_RGB565 : 0;
    if (needsRenderbuffer && rbFormat == 0)
    {
        ErrorString(FormatString("RenderTexture: format %d cannot back a renderbuffer", format));
        return nullptr;
    }

    RenderSurfaceGLES2* s = TEVLO_NEW(RenderSurfaceGLES2, kMemGfxDevice)();
    s->textureID = texture;
    s->width = width;
    s->height = height;
    // At least one sample and at most the device limit: 8 requested with a limit of 4 gives 4, and
    // a limit of 0 still gives 1.
    s->samples = std::max(1, std::min(samples, std::max(gGraphicsCaps.sampleLimit, 1)));
    s->flags = flags;
    s->colorSurface = true;
    s->renderbuffer = renderbuffer;
    s->format = format;
    s->dim = dim;
    // A depth format in a colour slot gets no colour storage. GetFramebuffer later attaches its
    // renderbuffer, and sets the draw buffer to none if there is no renderbuffer.
    if (IsDepthFormat(format))
        return s;
    // The uploads and parameters below act on whatever texture is bound, so the surface's own must
    // be bound first.
    if (texture != 0 && renderbuffer == 0)
        m_Device.BindTextureUnit0GLES(TextureTarget(*s), EnsureGLTextureNameGLES(texture));

    if (dim == kTexDimCUBE)
    {
        for (int i = 0; i < 6; ++i)
            gGL.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GLint(glFormat), width, height, 0, glFormat, type, nullptr);
    }
    else if (texture == 0)
    {
        if (renderbuffer == 0)
        {
            gGL.GenRenderbuffers(1, &s->renderbuffer);
            gGL.BindRenderbuffer(GL_RENDERBUFFER, s->renderbuffer);
            RenderbufferStorage(s->samples, rbFormat, width, height);
        }
        return s;
    }
    else
    {
        // The default minifying filter expects mip levels, and ES 2.0 allows sizes that are not
        // powers of two only with clamping and no mip filter; such a texture would otherwise
        // sample as incomplete.
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gGL.TexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), width, height, 0, glFormat, type, nullptr);
    }
    // Creates the lower levels at once from the still empty base level, so they exist before a
    // target names one through mipLevel.
    if (flags & 2)
        gGL.GenerateMipmap(TextureTarget(*s));
    return s;
}

RenderSurfaceGLES2* RenderTargetsGLES2::CreateDepthSurface(TextureID texture, GLuint renderbuffer, int width, int height, UInt32 flags,
                                                           int depthFormat, int samples)
{
    if (!gGraphicsCaps.hasRenderTexture)
        return nullptr;
    RenderSurfaceGLES2* s = TEVLO_NEW(RenderSurfaceGLES2, kMemGfxDevice)();
    s->textureID = texture;
    s->width = width;
    s->height = height;
    s->samples = std::max(1, std::min(samples, std::max(gGraphicsCaps.sampleLimit, 1)));
    s->flags = flags;
    s->colorSurface = false;
    s->renderbuffer = renderbuffer;
    s->depth = depthFormat;
    GLenum internal = 0, pixelFormat = GL_DEPTH_COMPONENT, type = GL_UNSIGNED_SHORT;
    // Format 2 prefers packed depth and stencil, then plain 24-bit depth, then falls to 16 bits.
    // Only the packed choice sets stencil, which GetFramebuffer checks before it attaches the
    // stencil part.
    if (depthFormat == 2 && gGraphicsCaps.hasPackedDepthStencil)
    {
        internal = kDepth24Stencil8OES;
        pixelFormat = kDepthStencilOES;
        type = kUnsignedInt248OES;
        s->stencil = true;
    }
    else if (depthFormat == 2 && gGraphicsCaps.hasDepth24)
    {
        internal = kDepthComponent24OES;
        type = GL_UNSIGNED_INT;
    }
    else
    {
        internal = gGraphicsCaps.hasDepthNonlinear ? kDepthComponent16NonlinearNV : GL_DEPTH_COMPONENT16;
    }
    const GLuint name = texture != 0 && renderbuffer == 0 ? EnsureGLTextureNameGLES(texture) : 0;
    if (name != 0)
    {
        m_Device.BindTextureUnit0GLES(GL_TEXTURE_2D, name);
        // A texture takes the unsized format twice, as ES 2.0 requires; the sized internal format
        // chosen above is for renderbuffers.
        gGL.TexImage2D(GL_TEXTURE_2D, 0, GLint(pixelFormat), width, height, 0, pixelFormat, type, nullptr);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (flags & kSurfaceCreateShadowMap)
        {
            // With the comparison on, sampling returns the result of the depth test, and the
            // linear filter set above blends those results instead of raw depths.
            gGL.TexParameteri(GL_TEXTURE_2D, kTextureCompareModeExt, kCompareRefToTextureExt);
            gGL.TexParameteri(GL_TEXTURE_2D, kTextureCompareFuncExt, GL_LEQUAL);
        }
        m_Device.BindTextureUnit0GLES(GL_TEXTURE_2D, 0);
    }
    else if (depthFormat != 0 && renderbuffer == 0)
    {
        // Reached only without a texture name. Depth format 0 allocates nothing, so that surface
        // carries its size but no storage.
        gGL.GenRenderbuffers(1, &s->renderbuffer);
        gGL.BindRenderbuffer(GL_RENDERBUFFER, s->renderbuffer);
        RenderbufferStorage(s->samples, internal, width, height);
    }
    return s;
}

// Back buffer surfaces and null handles are ignored and the handle is kept; otherwise it is nulled
// so the caller does not hold a freed surface.
void RenderTargetsGLES2::DestroySurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES2* s = ToSurfaceGLES2(handle);
    if (s == nullptr || s->backBuffer)
        return;
    ReleaseSurface(s);
    TEVLO_DELETE(s, kMemGfxDevice);
    handle = nullptr;
}

// Frees the GL objects of a surface but not the surface itself, which callers delete afterwards.
// All cached framebuffers that use it must go first: their keys hold its address, and a later
// surface at the same address would find a stale framebuffer.
void RenderTargetsGLES2::ReleaseSurface(RenderSurfaceGLES2* surface)
{
    if (surface->textureID != 0)
        m_Device.DeleteTexture(surface->textureID);
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!it->first.Uses(surface))
        {
            ++it;
            continue;
        }
        GLint previous = 0;
        gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint name = it->second;
        // Detaching works on the bound framebuffer, so this one is bound for a moment and the
        // previous binding is put back.
        gGL.BindFramebuffer(GL_FRAMEBUFFER, name);
        for (int i = 0; i < it->first.colorCount; ++i)
            gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        // If the framebuffer being deleted was the bound one, 0 is bound in its place.
        gGL.BindFramebuffer(GL_FRAMEBUFFER, previous == GLint(name) ? 0 : GLuint(previous));
        gGL.DeleteFramebuffers(1, &name);
        it = m_Framebuffers.erase(it);
    }
    if (m_Active.Uses(surface))
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        // Neither description may keep pointing at the surface about to be freed, so both go to
        // the back buffer, which is bound at once.
        m_Active = m_Bound = BackBufferTarget();
        m_BoundCurrent = true;
        BindActiveFramebuffer();
    }
    else if (m_Bound.Uses(surface))
    {
        // The surface was only still bound while another target is already waiting. m_BoundCurrent
        // is false in that case, so the next EnsureBound binds the waiting target.
        m_Bound = BackBufferTarget();
        BindActiveFramebuffer();
    }
    if (surface->renderbuffer != 0)
        gGL.DeleteRenderbuffers(1, &surface->renderbuffer);
    surface->renderbuffer = 0;
}

// ---- targets

bool RenderTargetsGLES2::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face)
{
    RenderTargetGLES2 target;
    // The description holds four colour slots; more are never attached.
    target.colorCount = std::clamp(count, 0, 4);
    for (int i = 0; i < target.colorCount; ++i)
        target.color[i] = colors != nullptr ? ToSurfaceGLES2(colors[i]) : nullptr;
    target.depth = ToSurfaceGLES2(depth);
    target.mipLevel = mipLevel;
    target.face = face;
    // An unchanged target costs nothing: no statistics, no discard and no new binding.
    if (target == m_Active)
        return false;
    m_Device.GetFrameStats().AddRenderTargetChange();
    // Must run before the switch, while the old framebuffer is still bound in GL, because discards
    // act on the bound framebuffer.
    LeaveBound();
    m_Active = target;
    m_BoundCurrent = false;
    return true;
}

// Carries out the discards noted on the first colour and the depth surface of the bound target.
// The flags are cleared even where discarding is unsupported, so they cannot fire later on new
// contents.
void RenderTargetsGLES2::LeaveBound()
{
    RenderSurfaceGLES2* c = m_Bound.color[0];
    RenderSurfaceGLES2* d = m_Bound.depth;
    const bool color = c != nullptr && c->discardPending;
    const bool depth = d != nullptr && d->discardPending;
    if (c != nullptr)
        c->discardPending = false;
    if (d != nullptr)
        d->discardPending = false;
    if (color || depth)
        DiscardSurfaces(color, depth);
}

void RenderTargetsGLES2::EnsureBound()
{
    if (m_BoundCurrent)
        return;
    // Has to happen before the bind below, which would change the binding that is queried.
    if (!m_DefaultFramebufferDetected)
        DetectDefaultFramebuffer();
    // Set before the bind and the clear, so a nested call to this method during them returns at
    // once.
    m_BoundCurrent = true;
    // Remembered before m_Bound is overwritten; the mip update at the end needs the surface that
    // was just left.
    RenderSurfaceGLES2* previous = m_Bound.color[0];
    m_Bound = m_Active;
    BindActiveFramebuffer();
    RenderSurfaceGLES2* c = m_Active.color[0];
    RenderSurfaceGLES2* d = m_Active.depth;
    const bool color = c != nullptr && c->clearPending;
    const bool depth = d != nullptr && d->clearPending;
    // The flags are taken down first, so each request clears once, at the first bind after it was
    // made.
    if (c != nullptr)
        c->clearPending = false;
    if (d != nullptr)
        d->clearPending = false;
    if (color || depth)
        ClearSurfaces(color, depth);
    // Mip levels are rebuilt when the surface is left, since its base level is then finished and
    // it is no longer the first colour target. Both flag bits are needed, and a surface that stays
    // the first colour target is skipped.
    if (previous != nullptr && previous != c && (previous->flags & 2) && (previous->flags & 0x80) && previous->textureID != 0)
    {
        m_Device.BindTextureUnit0GLES(TextureTarget(*previous), GetGLTextureNameGLES(previous->textureID));
        gGL.GenerateMipmap(TextureTarget(*previous));
    }
}

// Binds m_Bound, not m_Active, so callers set m_Bound first. Viewport and scissor are context
// state, not framebuffer state, so the device's values are sent again with each bind.
void RenderTargetsGLES2::BindActiveFramebuffer()
{
    gGL.BindFramebuffer(GL_FRAMEBUFFER, GetFramebuffer(m_Bound));
    int32_t viewport[4], scissor[4];
    m_Device.GetViewport(viewport);
    m_Device.GetScissorRect(scissor);
    gGL.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gGL.Scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
}

// Looks the target up and builds its framebuffer the first time. A new framebuffer is left bound
// while a cached one is not, so callers must bind the result themselves and read any binding they
// want to restore before calling.
GLuint RenderTargetsGLES2::GetFramebuffer(const RenderTargetGLES2& target)
{
    auto it = m_Framebuffers.find(target);
    if (it != m_Framebuffers.end())
        return it->second;
    GLuint name = 0;
    gGL.GenFramebuffers(1, &name);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, name);
    bool multisampled = false;
    GLenum drawBuffers[4] = {0, 0, 0, 0};
    for (int i = 0; i < target.colorCount; ++i)
    {
        RenderSurfaceGLES2* s = target.color[i];
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
        if (s == nullptr)
            continue;
        const GLuint texture = s->textureID != 0 ? GetGLTextureNameGLES(s->textureID) : 0;
        drawBuffers[i] = attachment;
        if (texture == 0 || IsDepthFormat(s->format))
        {
            gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, s->renderbuffer);
            if (s->samples > 1 && !gGraphicsCaps.hasMultisampleTexture)
                multisampled = true;
            // Drawing to an attachment point without a buffer is switched off. Null slots keep the
            // 0 from the array, which is GL_NONE as well.
            if (s->renderbuffer == 0)
                drawBuffers[i] = GL_NONE;
        }
        else if (s->dim == kTexDimCUBE)
        {
            // The GL face targets are consecutive from positive X, so face 5 is the last; the
            // clamp keeps other values inside the cube.
            const int face = std::clamp(target.face, 0, 5);
            gGL.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, texture, target.mipLevel);
        }
        else if (s->samples > 1 && gGraphicsCaps.hasRenderToTextureMultisample && gGlesExtensions != nullptr &&
                 gGlesExtensions->framebufferTexture2DMultisample != nullptr)
        {
            // The texture itself stays single-sampled; the driver keeps the samples aside and
            // resolves them into it.
            gGlesExtensions->framebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, target.mipLevel,
                                                             s->samples);
            multisampled = true;
        }
        else
        {
            gGL.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, target.mipLevel);
        }
    }
    // Entry i must be attachment i or none, which is how the loop above filled the array.
    if (gGraphicsCaps.hasDrawBuffers && gGlesExtensions != nullptr && gGlesExtensions->drawBuffersNV != nullptr && target.colorCount > 0)
        gGlesExtensions->drawBuffersNV(target.colorCount, drawBuffers);
    if (RenderSurfaceGLES2* d = target.depth)
    {
        const bool stencil = gGraphicsCaps.hasPackedDepthStencil && d->stencil;
        const GLuint texture = d->textureID != 0 ? GetGLTextureNameGLES(d->textureID) : 0;
        // The attachments of a framebuffer need matching sample counts, so beside multisampled
        // colour the depth comes from its renderbuffer even when it also has a texture.
        if (texture == 0 || multisampled)
        {
            gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d->renderbuffer);
            // Packed depth and stencil share one buffer, attached at both points. Without stencil,
            // 0 leaves that point empty.
            gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? d->renderbuffer : 0);
        }
        else
        {
            gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                     stencil && gGraphicsCaps.hasPackedDepthStencilTexture ? texture : 0, 0);
        }
    }
    m_Framebuffers.emplace(target, name);
    return name;
}

// Drops the cached names without deleting them in GL and keeps only the back buffer's. The next
// EnsureBound binds again and rebuilds the framebuffer if needed.
void RenderTargetsGLES2::ForgetFramebuffers()
{
    const GLuint back = m_Framebuffers[BackBufferTarget()];
    m_Framebuffers.clear();
    m_Framebuffers[BackBufferTarget()] = back;
    m_BoundCurrent = false;
}

// ---- pending discards and clears

void RenderTargetsGLES2::DiscardSurfaces(bool color, bool depth)
{
    // Discarding only spares memory traffic, so without the extension the contents are simply
    // kept.
    if (!gGraphicsCaps.hasDiscardFramebuffer || gGlesExtensions == nullptr || gGlesExtensions->discardFramebuffer == nullptr)
        return;
    // The window's own framebuffer names its buffers differently; the display
    // framebuffer of a headless run is an ordinary one.
    const bool window = m_Bound.color[0] != nullptr && m_Bound.color[0]->backBuffer && IsWindowFramebufferBound();
    const GLenum all[3] = {window ? kColorExt : GLenum(GL_COLOR_ATTACHMENT0), window ? kDepthExt : GLenum(GL_DEPTH_ATTACHMENT),
                           window ? kStencilExt : GLenum(GL_STENCIL_ATTACHMENT)};
    // At least one of the two must be true, as the last branch takes depth for granted. Depth and
    // stencil go together, from the second entry of the array.
    if (color && depth)
        gGlesExtensions->discardFramebuffer(GL_FRAMEBUFFER, 3, all);
    else if (color)
        gGlesExtensions->discardFramebuffer(GL_FRAMEBUFFER, 1, all);
    else
        gGlesExtensions->discardFramebuffer(GL_FRAMEBUFFER, 2, all + 1);
}

// Stands in for contents that were given up: opaque black, farthest depth and stencil 0. Without
// clearOnDiscard the request lapses, since EnsureBound has already taken down the flags.
void RenderTargetsGLES2::ClearSurfaces(bool color, bool depth)
{
    if (!gGraphicsCaps.clearOnDiscard)
        return;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    UInt32 flags = 0;
    if (color)
        flags |= kGfxClearColor;
    if (depth)
        flags |= kGfxClearDepth | kGfxClearStencil;
    m_Device.Clear(flags, black, 1.0f, 0);
}

void RenderTargetsGLES2::DiscardContents(RenderSurfaceGLES2* s)
{
    if (s == nullptr)
        return;
    const bool active = s->colorSurface ? s == m_Active.color[0] : s == m_Active.depth;
    // The discard is only noted for a surface of the active target and carried out when that
    // target is left. The clear is noted for any surface and waits for its next bind.
    s->discardPending = active && gGraphicsCaps.hasDiscardFramebuffer;
    s->clearPending = gGraphicsCaps.clearOnDiscard;
}

// Notes the clears and selects the back buffer; nothing reaches GL until EnsureBound, so the
// clears follow the first real bind.
void RenderTargetsGLES2::BeginFrame()
{
    m_BackColor.clearPending = m_BackDepth.clearPending = true;
    m_Active = BackBufferTarget();
    m_BoundCurrent = false;
}

// Depth and stencil are not shown, so a tile-based GPU need not write them to memory. Colour is
// kept because it is what gets presented.
void RenderTargetsGLES2::EndFrame()
{
    if (m_Bound.depth == &m_BackDepth)
        DiscardSurfaces(false, true);
}

// ---- queries

void RenderTargetsGLES2::GetActiveSize(int& width, int& height) const
{
    // A target with depth only takes its size from the depth surface; with neither, both results
    // are 0.
    const RenderSurfaceGLES2* s = m_Active.color[0] != nullptr ? m_Active.color[0] : m_Active.depth;
    width = s != nullptr ? s->width : 0;
    height = s != nullptr ? s->height : 0;
}

bool RenderTargetsGLES2::ActiveHasColor() const
{
    const RenderSurfaceGLES2* c = m_Active.color[0];
    return c == nullptr || c->backBuffer || !IsDepthFormat(c->format);
}

int RenderTargetsGLES2::ActiveSamples() const { return m_Active.color[0] != nullptr ? m_Active.color[0]->samples : 1; }

// ---- resolves and grabs

void RenderTargetsGLES2::ResolveMultisample(RenderSurfaceGLES2* destination)
{
    if (!gGraphicsCaps.hasAppleMultisample || gGlesExtensions == nullptr || gGlesExtensions->resolveMultisampleAPPLE == nullptr)
        return;
    // A waiting depth discard is done now, while the bound framebuffer is still the one it was
    // meant for. Clearing the flag keeps LeaveBound from repeating it.
    if (m_Bound.depth != nullptr && m_Bound.depth->discardPending)
    {
        DiscardSurfaces(false, true);
        m_Bound.depth->discardPending = false;
    }
    RenderTargetGLES2 target;
    target.color[0] = destination != nullptr ? destination : &m_DummyColor;
    target.depth = &m_DummyDepth;
    target.colorCount = 1;
    GLint bound = 0;
    // Read before GetFramebuffer, which may bind a new framebuffer; this one is the source of the
    // resolve.
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    gGL.BindFramebuffer(kDrawFramebufferApple, GetFramebuffer(target));
    gGL.BindFramebuffer(kReadFramebufferApple, GLuint(bound));
    gGlesExtensions->resolveMultisampleAPPLE();
    DiscardSurfaces(true, false);
    if (m_Bound.color[0] != nullptr)
        m_Bound.color[0]->discardPending = false;
}

void RenderTargetsGLES2::ResolveColorSurface(RenderSurfaceGLES2* source, RenderSurfaceGLES2* destination)
{
    if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    // The resolve runs from a renderbuffer into a texture, so both must exist, including the GL
    // name behind the destination's texture.
    if (source->renderbuffer == 0 || destination->textureID == 0 || GetGLTextureNameGLES(destination->textureID) == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    // ResolveMultisample takes the framebuffer bound in GL as its source, so a target still
    // waiting must be bound first.
    EnsureBound();
    ResolveMultisample(destination);
}

// Prepares the active target for reading. When it is single-sampled the framebuffer stays as it is
// and null is returned; otherwise the samples are resolved into a temporary surface, whose
// framebuffer is left bound. EndResolvedRead must follow in either case, with the same two values.
RenderSurfaceGLES2* RenderTargetsGLES2::BeginResolvedRead(GLint& rememberedFramebuffer)
{
    EnsureBound();
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &rememberedFramebuffer);
    RenderSurfaceGLES2* active = m_Active.color[0];
    if (active == nullptr || active->samples < 2 || !gGraphicsCaps.hasAppleMultisample)
        return nullptr;
    RenderSurfaceGLES2* temporary =
        CreateColorSurface(m_Device.CreateTextureID(), 0, active->width, active->height, kTexDim2D, 0, active->format, 1);
    if (temporary == nullptr)
        return nullptr;
    ResolveMultisample(temporary);
    // The same description that ResolveMultisample has just used, so the lookup finds that
    // framebuffer instead of building another.
    RenderTargetGLES2 t;
    t.color[0] = temporary;
    t.depth = &m_DummyDepth;
    t.colorCount = 1;
    gGL.BindFramebuffer(GL_FRAMEBUFFER, GetFramebuffer(t));
    return temporary;
}

void RenderTargetsGLES2::EndResolvedRead(RenderSurfaceGLES2* temporary, GLint rememberedFramebuffer)
{
    // Restored before the temporary is released, so its framebuffer is no longer bound when
    // ReleaseSurface deletes it.
    gGL.BindFramebuffer(GL_FRAMEBUFFER, GLuint(rememberedFramebuffer));
    if (temporary == nullptr)
        return;
    // Also deletes the temporary's texture and its cached framebuffer; the surface object is freed
    // only after that.
    ReleaseSurface(temporary);
    TEVLO_DELETE(temporary, kMemGfxDevice);
}

// Copies a rectangle of the active target to the lower left corner of the destination's base
// level. Back buffer surfaces and surfaces without a texture are refused, because the copy needs a
// texture to write to.
void RenderTargetsGLES2::GrabIntoRenderTexture(RenderSurfaceGLES2* destination, int x, int y, int width, int height)
{
    if (destination == nullptr || destination->backBuffer || destination->textureID == 0)
        return;
    EnsureBound();
    RenderSurfaceGLES2* active = m_Active.color[0];
    // A grab of the whole multisampled target is its resolve, straight into
    // the destination.
    if (active != nullptr && active->samples > 1 && gGraphicsCaps.hasAppleMultisample && x == 0 && y == 0 &&
        width == active->width && height == active->height)
    {
        // The resolve changes the framebuffer bindings, so the target's own is remembered and
        // bound again.
        GLint remembered = 0;
        gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &remembered);
        ResolveMultisample(destination);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, GLuint(remembered));
        return;
    }
    GLint remembered = 0;
    RenderSurfaceGLES2* temporary = BeginResolvedRead(remembered);
    // Bound only now because creating the temporary surface binds its own texture to unit 0; done
    // earlier, the copy would go into the temporary.
    m_Device.BindTextureUnit0GLES(GL_TEXTURE_2D, GetGLTextureNameGLES(destination->textureID));
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    EndResolvedRead(temporary, remembered);
}
