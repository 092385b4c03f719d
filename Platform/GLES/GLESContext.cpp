/*
 * Opens or adopts an EGL context for OpenGL ES 2 or 3 and builds the framebuffers that frames are
 * drawn into. A context comes first: it is made current and the dispatch is loaded, and the
 * surfaces then call GL through gGL. A surface ends in a renderbuffer, a texture or the window
 * itself; a multisampled one is drawn into samples that Resolve copies into single-sampled
 * storage. The factories return null on failure. Framebuffers built here pass through
 * FinishFramebuffer, which checks them and makes them the default framebuffer.
 */
#include "Platform/GLES/GLESContext.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstdlib>
#include <string>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
// Mesa answers an ES 2 request with its highest ES version; the version
// override, read when the display is initialised, caps it at 2.0.
const char kVersionOverride[] = "MESA_GLES_VERSION_OVERRIDE";

// Mesa's software rasterizer (22.3) with threads of its own can free a
// scene's fence while the thread that signalled it is still waking its
// waiters: the player then hangs in the next frame or the C library finds its
// heap broken. It rasterizes on the calling thread, with the same pixels,
// unless the user's environment asks for threads. Read when a display starts.
void KeepSoftwareRasterizerOnCallingThread() { setenv("LP_NUM_THREADS", "0", 0); }

// Returns an initialised display that needs no window system, or EGL_NO_DISPLAY. For version 2 the
// override stands in the environment only while eglInitialize runs; the environment belongs to the
// whole process, so leaving it there would also cap a later ES 3 display. For version 3 a value
// set by the user is left to act.
EGLDisplay OpenSurfacelessDisplay(int majorVersion)
{
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return EGL_NO_DISPLAY;
    const char* previous = std::getenv(kVersionOverride);
    // Copied because the setenv below may replace the string that getenv pointed at. After that,
    // `previous` is only compared with null, which tells an unset variable from one set to an
    // empty string.
    const std::string saved = previous != nullptr ? previous : "";
    if (majorVersion == 2)
        setenv(kVersionOverride, "2.0", 1);
    KeepSoftwareRasterizerOnCallingThread();
    EGLint major = 0, minor = 0;
    const bool initialized = eglInitialize(display, &major, &minor) == EGL_TRUE;
    if (majorVersion == 2)
    {
        if (previous != nullptr)
            setenv(kVersionOverride, saved.c_str(), 1);
        else
            unsetenv(kVersionOverride);
    }
    return initialized ? display : EGL_NO_DISPLAY;
}
} // namespace

// A failure undoes the steps before it. Until the object exists the display is terminated by hand;
// from then on deleting the object does it, which is why the display and context are stored before
// MakeCurrent is tried.
GLESContext* GLESContext::Create(int majorVersion)
{
    if (majorVersion != 2 && majorVersion != 3)
    {
        ErrorString("OpenGL ES context: version must be 2 or 3");
        return nullptr;
    }
    EGLDisplay display = OpenSurfacelessDisplay(majorVersion);
    if (display == EGL_NO_DISPLAY)
    {
        ErrorString("OpenGL ES context: no EGL surfaceless display");
        return nullptr;
    }
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE)
    {
        eglTerminate(display);
        ErrorString("OpenGL ES context: EGL has no OpenGL ES");
        return nullptr;
    }
    // The context has no EGL surface whose format it would have to match, so it is created without
    // a config. This relies on EGL's no-config context extension.
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, majorVersion, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
    {
        eglTerminate(display);
        ErrorString(FormatString("OpenGL ES context: no ES %d.0 context (EGL error 0x%04X)", majorVersion, eglGetError()));
        return nullptr;
    }
    GLESContext* result = TEVLO_NEW(GLESContext, kMemGfxDevice)();
    result->m_Display = display;
    result->m_Context = context;
    result->m_MajorVersion = majorVersion;
    // The order matters: the dispatch is loaded with the context current, and a failed MakeCurrent
    // skips the loading.
    if (!result->MakeCurrent() || !LoadGLESDispatch(majorVersion))
    {
        TEVLO_DELETE(result, kMemGfxDevice);
        ErrorString("OpenGL ES context: could not make the context current");
        return nullptr;
    }
    return result;
}

