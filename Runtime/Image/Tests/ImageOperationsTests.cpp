/*
 * Checks reading, writing, filtering, padding and mip generation on raw pixel buffers, and the
 * decoding and copying of compressed blocks. The tests pass hand-made bytes to the functions and
 * compare exact results, with sizes chosen so that a wrong stride, offset or rounding changes the
 * answer. Where a call should be refused, LogCapture is created before the call so that the
 * reported message can be checked next to the return value or output.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/TextureFormat.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// A DXT1 block of one colour (RGB565 words), every index 0.
void SolidDXT1(uint16_t color, uint8_t out[8])
{
    // The word is stored low byte first. Both endpoints are equal, so index 0 gives this colour
    // whichever DXT1 mode that selects.
    out[0] = uint8_t(color & 0xFF);
    out[1] = uint8_t(color >> 8);
    out[2] = out[0];
    out[3] = out[1];
    out[4] = out[5] = out[6] = out[7] = 0;
}
} // namespace

TEST(ImageOperations, GetImagePixelReadsEveryUncompressedLayout)
{
    struct Case
    {
        int format;
        std::vector<uint8_t> bytes;
        ColorRGBA32 expected;
    };
    // Alpha8 reads as white with the stored alpha, and formats without alpha read as 255. In the
    // 4444 formats the first and third nibbles from the top are multiplied by 16 and the others by
    // 17: 0x8421 gives 8 * 16 = 128, 4 * 17 = 68, 2 * 16 = 32 and 1 * 17 = 17, whichever channels
    // those nibbles hold.
    const Case cases[] = {
        {kTexFormatAlpha8, {77}, ColorRGBA32(255, 255, 255, 77)},
        {kTexFormatRGB24, {1, 2, 3}, ColorRGBA32(1, 2, 3, 255)},
        {kTexFormatRGBA32, {1, 2, 3, 4}, ColorRGBA32(1, 2, 3, 4)},
        {kTexFormatARGB32, {4, 1, 2, 3}, ColorRGBA32(1, 2, 3, 4)},
        {kTexFormatBGRA32, {3, 2, 1, 4}, ColorRGBA32(1, 2, 3, 4)},
        {kTexFormatRGB565, {0xFF, 0xFF}, ColorRGBA32(255, 255, 255, 255)},
        {kTexFormatRGB565, {0x1F, 0x00}, ColorRGBA32(0, 0, 255, 255)},
        {kTexFormatRGBA4444, {0xFF, 0xFF}, ColorRGBA32(240, 255, 240, 255)},
        {kTexFormatRGBA4444, {0x21, 0x84}, ColorRGBA32(128, 68, 32, 17)},
        {kTexFormatARGB4444, {0x21, 0x84}, ColorRGBA32(68, 32, 17, 128)},
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 out;
        GetImagePixel(out, c.bytes.data(), 1, 1, c.format, true, 0, 0);
        EXPECT_EQ(out, c.expected) << "format " << c.format << " " << int(out.r) << "," << int(out.g) << "," << int(out.b) << ","
                                   << int(out.a);
    }
    LogCapture log;
    ColorRGBA32 out;
    const uint8_t etc[8] = {};
    // A format the reader does not handle yields opaque white and a message, so the caller still
    // gets a defined colour.
    GetImagePixel(out, etc, 4, 4, kTexFormatETC2_RGB, true, 0, 0);
    EXPECT_EQ(out, ColorRGBA32(255, 255, 255, 255));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
}

TEST(ImageOperations, CoordinatesOutsideClampOrRepeat)
{
    const uint8_t row[4] = {10, 20, 30, 40};
    struct Case
    {
        int x;
        bool clamp;
        uint8_t expected;
    };
    // Repeating needs a remainder that is never negative: -1 and -5 both map to column 3, and 9
    // maps to column 1. The smallest int is a multiple of 4 and maps to column 0, although it
    // cannot be negated in 32 bits.
    for (const Case& c : {Case{-1, false, 40}, Case{-1, true, 10}, Case{4, false, 10}, Case{4, true, 40}, Case{-5, false, 40},
             Case{9, false, 20}, Case{std::numeric_limits<int>::min(), false, 10}, Case{std::numeric_limits<int>::max(), true, 40}})
    {
        ColorRGBA32 out;
        GetImagePixel(out, row, 4, 1, kTexFormatAlpha8, c.clamp, c.x, 0);
        EXPECT_EQ(out.a, c.expected) << "x " << c.x << (c.clamp ? " clamped" : " repeated");
    }
}

TEST(ImageOperations, BilinearSamples)
{
    const uint8_t pixels[4][4] = {{0, 0, 0, 255}, {200, 0, 0, 255}, {0, 100, 0, 255}, {0, 0, 40, 255}};
    ColorRGBAf out;
    // 0.25 * 2 = 0.5 lies halfway between samples 0 and 1 on both axes, so each pixel weighs a
    // quarter: 200 / 4 = 50, 100 / 4 = 25 and 40 / 4 = 10. Samples sit at whole positions, with no
    // half-pixel shift.
    GetImagePixelBilinear(out, &pixels[0][0], 2, 2, kTexFormatRGBA32, true, 0.25f, 0.25f);
    EXPECT_NEAR(out.r, 50.0f / 255, 1e-5f);
    EXPECT_NEAR(out.g, 25.0f / 255, 1e-5f);
    EXPECT_NEAR(out.b, 10.0f / 255, 1e-5f);
    // At (0, 0) every weight is on the first sample, wrapping or not.
    GetImagePixelBilinear(out, &pixels[0][0], 2, 2, kTexFormatRGBA32, false, 0.0f, 0.0f);
    EXPECT_EQ(out, ColorRGBAf(0, 0, 0, 1));
    // Coordinates that are not numbers sample the first texel.
    GetImagePixelBilinear(out, &pixels[0][0], 2, 2, kTexFormatRGBA32, false, std::nanf(""), std::numeric_limits<float>::infinity());
    EXPECT_EQ(out, ColorRGBAf(0, 0, 0, 1));
    LogCapture log;
    GetImagePixelBilinear(out, &pixels[0][0], 2, 2, kTexFormatRGB565, true, 0.5f, 0.5f);
    EXPECT_EQ(out, ColorRGBAf(1, 1, 1, 1));
    // The unsupported format is reported once for the call, not once for each of the four samples.
    EXPECT_EQ(log.Count(), 1u);
}

TEST(ImageOperations, RectangleChecksReportTheLastFailingSide)
{
    std::vector<uint8_t> data(16 * 4);
    std::vector<ColorRGBAf> colors(16);
    struct Case
    {
        int x, y, w, h;
        const char* message;
    };
    // The first case breaks both lower bounds and must report y, the later check.
    const Case cases[] = {
        {-1, -2, 2, 2, "Texture rectangle is out of bounds (-2 < 0)"},
        {-1, 0, 2, 2, "Texture rectangle is out of bounds (-1 < 0)"},
        {3, 0, 2, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {0, 0, 0, 2, "Width and height must be positive"},
        // Sums that would wrap in 32 bits are still caught.
        {2, 0, std::numeric_limits<int>::max(), 1, "Texture rectangle is out of bounds (2 + 2147483647 > 4)"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture per case keeps a message from an earlier case from satisfying this one.
        LogCapture log;
        EXPECT_FALSE(GetImagePixels(data.data(), 4, 4, kTexFormatRGBA32, c.x, c.y, c.w, c.h, colors.data()));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
    LogCapture log;
    EXPECT_FALSE(SetImagePixels(data.data(), 4, 4, kTexFormatRGBA32, 1, 1, 65536, 65536, 16, colors.data()));
    EXPECT_TRUE(log.Contains("Array size must be at least width*height")) << "65536 x 65536 wraps to 0 in 32 bits";
    // 4 x 1 needs four of the 16 colours, so the array is large enough and the rectangle is what
    // fails: 2 + 4 > 4.
    EXPECT_FALSE(SetImagePixels(data.data(), 4, 4, kTexFormatRGBA32, 2, 2, 4, 1, 16, colors.data()));
    EXPECT_TRUE(log.Contains("Texture rectangle is out of bounds"));
}

TEST(ImageOperations, SetImagePixelsSaturatesChannels)
{
    uint8_t rgba[4] = {};
    // Covers a value above the range, one below it, one that is not a number, and one whose scaled
    // value, 127.5, has to be rounded up to 128.
    const ColorRGBAf c(1.2f, -0.5f, std::nanf(""), 0.5f);
    ASSERT_TRUE(SetImagePixels(rgba, 1, 1, kTexFormatRGBA32, 0, 0, 1, 1, 1, &c));
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3], 128);
    uint8_t argb[4] = {};
    ASSERT_TRUE(SetImagePixels(argb, 1, 1, kTexFormatARGB32, 0, 0, 1, 1, 1, &c));
    // ARGB32 stores alpha first, so the 128 moves to byte 0 and red follows it.
    EXPECT_EQ(argb[0], 128);
    EXPECT_EQ(argb[1], 255);
    uint8_t word[2] = {};
    const ColorRGBAf full(2.0f, 1.0f, 0.5f, 1);
    ASSERT_TRUE(SetImagePixels(word, 1, 1, kTexFormatRGB565, 0, 0, 1, 1, 1, &full));
    // Each channel scales to its own width: red saturates at 31, green is 63, and blue is 0.5 * 31
    // = 15.5, rounded to 16. Alpha has no place in the word.
    EXPECT_EQ(word[0] | word[1] << 8, 31 << 11 | 63 << 5 | 16);
    LogCapture log;
    uint8_t bgra[4] = {};
    // BGRA32 can be read by GetImagePixel but not written here; the refusal must leave the pixel
    // alone.
    EXPECT_FALSE(SetImagePixels(bgra, 1, 1, kTexFormatBGRA32, 0, 0, 1, 1, 1, &c));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
    EXPECT_EQ(bgra[0], 0);
}

TEST(ImageOperations, DXTReadsFindTheirBlockInRowsOfPartialBlocks)
{
    // 30 pixels wide: 8 blocks per row, the last one partial.
    std::vector<uint8_t> blocks(size_t(CalculateImageSize(30, 30, kTexFormatDXT1)));
    ASSERT_EQ(blocks.size(), 8u * 8u * 8u);
    // Just the last block, number 63, is red and all others are blue, so a wrong block index shows
    // as blue.
    for (int i = 0; i < 64; ++i)
        SolidDXT1(i == 8 * 7 + 7 ? 0xF800 : 0x001F, &blocks[size_t(i) * 8]);
    ColorRGBA32 out;
    // 29 / 4 = 7 on both axes, which is block 7 * 8 + 7 = 63. Counting 30 / 4 = 7 blocks per row
    // instead of 8 would miss it.
    GetImagePixel(out, blocks.data(), 30, 30, kTexFormatDXT1, true, 29, 29);
    EXPECT_EQ(out, ColorRGBA32(255, 0, 0, 255));
    GetImagePixel(out, blocks.data(), 30, 30, kTexFormatDXT1, true, 27, 29);
    EXPECT_EQ(out, ColorRGBA32(0, 0, 255, 255)) << "column 27 is in block 6";
    std::vector<ColorRGBAf> rect(9);
    ASSERT_TRUE(GetImagePixels(blocks.data(), 30, 30, kTexFormatDXT1, 27, 27, 3, 3, rect.data()));
    // The rectangle spans blocks 6 and 7: its first pixel is (27, 27), in a blue block, and its
    // last is (29, 29), in the red one.
    EXPECT_EQ(rect[0], ColorRGBAf(0, 0, 1, 1));
    EXPECT_EQ(rect[8], ColorRGBAf(1, 0, 0, 1));
    ColorRGBAf bilinear;
    // The position is 29.5, between columns 29 and 30. Clamping brings 30 back to 29, so all the
    // weight falls on red.
    GetImagePixelBilinear(bilinear, blocks.data(), 30, 30, kTexFormatDXT1, true, 29.5f / 30, 29.5f / 30);
    EXPECT_EQ(bilinear, ColorRGBAf(1, 0, 0, 1));
}

TEST(ImageOperations, DXTBlocksDecodeByThePublishedRules)
{
    // DXT1 with c0 <= c1: three colours and transparent black.
    const uint8_t punch[8] = {0x00, 0x00, 0xFF, 0xFF, 0xE4, 0, 0, 0}; // indices 0, 1, 2, 3
    ColorRGBA32 out[16];
    ASSERT_TRUE(DecodeDXTBlock(kTexFormatDXT1, punch, out));
    EXPECT_EQ(out[0], ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(out[1], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(out[2], ColorRGBA32(127, 127, 127, 255));
    EXPECT_EQ(out[3], ColorRGBA32(0, 0, 0, 0));
    // DXT5 alpha: 255 and 0 with eight steps, index 1 and 2.
    const uint8_t dxt5[16] = {255, 0, 0x11, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    ASSERT_TRUE(DecodeDXTBlock(kTexFormatDXT5, dxt5, out));
    EXPECT_EQ(out[0].a, 0);
    EXPECT_EQ(out[1].a, 218);
    EXPECT_EQ(out[2].a, 255);
    // DXT3 alpha: four bits each.
    const uint8_t dxt3[16] = {0x0F, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    ASSERT_TRUE(DecodeDXTBlock(kTexFormatDXT3, dxt3, out));
    EXPECT_EQ(out[0].a, 255);
    EXPECT_EQ(out[1].a, 0);
    EXPECT_FALSE(DecodeDXTBlock(kTexFormatETC2_RGB, dxt3, out));
}

TEST(ImageOperations, VolumeMipsAverageTwoSlicesAndDropAnOddOne)
{
    // The levels lie one after another: 48 bytes for 4x4x3, 4 for 2x2x1 and 1 for the last.
    std::vector<uint8_t> data(4 * 4 * 3 + 2 * 2 * 1 + 1, 0);
    for (int i = 0; i < 16; ++i)
    {
        data[size_t(i)] = 100;
        data[size_t(16 + i)] = 200;
        data[size_t(32 + i)] = 0;
    }
    // A depth of 3 halves to 1, so slices 0 and 1 make (100 + 200) / 2 = 150. Including the third
    // slice would give 100.
    CreateMipMap(data.data(), 4, 4, 3, kTexFormatAlpha8);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(data[size_t(48 + i)], 150) << "texel " << i << " of the 2x2x1 level";
    EXPECT_EQ(data[52], 150) << "the 1x1x1 level";

    // A plain chain: 4x4, 2x2, 1x1 of one value stays that value.
    std::vector<uint8_t> chain(16 * 4 + 4 * 4 + 4, 0);
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t texel[4] = {10, 20, 30, 40};
        std::memcpy(&chain[size_t(i) * 4], texel, 4);
    }
    CreateMipMap(chain.data(), 4, 4, 1, kTexFormatRGBA32);
    // The 2x2 level starts at byte 64 and the 1x1 level at byte 80; these bytes are the blue of
    // its fourth texel and the alpha of the last one.
    EXPECT_EQ(chain[64 + 12 + 2], 30);
    EXPECT_EQ(chain[80 + 3], 40);
}

TEST(ImageOperations, PadImageBorderRepeatsTheLastColumnAndRow)
{
    Image image(4, 3, kTexFormatAlpha8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.GetRowPtr(y)[x] = uint8_t(y * 10 + x);
    // The 2x2 corner holds 0 1 / 10 11. Row 0 continues with 1 and row 1 with 11, row 2 repeats
    // row 1, and the far corner therefore becomes 11.
    PadImageBorder(image, 2, 2);
    EXPECT_EQ(image.GetRowPtr(0)[3], 1);
    EXPECT_EQ(image.GetRowPtr(1)[2], 11);
    EXPECT_EQ(image.GetRowPtr(2)[0], 10);
    EXPECT_EQ(image.GetRowPtr(2)[3], 11);
    // An empty source rectangle has nothing to repeat.
    const uint8_t before = image.GetRowPtr(2)[3];
    PadImageBorder(image, 0, 2);
    PadImageBorder(image, 2, 0);
    EXPECT_EQ(image.GetRowPtr(2)[3], before);
}

TEST(ImageOperations, CompressedBlocksCopyIntoALargerImage)
{
    // 6x6 DXT5: 2 block rows of 32 bytes into rows of 64 (16x16).
    std::vector<uint8_t> source(2 * 2 * 16, 0xAB);
    std::vector<uint8_t> dest(4 * 4 * 16, 0x11);
    // Each source row must advance by the destination's 64 bytes, not by its own 32. The blocks
    // outside the copied area turn from 0x11 to zero.
    ASSERT_TRUE(CopyCompressedImageBlocks(kTexFormatDXT5, source.data(), source.size(), 6, 6, dest.data(), 16, 16, true));
    for (size_t row = 0; row < 4; ++row)
        for (size_t i = 0; i < 64; ++i)
            EXPECT_EQ(dest[row * 64 + i], (row < 2 && i < 32) ? 0xAB : 0x00) << "row " << row << " byte " << i;
    LogCapture log;
    EXPECT_FALSE(CopyCompressedImageBlocks(kTexFormatDXT5, dest.data(), dest.size(), 16, 16, source.data(), 6, 6, true));
    EXPECT_EQ(source[0], 0xAB) << "a smaller destination is left alone";

    std::vector<uint8_t> dxt1(2 * 8, 0x22), dxt5(2 * 16, 0);
    // Each 8-byte DXT1 block becomes 16 bytes: an alpha half of 0xFF, then the colour half
    // unchanged. Such an alpha half is opaque, since both endpoints are 255 and index 7 also means
    // 255 when the first endpoint is not the larger. The returned pointer is just past the source
    // bytes read.
    const uint8_t* end = ConvertDXT1ToDXT5Blocks(dxt1.data(), 8, 4, dxt5.data(), 8);
    EXPECT_EQ(end, dxt1.data() + 16);
    EXPECT_EQ(dxt5[0], 0xFF);
    EXPECT_EQ(dxt5[8], 0x22);
    EXPECT_EQ(dxt5[16 + 7], 0xFF);
}

TEST(ImageOperations, CompressedBlocksCopyOnlyTheBytesTheSourceHolds)
{
    struct Case
    {
        const char* what;
        int format, width, height;
        // The byte count passed to the call as the source's size, which may be less than the level
        // needs.
        size_t held;
        bool copied;
        size_t copiedBytes;
    };
    // The need is block columns times block rows times block bytes: DXT5 at 6x6 takes 2 * 2 * 16 =
    // 64, so 63 is refused in full, not copied in part. ASTC 12x12 at 13x13 also takes 2 * 2 * 16
    // = 64.
    const Case cases[] = {
        {"DXT5 6x6 whole", kTexFormatDXT5, 6, 6, 64, true, 64},
        {"DXT5 6x6 one byte short", kTexFormatDXT5, 6, 6, 63, false, 0},
        {"DXT1 8x4 whole", kTexFormatDXT1, 8, 4, 16, true, 16},
        {"ETC2 RGBA8 5x5 short", kTexFormatETC2_RGBA8, 5, 5, 48, false, 0},
        // ASTC blocks span 8 texels: a 10x10 level is 2x2 blocks, not 3x3.
        {"ASTC 8x8 10x10 whole", kTexFormatASTC_RGB_8x8, 10, 10, 64, true, 64},
        {"ASTC 12x12 12x12 whole", kTexFormatASTC_RGBA_12x12, 12, 12, 16, true, 16},
        {"ASTC 12x12 13x13 short", kTexFormatASTC_RGBA_12x12, 13, 13, 63, false, 0},
        {"no bytes", kTexFormatDXT5, 4, 4, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One byte more than declared keeps the pointer valid when nothing is held. It also means
        // the 63-byte cases must be refused because of the declared size, not the real one.
        std::vector<uint8_t> source(c.held + 1, 0xAB);
        std::vector<uint8_t> dest(size_t(CalculateImageSize(32, 32, c.format)), 0x11);
        LogCapture log;
        EXPECT_EQ(CopyCompressedImageBlocks(c.format, source.data(), c.held, c.width, c.height, dest.data(), 32, 32, true), c.copied);
        // The destination starts at 0x11, so counting 0xAB gives exactly the bytes that came from
        // the source.
        EXPECT_EQ(size_t(std::count(dest.begin(), dest.end(), uint8_t(0xAB))), c.copiedBytes);
        if (!c.copied)
        {
            EXPECT_TRUE(log.Contains("run past the end of their data"));
        }
    }
}
