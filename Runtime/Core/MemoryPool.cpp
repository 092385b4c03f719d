/*
 * Hands out fixed-size blocks carved from larger chunks and keeps the free ones in a singly linked
 * list whose links lie inside the blocks themselves. An allocation pops the head of that list and
 * adds a chunk only when the list is empty; a release pushes the block back, and chunks return to
 * the labelled allocator only when the whole pool is emptied. A separate process-wide list owns
 * the registered pools and deletes them at shutdown.
 */
#include "Runtime/Core/MemoryPool.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StartupCallbacks.h"
#include <cstdio>
#include <cstring>

// Members initialise in declaration order, so m_BlockSize and m_ChunkSize must be declared before
// m_BlocksPerChunk. The division rounds down: 1000-byte chunks of 48-byte blocks give 20 blocks
// and leave 40 bytes unused.
MemoryPool::MemoryPool(bool, const char*, int blockSize, int chunkSize, MemoryLabel label)
    : m_BlockSize(blockSize < kMinimumBlockSize ? kMinimumBlockSize : blockSize)
    , m_ChunkSize(chunkSize)
    , m_BlocksPerChunk(m_ChunkSize / m_BlockSize)
    , m_Label(label)
{
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::AllocateSize(size_t size)
{
    if (size > size_t(m_BlockSize))
    {
        char message[128];
        snprintf(message, sizeof(message), "requested larger amount than block size! requested: %d, blocksize: %d",
            int(size), m_BlockSize);
        LogMessage(message, 0, "", 144, kLogModeError, 0, 0);
        return nullptr;
    }
    if (m_FreeList == nullptr && !AddChunk())
        return nullptr;
    void* block = m_FreeList;
    // The first bytes of a free block hold the link to the next one, so it must be read before the
    // caller overwrites the block. The memory is not cleared.
    memcpy(&m_FreeList, block, sizeof(void*));
    return block;
}

// The block must come from this pool and not be free already, or the list would gain foreign
// memory or a cycle. The last block released is the next one handed out.
void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    memcpy(block, &m_FreeList, sizeof(void*));
    m_FreeList = block;
}

// Invalidates every block still in use without running destructors. The reset fields let the pool
// grow again from empty.
void MemoryPool::DeallocateAll()
{
    for (size_t i = 0; i < m_ChunkCount; ++i)
        FreeWithLabel(m_Chunks[i], m_Label);
    FreeWithLabel(m_Chunks, m_Label);
    m_Chunks = nullptr;
    m_ChunkCount = 0;
    m_ChunkCapacity = 0;
    m_FreeList = nullptr;
}

bool MemoryPool::AddChunk()
{
    // A block larger than the chunk gives zero blocks per chunk, so growth is refused.
    if (!m_AllowNewChunks || m_BlocksPerChunk <= 0)
        return false;
    char* chunk = static_cast<char*>(AllocateWithLabel(size_t(m_ChunkSize), 16, m_Label, kAllocateOptionNone, "", 0));
    if (chunk == nullptr)
    {
        LogMessage("out of memory!", 0, "", 125, kLogModeError, 0, 0);
        return false;
    }
    if (m_ChunkCount == m_ChunkCapacity)
    {
        size_t capacity = m_ChunkCapacity == 0 ? 1 : m_ChunkCapacity * 2;
        void** chunks = static_cast<void**>(ReallocateWithLabel(m_Chunks, capacity * sizeof(void*), 16, m_Label,
            kAllocateOptionNone, "", 0));
        if (chunks == nullptr)
        {
            // The chunk is not yet recorded in m_Chunks, so DeallocateAll would never release it.
            FreeWithLabel(chunk, m_Label);
            LogMessage("out of memory!", 0, "", 125, kLogModeError, 0, 0);
            return false;
        }
        m_Chunks = chunks;
        m_ChunkCapacity = capacity;
    }
    m_Chunks[m_ChunkCount++] = chunk;

    // Thread the blocks in address order in front of the current free list.
    void* next = m_FreeList;
    // Walking backwards leaves the lowest address at the head: with three 64-byte blocks, offset
    // 128 links to the old list, 64 to 128 and 0 to 64.
    for (int i = m_BlocksPerChunk - 1; i >= 0; --i)
    {
        void* block = chunk + size_t(i) * size_t(m_BlockSize);
        memcpy(block, &next, sizeof(void*));
        next = block;
    }
    m_FreeList = chunk;
    return true;
}

namespace
{
// Pools that live until the process ends; the list itself is created by the
// module's start-up callback and destroyed, with every pool in it, at shutdown.
struct StaticPoolList
{
    MemoryPool** pools;
    size_t count;
    size_t capacity;
};
StaticPoolList* g_StaticPools = nullptr;

void CreateStaticPoolList()
{
    // A pool registered before the start-up callbacks ran already made the
    // list; starting over would lose that pool and never destroy it.
    if (g_StaticPools != nullptr)
        return;
    // Zeroed memory is a valid empty list: the first registration sees count equal to capacity and
    // allocates the array.
    g_StaticPools = static_cast<StaticPoolList*>(TEVLO_CALLOC(kMemPoolAlloc, 1, sizeof(StaticPoolList)));
}

void DestroyStaticPoolList()
{
    if (g_StaticPools == nullptr)
        return;
    for (size_t i = 0; i < g_StaticPools->count; ++i)
        TEVLO_DELETE(g_StaticPools->pools[i], kMemPoolAlloc);
    TEVLO_FREE(kMemPoolAlloc, g_StaticPools->pools);
    TEVLO_FREE(kMemPoolAlloc, g_StaticPools);
    g_StaticPools = nullptr;
}

[[maybe_unused]] int g_StaticPoolCallbacks = RegisterStartupAndShutdownCallbacks(0, CreateStaticPoolList, DestroyStaticPoolList, 0);
}

// Takes ownership: the pool must have been created with TEVLO_NEW under kMemPoolAlloc, since
// shutdown deletes it under that label, and must be registered only once.
void RegisterStaticMemoryPool(MemoryPool* pool)
{
    if (g_StaticPools == nullptr)
        CreateStaticPoolList();
    StaticPoolList& list = *g_StaticPools;
    if (list.count == list.capacity)
    {
        size_t capacity = list.capacity == 0 ? 1 : list.capacity * 2;
        void* grown = TEVLO_REALLOC(kMemPoolAlloc, list.pools, capacity * sizeof(MemoryPool*));
        if (grown == nullptr)
            return;
        list.pools = static_cast<MemoryPool**>(grown);
        list.capacity = capacity;
    }
    list.pools[list.count++] = pool;
}

void StaticInitializeMemoryPools()
{
}
