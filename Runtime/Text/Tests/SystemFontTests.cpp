// The system font table by OS version, the installed fonts found through
// the machine's font configuration, and a font whose family is only
// installed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/OSFonts.h"
#include "Runtime/Text/SystemFontTable.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The expected file names, the reference glyph and the collection's source data come from this
// folder, so the installed-font tests need the DejaVu files to be present there.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

// The emulated OS version for one test; the table and the map are built
// again for it.
struct EmulatedVersion
{
    explicit EmulatedVersion(const char* version) : saved(GetHostDeviceSettings())
    {
        // Starts from the current settings so that only the version differs. The cleanup comes
        // after the change, so whatever is built next sees the new version.
        HostDeviceSettings settings = saved;
        settings.systemVersion = version;
        SetHostDeviceSettings(settings);
        CleanupOSFonts();
    }
    // Restores first and cleans up second; the other way round, a table built in between could
    // still belong to the emulated version. It also runs when an ASSERT leaves the test early.
    ~EmulatedVersion()
    {
        SetHostDeviceSettings(saved);
        CleanupOSFonts();
    }
    HostDeviceSettings saved;
};

// Counts faces, while the table's own size counts files: the 8.2 set has 27 rows in 12 files.
size_t RowCount(const OSFontTable& table)
{
    size_t rows = 0;
    for (const auto& file : table)
        rows += file.second.size();
    return rows;
}

// Asks for face 0 but returns the face count of the whole file. The -1 keeps a key that is not
// listed apart from any count a listed file could give.
int32_t FaceCount(OSFontTable& table, const char* key)
{
    int32_t count = 0;
    const OSFont* face = nullptr;
    return LookupOSFont(table, key, 0, count, face) ? count : -1;
}

// A null location becomes "", which is how the case tables spell "not found". For a path without a
// slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string FileName(const OSFontLocation* location)
{
    if (location == nullptr)
        return "";
    return location->path.substr(location->path.find_last_of('/') + 1);
}
} // namespace

TEST(SystemFontTable, TheSetInForceFollowsTheEmulatedVersion)
{
    struct Case
    {
        const char* version;
        SystemFontSet set;
        size_t rows;
        size_t files;
        int32_t alNileFaces;     // -1: not listed
        int32_t menloFaces;
        int32_t olderMenloFaces; // "_H_Menlo"
        int32_t heitiFaces;
        uint32_t keyCapsStyle;
        uint32_t kohinoorFlags;  // 0: not listed
    };
    // The versions sit on both sides of each change of set: 8.1.3 still lists the older Menlo key
    // and 8.2 replaces it with "Menlo". 10.3 expects the same values as 8.2, as versions past the
    // last set stay with it.
    const Case cases[] = {
        {"5.1", kSystemFontsBefore6, 11, 7, -1, -1, -1, 5, 2, 0},
        {"6.1.2", kSystemFonts6, 11, 7, -1, -1, -1, 5, 2, 0},
        {"7.0", kSystemFonts7, 29, 11, 2, -1, 4, 10, 2, 0},
        {"8.0.2", kSystemFonts80, 25, 12, 2, -1, 4, 5, 0, 601},
        {"8.1.3", kSystemFonts81, 27, 12, 4, -1, 4, 5, 2, 537},
        {"8.2", kSystemFonts82, 27, 12, 4, 4, -1, 5, 2, 537},
        {"10.3", kSystemFonts82, 27, 12, 4, 4, -1, 5, 2, 537},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Constructed inside the loop, so each case starts from the host's own settings and puts
        // them back before the next one.
        EmulatedVersion version(c.version);
        EXPECT_EQ(SystemFontSetInForce(), c.set);
        OSFontTable table;
        BuildSystemFontTable(table);
        EXPECT_EQ(RowCount(table), c.rows);
        EXPECT_EQ(table.size(), c.files);
        EXPECT_EQ(FaceCount(table, "AlNile"), c.alNileFaces);
        EXPECT_EQ(FaceCount(table, "Menlo"), c.menloFaces);
        EXPECT_EQ(FaceCount(table, "_H_Menlo"), c.olderMenloFaces);
        EXPECT_EQ(FaceCount(table, "STHeiti-Light"), c.heitiFaces);
        int32_t count = 0;
        const OSFont* face = nullptr;
        ASSERT_TRUE(LookupOSFont(table, "PhoneKeyCaps", 0, count, face));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->styleFlags, c.keyCapsStyle);
        // The face is read only when the lookup succeeds, since the variable still holds the
        // result of the previous lookup. A missing key counts as 0, matching the case table.
        const bool kohinoor = LookupOSFont(table, "Kohinoor", 0, count, face);
        EXPECT_EQ(kohinoor ? face->faceFlags : 0u, c.kohinoorFlags);
        // Files of every set.
        for (const char* key : {"Fallback", "LastResort", "AppleGothic", "CourierNew"})
            EXPECT_EQ(FaceCount(table, key), 1) << key;
        // A second build leaves the table as it is, even for another version.
        HostDeviceSettings other = GetHostDeviceSettings();
        // Version 5.0 would give 11 rows, so a rebuild would show in the cases from 7.0 on, for
        // example as 11 instead of 29. The change needs no undoing here, because the destructor of
        // the emulated version restores the settings saved before it.
        other.systemVersion = "5.0";
        SetHostDeviceSettings(other);
        BuildSystemFontTable(table);
        EXPECT_EQ(RowCount(table), c.rows);
    }
}

