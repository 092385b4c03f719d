/*
 * Swaps levels on the main object tables: it destroys the objects of the old level and brings
 * those of a newly read one into play. A loaded level arrives as an awake queue, which goes
 * through ID registration, link repair and awakening in that order; a replacing load also installs
 * the level's managers before the awakening and cleans up after it. An additive load leaves the
 * current managers in place and merges the new lightmaps into the current settings, shifting the
 * loaded objects' lightmap indices to match.
 */
#include "Runtime/Misc/LevelIntegration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GarbageCollectSharedAssets.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/LoadedObjectLinks.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include <chrono>
#include <string>

namespace
{
constexpr int kRendererClassID = 25;
constexpr int kLightmapSettingsClassID = 157;
constexpr int kMonoBehaviourClassID = 114;
// Indices from 0 to 253 refer to a lightmap; 254 and above are left alone when indices are
// shifted.
constexpr int kFirstUnlightmappedIndex = 254;

// Runs an optional service, or does nothing when it is null. It takes only functions returning
// void, so services with a result are tested for null where they are used.
template<class... Params, class... Args>
void Call(void (*function)(Params...), Args&&... args)
{
    if (function != nullptr)
        function(static_cast<Args&&>(args)...);
}

const char* LightmapsModeName(int mode)
{
    switch (mode)
    {
        case 0: return "Single Lightmaps";
        case 1: return "Dual Lightmaps";
        case 2: return "Directional Lightmaps";
        case 3: return "RNM";
        default: return "Unknown";
    }
}

// The steps every completed load ends with.
void AfterLevelLoad()
{
    if (Object* physics = GetManagerTable().GetManagerIfExists(kPhysicsManagerSlot))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(kAfterLoadingCompleted);
    Call(GetEngineServices().applyQualitySettings, -1, 0);
}
}

// Appends to the output without clearing it. IDs are handed out instead of pointers because
// destroying one object may destroy others in the list.
void CollectUnloadableGameObjectIDs(std::vector<int>& output)
{
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    // A replace load marks what its kept objects reach; that survives.
    for (Object* object : gameObjects)
        if (!object->IsPersistent() && (object->GetHideFlags() & kDontSave) == 0 && !object->GetTemporaryMark())
            output.push_back(object->GetInstanceID());
}

void UnloadLevelObjects()
{
    auto start = std::chrono::steady_clock::now();
    std::vector<int> ids;
    CollectUnloadableGameObjectIDs(ids);
    // Roots first, each taking its hierarchy with it.
    for (int id : ids)
    {
        // Looked up afresh each time, since an object destroyed earlier in the loop may have taken
        // this one with it.
        Object* object = Object::FindObjectByInstanceID(id);
        if (object == nullptr || !object->IsDerivedFromClassID(GameObject::kClassID))
            continue;
        Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
        // An object without a transform counts as a root. Say A has child B, and C sits under a
        // DontSave parent: this loop destroys A together with B and skips C, which the next loop
        // destroys.
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectChecked(object, false);
    }
    // Then what is left: children of kept parents.
    for (int id : ids)
        DestroyObjectChecked(Object::FindObjectByInstanceID(id), false);

    // The level managers go after the game objects, so they still exist while the hierarchies are
    // torn down.
    ids.clear();
    GetManagerTable().CollectLevelManagerIDs(ids);
    for (int id : ids)
        DestroyObjectChecked(Object::FindObjectByInstanceID(id), false);

    GetGlobalCallbackList(kDidUnloadLevelObjectsCallbacks).Invoke();
    // Taken after the callbacks, so their time is included. The value goes from nanoseconds
    // through seconds to milliseconds: 2500000 ns prints as 2.500000.
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    ConsolePrintf("UnloadTime: %f ms\n", double(nanoseconds) * 1e-9 * 1000.0);
}

void FinishLoadedFile(const std::string& path, LoadedObjectAwakeQueue& queue)
{
    // The stream is dropped before the objects awake, and only if the persistent manager does not
    // report the file as loaded.
    if (PersistentManager* persistent = GetPersistentManager())
        if (!persistent->IsFileLoaded(path))
            persistent->UnloadStream(path);
    queue.AwakeAll(kDidLoadFromDisk);
}

void IntegrateLoadedLevel(const std::string& path, LoadedObjectAwakeQueue& queue)
{
    Call(GetEngineServices().resetPlatformInputAxes);
    queue.RegisterInstanceIDs();
    RepairLoadedObjectLinks(queue);
    // Installed ahead of the awakening in FinishLoadedFile, so objects that look up a manager
    // while awaking find the one of the new level.
    InstallLoadedManagers(queue);
    FinishLoadedFile(path, queue);
    PostLevelLoadCleanup();
}

// Unlike a replacing load, this installs no managers and runs no cleanup pass. Lightmaps are
// merged last, once the loaded objects are awake.
void IntegrateAdditiveLevel(const std::string& path, LoadedObjectAwakeQueue& queue)
{
    queue.RegisterInstanceIDs();
    RepairLoadedObjectLinks(queue);
    FinishLoadedFile(path, queue);
    MergeLoadedLightmapSettings(queue);
}

