#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Quaternion.h"

// Bit-packed arrays of compressed rotation curves. Values are stored one
// after another, least significant bit first, filling each byte from its
// lowest bit. All three serialize under the type name "PackedBitVector".
using PackedBytes = std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemAnimation>>;

// Unsigned integers of one bit width.
struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    PackedBytes m_Data;
    uint8_t m_BitSize = 0;

    // The width is the fewest bits that hold the largest value.
    void PackInts(const uint32_t* values, size_t count);
    // False (output untouched) when the width is above 32 or the bytes do
    // not hold every item.
    bool UnpackInts(uint32_t* output) const;
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Floats quantised to a bit width over their range.
struct PackedBitVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    PackedBytes m_Data;
    uint8_t m_BitSize = 0;

    // `count` floats `stride` bytes apart.
    void PackFloats(const float* values, size_t count, size_t stride, int bitSize);
    // Items [first, first + count); false (output untouched) when they are
    // not all stored.
    bool UnpackFloats(float* output, size_t first, size_t count) const;
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Unit quaternions in 32 bits each: the index and sign of the largest
// component, then the other three.
struct PackedQuatVector
{
    uint32_t m_NumItems = 0;
    PackedBytes m_Data;

    void PackQuats(const Quaternionf* values, size_t count);
    bool UnpackQuats(Quaternionf* output) const;
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Align();
    }
};
