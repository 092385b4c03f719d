# Outline tracing, simplification and tessellation of arbitrary sprite pixels.
tevlo_fuzzer(SpriteOutline DEPS tevlo_core)
