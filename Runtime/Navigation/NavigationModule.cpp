#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"

namespace
{
void RecordNavigationClasses(void*)
{
    RegisterEngineClasses({
        EngineClass<NavMeshLayers>(),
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
