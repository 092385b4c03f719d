# Navigation tiles and tile sets as they come from asset files and carving.
tevlo_fuzzer(NavMeshTiles DEPS tevlo_navigation_tilebuilder)
