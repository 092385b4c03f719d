/*
 * These tests follow the default font from pixels to lookup tables. They check signed distances on
 * a plain square, then the glyphs, metrics and kerning sampled from the default face. The sampled
 * font is next turned into stored field bytes, read into a script font asset and written back for
 * comparison, after which enabling the asset builds its dictionaries. The sampled font is the
 * reference for what the asset must hold.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Libraries/Glyphwell/GlyphwellFont.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Tools/DataBuilder/DistanceFieldFont.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"
#include "Tools/DataBuilder/SignedDistanceField.h"

using namespace Glyx;

TEST(SignedDistanceField, DistancesOfASquareTable)
{
    const int w = 20, h = 20;
    std::vector<uint8_t> image(size_t(w * h), 0);
    for (int y = 6; y < 14; ++y)
        for (int x = 6; x < 14; ++x)
            image[size_t(y * w + x)] = 255;
    // The last argument limits the distance, and 100 is far beyond anything in a 20 by 20 image,
    // so the table sees unclamped values.
    const std::vector<float> d = ComputeSignedDistances(image.data(), w, h, 100.0f);
    ASSERT_EQ(d.size(), size_t(w * h));
    // The square covers 6 to 13 on both axes. A distance runs between pixel centres to the nearest
    // pixel of the other kind, less half a pixel, and is negative inside. From (9, 9) the nearest
    // outside pixel is at x = 5, four away, giving -3.5; from (0, 0) the nearest inside one is (6,
    // 6), giving the root of 72 less 0.5.
    const struct
    {
        int x, y;
        float expected;
    } cases[] = {
        {6, 10, -0.5f},                              // the inside edge
        {5, 10, 0.5f},                               // just outside
        {9, 9, -3.5f},                               // the centre, four pixels in
        {0, 10, 5.5f},                               // six pixels left
        {0, 0, std::sqrt(72.0f) - 0.5f},             // the corner, diagonally
        {19, 19, std::sqrt(36.0f + 36.0f) - 0.5f},   // the other corner
    };
    for (const auto& c : cases)
        EXPECT_NEAR(d[size_t(c.y * w + c.x)], c.expected, 1e-4f) << c.x << "," << c.y;

    // With no ink there is nothing to measure to, so each pixel gets the limit itself.
    std::vector<uint8_t> empty(size_t(w * h), 0);
    for (float v : ComputeSignedDistances(empty.data(), w, h, 7.0f))
        EXPECT_EQ(v, 7.0f);
    // A value of 200 counts as ink just as 255 does, and with no outside pixel the limit comes
    // back negative.
    std::vector<uint8_t> full(size_t(w * h), 200);
    for (float v : ComputeSignedDistances(full.data(), w, h, 7.0f))
        EXPECT_EQ(v, -7.0f);
    // A width of 0 means no pixels, so the null image is acceptable and the result is empty.
    EXPECT_TRUE(ComputeSignedDistances(nullptr, 0, 5, 1.0f).empty());
    // The encoding turns the sign round: the edge is 128, inside is brighter and outside darker,
    // and both ends are clamped to a byte.
    EXPECT_EQ(EncodeDistance(0.0f, 6.0f), 128);
    EXPECT_EQ(EncodeDistance(-100.0f, 6.0f), 255);
    EXPECT_EQ(EncodeDistance(100.0f, 6.0f), 0);
}

TEST(DistanceFieldFont, TheDefaultFaceIsSampledIntoTheAtlas)
{
    std::string error;
    const DistanceFieldFont* font = GetDefaultDistanceFieldFont(&error);
    ASSERT_NE(font, nullptr) << error;
    EXPECT_EQ(font->face.name, "DejaVu Sans");
    EXPECT_EQ(font->face.pointSize, 48.0f);
    EXPECT_EQ(font->face.padding, 5.0f);
    EXPECT_EQ(font->gradientScale, 6.0f);
    // Printable ASCII, space included, then the typographic apostrophe.
    ASSERT_EQ(font->glyphs.size(), 96u);
    // Codes 32 to 126 fill indices 0 to 94, so a code less 32 is its index, which the lookups
    // below rely on. The last glyph, at index 95, does not follow that rule.
    EXPECT_EQ(font->glyphs.front().id, 32);
    EXPECT_EQ(font->glyphs[94].id, 126);
    EXPECT_EQ(font->glyphs.back().id, 0x2019);
    EXPECT_GT(font->face.lineHeight, font->face.ascender);
    EXPECT_LT(font->face.descender, 0.0f);
    EXPECT_LT(font->face.underline, 0.0f);
    ASSERT_EQ(font->atlas.size(), size_t(font->atlasWidth) * size_t(font->atlasHeight));
    // The atlas holds one byte per texel, row by row; fractions of the coordinates are dropped.
    auto texel = [&](float x, float y) { return int(font->atlas[size_t(y) * size_t(font->atlasWidth) + size_t(x)]); };
    for (const DistanceFieldGlyph& g : font->glyphs)
    {
        SCOPED_TRACE(g.id);
        EXPECT_GE(g.x - font->face.padding, 0.0f);
        EXPECT_LE(g.x + g.width + font->face.padding, float(font->atlasWidth));
        EXPECT_LE(g.y + g.height + font->face.padding, float(font->atlasHeight));
        EXPECT_GT(g.xAdvance, 0.0f);
        // A glyph without a box, such as the space, has no ring to sample, but it must still pass
        // the advance check above.
        if (g.width == 0)
            continue;
        // The padding ring around the box is outside every glyph.
        EXPECT_LT(texel(g.x - font->face.padding, g.y + g.height / 2), 128);
        // This is the ring's last column: a box at x = 20, 10 wide with padding 5, has it at 34.
        EXPECT_LT(texel(g.x + g.width + font->face.padding - 1, g.y - font->face.padding), 128);
    }
    // Glyphs whose middle is ink: the vertical bar and the full stop.
    for (int code : {'|', 'l', '.'})
    {
        const DistanceFieldGlyph& g = font->glyphs[size_t(code - 32)];
        EXPECT_GT(texel(g.x + g.width / 2, g.y + g.height / 2), 128) << char(code);
    }
    // An 'O' is hollow: its middle is outside.
    const DistanceFieldGlyph& o = font->glyphs[size_t('O' - 32)];
    EXPECT_LT(texel(o.x + o.width / 2, o.y + o.height / 2), 128);
    for (size_t i = 1; i < font->kerning.size(); ++i)
    {
        const auto& a = font->kerning[i - 1];
        const auto& b = font->kerning[i];
        // Strictly rising order by left code, then right, also rules out a pair listed twice.
        EXPECT_TRUE(a.left < b.left || (a.left == b.left && a.right < b.right));
    }
    for (const auto& k : font->kerning)
        EXPECT_NE(k.offset, 0.0f);
}

// The asset's stored fields, read through the engine's script-field
// transfers into the font class and written back byte for byte; the font
// then builds its dictionaries from them.
TEST(DistanceFieldFont, TheStoredFieldsReadIntoTheFontAssetAndItsTablesBuild)
{
    const DistanceFieldFont* font = GetDefaultDistanceFieldFont();
    ASSERT_NE(font, nullptr);
    const ByteVector bytes = GlyphwellFontFields(*font, 0, 0);
    auto* asset = NewObject<GlyphwellFont>();
    ScriptClass* klass = ScriptClassSlot<GlyphwellFont>::klass;
    {
        MemoryCacheReader storage(bytes);
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
        TransferScriptFields(transfer, asset, klass, nullptr);
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
        // Ending exactly at the size shows that the class's fields account for every stored byte;
        // a missing or extra field would leave the position elsewhere.
        EXPECT_EQ(transfer.GetCachedReader().GetPosition(), bytes.size());
        transfer.GetCachedReader().EndRead();
    }
    ASSERT_NE(asset->m_fontInfo, nullptr);
    EXPECT_EQ(std::string(ScriptStringToUtf8(asset->m_fontInfo->Name).c_str()), "DejaVu Sans");
    EXPECT_EQ(asset->m_fontInfo->PointSize, 48.0f);
    EXPECT_EQ(asset->m_fontInfo->CharacterCount, 96);
    EXPECT_EQ(asset->m_fontInfo->AtlasWidth, float(font->atlasWidth));
    ASSERT_NE(asset->m_glyphInfoList, nullptr);
    ASSERT_EQ(asset->m_glyphInfoList->_size, 96);
    // 'A' is code 65, so it sits at index 33 of the list's backing array.
    const GlyphInfo* a = asset->m_glyphInfoList->Items()->Data()['A' - 32];
    EXPECT_EQ(a->id, 'A');
    EXPECT_EQ(a->xAdvance, font->glyphs['A' - 32].xAdvance);
    EXPECT_EQ(a->yOffset, font->glyphs['A' - 32].yOffset);
    ASSERT_NE(asset->m_kerningInfo, nullptr);
    ASSERT_NE(asset->m_kerningInfo->kerningPairs, nullptr);
    EXPECT_EQ(asset->m_kerningInfo->kerningPairs->_size, int32_t(font->kerning.size()));
    EXPECT_FLOAT_EQ(asset->BoldStyle, 0.75f);
    EXPECT_EQ(asset->ItalicStyle, 35);
    EXPECT_FALSE(asset->propertiesChanged);

    // Written back before OnEnable, so the comparison covers the fields just as they were read.
    ByteVector written;
    {
        MemoryCacheWriter storage(written);
        BinaryWriteTransfer transfer(0);
        transfer.GetCachedWriter().InitWrite(storage);
        TransferScriptFields(transfer, asset, klass, nullptr);
        transfer.GetCachedWriter().CompleteWriting();
    }
    EXPECT_EQ(written, bytes);

    asset->OnEnable();
    ASSERT_NE(asset->m_characterDictionary, nullptr);
    ASSERT_NE(asset->m_kerningDictionary, nullptr);
    // Codes 9, 10 and 13 are not among the 96 sampled glyphs, so finding them shows that building
    // the table adds entries for tab, line feed and carriage return.
    for (int code : {9, 10, 13, 32, 65, 126})
        EXPECT_NE(FindGlyph(asset->m_characterDictionary, code), nullptr) << code;
    // A tab's width is taken from the advance of 'A'.
    EXPECT_EQ(asset->m_fontInfo->TabWidth, a->xAdvance);
    for (const auto& k : font->kerning)
    {
        // Each sampled pair must be found under the key of its two codes, with its offset
        // unchanged.
        KerningPair* p = FindKerningPair(asset->m_kerningDictionary, KerningPairKey::KeyOf(k.left, k.right));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->XadvanceOffset, k.offset);
    }
}

TEST(DistanceFieldFont, TheFaceHasKerningPairs)
{
    const DistanceFieldFont* font = GetDefaultDistanceFieldFont();
    ASSERT_NE(font, nullptr);
    // DejaVu Sans kerns "AV", pulling the pair together.
    bool found = false;
    for (const auto& k : font->kerning)
        if (k.left == 'A' && k.right == 'V')
        {
            // Without this flag the test would pass on a font that has no such pair, as the offset
            // check would never run.
            found = true;
            EXPECT_LT(k.offset, 0.0f);
        }
    EXPECT_TRUE(found) << font->kerning.size() << " pairs";
}
