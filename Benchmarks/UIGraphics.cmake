# The UI library's image regeneration and layout rebuild, each against the
# same work done by hand.
tevlo_benchmark(UIGraphics DEPS tevlo_ui_library tevlo_scripttestsupport tevlo_textures)
