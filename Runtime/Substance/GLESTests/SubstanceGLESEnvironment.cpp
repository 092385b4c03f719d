// Class registration for the procedural drawing tests, apart from the
// graphics headers.
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Substance/SubstanceModule.h"
#include "Runtime/Textures/TextureModule.h"

namespace substancetest
{
void RegisterSubstanceDrawingClasses()
{
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallTextureModule();
    InstallSubstanceModule();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
}
} // namespace substancetest
