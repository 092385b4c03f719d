// Frames, render targets and read-backs of the GLES devices, over the
// surfaces of RenderSurfaceGLES20 and RenderSurfaceGLES30.
#include <algorithm>
#include <cstring>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/ReadbackGLES.h"
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"
#include "Runtime/GfxDevice/GLES/TransformFeedbackSkinningGLES.h"
#include "Runtime/Image/Image.h"

namespace
{
void LogOutsideSurface(const char* what, int x, int y, int width, int height, int surfaceWidth, int surfaceHeight)
{
    ErrorString(FormatString("%s: the rectangle (%d, %d, %d x %d) lies outside the %d x %d target; nothing was read", what, x, y, width,
                             height, surfaceWidth, surfaceHeight));
}

// The engine calls the display framebuffer 0 even where the platform draws it into a framebuffer
// object of its own. So name 0 means a true window framebuffer only while the registered default
// is 0 as well; with a default of, say, 5, the display has attachments like any other framebuffer
// object.
bool IsWindowFramebuffer(GLuint name) { return name == 0 && GetGLESDefaultFramebuffer() == 0; }
// GL accepts GL_BACK as the read buffer of a window framebuffer and GL_COLOR_ATTACHMENTi for a
// framebuffer object; the wrong kind raises an error and leaves the read buffer as it was. For the
// window the attachment index plays no part.
GLenum ColorReadBuffer(GLuint framebuffer, int attachment)
{
    return IsWindowFramebuffer(framebuffer) ? GLenum(GL_BACK) : GLenum(GL_COLOR_ATTACHMENT0 + attachment);
}

// Lists the sized formats whose channels are normalised fixed point. Float and integer formats
// fall to the default case, so CaptureRegion refuses them before it asks GL for any pixels.
bool IsScreenshotFormat(GLenum format)
{
    switch (format)
    {
    case GL_RGB8: case GL_RGBA4: case GL_RGB5_A1: case GL_RGBA8: case GL_RGB10_A2: case GL_R8: case GL_RG8: case GL_SRGB8:
    case GL_SRGB8_ALPHA8: case GL_RGB565:
        return true;
    default:
        return false;
    }
}
} // namespace

// Setup code binds textures through here rather than through gGL directly, because the device
// keeps its own record of the active unit and its binding. Both records are corrected here;
// otherwise a later draw could skip a bind it needs.
void GfxDeviceGLES::BindTextureUnit0GLES(GLenum target, GLuint name)
{
    gGL.ActiveTexture(GL_TEXTURE0);
    gGL.BindTexture(target, name);
    m_State.activeTextureUnit = 0;
    // The draw path's record of unit 0 no longer holds.
    ForgetTextureUnitBinding(0);
}

void GfxDeviceGLES::FinishRendering() { gGL.Finish(); }

// ================================================================ ES 2.0

void GfxDeviceGLES20::InitRenderTargets()
{
    m_Targets = TEVLO_NEW(RenderTargetsGLES2, kMemGfxDevice)(*this);
    // Without a display surface the targets exist but InitBackBuffer is not run; SetBackBuffer can
    // supply the buffers later.
    if (GLESDisplaySurface* display = GetGLESMainDisplaySurface())
    {
        // Stencil is reported only for the packed 24/8 format; any other depth format counts as
        // depth alone.
        const bool stencil = display->GetDepthFormat() == GL_DEPTH24_STENCIL8_OES;
        // Framebuffer 0 stands for the display framebuffer.
        m_Targets->InitBackBuffer(0, display->GetColorRenderbuffer(), display->GetDepthRenderbuffer(), display->GetWidth(),
                                  display->GetHeight(), stencil);
    }
    m_BackBufferColor = m_Targets->GetBackBufferColor();
    m_BackBufferDepth = m_Targets->GetBackBufferDepth();
    UpdateActiveTargetFlags();
}

namespace
{
// Gathers the display's names, size, formats and sample count into one record, so that both device
// classes feed their SetBackBuffer from the same description.
BackBufferGLES DescribeDisplay(const GLESDisplaySurface& display)
{
    BackBufferGLES buffers;
    buffers.framebuffer = display.GetFramebuffer();
    buffers.colorRenderbuffer = display.GetColorRenderbuffer();
    buffers.depthRenderbuffer = display.GetDepthRenderbuffer();
    buffers.width = display.GetWidth();
    buffers.height = display.GetHeight();
    buffers.colorFormat = display.GetColorFormat();
    buffers.depthFormat = display.GetDepthFormat();
    buffers.samples = display.GetSampleCount();
    return buffers;
}
} // namespace

void GfxDeviceGLES20::SetBackBufferFromDisplay(const GLESDisplaySurface& display) { SetBackBuffer(DescribeDisplay(display), true); }

// Takes over a new set of display buffers. The default framebuffer is registered first, since the
// targets know the display only as 0 and the binding at the end has to reach the new one. Without
// bind, the records and flags change but neither the binding nor the viewport is set here.
void GfxDeviceGLES20::SetBackBuffer(const BackBufferGLES& buffers, bool bind)
{
    const bool stencil = buffers.depthFormat == GL_DEPTH24_STENCIL8_OES;
    SetGLESDefaultFramebuffer(buffers.framebuffer);
    m_Targets->InitBackBuffer(0, buffers.colorRenderbuffer, buffers.depthRenderbuffer, buffers.width, buffers.height, stencil);
    m_BackBufferColor = m_Targets->GetBackBufferColor();
    m_BackBufferDepth = m_Targets->GetBackBufferDepth();
    UpdateActiveTargetFlags();
    if (!bind)
        return;
    m_Targets->EnsureBound();
    SetViewport(0, 0, buffers.width, buffers.height);
}

void SetAndBindBackBufferSurfacesGLES2(GfxDeviceGLES20& device, const GLESDisplaySurface& display)
{
    device.SetBackBufferFromDisplay(display);
}

