# Clip constants read from fuzzed streams, validated, then sampled.
tevlo_fuzzer(AnimationClipConstant DEPS tevlo_kinetra tevlo_transfer tevlo_core)
# Controller constants read from fuzzed streams, validated, then advanced
# frame by frame with their state machines and blend trees.
tevlo_fuzzer(AnimatorControllerConstant DEPS tevlo_kinetra tevlo_transfer tevlo_core)
