#pragma once
#include "Runtime/Core/AllocationHeader.h"
#include "Runtime/Core/BaseAllocator.h"
#include "Runtime/Core/BlockRegistry.h"
#include "Runtime/Core/LowLevelAllocator.h"
#include "Runtime/Core/SmallBlockClasses.h"
#include "Runtime/Core/SpinLock.h"
#include <atomic>

// The allocator behind most labels: raw blocks from LowLevelAllocator with the
// one-word size header, and a registry of the live blocks so that Owns answers
// exactly for the pointers this allocator handed out.
//
// Each thread keeps, per allocator, a cache of released small blocks (16-byte
// alignment, rounded up to a few size classes) and its own share of the
// statistics. A cached block keeps its registry entry, so taking it again
// touches nothing shared; its header word holds a marker while it waits, and
// Owns answers false for it. The statistics count live blocks only and are
// summed over the threads when read. A thread's cache goes back to the C
// library at its clean-up (ThreadCleanup), at its exit, and when the
// allocator is destroyed.
class TevloDefaultAllocator : public BaseAllocator
{
public:
    explicit TevloDefaultAllocator(const char* name);
    ~TevloDefaultAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Owns(const void* ptr) const override;
    bool TryDeallocate(void* ptr) override;
    size_t GetBlockSize(const void* ptr) const override;
    void* GetBlockHeader(void* ptr) const override { return ptr; }
    void ThreadCleanup() override;

    size_t GetUsedBytes() const override;
    size_t GetUsedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakUsedBytes() const override;
    int GetNumberOfAllocations() const override;
    size_t GetBookKeepingBytes() const override;

    // The statistics overhead of one block: the raw source's prefix and the header.
    static constexpr size_t kBlockOverhead = 16 + sizeof(size_t) - 1;
    // The largest request the thread caches serve (16-byte alignment only).
    static constexpr size_t kMaxCachedRequest = 32 * 1024;
    // Blocks that the calling thread holds in its cache for this allocator.
    size_t GetThreadCachedBlockCount() const;

    // The common cases of Allocate at 16-byte alignment and of TryDeallocate,
    // for the memory manager to inline where it dispatches a label: for an
    // allocator of this class bound to the calling thread's first slot (for
    // any other `allocator` they give up at once) they do exactly what
    // Allocate and TryDeallocate would do. TakeFromThreadCache serves a block
    // from the thread's cache, null meaning nothing was done and Allocate does
    // the rest; ReleaseInline answers the registry's question once and then
    // releases (kReleased), says the block is not this allocator's, with
    // nothing done (kNotOwned), or leaves it all to TryDeallocate (kAsk).
    enum class ReleaseAnswer
    {
        kReleased,
        kNotOwned,
        kAsk,
    };
    static void* TakeFromThreadCache(BaseAllocator* allocator, size_t size);
    static ReleaseAnswer ReleaseInline(BaseAllocator* allocator, void* ptr);

    static constexpr size_t kCachedAlign = 16;
    // The most raw bytes a cached request takes, its size classes, and the
    // largest raw block a cache holds.
    static constexpr size_t kMaxCachedRaw = kMaxCachedRequest + kCachedAlign + AllocationHeader::kHeaderSize - 1;
    static constexpr int kClassCount = SmallBlockClasses::ClassOf(kMaxCachedRaw) + 1;
    static constexpr size_t kMaxClassSize = SmallBlockClasses::ClassSize(kClassCount - 1);
    // What one thread may keep for one allocator.
    static constexpr size_t kMaxCachedBytes = 512 * 1024;
    // The header word of a block that waits in a cache. No live block has it:
    // its size would be beyond anything the C library can hand out.
    static constexpr size_t kCachedMarker = ~size_t(0);
    // Threads keep slots for this many allocators at a time; a thread that
    // uses more goes to the shared statistics and the C library for the rest.
    static constexpr int kThreadSlots = 8;

