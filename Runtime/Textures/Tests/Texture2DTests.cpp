// Texture2D: initialisation, the device copies it makes for the sizes a
// device cannot sample, the pixel API and encoding.
#include <algorithm>
#include <array>
#include <thread>
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"

using namespace texturetest;

// Each bad row fails on one argument alone, so the expected message names the check that refused
// it. The two format rows use a good 10x10 size to get past the size check. A refusal has to
// return false, log its message and leave the texture without pixel memory.
TEST(Texture2D, InitTextureRefusesSizesAndFormatsOutOfRange)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    struct Case
    {
        int width, height, format;
        const char* message;
    };
    const Case cases[] = {
        {10001, 10, kTexFormatRGBA32, "Texture has out of range width / height"},
        {10, -1, kTexFormatRGBA32, "Texture has out of range width / height"},
        {-5, 10, kTexFormatRGBA32, "Texture has out of range width / height"},
        {10, 10001, kTexFormatRGBA32, "Texture has out of range width / height"},
        {10, 10, 15, "TextureFormat is invalid!"},
        {10, 10, 0, "TextureFormat is invalid!"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture and a fresh texture for each row: with a shared log, the size message
        // from the first row would satisfy the three size rows after it.
        LogCapture log;
        Texture2D* texture = objects.Make<Texture2D>();
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, 0, 1, 0)) << c.width << "x" << c.height;
        EXPECT_TRUE(log.Contains(c.message)) << c.width << "x" << c.height << " format " << c.format;
        EXPECT_FALSE(texture->HasPixelData());
    }
    // The largest accepted size; and an empty texture, whose upload does nothing.
    Texture2D* big = objects.Make<Texture2D>();
    EXPECT_TRUE(big->InitTexture(10000, 1, kTexFormatAlpha8, 0, 1, 0));
    Texture2D* empty = objects.Make<Texture2D>();
    ASSERT_TRUE(empty->InitTexture(0, 0, kTexFormatRGBA32, 0, 1, 0));
    // Cleared after InitTexture, so the empty list below speaks for UpdateImageData alone.
    scope.device->ClearRecords();
    empty->UpdateImageData();
    EXPECT_TRUE(scope.device->uploads.empty());
}

TEST(Texture2D, NonPowerOfTwoSizesOnRestrictedSupport)
{
    // The argument 1 selects restricted support: a non-power-of-two texture can be sampled as it
    // is without mip maps, while one with mip maps needs power-of-two copies.
    TextureDeviceScope scope(1);
    TextureObjects objects;
    // Without mip maps it is sampled at its own size, clamped.
    Texture2D* plain = objects.Make2D(100, 60, kTexFormatRGBA32);
    EXPECT_EQ(plain->GetWrapMode(), kTexWrapClamp);
    EXPECT_TRUE(plain->HasNPOTSupportForThisTexture());
    plain->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(scope.device->uploads.size(), 1u);
    EXPECT_EQ(scope.device->uploads[0].width, 100);
    EXPECT_EQ(scope.device->uploads[0].height, 60);
    EXPECT_FALSE(plain->IsUnscaledUploaded());
    // The texel size follows the size on the device, not the size of the picture: 1/100 here,
    // where the texture goes up unchanged, but 1/128 for the mip-mapped texture of the same width
    // further down.
    EXPECT_FLOAT_EQ(plain->GetTexelSizeX(), 1.0f / 100);

    // With mip maps: a scaled copy under the texture id and a padded one
    // under the unscaled id, both 128x64.
    scope.device->ClearRecords();
    Texture2D* mipped = objects.Make2D(100, 60, kTexFormatRGBA32, true);
    EXPECT_EQ(mipped->GetWrapMode(), kTexWrapRepeat);
    EXPECT_EQ(mipped->GetGLWidth(), 128);
    EXPECT_EQ(mipped->GetGLHeight(), 64);
    const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 1);
    std::vector<ColorRGBAf> fill(100 * 60, red);
    // Index 59 * 100 + 99 = 5999 is the last of the 6000 entries. The fill is pure red, so its
    // blue byte is 0 and a blue byte of 255 in a copy can come from this texel alone.
    fill[59 * 100 + 99] = blue; // the top-right texel
    mipped->SetPixels(0, 0, 100, 60, int64_t(fill.size()), fill.data(), 0, 0);
    mipped->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(scope.device->uploads.size(), 2u);
    // The order matters: the copy under the texture id is uploaded first, the one under the
    // unscaled id second. Both references point into the device's record list, so nothing may be
    // uploaded or cleared while they are in use.
    const UploadRecord& scaled = scope.device->uploads[0];
    const UploadRecord& padded = scope.device->uploads[1];
    EXPECT_EQ(scaled.id, mipped->GetTextureID());
    EXPECT_EQ(padded.id, mipped->GetUnscaledTextureID());
    EXPECT_NE(padded.id, scaled.id);
    for (const UploadRecord* u : {&scaled, &padded})
    {
        EXPECT_EQ(u->width, 128);
        EXPECT_EQ(u->height, 64);
        EXPECT_EQ(u->format, kTexFormatRGBA32);
        // The chain is counted from the larger side of the enlarged size: 128, 64, 32, 16, 8, 4,
        // 2, 1 make 8 levels.
        EXPECT_EQ(u->mipCount, 8);
    }
    // The padded copy repeats the last column and row of the picture.
    auto texel = [](const UploadRecord& u, int x, int y) { return u.data[size_t((y * 128 + x) * 4 + 2)]; };
    // The lambda reads the blue byte in rows of 128 texels: (59 * 128 + 99) * 4 + 2 = 30606. The
    // blue texel keeps its own coordinates in the padded copy, since the picture is not stretched.
    EXPECT_EQ(texel(padded, 99, 59), 255);
    EXPECT_EQ(texel(padded, 127, 63), 255);
    // The left neighbour is still red, so the blue has spread outwards into the padding but not
    // back into the picture.
    EXPECT_EQ(texel(padded, 98, 59), 0);
    EXPECT_FLOAT_EQ(mipped->GetTexelSizeX(), 1.0f / 128);
}

