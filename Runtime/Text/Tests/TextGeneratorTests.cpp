// UI text generation: best fit, overflow and the reported extents, the
// placement by anchor and pivot, and the stop at the box's height.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/Tests/TextTestFonts.h"

using namespace texttest;

namespace
{
class UIText : public ::testing::Test
{
protected:
    void TearDown() override { TextMeshGenerator::Flush(); }
    TextGenerationSettings Settings(Vector2f extents, int size = 20)
    {
        TextGenerationSettings s;
        s.font = m_Font;
        s.fontSize = size;
        s.generationExtents = extents;
        s.pivot = Vector2f(0.0f, 1.0f);
        return s;
    }
    TextFonts m_Fonts;
    // Line height 1.25 × the size.
    Font* m_Font = m_Fonts.MakeDynamic(16);
};
}

TEST_F(UIText, BestFit)
{
    struct Case
    {
        const char* name;
        int fontSize, minSize, maxSize;
        float boxHeight;
        int expected;
    };
    const Case cases[] = {
        {"fits at the maximum", 20, 10, 40, 200.0f, 40},
        // round(1.25 × 24) = 30 fits a box of 30, 25 gives 31.
        {"largest that fits", 20, 10, 40, 30.0f, 24},
        {"largest that fits from above", 38, 10, 40, 30.0f, 24},
        // Nothing fits: the initial size, clamped, not the minimum.
        {"nothing fits", 20, 10, 40, 1.0f, 20},
        {"nothing fits, clamped up", 5, 10, 40, 1.0f, 10},
        // A maximum below the minimum is raised to it.
        {"maximum below minimum", 20, 30, 12, 200.0f, 30},
    };
    for (const Case& c : cases)
    {
        TextGenerator generator;
        TextGenerationSettings s = Settings(Vector2f(2000.0f, c.boxHeight), c.fontSize);
        s.resizeTextForBestFit = true;
        s.resizeTextMinSize = c.minSize;
        s.resizeTextMaxSize = c.maxSize;
        generator.Populate(u"Hello", s);
        ASSERT_TRUE(generator.IsGenerated()) << c.name;
        EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), c.expected) << c.name;
    }
}

TEST_F(UIText, OverflowExtentsAndTheStopAtTheBoxHeight)
{
    // Horizontal overflow: the laid-out width with update bounds, else the
    // generation width.
    TextGenerator generator;
    TextGenerationSettings s = Settings(Vector2f(10.0f, 100.0f));
    s.horizontalOverflow = 1;
    s.updateBounds = true;
    generator.Populate(u"a long line", s);
    ASSERT_TRUE(generator.IsGenerated());
    EXPECT_GT(generator.GetExtentsWidth(), 50.0f);
    EXPECT_EQ(generator.GetLineCount(), 1);
    s.updateBounds = false;
    generator.Populate(u"a long line", s);
    EXPECT_NEAR(generator.GetExtentsWidth(), 10.0f, 0.001f);

    // One line fits, the second does not: the characters after the first
    // line get no vertices.
    TextGenerationSettings two = Settings(Vector2f(500.0f, 30.0f));
    generator.Populate(u"a\nb\nc", two);
    EXPECT_EQ(generator.GetVertexCount(), 8);
    EXPECT_EQ(generator.GetCharacterCount(), 6);
    // Generating out of bounds lays everything out.
    two.generateOutOfBounds = true;
    generator.Populate(u"a\nb\nc", two);
    EXPECT_EQ(generator.GetVertexCount(), 24);
    EXPECT_EQ(generator.GetLineCount(), 3);
    EXPECT_EQ(generator.GetLines()[1].startCharIdx, 2);
    EXPECT_EQ(generator.GetLines()[1].height, 25);

    // A null font keeps the previous lists and is not generated.
    TextGenerationSettings none = two;
    none.font = nullptr;
    generator.Populate(u"x", none);
    EXPECT_FALSE(generator.IsGenerated());
    EXPECT_EQ(generator.GetVertexCount(), 0);
    EXPECT_EQ(generator.GetVertices().size(), 24u);
}

TEST_F(UIText, PlacementByAnchorAndPivot)
{
    // A box lower than one line: lower right is placed as upper right.
    TextGenerator lower, upper;
    TextGenerationSettings s = Settings(Vector2f(200.0f, 5.0f));
    s.generateOutOfBounds = true;
    s.textAnchor = 8;
    lower.Populate(u"abc", s);
    s.textAnchor = 2;
    upper.Populate(u"abc", s);
    ASSERT_EQ(lower.GetVertices().size(), upper.GetVertices().size());
    for (size_t i = 0; i < lower.GetVertices().size(); ++i)
    {
        EXPECT_FLOAT_EQ(lower.GetVertices()[i].position.x, upper.GetVertices()[i].position.x) << i;
        EXPECT_FLOAT_EQ(lower.GetVertices()[i].position.y, upper.GetVertices()[i].position.y) << i;
    }
    // Scale factor 0 counts as 1.
    TextGenerator zero, one;
    // At the font's own size no line is moved down for larger text.
    TextGenerationSettings z = Settings(Vector2f(200.0f, 100.0f), 16);
    z.scaleFactor = 0.0f;
    zero.Populate(u"abc", z);
    z.scaleFactor = 1.0f;
    one.Populate(u"abc", z);
    ASSERT_EQ(zero.GetVertexCount(), one.GetVertexCount());
    EXPECT_FLOAT_EQ(zero.GetVertices()[0].position.x, one.GetVertices()[0].position.x);
    // Upper left with pivot (0, 1): the first cursor is at the box's top
    // left; pivot (0.5, 0.5) moves it by half the box.
    EXPECT_FLOAT_EQ(one.GetCharacters()[0].cursorPos.x, 0.0f);
    EXPECT_FLOAT_EQ(one.GetCharacters()[0].cursorPos.y, 0.0f);
    z.pivot = Vector2f(0.5f, 0.5f);
    one.Populate(u"abc", z);
    EXPECT_NEAR(one.GetCharacters()[0].cursorPos.x, -100.0f, 0.001f);
    EXPECT_NEAR(one.GetCharacters()[0].cursorPos.y, 50.0f, 0.001f);

    const struct
    {
        int anchor;
        float x, y;
    } offsets[] = {{0, 0, 0}, {1, 50, 0}, {2, 100, 0}, {3, 0, 10}, {4, 50, 10}, {8, 100, 20}, {9, 0, 0}};
    for (const auto& o : offsets)
    {
        const Vector3f v = GetUITextOffset(Vector2f(100.0f, 40.0f), 20.0f, o.anchor, Vector2f(0.0f, 1.0f), true);
        EXPECT_FLOAT_EQ(v.x, o.x) << o.anchor;
        EXPECT_FLOAT_EQ(v.y, o.y) << o.anchor;
    }
    // Sizes that are not numbers, or negative, are 0 and draw nothing.
    TextGenerator nan;
    TextGenerationSettings n = Settings(Vector2f(200.0f, 100.0f), -5);
    n.scaleFactor = NAN;
    nan.Populate(u"abc", n);
    EXPECT_TRUE(nan.IsGenerated());
}
