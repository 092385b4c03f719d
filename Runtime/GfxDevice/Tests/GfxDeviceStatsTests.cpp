/*
 * Checks the arithmetic of the frame statistics: the screen memory estimate, primitives per
 * topology, frame times and the copying of the two halves of the counters. Time comes from a
 * replaceable clock, so the timer test sets exact moments instead of waiting.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceStats.h"

TEST(GfxDeviceStats, ScreenEstimate)
{
    GfxDeviceStats stats;
    // A fresh object already has a non-zero estimate, and ResetFrameStats is later expected to
    // leave it alone.
    EXPECT_EQ(stats.GetScreenBytes(), 49152);
    stats.SetScreenParams(1024, 768, 4, 4, 4, 4);
    // 1024 * 768 * (4 + 4 * (4 + 4)) = 786432 * 36 = 28311552: the samples multiply the last two
    // sizes but not the first.
    EXPECT_EQ(stats.GetScreenBytes(), 28311552);
    // Negative figures keep what was stored; anti-aliasing 0 counts as 1.
    stats.SetScreenParams(10, 10, -1, -1, -1, 0);
    EXPECT_EQ(stats.GetBackBytesPerPixel(), 4);
    EXPECT_EQ(stats.GetScreenBytes(), 10 * 10 * (4 + 1 * (4 + 4)));
    // Beyond 32 bits the estimate is still right.
    stats.SetScreenParams(16384, 16384, 16, 16, 16, 8);
    // The cast comes first so that the whole product, 73014444032, is computed in 64 bits.
    EXPECT_EQ(stats.GetScreenBytes(), int64_t(16384) * 16384 * (16 + 8 * 32));
}

TEST(GfxDeviceStats, PrimitiveCountsPerTopology)
{
    const struct
    {
        GfxPrimitiveType type;
        int32_t n;
        // Quads count as two triangles each, so 9 vertices make 2 whole quads and 4 primitives.
        // Strips lose their first vertices, 5 - 2 = 3, and too few vertices give 0, not a negative
        // count.
        int32_t primitives;
    } cases[] = {{kPrimitiveTriangles, 7, 2}, {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveTriangleStrip, 1, 0},
        {kPrimitiveQuads, 9, 4}, {kPrimitiveLines, 5, 2}, {kPrimitiveLineStrip, 4, 3}, {kPrimitiveLineStrip, 0, 0},
        {kPrimitivePoints, 6, 6}, {GfxPrimitiveType(9), 6, 0}, {kPrimitiveTriangles, -3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetPrimitiveCount(c.n, c.type), c.primitives) << c.type << " " << c.n;
}

TEST(GfxDeviceStats, FrameTimerAccumulates)
{
    // Static, so that the clock lambda can read it without a capture.
    static double now = 0.0;
    SetGfxStatsClock([] { return now; });
    GfxDeviceStats stats;
    now = 1.0;
    stats.BeginFrameStats();
    EXPECT_TRUE(stats.IsTiming());
    now = 1.5;
    stats.EndFrameStats();
    EXPECT_FALSE(stats.IsTiming());
    EXPECT_FLOAT_EQ(stats.GetClientStats().clientFrameTime, 0.5f);
    // A second end without a new begin adds the elapsed time again.
    now = 2.0;
    // The begin time of 1.0 is kept, so this adds 2.0 - 1.0 to the earlier 0.5.
    stats.EndFrameStats();
    EXPECT_FLOAT_EQ(stats.GetClientStats().clientFrameTime, 1.5f);
    // Measures from the same begin time, but into the draw half: 2.0 - 1.0 = 1.0.
    stats.EndRenderThreadStats();
    EXPECT_FLOAT_EQ(stats.GetDrawStats().renderFrameTime, 1.0f);

    stats.AddDrawCall(6, 4, kPrimitiveTriangles);
    stats.ResetFrameStats();
    EXPECT_EQ(stats.GetDrawStats().drawCalls, 0);
    EXPECT_EQ(stats.GetClientStats().clientFrameTime, 0.0f);
    EXPECT_EQ(stats.GetScreenBytes(), 49152) << "screen figures survive a reset";
    SetGfxStatsClock(nullptr);
}

TEST(GfxDeviceStats, DrawAndClientPartsCopySeparately)
{
    GfxDeviceStats a, b;
    a.AddDrawCall(3, 3, kPrimitiveTriangles);
    a.GetClientStats().clearTicks = 9;
    // The destination is the first argument; clearTicks belongs to the client half and so stays 0
    // here.
    GfxDeviceStats::CopyDrawStats(b, a);
    EXPECT_EQ(b.GetDrawStats().drawCalls, 1);
    EXPECT_EQ(b.GetClientStats().clearTicks, 0);
    GfxDeviceStats::CopyClientStats(b, a);
    EXPECT_EQ(b.GetClientStats().clearTicks, 9);
    b.ResetClientStats();
    EXPECT_EQ(b.GetClientStats().clearTicks, 0);
    EXPECT_EQ(b.GetDrawStats().drawCalls, 1);
}
