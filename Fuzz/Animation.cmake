# Clip constants read from fuzzed streams, validated, then sampled.
tevlo_fuzzer(AnimationClipConstant DEPS tevlo_kinetra tevlo_transfer tevlo_core)
