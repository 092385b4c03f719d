// The text component's layout over a small font of known metrics: one
// table per behaviour (records, wrapping, alignment, underline, text info)
// and the guards that keep the arrays and the recursion bounded.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Libraries/Glyphwell/AdvancedLayout.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Glyphwell/TextInputBuffers.h"
#include "Libraries/Glyphwell/UpdateManager.h"
#include "Libraries/Glyphwell/Tests/ScriptCall.h"
#include "Tools/TestMain/LogCapture.h"

using namespace Glyx;
using TevloEngine::Color32;
using TevloEngine::Vector3;

namespace
{
// Letters 10 wide, 12 high, top at 10 above the base line, advancing 12;
// the space advances 6. Scale 1 (orthographic, size = point size).
GlyphInfo* Glyph(int32_t id, float width, float advance, float height = 12.0f, float yOffset = 10.0f)
{
    GlyphInfo* g = NewObject<GlyphInfo>();
    g->id = id;
    g->x = float(4 * (id % 100));
    g->y = float(20 * (id / 100));
    g->width = width;
    g->height = height;
    g->yOffset = yOffset;
    g->xAdvance = advance;
    return g;
}

struct FontOptions
{
    bool ownLineFeed = false; // the font brings 10 but not 13
    bool withX = true;
};

GlyphwellFont* TestFont(const FontOptions& o = {}, const std::vector<KerningPair*>& pairs = {})
{
    auto* font = NewObject<GlyphwellFont>();
    font->Construct();
    FaceInfo* face = NewObject<FaceInfo>();
    font->m_fontInfo = face;
    face->Name = ScriptStringNew("Layout Face");
    face->PointSize = 36.0f;
    face->LineHeight = 20.0f;
    face->Ascender = 10.0f;
    face->Descender = -3.0f;
    face->Underline = -2.0f;
    face->AtlasWidth = 512.0f;
    face->AtlasHeight = 512.0f;
    font->m_glyphInfoList = NewList<GlyphInfo>();
    ListAdd(font->m_glyphInfoList, Glyph(32, 0.0f, 6.0f, 0.0f, 0.0f));
    if (o.ownLineFeed)
        ListAdd(font->m_glyphInfoList, Glyph(10, 0.0f, 0.0f, 0.0f, 0.0f));
    for (int32_t c = 'a'; c <= 'z'; ++c)
        ListAdd(font->m_glyphInfoList, Glyph(c, 10.0f, 12.0f));
    for (int32_t c = 'A'; c <= 'W'; ++c)
        ListAdd(font->m_glyphInfoList, Glyph(c, 10.0f, 12.0f));
    if (o.withX)
        ListAdd(font->m_glyphInfoList, Glyph('X', 10.0f, 12.0f));
    ListAdd(font->m_glyphInfoList, Glyph('.', 4.0f, 5.0f));
    for (int32_t c = '0'; c <= '9'; ++c)
        ListAdd(font->m_glyphInfoList, Glyph(c, 10.0f, 12.0f));
    ListAdd(font->m_glyphInfoList, Glyph('_', 10.0f, 12.0f, 2.0f, -1.0f));
    font->m_kerningInfo = KerningTable::New();
    for (KerningPair* p : pairs)
        ListAdd(font->m_kerningInfo->kerningPairs, p);
    font->ReadFontDefinition();
    font->NormalStyle = 0.0f;
    font->BoldStyle = 0.5f;
    return font;
}

// A component without a game object: its buffers, its font and scale 1.
Glyphwell* Text(GlyphwellFont* font)
{
    auto* t = NewObject<Glyphwell>();
    t->Construct();
    t->AllocateBuffers();
    t->m_fontAsset = font;
    t->m_cached_Underline_GlyphInfo = FindGlyph(font->m_characterDictionary, '_');
    t->m_isOrthographic = true;
    return t;
}

void Lay(Glyphwell* t, const std::u16string& text)
{
    StringToCharArray(ScriptStringNewUtf16(text.data(), text.size()), t->m_char_buffer);
    t->isAffectingWordWrapping = true;
    t->GenerateTextMesh();
}

const Glyx_CharacterInfo& Rec(Glyphwell* t, int32_t i) { return t->m_textInfo->characterInfo->Data()[i]; }
const LineInfo& Line(Glyphwell* t, int32_t i) { return t->m_textInfo->lineInfo->Data()[i]; }

// The line of every character, as a string of digits.
std::string LinesOf(Glyphwell* t)
{
    std::string out;
    for (int32_t i = 0; i < t->m_textInfo->characterCount; ++i)
        out += char('0' + Rec(t, i).lineNumber);
    return out;
}

std::string TextOf(Glyphwell* t)
{
    std::string out;
    for (int32_t i = 0; i < t->m_textInfo->characterCount; ++i)
        out += char(Rec(t, i).character);
    return out;
}
} // namespace

