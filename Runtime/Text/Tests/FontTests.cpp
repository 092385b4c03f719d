// Fonts: glyphs rendered through the engine against FreeType driven
// directly, the serialized form with the built-in font, and broken input.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/FontDataBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Keeps the fonts a test makes and destroys them when the test's scope ends, also when an ASSERT
// returns early.
struct FontObjects
{
    ~FontObjects()
    {
        for (Font* font : made)
            Object::DestroyImmediate(font);
    }
    // Gives a font in its Reset state that is registered for destruction but not yet woken. The
    // caller sets its fields first and calls AwakeFromLoad last.
    Font* Make()
    {
        auto* font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        made.push_back(font);
        return font;
    }
    // Makes a dynamic font from the bytes of the file at `path` and wakes it after every field is
    // set. The family name stays "Arial" whatever file is read. The ascent is not set here, so a
    // test that checks vertical positions must set it.
    Font* MakeDejaVu(int size, int mode = 0, const char* path = kBuiltinFontSourcePath)
    {
        std::vector<char> bytes;
        // EXPECT rather than ASSERT, because a fatal assertion returns void and this function
        // returns a font.
        EXPECT_TRUE(ReadFontFile(path, bytes));
        Font* font = Make();
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontNames({"Arial"});
        font->SetFontSize(size);
        font->SetRenderingMode(mode);
        font->SetFontData(bytes);
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }
    std::vector<Font*> made;
};

// FreeType driven directly on the same file, the way the engine is meant to.
struct DirectFace
{
    // Opens face 0 of the file in a FreeType library of its own, so the sizes and transforms set
    // here cannot disturb the engine's faces. EXPECT is used because a constructor cannot hold a
    // fatal assertion.
    explicit DirectFace(const char* path = kBuiltinFontSourcePath)
    {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, path, 0, &face), 0);
    }
    // The face goes first: closing the library also frees its faces, and the handle would then
    // dangle.
    ~DirectFace()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    float Ascent(int size)
    {
        // Sizes are in 1/64 point, and at 72 dpi one point is one pixel, so size 16 is passed as
        // 1024 and means 16 pixels. The zero width means "same as the height".
        FT_Set_Char_Size(face, 0, size * 64, 72, 72);
        // The ascender comes in 1/64 pixel too: 960 would give 15.0.
        return float(face->size->metrics.ascender) / 64.0f;
    }
    // Loads and renders one glyph and returns the bitmap in the face's glyph slot. The next Render
    // on the same object overwrites that bitmap and the metrics beside it, so both must be read
    // before then.
    const FT_Bitmap& Render(uint32_t code, int size, FT_Int32 flags, FT_Fixed stretch = 65536)
    {
        // The matrix is in 16.16 fixed point, where 65536 is 1.0. Only the horizontal factor
        // varies, so a stretched glyph keeps its height. It is set on every call because a face
        // keeps its transform, and an earlier stretch would otherwise carry over.
        FT_Matrix matrix{stretch, 0, 0, 65536};
        FT_Set_Transform(face, &matrix, nullptr);
        EXPECT_EQ(FT_Set_Char_Size(face, 0, size * 64, 72, 72), 0);
        EXPECT_EQ(FT_Load_Char(face, code, flags | FT_LOAD_RENDER), 0);
        return face->glyph->bitmap;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Serializes an object into memory through its own Transfer method, the same one Read uses in the
// other direction. CompleteWriting ends the write, and its result is checked so that an incomplete
// buffer fails the test.
ByteVector Write(Object& object)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(storage);
    object.Transfer(transfer);
    EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Fills an object from serialized bytes. The size of the vector is the limit given to the reader,
// which lets a test pass a shortened copy as truncated data. It does not wake the object; a caller
// that needs that calls AwakeFromLoad afterwards.
void Read(Object& object, const ByteVector& bytes)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
    object.Transfer(transfer);
    transfer.GetCachedReader().EndRead();
}
}

