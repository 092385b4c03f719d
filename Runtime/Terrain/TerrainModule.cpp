#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tree.h"

namespace
{
void RecordTerrainClasses(void*)
{
    RegisterEngineClasses({
        EngineClass<TerrainData>({.initialize = &TerrainManager::InitializeClass, .cleanup = &TerrainManager::CleanupClass}),
        EngineClass<TerrainCollider>({.initialize = &TerrainCollider::InitializeClass}),
        EngineClass<Tree>({.initialize = &Tree::InitializeClass}),
    });
    RecordModuleClasses(kTerrainModule);
}

void RegisterTerrainModule()
{
    RegisterModule(EngineModule{&RecordTerrainClasses, nullptr});
}
} // namespace

void InstallTerrainModule()
{
    SetStaticModuleRegistration(kTerrainModule, &RegisterTerrainModule);
}
