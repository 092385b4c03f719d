// The player's run: the engine's modules, the driver beneath the shell and
// the application delegate above the engine (see PlayerRun.h).
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "Classes/WebViewController.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/TevloEntryPoints.h"
#include "Libraries/Vaultkeep/Vx2Settings.h"
#include "Runtime/Audio/AudioPlayLog.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Classes/TextureQualityHooks.h"
#include "Platform/Host/FilePreferenceStore.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Platform/Host/SdlHostDriver.h"
#include "Runtime/Modules/EngineModuleList.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Compute/ComputeShaderClasses.h"
#include "ScriptApi/Player/PlayerBindings.h"
#include "ScriptApi/Player/SendMouseEvents.h"

namespace
{
// Found beside the executable, so it does not depend on the working directory: a player at
// /opt/game/player looks in /opt/game/bundle. If the link cannot be read, the result is the
// relative name "bundle", which ReadPlayerOptions makes absolute.
std::string DefaultBundleFolder()
{
    char path[PATH_MAX];
    // One byte is held back because readlink writes no terminator; the code adds it below.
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
    // An empty name stays empty and is not turned into the working directory, so ReadPlayerOptions
    // can still notice a -bundle without a value.
    if (folder.empty() || folder[0] == '/')
        return folder;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) == nullptr)
        return folder;
    return JoinPath(cwd, folder);
}

// A whole decimal number in [low, high]; nothing else in the text.
bool ReadWholeNumber(const std::string& text, long long low, long long high, long long& value)
{
    // strtoll by itself would skip leading blanks and take a plus sign; testing the first
    // character refuses both, and empty text too.
    if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
        return false;
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(text.c_str(), &end, 10);
    // errno catches numbers too large for a long long, and the end test catches leftovers: "12x"
    // stops at the x, and a lone "-" converts nothing. On failure value is left as it was.
    if (errno != 0 || end == nullptr || *end != '\0' || read < low || read > high)
        return false;
    value = read;
    return true;
}

// An option's value; false when the option is there without one.
bool OptionValue(const char* name, std::string& value)
{
    value = GetFirstValueForArgument(name);
    return !value.empty();
}

void LogAudioLine(const char* line) { LogString(line); }

// The developer network options, once the first scene has run a frame.
void ApplyNetworkOptions(const PlayerOptions& options)
{
    // A negative port means that the option was not given; 0 cannot mean that, as it is a valid
    // request to the server for a port of the system's choice.
    if (options.netServerPort < 0 && options.netConnectPort < 0)
        return;
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
    {
        ErrorString("The network options need the network manager, which this player's data lacks");
        return;
    }
    if (options.netServerPort >= 0)
    {
        const std::string bind = NetworkPolicy::GetBindAddress();
        if (!network->StartServer(32, uint16_t(options.netServerPort)))
        {
            ErrorString(FormatString("Network server could not start on %s:%d", bind.c_str(), options.netServerPort));
            return;
        }
        // The port is asked back from the manager, because with -net-server 0 the number in the
        // options is not the one in use.
        ConsolePrintf("Network server listening on %s:%d\n", bind.c_str(), int(network->GetOwnPort()));
    }
    else
        network->Connect(options.netConnectAddress, options.netConnectPort, std::string());
}
} // namespace

