/*
 * Hooks the terrain classes into the engine in three steps: InstallTerrainModule stores a
 * registration function in the terrain slot, that function hands the engine a module entry, and
 * the entry's callback registers the classes with their start and end hooks.
 */
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tree.h"

void RegisterModuleClasses_Terrain(void*)
{
    RegisterEngineClasses({
        EngineClass<TerrainData>({.initialize = &TerrainManager::InitializeClass, .cleanup = &TerrainManager::CleanupClass}),
        // The collider is recorded here: the physics module lies below the
        // terrain and cannot name it.
        EngineClass<TerrainCollider>({.initialize = &TerrainCollider::InitializeClass}),
        EngineClass<Tree>({.initialize = &Tree::InitializeClass}),
    });
    RecordModuleClasses(kTerrainModule);
}

void RegisterModule_Terrain()
{
    // Nothing is registered yet at this point; the classes follow when the entry's callback is
    // run.
    RegisterModule(EngineModule{&RegisterModuleClasses_Terrain, nullptr});
}

void InstallTerrainModule()
{
    SetStaticModuleRegistration(kTerrainModule, &RegisterModule_Terrain);
}
