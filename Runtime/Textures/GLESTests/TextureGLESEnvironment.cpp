// Class registration for the texture drawing tests, apart from the graphics headers
// (see TextureModule.h).
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"

namespace texturetest
{
void RegisterTextureTestClasses()
{
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallTextureModule();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
}
}
