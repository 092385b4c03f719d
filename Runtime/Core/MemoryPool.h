#pragma once
#include <cstddef>
#include "Runtime/Core/MemoryLabels.h"

// Hands out blocks of one fixed size from large chunks and takes them back
// onto a free list. Blocks are never returned to their chunk one by one; the
// pool gives its memory back only as a whole. One thread at a time.
class MemoryPool
{
public:
    // A free block holds the free-list link in its first word, so no block is
    // smaller than a pointer.
    static constexpr int kMinimumBlockSize = int(sizeof(void*));

    // `threaded` and `name` are accepted for the callers' documentation only.
    MemoryPool(bool threaded, const char* name, int blockSize, int chunkSize, MemoryLabel label);
    ~MemoryPool();

    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate() { return AllocateSize(size_t(m_BlockSize)); }
    void* AllocateSize(size_t size);
    void Deallocate(void* block);
    void DeallocateAll();

    int GetBlockSize() const { return m_BlockSize; }
    int GetChunkSize() const { return m_ChunkSize; }
    int GetBlocksPerChunk() const { return m_BlocksPerChunk; }
    size_t GetChunkCount() const { return m_ChunkCount; }
    MemoryLabel GetLabel() const { return m_Label; }

private:
    bool AddChunk();

    int m_BlockSize;
    int m_ChunkSize;
    int m_BlocksPerChunk;
    void** m_Chunks = nullptr;
    size_t m_ChunkCount = 0;
    size_t m_ChunkCapacity = 0;
    void* m_FreeList = nullptr;
    bool m_AllowNewChunks = true;
    MemoryLabel m_Label;
};

// Pools that live as long as the process: the pool must come from TEVLO_NEW
// under kMemPoolAlloc; the module's shutdown callback destroys it.
void RegisterStaticMemoryPool(MemoryPool* pool);
// The module's start hook, called by the player's engine start. Does nothing.
void StaticInitializeMemoryPools();
