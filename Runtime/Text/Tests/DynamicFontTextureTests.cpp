// The glyph texture of a dynamic font: where glyphs land and what pixels
// they leave, packing without overlap, growth, and the rebuild with its
// notifications.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/Tests/TextTestFonts.h"

using namespace texttest;

namespace
{
struct Direct
{
    Direct()
    {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, kBuiltinFontSourcePath, 0, &face), 0);
    }
    ~Direct()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    const FT_Bitmap& Render(uint32_t code, int size)
    {
        FT_Set_Transform(face, nullptr, nullptr);
        EXPECT_EQ(FT_Set_Char_Size(face, 0, size * 64, 72, 72), 0);
        EXPECT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
        return face->glyph->bitmap;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The texel rectangle of a glyph record of the dynamic texture.
struct Texels
{
    int x, y, w, h;
};
Texels TexelsOf(const CharacterInfo& info, int width, int height)
{
    return Texels{int(std::lround(info.uv.x * width)), int(std::lround((info.uv.y + info.uv.height) * height)),
                  int(std::lround(info.uv.width * width)), int(std::lround(-info.uv.height * height))};
}

const CharacterInfo* Record(const Font& font, uint32_t code)
{
    for (const CharacterInfo& info : font.GetCharacterRects())
        if (uint32_t(info.index) == code)
            return &info;
    return nullptr;
}

int g_Rebuilt = 0;
int g_DepthAtCallback = -1;
size_t g_CacheAtCallback = 0;
std::vector<int> g_AppliesAtCallback;
std::vector<TextMesh*> g_Meshes;

void OnRebuilt(Font&)
{
    ++g_Rebuilt;
    g_DepthAtCallback = Font::GetRebuildDepth();
    g_CacheAtCallback = TextMeshGenerator::GetCacheSize();
    g_AppliesAtCallback.clear();
    for (TextMesh* mesh : g_Meshes)
        g_AppliesAtCallback.push_back(mesh->GetApplyCount());
}

class DynamicTexture : public ::testing::Test
{
protected:
    void SetUp() override { Font::SetTextureKeepsCpuCopy(true); }
    void TearDown() override
    {
        TextMeshGenerator::Flush();
        Font::SetTextureKeepsCpuCopy(false);
        Font::SetTextureRebuiltHandler(nullptr);
    }
    static Texture2D& TextureOf(Font& font) { return *dynamic_cast<Texture2D*>(static_cast<Texture*>(font.GetTexture())); }
    static bool Cache(Font& font, const std::u16string& text, int size = 0)
    {
        return font.CacheCharactersForText(text.data(), int(text.size()), size, 0, {});
    }
    TextFonts m_Fonts;
};
}

TEST_F(DynamicTexture, GlyphsLandAtTheCellOriginWithTheirPixels)
{
    Direct direct;
    Font* font = m_Fonts.MakeDynamic(16, 1, 2);
    ASSERT_TRUE(Cache(*font, u"A \u2014"));
    Texture2D& texture = TextureOf(*font);
    ASSERT_EQ(texture.GetDataWidth(), 256);
    ASSERT_EQ(texture.GetDataHeight(), 256);
    ASSERT_EQ(texture.GetTextureFormat(), int(kTexFormatAlpha8));
    const uint8_t* image = texture.GetRawImageData();
    ASSERT_NE(image, nullptr);

    // The first glyph: at the cell origin, its pixels inside the padding.
    const CharacterInfo* a = Record(*font, 'A');
    ASSERT_NE(a, nullptr);
    const FT_Bitmap& bitmap = direct.Render('A', 16);
    const Texels at = TexelsOf(*a, 256, 256);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
    EXPECT_EQ(at.w, int(bitmap.width) + 4);
    EXPECT_EQ(at.h, int(bitmap.rows) + 4);
    EXPECT_FALSE(a->flipped);
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned x = 0; x < bitmap.width; ++x)
            ASSERT_EQ(image[(row + 2) * 256 + x + 2], bitmap.buffer[row * bitmap.pitch + x]) << row << "," << x;
    EXPECT_EQ(image[0], 0);
    EXPECT_EQ(image[257], 0);
    EXPECT_FLOAT_EQ(a->vert.width, float(bitmap.width) + 4.0f);

    // A space has no pixels but a rectangle of the padding and an advance.
    const CharacterInfo* space = Record(*font, ' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(TexelsOf(*space, 256, 256).w, 4);
    EXPECT_GT(space->width, 0.0f);

    // A glyph wider than tall is stored turned a quarter.
    const CharacterInfo* dash = Record(*font, 0x2014);
    ASSERT_NE(dash, nullptr);
    EXPECT_TRUE(dash->flipped);
    const FT_Bitmap& wide = direct.Render(0x2014, 16);
    const Texels d = TexelsOf(*dash, 256, 256);
    EXPECT_EQ(d.w, int(wide.rows) + 4);
    EXPECT_EQ(d.h, int(wide.width) + 4);
    const int rows = int(wide.rows), width = int(wide.width);
    for (int y2 = 0; y2 < width; ++y2)
        for (int x2 = 0; x2 < rows; ++x2)
            ASSERT_EQ(image[(d.y + 2 + y2) * 256 + d.x + 2 + x2], wide.buffer[(rows - 1 - x2) * wide.pitch + (width - 1 - y2)]);
}

