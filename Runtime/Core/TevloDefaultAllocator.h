#pragma once
#include "Runtime/Core/BaseAllocator.h"
#include "Runtime/Core/BlockRegistry.h"
#include "Runtime/Core/SmallBlockClasses.h"
#include "Runtime/Core/SpinLock.h"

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

    struct ThreadSlot;

private:
    struct Totals;
    __attribute__((noinline)) void* AllocateSlow(size_t size, int align);
    __attribute__((noinline)) bool TryDeallocateSlow(void* ptr);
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
