# Navigation tiles and tile sets as they come from asset files and carving.
tevlo_fuzzer(NavMeshTiles DEPS tevlo_navigation_tilebuilder)
# The navigation mesh asset as read from a file, built and searched.
tevlo_fuzzer(NavMeshAsset DEPS tevlo_navigation tevlo_navigation_tilebuilder tevlo_misc tevlo_player tevlo_serialize tevlo_objects tevlo_core)
