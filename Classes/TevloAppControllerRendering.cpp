/*
 * Picks the rendering API, keeps that choice in file-level state, and ties it to the engine's
 * device setup, frame drawing and present. SelectRenderingAPI tries its candidates through
 * replaceable function pointers; the default GLES one creates a context and records it as the main
 * context, which TevloInitMainDisplayRendering later makes current. RunPlayerFrame drives one
 * frame, and the two present hooks ask the app controller whether that frame may go out. Selection
 * has to run before RenderingAPI is asked, and ResetRenderingAPISelection before selecting again.
 */
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/DisplayManager.h"
#include "Classes/TevloAppController.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/TevloEntryPoints.h"
#include "Platform/Host/HostDriver.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/Player/PlayerSettings.h"

namespace
{
bool DefaultLoadMetal() { return false; }

HostDriver* g_Driver = nullptr;

int g_RequestedWidth = 0;
int g_RequestedHeight = 0;

void SettingsScreenSize(int& w, int& h)
{
    w = 1024;
    h = 768;
    // A requested size counts only as a pair, while the settings below replace each dimension on
    // its own: a default width of 0 and height of 600 give 1024 by 600.
    if (g_RequestedWidth > 0 && g_RequestedHeight > 0)
    {
        w = g_RequestedWidth;
        h = g_RequestedHeight;
        return;
    }
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        w = settings->defaultScreenWidth > 0 ? settings->defaultScreenWidth : w;
        h = settings->defaultScreenHeight > 0 ? settings->defaultScreenHeight : h;
    }
}

bool DefaultCreateGLESContext(int api)
{
    const int major = api == apiOpenGLES3 ? 3 : 2;
    int w = 0, h = 0;
    SettingsScreenSize(w, h);
    GLESContext* context = nullptr;
    HostDriver::GLContextHandles handles;
    // Without a driver the context is created with no window. A driver that succeeds but hands
    // back no surface leads to the same kind of context; one that fails leaves context null, and
    // the API counts as not created.
    if (g_Driver == nullptr)
        context = GLESContext::Create(major);
    else if (g_Driver->CreateGLContext(major, w, h, handles))
        context = handles.surface != nullptr ? GLESContext::AdoptWindowContext(handles.display, handles.context, handles.surface, major)
                                             : GLESContext::Create(major);
    if (context == nullptr)
        return false;
    SetGLESMainContext(context);
    return true;
}

// The main thread's part of the present: a lower-resolution frame is drawn
// up to the screen while it still is the frame being presented.
void ShellBeforePresentHook(GfxDevice& device)
{
    const TevloAppController* controller = TevloAppController::GetInstance();
    if (controller != nullptr && !controller->ShouldPresent())
        return;
    PreparePresentGLES(device);
}

RenderingAPIBackends g_Backends = DefaultRenderingAPIBackends();
int g_SelectedAPI = apiNone;
// Kept apart from g_SelectedAPI because a selection that found no usable API also leaves apiNone
// there.
bool g_Selected = false;

void ShellPresentHook(GfxDevice&)
{
    const TevloAppController* controller = TevloAppController::GetInstance();
    if (controller != nullptr && !controller->ShouldPresent())
        return;
    // The frame is finished in the engine's target: plugins see it before
    // it goes to the screen.
    CallRenderDelegate(RenderHook::kFrameResolved);
    PresentMainDisplayToWindow();
    TevloPresentOtherDisplays();
}
} // namespace

RenderingAPIBackends DefaultRenderingAPIBackends()
{
    RenderingAPIBackends backends;
    backends.loadMetal = &DefaultLoadMetal;
    backends.createGLESContext = &DefaultCreateGLESContext;
    return backends;
}

void SetRenderingAPIBackends(const RenderingAPIBackends& backends) { g_Backends = backends; }

void ResetRenderingAPISelection()
{
    g_SelectedAPI = apiNone;
    g_Selected = false;
    ResetMainDisplaySurfaceRecord();
    SetGLESMainContext(nullptr);
}

