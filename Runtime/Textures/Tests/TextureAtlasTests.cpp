// Packing textures into an atlas: sizes, formats, block copies and pixels.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/TextureAtlas.h"

using namespace texturetest;

namespace
{
// A readable RGBA32 texture whose texel (x, y) is (x, y, tag, 255).
Texture2D* Tagged(TextureObjects& objects, int width, int height, uint8_t tag)
{
    // Rows are written one after another without padding, so this relies on the RGBA32 image
    // having a pitch of exactly width * 4 bytes. Coordinates are stored in a byte and stay
    // distinct up to a side of 256.
    Texture2D* t = objects.Make2D(width, height, kTexFormatRGBA32);
    uint8_t* p = t->GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 4)
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = tag, p[3] = 255;
    return t;
}

// Gives every byte of the image the same value, so a copied block can be recognised in the atlas
// wherever the packing put it, for compressed formats as well.
Texture2D* Blocks(TextureObjects& objects, int width, int height, int format, uint8_t fill)
{
    Texture2D* t = objects.Make2D(width, height, format);
    std::memset(t->GetRawImageData(), fill, size_t(t->GetCompleteImageSize()));
    return t;
}

struct AtlasScope
{
    // The members are built before this body runs, so the scope has already saved the capabilities
    // and the limit set here is undone with the rest. The objects are declared after the scope and
    // therefore destroyed before it, while the recording device is still installed.
    AtlasScope() { gGraphicsCaps.textureSizeLimit = 4096; }
    TextureDeviceScope scope;
    TextureObjects objects;
};
} // namespace

TEST(TextureAtlas, FourSquaresPackIntoTwiceTheirSideWithTheirPixels)
{
    AtlasScope env;
    Texture2D* atlas = env.objects.Make<Texture2D>("atlas");
    Texture2D* inputs[4];
    // Blue becomes 10, 20, 30 and 40, which tells the inputs apart after packing, since their red
    // and green are the same.
    for (int i = 0; i < 4; ++i)
        inputs[i] = Tagged(env.objects, 64, 64, uint8_t(10 * (i + 1)));
    Rectf rects[4];
    ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 1024, 4, inputs, rects, 0, false, false));
    // Four squares of 64 fill 128 x 128 exactly, so a larger atlas would mean wasted space.
    EXPECT_EQ(atlas->GetDataWidth(), 128);
    EXPECT_EQ(atlas->GetDataHeight(), 128);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(rects[i].width, 0.5f);
        EXPECT_FLOAT_EQ(rects[i].height, 0.5f);
        // The input's texel (5, 7) at its place in the atlas.
        const int x = int(rects[i].x * 128) + 5, y = int(rects[i].y * 128) + 7;
        // A rectangle starting at 0.5 begins at texel 64, so the texel read there has x = 69. Its
        // red must still be 5, the coordinate within the input.
        const ColorRGBAf c = atlas->GetPixel(0, x, y);
        EXPECT_NEAR(c.r * 255, 5, 0.5) << i;
        EXPECT_NEAR(c.g * 255, 7, 0.5) << i;
        EXPECT_NEAR(c.b * 255, 10 * (i + 1), 0.5) << i;
    }
}

TEST(TextureAtlas, DuplicatesPackOnceAndNullsTakeNoSpace)
{
    AtlasScope env;
    Texture2D* atlas = env.objects.Make<Texture2D>("atlas");
    Texture2D* a = Tagged(env.objects, 32, 32, 1);
    Texture2D* inputs[3] = {a, nullptr, a};
    Rectf rects[3];
    ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 1024, 3, inputs, rects, 0, false, false));
    // Two copies of a 32 x 32 input could not fit in 32 x 32, so the size alone proves that the
    // repeated pointer was packed once. Its second rectangle must equal the first.
    EXPECT_EQ(atlas->GetDataWidth(), 32);
    EXPECT_EQ(atlas->GetDataHeight(), 32);
    EXPECT_FLOAT_EQ(rects[0].width, 1.0f);
    EXPECT_EQ(rects[1].width, 0.0f);
    EXPECT_EQ(rects[1].x, 0.0f);
    EXPECT_EQ(rects[2].x, rects[0].x);
    EXPECT_EQ(rects[2].width, rects[0].width);
}

TEST(TextureAtlas, TheAtlasFormatFollowsTheInputs)
{
    struct Case
    {
        std::vector<int> formats;
        bool argb4444Supported;
        int expected;
    };
    // Matching or compatible compressed inputs stay compressed, and DXT1 with DXT5 gives the one
    // that has alpha. Mixing compressed with uncompressed, or 16-bit with 32-bit, ends in ARGB32.
    // The two 4444 rows differ only in what the device supports.
    const Case cases[] = {
        {{kTexFormatDXT1, kTexFormatDXT1}, true, kTexFormatDXT1},
        {{kTexFormatDXT1, kTexFormatDXT5}, true, kTexFormatDXT5},
        {{kTexFormatARGB4444, kTexFormatRGBA4444}, true, kTexFormatARGB4444},
        {{kTexFormatARGB4444, kTexFormatRGBA4444}, false, kTexFormatRGBA4444},
        {{kTexFormatARGB4444, kTexFormatRGBA32}, true, kTexFormatARGB32},
        {{kTexFormatDXT1, kTexFormatRGBA32}, true, kTexFormatARGB32},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case and before the capabilities are changed, so one row's settings
        // cannot leak into the next.
        AtlasScope env;
        gGraphicsCaps.textureFormatSupported[kTexFormatARGB4444] = c.argb4444Supported;
        gGraphicsCaps.textureFormatSupported[kTexFormatRGBA4444] = true;
        Texture2D* atlas = env.objects.Make<Texture2D>("atlas");
        std::vector<Texture2D*> inputs;
        for (int format : c.formats)
            inputs.push_back(Blocks(env.objects, 16, 8, format, 0x5A));
        std::vector<Rectf> rects(inputs.size());
        ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 1024, int(inputs.size()), inputs.data(), rects.data(), 0, false, false));
        EXPECT_EQ(atlas->GetTextureFormat(), c.expected) << c.formats[0] << "," << c.formats[1];
    }
}

