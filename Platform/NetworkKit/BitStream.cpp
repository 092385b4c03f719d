#include "Platform/NetworkKit/BitStream.h"
#include <cstring>

namespace NetKit
{
BitStream::BitStream(const uint8_t* data, size_t length)
{
    if (length != 0 && data != nullptr)
        m_Bytes.assign(data, data + length);
    m_WriteBit = m_Bytes.size() * 8;
}

void BitStream::Reset()
{
    m_Bytes.clear();
    m_WriteBit = 0;
    m_ReadBit = 0;
}

void BitStream::WriteBit(bool bit)
{
    if ((m_WriteBit & 7) == 0)
        m_Bytes.push_back(0);
    if (bit)
        m_Bytes[m_WriteBit >> 3] |= uint8_t(0x80u >> (m_WriteBit & 7));
    ++m_WriteBit;
}

void BitStream::WriteBits(uint32_t value, int count)
{
    if (count <= 0)
        return;
    if (count > 32)
        count = 32;
    // Whole bytes on a byte boundary go straight in.
    while (count >= 8 && (m_WriteBit & 7) == 0)
    {
        count -= 8;
        m_Bytes.push_back(uint8_t(value >> count));
        m_WriteBit += 8;
    }
    for (int i = count - 1; i >= 0; --i)
        WriteBit((value >> i) & 1u);
}

void BitStream::WriteBytes(const void* data, size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if ((m_WriteBit & 7) == 0)
    {
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
        m_WriteBit += length * 8;
        return;
    }
    for (size_t i = 0; i < length; ++i)
        WriteBits(bytes[i], 8);
}

void BitStream::WriteBitsFrom(const uint8_t* data, size_t count, size_t fromBit)
{
    for (size_t i = fromBit; i < fromBit + count; ++i)
        WriteBit((data[i >> 3] >> (7 - (i & 7))) & 1);
}

void BitStream::Write(uint64_t value)
{
    WriteBits(uint32_t(value >> 32), 32);
    WriteBits(uint32_t(value), 32);
}

void BitStream::Write(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteBits(bits, 32);
}

void BitStream::Write(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    Write(bits);
}

void BitStream::AlignWriteToByteBoundary()
{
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
    while (count >= 8 && (m_ReadBit & 7) == 0)
    {
        result = (result << 8) | m_Bytes[m_ReadBit >> 3];
        m_ReadBit += 8;
        count -= 8;
    }
    for (int i = 0; i < count; ++i)
        result = (result << 1) | (BitAt(m_ReadBit++) ? 1u : 0u);
    value = result;
    return true;
}

bool BitStream::ReadBytes(void* out, size_t length)
{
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
    for (size_t i = 0; i < length; ++i)
    {
        uint32_t v = 0;
        ReadBits(v, 8);
        bytes[i] = uint8_t(v);
    }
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
    m_ReadBit = aligned < m_WriteBit ? aligned : m_WriteBit;
}
} // namespace NetKit