TEST(FontGlyphs, MetricsAndCoverageEqualFreeTypeOnTheSameFile)
{
    FontObjects objects;
    DirectFace direct;
    for (int size : {16, 32})
    {
        Font* font = objects.MakeDejaVu(size);
        // Glyph quads are placed relative to the font's ascent, so it is set to FreeType's value
        // before the positions are compared.
        font->SetAscent(direct.Ascent(size));
        for (uint32_t code : {uint32_t('A'), uint32_t('g'), uint32_t('W')})
        {
            RenderedGlyph glyph;
            ASSERT_TRUE(font->RenderGlyph(code, 0, 0, glyph)) << char(code) << " at " << size;
            const FT_Bitmap& expected = direct.Render(code, size, FT_LOAD_NO_HINTING);
            // The slot still holds the glyph that Render has just loaded, so its metrics belong to
            // `expected`.
            const FT_GlyphSlot slot = direct.face->glyph;
            SCOPED_TRACE(testing::Message() << char(code) << " at " << size);
            EXPECT_EQ(glyph.width, int(expected.width));
            EXPECT_EQ(glyph.rows, int(expected.rows));
            // FreeType's advance is in 1/64 pixel and the engine's is the nearest whole pixel,
            // halves going up: 736 / 64 is 11.5 and becomes 12.
            EXPECT_EQ(glyph.advance, int(std::floor(slot->advance.x / 64.0 + 0.5)));
            EXPECT_EQ(glyph.vert.x, float(slot->bitmap_left));
            // Vertical positions count from the ascent line, upwards positive. A bitmap whose top
            // is 12 above the baseline, with an ascent of 15, starts at -3.
            EXPECT_EQ(glyph.vert.y, float(slot->bitmap_top) - direct.Ascent(size));
            EXPECT_EQ(glyph.vert.width, float(expected.width));
            // The height is negative because the quad runs downwards from its top edge.
            EXPECT_EQ(glyph.vert.height, -float(expected.rows));
            ASSERT_EQ(glyph.pixels.size(), size_t(expected.rows) * size_t(glyph.pitch));
            for (unsigned row = 0; row < expected.rows; ++row)
                for (unsigned x = 0; x < expected.width; ++x)
                    ASSERT_EQ(glyph.pixels[row * glyph.pitch + x], expected.buffer[row * expected.pitch + x]) << row << "," << x;
        }
    }
    // 'g' descends below the baseline: its quad reaches under the ascent.
    Font* font = objects.MakeDejaVu(32);
    font->SetAscent(direct.Ascent(32));
    RenderedGlyph g;
    ASSERT_TRUE(font->RenderGlyph('g', 0, 0, g));
    // The baseline lies at minus the ascent in quad coordinates, so a bottom edge below that value
    // means pixels under the baseline.
    EXPECT_LT(g.vert.y + g.vert.height, -direct.Ascent(32));
}

