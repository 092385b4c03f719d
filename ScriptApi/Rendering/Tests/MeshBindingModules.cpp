// The mesh and renderer classes take their engine slots before the test
// process starts the engine, as the player's start-up does.
#include "Runtime/Meshes/RendererModule.h"

namespace
{
const bool g_Installed = (InstallRendererModule(), true);
}

bool MeshBindingModulesInstalled() { return g_Installed; }
