# Random code units as rich text: every '<' goes through the tag parser as
# the text layout hands it over.
tevlo_fuzzer(GlyphwellRichText DEPS tevlo_glyphwell tevlo_core)