// Makes the helper framebuffers on first need, at most two. A name that is not 0 is kept, so
// repeated calls cost no GL work. Callers ask for as many as their operation may use: one for
// setting targets, two for resolves, grabs and read-backs.
void GfxDeviceGLES20::EnsureAuxiliaryFramebuffers(int count)
{
    if (!gGraphicsCaps.hasRenderTexture || gGL.GenFramebuffers == nullptr)
        return;
    for (int i = 0; i < count && i < 2; ++i)
    {
        if (m_AuxiliaryFramebuffers[i] == 0)
            gGL.GenFramebuffers(1, &m_AuxiliaryFramebuffers[i]);
    }
}

// Needs the context still current, because it deletes GL names. The back buffer pointers came from
// m_Targets and are cleared before it is deleted, so they never point at freed surfaces.
void GfxDeviceGLES20::ShutdownRenderTargets()
{
    for (GLuint& name : m_AuxiliaryFramebuffers)
    {
        if (name != 0 && gGL.DeleteFramebuffers != nullptr)
            gGL.DeleteFramebuffers(1, &name);
        name = 0;
    }
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    TEVLO_DELETE(m_Targets, kMemGfxDevice);
    m_Targets = nullptr;
}

void ForgetRenderTargetObjectsGLES2(GfxDeviceGLES20& device) { device.ForgetRenderTargetObjects(); }

// Zeroing the auxiliary names does two things: ShutdownRenderTargets will not delete names that a
// new context may have given to something else, and EnsureAuxiliaryFramebuffers will generate
// fresh ones when they are next needed.
void GfxDeviceGLES20::ForgetRenderTargetObjects()
{
    // The context's objects are gone: forget the names without GL calls.
    m_Targets->ForgetFramebuffers();
    m_AuxiliaryFramebuffers[0] = m_AuxiliaryFramebuffers[1] = 0;
}

// Copies what the targets know about the active target into the device's own flags. It has to
// follow each operation that may change the active target, or the flags would describe the
// previous one.
void GfxDeviceGLES20::UpdateActiveTargetFlags()
{
    SetActiveTargetHasColor(m_Targets->ActiveHasColor());
    SetActiveTargetSamples(m_Targets->ActiveSamples());
}

void GfxDeviceGLES20::EnsureRenderTargetBound()
{
    // The constructor invalidates the state before the targets exist.
    if (m_Targets != nullptr)
        m_Targets->EnsureBound();
}

// The frame flag is raised before the targets begin and lowered in EndFrame after they end, so the
// targets' own work at both ends counts as inside the frame.
void GfxDeviceGLES20::BeginFrame()
{
    m_InsideFrame = true;
    m_Targets->BeginFrame();
    UpdateActiveTargetFlags();
}

void GfxDeviceGLES20::EndFrame()
{
    m_Targets->EndFrame();
    m_InsideFrame = false;
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples, int32_t,
    TextureDimension dim, int32_t format, UInt32 createFlags)
{
    return m_Targets->CreateColorSurface(textureID, 0, width, height, dim, createFlags, format, samples);
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
    TextureDimension, int32_t depthFormat, UInt32 createFlags)
{
    return m_Targets->CreateDepthSurface(textureID, 0, width, height, createFlags, depthFormat, samples);
}

// Destroying a surface may take the active target with it, so the flags are read again and the
// cached device state is dropped rather than trusted to match GL.
void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    m_Targets->DestroySurface(rs);
    UpdateActiveTargetFlags();
    InvalidateState();
}

// A false result from the targets ends the call early, leaving the flags and the cached blend
// state as they were.
void GfxDeviceGLES20::SetRenderTargets(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
    int32_t mipLevel, int32_t face)
{
    EnsureAuxiliaryFramebuffers(1);
    if (!m_Targets->SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face))
        return;
    // The colour mask is derived from the target: the next blend state
    // must be applied again.
    m_State.blendState = nullptr;
    UpdateActiveTargetFlags();
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    EnsureAuxiliaryFramebuffers(2);
    m_Targets->ResolveColorSurface(ToSurfaceGLES2(srcHandle), ToSurfaceGLES2(dstHandle));
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& rs) { m_Targets->DiscardContents(ToSurfaceGLES2(rs)); }

// This path has a single colour attachment, so an index other than 0 yields null.
RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int32_t index) const
{
    return index == 0 ? m_Targets->GetActiveColor() : nullptr;
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface() const { return m_Targets->GetActiveDepth(); }

// The depth handle is ignored; only colour is grabbed. An empty or negative rectangle does
// nothing.
void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle, int32_t x, int32_t y, int32_t width,
    int32_t height)
{
    EnsureAuxiliaryFramebuffers(2);
    if (width <= 0 || height <= 0)
        return;
    m_Targets->GrabIntoRenderTexture(ToSurfaceGLES2(rs), x, y, width, height);
}

// Reads part of the active target as RGBA, four bytes a pixel, into a buffer that must hold width
// x height pixels. The request is clipped to the target first, and the clipped part lands at its
// own place in the buffer, not at the start. A request wholly outside is logged and returns false.
bool GfxDeviceGLES20::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, UInt8* rgba32)
{
    if (rgba32 == nullptr)
        return false;
    EnsureRenderTargetBound();
    int surfaceWidth = 0, surfaceHeight = 0;
    m_Targets->GetActiveSize(surfaceWidth, surfaceHeight);
    // The destination offset starts at 0, 0 and the destination size is the requested size, so the
    // clip is bounded by the target on one side and the caller's buffer on the other.
    ReadbackRegionGLES r{left, bottom, width, height, 0, 0};
    if (!ClipReadbackRegionGLES(r, surfaceWidth, surfaceHeight, width, height))
    {
        LogOutsideSurface("CaptureScreenshot", left, bottom, width, height, surfaceWidth, surfaceHeight);
        return false;
    }
    // The stride follows the requested width, not the clipped one, so rows keep their place. With
    // width 100 a row is 400 bytes, and a clipped region with destX 10 and destY 2 starts at byte
    // 2 * 400 + 10 * 4 = 840. Widening before the multiplication keeps it from overflowing 32
    // bits.
    const int64_t rowBytes = int64_t(width) * 4;
    return ReadPixelsRGBA32GLES(int(r.x), int(r.y), int(r.width), int(r.height), rgba32 + r.destY * rowBytes + r.destX * 4, rowBytes);
}

