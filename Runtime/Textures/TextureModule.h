#pragma once
// Kept apart from the texture headers: the class registry's header and the
// graphics headers name some of the same constants.
#include "Runtime/Objects/BaseObject.h"

// Records the texture classes (Texture2D, Cubemap, Texture3D, SparseTexture,
// RenderTexture), the lightmap settings and light-probe groups
// with the class factory and connects textures to the rest of the engine:
// materials resolve saved texture references and unassigned properties
// through them, the device reloads them after a lost context, the built-in
// textures are made at graphics start-up and the loading manager uploads the
// textures its thread read. Call before the class tables are built.
void InstallTextureModule();
// Only the connections, for tests that register classes themselves.
void InstallTextureHooks();

// The texture classes, registered by InstallTextureModule.
void RegisterTextureClasses();