TEST_F(DynamicTexture, RandomTextsNeverOverlapAndStayInside)
{
    Font* font = m_Fonts.MakeDynamic(16);
    std::mt19937 random(64);
    for (int round = 0; round < 40; ++round)
    {
        Font::SetFrameStamp(Font::GetFrameStamp() + 1);
        std::u16string text;
        for (int i = int(random() % 30); i >= 0; --i)
            text.push_back(char16_t(33 + random() % 94));
        ASSERT_TRUE(Cache(*font, text, int(8 + random() % 40)));
        const int width = font->GetPacker().GetWidth(), height = font->GetPacker().GetHeight();
        ASSERT_EQ(TextureOf(*font).GetDataWidth(), width);
        ASSERT_EQ(TextureOf(*font).GetDataHeight(), height);
        std::vector<Texels> rects;
        for (const CharacterInfo& info : font->GetCharacterRects())
            rects.push_back(TexelsOf(info, width, height));
        for (size_t i = 0; i < rects.size(); ++i)
        {
            const Texels& r = rects[i];
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= width && r.y + r.h <= height) << round << " " << i;
            for (size_t j = 0; j < i; ++j)
            {
                const Texels& o = rects[j];
                ASSERT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h) << round << " " << i << " " << j;
            }
        }
    }
}

TEST_F(DynamicTexture, ARebuildGrowsFlushesRefreshesAndCallsBackOnce)
{
    Font* font = m_Fonts.MakeDynamic(16);
    Font::SetTextureRebuiltHandler(&OnRebuilt);
    g_Rebuilt = 0;
    // Two text meshes that show this font, and a cached layout.
    g_Meshes.clear();
    for (const char* text : {"mesh one", "mesh two"})
    {
        TextMesh* mesh = m_Fonts.Make<TextMesh>(TextMesh::kClassID);
        mesh->SetText(text);
        mesh->SetFont(PPtr<Font>(font));
        g_Meshes.push_back(mesh);
    }
    TextMeshGenerator* cached = TextMeshGenerator::Get(u"cached", font, 0, 0, 0.0f, 4.0f, 1.0f, true, false,
                                                       ColorRGBA32(255, 255, 255, 255), 0, 0);
    ASSERT_NE(cached, nullptr);
    ASSERT_NE(cached->GetMesh(), nullptr);
    EXPECT_TRUE(cached->GetMesh()->GetBufferFlag()) << "text meshes mark their device buffers";
    ASSERT_EQ(TextMeshGenerator::GetCacheSize(), 3u);
    const std::vector<int> appliesBefore = {g_Meshes[0]->GetApplyCount(), g_Meshes[1]->GetApplyCount()};
    EXPECT_EQ(g_Rebuilt, 0);

    // Large glyphs fill the 256 × 256 texture: it is rebuilt and grows.
    std::u16string text;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        text.push_back(c);
    ASSERT_TRUE(Cache(*font, text, 64));
    EXPECT_EQ(g_Rebuilt, 1);
    EXPECT_EQ(g_DepthAtCallback, 0);
    // Before the callback the old layouts were flushed and both meshes laid
    // out again (their new layouts are the only ones cached).
    EXPECT_EQ(g_CacheAtCallback, 2u);
    EXPECT_EQ(g_AppliesAtCallback, (std::vector<int>{appliesBefore[0] + 1, appliesBefore[1] + 1}));
    const int width = font->GetPacker().GetWidth(), height = font->GetPacker().GetHeight();
    EXPECT_TRUE((width == 256 && height == 512) || (width == 512 && height == 512) || (width == 512 && height == 1024)) << width << "x" << height;
    EXPECT_EQ(TextureOf(*font).GetDataWidth(), width);
    EXPECT_EQ(TextureOf(*font).GetDataHeight(), height);
    // Every letter is in the texture afterwards, and the meshes' glyphs too.
    for (char16_t c : text)
        EXPECT_TRUE(font->HasCharacterInTexture(c, 64, 0)) << char(c);
    EXPECT_TRUE(font->HasCharacterInTexture('m', 0, 0));
    // Asking again changes nothing.
    ASSERT_TRUE(Cache(*font, text, 64));
    EXPECT_EQ(g_Rebuilt, 1);
    g_Meshes.clear();
}

