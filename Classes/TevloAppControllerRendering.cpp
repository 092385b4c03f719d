#include "Classes/TevloAppControllerRendering.h"
#include "Classes/TevloEntryPoints.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/Player/PlayerSettings.h"

namespace
{
bool DefaultLoadMetal() { return false; }

bool DefaultCreateGLESContext(int api)
{
    GLESContext* context = GLESContext::Create(api == apiOpenGLES3 ? 3 : 2);
    if (context == nullptr)
        return false;
    SetGLESMainContext(context);
    return true;
}

RenderingAPIBackends g_Backends = DefaultRenderingAPIBackends();
int g_SelectedAPI = apiNone;
bool g_Selected = false;
TevloFrameDriver g_FrameDriver;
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
    SetGLESMainContext(nullptr);
}

bool TevloIsRenderingAPISupported(int api)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const int target = settings != nullptr ? settings->targetIOSGraphics : -1;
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

int TevloSelectedRenderingAPI() { return g_SelectedAPI; }

void InstallRenderingBackends()
{
    RegisterGLESDeviceCreators();
    SetRenderingAPIQuery([]() -> int32_t { return TevloSelectedRenderingAPI(); });
}

void TevloInitMainDisplayRendering(int* width, int* height)
{
    // Headless, the screen is the size the player settings ask for.
    int w = 1024, h = 768;
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        w = settings->defaultScreenWidth > 0 ? settings->defaultScreenWidth : w;
        h = settings->defaultScreenHeight > 0 ? settings->defaultScreenHeight : h;
    }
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

int DisplayLinkIntervalAtCreation(int targetFrameRate)
{
    int rate = targetFrameRate;
    if (rate < 1)
        rate = 30;
    if (rate > 60)
        rate = 60;
    return static_cast<int>(60.0 / rate);
}

int DisplayLinkIntervalForRateChange(int targetFrameRate)
{
    if (targetFrameRate < 1)
        return 1;
    const int interval = static_cast<int>(60.0 / targetFrameRate);
    return interval < 1 ? 1 : interval;
}

void ClearFrameWithoutCameras()
{
    if (!IsGfxDevice())
        return;
    const float background[4] = {49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f};
    GetGfxDevice().Clear(kGfxClearAll, background, 1.0f, 0);
}

void RunPlayerFrame(bool noQuitCheck)
{
    if (noQuitCheck)
        TevloPlayerLoopUnchecked();
    else
        TevloPlayerLoop();
}

void RunFrame() { RunPlayerFrame(false); }
void RunFrameNoQuitCheck() { RunPlayerFrame(true); }

void TevloFrameDriver::CreateDisplayLink(int targetFrameRate) { m_Interval = DisplayLinkIntervalAtCreation(targetFrameRate); }

void TevloFrameDriver::FrameRateChanged(int targetFrameRate) { m_Interval = DisplayLinkIntervalForRateChange(targetFrameRate); }

void TevloFrameDriver::Tick(bool paced)
{
    if (paced)
        Thread::Sleep(m_Interval / 60.0);
    if (!TevloIsPaused())
        RunFrame();
}

TevloFrameDriver& GetFrameDriver() { return g_FrameDriver; }