TEST(Texture2D, CompressedSizesAreRoundedToWholeBlocks)
{
    TextureDeviceScope scope(1);
    LogCapture log;
    TextureObjects objects;
    // 30 texels need 8 blocks of 4 a side, which gives 32. The sides were already multiples of 4
    // after that rounding, and 32 is a power of two as well, so the padded copy has as many blocks
    // a side as the texture.
    Texture2D* texture = objects.Make2D(30, 30, kTexFormatDXT5, true);
    EXPECT_EQ(texture->GetGLWidth(), 32);
    EXPECT_EQ(texture->GetGLHeight(), 32);
    // Every block of every level is one solid colour with its own alpha.
    uint8_t* data = texture->GetRawImageData();
    const int size = texture->GetCompleteImageSize();
    for (int i = 0; i < size; i += 16)
    {
        // The block number goes into both alpha endpoints, and the zero indices select the first
        // one, so block 5 has alpha 5 throughout. The first byte of a block therefore tells which
        // source block it is, as long as the number fits a byte.
        const uint8_t block[16] = {uint8_t(i / 16), uint8_t(i / 16), 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
        std::memcpy(data + i, block, 16);
    }
    texture->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(scope.device->uploads.size(), 2u);
    const UploadRecord& main = scope.device->uploads[0];
    const UploadRecord& unscaled = scope.device->uploads[1];
    EXPECT_EQ(main.format, kTexFormatRGBA32);
    EXPECT_EQ(main.width, 32);
    EXPECT_EQ(unscaled.format, kTexFormatDXT5);
    EXPECT_EQ(unscaled.width, 32);
    // The unscaled copy holds the texture's own blocks: 8 by 8 of them.
    EXPECT_EQ(std::memcmp(unscaled.data.data(), data, 16), 0);
    // Block 7 is the last of the first block row. Source and copy both have 8 blocks to a row, so
    // at level 0 a block has the same index in each.
    EXPECT_EQ(std::memcmp(unscaled.data.data() + 7 * 16, data + 7 * 16, 16), 0);
    // Each level of the unscaled copy holds that level's blocks: level 1
    // (16x16) the 4x4 blocks of the 15x15 level, none of level 0's.
    const size_t level0Blocks = 64, level1 = level0Blocks * 16;
    // Level 1 starts at byte 64 * 16 = 1024, and its 16 blocks carry the numbers 64 to 79. The two
    // checks read the first and the last of them; a number below 64 would mean that blocks of
    // level 0 had been copied into this level.
    EXPECT_EQ(unscaled.data[level1], uint8_t(level0Blocks));
    EXPECT_EQ(unscaled.data[level1 + 15 * 16], uint8_t(level0Blocks + 15));
    // The decoded copy is green everywhere, with about the first block's alpha.
    EXPECT_EQ(main.data[1], 255);
    // The first texel lies in block 0, whose alpha is 0, and the block beside it has alpha 1. The
    // limit of 1 leaves room for blending when 30 texels are scaled to 32.
    EXPECT_LE(main.data[3], 1);
    // The capture was opened before the texture was made, so creation, upload and both copies have
    // to stay silent. The condition in the message keeps front() from being called on an empty
    // list.
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

TEST(Texture2D, PaddedCompressedCopiesKeepToTheBlocksTheTextureHolds)
{
    // No non-power-of-two support: both textures get a padded copy.
    TextureDeviceScope scope(0);
    TextureObjects objects;
    {
        // 20x20 in 8x8 blocks is 3x3 of them, padded to the 4x4 of 32x32.
        Texture2D* astc = objects.Make2D(20, 20, kTexFormatASTC_RGB_8x8);
        ASSERT_EQ(astc->GetCompleteImageSize(), 3 * 3 * 16);
        uint8_t* data = astc->GetRawImageData();
        // Blocks are numbered from 1, so that a 0 in the copy can mean nothing but cleared
        // padding.
        for (int b = 0; b < 9; ++b)
            std::memset(data + b * 16, b + 1, 16);
        LogCapture log;
        astc->UpdateImageDataDontTouchMipmap();
        ASSERT_EQ(scope.device->uploads.size(), 2u);
        const UploadRecord& unscaled = scope.device->uploads[1];
        EXPECT_EQ(unscaled.format, kTexFormatASTC_RGB_8x8);
        ASSERT_EQ(unscaled.width, 32);
        ASSERT_EQ(unscaled.data.size(), size_t(4 * 4 * 16));
        auto block = [&](int x, int y) { return unscaled.data[size_t((y * 4 + x) * 16)]; };
        EXPECT_EQ(block(0, 0), 1);
        // The source has 3 blocks to a row and the copy has 4, so rows must be copied one at a
        // time. Source block 1 * 3 + 2 = 5 holds the value 6 and belongs at index 1 * 4 + 2 = 6 of
        // the copy; one straight run of bytes would put the value 7 there.
        EXPECT_EQ(block(2, 1), 1 * 3 + 2 + 1);
        EXPECT_EQ(block(2, 2), 9);
        EXPECT_EQ(block(3, 0), 0) << "the padding is cleared";
        EXPECT_EQ(block(0, 3), 0);
    }
    {
        // An 11x10 PVRTC level holds 55 bytes, fewer than its 4x4 blocks
        // would span: the padded copy is refused and left clear instead of
        // reading past the pixels.
        scope.device->ClearRecords();
        Texture2D* pvrtc = objects.Make2D(11, 10, kTexFormatPVRTC_RGB4);
        // At 4 bits a pixel, 11 * 10 pixels take 55 bytes. Rounded up to 4x4 blocks the level
        // would be 3 by 3 of 8 bytes, or 72, which is 17 more than the memory holds.
        ASSERT_EQ(pvrtc->GetCompleteImageSize(), 55);
        std::memset(pvrtc->GetRawImageData(), 0x5A, 55);
        LogCapture log;
        pvrtc->UpdateImageDataDontTouchMipmap();
        ASSERT_EQ(scope.device->uploads.size(), 2u);
        const UploadRecord& unscaled = scope.device->uploads[1];
        // The whole copy is searched for the fill byte, so even a partial copy made before the
        // refusal would show. The cleared copy is still uploaded, which is why two uploads are
        // expected.
        EXPECT_EQ(std::count(unscaled.data.begin(), unscaled.data.end(), uint8_t(0x5A)), 0);
        EXPECT_TRUE(log.Contains("run past the end of their data"));
    }
}

TEST(Texture2D, PixelCallsCheckImageAndLevel)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    // The levels are 8, 4, 2 and 1 texels wide, so level 3 is the last and holds a single pixel.
    Texture2D* texture = objects.Make2D(8, 8, kTexFormatRGBA32, true);
    const ColorRGBAf colors[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 1, 1, 0)};
    {
        LogCapture log;
        texture->SetPixels(0, 0, 2, 2, 4, colors, 0, 1);
        EXPECT_TRUE(log.Contains("SetPixels called on an undefined image (valid values are 0 - 0"));
    }
    {
        LogCapture log;
        // The level count is the first invalid level, as levels are numbered from 0.
        texture->SetPixels(0, 0, 1, 1, 4, colors, texture->GetMipmapCount(), 0);
        EXPECT_TRUE(log.Contains("Invalid mip level"));
    }
    {
        LogCapture log;
        texture->SetPixels(0, 0, 0, 2, 4, colors, 0, 0);
        EXPECT_EQ(log.Count(), 0u) << "an empty block is no error";
    }
    // The colours fill the block row by row from its lowest coordinates: colors[0] goes to (2, 3),
    // [1] to (3, 3), [2] to (2, 4) and [3] to (3, 4). GetPixels returns them in the same order.
    texture->SetPixels(2, 3, 2, 2, 4, colors, 0, 0);
    texture->SetPixels(0, 0, 1, 1, 1, &colors[2], 3, 0);
    EXPECT_EQ(texture->GetPixel(0, 2, 3), colors[0]);
    EXPECT_EQ(texture->GetPixel(0, 3, 4), colors[3]);
    ColorRGBAf read[4];
    EXPECT_TRUE(texture->GetPixels(2, 3, 2, 2, 0, read, 4));
    EXPECT_EQ(read[1], colors[1]);
    {
        LogCapture log;
        EXPECT_FALSE(texture->GetPixels(2, 3, 2, 2, 0, read, 3)) << "the destination holds only three";
        EXPECT_TRUE(log.Contains("Array size must be at least width*height"));
    }
    ColorRGBA32 level3[1];
    EXPECT_TRUE(texture->GetPixels32(3, level3, 1));
    EXPECT_EQ(level3[0], ColorRGBA32(0, 0, 255, 255));
    // Bilinear halfway between (2, 3) and (3, 3).
    const ColorRGBAf mid = texture->GetPixelBilinear(0, 2.5f / 8, 3.0f / 8);
    EXPECT_NEAR(mid.r, 0.5f, 0.01f);
    EXPECT_NEAR(mid.g, 0.5f, 0.01f);
}