TEST_F(DynamicTexture, RebuildsDuringTheRefreshCallBackOnce)
{
    Font* font = m_Fonts.MakeDynamic(16);
    Font::SetTextureRebuiltHandler(&OnRebuilt);
    g_Meshes.clear();
    // A text mesh of large glyphs, laid out in an earlier frame.
    TextMesh* mesh = m_Fonts.Make<TextMesh>(TextMesh::kClassID);
    mesh->SetText("ABCDEFGHIJKL");
    mesh->SetFontSize(60);
    mesh->SetFont(PPtr<Font>(font));
    g_Rebuilt = 0;
    Font::SetFrameStamp(Font::GetFrameStamp() + 1);
    // This frame's text fills the texture: the rebuild keeps only this
    // frame's glyphs, so laying the mesh out again in the refresh rebuilds
    // (and grows) the texture once more, inside the first rebuild.
    std::u16string text;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        text.push_back(c);
    const int widthBefore = font->GetPacker().GetWidth() * font->GetPacker().GetHeight();
    ASSERT_TRUE(Cache(*font, text, 60));
    EXPECT_EQ(g_Rebuilt, 1);
    EXPECT_EQ(g_DepthAtCallback, 0);
    EXPECT_GT(font->GetPacker().GetWidth() * font->GetPacker().GetHeight(), widthBefore);
    for (char16_t c : text)
        EXPECT_TRUE(font->HasCharacterInTexture(c, 60, 0)) << char(c);
    for (char c : std::string("ABCDEFGHIJKL"))
        EXPECT_TRUE(font->HasCharacterInTexture(uint32_t(c), 60, 0)) << c;
}

// A character no face has is recorded once as an empty glyph: a padded
// rectangle without pixels and without advance, found by the next text.
TEST_F(DynamicTexture, ACharacterNoFaceHasIsRecordedOnceAsAnEmptyGlyph)
{
    Font* font = m_Fonts.MakeDynamic(16, 1, 2);
    const std::u16string missing = u"A\uFDD0";
    ASSERT_TRUE(Cache(*font, missing));
    const CharacterInfo* none = Record(*font, 0xFDD0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->width, 0.0f);
    const Texels t = TexelsOf(*none, 256, 256);
    EXPECT_EQ(t.w, 4);
    EXPECT_EQ(t.h, 4);
    EXPECT_TRUE(font->HasCharacterInTexture(0xFDD0, 16, 0));
    const size_t records = font->GetCharacterRects().size();
    ASSERT_TRUE(Cache(*font, missing));
    EXPECT_EQ(font->GetCharacterRects().size(), records);
}

TEST_F(DynamicTexture, StaticFontsAndMissingTexturesAreNoWork)
{
    Font* font = m_Fonts.MakeStatic();
    EXPECT_TRUE(Cache(*font, u"abc"));
    EXPECT_TRUE(font->RebuildDynamicTexture());
    // A dynamic font without a texture cannot cache.
    Font* bare = m_Fonts.MakeDynamic(16);
    bare->SetTexture(PPtr<Texture>());
    EXPECT_FALSE(Cache(*bare, u"abc"));
}