TEST(TextLayout, RecordsQuadsSpacesAndWords)
{
    Glyphwell* t = Text(TestFont());
    Lay(t, u"A B");
    TextInfo* info = t->m_textInfo;
    EXPECT_EQ(info->characterCount, 3);
    EXPECT_EQ(info->spaceCount, 1);
    EXPECT_EQ(info->wordCount, 1);
    EXPECT_EQ(info->lineCount, 1);
    EXPECT_TRUE(Rec(t, 0).isVisible);
    EXPECT_FALSE(Rec(t, 1).isVisible);
    EXPECT_TRUE(Rec(t, 2).isVisible);
    EXPECT_EQ(Rec(t, 2).vertexIndex, 4);
    // 'A' at the pen origin, the anchor (top left) moving the text top to 0.
    const Vector3* v = t->m_vertices->Data();
    const float top = 10.0f; // the face ascender above the base line
    EXPECT_FLOAT_EQ(v[1].y, 10.0f - top);
    EXPECT_FLOAT_EQ(v[0].y, -2.0f - top);
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[3].x, 10.0f);
    EXPECT_FLOAT_EQ(v[4].x, 18.0f); // 12 for 'A', 6 for the space
    // Quads past the text are collapsed.
    for (int32_t i = 8; i < int32_t(ScriptArrayLength(t->m_vertices)); ++i)
        EXPECT_EQ(v[i].x, 0.0f);
    EXPECT_EQ(Line(t, 0).firstCharacterIndex, 0);
    EXPECT_EQ(Line(t, 0).lastCharacterIndex, 2);
    EXPECT_EQ(Line(t, 0).characterCount, 3);
    EXPECT_FLOAT_EQ(Line(t, 0).lineLength, 28.0f);
}

TEST(TextLayout, TabsMissingGlyphsBoldAndKerning)
{
    {
        Glyphwell* t = Text(TestFont());
        t->m_fontSize = 36.0f;
        Lay(t, u"\tA\tB");
        // The tab stops are a quarter of the size apart: 9, then 27 after
        // 'A' ends at 21.
        EXPECT_FLOAT_EQ(Rec(t, 1).bottomLeft.x, 9.0f);
        EXPECT_FLOAT_EQ(Rec(t, 3).bottomLeft.x, 27.0f);
        EXPECT_EQ(t->m_textInfo->spaceCount, 2);
    }
    {
        LogCapture log;
        Glyphwell* t = Text(TestFont());
        Lay(t, u"a\u263Ab");
        EXPECT_EQ(TextOf(t), "aXb");
        const Color32 red = t->m_vertColors->Data()[4];
        EXPECT_EQ(red.r, 255);
        EXPECT_EQ(red.g, 0);
        bool warned = false;
        for (const std::string& m : log.Messages())
            warned |= m.find("Character with ASCII value of 9786 was not found in the Font Asset Glyph Table.") != std::string::npos;
        EXPECT_TRUE(warned);
    }
    {
        Glyphwell* t = Text(TestFont());
        Lay(t, u"<b>ab</b>c");
        // 1.07 times the advance, quads wider by four times the weight, the
        // bold flag in the top bit of the alpha.
        EXPECT_NEAR(Rec(t, 1).bottomLeft.x - Rec(t, 0).bottomLeft.x, 12.84f, 1e-4f);
        EXPECT_NEAR(Rec(t, 0).topRight.x - Rec(t, 0).bottomLeft.x, 12.0f, 1e-4f);
        EXPECT_EQ(t->m_vertColors->Data()[0].a, 0x80 | (255 >> 1));
        EXPECT_EQ(t->m_vertColors->Data()[8].a, 255 >> 1);
        // The component's tag buffer holds the last tag read, 0 after it.
        ASSERT_NE(t->m_htmlTag, nullptr);
        ASSERT_EQ(ScriptArrayLength(t->m_htmlTag), 16u);
        EXPECT_EQ(std::u16string(t->m_htmlTag->Data()), u"/b");
    }
    {
        Glyphwell* t = Text(TestFont({}, {KerningPair::New('a', 'v', -3.0f)}));
        Lay(t, u"av");
        EXPECT_FLOAT_EQ(Rec(t, 1).bottomLeft.x, 12.0f);
        t->m_enableKerning = true;
        Lay(t, u"av");
        EXPECT_FLOAT_EQ(Rec(t, 1).bottomLeft.x, 9.0f);
        Lay(t, u"va");
        EXPECT_FLOAT_EQ(Rec(t, 1).bottomLeft.x, 12.0f);
    }
}

TEST(TextLayout, WordWrapTable)
{
    struct Case
    {
        const char16_t* text;
        float lineLength;
        const char* lines; // line of each character
        const char* laidOut;
    };
    // Words of 12 per letter, spaces of 6; "ab cd" ends at 58.
    const Case cases[] = {
        {u"ab cd", 100.0f, "00000", "ab cd"},
        {u"ab cd", 50.0f, "00011", "ab cd"},
        {u"ab cd ef", 50.0f, "00011122", "ab cd ef"},
        {u"ab cd ef", 60.0f, "00000011", "ab cd ef"},
        {u"ab cd ef", 40.0f, "00011122", "ab cd ef"},
        {u"ab\ncd ef", 1000.0f, "00011111", "ab\ncd ef"},
        {u"abc <b>de</b>", 40.0f, "000011", "abc de"},
    };
    for (const Case& c : cases)
    {
        Glyphwell* t = Text(TestFont());
        t->m_enableWordWrapping = true;
        t->m_lineLength = c.lineLength;
        Lay(t, c.text);
        EXPECT_EQ(LinesOf(t), c.lines) << c.laidOut << " at " << c.lineLength;
        EXPECT_EQ(TextOf(t), c.laidOut);
        const int32_t lines = c.lines[std::char_traits<char>::length(c.lines) - 1] - '0' + 1;
        EXPECT_EQ(t->m_textInfo->lineCount, lines);
    }
    // The second line starts one line height lower.
    Glyphwell* t = Text(TestFont());
    t->m_enableWordWrapping = true;
    t->m_lineLength = 50.0f;
    Lay(t, u"ab cd");
    EXPECT_FLOAT_EQ(Rec(t, 3).baseLine - Rec(t, 0).baseLine, -20.0f);
    EXPECT_FLOAT_EQ(Rec(t, 3).bottomLeft.x, 0.0f);
    EXPECT_EQ(Line(t, 0).spaceCount, 1);
    EXPECT_EQ(Line(t, 1).firstCharacterIndex, 3);
}

