# A canvas rebuild of 1,000 quad elements in four materials (sort, groups,
# fill), and a re-batch after one colour change, each beside building the
# same mesh by hand.
tevlo_benchmark(CanvasBatching DEPS tevlo_ui tevlo_meshes tevlo_textures tevlo_objects tevlo_core)
