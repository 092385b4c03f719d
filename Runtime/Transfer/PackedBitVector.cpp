/*
 * Packs integers, floats and quaternions into a dense stream of bits and restores them. A packer
 * settles the bit width first, sizes and zeroes the byte array from it, and then pushes every
 * value through a BitWriter. An unpacker checks the stored counts against the bytes and then asks
 * a BitReader for the same widths in the same order. The stream holds no markers, so a change of
 * width or order on one side must be made on the other as well.
 */
#include "Runtime/Transfer/PackedBitVector.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Core/SaturatingConversion.h"

namespace
{
// Walks the stream a byte at a time: each step moves as many bits as are
// left in the current byte, so any width costs a few steps per value.
class BitWriter
{
public:
    // The array must already have its final size and be zeroed: Write only ORs bits in, and
    // neither clears nor grows anything.
    explicit BitWriter(PackedBytes& bytes) : m_Bytes(bytes) {}
    void Write(uint32_t value, int bits)
    {
        int done = 0;
        while (done < bits)
        {
            // Ten bits written at bit 3 take two steps: five bits go to bits 3 to 7 of the first
            // byte, the other five to bits 0 to 4 of the next. A step takes 8 bits at most, so the
            // mask shift stays in range.
            const int bitInByte = int(m_Bit & 7);
            const int take = std::min(8 - bitInByte, bits - done);
            const uint32_t part = (value >> done) & ((1u << take) - 1u);
            m_Bytes[size_t(m_Bit >> 3)] |= uint8_t(part << bitInByte);
            done += take;
            m_Bit += uint64_t(take);
        }
    }

private:
    PackedBytes& m_Bytes;
    uint64_t m_Bit = 0;
};

class BitReader
{
public:
    BitReader(const PackedBytes& bytes, uint64_t firstBit) : m_Bytes(bytes), m_Bit(firstBit) {}
    // There is no bounds check here, so callers test IsConsistent and their item range first. A
    // width of 0 returns 0 without touching the data, which may then be empty.
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        int done = 0;
        while (done < bits)
        {
            const int bitInByte = int(m_Bit & 7);
            const int take = std::min(8 - bitInByte, bits - done);
            const uint32_t part = (uint32_t(m_Bytes[size_t(m_Bit >> 3)]) >> bitInByte) & ((1u << take) - 1u);
            value |= part << done;
            done += take;
            m_Bit += uint64_t(take);
        }
        return value;
    }

private:
    const PackedBytes& m_Bytes;
    uint64_t m_Bit;
};

// A 32-bit shift by 32 is undefined, so the full width is answered separately.
uint32_t MaxValue(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

int WidthOf(uint32_t largest)
{
    // For 5 the shifts by 0, 1 and 2 leave something and the shift by 3 does not, so the width is
    // 3. The bound is tested first to keep the shift below 32.
    int bits = 0;
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    return bits;
}

bool HoldsItems(uint32_t items, uint8_t bits, size_t bytes)
{
    // Surplus bytes are accepted; only too few are refused. The width limit matters because the
    // reader collects a value in 32 bits.
    return bits <= 32 && uint64_t(bytes) >= PackedByteCount(items, bits);
}

const float& FloatAt(const float* source, size_t chunk, size_t stride, int item)
{
    // The stride counts bytes, not floats, so the floats can sit inside larger structures.
    return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(source) + chunk * stride)[item];
}
} // namespace

// ---- integers

void PackedIntVector::PackInts(const uint32_t* values, size_t count)
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    const int bits = WidthOf(largest);
    m_NumItems = uint32_t(std::min<size_t>(count, std::numeric_limits<uint32_t>::max()));
    m_BitSize = uint8_t(bits);
    // The values 1, 5 and 3 need 3 bits each, 9 bits in all, so 2 bytes. Assigning also drops what
    // an earlier pack left behind.
    m_Data.assign(size_t(PackedByteCount(m_NumItems, uint64_t(bits))), 0);
    BitWriter writer(m_Data);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        writer.Write(values[i], bits);
}

void PackedIntVector::PackInts16(const uint16_t* values, size_t count)
{
    // Widening first gives the same width and bytes as PackInts would for equal values.
    std::vector<uint32_t, StlAllocatorWithLabel<uint32_t, kMemTempAlloc>> wide(values, values + count);
    PackInts(wide.data(), wide.size());
}