TEST(TextLayout, AWordLongerThanTheLineWidensItOnceAndAWordBeyondTheLongestLineStops)
{
    Glyphwell* t = Text(TestFont());
    t->m_enableWordWrapping = true;
    t->m_lineLength = 20.0f;
    Lay(t, u"abcd ef");
    // The word's right edge (46) rounded up to the next hundredth.
    EXPECT_FLOAT_EQ(t->m_lineLength, 46.01f);
    EXPECT_EQ(LinesOf(t), "0000011");
    EXPECT_FALSE(t->isAffectingWordWrapping);

    // Wider than 999: the widening cannot help; the layout ends.
    Glyphwell* w = Text(TestFont());
    w->m_enableWordWrapping = true;
    w->m_lineLength = 50.0f;
    Lay(w, std::u16string(120, u'a'));
    EXPECT_LE(w->m_lineLength, 999.0f);
    EXPECT_FALSE(w->isAffectingWordWrapping);
}

TEST(TextLayout, TheEllipsisStaysInsideTheBuffer)
{
    struct Case
    {
        const char16_t* text;
        bool wrap;
        const char* laidOut;
    };
    const Case cases[] = {
        {u"a\nb", false, "."},             // a break one character in: one dot fits
        {u"\nb", false, ""},               // a break at the start: nothing
        {u"abcd efgh", true, "a..."},      // wrapped at the space: three dots
        {u"abcdef\nxy", false, "abc..."},
    };
    for (const Case& c : cases)
    {
        Glyphwell* t = Text(TestFont());
        t->m_enableWordWrapping = c.wrap;
        t->m_lineLength = 70.0f;
        t->m_maxVisibleLines = 1;
        Lay(t, c.text);
        const std::string expected = c.laidOut;
        if (expected.empty())
            EXPECT_EQ(t->m_char_buffer->Data()[0], 0);
        else
            EXPECT_EQ(TextOf(t), expected);
    }
}

TEST(TextLayout, SizingCountsTheSubstitutedCharacters)
{
    // The font has a line feed of its own and no carriage return: the
    // return is drawn as a red 'X' and the first allocation has room.
    Glyphwell* t = Text(TestFont({true, true}));
    Lay(t, u"a\rb");
    EXPECT_EQ(TextOf(t), "aXb");
    EXPECT_GE(ScriptArrayLength(t->m_vertices), 12u);
    EXPECT_EQ(Rec(t, 2).vertexIndex, 8);
    // Without an 'X' either, the character is left out.
    Glyphwell* n = Text(TestFont({true, false}));
    Lay(n, u"a\rb");
    EXPECT_EQ(TextOf(n), "ab");
}

TEST(TextLayout, AlignmentTable)
{
    struct Case
    {
        AlignmentTypes alignment;
        float secondLineX; // left edge of "bb" (quads 0 to 22) under "aaaa" (0 to 46)
    };
    const Case cases[] = {{kAlignLeft, 0.0f}, {kAlignCenter, 12.0f}, {kAlignRight, 24.0f}};
    for (const Case& c : cases)
    {
        Glyphwell* t = Text(TestFont());
        t->m_lineJustification = c.alignment;
        Lay(t, u"aaaa\nbb");
        EXPECT_FLOAT_EQ(Rec(t, 5).bottomLeft.x, c.secondLineX) << c.alignment;
        EXPECT_FLOAT_EQ(t->m_vertices->Data()[Rec(t, 5).vertexIndex].x, c.secondLineX);
    }
    // Justified: a wrapped line spreads 0.4 of the gap over its letters and
    // the rest over its spaces; the last line stays left.
    Glyphwell* j = Text(TestFont());
    j->m_lineJustification = kAlignJustified;
    j->m_enableWordWrapping = true;
    j->m_lineLength = 80.0f;
    Lay(j, u"ab c defgh");
    ASSERT_EQ(LinesOf(j), "0000011111");
    EXPECT_FLOAT_EQ(Rec(j, 0).bottomLeft.x, 0.0f);
    EXPECT_GT(Rec(j, 3).bottomLeft.x, 30.0f);
    EXPECT_FLOAT_EQ(Rec(j, 5).bottomLeft.x, 0.0f);

    struct AnchorCase
    {
        AnchorPositions anchor;
        float x, baseY;
    };
    // "ab": quads from 0 to 22, top line 10, bottom line -3.
    const AnchorCase anchors[] = {{kAnchorTopLeft, 0.0f, -10.0f}, {kAnchorCenter, -11.0f, -3.5f},
        {kAnchorBottomRight, -22.0f, 3.0f}, {kAnchorBaseLine, 0.0f, 0.0f}};
    for (const AnchorCase& a : anchors)
    {
        Glyphwell* t = Text(TestFont());
        t->m_anchor = a.anchor;
        Lay(t, u"ab");
        EXPECT_FLOAT_EQ(Rec(t, 0).bottomLeft.x, a.x) << a.anchor;
        EXPECT_FLOAT_EQ(Rec(t, 0).baseLine, a.baseY) << a.anchor;
    }
}

