/*
 * Checks the order in which the forward and vertex-lit loops draw their passes, along with layer
 * bits and the filter that picks passes for the forward loop. Small hand-written scenes go through
 * DrawOrder, which builds one pass per record and returns the sorted record indices. Larger
 * generated scenes are compared with a plain std::sort over KeyOf and DrawsBefore, which spell out
 * the same rules field by field. A new sorting rule therefore has to be added to those two helpers
 * as well as to the sort.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/VertexLitRenderLoop.h"
#include "Runtime/Shaders/RuntimeShader.h"

namespace
{
// Layers outside 0 to 31 must give 0 and not a shifted bit, because C++ leaves shifts of a 32-bit
// value by a negative count or by 32 and more undefined. Layer 8 gives 256.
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

// One row of a sorting table. The fields stand in the order the tests fill them, and the defaults
// let a row name just its queue and distance.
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
        // The sorting order sits in the upper 16 bits. The step through uint16_t keeps a negative
        // value from spreading its sign: -1 becomes 0xFFFF0000.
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
    // Record 2 leads with queue 1000. Within queue 2000 the NaN counts as +infinity and goes
    // first, then -25, then -100; queue 2450 comes last.
    EXPECT_EQ(DrawOrder({{2000, -100}, {2000, -25}, {1000, -400}, {2000, kNaN}, {2450, -1}}, true), (std::vector<int>{2, 3, 1, 0, 4}));
    // Sorting order comes before the queue and is signed.
    EXPECT_EQ(DrawOrder({{2000, -1, 0}, {3000, -1, -1}}, true), (std::vector<int>{1, 0}));
}

TEST(RenderPassOrder, TransparentFarFirstThenDistanceSortingOrderThenFirstPass)
{
    // Queue 2501 goes first whatever its distance, then -100 before -25. The NaN, taken as
    // +infinity, ends up last.
    EXPECT_EQ(DrawOrder({{3000, -25}, {3000, -100}, {2501, -1}, {3000, kNaN}}, false), (std::vector<int>{2, 1, 0, 3}));
    // Equal distances: the lower distance sorting order, then the first pass.
    EXPECT_EQ(DrawOrder({{3000, -4, 0, 2}, {3000, -4, 0, 1}, {3000, -4, 0, 1, false}}, false), (std::vector<int>{1, 2, 0}));
    // Sorting order 0 lies over -1 whatever the distance.
    EXPECT_EQ(DrawOrder({{3000, -100, 0}, {3000, -1, -1}}, false), (std::vector<int>{1, 0}));
}

TEST(RenderPassOrder, ManyNaNsKeepTheSortInBounds)
{
    std::vector<RecordCase> cases;
    // Every third distance is NaN. Compared directly, a NaN would look equal to all other values
    // and break the ordering std::sort depends on.
    for (int i = 0; i < 200; ++i)
        cases.push_back({3000, i % 3 == 0 ? kNaN : -float(i)});
    std::vector<int> order = DrawOrder(cases, false);
    // Sorting the indices must give 0 to 199 again, which shows that no entry was lost or doubled.
    std::sort(order.begin(), order.end());
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

// The drawing orders written as plain rules, for scenes large enough that
// the sort takes its keyed path: the sort must agree with them entry for
// entry, whichever fields vary, with ties, signed zeros and NaN distances.
struct OrderKey
{
    int layer, order, queue, first, lightmap, batch, materialIndex, pass, distanceSortOrder, record;
    float distance;
};

OrderKey KeyOf(const RenderObjectDataList& records, const RenderPassData& p)
{
    const RenderObjectData& r = records[size_t(p.recordIndex)];
    const float d = std::isnan(r.distance) ? std::numeric_limits<float>::infinity() : r.distance;
    // The material index counts only for records without a static batch key. The unsigned casts
    // matter for negative values: a lightmap index of -1 becomes 65535 and sorts last.
    return OrderKey{r.GetSortingLayer(), r.GetSortingOrder(), r.queue, (p.data & kPassFirstBit) != 0 ? 1 : 0, uint16_t(r.lightmapIndex),
                    r.staticBatchKey, r.staticBatchKey == 0 ? r.materialIndex : 0, int(p.data & 0xFF), uint16_t(r.distanceSortOrder),
                    p.recordIndex, d};
}

// Compares field by field, with distance late for opaque passes and right after the queue for
// transparent ones. The record index comes last, so two different entries never tie. Signed zeros
// compare equal, which leaves the decision to the fields after the distance.
bool DrawsBefore(const OrderKey& a, const OrderKey& b, bool opaque)
{
    // Larger-first fields are compared with their operands swapped.
    if (opaque)
        return std::tie(a.layer, a.order, a.queue, b.first, a.lightmap, b.batch, a.materialIndex, a.pass, b.distance, b.distanceSortOrder, a.record) <
               std::tie(b.layer, b.order, b.queue, a.first, b.lightmap, a.batch, b.materialIndex, b.pass, a.distance, a.distanceSortOrder, b.record);
    return std::tie(a.layer, a.order, a.queue, a.distance, a.distanceSortOrder, b.first, a.lightmap, b.batch, a.materialIndex, a.pass, a.record) <
           std::tie(b.layer, b.order, b.queue, b.distance, b.distanceSortOrder, a.first, b.lightmap, a.batch, b.materialIndex, b.pass, b.record);
}

TEST(RenderPassOrder, LargeScenesSortAsThePlainRulesSay)
{
    struct Scene
    {
        const char* name;
        bool wideFields; // every field varies over its whole range
        bool duplicate;  // one entry listed twice
        bool reversed;   // entries not listed record by record
    };
    const float kValues[] = {-0.0f, 0.0f, -1.0f, 2.5f, kNaN, -1e30f, std::numeric_limits<float>::infinity()};
    for (const Scene& scene : {Scene{"few values", false, false, false}, Scene{"wide fields", true, false, false},
                               Scene{"a repeated entry", false, true, false}, Scene{"entries out of record order", false, false, true}})
        for (bool opaque : {true, false})
        {
            // The fixed seed restarts for each combination, so a failing entry turns up at the
            // same place in each run.
            uint32_t seed = 12345;
            auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
            RenderObjectDataList records(700);
            std::vector<RenderPassData> passes;
            for (size_t i = 0; i < records.size(); ++i)
            {
                RenderObjectData& r = records[i];
                const uint32_t w = next();
                r.queue = scene.wideFields ? int32_t(next()) : (w & 1) != 0 ? 2000 : 2001;
                // In the narrow scenes one record in four gets sorting order -1 and the rest 0.
                r.sortingKey = scene.wideFields ? next() : ((w >> 1) & 3) == 0 ? 0xFFFF0000u : 0u;
                // Distances come from the table of special values or, for about half the records,
                // from quarter steps between -250 and 250, which makes ties likely.
                float d = kValues[(w >> 3) % 7];
                if (((w >> 6) & 1) != 0)
                    d = float(int32_t(next() % 2001) - 1000) * 0.25f;
                // Copying raw bits can produce any float, NaNs and infinities included.
                if (scene.wideFields)
                    std::memcpy(&d, &w, sizeof(d));
                r.distance = d;
                r.distanceSortOrder = int16_t(scene.wideFields ? next() : (w >> 7) & 1);
                r.lightmapIndex = int16_t(scene.wideFields ? next() : ((w >> 8) & 1) != 0 ? 255 : 254);
                // Narrow scenes use the keys -1 to 2, which covers negative, zero and positive
                // ones.
                r.staticBatchKey = scene.wideFields ? int32_t(next()) : int32_t((w >> 9) & 3) - 1;
                r.materialIndex = uint16_t(scene.wideFields ? next() : (w >> 11) & 1);
                // About half the records get a second pass. Only pass 0 carries the first-pass
                // bit, and both carry the multiple-pass bit.
                const int passCount = 1 + int((w >> 12) & 1);
                for (int p = 0; p < passCount; ++p)
                    passes.push_back(RenderPassData{int32_t(i), uint32_t(p) | (p == 0 ? kPassFirstBit : 0u) | (passCount == 2 ? kPassMultipleBit : 0u)});
            }
            // The copy is identical to its source, so either order of the two passes the
            // comparison below.
            if (scene.duplicate)
                passes.push_back(passes[passes.size() / 2]);
            if (scene.reversed)
                std::reverse(passes.begin(), passes.end());
            std::vector<RenderPassData> expected = passes;
            std::sort(expected.begin(), expected.end(), [&](const RenderPassData& a, const RenderPassData& b) {
                return DrawsBefore(KeyOf(records, a), KeyOf(records, b), opaque);
            });
            SortRenderPasses(records, passes, opaque);
            ASSERT_EQ(passes.size(), expected.size());
            for (size_t i = 0; i < passes.size(); ++i)
                ASSERT_TRUE(passes[i].recordIndex == expected[i].recordIndex && passes[i].data == expected[i].data)
                    << scene.name << (opaque ? " opaque" : " transparent") << " entry " << i;
        }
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
    // Always and ForwardBase passes are used without any flag, ForwardAdd only with additional
    // lights. Vertex and VertexLM both need a vertex-lit object, and the lightmapped flag decides
    // between them.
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
        // Both lists name the same records. They are built separately because each loop marks the
        // first pass with a bit constant of its own.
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
    // The batch keys are equal now, so distance decides. The lower value counts as farther, as
    // with negated squared distances, so record 1 with 2 is drawn before record 0 with 5.
    records[0].distance = 5;
    records[1].distance = 2;
    SortVertexLitPasses(records, vertex, false);
    EXPECT_EQ(vertex[0].recordIndex, 1);
}
} // namespace