// Reads part of the active target into an image at destX, destY, clipped against both the target
// and the image. Returns true only if the read succeeded and GL reported no error afterwards.
bool GfxDeviceGLES20::ReadbackImage(ImageRef& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
    int32_t destY)
{
    EnsureAuxiliaryFramebuffers(2);
    if (!image.HasPixels())
        return false;
    EnsureRenderTargetBound();
    int surfaceWidth = 0, surfaceHeight = 0;
    m_Targets->GetActiveSize(surfaceWidth, surfaceHeight);
    ReadbackRegionGLES r{left, bottom, width, height, destX, destY};
    if (!ClipReadbackRegionGLES(r, surfaceWidth, surfaceHeight, image.GetWidth(), image.GetHeight()))
    {
        LogOutsideSurface("ReadbackImage", left, bottom, width, height, surfaceWidth, surfaceHeight);
        return false;
    }
    // Errors left by earlier calls are drained here, so the check after the read reports only what
    // this read-back caused.
    while (gGL.GetError() != GL_NO_ERROR)
    {
    }
    GLint remembered = 0;
    // Begin and End form a pair around the read: End gets back both the surface Begin returned and
    // the value it stored in remembered. End runs before the result is looked at, so a failed read
    // is followed by the same clean-up as a good one.
    RenderSurfaceGLES2* resolved = m_Targets->BeginResolvedRead(remembered);
    const bool read = ReadbackImageGLES2(image, int(r.x), int(r.y), int(r.width), int(r.height), int(r.destX), int(r.destY));
    m_Targets->EndResolvedRead(resolved, remembered);
    if (!read)
        return false;
    const GLenum error = gGL.GetError();
    if (error != GL_NO_ERROR)
    {
        ErrorString(FormatString("Reading pixels failed (GL error 0x%04X)", unsigned(error)));
        return false;
    }
    return true;
}

// ================================================================ ES 3.0

void GfxDeviceGLES30::InitRenderTargets()
{
    m_Targets = TEVLO_NEW(RenderTargetStateGLES30, kMemGfxDevice)();
    RenderTargetStateGLES30& t = *m_Targets;
    t.dummyColor.colorSurface = true;
    t.dummyDepth.colorSurface = false;
    // The backBuffer mark is what DestroyRenderSurface checks before deleting. These two are
    // members of the target state, not separate allocations, so they must never reach
    // TEVLO_DELETE.
    t.dummyColor.backBuffer = t.dummyDepth.backBuffer = true;
    // This format is used for resolving and grabbing when no surface describes the source. RGBA8
    // stands until a display gives its real format.
    t.defaultColorFormat = GL_RGBA8;
    if (GLESDisplaySurface* display = GetGLESMainDisplaySurface())
    {
        t.dummyColor.width = t.dummyDepth.width = display->GetWidth();
        t.dummyColor.height = t.dummyDepth.height = display->GetHeight();
        t.dummyColor.internalFormat = display->GetColorFormat();
        t.dummyDepth.internalFormat = display->GetDepthFormat();
        t.defaultColorFormat = display->GetColorFormat();
    }
    else
    {
        t.dummyColor.internalFormat = GL_RGBA8;
    }
    // The display framebuffer is framebuffer 0 to the engine; its buffers
    // belong to the shell, so the record holds the two stand-in surfaces.
    FramebufferDescGLES30 desc;
    desc.colorCount = 1;
    desc.color[0] = &t.dummyColor;
    desc.depth = &t.dummyDepth;
    t.defaultFramebuffer = t.cache.GetFramebuffer(desc, 0);
    m_BackBufferColor = &t.dummyColor;
    m_BackBufferDepth = &t.dummyDepth;
    MakeCurrent(t.defaultFramebuffer);
}

void GfxDeviceGLES30::SetBackBufferFromDisplay(const GLESDisplaySurface& display) { SetBackBuffer(DescribeDisplay(display), true); }

void GfxDeviceGLES30::SetBackBuffer(const BackBufferGLES& buffers, bool bind)
{
    RenderTargetStateGLES30& t = *m_Targets;
    // The record bound now may be one that goes below: it is replaced by
    // the back buffer's even when binding was not asked for.
    const bool currentGoes = t.current == nullptr || t.current->desc.Uses(&t.dummyColor) || t.current->desc.Uses(&t.dummyDepth);
    SetGLESDefaultFramebuffer(buffers.framebuffer);
    t.dummyColor.width = t.dummyDepth.width = buffers.width;
    t.dummyColor.height = t.dummyDepth.height = buffers.height;
    t.dummyColor.internalFormat = buffers.colorFormat;
    t.dummyDepth.internalFormat = buffers.depthFormat;
    // Read-backs of a multisampled display resolve it first.
    t.dummyColor.samples = t.dummyDepth.samples = buffers.samples;
    t.defaultColorFormat = buffers.colorFormat;
    // Framebuffers made of the back buffer's surfaces and others are made
    // again when next needed; the back buffer's own record is made anew.
    t.cache.RemoveSurfaceFramebuffers(&t.dummyColor);
    t.cache.RemoveSurfaceFramebuffers(&t.dummyDepth);
    FramebufferDescGLES30 desc;
    desc.colorCount = 1;
    desc.color[0] = &t.dummyColor;
    desc.depth = &t.dummyDepth;
    t.defaultFramebuffer = t.cache.GetFramebuffer(desc, 0);
    m_BackBufferColor = &t.dummyColor;
    m_BackBufferDepth = &t.dummyDepth;
    if (bind || currentGoes)
        MakeCurrent(t.defaultFramebuffer);
    if (bind)
        SetViewport(0, 0, buffers.width, buffers.height);
}