TEST(TextureAtlas, DXT1BlocksGetOpaqueAlphaInADXT5Atlas)
{
    AtlasScope env;
    Texture2D* atlas = env.objects.Make<Texture2D>("atlas");
    // The DXT1 input comes second, so rects[1] below is the one whose blocks had to be converted.
    Texture2D* inputs[2] = {Blocks(env.objects, 8, 8, kTexFormatDXT5, 0x11), Blocks(env.objects, 8, 8, kTexFormatDXT1, 0x22)};
    Rectf rects[2];
    ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 1024, 2, inputs, rects, 0, false, false));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT5);
    // A partly covered block still takes a whole one, hence the rounding up: 16 texels make 4
    // blocks and 17 make 5.
    const int atlasBlocksX = (atlas->GetDataWidth() + 3) / 4;
    const int bx = int(rects[1].x * float(atlas->GetDataWidth())) / 4, by = int(rects[1].y * float(atlas->GetDataHeight())) / 4;
    // Without a start on a block boundary the division by 4 above would round down to a block the
    // input only partly covers.
    EXPECT_EQ(int(rects[1].x * float(atlas->GetDataWidth())) % 4, 0);
    const uint8_t* block = atlas->GetRawImageData() + (size_t(by) * size_t(atlasBlocksX) + size_t(bx)) * 16;
    // A DXT5 block is 8 bytes of alpha followed by 8 bytes of colour laid out like a DXT1 block.
    // With both end points 0xFF and all index bits set, each texel decodes to alpha 255, and the
    // colour half is the DXT1 block unchanged.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(block[i], 0xFF) << i;
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(block[i], 0x22) << i;
    const int dxt5x = int(rects[0].x * float(atlas->GetDataWidth())) / 4, dxt5y = int(rects[0].y * float(atlas->GetDataHeight())) / 4;
    EXPECT_EQ(atlas->GetRawImageData()[(size_t(dxt5y) * size_t(atlasBlocksX) + size_t(dxt5x)) * 16], 0x11);
}

TEST(TextureAtlas, AnOversizedDXT1InputIsHalvedAndBlitted)
{
    AtlasScope env;
    Texture2D* atlas = env.objects.Make<Texture2D>("atlas");
    Texture2D* big = Blocks(env.objects, 256, 64, kTexFormatDXT1, 0);
    Rectf rect;
    // The limit of 128 forces 256 x 64 down to 128 x 64. Compressed blocks cannot be copied at
    // another scale, so the result is ARGB32 although the only input is DXT1.
    ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 128, 1, &big, &rect, 0, false, false));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(atlas->GetDataWidth(), 128);
    EXPECT_EQ(atlas->GetDataHeight(), 64);
    EXPECT_FLOAT_EQ(rect.width, 1.0f);
}

TEST(TextureAtlas, AFailedPackingLeavesTheAtlasAndRectanglesAlone)
{
    AtlasScope env;
    // Five textures below 5 x 5 never shrink, and an 8 x 8 atlas holds four.
    Texture2D* atlas = Tagged(env.objects, 4, 4, 9);
    Texture2D* small[5];
    for (Texture2D*& t : small)
        t = Tagged(env.objects, 4, 4, 1);
    Rectf rects[5];
    // Recognisable values that a packing would not produce, so any write to the rectangles before
    // the failure shows up.
    rects[0] = Rectf(1, 2, 3, 4);
    EXPECT_FALSE(PackTexturesIntoAtlas(*atlas, 8, 5, small, rects, 0, false, false));
    EXPECT_EQ(atlas->GetDataWidth(), 4);
    EXPECT_EQ(rects[0].x, 1.0f);
    EXPECT_EQ(rects[0].height, 4.0f);
}

TEST(TextureAtlas, UploadingRebuildsMipsAndCanDropTheMemoryCopy)
{
    AtlasScope env;
    Texture2D* atlas = env.objects.Make<Texture2D>("atlas");
    Texture2D* input = env.objects.Make2D(32, 32, kTexFormatRGBA32, true);
    Rectf rect;
    // Drops whatever the setup recorded, so the upload found at the end comes from the packing.
    env.scope.device->ClearRecords();
    ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 1024, 1, &input, &rect, 0, true, true));
    EXPECT_TRUE(atlas->HasMipMap());
    EXPECT_FALSE(atlas->IsReadable());
    EXPECT_TRUE(atlas->IsUploaded());
    ASSERT_FALSE(env.scope.device->uploads.empty());
}