TEST(TextLayout, UnderlineFollowsTheCharacterQuads)
{
    Glyphwell* t = Text(TestFont());
    Lay(t, u"<u>ab</u> c");
    // Two letters and 'c' own quads 0..2; the underline's three quads follow.
    const Vector3* v = t->m_vertices->Data();
    const int32_t first = 4 * 3;
    const float base = Rec(t, 0).baseLine;
    EXPECT_FLOAT_EQ(v[first].x, Rec(t, 0).bottomLeft.x);
    EXPECT_FLOAT_EQ(v[first + 11].x, Rec(t, 1).topRight.x);
    // Underline position of the face (-2) below the base line; the '_'
    // glyph is 2 high.
    EXPECT_FLOAT_EQ(v[first + 1].y, base - 2.0f);
    EXPECT_FLOAT_EQ(v[first].y, base - 2.0f - 2.0f);
    EXPECT_EQ(t->m_vertColors->Data()[first].a, 255 >> 1);

    // A run broken by line feeds: more runs than the sizing reserved; the
    // arrays grow and every run is drawn.
    Glyphwell* m = Text(TestFont());
    std::u16string many = u"<u>";
    for (int i = 0; i < 40; ++i)
        many += u"ab\n";
    Lay(m, many);
    const int32_t letters = 80;
    const Vector3* mv = m->m_vertices->Data();
    ASSERT_GE(ScriptArrayLength(m->m_vertices), size_t(4 * letters + 12 * 40));
    for (int run = 0; run < 40; ++run)
    {
        const Glyx_CharacterInfo& a = Rec(m, run * 3);
        EXPECT_FLOAT_EQ(mv[4 * letters + 12 * run].x, a.bottomLeft.x) << run;
        EXPECT_FLOAT_EQ(mv[4 * letters + 12 * run + 1].y, a.baseLine - 2.0f) << run;
    }
}

TEST(TextLayout, IndicesPastSixteenBitsAndVisibilityLimits)
{
    Glyphwell* t = Text(TestFont());
    const std::u16string text(9000, u'a');
    Lay(t, text);
    EXPECT_EQ(t->m_textInfo->characterCount, 9000);
    EXPECT_EQ(Rec(t, 8999).vertexIndex, 4 * 8999);
    EXPECT_EQ(Rec(t, 8999).index, 8999);
    EXPECT_EQ(t->m_triangles->Data()[6 * 8999 + 5], 4 * 8999 + 1);

    Glyphwell* v = Text(TestFont());
    v->m_maxVisibleCharacters = 2;
    Lay(v, u"abcd");
    EXPECT_NE(v->m_vertices->Data()[4].x, 0.0f);
    EXPECT_EQ(v->m_vertices->Data()[8].x, 0.0f);
    EXPECT_EQ(v->m_vertices->Data()[11].x, 0.0f);
}

TEST(TextComponent, SettersMarkOnlyRealChanges)
{
    Glyphwell* t = Text(TestFont());
    t->set_text(ScriptStringNew("same"));
    t->havePropertiesChanged = t->isAffectingWordWrapping = t->isInputParsingRequired = false;
    t->set_text(ScriptStringNew("same"));
    EXPECT_FALSE(t->havePropertiesChanged || t->isAffectingWordWrapping || t->isInputParsingRequired);
    t->set_text(ScriptStringNew("other"));
    EXPECT_TRUE(t->havePropertiesChanged && t->isAffectingWordWrapping && t->isInputParsingRequired);

    t->havePropertiesChanged = false;
    t->set_color({255, 255, 255, 255});
    EXPECT_FALSE(t->havePropertiesChanged);
    t->set_color({255, 255, 255, 254});
    EXPECT_TRUE(t->havePropertiesChanged);

    t->havePropertiesChanged = t->isAffectingWordWrapping = false;
    t->set_alignment(kAlignLeft);
    t->set_fontSize(36.0f);
    EXPECT_FALSE(t->havePropertiesChanged);
    t->set_fontSize(20.0f);
    EXPECT_TRUE(t->havePropertiesChanged && t->isAffectingWordWrapping);

    // The render callback converts the new text and lays it out once.
    t->OnWillRenderObject();
    EXPECT_FALSE(t->havePropertiesChanged);
    EXPECT_EQ(TextOf(t), "other");
    t->m_textInfo->characterCount = 0;
    t->OnWillRenderObject(); // nothing changed: no layout
    EXPECT_EQ(t->m_textInfo->characterCount, 0);
}

