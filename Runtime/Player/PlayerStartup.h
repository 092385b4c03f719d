#pragma once
#include <cstdint>
#include <string>

// Calls of the player's entry points into subsystems outside the engine core
// (audio, preferences, the host's input); each is null until its subsystem
// installs it, and the player skips a null one.
struct PlayerEngineHooks
{
    // The audio module's pause (true) and resume (false), and its quit step.
    void (*audioPause)(bool paused) = nullptr;
    void (*audioQuit)() = nullptr;
    // Null: the host's preference store is synchronised.
    void (*syncPreferences)() = nullptr;
    void (*clearPlatformInputState)() = nullptr;
    void (*resetPlatformInputAxes)() = nullptr;
    void (*setDefaultFont)() = nullptr;
    void (*frameRateChanged)(int rate) = nullptr;
};
void SetPlayerEngineHooks(const PlayerEngineHooks& hooks);
PlayerEngineHooks& GetPlayerEngineHooks();

// Fills the engine services whose subsystems the player holds (screen and
// cursor managers, quality settings, the script heap's collection); members
// another module set first are kept. Run by the start without graphics.
void InstallPlayerEngineServices();

void InitializeDefaultResourcePaths(const std::string& applicationFolder);
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
bool PlayerInitEngineGraphics();
void PlayerStartFirstScene();
void PlayerLoadFirstScene();
// The same, with `step` called on the main thread every `interval` seconds
// while the first scene loads (the host's launch screen stays alive).
struct FirstSceneLoadWait
{
    double interval = 0.0;
    void (*step)(void* user) = nullptr;
    void* user = nullptr;
};
void PlayerStartFirstScene(const FirstSceneLoadWait& wait);
void PlayerLoadFirstScene(const FirstSceneLoadWait& wait);

enum PlayerPauseMode : int
{
    kPlayerRunning = 0,
    kPlayerPaused = 1,
    kPlayerPausedInBackground = 2,
};
int32_t SetPlayerPause(int mode);
int GetPlayerPause();
void PlayerSetFocus(bool focused);
bool PlayerNotifyQuit(bool forced);
bool PlayerCleanup(bool cleanupEngine, bool forced);

void SetTargetFrameRate(int32_t rate);
int32_t GetTargetFrameRate();
