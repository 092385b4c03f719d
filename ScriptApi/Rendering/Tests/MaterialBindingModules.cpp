// The shader asset and material classes take their engine slots before the
// test process starts the engine, as the player's start-up does. Kept apart
// from the graphics headers, whose constants the class registry's also name.
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"

namespace
{
const bool g_Installed = (InstallShaderAssetModule(), InstallMaterialModule(), true);
}

bool MaterialBindingModulesInstalled() { return g_Installed; }