// Stops at the first bad option with its message in error, and options may be partly filled by
// then. In each "return error = ..., false" the comma operator stores the message and then yields
// false. Numbers have a separate local, so a rejected value does not reach options.
bool ReadPlayerOptions(PlayerOptions& options, std::string& error)
{
    std::string text;
    long long number = 0;
    if (HasCommandLineArgument("frames"))
    {
        // The order of the tests matters: OptionValue fills text, which ReadWholeNumber then
        // parses.
        if (!OptionValue("frames", text) || !ReadWholeNumber(text, 0, LONG_MAX, number))
            return error = "-frames needs a count of frames", false;
        options.frames = long(number);
    }
    options.bundle = AbsoluteFolder(HasCommandLineArgument("bundle") ? GetFirstValueForArgument("bundle") : DefaultBundleFolder());
    if (options.bundle.empty())
        return error = "-bundle needs a folder", false;
    if (HasCommandLineArgument("screen"))
    {
        // Split at the first x: "1136x640" gives 1136 and 640, while "1136x640x2" leaves "640x2"
        // for the height and is refused. A missing value is treated like a missing x.
        const size_t cross = OptionValue("screen", text) ? text.find('x') : std::string::npos;
        long long width = 0, height = 0;
        if (cross == std::string::npos || !ReadWholeNumber(text.substr(0, cross), 1, 8192, width) ||
            !ReadWholeNumber(text.substr(cross + 1), 1, 8192, height))
            return error = "-screen needs <width>x<height>, each side 1 to 8192 pixels (for example 1136x640)", false;
        options.screenWidth = int(width);
        options.screenHeight = int(height);
        options.screenSizeGiven = true;
    }
    if (HasCommandLineArgument("fixed-delta"))
    {
        // The prefix test must come before substr(2), which throws on text shorter than two
        // characters. "1/60" leaves "60", stored as 60 steps a second.
        if (!OptionValue("fixed-delta", text) || text.compare(0, 2, "1/") != 0 || !ReadWholeNumber(text.substr(2), 1, 1000, number))
            return error = "-fixed-delta needs 1/<steps a second>, steps 1 to 1000 (for example 1/60)", false;
        options.fixedStepsPerSecond = int(number);
    }
    if (HasCommandLineArgument("seed"))
    {
        if (!OptionValue("seed", text) || !ReadWholeNumber(text, 0, UINT32_MAX, number))
            return error = "-seed needs a whole number from 0 to 4294967295", false;
        // A separate flag is needed because 0 is a valid seed.
        options.hasSeed = true;
        options.seed = uint32_t(number);
    }
    if (HasCommandLineArgument("data-home"))
    {
        if (!OptionValue("data-home", text))
            return error = "-data-home needs a folder", false;
        options.dataHome = AbsoluteFolder(text);
        // Created during parsing, so a folder that cannot be made stops the start before anything
        // has been installed.
        if (!DirectoryExists(options.dataHome) && !CreateDirectoryRecursive(options.dataHome))
            return error = "-data-home: the folder " + options.dataHome + " cannot be created", false;
    }
    if (HasCommandLineArgument("net-server"))
    {
        if (!OptionValue("net-server", text) || !ReadWholeNumber(text, 0, 65535, number))
            return error = "-net-server needs a port from 0 to 65535 (0 picks one)", false;
        options.netServerPort = int(number);
    }
    if (HasCommandLineArgument("net-connect"))
    {
        // Split at the last colon, so the port is what follows it even when the address has colons
        // of its own. A colon in first place means that the address is missing, which is refused.
        const size_t colon = OptionValue("net-connect", text) ? text.rfind(':') : std::string::npos;
        if (colon == std::string::npos || colon == 0 || !ReadWholeNumber(text.substr(colon + 1), 1, 65535, number))
            return error = "-net-connect needs <address>:<port>, the port 1 to 65535 (for example 127.0.0.1:25000)", false;
        options.netConnectAddress = text.substr(0, colon);
        options.netConnectPort = int(number);
    }
    if (options.netServerPort >= 0 && options.netConnectPort >= 0)
        return error = "-net-server and -net-connect exclude each other", false;
    if (HasCommandLineArgument("network-allow"))
    {
        if (!OptionValue("network-allow", text) || !NetworkPolicy::ParseHostList(text, options.networkAllow))
            return error = "-network-allow needs hosts separated by commas (for example 127.0.0.2,game.example)", false;
        options.hasNetworkAllow = true;
    }
    if (HasCommandLineArgument("network-bind"))
    {
        if (!OptionValue("network-bind", text) || !NetworkPolicy::IsValidBindAddress(text))
            return error = "-network-bind needs an IPv4 address (for example 127.0.0.2)", false;
        options.networkBind = text;
    }
    if (HasCommandLineArgument("web-page") && !OptionValue("web-page", text))
        return error = "-web-page needs an address (for example http://127.0.0.1:8080/index.html)", false;
    if (HasCommandLineArgument("web-page"))
        options.webPage = text;
    options.noSound = HasCommandLineArgument("nosound");
    return true;
}

