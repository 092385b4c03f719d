# Path queries on a tiled navigation mesh beside a plain search of the same graph.
tevlo_benchmark(Navigation DEPS tevlo_navigation_tilebuilder)
