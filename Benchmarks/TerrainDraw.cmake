# Terrain drawing: one frame of a 513 x 513 terrain through the patch
# renderer on the ES 3.0 device beside raw GL drawing the same patches and
# strips, and one detail patch built beside a plain fill of a mesh of the
# same size.
tevlo_benchmark(TerrainDraw DEPS tevlo_terrain tevlo_meshes tevlo_materials tevlo_textures tevlo_misc tevlo_gfxdevice_gles)
# The tree renderer's rebuild of a billboard mesh of 16,383 trees beside a
# plain fill of the same vertices and indices, with the engine running
# without graphics.
tevlo_benchmark(TerrainTreeDraw DEPS tevlo_terrain tevlo_misc tevlo_player tevlo_serialize tevlo_objects tevlo_core)