TEST(SystemFontTable, RowsCarryTheFacesValues)
{
    EmulatedVersion version("8.2");
    // Nothing builds this table explicitly: the first lookup has to fill it, which is why lookups
    // take the table as non-const.
    OSFontTable table;
    struct Case
    {
        const char* key;
        int32_t face;
        const char* family;
        const char* style;
        uint32_t styleFlags;
        uint32_t faceFlags;
    };
    const Case cases[] = {
        {"AlNile", 3, ".Al Nile PUA", "Bold", 2, 2073},
        {"CourierNew", 0, "Courier New", "Regular", 0, 2079},
        {"HiraginoKakuGothicW6", 0, "Hiragino Kaku Gothic ProN", "W6", 2, 57},
        {"AppleColorEmoji_2x", 0, "Apple Color Emoji", "Regular", 0, 2105},
        {"Menlo", 2, "Menlo", "Italic", 1, 2077},
        {"Menlo", 3, "Menlo", "Bold Italic", 3, 2077},
        // The style name does not always match the flags.
        {"HelveticaNeueInterface", 5, ".Helvetica Neue Interface", "Medium Italic", 0, 2137},
        {"STHeiti-Light", 4, ".Heiti J", "Light", 0, 2105},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.face));
        int32_t count = 0;
        const OSFont* face = nullptr;
        ASSERT_TRUE(LookupOSFont(table, c.key, c.face, count, face));
        ASSERT_NE(face, nullptr);
        EXPECT_STREQ(face->family, c.family);
        EXPECT_STREQ(face->style, c.style);
        EXPECT_EQ(face->styleFlags, c.styleFlags);
        EXPECT_EQ(face->faceFlags, c.faceFlags);
    }
    // A listed file without that face, and keys that are not listed (the
    // case of a key counts).
    int32_t count = 0;
    const OSFont* face = nullptr;
    // The return value only says that the file is listed. Menlo has faces 0 to 3, so index 4 still
    // succeeds and reports the count, but yields no face.
    EXPECT_TRUE(LookupOSFont(table, "Menlo", 4, count, face));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(face, nullptr);
    EXPECT_FALSE(LookupOSFont(table, "menlo", 0, count, face));
    // This key belongs to the sets from 7.0 to 8.1.3 and is gone in 8.2. The count must fall back
    // from the 4 of the earlier lookup to 0.
    EXPECT_FALSE(LookupOSFont(table, "_H_Menlo", 0, count, face));
    EXPECT_EQ(count, 0);
}

