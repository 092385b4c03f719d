// The per-thread caches of released small blocks in front of the default and
// the new/delete allocators: what a cached block answers, that the statistics
// of all threads add up, and that every way a cache ends gives its blocks back.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <iterator>
#include <cstring>
#include <latch>
#include <new>
#include <thread>
#include <vector>
#include "Runtime/Core/BlockRegistry.h"
#include "Runtime/Core/IphoneNewLabelAllocator.h"
#include "Runtime/Core/LowLevelAllocator.h"
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Core/SmallBlockClasses.h"
#include "Runtime/Core/TevloDefaultAllocator.h"

namespace
{
constexpr size_t kOverhead = TevloDefaultAllocator::kBlockOverhead;

bool IsAligned(const void* p, size_t align)
{
    return (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
}

void Fill(void* p, size_t size, unsigned char seed)
{
    memset(p, seed, size);
}

bool Holds(const void* p, size_t size, unsigned char seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != seed)
            return false;
    return true;
}

#define SKIP_WITHOUT_THREAD_CACHES() \
    if (!SmallBlockClasses::kThreadCachesEnabled) \
    GTEST_SKIP() << "every block goes straight back to the C library in this build"
}

TEST(SmallBlockClassesTest, EveryRequestFitsItsClassWithAQuarterAtMostWasted)
{
    using namespace SmallBlockClasses;
    for (size_t size = 1; size <= 64 * 1024; ++size)
    {
        const size_t classSize = ClassSize(ClassOf(size));
        ASSERT_GE(classSize, size);
        ASSERT_TRUE(size <= 32 || classSize - size < classSize / 4 + 1) << size;
        ASSERT_LE(ClassSize(ClassWithin(classSize + 7)), classSize + 7);
        ASSERT_EQ(ClassWithin(classSize), ClassOf(size));
    }
}

