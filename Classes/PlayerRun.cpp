// The player's run: the engine's modules, the driver beneath the shell and
// the application delegate above the engine (see PlayerRun.h).
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "Classes/DeferredScriptCallbacks.h"
#include "Classes/DisplayManager.h"
#include "Classes/HostServices.h"
#include "Classes/OnScreenKeyboard.h"
#include "Classes/PlayerRun.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Classes/PlayerShellEngine.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ScriptingStartup.h"
#include "Classes/TevloAppController.h"
#include "Classes/TouchInput.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/TevloEntryPoints.h"
#include "Classes/TextureQualityHooks.h"
#include "Platform/Host/FilePreferenceStore.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Platform/Host/SdlHostDriver.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Compute/ComputeShaderClasses.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Substance/SubstanceModule.h"
#include "ScriptApi/PlayerBindings.h"
#include "ScriptApi/SendMouseEvents.h"

namespace
{
std::string DefaultBundleFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return "bundle";
    path[length] = '\0';
    return JoinPath(GetPathDirectory(path), "bundle");
}

// The engine keys its files by absolute path names, so a folder given
// relative to the working directory is made absolute first.
std::string AbsoluteFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] == '/')
        return folder;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) == nullptr)
        return folder;
    return JoinPath(cwd, folder);
}

// -1 when the option is absent; a value that is not a count fails.
bool ReadFrameCount(long& frames)
{
    frames = -1;
    if (!HasCommandLineArgument("frames"))
        return true;
    const std::string text = GetFirstValueForArgument("frames");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || *end != '\0' || value < 0)
        return false;
    frames = value;
    return true;
}
}

int RunPlayer(int argc, char** argv, ShellFrameObserver* observer)
{
    if (TevloInitRuntime(argc, argv) != 1)
        return -1;
    InstallScriptingStartup();
    InstallScreenManagerIPhone();
    InstallDeferredScriptCallbacks();
    // Scripts hear the pointer as mouse messages once a camera module
    // answers for the rays under it.
    InstallSendMouseEventsStep();
    SetInputAccelerationSource([]() { return GetTouchInput().GetAcceleration(); });
    InstallPhysics2DModule();
    InstallPhysicsModule();
    InstallAnimationModule();
    InstallAudioModule();
    InstallShaderAssetModule();
    // Scripts make and change materials through the script API.
    InstallMaterialModule();
    InstallTextureModule();
    InstallSubstanceModule();
    InstallTextModule();
    // Scripts draw in OnGUI; the GUI takes the input events first.
    InstallIMGUIModule();
    InstallTextureQualityHooks();
    InstallRendererModule();
    // The frame is cleared and drawn through the scene's cameras; the
    // pointer's mouse events go through their rays.
    InstallCameraModule();
    InstallParticleModule();
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    if (steps.applyFailedShaderFallbacks == nullptr)
        steps.applyFailedShaderFallbacks = &ApplyFailedShaderFallbacks;
    RegisterComputeShaderClasses();
    InstallPlayerInternalCalls();
    InstallPlatformServicesInternalCalls();
    InstallDisplayInternalCalls();
    // Preferences live in the user's configuration folder, apart from the
    // game's documents; the player syncs them on pause and quit, so they
    // survive a restart.
    static FilePreferenceStore preferences(GetPreferencesFilePath());
    SetPreferenceStore(&preferences);
    InstallHostServices();
    // The runtime takes the command line that TevloInitRuntime stored.
    InitializeScriptingRuntime();
    std::signal(SIGPIPE, SIG_IGN);

    long frames = -1;
    if (!ReadFrameCount(frames))
    {
        ConsolePrintf("   %s\n", "-frames needs a count of frames");
        return 1;
    }
    const std::string bundle = AbsoluteFolder(HasCommandLineArgument("bundle") ? GetFirstValueForArgument("bundle") : DefaultBundleFolder());
    if (bundle.empty())
    {
        ConsolePrintf("   %s\n", "-bundle needs a folder");
        return 1;
    }

    // A window only when asked for and a display is there to show it.
    HeadlessHostDriver headless(1024, 768);
    SdlHostDriver window;
    HostDriver* driver = &headless;
    const bool wantsWindow = HasCommandLineArgument("window") && !IsBatchmode();
    if (wantsWindow && (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) && window.Initialize("Tevlo"))
        driver = &window;
    else if (wantsWindow)
        ConsolePrintf("   %s\n", "no display for a window: running headless");
    DriverClock virtualClock(headless);
    if (driver == &headless)
        SetHostClock(&virtualClock);
    SetRenderingHostDriver(driver);
    // The idle timer a script turns off keeps the desktop's screen awake.
    SetIdleTimerListener([](bool enabled) {
        if (HostDriver* host = GetRenderingHostDriver())
            host->SetScreenSaverEnabled(enabled);
    });

    PlayerShellEngine engine(bundle);
    engine.SetFrameObserver(observer);
    TevloAppController controller(*driver, engine);
    GetPlayerEngineHooks().frameRateChanged = [](int rate) {
        if (TevloAppController* app = TevloAppController::GetInstance())
            app->FrameRateChanged(rate);
    };
    InstallShellPresentHook();
    const int status = controller.Run(frames);
    GetPlayerEngineHooks().frameRateChanged = nullptr;
    SetGfxPresentHook(nullptr);
    SetIdleTimerListener(nullptr);
    SetRenderingHostDriver(nullptr);
    SetHostClock(nullptr);
    ShutdownHostServices();
    return status;
}