// Wraps a display, context and surface made by the window's owner, who keeps them: deleting the
// result only unbinds the context. A null handle or a version other than 2 or 3 gives null without
// a log line.
GLESContext* GLESContext::AdoptWindowContext(void* eglDisplay, void* eglContext, void* eglSurface, int majorVersion)
{
    if (eglDisplay == nullptr || eglContext == nullptr || eglSurface == nullptr || (majorVersion != 2 && majorVersion != 3))
        return nullptr;
    GLESContext* result = TEVLO_NEW(GLESContext, kMemGfxDevice)();
    result->m_Display = eglDisplay;
    result->m_Context = eglContext;
    result->m_Surface = eglSurface;
    // Cleared before the first step that can fail, so that deleting the object on failure does not
    // destroy the window's context or terminate its display.
    result->m_Owned = false;
    result->m_MajorVersion = majorVersion;
    if (!result->MakeCurrent() || !LoadGLESDispatch(majorVersion))
    {
        TEVLO_DELETE(result, kMemGfxDevice);
        ErrorString("OpenGL ES context: could not make the window's context current");
        return nullptr;
    }
    // Frames are paced by the shell; a swap must not wait for a refresh.
    eglSwapInterval(eglDisplay, 0);
    return result;
}

// Both queries must succeed before the outputs are written, so on false the caller's width and
// height are unchanged.
bool GLESContext::GetWindowSurfaceSize(int& width, int& height) const
{
    EGLint w = 0, h = 0;
    if (m_Surface == nullptr || eglQuerySurface(m_Display, m_Surface, EGL_WIDTH, &w) != EGL_TRUE ||
        eglQuerySurface(m_Display, m_Surface, EGL_HEIGHT, &h) != EGL_TRUE)
        return false;
    width = w;
    height = h;
    return true;
}

// Returns false for a context without a window surface, as Create makes them: there is nothing to
// swap.
bool GLESContext::SwapBuffers()
{
    return m_Surface != nullptr && eglSwapBuffers(m_Display, m_Surface) == EGL_TRUE;
}

// The dispatch is cleared only if this context is the current one, so deleting one context leaves
// the entry points of another in use. GL objects must be deleted before this, while their context
// is still current.
GLESContext::~GLESContext()
{
    if (m_Display == nullptr)
        return;
    if (!m_Owned)
    {
        if (IsCurrent())
        {
            eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            ClearGLESDispatch();
        }
        return;
    }
    if (IsCurrent())
    {
        // Unbound before it is destroyed: EGL puts off destroying a context for as long as it is
        // current on a thread.
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        ClearGLESDispatch();
    }
    if (m_Context != nullptr)
        eglDestroyContext(m_Display, m_Context);
    // The next context may need another version, which is fixed when the
    // display is initialised.
    eglTerminate(m_Display);
}

// Without a window surface the context is bound with no surface at all, which needs EGL's
// surfaceless context support; drawing then goes to framebuffer objects.
bool GLESContext::MakeCurrent()
{
    EGLSurface surface = m_Surface != nullptr ? m_Surface : EGL_NO_SURFACE;
    return eglMakeCurrent(m_Display, surface, surface, m_Context) == EGL_TRUE;
}

// Unbinds only this context, and only on the calling thread. Unlike the destructor it leaves the
// dispatch loaded, so MakeCurrent is enough to go on.
void GLESContext::ReleaseCurrent()
{
    if (IsCurrent())
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// The null test matters: with nothing current EGL returns EGL_NO_CONTEXT, which would equal an
// empty m_Context. The answer holds for the calling thread only, as EGL keeps a current context
// per thread.
bool GLESContext::IsCurrent() const
{
    return m_Context != nullptr && eglGetCurrentContext() == m_Context;
}

namespace
{
// A texture the frame ends in is sampled when the frame is drawn onto the
// screen: filtered and clamped. The caller's binding stays.
void SampleFrameTextureFiltered(GLuint texture)
{
    GLint previousTexture = 0;
    gGL.GetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    gGL.BindTexture(GL_TEXTURE_2D, texture);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter reads mipmaps. A texture with only level 0 would then be
    // incomplete and sample as black, so this setting is needed for more than smoothness.
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGL.BindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
}
} // namespace

// The last step of building a surface. The caller has bound m_Framebuffer with its colour
// attached, or passes the status that stopped it earlier. Takes over the surface: on failure it is
// deleted along with its GL objects and null is returned, so the caller must not touch it again.
GLESDisplaySurface* GLESDisplaySurface::FinishFramebuffer(GLESDisplaySurface* surface, bool packed, GLenum earlierStatus)
{
    GLenum status = earlierStatus;
    if (status == GL_FRAMEBUFFER_COMPLETE)
    {
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->m_Depth);
        // One renderbuffer holds both depth and stencil, so it is attached at both points. Without
        // the packed format the surface has 16-bit depth and no stencil.
        if (packed)
            gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->m_Depth);
        status = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        ErrorString(FormatString("OpenGL ES display framebuffer incomplete (0x%04X)", status));
        TEVLO_DELETE(surface, kMemGfxDevice);
        return nullptr;
    }
    SetGLESDefaultFramebuffer(surface->m_Framebuffer);
    gGL.Viewport(0, 0, surface->m_Width, surface->m_Height);
    return surface;
}