void SetAndBindBackBufferSurfacesGLES30(GfxDeviceGLES30& device, const GLESDisplaySurface& display)
{
    device.SetBackBufferFromDisplay(display);
}

// Returns false when the device is neither of the two classes; nothing has been bound then, and
// the caller has to deal with the display itself.
bool SetAndBindBackBufferSurfacesGLES(GfxDevice& device, const GLESDisplaySurface& display)
{
    // By the object's class, not its renderer: a client reports the
    // renderer of the device behind it.
    if (auto* es3 = dynamic_cast<GfxDeviceGLES30*>(&device))
    {
        SetAndBindBackBufferSurfacesGLES30(*es3, display);
        return true;
    }
    if (auto* es2 = dynamic_cast<GfxDeviceGLES20*>(&device))
    {
        SetAndBindBackBufferSurfacesGLES2(*es2, display);
        return true;
    }
    return false;
}

void GfxDeviceGLES30::ShutdownRenderTargets()
{
    // Skins queued but not drawn would write into buffers of a context that ends.
    FlushSkinningQueueGLES3();
    // The programs go after the flush, since the flush still draws the queued skins.
    ClearSkinningProgramsGLES3();
    // Both pointers refer to surfaces held inside m_Targets, so they are cleared before it is
    // deleted.
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    TEVLO_DELETE(m_Targets, kMemGfxDevice);
    m_Targets = nullptr;
}

// For use after the context's objects are lost. Forgetting the cache makes the old default and
// current records unusable, so both pointers are replaced at once by a new record for framebuffer
// 0. Current is assigned directly instead of through MakeCurrent, so nothing is bound here.
void ForgetRenderTargetObjectsGLES30(GfxDeviceGLES30& device)
{
    RenderTargetStateGLES30& t = device.GetRenderTargets();
    t.cache.Forget();
    FramebufferDescGLES30 desc;
    desc.colorCount = 1;
    desc.color[0] = &t.dummyColor;
    desc.depth = &t.dummyDepth;
    t.defaultFramebuffer = t.cache.GetFramebuffer(desc, 0);
    t.current = t.defaultFramebuffer;
}

// The place where this device normally changes target: it binds the record, remembers it as
// current and updates the flags that depend on it. The record must not be null. A target with no
// colour in slot 0, such as a depth-only one, reports no colour and one sample.
void GfxDeviceGLES30::MakeCurrent(FramebufferGLES30* record)
{
    BindFramebufferGLES30(*record);
    m_Targets->current = record;
    const RenderSurfaceGLES30* first = record->desc.colorCount > 0 ? record->desc.color[0] : nullptr;
    SetActiveTargetHasColor(first != nullptr);
    SetActiveTargetSamples(first != nullptr ? first->samples : 1);
    // The colour mask depends on the target, so clearing the cached pointer forces the next blend
    // state to be applied even if it is the one used before.
    m_State.blendState = nullptr;
}

// Beyond raising the frame flag, this does work only on devices whose caps ask for a clear in
// place of a discard. There the back buffer is made current and cleared in colour, depth and
// stencil.
void GfxDeviceGLES30::BeginFrame()
{
    m_InsideFrame = true;
    if (!gGraphicsCaps.clearOnDiscard)
        return;
    if (m_Targets->current != m_Targets->defaultFramebuffer)
        MakeCurrent(m_Targets->defaultFramebuffer);
    // The scissor rectangle limits glClear, so the test is switched off for the clear and back on
    // afterwards. The cached scissor state is not touched and therefore stays true to GL.
    const bool scissor = m_State.scissor == 1;
    if (scissor)
        gGL.Disable(GL_SCISSOR_TEST);
    // Goes straight to GL instead of through SetViewport, so m_Viewport keeps the caller's values
    // and can be used to restore them after the clear.
    gGL.Viewport(0, 0, 4096, 4096);
    gGL.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gGL.ClearStencil(0);
    gGL.ClearDepthf(1.0f);
    gGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gGL.Viewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
    if (scissor)
        gGL.Enable(GL_SCISSOR_TEST);
}

void GfxDeviceGLES30::EndFrame()
{
    // Without a current record the device cannot tell what is bound, so GL is asked. The
    // invalidate names depth alone; colour stays valid because it may still be shown.
    if (m_Targets->current == nullptr)
    {
        GLint bound = 0;
        gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        // The window's framebuffer names its buffers, not attachments.
        const GLenum depth = IsWindowFramebuffer(GLuint(bound)) ? GLenum(GL_DEPTH) : GLenum(GL_DEPTH_ATTACHMENT);
        gGL.InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }
    // Skins still queued are drawn before the frame ends: their infos and
    // buffers may not outlive it.
    FlushSkinningQueueGLES3();
    // Advancing comes after the flush, so the queued skins are drawn while the buffer manager is
    // still in the frame they were queued in.
    GetBufferManagerGLES30().AdvanceFrame();
    m_InsideFrame = false;
}

