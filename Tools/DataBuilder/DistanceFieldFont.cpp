/*
 * Turns a font file into a distance-field atlas with metrics, glyph boxes and kerning. Glyphs are
 * rendered several times too large, their coverage becomes distances, and one distance per atlas
 * texel is kept as a byte. Lengths end up in texels at the sampling size: bitmap measures are
 * divided by the oversampling, while face metrics and kerning are scaled from font units. A
 * failure part way leaves the output partly filled, so only the returned flag tells whether it can
 * be used.
 */
#include "Tools/DataBuilder/DistanceFieldFont.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "Tools/DataBuilder/SignedDistanceField.h"

namespace
{
struct FreeTypeSession
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeSession()
    {
        // The face goes first, because FT_Done_FreeType also destroys the faces of its library and
        // would leave this pointer dangling.
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

// 26.6 fixed point counts 64ths of a pixel, so 96 becomes 1.5.
float FromFixed26_6(FT_Pos v) { return float(v) / 64.0f; }
} // namespace

uint8_t EncodeDistance(float distance, float gradientScale)
{
    // With a scale of 6, distance 0 gives 0.5 and byte 128, 3 texels outside gives 0.25 and byte
    // 64, and 6 texels or more outside gives 0. The scale must not be 0.
    const float v = 0.5f - distance / (2.0f * gradientScale);
    const float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return uint8_t(std::lround(clamped * 255.0f));
}

bool BuildDistanceFieldFont(const std::string& fontPath, const DistanceFieldFontSettings& settings, DistanceFieldFont& out,
                            std::string& error)
{
    out = DistanceFieldFont();
    // less_equal makes is_sorted refuse equal neighbours too, so the extra codes must rise
    // strictly. With the check against lastCode, this keeps a code from being sampled twice and
    // the glyph list ascending.
    if (settings.pointSize <= 0 || settings.padding < 0 || settings.atlasSize <= 0 || settings.oversampling <= 0 ||
        settings.lastCode < settings.firstCode ||
        !std::is_sorted(settings.extraCodes.begin(), settings.extraCodes.end(), std::less_equal<uint32_t>()) ||
        (!settings.extraCodes.empty() && settings.extraCodes.front() <= settings.lastCode))
    {
        error = "invalid distance-field font settings";
        return false;
    }
    FreeTypeSession ft;
    if (FT_Init_FreeType(&ft.library) != 0)
    {
        error = "the glyph rasteriser could not be started";
        return false;
    }
    if (FT_New_Face(ft.library, fontPath.c_str(), 0, &ft.face) != 0)
    {
        error = "the font " + fontPath + " cannot be opened";
        return false;
    }
    const int over = settings.oversampling;
    const int pad = settings.padding;
    const float size = float(settings.pointSize);
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(settings.pointSize * over)) != 0)
    {
        error = "the font cannot be sampled at that size";
        return false;
    }

    DistanceFieldFaceInfo& face = out.face;
    face.name = ft.face->family_name != nullptr ? ft.face->family_name : "";
    face.pointSize = size;
    face.padding = float(pad);
    // Font units to texels: at size 48 with 2048 units per em, an ascender of 1536 becomes 36. The
    // oversampling plays no part here.
    const float unitScale = size / float(ft.face->units_per_EM);
    face.lineHeight = float(ft.face->height) * unitScale;
    face.ascender = float(ft.face->ascender) * unitScale;
    face.descender = float(ft.face->descender) * unitScale;
    face.baseline = 0.0f;
    face.centerLine = (face.ascender + face.descender) * 0.5f;
    face.underline = float(ft.face->underline_position) * unitScale;
    face.underlineThickness = float(ft.face->underline_thickness) * unitScale;

    out.atlasWidth = settings.atlasSize;
    out.atlasHeight = settings.atlasSize;
    // The scale is one more than the padding, so the field has not run out at the cell's border:
    // with padding 5, 5 texels outside still encodes as 21. The huge distance fills the unused
    // atlas with 0.
    out.atlas.assign(size_t(out.atlasWidth) * size_t(out.atlasHeight), EncodeDistance(1e9f, float(pad + 1)));
    out.gradientScale = float(pad + 1);

    // Shelf packing, left to right and top to bottom, one texel apart.
    int penX = 1, penY = 1, shelf = 0;
    std::vector<uint32_t> codes;
    for (uint32_t code = settings.firstCode; code <= settings.lastCode; ++code)
        codes.push_back(code);
    codes.insert(codes.end(), settings.extraCodes.begin(), settings.extraCodes.end());
    for (const uint32_t code : codes)
    {
        // Index 0 means the face has no glyph for the code; such codes are left out without an
        // error.
        const FT_UInt index = FT_Get_Char_Index(ft.face, code);
        if (index == 0 || FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = ft.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Blank glyphs such as the space have no bitmap to check and carry on, since their advance
        // is still needed.
        if (bitmap.width > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        {
            error = "the rasteriser gave no grey-level glyph";
            return false;
        }
        DistanceFieldGlyph g;
        g.id = int32_t(code);
        g.xAdvance = FromFixed26_6(slot->advance.x) / float(over);
        const int bw = int(bitmap.width), bh = int(bitmap.rows);
        // The glyph's box in atlas texels, whole texels around the bitmap.
        const int w = (bw + over - 1) / over;
        // Rounds up: 100 rows at oversampling 8 give 13 texels, as 12 would cut off the last 4
        // rows.
        const int h = (bh + over - 1) / over;
        g.xOffset = float(slot->bitmap_left) / float(over);
        g.yOffset = float(slot->bitmap_top) / float(over);
        g.width = float(w);
        g.height = float(h);
        const int cellW = w + 2 * pad, cellH = h + 2 * pad;
        // The shelf is full, so the next one starts a texel below the tallest cell of this one.
        if (penX + cellW + 1 > out.atlasWidth)
        {
            penX = 1;
            penY += shelf + 1;
            shelf = 0;
        }
        // The width test catches a cell too wide even for an empty shelf, which starting a new one
        // cannot help.
        if (penY + cellH + 1 > out.atlasHeight || cellW + 2 > out.atlasWidth)
        {
            error = "the glyphs do not fit the atlas";
            return false;
        }
        g.x = float(penX + pad);
        g.y = float(penY + pad);
        if (bw > 0 && bh > 0)
        {
            // The oversampled cell with the bitmap at its padded place.
            const int hiW = cellW * over, hiH = cellH * over;
            // Zero coverage is outside the glyph, so the padding and the rounded-up margin need no
            // further writes.
            std::vector<uint8_t> coverage(size_t(hiW) * size_t(hiH), 0);
            for (int y = 0; y < bh; ++y)
            {
                const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
                std::copy(row, row + bw, coverage.begin() + ptrdiff_t((pad * over + y) * hiW + pad * over));
            }
            // The last argument is padding + 2 texels in oversampled pixels, one texel beyond the
            // distance at which the encoding reaches 0.
            const std::vector<float> distances = ComputeSignedDistances(coverage.data(), hiW, hiH, float((pad + 2) * over));
            for (int ty = 0; ty < cellH; ++ty)
                for (int tx = 0; tx < cellW; ++tx)
                {
                    // Takes the pixel at the middle of each texel's block: at oversampling 8,
                    // columns 4, 12, 20 and so on. Dividing by the oversampling below turns the
                    // distance into texels.
                    const float d = distances[size_t(ty * over + over / 2) * size_t(hiW) + size_t(tx * over + over / 2)];
                    out.atlas[size_t(penY + ty) * size_t(out.atlasWidth) + size_t(penX + tx)] =
                        EncodeDistance(d / float(over), out.gradientScale);
                }
        }
        penX += cellW + 1;
        shelf = std::max(shelf, cellH);
        out.glyphs.push_back(g);
    }

    if (FT_HAS_KERNING(ft.face))
        for (const DistanceFieldGlyph& left : out.glyphs)
            for (const DistanceFieldGlyph& right : out.glyphs)
            {
                // Unscaled kerning comes in font units, so the same factor as for the face metrics
                // applies. Pairs with no horizontal shift are left out.
                FT_Vector k{0, 0};
                if (FT_Get_Kerning(ft.face, FT_Get_Char_Index(ft.face, FT_ULong(left.id)), FT_Get_Char_Index(ft.face, FT_ULong(right.id)),
                                   FT_KERNING_UNSCALED, &k) == 0 &&
                    k.x != 0)
                    out.kerning.push_back({left.id, right.id, float(k.x) * unitScale});
            }
    return true;
}
