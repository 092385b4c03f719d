#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Player/PreloadManager.h"

class Object;

enum LoadSceneMode : int
{
    kLoadSceneReplace = 0,
    kLoadSceneAdditive = 1,
    kLoadSceneMainData = 2,
};

// The scene loaded last and the objects marked to survive the next load.
struct PlayerLevelState
{
    int loadedLevelIndex = -1;
    std::vector<int32_t> keptObjects;
    bool hasLevelName = false;
    std::string loadedLevelName;
    std::string pendingLevelName;

    void Reset(int index);
};
PlayerLevelState& GetPlayerLevelState();

// Steps of a replace load that belong to other subsystems; null entries are
// skipped. unloadLevelObjects replaces the engine's own unload of the previous
// scene (tests observe the kept-object marks through it).
struct LevelIntegrationHooks
{
    void (*unloadLevelObjects)() = nullptr;
    void (*hideOnScreenKeyboard)() = nullptr;
    void (*audioLevelLoad)() = nullptr;
};
void SetLevelIntegrationHooks(const LevelIntegrationHooks& hooks);
const LevelIntegrationHooks& GetLevelIntegrationHooks();

// One scene (or only assets when the level path is empty) read on the
// loading thread and integrated on the main thread.
class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    PreloadLevelOperation();
    ~PreloadLevelOperation() override;

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return !levelPath.empty(); }
    bool GetMustCompleteNextFrame() override { return mustCompleteNextFrame; }

    std::vector<int32_t> preloadIDs;
    int levelIndex = -1;
    std::string levelPath;
    std::string assetPath;
    int mode = kLoadSceneReplace;
    bool mustCompleteNextFrame = false;
    LoadedObjectAwakeQueue awakeQueue;
};

bool GetLevelPathAndIndex(const std::string& name, int index, std::string& levelPath, std::string& assetPath, int& outIndex);
// The caller holds one reference; the queue holds its own.
PreloadLevelOperation* LoadLevelAsync(const std::string& levelPath, const std::string& assetPath, int levelIndex, int mode,
    bool mustCompleteNextFrame);
bool IsLevelInLoadedBundle(const std::string& name);
void DontDestroyOnLoad(Object& object);
std::string GetLoadedLevelName();
void PlayerIntegrateLoadedLevel(PlayerLevelState& state, int index, const std::string& levelPath, LoadedObjectAwakeQueue& queue);
// Which objects of a scene file the loading thread reads: never a global
// manager, and in an additive load no level manager but the lightmap settings.
bool ShouldLoadSceneObject(int classID, int mode);

