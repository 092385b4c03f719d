#include "Platform/GLES/GLESMainDisplay.h"
#include <EGL/egl.h>
#include <unistd.h>
#include <vector>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESProgram.h"
#include "Platform/GLES/GLESTextureCache.h"
#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
GLESContext* g_MainContext = nullptr;
GLESDisplaySurface* g_MainSurface = nullptr;
// Headless, while the engine renders at another size than the screen's: the
// screen's back buffer the engine's target is copied up (or down) to.
GLESDisplaySurface* g_ScreenSurface = nullptr;
int g_Width = 640;
int g_Height = 480;
// Set by the shell once it has drawn this frame onto the screen surface
// (main thread, or the render thread's owner); the present copies the frame
// up itself otherwise.
std::atomic<bool> g_ScreenDrawn{false};
// The pixel buffer of the texture the engine draws into, when it came from a
// texture cache: each present reads the frame into it.
GLESPixelBuffer* g_Readback = nullptr;

void SetReadback(GLESPixelBuffer* buffer)
{
    GLESPixelBufferRetain(buffer);
    GLESPixelBufferRelease(g_Readback);
    g_Readback = buffer;
}

// The finished frame as the pixel buffer holds images: BGRA, rows top first.
void ReadFrameInto(GLESPixelBuffer& buffer, const GLESDisplaySurface& surface)
{
    const int width = GLESPixelBufferGetWidth(&buffer), height = GLESPixelBufferGetHeight(&buffer);
    if (width != surface.GetWidth() || height != surface.GetHeight())
        return;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, surface.GetResolvedFramebuffer());
    GLint alignment = 4;
    gGL.GetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gGL.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gGL.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gGL.PixelStorei(GL_PACK_ALIGNMENT, alignment);
    uint8_t* base = GLESPixelBufferGetBaseAddress(&buffer);
    const size_t stride = GLESPixelBufferGetBytesPerRow(&buffer);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* src = rgba.data() + size_t(height - 1 - y) * size_t(width) * 4;
        uint8_t* dst = base + size_t(y) * stride;
        for (int x = 0; x < width; ++x, src += 4, dst += 4)
        {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }
}

using BlitFunction = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);

// ES 3.0 copies between framebuffers in its core; ES 2.0 contexts of the
// driver offer the same copy as an extension. Null without either.
BlitFunction FramebufferBlit()
{
    static BlitFunction extensionBlit = nullptr;
    static bool extensionLooked = false;
    if (gGL.BlitFramebuffer != nullptr)
        return gGL.BlitFramebuffer;
    if (!extensionLooked && HasGLESExtension("GL_NV_framebuffer_blit"))
        extensionBlit = reinterpret_cast<BlitFunction>(eglGetProcAddress("glBlitFramebufferNV"));
    extensionLooked = true;
    return extensionBlit;
}

