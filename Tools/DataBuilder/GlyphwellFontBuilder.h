#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Transfer/ByteVector.h"

class DataFolderBuilder;
class MonoBehaviour;
class MonoManager;
struct DistanceFieldFont;

// The text library's default font asset, at the resources path
// "Fonts/ARIAL SDF": DejaVu Sans sampled into a distance-field atlas
// ("ARIAL SDF Atlas", Alpha8), its material ("ARIAL SDF Material", the
// distance-field shader over the atlas) and the font asset itself, a
// scriptable object of class Glyx.GlyphwellFont with its face record, glyph
// list and kerning table stored. Adds "Glyphwell.dll" to the script
// manager's assemblies. Null (with an error in the log) when the face cannot
// be sampled or the classes are missing.
constexpr const char* kDefaultGlyphwellFontPath = "Fonts/ARIAL SDF";
constexpr const char* kDefaultGlyphwellFontSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
MonoBehaviour* AddDefaultGlyphwellFontData(DataFolderBuilder& builder, MonoManager& manager);

// The sampled font the asset above is written from (sampled once per
// process); tests build their expectations from it. Null when the face
// cannot be sampled.
const DistanceFieldFont* GetDefaultDistanceFieldFont(std::string* error = nullptr);

// The stored fields of Glyx.GlyphwellFont in their order, as the asset's
// script data: the face record, the atlas and material (references into the
// asset's own file), the kerning table, the glyph list, the unused pair, the
// changed flag and the three style weights. The glyph list is what the
// font's AddGlyphInfo makes of glyphs whose yOffset is the box's top less
// the padding: sorted by code, each yOffset the box's top above the
// baseline, and the face's ascender and descender extended by those tops.
ByteVector GlyphwellFontFields(const DistanceFieldFont& font, int32_t atlasLocalIdentifier, int32_t materialLocalIdentifier);
