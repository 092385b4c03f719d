#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <vector>
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Opaque colours: A keeps 4 bits of blue, B keeps 5.
uint32_t OpaqueA(uint32_t r5, uint32_t g5, uint32_t b4) { return 0x8000 | r5 << 10 | g5 << 5 | b4 << 1; }
uint32_t OpaqueB(uint32_t r5, uint32_t g5, uint32_t b5) { return 0x8000 | r5 << 10 | g5 << 5 | b5; }

// Builds a block grid and lays it out in the format's Morton order
// (y bit lowest, then x, the larger dimension's extra bits on top).
struct PvrtcImage
{
    int xBlocks, yBlocks;
    std::vector<uint8_t> data;
    PvrtcImage(int xb, int yb) : xBlocks(xb), yBlocks(yb), data(size_t(xb) * yb * 8, 0) {}

    size_t Index(int bx, int by) const
    {
        size_t index = 0;
        int shift = 0;
        for (int bit = 1; bit < std::min(xBlocks, yBlocks); bit <<= 1, ++shift)
            index |= size_t((by & bit) ? 1 : 0) << (2 * shift) | size_t((bx & bit) ? 1 : 0) << (2 * shift + 1);
        return index | size_t((xBlocks > yBlocks ? bx : by) >> shift) << (2 * shift);
    }
    void Set(int bx, int by, uint32_t modulation, uint32_t colourA, uint32_t colourB, bool modeFlag)
    {
        uint8_t* p = &data[Index(bx, by) * 8];
        const uint32_t colour = (colourB << 16) | (colourA & 0xFFFE) | (modeFlag ? 1 : 0);
        for (int i = 0; i < 4; ++i)
        {
            p[i] = uint8_t(modulation >> (8 * i));
            p[4 + i] = uint8_t(colour >> (8 * i));
        }
    }
    void Fill(uint32_t modulation, uint32_t colourA, uint32_t colourB, bool modeFlag)
    {
        for (int by = 0; by < yBlocks; ++by)
            for (int bx = 0; bx < xBlocks; ++bx)
                Set(bx, by, modulation, colourA, colourB, modeFlag);
    }
};

std::vector<uint8_t> Decode(int format, int w, int h, const PvrtcImage& image)
{
    std::vector<uint8_t> out(size_t(w) * h * 4, 0xEE);
    EXPECT_TRUE(DecompressPVRTCAndETC2Image(format, w, h, image.data.data(), image.data.size(), w, h, out.data()));
    return out;
}

// 2-bit modulation word of a 4 bpp block from per-pixel values.
uint32_t Modulation4(const std::function<int(int, int)>& value)
{
    uint32_t word = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            word |= uint32_t(value(x, y) & 3) << (2 * (y * 4 + x));
    return word;
}

TEST(PVRTCDecode, FourBppModulationWeights)
{
    // Red and blue everywhere: every pixel mixes A and B by its own weight.
    PvrtcImage image(2, 2);
    const uint32_t mod = Modulation4([](int x, int) { return x; });
    image.Fill(mod, OpaqueA(31, 0, 0), OpaqueB(0, 0, 31), false);
    std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGB4, 8, 8, image);
    const uint8_t red[4] = {255, 159, 95, 0};  // weights 0, 3, 5, 8 of 8, truncated
    const uint8_t blue[4] = {0, 95, 159, 255};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const uint8_t* px = &out[(y * 8 + x) * 4];
            EXPECT_EQ(px[0], red[x % 4]) << x << "," << y;
            EXPECT_EQ(px[2], blue[x % 4]) << x << "," << y;
            EXPECT_EQ(px[3], 255);
        }

    // Punch-through mode: weights 0, 4, 4, 8 and value 2 is transparent.
    image.Fill(mod, OpaqueA(31, 0, 0), OpaqueB(0, 0, 31), true);
    out = Decode(kTexFormatPVRTC_RGBA4, 8, 8, image);
    const uint8_t punchRed[4] = {255, 127, 127, 0};
    const uint8_t alpha[4] = {255, 255, 0, 255};
    for (int x = 0; x < 4; ++x)
    {
        EXPECT_EQ(out[x * 4 + 0], punchRed[x]) << x;
        EXPECT_EQ(out[x * 4 + 3], alpha[x]) << x;
    }
}

