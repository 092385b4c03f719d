// Class registration for the material tests, apart from the graphics headers
// (see MaterialModule.h).
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"

namespace materialtest
{
void RegisterMaterialTestClasses()
{
    InstallShaderAssetModule();
    InstallMaterialModule();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
}
}