TEST(Texture2D, ANonReadableTextureAnswersWhite)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* nothing = objects.Make<Texture2D>("Nothing");
    {
        LogCapture log;
        EXPECT_EQ(nothing->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
        EXPECT_TRUE(log.Contains("Texture 'Nothing' has no data"));
    }
    Texture2D* texture = objects.Make2D(4, 4, kTexFormatRGBA32);
    texture->SetName("Gone");
    const ColorRGBAf black(0, 0, 0, 1);
    std::vector<ColorRGBAf> fill(16, black);
    texture->SetPixels(0, 0, 4, 4, 16, fill.data(), 0, 0);
    // The second argument gives up the memory copy after the upload. The black fill matters for
    // what follows: a white answer cannot have come from the old pixels.
    texture->Apply(false, true);
    EXPECT_EQ(scope.device->uploads.size(), 1u);
    EXPECT_FALSE(texture->HasPixelData());
    EXPECT_FALSE(texture->IsReadable());
    LogCapture log;
    EXPECT_EQ(texture->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(log.Contains("Texture 'Gone' is not readable, the texture memory can not be accessed from scripts."));
    // The device copy outlives unloads now that no memory copy is left.
    texture->UnloadFromGfxDevice(false);
    EXPECT_TRUE(texture->IsUploaded());
}

TEST(Texture2D, ReadPixelsClipsToTheTargetAndTheTexture)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    scope.device->SetInsideFrame(true);
    scope.device->screen = Image(120, 40, kTexFormatRGBA32);
    // Each screen pixel records its own position, column in red and row in green, so a pixel that
    // was read back tells where it came from. Both sides are below 256, so the values fit a byte.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
        {
            uint8_t* p = scope.device->screen.GetRowPtr(y) + x * 4;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 7;
            p[3] = 255;
        }
    // The texture stores its channels in another order than the RGBA32 screen, so the pixel check
    // after the loop also covers the conversion.
    Texture2D* texture = objects.Make2D(100, 40, kTexFormatARGB32);
    struct Case
    {
        int x, width, destX;
        int copied; // columns, 0 for none
    };
    // Row by row: columns -10 to 39 leave 0 to 39, which is 40; from column 90 of a 100-wide
    // texture 10 fit; columns -100 to -51 miss the screen; a zero width copies nothing; 30 columns
    // fit whole. The last row must stay last, because the pixel check after the loop relies on
    // what it wrote.
    const Case cases[] = {{-10, 50, 0, 40}, {5, 50, 90, 10}, {-100, 50, 0, 0}, {0, 0, 0, 0}, {20, 30, 10, 30}};
    for (const Case& c : cases)
    {
        scope.device->readbacks.clear();
        LogCapture log;
        texture->ReadPixels(0, c.x, 0, c.width, 10, c.destX, 0, false, false);
        if (c.copied == 0)
        {
            EXPECT_TRUE(scope.device->readbacks.empty()) << "x " << c.x << " width " << c.width;
            continue;
        }
        ASSERT_EQ(scope.device->readbacks.size(), 1u) << "x " << c.x;
        EXPECT_EQ(scope.device->readbacks[0].x, std::max(c.x, 0));
        EXPECT_EQ(scope.device->readbacks[0].width, c.copied) << "x " << c.x << " destX " << c.destX;
        // Clipping is normal use and logs nothing, unlike the calls after the loop.
        EXPECT_EQ(log.Count(), 0u);
    }
    // The pixels land at the destination: screen column 20 at texture column 10.
    EXPECT_EQ(texture->GetPixel(0, 10, 3), ColorRGBA32(20, 3, 7, 255).ToColorRGBAf());

    LogCapture log;
    // Column 100 is the first one past the texture's right edge. A start there is an error,
    // whereas a start inside with too much width is clipped.
    texture->ReadPixels(0, 0, 0, 10, 10, 100, 0, false, false);
    EXPECT_TRUE(log.Contains("Trying to read pixels out of bounds"));
    texture->ReadPixels(0, 0, 0, -1, 10, 0, 0, false, false);
    EXPECT_TRUE(log.Contains("Negative read pixels rectangle width|height"));
    Texture2D* rgba = objects.Make2D(8, 8, kTexFormatRGBA32);
    rgba->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_TRUE(log.Contains("Unsupported image format - the texture needs to be ARGB32 or RGB24"));
    // ReadPixels accepts the screen as its source only inside a frame, so this check comes last;
    // the earlier ones need the frame open to reach their own errors.
    scope.device->SetInsideFrame(false);
    texture->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_TRUE(log.Contains("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."));
}

