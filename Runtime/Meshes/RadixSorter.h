#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

// Least-significant-byte-first radix sort of 32-bit keys into ranks (indices
// into the keys, in sorted order), stable. The ranks of one sort are where
// the next sort of as many keys starts, so chained sorts by a minor key, then
// a major one, order by both. Keys already in order cost one pass.
class RadixSorter
{
public:
    // The ranks of keys[0 .. count): kept until the next Sort.
    const uint32_t* Sort(const uint32_t* keys, uint32_t count, bool isSigned);
    const uint32_t* GetRanks() const { return m_Ranks.data(); }

private:
    using RankArray = std::vector<uint32_t, StlAllocatorWithLabel<uint32_t, kMemTempAlloc>>;
    RankArray m_Ranks, m_Scratch;
    uint32_t m_Capacity = 0;
    uint32_t m_Count = 0;
};