// A file the table lists is answered without being opened: these files
// hold no font at all.
TEST(InstalledFonts, TheTableIsConsultedBeforeAFileIsOpened)
{
    EmulatedVersion version("8.2");
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    // The process id keeps test runs that share a temporary folder from writing to each other's
    // files.
    const std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/system-fonts-" + std::to_string(::getpid());
    CreateDirectoryRecursive(folder);
    for (const char* name : {"/AlNile.ttf", "/alnile.ttf"})
    {
        FILE* file = std::fopen((folder + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a font", file);
        std::fclose(file);
    }
    OSFontFaceInfo info;
    // The file holds plain text, so a family and style can only have come from the table row for
    // "AlNile", face 1.
    ASSERT_TRUE(GetOSFontFaceInfo(folder + "/AlNile.ttf", 1, info));
    EXPECT_EQ(info.family, "Al Nile");
    EXPECT_EQ(info.style, "Bold");
    EXPECT_EQ(info.styleFlags, 2u);
    EXPECT_EQ(info.faceCount, 4);
    // A face index past the end fails but still reports how many faces the file has, unlike the
    // file below that is neither listed nor readable, which reports 0.
    EXPECT_FALSE(GetOSFontFaceInfo(folder + "/AlNile.ttf", 7, info));
    EXPECT_EQ(info.faceCount, 4);
    EXPECT_FALSE(GetOSFontFaceInfo(folder + "/alnile.ttf", 0, info)) << "not listed, and not a font";
    EXPECT_EQ(info.faceCount, 0);
    EXPECT_FALSE(GetOSFontFaceInfo(folder + "/missing.ttf", 0, info));
    DeleteFileOrDirectory(folder);

    // An installed file the table does not list is read with FreeType.
    ASSERT_TRUE(GetOSFontFaceInfo(std::string(kFontFolder) + "DejaVuSans-Bold.ttf", 0, info));
    EXPECT_EQ(info.family, "DejaVu Sans");
    EXPECT_EQ(info.style, "Bold");
    // The table rows use the same bits as FreeType, 1 for italic and 2 for bold, so listed and
    // opened files can be compared by the same flags.
    EXPECT_EQ(info.styleFlags, 2u) << "FreeType's bold flag";
    EXPECT_EQ(info.faceCount, 1);
    EXPECT_EQ(info.faceFlags & 1u, 1u) << "scalable";
}

TEST(InstalledFonts, FamiliesAreFoundInTheInstalledFiles)
{
    EmulatedVersion version("8.2");
    const std::vector<std::string> files = EnumerateOSFontFiles();
    EXPECT_NE(std::find(files.begin(), files.end(), std::string(kFontFolder) + "DejaVuSerif.ttf"), files.end());
    // Sorted paths make the result independent of the order in which the font configuration lists
    // the files.
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
    struct Case
    {
        const char* family;
        int style;
        const char* file; // "" when not found
    };
    // Files named Oblique must answer an italic request. The last two rows expect no match: family
    // names are case-sensitive, and no similar font is substituted for a missing one, so the
    // machine must not have Arial installed.
    const Case cases[] = {
        // The "Book" face is the plain one, not the extra-light or condensed
        // faces of the same family and bits.
        {"DejaVu Sans", 0, "DejaVuSans.ttf"},
        {"DejaVu Sans", kFontStyleBold, "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", kFontStyleItalic, "DejaVuSans-Oblique.ttf"},
        {"DejaVu Sans", kFontStyleBold | kFontStyleItalic, "DejaVuSans-BoldOblique.ttf"},
        {"DejaVu Serif", 0, "DejaVuSerif.ttf"},
        {"DejaVu Serif", kFontStyleItalic, "DejaVuSerif-Italic.ttf"},
        {"DejaVu Sans Mono", kFontStyleBold, "DejaVuSansMono-Bold.ttf"},
        {"dejavu serif", 0, ""},
        {"Arial", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.style));
        EXPECT_EQ(FileName(FindOSFont(c.family, c.style)), c.file);
    }
}

// A font that carries no file of its own draws with the installed face of
// the family it names; a family nothing has draws nothing (the built-in
// font is not loaded here).
TEST(InstalledFonts, AFontNamingAnInstalledFamilyRendersWithItsFace)
{
    EmulatedVersion version("8.2");
    LogCapture log;
    auto* font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetConvertCase(Font::kDynamicConvertCase);
    // The first name matches nothing, so the font has to go on to the second one instead of giving
    // up.
    font->SetFontNames({"No Such Family", "DejaVu Serif Bold"});
    font->SetFontSize(20);
    font->AwakeFromLoad(kDidLoadFromDisk);
    RenderedGlyph glyph;
    // Both zeros leave size and style to the font: the glyph must equal the reference below, drawn
    // at 20 pixels from the bold file.
    ASSERT_TRUE(font->RenderGlyph('R', 0, 0, glyph));
    // " Bold" is taken off the name and asked of the face.
    EXPECT_NE(font->FindCachedFace("DejaVu Serif", kFontStyleBold), nullptr);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, (std::string(kFontFolder) + "DejaVuSerif-Bold.ttf").c_str(), 0, &face), 0);
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel, so this is 20 pixels
    // per em. A width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, 20 * 64, 72, 72);
    ASSERT_EQ(FT_Load_Char(face, 'R', FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
    // This refers to the face's glyph slot, so it holds only until another glyph is loaded or the
    // face is released; the comparisons must stay before that.
    const FT_Bitmap& expected = face->glyph->bitmap;
    EXPECT_EQ(glyph.width, int(expected.width));
    EXPECT_EQ(glyph.rows, int(expected.rows));
    // The advance is in 1/64 pixel and is rounded to the nearest whole one: 1000 / 64 = 15.625
    // becomes 16.
    EXPECT_EQ(glyph.advance, int(std::floor(face->glyph->advance.x / 64.0 + 0.5)));
    // The size checks above do not stop the test, so this guard keeps the loop from indexing past
    // the smaller bitmap. Rows are stepped by each bitmap's own pitch, which may be larger than
    // its width.
    if (glyph.width == int(expected.width) && glyph.rows == int(expected.rows))
    {
        for (unsigned r = 0; r < expected.rows; ++r)
            for (unsigned x = 0; x < expected.width; ++x)
                ASSERT_EQ(glyph.pixels[r * glyph.pitch + x], expected.buffer[r * expected.pitch + x]) << r << "," << x;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    font->SetFontNames({"No Such Family"});
    EXPECT_FALSE(font->RenderGlyph('Q', 0, 0, glyph));
    Object::DestroyImmediate(font);
}

namespace
{
uint32_t ReadU32(const std::string& b, size_t at)
{
    // Font files are big-endian. The cast to uint8_t matters where char is signed: a byte of 0x80
    // would otherwise extend to 0xFFFFFF80 and overwrite the higher bytes.
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
}
void WriteU32(std::string& b, size_t at, uint32_t v)
{
    // The highest byte goes first, with shifts of 24, 16, 8 and 0: 0x00010000 is written as 00 01
    // 00 00.
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
}

// A font collection of the given single-face files; an empty entry is a
// face whose data no font reader accepts. Each font's table offsets are
// moved to where its data lands in the collection.
std::string MakeCollection(const std::vector<std::string>& fonts)
{
    // A collection header has 12 fixed bytes and one 4-byte offset per font, so three fonts take
    // 24 bytes and the first font starts at 24.
    std::string out(12 + 4 * fonts.size(), '\0');
    out.replace(0, 4, "ttcf");
    WriteU32(out, 4, 0x00010000u);
    WriteU32(out, 8, uint32_t(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i)
    {
        // Padding comes before the base is taken, so the recorded offset is a multiple of 4 and
        // points at the font's first byte.
        while (out.size() % 4 != 0)
            out += '\0';
        const uint32_t base = uint32_t(out.size());
        WriteU32(out, 12 + 4 * i, base);
        std::string font = fonts[i].empty() ? std::string(64, '\0') : fonts[i];
        if (!fonts[i].empty())
        {
            // The table count is a 16-bit value at byte 4. Records of 16 bytes follow from byte
            // 12, with the offset 8 bytes into each, so at 20, 36 and so on. Offsets in a
            // collection count from the start of the whole file: with a base of 24, a table at 300
            // moves to 324.
            const size_t tables = size_t(uint8_t(font[4])) << 8 | uint8_t(font[5]);
            for (size_t t = 0; t < tables; ++t)
                WriteU32(font, 12 + 16 * t + 8, ReadU32(font, 12 + 16 * t + 8) + base);
        }
        out += font;
    }
    return out;
}
} // namespace

// A collection whose middle face cannot be opened: the faces after it are
// still installed, and a font naming the family in bold draws with the
// collection's last face.
TEST(InstalledFonts, AFaceThatCannotBeOpenedIsSkippedAndTheCollectionGoesOn)
{
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/collection-fonts-" + std::to_string(::getpid());
    CreateDirectoryRecursive(folder + "/fonts");
    std::string regular, bold;
    ASSERT_TRUE(ReadWholeFile(regular, std::string(kFontFolder) + "DejaVuSans.ttf"));
    ASSERT_TRUE(ReadWholeFile(bold, std::string(kFontFolder) + "DejaVuSans-Bold.ttf"));
    const std::string collection = folder + "/fonts/Collection.ttc";
    // The order fixes the face indices checked below: 0 is regular, 1 cannot be opened and 2 is
    // bold.
    const std::string bytes = MakeCollection({regular, "", bold});
    FILE* file = std::fopen(collection.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // The machine's font configuration, narrowed to that one folder.
    const std::string config = folder + "/fonts.conf";
    file = std::fopen(config.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // The cache folder lies inside the test's folder as well, so it is deleted with it and the
    // user's own cache is not used.
    std::fprintf(file, "<?xml version=\"1.0\"?>\n<fontconfig><dir>%s/fonts</dir><cachedir>%s/cache</cachedir></fontconfig>\n",
        folder.c_str(), folder.c_str());
    std::fclose(file);
    const char* savedConfig = std::getenv("FONTCONFIG_FILE");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer serves only to tell an unset variable from an empty one.
    const std::string saved = savedConfig != nullptr ? savedConfig : "";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);

    {
        // Its constructor clears the font map after the variable has been set, so the enumeration
        // below reads the narrowed configuration.
        EmulatedVersion version("8.2");
        ASSERT_EQ(EnumerateOSFontFiles(), std::vector<std::string>{collection});
        OSFontFaceInfo info;
        EXPECT_FALSE(GetOSFontFaceInfo(collection, 1, info));
        ASSERT_NE(FindOSFont("DejaVu Sans", 0), nullptr);
        EXPECT_EQ(FindOSFont("DejaVu Sans", 0)->faceIndex, 0);
        const OSFontLocation* found = FindOSFont("DejaVu Sans", kFontStyleBold);
        ASSERT_NE(found, nullptr) << "the face after the broken one is mapped";
        EXPECT_EQ(found->path, collection);
        EXPECT_EQ(found->faceIndex, 2);

        auto* font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontNames({"DejaVu Sans Bold"});
        font->SetFontSize(20);
        font->AwakeFromLoad(kDidLoadFromDisk);
        RenderedGlyph glyph;
        EXPECT_TRUE(font->RenderGlyph('R', 0, 0, glyph));
        EXPECT_NE(font->FindCachedFace("DejaVu Sans", kFontStyleBold), nullptr);
        // The font is destroyed while the map and the collection file it draws from still exist.
        Object::DestroyImmediate(font);
    }

    if (savedConfig != nullptr)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    // The scope's own cleanup ran while the variable still named the test's configuration.
    // Clearing again after it is restored lets later tests build from the machine's fonts.
    CleanupOSFonts();
    DeleteFileOrDirectory(folder);
}
