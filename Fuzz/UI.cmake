# The canvas layer's four classes read from fuzzed serialized bytes into a
# small canvas, then one update and one batch on the null device.
tevlo_fuzzer(UIClasses DEPS tevlo_ui tevlo_misc tevlo_player tevlo_camera tevlo_core)
