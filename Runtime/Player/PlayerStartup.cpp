/*
 * Starts, pauses and shuts down the player around the engine. The start runs in order:
 * PlayerInitEngineNoGraphics sets up paths, engine and the first managers from mainData,
 * PlayerInitEngineGraphics brings up the device and completes the managers, and
 * PlayerStartFirstScene installs them and loads the scene. PlayerCleanup reverses this, after
 * PlayerNotifyQuit has given scripts a chance to refuse. The steps share the persistent manager,
 * the pause mode and g_EngineHooks, through which the host and optional modules take part.
 */
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Player/PlayerStartup.h"
#include <vector>
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/CursorManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"

namespace
{
// Entries may be null; the code here tests each one before calling it.
PlayerEngineHooks g_EngineHooks;
int g_PauseMode = kPlayerRunning;
int32_t g_TargetFrameRate = -1;

bool InitializeEngineForPlayer()
{
    // Runs on a second start too, which does no harm, as it only fills empty entries. The player's
    // classes are registered only when the engine is really started, and before it, so that the
    // engine knows them when it initialises.
    InstallPlayerEngineServices();
    // The engine starts once for its life (until CleanupEngine); a second
    // player start in the same process finds it running.
    if (IsEngineInitializedWithoutGraphics())
        return true;
    RegisterPlayerClasses();
    return InitializeEngineWithoutGraphics();
}

void ApplyQualitySettings(int previousIndex, int applyExpensiveChanges)
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(previousIndex, applyExpensiveChanges != 0);
}

// The global managers stored in a file, found through its object table.
void CollectManagerObjectIDsFromPersistentManager(const char* path, ManagerFileList& output)
{
    // Appends class and instance IDs taken from the file's object table; the objects themselves
    // are not loaded here. Without a persistent manager, or when the file does not open, the list
    // stays as it was.
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return;
    // Held over the path lookup, the opening and the ID mapping. Any early return added below must
    // unlock first.
    persistent->Lock();
    SerializedFile* file = persistent->OpenFileStream(persistent->InsertPathName(path, true));
    if (file != nullptr)
    {
        std::vector<int32_t> locals;
        file->GetAllFileIDs(locals);
        for (int32_t local : locals)
        {
            const int classID = file->GetClassIDOfObject(local);
            // A file such as mainData can hold other objects as well, so only classes derived from
            // GlobalGameManager are kept.
            if (IsDerivedFrom(classID, GlobalGameManager::kClassID))
                output.emplace_back(classID, persistent->GetInstanceIDFromPathAndFileID(path, local));
        }
    }
    persistent->Unlock();
}

// Without a host screen manager (headless) nothing reports a screen: the
// size is the player settings' default resolution, so that mouse positions
// and the y-flip of input events have a screen to refer to.
void ApplyHeadlessScreenSize()
{
    // Needs the managers to be loaded, hence the call at the end of PlayerInitEngineNoGraphics.
    // With settings of 1024 by 768 the screen becomes 1024.0 by 768.0; when the host supplies a
    // screen manager the size is left to it.
    ScreenManager* screen = GetScreenManagerPtr();
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen == nullptr || settings == nullptr || GetScreenManagerHooks().createScreenManager != nullptr)
        return;
    screen->SetSize(float(settings->defaultScreenWidth), float(settings->defaultScreenHeight));
}

// The collector is a no-op until the script runtime has started.
void CollectScriptHeap()
{
    if (ScriptRuntimeIsInitialized())
        ScriptingGarbageCollect();
}

void EnsureMinimumInstanceIDOfPersistentManager()
{
    if (PersistentManager* persistent = GetPersistentManager())
        persistent->EnsureMinimumInstanceID();
}

void SendToAllActive(const MessageDescriptor& message, MessageData data)
{
    SendMessageToAllActiveGameObjects(message, data);
}
}

void InstallPlayerEngineServices()
{
    // What another module installed first stays.
    EngineServices& services = GetEngineServices();
    if (services.initializeScreenManager == nullptr)
        services.initializeScreenManager = &InitializeScreenManager;
    if (services.releaseScreenManager == nullptr)
        services.releaseScreenManager = &ReleaseScreenManager;
    if (services.releaseCursorManager == nullptr)
        services.releaseCursorManager = &ReleaseCursorManager;
    if (services.applyQualitySettings == nullptr)
        services.applyQualitySettings = &ApplyQualitySettings;
    if (services.scriptingGarbageCollect == nullptr)
        services.scriptingGarbageCollect = &CollectScriptHeap;
    // The engine's clean-up waits for the last screenshot file.
    if (services.waitForScreenShotWriter == nullptr)
        services.waitForScreenShotWriter = &ScreenShot::WaitForWriterThread;
}

