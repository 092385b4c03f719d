# World matrices of a large transform hierarchy beside a flat loop multiplying the same matrices.
tevlo_benchmark(TransformHierarchy DEPS tevlo_objects)
