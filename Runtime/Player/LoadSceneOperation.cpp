/*
 * Loads one scene, or only its shared assets, in two halves. Perform reads the objects through the
 * persistent manager and gathers a scene's objects in the operation's awake queue;
 * IntegrateMainThread then puts them in place of the old scene or adds them to it.
 * GetLevelPathAndIndex turns a name or an index into the two paths that LoadLevelAsync queues.
 * Both ends share one level state: the IDs stored by DontDestroyOnLoad survive the next replace
 * load, and the name of a bundle scene waits there as pending until its load is integrated.
 */
#include "Runtime/Player/LoadSceneOperation.h"
#include <set>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Misc/LevelIntegration.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SerializedFile.h"

namespace
{
PlayerLevelState g_LevelState;
LevelIntegrationHooks g_Hooks;

constexpr int kPreloadDataClassID = PreloadData::kClassID;
constexpr int kLightmapSettingsClassID = 157;
constexpr float kLoadingShareOfProgress = 0.9f;

}

void PlayerLevelState::Reset(int index)
{
    // Swapping with an empty temporary gives the memory back, which clear() alone would not
    // promise.
    std::vector<int32_t>().swap(keptObjects);
    loadedLevelIndex = index;
    hasLevelName = false;
    loadedLevelName.clear();
    pendingLevelName.clear();
}

PlayerLevelState& GetPlayerLevelState() { return g_LevelState; }
void SetLevelIntegrationHooks(const LevelIntegrationHooks& hooks) { g_Hooks = hooks; }
const LevelIntegrationHooks& GetLevelIntegrationHooks() { return g_Hooks; }

bool ShouldLoadSceneObject(int classID, int mode)
{
    if (IsDerivedFrom(classID, GlobalGameManager::kClassID))
        return false;
    // Class 157 passes this test in an additive load while other level managers are left out. In
    // the other modes level managers pass, and global managers have already been turned away
    // above.
    if (mode == kLoadSceneAdditive && IsDerivedFrom(classID, LevelGameManager::kClassID) && classID != kLightmapSettingsClassID)
        return false;
    return true;
}

PreloadLevelOperation::PreloadLevelOperation() : awakeQueue(kMemSerialization) {}
PreloadLevelOperation::~PreloadLevelOperation() = default;