// Makes a single-sampled surface whose colour and depth are both renderbuffers, so the frame
// cannot be sampled as a texture. Needs a loaded dispatch; without one the null entry point gives
// a null result.
GLESDisplaySurface* GLESDisplaySurface::Create(int width, int height)
{
    if (width < 1 || height < 1 || gGL.GenFramebuffers == nullptr)
        return nullptr;
    GLESDisplaySurface* surface = TEVLO_NEW(GLESDisplaySurface, kMemGfxDevice)();
    surface->m_Width = width;
    surface->m_Height = height;
    const bool es3 = GetGLESDispatchMajorVersion() >= 3;
    // Eight bits a channel is core in ES 3 and an extension in ES 2. RGBA4 is the fallback because
    // plain ES 2 can always store it in a renderbuffer.
    surface->m_ColorFormat = es3 || HasGLESExtension("GL_OES_rgb8_rgba8") ? GL_RGBA8_OES : GL_RGBA4;
    const bool packed = es3 || HasGLESExtension("GL_OES_packed_depth_stencil");
    surface->m_DepthFormat = packed ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16;

    gGL.GenRenderbuffers(1, &surface->m_Color);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, surface->m_Color);
    gGL.RenderbufferStorage(GL_RENDERBUFFER, surface->m_ColorFormat, width, height);
    gGL.GenRenderbuffers(1, &surface->m_Depth);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, surface->m_Depth);
    gGL.RenderbufferStorage(GL_RENDERBUFFER, surface->m_DepthFormat, width, height);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, 0);

    gGL.GenFramebuffers(1, &surface->m_Framebuffer);
    // The previous surface stops being the default while this one is built. FinishFramebuffer
    // installs the new one only on success, so after an incomplete framebuffer the default stays
    // 0.
    SetGLESDefaultFramebuffer(0);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, surface->m_Framebuffer);
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->m_Color);
    return FinishFramebuffer(surface, packed, GL_FRAMEBUFFER_COMPLETE);
}

// Makes the texture, then lets CreateOnTexture build the surface over it. Ownership moves only at
// the end, through m_OwnsTexture.
GLESDisplaySurface* GLESDisplaySurface::CreateTextured(int width, int height)
{
    if (width < 1 || height < 1 || gGL.GenFramebuffers == nullptr || gGL.GenTextures == nullptr)
        return nullptr;
    GLint previousTexture = 0;
    gGL.GetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    GLuint texture = 0;
    gGL.GenTextures(1, &texture);
    gGL.BindTexture(GL_TEXTURE_2D, texture);
    // Null data reserves storage with undefined contents, so the first frame must clear or cover
    // it.
    gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gGL.BindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    // The surface over the texture, which it owns from here on.
    GLESDisplaySurface* surface = CreateOnTexture(texture, width, height);
    if (surface == nullptr)
    {
        // The failed surface did not own the texture yet and left it alone, so it is deleted here,
        // once.
        gGL.DeleteTextures(1, &texture);
        return nullptr;
    }
    surface->m_OwnsTexture = true;
    return surface;
}

