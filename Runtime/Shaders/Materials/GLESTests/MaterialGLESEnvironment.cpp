// Class registration for the drawing tests, apart from the graphics headers.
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
