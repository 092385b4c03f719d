/*
 * Packs rectangles into an atlas through a tree of nodes that split as they take rectangles, and
 * checks sizes, placements and node ownership. The packer takes sizes, the alignment flag and the
 * atlas dimensions by reference and may change them, so the tests read them back after the call.
 */
#include <gtest/gtest.h>
#include "Runtime/Core/BaseAllocator.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Core/TextureAtlasPacking.h"

TEST(TextureAtlasPacking, LargeSidesAreHalvedUntilTheyFit)
{
    struct Case
    {
        int side, max, expected;
    };
    // Sides are halved with integer division while they exceed the limit, but a side below 5 is
    // left alone. So 300 goes 150, 75, and 20 goes 10, 5, 2, while 9 stops at 4 although the limit
    // is 2.
    const Case cases[] = {{100, 128, 100}, {300, 128, 75}, {4096, 1024, 1024}, {4, 2, 4}, {9, 2, 4}, {20, 2, 2}, {2049, 2048, 1024}};
    for (const Case& c : cases)
        EXPECT_EQ(ReduceAtlasSide(c.side, c.max), c.expected) << c.side << " in " << c.max;
}

TEST(TextureAtlasPacking, FourEqualSquaresFillAnAtlasTwiceTheirSide)
{
    std::vector<AtlasSize> sizes(4, AtlasSize{64, 64});
    bool align4 = false;
    int32_t w = 0, h = 0;
    std::vector<AtlasPlacement> places;
    ASSERT_TRUE(PackAtlasRectangles(sizes, AtlasInsertionOrder(sizes), 1024, 0, align4, w, h, places));
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 128);
    for (size_t i = 0; i < 4; ++i)
    {
        const AtlasRect r = AtlasRectangleOf(sizes[i], places[i], w, h);
        // Placements are in pixels, but this rectangle is a fraction of the atlas: 64 / 128 = 0.5.
        EXPECT_FLOAT_EQ(r.width, 0.5f);
        EXPECT_FLOAT_EQ(r.height, 0.5f);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(places[i].x == places[j].x && places[i].y == places[j].y) << i << " and " << j << " overlap";
    }
}

TEST(TextureAtlasPacking, BlockAlignedSplitsFallOnMultiplesOfFour)
{
    std::vector<AtlasSize> sizes = {{10, 10}, {6, 6}, {5, 9}, {3, 3}};
    bool align4 = true;
    int32_t w = 0, h = 0;
    std::vector<AtlasPlacement> places;
    ASSERT_TRUE(PackAtlasRectangles(sizes, AtlasInsertionOrder(sizes), 256, 0, align4, w, h, places));
    // The flag is both input and output: it stays set here, while the shrinking test below gets it
    // back cleared.
    EXPECT_TRUE(align4);
    for (const AtlasPlacement& p : places)
    {
        EXPECT_EQ(int(p.x) % 4, 0) << p.x;
        EXPECT_EQ(int(p.y) % 4, 0) << p.y;
    }
}

TEST(TextureAtlasPacking, NothingFittingShrinksEverythingButTheSmallest)
{
    std::vector<AtlasSize> sizes = {{64, 64}, {64, 64}, {4, 40}};
    bool align4 = true;
    int32_t w = 0, h = 0;
    std::vector<AtlasPlacement> places;
    ASSERT_TRUE(PackAtlasRectangles(sizes, AtlasInsertionOrder(sizes), 64, 0, align4, w, h, places));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_FALSE(align4);
    // Each round keeps three quarters, rounded down. At 27 the room below is 64 - 27 = 37, too low
    // for the height of 40; at 20 it is 44.
    EXPECT_EQ(sizes[0].width, 20); // 64, 48, 36, 27, 20: the thin one fits below only then
    EXPECT_EQ(sizes[2].width, 4);  // below 5 on one side: never shrinks
    EXPECT_EQ(sizes[2].height, 40);
    // A rectangle that never fits gives up.
    std::vector<AtlasSize> tall = {{4, 100}};
    // The width of 4 bars this one from shrinking, so its height stays 100 in an atlas limited to
    // 64.
    EXPECT_FALSE(PackAtlasRectangles(tall, AtlasInsertionOrder(tall), 64, 0, align4, w, h, places));
}

TEST(TextureAtlasPacking, AUsedLeafTakesNothingMore)
{
    AtlasPackNode root;
    root.width = root.height = 8;
    AtlasPackNode* a = root.Insert(8, 8, 0, false);
    // An exact fit takes the node itself, without a split.
    ASSERT_EQ(a, &root);
    EXPECT_EQ(root.Insert(1, 1, 0, false), nullptr);
    // Reset frees the used leaf but keeps the 8 by 8 size, so two 4 by 8 halves fit again and fill
    // it.
    root.Reset();
    EXPECT_NE(root.Insert(4, 8, 0, false), nullptr);
    EXPECT_NE(root.Insert(4, 8, 0, false), nullptr);
    EXPECT_EQ(root.Insert(1, 1, 0, false), nullptr);
}

TEST(TextureAtlasPacking, SplitNodesComeFromTheNewDeleteLabel)
{
    AtlasPackNode root;
    root.width = root.height = 16;
    // A rectangle smaller than the node forces a split, which creates the children examined below.
    ASSERT_NE(root.Insert(4, 4, 0, false), nullptr);
    ASSERT_NE(root.child[0], nullptr);
    MemoryManager& manager = GetMemoryManager();
    for (AtlasPackNode* node : root.child)
    {
        EXPECT_EQ(manager.FindAllocatorContainingPtr(node), manager.GetAllocator(kMemNewDelete));
        EXPECT_FALSE(manager.GetAllocator(kMemTempAlloc)->Owns(node));
    }
}