void LoadGlobalManagersFromMainData(LoadedObjectAwakeQueue& queue)
{
    Call(GetEngineServices().resetPlatformInputAxes);
    // The old level managers are removed before the loaded ones are installed in the table.
    DestroyLevelManagers();
    queue.RegisterInstanceIDs();
    RepairLoadedObjectLinks(queue);
    InstallLoadedManagers(queue);
    FinishLoadedFile("mainData", queue);
    AfterLevelLoad();
}

void PostLevelLoadCleanup()
{
    const EngineServices& services = GetEngineServices();
    UnloadUnusedAssetsImmediate(true);
    Call(services.flushTextMeshGenerators);
    Call(services.garbageCollectTempRenderTextures, 0);
    // A missing isGfxDevice counts as having a device; the call is skipped only when the service
    // is there and answers false.
    if (services.isGfxDevice == nullptr || services.isGfxDevice())
        Call(services.invalidateState);
    Call(services.scriptingGarbageCollect);
    Call(services.beginUpdateAllParticleSystems);
    Call(services.endUpdateAllParticleSystems);
    Call(services.updateAllParticleEmitters);
    Call(services.updateAllRenderers);
    AfterLevelLoad();
}

void MergeLoadedLightmapSettings(LoadedObjectAwakeQueue& queue)
{
    Object* loaded = nullptr;
    // Stops at the first lightmap settings object in bucket 0.
    for (int i = 0; i < queue.GetBucketSize(0) && loaded == nullptr; ++i)
    {
        Object* object = Object::FindObjectByInstanceID(queue.GetEntry(0, i).instanceID);
        if (object != nullptr && object->IsDerivedFromClassID(kLightmapSettingsClassID))
            loaded = object;
    }
    if (loaded == nullptr)
        return;

    const EngineServices& services = GetEngineServices();
    Object* current = GetManagerTable().GetManagerIfExists(kLightmapSettingsSlot);
    int loadedCount = services.getLightmapCount != nullptr ? services.getLightmapCount(*loaded) : 0;
    if (loadedCount > 0 && current != nullptr && current != loaded)
    {
        int currentMode = services.getLightmapsMode != nullptr ? services.getLightmapsMode(*current) : 0;
        int loadedMode = services.getLightmapsMode != nullptr ? services.getLightmapsMode(*loaded) : 0;
        // Differing modes only cause a warning; the lightmaps are still appended and the current
        // mode stays.
        if (currentMode != loadedMode)
        {
            std::string text = std::string("The loaded level has a different lightmaps mode than the current one. Current: ") +
                               LightmapsModeName(currentMode) + ". Loaded: " + LightmapsModeName(loadedMode) +
                               ". Will use: " + LightmapsModeName(currentMode) + ".";
            WarningString(text.c_str());
        }
        // The count has to be read before the append, which adds to the current settings. With 3
        // current lightmaps and 2 loaded ones, the loaded indices 0 and 1 become 3 and 4.
        int offset = services.getLightmapCount != nullptr ? services.getLightmapCount(*current) : 0;
        OffsetLoadedLightmapIndices(queue, offset);
        Call(services.appendLightmaps, *current, *loaded);
    }
    // Also reached when there was nothing to merge, so the loaded settings object does not linger
    // beside the current one.
    DestroyObjectChecked(loaded, false);
}

void OffsetLoadedLightmapIndices(LoadedObjectAwakeQueue& queue, int offset)
{
    // With no lightmaps in the current settings the loaded indices are already right.
    if (offset == 0)
        return;
    const EngineServices& services = GetEngineServices();
    // Shifting needs both the getter and the setter, so renderers are skipped if either is null;
    // the terrain step below still runs.
    if (services.getRendererLightmapIndex != nullptr && services.setRendererLightmapIndex != nullptr)
    {
        for (int i = 0; i < queue.GetBucketSize(4); ++i)
        {
            Object* object = Object::FindObjectByInstanceID(queue.GetEntry(4, i).instanceID);
            if (object == nullptr || !object->IsDerivedFromClassID(kRendererClassID))
                continue;
            int index = services.getRendererLightmapIndex(*object);
            if (index >= 0 && index < kFirstUnlightmappedIndex)
                services.setRendererLightmapIndex(*object, index + offset);
        }
    }

    const UnloadUnusedAssetsHooks& scripts = GetUnloadUnusedAssetsHooks();
    // Terrains are script components, recognised by comparing their script's instance ID with that
    // of the built-in "Terrain" script.
    Object* terrainScript = GetBuiltinResourceManager().GetResource(Object::StringToClassID("MonoScript"), "Terrain");
    if (terrainScript == nullptr || scripts.getScriptInstanceID == nullptr)
        return;
    for (int i = 0; i < queue.GetBucketSize(7); ++i)
    {
        Object* object = Object::FindObjectByInstanceID(queue.GetEntry(7, i).instanceID);
        // Tests for the exact class, not a derived one, before the cast to Component below.
        if (object == nullptr || object->GetCachedClassID() != kMonoBehaviourClassID)
            continue;
        if (scripts.getScriptInstanceID(static_cast<Component&>(*object)) != terrainScript->GetInstanceID())
            continue;
        // The message carries the amount to shift by, not a finished index.
        MessageData data(kMessageParameterInt, offset);
        SendMessageToObject(*object, kShiftLightmapIndex, data);
    }
}
