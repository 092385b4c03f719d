#include <gtest/gtest.h>
#include <string>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/StringCodec.h"
#include "Runtime/Network/NetworkViewID.h"

namespace
{
std::string Hex(const NetKit::BitStream& s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < s.GetNumberOfBytesUsed(); ++i)
    {
        out += digits[s.GetData()[i] >> 4];
        out += digits[s.GetData()[i] & 15];
    }
    return out;
}
} // namespace

TEST(NetworkViewID, EachFormHasItsSizeAndBytesAndReadsBack)
{
    // The bytes follow a set bit, so each form starts off the byte boundary.
    const struct
    {
        uint32_t prefix, id, type;
        size_t bits;
        const char* bytes;
    } rows[] = {
        {0, 0, 0, 16, "a00000"},
        {0, 16383, 0, 16, "bfff80"},
        {0, 16384, 0, 32, "d000200000"},
        {0, 0x1FFFFFFF, 0, 32, "dfffffff80"},
        {0, 0x12345, 0, 32, "d00091a280"},
        {15, 1023, 1, 16, "9fff80"},
        {9, 500, 1, 16, "92fa00"},
        {0, 1024, 1, 32, "c000020000"},
        {16, 5, 1, 32, "c002000280"},
        {0x7FFF, 0x3FFF, 1, 32, "cfffffff80"},
        {0x1234, 0x2345, 1, 32, "c24691a280"},
    };
    for (const auto& row : rows)
    {
        const NetworkViewID id{row.prefix, row.id, row.type};
        NetKit::BitStream s;
        s.Write1(); // whatever came before
        ASSERT_TRUE(WriteNetworkViewID(id, s)) << id.ToString();
        EXPECT_EQ(s.GetNumberOfBitsUsed(), row.bits + 1) << id.ToString();
        EXPECT_EQ(Hex(s), row.bytes) << id.ToString();
        NetKit::BitStream r(s.GetData(), s.GetNumberOfBytesUsed());
        r.IgnoreBits(1);
        NetworkViewID back{9, 9, 9};
        ASSERT_TRUE(ReadNetworkViewID(back, r)) << id.ToString();
        EXPECT_EQ(back, id) << id.ToString();
    }
    // Outside every form nothing is written.
    for (const NetworkViewID& id : {NetworkViewID{0, 0x20000000, 0}, NetworkViewID{0, 0x4000, 1},
                                    NetworkViewID{0x8000, 1, 1}, NetworkViewID{0, 1, 2}})
    {
        NetKit::BitStream s;
        EXPECT_FALSE(WriteNetworkViewID(id, s)) << id.ToString();
        EXPECT_EQ(s.GetNumberOfBitsUsed(), 0u);
    }
}

TEST(NetworkViewID, ShortOrUnknownFormsFailToRead)
{
    // 15 bits are not enough; 16 holding a short form are.
    NetKit::BitStream fifteen;
    fifteen.WriteBits(0x1FFF, 15);
    NetKit::BitStream shortFrom(fifteen.GetData(), 1); // 8 bits
    NetworkViewID id{3, 4, 5};
    EXPECT_FALSE(ReadNetworkViewID(id, shortFrom));
    EXPECT_EQ(id.levelPrefix, 0u);
    EXPECT_EQ(id.type, 0u);
    EXPECT_EQ(id.id, 4u) << "the ID stays";

    NetKit::BitStream exact;
    WriteNetworkViewID(NetworkViewID{0, 77, 0}, exact);
    NetKit::BitStream exactRead(exact.GetData(), exact.GetNumberOfBytesUsed());
    EXPECT_EQ(exactRead.GetNumberOfUnreadBits(), 16u);
    EXPECT_TRUE(ReadNetworkViewID(id, exactRead));
    EXPECT_EQ(id.id, 77u);

    // A long form with fewer than 32 bits in all fails, and the 64-bit form
    // is a failure too: nothing after it could be read in step.
    const struct
    {
        const char* what;
        uint32_t header;
        int headerBits;
        int payloadBits;
    } rows[] = {
        {"long scene form cut at 24 bits", 0x4, 3, 21},
        {"64-bit form", 0x3, 2, 62},
        {"64-bit form, cut", 0x3, 2, 20},
    };
    for (const auto& row : rows)
    {
        NetKit::BitStream s;
        s.WriteBits(row.header, row.headerBits);
        for (int i = 0; i < row.payloadBits; ++i)
            s.Write0();
        s.AlignWriteToByteBoundary();
        NetKit::BitStream r(s.GetData(), size_t(row.headerBits + row.payloadBits) / 8);
        NetworkViewID out;
        EXPECT_FALSE(ReadNetworkViewID(out, r)) << row.what;
        EXPECT_EQ(r.GetReadOffset(), 0u) << row.what;
    }
}

TEST(NetworkViewID, TextFormsAndEquality)
{
    EXPECT_EQ((NetworkViewID{2, 7, 1}).ToString(), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ((NetworkViewID{0, 150, 0}).ToString(), "AllocatedID: 150");
    EXPECT_NE((NetworkViewID{0, 1, 0}), (NetworkViewID{0, 1, 1}));
    EXPECT_NE((NetworkViewID{1, 1, 1}), (NetworkViewID{0, 1, 1}));
    EXPECT_TRUE(NetworkViewID{}.IsZero());
}

TEST(NetworkViewID, RPCStringsAreBoundedByTheirBuffer)
{
    NetKit::BitStream s;
    NetKit::EncodeString("hello", s);
    NetKit::BitStream r(s.GetData(), s.GetNumberOfBytesUsed());
    std::string text;
    ASSERT_TRUE(ReadRPCString(r, text));
    EXPECT_EQ(text, "hello");
    // A count past the bytes left is a failure, not a read past the packet.
    const uint8_t overstated[] = {0x0F, 0xFF, 'a'};
    NetKit::BitStream bad(overstated, sizeof(overstated));
    EXPECT_FALSE(ReadRPCString(bad, text));
}