// Copies the whole of `from` onto the whole of `to` (framebuffer names; 0 is
// the window's own), filtered linearly when the sizes differ, with the
// scissor the engine may have left on put aside.
bool CopyFramebuffer(BlitFunction blit, GLuint from, int fromWidth, int fromHeight, GLuint to, int toWidth, int toHeight)
{
    if (blit == nullptr)
        return false;
    const GLuint displayFramebuffer = GetGLESDefaultFramebuffer();
    SetGLESDefaultFramebuffer(0);
    gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
    gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    GLboolean scissor = GL_FALSE;
    if (gGL.IsEnabled != nullptr)
        scissor = gGL.IsEnabled(GL_SCISSOR_TEST);
    if (scissor)
        gGL.Disable(GL_SCISSOR_TEST);
    const bool sameSize = fromWidth == toWidth && fromHeight == toHeight;
    blit(0, 0, fromWidth, fromHeight, 0, 0, toWidth, toHeight, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    if (scissor)
        gGL.Enable(GL_SCISSOR_TEST);
    SetGLESDefaultFramebuffer(displayFramebuffer);
    return true;
}

bool AcquireMain()
{
    return g_MainContext != nullptr && (g_MainContext->IsCurrent() || g_MainContext->MakeCurrent());
}

void ReleaseMain()
{
    if (g_MainContext != nullptr)
        g_MainContext->ReleaseCurrent();
}
// The drawn copy's program, of the main context.
GLuint g_CopyProgram = 0;
GLint g_CopyTextureUniform = -1;

GLuint MakeCopyProgram()
{
    const char* vs = "attribute vec2 tevloPosition; varying vec2 tevloUV;"
                     " void main() { tevloUV = tevloPosition * 0.5 + 0.5; gl_Position = vec4(tevloPosition, 0.0, 1.0); }";
    const char* fs = "precision mediump float; uniform sampler2D tevloSource; varying vec2 tevloUV;"
                     " void main() { gl_FragColor = texture2D(tevloSource, tevloUV); }";
    const GLuint program = LinkGLESProgram(vs, fs, {"tevloPosition"});
    if (program == 0)
    {
        ErrorString("The display copy's program did not link");
        return 0;
    }
    g_CopyTextureUniform = gGL.GetUniformLocation(program, "tevloSource");
    return program;
}

// Draws `texture` over the whole of framebuffer `to` (0: the window's own),
// sampled linearly. It changes GL state behind the device, which is told to
// forget its record of it (GLESMainDisplayCopiesByDrawing).
bool DrawTextureCopy(GLuint texture, GLuint to, int toWidth, int toHeight)
{
    if (texture == 0)
        return false;
    if (g_CopyProgram == 0)
        g_CopyProgram = MakeCopyProgram();
    if (g_CopyProgram == 0)
        return false;
    const GLuint displayFramebuffer = GetGLESDefaultFramebuffer();
    SetGLESDefaultFramebuffer(0);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, to);
    gGL.Viewport(0, 0, toWidth, toHeight);
    gGL.Disable(GL_SCISSOR_TEST);
    gGL.Disable(GL_BLEND);
    gGL.Disable(GL_DEPTH_TEST);
    gGL.Disable(GL_STENCIL_TEST);
    gGL.Disable(GL_CULL_FACE);
    gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (gGL.BindVertexArray != nullptr)
        gGL.BindVertexArray(0);
    gGL.UseProgram(g_CopyProgram);
    gGL.ActiveTexture(GL_TEXTURE0);
    gGL.BindTexture(GL_TEXTURE_2D, texture);
    gGL.Uniform1i(g_CopyTextureUniform, 0);
    static const float kQuad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    gGL.EnableVertexAttribArray(0);
    gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gGL.DisableVertexAttribArray(0);
    SetGLESDefaultFramebuffer(displayFramebuffer);
    return true;
}

// The main display surface onto framebuffer `to`: copied where the context
// copies framebuffers, else drawn from its texture.
bool CopyMainDisplayTo(GLuint to, int toWidth, int toHeight)
{
    if (BlitFunction blit = FramebufferBlit())
        return CopyFramebuffer(blit, g_MainSurface->GetResolvedFramebuffer(), g_MainSurface->GetWidth(), g_MainSurface->GetHeight(), to,
            toWidth, toHeight);
    return DrawTextureCopy(g_MainSurface->GetColorTexture(), to, toWidth, toHeight);
}
} // namespace

std::atomic<bool> gSupportsDiscardFramebuffer{false};
std::atomic<bool> gSupportsMSAA{false};
std::atomic<bool> gSupportsPackedDepthStencil{false};

bool InitRenderingGLES(int majorVersion)
{
    gSupportsDiscardFramebuffer = gSupportsMSAA = gSupportsPackedDepthStencil = false;
    if (majorVersion != 2 && majorVersion != 3)
    {
        ErrorString(FormatString("The display surfaces need OpenGL ES 2 or 3, not %d", majorVersion));
        return false;
    }
    if (majorVersion == 3)
    {
        gSupportsDiscardFramebuffer = gSupportsMSAA = gSupportsPackedDepthStencil = true;
        return true;
    }
    gSupportsDiscardFramebuffer = HasGLESExtension("GL_EXT_discard_framebuffer");
    gSupportsMSAA = HasGLESExtension("GL_APPLE_framebuffer_multisample");
    gSupportsPackedDepthStencil = HasGLESExtension("GL_OES_packed_depth_stencil");
    return true;
}

void SetGLESMainContext(GLESContext* context)
{
    if (context == g_MainContext)
        return;
    SetReadback(nullptr);
    if (g_MainSurface != nullptr || g_ScreenSurface != nullptr)
    {
        if (g_MainContext != nullptr)
            g_MainContext->MakeCurrent();
        TEVLO_DELETE(g_MainSurface, kMemGfxDevice);
        TEVLO_DELETE(g_ScreenSurface, kMemGfxDevice);
        g_MainSurface = nullptr;
        g_ScreenSurface = nullptr;
    }
    if (g_MainContext != nullptr)
        TEVLO_DELETE(g_MainContext, kMemGfxDevice);
    // The copy's program went with the old context.
    g_CopyProgram = 0;
    g_CopyTextureUniform = -1;
    g_MainContext = context;
}

