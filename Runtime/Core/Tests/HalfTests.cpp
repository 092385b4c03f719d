/*
 * Compares the table-driven conversion from float to 16-bit half with known bit patterns, for
 * single values and for an array.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Core/Half.h"

TEST(FloatToHalf, TableConversions)
{
    // The edges matter most: 65504 is the largest finite half and 65536 becomes infinity, while
    // 2^-24 is the smallest denormal and 2^-26 drops to zero. Zero keeps its sign.
    struct Case { float value; uint16_t half; } cases[] = {
        { 1.0f, 0x3C00 },
        { 65504.0f, 0x7BFF },
        { 65536.0f, 0x7C00 },
        { std::ldexp(1.0f, -24), 0x0001 },
        { std::ldexp(1.0f, -26), 0x0000 },
        { -2.0f, 0xC000 },
        { 0.0f, 0x0000 },
        { -0.0f, 0x8000 },
        { 0.5f, 0x3800 },
        { std::ldexp(1.0f, -14), 0x0400 },   // smallest normal half
        { std::ldexp(1.0f, -15), 0x0200 },   // denormal
        { 1.0f + std::ldexp(1.0f, -11), 0x3C00 },  // truncated, not rounded
        { std::numeric_limits<float>::infinity(), 0x7C00 },
        { -std::numeric_limits<float>::infinity(), 0xFC00 },
    };
    const FloatToHalfConverter& table = GetFloatToHalfConverter();
    EXPECT_EQ(table.m_Initialized, 1);
    for (const Case& c : cases)
        EXPECT_EQ(table.Convert(c.value), c.half) << c.value;

    // A NaN needs all exponent bits set and some mantissa bit, otherwise it would read as
    // infinity. Which mantissa bits are set is left open.
    uint16_t nan = table.Convert(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    EXPECT_NE(nan & 0x03FF, 0);

    float in[3] = { 1.0f, -2.0f, 65504.0f };
    uint16_t out[3];
    ConvertFloatsToHalves(in, out, 3);
    EXPECT_EQ(out[0], 0x3C00);
    EXPECT_EQ(out[1], 0xC000);
    EXPECT_EQ(out[2], 0x7BFF);
}
