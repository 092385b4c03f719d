// Class registration for the sprite drawing tests, apart from the graphics
// headers.
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"

namespace spritetest
{
void RegisterSpriteTestClasses()
{
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallTextureModule();
    InstallRendererModule();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
}
}
