/*
 * Checks a fixed-size block pool through what callers can observe: block spacing, chunk counts and
 * refused requests. Each test builds its own pool, so no blocks carry over from one to the next.
 * The chunk count serves as the probe for when the pool took or gave back memory.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryPool.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
TEST(MemoryPool, TinyBlocksAreRaisedToTheMinimum)
{
    MemoryPool pool(false, "tiny", 2, 4096, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlockSize(), MemoryPool::kMinimumBlockSize);
    EXPECT_GE(pool.GetBlockSize(), 4);
    char* a = static_cast<char*>(pool.Allocate());
    char* b = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(b - a, MemoryPool::kMinimumBlockSize);
}

TEST(MemoryPool, ChunksHoldWholeBlocksInAddressOrder)
{
    MemoryPool pool(false, "EventManager", 12, 4096, kMemPoolAlloc);
    // 4096 / 12 leaves 341 whole blocks and 4 spare bytes, so 341 allocations fill one chunk
    // exactly and the next one opens a second.
    EXPECT_EQ(pool.GetBlocksPerChunk(), 341);
    std::vector<char*> blocks;
    for (int i = 0; i < 341; ++i)
        blocks.push_back(static_cast<char*>(pool.Allocate()));
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    for (size_t i = 1; i < blocks.size(); ++i)
        ASSERT_EQ(blocks[i] - blocks[i - 1], 12);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % 16, 0u);

    char* next = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_NE(next, nullptr);

    // A released block is the next one handed out.
    pool.Deallocate(blocks[100]);
    EXPECT_EQ(pool.Allocate(), blocks[100]);
    pool.Deallocate(nullptr);
}

TEST(MemoryPool, RequestLargerThanBlockIsRefused)
{
    MemoryPool pool(false, "EventManager", 12, 4096, kMemPoolAlloc);
    LogCapture capture;
    EXPECT_EQ(pool.AllocateSize(13), nullptr);
    EXPECT_TRUE(capture.Contains("requested larger amount than block size! requested: 13, blocksize: 12"));
    // The line number is matched literally, so this text must follow the line that the pool
    // reports.
    EXPECT_TRUE(capture.Contains("Line: 144)"));
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    EXPECT_NE(pool.AllocateSize(12), nullptr);
}

TEST(MemoryPool, DeallocateAllStartsAFreshChunk)
{
    // 16384 / 24 gives 682 whole blocks, so 1000 allocations need two chunks.
    MemoryPool pool(false, "p", 24, 16384, kMemPoolAlloc);
    for (int i = 0; i < 1000; ++i)
        pool.Allocate();
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 1u);
}
}
