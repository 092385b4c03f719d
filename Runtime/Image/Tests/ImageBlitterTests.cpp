/*
 * Pins the exact bytes that copies, scaled blits, clears and vertical flips leave in an image. The
 * tests build tiny images through Fixture, run an operation on them and compare the buffer with
 * values small enough to work out by hand. Pixels without a listed value start at zero, so a write
 * outside the expected area shows up as a changed byte. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// A small image of one format filled from a list of bytes.
struct Fixture
{
    Image image;
    // Zeroes the pixels before copying the list in, so a short list leaves zeros behind it and a
    // long one is cut at the buffer's size.
    Fixture(int w, int h, int format, const std::vector<uint8_t>& bytes = {}) : image(w, h, format)
    {
        const size_t size = size_t(image.GetRowBytes()) * h;
        std::memset(image.GetImageData(), 0, size);
        if (!bytes.empty())
            std::memcpy(image.GetImageData(), bytes.data(), std::min(size, bytes.size()));
    }
    // Copies the entire buffer, row by row. The expected lists hold no padding, so rows must be
    // tightly packed at the sizes used here.
    std::vector<uint8_t> Bytes() const
    {
        return std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + size_t(image.GetRowBytes()) * image.GetHeight());
    }
};

using Bytes = std::vector<uint8_t>;

TEST(Blit, CopyCoversOnlyTheOverlap)
{
    Fixture big(3, 3, kTexFormatAlpha8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Fixture small(2, 2, kTexFormatAlpha8);
    // The overlap is anchored at pixel (0, 0): rows 1 2 3 and 4 5 6 each give their first two
    // columns.
    small.image.BlitFrom(big.image, kBlitModeCopy);
    EXPECT_EQ(small.Bytes(), (Bytes{1, 2, 4, 5}));

    // Filled with 9 so that column 2 and row 2, which the 2x2 source does not reach, can be seen
    // to stay as they were.
    Fixture target(3, 3, kTexFormatAlpha8, {9, 9, 9, 9, 9, 9, 9, 9, 9});
    target.image.BlitFrom(small.image, kBlitModeCopy);
    EXPECT_EQ(target.Bytes(), (Bytes{1, 2, 9, 4, 5, 9, 9, 9, 9}));

    // Equal sizes never sample, whatever the mode; different layouts convert pixel for pixel.
    Fixture rgba(2, 1, kTexFormatRGBA32, {1, 2, 3, 4, 5, 6, 7, 8});
    Fixture argb(2, 1, kTexFormatARGB32);
    argb.image.BlitFrom(rgba.image, kBlitModeBilinearScale);
    EXPECT_EQ(argb.Bytes(), (Bytes{4, 1, 2, 3, 8, 5, 6, 7}));
}

TEST(Blit, PointSamplingColumns)
{
    Fixture four(4, 1, kTexFormatAlpha8, {10, 20, 30, 40});
    Fixture two(2, 1, kTexFormatAlpha8);
    // The result fits sampling at the middle of each destination pixel: with a step of 2, column 0
    // reads 0.5 * 2 = 1 and column 1 reads 1.5 * 2 = 3, giving 20 and 40 rather than 10 and 30.
    two.image.BlitFrom(four.image, kBlitModePointScale);
    EXPECT_EQ(two.Bytes(), (Bytes{20, 40}));

    Fixture grown(4, 1, kTexFormatAlpha8);
    // With a step of 0.5 the positions are 0.25, 0.75, 1.25 and 1.75, which cut to columns 0, 0, 1
    // and 1.
    grown.image.BlitFrom(two.image, kBlitModePointScale);
    EXPECT_EQ(grown.Bytes(), (Bytes{20, 20, 40, 40}));

    // A converting blit asked to filter samples points instead.
    Fixture bgra(4, 1, kTexFormatBGRA32, {0, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255});
    Fixture rgb565(2, 1, kTexFormatRGB565);
    // Filtering would blend black with red and green with blue. Point sampling keeps pure colours:
    // red packs to 0xF800 and blue to 0x001F, low byte first.
    rgb565.image.BlitFrom(bgra.image, kBlitModeBilinearScale);
    EXPECT_EQ(rgb565.Bytes(), (Bytes{0x00, 0xF8, 0x1F, 0x00}));  // columns 1 (red) and 3 (blue)
}

TEST(Blit, BilinearSamplePositions)
{
    // Shrinking samples at 0.5 and 2.5.
    Fixture four(4, 1, kTexFormatAlpha8, {0, 100, 200, 250});
    Fixture two(2, 1, kTexFormatAlpha8);
    two.image.BlitFrom(four.image, kBlitModeBilinearScale);
    // Halfway between two neighbours is their mean: (0 + 100) / 2 = 50 and (200 + 250) / 2 = 225.
    EXPECT_EQ(two.Bytes(), (Bytes{50, 225}));

    // Growing aligns the corners: step 0x5555, the last column at 0xFFFF.
    Fixture pair(2, 1, kTexFormatAlpha8, {0, 255});
    Fixture grown(4, 1, kTexFormatAlpha8);
    grown.image.BlitFrom(pair.image, kBlitModeBilinearScale);
    // Results are cut, not rounded: 0x5555 * 255 / 65536 is 84.99 and gives 84. The last column
    // gives 254 because 0xFFFF falls just short of a whole step.
    EXPECT_EQ(grown.Bytes(), (Bytes{0, 84, 169, 254}));

    // The dedicated 8-bit form quantises the weights but lands on the same values here.
    Fixture pairBgra(2, 1, kTexFormatBGRA32, {0, 0, 0, 0, 255, 255, 255, 255});
    Fixture grownBgra(4, 1, kTexFormatBGRA32);
    grownBgra.image.BlitFrom(pairBgra.image, kBlitModeBilinearScale);
    // With weights of 85, 170 and 255 out of 256, the value 255 becomes 84.7, 169.3 and 254.0,
    // which cut to the same numbers as above.
    EXPECT_EQ(grownBgra.Bytes(), (Bytes{0, 0, 0, 0, 84, 84, 84, 84, 169, 169, 169, 169, 254, 254, 254, 254}));

    // One pixel wide into one pixel wide reads column 0 only.
    Fixture column(1, 2, kTexFormatAlpha8, {10, 30});
    Fixture tall(1, 3, kTexFormatAlpha8);
    tall.image.BlitFrom(column.image, kBlitModeBilinearScale);
    // Two rows into three give a step of exactly one half, so the middle row is 20 and the last
    // reaches 30 in full, unlike the 254 above.
    EXPECT_EQ(tall.Bytes(), (Bytes{10, 20, 30}));
}

TEST(Blit, BilinearTwoByTwoIntoThreeByThree)
{
    // RGBA32 takes the generic filter; every channel carries the same picture.
    auto px = [](uint8_t v) { return Bytes{v, v, v, v}; };
    Bytes source;
    for (uint8_t v : {0, 200, 100, 255})
        for (uint8_t b : px(v))
            source.push_back(b);
    Fixture small(2, 2, kTexFormatRGBA32, source);
    Fixture big(3, 3, kTexFormatRGBA32);
    big.image.BlitFrom(small.image, kBlitModeBilinearScale);
    // The corners are the source pixels and the rest are cut means: the centre is (0 + 200 + 100 +
    // 255) / 4 = 138.75, so 138, and the right edge is (200 + 255) / 2 = 227.5, so 227.
    const uint8_t expected[9] = {0, 100, 200, 50, 138, 227, 100, 177, 255};
    const Bytes out = big.Bytes();
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out[i * 4 + c], expected[i]) << "pixel " << i << " channel " << c;
}

TEST(Blit, ScaledBlitsWithinBothImages)
{
    // Sub-image views: rows of the source are read with the source's row bytes,
    // and nothing outside the destination view changes.
    Fixture parent(4, 4, kTexFormatAlpha8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const ImageRef src = ImageRef::MakeSubImage(parent.image, 1, 1, 2, 2);  // 6 7 / 10 11
    Fixture target(4, 4, kTexFormatAlpha8);
    ImageRef dst = ImageRef::MakeSubImage(target.image, 0, 2, 4, 2);
    // Width doubles and height stays, so each source column appears twice. The view shares the
    // target's memory, which is why the result is read from target.
    dst.BlitFrom(src, kBlitModePointScale);
    EXPECT_EQ(target.Bytes(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 6, 6, 7, 7, 10, 10, 11, 11}));
}

TEST(Blit, ImageAtClipsToTheDestination)
{
    Fixture source(4, 2, kTexFormatAlpha8, {1, 2, 3, 4, 5, 6, 7, 8});
    Fixture target(3, 3, kTexFormatAlpha8);
    // At x = -3 just source column 3 lands inside, in column 0; source rows 0 and 1 go to rows 1
    // and 2.
    target.image.BlitImageAt(-3, 1, source.image);
    EXPECT_EQ(target.Bytes(), (Bytes{0, 0, 0, 4, 0, 0, 8, 0, 0}));

    Fixture untouched(3, 3, kTexFormatAlpha8);
    // The first four positions put the source exactly one pixel beyond an edge. The extreme ones
    // would overflow 32 bits if a size were simply added or the position negated.
    for (auto [x, y] : {std::pair{3, 0}, {-4, 0}, {0, 3}, {0, -2}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}})
        untouched.image.BlitImageAt(x, y, source.image);
    EXPECT_EQ(untouched.Bytes(), Bytes(9, 0));

    // Converting while placing.
    Fixture rgba(1, 1, kTexFormatRGBA32, {10, 20, 30, 40});
    Fixture bgra(2, 2, kTexFormatBGRA32);
    bgra.image.BlitImageAt(1, 1, rgba.image);
    EXPECT_EQ(bgra.Bytes(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 20, 10, 40}));
}

TEST(Blit, IntersectRects)
{
    BlitRect out;
    // Columns 0..10 and 5..15 share 5..10, and rows 0..10 and -5..5 share 0..5. The return value
    // tells whether any area is shared.
    EXPECT_EQ(IntersectBlitRects(out, {0, 0, 10, 10}, {5, -5, 10, 10}), 1);
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.width, 5);
    EXPECT_EQ(out.height, 5);
    // Rectangles that merely touch share nothing: the first ends before column 10, where the
    // second starts.
    EXPECT_EQ(IntersectBlitRects(out, {0, 0, 10, 10}, {10, 0, 5, 5}), 0);
    EXPECT_EQ(IntersectBlitRects(out, {0, 0, 10, 10}, {-5, 0, 5, 5}), 0);
    // The right edge, INT32_MAX + INT32_MAX, does not fit in 32 bits and must not wrap round into
    // an overlap.
    EXPECT_EQ(IntersectBlitRects(out, {0, 0, 10, 10}, {INT32_MAX, 0, INT32_MAX, 5}), 0);
}

TEST(ClearBlit, ChannelGroups)
{
    struct Case
    {
        int format;
        // As the cases show, 1 writes the colour channels, 2 writes alpha and 3 writes both.
        int clearMode;
        std::vector<uint8_t> before, after;
    };
    // Packed formats keep the top bits of each channel: in 565, 0x56 >> 3 = 0x0A, 0x34 >> 2 = 0x0D
    // and 0x12 >> 3 = 0x02 make 0x51A2, stored as A2 51.
    const unsigned char colour[4] = {0x12, 0x34, 0x56, 0x78};  // B, G, R, A
    const Case cases[] = {
        {kTexFormatRGB24, 2, {1, 2, 3}, {1, 2, 3}},                 // no alpha to write
        {kTexFormatAlpha8, 1, {7}, {7}},                            // no luminance channel
        {kTexFormatAlpha8, 2, {7}, {0x78}},
        {kTexFormatARGB4444, 3, {0, 0}, {0x31, 0x75}},              // 0x7531
        {kTexFormatARGB4444, 1, {0xFF, 0xFF}, {0x31, 0xF5}},        // alpha kept
        {kTexFormatRGB24, 1, {0, 0, 0}, {0x56, 0x34, 0x12}},
        {kTexFormatRGBA32, 2, {1, 2, 3, 4}, {1, 2, 3, 0x78}},
        {kTexFormatRGB565, 3, {0, 0}, {0xA2, 0x51}},                // R 0x0A, G 0x0D, B 0x02
    };
    for (const Case& c : cases)
    {
        Fixture f(2, 1, c.format);
        const int n = GetBytesFromTextureFormat(c.format);
        // Both pixels start from the same bytes, so a clear that stops after the first pixel fails
        // on the second.
        for (int i = 0; i < 2; ++i)
            std::memcpy(f.image.GetImageData() + i * n, c.before.data(), n);
        BlitImage b = f.image.ToBlitImage();
        ClearBlitImage(b, colour, c.clearMode);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Bytes(f.image.GetImageData() + i * n, f.image.GetImageData() + (i + 1) * n), c.after)
                << "format " << c.format << " mode " << c.clearMode;
    }
}

TEST(ClearBlit, FloatImagesAreRefused)
{
    LogCapture log;
    Fixture f(1, 1, kTexFormatARGBFloat);
    f.image.ClearImage(ColorRGBA32(255, 255, 255, 255), 3);
    // Four floats make 16 bytes, and all of them must still be zero after the refused clear.
    EXPECT_EQ(f.Bytes(), Bytes(16, 0));
    EXPECT_TRUE(log.Contains("Clearing float images not supported in player"));
}

TEST(FlipBlit, RowsSwapAroundTheMiddle)
{
    Fixture one(3, 1, kTexFormatRGB24, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    one.image.FlipImageY();
    EXPECT_EQ(one.Bytes(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    Fixture three(1, 3, kTexFormatRGB24, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    three.image.FlipImageY();
    // An odd number of rows leaves the middle one in place, and the bytes within each pixel keep
    // their order.
    EXPECT_EQ(three.Bytes(), (Bytes{7, 8, 9, 4, 5, 6, 1, 2, 3}));

    Fixture half(1, 2, kTexFormatRGBAHalf, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    half.image.FlipImageY();
    EXPECT_EQ(half.Bytes(), (Bytes{9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}));

    // A wide sub-image: only its own columns move.
    Fixture wide(200, 2, kTexFormatRGBA32);
    for (int i = 0; i < 200 * 4; ++i)
        wide.image.GetImageData()[i] = 1;
    // Rows are 800 bytes apart but the view covers just 600 of them, so columns 150 to 199 must
    // keep 1 in row 0 and 0 in row 1.
    ImageRef sub = ImageRef::MakeSubImage(wide.image, 0, 0, 150, 2);
    sub.FlipImageY();
    const Bytes out = wide.Bytes();
    for (int x = 0; x < 200; ++x)
    {
        EXPECT_EQ(out[x * 4], x < 150 ? 0 : 1) << x;
        EXPECT_EQ(out[800 + x * 4], x < 150 ? 1 : 0) << x;
    }
}

TEST(Blit, LuminanceOfWhite)
{
    // White gives 254, not 255; the exact value is pinned so that a change in rounding is noticed.
    EXPECT_EQ(BlitLuminance(GetBlitLuminanceTable(), 255, 255, 255), 254u);
    EXPECT_EQ(BlitLuminance(GetBlitLuminanceTable(), 0, 0, 0), 0u);
}
} // namespace
