/*
 * Exercises the allocators from the bottom up: block header, live-block registry, default
 * allocator, TLSF heap, pool heap, per-thread stack with its thread-local front, and the
 * new/delete allocator. Blocks are filled with a seeded pattern by Fill and read back with
 * HasPattern after moves, so lost or overlapping data shows up as a mismatch. The registries,
 * heaps and stacks under test belong to one test or its fixture, which lets counters be compared
 * with exact totals. The stack tests also depend on the global memory manager, whose overflow
 * label takes what does not fit.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>
#include "Runtime/Core/AllocationHeader.h"
#include "Runtime/Core/BlockRegistry.h"
#include "Runtime/Core/DynamicHeapAllocator.h"
#include "Runtime/Core/IphoneNewLabelAllocator.h"
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Core/StackAllocator.h"
#include "Runtime/Core/TLSAllocator.h"
#include "Runtime/Core/TevloDefaultAllocator.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/SpinLock.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Core/Tlsf.h"

namespace
{
// Works only for powers of two, where `align - 1` masks the low bits. For 64 the mask is 63:
// address 0x1040 leaves 0 and counts as aligned, 0x1050 leaves 16 and does not.
bool IsAligned(const void* p, size_t align)
{
    return (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
}

// Byte i becomes seed + 7 * i modulo 256, so seed 3 starts 3, 10, 17. Because 7 is odd the values
// repeat only after 256 bytes, and data shifted by fewer bytes than that cannot match.
void Fill(void* p, size_t size, unsigned char seed)
{
    unsigned char* bytes = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
}

// The pattern depends only on the seed and the offset from the start, so a shorter prefix can be
// checked after a block has shrunk or grown.
bool HasPattern(const void* p, size_t size, unsigned char seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    }
    return true;
}
}

// --- Block header -----------------------------------------------------------

TEST(AllocationHeaderTest, PaddingWordOnlyWhenAlignmentNeedsIt)
{
    // With the buffer aligned to 64, the raw offsets in the table alone decide the padding for
    // alignments up to 64.
    alignas(64) unsigned char buffer[512];
    struct Case
    {
        size_t rawOffset;
        size_t align;
        size_t expectedPadding;
    };
    const size_t h = AllocationHeader::kHeaderSize;
    // Padding has to bring raw + padding + header to the alignment. In the last case raw is at 72,
    // the padding is 24 - h, and the block lands at 72 + 24 = 96, a multiple of 32.
    const Case cases[] = {
        {64 - h, 16, 0},   // raw + header already 16-aligned: no padding word
        {64, 16, 16 - h},
        {64, 64, 64 - h},
        {64 - h, 64, 0},
        {64 + 8, 32, 32 - 8 - h},
    };
    for (const Case& c : cases)
    {
        void* raw = buffer + c.rawOffset;
        ASSERT_EQ(AllocationHeader::GetPadding(raw, c.align), c.expectedPadding) << c.rawOffset << "/" << c.align;
        // 1234 is only a size to record in the header; the buffer itself has 512 bytes.
        void* ptr = AllocationHeader::Write(raw, 1234, c.align);
        EXPECT_TRUE(IsAligned(ptr, c.align));
        EXPECT_EQ(static_cast<unsigned char*>(ptr), buffer + c.rawOffset + c.expectedPadding + h);
        // The lowest bit of the header word must be set exactly when there is padding.
        EXPECT_EQ(AllocationHeader::GetHeaderWord(ptr) & 1, c.expectedPadding != 0 ? 1u : 0u);
        EXPECT_EQ(AllocationHeader::GetSize(ptr), 1234u);
        EXPECT_EQ(AllocationHeader::GetRaw(ptr), raw);
        // GetRequiredSize is given no address, so its answer has to cover the padding of whichever
        // raw address turns up.
        EXPECT_LE(c.expectedPadding + h + 1234, AllocationHeader::GetRequiredSize(1234, c.align));
    }
    // Adding a header to this size would wrap around; 0 is the answer that refuses it.
    EXPECT_EQ(AllocationHeader::GetRequiredSize(SIZE_MAX - 4, 16), 0u);
}

// --- Live-block registry ----------------------------------------------------

TEST(BlockRegistryTest, RecordsExactAddressesWithoutAliasing)
{
    BlockRegistry registry(BlockRegistry::Concurrency::kCallerSerialises);
    size_t nodeBytes = 0;
    alignas(16) static unsigned char block[64];
    const uintptr_t base = reinterpret_cast<uintptr_t>(block);
    ASSERT_TRUE(registry.Insert(block, nodeBytes));
    // A new registry has no nodes yet, so the first insertion must report some.
    EXPECT_GT(nodeBytes, 0u);
    EXPECT_TRUE(registry.Contains(block));
    EXPECT_FALSE(registry.Contains(block + 16));
    // Only the exact start of a block counts; an address one byte in must not be rounded down to
    // it.
    EXPECT_FALSE(registry.Contains(block + 1));
    // Addresses that differ only above bit 31 must not alias.
    for (int bit : {32, 36, 40, 44, 47})
        EXPECT_FALSE(registry.Contains(reinterpret_cast<void*>(base ^ (uintptr_t(1) << bit)))) << bit;
    // Beyond 48 bits nothing is recorded, and questions about it are safe.
    EXPECT_FALSE(registry.Insert(reinterpret_cast<void*>(uintptr_t(1) << 50), nodeBytes));
    // Dropping the bits above 48 would turn this address into the recorded block, so the answer
    // must still be no.
    EXPECT_FALSE(registry.Contains(reinterpret_cast<void*>(base | (uintptr_t(1) << 56))));
    EXPECT_FALSE(registry.Contains(nullptr));

    size_t releasedBytes = 0;
    registry.Remove(block, releasedBytes);
    EXPECT_FALSE(registry.Contains(block));
    // The block was the only one in its lowest node, so removing it releases exactly one node of
    // level 4.
    EXPECT_EQ(releasedBytes, BlockRegistry::GetNodeSize(4));
    // The emptied leaf serves the next insertion.
    size_t reusedBytes = 0;
    ASSERT_TRUE(registry.Insert(block, reusedBytes));
    // The upper levels stayed in place, so this insertion reports one leaf and nothing else.
    EXPECT_EQ(reusedBytes, BlockRegistry::GetNodeSize(4));
    EXPECT_TRUE(registry.Contains(block));
}

TEST(BlockRegistryTest, ConcurrentInsertsAndRemovesKeepEveryBit)
{
    BlockRegistry registry(BlockRegistry::Concurrency::kLockFree);
    constexpr int kThreads = 4;
    constexpr int kBlocks = 2000;
    std::vector<std::vector<void*>> blocks(kThreads);
    // The addresses are only keys and are never dereferenced. They interleave the threads:
    // 0x100000 belongs to thread 0, 0x100010 to thread 1, 0x100020 to thread 2, 0x100030 to thread
    // 3, and 0x100040 to thread 0 again. Neighbouring entries are therefore changed by different
    // threads, where an update that is not atomic would lose one.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kBlocks; ++i)
            blocks[t].push_back(reinterpret_cast<void*>(uintptr_t(0x100000) + (uintptr_t(i) * kThreads + t) * 16));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            size_t nodeBytes = 0;
            for (void* p : blocks[t])
                registry.Insert(p, nodeBytes);
            // Even positions are taken out again while other threads may still be inserting next
            // to them, so of 2000 blocks per thread the 1000 at odd positions must remain.
            for (size_t i = 0; i < blocks[t].size(); i += 2)
                registry.Remove(blocks[t][i], nodeBytes);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        for (int i = 0; i < kBlocks; ++i)
        {
            ASSERT_EQ(registry.Contains(blocks[t][i]), i % 2 == 1) << t << " " << i;
        }
    }
}

TEST(BlockRegistryTest, QuestionsWithoutTheLockStayExactWhileLeavesAreReleasedAndReused)
{
    // One writer (under its lock) empties leaves and fills them for other
    // ranges again, over and over; readers without the lock ask about blocks
    // that stay recorded and about addresses in the churning leaves that are
    // never recorded. Unsure answers are asked again under the lock.
    BlockRegistry registry(BlockRegistry::Concurrency::kCallerSerialises);
    SpinLock lock;
    constexpr uintptr_t kLeafSpan = uintptr_t(1) << BlockRegistry::kLeafKeyShift;
    constexpr uintptr_t kBase = uintptr_t(0x40000000);
    std::vector<void*> kept;
    std::vector<void*> never;
    // Counted in leaves from kBase, the kept blocks sit in leaves 0, 4 and so on up to 60, and the
    // never-recorded addresses in leaves 64 to 79. The writer below works in leaves 64 to 95, so
    // the leaves it empties hold no kept block.
    for (uintptr_t i = 0; i < 16; ++i)
    {
        kept.push_back(reinterpret_cast<void*>(kBase + i * kLeafSpan * 4 + 32));
        // Same offset inside every churning leaf as blocks the writer records.
        never.push_back(reinterpret_cast<void*>(kBase + (64 + i) * kLeafSpan + 48));
    }
    size_t bytes = 0;
    for (void* p : kept)
        ASSERT_TRUE(registry.Insert(p, bytes));
    // Asked before the threads start: with no writer at work the unlocked question must give a
    // definite answer.
    EXPECT_EQ(registry.ContainsUnlocked(kept[0]), BlockRegistry::Answer::kYes);
    EXPECT_EQ(registry.ContainsUnlocked(static_cast<char*>(kept[0]) + 16), BlockRegistry::Answer::kNo);
    EXPECT_EQ(registry.ContainsUnlocked(never[0]), BlockRegistry::Answer::kNo);

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
    {
        readers.emplace_back([&] {
            auto ask = [&](const void* p) {
                const BlockRegistry::Answer answer = registry.ContainsUnlocked(p);
                if (answer != BlockRegistry::Answer::kUnsure)
                    return answer == BlockRegistry::Answer::kYes;
                // Contains relies on callers being serialised, so the second question takes the
                // same lock that the writer holds around Insert and Remove.
                SpinLock::Guard guard(lock);
                return registry.Contains(p);
            };
            while (!stop.load(std::memory_order_relaxed))
            {
                // A kept block reported missing and a never-recorded address reported present both
                // count as wrong. The counter is atomic because two readers add to it.
                for (void* p : kept)
                    wrong += ask(p) ? 0 : 1;
                for (void* p : never)
                    wrong += ask(p) ? 1 : 0;
            }
        });
    }
    for (int round = 0; round < 2000; ++round)
    {
        // Each round records one block per churning leaf, at a bit that the
        // never-recorded addresses of other leaves use, then releases it.
        std::vector<void*> churn;
        // The leaf moves on by one with the round and wraps after 32; odd i uses offset 48 and
        // even i offset 64. For i = 1, round 0 gives leaf 65 and round 16 gives leaf 81, both at
        // offset 48.
        for (uintptr_t i = 0; i < 16; ++i)
            churn.push_back(reinterpret_cast<void*>(kBase + (64 + (i + uintptr_t(round)) % 32) * kLeafSpan + 48 + ((i & 1) ? 0 : 16)));
        for (void* p : churn)
        {
            // Recording one of the never-recorded addresses would make a reader's "yes" correct
            // and the test fail. In round 0 the odd entries are such addresses and are skipped; in
            // round 16 they fall into leaves 81 to 95 and are recorded.
            if (std::find(never.begin(), never.end(), p) != never.end())
                continue;
            SpinLock::Guard guard(lock);
            registry.Insert(p, bytes);
        }
        for (void* p : churn)
        {
            // The lock is taken per block, not around the loop, so readers can ask between two
            // removals, while a leaf is being released.
            SpinLock::Guard guard(lock);
            registry.Remove(p, bytes);
        }
    }
    // The readers loop until this is set. They are joined before `wrong` is compared, so their
    // last additions are included.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

// --- Default allocator ------------------------------------------------------

TEST(TevloDefaultAllocatorTest, AllocatesAlignedOwnedBlocksAndKeepsStatistics)
{
    TevloDefaultAllocator allocator("TEST_DEFAULT");
    std::vector<void*> blocks;
    size_t total = 0;
    // The sizes are 116, 132, 164, 356 and 4196 bytes, 4964 in total.
    for (int align : {16, 32, 64, 256, 4096})
    {
        void* p = allocator.Allocate(100 + align, align);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, size_t(align))) << align;
        EXPECT_TRUE(allocator.Owns(p));
        // Ownership is a matter of exact block starts; an address 16 bytes into the block does not
        // count.
        EXPECT_FALSE(allocator.Owns(static_cast<char*>(p) + 16));
        EXPECT_EQ(allocator.GetBlockSize(p), size_t(100 + align));
        Fill(p, 100 + align, 3);
        blocks.push_back(p);
        total += 100 + align;
    }
    EXPECT_EQ(allocator.GetUsedBytes(), total);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 5);
    // Used bytes are the callers' sizes, while reserved bytes add a fixed overhead per block. The
    // next check is only a lower bound, as further bookkeeping may come on top.
    EXPECT_EQ(allocator.GetReservedBytes(), total + 5 * TevloDefaultAllocator::kBlockOverhead);
    EXPECT_GE(allocator.GetUsedBytesWithOverhead(), total + 5 * TevloDefaultAllocator::kBlockOverhead);

    int local = 0;
    void* foreign = malloc(64);
    EXPECT_FALSE(allocator.Owns(&local));
    EXPECT_FALSE(allocator.Owns(foreign));
    EXPECT_FALSE(allocator.Owns(nullptr));
    // A refusal must leave the memory untouched, because `foreign` is still released with free
    // below.
    EXPECT_FALSE(allocator.TryDeallocate(foreign));
    EXPECT_FALSE(allocator.TryDeallocate(&local));
    free(foreign);

    // Read while the five blocks are live, so that the drop after releasing them can be split into
    // block overhead and registry nodes further down.
    const size_t bookkeepingWhileLive = allocator.GetBookKeepingBytes();
    EXPECT_TRUE(allocator.TryDeallocate(blocks.back()));
    EXPECT_FALSE(allocator.Owns(blocks.back()));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 4);
    // Stops one short because TryDeallocate has already released the last block.
    for (size_t i = 0; i + 1 < blocks.size(); ++i)
        allocator.Deallocate(blocks[i]);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    // The peak is kept after the blocks are gone.
    EXPECT_EQ(allocator.GetPeakUsedBytes(), total);
    for (void* p : blocks)
        EXPECT_FALSE(allocator.Owns(p));
    // Leaves go with their last block; the upper levels stay.
    const size_t released = bookkeepingWhileLive - 5 * TevloDefaultAllocator::kBlockOverhead - allocator.GetBookKeepingBytes();
    // What is left of the drop after five block overheads must be registry leaves. How many leaves
    // the blocks shared depends on their addresses, so the test asks only for more than zero and a
    // whole multiple of one leaf's size.
    EXPECT_GT(released, 0u);
    EXPECT_EQ(released % BlockRegistry::GetNodeSize(4), 0u);
}

TEST(TevloDefaultAllocatorTest, ReallocateKeepsDataAcrossAlignmentChanges)
{
    TevloDefaultAllocator allocator("TEST_DEFAULT");
    // Reallocating null has to behave like a plain allocation and give an owned block.
    void* fromNull = allocator.Reallocate(nullptr, 24, 16);
    EXPECT_TRUE(allocator.Owns(fromNull));
    allocator.Deallocate(fromNull);
    struct Step
    {
        size_t size;
        int align;
    };
    // Shrinking the alignment leaves more padding than the new request needs.
    const Step steps[] = {{200, 4096}, {200, 16}, {5000, 64}, {40, 16}, {40, 2048}, {100000, 16}};
    void* p = allocator.Allocate(200, 4096);
    ASSERT_NE(p, nullptr);
    Fill(p, 200, 9);
    size_t kept = 200;
    for (const Step& step : steps)
    {
        void* q = allocator.Reallocate(p, step.size, step.align);
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(IsAligned(q, size_t(step.align)));
        // Only bytes that survived the smallest size so far can still be checked: 200 up to the
        // step to 5000, then 40 from there on, even after growing to 100000.
        kept = std::min(kept, step.size);
        EXPECT_TRUE(HasPattern(q, kept, 9)) << step.size << "/" << step.align;
        EXPECT_TRUE(allocator.Owns(q));
        // A block may stay where it is; only after a move must the old address be unknown.
        if (q != p)
        {
            EXPECT_FALSE(allocator.Owns(p));
        }
        EXPECT_EQ(allocator.GetUsedBytes(), step.size);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
        p = q;
    }
    allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    // The size leaves no room for header and alignment before wrapping around, so it must be
    // refused with null.
    EXPECT_EQ(allocator.Allocate(SIZE_MAX - 8, 16), nullptr);
}

// A registry that cannot record the moved block's address leaves the old
// block where the caller can keep it: a null answer changes nothing, so a
// caller that frees the old pointer after a null answer frees it once.
TEST(TevloDefaultAllocatorTest, ReallocateThatCannotRecordTheMovedBlockKeepsTheOldOne)
{
    struct Case
    {
        size_t from;
        int fromAlign;
        size_t to;
        int toAlign;
    };
    // Far larger targets land in memory mapped away from the small blocks, so
    // the registry needs new nodes to record them.
    const Case cases[] = {{64, 16, 8u << 20, 16}, {300, 64, 12u << 20, 4096}, {40000, 16, 16u << 20, 16}};
    for (const Case& c : cases)
    {
        // A registry of its own, so no leaf released by an earlier case is
        // spare: recording the moved address needs a new node.
        TevloDefaultAllocator allocator("TEST_DEFAULT");
        void* p = allocator.Allocate(c.from, c.fromAlign);
        ASSERT_NE(p, nullptr);
        Fill(p, c.from, 5);
        // Node creation on this thread is made to fail while the block is reallocated, and the 0
        // below ends that. Left on, it would also defeat the second Reallocate, which is expected
        // to succeed.
        BlockRegistry::FailNextNodesOnThisThread(1000);
        void* q = allocator.Reallocate(p, c.to, c.toAlign);
        BlockRegistry::FailNextNodesOnThisThread(0);
        EXPECT_EQ(q, nullptr) << c.to;
        EXPECT_TRUE(allocator.Owns(p));
        EXPECT_TRUE(HasPattern(p, c.from, 5));
        // Size, used bytes and block count must read as if the failed call had never happened; a
        // half-finished move would show here.
        EXPECT_EQ(allocator.GetBlockSize(p), c.from);
        EXPECT_EQ(allocator.GetUsedBytes(), c.from);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
        // With the registry able to grow again the same request moves the data.
        void* moved = allocator.Reallocate(p, c.to, c.toAlign);
        ASSERT_NE(moved, nullptr);
        EXPECT_TRUE(IsAligned(moved, size_t(c.toAlign)));
        EXPECT_TRUE(HasPattern(moved, c.from, 5));
        EXPECT_TRUE(allocator.Owns(moved));
        EXPECT_EQ(allocator.GetUsedBytes(), c.to);
        allocator.Deallocate(moved);
        EXPECT_EQ(allocator.GetUsedBytes(), 0u);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    }
}

// --- TLSF -------------------------------------------------------------------

TEST(TlsfTest, RefusesPoolsOutsideTheSupportedSizes)
{
    // A vector of size_t gives storage aligned for the heap's words, with 64 words to spare beyond
    // the smallest pool.
    std::vector<size_t> storage(TlsfMinPoolSize() / sizeof(size_t) + 64);
    // The sizes are zero, just under the minimum and just over the maximum. The last claims more
    // memory than the vector holds, so it has to be refused before the pool is written to.
    for (size_t bytes : {size_t(0), TlsfMinPoolSize() - 8, TlsfMaxPoolSize() + 8})
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(TlsfCreateWithPool(storage.data(), bytes), nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("tlsf_create: Pool size must be between "), std::string::npos) << out;
    }
    TlsfHandle tlsf = TlsfCreateWithPool(storage.data(), TlsfMinPoolSize());
    ASSERT_NE(tlsf, nullptr);
    // The smallest pool has room for exactly one block of the smallest size, so the next request
    // for 8 bytes finds nothing.
    void* p = TlsfMalloc(tlsf, TlsfMinBlockSize());
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(TlsfMalloc(tlsf, 8), nullptr);
    TlsfFree(tlsf, p);
    EXPECT_EQ(TlsfCheck(tlsf), 0);
}

TEST(TlsfTest, RandomOperationsKeepBlocksDisjointAndTheHeapSound)
{
    constexpr size_t kPoolBytes = 256 * 1024;
    std::vector<size_t> storage(kPoolBytes / sizeof(size_t));
    TlsfHandle tlsf = TlsfCreateWithPool(storage.data(), kPoolBytes);
    ASSERT_NE(tlsf, nullptr);
    const uintptr_t poolStart = reinterpret_cast<uintptr_t>(storage.data());

    struct Live
    {
        unsigned char* ptr;
        size_t size;
        unsigned char seed;
    };
    std::vector<Live> live;
    // The fixed seed makes a failing sequence repeatable with the same build.
    std::mt19937 rng(1234);
    for (int step = 0; step < 20000; ++step)
    {
        // Allocate, free or reallocate with equal chance; an empty list forces an allocation
        // because the other two need a live block.
        const int action = int(rng() % 3);
        if (action == 0 || live.empty())
        {
            // About one request in eight ranges from 1 to 8000 bytes, the others from 1 to 200, so
            // small and large gaps mix.
            const size_t size = 1 + rng() % ((rng() % 8) == 0 ? 8000 : 200);
            void* p = TlsfMalloc(tlsf, size);
            // A full pool is an expected outcome here; the walk goes on and later frees make room.
            if (p == nullptr)
                continue;
            ASSERT_TRUE(IsAligned(p, sizeof(void*)));
            ASSERT_GE(TlsfBlockSize(p), size);
            ASSERT_GE(reinterpret_cast<uintptr_t>(p), poolStart);
            ASSERT_LE(reinterpret_cast<uintptr_t>(p) + size, poolStart + kPoolBytes);
            // The seed is the step modulo 256, so step 300 writes seed 44. Blocks from nearby
            // steps thus carry different patterns, and one written over another is noticed.
            const unsigned char seed = static_cast<unsigned char>(step);
            Fill(p, size, seed);
            live.push_back({static_cast<unsigned char*>(p), size, seed});
        }
        else if (action == 1)
        {
            const size_t index = rng() % live.size();
            ASSERT_TRUE(HasPattern(live[index].ptr, live[index].size, live[index].seed));
            TlsfFree(tlsf, live[index].ptr);
            // Order in the list does not matter, so the last entry fills the gap instead of
            // shifting the rest.
            live[index] = live.back();
            live.pop_back();
        }
        else
        {
            Live& block = live[rng() % live.size()];
            const size_t size = 1 + rng() % 3000;
            void* q = TlsfRealloc(tlsf, block.ptr, size);
            if (q == nullptr)
            {
                // A failed reallocation must leave the old block live and unchanged, so its entry
                // stays in the list as it is.
                ASSERT_TRUE(HasPattern(block.ptr, block.size, block.seed));
                continue;
            }
            ASSERT_TRUE(HasPattern(q, std::min(size, block.size), block.seed));
            // Written again over the full new size, so that later checks also cover the part
            // gained by growing.
            Fill(q, size, block.seed);
            block.ptr = static_cast<unsigned char*>(q);
            block.size = size;
        }
        if (step % 1000 == 0)
        {
            ASSERT_EQ(TlsfCheck(tlsf), 0) << step;
        }
    }
    for (const Live& block : live)
        ASSERT_TRUE(HasPattern(block.ptr, block.size, block.seed));
    // Once sorted by address, comparing neighbours is enough: if no block reaches into the next,
    // no two blocks overlap.
    std::sort(live.begin(), live.end(), [](const Live& a, const Live& b) { return a.ptr < b.ptr; });
    for (size_t i = 1; i < live.size(); ++i)
        ASSERT_LE(live[i - 1].ptr + live[i - 1].size, live[i].ptr);
    for (const Live& block : live)
        TlsfFree(tlsf, block.ptr);
    EXPECT_EQ(TlsfCheck(tlsf), 0);
    // Everything coalesced back into one free block.
    int freeBlocks = 0, usedBlocks = 0;
    struct Counts
    {
        int* freeBlocks;
        int* usedBlocks;
    } counts{&freeBlocks, &usedBlocks};
    // The walker is a plain function pointer, so the lambda cannot capture and gets the counters
    // through the user pointer.
    TlsfWalkPool(tlsf, [](void*, size_t, int used, void* user) { ++*(used ? static_cast<Counts*>(user)->usedBlocks : static_cast<Counts*>(user)->freeBlocks); }, &counts);
    EXPECT_EQ(freeBlocks, 1);
    EXPECT_EQ(usedBlocks, 0);
}

TEST(TlsfTest, ReallocGrowsInPlaceWhenTheNextBlockIsFree)
{
    constexpr size_t kPoolBytes = 64 * 1024;
    std::vector<size_t> storage(kPoolBytes / sizeof(size_t));
    TlsfHandle tlsf = TlsfCreateWithPool(storage.data(), kPoolBytes);
    void* a = TlsfMalloc(tlsf, 100);
    void* b = TlsfMalloc(tlsf, 100);
    Fill(a, 100, 1);
    // `b` was taken right after `a` from a fresh pool, so freeing it leaves free space directly
    // behind `a`. That is what lets the growth to 1000 bytes keep the address.
    TlsfFree(tlsf, b);
    void* grown = TlsfRealloc(tlsf, a, 1000);
    EXPECT_EQ(grown, a);
    EXPECT_TRUE(HasPattern(grown, 100, 1));
    void* c = TlsfMalloc(tlsf, 100);
    void* moved = TlsfRealloc(tlsf, c, 40000);
    ASSERT_NE(moved, nullptr);
    // A request as large as the pool can never fit. The null answer must leave `moved` live and
    // the heap consistent.
    EXPECT_EQ(TlsfRealloc(tlsf, moved, kPoolBytes), nullptr);
    EXPECT_EQ(TlsfCheck(tlsf), 0);

    testing::internal::CaptureStdout();
    // Without a walker the blocks are printed to stdout. `a` and `moved` are still in use and the
    // rest is free, so both kinds of line must appear.
    TlsfWalkPool(tlsf, nullptr, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" used size: "), std::string::npos) << out;
    EXPECT_NE(out.find(" free size: "), std::string::npos) << out;
}

// --- Fall-back heap ---------------------------------------------------------

class DynamicHeapAllocatorTest : public testing::Test
{
protected:
    // A quarter of this pool is 262,144 bytes, the limit that the large-allocation tests below
    // work around.
    static constexpr size_t kPoolSize = 1024 * 1024;
    // GoogleTest builds a new fixture for each test, so pool and block counts start at zero.
    DynamicHeapAllocator heap{kPoolSize, 0, true, "TEST_HEAP"};
};

TEST_F(DynamicHeapAllocatorTest, PoolsComeAndGoWithTheirBlocks)
{
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(5000, 64);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(IsAligned(b, 64));
    EXPECT_EQ(heap.GetPoolCount(), 1);
    // One pool is reserved as a whole, 1,048,576 bytes, while used bytes count only the callers'
    // 100 + 5000.
    EXPECT_EQ(heap.GetReservedBytes(), kPoolSize);
    EXPECT_EQ(heap.GetUsedBytes(), 5100u);
    EXPECT_TRUE(heap.Owns(a));
    EXPECT_TRUE(heap.Owns(b));
    EXPECT_EQ(heap.GetBlockSize(b), 5000u);
    int local = 0;
    EXPECT_FALSE(heap.Owns(&local));
    heap.Deallocate(a);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    heap.Deallocate(b);
    // The last block of a pool takes the pool with it.
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    // The pool behind this address has been given back, so the heap must no longer claim it.
    EXPECT_FALSE(heap.Owns(a));
}

TEST_F(DynamicHeapAllocatorTest, QuarterPoolRequestsBecomeLargeAllocations)
{
    constexpr size_t kLarge = 300 * 1024;
    void* large = heap.Allocate(kLarge, 16);
    ASSERT_NE(large, nullptr);
    // 307,200 bytes is above the quarter-pool limit, so the block gets memory of its own: no pool
    // appears and the reserved bytes equal the request.
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), kLarge);
    EXPECT_TRUE(heap.Owns(large));
    Fill(large, kLarge, 5);
    void* grown = heap.Reallocate(large, kLarge * 2, 16);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(HasPattern(grown, kLarge, 5));
    EXPECT_EQ(heap.GetReservedBytes(), kLarge * 2);
    heap.Deallocate(grown);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
}

TEST_F(DynamicHeapAllocatorTest, PoolLimitsJudgeTheCallersSize)
{
    // 260,000 bytes is below a quarter pool, though its rounded request
    // (header and alignment included) reaches exactly 262,144.
    constexpr size_t kJustBelowQuarter = 260000;
    // If the rounded size were judged, the block would become a large allocation and the pool
    // count would stay 0.
    void* block = heap.Allocate(kJustBelowQuarter, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_EQ(heap.GetReservedBytes(), kPoolSize);
    heap.Deallocate(block);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
}

TEST_F(DynamicHeapAllocatorTest, ReallocateInPoolKeepsDataAndAlignment)
{
    // This small block keeps the pool occupied throughout, so the pool outlives any move of `p`.
    void* keepPoolAlive = heap.Allocate(32, 16);
    void* p = heap.Allocate(300, 128);
    Fill(p, 300, 11);
    struct Step
    {
        size_t size;
        int align;
    };
    const Step steps[] = {{600, 16}, {600, 256}, {64, 16}, {20000, 32}, {20000, 16}};
    size_t kept = 300;
    for (const Step& step : steps)
    {
        void* q = heap.Reallocate(p, step.size, step.align);
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(IsAligned(q, size_t(step.align)));
        // 300 bytes can be checked until the step to 64; after that only 64, although the block
        // grows to 20000 again.
        kept = std::min(kept, step.size);
        EXPECT_TRUE(HasPattern(q, kept, 11)) << step.size;
        EXPECT_EQ(heap.GetBlockSize(q), step.size);
        p = q;
    }
    EXPECT_EQ(heap.GetUsedBytes(), 32u + 20000u);
    EXPECT_TRUE(heap.VerifyHeap());
    heap.Deallocate(p);
    heap.Deallocate(keepPoolAlive);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}

TEST_F(DynamicHeapAllocatorTest, HistogramsCountFreeAndUsedBlocks)
{
    // Three live blocks of different sizes, so the used buckets must add up to 3 however the sizes
    // are spread.
    void* blocks[3] = {heap.Allocate(100, 16), heap.Allocate(1000, 16), heap.Allocate(3000, 16)};
    int used[32] = {};
    heap.GetUsedBlockHistogram(used, 32);
    int total = 0;
    for (int count : used)
        total += count;
    EXPECT_EQ(total, 3);
    // The used form adds to the caller's buckets.
    heap.GetUsedBlockHistogram(used, 32);
    total = 0;
    for (int count : used)
        total += count;
    EXPECT_EQ(total, 6);

    // Starting from 7 makes a missing reset visible: the first three buckets would then add up to
    // 21 instead of 0.
    int freeBuckets[4] = {7, 7, 7, 7};
    heap.GetFreeBlockHistogram(freeBuckets, 4);
    // The free form clears first; the big remainder lands in the last bucket.
    EXPECT_EQ(freeBuckets[0] + freeBuckets[1] + freeBuckets[2], 0);
    EXPECT_EQ(freeBuckets[3], 1);
    for (void* p : blocks)
        heap.Deallocate(p);
}

TEST_F(DynamicHeapAllocatorTest, UnknownBlockIsReportedAndLeftAlone)
{
    alignas(16) unsigned char fake[64] = {};
    // Gives the local buffer a well-formed header, so that only the heap's own records can tell
    // that it never handed this block out.
    void* ptr = AllocationHeader::Write(fake, 16, 16);
    LogCapture capture;
    heap.Deallocate(ptr);
    ASSERT_EQ(capture.LogEntries().size(), 1u);
    EXPECT_NE(capture.LogEntries()[0].text.find("Could not find reallocpointer in LargeAllocationlist"), std::string::npos);
    // Compares the line number stored in the log entry, so a change to the number passed with this
    // message has to be made here as well.
    EXPECT_EQ(capture.LogEntries()[0].line, 307);
    // The unknown block must not be counted as released, which would take the count below zero.
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
}

// --- Stack allocator --------------------------------------------------------

class StackAllocatorTest : public testing::Test
{
protected:
    static constexpr size_t kStackSize = 32 * 1024;
    StackAllocator stack{kStackSize, "TEST_STACK"};
};

TEST_F(StackAllocatorTest, BlocksReleasedOutOfOrderArePoppedWithTheTop)
{
    // Three blocks in rising address order; `b` asks for 64-byte alignment, so there may be a gap
    // between `a` and `b`.
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 64);
    void* c = stack.Allocate(300, 16);
    ASSERT_TRUE(stack.IsInStack(a) && stack.IsInStack(b) && stack.IsInStack(c));
    EXPECT_TRUE(IsAligned(b, 64));
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(stack.GetUsedBytes(), 600u);
    EXPECT_EQ(stack.GetReservedBytes(), kStackSize);

    // `b` lies below the top and cannot be popped yet: its 200 bytes leave the used count, but `c`
    // remains the top block.
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetTopBlock(), c);
    EXPECT_EQ(stack.GetUsedBytes(), 400u);
    // Releasing the top also pops the already released `b` beneath it, so the top falls back to
    // `a` in one step.
    stack.Deallocate(c);
    EXPECT_EQ(stack.GetTopBlock(), a);
    EXPECT_EQ(stack.GetUsedBytes(), 100u);
    // The freed space is handed out again right after a.
    void* d = stack.Allocate(16, 16);
    // `d` needs only 16-byte alignment, so it starts below the address where the 64-aligned `b`
    // began.
    EXPECT_LT(d, b);
    stack.Deallocate(d);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
    EXPECT_FALSE(stack.Owns(a));
}

TEST_F(StackAllocatorTest, RequestsBeyondTheStackOverflowToTheTempOverflowLabel)
{
    BaseAllocator* overflowAllocator = GetMemoryManager().GetAllocator(kMemTempOverflow);
    // Occupies part of the stack, so the next request for the full 32,768 bytes cannot fit. It
    // stays live on purpose to block growth later on.
    void* inStack = stack.Allocate(1000, 16);
    void* big = stack.Allocate(kStackSize, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.IsInStack(big));
    EXPECT_TRUE(overflowAllocator->Owns(big));
    EXPECT_TRUE(stack.Owns(big));
    // The overflow count uses the size reported by the overflow label's allocator, not a figure of
    // the stack's own.
    EXPECT_EQ(stack.GetOverflowBytes(), uint64_t(overflowAllocator->GetBlockSize(big)));
    EXPECT_EQ(stack.GetBlockSize(big), kStackSize);

    Fill(big, kStackSize, 4);
    void* bigger = stack.Reallocate(big, kStackSize * 2, 16);
    ASSERT_NE(bigger, nullptr);
    EXPECT_TRUE(HasPattern(bigger, kStackSize, 4));
    // After the move only the new 65,536 bytes count; the old block's 32,768 must have been taken
    // off.
    EXPECT_EQ(stack.GetOverflowBytes(), uint64_t(kStackSize * 2));
    stack.Deallocate(bigger);
    EXPECT_EQ(stack.GetOverflowBytes(), 0u);
    // The peak outlives the release, because FrameMaintenance needs it to choose the new size.
    EXPECT_EQ(stack.GetPeakOverflowBytes(), uint64_t(kStackSize * 2));
    EXPECT_FALSE(overflowAllocator->Owns(bigger));

    // A stack with a live block is not grown.
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetStackSize(), kStackSize);
    // An explicit resize is refused for the same reason: `inStack` still points into the current
    // memory.
    EXPECT_FALSE(stack.Resize(1024));
    stack.Deallocate(inStack);
    stack.FrameMaintenance(false);
    // Stack size plus overflow peak is 32,768 + 65,536 = 98,304, which rounds up to 131,072. The
    // peak is then cleared, so the next growth is judged on new overflow alone.
    EXPECT_EQ(stack.GetStackSize(), StackAllocator::GetGrownStackSize(kStackSize * 3));
    EXPECT_EQ(stack.GetPeakOverflowBytes(), 0u);
    // The stack size has already been raised, yet the reserved bytes still show the old 32 KiB:
    // choosing a larger size does not by itself take the memory.
    EXPECT_EQ(stack.GetReservedBytes(), kStackSize);
}

// The stack answers for every block of its overflow allocator, so it may be
// asked to shrink one it never handed out; its overflow count must not wrap.
TEST_F(StackAllocatorTest, ReallocatingAForeignOverflowBlockKeepsTheCountSound)
{
    // Allocated directly under the overflow label, so the stack has not counted these 4000 bytes.
    void* foreign = AllocateWithLabel(4000, 16, kMemTempOverflow, kAllocateOptionNone, "", 0);
    ASSERT_TRUE(stack.Owns(foreign));
    void* shrunk = stack.Reallocate(foreign, 100, 16);
    ASSERT_NE(shrunk, nullptr);
    // From here on the stack counts the shrunk block like one of its own. Taking 4000 off a count
    // of 0 would have wrapped to a huge number, which the peak check below would also catch.
    EXPECT_EQ(stack.GetOverflowBytes(), uint64_t(GetMemoryManager().GetAllocator(kMemTempOverflow)->GetBlockSize(shrunk)));
    EXPECT_LE(stack.GetPeakOverflowBytes(), 4000u);
    stack.Deallocate(shrunk);
    EXPECT_EQ(stack.GetOverflowBytes(), 0u);
}

TEST_F(StackAllocatorTest, ReallocateStaysInPlaceWhereTheStackAllows)
{
    void* a = stack.Allocate(100, 16);
    Fill(a, 100, 2);
    EXPECT_EQ(stack.Reallocate(a, 4000, 16), a);  // the top grows in place
    EXPECT_EQ(stack.GetBlockSize(a), 4000u);
    void* b = stack.Allocate(50, 16);
    // 1000 bytes fit within the 4000 that `a` already has, so `b` above it is not disturbed.
    EXPECT_EQ(stack.Reallocate(a, 1000, 16), a);  // a lower block may shrink in place
    void* moved = stack.Reallocate(a, 8000, 16);  // but not grow
    ASSERT_NE(moved, a);
    // Only the first 100 bytes were ever filled, so only those can be compared.
    EXPECT_TRUE(HasPattern(moved, 100, 2));
    EXPECT_EQ(stack.GetTopBlock(), moved);
    // 8000 for the moved block plus 50 for `b`; the place `a` left behind no longer counts as
    // used.
    EXPECT_EQ(stack.GetUsedBytes(), 8050u);
    void* misaligned = stack.Reallocate(b, 50, 4096);  // not aligned as asked: moved
    EXPECT_TRUE(IsAligned(misaligned, 4096));
    stack.Deallocate(misaligned);
    // With the last live block gone, the places given up by the two moves must be popped as well,
    // or the stack would not be empty.
    stack.Deallocate(moved);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetUsedBytes(), 0u);
}

TEST(StackAllocatorGrowthTest, DoublesUpToAMegabyteThenGrowsByMegabytes)
{
    const size_t mb = 1024 * 1024;
    // Up to one megabyte the result is the next power of two: 3 gives 4 and 614,400 gives
    // 1,048,576. Beyond that it is the next full megabyte, so 2 MB + 1 gives 3 MB rather than 4,
    // and exact values stay as they are.
    const std::pair<size_t, size_t> cases[] = {
        {1, 1}, {3, 4}, {600 * 1024, mb}, {mb, mb}, {mb + 1, 2 * mb}, {2 * mb + 1, 3 * mb}, {5 * mb - 3, 5 * mb}};
    for (const auto& [target, expected] : cases)
        EXPECT_EQ(StackAllocator::GetGrownStackSize(target), expected) << target;
}

// --- Thread-local front -----------------------------------------------------

TEST(TLSAllocatorTest, SecondInstanceLogsTheOneInstanceError)
{
    // Has to exist before the allocator is built, since the message comes from the constructor.
    LogCapture capture;
    {
        // The message appears only if another instance is already alive in the process, so the
        // test depends on one existing. The inner scope destroys this one before the checks, which
        // lowers the instance count again.
        TLSAllocator second("SECOND");
    }
    ASSERT_EQ(capture.LogEntries().size(), 1u);
    EXPECT_NE(capture.LogEntries()[0].text.find("Only one instance of the TLS allocator is allowed because of TLS implementation"), std::string::npos);
    // 18 is the number the constructor passes to the log call, not the place of that call in its
    // source.
    EXPECT_EQ(capture.LogEntries()[0].line, 18);
    EXPECT_EQ(capture.LogEntries()[0].mode, int(kLogModeError));
}

// --- New/delete allocator ---------------------------------------------------

TEST(IphoneNewLabelAllocatorTest, OwnsOnlyItsOwnBlocksAndNeverSizesForeignOnes)
{
    IphoneNewLabelAllocator allocator;
    EXPECT_STREQ(allocator.GetName(), "IOS new_delete");
    void* p = allocator.Allocate(100, 16);
    void* aligned = allocator.Allocate(100, 256);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(aligned, nullptr);
    EXPECT_TRUE(IsAligned(aligned, 256));
    EXPECT_TRUE(allocator.Owns(p));
    EXPECT_GE(allocator.GetBlockSize(p), 100u);
    // Two blocks are live here, yet this allocator reports no used bytes.
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);

    // Pointers of other allocators, the stack and static data: no ownership, no size.
    TevloDefaultAllocator other("OTHER");
    void* otherBlock = other.Allocate(64, 16);
    alignas(16) static unsigned char staticData[32];
    alignas(16) unsigned char local[32];
    // The last entry lies inside one of the allocator's own blocks; it is foreign too, because
    // only block starts are recognised.
    for (const void* foreign : {otherBlock, static_cast<void*>(staticData), static_cast<void*>(local), static_cast<void*>(static_cast<char*>(p) + 16)})
    {
        EXPECT_FALSE(allocator.Owns(foreign));
        EXPECT_EQ(allocator.GetBlockSize(foreign), 0u);
        // Null here means refused: `otherBlock` is still released by its own allocator below, so
        // it must not have been freed or moved.
        EXPECT_EQ(allocator.Reallocate(const_cast<void*>(foreign), 10, 16), nullptr);
    }
    other.Deallocate(otherBlock);

    Fill(p, 100, 8);
    void* q = allocator.Reallocate(p, 0, 16);  // size 0 must not free the block behind a null answer
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(allocator.Owns(q));
    void* r = allocator.Reallocate(q, 5000, 64);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(IsAligned(r, 64));
    EXPECT_TRUE(allocator.Owns(r));
    Fill(aligned, 100, 6);
    // Goes from 256-byte to 16-byte alignment while growing, so the first 100 bytes have to
    // survive a change of both.
    void* s = allocator.Reallocate(aligned, 300, 16);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(HasPattern(s, 100, 6));
    allocator.Deallocate(r);
    allocator.Deallocate(s);
    EXPECT_FALSE(allocator.Owns(r));
}

#if defined(__linux__)
#include <fstream>
#include <sstream>
#include <string>
#include "Runtime/Core/LowLevelAllocator.h"

namespace
{
// The kernel's flags of the mapping that holds `at`, or empty.
std::string MappingFlagsOf(const void* at)
{
    // The file lists each mapping as a header line with its address range, followed by "Name:
    // value" lines, among them VmFlags.
    std::ifstream smaps("/proc/self/smaps");
    const uintptr_t address = reinterpret_cast<uintptr_t>(at);
    std::string line;
    bool inside = false;
    std::string header;
    while (std::getline(smaps, line))
    {
        unsigned long from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        // A header such as "7f00-7f10 rw-p 0 08:01" parses as two hex numbers around a dash and
        // has its first colon after the first space. A field line such as "Size: 4 kB" has the
        // colon first and is not taken for a header.
        if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' '))
        {
            // The end address is exclusive; it may already be the start of the next mapping.
            inside = address >= from && address < to;
            if (inside)
                header = line;
            continue;
        }
        // `inside` still refers to the latest header, so these flags belong to the mapping that
        // holds the address. The header is returned with them to make a failure readable.
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return header + " / " + line;
    }
    return {};
}
} // namespace

// Big scenes are many small blocks; the heap they fill is marked for large
// pages, and the blocks stay ordinary blocks.
TEST(LowLevelAllocatorTest, AHeapGrownByManySmallBlocksIsMarkedForLargePages)
{
    if (!LowLevelAllocator::MarksHeapForLargePages())
        GTEST_SKIP() << "this build leaves the heap on small pages";
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(mode, modes);
    // The kernel puts the active mode in brackets, as in "always [madvise] never". A file that
    // cannot be read leaves the string empty and skips the test too.
    if (modes.empty() || modes.find("[never]") != std::string::npos)
        GTEST_SKIP() << "the kernel offers no large pages here";
    std::vector<void*> blocks;
    // 65,536 blocks of 1000 bytes come to about 62.5 MiB, enough small blocks to make the heap
    // grow well past its initial size.
    for (int i = 0; i < 64 * 1024; ++i)
    {
        void* block = LowLevelAllocator::Malloc(1000);
        ASSERT_NE(block, nullptr);
        // Writing the whole block touches its pages and leaves the index modulo 256 for the check
        // below.
        std::memset(block, i & 0xFF, 1000);
        blocks.push_back(block);
    }
    // A block from the middle of the sequence stands for the part of the heap that had to be
    // grown.
    const std::string flags = MappingFlagsOf(blocks[blocks.size() / 2]);
    // "hg" is the kernel's flag for a mapping advised to use huge pages; the leading space makes
    // it match only at the start of a flag.
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
    // Samples every 997th block, 66 in all, at its last byte. Block 997, for example, must still
    // hold 997 - 768 = 229.
    for (size_t i = 0; i < blocks.size(); i += 997)
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[999], static_cast<unsigned char>(i & 0xFF));
    for (void* block : blocks)
        LowLevelAllocator::Free(block);
}
#endif