// Replaces all entries at once; to change a single one, write through the reference from
// GetPlayerEngineHooks.
void SetPlayerEngineHooks(const PlayerEngineHooks& hooks) { g_EngineHooks = hooks; }
PlayerEngineHooks& GetPlayerEngineHooks() { return g_EngineHooks; }

void InitializeDefaultResourcePaths(const std::string& applicationFolder)
{
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return;
    // Keys are given in lower case, the target keeps its real spelling. The persistent manager
    // must exist by now, otherwise both remaps are silently left out.
    persistent->SetPathRemap("library/tevlo default resources", JoinPath(applicationFolder, "Data/tevlo default resources"));
    std::string extra = "Resources/tevlo_builtin_extra";
    std::string lowered = extra;
    // Changes only the letters A to Z, independent of the locale. The key becomes
    // resources/tevlo_builtin_extra and the value keeps its capital R, which matters on a
    // case-sensitive file system.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    persistent->SetPathRemap(lowered, extra);
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    // Tested before anything global is touched, so a wrong data folder fails with nothing set up.
    if (!FileExists(JoinPath(dataFolder, "mainData")))
    {
        ConsolePrintf("No mainData file was found, quitting player!\n");
        return false;
    }
    // The graphics frame timers read the player's clock, as every other
    // frame figure does.
    SetGfxStatsClock(&GetTimeSinceStartup);
    // The order counts: the remaps need the persistent manager, and the relative name mainData
    // used further down needs the base directory.
    CreatePersistentManager(2);
    SetBaseDirectoryForRelativePaths(dataFolder);
    InitializeDefaultResourcePaths(applicationFolder);

    if (!InitializeEngineForPlayer())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // Installed before the preload, so that the manager code can look into mainData through the
    // persistent manager.
    GameManagerFileHooks fileHooks;
    fileHooks.collectManagerObjectIDsInFile = &CollectManagerObjectIDsFromPersistentManager;
    fileHooks.ensureMinimumInstanceID = &EnsureMinimumInstanceIDOfPersistentManager;
    SetGameManagerFileHooks(fileHooks);

    std::string error;
    // Failure is reported only through the text: an empty string means success.
    PreloadGlobalManagers(error, "mainData");
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    ApplyHeadlessScreenSize();
    return true;
}

bool PlayerInitEngineGraphics()
{
    // Expects PlayerInitEngineNoGraphics to have succeeded, since the second pass over mainData
    // uses the persistent manager and file hooks set there.
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // The host shell sends the one-time hardware report once this returns,
    // with the graphics device's facts in place.
    std::string error;
    LoadOrCreateGlobalManagers(error, "mainData");
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    if (g_EngineHooks.setDefaultFont != nullptr)
        g_EngineHooks.setDefaultFont();
    return true;
}

void PlayerLoadFirstScene() { PlayerLoadFirstScene(FirstSceneLoadWait()); }

void PlayerLoadFirstScene(const FirstSceneLoadWait& wait)
{
    // Level 0 is recorded before the load begins. The wait then blocks until the preload manager
    // is idle, so the scene is loaded when this returns; only after that is the operation's
    // reference given up.
    GetPlayerLevelState().Reset(0);
    PreloadLevelOperation* operation = LoadLevelAsync("mainData", "sharedassets0.assets", 0, kLoadSceneMainData, true);
    GetPreloadManager().WaitUntilIdle(wait.interval, wait.step, wait.user);
    operation->Release();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}

void PlayerStartFirstScene() { PlayerStartFirstScene(FirstSceneLoadWait()); }

void PlayerStartFirstScene(const FirstSceneLoadWait& wait)
{
    LoadedObjectAwakeQueue queue(kMemManager);
    // Managers are installed before the scene is loaded, because its objects may look them up as
    // they wake.
    InstallLoadedManagers(queue);
    PlayerLoadFirstScene(wait);
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}

