tevlo_benchmark(ShaderPass DEPS tevlo_shaders)
