# Instantiating a 1,000-object hierarchy beside building the same hierarchy by hand in code.
tevlo_benchmark(Cloning DEPS tevlo_objects)
