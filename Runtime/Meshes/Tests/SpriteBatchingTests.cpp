/*
 * Checks how PlanSpriteBatches cuts a list of sprite sizes into runs. The helpers build the sizes,
 * run the planner and reduce its ranges to sprite counts, checking order and limits on the way, so
 * the table compares plain numbers.
 */
#include "Runtime/Meshes/SpriteBatching.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<SpriteGeometrySize> Quads(size_t count)
{
    return std::vector<SpriteGeometrySize>(count, SpriteGeometrySize{6, 4});
}

std::vector<size_t> Counts(const std::vector<SpriteGeometrySize>& sizes)
{
    std::vector<SpriteBatchRange> ranges;
    PlanSpriteBatches(sizes.data(), sizes.size(), ranges);
    std::vector<size_t> counts;
    size_t next = 0;
    for (const SpriteBatchRange& r : ranges)
    {
        // Greater is allowed, not only equal: sprites may be left out of the runs, as a list of
        // only empty sprites gives none. What may not happen is overlap or a step back.
        EXPECT_GE(r.first, next);
        // Only a sprite drawn alone may pass the run limits.
        EXPECT_TRUE(r.count == 1 || (r.indexCount <= kSpriteBatchMaxIndices && r.vertexCount <= kSpriteBatchMaxVertices));
        next = r.first + r.count;
        counts.push_back(r.count);
    }
    return counts;
}
}

TEST(SpriteBatching, RunsSplitAtTheIndexAndVertexLimits)
{
    struct Case
    {
        const char* name;
        std::vector<SpriteGeometrySize> sizes;
        std::vector<size_t> counts;
    };
    std::vector<SpriteGeometrySize> bigBetween = {{6, 4}, {3000, 1200}, {6, 4}};
    // Sprites with many vertices per index reach 65,535 vertices long before
    // 2048 indices: 32 x 2000 vertices fit, the 33rd starts a new run.
    std::vector<SpriteGeometrySize> manyVertices(40, SpriteGeometrySize{30, 2000});
    std::vector<SpriteGeometrySize> withEmpty = {{6, 4}, {0, 0}, {6, 4}};
    // A quad takes 6 indices, so 341 need 2046 and one more would make 2052, past 2048; 400
    // therefore split into 341 and 59.
    const Case cases[] = {
        {"ten quads", Quads(10), {10}},
        {"400 quads", Quads(400), {341, 59}},
        {"341 quads exactly fill one run", Quads(341), {341}},
        {"a 3000-index sprite between two small ones", bigBetween, {1, 1, 1}},
        {"vertex limit", manyVertices, {32, 8}},
        {"an empty sprite rides along", withEmpty, {3}},
        {"nothing", {}, {}},
        {"only empty sprites", std::vector<SpriteGeometrySize>(3), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Counts(c.sizes), c.counts) << c.name;

    std::vector<SpriteBatchRange> ranges;
    const std::vector<SpriteGeometrySize> quads = Quads(400);
    PlanSpriteBatches(quads.data(), quads.size(), ranges);
    ASSERT_EQ(ranges.size(), 2u);
    // Fields are first sprite, sprite count, indices (341 x 6) and vertices (341 x 4).
    EXPECT_EQ(ranges[0], (SpriteBatchRange{0, 341, 2046, 1364}));
    EXPECT_EQ(ranges[1], (SpriteBatchRange{341, 59, 354, 236}));
}