// Draws into the caller's texture, which must already have storage of this size and must outlive
// the surface. The texture's filter and wrap settings are changed for good; only the binding is
// restored.
GLESDisplaySurface* GLESDisplaySurface::CreateOnTexture(GLuint texture, int width, int height)
{
    if (texture == 0 || width < 1 || height < 1 || gGL.GenFramebuffers == nullptr)
        return nullptr;
    GLESDisplaySurface* surface = TEVLO_NEW(GLESDisplaySurface, kMemGfxDevice)();
    surface->m_Width = width;
    surface->m_Height = height;
    surface->m_ColorFormat = GL_RGBA8_OES;
    surface->m_Texture = texture;
    surface->m_OwnsTexture = false;
    SampleFrameTextureFiltered(texture);
    const bool packed = GetGLESDispatchMajorVersion() >= 3 || HasGLESExtension("GL_OES_packed_depth_stencil");
    surface->m_DepthFormat = packed ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16;
    gGL.GenRenderbuffers(1, &surface->m_Depth);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, surface->m_Depth);
    gGL.RenderbufferStorage(GL_RENDERBUFFER, surface->m_DepthFormat, width, height);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, 0);
    gGL.GenFramebuffers(1, &surface->m_Framebuffer);
    SetGLESDefaultFramebuffer(0);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, surface->m_Framebuffer);
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return FinishFramebuffer(surface, packed, GL_FRAMEBUFFER_COMPLETE);
}

namespace
{
using RenderbufferStorageMultisampleFunction = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
using DiscardFunction = void (*)(GLenum, GLsizei, const GLenum*);

// Multisampled storage: ES 3.0's own, else the ES 2.0 extension's.
RenderbufferStorageMultisampleFunction MultisampleStorage()
{
    // Null when neither source has the function; MakeMultisampled then gives up before it creates
    // anything.
    if (GetGLESDispatchMajorVersion() >= 3 && gGL.RenderbufferStorageMultisample != nullptr)
        return gGL.RenderbufferStorageMultisample;
    return reinterpret_cast<RenderbufferStorageMultisampleFunction>(GetGLESProcAddress("glRenderbufferStorageMultisampleAPPLE"));
}

// Tells the driver the attachments' contents are no longer needed: ES 3.0's
// invalidation, else the ES 2.0 discard extension; nothing without either.
void DiscardAttachments(GLuint framebuffer, const GLenum* attachments, int count)
{
    DiscardFunction discard = nullptr;
    if (GetGLESDispatchMajorVersion() >= 3 && gGL.InvalidateFramebuffer != nullptr)
        discard = gGL.InvalidateFramebuffer;
    else
        discard = reinterpret_cast<DiscardFunction>(GetGLESProcAddress("glDiscardFramebufferEXT"));
    if (discard == nullptr)
        return;
    // When a discard function exists, the framebuffer stays bound on return. Callers that need
    // another binding set it afterwards.
    gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    discard(GL_FRAMEBUFFER, count, attachments);
}
} // namespace

GLESDisplaySurface* GLESDisplaySurface::CreateMultisampled(int width, int height, int samples)
{
    return MakeMultisampled(width, height, samples, 0);
}

GLESDisplaySurface* GLESDisplaySurface::CreateMultisampledOnTexture(GLuint texture, int width, int height, int samples)
{
    // Zero must be refused here, because MakeMultisampled takes it to mean that there is no
    // texture and would build a surface without one.
    if (texture == 0)
        return nullptr;
    return MakeMultisampled(width, height, samples, texture);
}

