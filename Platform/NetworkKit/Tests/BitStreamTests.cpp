#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/NetworkPeer.h"
#include "Platform/NetworkKit/StringCodec.h"

using namespace NetKit;

namespace
{
std::vector<uint8_t> Bytes(const BitStream& s)
{
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}
} // namespace

TEST(BitStream, BitsFillEachByteFromTheTopAndTypedValuesAreBigEndian)
{
    BitStream s;
    s.Write1();
    s.Write0();
    s.WriteBits(0x5, 3); // 101
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 5u);
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0xA8}));

    BitStream t;
    t.Write(uint32_t(0x01020304));
    t.Write(uint16_t(0xBEEF));
    t.Write(int32_t(-2));
    EXPECT_EQ(Bytes(t), (std::vector<uint8_t>{1, 2, 3, 4, 0xBE, 0xEF, 0xFF, 0xFF, 0xFF, 0xFE}));

    // Off a byte boundary the same bytes follow the one bit.
    BitStream u;
    u.Write1();
    u.Write(uint16_t(0x8001));
    EXPECT_EQ(Bytes(u), (std::vector<uint8_t>{0xC0, 0x00, 0x80}));
    EXPECT_EQ(u.GetNumberOfBitsUsed(), 17u);
}

TEST(BitStream, EveryTypedValueReadsBackAtAnyBitOffset)
{
    for (int lead = 0; lead < 8; ++lead)
    {
        BitStream s;
        for (int i = 0; i < lead; ++i)
            s.WriteBit(i & 1);
        s.Write(true);
        s.Write(uint8_t(0xAB));
        s.Write(int16_t(-300));
        s.Write(uint32_t(0xDEADBEEF));
        s.Write(int64_t(-1234567890123ll));
        s.Write(1.5f);
        s.Write(-2.25);
        s.WriteBits(0x3FFF, 14);
        const char run[] = "run";
        s.WriteBytes(run, 3);

        BitStream r(s.GetData(), s.GetNumberOfBytesUsed());
        ASSERT_TRUE(r.IgnoreBits(size_t(lead)));
        bool b = false;
        uint8_t u8 = 0;
        int16_t i16 = 0;
        uint32_t u32 = 0, field = 0;
        int64_t i64 = 0;
        float f = 0;
        double d = 0;
        char back[3] = {};
        ASSERT_TRUE(r.Read(b) && r.Read(u8) && r.Read(i16) && r.Read(u32) && r.Read(i64) && r.Read(f) &&
                    r.Read(d) && r.ReadBits(field, 14) && r.ReadBytes(back, 3))
            << "lead " << lead;
        EXPECT_TRUE(b);
        EXPECT_EQ(u8, 0xAB);
        EXPECT_EQ(i16, -300);
        EXPECT_EQ(u32, 0xDEADBEEFu);
        EXPECT_EQ(i64, -1234567890123ll);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(d, -2.25);
        EXPECT_EQ(field, 0x3FFFu);
        EXPECT_EQ(std::string(back, 3), "run");
    }
}

// Bits copied from any offset of a bit array to any offset of a stream, in
// runs longer and shorter than the whole bytes and words that copies move at
// once, arrive bit for bit, and the bits after them stay clear.
TEST(BitStream, BitsCopiedBetweenAnyOffsetsArriveBitForBit)
{
    uint8_t source[16];
    for (size_t i = 0; i < sizeof(source); ++i)
        source[i] = uint8_t(0x9D * (i + 1) ^ (i << 3));
    auto bitOf = [&](size_t bit) { return ((source[bit >> 3] >> (7 - (bit & 7))) & 1) != 0; };
    for (int lead = 0; lead < 8; ++lead)
        for (size_t from : {size_t(0), size_t(3), size_t(8), size_t(13)})
            for (size_t count : {size_t(1), size_t(7), size_t(8), size_t(23), size_t(24), size_t(25), size_t(40), size_t(100)})
            {
                BitStream s;
                for (int i = 0; i < lead; ++i)
                    s.WriteBit(true);
                s.WriteBitsFrom(source, count, from);
                ASSERT_EQ(s.GetNumberOfBitsUsed(), size_t(lead) + count);
                s.WriteBits(0, 3);
                BitStream r(s.GetData(), s.GetNumberOfBytesUsed());
                ASSERT_TRUE(r.IgnoreBits(size_t(lead)));
                for (size_t i = 0; i < count; ++i)
                {
                    bool bit = false;
                    ASSERT_TRUE(r.ReadBit(bit));
                    ASSERT_EQ(bit, bitOf(from + i)) << "lead " << lead << " from " << from << " count " << count << " bit " << i;
                }
                uint32_t rest = 1;
                ASSERT_TRUE(r.ReadBits(rest, 3));
                EXPECT_EQ(rest, 0u) << "lead " << lead << " from " << from << " count " << count;
                // The same bits read back as one value where they fit.
                if (count <= 32)
                {
                    BitStream again(s.GetData(), s.GetNumberOfBytesUsed());
                    uint32_t value = 0, expected = 0;
                    ASSERT_TRUE(again.IgnoreBits(size_t(lead)) && again.ReadBits(value, int(count)));
                    for (size_t i = 0; i < count; ++i)
                        expected = (expected << 1) | (bitOf(from + i) ? 1u : 0u);
                    EXPECT_EQ(value, expected) << "lead " << lead << " from " << from << " count " << count;
                }
            }
}

