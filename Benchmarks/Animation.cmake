# 100 clips of 50 curves sampled per frame through the clip runtime, beside
# the same curves evaluated as keyframe curves.
tevlo_benchmark(AnimationClipSampling DEPS tevlo_databuilder tevlo_kinetra tevlo_core)