int32_t SetPlayerPause(int mode)
{
    // A player in the background ignores a plain pause, so it stays kPlayerPausedInBackground
    // until it is set running. The result is 0 on every path and does not tell whether the mode
    // changed.
    if (mode == g_PauseMode || (g_PauseMode == kPlayerPausedInBackground && mode == kPlayerPaused))
        return 0;
    if (GetBuildSettingsPtr() == nullptr)
        return 0;
    // The audio and time calls run while GetPlayerPause still gives the old mode; the message to
    // scripts is sent after the new one is stored.
    if (g_EngineHooks.audioPause != nullptr)
        g_EngineHooks.audioPause(mode != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidChangePause();
    switch (mode)
    {
        case kPlayerPausedInBackground:
            if (ScreenManager* screen = GetScreenManagerPtr())
            {
                screen->SetCursorInWindow(false);
                screen->SetCursorLockAllowed(false);
            }
            g_PauseMode = kPlayerPausedInBackground;
            break;
        case kPlayerPaused:
            g_PauseMode = kPlayerPaused;
            // Returns before the message: scripts are told about a pause in the background and
            // about running again, but not about entering this mode.
            return 0;
        default:
            g_PauseMode = kPlayerRunning;
            break;
    }
    SendToAllActive(kOnApplicationPause, MessageData(kMessageParameterBool, mode == kPlayerPausedInBackground ? 1 : 0));
    return 0;
}

int GetPlayerPause() { return g_PauseMode; }

void PlayerSetFocus(bool focused)
{
    BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr)
        return;
    if (!focused && g_EngineHooks.resetPlatformInputAxes != nullptr)
        g_EngineHooks.resetPlatformInputAxes();
    // Worked out once, on the first call that finds build settings, and kept for the life of the
    // process. The comparison is strict: content built with 2.6.1f3 itself gets no focus message,
    // anything later does. The input reset above applies to both.
    static const bool s_SendsFocus = build->GetIntVersion() > VersionStringToNumber("2.6.1f3");
    if (s_SendsFocus)
        SendToAllActive(kOnApplicationFocus, MessageData(kMessageParameterBool, focused ? 1 : 0));
}

bool PlayerNotifyQuit(bool forced)
{
    // An empty slot means the managers were never loaded, so there is nobody to ask and the quit
    // is allowed.
    if (GetManagerTable().GetManagerPtr(kPlayerSettingsSlot) == nullptr)
        return true;
    InputManager* input = GetInputManagerPtr();
    // The request is recorded before the message goes out, so that a script can withdraw it while
    // handling the message; ShouldQuit is read afterwards for that reason. A refused quit has
    // still sent the message, and the next attempt sends it again. When forced, or without an
    // input manager, nothing can refuse.
    if (input != nullptr)
        input->QuitApplication();
    SendToAllActive(kOnApplicationQuit, MessageData());
    if (!forced && input != nullptr && !input->ShouldQuit())
        return false;
    if (g_EngineHooks.audioQuit != nullptr)
        g_EngineHooks.audioQuit();
    // The cast has no class check and relies on these two slots holding GameManager objects; empty
    // slots are passed over.
    for (int slot : {int(kNetworkManagerSlot), int(kMasterServerInterfaceSlot)})
        if (Object* manager = GetManagerTable().GetManagerPtr(slot))
            static_cast<GameManager*>(manager)->OnPlayerQuit();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInWindow(false);
        screen->SetLockCursor(false);
        screen->SetCursorLockAllowed(false);
    }
    // Comes after the last point of refusal, so a player that goes on running keeps its preload
    // manager.
    StopPreloadManager();
    return true;
}

bool PlayerCleanup(bool cleanupEngine, bool forced)
{
    // Set directly and not through SetPlayerPause, so no pause message is sent and audio is not
    // paused; code run during the quit sees the background mode. A refusal sets the player running
    // again.
    g_PauseMode = kPlayerPausedInBackground;
    if (!PlayerNotifyQuit(forced))
    {
        g_PauseMode = kPlayerRunning;
        return false;
    }
    ReleasePreloadManager();
    // The hook takes the place of the built-in preference store; only one of the two is written.
    if (g_EngineHooks.syncPreferences != nullptr)
        g_EngineHooks.syncPreferences();
    else
        GetPreferenceStore().Sync();
    if (g_EngineHooks.clearPlatformInputState != nullptr)
        g_EngineHooks.clearPlatformInputState();
    // The last screenshot is written before the engine goes.
    ScreenShot::WaitForWriterThread();
    // When the engine is kept, a later start finds it running and skips its initialisation. The
    // persistent manager is destroyed either way, after the engine's clean-up, and
    // PlayerInitEngineNoGraphics makes a new one.
    if (cleanupEngine)
        CleanupEngine();
    DestroyPersistentManager();
    return true;
}

void SetTargetFrameRate(int32_t rate)
{
    // Stored as given, with no range check, and before the hook runs, so a hook calling
    // GetTargetFrameRate reads the new rate. The hook is called even when the rate is the same as
    // before.
    g_TargetFrameRate = rate;
    if (g_EngineHooks.frameRateChanged != nullptr)
        g_EngineHooks.frameRateChanged(rate);
}

int32_t GetTargetFrameRate() { return g_TargetFrameRate; }
