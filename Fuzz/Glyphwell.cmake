# Random code units as rich text: every '<' goes through the tag parser as
# the text layout hands it over.
tevlo_fuzzer(GlyphwellRichText DEPS tevlo_glyphwell tevlo_core)
# Fuzzed text through the text component's rebuild: tags, layout, wrapping,
# alignment, underlines and the vertex arrays.
tevlo_fuzzer(GlyphwellLayout DEPS tevlo_glyphwell tevlo_scriptapi tevlo_player tevlo_mono tevlo_objects tevlo_core)