void PreloadLevelOperation::Perform()
{
    const EngineServices& services = GetEngineServices();
    if (services.beginProceduralLoadBatch != nullptr)
        services.beginProceduralLoadBatch();
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
    {
        // Progress and done are set even though nothing was read, so whoever waits for the
        // operation is released.
        SetProgress(1.0f);
        SetDone();
        return;
    }

    if (!assetPath.empty())
    {
        // The preload list is looked for under file ID 1 of the shared asset file. An object
        // already in memory is used before a read is tried, and the class check ignores anything
        // else found under that ID.
        const int32_t id = persistent->GetInstanceIDFromPathAndFileID(assetPath, 1);
        Object* preload = Object::FindObjectByInstanceIDLocked(id);
        if (preload == nullptr)
            preload = persistent->ReadObjectThreaded(id);
        if (preload != nullptr && preload->IsDerivedFromClassID(kPreloadDataClassID))
            for (const PPtr<Object>& asset : static_cast<PreloadData*>(preload)->m_Assets)
                preloadIDs.push_back(asset.GetInstanceID());
    }

    std::vector<int32_t> sceneObjects;
    if (!levelPath.empty())
    {
        // The lock covers both opening the file and walking its table. Only class IDs are looked
        // up here; the chosen objects are read further down, once their number is known for the
        // progress total.
        persistent->Lock();
        SerializedFile* file = persistent->OpenFileStream(persistent->InsertPathName(levelPath, true));
        if (file != nullptr)
        {
            std::vector<int32_t> all;
            file->GetAllFileIDs(all);
            for (int32_t local : all)
                if (ShouldLoadSceneObject(file->GetClassIDOfObject(local), mode))
                    sceneObjects.push_back(local);
        }
        persistent->Unlock();
    }

    LoadProgress record;
    // The record points at this operation's own progress and is shared by the reads below. With 30
    // preload IDs and 70 scene objects the total is 100 and the weight 0.9; the last tenth is left
    // to IntegrateMainThread.
    record.sharedOutput = &ProgressMember();
    record.weight = kLoadingShareOfProgress;
    record.total = float(preloadIDs.size() + sceneObjects.size());
    persistent->LoadObjectsThreaded(preloadIDs.data(), int(preloadIDs.size()), record);

    // HasIntegrateMainThread answers false for an empty level path, so an operation that loads
    // only assets has to finish itself here.
    if (levelPath.empty())
    {
        persistent->AllowIntegrationAndWait();
        if (services.waitForProceduralLoadBatch != nullptr)
            services.waitForProceduralLoadBatch();
        SetProgress(1.0f);
        SetDone();
        return;
    }

    // Shared assets keep their file identity (regular, persistent IDs): what
    // the preload list or an earlier load already read is then skipped
    // instead of being read again as a second, unpersistent copy.
    persistent->LoadFileCompletelyThreaded(assetPath, nullptr, nullptr, -1, false, record);
    // The wait comes before Lock(), so this function does not hold the persistent manager's lock
    // while it waits for integration.
    persistent->AllowIntegrationAndWait();
    persistent->Lock();
    // Preallocated IDs: the scene's objects get their IDs before any of them
    // is read, so references between them resolve inside the file.
    std::vector<int32_t> ids(sceneObjects.size(), 0);
    if (!sceneObjects.empty())
        persistent->LoadFileCompletelyThreaded(levelPath, sceneObjects.data(), ids.data(), int(sceneObjects.size()), true, record);
    // The scene's objects are moved under the same lock as their load. From here on they belong to
    // this operation's queue, which IntegrateMainThread passes on.
    persistent->MoveThreadedObjectsToAwakeQueue(awakeQueue);
    persistent->Unlock();
    if (services.waitForProceduralLoadBatch != nullptr)
        services.waitForProceduralLoadBatch();
    // SetDone is not called on this path: the scene still has to be integrated on the main thread.
    SetProgress(kLoadingShareOfProgress);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    if (!levelPath.empty())
    {
        switch (mode)
        {
            case kLoadSceneReplace:
                PlayerIntegrateLoadedLevel(g_LevelState, levelIndex, levelPath, awakeQueue);
                break;
            case kLoadSceneAdditive:
                IntegrateAdditiveLevel(levelPath, awakeQueue);
                break;
            default:
                LoadGlobalManagersFromMainData(awakeQueue);
                break;
        }
    }
    else if (PersistentManager* persistent = GetPersistentManager())
        persistent->IntegrateAllThreadedObjects();
    std::vector<int32_t>().swap(preloadIDs);
    awakeQueue.Clear();
    SetProgress(1.0f);
    SetDone();
}

// Replaces the running scene. Kept objects and all they strongly reference are marked first, the
// old scene is unloaded while the marks stand, and only then is the new scene integrated and
// announced.
void PlayerIntegrateLoadedLevel(PlayerLevelState& state, int index, const std::string& levelPath, LoadedObjectAwakeQueue& queue)
{
    if (g_Hooks.hideOnScreenKeyboard != nullptr)
        g_Hooks.hideOnScreenKeyboard();

    // Entries whose object is gone are dropped in one pass that keeps the
    // order of the others (no swap-removal under a running index).
    std::set<int32_t> reachable;
    // With kept IDs 5, 8 and 9, where 8 no longer resolves to an object, the list becomes 5, 9.
    std::vector<int32_t> live;
    live.reserve(state.keptObjects.size());
    for (int32_t id : state.keptObjects)
    {
        Object* object = InstanceIDToObject(id);
        if (object == nullptr)
            continue;
        live.push_back(id);
        CollectStrongReferences(*object, reachable);
    }
    state.keptObjects.swap(live);

    // Only marks set by this function are recorded, so an object that was already marked keeps its
    // mark after the unload.
    std::vector<int32_t> newlyMarked;
    for (int32_t id : reachable)
    {
        Object* object = Object::FindObjectByInstanceID(id);
        if (object != nullptr && !object->GetTemporaryMark())
        {
            newlyMarked.push_back(id);
            object->SetTemporaryMark(true);
        }
    }
    if (g_Hooks.audioLevelLoad != nullptr)
        g_Hooks.audioLevelLoad();
    if (g_Hooks.unloadLevelObjects != nullptr)
        g_Hooks.unloadLevelObjects();
    else
        UnloadLevelObjects();
    // Each ID is looked up again instead of keeping pointers across the unload, which may have
    // destroyed objects.
    for (int32_t id : newlyMarked)
        if (Object* object = Object::FindObjectByInstanceID(id))
            object->SetTemporaryMark(false);

    // Index and name change before the integration below, so code that runs during it already sees
    // the new scene.
    state.loadedLevelIndex = index;
    state.hasLevelName = false;
    // A negative index means a scene from a bundle, which has no build index. Its name was left in
    // pendingLevelName by GetLevelPathAndIndex.
    if (index < 0)
    {
        state.hasLevelName = true;
        state.loadedLevelName = state.pendingLevelName;
        state.pendingLevelName.clear();
    }

    IntegrateLoadedLevel(levelPath, queue);

    // Sent after the integration, so active objects of the new scene get the message as well as
    // the kept ones. For a bundle scene the parameter is negative.
    MessageData data(kMessageParameterInt, index);
    SendMessageToAllActiveGameObjects(kOnLevelWasLoaded, data);
    GetGlobalCallbackList(kDidLoadLevelCallbacks).Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}

