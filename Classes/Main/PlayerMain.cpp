// player [-bundle <folder>] [-frames <n>] [-batchmode] [-automated]
// Runs the engine on <folder>/Data (default: the "bundle" folder beside this
// executable): start-up without graphics, the graphics stage, the first
// scene, then frames until a quit is requested (or n frames have run).
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "Classes/ScriptingStartup.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/TevloEntryPoints.h"
#include "Classes/TextureQualityHooks.h"
#include "Platform/Host/FilePreferenceStore.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/Thread.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Compute/ComputeShaderClasses.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "ScriptApi/PlayerBindings.h"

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

int main(int argc, char** argv)
{
    if (TevloInitRuntime(argc, argv) != 1)
        return -1;
    InstallScriptingStartup();
    InstallPhysics2DModule();
    InstallPhysicsModule();
    InstallAnimationModule();
    InstallAudioModule();
    InstallShaderAssetModule();
    // Scripts make and change materials through the script API.
    InstallMaterialModule();
    InstallTextureModule();
    InstallTextureQualityHooks();
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    if (steps.applyFailedShaderFallbacks == nullptr)
        steps.applyFailedShaderFallbacks = &ApplyFailedShaderFallbacks;
    // Without a camera module the player still clears every frame.
    if (steps.renderCameras == nullptr)
        steps.renderCameras = &ClearFrameWithoutCameras;
    RegisterComputeShaderClasses();
    InstallPlayerInternalCalls();
    // Preferences live in the user's configuration folder, apart from the
    // game's documents; the player syncs them on pause and quit, so they
    // survive a restart.
    static FilePreferenceStore preferences(GetPreferencesFilePath());
    SetPreferenceStore(&preferences);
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

    TevloInitApplicationNoGraphics(bundle.c_str());
    // The rendering API is chosen once the player settings are loaded; in
    // batch mode nothing renders and the null device stays.
    if (!IsBatchmode())
    {
        if (SelectRenderingAPI() == apiNone)
        {
            ConsolePrintf("   %s\n", "no rendering API could be created");
            return 1;
        }
        TevloInitMainDisplayRendering(nullptr, nullptr);
        InstallRenderingBackends();
    }
    TevloInitApplicationGraphics();
    TevloLoadApplication();
    TevloFrameDriver& driver = GetFrameDriver();
    driver.CreateDisplayLink(GetTargetFrameRate());
    GetPlayerEngineHooks().frameRateChanged = [](int rate) { GetFrameDriver().FrameRateChanged(rate); };
    // Headless with a frame count, frames run back to back; without one
    // they keep the display link's pace.
    const bool paced = !IsBatchmode() && frames < 0;

    // One frame with presentation suppressed, then the presented frames.
    TevloPlayerLoopUnchecked();
    long ran = 1;
    for (;;)
    {
        if (frames >= 0 && ran >= frames)
        {
            TevloCleanup();
            return 0;
        }
        // The last frame ends the run the way a script's quit request does:
        // the shell sees the flag after the frame and quits.
        if (frames >= 0 && ran + 1 == frames)
        {
            if (InputManager* input = GetInputManagerPtr())
                input->QuitApplication();
        }
        driver.Tick(paced);
        ++ran;
    }
}
