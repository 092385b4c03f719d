// The glyph packer: placed rectangles never overlap and stay inside the
// texture; the texture grows narrow side first.
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Text/GlyphPacker.h"

namespace
{
struct Placed
{
    int x, y, width, height;
};
bool Overlap(const Placed& a, const Placed& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
}

TEST(GlyphPacker, RandomGlyphsNeverOverlapAndStayInside)
{
    for (unsigned seed : {1u, 7u, 42u})
    {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> side(1, 24);
        GlyphPacker packer;
        packer.StartTexture(256, 256, 16);
        EXPECT_EQ(packer.GetCellSize(), 128);
        std::vector<Placed> placed;
        for (int i = 0; i < 2000; ++i)
        {
            const int w = side(random), h = side(random);
            int x = -1, y = -1;
            if (!packer.Place(w, h, x, y))
                break;
            placed.push_back(Placed{x, y, w, h});
        }
        ASSERT_GT(placed.size(), 100u) << seed;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            const Placed& a = placed[i];
            ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= 256 && a.y + a.height <= 256) << seed << " #" << i;
            for (size_t j = i + 1; j < placed.size(); ++j)
                ASSERT_FALSE(Overlap(a, placed[j])) << seed << " #" << i << " and #" << j;
        }
        // Full: every cell was used, and the packer refuses more.
        EXPECT_EQ(packer.GetCellIndex(), 3) << seed;
    }
}

TEST(GlyphPacker, FirstGlyphAtTheCellOriginThenSlidIntoCorners)
{
    GlyphPacker packer;
    packer.StartTexture(256, 256, 2);
    EXPECT_EQ(packer.GetCellSize(), 16);
    int x, y;
    ASSERT_TRUE(packer.Place(10, 6, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Next corner by x + y: (0, 6) before (10, 0) on the tie-break by x.
    ASSERT_TRUE(packer.Place(4, 4, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 6);
    // Too wide for what is left of cell 0: the next cell, to its right.
    ASSERT_TRUE(packer.Place(16, 16, x, y));
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 0);
    // Larger than a cell: refused after every cell was tried.
    EXPECT_FALSE(packer.Place(17, 3, x, y));
}

TEST(GlyphPacker, GrowthAndHugeSizes)
{
    GlyphPacker packer;
    packer.StartTexture(256, 256, 16);
    packer.Grow(16);
    EXPECT_EQ(packer.GetWidth(), 256);
    EXPECT_EQ(packer.GetHeight(), 512);
    packer.Grow(16);
    EXPECT_EQ(packer.GetWidth(), 512);
    EXPECT_EQ(packer.GetHeight(), 512);
    packer.Grow(16);
    EXPECT_EQ(packer.GetWidth(), 512);
    EXPECT_EQ(packer.GetHeight(), 1024);
    EXPECT_FALSE(packer.ClampToMaximum(4096));
    // A huge font size ends at the texture's width instead of doubling on.
    GlyphPacker huge;
    huge.StartTexture(256, 256, 2147483647);
    EXPECT_EQ(huge.GetCellSize(), 256);
    huge.Grow(2147483647);
    EXPECT_EQ(huge.GetCellSize(), 256);
    EXPECT_EQ(PowerOfTwoAtLeast(int64_t(2147483647) * 8, 4096), 4096);
    EXPECT_EQ(PowerOfTwoAtLeast(129, 4096), 256);
    // Beyond the maximum both sides are clamped and the caller is told.
    for (int i = 0; i < 9; ++i)
        huge.Grow(16);
    EXPECT_TRUE(huge.ClampToMaximum(4096));
    EXPECT_EQ(huge.GetWidth(), 4096);
    EXPECT_EQ(huge.GetHeight(), 4096);
}
