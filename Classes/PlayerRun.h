#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "Classes/PlayerShellEngine.h"
#include "Classes/TevloAppController.h"
#include "Platform/Host/FilePreferenceStore.h"
#include "Platform/Host/NetworkPolicy.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Platform/Host/SdlHostDriver.h"

// player [-bundle <folder>] [-frames <n>] [-window] [-batchmode] [-automated]
//        [-screen <width>x<height>] [-fixed-delta 1/<steps>] [-seed <n>]
//        [-data-home <folder>] [-nosound]
//        [-net-server <port> | -net-connect <address>:<port>] [-web-page <address>]
// Runs the engine on <folder>/Data (default: the "bundle" folder beside the
// executable): start-up without graphics, the graphics stage, the first
// scene, then frames until a quit is requested (or n frames have run).
// With -window the frames go to a window on the desktop's display; without
// it (or without a display) they stay offscreen and the clock is virtual.
// -batchmode keeps the null device; otherwise OpenGL ES draws.
//   -screen: the size of the headless screen, or of the window (default:
//     the project's default screen size, else 1024x768). A window larger
//     than the display it opens on is scaled down to fit it, keeping its
//     shape.
//   -fixed-delta 1/<steps>: every headless frame is exactly 1/steps s.
//   -seed: the script random generator's seed, set before the first scene.
//   -data-home: preferences ("preferences"), documents (save files) and
//     caches all live under this folder, created when missing.
//   -nosound: audio plays into nothing, and each clip that starts or stops
//     is logged ("audio: play <clip> on <object>").
//   -net-server <port>: after the first frame the network manager serves on
//     127.0.0.1 at the port (0 picks one), printing "Network server
//     listening on 127.0.0.1:<port>"; a developer option for the loopback
//     network tour.
//   -net-connect <address>:<port>: after the first frame the network
//     manager connects there as a client (loopback only, as every network
//     address).
//   -web-page <address>: after the first frame the shell pauses the player
//     and shows the web view with the page at the address (under the
//     network setting, as every request); its "Close" button closes it and
//     the player runs on.
//   -h, --help: prints the options and starts nothing (status 0).
// Answers the process's exit status; a bad option value prints what it
// needs and gives 1.

class WebViewController;

// Hears every frame the shell runs, after it ran (tests of the whole player).
class ShellFrameObserver
{
public:
    virtual ~ShellFrameObserver() = default;
    virtual void AfterFrame(long frameNumber) = 0;
    // The launch screen is in the back buffer, before it is presented
    // (`drawn` false when nothing could be drawn). Most observers skip it.
    virtual void AfterLaunchScreen(bool drawn) { (void)drawn; }
    // A full-screen movie's frame is in the back buffer, before it is
    // presented (the engine runs no frames while the movie plays).
    virtual void AfterMovieFrame(bool drawn) { (void)drawn; }
    // The shell has drawn its web view over the game's view and shown it.
    virtual void AfterWebViewDrawn(const WebViewController& view) { (void)view; }
    // True once the observer has seen all it waits for: RunPlayer then ends
    // the run after that frame, as when its frame budget runs out.
    virtual bool Finished() const { return false; }
};

// The options the player reads from its command line.
struct PlayerOptions
{
    long frames = -1;
    std::string bundle;
    int screenWidth = 1024;
    int screenHeight = 768;
    bool screenSizeGiven = false;
    int fixedStepsPerSecond = 0;
    bool hasSeed = false;
    uint32_t seed = 0;
    std::string dataHome;
    bool noSound = false;
    // -net-server's port (-1: none); -net-connect's address and port.
    int netServerPort = -1;
    std::string netConnectAddress;
    int netConnectPort = -1;
    // -network-allow's hosts and -network-bind's address: each overrides
    // that part of the data folder's network settings file for this run.
    bool hasNetworkAllow = false;
    std::vector<std::string> networkAllow;
    std::string networkBind;
    // -web-page's address (empty: none).
    std::string webPage;
};

// The file in the data folder that says which hosts a game may reach and
// where the network manager listens (NetworkPolicy::ParseSettings).
constexpr const char* kNetworkSettingsFileName = "network-access.txt";
// The user's network setting for a run: the data folder's file, then the
// options over it. A file that cannot be parsed is left out whole, with
// `warning` saying why (the run keeps loopback only).
NetworkPolicy::Settings ReadNetworkSettings(const PlayerOptions& options, std::string& warning);

// Reads the options from the stored command line (TevloInitRuntime stores
// it); false with `error` telling what a bad value needs.
bool ReadPlayerOptions(PlayerOptions& options, std::string& error);

// One run of the player that its caller drives a frame at a time (a test
// that plays the game); RunPlayer drives one to its end.
class PlayerSession
{
public:
    PlayerSession(int argc, char** argv, ShellFrameObserver* observer);
    ~PlayerSession();
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // False when the options or the runtime stopped the run before it began
    // (ExitStatus tells why).
    bool Started() const { return m_Started; }
    // Runs the main loop until one more frame has run, or the shell has drawn
    // its web view over the paused player; false once the application has
    // ended.
    bool PumpFrame();
    // Ends the application (once) and answers the exit status.
    int Finish();
    int ExitStatus() const { return m_Status; }
    long FramesRun() const { return m_Engine ? m_Engine->GetFramesRun() : 0; }
    const PlayerOptions& Options() const { return m_Options; }
    // The headless driver, for input a test queues; null in a window.
    HeadlessHostDriver* Headless() { return m_Headless && m_Driver == &*m_Headless ? &*m_Headless : nullptr; }
    const std::string& DocumentsFolder() const { return m_Documents; }
    const std::string& PreferencesPath() const { return m_PreferencesPath; }

private:
    PlayerOptions m_Options;
    bool m_Started = false;
    bool m_Finished = false;
    int m_Status = 0;
    std::string m_Documents;
    std::string m_PreferencesPath;
    std::string m_SavedDataPath;
    // The network policy before this run's setting, put back at its end.
    std::vector<std::string> m_SavedAllowedHosts;
    std::string m_SavedBindAddress;
    bool m_NetworkSettingApplied = false;
    std::optional<FilePreferenceStore> m_Preferences;
    PreferenceStore* m_PreviousStore = nullptr;
    std::optional<HeadlessHostDriver> m_Headless;
    SdlHostDriver m_Window;
    HostDriver* m_Driver = nullptr;
    std::optional<DriverClock> m_Clock;
    std::optional<PlayerShellEngine> m_Engine;
    std::optional<TevloAppController> m_Controller;
    bool m_NetworkOptionsApplied = false;
    ShellFrameObserver* m_Observer = nullptr;
    std::unique_ptr<WebViewController> m_WebView;
    long m_WebViewDraws = 0;
};

int RunPlayer(int argc, char** argv, ShellFrameObserver* observer);
// The same with the command line as words, the first being the program's
// name, as the checks that run the player in their own process give it.
int RunPlayer(std::vector<std::string> arguments, ShellFrameObserver* observer);
