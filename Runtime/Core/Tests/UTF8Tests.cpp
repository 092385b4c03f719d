/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, including ill-formed input and
 * targets that are too small. Encode builds the expected bytes without the converters, so a
 * mistake shared by both directions cannot hide in a round trip. ToUtf16 and ToUtf8 go through the
 * whole-string and whole-buffer calls, while the pointer-based calls are used directly where a
 * test must see how far source and target advanced.
 */
#include "Runtime/Core/UTF8.h"
#include <gtest/gtest.h>

namespace
{
std::vector<uint16_t> ToUtf16(const std::string& s)
{
    std::vector<uint16_t> out;
    EXPECT_TRUE(Utf8ToUtf16String(s, out));
    return out;
}

std::string ToUtf8(const std::vector<uint16_t>& units)
{
    // Four bytes per unit is more than enough: a single unit needs at most three, and a surrogate
    // pair needs four for its two units.
    std::string out(units.size() * 4, '\0');
    int length = -1;
    EXPECT_TRUE(Utf16ToUtf8Buffer(units.data(), int(units.size()), out.data(), &length));
    out.resize(size_t(length));
    return out;
}

// Reference encoding of one scalar value.
std::string Encode(uint32_t c)
{
    std::string s;
    if (c < 0x80)
        s += char(c);
    else if (c < 0x800)
    {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        // For example 0x20AC gives 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, which is E2 82 AC.
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    else
    {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}
} // namespace

TEST(UTF8, EveryCodePointRoundTrips)
{
    for (uint32_t c = 0; c <= 0x10FFFF; ++c)
    {
        // Surrogates are not scalar values, and their three-byte form is rejected as illegal when
        // read back, so they cannot round trip.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::string utf8 = Encode(c);
        std::vector<uint16_t> units = ToUtf16(utf8);
        if (c < 0x10000)
        {
            ASSERT_EQ(units.size(), 1u) << c;
            ASSERT_EQ(units[0], c);
        }
        else
        {
            ASSERT_EQ(units.size(), 2u) << c;
            // For 0x1F600 the offset is 0xF600: its upper ten bits are 0x3D and its lower ten
            // 0x200, giving D83D DE00.
            ASSERT_EQ(units[0], 0xD800 + ((c - 0x10000) >> 10));
            ASSERT_EQ(units[1], 0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        ASSERT_EQ(ToUtf8(units), utf8) << c;
    }
    EXPECT_EQ(ToUtf16("abc"), (std::vector<uint16_t>{'a', 'b', 'c'}));
    EXPECT_EQ(ToUtf8({'a', 'b', 'c'}), "abc");
}

TEST(UTF8, IllFormedUtf8)
{
    // The illegal cases cover overlong forms (C0 80, E0 9F 80), an encoded surrogate (ED A0 80),
    // values above 0x10FFFF (F4 90 80 80), stray or wrong continuation bytes and a five-byte lead.
    // The last two are merely cut short and report exhaustion instead.
    struct { std::string bytes; int result; } cases[] = {
        {"\xC0\x80", kUTFSourceIllegal},       {"\xC1\xBF", kUTFSourceIllegal},
        {"\x80", kUTFSourceIllegal},           {"\xE0\x9F\x80", kUTFSourceIllegal},
        {"\xED\xA0\x80", kUTFSourceIllegal},   {"\xF0\x8F\x80\x80", kUTFSourceIllegal},
        {"\xF4\x90\x80\x80", kUTFSourceIllegal}, {"\xF5\x80\x80\x80", kUTFSourceIllegal},
        {"\xF8\x88\x80\x80\x80", kUTFSourceIllegal}, {"\xC3\x41", kUTFSourceIllegal},
        {"\xE2\x82", kUTFSourceExhausted},     {"\xF0", kUTFSourceExhausted},
    };
    for (auto& c : cases)
        for (bool lenient : {false, true})
        {
            std::string input = "ok" + c.bytes;
            const uint8_t* s = reinterpret_cast<const uint8_t*>(input.data());
            const uint8_t* end = s + input.size();
            uint16_t buffer[16];
            uint16_t* t = buffer;
            EXPECT_EQ(Utf8ToUtf16(s, end, t, buffer + 16, lenient), c.result) << lenient;
            // Both positions stop at the start of the failed sequence.
            EXPECT_EQ(s - reinterpret_cast<const uint8_t*>(input.data()), 2);
            EXPECT_EQ(t - buffer, 2);
        }

    uint16_t out[8];
    int length = -1;
    EXPECT_FALSE(Utf8ToUtf16Buffer("\xC0\x41", 2, out, &length));
    EXPECT_EQ(length, 0);
    // The length is 0 although "ab" is valid: on failure the converted prefix is not reported.
    EXPECT_FALSE(Utf8ToUtf16Buffer("ab\xC0\x80", 4, out, &length));
    EXPECT_EQ(length, 0);
    // A character cut after its first byte: the units before it, no error.
    EXPECT_TRUE(Utf8ToUtf16Buffer("ab\xE2", 3, out, &length));
    EXPECT_EQ(length, 2);
}

TEST(UTF8, SurrogatePairNeedsRoomForBothUnits)
{
    std::string input = Encode(0x1F600);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(input.data());
    uint16_t buffer[1];
    uint16_t* t = buffer;
    // The character needs two units and only one fits, so neither pointer may move; half a pair
    // must not be written.
    EXPECT_EQ(Utf8ToUtf16(s, s + input.size(), t, buffer + 1, false), kUTFTargetExhausted);
    EXPECT_EQ(t, buffer);
    EXPECT_EQ(s, reinterpret_cast<const uint8_t*>(input.data()));
}

TEST(UTF8, UnpairedSurrogatesInUtf16)
{
    // The strict columns belong to the pointer call, which stops on the offending surrogate;
    // lenientOut belongs to ToUtf8, which encodes it as three bytes. The literal before "b" is
    // split because b would otherwise extend the hex escape.
    struct { std::vector<uint16_t> units; int strict; size_t strictConsumed; std::string lenientOut; } cases[] = {
        {{'a', 0xD800}, kUTFConversionOK, 2, "a\xED\xA0\x80"},      // high surrogate last: encoded by itself
        {{'a', 0xD800, 'b'}, kUTFSourceIllegal, 1, "a\xED\xA0\x80" "b"},
        {{'a', 0xDC00}, kUTFSourceIllegal, 1, "a\xED\xB0\x80"},
        {{0xD83D, 0xDE00}, kUTFConversionOK, 2, "\xF0\x9F\x98\x80"},
    };
    for (auto& c : cases)
    {
        const uint16_t* s = c.units.data();
        uint8_t buffer[32];
        uint8_t* t = buffer;
        EXPECT_EQ(Utf16ToUtf8(s, s + c.units.size(), t, buffer + 32, false), c.strict);
        EXPECT_EQ(size_t(s - c.units.data()), c.strictConsumed);
        EXPECT_EQ(ToUtf8(c.units), c.lenientOut);
    }
}

TEST(UTF8, Utf16TargetRoomIsCheckedPerSequence)
{
    // After 'a' two bytes are left, but 0x20AC needs three, so the conversion stops between the
    // characters with no partial sequence written.
    const uint16_t units[] = {'a', 0x20AC};
    const uint16_t* s = units;
    uint8_t buffer[3];
    uint8_t* t = buffer;
    EXPECT_EQ(Utf16ToUtf8(s, units + 2, t, buffer + 3, false), kUTFTargetExhausted);
    EXPECT_EQ(s, units + 1);
    EXPECT_EQ(t, buffer + 1);
}
