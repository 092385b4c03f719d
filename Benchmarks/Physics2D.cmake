# 1,000 dynamic bodies stepped through the 2D physics module beside the same world stepped by the library directly.
tevlo_benchmark(Physics2DStep DEPS tevlo_physics2d)
# 10,000 ray casts into 1,000 static box colliders through the 2D module beside the library's own ray cast.
tevlo_benchmark(Physics2DQueries DEPS tevlo_physics2d)
