# Terrain drawing: rebuilding a billboard mesh of 16,383 trees beside a
# plain fill of the same vertices and indices.
tevlo_benchmark(TerrainDraw DEPS tevlo_terrain tevlo_misc tevlo_player tevlo_serialize tevlo_objects tevlo_core)
