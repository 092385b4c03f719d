#include <gtest/gtest.h>
#include <cmath>
#include "Classes/DisplaySurface.h"

namespace
{
// A record as a first recreation at 1024 x 768 leaves it: the engine draws
// straight to the screen, 24-bit depth, 32-bit colour, no MSAA.
TevloDisplaySurfaceBase Settled()
{
    TevloDisplaySurfaceBase s;
    RenderingSurfaceParams p;
    ApplySurfaceParams(s, p, 1024.0f, 768.0f, true, false);
    return s;
}

TEST(DisplaySurface, AFreshRecordRebuildsEverythingAndTakesTheScreenSize)
{
    TevloDisplaySurfaceBase s;
    RenderingSurfaceParams p;
    p.sampleCount = 4;
    const SurfaceRecreation r = ApplySurfaceParams(s, p, 1024.9f, 768.2f, true, false);
    EXPECT_TRUE(r.system && r.render && r.depth && r.engineBuffers);
    EXPECT_EQ(s.screenWidth, 1024u);
    EXPECT_EQ(s.screenHeight, 768u);
    EXPECT_EQ(s.renderWidth, 1024u);
    EXPECT_EQ(s.renderHeight, 768u);
    EXPECT_EQ(s.sampleCount, 4);
    // Without MSAA support the count is not kept.
    TevloDisplaySurfaceBase t;
    ApplySurfaceParams(t, p, 1024.0f, 768.0f, false, false);
    EXPECT_EQ(t.sampleCount, 0);
}

// Each change against the settled record and what it rebuilds
// (system, render, depth, engine buffers).
TEST(DisplaySurface, TheRecreationRuleRebuildsOnlyWhatAChangeNeeds)
{
    struct Case
    {
        const char* name;
        float width, height;
        RenderingSurfaceParams params;
        bool msaa;
        SurfaceRecreation expected;
        uint32_t renderWidth, renderHeight;
    };
    RenderingSurfaceParams same;
    RenderingSurfaceParams lower = same;
    lower.renderWidth = 512;
    lower.renderHeight = 384;
    RenderingSurfaceParams onlyHeight = same;
    onlyHeight.renderHeight = 384;
    RenderingSurfaceParams samples = same;
    samples.sampleCount = 4;
    RenderingSurfaceParams depth16 = same;
    depth16.depth24 = false;
    RenderingSurfaceParams cache = same;
    cache.useTextureCache = true;
    RenderingSurfaceParams color16 = same;
    color16.colorDepth32 = false;
    const Case cases[] = {
        {"nothing changed", 1024, 768, same, true, {false, false, false, false}, 1024, 768},
        {"the window resized", 800, 600, same, true, {true, true, true, true}, 800, 600},
        {"a lower rendering resolution", 1024, 768, lower, true, {false, true, true, true}, 512, 384},
        {"a lower height only", 1024, 768, onlyHeight, true, {false, true, true, true}, 1024, 384},
        {"MSAA samples", 1024, 768, samples, true, {false, true, true, true}, 1024, 768},
        {"MSAA samples without MSAA", 1024, 768, samples, false, {false, false, false, false}, 1024, 768},
        {"16-bit depth", 1024, 768, depth16, true, {false, false, true, false}, 1024, 768},
        {"the texture cache", 1024, 768, cache, true, {false, true, false, true}, 1024, 768},
        {"16-bit colour alone", 1024, 768, color16, true, {false, false, false, false}, 1024, 768},
    };
    for (const Case& c : cases)
    {
        TevloDisplaySurfaceBase s = Settled();
        const SurfaceRecreation r = ApplySurfaceParams(s, c.params, c.width, c.height, c.msaa, true);
        EXPECT_EQ(r.system, c.expected.system) << c.name;
        EXPECT_EQ(r.render, c.expected.render) << c.name;
        EXPECT_EQ(r.depth, c.expected.depth) << c.name;
        EXPECT_EQ(r.engineBuffers, c.expected.engineBuffers) << c.name;
        EXPECT_EQ(s.renderWidth, c.renderWidth) << c.name;
        EXPECT_EQ(s.renderHeight, c.renderHeight) << c.name;
    }
}

// Back from a lower resolution to the screen's: the render target goes, as
// no render size is given while the stored one differs from the screen.
TEST(DisplaySurface, ReturningToTheScreenSizeRebuildsTheRenderTarget)
{
    TevloDisplaySurfaceBase s = Settled();
    RenderingSurfaceParams lower;
    lower.renderWidth = 512;
    lower.renderHeight = 384;
    ApplySurfaceParams(s, lower, 1024.0f, 768.0f, true, true);
    const SurfaceRecreation r = ApplySurfaceParams(s, RenderingSurfaceParams(), 1024.0f, 768.0f, true, true);
    EXPECT_FALSE(r.system);
    EXPECT_TRUE(r.render && r.depth && r.engineBuffers);
    EXPECT_EQ(s.renderWidth, 1024u);
    EXPECT_EQ(s.renderHeight, 768u);
    // A measurement that is no size (negative, not a number) is a screen of 0.
    const SurfaceRecreation gone = ApplySurfaceParams(s, RenderingSurfaceParams(), -5.0f, std::nanf(""), true, true);
    EXPECT_TRUE(gone.system);
    EXPECT_EQ(s.screenWidth, 0u);
    EXPECT_EQ(s.screenHeight, 0u);
}
} // namespace
