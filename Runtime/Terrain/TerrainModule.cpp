#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
void RecordTerrainClasses(void*)
{
    RegisterEngineClasses({
        EngineClass<TerrainData>(),
        EngineClass<TerrainCollider>({.initialize = &TerrainCollider::InitializeClass}),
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
