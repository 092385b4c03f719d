// Kept apart: the class table's headers and the shader headers do not mix.
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"

void EnsureShaderAssetTestClasses();

void EnsureShaderAssetTestClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    InstallShaderAssetModule();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
}
