#pragma once

// Puts the terrain module in its engine-module slot: the terrain data asset
// replaces its class-table row when the engine registers its classes. Run
// before the engine starts.
void InstallTerrainModule();

// The module's pair: the class recorder and the registration that appends
// the module to the engine's list.
void RegisterModuleClasses_Terrain(void* argument);
void RegisterModule_Terrain();
