// The texture classes take their engine slots before the test process
// starts the engine, as the player's start-up does. Kept apart from the
// graphics headers, whose constants the class registry's also name.
#include "Runtime/Textures/TextureModule.h"

namespace
{
const bool g_Installed = (InstallTextureModule(), true);
}

bool TextureBindingModulesInstalled() { return g_Installed; }
