/*
 * Checks the bit stream, the string coder, the address form and the host lookup against literal
 * values. The wire-format test is the largest: each table row is a list of Op writes that Apply
 * replays on a BitStream and BitModel replays on a plain vector of bits, after which the two
 * results must agree with each other and with the recorded bytes. ReadsBack then walks the same
 * list over those bytes with a single reader, so the reads must follow the order of the writes.
 * The remaining tests cover bit offsets, reads past the end and refused input.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/NetworkPeer.h"
#include "Platform/NetworkKit/StringCodec.h"

using namespace NetKit;

namespace
{
// The last byte is copied whole even when only some of its bits are used, so comparisons on the
// result also require the unused low bits to be zero.
std::vector<uint8_t> Bytes(const BitStream& s)
{
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}
} // namespace

TEST(BitStream, BitsFillEachByteFromTheTopAndTypedValuesAreBigEndian)
{
    // The bits 1, 0 and 101 make 10101, which zero padding completes to 10101000, or 0xA8.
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
    // The leading 1 pushes 0x8001 down one place: 1 1000000, 00000000, 1 0000000. Its last bit
    // lands alone in a third byte, which makes 17 bits.
    u.Write1();
    u.Write(uint16_t(0x8001));
    EXPECT_EQ(Bytes(u), (std::vector<uint8_t>{0xC0, 0x00, 0x80}));
    EXPECT_EQ(u.GetNumberOfBitsUsed(), 17u);
}

TEST(BitStream, EveryTypedValueReadsBackAtAnyBitOffset)
{
    // Offsets 0 to 7 cover each position within a byte; a lead of 8 would repeat the alignment of
    // 0.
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

        // The reader is given whole bytes, not a bit count, so padding bits may follow the last
        // value.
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
        // The reads must mirror the writes above in order and width. The chain stops at the first
        // failure, and the message then tells which offset broke.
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
    // 128 bits are enough for the furthest copy below, which starts at bit 13, takes 100 and so
    // ends before bit 113.
    uint8_t source[16];
    for (size_t i = 0; i < sizeof(source); ++i)
        source[i] = uint8_t(0x9D * (i + 1) ^ (i << 3));
    // Bit 0 is the top bit of byte 0. Bit 13 is in byte 1 (13 >> 3) and is shifted down by 7 - 5 =
    // 2.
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
                // Three zeros go directly behind the run. Source bits that a copy left beyond its
                // end could show up here if the next write merged into the same byte.
                s.WriteBits(0, 3);
                BitStream r(s.GetData(), s.GetNumberOfBytesUsed());
                ASSERT_TRUE(r.IgnoreBits(size_t(lead)));
                for (size_t i = 0; i < count; ++i)
                {
                    bool bit = false;
                    ASSERT_TRUE(r.ReadBit(bit));
                    ASSERT_EQ(bit, bitOf(from + i)) << "lead " << lead << " from " << from << " count " << count << " bit " << i;
                }
                // Starts as 1 so that a read which succeeded without storing anything could not
                // pass for the expected zero.
                uint32_t rest = 1;
                ASSERT_TRUE(r.ReadBits(rest, 3));
                EXPECT_EQ(rest, 0u) << "lead " << lead << " from " << from << " count " << count;
                // The same bits read back as one value where they fit.
                if (count <= 32)
                {
                    // A second reader is needed because r has already moved past the run. The
                    // first bit copied becomes the highest bit of the value, which is why the
                    // expected value is built by shifting left.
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
    // The lambdas capture nothing, so they convert to plain function pointers and reads of
    // different types fit in one table.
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
    // The rows share one reader, so each read must leave the position at 1 for the next row to
    // start from the same place.
    for (const Row& row : rows)
    {
        EXPECT_FALSE(row.read(r)) << row.what;
        EXPECT_EQ(r.GetReadOffset(), 1u) << row.what;
    }
    // After all the refused reads the seven bits are still there to be read. Taking them empties
    // the stream, so even a single bit is then refused.
    uint32_t seven = 0;
    EXPECT_TRUE(r.ReadBits(seven, 7));
    EXPECT_EQ(seven, 0x7Fu);
    bool bit;
    EXPECT_FALSE(r.ReadBit(bit));
}

namespace
{
// One write of the wire-format table below, replayed on a stream, on a plain
// bit-by-bit model of the format, and read back.
struct Op
{
    enum Kind
    {
        kBit,
        kBits,
        kU8,
        kU16,
        kI32,
        kU64,
        kFloat,
        kDouble,
        kBytes,
        kBitsFrom,
        kAlign,
    };
    Op(Kind k, uint64_t v = 0, int n = 0, std::string b = {}) : kind(k), value(v), count(n), bytes(std::move(b)) {}
    Kind kind;
    // The value's bits, with floats and doubles held as their raw pattern. For kBitsFrom it is the
    // index of the first bit to copy from `bytes`.
    uint64_t value;
    // The width of a kBits field or the length of a kBitsFrom run; the other kinds leave it 0.
    int count;
    std::string bytes;
};

Op Bit(bool b) { return {Op::kBit, b ? 1u : 0u}; }
Op Bits(uint32_t v, int n) { return {Op::kBits, v, n}; }
Op U8(uint8_t v) { return {Op::kU8, v}; }
Op U16(uint16_t v) { return {Op::kU16, v}; }
// The cast to uint32_t prevents sign extension into the 64-bit value: -2 is kept as 0xFFFFFFFE,
// the form that ReadsBack compares with.
Op I32(int32_t v) { return {Op::kI32, uint32_t(v)}; }
Op U64(uint64_t v) { return {Op::kU64, v}; }
// Keeps the bit pattern rather than the number, so -0.0f stays 0x80000000 and remains distinct
// from 0.0f.
Op F32(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return {Op::kFloat, v};
}
Op F64(double d)
{
    uint64_t v;
    std::memcpy(&v, &d, 8);
    return {Op::kDouble, v};
}
Op Raw(std::string b) { return {Op::kBytes, 0, 0, std::move(b)}; }
// `n` bits of `b` from bit `from` on.
Op From(std::string b, int n, int from) { return {Op::kBitsFrom, uint64_t(from), n, std::move(b)}; }
Op Align() { return {Op::kAlign}; }

// The casts choose which Write overload runs, and with it how many bits go out. Dropping one would
// send the full 64-bit value instead.
void Apply(const Op& op, BitStream& s)
{
    switch (op.kind)
    {
    case Op::kBit: s.WriteBit(op.value != 0); break;
    // The value is passed unmasked, so the stream has to drop the excess bits itself: Bits(0x7, 1)
    // must write a single 1 and Bits(0xFF, 0) nothing.
    case Op::kBits: s.WriteBits(uint32_t(op.value), op.count); break;
    case Op::kU8: s.Write(uint8_t(op.value)); break;
    case Op::kU16: s.Write(uint16_t(op.value)); break;
    case Op::kI32: s.Write(int32_t(uint32_t(op.value))); break;
    case Op::kU64: s.Write(op.value); break;
    case Op::kFloat:
    {
        float f;
        const uint32_t v = uint32_t(op.value);
        std::memcpy(&f, &v, 4);
        s.Write(f);
        break;
    }
    case Op::kDouble:
    {
        double d;
        std::memcpy(&d, &op.value, 8);
        s.Write(d);
        break;
    }
    case Op::kBytes: s.WriteBytes(op.bytes.data(), op.bytes.size()); break;
    case Op::kBitsFrom:
        s.WriteBitsFrom(reinterpret_cast<const uint8_t*>(op.bytes.data()), size_t(op.count), size_t(op.value));
        break;
    case Op::kAlign: s.AlignWriteToByteBoundary(); break;
    }
}

// The format spelled out bit by bit: each byte filled from its top bit,
// values highest bit first.
struct BitModel
{
    std::vector<bool> bits;
    // Put(0x5, 3) visits bits 2, 1 and 0 and appends 1, 0, 1. Bits of `v` above `n` are ignored,
    // and n = 0 appends nothing.
    void Put(uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            bits.push_back(((v >> i) & 1) != 0);
    }
    void Apply(const Op& op)
    {
        switch (op.kind)
        {
        case Op::kBit: Put(op.value, 1); break;
        case Op::kBits: Put(op.value, op.count); break;
        case Op::kU8: Put(op.value, 8); break;
        case Op::kU16: Put(op.value, 16); break;
        case Op::kI32:
        case Op::kFloat: Put(op.value, 32); break;
        case Op::kU64:
        case Op::kDouble: Put(op.value, 64); break;
        case Op::kBytes:
            for (char c : op.bytes)
                Put(uint8_t(c), 8);
            break;
        case Op::kBitsFrom:
            // Copies bit by bit from any start. From bit 3 of 0x9D (10011101), the first five bits
            // appended are 11101.
            for (int i = 0; i < op.count; ++i)
            {
                const size_t bit = size_t(op.value) + size_t(i);
                Put((uint8_t(op.bytes[bit >> 3]) >> (7 - (bit & 7))) & 1, 1);
            }
            break;
        case Op::kAlign:
            // Adds nothing when already on a boundary, so two aligns in a row pad only once, as
            // the "aligned after bits" row expects.
            while (bits.size() % 8 != 0)
                bits.push_back(false);
            break;
        }
    }
    // The size rounds up, so 11 bits give 2 bytes. Because the bytes start as zero, only set bits
    // need storing: bit 9 goes to byte 1 with mask 0x40.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits.size(); ++i)
            if (bits[i])
                out[i >> 3] |= uint8_t(0x80u >> (i & 7));
        return out;
    }
};

// Reads `op` back and answers whether it came back as written.
bool ReadsBack(const Op& op, BitStream& r)
{
    switch (op.kind)
    {
    case Op::kBit:
    {
        bool b = false;
        return r.ReadBit(b) && b == (op.value != 0);
    }
    case Op::kBits:
    {
        uint32_t v = 0;
        // Shifting a 32-bit value by 32 is undefined, so the full width gets its own mask. A count
        // of 0 gives mask 0, and the value must then read back as 0.
        const uint32_t mask = op.count >= 32 ? ~0u : (1u << op.count) - 1u;
        return r.ReadBits(v, op.count) && v == (uint32_t(op.value) & mask);
    }
    case Op::kU8:
    {
        uint8_t v = 0;
        return r.Read(v) && v == op.value;
    }
    case Op::kU16:
    {
        uint16_t v = 0;
        return r.Read(v) && v == op.value;
    }
    case Op::kI32:
    {
        int32_t v = 0;
        return r.Read(v) && uint32_t(v) == op.value;
    }
    case Op::kU64:
    {
        uint64_t v = 0;
        return r.Read(v) && v == op.value;
    }
    case Op::kFloat:
    {
        float f = 0;
        uint32_t v = 0;
        if (!r.Read(f))
            return false;
        // Patterns are compared, not numbers, since 0.0f == -0.0f would hide a lost sign bit.
        std::memcpy(&v, &f, 4);
        return v == op.value;
    }
    case Op::kDouble:
    {
        double d = 0;
        uint64_t v = 0;
        if (!r.Read(d))
            return false;
        std::memcpy(&v, &d, 8);
        return v == op.value;
    }
    case Op::kBytes:
    {
        // For an empty string this asks for zero bytes, which has to succeed as well.
        std::string back(op.bytes.size(), '\0');
        return r.ReadBytes(back.data(), back.size()) && back == op.bytes;
    }
    case Op::kBitsFrom:
        // Read one bit at a time because a run may be longer than the 32 bits a ReadBits value
        // holds; one row copies 40.
        for (int i = 0; i < op.count; ++i)
        {
            const size_t bit = size_t(op.value) + size_t(i);
            bool b = false;
            if (!r.ReadBit(b) || b != (((uint8_t(op.bytes[bit >> 3]) >> (7 - (bit & 7))) & 1) != 0))
                return false;
        }
        return true;
    // The padding itself is not compared. The reader ends up where the writer did because both
    // started at bit 0.
    case Op::kAlign: r.AlignReadToByteBoundary(); return true;
    }
    return false;
}

// The high half of each byte comes first, so 0xB1 becomes "b1", matching the lowercase strings in
// the table.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// FNV-1a of the bytes, for a stream too long to spell out.
uint64_t Fingerprint(const std::vector<uint8_t>& bytes)
{
    // The multiplication wraps modulo 2^64, which is well defined for unsigned values and part of
    // the recorded result.
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}
} // namespace

// The bytes the stream writes are the wire format peers and stored captures
// read: for each row they stay exactly these, whether the stream is new or
// reused after Reset, they match the format spelled out bit by bit, and every
// value reads back.
TEST(BitStream, TheWireBytesOfEachWriteStayTheSame)
{
    std::vector<Op> growth;
    // Odd bit offsets all the way, across several growths of the storage.
    for (int i = 0; i < 300; ++i)
    {
        // Each pass adds at least 1 + 32 = 33 bits, which moves the next pass on by one bit within
        // the byte. In total, 300 passes give 9900 bits, the extra fields 700 and the 28 strings
        // 672, which makes the 11272 in the table.
        growth.push_back(Bit(i % 3 == 0));
        growth.push_back(F32(float(i) * 0.37f - 5.0f));
        if (i % 7 == 0)
            growth.push_back(Bits(uint32_t(i * 2654435761u), 1 + i % 32));
        if (i % 11 == 0)
            growth.push_back(Raw("abc"));
    }
    struct Row
    {
        const char* what;
        std::vector<Op> ops;
        // Checked separately because the bytes alone do not tell how much of the last one is used:
        // "b1a0" holds 11 bits and 5 of padding.
        size_t bits;
        const char* hex; // empty: `fingerprint` instead
        uint64_t fingerprint;
    } rows[] = {
        {"single bits",
         {Bit(1), Bit(0), Bit(1), Bit(1), Bit(0), Bit(0), Bit(0), Bit(1), Bit(1), Bit(0), Bit(1)},
         11, "b1a0", 0},
        {"fields of every width at odd offsets",
         {Bit(1), Bits(0x5, 3), Bits(0x1FFFF, 17), Bits(0xDEADBEEF, 32), Bits(0xFFFFFFFF, 31), Bits(0x2, 2),
          Bits(0xFF, 0), Bits(0x7, 1), Bits(0x12345678, 32)},
         119, "dffffef56df77ffffffffa2468acf0", 0},
        {"typed values off the byte boundary",
         {Bit(1), U8(0xAB), U16(0xBEEF), I32(-2), U64(0x0123456789ABCDEFull), F32(1.5f), F64(-2.25), Bits(3, 2),
          F32(-0.0f)},
         251, "d5df77ffffffff0091a2b3c4d5e6f79fe0000060010000000000007000000000", 0},
        {"typed values on the byte boundary",
         {U8(0x86), U64(1000), U8(127), Bits(0x0123, 16), F32(3.0f)},
         128, "8600000000000003e87f012340400000", 0},
        {"unchanged and changed delta floats after a header",
         {U8(0x86), U64(77), U8(127), Bits(0, 2), Bits(0, 4), Bits(500, 10), Bit(0), Bit(1), F32(0.12f), Bit(1),
          F32(6.0f), Bit(0), Bit(0), Bit(0), Bit(0), Bit(0), Bit(0), Bit(0)},
         170, "86000000000000004d7f01f44f7d70a3e81800000000", 0},
        {"bytes on and off the byte boundary",
         {Raw("whole"), Bit(1), Raw("half"), Bits(0x3, 2), Raw("")},
         75, "77686f6c65b430b63360", 0},
        {"bits copied from bit arrays",
         {From("\x9d\x3a\xc5\x71\x0f", 40, 0), Bit(1), From("\x9d\x3a\xc5\x71\x0f", 23, 3), From("\xf0\x0f", 5, 0),
          Align(), From("\x12\x34\x56", 20, 0)},
         92, "9d3ac5710ff4eb15f0123450", 0},
        {"aligned after bits",
         {Bits(0x5, 3), Align(), U8(0x81), Bit(1), Align(), Align(), Bits(0x1, 1)},
         25, "a0818080", 0},
        {"a long stream across its growth", growth, 11272, "", 0xe8d0154ce79320f6ull},
    };
    for (const Row& row : rows)
    {
        BitStream fresh;
        BitModel model;
        for (const Op& op : row.ops)
        {
            Apply(op, fresh);
            model.Apply(op);
        }
        // A stream reused after Reset writes the same bytes as a new one.
        BitStream reused;
        // Writes 700 × 29 = 20300 one bits, more than the longest row needs. Old ones therefore
        // lie under everything written after Reset and would show if the stream merged new bits
        // into them.
        for (int i = 0; i < 700; ++i)
            reused.WriteBits(0xFFFFFFFFu, 29);
        reused.Reset();
        for (const Op& op : row.ops)
            Apply(op, reused);

        const std::vector<uint8_t> bytes = Bytes(fresh);
        EXPECT_EQ(fresh.GetNumberOfBitsUsed(), model.bits.size()) << row.what;
        EXPECT_EQ(bytes, model.Bytes()) << row.what;
        EXPECT_EQ(Bytes(reused), bytes) << row.what;
        EXPECT_EQ(reused.GetNumberOfBitsUsed(), fresh.GetNumberOfBitsUsed()) << row.what;
        // The recorded length and bytes pin the format itself. The model comparison alone would
        // still pass if stream and model were changed together.
        EXPECT_EQ(fresh.GetNumberOfBitsUsed(), row.bits) << row.what;
        if (row.hex[0] != '\0')
            EXPECT_EQ(Hex(bytes), row.hex) << row.what;
        else
            EXPECT_EQ(Fingerprint(bytes), row.fingerprint) << row.what;

        BitStream r(bytes.data(), bytes.size());
        // The reader carries on from one write to the next, so a failed read puts all later ones
        // out of step; the assertion stops there and names the write.
        for (size_t i = 0; i < row.ops.size(); ++i)
            ASSERT_TRUE(ReadsBack(row.ops[i], r)) << row.what << ": write " << i;
        // What remains may only be the padding of the last byte, at most 7 bits.
        EXPECT_LT(r.GetNumberOfUnreadBits(), 8u) << row.what;
    }
}

TEST(StringCodec, RoundTripsAndRefusesWhatDoesNotFit)
{
    // The lengths include both limits: the empty string and 4095 bytes, the longest that leaves
    // room for the terminator.
    for (const std::string& text : {std::string(), std::string("hello"), std::string(4095, 'x')})
    {
        BitStream s;
        s.Write1(); // off the byte boundary
        EncodeString(text, s);
        BitStream r(s.GetData(), s.GetNumberOfBytesUsed());
        r.IgnoreBits(1);
        // Starts with other text so that the empty string has to be stored, not merely left in
        // place.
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
    // Supplies all 4096 bytes that the count 0x1000 announces, so the refusal comes from the
    // missing room for the terminator and not from a short stream. The index depends on the row's
    // place in the table.
    rows[1].bytes.resize(2 + 4096, 'z');
    for (const Bad& row : rows)
    {
        BitStream bad(row.bytes.data(), row.bytes.size());
        std::string out = "unchanged";
        EXPECT_FALSE(DecodeString(bad, out, row.maxBytes)) << row.what;
        // A refusal must leave no trace: the output keeps its old text and the reader is back at
        // the count, even in the zero-byte row, where the bytes had already been read.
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
    // Five bytes are 40 of the 48 bits needed, so the address is complete but the port is cut in
    // half.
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
        // A marker that matches no row's address: a refused host must leave it untouched, and a
        // resolved one must replace it.
        uint32_t address = 0xDEADBEEF;
        EXPECT_EQ(ResolveHostAddress(row.host, address), row.resolves) << row.host;
        if (row.resolves)
            EXPECT_EQ(address, row.address) << row.host;
        else
            EXPECT_EQ(address, 0xDEADBEEFu) << row.host;
    }
}
