/*
 * Packs floats, integers and quaternions into bit streams and unpacks them, checking bit widths,
 * exact bytes and rounding errors. Floats become codes that m_Start and m_Range scale back;
 * integers use the fewest bits their largest value needs; a quaternion takes 32 bits. The damage
 * tests change the public length fields after packing, since unpacking has to check item count,
 * bit size and data size against each other before it writes any output.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include "Runtime/Transfer/PackedBitVector.h"

namespace
{
PackedBitVector PackPlain(const std::vector<float>& values, int bits, bool adjust = false)
{
    PackedBitVector v;
    EXPECT_TRUE(v.PackFloats(values.data(), 1, sizeof(float), values.size(), bits, adjust));
    return v;
}
} // namespace

TEST(PackedBitVector, ThreeValuesAtTwoBitsShareOneByte)
{
    const PackedBitVector v = PackPlain({0.0f, 0.5f, 1.0f}, 2);
    EXPECT_EQ(v.m_Range, 1.0f);
    EXPECT_EQ(v.m_Start, 0.0f);
    EXPECT_EQ(v.m_BitSize, 2);
    ASSERT_EQ(v.m_Data.size(), 1u);
    // Two-bit codes run from 0 to 3. The values scale to 0, 1.5 and 3 and are stored as 0, 1 and 3
    // with the first item in the lowest bits: (1 << 2) + (3 << 4) = 0x34.
    EXPECT_EQ(v.m_Data[0], 0x34);
    float out[3] = {};
    ASSERT_TRUE(v.UnpackFloats(out, 1, sizeof(float), 0, -1));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[1], 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(out[2], 1.0f);
}

TEST(PackedBitVector, EqualValuesUnpackToThemselves)
{
    const PackedBitVector v = PackPlain({2.5f, 2.5f, 2.5f, 2.5f}, 8);
    EXPECT_EQ(v.m_Range, 0.0f);
    for (uint8_t b : v.m_Data)
        EXPECT_EQ(b, 0);
    float out[4] = {};
    ASSERT_TRUE(v.UnpackFloats(out, 1, sizeof(float), 0, -1));
    for (float f : out)
        EXPECT_EQ(f, 2.5f);
}

TEST(PackedBitVector, AdjustedWidthFollowsTheRange)
{
    struct Case
    {
        float span;
        int bits;
        int expected;
    };
    // The widths follow the given bits plus the base-2 logarithm of the range: 4 gives 8 + 2 and
    // 0.5 gives 8 - 1. For 1e-6 the sum is about -12 and for 1e30 about 120, so the limits 1 and
    // 32 take over.
    const Case cases[] = {
        {4.0f, 8, 10},            // ranges above 1 get more bits
        {0.5f, 8, 7},             // and below 1 fewer
        {1.0f, 8, 8},
        {1e-6f, 8, 1},            // never below one bit
        {1e30f, 20, 32},          // never above 32
    };
    for (const Case& c : cases)
    {
        const PackedBitVector v = PackPlain({0.0f, c.span}, c.bits, true);
        EXPECT_EQ(v.m_BitSize, c.expected) << c.span;
    }
    // A zero range keeps the width as given.
    EXPECT_EQ(PackPlain({3.0f, 3.0f}, 8, true).m_BitSize, 8);
}

TEST(PackedBitVector, EdgeValuesPackSoundly)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 32-bit codes: the top code is the largest, not a wrapped 0.
    PackedBitVector wide = PackPlain({0.0f, 1.0f}, 32);
    uint32_t top = 0;
    // The second code starts at byte 4. As a float, 4294967295 rounds up to 4294967296, which no
    // longer fits in 32 bits, so this width needs its own care at the top.
    std::memcpy(&top, wide.m_Data.data() + 4, 4);
    EXPECT_EQ(top, 0xFFFFFFFFu);
    // An infinite range packs every value as the start; NaN items are skipped
    // by the range and pack as code 0.
    PackedBitVector infinite = PackPlain({-inf, inf}, 8, true);
    EXPECT_EQ(infinite.m_Range, 0.0f);
    PackedBitVector withNan = PackPlain({0.0f, nan, 1.0f}, 4);
    EXPECT_EQ(withNan.m_Range, 1.0f);
    float out[3] = {};
    ASSERT_TRUE(withNan.UnpackFloats(out, 1, sizeof(float), 0, -1));
    EXPECT_EQ(out[1], 0.0f);
    // Nothing to pack: an empty vector.
    PackedBitVector empty = PackPlain({}, 8);
    EXPECT_EQ(empty.m_NumItems, 0u);
    EXPECT_TRUE(empty.m_Data.empty());
    EXPECT_EQ(empty.m_Range, 0.0f);
}

TEST(PackedBitVector, ChunksAndOffsetsRoundTripAtEveryWidth)
{
    // The fourth float makes the stride 16 bytes while a chunk has three values, so ignoring the
    // stride would pick up `pad`.
    struct Vertex
    {
        float a[3];
        float pad;
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    std::vector<Vertex> vertices(37);
    for (Vertex& v : vertices)
        for (float& f : v.a)
            f = value(random);
    for (int bits = 1; bits <= 32; ++bits)
    {
        PackedBitVector packed;
        ASSERT_TRUE(packed.PackFloats(vertices[0].a, 3, sizeof(Vertex), vertices.size(), bits, false));
        EXPECT_EQ(packed.m_Data.size(), (37u * 3u * unsigned(bits) + 7u) / 8u);
        std::vector<Vertex> back(vertices.size());
        ASSERT_TRUE(packed.UnpackFloats(back[0].a, 3, sizeof(Vertex), 0, -1));
        // Distance between neighbouring codes, in double because a float cannot hold 2^32 - 1. The
        // check accepts an error of about one step; the added share of the range covers float
        // rounding where steps get tiny.
        const double step = double(packed.m_Range) / (std::ldexp(1.0, bits) - 1.0);
        for (size_t i = 0; i < vertices.size(); ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(back[i].a[k], vertices[i].a[k], step * 1.01 + double(packed.m_Range) * 1e-6) << bits;
        // From an offset: the last two chunks only.
        float tail[6] = {};
        // The start counts items, not chunks: 35 * 3 = 105 is the first component of chunk 35.
        ASSERT_TRUE(packed.UnpackFloats(tail, 3, 3 * sizeof(float), 35 * 3, 2));
        EXPECT_EQ(tail[0], back[35].a[0]);
        EXPECT_EQ(tail[5], back[36].a[2]);
    }
}

TEST(PackedIntVector, WidthIsTheFewestBitsOfTheLargest)
{
    struct Case
    {
        std::vector<uint32_t> values;
        int bits;
    };
    // 7 needs three bits and 256 needs nine. A largest value of 0 needs none, so two zeros take no
    // data and come back from the item count alone.
    const Case cases[] = {
        {{5, 3, 7}, 3}, {{0, 0}, 0}, {{}, 0}, {{4294967295u}, 32}, {{2147483648u}, 32}, {{1}, 1}, {{256, 1}, 9},
    };
    for (const Case& c : cases)
    {
        PackedIntVector v;
        v.PackInts(c.values.data(), c.values.size());
        EXPECT_EQ(v.m_BitSize, c.bits);
        EXPECT_EQ(v.m_Data.size(), (c.values.size() * size_t(c.bits) + 7) / 8);
        std::vector<uint32_t> back(c.values.size());
        ASSERT_TRUE(v.UnpackInts(back.data()));
        EXPECT_EQ(back, c.values);
    }
    const uint16_t shorts[] = {1, 65535, 300};
    PackedIntVector s;
    s.PackInts16(shorts, 3);
    EXPECT_EQ(s.m_BitSize, 16);
    uint16_t back[3] = {};
    ASSERT_TRUE(s.UnpackInts16(back));
    EXPECT_EQ(back[1], 65535);
    EXPECT_EQ(s.Get(2), 300u);
    EXPECT_EQ(s.Get(3), 0u);
}

// Damaged lengths as a file can carry them: each must be refused with the
// output left alone, never read past the data or write past the items.
TEST(PackedVectors, DamagedLengthsAreRefused)
{
    // Six items of 7 bits are 42 bits in 6 bytes. A seventh makes 49 bits and needs a seventh
    // byte, so one extra item is enough to be noticed.
    PackedBitVector floats = PackPlain({1, 2, 3, 4, 5, 6}, 7);
    PackedIntVector ints;
    const uint32_t values[] = {9, 8, 7, 6};
    ints.PackInts(values, 4);
    PackedQuatVector quats;
    const Quaternionf q[2] = {Quaternionf(0, 0, 0, 1), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f)};
    quats.PackQuats(q, 2);

    struct FloatCase
    {
        const char* what;
        void (*damage)(PackedBitVector&);
    };
    const FloatCase floatCases[] = {
        {"more items than bytes", [](PackedBitVector& v) { v.m_NumItems = 7; }},
        {"bit size above 32", [](PackedBitVector& v) { v.m_BitSize = 33; }},
        {"data cut short", [](PackedBitVector& v) { v.m_Data.pop_back(); }},
        {"items x bits beyond 32 bits", [](PackedBitVector& v) {
             // 2147483648 * 32 is 2^36, which wraps to 0 in 32-bit arithmetic and would seem to
             // need no data.
             v.m_NumItems = 0x80000000u;
             v.m_BitSize = 32;
         }},
    };
    for (const FloatCase& c : floatCases)
    {
        PackedBitVector v = floats;
        c.damage(v);
        EXPECT_FALSE(v.IsConsistent()) << c.what;
        float out[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        EXPECT_FALSE(v.UnpackFloats(out, 1, sizeof(float), 0, -1)) << c.what;
        EXPECT_EQ(out[0], -1.0f) << c.what;
    }
    // Requests past the stored items.
    float out[8] = {};
    EXPECT_FALSE(floats.UnpackFloats(out, 1, sizeof(float), 0, 7));
    // Two chunks of two from item 4 would reach item 7, but the last is item 5. The accepted call
    // below takes the one chunk that is left.
    EXPECT_FALSE(floats.UnpackFloats(out, 2, 2 * sizeof(float), 4, 2));
    EXPECT_FALSE(floats.UnpackFloats(out, 1, sizeof(float), 7, -1));
    EXPECT_FALSE(floats.UnpackFloats(out, 0, sizeof(float), 0, -1));
    EXPECT_TRUE(floats.UnpackFloats(out, 2, 2 * sizeof(float), 4, -1));

    struct IntCase
    {
        const char* what;
        void (*damage)(PackedIntVector&);
    };
    const IntCase intCases[] = {
        {"more items than bytes", [](PackedIntVector& v) { v.m_NumItems = 5; }},
        {"bit size above 32", [](PackedIntVector& v) { v.m_BitSize = 40; }},
        {"data cut short", [](PackedIntVector& v) { v.m_Data.pop_back(); }},
        {"items x bits beyond 32 bits", [](PackedIntVector& v) {
             v.m_NumItems = 0x20000000u;
             v.m_BitSize = 9;
         }},
    };
    for (const IntCase& c : intCases)
    {
        PackedIntVector v = ints;
        c.damage(v);
        EXPECT_FALSE(v.IsConsistent()) << c.what;
        EXPECT_EQ(v.Get(0), 0u) << c.what;
    }
    // 16-bit output refuses wider values.
    const uint32_t big[] = {1, 70000};
    // 70000 needs 17 bits. The width applies to the whole vector, so even the 1, which would fit,
    // is not written.
    PackedIntVector wide;
    wide.PackInts(big, 2);
    uint16_t shorts[2] = {5, 5};
    EXPECT_FALSE(wide.UnpackInts16(shorts));
    EXPECT_EQ(shorts[0], 5);

    PackedQuatVector shortQuats = quats;
    shortQuats.m_Data.resize(7);
    Quaternionf qout[2];
    EXPECT_FALSE(shortQuats.UnpackQuats(qout));
    shortQuats = quats;
    // 0x40000001 * 4 wraps to 4 in 32 bits, which the 8 bytes present would seem to cover.
    shortQuats.m_NumItems = 0x40000001u;
    EXPECT_FALSE(shortQuats.UnpackQuats(qout));
}

TEST(PackedQuatVector, IdentityAndTies)
{
    const Quaternionf identity(0, 0, 0, 1);
    PackedQuatVector v;
    v.PackQuats(&identity, 1);
    uint32_t bits = 0;
    std::memcpy(&bits, v.m_Data.data(), 4);
    // The low bits name the largest component, 3 for w. The others follow in 9, 10 and 10 bits; 0
    // lies midway between -1 and 1, at 255.5 and 511.5, and is stored as 255 and 511.
    EXPECT_EQ(bits & 7u, 3u);
    EXPECT_EQ((bits >> 3) & 511u, 255u);
    EXPECT_EQ((bits >> 12) & 1023u, 511u);
    EXPECT_EQ((bits >> 22) & 1023u, 511u);
    Quaternionf back;
    ASSERT_TRUE(v.UnpackQuats(&back));
    // 255 / 511 * 2 - 1 is about -0.00196, so a zero does not come back exactly; w is rebuilt from
    // unit length.
    EXPECT_NEAR(back.x, -0.00196f, 1e-5f);
    EXPECT_NEAR(back.y, -0.00098f, 1e-5f);
    EXPECT_NEAR(back.z, -0.00098f, 1e-5f);
    EXPECT_NEAR(back.w, 0.999997f, 1e-6f);

    const Quaternionf tie[2] = {Quaternionf(0.7071f, -0.7071f, 0, 0), Quaternionf(-0.7071f, 0.7071f, 0, 0)};
    v.PackQuats(tie, 2);
    // x and y are equally large and the first wins, giving index 0. In the second quaternion x is
    // negative, which adds 4 as a sign flag.
    EXPECT_EQ(v.m_Data[0] & 7u, 0u);
    EXPECT_EQ(v.m_Data[4] & 7u, 4u);

    // A damaged code whose other three exceed unit length gives a zero
    // largest component, not NaN.
    PackedQuatVector damaged;
    damaged.m_NumItems = 1;
    damaged.m_Data = {0xFF, 0xFF, 0xFF, 0xFF};
    // The three stored components decode to 1 each, which leaves 1 - 3 = -2 as the square of the
    // largest.
    ASSERT_TRUE(damaged.UnpackQuats(&back));
    EXPECT_FALSE(std::isnan(back.w) || std::isnan(back.x));
}
