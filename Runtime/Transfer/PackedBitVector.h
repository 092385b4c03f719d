#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Quaternion.h"

// Bit-packed arrays of compressed meshes and compressed animation curves.
// Values are stored one after another, least significant bit first, filling
// each byte from its lowest bit; the bits after the last value are zero. All
// three forms serialize under the type name "PackedBitVector".
//
// Every unpacker checks the stored counts against the bytes first (widths
// above 32, data shorter than items x bits, requests past the last item) and
// answers false with its output untouched, so a damaged file cannot make it
// read past the data or write past the caller's array.
using PackedBytes = std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemSerialization>>;

// Bytes that `items` values of `bits` bits take, in 64 bits so that no
// product wraps.
inline uint64_t PackedByteCount(uint64_t items, uint64_t bits) { return (items * bits + 7) / 8; }

// Unsigned integers of one bit width.
struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    PackedBytes m_Data;
    uint8_t m_BitSize = 0;

    // The width is the fewest bits that hold the largest value (0 for none
    // or all zero).
    void PackInts(const uint32_t* values, size_t count);
    void PackInts16(const uint16_t* values, size_t count);
    // All m_NumItems values into `output`.
    bool UnpackInts(uint32_t* output) const;
    // Values above 16 bits are refused as well.
    bool UnpackInts16(uint16_t* output) const;
    bool IsConsistent() const;
    // The one value at `index` (0 when the vector is not consistent or the
    // index is past the end).
    uint32_t Get(uint32_t index) const;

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

    // `itemsPerChunk` consecutive floats from each of `chunkCount` chunks
    // `chunkStride` bytes apart. With `adjustBitSize` the width grows by
    // log2 of the range (shrinks for ranges below 1, never below 1 bit).
    // False (vector emptied) when the item count does not fit 32 bits.
    bool PackFloats(const float* source, int itemsPerChunk, size_t chunkStride, size_t chunkCount, int bitSize, bool adjustBitSize);
    // Chunks starting at item `firstItem`; `chunkCount` -1 takes every
    // remaining whole chunk.
    bool UnpackFloats(float* destination, int itemsPerChunk, size_t chunkStride, uint32_t firstItem, int64_t chunkCount) const;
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