NetworkPolicy::Settings ReadNetworkSettings(const PlayerOptions& options, std::string& warning)
{
    NetworkPolicy::Settings settings;
    const std::string path = JoinPath(JoinPath(options.bundle, "Data"), kNetworkSettingsFileName);
    std::string text, error;
    // A missing file is no error and leaves the default settings. When the file exists, an empty
    // error tells a failed read from a failed parse, and the warning is worded accordingly.
    if (FileExists(path) && (!ReadWholeFile(text, path) || !NetworkPolicy::ParseSettings(text, settings, error)))
    {
        warning = path + (error.empty() ? std::string(": cannot be read") : ", " + error) + "; the game reaches this machine only";
        // Starts over from the defaults, so that nothing ParseSettings may have filled in before
        // failing is kept.
        settings = NetworkPolicy::Settings();
    }
    // The command line overrides the file one setting at a time: -network-allow replaces the host
    // list and leaves the file's bind address alone. This comes after the fallback, so the options
    // also work beside a damaged file.
    if (options.hasNetworkAllow)
    {
        settings.hasAllowedHosts = true;
        settings.allowedHosts = options.networkAllow;
    }
    if (!options.networkBind.empty())
    {
        settings.hasBindAddress = true;
        settings.bindAddress = options.networkBind;
    }
    return settings;
}