TEST(Texture2D, EncodingNeedsAnUncompressedFormat)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* dxt = objects.Make2D(8, 8, kTexFormatDXT1);
    {
        LogCapture log;
        EncodedImageBuffer buffer;
        EXPECT_FALSE(dxt->EncodeToPNG(buffer));
        EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
    }
    Texture2D* rgb565 = objects.Make2D(8, 8, kTexFormatRGB565);
    EncodedImageBuffer buffer;
    // RGB565 is not among the formats the message lists, yet it encodes: what gets refused here is
    // the compressed format.
    EXPECT_TRUE(rgb565->EncodeToPNG(buffer));
    // A PNG file starts with an 8-byte signature whose second byte is 'P'. The size has to be
    // asserted first, so that the index below stays inside the buffer.
    ASSERT_GT(buffer.GetSize(), 8u);
    EXPECT_EQ(buffer.GetData()[1], 'P');
}

TEST(Texture2D, CompressedPixels32AreDecodedAtTheRaisedSize)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    // A 4x4 PVRTC level is decoded at 8x8: the format's smallest mip.
    Texture2D* pvrtc = objects.Make2D(8, 8, kTexFormatPVRTC_RGB4, true);
    int w = 0, h = 0;
    ASSERT_TRUE(pvrtc->GetPixels32Size(1, w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    std::vector<ColorRGBA32> small(16), enough(64);
    {
        LogCapture log;
        // 16 pixels would do for the nominal 4x4 level, but the decoder writes 8 * 8 = 64. A
        // caller must size its buffer from GetPixels32Size and not from the level's own
        // dimensions; a smaller one is refused.
        EXPECT_FALSE(pvrtc->GetPixels32(1, small.data(), int64_t(small.size())));
    }
    EXPECT_TRUE(pvrtc->GetPixels32(1, enough.data(), int64_t(enough.size())));

    // A 30x30 DXT1 level decodes through whole blocks and keeps 30x30.
    Texture2D* dxt = objects.Make2D(30, 30, kTexFormatDXT1);
    uint8_t* blocks = dxt->GetRawImageData();
    for (int i = 0; i < dxt->GetCompleteImageSize(); i += 8)
    {
        const uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
        std::memcpy(blocks + i, block, 8);
    }
    std::vector<ColorRGBA32> pixels(900);
    ASSERT_TRUE(dxt->GetPixels32(0, pixels.data(), 900));
    // Pixel 899 is (29, 29), the far corner: 29 * 30 + 29. The blocks cover 32x32, or 1024 pixels,
    // so the decoder has to drop the two extra columns and rows for the rows to come out 30 wide
    // in a buffer of 900.
    EXPECT_EQ(pixels[899], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(dxt->GetPixel(0, 29, 29), ColorRGBAf(1, 0, 0, 1));
}

TEST(Texture2D, ResizeNeedsAReadableUncompressedTexture)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* texture = objects.Make2D(4, 4, kTexFormatRGBA32);
    {
        LogCapture log;
        EXPECT_FALSE(texture->ResizeWithFormat(8, 8, kTexFormatDXT5, false));
        EXPECT_TRUE(log.Contains("Can't resize to a compressed texture format"));
    }
    EXPECT_TRUE(texture->Resize(16, 8));
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetCompleteImageSize(), 16 * 8 * 4);
    // Clearing the flag is enough to block a resize; no upload has taken place in between.
    texture->SetIsReadable(false);
    LogCapture log;
    EXPECT_FALSE(texture->Resize(4, 4));
    EXPECT_TRUE(log.Contains("Texture is not readable."));
}