GLESContext* GetGLESMainContext() { return g_MainContext; }

void SetGLESMainDisplaySize(int width, int height)
{
    g_Width = width > 0 ? width : 1;
    g_Height = height > 0 ? height : 1;
}

GLESDisplaySurface* GetGLESMainDisplaySurface() { return g_MainSurface; }
GLESDisplaySurface* GetGLESMainScreenSurface() { return g_ScreenSurface; }

bool RecreateGLESMainDisplaySurfaces(int screenWidth, int screenHeight, int renderWidth, int renderHeight, int sampleCount,
                                     GLuint targetTexture, GLESPixelBuffer* readback)
{
    if (!AcquireMain() || screenWidth < 1 || screenHeight < 1)
        return false;
    if (renderWidth < 1 || renderHeight < 1)
    {
        renderWidth = screenWidth;
        renderHeight = screenHeight;
    }
    // Sizes the context cannot make are refused before anything is allocated.
    GLint limit = 0;
    gGL.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    if (limit > 0 && (renderWidth > limit || renderHeight > limit || screenWidth > limit || screenHeight > limit))
        return false;
    int windowWidth = 0, windowHeight = 0;
    const bool window = g_MainContext->GetWindowSurfaceSize(windowWidth, windowHeight);
    const int previousWidth = g_Width, previousHeight = g_Height;
    g_Width = renderWidth;
    g_Height = renderHeight;
    // The new surfaces are made beside the old ones, which stay the display
    // when the new cannot be made.
    GLESDisplaySurface* main = nullptr;
    GLESDisplaySurface* screen = nullptr;
    // A window is its own screen surface.
    const bool scaled = renderWidth != (window ? windowWidth : screenWidth) || renderHeight != (window ? windowHeight : screenHeight);
    const bool blit = FramebufferBlit() != nullptr;
    if (targetTexture != 0)
    {
        // The texture cache's texture is the engine's target, always apart
        // from the screen.
        if (!window)
            screen = GLESDisplaySurface::Create(screenWidth, screenHeight);
        // With samples the engine draws into multisampled buffers that
        // each present resolves into the texture.
        if ((window || screen != nullptr) && sampleCount > 1 && gSupportsMSAA)
        {
            main = GLESDisplaySurface::CreateMultisampledOnTexture(targetTexture, renderWidth, renderHeight, sampleCount);
            if (main == nullptr)
                WarningString(FormatString("The display cannot render with %d samples; it renders without", sampleCount));
        }
        if (main == nullptr && (window || screen != nullptr))
            main = GLESDisplaySurface::CreateOnTexture(targetTexture, renderWidth, renderHeight);
    }
    else if (window && !blit && !scaled)
    {
        // Without a framebuffer copy the engine draws into the window itself.
        main = GLESDisplaySurface::CreateOnWindow(windowWidth, windowHeight);
    }
    else
    {
        // Headless a screen surface is needed while the engine's target has
        // another size. Without a framebuffer copy the target is a texture,
        // drawn onto the screen.
        if (!window && scaled)
            screen = GLESDisplaySurface::Create(screenWidth, screenHeight);
        // Samples are resolved into a renderbuffer, which only a
        // framebuffer copy takes to a screen of its own.
        const bool multisampled = sampleCount > 1 && gSupportsMSAA && (blit || (!window && !scaled));
        if (multisampled && (window || !scaled || screen != nullptr))
        {
            main = GLESDisplaySurface::CreateMultisampled(renderWidth, renderHeight, sampleCount);
            if (main == nullptr)
                WarningString(FormatString("The display cannot render with %d samples; it renders without", sampleCount));
        }
        if (main == nullptr && (window || !scaled || screen != nullptr))
            // A smaller target of its own is a texture, which the shell draws
            // onto the screen; a window copies a renderbuffer where it can.
            main = !scaled || (window && blit) ? GLESDisplaySurface::Create(renderWidth, renderHeight)
                                               : GLESDisplaySurface::CreateTextured(renderWidth, renderHeight);
    }
    if (main == nullptr)
    {
        TEVLO_DELETE(screen, kMemGfxDevice);
        g_Width = previousWidth;
        g_Height = previousHeight;
        SetGLESDefaultFramebuffer(g_MainSurface != nullptr ? g_MainSurface->GetFramebuffer() : 0);
        if (g_MainSurface != nullptr)
            g_MainSurface->Bind();
        return false;
    }
    TEVLO_DELETE(g_MainSurface, kMemGfxDevice);
    TEVLO_DELETE(g_ScreenSurface, kMemGfxDevice);
    g_MainSurface = main;
    g_ScreenSurface = screen;
    g_ScreenDrawn.store(false, std::memory_order_relaxed);
    SetReadback(targetTexture != 0 ? readback : nullptr);
    SetGLESDefaultFramebuffer(g_MainSurface->GetFramebuffer());
    g_MainSurface->Bind();
    return true;
}