// The family's installed bold face is preferred to a stretched regular one.
TEST(FontGlyphs, BoldUsesTheFamilysInstalledBoldFace)
{
    FontObjects objects;
    DirectFace direct("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    // The font's own data is the built-in source file; bold is asked for only through the style
    // passed to RenderGlyph below.
    Font* font = objects.MakeDejaVu(32);
    RenderedGlyph bold;
    ASSERT_TRUE(font->RenderGlyph('W', 0, kFontStyleBold, bold));
    const FT_Bitmap& expected = direct.Render('W', 32, FT_LOAD_NO_HINTING);
    // Matching the bold file's unstretched width and advance shows that its outlines were used,
    // with no stretch on top.
    EXPECT_EQ(bold.width, int(expected.width));
    EXPECT_EQ(bold.advance, int(std::floor(direct.face->glyph->advance.x / 64.0 + 0.5)));
}

// A family installed only as a regular face is stretched for bold.
TEST(FontGlyphs, SyntheticBoldStretchesByAQuarter)
{
    constexpr const char* kRegularOnly = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
    FontObjects objects;
    DirectFace direct(kRegularOnly);
    Font* font = objects.MakeDejaVu(32, 0, kRegularOnly);
    RenderedGlyph plain, bold;
    ASSERT_TRUE(font->RenderGlyph('W', 0, 0, plain));
    ASSERT_TRUE(font->RenderGlyph('W', 0, kFontStyleBold, bold));
    // 81920 / 65536 is 1.25, the stretch expected of the engine. FreeType applies the transform to
    // the advance as well as the outline.
    const FT_Bitmap& expected = direct.Render('W', 32, FT_LOAD_NO_HINTING, 81920);
    EXPECT_EQ(bold.width, int(expected.width));
    EXPECT_EQ(bold.advance, int(std::floor(direct.face->glyph->advance.x / 64.0 + 0.5)));
    // Both advances are rounded separately, hence the tolerance of a pixel: 33.4 rounds to 33 and
    // gives 41.25, while the stretched 41.75 rounds to 42.
    EXPECT_NEAR(float(bold.advance), float(plain.advance) * 1.25f, 1.0f);
    EXPECT_GT(bold.width, plain.width);
    // The font's default style applies to every request.
    font->SetDefaultStyle(kFontStyleBold);
    RenderedGlyph defaulted;
    ASSERT_TRUE(font->RenderGlyph('W', 0, 0, defaulted));
    // The request had style 0, so the bold advance can only come from the default style.
    EXPECT_EQ(defaulted.advance, bold.advance);
}

TEST(FontGlyphs, RenderingModes)
{
    FontObjects objects;
    DirectFace direct;
    // One-bit rendering: only empty and full coverage.
    Font* mono = objects.MakeDejaVu(16, 2);
    for (uint32_t code : {uint32_t('A'), uint32_t('g'), uint32_t('W')})
    {
        RenderedGlyph glyph;
        ASSERT_TRUE(mono->RenderGlyph(code, 0, 0, glyph));
        // Collects the distinct coverage values of the glyph. FreeType packs one-bit bitmaps eight
        // pixels to a byte, while this loop reads one byte per pixel, so the engine must have
        // unpacked them, with 255 and not 1 for a set pixel.
        std::set<int> values;
        for (int row = 0; row < glyph.rows; ++row)
            for (int x = 0; x < glyph.width; ++x)
                values.insert(glyph.pixels[size_t(row) * glyph.pitch + x]);
        EXPECT_EQ(values, (std::set<int>{0, 255})) << char(code);
    }
    // Hinted anti-aliased rendering equals FreeType's default load.
    Font* hinted = objects.MakeDejaVu(16, 1);
    RenderedGlyph glyph;
    ASSERT_TRUE(hinted->RenderGlyph('A', 0, 0, glyph));
    // FT_LOAD_DEFAULT leaves hinting on, unlike the FT_LOAD_NO_HINTING of the other comparisons.
    // Only the bitmap's size is compared here.
    const FT_Bitmap& expected = direct.Render('A', 16, FT_LOAD_DEFAULT);
    EXPECT_EQ(glyph.width, int(expected.width));
    EXPECT_EQ(glyph.rows, int(expected.rows));
    // An unknown mode renders unhinted, with a message.
    Font* unknown = objects.MakeDejaVu(16, 7);
    // The capture starts after the font has been made and woken, so the message has to come from
    // rendering.
    LogCapture log;
    ASSERT_TRUE(unknown->RenderGlyph('A', 0, 0, glyph));
    EXPECT_TRUE(log.Contains("Unknown font rendering mode."));
    // A space renders no pixels but advances.
    ASSERT_TRUE(unknown->RenderGlyph(' ', 0, 0, glyph));
    EXPECT_TRUE(glyph.pixels.empty());
    EXPECT_GT(glyph.advance, 0);
    // A code no face has gives no glyph.
    EXPECT_FALSE(unknown->RenderGlyph(0xE000, 0, 0, glyph));
}

TEST(Font, BuiltinFontRoundTripsThroughItsSerializedForm)
{
    DataFolderBuilder builder;
    Font* built = AddBuiltinFontData(builder);
    ASSERT_NE(built, nullptr);
    EXPECT_STREQ(built->GetName(), "Arial.ttf");
    EXPECT_TRUE(built->IsDynamic());
    const ByteVector bytes = Write(*built);

    FontObjects objects;
    Font* font = objects.Make();
    Read(*font, bytes);
    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->GetFontSize(), 16);
    // Both names and their order must survive, as the file's real family stands before the name
    // the font goes by.
    EXPECT_EQ(font->GetFontNames(), (std::vector<std::string>{"DejaVu Sans", "Arial"}));
    DirectFace direct;
    // Nothing in this test sets the ascent, so it must arrive through the data or the waking.
    EXPECT_FLOAT_EQ(font->GetAscent(), direct.Ascent(16));
    EXPECT_NE(font->FindCachedFace("DejaVu Sans", 0), nullptr);
    RenderedGlyph glyph;
    EXPECT_TRUE(font->RenderGlyph('A', 0, 0, glyph));
    EXPECT_TRUE(font->HasCharacter(' '));
    EXPECT_FALSE(font->HasCharacter('\t'));
    // Waking it again reopens the face over the same bytes.
    font->AwakeFromLoad(kDidLoadFromDisk);
    // The count stays at one: waking replaces the cached face instead of adding a second.
    EXPECT_EQ(font->GetCachedFaceCount(), 1u);
    EXPECT_TRUE(font->RenderGlyph('g', 0, 0, glyph));
}

