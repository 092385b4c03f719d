#pragma once

class DataFolderBuilder;
class MonoManager;

// The terrain tour (Tools/DefaultScripts/TerrainTourScripts.h) in scene 0:
// a terrain data asset of a hill (129 x 129 samples with noise on its
// flank, two texture layers, one kind of tree whose prefab carries a
// capsule collider, forty trees), the "Terrain" game object with the
// built-in Terrain script and a terrain collider over it, a wind zone, the
// dropped "Ball" and the "Roller" (rigid bodies on the layer rays ignore)
// and the tour's script. Nothing without the terrain classes.
void AddTerrainTourData(DataFolderBuilder& builder, MonoManager& manager);
