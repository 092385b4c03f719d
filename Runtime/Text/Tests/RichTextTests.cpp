// Rich-text markup: which tags are recognised, what they hide and change,
// colour values, quads, and markup that does not nest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Text/RichText.h"

namespace
{
std::vector<FormatChange> Parse(const std::u16string& text)
{
    std::vector<FormatChange> changes;
    ParseFormatChanges(text.data(), int(text.size()), changes);
    return changes;
}

std::string Rgba(ColorRGBA32 c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}
}

TEST(RichText, TagsHideThemselvesAndNestOrNotAtAll)
{
    struct Case
    {
        std::u16string text;
        std::vector<int> starts, lengths, flags;
    };
    const Case cases[] = {
        {u"a <b>bold</b> c", {2, 9}, {3, 4}, {kFormatBold, kFormatBold | kFormatClosing}},
        {u"<B>x</b>", {0, 4}, {3, 4}, {kFormatBold, kFormatBold | kFormatClosing}},
        {u"<b><i>x</i></b>", {0, 3, 7, 11}, {3, 3, 4, 4}, {1, 2, 2 | kFormatClosing, 1 | kFormatClosing}},
        // Unclosed, or closed in the wrong order: all plain.
        {u"<b>x", {}, {}, {}},
        {u"<b><i>x</b></i>", {}, {}, {}},
        // An attribute name used as a tag is a closing change of no kind.
        {u"<x>y", {}, {}, {}},
        // An explicit closing quad has nothing to close.
        {u"<quad></quad>", {}, {}, {}},
        // A bold tag with a value hides '<', the name and '='.
        {u"<b=v>x</b>", {0, 6}, {3, 4}, {kFormatBold, kFormatBold | kFormatClosing}},
        // A '<' at the end, unknown tags and names run into the end are text.
        {u"a<", {}, {}, {}},
        {u"<bold>x</bold>", {}, {}, {}},
        {u"<colo", {}, {}, {}},
        {u"<size=20>a</size>", {0, 10}, {9, 7}, {kFormatSize, kFormatSize | kFormatClosing}},
    };
    for (const Case& c : cases)
    {
        const auto changes = Parse(c.text);
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        ASSERT_EQ(changes.size(), c.starts.size());
        for (size_t i = 0; i < changes.size(); ++i)
        {
            EXPECT_EQ(changes[i].start, c.starts[i]) << i;
            EXPECT_EQ(changes[i].length, c.lengths[i]) << i;
            EXPECT_EQ(changes[i].flags, c.flags[i]) << i;
        }
    }
}

TEST(RichText, ColorValues)
{
    const std::pair<const char*, const char*> cases[] = {
        {"#f00", "255,0,0,255"},   {"#FF0000", "255,0,0,255"},   {"#00ff0080", "0,255,0,128"}, {"#ff00", "255,255,0,0"},
        {"'red'", "255,0,0,255"},  {"''", "255,255,255,255"},    {"", "255,255,255,255"},      {"LightBlue", "173,216,230,255"},
        {"#12345", "255,255,255,255"}, {"nocolor", "255,255,255,255"}, {"\"navy\"", "0,0,128,255"},
    };
    for (const auto& [value, expected] : cases)
    {
        std::u16string text = u"<color=";
        text += std::u16string(value, value + std::char_traits<char>::length(value));
        text += u">x</color>";
        const auto changes = Parse(text);
        ASSERT_EQ(changes.size(), 2u) << value;
        EXPECT_EQ(Rgba(changes[0].color), expected) << value;
    }
    // A colour tag without a value is white.
    const auto bare = Parse(u"<color>x</color>");
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(Rgba(bare[0].color), "255,255,255,255");
    // A size that is not a number is 0, the base size.
    const auto size = Parse(u"<size=big>x</size>");
    ASSERT_EQ(size.size(), 2u);
    EXPECT_EQ(size[0].size, 0);
}

TEST(RichText, QuadsCloseThemselvesAndCarryTheirAttributes)
{
    const auto changes = Parse(u"a<quad material=2 size=30 x=0.5 y=0.25 width=0.5 height=nope>b");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].flags, kFormatQuad | kFormatSize | kFormatMaterial);
    EXPECT_EQ(changes[0].start, 1);
    EXPECT_EQ(changes[0].length, 60);
    EXPECT_EQ(changes[0].material, 2);
    EXPECT_EQ(changes[0].size, 30);
    EXPECT_FLOAT_EQ(changes[0].x, 0.5f);
    EXPECT_FLOAT_EQ(changes[0].y, 0.25f);
    EXPECT_FLOAT_EQ(changes[0].width, 0.5f);
    EXPECT_FLOAT_EQ(changes[0].height, 1.0f);
    EXPECT_EQ(changes[1].flags, changes[0].flags | kFormatClosing);
    EXPECT_EQ(changes[1].length, 0);
}

TEST(RichText, TheFormatStackPushesAndPops)
{
    FormatStack stack = MakeFormatStack(ColorRGBA32(1, 2, 3, 4), 12, 0);
    const auto changes = Parse(u"<b><color=red><size=20><material=3>x</material></size></color></b>");
    ASSERT_EQ(changes.size(), 8u);
    for (int i = 0; i < 4; ++i)
        ApplyFormatChange(stack, changes[size_t(i)]);
    ASSERT_EQ(stack.size(), 5u);
    EXPECT_EQ(stack.back().style, 1);
    EXPECT_EQ(Rgba(stack.back().color), "255,0,0,255");
    EXPECT_EQ(stack.back().size, 20);
    EXPECT_EQ(stack.back().material, 3);
    for (int i = 4; i < 8; ++i)
        ApplyFormatChange(stack, changes[size_t(i)]);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(Rgba(stack.back().color), "1,2,3,4");
    // The first format stays whatever is closed.
    ApplyFormatChange(stack, changes[7]);
    EXPECT_EQ(stack.size(), 1u);
}
