#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A distance-field font sampled from a font file: the face metrics, one
// rectangle per glyph in a single-channel atlas of signed distances, and the
// face's kerning pairs, in the units of the atlas (texels at the sampling
// size). Glyph rectangles are the glyph's own box; the atlas holds
// `padding` texels of distance field around each. Rectangle y and atlas row
// 0 are at the atlas's top.
struct DistanceFieldFaceInfo
{
    std::string name;
    float pointSize = 0;
    float padding = 0;
    float lineHeight = 0;
    float baseline = 0;
    float ascender = 0;
    float descender = 0;
    float centerLine = 0;
    float underline = 0;
    float underlineThickness = 0;
};

struct DistanceFieldGlyph
{
    int32_t id = 0;
    float x = 0, y = 0, width = 0, height = 0;
    float xOffset = 0; // from the pen to the box's left edge
    float yOffset = 0; // the box's top above the baseline
    float xAdvance = 0;
};

struct DistanceFieldKerningPair
{
    int32_t left = 0;
    int32_t right = 0;
    float offset = 0;
};

struct DistanceFieldFont
{
    DistanceFieldFaceInfo face;
    std::vector<DistanceFieldGlyph> glyphs; // ascending codes
    std::vector<DistanceFieldKerningPair> kerning; // ascending (left, right)
    int atlasWidth = 0;
    int atlasHeight = 0;
    // Texel = 0.5 - distance / (2 * gradientScale), as a byte: 128 at the
    // outline, higher inside; distance in atlas texels, positive outside.
    std::vector<uint8_t> atlas;
    float gradientScale = 0;
};

struct DistanceFieldFontSettings
{
    int pointSize = 48;
    int padding = 5;
    int atlasSize = 512;
    // Glyphs are rasterised at this many times the point size and their
    // distances sampled back down.
    int oversampling = 8;
    uint32_t firstCode = 32;
    uint32_t lastCode = 126;
    // Codes sampled after the range (ascending, each above lastCode), for
    // the few characters beyond it that texts use.
    std::vector<uint32_t> extraCodes;
};

// Samples the face; false with the reason in `error` when the file cannot be
// read or opened, or the glyphs do not fit the atlas.
bool BuildDistanceFieldFont(const std::string& fontPath, const DistanceFieldFontSettings& settings, DistanceFieldFont& out,
                            std::string& error);

// The atlas texel value of a signed distance (atlas texels, positive
// outside) under a gradient scale.
uint8_t EncodeDistance(float distance, float gradientScale);
