#pragma once

// Puts the terrain module in its engine-module slot: the terrain data asset
// replaces its class-table row when the engine registers its classes. Run
// before the engine starts.
void InstallTerrainModule();
