/*
 * Implements the bulk writes, the checked reads and the storage growth of the bit stream. Writes
 * append at one bit position and reads advance another, which stays at or below the first. Both
 * have a quick path for whole bytes on a byte boundary and a shifting path for the rest, and both
 * give the same bit order.
 */
#include "Platform/NetworkKit/BitStream.h"
#include <cstring>

namespace NetKit
{
BitStream::BitStream(const uint8_t* data, size_t length)
{
    if (length != 0 && data != nullptr)
        m_Bytes.assign(data, data + length);
    // Reading starts at bit 0 and ends here; later writes append after the copied bytes.
    m_WriteBit = m_Bytes.size() * 8;
}

void BitStream::Reset()
{
    // The storage and its old bytes stay. That is harmless to new data, since a write masks off
    // what lies past the written bits of its byte.
    m_WriteBit = 0;
    m_ReadBit = 0;
}

void BitStream::Grow(size_t size)
{
    // Doubling keeps repeated small writes from resizing each time: 32 bytes asked for 41 become
    // 64, while 64 asked for 200 become 200.
    size_t grown = m_Bytes.size() * 2;
    if (grown < 32)
        grown = 32;
    m_Bytes.resize(grown > size ? grown : size);
}

namespace
{
// `count` bits (0..25) of `data` from bit `bit` on, the first of them
// highest; touches only the bytes that hold them.
uint32_t GatherBits(const uint8_t* data, size_t bit, int count)
{
    // A count of 0 would shift a 32-bit value by 32 below, which is undefined.
    if (count <= 0)
        return 0;
    const size_t first = bit >> 3;
    const int skip = int(bit & 7);
    // At worst 7 skipped bits and 25 wanted ones make 32, exactly four bytes; one more bit would
    // not fit the window.
    const int bytes = (skip + count + 7) >> 3;
    uint32_t window = 0;
    for (int i = 0; i < bytes; ++i)
        window = (window << 8) | data[first + size_t(i)];
    // Moves the bytes to the top of the window. For bit 5 and count 10, two bytes shift up by 16,
    // the left shift by 5 drops the skipped bits and the right shift by 22 leaves the 10.
    window <<= 8 * (4 - bytes);
    return (window << skip) >> (32 - count);
}
} // namespace

void BitStream::WriteBytes(const void* data, size_t length)
{
    if (length == 0)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if ((m_WriteBit & 7) == 0)
    {
        const size_t at = m_WriteBit >> 3;
        if (at + length + kSlack > m_Bytes.size())
            Grow(at + length + kSlack);
        std::memcpy(m_Bytes.data() + at, bytes, length);
        m_WriteBit += length * 8;
        return;
    }
    size_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
        // The first byte goes highest, so the bits come out in the same order as from the memcpy
        // path.
        const uint32_t word =
            uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 | bytes[i + 3];
        WriteBits(word, 32);
    }
    for (; i < length; ++i)
        WriteBits(bytes[i], 8);
}

void BitStream::WriteBitsFrom(const uint8_t* data, size_t count, size_t fromBit)
{
    if (count == 0)
        return;
    // Both sides on a byte boundary: whole bytes at once.
    if ((fromBit & 7) == 0 && (m_WriteBit & 7) == 0)
    {
        const uint8_t* from = data + (fromBit >> 3);
        const size_t whole = count >> 3;
        WriteBytes(from, whole);
        // The odd bits come from the top of the next byte: 20 bits are two whole bytes and the
        // upper four bits of the third.
        if ((count & 7) != 0)
            WriteBits(GatherBits(from + whole, 0, int(count & 7)), int(count & 7));
        return;
    }
    // Room for all of it, so the stream grows once.
    const size_t end = ((m_WriteBit + count + 7) >> 3) + kSlack;
    if (end > m_Bytes.size())
        Grow(end);
    size_t bit = fromBit;
    const size_t last = fromBit + count;
    while (bit < last)
    {
        // With up to 7 bits skipped, 24 still fit one GatherBits window; 50 bits go as 24, 24 and
        // 2.
        const int n = last - bit >= 24 ? 24 : int(last - bit);
        WriteBits(GatherBits(data, bit, n), n);
        bit += size_t(n);
    }
}