// The queue's byte budget decides whether the loading thread waits while the
// main thread uploads: another thread asks whether the queue is held, from
// inside each upload.
TEST(Texture2DUploadQueue, LargeBatchesKeepTheQueueLockedWhileUploading)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    struct Case
    {
        int extraBytes;
        bool held;
    };
    // The first case sits exactly on the budget, 512 * 256 * 4 = 524288 bytes, and the queue is
    // free during the upload. One byte more and it stays held, so the comparison is strictly
    // greater.
    for (const Case& c : {Case{0, false}, Case{1, true}})
    {
        Texture2D* large = objects.Make2D(512, 256, kTexFormatRGBA32);
        ASSERT_EQ(large->GetCompleteImageSize(), 524288);
        Texture2D::QueueForUpload(*large);
        // Alpha8 takes one byte a pixel, so the width of this one-row texture is the number of
        // bytes it adds to the batch.
        if (c.extraBytes > 0)
            Texture2D::QueueForUpload(*objects.Make2D(c.extraBytes, 1, kTexFormatAlpha8));
        std::vector<bool> heldDuringUpload;
        scope.device->onUpload = [&] {
            bool held = false;
            // The question has to come from a second thread, since the uploading thread is itself
            // the possible holder. The probe must ask without waiting for the queue: if it blocked
            // while the queue is held, the join would never return. The join also makes the result
            // visible to this thread.
            std::thread probe([&] { held = Texture2D::IsUploadQueueHeldElsewhere(); });
            probe.join();
            heldDuringUpload.push_back(held);
        };
        Texture2D::UploadQueuedTextures();
        // The callback refers to heldDuringUpload, which ends with this pass of the loop, while
        // the device lives on; left in place, it would write to a dead vector at the next upload.
        scope.device->onUpload = nullptr;
        ASSERT_EQ(heldDuringUpload.size(), c.extraBytes > 0 ? 2u : 1u);
        for (bool held : heldDuringUpload)
            EXPECT_EQ(held, c.held) << "batch of " << 524288 + c.extraBytes << " bytes";
        EXPECT_EQ(Texture2D::GetUploadQueueLength(), 0u);
        EXPECT_FALSE(Texture2D::IsUploadQueueHeldElsewhere());
    }
}

