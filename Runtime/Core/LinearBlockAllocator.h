#pragma once
#include <cstddef>
#include <list>
#include "Runtime/Core/MemoryManager.h"

// Hands out pieces of memory in order from a list of large blocks and gives
// them all back at once; pieces are never freed one by one, and no
// destructor runs. Callers pass the alignment of what they place in a
// piece (alignof(T)): a fixed 4 would misalign pointers on 64-bit.
class LinearBlockAllocator
{
public:
    LinearBlockAllocator(size_t defaultBlockSize, MemoryLabel label);
    ~LinearBlockAllocator() { Purge(true); }
    LinearBlockAllocator(const LinearBlockAllocator&) = delete;
    LinearBlockAllocator& operator=(const LinearBlockAllocator&) = delete;

    // `size` bytes aligned to `alignment`, a power of two.
    void* Allocate(size_t size, size_t alignment);

    template<class T>
    T* Allocate(size_t count = 1)
    {
        return static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
    }

    // With `releaseAll`, every block goes; without, every block but the
    // first, whose whole size is then free again.
    void Purge(bool releaseAll);

    size_t GetBlockCount() const { return m_Blocks.size(); }
    // The current block's size and the bytes still free in it (0 without a
    // block).
    size_t GetCurrentBlockSize() const { return m_Blocks.empty() ? 0 : m_Blocks.back().size; }
    size_t GetCurrentBlockFree() const;

private:
    struct Block
    {
        char* start;
        char* current;
        size_t size;
        MemoryLabel label;
    };

    void AddBlock(size_t size);

    std::list<Block, StlAllocatorWithLabel<Block, kMemPoolAlloc>> m_Blocks;
    size_t m_DefaultBlockSize;
    MemoryLabel m_Label;
};
