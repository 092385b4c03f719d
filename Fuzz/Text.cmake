# Rich-text markup and text layout over a static and a dynamic font.
tevlo_fuzzer(TextLayout DEPS tevlo_text tevlo_meshes tevlo_textures tevlo_objects tevlo_core)
