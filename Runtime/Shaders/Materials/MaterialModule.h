#pragma once
// Kept apart from Material.h: the class registry's header and the graphics
// headers that materials need name some of the same constants.

// Records Material with the class factory and hooks the shader assets'
// whole-system events to every live material. Call before the class tables
// are built.
void InstallMaterialModule();
// Only the hooks, for tests that register classes themselves.
void InstallMaterialHooks();
