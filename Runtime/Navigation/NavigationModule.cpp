#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"

namespace
{
void RecordNavigationClasses(void*)
{
    RegisterEngineClasses({
        EngineClass<NavMeshLayers>(),
        EngineClass<NavMesh>(),
        EngineClass<NavMeshAgent>({.initialize = &NavMeshAgent::InitializeClass}),
        EngineClass<NavMeshSettings>({.initialize = &NavMeshSettings::InitializeClass, .cleanup = &NavMeshSettings::CleanupClass}),
        EngineClass<OffMeshLink>(),
        EngineClass<NavMeshObstacle>({.initialize = &NavMeshObstacle::InitializeClass}),
    });
    RecordModuleClasses(kNavigationModule);
}

void RegisterNavigationModule()
{
    RegisterModule(EngineModule{&RecordNavigationClasses, nullptr});
}
} // namespace

void InstallNavigationModule()
{
    SetStaticModuleRegistration(kNavigationModule, &RegisterNavigationModule);
}
