/*
 * Packs ints, floats and quaternions into tight bit streams and unpacks them again. Writer and
 * reader both go from the lowest bit of each byte upwards and must be called with the same widths
 * in the same order, as the stream holds no markers. Each unpack first checks that the bytes cover
 * the stored item count, because the reader itself has no bounds check.
 */
#include "Runtime/Animation/PackedVectors.h"
#include <algorithm>
#include <cmath>

namespace
{
// Bytes that `items` values of `bits` bits take.
uint64_t PackedByteCount(uint64_t items, uint64_t bits) { return (items * bits + 7) / 8; }

// Bits are only ever set, never cleared, so the bytes must be zeroed and sized beforehand. Writing
// 5 in 3 bits and then 1 in 2 bits gives the byte 13.
class BitWriter
{
public:
    explicit BitWriter(PackedBytes& bytes) : m_Bytes(bytes) {}
    void Write(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++m_Bit)
            if ((value >> i) & 1u)
                m_Bytes[m_Bit >> 3] |= uint8_t(1u << (m_Bit & 7));
    }

private:
    PackedBytes& m_Bytes;
    uint64_t m_Bit = 0;
};

class BitReader
{
public:
    BitReader(const PackedBytes& bytes, uint64_t firstBit) : m_Bytes(bytes), m_Bit(firstBit) {}
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++m_Bit)
            value |= uint32_t((m_Bytes[size_t(m_Bit >> 3)] >> (m_Bit & 7)) & 1u) << i;
        return value;
    }

private:
    const PackedBytes& m_Bytes;
    uint64_t m_Bit;
};

// Width 32 has its own case because shifting a 32-bit value by 32 is undefined.
uint32_t MaxValue(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

// x in [0, 1] (NaN as 0) scaled to the full range of the width.
uint32_t Quantise(double x, int bits)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends up as 0.
    if (!(x > 0.0))
        return 0;
    // The conversion truncates: 0.5 in 9 bits is 255.5 and becomes 255.
    return uint32_t(std::min(x, 1.0) * double(MaxValue(bits)));
}
} // namespace

void PackedIntVector::PackInts(const uint32_t* values, size_t count)
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    // Finds the narrowest width that holds the largest value: 5 needs 3 bits. If all are zero the
    // width is 0 and no bytes are stored.
    int bits = 0;
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    m_NumItems = uint32_t(count);
    m_BitSize = uint8_t(bits);
    m_Data.assign(size_t(PackedByteCount(count, uint64_t(bits))), 0);
    BitWriter writer(m_Data);
    for (size_t i = 0; i < count; ++i)
        writer.Write(values[i], bits);
}

bool PackedIntVector::IsConsistent() const
{
    return m_BitSize <= 32 && uint64_t(m_Data.size()) >= PackedByteCount(m_NumItems, m_BitSize);
}

// The output needs room for all m_NumItems values; it is left untouched on failure.
bool PackedIntVector::UnpackInts(uint32_t* output) const
{
    if (!IsConsistent())
        return false;
    BitReader reader(m_Data, 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        output[i] = reader.Read(m_BitSize);
    return true;
}

void PackedBitVector::PackFloats(const float* values, size_t count, size_t stride, int bitSize)
{
    bitSize = std::clamp(bitSize, 0, 32);
    // The stride is in bytes, so one component of an interleaved array can be packed.
    auto at = [values, stride](size_t i) { return *reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(values) + i * stride); };
    float smallest = count > 0 ? at(0) : 0.0f;
    float largest = smallest;
    for (size_t i = 1; i < count; ++i)
    {
        smallest = std::min(smallest, at(i));
        largest = std::max(largest, at(i));
    }
    m_NumItems = uint32_t(count);
    m_Start = smallest;
    m_Range = largest - smallest;
    m_BitSize = uint8_t(bitSize);
    m_Data.assign(size_t(PackedByteCount(count, uint64_t(bitSize))), 0);
    BitWriter writer(m_Data);
    for (size_t i = 0; i < count; ++i)
    {
        // Equal values have no range to divide by; they are written as 0 and come back as m_Start.
        const double x = m_Range > 0.0f ? (double(at(i)) - double(m_Start)) / double(m_Range) : 0.0;
        writer.Write(Quantise(x, bitSize), bitSize);
    }
}

bool PackedBitVector::IsConsistent() const
{
    return m_BitSize <= 32 && uint64_t(m_Data.size()) >= PackedByteCount(m_NumItems, m_BitSize);
}

bool PackedBitVector::UnpackFloats(float* output, size_t first, size_t count) const
{
    // Testing first on its own keeps the subtraction from wrapping. Of 10 items, 3 from index 8
    // are refused as only 2 remain.
    if (!IsConsistent() || first > m_NumItems || count > m_NumItems - first)
        return false;
    // Quantised steps per unit of value. For 2 to 6 in 2 bits this is 0.75; a 4 is stored as 1 and
    // returns as about 3.33. With a zero range the scale goes unused below.
    const float scale = (1.0f / m_Range) * float(MaxValue(m_BitSize));
    BitReader reader(m_Data, uint64_t(first) * m_BitSize);
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t q = reader.Read(m_BitSize);
        output[i] = m_BitSize == 0 || !(m_Range != 0.0f) ? m_Start : float(q) / scale + m_Start;
    }
    return true;
}

// Each quaternion takes 32 bits: 3 for the index and sign of its largest component, then 9, 10 and
// 10 for the others. The largest is not stored but worked out from unit length, so the input must
// be normalised.
void PackedQuatVector::PackQuats(const Quaternionf* values, size_t count)
{
    m_NumItems = uint32_t(count);
    m_Data.assign(count * 4, 0);
    BitWriter writer(m_Data);
    for (size_t n = 0; n < count; ++n)
    {
        const Quaternionf& q = values[n];
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(q[i]) > std::fabs(q[largest]))
                largest = i;
        writer.Write(uint32_t(largest) | (q[largest] < 0.0f ? 4u : 0u), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            // The component after the largest, wrapping round, gets the 9 bits; if w is largest,
            // that is x. UnpackQuats must choose the same one.
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            writer.Write(Quantise((double(q[i]) + 1.0) * 0.5, bits), bits);
        }
    }
}

bool PackedQuatVector::IsConsistent() const
{
    return uint64_t(m_Data.size()) >= uint64_t(m_NumItems) * 4;
}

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
            const double c = double(reader.Read(bits)) / (double(MaxValue(bits)) * 0.5) - 1.0;
            q[i] = float(c);
            sum += c * c;
        }
        // Rounding can push the sum of squares past 1, and the clamp keeps the root from becoming
        // NaN.
        const float rest = float(std::sqrt(std::max(0.0, 1.0 - sum)));
        q[largest] = (code & 4u) != 0 ? -rest : rest;
        output[n] = q;
    }
    return true;
}