TEST(TextLayout, EmptyTextAndAFontWithoutTables)
{
    Glyphwell* t = Text(TestFont());
    Lay(t, u"abc");
    Lay(t, u"");
    for (size_t i = 0; i < ScriptArrayLength(t->m_vertices); ++i)
        EXPECT_EQ(t->m_vertices->Data()[i].y, 0.0f);
    LogCapture log;
    t->m_fontAsset = NewObject<GlyphwellFont>();
    Lay(t, u"abc");
    bool said = false;
    for (const std::string& m : log.Messages())
        said |= m.find("Can't Generate Mesh! No Font Asset has been assigned to Object ID: ") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(TextComponent, NumberFormattingAndCharacterArraysFeedTheLayout)
{
    Glyphwell* t = Text(TestFont());
    t->SetText1(ScriptStringNew("a{0:2}b"), 1.5f);
    EXPECT_EQ(t->m_inputSource, kInputSetText);
    EXPECT_TRUE(t->havePropertiesChanged && t->isInputParsingRequired);
    t->OnWillRenderObject();
    EXPECT_EQ(TextOf(t), "a1.50b");
    // The same call again changes nothing.
    EXPECT_FALSE(t->havePropertiesChanged);
    t->SetText1(ScriptStringNew("a{0:2}b"), 1.5f);
    EXPECT_FALSE(t->havePropertiesChanged);

    auto* chars = NewArray<char16_t>(3);
    chars->Data()[0] = u'x';
    chars->Data()[1] = u'y';
    chars->Data()[2] = u'z';
    t->SetCharArray(chars);
    EXPECT_EQ(t->m_inputSource, kInputSetCharArray);
    t->OnWillRenderObject();
    EXPECT_EQ(TextOf(t), "xyz");
    t->havePropertiesChanged = false;
    t->SetCharArray(NewArray<char16_t>(0)); // empty: nothing changes
    EXPECT_FALSE(t->havePropertiesChanged);
}

namespace
{
TevloEngine::AnimationCurve* Curve(float v0, float v1)
{
    auto* keys = NewArray<TevloEngine::Keyframe>(2);
    keys->Data()[0].Construct(0.0f, v0);
    keys->Data()[1].Construct(1.0f, v1);
    auto* curve = NewObject<TevloEngine::AnimationCurve>();
    curve->ConstructWithKeys(keys);
    return curve;
}
} // namespace

TEST(AdvancedLayout, FlatCurvesReSpaceTheGlyphsFromTheOriginAndARisingCurveLiftsAndTurnsThem)
{
    Glyphwell* t = Text(TestFont());
    auto* drawer = NewObject<Glyx_AdvancedLayout>();
    drawer->Construct();
    drawer->m_glyphwellComponent = t;
    drawer->m_sharedMaterial = nullptr;
    drawer->ScaleCurve = Curve(1.0f, 1.0f);
    drawer->TranslationCurve = Curve(0.0f, 0.0f);
    t->m_advancedLayoutComponent = drawer;
    t->m_isAdvanceLayoutComponentPresent = true;
    t->m_anchor = kAnchorBaseLine;
    // Without a game object there is no mesh: the upload raises, after the
    // quads moved.
    EXPECT_THROW(Lay(t, u"ab c"), ScriptException);
    const Vector3* v = t->m_vertices->Data();
    // Flat: each glyph from the pen by its advance, heights kept, no turn.
    EXPECT_NEAR(v[0].x, 0.0f, 1e-4f);
    EXPECT_NEAR(v[4].x, 12.0f, 1e-4f);
    EXPECT_NEAR(v[8].x, 30.0f, 1e-4f);
    EXPECT_NEAR(v[1].y, 10.0f, 1e-4f);
    EXPECT_NEAR(v[0].y, -2.0f, 1e-4f);

    // Rising from 0 to 10 over the line: the last glyph is lifted most and
    // every glyph turns up by the curve's slope.
    drawer->TranslationCurve = Curve(0.0f, 10.0f);
    EXPECT_THROW(Lay(t, u"ab c"), ScriptException);
    EXPECT_GT(v[8].y, v[0].y + 5.0f);
    EXPECT_GT(v[3].y, v[1].y); // top right above top left: turned up
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y));

    // One glyph without width leaves no tangent on a flat curve: the zero
    // vector's angle reads as 90 degrees, turned to 270 (a quarter turn
    // clockwise), so the glyph's height lies along x.
    GlyphwellFont* font = t->m_fontAsset;
    ListAdd(font->m_glyphInfoList, Glyph('|', 0.0f, 0.0f));
    font->ReadFontDefinition();
    drawer->TranslationCurve = Curve(0.0f, 0.0f);
    EXPECT_THROW(Lay(t, u"|"), ScriptException);
    EXPECT_NEAR(v[1].x - v[0].x, 12.0f, 1e-3f);
    EXPECT_NEAR(v[1].y, v[0].y, 1e-3f);
}

TEST(UpdateManager, PreCullLogsAndEmptiesTheScheduleWithoutTouchingTheTexts)
{
    LogCapture log;
    auto* manager = NewObject<Glyx_UpdateManager>();
    Glyx_UpdateManager::m_objectList = nullptr;
    manager->OnPreCull(); // no list yet
    Glyphwell* t = Text(TestFont());
    Lay(t, u"ab");
    t->havePropertiesChanged = true;
    Glyx_UpdateManager::ScheduleObjectForUpdate(t);
    Glyx_UpdateManager::ScheduleObjectForUpdate(t);
    ASSERT_NE(Glyx_UpdateManager::m_objectList, nullptr);
    EXPECT_EQ(Glyx_UpdateManager::m_objectList->_size, 2);
    manager->OnPreCull();
    EXPECT_EQ(Glyx_UpdateManager::m_objectList->_size, 0);
    EXPECT_TRUE(t->havePropertiesChanged); // nothing was rebuilt
    int said = 0;
    for (const std::string& m : log.Messages())
        said += m.find("OnPreCull() called.") != std::string::npos ? 1 : 0;
    EXPECT_EQ(said, 2);
}

