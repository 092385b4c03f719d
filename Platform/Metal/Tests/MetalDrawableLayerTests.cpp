/*
 * Drives the layer through its hand-out rules in one sequence: refusal until both device and size
 * are set, a cap on drawables held at once, reuse after release, a size change and forced
 * failures. Each step relies on what the earlier ones still hold.
 */
#include <gtest/gtest.h>
#include "Platform/Metal/MetalDrawableLayer.h"

namespace
{
TEST(MetalDrawableLayer, HandsOutAtMostThreeDrawablesOfItsSizeAndTakesThemBack)
{
    CAMetalLayer layer;
    EXPECT_FALSE(layer.nextDrawable()); // no device, no size
    auto device = MTLMake<MTLDevice>("layer test");
    layer.setDevice(device);
    EXPECT_FALSE(layer.nextDrawable()); // no size
    layer.setDrawableSize(6, 4);
    MTLRef<MTLDrawable> held[CAMetalLayer::kMaximumDrawableCount];
    for (MTLRef<MTLDrawable>& d : held)
    {
        d = layer.nextDrawable();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->texture()->width(), 6u);
        EXPECT_EQ(d->texture()->height(), 4u);
        EXPECT_EQ(d->texture()->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    }
    EXPECT_FALSE(layer.nextDrawable());
    // The raw pointer is taken before the release, so the next drawable can be compared with it:
    // the freed slot's texture comes back.
    MTLTexture* reused = held[1]->texture().get();
    held[1].reset();
    MTLRef<MTLDrawable> again = layer.nextDrawable();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->texture().get(), reused);
    // A new size: new drawables of that size.
    layer.setDrawableSize(2, 2);
    // Three drawables of the old size are still held here, so they do not count against the new
    // size's limit.
    MTLRef<MTLDrawable> resized = layer.nextDrawable();
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->texture()->width(), 2u);
    layer.failNextDrawables(2);
    EXPECT_FALSE(layer.nextDrawable());
    EXPECT_FALSE(layer.nextDrawable());
    EXPECT_TRUE(layer.nextDrawable());
}
} // namespace
