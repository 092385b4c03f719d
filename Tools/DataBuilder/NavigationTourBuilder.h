#pragma once

class DataFolderBuilder;
class MonoManager;

// The navigation tour (Tools/DefaultScripts/NavigationTourScripts.h) in
// scene 0: a navigation mesh of 4 × 4 floor tiles with a wall and a gap,
// baked by the tile builder and named by the scene's navigation settings;
// two agents, the off-mesh link across the gap between its two end
// objects, a carving obstacle, a crowd obstacle the tour sweeps, and the
// tour's script. Nothing without the navigation classes.
void AddNavigationTourData(DataFolderBuilder& builder, MonoManager& manager);

// The tour's variant over the terrain tour's hill in scene 0
// (NavigationTerrainTourLayout): the hill's terrain, a floor baked under it
// whose mesh names the terrain for its heights, two agents standing on the
// terrain and the variant's script. Nothing without the navigation and
// terrain classes.
void AddNavigationTerrainTourData(DataFolderBuilder& builder, MonoManager& manager);