TEST(PVRTCDecode, TranslucentColours)
{
    // Translucent A: alpha 3 bits (7 -> 14 of 15), red 4, green 4, blue 3; B: alpha 3, red, green, blue 4.
    PvrtcImage image(2, 2);
    const uint32_t a = 7u << 12 | 15u << 8 | 8u << 4 | 7u << 1;  // r 15 -> 31, g 8 -> 17, b 7 -> 31
    const uint32_t b = 3u << 12 | 1u << 8 | 0u << 4 | 15u;      // alpha 3 -> 6, r 1 -> 2, b 15 -> 31
    image.Fill(0, a, b, false);
    std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGBA4, 8, 8, image);
    // 5-bit c: (8c) + (8c >> 5); 4-bit alpha a: 16a + a.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 136 + 4);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 238);
    image.Fill(0xFFFFFFFF, a, b, false);
    out = Decode(kTexFormatPVRTC_RGBA4, 8, 8, image);
    EXPECT_EQ(out[0], 16);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 102);
}

TEST(PVRTCDecode, ColoursInterpolateBetweenBlockCentresAndWrap)
{
    // One red block among black ones; modulation 0 shows colour A alone.
    for (auto [bx, by] : {std::pair{0, 0}, {1, 0}, {0, 1}})
    {
        PvrtcImage image(2, 2);
        image.Fill(0, OpaqueA(0, 0, 0), OpaqueB(0, 0, 0), false);
        image.Set(bx, by, 0, OpaqueA(31, 0, 0), OpaqueB(0, 0, 0), false);
        const std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGB4, 8, 8, image);
        // Along the row through the block's centre: full at the centre, falling by a
        // quarter per pixel, and back up across the wrapped edge.
        const uint8_t row[8] = {127, 191, 255, 191, 127, 63, 0, 63};
        for (int i = 0; i < 8; ++i)
        {
            const int x = (i + bx * 4) % 8, y = by * 4 + 2;
            EXPECT_EQ(out[(y * 8 + x) * 4], row[i]) << "block " << bx << "," << by << " x " << x;
            const int cx = bx * 4 + 2, cy = (i + by * 4) % 8;
            EXPECT_EQ(out[(cy * 8 + cx) * 4], row[i]) << "block " << bx << "," << by << " y " << cy;
        }
        // Diagonal neighbour of the centre: weights 3 x 3 of 16.
        EXPECT_EQ(out[((by * 4 + 3) * 8 + bx * 4 + 3) * 4], 143);
    }
}

TEST(PVRTCDecode, SmallestGridReadsFourBlocks)
{
    // A 4x4 image still decodes over 2x2 blocks; every pixel mixes all four.
    PvrtcImage image(2, 2);
    image.Set(0, 0, 0, OpaqueA(31, 0, 0), 0, false);
    image.Set(1, 0, 0, OpaqueA(0, 31, 0), 0, false);
    image.Set(0, 1, 0, OpaqueA(0, 0, 15), 0, false);
    image.Set(1, 1, 0, OpaqueA(31, 31, 15), 0, false);
    const std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGB4, 4, 4, image);
    // Pixel (0,0) sits half a block from each of the four centres.
    EXPECT_EQ(out[0], 127);
    EXPECT_EQ(out[1], 127);
    EXPECT_EQ(out[2], 127);
    // Pixel (2,2) is the centre of block (0,0).
    EXPECT_EQ(out[(2 * 4 + 2) * 4 + 0], 255);
    EXPECT_EQ(out[(2 * 4 + 2) * 4 + 1], 0);
}

TEST(PVRTCDecode, RectangularGridsUseTheirMortonOrder)
{
    // 16x8 at 4 bpp: 4 x 2 blocks; block (2, 1) red, the rest black.
    PvrtcImage image(4, 2);
    image.Fill(0, OpaqueA(0, 0, 0), 0, false);
    image.Set(2, 1, 0, OpaqueA(31, 0, 0), 0, false);
    EXPECT_EQ(image.Index(2, 1), 5u);
    const std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGB4, 16, 8, image);
    EXPECT_EQ(out[(6 * 16 + 10) * 4], 255);
    EXPECT_EQ(out[(2 * 16 + 2) * 4], 0);
    EXPECT_EQ(out[(6 * 16 + 2) * 4], 0);
}

