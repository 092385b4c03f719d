#pragma once

// Records the procedural classes (SubstanceArchive, ProceduralMaterial,
// ProceduralTexture) with the class factory, the archive's class callbacks
// that make the procedural-texture system after graphics start-up and
// destroy it at clean-up, and connects the system to the rest of the engine:
// the player loop's per-frame integration, material cloning and the
// textures' reload after a device reset. Call before the class tables are
// built.
void InstallSubstanceModule();
// Only the connections, for tests that register classes themselves.
void InstallSubstanceHooks();
