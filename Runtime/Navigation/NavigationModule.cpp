/*
 * Registers the navigation classes with the engine in three stages: InstallNavigationModule stores
 * RegisterModule_Navigation in the module slot, that function adds the module to the engine's
 * list, and the module's callback registers the classes.
 */
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"

void RegisterModuleClasses_Navigation(void*)
{
    // Classes listed without callbacks get no class-level set-up here; the NavMeshSettings pair
    // creates and destroys the NavMeshManager.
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

void RegisterModule_Navigation()
{
    RegisterModule(EngineModule{&RegisterModuleClasses_Navigation, nullptr});
}

void InstallNavigationModule()
{
    SetStaticModuleRegistration(kNavigationModule, &RegisterModule_Navigation);
}