TEST(DefaultAllocatorThreadCacheTest, ReleasedBlocksAreNotOwnedAndServeTheNextRequestsOfTheirSize)
{
    SKIP_WITHOUT_THREAD_CACHES();
    TevloDefaultAllocator allocator("TEST_CACHE");
    // Small 16-byte aligned requests are cached; larger ones and other
    // alignments go straight back.
    struct Case
    {
        size_t size;
        int align;
        bool cached;
    };
    const Case cases[] = {
        {1, 16, true}, {24, 16, true}, {100, 16, true}, {1000, 16, true}, {20000, 16, true},
        {TevloDefaultAllocator::kMaxCachedRequest, 16, true}, {TevloDefaultAllocator::kMaxCachedRequest + 1, 16, false},
        {100, 64, false}, {5000, 4096, false},
    };
    constexpr size_t kCount = sizeof(cases) / sizeof(cases[0]);
    void* blocks[kCount];
    size_t total = 0;
    size_t cachedCount = 0;
    for (size_t i = 0; i < kCount; ++i)
    {
        blocks[i] = allocator.Allocate(cases[i].size, cases[i].align);
        ASSERT_NE(blocks[i], nullptr);
        Fill(blocks[i], cases[i].size, static_cast<unsigned char>(i + 1));
        total += cases[i].size;
        cachedCount += cases[i].cached ? 1 : 0;
    }
    EXPECT_EQ(allocator.GetUsedBytes(), total);
    EXPECT_EQ(allocator.GetPeakUsedBytes(), total);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), int(kCount));
    EXPECT_EQ(allocator.GetReservedBytes(), total + kCount * kOverhead);

    for (size_t i = 0; i < kCount; ++i)
        allocator.Deallocate(blocks[i]);
    EXPECT_EQ(allocator.GetThreadCachedBlockCount(), cachedCount);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    EXPECT_EQ(allocator.GetPeakUsedBytes(), total);
    for (size_t i = 0; i < kCount; ++i)
    {
        // A cached block is not owned, and a second release of it is refused.
        EXPECT_FALSE(allocator.Owns(blocks[i])) << cases[i].size;
        if (cases[i].cached)
        {
            EXPECT_FALSE(allocator.TryDeallocate(blocks[i])) << cases[i].size;
        }
    }
    EXPECT_EQ(allocator.GetThreadCachedBlockCount(), cachedCount);

    // The same requests again, in the other order: each cached size gets its
    // block back, recorded, sized and aligned as a new one.
    for (size_t i = kCount; i-- > 0;)
    {
        void* again = allocator.Allocate(cases[i].size, cases[i].align);
        ASSERT_NE(again, nullptr);
        if (cases[i].cached)
        {
            EXPECT_EQ(again, blocks[i]) << cases[i].size;
        }
        EXPECT_TRUE(allocator.Owns(again));
        EXPECT_TRUE(IsAligned(again, size_t(cases[i].align)));
        EXPECT_EQ(allocator.GetBlockSize(again), cases[i].size);
        Fill(again, cases[i].size, 0x5a);
        blocks[i] = again;
    }
    EXPECT_EQ(allocator.GetThreadCachedBlockCount(), 0u);
    EXPECT_EQ(allocator.GetUsedBytes(), total);

    // A block resized out of its class goes back to the C library, with its data.
    void* grown = allocator.Reallocate(blocks[2], 5000, 16);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(Holds(grown, cases[2].size, 0x5a));
    blocks[2] = grown;
    EXPECT_EQ(allocator.GetUsedBytes(), total - cases[2].size + 5000);
    allocator.Deallocate(grown);
    EXPECT_EQ(allocator.GetThreadCachedBlockCount(), 0u);
    blocks[2] = nullptr;
    for (void* p : blocks)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);

    // The clean-up returns the cache, and the registry's leaves go with it.
    const size_t bookkeepingCached = allocator.GetBookKeepingBytes();
    EXPECT_GT(allocator.GetThreadCachedBlockCount(), 0u);
    allocator.ThreadCleanup();
    EXPECT_EQ(allocator.GetThreadCachedBlockCount(), 0u);
    const size_t released = bookkeepingCached - allocator.GetBookKeepingBytes();
    EXPECT_GT(released, 0u);
    EXPECT_EQ(released % BlockRegistry::GetNodeSize(4), 0u);
    EXPECT_EQ(allocator.GetPeakUsedBytes(), total - cases[2].size + 5000);
}

TEST(DefaultAllocatorThreadCacheTest, StatisticsOfEveryThreadAddUpWhileTheyRunAndAfterTheyEnd)
{
    TevloDefaultAllocator allocator("TEST_CACHE");
    constexpr int kThreads = 4;
    constexpr int kBlocks = 300;
    std::vector<std::vector<void*>> blocks(kThreads);
    std::latch allocated(kThreads);
    std::latch finish(1);
    std::vector<std::thread> threads;
    size_t total = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kBlocks; ++i)
            total += size_t(16 + (i * 53 + t) % 3000);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocks; ++i)
            {
                void* p = allocator.Allocate(size_t(16 + (i * 53 + t) % 3000), 16);
                // A block released at once is cached and must not count.
                allocator.Deallocate(allocator.Allocate(64, 16));
                blocks[t].push_back(p);
            }
            allocated.count_down();
            finish.wait();
        });
    }
    allocated.wait();
    // Every thread still holds its share.
    EXPECT_EQ(allocator.GetUsedBytes(), total);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), kThreads * kBlocks);
    EXPECT_EQ(allocator.GetReservedBytes(), total + size_t(kThreads * kBlocks) * kOverhead);
    EXPECT_GE(allocator.GetPeakUsedBytes(), total);

    // This thread releases the first thread's blocks: its own share goes
    // below zero, the totals stay right.
    size_t released = 0;
    for (int i = 0; i < kBlocks; ++i)
    {
        released += allocator.GetBlockSize(blocks[0][i]);
        ASSERT_TRUE(allocator.TryDeallocate(blocks[0][i]));
    }
    blocks[0].clear();
    EXPECT_EQ(allocator.GetUsedBytes(), total - released);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), (kThreads - 1) * kBlocks);

    finish.count_down();
    for (auto& thread : threads)
        thread.join();
    // The threads' shares joined the shared part when they ended.
    EXPECT_EQ(allocator.GetUsedBytes(), total - released);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), (kThreads - 1) * kBlocks);
    EXPECT_GE(allocator.GetPeakUsedBytes(), total);
    for (auto& list : blocks)
        for (void* p : list)
            allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    allocator.ThreadCleanup();
}