// Chooses the kind of surface from the texture, the sample count and the dimension. A texture with
// fewer than two samples is rendered to directly; everything else gets a renderbuffer. Returns
// null, without a message, for a dimension other than 2D or cube.
RenderSurfaceHandle GfxDeviceGLES30::CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples, int32_t,
    TextureDimension dim, int32_t format, UInt32 createFlags)
{
    RenderSurfaceGLES30* s = nullptr;
    // A surface that is never rendered to gets a size but no GL storage, and it skips the format
    // check below.
    if (createFlags & kSurfaceCreateNeverUsed)
    {
        s = TEVLO_NEW(DummyRenderSurfaceGLES30, kMemGfxDevice)();
        s->width = width;
        s->height = height;
        s->colorSurface = true;
        return s;
    }
    // sRGB render targets are core in ES 3.0.
    const bool srgb = (createFlags & kSurfaceCreateSRGB) != 0;
    // The sRGB flag overrides the requested format: whatever it was, the storage is 8-bit sRGB
    // with alpha. Only the linear path can therefore end in GL_NONE.
    const GLenum glFormat = srgb ? GLenum(GL_SRGB8_ALPHA8) : GetRenderTextureInternalFormatGLES3(format);
    if (glFormat == GL_NONE)
    {
        ErrorString(FormatString("RenderTexture: format %d has no colour storage", int(format)));
        return nullptr;
    }
    if (textureID != 0 && samples < 2)
    {
        if (dim == kTexDim2D)
            s = TEVLO_NEW(RenderTexture2DGLES30, kMemGfxDevice)(*this, textureID, glFormat, width, height, false);
        else if (dim == kTexDimCUBE)
            s = TEVLO_NEW(RenderTextureCubeGLES30, kMemGfxDevice)(*this, textureID, glFormat, width, height);
    }
    else
    {
        // The count is held between 1 and the device limit, and a limit below 1 is treated as 1.
        // With a limit of 4, a request for 8 gives 4 and a request for 0 gives 1.
        const int count = std::min(std::max(samples, 1), std::max(gGraphicsCaps.sampleLimit, 1));
        if (dim == kTexDim2D)
            s = TEVLO_NEW(RenderBufferGLES30, kMemGfxDevice)(glFormat, width, height, count, 0);
        else if (dim == kTexDimCUBE)
            s = TEVLO_NEW(RenderBufferCubeGLES30, kMemGfxDevice)(glFormat, width, height, count);
        // The renderbuffer classes are not given the texture in their constructors, so it is
        // recorded here. A texture with 4 samples thus has a multisampled renderbuffer that still
        // knows which texture it belongs to.
        if (s != nullptr)
            s->textureID = textureID;
    }
    if (s == nullptr)
        return nullptr;
    s->colorSurface = true;
    s->format = format;
    s->flags = createFlags;
    return s;
}

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
    TextureDimension dim, int32_t depthFormat, UInt32 createFlags)
{
    RenderSurfaceGLES30* s = nullptr;
    if (depthFormat == 0 || (createFlags & kSurfaceCreateNeverUsed))
    {
        s = TEVLO_NEW(DummyRenderSurfaceGLES30, kMemGfxDevice)();
        s->width = width;
        s->height = height;
        s->colorSurface = false;
        return s;
    }
    const bool shadow = (createFlags & kSurfaceCreateShadowMap) != 0;
    // Shadow maps and ordinary depth buffers take their formats from different tables; the
    // ordinary one provides stencil along with depth.
    const GLenum glFormat = shadow ? GetDepthInternalFormatGLES3(depthFormat) : GetDepthStencilInternalFormatGLES3(depthFormat);
    if (glFormat == GL_NONE)
    {
        ErrorString(FormatString("RenderTexture: depth format %d has no storage", int(depthFormat)));
        return nullptr;
    }
    if (textureID == 0 || samples >= 2)
    {
        const int count = std::min(std::max(samples, 1), std::max(gGraphicsCaps.sampleLimit, 1));
        if (dim == kTexDim2D)
            s = TEVLO_NEW(RenderBufferGLES30, kMemGfxDevice)(glFormat, width, height, count, 0);
        else if (dim == kTexDimCUBE)
            s = TEVLO_NEW(RenderBufferCubeGLES30, kMemGfxDevice)(glFormat, width, height, count);
    }
    else if (dim == kTexDim2D)
        s = TEVLO_NEW(RenderTexture2DGLES30, kMemGfxDevice)(*this, textureID, glFormat, width, height, false);
    else if (dim == kTexDimCUBE)
        s = TEVLO_NEW(RenderTextureCubeGLES30, kMemGfxDevice)(*this, textureID, glFormat, width, height);
    if (s == nullptr)
        return nullptr;
    // Comparison is a texture parameter, so it is set only when the surface was made as a texture,
    // which is the same condition as in the branches above. With GL_LEQUAL a shadow sampler yields
    // 1 where the reference depth is less than or equal to the stored depth, and 0 elsewhere.
    if (shadow && textureID != 0 && samples < 2)
    {
        const GLenum target = dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        BindTextureUnit0GLES(target, GetGLTextureNameGLES(textureID));
        gGL.TexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gGL.TexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    s->textureID = textureID;
    s->colorSurface = false;
    s->depth = depthFormat;
    s->flags = createFlags;
    return s;
}

void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    RenderSurfaceGLES30* s = ToSurfaceGLES30(rs);
    // The stand-ins for the display live as long as the device.
    if (s == nullptr || s->backBuffer)
        return;
    // The record in use would be removed along with the others, so the device returns to the
    // display first and m_Targets->current never points to a removed record.
    if (m_Targets->current != nullptr && m_Targets->current->desc.Uses(s))
        MakeCurrent(m_Targets->defaultFramebuffer);
    m_Targets->cache.RemoveSurfaceFramebuffers(s);
    TEVLO_DELETE(s, kMemGfxDevice);
    rs = nullptr;
}