TEST(Texture2DUploadQueue, ADestroyedTextureLeavesTheQueue)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* kept = objects.Make2D(4, 4, kTexFormatRGBA32);
    Texture2D* destroyed = objects.Make2D(4, 4, kTexFormatRGBA32);
    std::thread loading([&] {
        Texture2D::QueueForUpload(*kept);
        Texture2D::QueueForUpload(*destroyed);
    });
    // Joined first, so that both textures are certain to be queued before the length is read.
    loading.join();
    EXPECT_EQ(Texture2D::GetUploadQueueLength(), 2u);
    // Destroying a texture has to take it out of the queue, or the upload below would work on an
    // object that no longer exists.
    Object::DestroyImmediate(destroyed);
    EXPECT_EQ(Texture2D::GetUploadQueueLength(), 1u);
    Texture2D::UploadQueuedTextures();
    ASSERT_EQ(scope.device->uploads.size(), 1u);
    EXPECT_EQ(scope.device->uploads[0].id, kept->GetTextureID());
    // Loaded objects are awoken after the queue: an uploaded one is left alone.
    kept->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(scope.device->uploads.size(), 1u);
}

// A texture with one side of 0 has memory (its spare bytes) but no pixels:
// no call may read a row of it.
TEST(Texture2D, AnEmptySideLeavesNoPixelsToTouch)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    for (const std::array<int, 2>& size : {std::array<int, 2>{4102, 0}, std::array<int, 2>{0, 7}})
    {
        Texture2D* texture = objects.Make2D(size[0], size[1], kTexFormatRGB24);
        // HasPixelData asks for memory and HasPixels for pixels to read; with one side 0 the first
        // is true and the second false. Code that touches rows must go by HasPixels.
        ASSERT_TRUE(texture->HasPixelData());
        EXPECT_FALSE(texture->HasPixels());
        EXPECT_EQ(texture->GetPixel(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
        ColorRGBA32 pixels[4];
        EXPECT_FALSE(texture->GetPixels32(0, pixels, 4));
        const ColorRGBAf red(1, 0, 0, 1);
        // SetPixels has no result to check; the call is here to show that it copes with a texture
        // that has no row to write.
        texture->SetPixels(0, 0, 1, 1, 1, &red, 0, 0);
        Image small(4, 4, kTexFormatRGBA32);
        EXPECT_FALSE(texture->ExtractImage(small, 0));
        texture->Apply(true, false);
        EncodedImageBuffer buffer;
        LogCapture log;
        EXPECT_FALSE(texture->EncodeToPNG(buffer));
    }
    // The records are not cleared between the two sizes, so this covers Apply for both: it uploads
    // nothing, even when asked to rebuild the mip maps.
    EXPECT_TRUE(scope.device->uploads.empty());
}

// A texture that drops its pixels at upload keeps them while a reader holds
// them, through uploads, and lets them go when the last hold is released;
// once they are gone no hold is given. A readable texture keeps its pixels
// whatever the holds.
TEST(Texture2D, HeldPixelsOutliveTheUploadThatWouldDropThem)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* dropping = objects.Make2D(4, 4, kTexFormatRGBA32);
    dropping->SetIsReadable(false);
    // Two holds are taken, so two releases are needed. The count goes 2, 1, 0, and neither upload
    // in between changes it.
    ASSERT_TRUE(dropping->HoldPixels());
    ASSERT_TRUE(dropping->HoldPixels());
    dropping->UploadTexture(false);
    dropping->UploadTexture(false);
    EXPECT_TRUE(dropping->HasPixels());
    std::vector<ColorRGBA32> pixels(16);
    EXPECT_TRUE(dropping->GetPixels32(0, pixels.data(), 16));
    dropping->ReleasePixels();
    EXPECT_TRUE(dropping->HasPixels());
    EXPECT_EQ(dropping->GetPixelHoldCount(), 1);
    // The uploads could not drop the pixels while they were held, so the last release does it.
    // From then on HoldPixels returns false and leaves the count at 0, so a caller must check the
    // result before reading.
    dropping->ReleasePixels();
    EXPECT_FALSE(dropping->HasPixels());
    EXPECT_EQ(dropping->GetCompleteImageSize(), 0);
    EXPECT_FALSE(dropping->HoldPixels());
    EXPECT_EQ(dropping->GetPixelHoldCount(), 0);
    // A release without a hold changes nothing.
    dropping->ReleasePixels();
    EXPECT_EQ(dropping->GetPixelHoldCount(), 0);

    // Released before any upload: the upload drops them as before.
    Texture2D* early = objects.Make2D(4, 4, kTexFormatRGBA32);
    early->SetIsReadable(false);
    ASSERT_TRUE(early->HoldPixels());
    early->ReleasePixels();
    // No upload has asked for the pixels to go, so releasing the last hold keeps them even though
    // the texture is not readable.
    EXPECT_TRUE(early->HasPixels());
    early->UploadTexture(false);
    EXPECT_FALSE(early->HasPixels());

    Texture2D* readable = objects.Make2D(4, 4, kTexFormatRGBA32);
    ASSERT_TRUE(readable->HoldPixels());
    readable->UploadTexture(false);
    readable->ReleasePixels();
    EXPECT_TRUE(readable->HasPixels());
}
