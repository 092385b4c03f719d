/*
 * Pins down the conversions between float, half and byte pixels, first on single values and then
 * through whole images. The scalar tests compare FloatToHalf, HalfToFloat and the lookup tables
 * with values computed from the half layout: 1 sign bit, 5 exponent bits, 10 mantissa bits. The
 * image tests fill a small source, run Image::BlitFrom and compare raw destination bytes, so
 * component order counts as much as value. Later image tests use FloatToHalf for their expected
 * values and so lean on the scalar ones.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "Runtime/Image/BlitFloat.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
TEST(HalfFloat, FloatToHalfRoundsToNearest)
{
    struct Case
    {
        float value;
        uint16_t expected;
    };
    // 128/255 is 0.50196, or 2^-1 * 1.00392; the fraction times 1024 is 4.02, so the mantissa is 4
    // and the result 0x3804. 65520 lies midway between 65504, the largest finite half, and 65536,
    // so the tie goes up to infinity. A result of zero drops its sign: -0.0f and -1e-8f both give
    // 0x0000.
    const Case cases[] = {
        {1.0f, 0x3C00},         {128.0f / 255.0f, 0x3804}, {1.0f / 255.0f, 0x1C04}, {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00},     {0.1f, 0x2E66},            {-2.0f, 0xC000},         {1e-8f, 0x0000},
        {-1e-8f, 0x0000},       {5.96e-8f, 0x0001},        {0.0f, 0x0000},          {-0.0f, 0x0000},
        {1e10f, 0x7C00},        {-1e10f, 0xFC00},          {6.1035156e-5f, 0x0400},  // smallest normal
        {6.097555e-5f, 0x03FF}, // largest subnormal
        {1.0009766f, 0x3C01},   {1.00048828125f, 0x3C01},  // a tie rounds away from zero
        {std::numeric_limits<float>::infinity(), 0x7C00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.expected) << c.value;
    // A NaN must keep a nonzero mantissa, because an all-ones exponent with a zero mantissa means
    // infinity. The exact payload is left open.
    const uint16_t nan = FloatToHalf(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    EXPECT_NE(nan & 0x3FF, 0);
}

TEST(HalfFloat, HalfToFloatIsExact)
{
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x03FF), std::ldexp(1023.0f, -24));
    EXPECT_EQ(HalfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
    // Every finite half survives the round trip.
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        // Exponent 31 holds the infinities and NaNs, which are not finite. 0x8000 is negative
        // zero, which FloatToHalf turns into 0x0000, so it cannot return to itself.
        if ((h & 0x7C00) == 0x7C00 || h == 0x8000)
            continue;
        ASSERT_EQ(FloatToHalf(HalfToFloat(uint16_t(h))), h) << std::hex << h;
    }
}

// The tables hold the exact float of every half and the exponent bits of
// every float that rounds to a normal half; FloatToHalf and HalfToFloat read
// them.
TEST(HalfFloat, TablesHoldEveryHalfAndTheNormalExponents)
{
    const HalfTables& tables = GetHalfTables();
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        const uint32_t e = (h >> 10) & 0x1F, m = h & 0x3FF;
        const float sign = (h & 0x8000) != 0 ? -1.0f : 1.0f;
        const float value = tables.halfToFloat[h];
        if (e == 31)
            ASSERT_TRUE(m == 0 ? value == sign * std::numeric_limits<float>::infinity() : std::isnan(value)) << std::hex << h;
        else
        {
            // Exponent 0 is zero or subnormal: m steps of 2^-24 with no implied leading one.
            // Otherwise the value is (1 + m/1024) * 2^(e-15); 0x3804 has e = 14 and m = 4, giving
            // 0.501953125.
            const float expected = sign * (e == 0 ? std::ldexp(float(m), -24) : std::ldexp(1.0f + float(m) / 1024.0f, int(e) - 15));
            ASSERT_EQ(value, expected) << std::hex << h;
            // 0.0f equals -0.0f, so the comparison above cannot tell 0x0000 from 0x8000; the sign
            // bit needs its own check.
            ASSERT_EQ(std::signbit(value), (h & 0x8000) != 0) << std::hex << h;
        }
        uint32_t a, b;
        const float viaCall = HalfToFloat(uint16_t(h));
        // Compared as bits, because a NaN never equals itself as a float.
        std::memcpy(&a, &value, 4);
        std::memcpy(&b, &viaCall, 4);
        ASSERT_EQ(a, b) << std::hex << h;
    }
    for (uint32_t i = 0; i < 512; ++i)
    {
        // The index is the top nine bits of a float: the sign in bit 8 and the biased exponent
        // below it. The biases differ by 127 - 15 = 112, so i = 127 (1.0f) gives 15 << 10 = 0x3C00
        // and i = 383 gives 0xBC00. Entries outside 113..141 must be 0. That includes 142, whose
        // range reaches past 65520, where halves become infinity.
        const uint32_t E = i & 0xFF;
        const uint16_t expected = E >= 113 && E <= 141 ? uint16_t(((E - 112) << 10) | ((i & 0x100) != 0 ? 0x8000 : 0)) : 0;
        EXPECT_EQ(tables.exponent[i], expected) << i;
    }
}

// Builds a 1x1 ARGB float image. Alpha comes first in the arguments as it does in memory, so the
// four floats are copied in unchanged.
Image MakeFloatPixel(float a, float r, float g, float b)
{
    Image image(1, 1, kTexFormatARGBFloat);
    const float px[4] = {a, r, g, b};
    std::memcpy(image.GetImageData(), px, 16);
    return image;
}

TEST(FloatBlit, FloatToBytesClampsAndRounds)
{
    // In RGBA order: red -0.2 clamps to 0, green 0.5 * 255 = 127.5 rounds up to 128, blue 0.998 *
    // 255 = 254.49 rounds down to 254, and alpha 1.5 clamps to 255.
    const Image source = MakeFloatPixel(1.5f, -0.2f, 0.5f, 0.998f);
    Image bytes(1, 1, kTexFormatRGBA32);
    bytes.BlitFrom(source);
    const uint8_t expected[4] = {0, 128, 254, 255};
    EXPECT_EQ(std::memcmp(bytes.GetImageData(), expected, 4), 0);

    // The NaN sits in alpha, which lands in byte 3. It must become 0, although NaN fails every
    // ordered comparison a clamp might make.
    const Image nan = MakeFloatPixel(std::nanf(""), 1.0f, 0.0f, 0.0f);
    bytes.BlitFrom(nan);
    EXPECT_EQ(bytes.GetImageData()[3], 0);
}

TEST(FloatBlit, BytesToFloatAndHalf)
{
    Image bytes(1, 1, kTexFormatRGB24);
    const uint8_t px[3] = {255, 128, 1};
    std::memcpy(bytes.GetImageData(), px, 3);
    Image half(1, 1, kTexFormatRGBAHalf);
    half.BlitFrom(bytes);
    uint16_t h[4];
    std::memcpy(h, half.GetImageData(), 8);
    EXPECT_EQ(h[0], 0x3C00);
    EXPECT_EQ(h[1], 0x3804);
    EXPECT_EQ(h[2], 0x1C04);
    EXPECT_EQ(h[3], 0x3C00);  // no alpha in the source: opaque

    // A layout without a direct form goes through BGRA32 and gives the same values.
    Image rgba(2, 1, kTexFormatRGBA32), bgra(2, 1, kTexFormatBGRA32);
    const uint8_t src[8] = {10, 20, 30, 40, 250, 128, 0, 7};
    std::memcpy(rgba.GetImageData(), src, 8);
    bgra.BlitFrom(rgba);
    Image viaRgba(2, 1, kTexFormatARGBFloat), viaBgra(2, 1, kTexFormatARGBFloat);
    viaRgba.BlitFrom(rgba);
    viaBgra.BlitFrom(bgra);
    // Two pixels of four floats are 32 bytes; comparing them bitwise demands identical results
    // from both routes, not merely close ones.
    EXPECT_EQ(std::memcmp(viaRgba.GetImageData(), viaBgra.GetImageData(), 32), 0);
    float f[4];
    std::memcpy(f, viaRgba.GetImageData(), 16);
    // The float layout puts alpha first, so f[0] comes from the fourth source byte, 40, and f[1]
    // from red, 10. The factor is 1/255.
    EXPECT_FLOAT_EQ(f[0], 40 * 0.003921569f);
    EXPECT_FLOAT_EQ(f[1], 10 * 0.003921569f);

    // And back to a layout without a direct form.
    Image back(2, 1, kTexFormatRGBA32);
    back.BlitFrom(viaRgba);
    EXPECT_EQ(std::memcmp(back.GetImageData(), src, 8), 0);
}

TEST(FloatBlit, FloatToHalfReordersComponents)
{
    const Image source = MakeFloatPixel(0.25f, 0.5f, 0.75f, 1.0f);
    Image half(1, 1, kTexFormatRGBAHalf);
    half.BlitFrom(source);
    uint16_t h[4];
    std::memcpy(h, half.GetImageData(), 8);
    EXPECT_EQ(h[0], FloatToHalf(0.5f));
    EXPECT_EQ(h[1], FloatToHalf(0.75f));
    EXPECT_EQ(h[2], FloatToHalf(1.0f));
    EXPECT_EQ(h[3], FloatToHalf(0.25f));

    Image back(1, 1, kTexFormatARGBFloat);
    back.BlitFrom(half);
    // Quarters up to 1 are exact in half precision, so the trip through half and back loses no
    // bits.
    EXPECT_EQ(std::memcmp(back.GetImageData(), source.GetImageData(), 16), 0);
}

TEST(FloatBlit, FloatImagesScaleBilinearlyOnly)
{
    Image source(2, 1, kTexFormatARGBFloat);
    // One black and one white pixel. Grown to three, the middle pixel falls halfway between them
    // and gets 0.5, a value point sampling could not produce.
    const float px[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    std::memcpy(source.GetImageData(), px, 32);
    Image grown(3, 1, kTexFormatARGBFloat);
    grown.BlitFrom(source, kBlitModePointScale);  // filtered all the same
    float out[12];
    std::memcpy(out, grown.GetImageData(), 48);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_FLOAT_EQ(out[c], 0.0f);
        EXPECT_FLOAT_EQ(out[4 + c], 0.5f);
        EXPECT_FLOAT_EQ(out[8 + c], 1.0f);
    }
    // Scaled into bytes through a float temporary.
    Image bytes(3, 1, kTexFormatBGRA32);
    bytes.BlitFrom(source, kBlitModeBilinearScale);
    // Byte 4 is the first component of the middle pixel: 0.5 * 255 = 127.5, rounded to 128.
    EXPECT_EQ(bytes.GetImageData()[4], 128);
}

TEST(FloatBlit, UnsupportedScalingsReportAndLeaveTheDestination)
{
    struct Case
    {
        int source, dest, mode;
        const char* message;
    };
    const Case cases[] = {
        {kTexFormatRGBAHalf, kTexFormatRGBA32, kBlitModePointScale, "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatARGBFloat, kTexFormatRGBAHalf, kBlitModeBilinearScale, "Bilinear floating-point blitter is not supported for different pixel formats"},
        {kTexFormatRGBAHalf, kTexFormatARGBFloat, kBlitModePointScale, "Bilinear floating-point blitter is not supported for different pixel formats"},
        {kTexFormatRGBAHalf, kTexFormatRGBAHalf, kBlitModePointScale, "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatRGBA32, kTexFormatRGBAHalf, kBlitModePointScale, "Bilinear floating-point blitter is only supported for RGBA float formats"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Image source(2, 2, c.source);
        // Repeated 0x3C bytes form finite numbers both as half (0x3C3C, about 1.06) and as float,
        // so no case depends on NaN or infinity.
        std::memset(source.GetImageData(), 0x3C, size_t(source.GetRowBytes()) * 2);
        // Going from 2x2 to 3x3 makes the sizes differ, so each blit has to scale.
        Image dest(3, 3, c.dest);
        const size_t size = size_t(dest.GetRowBytes()) * 3;
        // The 0xAB fill shows up a stray write; the loop below checks whole rows by GetRowBytes.
        std::memset(dest.GetImageData(), 0xAB, size);
        dest.BlitFrom(source, c.mode);
        EXPECT_TRUE(log.Contains(c.message)) << c.source << " -> " << c.dest;
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(dest.GetImageData()[i], 0xAB) << c.source << " -> " << c.dest;
    }
}
} // namespace