namespace
{
// The measuring pass's lines as "first-last" record pairs.
std::string LinesOf(TextInfo* info)
{
    std::string out;
    for (int32_t n = 0; n < info->lineCount; ++n)
    {
        const LineInfo& l = info->lineInfo->Data()[n];
        out += (n ? " " : "") + std::to_string(l.firstCharacterIndex) + "-" + std::to_string(l.lastCharacterIndex);
    }
    return out;
}

TextInfo* Measure(Glyphwell* t, const std::u16string& text)
{
    return t->GetTextInfo(ScriptStringNewUtf16(text.data(), text.size()));
}
} // namespace

TEST(TextInfo, MeasuresRecordsLinesWordsAndSpacesWithoutTouchingTheMesh)
{
    struct Case
    {
        const char16_t* text;
        bool wrap;
        float lineLength;
        int32_t characters, spaces, words, lines;
        const char* lineRanges;
    } cases[] = {
        {u"A B", false, 0.0f, 3, 1, 1, 1, "0-2"},
        {u"ab cd.", false, 0.0f, 6, 1, 2, 1, "0-5"},
        {u"ab\ncd", false, 0.0f, 5, 0, 1, 2, "0-2 3-4"},
        {u"a\tb", false, 0.0f, 3, 1, 1, 1, "0-2"},
        // Wrapped at the last space before the line's end: the space stays
        // on the line it ends.
        {u"aaa bbb ccc", true, 50.0f, 11, 2, 2, 3, "0-3 4-7 8-10"},
        {u"aaa bbb ccc", true, 100.0f, 11, 2, 2, 2, "0-7 8-10"},
        // Tags make no records.
        {u"a<b>b</b> <#FF0000>c</color>", false, 0.0f, 4, 1, 1, 1, "0-3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        Glyphwell* t = Text(TestFont());
        t->m_enableWordWrapping = c.wrap;
        t->m_lineLength = c.wrap ? c.lineLength : 1000.0f;
        ScriptArrayOf<int32_t>* chars = t->m_char_buffer;
        TextInfo* own = t->m_textInfo;
        TextInfo* info = Measure(t, c.text);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->characterCount, c.characters);
        EXPECT_EQ(info->spaceCount, c.spaces);
        EXPECT_EQ(info->wordCount, c.words);
        EXPECT_EQ(info->lineCount, c.lines);
        EXPECT_EQ(LinesOf(info), c.lineRanges);
        // The component's own records, buffer and mesh stay as they were.
        EXPECT_EQ(t->m_textInfo, own);
        EXPECT_EQ(t->m_char_buffer, chars);
        EXPECT_NE(info, own);
    }
}