void BitStream::AlignWriteToByteBoundary()
{
    // Position 13 becomes 16 and 16 stays. The skipped bits read as zeros, because the byte being
    // filled is kept clear past its written bits.
    m_WriteBit = (m_WriteBit + 7) & ~size_t(7);
}

bool BitStream::ReadBit(bool& bit)
{
    if (m_ReadBit >= m_WriteBit)
        return false;
    bit = BitAt(m_ReadBit++);
    return true;
}

bool BitStream::ReadBits(uint32_t& value, int count)
{
    if (count < 0 || count > 32 || GetNumberOfUnreadBits() < size_t(count))
        return false;
    uint32_t result = 0;
    // More than GatherBits can take at once, so it is split: 30 bits are 16 shifted up by 14, then
    // the lower 14.
    if (count > 24)
    {
        result = GatherBits(m_Bytes.data(), m_ReadBit, 16) << (count - 16);
        result |= GatherBits(m_Bytes.data(), m_ReadBit + 16, count - 16);
    }
    else
        result = GatherBits(m_Bytes.data(), m_ReadBit, count);
    m_ReadBit += size_t(count);
    value = result;
    return true;
}

bool BitStream::ReadBytes(void* out, size_t length)
{
    // Dividing the unread bits avoids the overflow that length * 8 could have.
    if (GetNumberOfUnreadBits() / 8 < length)
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(out);
    if ((m_ReadBit & 7) == 0)
    {
        if (length != 0)
            std::memcpy(bytes, m_Bytes.data() + (m_ReadBit >> 3), length);
        m_ReadBit += length * 8;
        return true;
    }
    // Each byte straddles two stored ones; the last of those still holds
    // unread bits, so it lies inside the stream.
    const uint8_t* from = m_Bytes.data() + (m_ReadBit >> 3);
    const unsigned skip = unsigned(m_ReadBit & 7);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t((unsigned(from[i]) << skip) | (unsigned(from[i + 1]) >> (8 - skip)));
    m_ReadBit += length * 8;
    return true;
}

bool BitStream::Read(uint8_t& value)
{
    uint32_t v;
    if (!ReadBits(v, 8))
        return false;
    value = uint8_t(v);
    return true;
}

bool BitStream::Read(int8_t& value)
{
    uint8_t v;
    if (!Read(v))
        return false;
    value = int8_t(v);
    return true;
}

bool BitStream::Read(uint16_t& value)
{
    uint32_t v;
    if (!ReadBits(v, 16))
        return false;
    value = uint16_t(v);
    return true;
}

bool BitStream::Read(int16_t& value)
{
    uint16_t v;
    if (!Read(v))
        return false;
    value = int16_t(v);
    return true;
}

bool BitStream::Read(int32_t& value)
{
    uint32_t v;
    if (!ReadBits(v, 32))
        return false;
    value = int32_t(v);
    return true;
}

bool BitStream::Read(uint64_t& value)
{
    // Checked for both halves together: with 40 bits left, the first read would otherwise advance
    // by 32 before the second failed.
    if (GetNumberOfUnreadBits() < 64)
        return false;
    uint32_t high = 0, low = 0;
    ReadBits(high, 32);
    ReadBits(low, 32);
    value = (uint64_t(high) << 32) | low;
    return true;
}

bool BitStream::Read(int64_t& value)
{
    uint64_t v;
    if (!Read(v))
        return false;
    value = int64_t(v);
    return true;
}

bool BitStream::Read(float& value)
{
    uint32_t bits;
    if (!ReadBits(bits, 32))
        return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

bool BitStream::Read(double& value)
{
    uint64_t bits;
    if (!Read(bits))
        return false;
    std::memcpy(&value, &bits, 8);
    return true;
}

bool BitStream::IgnoreBits(size_t count)
{
    if (GetNumberOfUnreadBits() < count)
        return false;
    m_ReadBit += count;
    return true;
}

void BitStream::AlignReadToByteBoundary()
{
    const size_t aligned = (m_ReadBit + 7) & ~size_t(7);
    // Clamped so the unread count cannot wrap below zero: with 13 bits written, aligning from 9
    // gives 13, not 16.
    m_ReadBit = aligned < m_WriteBit ? aligned : m_WriteBit;
}
} // namespace NetKit