bool InitializeGLESMainDisplay(int /*renderer*/)
{
    if (!AcquireMain())
        return false;
    InitRenderingGLES(GetGLESDispatchMajorVersion());
    if (g_MainSurface == nullptr)
    {
        int windowWidth = 0, windowHeight = 0;
        const bool window = g_MainContext->GetWindowSurfaceSize(windowWidth, windowHeight);
        // Without a framebuffer copy the window itself is the display.
        if (window && gGL.BlitFramebuffer == nullptr && !HasGLESExtension("GL_NV_framebuffer_blit"))
            g_MainSurface = GLESDisplaySurface::CreateOnWindow(windowWidth, windowHeight);
        else
            g_MainSurface = GLESDisplaySurface::Create(g_Width, g_Height);
    }
    if (g_MainSurface != nullptr)
        g_MainSurface->Bind();
    return true;
}

bool GLES20AcquireContext() { return AcquireMain(); }
void GLES20ReleaseContext() { ReleaseMain(); }
bool GLES30AcquireContext() { return AcquireMain(); }
void GLES30ReleaseContext() { ReleaseMain(); }

bool GLESIsValidState() { return true; }

bool GLESHandleInvalidState(bool* contextReset)
{
    if (contextReset != nullptr)
        *contextReset = false;
    return true;
}

void GLES30DeviceDestroyedHook(int) {}

void PresentMainDisplayFrame()
{
    if (g_MainSurface == nullptr)
        return;
    GLint bound = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    g_MainSurface->Resolve();
    if (g_ScreenSurface != nullptr && !g_ScreenDrawn.exchange(false, std::memory_order_acq_rel))
        CopyMainDisplayTo(g_ScreenSurface->GetFramebuffer(), g_ScreenSurface->GetWidth(), g_ScreenSurface->GetHeight());
    if (g_Readback != nullptr)
        ReadFrameInto(*g_Readback, *g_MainSurface);
    // Depth and stencil are not needed after the frame: the driver need not
    // keep them. The colour stays, for the window's copy and read-backs.
    if (gSupportsDiscardFramebuffer)
    {
        g_MainSurface->DiscardDepthAndStencil();
        if (g_ScreenSurface != nullptr)
            g_ScreenSurface->DiscardDepthAndStencil();
    }
    gGL.BindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    g_MainSurface->Present();
}

void MarkGLESMainScreenDrawn() { g_ScreenDrawn.store(true, std::memory_order_release); }

bool PresentMainDisplayToWindow()
{
    if (g_MainContext == nullptr || g_MainSurface == nullptr || !g_MainContext->HasWindowSurface())
        return false;
    int width = 0, height = 0;
    if (!g_MainContext->GetWindowSurfaceSize(width, height) || width < 1 || height < 1)
        return false;
    const GLuint display = g_MainSurface->GetFramebuffer();
    if (display == 0)
        return g_MainContext->SwapBuffers();
    if (!CopyMainDisplayTo(0, width, height))
        return false;
    // The real framebuffer 0 is shown; every other bind of 0 keeps meaning
    // the display surface.
    SetGLESDefaultFramebuffer(0);
    const bool shown = g_MainContext->SwapBuffers();
    gGL.BindFramebuffer(GL_FRAMEBUFFER, display);
    SetGLESDefaultFramebuffer(display);
    return shown;
}

bool GLESMainDisplayCopiesByDrawing()
{
    return g_MainSurface != nullptr && g_MainSurface->GetColorTexture() != 0 && FramebufferBlit() == nullptr;
}

int GetHostPhysicalMemoryMB()
{
    // Asked each time: the engine's own reading keeps the first size it gets.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<int>((static_cast<long long>(pages) * pageSize) / (1024 * 1024));
}

int GetDeviceGeneration() { return int(GetHostDeviceGeneration()); }
bool IsSystemVersionInRange(const char* low, const char* high) { return IsEmulatedVersionInRange(low, high); }
