/*
 * Checks how the Metal texture cache refuses bad uploads and how long the textures it makes live.
 * Both tests create a cache on a fresh device, build a small patterned image and work through the
 * cache's C-style calls, reading status codes and the live texture count. The second test depends
 * on its order: release, flush, then the end of the cache, with the results checked between the
 * steps.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Platform/Metal/MetalTextureCache.h"

namespace
{
MTLRef<MTLDevice> Device() { return MTLMake<MTLDevice>("cache test device"); }

// A 3x2 image of BGRA pixels with rows `row` bytes apart: pixel (x, y) is
// (x, y, 7, 255), the row's tail bytes 0xEE.
std::vector<uint8_t> Image(size_t row)
{
    // Filling with 0xEE first makes padding recognisable: with 16-byte rows, bytes 12 to 15 of
    // each row stay 0xEE, so an upload that took them for pixels would fail the comparison.
    std::vector<uint8_t> bytes(row * 2, 0xEE);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            uint8_t* p = bytes.data() + size_t(y) * row + size_t(x) * 4;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 7;
            p[3] = 255;
        }
    return bytes;
}
} // namespace

TEST(MetalTextureCache, RefusesWhatItCannotUpload)
{
    MetalTextureCache* cache = nullptr;
    EXPECT_EQ(MetalTextureCacheCreate(nullptr, &cache), kMetalTextureCacheNoDevice);
    EXPECT_EQ(cache, nullptr);
    // The table below copies this pointer, so the cache has to exist before the table is built.
    ASSERT_EQ(MetalTextureCacheCreate(Device(), &cache), kMetalTextureCacheOK);
    const std::vector<uint8_t> image = Image(12);
    // Each case changes one argument of the same base call: 12-byte rows, 3 by 2 pixels, BGRA,
    // plane 0. Three pixels of 4 bytes need 12, so 11 is one byte short.
    const struct
    {
        const char* what;
        MetalTextureCache* cache;
        const uint8_t* pixels;
        size_t row;
        int width, height;
        uint32_t format;
        size_t plane;
        int status;
    } cases[] = {
        {"no cache", nullptr, image.data(), 12, 3, 2, MTLPixelFormatBGRA8Unorm, 0, kMetalTextureCacheInvalidArgument},
        {"no pixels", cache, nullptr, 12, 3, 2, MTLPixelFormatBGRA8Unorm, 0, kMetalTextureCacheInvalidArgument},
        {"plane 1", cache, image.data(), 12, 3, 2, MTLPixelFormatBGRA8Unorm, 1, kMetalTextureCacheInvalidArgument},
        {"RGBA", cache, image.data(), 12, 3, 2, MTLPixelFormatRGBA8Unorm, 0, kMetalTextureCacheInvalidFormat},
        {"width 0", cache, image.data(), 12, 0, 2, MTLPixelFormatBGRA8Unorm, 0, kMetalTextureCacheInvalidSize},
        {"height -1", cache, image.data(), 12, 3, -1, MTLPixelFormatBGRA8Unorm, 0, kMetalTextureCacheInvalidSize},
        {"too wide", cache, image.data(), 12, kMetalTextureCacheMaxSide + 1, 2, MTLPixelFormatBGRA8Unorm, 0, kMetalTextureCacheInvalidSize},
        {"short rows", cache, image.data(), 11, 3, 2, MTLPixelFormatBGRA8Unorm, 0, kMetalTextureCacheInvalidSize},
    };
    for (const auto& c : cases)
    {
        // A non-null start value shows that a refused call writes null itself; starting from
        // nullptr would hide a call that left the output alone.
        MetalCacheTexture* texture = reinterpret_cast<MetalCacheTexture*>(1);
        EXPECT_EQ(MetalTextureCacheCreateTextureFromImage(c.cache, c.pixels, c.row, c.width, c.height, c.format, c.plane, &texture), c.status)
            << c.what;
        EXPECT_EQ(texture, nullptr) << c.what;
    }
    EXPECT_EQ(MetalTextureCacheGetLiveTextureCount(cache), 0);
    MetalTextureCacheRelease(cache);
}

// Rows with padding come out upright and packed; the texture released
// lives until the flush, and one held past the cache's end stays readable.
TEST(MetalTextureCache, UploadsUprightAndKeepsReleasedTexturesUntilTheFlush)
{
    MetalTextureCache* cache = nullptr;
    ASSERT_EQ(MetalTextureCacheCreate(Device(), &cache), kMetalTextureCacheOK);
    const std::vector<uint8_t> image = Image(16);
    MetalCacheTexture* first = nullptr;
    ASSERT_EQ(MetalTextureCacheCreateTextureFromImage(cache, image.data(), 16, 3, 2, MTLPixelFormatBGRA8Unorm, 0, &first),
              kMetalTextureCacheOK);
    MTLTexture* texture = MetalCacheTextureGetTexture(first);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    EXPECT_EQ(texture->width(), 3u);
    EXPECT_EQ(texture->height(), 2u);
    EXPECT_FALSE(MetalCacheTextureIsFlipped(first));
    std::vector<uint8_t> back(3 * 2 * 4);
    // Reads back with 12-byte rows, so the 24 bytes compare directly with the unpadded pattern;
    // pixel (2, 1) lands at 1 * 12 + 2 * 4 = 20.
    texture->getBytes(back.data(), 12, MTLRegionMake2D(0, 0, 3, 2), 0);
    EXPECT_EQ(back, Image(12));

    MetalCacheTextureRelease(first);
    EXPECT_EQ(MetalTextureCacheGetLiveTextureCount(cache), 1) << "released, it may still be drawn this frame";
    MetalTextureCacheFlush(cache);
    EXPECT_EQ(MetalTextureCacheGetLiveTextureCount(cache), 0);

    MetalCacheTexture* held = nullptr;
    ASSERT_EQ(MetalTextureCacheCreateTextureFromImage(cache, image.data(), 16, 3, 2, MTLPixelFormatBGRA8Unorm, 0, &held), kMetalTextureCacheOK);
    MetalTextureCacheFlush(cache);
    EXPECT_EQ(MetalTextureCacheGetLiveTextureCount(cache), 1) << "a held texture outlives the flush";
    MetalTextureCacheRelease(cache);
    // The cache has been released by now, so the texture must not depend on it; its own release
    // comes last.
    ASSERT_NE(MetalCacheTextureGetTexture(held), nullptr);
    EXPECT_EQ(MetalCacheTextureGetTexture(held)->width(), 3u);
    MetalCacheTextureRelease(held);
}
