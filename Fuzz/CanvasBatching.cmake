# The canvas batcher over generated element lists.
tevlo_fuzzer(CanvasBatching DEPS tevlo_ui tevlo_meshes tevlo_textures tevlo_objects tevlo_core)