    struct ThreadSlot
    {
        // Set by the owning thread when it binds the slot; cleared by it at
        // its clean-up, or by the allocator's destructor.
        std::atomic<TevloDefaultAllocator*> owner{nullptr};
        // This thread's share of the statistics: written by the owning
        // thread only, read by anyone under the slot mutex. Releases of other
        // threads' blocks make a share negative (the words wrap).
        // Each block adds its size to the reserved bytes and kBlockOverhead
        // to both the reserved and the bookkeeping bytes, so the used bytes
        // and the count give all three.
        std::atomic<size_t> used{0};
        // The most `used` has been, read as signed.
        std::atomic<size_t> peak{0};
        std::atomic<int> count{0};
        // The cached raw blocks, one list per class, linked through each
        // block's first user word. Touched by the owning thread, and by the
        // destructor of an allocator that outlives no user of it.
        void* heads[kClassCount] = {};
        size_t cachedBytes = 0;
        // The allocator's list of slots (under the slot mutex).
        ThreadSlot* previous = nullptr;
        ThreadSlot* next = nullptr;

        void Reset()
        {
            used.store(0, std::memory_order_relaxed);
            peak.store(0, std::memory_order_relaxed);
            count.store(0, std::memory_order_relaxed);
            for (void*& head : heads)
                head = nullptr;
            cachedBytes = 0;
            previous = nullptr;
            next = nullptr;
        }
        void CountAllocation(size_t size)
        {
            const size_t total = used.load(std::memory_order_relaxed) + size;
            used.store(total, std::memory_order_relaxed);
            if (ptrdiff_t(total) > ptrdiff_t(peak.load(std::memory_order_relaxed)))
                peak.store(total, std::memory_order_relaxed);
            count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        }
        void CountDeallocation(size_t size)
        {
            used.store(used.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
            count.store(count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        }
    };

    // The user pointer of a 16-byte aligned block in `raw`, which is also the
    // block's registry key while it waits in a cache.
    static void* CachedKey(void* raw)
    {
        return static_cast<char*>(raw) + AllocationHeader::GetPadding(raw, kCachedAlign) + AllocationHeader::kHeaderSize;
    }

private:
    // The slot that most allocators sit in: the one their identifier picks.
    static ThreadSlot& FirstThreadSlot(const BaseAllocator* allocator)
    {
        return t_Slots[allocator->GetAllocatorIdentifier() & (kThreadSlots - 1)];
    }
    static constinit thread_local ThreadSlot t_Slots[kThreadSlots];

    struct Totals;
    __attribute__((noinline)) void* AllocateSlow(size_t size, int align);
    __attribute__((noinline)) bool TryDeallocateSlow(void* ptr);
    // Release of a recorded block that the thread's first slot does not cache.
    __attribute__((noinline)) void ReleaseUncached(void* ptr, size_t header);
    // False when the registry could not record the block.
    bool RegisterBlock(void* ptr);
    void UnregisterBlock(void* ptr);
    void CountAllocation(ThreadSlot* slot, size_t size);
    void CountDeallocation(ThreadSlot* slot, size_t size);
    void CountSharedAllocation(size_t size);
    void CountSharedDeallocation(size_t size);
    // Every release once ownership is settled; `header` is the block's header word.
    void Release(void* ptr, size_t header);
    // Whether the registry holds the address (a live or a cached block).
    bool IsRecorded(const void* ptr) const;
    ThreadSlot* LookUpThreadSlot() const;
    ThreadSlot* FindThreadSlot();
    ThreadSlot* BindThreadSlot();
    // Both hold the process-wide slot mutex.
    void FlushThreadSlotLocked(ThreadSlot* slot);
    // The slot's cached blocks go back; it stays bound. True when it held any.
    bool EmptyThreadSlotLocked(ThreadSlot* slot);
    Totals SumTotalsLocked() const;
    Totals SumTotals() const;
    friend struct ThreadCacheAccess;
    friend bool SmallBlockClasses::ReleaseCallingThreadCaches();

    BlockRegistry m_Registry{BlockRegistry::Concurrency::kCallerSerialises};
    // Guards the registry and the shared part of the statistics only (the raw
    // malloc and free run outside it), so each hold is a few dozen instructions.
    mutable SpinLock m_Mutex;
    // The thread slots bound to this allocator (guarded by one process-wide
    // mutex of the thread caches).
    ThreadSlot* m_Slots = nullptr;
};

inline void* TevloDefaultAllocator::TakeFromThreadCache(BaseAllocator* allocator, size_t size)
{
    if (!SmallBlockClasses::kThreadCachesEnabled || size > kMaxCachedRequest)
        return nullptr;
    // Only an allocator of this class binds a slot, so the owner says what
    // `allocator` is.
    ThreadSlot& slot = FirstThreadSlot(allocator);
    if (slot.owner.load(std::memory_order_acquire) != allocator)
        return nullptr;
    const int index = SmallBlockClasses::ClassOf(size + kCachedAlign + AllocationHeader::kHeaderSize - 1);
    void* raw = slot.heads[index];
    if (raw == nullptr)
        return nullptr;
    // Still recorded in the registry under the same address.
    void* ptr = CachedKey(raw);
    slot.heads[index] = *static_cast<void**>(ptr);
    slot.cachedBytes -= SmallBlockClasses::ClassSize(index);
    AllocationHeader::Write(raw, size, kCachedAlign);
    slot.CountAllocation(size);
    return ptr;
}

inline TevloDefaultAllocator::ReleaseAnswer TevloDefaultAllocator::ReleaseInline(BaseAllocator* allocator, void* ptr)
{
    if (!SmallBlockClasses::kThreadCachesEnabled)
        return ReleaseAnswer::kAsk;
    ThreadSlot& slot = FirstThreadSlot(allocator);
    if (slot.owner.load(std::memory_order_relaxed) != allocator)
        return ReleaseAnswer::kAsk;
    // While the process has one thread the registry's remembered leaves
    // answer without a lock, else the walk without it; a question they cannot
    // answer goes to the full path.
    TevloDefaultAllocator* self = static_cast<TevloDefaultAllocator*>(allocator);
    if (SpinLock::ProcessIsSingleThreaded())
    {
        bool recorded = false;
        if (!self->m_Registry.ContainsFromLeafCache(ptr, recorded))
            return ReleaseAnswer::kAsk;
        if (!recorded)
            return ReleaseAnswer::kNotOwned;
    }
    else
    {
        const BlockRegistry::Answer answer = self->m_Registry.ContainsUnlocked(ptr);
        if (answer != BlockRegistry::Answer::kYes)
            return answer == BlockRegistry::Answer::kNo ? ReleaseAnswer::kNotOwned : ReleaseAnswer::kAsk;
    }
    // Recorded, so the header before it is ours to read.
    const size_t header = AllocationHeader::GetHeaderWord(ptr);
    if (header == kCachedMarker)
        return ReleaseAnswer::kNotOwned;
    char* raw = static_cast<char*>(ptr) - AllocationHeader::kHeaderSize - ((header & 1) ? static_cast<const size_t*>(ptr)[-2] : 0);
    const size_t rawSize = LowLevelAllocator::GetSize(raw);
    const int index = SmallBlockClasses::ClassOf(rawSize);
    if (ptr != CachedKey(raw) || rawSize > kMaxClassSize || SmallBlockClasses::ClassSize(index) != rawSize ||
        slot.cachedBytes + rawSize > kMaxCachedBytes)
    {
        self->ReleaseUncached(ptr, header);
        return ReleaseAnswer::kReleased;
    }
    slot.CountDeallocation(header >> 1);
    reinterpret_cast<size_t*>(ptr)[-1] = kCachedMarker;
    *static_cast<void**>(ptr) = slot.heads[index];
    slot.heads[index] = raw;
    slot.cachedBytes += rawSize;
    return ReleaseAnswer::kReleased;
}