void GfxDeviceGLES30::SetRenderTargets(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
    int32_t mipLevel, int32_t face)
{
    // A description holds four colour surfaces; more are never attached.
    count = std::clamp(count, 0, 4);
    FramebufferGLES30* record = nullptr;
    if (count >= 1 && colorHandles != nullptr && colorHandles[0] == m_BackBufferColor && depthHandle == m_BackBufferDepth)
    {
        record = m_Targets->defaultFramebuffer;
    }
    else
    {
        FramebufferDescGLES30 desc;
        desc.colorCount = count;
        // A null handle keeps its slot, so the colours after it stay at the attachment numbers the
        // caller gave them.
        for (int i = 0; i < count; ++i)
            desc.color[i] = colorHandles != nullptr ? ToSurfaceGLES30(colorHandles[i]) : nullptr;
        desc.depth = ToSurfaceGLES30(depthHandle);
        desc.face = face;
        record = m_Targets->cache.GetFramebuffer(desc);
    }
    // Records come from the cache, so comparing pointers is enough to see that the target is
    // unchanged. The bind and the statistics count are both skipped then.
    if (record == m_Targets->current)
        return;
    MakeCurrent(record);
    m_Stats.AddRenderTargetChange();
}

// Copies a colour surface of the active target into the destination with a blit, which also
// resolves multiple samples. The source must be attached to the current record, because that
// framebuffer is the one read from. The binding and read buffer are put back at the end.
void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    RenderSurfaceGLES30* source = ToSurfaceGLES30(srcHandle);
    RenderSurfaceGLES30* destination = ToSurfaceGLES30(dstHandle);
    FramebufferGLES30* current = m_Targets->current;
    if (source == nullptr || destination == nullptr || current == nullptr)
        return;
    int attachment = -1;
    for (int k = 0; k < current->desc.colorCount; ++k)
        if (current->desc.color[k] == source)
            attachment = k;
    if (attachment < 0)
    {
        ErrorString("ResolveColorSurface: the source is not a colour surface of the active target");
        return;
    }
    FramebufferDescGLES30 desc;
    desc.colorCount = 1;
    desc.color[0] = destination;
    FramebufferGLES30* target = m_Targets->cache.GetFramebuffer(desc);
    // The read buffer is state of the framebuffer bound for reading, so it is queried before the
    // bindings change and restored only after the current framebuffer is bound again.
    GLint readBuffer = 0;
    gGL.GetIntegerv(GL_READ_BUFFER, &readBuffer);
    gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, current->name);
    gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target->name);
    gGL.ReadBuffer(ColorReadBuffer(current->name, attachment));
    // Both rectangles are the same and take the destination's size. ES 3.0 requires equal
    // rectangles and matching formats when the source is multisampled, so this blit cannot scale
    // or shift.
    gGL.BlitFramebuffer(0, 0, destination->width, destination->height, 0, 0, destination->width, destination->height,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, current->name);
    gGL.ReadBuffer(GLenum(readBuffer));
}

// Copies the current target's depth into the given surface, using a framebuffer made of that
// surface and the colour one passed with it. Stencil is not copied, as only the depth bit is
// given.
void GfxDeviceGLES30::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    RenderSurfaceGLES30* depth = ToSurfaceGLES30(depthHandle);
    FramebufferGLES30* current = m_Targets->current;
    if (depth == nullptr || current == nullptr)
        return;
    FramebufferDescGLES30 desc;
    desc.colorCount = 1;
    desc.color[0] = ToSurfaceGLES30(colorHandle);
    desc.depth = depth;
    FramebufferGLES30* target = m_Targets->cache.GetFramebuffer(desc);
    // Bound whole for a moment because glReadBuffer acts on the framebuffer bound for reading.
    // After that the bindings are split: the current target is read and the new one written.
    gGL.BindFramebuffer(GL_FRAMEBUFFER, target->name);
    gGL.ReadBuffer(GL_NONE);
    gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, current->name);
    gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target->name);
    // GL allows only GL_NEAREST for depth blits, whatever the sizes.
    gGL.BlitFramebuffer(0, 0, depth->width, depth->height, 0, 0, depth->width, depth->height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, current->name);
}