bool PackedIntVector::IsConsistent() const { return HoldsItems(m_NumItems, m_BitSize, m_Data.size()); }

bool PackedIntVector::UnpackInts(uint32_t* output) const
{
    if (!IsConsistent())
        return false;
    BitReader reader(m_Data, 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        output[i] = reader.Read(m_BitSize);
    return true;
}

bool PackedIntVector::UnpackInts16(uint16_t* output) const
{
    if (!IsConsistent())
        return false;
    // Checked before anything is written, so a refused vector leaves the
    // output as it was.
    BitReader check(m_Data, 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        if (check.Read(m_BitSize) > 0xFFFFu)
            return false;
    // The checking pass has used up its reader, so the values are read again from bit 0.
    BitReader reader(m_Data, 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        output[i] = uint16_t(reader.Read(m_BitSize));
    return true;
}

uint32_t PackedIntVector::Get(uint32_t index) const
{
    if (!IsConsistent() || index >= m_NumItems)
        return 0;
    // All items share one width, so any of them is reached without walking the stream: at 3 bits,
    // item 2 starts at bit 6 and runs into the second byte.
    BitReader reader(m_Data, uint64_t(index) * m_BitSize);
    return reader.Read(m_BitSize);
}

// ---- floats

bool PackedBitVector::PackFloats(const float* source, int itemsPerChunk, size_t chunkStride, size_t chunkCount, int bitSize, bool adjustBitSize)
{
    // Emptying comes first, so that each early return below leaves an empty vector and not the
    // previous contents.
    m_Data.clear();
    m_NumItems = 0;
    m_Range = 0.0f;
    m_Start = 0.0f;
    m_BitSize = 0;
    if (itemsPerChunk < 0)
        return false;
    const uint64_t items = uint64_t(itemsPerChunk) * uint64_t(chunkCount);
    if (items > std::numeric_limits<uint32_t>::max())
        return false;

    float smallest = std::numeric_limits<float>::infinity();
    float largest = -std::numeric_limits<float>::infinity();
    for (size_t c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const float x = FloatAt(source, c, chunkStride, i);
            // The argument order matters: a comparison with NaN is false, and std::min and
            // std::max then return their first argument, so NaN never enters the bounds.
            smallest = std::min(smallest, x);
            largest = std::max(largest, x);
        }
    // No items, or only NaN: nothing to span.
    if (!(smallest <= largest))
        smallest = largest = 0.0f;
    float range = largest - smallest;
    // Values spanning more than a float holds cannot be scaled; they pack as
    // their start.
    if (!std::isfinite(range))
        range = 0.0f;

    bitSize = std::clamp(bitSize, 0, 32);
    if (adjustBitSize && range != 0.0f)
    {
        // This keeps the step between codes about equal whatever the range: 10 bits become 12 for
        // a range of 4, and 8 for a range of 0.25.
        bitSize += int(std::ceil(std::log2(double(range))));
        // Ranges below 2^-bits would adjust to no bits at all; one bit still
        // tells the ends apart.
        bitSize = std::clamp(bitSize, 1, 32);
    }

    m_Start = smallest;
    m_Range = range;
    m_NumItems = uint32_t(items);
    m_BitSize = uint8_t(bitSize);
    m_Data.assign(size_t(PackedByteCount(items, uint64_t(bitSize))), 0);
    if (bitSize == 0)
        return true;
    BitWriter writer(m_Data);
    // A range of 0 gives a factor of 0 instead of a division by zero, and every code becomes 0.
    const float inverse = range != 0.0f ? 1.0f / range : 0.0f;
    const float top = float(MaxValue(bitSize));
    for (size_t c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            float s = (FloatAt(source, c, chunkStride, i) - m_Start) * inverse;
            // The negated comparison also sends NaN to 0, and the upper bound catches a product
            // that rounds to just above 1.
            s = !(s > 0.0f) ? 0.0f : std::min(s, 1.0f);
            // Above 24 bits the float product of the top value rounds up to
            // 2^bits; the code stays the largest one rather than wrapping.
            writer.Write(std::min(FloatToUnsignedSaturated(double(s * top)), MaxValue(bitSize)), bitSize);
        }
    return true;
}

bool PackedBitVector::IsConsistent() const { return HoldsItems(m_NumItems, m_BitSize, m_Data.size()); }

bool PackedBitVector::UnpackFloats(float* destination, int itemsPerChunk, size_t chunkStride, uint32_t firstItem, int64_t chunkCount) const
{
    if (!IsConsistent() || itemsPerChunk <= 0 || firstItem > m_NumItems)
        return false;
    const uint64_t remaining = uint64_t(m_NumItems - firstItem);
    // With 10 items, first item 1 and 4 per chunk, 9 items remain and give 2 chunks; the last item
    // is left unread.
    const uint64_t chunks = chunkCount < 0 ? remaining / uint64_t(itemsPerChunk) : uint64_t(chunkCount);
    if (chunks * uint64_t(itemsPerChunk) > remaining)
        return false;
    // Codes per unit of value. With start -1, range 2 and 8 bits this is 127.5, so code 255
    // unpacks to -1 + 2 = 1. A range or width of 0 makes it useless, and the flat case then
    // answers with the start.
    const float scale = (1.0f / m_Range) * float(MaxValue(m_BitSize));
    const bool flat = m_BitSize == 0 || !(m_Range != 0.0f);
    BitReader reader(m_Data, uint64_t(firstItem) * m_BitSize);
    for (uint64_t c = 0; c < chunks; ++c)
    {
        float* out = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(destination) + size_t(c) * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const uint32_t q = reader.Read(m_BitSize);
            out[i] = flat ? m_Start : m_Start + float(q) / scale;
        }
    }
    return true;
}

// ---- quaternions

void PackedQuatVector::PackQuats(const Quaternionf* values, size_t count)
{
    // The cap keeps four bytes per quaternion within a 32-bit count.
    m_NumItems = uint32_t(std::min<size_t>(count, std::numeric_limits<uint32_t>::max() / 4));
    m_Data.assign(size_t(m_NumItems) * 4, 0);
    BitWriter writer(m_Data);
    for (uint32_t n = 0; n < m_NumItems; ++n)
    {
        const Quaternionf& q = values[n];
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(q[i]) > std::fabs(q[largest]))
                largest = i;
        // Two bits of index and one of sign: a negative largest component at index 2 is written as
        // 2 | 4 = 6. On equal magnitudes the lowest index wins.
        writer.Write(uint32_t(largest) | (q[largest] < 0.0f ? 4u : 0u), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            // The component after the largest, wrapping from 3 to 0, gets one bit less, so that 3
            // + 9 + 10 + 10 fills exactly 32 bits. UnpackQuats must choose the widths by the same
            // rule.
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            const double s = (double(q[i]) + 1.0) * 0.5;
            writer.Write(FloatToUnsignedSaturated(std::clamp(s, 0.0, 1.0) * double(MaxValue(bits))), bits);
        }
    }
}

bool PackedQuatVector::IsConsistent() const { return uint64_t(m_Data.size()) >= uint64_t(m_NumItems) * 4; }

bool PackedQuatVector::UnpackQuats(Quaternionf* output) const
{
    if (!IsConsistent())
        return false;
    BitReader reader(m_Data, 0);
    for (uint32_t n = 0; n < m_NumItems; ++n)
    {
        const uint32_t code = reader.Read(3);
        const int largest = int(code & 3u);
        Quaternionf q;
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            // Undoes the mapping of -1..1 onto the codes: at 10 bits, code 0 gives -1 and code
            // 1023 gives 1023 / 511.5 - 1 = 1.
            const double c = double(reader.Read(bits)) / (double(MaxValue(bits)) * 0.5) - 1.0;
            q[i] = float(c);
            sum += c * c;
        }
        // Damaged codes can make the other three exceed a unit length.
        const float rest = float(std::sqrt(std::max(0.0, 1.0 - sum)));
        // The largest component is not stored but follows from unit length: with the others at
        // 0.6, 0 and 0 it is 0.8. Input of another length therefore does not come back as it was.
        q[largest] = (code & 4u) != 0 ? -rest : rest;
        output[n] = q;
    }
    return true;
}
