# Interpolated heights of a terrain beside a plain bilinear sample of the
# same grid, and downward rays against the kit's height field beside the
# same rays against a mesh of the same triangles.
tevlo_benchmark(Terrain DEPS tevlo_terrain tevlo_physics_kit)