TEST(Font, BrokenFontFilesAndTruncatedDataGiveClearErrors)
{
    std::vector<char> dejavu;
    ASSERT_TRUE(ReadFontFile(kBuiltinFontSourcePath, dejavu));
    // The inputs fail at different depths: the real file cut after 12 and after 2000 bytes, 4096
    // equal bytes, and a file of only four bytes.
    const std::vector<std::vector<char>> files = {
        std::vector<char>(dejavu.begin(), dejavu.begin() + 12),
        std::vector<char>(dejavu.begin(), dejavu.begin() + 2000),
        std::vector<char>(4096, '\x5a'),
        std::vector<char>{'\0', '\1', '\0', '\0'},
    };
    FontObjects objects;
    for (const std::vector<char>& file : files)
    {
        LogCapture log;
        Font* font = objects.Make();
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontNames({"Broken"});
        font->SetFontSize(16);
        font->SetFontData(file);
        font->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(log.Contains("Failed to load font from memory")) << file.size();
        RenderedGlyph glyph;
        // Without the built-in font loaded no face has the glyph.
        EXPECT_FALSE(font->RenderGlyph(0xE001, 0, 0, glyph));
    }
    // Every truncation of a serialized font reads without crashing.
    DataFolderBuilder builder;
    Font* built = AddBuiltinFontData(builder);
    ASSERT_NE(built, nullptr);
    const ByteVector bytes = Write(*built);
    // The cuts run from no data at all, through the first fields and the middle, to just five
    // bytes short of the end.
    for (size_t cut : {size_t(0), size_t(3), size_t(20), size_t(60), bytes.size() / 2, bytes.size() - 5})
    {
        LogCapture log;
        Font* font = objects.Make();
        Read(*font, ByteVector(bytes.begin(), bytes.begin() + cut));
        font->AwakeFromLoad(kDidLoadFromDisk);
        RenderedGlyph glyph;
        // The result is ignored on purpose: a cut font may or may not still find a face for the
        // glyph, and only getting through the call matters.
        font->RenderGlyph('A', 0, 0, glyph);
    }
    // No names: the error, then "Arial".
    LogCapture log;
    // This font has neither names nor font data, and waking it must report that and fill in the
    // fallback name.
    Font* unnamed = objects.Make();
    unnamed->SetConvertCase(Font::kDynamicConvertCase);
    unnamed->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(log.Contains("Font does not contain font names!"));
    EXPECT_EQ(unnamed->GetFontNames(), std::vector<std::string>{"Arial"});
}

