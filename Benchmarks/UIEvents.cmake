# The event system's raycast over a canvas of 1,000 graphics against a plain
# point-in-rect loop over the same rectangles, and a click dispatched five
# levels up against calling the handler directly.
tevlo_benchmark(UIEvents DEPS tevlo_ui_library tevlo_scripttestsupport tevlo_textures)
