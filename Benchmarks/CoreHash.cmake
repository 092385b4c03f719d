tevlo_benchmark(CollisionCache DEPS tevlo_core)