// Builds up to three framebuffers: the samples that are drawn into, a single-sampled renderbuffer
// they resolve into and, if a texture is given, one over that texture. Returns null when
// multisampling is not available, so the caller needs a single-sampled surface to fall back on.
GLESDisplaySurface* GLESDisplaySurface::MakeMultisampled(int width, int height, int samples, GLuint resolveTexture)
{
    const RenderbufferStorageMultisampleFunction storage = MultisampleStorage();
    const bool es3 = GetGLESDispatchMajorVersion() >= 3;
    // Samples that cannot be resolved could not be shown, so the resolve function is checked along
    // with the storage function: the blit in ES 3, the extension's own call in ES 2.
    const bool resolvable = es3 ? gGL.BlitFramebuffer != nullptr : GetGLESProcAddress("glResolveMultisampleFramebufferAPPLE") != nullptr;
    if (width < 1 || height < 1 || samples < 2 || storage == nullptr || !resolvable || gGL.GenFramebuffers == nullptr)
        return nullptr;
    GLint maxSamples = 0;
    gGL.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (maxSamples < 2)
        return nullptr;
    // More samples than the driver offers are cut down rather than refused: 8 asked with a limit
    // of 4 gives 4. m_Samples holds the number used.
    samples = samples < maxSamples ? samples : maxSamples;
    GLESDisplaySurface* surface = TEVLO_NEW(GLESDisplaySurface, kMemGfxDevice)();
    surface->m_Width = width;
    surface->m_Height = height;
    surface->m_Samples = samples;
    surface->m_ColorFormat = GL_RGBA8_OES;
    const bool packed = es3 || HasGLESExtension("GL_OES_packed_depth_stencil");
    surface->m_DepthFormat = packed ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16;

    if (resolveTexture != 0)
    {
        // The frame ends in a texture made elsewhere, which is then sampled
        // when the frame is copied onto the screen. A resolve needs the
        // samples and their destination in one format, and such a texture
        // may hold its texels in another (BGRA): the samples resolve into
        // the renderbuffer below, which is then copied into the texture.
        surface->m_Texture = resolveTexture;
        surface->m_OwnsTexture = false;
        SampleFrameTextureFiltered(resolveTexture);
    }
    gGL.GenRenderbuffers(1, &surface->m_ResolveColor);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, surface->m_ResolveColor);
    gGL.RenderbufferStorage(GL_RENDERBUFFER, surface->m_ColorFormat, width, height);
    gGL.GenRenderbuffers(1, &surface->m_Color);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, surface->m_Color);
    storage(GL_RENDERBUFFER, samples, surface->m_ColorFormat, width, height);
    gGL.GenRenderbuffers(1, &surface->m_Depth);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, surface->m_Depth);
    // Depth takes the same sample count as colour; a framebuffer whose attachments differ in it is
    // incomplete.
    storage(GL_RENDERBUFFER, samples, surface->m_DepthFormat, width, height);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, 0);

    SetGLESDefaultFramebuffer(0);
    // Carries the first failure through the steps below. Once it is not complete, later checks are
    // skipped and FinishFramebuffer reports that status and deletes whatever was made.
    GLenum resolveStatus = GL_FRAMEBUFFER_COMPLETE;
    if (resolveTexture != 0)
    {
        gGL.GenFramebuffers(1, &surface->m_TextureFramebuffer);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, surface->m_TextureFramebuffer);
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture, 0);
        resolveStatus = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    gGL.GenFramebuffers(1, &surface->m_ResolveFramebuffer);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, surface->m_ResolveFramebuffer);
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->m_ResolveColor);
    if (resolveStatus == GL_FRAMEBUFFER_COMPLETE)
        resolveStatus = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // The drawing framebuffer is bound last because FinishFramebuffer attaches the depth to
    // whatever is bound.
    if (resolveStatus == GL_FRAMEBUFFER_COMPLETE)
    {
        gGL.GenFramebuffers(1, &surface->m_Framebuffer);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, surface->m_Framebuffer);
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->m_Color);
    }
    return FinishFramebuffer(surface, packed, resolveStatus);
}

// Copies the finished samples to where the frame can be read, and does nothing on a surface
// without a resolve framebuffer. Call it after the last draw of the frame: the samples are
// discarded at the end, so the next frame cannot build on them. The surface's own framebuffer is
// left bound.
void GLESDisplaySurface::Resolve()
{
    if (m_ResolveFramebuffer == 0)
        return;
    // The default framebuffer is set to 0 during the copies and put back at the end, so the
    // caller's choice survives.
    const GLuint displayFramebuffer = GetGLESDefaultFramebuffer();
    SetGLESDefaultFramebuffer(0);
    // The samples' depth is dropped before the copy, so that it is never
    // written back.
    static const GLenum kDepthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    DiscardAttachments(m_Framebuffer, kDepthStencil, 2);
    gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_ResolveFramebuffer);
    // The scissor box also clips blits and resolves. Left on, only the part of the frame inside
    // the box would be copied. It is turned on again after the last copy.
    const GLboolean scissor = gGL.IsEnabled != nullptr ? gGL.IsEnabled(GL_SCISSOR_TEST) : GLboolean(GL_FALSE);
    if (scissor)
        gGL.Disable(GL_SCISSOR_TEST);
    // A multisampled blit must have equal source and destination rectangles, so the resolve never
    // scales. The ES 2 function takes no arguments and works on the read and draw framebuffers
    // bound above.
    if (GetGLESDispatchMajorVersion() >= 3)
        gGL.BlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, m_Width, m_Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    else if (auto resolve = reinterpret_cast<void (*)()>(GetGLESProcAddress("glResolveMultisampleFramebufferAPPLE")))
        resolve();
    if (m_TextureFramebuffer != 0)
    {
        // Single-sampled, the copy may change the texels' order.
        if (GetGLESDispatchMajorVersion() >= 3)
        {
            gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, m_ResolveFramebuffer);
            gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_TextureFramebuffer);
            gGL.BlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, m_Width, m_Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        else
        {
            // ES 2 has no core blit, so the resolved pixels are copied from the bound framebuffer
            // into the texture. That needs the texture bound, and the caller's binding is put back
            // afterwards.
            GLint previousTexture = 0;
            gGL.GetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
            gGL.BindFramebuffer(GL_FRAMEBUFFER, m_ResolveFramebuffer);
            gGL.BindTexture(GL_TEXTURE_2D, m_Texture);
            gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_Width, m_Height);
            gGL.BindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
        }
    }
    if (scissor)
        gGL.Enable(GL_SCISSOR_TEST);
    static const GLenum kAll[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    // The colour has been copied by now, so the samples need not be written back to memory either.
    DiscardAttachments(m_Framebuffer, kAll, 3);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    SetGLESDefaultFramebuffer(displayFramebuffer);
}