bool TevloIsRenderingAPISupported(int api)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const int target = settings != nullptr ? settings->targetIOSGraphics : -1;
    // The API numbers are ordered, so a target of 3 admits ES 2.0 and ES 3.0 but not Metal, which
    // is 4.
    return target == -1 || target >= api;
}

bool LoadMetal() { return g_Backends.loadMetal != nullptr && g_Backends.loadMetal(); }

bool CreateGLESContextForAPI(int api)
{
    return g_Backends.createGLESContext != nullptr && g_Backends.createGLESContext(api);
}

int SelectRenderingAPI()
{
    if (g_Selected)
        AssertString("[TevloAppController selectRenderingApi] called twice");
    g_Selected = true;
    g_SelectedAPI = apiNone;
    // The tests run left to right, so no context is created for an API that is disabled or
    // unsupported. ES 2.0 has no enable flag and is the last resort.
    if (g_Backends.metalEnabled && TevloIsRenderingAPISupported(apiMetal) && LoadMetal())
        g_SelectedAPI = apiMetal;
    else if (g_Backends.gles3Enabled && TevloIsRenderingAPISupported(apiOpenGLES3) && CreateGLESContextForAPI(apiOpenGLES3))
        g_SelectedAPI = apiOpenGLES3;
    else if (TevloIsRenderingAPISupported(apiOpenGLES2) && CreateGLESContextForAPI(apiOpenGLES2))
        g_SelectedAPI = apiOpenGLES2;
    return g_SelectedAPI;
}

int RenderingAPI()
{
    if (!g_Selected)
    {
        AssertString("[TevloAppController renderingAPI] called before [TevloAppController selectRenderingApi]");
        return apiNone;
    }
    return g_SelectedAPI;
}

// Unlike RenderingAPI this raises no assertion, so it may be asked before selection and then gives
// apiNone.
int TevloSelectedRenderingAPI() { return g_SelectedAPI; }

void InstallRenderingBackends()
{
    RegisterGLESDeviceCreators();
    // The query reads the selection each time it is called, so it can be installed before an API
    // is selected.
    SetRenderingAPIQuery([]() -> int32_t { return TevloSelectedRenderingAPI(); });
}

void SetRequestedScreenSize(int width, int height)
{
    // Both dimensions are stored or neither: 800 by 0 is kept as 0 by 0, which brings back the
    // project's size.
    g_RequestedWidth = width > 0 && height > 0 ? width : 0;
    g_RequestedHeight = width > 0 && height > 0 ? height : 0;
}

void SetRenderingHostDriver(HostDriver* driver) { g_Driver = driver; }
HostDriver* GetRenderingHostDriver() { return g_Driver; }

void TevloInitMainDisplayRendering(int* width, int* height)
{
    // The screen is the size of the view's surface as the shell reported it;
    // before any report, the size the player settings ask for.
    int w = 0, h = 0;
    GetScreenRenderingSize(w, h);
    if (w < 1 || h < 1)
        SettingsScreenSize(w, h);
    SetGLESMainDisplaySize(w, h);
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    if (g_SelectedAPI != apiMetal)
    {
        if (GLESContext* context = GetGLESMainContext())
            context->MakeCurrent();
    }
}

bool RunPlayerFrame(bool noQuitCheck)
{
    // The main display's surfaces follow the screen and the requested
    // rendering resolution before the frame draws.
    StartFrameRenderingGLES();
    if (noQuitCheck)
    {
        TevloPlayerLoopUnchecked();
        return true;
    }
    // TevloPlayerLoop answers true for quit, hence the negation. A paused player answers false
    // there, so this returns true and the run goes on.
    return !TevloPlayerLoop();
}

void InstallShellPresentHook()
{
    SetGfxBeforePresentHook(&ShellBeforePresentHook);
    SetGfxPresentHook(&ShellPresentHook);
}