TEST(DefaultAllocatorThreadCacheTest, AThreadsCacheGoesBackAtItsCleanUpOrItsExit)
{
    SKIP_WITHOUT_THREAD_CACHES();
    for (const bool cleanUp : {true, false})
    {
        TevloDefaultAllocator allocator("TEST_CACHE");
        size_t cachedInThread = 0;
        size_t bookkeepingInThread = 0;
        std::thread([&] {
            void* blocks[100];
            for (int i = 0; i < 100; ++i)
                blocks[i] = allocator.Allocate(size_t(24 + i * 40), 16);
            for (void* p : blocks)
                allocator.Deallocate(p);
            cachedInThread = allocator.GetThreadCachedBlockCount();
            bookkeepingInThread = allocator.GetBookKeepingBytes();
            if (cleanUp)
            {
                allocator.ThreadCleanup();
                EXPECT_EQ(allocator.GetThreadCachedBlockCount(), 0u);
            }
        }).join();
        EXPECT_EQ(cachedInThread, 100u) << cleanUp;
        // No block is left: every leaf of the registry went with the cache.
        const size_t released = bookkeepingInThread - allocator.GetBookKeepingBytes();
        EXPECT_GT(released, 0u) << cleanUp;
        EXPECT_EQ(released % BlockRegistry::GetNodeSize(4), 0u) << cleanUp;
        EXPECT_EQ(allocator.GetUsedBytes(), 0u);
        EXPECT_EQ(allocator.GetPeakUsedBytes(), 24u * 100 + 40u * 99 * 100 / 2);
    }
}

TEST(DefaultAllocatorThreadCacheTest, AnAllocatorDestroyedWhileAThreadCachesItsBlocksTakesThemBack)
{
    // An allocator that a thread still caches blocks for is destroyed, and a
    // new one is built in the same place: the thread's cache must not serve
    // the old blocks to the new allocator.
    alignas(TevloDefaultAllocator) unsigned char storage[sizeof(TevloDefaultAllocator)];
    auto* first = new (storage) TevloDefaultAllocator("TEST_FIRST");
    std::latch cached(1);
    std::latch rebuilt(1);
    std::atomic<int> countInNew{-1};
    std::atomic<size_t> cachedForNew{1};
    void* oldBlocks[8];
    std::thread worker([&] {
        for (void*& p : oldBlocks)
            p = first->Allocate(48, 16);
        for (void* p : oldBlocks)
            first->Deallocate(p);
        cached.count_down();
        rebuilt.wait();
        auto* second = reinterpret_cast<TevloDefaultAllocator*>(storage);
        cachedForNew = second->GetThreadCachedBlockCount();
        void* fresh = second->Allocate(48, 16);
        countInNew = second->GetNumberOfAllocations();
        EXPECT_TRUE(second->Owns(fresh));
        second->Deallocate(fresh);
    });
    cached.wait();
    first->~TevloDefaultAllocator();
    auto* second = new (storage) TevloDefaultAllocator("TEST_SECOND");
    rebuilt.count_down();
    worker.join();
    EXPECT_EQ(cachedForNew.load(), 0u);
    EXPECT_EQ(countInNew.load(), 1);
    EXPECT_EQ(second->GetNumberOfAllocations(), 0);
    EXPECT_EQ(second->GetUsedBytes(), 0u);
    second->~TevloDefaultAllocator();
}

