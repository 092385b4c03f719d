/*
 * Builds small fonts in memory and checks the lookup tables made from their stored glyph and
 * kerning lists. The helpers fill only the stored lists. A test then runs ReadFontDefinition,
 * OnEnable or a script-style call, which makes the character dictionary, the tab width and the
 * kerning dictionary, in that order. Results are read back by character code, often comparing
 * pointers to tell a stored glyph from one made during the build. The last two tests cover the
 * editing side: adding glyphs to a face, and changing and sorting a kerning table.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Libraries/Glyphwell/GlyphwellFont.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/Tests/ScriptCall.h"
#include "Tools/TestMain/LogCapture.h"

using namespace Glyx;

namespace
{
// Width and advance are the values the tests vary to tell records apart. The default offset and
// height matter only where a test derives face metrics from them.
GlyphInfo* Glyph(int32_t id, float width, float advance, float yOffset = 10.0f, float height = 12.0f)
{
    GlyphInfo* g = NewObject<GlyphInfo>();
    g->id = id;
    g->x = float(id);
    g->width = width;
    g->height = height;
    g->yOffset = yOffset;
    g->xAdvance = advance;
    return g;
}

// A font whose stored lists hold the glyphs given, in that order.
GlyphwellFont* Font(const std::vector<GlyphInfo*>& glyphs, const std::vector<KerningPair*>& pairs = {})
{
    // Nothing is built here: both dictionaries stay unset until a test triggers the build, so a
    // test can still null out a list or the face first. The point size of 36 matters, because a
    // made-up space advances by a quarter of it, 9.
    auto* font = NewObject<GlyphwellFont>();
    font->Construct();
    font->m_fontInfo = NewObject<FaceInfo>();
    font->m_fontInfo->Name = ScriptStringNew("Test Face");
    font->m_fontInfo->PointSize = 36.0f;
    font->m_glyphInfoList = NewList<GlyphInfo>();
    for (GlyphInfo* g : glyphs)
        ListAdd(font->m_glyphInfoList, g);
    font->m_kerningInfo = KerningTable::New();
    for (KerningPair* p : pairs)
        ListAdd(font->m_kerningInfo->kerningPairs, p);
    return font;
}

// Gives null for a code the font lacks, which the tests use to check absence. The build must have
// run first.
GlyphInfo* Lookup(GlyphwellFont* font, int32_t code) { return FindGlyph(font->m_characterDictionary, code); }

int CountContaining(const std::vector<std::string>& lines, const std::string& fragment)
{
    // Counts lines, not occurrences, so a line holding the fragment twice still adds one.
    int n = 0;
    for (const std::string& l : lines)
        n += l.find(fragment) != std::string::npos ? 1 : 0;
    return n;
}
} // namespace

TEST(GlyphwellFont, ASpaceWithoutLineFeedGivesOneSharedBreakGlyphAndAWideTab)
{
    // Capturing has to start before the build, since the messages being counted are logged while
    // the dictionaries are made.
    LogCapture log;
    GlyphwellFont* font = Font({Glyph(32, 2.0f, 9.0f), Glyph(65, 20.0f, 24.0f)});
    font->ReadFontDefinition();
    ASSERT_NE(font->m_characterDictionary, nullptr);
    GlyphInfo* lf = Lookup(font, 10);
    ASSERT_NE(lf, nullptr);
    // The line feed and the carriage return are made together from the space when the font has
    // neither, so a change made through one key shows under the other. Its id stays 10 even when
    // it is found under 13.
    EXPECT_EQ(lf, Lookup(font, 13)); // one record under both keys
    EXPECT_EQ(lf->id, 10);
    EXPECT_FLOAT_EQ(lf->xAdvance, 9.0f);
    GlyphInfo* tab = Lookup(font, 9);
    ASSERT_NE(tab, nullptr);
    EXPECT_FLOAT_EQ(tab->width, 20.0f);
    // The made tab advances ten spaces: 10 * 9 = 90.
    EXPECT_FLOAT_EQ(tab->xAdvance, 90.0f);
    // TabWidth is a separate measure from the tab glyph's advance. It comes from glyph 65, whose
    // advance is 24, not from the space's 9.
    EXPECT_FLOAT_EQ(font->m_fontInfo->TabWidth, 24.0f);
    EXPECT_EQ(CountContaining(log.Messages(), "Adding Character 32"), 0);
    ASSERT_NE(font->m_kerningDictionary, nullptr);
}

TEST(GlyphwellFont, NeitherSpaceNorLineFeedLogsOnceAndMakesAQuarterPointSpace)
{
    LogCapture log;
    GlyphwellFont* font = Font({Glyph(65, 20.0f, 24.0f)});
    font->ReadFontDefinition();
    EXPECT_EQ(CountContaining(log.Messages(), "Adding Character 32 (Space) to Dictionary for Font (Test Face)."), 1);
    GlyphInfo* space = Lookup(font, 32);
    ASSERT_NE(space, nullptr);
    // 36 / 4 = 9, with no visible width. The tab is derived after this space exists, so it again
    // comes to 10 * 9 = 90.
    EXPECT_FLOAT_EQ(space->xAdvance, 9.0f);
    EXPECT_FLOAT_EQ(space->width, 0.0f);
    EXPECT_FLOAT_EQ(Lookup(font, 9)->xAdvance, 90.0f);
}

// The glyph lists that used to stop the dictionaries half built: the font's
// own tab or carriage return stays (the first wins) and everything else is
// still made.
TEST(GlyphwellFont, AFontsOwnTabOrCarriageReturnIsKeptAndTheTablesAreComplete)
{
    // Code 13 is expected only where the font brings its own or has no line feed. A font that
    // stores 10 without 13 gets no carriage return, because the two are made up as a pair only
    // when 10 is missing.
    struct Case
    {
        const char* name;
        std::vector<int32_t> ids;
        bool expect13;
    } cases[] = {
        {"own tab", {9, 32, 65}, true},
        {"own carriage return, no line feed", {13, 32, 65}, true},
        {"line feed but no carriage return", {10, 32, 65}, false},
        {"line feed but no space", {10, 65}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A managed array keeps the glyphs where the collector sees them.
        auto* made = NewArray<GlyphInfo*>(int64_t(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i)
            made->Data()[i] = Glyph(c.ids[i], 3.0f, 7.0f);
        const std::vector<GlyphInfo*> glyphs(made->Data(), made->Data() + c.ids.size());
        GlyphwellFont* font = Font(glyphs, {KerningPair::New(65, 86, -1.0f)});
        font->ReadFontDefinition();
        ASSERT_NE(font->m_characterDictionary, nullptr);
        ASSERT_NE(font->m_kerningDictionary, nullptr);
        // Comparing pointers proves that the stored record itself sits in the dictionary; a
        // made-up glyph under the same code would fail here.
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(Lookup(font, c.ids[i]), made->Data()[i]) << c.ids[i];
        EXPECT_NE(Lookup(font, 9), nullptr);
        EXPECT_NE(Lookup(font, 10), nullptr);
        EXPECT_NE(Lookup(font, 32), nullptr);
        EXPECT_EQ(Lookup(font, 13) != nullptr, c.expect13);
        // Glyph 65 is in each list with an advance of 7, and that sets the tab width.
        EXPECT_FLOAT_EQ(font->m_fontInfo->TabWidth, 7.0f);
    }
}

TEST(GlyphwellFont, DuplicateGlyphsKeepTheFirstAndAFontWithoutATakesTheTabWidthFromTheSpace)
{
    GlyphInfo* first = Glyph(66, 1.0f, 5.0f);
    GlyphwellFont* font = Font({Glyph(32, 2.0f, 6.5f), first, Glyph(66, 9.0f, 9.0f)});
    font->ReadFontDefinition();
    // Both records have id 66, so only the pointer shows which one was kept. The kerning
    // dictionary checked below shows that the duplicate did not stop the later steps.
    EXPECT_EQ(Lookup(font, 66), first);
    EXPECT_FLOAT_EQ(font->m_fontInfo->TabWidth, 6.5f);
    EXPECT_NE(font->m_kerningDictionary, nullptr);
}

TEST(GlyphwellFont, KerningDuplicatesKeepTheFirstPairUnderThePackedKeyAndAreLoggedOnce)
{
    LogCapture log;
    KerningPair* a = KerningPair::New(65, 86, -2.0f);
    GlyphwellFont* font = Font({Glyph(32, 2.0f, 9.0f), Glyph(65, 20.0f, 24.0f)}, {a, KerningPair::New(65, 86, -5.0f)});
    font->ReadFontDefinition();
    // The left code fills the low 16 bits and the right code is shifted above them: 65 + 86 *
    // 65536 = 5636161. Swapping the two codes gives a different key, so order matters.
    EXPECT_EQ(KerningPairKey::KeyOf(65, 86), 65 + 86 * 65536);
    // The pair with -2 stays; the later one with -5 is dropped and leaves one log line.
    EXPECT_EQ(FindKerningPair(font->m_kerningDictionary, 65 + 86 * 65536), a);
    EXPECT_EQ(CountContaining(log.Messages(), "Kerning Key for [65] and [86] already exists."), 1);
}

TEST(GlyphwellFont, ABuiltFontIsNotRebuiltOnEnableAndAFontWithoutFaceBuildsNothing)
{
    GlyphwellFont* font = Font({Glyph(32, 2.0f, 9.0f)});
    // The first call finds no dictionary and builds it. The second must leave the same object in
    // place, so glyph pointers already looked up stay valid.
    font->OnEnable();
    auto* built = font->m_characterDictionary;
    ASSERT_NE(built, nullptr);
    font->OnEnable();
    EXPECT_EQ(font->m_characterDictionary, built);
    GlyphwellFont* faceless = Font({});
    faceless->m_fontInfo = nullptr;
    faceless->ReadFontDefinition();
    EXPECT_EQ(faceless->m_characterDictionary, nullptr);
    EXPECT_EQ(faceless->m_kerningDictionary, nullptr);
}

// A missing kerning table fails only the kerning step a script's call
// reaches last: the characters and the tab width are already in place and
// the fresh kerning dictionary stays empty.
TEST(GlyphwellFont, AMissingKerningTableRaisesAfterTheCharactersAndTabWidthAreSet)
{
    GlyphwellFont* font = Font({Glyph(32, 2.0f, 9.0f), Glyph(65, 20.0f, 24.0f)});
    font->m_kerningInfo = nullptr;
    std::string raised;
    GlyphwellTests::CallByName(font, "ReadFontDefinition", 0, nullptr, &raised);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // raised text begins with the exception's name.
    EXPECT_EQ(raised.rfind("NullReferenceException", 0), 0u) << raised;
    ASSERT_NE(font->m_characterDictionary, nullptr);
    EXPECT_NE(Lookup(font, 9), nullptr);
    EXPECT_FLOAT_EQ(font->m_fontInfo->TabWidth, 24.0f);
    ASSERT_NE(font->m_kerningDictionary, nullptr);
    // The new dictionary is stored on the font before the pairs are walked, which is why it exists
    // but is empty after the failure.
    EXPECT_EQ(font->m_kerningDictionary->_count, 0);

    // A missing glyph list fails before anything is built.
    GlyphwellFont* listless = Font({});
    listless->m_glyphInfoList = nullptr;
    GlyphwellTests::CallByName(listless, "ReadFontDefinition", 0, nullptr, &raised);
    EXPECT_EQ(raised.rfind("NullReferenceException", 0), 0u) << raised;
    EXPECT_EQ(listless->m_characterDictionary, nullptr);
    EXPECT_EQ(listless->m_kerningDictionary, nullptr);
}

TEST(GlyphwellFont, AddGlyphInfoSortsStablyPadsAndExtendsTheFace)
{
    GlyphwellFont* font = NewObject<GlyphwellFont>();
    font->AddFaceInfo(NewObject<FaceInfo>());
    // Padding is added to the offset of the stored copy: glyph 65 with offset 9 ends at 14.
    font->m_fontInfo->Padding = 5.0f;
    font->m_fontInfo->Ascender = 10.0f;
    font->m_fontInfo->CharacterCount = 3;
    auto* glyphs = NewArray<GlyphInfo*>(3);
    glyphs->Data()[0] = Glyph(66, 1.0f, 1.0f, 8.0f, 12.0f);
    glyphs->Data()[1] = Glyph(65, 2.0f, 2.0f, 9.0f, 12.0f);
    glyphs->Data()[2] = Glyph(65, 3.0f, 3.0f, 7.0f, 12.0f);
    font->AddGlyphInfo(glyphs);
    ASSERT_EQ(font->m_glyphInfoList->_size, 3);
    GlyphInfo** sorted = font->m_glyphInfoList->Items()->Data();
    EXPECT_EQ(sorted[0]->id, 65);
    EXPECT_FLOAT_EQ(sorted[0]->width, 2.0f); // equal ids keep their order
    EXPECT_FLOAT_EQ(sorted[1]->width, 3.0f);
    EXPECT_EQ(sorted[2]->id, 66);
    EXPECT_FLOAT_EQ(sorted[0]->yOffset, 14.0f);
    EXPECT_NE(sorted[0], glyphs->Data()[1]); // copies
    EXPECT_FLOAT_EQ(font->m_fontInfo->Ascender, 10.0f);
    // Taken from the lowest bottom edge before padding: 8 - 12 = -4, 9 - 12 = -3 and 7 - 12 = -5.
    // The ascender stays at 10 because none of the offsets 8, 9 and 7 exceeds it.
    EXPECT_FLOAT_EQ(font->m_fontInfo->Descender, -5.0f);
    ASSERT_EQ(ScriptArrayLength(font->m_characterSet), 3u);
    // The character set keeps the order of the input array, so 66 comes first here although it
    // sorts last in the glyph list.
    EXPECT_EQ(font->m_characterSet->Data()[0], 66);

    // An array shorter than the face's count changes nothing.
    font->m_fontInfo->CharacterCount = 4;
    auto* before = font->m_glyphInfoList;
    // The count of 4 exceeds the three elements given. The list must be replaced only after the
    // whole array has been read, or a failed call would leave the font half changed.
    EXPECT_THROW(font->AddGlyphInfo(glyphs), ScriptException);
    EXPECT_EQ(font->m_glyphInfoList, before);
}

TEST(GlyphwellFont, KerningTableAddsRemovesAndSorts)
{
    KerningTable* table = KerningTable::New();
    // With no last pair to copy, an empty table gets a pair of zeros.
    table->AddKerningPair();
    KerningPair* zero = table->kerningPairs->Items()->Data()[0];
    EXPECT_EQ(zero->AscII_Left, 0);
    EXPECT_FLOAT_EQ(zero->XadvanceOffset, 0.0f);
    table->RemoveKerningPairAt(0);
    EXPECT_EQ(table->AddKerningPairWith(66, 65, 1.0f), 0);
    EXPECT_EQ(table->AddKerningPairWith(65, 90, 2.0f), 0);
    EXPECT_EQ(table->AddKerningPairWith(65, 86, 3.0f), 0);
    // Returns 0 when the pair was added and -1 when the same two codes are already there; the
    // offset plays no part in the match. AddKerningPair makes no such check, which is how the
    // duplicate below gets in.
    EXPECT_EQ(table->AddKerningPairWith(65, 86, 9.0f), -1);
    table->AddKerningPair(); // a copy of the last
    ASSERT_EQ(table->kerningPairs->_size, 4);
    EXPECT_FLOAT_EQ(table->kerningPairs->Items()->Data()[3]->XadvanceOffset, 3.0f);
    table->RemoveKerningPair(65, 86); // the first of the two
    ASSERT_EQ(table->kerningPairs->_size, 3);
    table->AddKerningPair(); // another copy of the last, (65, 86, 3)
    // The new pair is its own record, so setting 4 here leaves the pair it was copied from at 3.
    // The two can then be told apart after sorting.
    table->kerningPairs->Items()->Data()[3]->XadvanceOffset = 4.0f;
    auto* old = table->kerningPairs;
    table->SortKerningPairs();
    // Sorting puts a new list in the table, so a list pointer held from before no longer shows the
    // table's contents.
    EXPECT_NE(table->kerningPairs, old);
    std::vector<std::pair<int, int>> order;
    for (int32_t i = 0; i < table->kerningPairs->_size; ++i)
        order.push_back({table->kerningPairs->Items()->Data()[i]->AscII_Left, table->kerningPairs->Items()->Data()[i]->AscII_Right});
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{65, 86}, {65, 86}, {65, 90}, {66, 65}}));
    EXPECT_FLOAT_EQ(table->kerningPairs->Items()->Data()[0]->XadvanceOffset, 3.0f); // stable
    EXPECT_FLOAT_EQ(table->kerningPairs->Items()->Data()[1]->XadvanceOffset, 4.0f);
    EXPECT_THROW(table->RemoveKerningPairAt(7), ScriptException);
}
