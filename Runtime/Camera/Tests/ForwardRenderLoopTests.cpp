#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/VertexLitRenderLoop.h"
#include "Runtime/Shaders/RuntimeShader.h"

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

const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct RecordCase
{
    int32_t queue;
    float distance;
    int16_t sortingOrder = 0;
    int16_t distanceSortOrder = 0;
    bool firstPass = true;
};

// Sorts one pass per record and answers the record indices in drawing order.
std::vector<int> DrawOrder(const std::vector<RecordCase>& cases, bool opaque)
{
    RenderObjectDataList records;
    std::vector<RenderPassData> passes;
    for (const RecordCase& c : cases)
    {
        RenderObjectData r;
        r.queue = c.queue;
        r.distance = c.distance;
        r.distanceSortOrder = c.distanceSortOrder;
        r.sortingKey = (uint32_t(uint16_t(c.sortingOrder)) << 16);
        records.push_back(r);
        RenderPassData p;
        p.recordIndex = int32_t(records.size() - 1);
        p.data = c.firstPass ? kPassFirstBit : 0u;
        passes.push_back(p);
    }
    SortRenderPasses(records, passes, opaque);
    std::vector<int> out;
    for (const RenderPassData& p : passes)
        out.push_back(p.recordIndex);
    return out;
}

// Perspective records carry minus the squared distance: opaque draws the
// higher value (nearer) first, transparent the lower (farther) first. A NaN
// distance counts as +infinity so both sorts stay strict weak orders.
TEST(RenderPassOrder, OpaqueQueueThenNearFirst)
{
    EXPECT_EQ(DrawOrder({{2000, -100}, {2000, -25}, {1000, -400}, {2000, kNaN}, {2450, -1}}, true), (std::vector<int>{2, 3, 1, 0, 4}));
    // Sorting order comes before the queue and is signed.
    EXPECT_EQ(DrawOrder({{2000, -1, 0}, {3000, -1, -1}}, true), (std::vector<int>{1, 0}));
}

TEST(RenderPassOrder, TransparentFarFirstThenDistanceSortingOrderThenFirstPass)
{
    EXPECT_EQ(DrawOrder({{3000, -25}, {3000, -100}, {2501, -1}, {3000, kNaN}}, false), (std::vector<int>{2, 1, 0, 3}));
    // Equal distances: the lower distance sorting order, then the first pass.
    EXPECT_EQ(DrawOrder({{3000, -4, 0, 2}, {3000, -4, 0, 1}, {3000, -4, 0, 1, false}}, false), (std::vector<int>{1, 2, 0}));
    // Sorting order 0 lies over -1 whatever the distance.
    EXPECT_EQ(DrawOrder({{3000, -100, 0}, {3000, -1, -1}}, false), (std::vector<int>{1, 0}));
}

TEST(RenderPassOrder, ManyNaNsKeepTheSortInBounds)
{
    std::vector<RecordCase> cases;
    for (int i = 0; i < 200; ++i)
        cases.push_back({3000, i % 3 == 0 ? kNaN : -float(i)});
    std::vector<int> order = DrawOrder(cases, false);
    std::sort(order.begin(), order.end());
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST(ForwardPasses, PassFilterTable)
{
    using namespace Prismcode;
    struct Case
    {
        int lightMode;
        bool lightmapped, vertexLit, additional;
        uint32_t passOptions;
        bool used;
    };
    const Case cases[] = {
        {kLightModeAlways, false, false, false, 0, true},      {kLightModeForwardBase, false, false, false, 0, true},
        {kLightModeForwardAdd, false, false, false, 0, false}, {kLightModeForwardAdd, false, false, true, 0, true},
        {kLightModeVertex, false, false, false, 0, false},     {kLightModeVertex, false, true, false, 0, true},
        {kLightModeVertex, true, true, false, 0, false},       {kLightModeVertexLM, true, true, false, 0, true},
        {kLightModeVertexLM, false, true, false, 0, false},    {kLightModeShadowCaster, false, false, false, 0, false},
        {kLightModeAlways, false, false, false, 1, false}, // needs soft vegetation, which is off
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPassUsedByForwardLoop(0, c.passOptions, c.lightMode, c.lightmapped, false, c.vertexLit, c.additional), c.used)
            << GetLightModeName(c.lightMode) << " lightmapped " << c.lightmapped << " vertex-lit " << c.vertexLit;
}
} // namespace

namespace
{
// Statically batched objects with keys 3 and 7, equal otherwise: the
// vertex-lit loop draws key 3 first, the forward loop key 7.
TEST(VertexLitOrder, StaticBatchKeysRunTheOtherWayRound)
{
    RenderObjectDataList records(2);
    records[0].staticBatchKey = 7;
    records[1].staticBatchKey = 3;
    std::vector<RenderPassData> vertex(2), forward(2);
    for (int i = 0; i < 2; ++i)
    {
        vertex[size_t(i)].recordIndex = i;
        vertex[size_t(i)].data = kVertexPassFirstBit;
        forward[size_t(i)].recordIndex = i;
        forward[size_t(i)].data = kPassFirstBit;
    }
    SortVertexLitPasses(records, vertex, true);
    SortRenderPasses(records, forward, true);
    EXPECT_EQ(vertex[0].recordIndex, 1);
    EXPECT_EQ(forward[0].recordIndex, 0);
    // Transparent: farther first, then the first-pass bit.
    records[0].staticBatchKey = records[1].staticBatchKey = 0;
    records[0].distance = 5;
    records[1].distance = 2;
    SortVertexLitPasses(records, vertex, false);
    EXPECT_EQ(vertex[0].recordIndex, 1);
}
} // namespace