TEST(NewDeleteThreadCacheTest, ReleasedBlocksAreNotOwnedUntilHandedOutAgain)
{
    SKIP_WITHOUT_THREAD_CACHES();
    IphoneNewLabelAllocator allocator;
    for (const size_t size : {size_t(1), size_t(64), size_t(1000), size_t(30000), size_t(40000)})
    {
        // The cache is the thread's, shared by every instance: start empty.
        allocator.ThreadCleanup();
        constexpr size_t kCount = 8;
        void* blocks[kCount];
        for (void*& p : blocks)
        {
            p = allocator.Allocate(size, 16);
            ASSERT_NE(p, nullptr);
            EXPECT_GE(allocator.GetBlockSize(p), size);
        }
        for (void* p : blocks)
            EXPECT_TRUE(allocator.TryDeallocate(p));
        // Everything up to 32 KB waits in the cache, unrecorded.
        const size_t cached = IphoneNewLabelAllocator::GetThreadCachedBlockCount();
        EXPECT_EQ(cached, size <= 32 * 1024 ? kCount : 0u) << size;
        for (void* p : blocks)
        {
            EXPECT_FALSE(allocator.Owns(p));
            EXPECT_FALSE(allocator.TryDeallocate(p));
        }
        // The C library rounds blocks its own way, so a few may sit in a class
        // that these requests do not look in; the others come back, recorded.
        size_t reused = 0;
        void* again[kCount];
        for (void*& p : again)
        {
            p = allocator.Allocate(size, 16);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(allocator.Owns(p));
            EXPECT_GE(allocator.GetBlockSize(p), size);
            Fill(p, size, 7);
            // (Without a cache the C library may hand the same blocks out again.)
            if (cached != 0 && std::find(std::begin(blocks), std::end(blocks), p) != std::end(blocks))
                ++reused;
        }
        EXPECT_EQ(IphoneNewLabelAllocator::GetThreadCachedBlockCount(), cached - reused) << size;
        if (cached != 0)
        {
            EXPECT_GT(reused, 0u) << size;
        }
        for (void* p : again)
            allocator.Deallocate(p);
    }
    allocator.ThreadCleanup();
    EXPECT_EQ(IphoneNewLabelAllocator::GetThreadCachedBlockCount(), 0u);
}

TEST(MemoryManagerThreadCacheTest, AnEngineThreadsCleanUpReturnsItsCaches)
{
    SKIP_WITHOUT_THREAD_CACHES();
    MemoryManager& manager = GetMemoryManager();
    auto* defaultAllocator = static_cast<TevloDefaultAllocator*>(manager.GetAllocator(kMemDefault));
    auto* gameObjects = static_cast<TevloDefaultAllocator*>(manager.GetAllocator(kMemBaseObject));
    size_t cached[2] = {};
    size_t cachedNew = 0;
    size_t left[2] = {1, 1};
    size_t leftNew = 1;
    std::thread([&] {
        ThreadInitializeMemory();
        const MemoryLabel labels[] = {kMemDefault, kMemBaseObject, kMemNewDelete};
        for (MemoryLabel label : labels)
        {
            void* blocks[10];
            for (void*& p : blocks)
                p = TEVLO_MALLOC(label, 200);
            for (void* p : blocks)
                TEVLO_FREE(label, p);
        }
        cached[0] = defaultAllocator->GetThreadCachedBlockCount();
        cached[1] = gameObjects->GetThreadCachedBlockCount();
        cachedNew = IphoneNewLabelAllocator::GetThreadCachedBlockCount();
        ThreadCleanupMemory();
        left[0] = defaultAllocator->GetThreadCachedBlockCount();
        left[1] = gameObjects->GetThreadCachedBlockCount();
        leftNew = IphoneNewLabelAllocator::GetThreadCachedBlockCount();
    }).join();
    EXPECT_GE(cached[0], 10u);
    EXPECT_EQ(cached[1], 10u);
    EXPECT_GE(cachedNew, 10u);
    EXPECT_EQ(left[0], 0u);
    EXPECT_EQ(left[1], 0u);
    EXPECT_EQ(leftNew, 0u);
}