// Tells GL that the contents need not be kept. If the surface is attached to the current target
// this happens at once; otherwise it is only marked as pending, since invalidating works on a
// bound framebuffer. The handle itself stays valid.
void GfxDeviceGLES30::DiscardContents(RenderSurfaceHandle& rs)
{
    RenderSurfaceGLES30* s = ToSurfaceGLES30(rs);
    if (s == nullptr)
        return;
    if (FramebufferGLES30* current = m_Targets->current)
    {
        const bool window = IsWindowFramebuffer(current->name);
        // Six entries cover the largest case: four colour slots showing the same surface and, on a
        // window framebuffer, depth and stencil as two separate names.
        GLenum list[6];
        GLsizei count = 0;
        for (int i = 0; i < current->desc.colorCount; ++i)
            if (current->desc.color[i] == s)
                list[count++] = window ? GLenum(GL_COLOR) : GLenum(GL_COLOR_ATTACHMENT0 + i);
        if (current->desc.depth == s)
        {
            // A window framebuffer has no combined depth-stencil name for this call, so the two
            // are listed one by one; a framebuffer object takes both in a single entry.
            if (window)
            {
                list[count++] = GL_DEPTH;
                list[count++] = GL_STENCIL;
            }
            else
                list[count++] = GL_DEPTH_STENCIL_ATTACHMENT;
        }
        if (count > 0)
        {
            gGL.InvalidateFramebuffer(GL_FRAMEBUFFER, count, list);
            return;
        }
    }
    s->pendingBits |= kSurfacePendingDiscardGLES30;
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderColorSurface(int32_t index) const
{
    const FramebufferGLES30* current = m_Targets->current;
    if (current == nullptr || index < 0 || index >= current->desc.colorCount)
        return nullptr;
    return current->desc.color[index];
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderDepthSurface() const
{
    return m_Targets->current != nullptr ? m_Targets->current->desc.depth : nullptr;
}

// Reads a rectangle of the current target as RGBA rows that are rowBytes apart. The rectangle must
// already be clipped to the target, as both callers do. A multisampled source is first blitted
// into a single-sampled framebuffer, because glReadPixels cannot read from a multisampled one.
bool GfxDeviceGLES30::CaptureRegion(int x, int y, int width, int height, UInt8* dest, int64_t rowBytes)
{
    FramebufferCacheGLES30& cache = m_Targets->cache;
    FramebufferGLES30* current = m_Targets->current;
    if (current != nullptr)
    {
        // Takes the first slot that holds a surface, so a target whose slot 0 is empty can still
        // be captured.
        int attachment = -1;
        for (int k = 0; k < current->desc.colorCount && attachment < 0; ++k)
            if (current->desc.color[k] != nullptr)
                attachment = k;
        RenderSurfaceGLES30* surface = attachment >= 0 ? current->desc.color[attachment] : nullptr;
        if (surface == nullptr || !IsScreenshotFormat(surface->internalFormat))
        {
            ErrorString("Active FBO is not compatible with screenshots");
            return false;
        }
        if (surface->samples <= 1)
        {
            gGL.ReadBuffer(ColorReadBuffer(current->name, attachment));
            return ReadPixelsRGBA32GLES(x, y, width, height, dest, rowBytes);
        }
        // The resolve target reaches from the origin to the far corner of the rectangle, so the
        // pixels keep their coordinates: x 100 and width 50 need 150 columns. Moving the rectangle
        // to the origin would break the rule that a multisampled blit uses equal rectangles.
        FramebufferGLES30* resolved = cache.GetResolveFramebuffer(surface->internalFormat, 0, x + width, y + height);
        gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, current->name);
        gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved->name);
        gGL.ReadBuffer(ColorReadBuffer(current->name, attachment));
        gGL.BlitFramebuffer(0, 0, x + width, y + height, 0, 0, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The resolved copy becomes the read source before the pixels are fetched; the draw
        // binding alone would leave the read on the multisampled framebuffer.
        gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, resolved->name);
        gGL.ReadBuffer(GL_COLOR_ATTACHMENT0);
        const bool ok = ReadPixelsRGBA32GLES(x, y, width, height, dest, rowBytes);
        // Binding to GL_FRAMEBUFFER restores the read and draw targets together, and it happens
        // whether or not the read succeeded.
        gGL.BindFramebuffer(GL_FRAMEBUFFER, current->name);
        return ok;
    }
    // With no record there is no surface to give a sample count, so GL is asked about the
    // framebuffer that is bound.
    GLint sampleBuffers = 0, samples = 0;
    gGL.GetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (sampleBuffers <= 0)
        gGL.GetIntegerv(GL_SAMPLES, &samples);
    if (sampleBuffers <= 0 && samples <= 1)
        return ReadPixelsRGBA32GLES(x, y, width, height, dest, rowBytes);
    FramebufferGLES30* resolved = cache.GetResolveFramebuffer(m_Targets->defaultColorFormat, 0, x + width, y + height);
    gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved->name);
    gGL.BlitFramebuffer(0, 0, x + width, y + height, 0, 0, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, resolved->name);
    const bool ok = ReadPixelsRGBA32GLES(x, y, width, height, dest, rowBytes);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gGL.ReadBuffer(GL_COLOR_ATTACHMENT0);
    return ok;
}

namespace
{
void TargetSize(const RenderTargetStateGLES30& t, int& width, int& height)
{
    const RenderSurfaceGLES30* surface = nullptr;
    if (t.current != nullptr)
    {
        for (int k = 0; k < t.current->desc.colorCount && surface == nullptr; ++k)
            surface = t.current->desc.color[k];
        if (surface == nullptr)
            surface = t.current->desc.depth;
    }
    if (surface == nullptr)
        surface = &t.dummyColor;
    width = surface->width;
    height = surface->height;
}
} // namespace

// The bounds and layout are those of the ES 2.0 version: the caller's buffer holds the full
// requested rectangle, and the clipped part is written at its offset inside it. CaptureRegion then
// deals with samples and formats.
bool GfxDeviceGLES30::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, UInt8* rgba32)
{
    if (rgba32 == nullptr)
        return false;
    int surfaceWidth = 0, surfaceHeight = 0;
    TargetSize(*m_Targets, surfaceWidth, surfaceHeight);
    ReadbackRegionGLES r{left, bottom, width, height, 0, 0};
    if (!ClipReadbackRegionGLES(r, surfaceWidth, surfaceHeight, width, height))
    {
        LogOutsideSurface("CaptureScreenshot", left, bottom, width, height, surfaceWidth, surfaceHeight);
        return false;
    }
    const int64_t rowBytes = int64_t(width) * 4;
    return CaptureRegion(int(r.x), int(r.y), int(r.width), int(r.height), rgba32 + r.destY * rowBytes + r.destX * 4, rowBytes);
}

