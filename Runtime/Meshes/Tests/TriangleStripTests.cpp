/*
 * Tests the index tools behind triangle strips: conversion between strips and lists, the radix
 * sorter and the chunked integer array. Strip results are checked by round trip: Stripify builds a
 * strip, StripBack expands it again, and Sorted brings both lists into one order, so that only a
 * lost, added or flipped triangle makes a difference. The sorter is compared with
 * std::stable_sort, and the array with the values put into it.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <random>
#include <vector>
#include "Runtime/Meshes/ChunkedIntArray.h"
#include "Runtime/Meshes/RadixSorter.h"
#include "Runtime/Meshes/TriangleStrips.h"

namespace
{
using Triangle = std::array<int32_t, 3>;

// Rotated so the smallest index leads: the same triangle with the same
// winding compares equal, the opposite winding does not.
Triangle Canonical(int32_t a, int32_t b, int32_t c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<Triangle> Sorted(const std::vector<int32_t>& list)
{
    std::vector<Triangle> out;
    // Written as i + 2 < size because size - 2 would wrap around for an empty list. One or two
    // left-over indices are ignored.
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        out.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    std::sort(out.begin(), out.end());
    return out;
}

// Narrows the strip to 16-bit indices for the expansion, so test meshes must stay below 65,536
// vertices; the largest grid here has 80.
std::vector<int32_t> StripBack(const std::vector<int32_t>& strip)
{
    std::vector<uint16_t> s(strip.begin(), strip.end());
    std::vector<int32_t> back;
    AppendStripAsTriangles(s.data(), uint32_t(s.size()), back);
    return back;
}
} // namespace

TEST(TriangleStrips, StripsGiveTheirTrianglesWithTheStripsWinding)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<uint16_t> triangles;
    };
    // A triangle with a repeated index is dropped but still counts for the winding. In {0, 0, 1,
    // 2} the first, (0, 0, 1), vanishes, and (0, 1, 2) keeps its odd place and so comes out
    // swapped as (1, 0, 2).
    const Case cases[] = {
        {{0, 1, 2, 2, 3}, {0, 1, 2}},
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{}, {}},
        {{0}, {}},
        {{0, 1}, {}},
        {{0, 0, 1, 2}, {1, 0, 2}},
    };
    for (const Case& c : cases)
    {
        const uint32_t n = uint32_t(c.strip.size());
        // Must hold before the conversion below, which writes into a buffer sized from the
        // expected triangles.
        ASSERT_EQ(CountTrianglesInStrip(c.strip.data(), n) * 3, c.triangles.size());
        // One extra element acts as a guard: it must still hold 0xbeef after the conversion, or
        // the function wrote too far.
        std::vector<uint16_t> out(c.triangles.size() + 1, 0xbeef);
        ConvertStripToTriangles(c.strip.data(), n, out.data());
        EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.end() - 1), c.triangles);
        EXPECT_EQ(out.back(), 0xbeef);
        // The value already there must survive, hence the 1 in the size check: the function
        // appends and does not replace.
        std::vector<int32_t> appended{9};
        AppendStripAsTriangles(c.strip.data(), n, appended);
        EXPECT_EQ(appended.size(), 1 + c.triangles.size());
    }
}

TEST(TriangleStrips, StripifyKeepsEveryTriangleAndItsWinding)
{
    const std::vector<int32_t> pair{0, 1, 2, 2, 1, 3};
    std::vector<int32_t> strip;
    ASSERT_TRUE(Stripify(pair.data(), uint32_t(pair.size()), strip));
    // Two triangles sharing the edge 1-2 need only four indices.
    EXPECT_EQ(strip.size(), 4u);
    EXPECT_EQ(Sorted(StripBack(strip)), Sorted(pair));

    const std::vector<int32_t> apart{0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(Stripify(apart.data(), uint32_t(apart.size()), strip));
    // Without a shared vertex the two triangles can only be joined through extra, repeated
    // indices, so the strip is longer than the six it started from.
    EXPECT_GT(strip.size(), 6u);
    EXPECT_EQ(Sorted(StripBack(strip)), Sorted(apart));

    // Three triangles share the edge 0-1, which Stripify refuses. The strip still holds the
    // previous result at this point, so finding it empty shows that failure clears it.
    const std::vector<int32_t> fan{0, 1, 2, 1, 0, 3, 0, 1, 4};
    EXPECT_FALSE(Stripify(fan.data(), uint32_t(fan.size()), strip));
    EXPECT_TRUE(strip.empty());
    EXPECT_FALSE(Stripify(pair.data(), 0, strip));
    EXPECT_FALSE(Stripify(pair.data(), 2, strip));
}

TEST(TriangleStrips, GridsOfAnySizeRoundTrip)
{
    std::mt19937 random(4);
    for (int w = 1; w <= 9; ++w)
        for (int h = 1; h <= 7; h += 2)
        {
            std::vector<int32_t> tris;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // The corners of one cell, with w + 1 vertices to a row: for w = 2 the first
                    // cell has a = 0, b = 1, c = 3, d = 4. The diagonal alternates like a
                    // chessboard, b-c on even cells and a-d on odd ones, and all four triangles
                    // wind the same way.
                    const int a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
                    if ((x + y) % 2 == 0)
                        tris.insert(tris.end(), {a, c, b, b, c, d});
                    else
                        tris.insert(tris.end(), {a, c, d, a, d, b});
                }
            // Triangle order must not matter.
            std::vector<Triangle> shuffled;
            for (size_t i = 0; i < tris.size(); i += 3)
                shuffled.push_back({tris[i], tris[i + 1], tris[i + 2]});
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            tris.clear();
            for (const Triangle& t : shuffled)
                tris.insert(tris.end(), t.begin(), t.end());
            std::vector<int32_t> strip;
            ASSERT_TRUE(Stripify(tris.data(), uint32_t(tris.size()), strip)) << w << "x" << h;
            EXPECT_EQ(Sorted(StripBack(strip)), Sorted(tris)) << w << "x" << h;
        }
}

// The sorter's ranks against a stable comparison sort of the same keys,
// signed and unsigned; chained sorts order by the last key, ties by the
// earlier ones.
TEST(RadixSorter, RanksMatchAStableSortAndChainedSortsKeepTies)
{
    std::mt19937 random(7);
    struct Case
    {
        const char* name;
        std::vector<uint32_t> keys;
        bool isSigned;
    };
    // Read as signed, the last case must order as 0x80000000, -5, -1, 0, 1, 0x7FFFFFFF, that is
    // ranks 0, 5, 2, 4, 1, 3.
    std::vector<Case> cases = {
        {"empty", {}, false},
        {"one", {5}, false},
        {"sorted", {1, 2, 2, 3, 90000}, false},
        {"one byte differs", {0x300, 0x100, 0x200, 0x100}, false},
        {"high bytes", {0x80000000u, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, 0}, false},
        {"negatives first", {0x80000000u, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, 0, uint32_t(-5)}, true},
    };
    std::vector<uint32_t> big(3000);
    for (uint32_t& k : big)
        k = random() % 700;
    cases.push_back({"many ties", big, false});
    for (uint32_t& k : big)
        k = uint32_t(int32_t(random() % 2000) - 1000);
    cases.push_back({"many signed", big, true});
    for (const Case& c : cases)
    {
        // A new sorter for each case, because the ranks of one sort carry over into the next as
        // its starting order.
        RadixSorter sorter;
        const uint32_t count = uint32_t(c.keys.size());
        const uint32_t* ranks = sorter.Sort(c.keys.data(), count, c.isSigned);
        std::vector<uint32_t> expected(count);
        for (uint32_t i = 0; i < count; ++i)
            expected[i] = i;
        // Sorts indices, not keys; as they start in ascending order, equal keys keep their input
        // order.
        std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
            return c.isSigned ? int32_t(c.keys[a]) < int32_t(c.keys[b]) : c.keys[a] < c.keys[b];
        });
        EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + count), expected) << c.name;
    }

    // (minor, major) pairs: sorted by minor, then by major.
    const std::vector<uint32_t> minor = {3, 1, 2, 1, 3, 2}, major = {1, 0, 1, 0, 0, 1};
    RadixSorter sorter;
    sorter.Sort(minor.data(), 6, false);
    // The first sort gives 1, 3, 2, 5, 0, 4. Picking major 0 and then major 1 from that order
    // gives 1, 3, 4 and then 2, 5, 0.
    const uint32_t* ranks = sorter.Sort(major.data(), 6, false);
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 6), (std::vector<uint32_t>{1, 3, 4, 2, 5, 0}));
    // A sort of fewer keys starts afresh: its ranks name only its own keys.
    const std::vector<uint32_t> two = {9, 4};
    ranks = sorter.Sort(two.data(), 2, false);
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 2), (std::vector<uint32_t>{1, 0}));
}

// Values appended across several cells come back in order from one block;
// a later collapse holds what was appended since as well.
TEST(ChunkedIntArray, CollapseGivesEveryValueInOrder)
{
    ChunkedIntArray array;
    EXPECT_EQ(array.Collapse(), nullptr);
    // 1024 values fill the first cell; the next ones go to cells of 2048 and 4096.
    for (int32_t i = 0; i < 5000; ++i)
        array.Append(i * 3 - 7);
    ASSERT_EQ(array.GetCount(), 5000u);
    const int32_t* block = array.Collapse();
    ASSERT_NE(block, nullptr);
    for (int32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(block[i], i * 3 - 7) << i;
    const int32_t more[3] = {11, 12, 13};
    array.Append(more, 3);
    // The block is fetched again after the append, since the earlier pointer was taken for 5000
    // values only.
    block = array.Collapse();
    ASSERT_EQ(array.GetCount(), 5003u);
    EXPECT_EQ(block[4999], 4999 * 3 - 7);
    EXPECT_EQ(block[5000], 11);
    EXPECT_EQ(block[5002], 13);
}
