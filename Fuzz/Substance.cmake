# Procedural materials, textures and packages read from fuzzed bytes, and the
# test kit's package and linked-graph readers.
tevlo_fuzzer(ProceduralData DEPS tevlo_substance tevlo_textures tevlo_serialize tevlo_objects tevlo_core)
