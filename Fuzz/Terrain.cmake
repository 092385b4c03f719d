# A damaged terrain data asset read, checked, awoken with the physics module
# and sampled.
tevlo_fuzzer(TerrainData DEPS tevlo_terrain tevlo_misc tevlo_player tevlo_serialize tevlo_objects tevlo_core)