TEST(Font, StaticTablesConversionAndKerning)
{
    FontObjects objects;
    Font* font = objects.Make();
    // Three records cover both ways of lookup: two carry their own index, and the third is found
    // by its place in the list.
    std::vector<CharacterInfo> rects(3);
    rects[0].index = 33;
    rects[0].width = 7;
    rects[1].index = 'A';
    rects[1].width = 9;
    rects[2].index = -1;  // indexed by position
    rects[2].width = 4;
    font->SetCharacterRects(rects);
    font->SetFontSize(20);
    font->SetKerning(2.0f);
    // The offset is subtracted from the code before the lookup: 'A' is 65, so 65 - 32 finds record
    // 33. Its width 7 times the kerning factor 2 gives the 14 expected below, and code 34 finds
    // position 2 with 4 * 2 = 8.
    font->SetAsciiStartOffset(32);
    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('A'), 14.0f);  // record 33
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance(32 + 2), 8.0f);  // record 2 by position
    {
        LogCapture log;
        // Size 20 is the font's own size, so this is no override and nothing is logged. The
        // request for size 12 below gets the same advance, but with the message.
        EXPECT_FLOAT_EQ(font->GetCharacterAdvance('A', 20, 0), 14.0f);
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_FLOAT_EQ(font->GetCharacterAdvance('A', 12, 0), 14.0f);
        EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
    }
    font->SetAsciiStartOffset(0);
    font->SetConvertCase(1);
    font->AwakeFromLoad(kDidLoadFromDisk);
    // Case conversion 1 looks 'a' up as 'A'. With the offset back at 0 that is the record of width
    // 9, and 9 * 2 is 18.
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('a'), 18.0f);
    EXPECT_TRUE(font->HasCharacter('a'));
    // 'b' becomes 'B', for which there is neither a record nor a place in a list of three.
    EXPECT_FALSE(font->HasCharacter('b'));
    EXPECT_FLOAT_EQ(font->GetLineSpacing(40.0f), 0.2f);

    // Kerning is found whatever order the data stored it in; duplicates keep the first.
    std::vector<KerningEntry> kerning = {{'W', 'A', -2.0f}, {'A', 'V', -1.5f}, {'A', 'T', -1.0f}, {'W', 'A', 5.0f}};
    font->SetKerningValues(kerning);
    ASSERT_NE(font->FindKerning('A', 'V'), nullptr);
    EXPECT_FLOAT_EQ(font->FindKerning('A', 'V')->value, -1.5f);
    EXPECT_FLOAT_EQ(font->FindKerning('W', 'A')->value, -2.0f);
    // A pair is ordered: the entry for 'A' then 'V' does not answer for 'V' then 'A'.
    EXPECT_EQ(font->FindKerning('V', 'A'), nullptr);
    // Four entries went in. The second 'W', 'A' pair, with value 5, was dropped, which is why -2
    // was found above.
    EXPECT_EQ(font->GetKerningValues().size(), 3u);
}

// The size is stored as a float but held as an int. Converting NaN or an out-of-range float
// directly is undefined in C++, so reading has to clamp.
TEST(Font, SizesFromDataSaturate)
{
    struct Case
    {
        float stored;
        int expected;
    };
    // Fractions are cut off, not rounded; negative values and NaN give 0; anything above the int
    // range gives its maximum.
    const Case cases[] = {{16.7f, 16}, {-3.0f, 0}, {NAN, 0}, {INFINITY, 2147483647}, {3e9f, 2147483647}};
    FontObjects objects;
    for (const Case& c : cases)
    {
        // The stored size is found by writing a marker size.
        Font* font = objects.Make();
        // 12345 is exact as a float, so the search below can compare with ==.
        font->SetFontSize(12345);
        ByteVector marked = Write(*font);
        size_t at = 0;
        // Moves on one byte at a time and copies the value out with memcpy, so the field is found
        // at any alignment.
        for (; at + 4 <= marked.size(); ++at)
        {
            float value;
            std::memcpy(&value, marked.data() + at, 4);
            if (value == 12345.0f)
                break;
        }
        // Without a match the loop ends with `at + 4` past the size, and this stops the test
        // before the patch is written.
        ASSERT_LT(at + 4, marked.size());
        std::memcpy(marked.data() + at, &c.stored, 4);
        // A second font reads the patched bytes, so the marker size cannot linger in it. It is not
        // woken: the clamping is expected of the read itself.
        Font* read = objects.Make();
        Read(*read, marked);
        EXPECT_EQ(read->GetFontSize(), c.expected) << c.stored;
    }
}

