# Path queries on a tiled navigation mesh beside a plain search of the same graph.
tevlo_benchmark(Navigation DEPS tevlo_navigation_tilebuilder)
# Carving a tile under obstacles beside reloading it; the navigation frame
# step beside the crowd update alone.
tevlo_benchmark(NavigationCarving DEPS tevlo_navigation tevlo_navigation_tilebuilder tevlo_misc tevlo_player tevlo_serialize tevlo_objects tevlo_core)
