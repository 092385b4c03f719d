# A camera's cull, record building and sorting, and forward drawing over a
# scene of 1k, 10k and 100k renderers, each size against the one ten times
# smaller (goal: within 13 times, linear within 1.3x per decade).
tevlo_benchmark(SceneRender DEPS tevlo_camera tevlo_meshes tevlo_materials tevlo_textures tevlo_misc tevlo_gfxdevice_gles)
