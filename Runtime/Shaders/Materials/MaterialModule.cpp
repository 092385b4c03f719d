/*
 * Adds Material to the engine's class list before installing the shader hooks.
 */
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Materials/Material.h"

void InstallMaterialModule()
{
    RegisterEngineClasses({EngineClass<Material>()});
    InstallMaterialHooks();
}
