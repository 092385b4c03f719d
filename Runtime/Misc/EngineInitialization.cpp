#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GarbageCollectSharedAssets.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include <vector>

#ifndef TEVLO_SOURCE_REVISION
#define TEVLO_SOURCE_REVISION "000000000000"
#endif

namespace
{
constexpr int kRuntimePlatform = 8;
bool g_GraphicsInitialized = false;
bool g_InitializedWithoutGraphics = false;

template<class... Params, class... Args>
void Call(void (*function)(Params...), Args&&... args)
{
    if (function != nullptr)
        function(static_cast<Args&&>(args)...);
}

template<class Predicate>
void DestroyGameObjectsWhere(Predicate predicate)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(Object::kClassID, &ids, false);
    for (int id : ids)
    {
        Object* object = Object::FindObjectByInstanceID(id);
        if (object != nullptr && object->IsDerivedFromClassID(GameObject::kClassID) && predicate(*object))
            DestroyObjectChecked(object, false);
    }
}

// Callers hold the object mutex.
template<class Predicate>
void DeleteObjectsWhere(Predicate predicate)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(Object::kClassID, &ids, false);
    for (int id : ids)
    {
        Object* object = Object::FindObjectByInstanceID(id);
        if (object != nullptr && predicate(*object))
            Object::DeleteObjectNoLock(object);
    }
}

// The object model cannot reach the persistent manager; the unloading of
// unused assets closes the files it leaves without objects through this.
void UnloadUnusedStreams()
{
    if (PersistentManager* persistent = GetPersistentManager())
        persistent->UnloadUnusedStreams();
}

bool IsDontSave(const Object& object) { return (object.GetHideFlags() & kDontSave) != 0; }
bool IsGameManager(const Object& object) { return object.IsDerivedFromClassID(GameManager::kClassID); }
}

const char* GetEngineVersionText()
{
    return "4.6.6f2 (" TEVLO_SOURCE_REVISION ")";
}

int GetRuntimePlatform() { return kRuntimePlatform; }

bool IsEngineGraphicsInitialized() { return g_GraphicsInitialized; }
bool IsEngineInitializedWithoutGraphics() { return g_InitializedWithoutGraphics; }

bool InitializeEngineWithoutGraphics()
{
    const EngineServices& services = GetEngineServices();
    SetCurrentThreadAsMainThread();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    MessageDispatcher::StaticInitialize();
    InitializeManagerTable();
    Call(services.createTempRenderTexturePool);
    Call(services.initializeScreenManager);
    InitializeModuleInterfaces();
    Call(services.initGUIManager);
    Object::InitializeAllClasses();
    UnloadUnusedAssetsHooks hooks = GetUnloadUnusedAssetsHooks();
    hooks.unloadUnusedStreams = &UnloadUnusedStreams;
    SetUnloadUnusedAssetsHooks(hooks);
    g_InitializedWithoutGraphics = true;
    return true;
}

bool InitializeEngineGraphics()
{
    if (g_GraphicsInitialized)
        return true;
    const EngineServices& services = GetEngineServices();
    ConsolePrintf("Initialize engine version: %s\n", GetEngineVersionText());
    CreateJobScheduler();
    Call(services.initPrismcode);
    Object::PostInitializeAllClasses();
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        dispatcher->Initialize();
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    resources.InitializeResources();
    resources.SetReady(true);
    if (services.getDefaultShader != nullptr)
        services.getDefaultShader();
    g_GraphicsInitialized = true;
    GetGlobalCallbackList(kDidInitializeGraphicsCallbacks).Invoke();
    return true;
}

void CleanupAllObjects(int mode)
{
    const EngineServices& services = GetEngineServices();
    // Passes 1 and 2: scene game objects through the destroy rules, which take
    // their hierarchies and components with them; DontSave ones last.
    DestroyGameObjectsWhere([](const Object& o) { return !o.IsPersistent() && !IsDontSave(o); });
    DestroyGameObjectsWhere([](const Object& o) { return !o.IsPersistent(); });

    Object::LockObjectCreation();
    Call(services.flushTextMeshGenerators);
    Call(services.releaseAllTempRenderTextures);
    Call(services.resetGrabPassTextures);
    // Passes 3 and 4: everything but the managers, directly.
    DeleteObjectsWhere([](const Object& o) { return !IsGameManager(o) && !IsDontSave(o); });
    DeleteObjectsWhere([](const Object& o) { return !IsGameManager(o); });
    // Pass 5: the manager table from the last slot down to slot 1. Making a
    // manager unpersistent takes the persistent manager's lock, which every
    // reader takes before the creation lock (a read registers the objects it
    // makes): the creation lock is let go meanwhile, so the two are never
    // taken in the other order. Each deletion takes it again.
    Object::UnlockObjectCreation();
    ReleaseManagersForShutdown();
    Object::LockObjectCreation();
    // Pass 6: whatever is left, the player settings among it.
    DeleteObjectsWhere([](const Object&) { return true; });
    Call(services.waitForScreenShotWriter);
    Object::UnlockObjectCreation();
}

void CleanupEngine()
{
    const EngineServices& services = GetEngineServices();
    if (services.isGfxDevice != nullptr && services.isGfxDevice())
        Call(services.finishRendering);
    Call(services.flushTextMeshGenerators);
    CleanupAllObjects(0);
    CleanupRegisteredMessageDescriptors();
    Object::CleanupAllClasses();
    Call(services.cleanupShaderModule);
    Call(services.destroyTempRenderTexturePool);
    Call(services.cleanupGUIManager);
    DestroyJobScheduler();
    Call(services.releaseCursorManager);
    Call(services.releaseScreenManager);
    CleanupLogListeners();
    g_InitializedWithoutGraphics = false;
}