TEST(PVRTCDecode, TwoBppDirectAndInterpolatedModulation)
{
    // Direct mode: one bit per pixel of an 8x4 block.
    PvrtcImage image(2, 2);
    image.Fill(0xAAAAAAAA, OpaqueA(31, 0, 0), OpaqueB(0, 0, 31), false);
    std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGB2, 16, 8, image);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(out[(1 * 16 + x) * 4], (x & 1) ? 0 : 255) << x;

    // Interpolated modes: stored pixels in a checkerboard; rows 0 and 2 of each
    // block store weight 8, rows 1 and 3 weight 0. A missing pixel averages its
    // neighbours: all four (HV), left and right (H) or above and below (V).
    struct Case
    {
        uint32_t modulation;
        int evenRowWeight, oddRowWeight;
    };
    const Case cases[] = {
        {0x00FF00FE, 4, 4},  // HV: (8 + 8 + 0 + 0 + 2) / 4
        {0x00EF00FF, 8, 0},  // H only
        {0x00FF00FF, 0, 8},  // V only
    };
    auto red = [](int w) { return (255 * (8 - w)) / 8; };
    for (const Case& c : cases)
    {
        image.Fill(c.modulation, OpaqueA(31, 0, 0), OpaqueB(0, 0, 31), true);
        out = Decode(kTexFormatPVRTC_RGBA2, 16, 8, image);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const bool stored = ((x ^ y) & 1) == 0;
                const bool evenRow = (y % 4) % 2 == 0;
                const int w = stored ? (evenRow ? 8 : 0) : (evenRow ? c.evenRowWeight : c.oddRowWeight);
                ASSERT_EQ(out[(y * 16 + x) * 4], red(w)) << std::hex << c.modulation << std::dec << " at " << x << "," << y;
                ASSERT_EQ(out[(y * 16 + x) * 4 + 3], 255);
            }
    }
}

TEST(PVRTCDecode, SolidAndGradientRoundTrip)
{
    // Solid: both colours equal, any modulation: every pixel is the colour.
    PvrtcImage solid(8, 8);
    solid.Fill(0x1B2C3D4E, OpaqueA(20, 9, 10), OpaqueB(20, 9, 21), false);
    std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGB4, 32, 32, solid);
    for (size_t i = 0; i < out.size(); i += 4)
    {
        ASSERT_EQ(out[i + 0], 165);
        ASSERT_EQ(out[i + 1], 74);
        ASSERT_EQ(out[i + 2], 173);
        ASSERT_EQ(out[i + 3], 255);
    }

    // Gradient: red 4 per block (1 per pixel) set at the block centres comes back
    // linear between the first and last centre.
    PvrtcImage gradient(8, 8);
    for (int by = 0; by < 8; ++by)
        for (int bx = 0; bx < 8; ++bx)
            gradient.Set(bx, by, 0, OpaqueA(uint32_t(bx * 4), 0, 0), OpaqueB(uint32_t(bx * 4), 0, 0), false);
    out = Decode(kTexFormatPVRTC_RGB4, 32, 32, gradient);
    for (int y = 0; y < 32; ++y)
        for (int x = 2; x <= 30; ++x)
        {
            const int v = 8 * (x - 2);
            ASSERT_EQ(out[(y * 32 + x) * 4], v + (v >> 5)) << x << "," << y;
        }
    // Past the last centre the gradient wraps back toward the first block.
    EXPECT_LT(out[31 * 4], out[30 * 4]);
    EXPECT_GT(out[0], out[2 * 4]);
}

TEST(PVRTCDecode, RefusesBadSizesAndShortData)
{
    LogCapture log;
    PvrtcImage image(4, 4);
    std::vector<uint8_t> dest(32 * 32 * 4, 0xEE);
    EXPECT_FALSE(DecompressPVRTCAndETC2Image(kTexFormatPVRTC_RGB4, 12, 16, image.data.data(), image.data.size(), 12, 16, dest.data()));
    EXPECT_TRUE(log.Contains("PVRTC texture sizes must be powers of two"));
    EXPECT_FALSE(DecompressPVRTCAndETC2Image(kTexFormatPVRTC_RGB4, 32, 32, image.data.data(), image.data.size(), 32, 32, dest.data()));
    EXPECT_TRUE(log.Contains("Compressed texture data is too short for its size"));
    for (uint8_t b : dest)
        ASSERT_EQ(b, 0xEE);

    // A destination smaller than the image gets only its own pixels.
    std::vector<uint8_t> small(4 * 4 * 4 + 16, 0xEE);
    EXPECT_TRUE(DecompressPVRTCAndETC2Image(kTexFormatPVRTC_RGB4, 16, 16, image.data.data(), image.data.size(), 4, 4, small.data()));
    for (size_t i = 4 * 4 * 4; i < small.size(); ++i)
        ASSERT_EQ(small[i], 0xEE);
}
} // namespace