bool IsLevelInLoadedBundle(const std::string& name)
{
    PersistentManager* persistent = GetPersistentManager();
    return persistent != nullptr && persistent->IsFileLoaded("BuildPlayer-" + name);
}

// An index of -1 asks for a lookup by name, in which a loaded bundle wins over the build settings.
// "Arena" in a bundle gives "BuildPlayer-Arena" and "BuildPlayer-Arena.sharedAssets" with outIndex
// still -1; build index 3 gives its path from the settings and "sharedassets3.assets". On failure
// both paths are empty and outIndex is -1.
bool GetLevelPathAndIndex(const std::string& name, int index, std::string& levelPath, std::string& assetPath, int& outIndex)
{
    levelPath.clear();
    assetPath.clear();
    outIndex = -1;
    if (index == -1)
    {
        if (IsLevelInLoadedBundle(name))
        {
            levelPath = "BuildPlayer-" + name;
            assetPath = "BuildPlayer-" + name + ".sharedAssets";
            g_LevelState.pendingLevelName = name;
            return true;
        }
        BuildSettings* build = GetBuildSettingsPtr();
        index = build != nullptr ? build->GetLevelIndexByName(name) : -1;
    }
    BuildSettings* build = GetBuildSettingsPtr();
    const std::string path = build != nullptr ? build->GetLevelPathName(index) : std::string();
    if (!path.empty() && FileExists(path))
    {
        levelPath = path;
        outIndex = index;
        assetPath = "sharedassets" + std::to_string(index) + ".assets";
        return true;
    }
    char text[512];
    // snprintf cuts the text to the buffer, so a very long level name shortens the message instead
    // of overrunning it.
    std::snprintf(text, sizeof(text),
        "Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo add a level to the build settings use the menu File->Build Settings...",
        name.c_str(), index);
    ErrorString(text);
    return false;
}

PreloadLevelOperation* LoadLevelAsync(const std::string& levelPath, const std::string& assetPath, int levelIndex, int mode,
    bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->levelPath = levelPath;
    operation->assetPath = assetPath;
    operation->levelIndex = levelIndex;
    operation->mode = mode;
    operation->mustCompleteNextFrame = mustCompleteNextFrame;
    // Queued last, because the loading thread may start Perform once the operation is in the queue
    // and needs its fields set by then.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void DontDestroyOnLoad(Object& object)
{
    // An ID may be stored twice: the replace load gathers what it reaches in a set, so the object
    // is still marked once.
    g_LevelState.keptObjects.push_back(object.GetInstanceID());
}

std::string GetLoadedLevelName()
{
    // Scenes of the build take their name from the build settings, and bundle scenes use the name
    // recorded at integration. Before any load the index is -1 and hasLevelName is false, which
    // gives an empty string.
    if (g_LevelState.loadedLevelIndex >= 0)
    {
        BuildSettings* build = GetBuildSettingsPtr();
        return build != nullptr ? build->GetLevelName(g_LevelState.loadedLevelIndex) : std::string();
    }
    if (g_LevelState.hasLevelName)
        return g_LevelState.loadedLevelName;
    return std::string();
}