// A failed start leaves m_Started false and the exit status set: -1 when the runtime does not
// initialize, 1 for a bad option. PumpFrame and Finish then do nothing, and the destructor undoes
// just the steps that were reached.
PlayerSession::PlayerSession(int argc, char** argv, ShellFrameObserver* observer)
{
    if (TevloInitRuntime(argc, argv) != 1)
    {
        m_Status = -1;
        return;
    }
    std::string error;
    if (!ReadPlayerOptions(m_Options, error))
    {
        ConsolePrintf("   %s\n", error.c_str());
        m_Status = 1;
        return;
    }
    {
        std::string warning;
        const NetworkPolicy::Settings network = ReadNetworkSettings(m_Options, warning);
        if (!warning.empty())
            ConsolePrintf("   %s\n", warning.c_str());
        // Read before Apply overwrites them, so the destructor can put them back. The flag tells
        // it that there is something to restore, as a session that stops earlier has saved
        // nothing.
        m_SavedAllowedHosts = NetworkPolicy::GetAllowedHosts();
        m_SavedBindAddress = NetworkPolicy::GetBindAddress();
        m_NetworkSettingApplied = true;
        NetworkPolicy::Apply(network);
    }
    InstallScriptingStartup();
    InstallScreenManagerIPhone();
    InstallDeferredScriptCallbacks();
    // Scripts hear the pointer as mouse messages once a camera module
    // answers for the rays under it.
    InstallSendMouseEventsStep();
    SetInputAccelerationSource([]() { return GetTouchInput().GetAcceleration(); });
    SetAudioOutputForcedSilent(m_Options.noSound);
    SetAudioPlayListener(m_Options.noSound ? &LogAudioLine : nullptr);
    InstallTextureQualityHooks();
    InstallEngineModules();
    RegisterNetworkClasses();
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    // Set only when the slot is empty, so a step that something else has already installed stays
    // in place.
    if (steps.applyFailedShaderFallbacks == nullptr)
        steps.applyFailedShaderFallbacks = &ApplyFailedShaderFallbacks;
    RegisterComputeShaderClasses();
    InstallPlayerInternalCalls();
    InstallPlatformServicesInternalCalls();
    InstallDisplayInternalCalls();
    // Preferences live in the user's configuration folder, apart from the
    // game's documents; the player syncs them on pause and quit, so they
    // survive a restart. A data home keeps both, and the caches, in one
    // folder a run owns.
    m_SavedDataPath = Vx2GlobalSettings::persistentDataPath;
    if (!m_Options.dataHome.empty())
    {
        // With -data-home /data/run the documents go to /data/run/documents, the caches to
        // /data/run/caches and the preferences to /data/run/preferences.
        m_Documents = JoinPath(m_Options.dataHome, "documents");
        OverrideUserFolders(m_Documents, JoinPath(m_Options.dataHome, "caches"));
        // Read back after the override, so the settings follow the new documents folder and not
        // the user's usual one.
        Vx2GlobalSettings::persistentDataPath = GetPersistentDataPath();
        m_PreferencesPath = JoinPath(m_Options.dataHome, "preferences");
    }
    else
    {
        m_Documents = GetPersistentDataPath();
        m_PreferencesPath = GetPreferencesFilePath();
    }
    m_Preferences.emplace(m_PreferencesPath);
    // The global store now points into m_Preferences, so the destructor must put the previous one
    // back before that member is destroyed.
    m_PreviousStore = SetPreferenceStore(&*m_Preferences);
    InstallHostServices(m_Options.bundle);
    // The runtime takes the command line that TevloInitRuntime stored.
    InitializeScriptingRuntime();
    // Writing to a socket whose other end has closed would otherwise end the process with SIGPIPE;
    // ignored, the write fails with an error that the caller can handle.
    std::signal(SIGPIPE, SIG_IGN);
    // Before the first scene's scripts draw their first number.
    if (m_Options.hasSeed)
        SeedScriptRandomGenerator(m_Options.seed);

    // A window only when asked for and a display is there to show it.
    m_Headless.emplace(m_Options.screenWidth, m_Options.screenHeight);
    // The headless driver is built even when a window is wanted: it is the fallback if no window
    // opens, and the clock below is built on it.
    m_Driver = &*m_Headless;
    const bool wantsWindow = HasCommandLineArgument("window") && !IsBatchmode();
    // The X11 and Wayland variables are tested first, so a window is not attempted without a
    // display. If both are missing or Initialize fails, the run goes on headless with a message.
    if (wantsWindow && (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) && m_Window.Initialize("Tevlo"))
        m_Driver = &m_Window;
    else if (wantsWindow)
        ConsolePrintf("   %s\n", "no display for a window: running headless");
    m_Clock.emplace(*m_Headless);
    const bool headless = m_Driver == &*m_Headless;
    if (m_Options.fixedStepsPerSecond > 0 && !headless)
        ConsolePrintf("   %s\n", "-fixed-delta applies to headless runs only: the window keeps the display's time");
    if (headless)
    {
        // The frames, the host clock and the silent audio take the same step, so sound and picture
        // advance together: -fixed-delta 1/60 gives 60 steps and an audio step of 1/60 second.
        // Without the option the audio step is 0.
        m_Clock->SetStepsPerSecond(m_Options.fixedStepsPerSecond);
        SetHostClock(&*m_Clock);
        SetAudioSilentFrameStep(m_Options.fixedStepsPerSecond > 0 ? 1.0 / m_Options.fixedStepsPerSecond : 0.0);
    }
    SetRenderingHostDriver(m_Driver);
    // A size asked for on the command line is the headless screen's, or the
    // window's (which still keeps to the display it opens on).
    if (m_Options.screenSizeGiven)
        SetRequestedScreenSize(m_Options.screenWidth, m_Options.screenHeight);
    // The idle timer a script turns off keeps the desktop's screen awake.
    SetIdleTimerListener([](bool enabled) {
        // The driver is looked up when the listener runs, not when it is installed, so no driver
        // is kept here after Finish has withdrawn it.
        if (HostDriver* host = GetRenderingHostDriver())
            host->SetScreenSaverEnabled(enabled);
    });

    m_Engine.emplace(m_Options.bundle);
    m_Engine->SetFrameObserver(observer);
    m_Observer = observer;
    // The session's own address is the context, so the session must stay where it is until Finish
    // removes the listener.
    SetWebViewDrawnListener(
        [](void* context, const WebViewController& view) {
            auto* session = static_cast<PlayerSession*>(context);
            // PumpFrame watches this counter: while the web view has the engine paused, a drawn
            // page is the only progress it can see.
            ++session->m_WebViewDraws;
            if (session->m_Observer != nullptr)
                session->m_Observer->AfterWebViewDrawn(view);
        },
        this);
    m_Controller.emplace(*m_Driver, *m_Engine);
    if (headless)
        m_Controller->SetFixedFrameStep(m_Options.fixedStepsPerSecond);
    GetPlayerEngineHooks().frameRateChanged = [](int rate) {
        if (TevloAppController* app = TevloAppController::GetInstance())
            app->FrameRateChanged(rate);
    };
    InstallShellPresentHook();
    // Set just before Launch, when the engine, the driver and the controller exist; from here on
    // Finish has a full session to take down.
    m_Started = true;
    m_Controller->Launch(m_Options.frames);
}

