#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

namespace NetKit
{
// A stream of bits. Bits fill each byte from its most significant bit down;
// typed values travel in network byte order (big-endian) at the current bit
// position, without alignment. Every read checks the bits left and answers
// false, leaving the read position where it was, when they do not suffice.
class BitStream
{
public:
    BitStream() = default;
    // A stream that reads a copy of the bytes.
    BitStream(const uint8_t* data, size_t length);

    void Reset();

    // Writing.
    void Write0() { WriteBit(false); }
    void Write1() { WriteBit(true); }
    void WriteBit(bool bit)
    {
        const size_t at = m_WriteBit >> 3;
        if (at + kSlack > m_Bytes.size())
            Grow(at + kSlack);
        const unsigned used = unsigned(m_WriteBit & 7);
        uint8_t& byte = m_Bytes[at];
        byte = uint8_t((byte & KeptBits(used)) | (unsigned(bit) << (7 - used)));
        ++m_WriteBit;
    }
    // The low `count` bits of `value` (count 0..32), the highest of them first.
    void WriteBits(uint32_t value, int count)
    {
        if (count <= 0)
            return;
        if (count > 32)
            count = 32;
        if (count < 32)
            value &= (1u << count) - 1u;
        // The byte being filled keeps its written bits; it and the next
        // ones are stored as one word, the value's bits and clear ones.
        const size_t at = m_WriteBit >> 3;
        if (at + kSlack > m_Bytes.size())
            Grow(at + kSlack);
        uint8_t* bytes = m_Bytes.data() + at;
        const unsigned used = unsigned(m_WriteBit & 7);
        StoreBigEndian(bytes, (uint64_t(bytes[0] & KeptBits(used)) << 56) | (uint64_t(value) << (64 - used - count)));
        m_WriteBit += size_t(count);
    }
    void WriteBytes(const void* data, size_t length);
    // `count` bits taken from a bit array that fills bytes as this stream does.
    void WriteBitsFrom(const uint8_t* data, size_t count, size_t fromBit = 0);
    void Write(bool value) { WriteBit(value); }
    void Write(uint8_t value) { WriteBits(value, 8); }
    void Write(int8_t value) { WriteBits(uint8_t(value), 8); }
    void Write(uint16_t value) { WriteBits(value, 16); }
    void Write(int16_t value) { WriteBits(uint16_t(value), 16); }
    void Write(uint32_t value) { WriteBits(value, 32); }
    void Write(int32_t value) { WriteBits(uint32_t(value), 32); }
    void Write(uint64_t value)
    {
        WriteBits(uint32_t(value >> 32), 32);
        WriteBits(uint32_t(value), 32);
    }
    void Write(int64_t value) { Write(uint64_t(value)); }
    void Write(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        WriteBits(bits, 32);
    }
    void Write(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        Write(bits);
    }
    void AlignWriteToByteBoundary();

    // Reading.
    bool ReadBit(bool& bit);
    bool ReadBits(uint32_t& value, int count);
    bool ReadBytes(void* out, size_t length);
    bool Read(bool& value) { return ReadBit(value); }
    bool Read(uint8_t& value);
    bool Read(int8_t& value);
    bool Read(uint16_t& value);
    bool Read(int16_t& value);
    bool Read(uint32_t& value) { return ReadBits(value, 32); }
    bool Read(int32_t& value);
    bool Read(uint64_t& value);
    bool Read(int64_t& value);
    bool Read(float& value);
    bool Read(double& value);
    bool IgnoreBits(size_t count);
    bool IgnoreBytes(size_t count) { return IgnoreBits(count * 8); }
    void AlignReadToByteBoundary();

    // Positions, in bits.
    size_t GetReadOffset() const { return m_ReadBit; }
    // Past the written bits it stops at their end.
    void SetReadOffset(size_t bit) { m_ReadBit = bit < m_WriteBit ? bit : m_WriteBit; }
    size_t GetWriteOffset() const { return m_WriteBit; }
    size_t GetNumberOfBitsUsed() const { return m_WriteBit; }
    size_t GetNumberOfBytesUsed() const { return (m_WriteBit + 7) / 8; }
    size_t GetNumberOfUnreadBits() const { return m_WriteBit - m_ReadBit; }

    const uint8_t* GetData() const { return m_Bytes.data(); }

private:
    // The storage always reaches this many bytes past the byte being
    // written, so a value of up to 32 bits is stored as one 64-bit word.
    static constexpr size_t kSlack = 8;
    // The written bits of a byte `used` bits into it.
    static uint8_t KeptBits(unsigned used) { return uint8_t(0xFF00u >> used); }

    bool BitAt(size_t bit) const { return (m_Bytes[bit >> 3] >> (7 - (bit & 7))) & 1; }
    // Room for at least `size` bytes, the new ones clear.
    void Grow(size_t size);
    static void StoreBigEndian(uint8_t* to, uint64_t value)
    {
        if constexpr (std::endian::native == std::endian::little)
            value = __builtin_bswap64(value);
        std::memcpy(to, &value, 8);
    }

    // The written bytes, then storage. The bits past the written ones in the
    // byte being filled are always clear; the bytes after it hold anything
    // until they are written.
    std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemNetwork>> m_Bytes;
    size_t m_WriteBit = 0;
    size_t m_ReadBit = 0;
};
} // namespace NetKit
