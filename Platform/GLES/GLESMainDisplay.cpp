#include "Platform/GLES/GLESMainDisplay.h"
#include <EGL/egl.h>
#include <unistd.h>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
GLESContext* g_MainContext = nullptr;
GLESDisplaySurface* g_MainSurface = nullptr;
int g_Width = 640;
int g_Height = 480;

bool AcquireMain()
{
    return g_MainContext != nullptr && (g_MainContext->IsCurrent() || g_MainContext->MakeCurrent());
}

void ReleaseMain()
{
    if (g_MainContext != nullptr)
        g_MainContext->ReleaseCurrent();
}
} // namespace

void SetGLESMainContext(GLESContext* context)
{
    if (context == g_MainContext)
        return;
    if (g_MainSurface != nullptr)
    {
        if (g_MainContext != nullptr)
            g_MainContext->MakeCurrent();
        TEVLO_DELETE(g_MainSurface, kMemGfxDevice);
        g_MainSurface = nullptr;
    }
    if (g_MainContext != nullptr)
        TEVLO_DELETE(g_MainContext, kMemGfxDevice);
    g_MainContext = context;
}

GLESContext* GetGLESMainContext() { return g_MainContext; }

void SetGLESMainDisplaySize(int width, int height)
{
    g_Width = width > 0 ? width : 1;
    g_Height = height > 0 ? height : 1;
}

GLESDisplaySurface* GetGLESMainDisplaySurface() { return g_MainSurface; }

bool InitializeGLESMainDisplay()
{
    if (!AcquireMain())
        return false;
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

void ShutdownGLESDevice(int) {}

void PresentMainDisplayFrame()
{
    if (g_MainSurface != nullptr)
        g_MainSurface->Present();
}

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
    // ES 3.0 copies between framebuffers in its core; ES 2.0 contexts of
    // the driver offer the same copy as an extension.
    using BlitFunction = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
    static BlitFunction extensionBlit = nullptr;
    static bool extensionLooked = false;
    BlitFunction blit = gGL.BlitFramebuffer;
    if (blit == nullptr)
    {
        if (!extensionLooked && HasGLESExtension("GL_NV_framebuffer_blit"))
            extensionBlit = reinterpret_cast<BlitFunction>(eglGetProcAddress("glBlitFramebufferNV"));
        extensionLooked = true;
        blit = extensionBlit;
    }
    if (blit == nullptr)
        return false;
    // The real framebuffer 0 for the copy only; every other bind of 0 keeps
    // meaning the display surface.
    SetGLESDefaultFramebuffer(0);
    gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, display);
    gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool sameSize = width == g_MainSurface->GetWidth() && height == g_MainSurface->GetHeight();
    // The copy is clipped by the scissor the engine may have left on.
    GLboolean scissor = GL_FALSE;
    if (gGL.IsEnabled != nullptr)
        scissor = gGL.IsEnabled(GL_SCISSOR_TEST);
    if (scissor)
        gGL.Disable(GL_SCISSOR_TEST);
    blit(0, 0, g_MainSurface->GetWidth(), g_MainSurface->GetHeight(), 0, 0, width, height, GL_COLOR_BUFFER_BIT,
        sameSize ? GL_NEAREST : GL_LINEAR);
    if (scissor)
        gGL.Enable(GL_SCISSOR_TEST);
    const bool shown = g_MainContext->SwapBuffers();
    gGL.BindFramebuffer(GL_FRAMEBUFFER, display);
    SetGLESDefaultFramebuffer(display);
    return shown;
}

int GetHostPhysicalMemoryMB()
{
    static const int cached = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0)
            return 0;
        return static_cast<int>((static_cast<long long>(pages) * pageSize) / (1024 * 1024));
    }();
    return cached;
}

int GetDeviceGeneration() { return 0; }
bool IsSystemVersionInRange(const char*, const char*) { return false; }