// Runs loop passes until the engine has finished a frame or the web view has drawn, and returns
// false when the run is over. A true result does not prove that a frame ran, since the bound on
// passes may have ended the wait.
bool PlayerSession::PumpFrame()
{
    if (!m_Started || m_Finished)
        return false;
    // A paused or resigned application runs passes without frames: the
    // bound hands control back, so a caller's frame budget still ends.
    const long before = m_Engine->GetFramesRun();
    const long drawsBefore = m_WebViewDraws;
    // Both counters are compared with their values on entry, so one new frame or one new drawing
    // ends the wait. A pass that returns false ends the run at once.
    for (int pass = 0; pass < 100000 && m_Engine->GetFramesRun() == before && m_WebViewDraws == drawsBefore; ++pass)
        if (!m_Controller->RunLoopPass())
            return false;
    if (!m_NetworkOptionsApplied && m_Engine->GetFramesRun() > 0)
    {
        // Set before the options are applied, so they are tried once per session, even when
        // starting the server fails.
        m_NetworkOptionsApplied = true;
        ApplyNetworkOptions(m_Options);
        if (!m_Options.webPage.empty())
        {
            // Whoever opens the web view pauses the player; its button
            // resumes it.
            m_Controller->SetPaused(1);
            m_WebView = std::make_unique<WebViewController>();
            m_WebView->Load(m_Options.webPage);
        }
    }
    return !m_Controller->IsTerminated();
}

int PlayerSession::Finish()
{
    // A second call returns the stored status, which makes the destructor's call harmless after
    // RunPlayer has already finished. After a failed start this is the status the constructor set.
    if (!m_Started || m_Finished)
        return m_Status;
    m_Finished = true;
    // The web view goes first, while the controller and the engine it was opened over still exist,
    // and then the listener that points to this session.
    m_WebView.reset();
    SetWebViewDrawnListener(nullptr, nullptr);
    // The controller finishes before the hooks, driver and clock are withdrawn below, so its
    // shutdown still has them. The calls that follow undo the constructor's global settings, so
    // that another session can start in the same process.
    m_Status = m_Controller->Finish();
    GetPlayerEngineHooks().frameRateChanged = nullptr;
    SetGfxPresentHook(nullptr);
    SetGfxBeforePresentHook(nullptr);
    SetIdleTimerListener(nullptr);
    SetRenderingHostDriver(nullptr);
    SetRequestedScreenSize(0, 0);
    SetHostClock(nullptr);
    ShutdownHostServices();
    SetAudioPlayListener(nullptr);
    SetAudioOutputForcedSilent(false);
    SetAudioSilentFrameStep(0.0);
    return m_Status;
}

