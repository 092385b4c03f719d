# Vector kernels against a naive scalar loop and a plain copy of the same bytes.
tevlo_benchmark(MathsTransformPoints DEPS tevlo_core)
tevlo_benchmark(MathsSkinning DEPS tevlo_core)
