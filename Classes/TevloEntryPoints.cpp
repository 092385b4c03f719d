#include "Classes/TevloEntryPoints.h"
#include "Classes/HardwareStatsReport.h"
#include "Classes/HostServices.h"
#include "Classes/LaunchScreen.h"
#include "Classes/MoviePlayer.h"
#include "Classes/ScriptMessageQueue.h"
#include "Classes/Sensors.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/TouchInput.h"
#include <cstdlib>
#include <string>
#include "Platform/Host/Preferences.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Player/InputFromHost.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/PlayerStartup.h"

namespace
{
[[noreturn]] void FailStartup(const char* reason)
{
    ConsolePrintf("   %s\n", reason);
    std::exit(1);
}
}

int TevloInitRuntime(int argc, char** argv)
{
    InitializePlayerRuntime();
    SetupCommandLine(argc, argv);
    // Plugins may send before the first frame; their messages wait for it.
    InstallScriptMessageDispatch();
    return 1;
}

void TevloInitApplicationNoGraphics(const char* bundlePath)
{
    const std::string dataPath = JoinPath(bundlePath, "Data");
    SetSplashBundleFolder(bundlePath);
    SetMovieBundleFolder(bundlePath);
    const std::string managedPath = JoinPath(dataPath, "Managed");
    if (!SetScriptingRuntimePaths(managedPath.c_str(), managedPath.c_str()))
        FailStartup("KESTRUN intialization failed");
    if (!PlayerInitEngineNoGraphics(dataPath, bundlePath))
        FailStartup("engine intialization failed");
    ScreenManager* screen = GetScreenManagerPtr();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen != nullptr && settings != nullptr)
    {
        screen->ApplyAllowedOrientations(settings->allowedAutorotateToPortrait, settings->allowedAutorotateToPortraitUpsideDown,
            settings->allowedAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeLeft);
        if (settings->defaultScreenOrientation == 4)
            screen->RequestOrientation(kAutoRotation);
        else
            screen->RequestDefaultOrientation(settings->defaultScreenOrientation);
    }
}

void TevloInitApplicationGraphics()
{
    RegisterThreadedGfxClient();
    if (!InitializeGfxDevice())
        FailStartup("gfx device intialization failed");
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    SendHardwareStatsReport();
    GetTouchInput().Initialize();
    SetHostInput(&GetTouchInput());
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    CoreMotionStart(settings != nullptr ? settings->accelerometerFrequency : 60);
}

void TevloInputProcess()
{
    if (GetPlayerPause() != kPlayerRunning)
        return;
    RunHostServicesFrame();
    GetTouchInput().UpdateTouchInputFrame();
    UpdateInputFromHost();
}

void TevloLoadApplication() { PlayerStartFirstScene(); }

void TevloLoadApplication(double interval, void (*step)(void* user), void* user)
{
    FirstSceneLoadWait wait;
    wait.interval = interval;
    wait.step = step;
    wait.user = user;
    PlayerStartFirstScene(wait);
}

void TevloPlayerLoopUnchecked()
{
    PlayerLoop(false, true, nullptr);
}

bool TevloPlayerLoop()
{
    if (GetPlayerPause() != kPlayerRunning)
        return false;
    PlayerLoop(false, true, nullptr);
    // The shell ends the run from its own loop, never from inside a frame.
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->ShouldQuit();
}

void TevloPause(bool pause)
{
    SetPlayerPause(pause ? kPlayerPausedInBackground : kPlayerRunning);
    if (PlayerEngineHooks& hooks = GetPlayerEngineHooks(); hooks.syncPreferences != nullptr)
        hooks.syncPreferences();
    else
        GetPreferenceStore().Sync();
}

bool TevloIsPaused() { return GetPlayerPause() == kPlayerPausedInBackground; }
void TevloSetPlayerFocus(bool focused) { PlayerSetFocus(focused); }

void TevloCleanup()
{
    CoreMotionStop();
    SetHostInput(nullptr);
    GetTouchInput().ClearPlatformInputState();
    PlayerCleanup(true, true);
    ReleaseHardwareStatsReport();
    DestroyGfxDevice();
    ResetRenderingAPISelection();
    ShutdownPlayerRuntime();
}

int TevloDisplayLinkFrameRate()
{
    const int rate = GetTargetFrameRate();
    if (rate < 1)
        return 30;
    return rate > 60 ? 60 : rate;
}