// A legacy font (glyph quads in texels, a negative pixel scale) written by
// the data builder without a texture of its own: the texture comes from its
// material's "_MainTex", so a 256-texel-wide texture gives the scale 1/256.
TEST(Font, ALegacyFontTakesItsScaleFromItsMaterialsMainTexture)
{
    const std::string folder = TestTempFolder() + "/legacy-font";
    // Removes what an earlier run may have left, so that only files written now are read back.
    DeleteFileOrDirectory(folder);
    CreateDirectoryRecursive(folder);
    const char* kFile = "sharedassets0.assets";
    int32_t fontLocal = 0;
    {
        // The builder lives only in this block and is gone before the folder is loaded.
        // `fontLocal` is declared outside because it must outlast it.
        DataFolderBuilder builder;
        Shader* shader = AddFlatColorShader(builder, kFile);
        ASSERT_NE(shader, nullptr);
        Material* material = AddFlatColorMaterial(builder, kFile, *shader, "Legacy Font Material", ColorRGBAf(1, 1, 1, 1));
        // Width and height differ on purpose: a scale taken from the height would be 1/64 and fail
        // the check below.
        Texture2D* glyphs = AddGeneratedTexture(builder, kFile, "Legacy Glyphs", 256, 64, kTexFormatRGBA32, false,
            [](uint8_t* texel, int, int) { texel[0] = texel[1] = texel[2] = texel[3] = 255; });
        ASSERT_TRUE(material != nullptr && glyphs != nullptr);
        SetBuiltMaterialTexture(*material, "_MainTex", *glyphs);
        Font* font = builder.Create<Font>(kFile);
        ASSERT_NE(font, nullptr);
        font->Reset();
        font->SetName("Legacy");
        font->SetPixelScale(-1.0f);
        // Only the material is set on the font, so "_MainTex" is the one way to the texture's
        // width.
        font->SetMaterial(PPtr<Material>(material));
        CharacterInfo info;
        info.index = 'A';
        info.width = 32.0f;
        info.uv = Rectf(0.0f, 0.0f, 0.125f, 0.125f);
        font->SetCharacterRects({info});
        font->SetLineSpacing(64.0f);
        std::string file;
        ASSERT_TRUE(builder.GetLocation(font->GetInstanceID(), file, fontLocal));
        ASSERT_TRUE(builder.WriteFolder(folder));
    }
    std::vector<int> before;
    // Notes which objects exist before loading, so that the clean-up can tell which ones the load
    // brought in.
    Object::FindAllDerivedObjectIDs(0, &before, false);
    // The font is looked up by the bare file name, so the base directory has to point at the
    // folder first.
    SetBaseDirectoryForRelativePaths(folder);
    PersistentManager* manager = CreatePersistentManager();
    LogCapture log;
    auto* font = dynamic_cast<Font*>(manager->ReadObject(manager->GetInstanceIDFromPathAndFileID(kFile, fontLocal)));
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->GetPixelScale(), 1.0f / 256.0f);
    // Lengths that were in texels are divided by the new scale: 64 / (1/256) is 16384, and the
    // advance 32 becomes 8192.
    EXPECT_FLOAT_EQ(font->GetLineSpacingRaw(), 64.0f * 256.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterRects()[0].width, 32.0f * 256.0f);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    std::vector<int> after;
    Object::FindAllDerivedObjectIDs(0, &after, false);
    // Loading the font also brings in what it refers to, such as its material, so everything not
    // noted before is destroyed, not just the font.
    for (int id : after)
        if (std::find(before.begin(), before.end(), id) == before.end())
            Object::DestroyImmediate(Object::FindObjectByInstanceID(id));
    // Comes after the loaded objects are destroyed; the base directory is then restored for the
    // tests that follow.
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
}
