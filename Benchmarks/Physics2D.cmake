# 1,000 dynamic bodies stepped through the 2D physics module beside the same world stepped by the library directly.
tevlo_benchmark(Physics2DStep DEPS tevlo_physics2d)