PlayerSession::~PlayerSession()
{
    // Shuts the engine down while the session's preference store is still the active one, so
    // values written during shutdown go into it.
    Finish();
    if (m_Preferences)
    {
        // The previous store is put back before m_Preferences is destroyed, so the global pointer
        // does not dangle; the session's own values are then written to their file.
        SetPreferenceStore(m_PreviousStore);
        m_Preferences->Sync();
    }
    if (!m_Options.dataHome.empty())
    {
        OverrideUserFolders(std::string(), std::string());
        Vx2GlobalSettings::persistentDataPath = m_SavedDataPath;
    }
    // False when the constructor stopped before saving the policy; restoring then would overwrite
    // it with empty values.
    if (m_NetworkSettingApplied)
    {
        NetworkPolicy::SetAllowedHosts(m_SavedAllowedHosts);
        NetworkPolicy::SetBindAddress(m_SavedBindAddress);
    }
}

void PrintPlayerUsage(std::FILE* out)
{
    std::fputs(
        "usage: player [options]\n"
        "Runs the engine on <bundle>/Data: its first scene, then frames until the game quits.\n"
        "options:\n"
        "  -bundle <folder>          the folder that holds Data (default: \"bundle\" beside the player)\n"
        "  -frames <n>               stops after n frames\n"
        "  -window                   draws into a window on the desktop (else headless, on a virtual clock)\n"
        "  -batchmode                the null device: nothing is drawn\n"
        "  -threaded-gfx-client      records the device's calls for a worker thread to replay\n"
        "  -screen <w>x<h>           the screen's size: the headless screen, or the window (for example 1136x640;\n"
        "                            default: the game's own size, a window scaled down to fit its display)\n"
        "  -fixed-delta 1/<steps>    every headless frame lasts exactly 1/steps of a second\n"
        "  -seed <n>                 the scripts' random seed, set before the first scene\n"
        "  -data-home <folder>       keeps preferences, save files and caches under this folder\n"
        "  -nosound                  plays audio into nothing and logs each clip that starts or stops\n"
        "  -net-server <port>        serves the network manager on 127.0.0.1 after the first frame (0 picks a port)\n"
        "  -net-connect <addr>:<port> connects the network manager there as a client after the first frame\n"
        "  -web-page <address>       pauses the player after the first frame and shows the page in the web view\n"
        "  -automated                an automated run (no interactive session)\n"
        "  -fmoddebuglevel <n>       the audio kit's debug level\n"
        "  -fmodprofiler             the audio kit's profiler\n"
        "  -h, --help                prints this and starts nothing\n",
        out);
}

bool PlayerHelpRequested(int argc, char** argv)
{
    // Starts at 1 because argv[0] is the program's name. The match is exact and reads the raw
    // arguments, since the command line is not stored until a session is built.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            return true;
    return false;
}

int RunPlayer(int argc, char** argv, ShellFrameObserver* observer)
{
    if (PlayerHelpRequested(argc, argv))
    {
        PrintPlayerUsage(stdout);
        return 0;
    }
    PlayerSession session(argc, argv, observer);
    // Reached with status 1 or -1 from the constructor; no frame is pumped.
    if (!session.Started())
        return session.ExitStatus();
    // The observer is asked after each successful pump, so at least one is made before it can end
    // the run.
    while (session.PumpFrame())
        if (observer != nullptr && observer->Finished())
            break;
    // Called here and not left to the destructor, because the exit status is needed before the
    // session goes away. Preferences and network settings are restored afterwards, as the session
    // is destroyed.
    return session.Finish();
}

// The first argument must be the program's name, as in a real argv, because the other overload
// skips it when looking for options.
int RunPlayer(std::vector<std::string> arguments, ShellFrameObserver* observer)
{
    std::vector<char*> argv;
    // The pointers lead into the strings of the by-value parameter, which lives until this call
    // returns; the strings must not be changed or moved meanwhile.
    for (std::string& a : arguments)
        argv.push_back(a.data());
    // C requires argv[argc] to be null. The terminator is not counted: three arguments make a
    // vector of four entries and an argc of 3.
    argv.push_back(nullptr);
    return RunPlayer(int(argv.size() - 1), argv.data(), observer);
}