TEST(ThreadCacheOutOfMemoryTest, ARefusedRequestIsTriedOnceMoreAfterTheCallingThreadsCachesGoBack)
{
    SKIP_WITHOUT_THREAD_CACHES();
    TevloDefaultAllocator refusing("TEST_REFUSING");
    TevloDefaultAllocator other("TEST_OTHER");
    IphoneNewLabelAllocator newDelete;
    enum class Holder { kNone, kSameAllocator, kOtherAllocator, kNewDelete };
    // A request in another class than the cached blocks', so that no cached
    // block can serve it without going back first.
    constexpr size_t kCachedSize = 200;
    constexpr size_t kRequest = 5000;
    auto cachedBlocks = [&] {
        return refusing.GetThreadCachedBlockCount() + other.GetThreadCachedBlockCount() + IphoneNewLabelAllocator::GetThreadCachedBlockCount();
    };
    for (const bool refusedByNewDelete : {false, true})
    {
        for (const Holder holder : {Holder::kNone, Holder::kSameAllocator, Holder::kOtherAllocator, Holder::kNewDelete})
        {
            for (const int failures : {1, 2})
            {
                SCOPED_TRACE(testing::Message() << "new/delete refuses " << refusedByNewDelete << ", holder "
                                                << int(holder) << ", failures " << failures);
                SmallBlockClasses::ReleaseCallingThreadCaches();
                BaseAllocator* cacheOwner = holder == Holder::kSameAllocator && !refusedByNewDelete ? static_cast<BaseAllocator*>(&refusing)
                    : holder == Holder::kSameAllocator || holder == Holder::kNewDelete ? static_cast<BaseAllocator*>(&newDelete)
                    : holder == Holder::kOtherAllocator ? static_cast<BaseAllocator*>(&other) : nullptr;
                if (cacheOwner != nullptr)
                {
                    void* blocks[4];
                    for (void*& p : blocks)
                        p = cacheOwner->Allocate(kCachedSize, 16);
                    for (void* p : blocks)
                        cacheOwner->Deallocate(p);
                }
                const size_t cachedBefore = cachedBlocks();
                ASSERT_EQ(cachedBefore != 0, cacheOwner != nullptr);

                BaseAllocator& allocator = refusedByNewDelete ? static_cast<BaseAllocator&>(newDelete) : refusing;
                LowLevelAllocator::FailNextRequestsOnThisThread(failures);
                void* p = allocator.Allocate(kRequest, 16);
                LowLevelAllocator::FailNextRequestsOnThisThread(0);

                // Only a release that freed something earns the second try.
                const bool served = cacheOwner != nullptr && failures == 1;
                EXPECT_EQ(p != nullptr, served);
                EXPECT_EQ(cachedBlocks(), 0u);
                if (p != nullptr)
                {
                    EXPECT_TRUE(allocator.Owns(p));
                    Fill(p, kRequest, 3);
                    if (!refusedByNewDelete)
                    {
                        EXPECT_EQ(refusing.GetNumberOfAllocations(), 1);
                        EXPECT_EQ(refusing.GetUsedBytes(), kRequest);
                    }
                    allocator.Deallocate(p);
                }
                EXPECT_EQ(refusing.GetNumberOfAllocations(), 0);
                EXPECT_EQ(refusing.GetUsedBytes(), 0u);
                EXPECT_EQ(other.GetNumberOfAllocations(), 0);
            }
        }
    }

    // A growing block is tried again the same way, and keeps its bytes.
    for (BaseAllocator* allocator : {static_cast<BaseAllocator*>(&refusing), static_cast<BaseAllocator*>(&newDelete)})
    {
        SmallBlockClasses::ReleaseCallingThreadCaches();
        void* block = allocator->Allocate(100, 16);
        ASSERT_NE(block, nullptr);
        Fill(block, 100, 9);
        void* cached = other.Allocate(kCachedSize, 16);
        other.Deallocate(cached);
        ASSERT_EQ(other.GetThreadCachedBlockCount(), 1u);
        LowLevelAllocator::FailNextRequestsOnThisThread(1);
        void* grown = allocator->Reallocate(block, 20000, 16);
        LowLevelAllocator::FailNextRequestsOnThisThread(0);
        ASSERT_NE(grown, nullptr) << allocator->GetName();
        EXPECT_TRUE(Holds(grown, 100, 9));
        EXPECT_EQ(other.GetThreadCachedBlockCount(), 0u);
        allocator->Deallocate(grown);
    }
    EXPECT_EQ(refusing.GetNumberOfAllocations(), 0);
    SmallBlockClasses::ReleaseCallingThreadCaches();
}