TEST(BitStream, AReadPastTheEndFailsAndLeavesThePosition)
{
    // A zero bit, then seven bits: after the first bit every read wider than
    // seven fails.
    BitStream s;
    s.Write0();
    s.WriteBits(0x7F, 7);
    BitStream r(s.GetData(), s.GetNumberOfBytesUsed());
    ASSERT_TRUE(r.IgnoreBits(1));
    struct Row
    {
        const char* what;
        bool (*read)(BitStream&);
    } rows[] = {
        {"uint8", [](BitStream& b) { uint8_t v; return b.Read(v); }},
        {"uint16", [](BitStream& b) { uint16_t v; return b.Read(v); }},
        {"int32", [](BitStream& b) { int32_t v; return b.Read(v); }},
        {"uint64", [](BitStream& b) { uint64_t v; return b.Read(v); }},
        {"float", [](BitStream& b) { float v; return b.Read(v); }},
        {"double", [](BitStream& b) { double v; return b.Read(v); }},
        {"8 bits", [](BitStream& b) { uint32_t v; return b.ReadBits(v, 8); }},
        {"one byte", [](BitStream& b) { uint8_t v[1]; return b.ReadBytes(v, 1); }},
        {"8 ignored", [](BitStream& b) { return b.IgnoreBits(8); }},
    };
    for (const Row& row : rows)
    {
        EXPECT_FALSE(row.read(r)) << row.what;
        EXPECT_EQ(r.GetReadOffset(), 1u) << row.what;
    }
    uint32_t seven = 0;
    EXPECT_TRUE(r.ReadBits(seven, 7));
    EXPECT_EQ(seven, 0x7Fu);
    bool bit;
    EXPECT_FALSE(r.ReadBit(bit));
}

TEST(StringCodec, RoundTripsAndRefusesWhatDoesNotFit)
{
    for (const std::string& text : {std::string(), std::string("hello"), std::string(4095, 'x')})
    {
        BitStream s;
        s.Write1(); // off the byte boundary
        EncodeString(text, s);
        BitStream r(s.GetData(), s.GetNumberOfBytesUsed());
        r.IgnoreBits(1);
        std::string back = "unchanged";
        ASSERT_TRUE(DecodeString(r, back)) << text.size();
        EXPECT_EQ(back, text);
    }
    // The coder never writes more than 4095 bytes.
    BitStream longer;
    EncodeString(std::string(5000, 'y'), longer);
    BitStream r(longer.GetData(), longer.GetNumberOfBytesUsed());
    std::string back;
    ASSERT_TRUE(DecodeString(r, back));
    EXPECT_EQ(back.size(), 4095u);

    struct Bad
    {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t maxBytes;
    } rows[] = {
        {"count past the bytes left", {0x00, 0x05, 'a', 'b'}, 4096},
        {"count of 4096 leaves no terminator", std::vector<uint8_t>{0x10, 0x00}, 4096},
        {"count over a small buffer", {0x00, 0x04, 'a', 'b', 'c', 'd'}, 4},
        {"a zero byte inside", {0x00, 0x03, 'a', 0, 'c'}, 4096},
        {"no count at all", {0x00}, 4096},
    };
    rows[1].bytes.resize(2 + 4096, 'z');
    for (const Bad& row : rows)
    {
        BitStream bad(row.bytes.data(), row.bytes.size());
        std::string out = "unchanged";
        EXPECT_FALSE(DecodeString(bad, out, row.maxBytes)) << row.what;
        EXPECT_EQ(out, "unchanged") << row.what;
        EXPECT_EQ(bad.GetReadOffset(), 0u) << row.what;
    }
}

TEST(NetworkKitAddresses, TheAddressFormIsTheComplementThenThePort)
{
    BitStream s;
    WriteSystemAddress(s, MakeAddress("127.0.0.1", 0x1234));
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFE, 0x12, 0x34}));
    BitStream r(s.GetData(), s.GetNumberOfBytesUsed());
    SystemAddress back;
    ASSERT_TRUE(ReadSystemAddress(r, back));
    EXPECT_EQ(back.ToString(), "127.0.0.1:4660");
    BitStream shortStream(s.GetData(), 5);
    EXPECT_FALSE(ReadSystemAddress(shortStream, back));
}

TEST(NetworkKitAddresses, NameLookupAnswersOnlyWhatThePolicyAllows)
{
    const struct
    {
        const char* host;
        bool resolves;
        uint32_t address;
    } rows[] = {
        {"localhost", true, 0x7F000001u},
        {"127.0.0.1", true, 0x7F000001u},
        {"127.3.2.1", true, 0x7F030201u},
        {"10.0.0.1", false, 0},
        {"192.168.1.1", false, 0},
        {"master.example.invalid", false, 0},
        {"", false, 0},
    };
    for (const auto& row : rows)
    {
        uint32_t address = 0xDEADBEEF;
        EXPECT_EQ(ResolveHostAddress(row.host, address), row.resolves) << row.host;
        if (row.resolves)
            EXPECT_EQ(address, row.address) << row.host;
        else
            EXPECT_EQ(address, 0xDEADBEEFu) << row.host;
    }
}
