/*
 * Feeds single tags to the rich text parser and checks what they change in the layout state. A
 * test starts from the same known state, passes the text with the position just after the opening
 * bracket, and reads back three things: whether it was a tag, where it ended, and which fields
 * moved. Text that is not a tag must leave the checked state alone, since the layout then treats
 * the bracket as an ordinary character. The last test covers the number and hex digit conversion
 * on its own.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Libraries/Glyphwell/RichTextTags.h"
#include "Tools/TestMain/LogCapture.h"

using namespace Glyx;

namespace
{
RichTextState Fresh()
{
    // The two colours differ so that restoring the font's colour can be told from leaving the
    // current one alone. The -999 in tabSpacing and spacing is what remains when no tag has set
    // them.
    RichTextState s{};
    s.fontColor = {10, 20, 30, 40};
    s.htmlColor = {1, 2, 3, 4};
    s.fontSize = 36.0f;
    s.currentFontSize = 36.0f;
    s.fontScale = 0.5f;
    s.tabSpacing = -999.0f;
    s.spacing = -999.0f;
    s.ascender = 40.0f;
    return s;
}

// Parses the tag that starts `text` (after its '<'), as the layout hands it over.
bool Parse(const std::string& text, RichTextState& s, int32_t& end)
{
    // The parser works on integer codes ended by a zero. Index 1 skips the opening bracket, and
    // `end` comes back as the index of the closing one.
    std::vector<int32_t> chars(text.begin(), text.end());
    chars.push_back(0);
    return ValidateHtmlTag(chars.data(), int32_t(chars.size()), 1, s, end);
}

bool SameColor(TevloEngine::Color32 a, TevloEngine::Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
} // namespace

TEST(RichTextTags, ColoursTable)
{
    // Six digits imply an alpha of 255, and eight give it last: 80 in hex is 128. G reads as 15,
    // so GG0000 is still red. Colour names match by exact case, and rejected rows keep the
    // starting 1, 2, 3, 4. The closing tag brings back the font colour.
    const struct
    {
        const char* text;
        bool tag;
        TevloEngine::Color32 color;
    } cases[] = {
        {"<#FF0000>", true, {255, 0, 0, 255}},
        {"<#FF000080>", true, {255, 0, 0, 128}},
        {"<#ff8000>", true, {255, 128, 0, 255}},
        {"<#GG0000>", true, {255, 0, 0, 255}},
        {"<#F00>", false, {1, 2, 3, 4}},
        {"<color=red>", true, {255, 0, 0, 255}},
        {"<color=yellow>", true, {255, 235, 4, 255}},
        {"<color=purple>", true, {160, 32, 240, 255}},
        {"<color=Red>", false, {1, 2, 3, 4}},
        {"<color=#FF0000>", false, {1, 2, 3, 4}},
        {"<color>", false, {1, 2, 3, 4}},
        {"</color>", true, {10, 20, 30, 40}},
    };
    for (const auto& c : cases)
    {
        RichTextState s = Fresh();
        int32_t end = -1;
        EXPECT_EQ(Parse(c.text, s, end), c.tag) << c.text;
        EXPECT_TRUE(SameColor(s.htmlColor, c.color)) << c.text << " " << int(s.htmlColor.r) << "," << int(s.htmlColor.a);
        if (c.tag)
        {
            // The index of the closing bracket, from which the layout goes on.
            EXPECT_EQ(end, int32_t(std::string(c.text).size()) - 1) << c.text;
        }
    }
}

TEST(RichTextTags, StylesSizesAndPositionsTable)
{
    // A signed size is added to the font size of 36, an unsigned one replaces it. Numbers keep
    // four integer places and three decimals, so 12345 gives 2345 and 1.23456 gives 1.234.
    // Subscript halves 36 to 18, and its closing tag doubles the size even when none was opened,
    // giving 72. An empty value after the equals sign counts as 0. The 14-letter row fits the
    // length limit and fails because its name is unknown.
    const struct
    {
        const char* text;
        bool tag;
        int32_t style;
        float size;
        float baseline;
        float xAdvance;
        float tab;
        float spacing;
    } cases[] = {
        {"<b>", true, kFontStyleBold, 36, 0, 0, -999, -999},
        {"<i>", true, kFontStyleItalic, 36, 0, 0, -999, -999},
        {"<u>", true, kFontStyleUnderline, 36, 0, 0, -999, -999},
        {"<B>", false, 0, 36, 0, 0, -999, -999},
        {"<size=+10>", true, 0, 46, 0, 0, -999, -999},
        {"<size=-10>", true, 0, 26, 0, 0, -999, -999},
        {"<size=10.5>", true, 0, 10.5f, 0, 0, -999, -999},
        {"<size=12345>", true, 0, 2345, 0, 0, -999, -999},
        {"<size=1.23456>", true, 0, 1.234f, 0, 0, -999, -999},
        {"</size>", true, 0, 36, 0, 0, -999, -999},
        // Without their '=' the value tags are text (their letters would
        // otherwise be summed into a size of 73,493).
        {"<size>", false, 0, 36, 0, 0, -999, -999},
        {"<pos>", false, 0, 36, 0, 0, -999, -999},
        {"<space>", false, 0, 36, 0, 0, -999, -999},
        {"<sub>", true, 0, 18, -10, 5, -999, -999},
        {"<sup>", true, 0, 18, 40, 5, -999, -999},
        {"</sub>", true, 0, 72, 0, 0, -999, -999},
        {"<pos=>", true, 0, 36, 0, 0, 0, -999},
        {"<pos=2.5>", true, 0, 36, 0, 0, 2.5f, -999},
        {"<space=3>", true, 0, 36, 0, 0, -999, 3},
        {"<abcdefghijklmn>", false, 0, 36, 0, 0, -999, -999},
    };
    for (const auto& c : cases)
    {
        RichTextState s = Fresh();
        int32_t end = -1;
        EXPECT_EQ(Parse(c.text, s, end), c.tag) << c.text;
        EXPECT_EQ(s.style, c.style) << c.text;
        EXPECT_NEAR(s.currentFontSize, c.size, 1e-4f) << c.text;
        EXPECT_EQ(s.baselineOffset, c.baseline) << c.text;
        EXPECT_EQ(s.xAdvance, c.xAdvance) << c.text;
        EXPECT_EQ(s.tabSpacing, c.tab) << c.text;
        EXPECT_EQ(s.spacing, c.spacing) << c.text;
    }
    // Both tags must run on the same state, because the closing one clears the bit the opening one
    // set.
    RichTextState s = Fresh();
    int32_t end = 0;
    ASSERT_TRUE(Parse("<b>", s, end));
    ASSERT_TRUE(Parse("</b>", s, end));
    EXPECT_EQ(s.style, 0);
}

TEST(RichTextTags, TheScanIsBounded)
{
    RichTextState s = Fresh();
    int32_t end = -1;
    // 15 characters between the brackets are a tag; 16 are text (leading
    // zeros pad the size, whose fifth and later integer places are dropped).
    EXPECT_TRUE(Parse("<size=0000000012>", s, end));
    // Five characters of "size=" and ten digits fill indices 1 to 15, which puts the closing
    // bracket at 16.
    EXPECT_EQ(end, 16);
    EXPECT_FLOAT_EQ(s.currentFontSize, 12.0f);
    // The accepted tag above left a size of 12, so a fresh state is needed to see that the
    // rejected one changes nothing.
    s = Fresh();
    EXPECT_FALSE(Parse("<size=00000000012>", s, end));
    EXPECT_FLOAT_EQ(s.currentFontSize, 36.0f);
    // 'a<b' with no '>' and '<a<b>': the first '<' is text.
    EXPECT_FALSE(Parse("<b", s, end));
    EXPECT_FALSE(Parse("<a<b>", s, end));
    EXPECT_TRUE(Parse("<b>", s, end));
    // A buffer without its terminator ends the scan at its end.
    const int32_t unterminated[] = {'<', 'b'};
    // With a length of 2 only index 1 may be read; the scan has to stop on the length, as no zero
    // follows.
    EXPECT_FALSE(ValidateHtmlTag(unterminated, 2, 1, s, end));
}

TEST(RichTextTags, FontAndSpriteTagsAreSwallowedWithALogLine)
{
    LogCapture log;
    RichTextState s = Fresh();
    int32_t end = 0;
    // Reported as tags so that their text is not drawn.
    EXPECT_TRUE(Parse("<font=Name>", s, end));
    EXPECT_TRUE(Parse("<sprite=3>", s, end));
    EXPECT_TRUE(log.Contains("Font Tag used."));
    EXPECT_TRUE(log.Contains("Sprite Tag used."));
}

TEST(RichTextTags, NumbersAndHexDigits)
{
    const char16_t text[] = u"-12.5";
    // The arguments are the first index, the last index (inclusive) and the index of the decimal
    // point. In "-12.5" the point is at 3 and the last digit at 4. A point index of 0 means there
    // is none, as for "+7".
    EXPECT_FLOAT_EQ(ConvertToFloat(text, 0, 4, 3), -12.5f);
    const char16_t plus[] = u"+7";
    EXPECT_FLOAT_EQ(ConvertToFloat(plus, 0, 1, 0), 7.0f);
    EXPECT_EQ(HexToInt(u'9'), 9);
    EXPECT_EQ(HexToInt(u'e'), 14);
    EXPECT_EQ(HexToInt(u'F'), 15);
    EXPECT_EQ(HexToInt(u'G'), 15);
}
