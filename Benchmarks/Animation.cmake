# 100 clips of 50 curves sampled per frame through the clip runtime, beside
# the same curves evaluated as keyframe curves.
tevlo_benchmark(AnimationClipSampling DEPS tevlo_databuilder tevlo_kinetra tevlo_core)
# One frame of 10,000 animators of a two-state controller (state machines
# and layer evaluation), per animator, beside the same frame of 1,000: the
# ratio shows how the per-animator cost scales.
tevlo_benchmark(AnimatorScaling DEPS tevlo_kinetra tevlo_core)