// For a frame whose depth and stencil will not be read again. Colour is kept. If the driver can
// discard, m_Framebuffer is left bound.
void GLESDisplaySurface::DiscardDepthAndStencil()
{
    if (m_Framebuffer == 0 || m_Depth == 0)
        return;
    const GLuint displayFramebuffer = GetGLESDefaultFramebuffer();
    SetGLESDefaultFramebuffer(0);
    static const GLenum kDepthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    DiscardAttachments(m_Framebuffer, kDepthStencil, 2);
    SetGLESDefaultFramebuffer(displayFramebuffer);
}

// Draws straight into the window's own framebuffer, number 0, and creates no GL objects. The width
// and height are taken as given, so they should match the window surface. The formats are
// recorded, not requested: the window's owner has already chosen the real ones.
GLESDisplaySurface* GLESDisplaySurface::CreateOnWindow(int width, int height)
{
    if (width < 1 || height < 1 || gGL.BindFramebuffer == nullptr)
        return nullptr;
    GLESDisplaySurface* surface = TEVLO_NEW(GLESDisplaySurface, kMemGfxDevice)();
    surface->m_Width = width;
    surface->m_Height = height;
    surface->m_ColorFormat = GL_RGBA8_OES;
    surface->m_DepthFormat = GL_DEPTH24_STENCIL8_OES;
    SetGLESDefaultFramebuffer(0);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gGL.Viewport(0, 0, width, height);
    return surface;
}

// The context that made the objects must be current, since names are deleted in whichever context
// is. A texture passed in by the caller is left alive. This also cleans up half-built surfaces,
// which is why each name is tested for 0.
GLESDisplaySurface::~GLESDisplaySurface()
{
    // Reset first, so that the default never names a deleted framebuffer. If another surface has
    // become the default since, it is left in place.
    if (GetGLESDefaultFramebuffer() == m_Framebuffer && m_Framebuffer != 0)
        SetGLESDefaultFramebuffer(0);
    if (gGL.DeleteFramebuffers == nullptr)
        return;
    if (m_Framebuffer != 0)
        gGL.DeleteFramebuffers(1, &m_Framebuffer);
    if (m_Color != 0)
        gGL.DeleteRenderbuffers(1, &m_Color);
    if (m_Texture != 0 && m_OwnsTexture)
        gGL.DeleteTextures(1, &m_Texture);
    if (m_Depth != 0)
        gGL.DeleteRenderbuffers(1, &m_Depth);
    if (m_ResolveFramebuffer != 0)
        gGL.DeleteFramebuffers(1, &m_ResolveFramebuffer);
    if (m_TextureFramebuffer != 0)
        gGL.DeleteFramebuffers(1, &m_TextureFramebuffer);
    if (m_ResolveColor != 0)
        gGL.DeleteRenderbuffers(1, &m_ResolveColor);
}

void GLESDisplaySurface::Bind()
{
    gGL.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
}

// Only submits the queued commands, without waiting for them and without showing anything; in a
// window the swap is GLESContext::SwapBuffers.
void GLESDisplaySurface::Present()
{
    if (gGL.Flush != nullptr)
        gGL.Flush();
}