namespace
{
// Blocks handed from thread to thread while every cache fills, empties and
// ends. Each block carries its own number at both ends from the moment it is
// handed out until it is released: a block handed out twice, or written by
// an allocator while someone holds it, shows another number.
constexpr int kPassingThreads = 4;
constexpr int kPassingRounds = 20000;
constexpr int kMailboxSlots = 16;

struct Mailbox
{
    std::atomic<void*> slots[kMailboxSlots] = {};
};

struct BlockMark
{
    uint64_t number;
    size_t size;
};

size_t PassingSize(uint64_t number)
{
    // From the first size class to beyond the largest one cached.
    const size_t sizes[] = {24, 40, 72, 100, 250, 700, 1500, 4000, 20000, 40000};
    return sizes[(number * 2654435761u >> 7) % std::size(sizes)];
}

void MarkBlock(void* p, uint64_t number, size_t size)
{
    const BlockMark mark{number, size};
    memcpy(p, &mark, sizeof(mark));
    memcpy(static_cast<char*>(p) + size - sizeof(number), &number, sizeof(number));
}

bool MarkHolds(const void* p, uint64_t& number, size_t& size)
{
    BlockMark mark;
    memcpy(&mark, p, sizeof(mark));
    // A size that is not its number's was written by someone else; the tail
    // is read only within the block.
    if (mark.size != PassingSize(mark.number))
        return false;
    uint64_t tail = 0;
    memcpy(&tail, static_cast<const char*>(p) + mark.size - sizeof(tail), sizeof(tail));
    number = mark.number;
    size = mark.size;
    return tail == mark.number;
}

// Runs `kPassingThreads` threads that allocate, pass every block to the next
// thread's mailbox and release what arrives in their own, while a further
// thread starts and ends short-lived threads that take part for a moment.
// `allocate`, `release` (false when the allocator refused the block), `owns`
// and `flush` are the allocator's calls.
template<class Allocate, class Release, class Owns, class Flush>
void PassBlocksBetweenThreads(Allocate allocate, Release release, Owns owns, Flush flush)
{
    std::vector<Mailbox> mailboxes(kPassingThreads + 1);
    std::atomic<uint64_t> nextNumber{1};
    std::atomic<int> changed{0};
    std::atomic<int> unowned{0};
    std::atomic<bool> passersDone{false};

    auto takeFrom = [&](Mailbox& box) {
        for (auto& slot : box.slots)
        {
            if (void* p = slot.exchange(nullptr, std::memory_order_acq_rel))
            {
                uint64_t number = 0;
                size_t size = 0;
                if (!MarkHolds(p, number, size))
                    changed.fetch_add(1, std::memory_order_relaxed);
                // The block is this thread's now: the registry must know it
                // whatever leaves others release meanwhile.
                if (!owns(p))
                    unowned.fetch_add(1, std::memory_order_relaxed);
                if (!release(p))
                    changed.fetch_add(1, std::memory_order_relaxed);
            }
        }
    };
    auto passOne = [&](Mailbox& to) {
        const uint64_t number = nextNumber.fetch_add(1, std::memory_order_relaxed);
        const size_t size = PassingSize(number);
        void* p = allocate(size);
        if (p == nullptr)
        {
            changed.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        MarkBlock(p, number, size);
        void* expected = nullptr;
        if (!to.slots[number % kMailboxSlots].compare_exchange_strong(expected, p, std::memory_order_acq_rel))
        {
            // The mailbox is full there: a block of its own, kept a moment
            // and released on this thread.
            uint64_t held = 0;
            size_t heldSize = 0;
            if (!MarkHolds(p, held, heldSize) || held != number)
                changed.fetch_add(1, std::memory_order_relaxed);
            if (!release(p))
                changed.fetch_add(1, std::memory_order_relaxed);
        }
    };

    std::barrier start(kPassingThreads + 1);
    std::vector<std::thread> passers;
    for (int t = 0; t < kPassingThreads; ++t)
    {
        passers.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kPassingRounds; ++round)
            {
                passOne(mailboxes[(t + 1) % kPassingThreads]);
                passOne(mailboxes[kPassingThreads]);
                takeFrom(mailboxes[t]);
                // Caches emptied now and then, blocks of other threads held
                // in them meanwhile.
                if (round % 257 == 0)
                    flush();
            }
            takeFrom(mailboxes[t]);
        });
    }
    // Short-lived threads take from the shared mailbox and pass into the
    // passers' ones, then end with their caches full.
    std::thread spawner([&] {
        start.arrive_and_wait();
        for (int generation = 0; !passersDone.load(std::memory_order_acquire) || generation < 20; ++generation)
        {
            std::latch ready(2);
            std::thread a([&] {
                ready.arrive_and_wait();
                for (int i = 0; i < 40; ++i)
                {
                    passOne(mailboxes[i % kPassingThreads]);
                    takeFrom(mailboxes[kPassingThreads]);
                }
            });
            std::thread b([&] {
                ready.arrive_and_wait();
                for (int i = 0; i < 40; ++i)
                {
                    takeFrom(mailboxes[kPassingThreads]);
                    passOne(mailboxes[(i + 1) % kPassingThreads]);
                }
            });
            a.join();
            b.join();
        }
    });
    for (auto& thread : passers)
        thread.join();
    passersDone.store(true, std::memory_order_release);
    spawner.join();
    for (auto& box : mailboxes)
        takeFrom(box);
    flush();
    EXPECT_EQ(changed.load(), 0) << "blocks handed out twice or written while held";
    EXPECT_EQ(unowned.load(), 0) << "blocks held but unknown to their allocator";
}
}

