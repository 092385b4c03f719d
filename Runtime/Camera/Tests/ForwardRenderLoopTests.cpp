#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/ForwardRenderLoop.h"

namespace
{
TEST(LayerBit, OnlyLayersZeroToThirtyOneHaveABit)
{
    struct Case
    {
        int layer;
        uint32_t bit;
    };
    for (const Case& c : {Case{-1, 0u}, Case{0, 1u}, Case{8, 256u}, Case{31, 0x80000000u}, Case{32, 0u}, Case{40, 0u}})
        EXPECT_EQ(LayerBit(c.layer), c.bit) << c.layer;
}

RenderQueueRecord Record(int32_t queue, float distance, uint32_t order, int16_t sortingOrder = 0)
{
    RenderQueueRecord r;
    r.queue = queue;
    r.distance = distance;
    r.order = order;
    r.sortingOrder = sortingOrder;
    return r;
}

std::vector<uint32_t> Orders(const std::vector<RenderQueueRecord>& records)
{
    std::vector<uint32_t> out;
    for (const RenderQueueRecord& r : records)
        out.push_back(r.order);
    return out;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Opaque goes by queue, then near to far; NaN counts as farthest, so the
// sort stays a strict weak order and lands in one place.
TEST(RenderQueueOrder, OpaqueFrontToBackWithNaNLast)
{
    std::vector<RenderQueueRecord> records;
    for (int i = 0; i < 40; ++i)
        records.push_back(Record(2000, i % 3 == 0 ? kNaN : float(40 - i), uint32_t(i)));
    records.push_back(Record(1000, 100.0f, 99));
    std::sort(records.begin(), records.end(), &OpaqueRecordLess);
    EXPECT_EQ(records.front().order, 99u);
    bool seenNaN = false;
    for (size_t i = 1; i < records.size(); ++i)
    {
        seenNaN = seenNaN || std::isnan(records[i].distance);
        EXPECT_EQ(std::isnan(records[i].distance), seenNaN) << i;
        if (i > 1 && !seenNaN)
            EXPECT_LE(records[i - 1].distance, records[i].distance);
    }
}

// Transparent goes by queue, sorting layer and order (signed), then far to
// near; NaN counts as farthest and draws first.
TEST(RenderQueueOrder, TransparentBackToFrontAfterSortingOrder)
{
    std::vector<RenderQueueRecord> records = {Record(3000, 5.0f, 0), Record(3000, 10.0f, 1), Record(3000, kNaN, 2),
                                              Record(3000, 1.0f, 3, -1), Record(3001, 50.0f, 4), Record(3000, 20.0f, 5, 1)};
    std::sort(records.begin(), records.end(), &TransparentRecordLess);
    EXPECT_EQ(Orders(records), (std::vector<uint32_t>{3, 2, 1, 0, 5, 4}));
}

TEST(RenderQueueOrder, SortKeyDistanceMakesNaNInfinite)
{
    EXPECT_EQ(SortKeyDistance(kNaN), std::numeric_limits<float>::infinity());
    EXPECT_EQ(SortKeyDistance(-3.0f), -3.0f);
    EXPECT_EQ(SortKeyDistance(-std::numeric_limits<float>::infinity()), -std::numeric_limits<float>::infinity());
}

} // namespace
