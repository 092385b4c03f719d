# One frame of a 513 x 513 terrain through the patch renderer on the ES 3.0
# device beside raw GL drawing the same patches and strips, and one detail
# patch built beside a plain fill of a mesh of the same size.
tevlo_benchmark(TerrainDraw DEPS tevlo_terrain tevlo_meshes tevlo_materials tevlo_textures tevlo_misc tevlo_gfxdevice_gles)