bool GfxDeviceGLES30::ReadbackImage(ImageRef& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
    int32_t destY)
{
    if (!image.HasPixels())
        return false;
    int surfaceWidth = 0, surfaceHeight = 0;
    TargetSize(*m_Targets, surfaceWidth, surfaceHeight);
    ReadbackRegionGLES r{left, bottom, width, height, destX, destY};
    if (!ClipReadbackRegionGLES(r, surfaceWidth, surfaceHeight, image.GetWidth(), image.GetHeight()))
    {
        LogOutsideSurface("ReadbackImage", left, bottom, width, height, surfaceWidth, surfaceHeight);
        return false;
    }
    const int w = int(r.width), h = int(r.height);
    // An RGBA32 image already has the layout CaptureRegion writes, so its rows are filled in
    // place. The image's own row size is passed as the stride, which keeps any padding between
    // rows intact.
    if (image.GetFormat() == kTexFormatRGBA32)
        return CaptureRegion(int(r.x), int(r.y), w, h, image.GetRowPtr(int(r.destY)) + r.destX * 4, image.GetRowBytes());
    // Other formats go through a temporary RGBA buffer of the clipped size. The factors are
    // widened before multiplying: 20000 x 30000 pixels need 2.4 billion bytes, more than a signed
    // 32-bit int holds.
    const size_t bytes = size_t(w) * size_t(h) * 4;
    UInt8* buffer = static_cast<UInt8*>(TEVLO_MALLOC_NULL(kMemGfxDevice, bytes));
    if (buffer == nullptr)
    {
        ErrorString("ReadbackImage: out of memory");
        return false;
    }
    std::memset(buffer, 0, bytes);
    const bool ok = CaptureRegion(int(r.x), int(r.y), w, h, buffer, int64_t(w) * 4);
    // The image is written only after a successful capture, so on this path a failure leaves its
    // pixels as they were.
    if (ok)
    {
        ImageRef source(w, h, w * 4, kTexFormatRGBA32, buffer);
        // The sub-image limits the blit to the clipped rectangle, and BlitFrom converts from RGBA
        // to the image's format. The buffer is freed only after this, as the blit reads from it.
        ImageRef target = ImageRef::MakeSubImage(image, int(r.destX), int(r.destY), w, h);
        target.BlitFrom(source);
    }
    TEVLO_FREE(kMemGfxDevice, buffer);
    return ok;
}

// Copies a rectangle of the current target to the lower left corner of a render texture. The
// simple case is a direct texture copy; the rest goes through one blit or, where formats or
// positions differ, two.
void GfxDeviceGLES30::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle, int32_t x, int32_t y, int32_t width,
    int32_t height)
{
    RenderSurfaceGLES30* destination = ToSurfaceGLES30(rs);
    if (destination == nullptr || width <= 0 || height <= 0)
        return;
    if (destination->samples >= 2)
    {
        ErrorString("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
        return;
    }
    FramebufferCacheGLES30& cache = m_Targets->cache;
    FramebufferGLES30* current = m_Targets->current;
    const bool currentIsDefault = current == nullptr || current == m_Targets->defaultFramebuffer;
    const RenderSurfaceGLES30* first = current != nullptr && current->desc.colorCount > 0 ? current->desc.color[0] : nullptr;
    bool multisampled = false;
    // The surface's own sample count is used where there is one; only a target without a colour
    // surface in slot 0 makes GL answer the question.
    if (first != nullptr)
        multisampled = first->samples > 1;
    else
    {
        GLint sampleBuffers = 0, samples = 0;
        gGL.GetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
        gGL.GetIntegerv(GL_SAMPLES, &samples);
        multisampled = sampleBuffers > 0 || samples > 1;
    }
    // The direct copy reads from the framebuffer bound now, so nothing needs to be rebound. It is
    // not possible from a multisampled source, for which glCopyTexSubImage2D raises an error.
    if (destination->kind == kSurfaceTexture2DGLES30 && currentIsDefault && !multisampled)
    {
        BindTextureUnit0GLES(GL_TEXTURE_2D, GetGLTextureNameGLES(destination->textureID));
        gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        return;
    }
    FramebufferDescGLES30 desc;
    desc.colorCount = 1;
    desc.color[0] = destination;
    FramebufferGLES30* target = cache.GetFramebuffer(desc);
    const GLuint sourceName = current != nullptr ? current->name : 0;
    GLenum sourceFormat = m_Targets->defaultColorFormat;
    // Without a surface to ask, the size is just enough to contain the rectangle; a known surface
    // replaces it with its full size.
    int sourceWidth = x + width, sourceHeight = y + height, sourceAttachment = 0;
    if (first != nullptr)
    {
        sourceFormat = first->internalFormat;
        sourceWidth = first->width;
        sourceHeight = first->height;
    }
    gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, sourceName);
    gGL.ReadBuffer(ColorReadBuffer(sourceName, sourceAttachment));
    // A resolving blit must keep both format and position, so the source is first copied whole
    // into a framebuffer of its own format. Grabbing from x 16 would map column 16 to column 0,
    // which only the second, single-sampled blit may do. With equal formats and x and y both 0,
    // the rectangles below are equal and one blit is enough.
    if (sourceFormat != destination->internalFormat || x != 0 || y != 0)
    {
        FramebufferGLES30* intermediate = cache.GetResolveFramebuffer(sourceFormat, 0, sourceWidth, sourceHeight);
        gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, intermediate->name);
        gGL.BlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, intermediate->name);
        gGL.ReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    // The read binding is now either the source itself or the intermediate copy; the final blit is
    // the same for both, since the intermediate keeps the source's coordinates.
    gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target->name);
    gGL.BlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Both bindings return to the source, and then its read buffer is chosen again, because that
    // setting belongs to the framebuffer bound for reading.
    gGL.BindFramebuffer(GL_FRAMEBUFFER, sourceName);
    gGL.ReadBuffer(ColorReadBuffer(sourceName, 0));
}

// Prefers the back buffer's format, so that render textures match the display, and falls back to
// ARGB32 when there is no back buffer yet or the format cannot be rendered to.
int32_t GfxDeviceGLES20::GetDefaultRenderTextureFormat() const
{
    const int32_t format = m_BackBufferColor != nullptr ? m_BackBufferColor->format : kRTFormatARGB32;
    return gGraphicsCaps.IsRenderTextureFormatSupported(format) ? format : kRTFormatARGB32;
}

// Half-float is used where it is supported; otherwise HDR rendering gets the same format as
// ordinary render textures.
int32_t GfxDeviceGLES20::GetDefaultHDRRenderTextureFormat() const
{
    return gGraphicsCaps.IsRenderTextureFormatSupported(kRTFormatARGBHalf) ? kRTFormatARGBHalf : GetDefaultRenderTextureFormat();
}