TEST(ThreadCacheAcrossThreadsTest, DefaultAllocatorBlocksReleasedOnOtherThreadsAreHandedOutOnce)
{
    TevloDefaultAllocator allocator("TEST_PASSING");
    // Blocks of another allocator asked about meanwhile: never taken.
    IphoneNewLabelAllocator foreign;
    std::atomic<int> foreignTaken{0};
    PassBlocksBetweenThreads(
        [&](size_t size) { return allocator.Allocate(size, 16); },
        [&](void* p) { return allocator.TryDeallocate(p); },
        [&](void* p) {
            void* other = foreign.Allocate(48, 16);
            if (allocator.TryDeallocate(other))
                foreignTaken.fetch_add(1, std::memory_order_relaxed);
            else
                foreign.Deallocate(other);
            return allocator.Owns(p);
        },
        [&] { allocator.ThreadCleanup(); });
    EXPECT_EQ(foreignTaken.load(), 0);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    foreign.ThreadCleanup();
}

TEST(ThreadCacheAcrossThreadsTest, NewDeleteBlocksReleasedOnOtherThreadsAreHandedOutOnce)
{
    IphoneNewLabelAllocator allocator;
    TevloDefaultAllocator other("TEST_OTHER");
    std::atomic<int> otherTaken{0};
    PassBlocksBetweenThreads(
        [&](size_t size) { return allocator.Allocate(size, 16); },
        [&](void* p) { return allocator.TryDeallocate(p); },
        [&](void* p) {
            // A block of the default allocator, released through the
            // new/delete one, is refused and goes back to its own.
            void* block = other.Allocate(48, 16);
            if (allocator.TryDeallocate(block))
                otherTaken.fetch_add(1, std::memory_order_relaxed);
            else
                other.Deallocate(block);
            return allocator.Owns(p);
        },
        [&] { SmallBlockClasses::ReleaseCallingThreadCaches(); });
    EXPECT_EQ(otherTaken.load(), 0);
    EXPECT_EQ(other.GetNumberOfAllocations(), 0);
    other.ThreadCleanup();
}