TEST(TextInfo, CornersLineLengthsAndExtentsFollowTheLayoutsRules)
{
    Glyphwell* t = Text(TestFont());
    t->m_enableWordWrapping = true;
    t->m_lineLength = 60.0f;
    TextInfo* info = Measure(t, u"ab cd ef");
    ASSERT_NE(info, nullptr);
    const Glyx_CharacterInfo* r = info->characterInfo->Data();
    // 'a' at the pen origin, its top at the glyph's 10 above the base line.
    EXPECT_FLOAT_EQ(r[0].bottomLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(r[0].topRight.x, 10.0f);
    EXPECT_FLOAT_EQ(r[0].topRight.y, 10.0f);
    EXPECT_FLOAT_EQ(r[0].bottomLeft.y, -2.0f);
    EXPECT_FLOAT_EQ(r[1].bottomLeft.x, 12.0f);
    EXPECT_EQ(r[3].index, 3);
    // "ef" goes to the second line, one line height (20) lower, at x 0.
    EXPECT_EQ(LinesOf(info), "0-5 6-7");
    EXPECT_EQ(r[6].lineNumber, 1);
    EXPECT_FLOAT_EQ(r[6].bottomLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(r[6].topRight.y, -10.0f);
    const LineInfo& first = info->lineInfo->Data()[0];
    EXPECT_EQ(first.characterCount, 6);
    EXPECT_EQ(first.spaceCount, 2);
    // The line's length ends at its last record (the space after "cd").
    EXPECT_FLOAT_EQ(first.lineLength, r[5].topRight.x);
    // Extents start at zero, so a line below the first still reaches up
    // to the origin.
    const LineInfo& second = info->lineInfo->Data()[1];
    EXPECT_FLOAT_EQ(second.lineExtents.min.x, 0.0f);
    EXPECT_FLOAT_EQ(second.lineExtents.max.x, 22.0f);
    EXPECT_FLOAT_EQ(second.lineExtents.max.y, 0.0f);
    EXPECT_FLOAT_EQ(second.lineExtents.min.y, -22.0f);
}

// The layout's line extents hold the origin too; an empty line keeps zero
// extents, and the vertical Line mapping of a lower line runs from its
// bottom up to the origin.
TEST(TextLayout, LineExtentsStartAtTheOrigin)
{
    Glyphwell* t = Text(TestFont());
    t->m_verticalMapping = kMappingLine;
    Lay(t, u"ab\n\ncd");
    ASSERT_EQ(t->m_textInfo->lineCount, 3);
    const Extents& first = Line(t, 0).lineExtents;
    EXPECT_FLOAT_EQ(first.min.x, 0.0f);
    EXPECT_FLOAT_EQ(first.max.x, 22.0f);
    EXPECT_FLOAT_EQ(first.max.y, 10.0f);
    EXPECT_FLOAT_EQ(first.min.y, -2.0f);
    const Extents& empty = Line(t, 1).lineExtents;
    EXPECT_FLOAT_EQ(empty.min.y, 0.0f);
    EXPECT_FLOAT_EQ(empty.max.y, 0.0f);
    const Extents& third = Line(t, 2).lineExtents;
    EXPECT_FLOAT_EQ(third.max.y, 0.0f);
    EXPECT_FLOAT_EQ(third.min.y, -42.0f);
    // 'c' on the third line: its top (-30) lies 12/42 of the span above
    // the bottom (-42), not at the top of the line's span.
    const Glyx_CharacterInfo& c = Rec(t, 4);
    ASSERT_EQ(c.character, u'c');
    const float uv2TopLeft = t->m_uv2s->Data()[c.vertexIndex + 1].x;
    EXPECT_NEAR(std::fmod(uv2TopLeft, 1.0f) * 4.0f, 12.0f / 42.0f, 1e-3f);
}

TEST(TextInfo, EmptyMissingFontUnwrappableAndManyLines)
{
    {
        LogCapture log;
        Glyphwell* t = Text(TestFont());
        EXPECT_EQ(t->GetTextInfo(nullptr), nullptr);
        EXPECT_EQ(Measure(t, u""), nullptr);
        EXPECT_EQ(log.Count(), 0u);
    }
    {
        LogCapture log;
        Glyphwell* t = Text(TestFont());
        t->m_fontAsset = nullptr;
        EXPECT_EQ(Measure(t, u"ab"), nullptr);
        EXPECT_TRUE(log.Contains("Can't Generate Mesh! No Font Asset has been assigned to Object ID: "));
    }
    {
        // One word wider than the line: the line cannot be wrapped.
        LogCapture log;
        Glyphwell* t = Text(TestFont());
        t->m_enableWordWrapping = true;
        t->m_lineLength = 30.0f;
        t->isAffectingWordWrapping = false;
        EXPECT_EQ(Measure(t, u"abcdefgh"), nullptr);
        EXPECT_TRUE(log.Contains("Line 0 Cannot wrap lines anymore."));
    }
    {
        // Twenty lines: the line records grow from 8 to 16 to 32.
        Glyphwell* t = Text(TestFont());
        std::u16string text;
        for (int i = 0; i < 20; ++i)
            text += i ? u"\nab" : u"ab";
        TextInfo* info = Measure(t, text);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->lineCount, 20);
        EXPECT_EQ(ScriptArrayLength(info->lineInfo), 32u);
        EXPECT_EQ(info->lineInfo->Data()[19].firstCharacterIndex, 57);
        EXPECT_EQ(info->lineInfo->Data()[19].lastCharacterIndex, 58);
    }
    {
        // Neither the character nor 'X' in the font: the runtime's
        // null-reference exception.
        Glyphwell* t = Text(TestFont(FontOptions{false, false}));
        EXPECT_THROW(Measure(t, u"aY"), ScriptException);
    }
}

TEST(TextInfo, UpdateMeshDataStoresTheRecordsAndArrays)
{
    Glyphwell* t = Text(TestFont());
    auto* records = NewArray<Glyx_CharacterInfo>(4);
    auto* vertices = NewArray<Vector3>(16);
    auto* uv0 = NewArray<TevloEngine::Vector2>(16);
    auto* uv2 = NewArray<TevloEngine::Vector2>(16);
    auto* colors = NewArray<Color32>(16);
    auto* normals = NewArray<Vector3>(16);
    auto* tangents = NewArray<TevloEngine::Vector4>(16);
    t->UpdateMeshData(records, 3, nullptr, vertices, uv0, uv2, colors, normals, tangents);
    EXPECT_EQ(t->m_textInfo->characterInfo, records);
    EXPECT_EQ(t->m_textInfo->characterCount, 3);
    EXPECT_EQ(t->m_meshInfo.vertices, vertices);
    EXPECT_EQ(t->m_meshInfo.uv0s, uv0);
    EXPECT_EQ(t->m_meshInfo.uv2s, uv2);
    EXPECT_EQ(t->m_meshInfo.vertexColors, colors);
    EXPECT_EQ(t->m_meshInfo.normals, normals);
    EXPECT_EQ(t->m_meshInfo.tangents, tangents);
    // A count is kept to 16 bits, as a script passing 70000 finds it (70000
    // - 65536); one beyond the records is cut to them.
    auto* many = NewArray<Glyx_CharacterInfo>(70000);
    int32_t count = 70000;
    void* args[] = {many, &count, nullptr, vertices, uv0, uv2, colors, normals, tangents};
    std::string raised;
    GlyphwellTests::CallByName(t, "UpdateMeshData", 9, args, &raised);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(t->m_textInfo->characterCount, 4464);
    t->UpdateMeshData(records, 9, nullptr, vertices, uv0, uv2, colors, normals, tangents);
    EXPECT_EQ(t->m_textInfo->characterCount, 4);
    t->UpdateMeshData(nullptr, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(t->m_textInfo->characterCount, 0);
}

// A size tag met by the measuring pass leaves its request to recompute the
// scale for the next layout, whose first tag then marks word wrapping.
TEST(TextInfo, ASizeTagsScaleRequestOutlivesTheMeasuringPass)
{
    Glyphwell* t = Text(TestFont());
    t->m_isRichText = true;
    void* args[] = {ScriptStringNew("<size=72>ab")};
    std::string raised;
    ASSERT_NE(GlyphwellTests::CallByName(t, "GetTextInfo", 1, args, &raised), nullptr) << raised;
    EXPECT_TRUE(t->m_tagState.isRecalculateScaleRequired);
    EXPECT_FLOAT_EQ(t->m_currentFontSize, 72.0f);
}

// The tag parser's readers, the buffer sizing and the packing, as a script
// finds them by name on the component.
TEST(TextComponent, TheSupportingOperationsAreReachedByName)
{
    using GlyphwellTests::CallByName;
    Glyphwell* t = Text(TestFont());
    auto chars = [](const char* text, int32_t size) {
        auto* a = NewArray<char16_t>(size);
        for (int32_t i = 0; text[i] != 0 && i < size; ++i)
            a->Data()[i] = char16_t(text[i]);
        return a;
    };
    std::string raised;

    char16_t hex[] = {u'F', u'c', u'g'};
    const int32_t hexValues[] = {15, 12, 15};
    for (int i = 0; i < 3; ++i)
    {
        void* args[] = {&hex[i]};
        ScriptObject* r = CallByName(t, "HexToInt", 1, args, &raised);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(*static_cast<const int32_t*>(ScriptObjectUnbox(r)), hexValues[i]) << char(hex[i]);
    }

    void* colourArgs[] = {chars("#FF8000", 16)};
    ScriptObject* colour = CallByName(t, "HexCharsToColor", 1, colourArgs, &raised);
    ASSERT_NE(colour, nullptr) << raised;
    const auto* c32 = static_cast<const Color32*>(ScriptObjectUnbox(colour));
    EXPECT_EQ(c32->r, 255);
    EXPECT_EQ(c32->g, 128);
    EXPECT_EQ(c32->b, 0);
    EXPECT_EQ(c32->a, 255);
    void* shortArgs[] = {chars("#FF8000", 7)};
    CallByName(t, "HexCharsToColor", 1, shortArgs, &raised);
    EXPECT_EQ(raised.rfind("IndexOutOfRangeException", 0), 0u) << raised;

    int32_t start = 5, end = 8, point = 7;
    void* floatArgs[] = {chars("size=12.5", 16), &start, &end, &point};
    ScriptObject* number = CallByName(t, "ConvertToFloat", 4, floatArgs, &raised);
    ASSERT_NE(number, nullptr) << raised;
    EXPECT_FLOAT_EQ(*static_cast<const float*>(ScriptObjectUnbox(number)), 12.5f);
    end = 16;
    CallByName(t, "ConvertToFloat", 4, floatArgs, &raised);
    EXPECT_EQ(raised.rfind("IndexOutOfRangeException", 0), 0u) << raised;

    float x = 0.5f, y = 0.5f, scale = 1.0f;
    void* packArgs[] = {&x, &y, &scale};
    ScriptObject* packed = CallByName(t, "PackUV", 3, packArgs, &raised);
    ASSERT_NE(packed, nullptr) << raised;
    EXPECT_FLOAT_EQ(static_cast<const TevloEngine::Vector2*>(ScriptObjectUnbox(packed))->x, 512.125f);

    // "a<b>cd": three characters outside the tag, and bold in use.
    auto* buffer = NewArray<int32_t>(8);
    const char* text = "a<b>cd";
    for (int i = 0; text[i] != 0; ++i)
        buffer->Data()[i] = text[i];
    t->m_isRichText = true;
    void* sizeArgs[] = {buffer};
    ScriptObject* count = CallByName(t, "GetArraySizes", 1, sizeArgs, &raised);
    ASSERT_NE(count, nullptr) << raised;
    EXPECT_EQ(*static_cast<const int32_t*>(ScriptObjectUnbox(count)), 3);
    EXPECT_TRUE(t->m_isUsingBold);
    CallByName(t, "SetArraySizes", 1, sizeArgs, &raised);
    EXPECT_EQ(raised, "");
    EXPECT_GE(ScriptArrayLength(t->m_textInfo->characterInfo), 3u);

    t->m_textInfo->lineInfo = NewArray<LineInfo>(2);
    t->m_textInfo->lineInfo->Data()[1].characterCount = 7;
    int32_t size = 5;
    void* lineArgs[] = {&size};
    CallByName(t, "ResizeLineExtents", 1, lineArgs, &raised);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(ScriptArrayLength(t->m_textInfo->lineInfo), 8u);
    EXPECT_EQ(Line(t, 1).characterCount, 7);
}
