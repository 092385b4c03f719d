#include "Runtime/Core/TevloDefaultAllocator.h"
#include "Runtime/Core/AllocationHeader.h"
#include "Runtime/Core/IphoneNewLabelAllocator.h"
#include "Runtime/Core/LowLevelAllocator.h"
#include "Runtime/Core/SmallBlockClasses.h"
#include <cstring>
#include <pthread.h>

static_assert(TevloDefaultAllocator::kBlockOverhead == LowLevelAllocator::kPrefixSize + AllocationHeader::kHeaderSize - 1);

namespace
{
using SmallBlockClasses::ClassOf;
using SmallBlockClasses::ClassSize;

constexpr size_t kCachedAlign = TevloDefaultAllocator::kCachedAlign;
constexpr int kClassCount = TevloDefaultAllocator::kClassCount;
constexpr size_t kMaxClassSize = TevloDefaultAllocator::kMaxClassSize;
constexpr size_t kMaxCachedBytes = TevloDefaultAllocator::kMaxCachedBytes;
constexpr size_t kCachedMarker = TevloDefaultAllocator::kCachedMarker;
constexpr int kThreadSlots = TevloDefaultAllocator::kThreadSlots;
static_assert(kMaxClassSize >= TevloDefaultAllocator::kMaxCachedRaw);
// The free-list link lives in the block's first user word.
static_assert(ClassSize(0) >= kCachedAlign + 2 * AllocationHeader::kHeaderSize);

bool IsCached(const void* ptr)
{
    return AllocationHeader::GetHeaderWord(ptr) == kCachedMarker;
}

size_t AsCount(size_t value)
{
    // Relaxed counters of different threads read together may show a release
    // before the matching allocation for a moment.
    return ptrdiff_t(value) < 0 ? 0 : value;
}

// Slot binding, clean-up and destruction, and every reading of the totals.
pthread_mutex_t g_SlotMutex = PTHREAD_MUTEX_INITIALIZER;

class SlotLock
{
public:
    SlotLock() { pthread_mutex_lock(&g_SlotMutex); }
    ~SlotLock() { pthread_mutex_unlock(&g_SlotMutex); }
    SlotLock(const SlotLock&) = delete;
    SlotLock& operator=(const SlotLock&) = delete;
};
}

constinit thread_local TevloDefaultAllocator::ThreadSlot TevloDefaultAllocator::t_Slots[kThreadSlots];

struct TevloDefaultAllocator::Totals
{
    size_t used = 0;
    size_t overhead = 0;
    size_t reserved = 0;
    size_t peak = 0;
    int count = 0;
};

namespace
{
using ThreadSlot = TevloDefaultAllocator::ThreadSlot;

enum class CacheState : unsigned char
{
    kUnused,
    kFlushAtExit,
    kExiting,
};
constinit thread_local CacheState t_CacheState = CacheState::kUnused;
}

// Releases a thread's caches when it exits without a clean-up of its own.
struct ThreadCacheAccess
{
    static void FlushAll()
    {
        SlotLock lock;
        for (ThreadSlot& slot : TevloDefaultAllocator::t_Slots)
            if (TevloDefaultAllocator* owner = slot.owner.load(std::memory_order_acquire))
                owner->FlushThreadSlotLocked(&slot);
    }
};

namespace
{
struct CacheReleaser
{
    ~CacheReleaser()
    {
        t_CacheState = CacheState::kExiting;
        ThreadCacheAccess::FlushAll();
    }
};
thread_local CacheReleaser t_CacheReleaser;
}

TevloDefaultAllocator::TevloDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
}

TevloDefaultAllocator::~TevloDefaultAllocator()
{
    // Nobody uses an allocator being destroyed, so the caches of every thread
    // are still; their blocks go straight back (the registry goes with us).
    SlotLock lock;
    for (ThreadSlot* slot = m_Slots; slot != nullptr;)
    {
        ThreadSlot* next = slot->next;
        for (int i = 0; i < kClassCount; ++i)
        {
            for (void* raw = slot->heads[i]; raw != nullptr;)
            {
                void* following = *static_cast<void**>(CachedKey(raw));
                LowLevelAllocator::Free(raw);
                raw = following;
            }
        }
        slot->Reset();
        slot->owner.store(nullptr, std::memory_order_release);
        slot = next;
    }
    m_Slots = nullptr;
}

ThreadSlot* TevloDefaultAllocator::LookUpThreadSlot() const
{
    for (ThreadSlot& slot : t_Slots)
        if (slot.owner.load(std::memory_order_acquire) == this)
            return &slot;
    return nullptr;
}

inline __attribute__((always_inline)) ThreadSlot* TevloDefaultAllocator::FindThreadSlot()
{
    // Most allocators sit in the slot their identifier picks.
    ThreadSlot& first = t_Slots[GetAllocatorIdentifier() & (kThreadSlots - 1)];
    if (first.owner.load(std::memory_order_acquire) == this)
        return &first;
    if (ThreadSlot* slot = LookUpThreadSlot())
        return slot;
    return BindThreadSlot();
}

ThreadSlot* TevloDefaultAllocator::BindThreadSlot()
{
    // An exiting thread's caches were already released: it keeps none again.
    if (t_CacheState == CacheState::kExiting)
        return nullptr;
    const int first = GetAllocatorIdentifier() & (kThreadSlots - 1);
    ThreadSlot* slot = nullptr;
    for (int i = 0; i < kThreadSlots && slot == nullptr; ++i)
    {
        ThreadSlot& candidate = t_Slots[(first + i) & (kThreadSlots - 1)];
        if (candidate.owner.load(std::memory_order_acquire) == nullptr)
            slot = &candidate;
    }
    if (slot == nullptr)
        return nullptr;
    if (t_CacheState == CacheState::kUnused)
    {
        // The first use registers the release at the thread's exit.
        t_CacheState = CacheState::kFlushAtExit;
        static_cast<void>(&t_CacheReleaser);
    }
    SlotLock lock;
    slot->Reset();
    slot->next = m_Slots;
    if (m_Slots != nullptr)
        m_Slots->previous = slot;
    m_Slots = slot;
    slot->owner.store(this, std::memory_order_release);
    return slot;
}

bool TevloDefaultAllocator::EmptyThreadSlotLocked(ThreadSlot* slot)
{
    if (slot->cachedBytes == 0)
        return false;
    // Registry entries first, all in one hold; then the raw blocks.
    {
        SpinLock::Guard lock(m_Mutex);
        size_t releasedBytes = 0;
        for (void* raw : slot->heads)
            for (; raw != nullptr; raw = *static_cast<void**>(CachedKey(raw)))
                m_Registry.Remove(CachedKey(raw), releasedBytes);
        Sub(m_BookKeepingBytes, releasedBytes);
    }
    for (void*& head : slot->heads)
    {
        for (void* raw = head; raw != nullptr;)
        {
            void* following = *static_cast<void**>(CachedKey(raw));
            LowLevelAllocator::Free(raw);
            raw = following;
        }
        head = nullptr;
    }
    slot->cachedBytes = 0;
    return true;
}

bool SmallBlockClasses::ReleaseCallingThreadCaches()
{
    bool released = IphoneNewLabelAllocator::ReleaseThreadCache();
    // Under the slot mutex, so that no allocator whose slot this thread
    // holds is destroyed meanwhile.
    SlotLock lock;
    for (ThreadSlot& slot : TevloDefaultAllocator::t_Slots)
        if (TevloDefaultAllocator* owner = slot.owner.load(std::memory_order_acquire))
            released = owner->EmptyThreadSlotLocked(&slot) || released;
    return released;
}

void TevloDefaultAllocator::FlushThreadSlotLocked(ThreadSlot* slot)
{
    EmptyThreadSlotLocked(slot);

    // The thread's share of the statistics joins the shared part; the peak
    // keeps what this thread's share contributed to it.
    const Totals totals = SumTotalsLocked();
    {
        SpinLock::Guard lock(m_Mutex);
        if (totals.peak > m_PeakUsedBytes.load(std::memory_order_relaxed))
            m_PeakUsedBytes.store(totals.peak, std::memory_order_relaxed);
        const size_t used = slot->used.load(std::memory_order_relaxed);
        const int count = slot->count.load(std::memory_order_relaxed);
        const size_t overhead = size_t(ptrdiff_t(count)) * kBlockOverhead;
        Add(m_UsedBytes, used);
        Add(m_BookKeepingBytes, overhead);
        Add(m_ReservedBytes, used + overhead);
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    }

    if (slot->previous != nullptr)
        slot->previous->next = slot->next;
    else
        m_Slots = slot->next;
    if (slot->next != nullptr)
        slot->next->previous = slot->previous;
    slot->Reset();
    slot->owner.store(nullptr, std::memory_order_release);
}

void TevloDefaultAllocator::ThreadCleanup()
{
    SlotLock lock;
    if (ThreadSlot* slot = LookUpThreadSlot())
        FlushThreadSlotLocked(slot);
}

size_t TevloDefaultAllocator::GetThreadCachedBlockCount() const
{
    const ThreadSlot* slot = LookUpThreadSlot();
    size_t blocks = 0;
    if (slot != nullptr)
        for (void* raw : slot->heads)
            for (; raw != nullptr; raw = *static_cast<void**>(CachedKey(raw)))
                ++blocks;
    return blocks;
}

TevloDefaultAllocator::Totals TevloDefaultAllocator::SumTotalsLocked() const
{
    Totals totals;
    totals.used = m_UsedBytes.load(std::memory_order_relaxed);
    totals.overhead = m_BookKeepingBytes.load(std::memory_order_relaxed);
    totals.reserved = m_ReservedBytes.load(std::memory_order_relaxed);
    totals.count = m_NumAllocations.load(std::memory_order_relaxed);
    // No thread's share has been above its own peak, so the shared part and
    // every share at its peak bound the total from above; with one thread at
    // work it is the exact peak.
    size_t bound = totals.used;
    for (const ThreadSlot* slot = m_Slots; slot != nullptr; slot = slot->next)
    {
        const size_t used = slot->used.load(std::memory_order_relaxed);
        const int count = slot->count.load(std::memory_order_relaxed);
        const size_t overhead = size_t(ptrdiff_t(count)) * kBlockOverhead;
        totals.used += used;
        totals.overhead += overhead;
        totals.reserved += used + overhead;
        totals.count += count;
        bound += slot->peak.load(std::memory_order_relaxed);
    }
    totals.used = AsCount(totals.used);
    totals.overhead = AsCount(totals.overhead);
    totals.reserved = AsCount(totals.reserved);
    totals.count = totals.count < 0 ? 0 : totals.count;
    const size_t shared = m_PeakUsedBytes.load(std::memory_order_relaxed);
    bound = AsCount(bound);
    totals.peak = bound > shared ? bound : shared;
    return totals;
}

TevloDefaultAllocator::Totals TevloDefaultAllocator::SumTotals() const
{
    SlotLock lock;
    return SumTotalsLocked();
}

size_t TevloDefaultAllocator::GetUsedBytes() const
{
    return SumTotals().used;
}

size_t TevloDefaultAllocator::GetUsedBytesWithOverhead() const
{
    const Totals totals = SumTotals();
    return totals.used + totals.overhead;
}

size_t TevloDefaultAllocator::GetReservedBytes() const
{
    return SumTotals().reserved;
}

size_t TevloDefaultAllocator::GetPeakUsedBytes() const
{
    return SumTotals().peak;
}

int TevloDefaultAllocator::GetNumberOfAllocations() const
{
    return SumTotals().count;
}

size_t TevloDefaultAllocator::GetBookKeepingBytes() const
{
    return SumTotals().overhead;
}

void TevloDefaultAllocator::CountSharedAllocation(size_t size)
{
    SpinLock::Guard lock(m_Mutex);
    RegisterAllocationData(size, kBlockOverhead);
    Add(m_ReservedBytes, size + kBlockOverhead);
}

void TevloDefaultAllocator::CountSharedDeallocation(size_t size)
{
    SpinLock::Guard lock(m_Mutex);
    RegisterDeallocationData(size, kBlockOverhead);
    Sub(m_ReservedBytes, size + kBlockOverhead);
}

inline __attribute__((always_inline)) void TevloDefaultAllocator::CountAllocation(ThreadSlot* slot, size_t size)
{
    if (slot == nullptr)
    {
        CountSharedAllocation(size);
        return;
    }
    slot->CountAllocation(size);
}

inline __attribute__((always_inline)) void TevloDefaultAllocator::CountDeallocation(ThreadSlot* slot, size_t size)
{
    if (slot == nullptr)
    {
        CountSharedDeallocation(size);
        return;
    }
    slot->CountDeallocation(size);
}

bool TevloDefaultAllocator::RegisterBlock(void* ptr)
{
    SpinLock::Guard lock(m_Mutex);
    size_t nodeBytes = 0;
    const bool recorded = m_Registry.Insert(ptr, nodeBytes);
    Add(m_BookKeepingBytes, nodeBytes);
    return recorded;
}

void TevloDefaultAllocator::UnregisterBlock(void* ptr)
{
    SpinLock::Guard lock(m_Mutex);
    size_t releasedBytes = 0;
    m_Registry.Remove(ptr, releasedBytes);
    Sub(m_BookKeepingBytes, releasedBytes);
}

void* TevloDefaultAllocator::AllocateSlow(size_t size, int align)
{
    ThreadSlot* slot = nullptr;
    size_t required = 0;
    if (SmallBlockClasses::kThreadCachesEnabled && size_t(align) == kCachedAlign && size <= kMaxCachedRequest)
    {
        slot = FindThreadSlot();
        const int index = ClassOf(size + kCachedAlign + AllocationHeader::kHeaderSize - 1);
        if (slot != nullptr)
        {
            if (void* raw = slot->heads[index])
            {
                // Still recorded in the registry under the same address.
                void* ptr = CachedKey(raw);
                slot->heads[index] = *static_cast<void**>(ptr);
                slot->cachedBytes -= ClassSize(index);
                AllocationHeader::Write(raw, size, kCachedAlign);
                CountAllocation(slot, size);
                return ptr;
            }
            required = ClassSize(index);
        }
    }
    if (required == 0)
        required = AllocationHeader::GetRequiredSize(size, size_t(align));
    if (required == 0)
        return nullptr;
    void* raw = LowLevelAllocator::Malloc(required);
    if (raw == nullptr)
    {
        // The blocks this thread keeps cached may be what the C library lacks.
        if (!SmallBlockClasses::ReleaseCallingThreadCaches())
            return nullptr;
        raw = LowLevelAllocator::Malloc(required);
        if (raw == nullptr)
            return nullptr;
    }
    void* ptr = AllocationHeader::Write(raw, size, size_t(align));
    if (!RegisterBlock(ptr))
    {
        LowLevelAllocator::Free(raw);
        return nullptr;
    }
    CountAllocation(slot != nullptr ? slot : FindThreadSlot(), size);
    return ptr;
}

void* TevloDefaultAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (AllocationHeader::GetRequiredSize(size, size_t(align)) == 0)
        return nullptr;

    const size_t oldSize = AllocationHeader::GetSize(ptr);
    void* raw = AllocationHeader::GetRaw(ptr);
    // A request that fits the raw block it already has, and uses at least half
    // of it, keeps its address and so its registry entry: only the header and
    // the statistics change.
    const size_t padding = AllocationHeader::GetPaddingOf(ptr);
    const size_t rawSize = LowLevelAllocator::GetSize(raw);
    const size_t needed = padding + AllocationHeader::kHeaderSize + size;
    if (AllocationHeader::GetPadding(raw, size_t(align)) == padding && needed >= size && needed <= rawSize && needed >= rawSize / 2)
    {
        void* result = AllocationHeader::Write(raw, size, size_t(align));
        ThreadSlot* slot = FindThreadSlot();
        CountDeallocation(slot, oldSize);
        CountAllocation(slot, size);
        return result;
    }
    // Anything else moves, and the new block is recorded before the old one
    // goes: a registry with no memory for the new address answers null with
    // the old block still whole and still the caller's, as a C library's
    // realloc leaves it. (Resizing the raw block in place would give the old
    // block up before the new address could be recorded.) Neither block goes
    // through a thread cache: a resized block has left its size class.
    const size_t required = AllocationHeader::GetRequiredSize(size, size_t(align));
    void* movedRaw = LowLevelAllocator::Malloc(required);
    if (movedRaw == nullptr && SmallBlockClasses::ReleaseCallingThreadCaches())
        movedRaw = LowLevelAllocator::Malloc(required);
    if (movedRaw == nullptr)
        return nullptr;
    void* result = AllocationHeader::Write(movedRaw, size, size_t(align));
    if (!RegisterBlock(result))
    {
        LowLevelAllocator::Free(movedRaw);
        return nullptr;
    }
    memcpy(result, ptr, oldSize < size ? oldSize : size);
    UnregisterBlock(ptr);
    LowLevelAllocator::Free(raw);
    ThreadSlot* slot = FindThreadSlot();
    CountDeallocation(slot, oldSize);
    CountAllocation(slot, size);
    return result;
}

inline __attribute__((always_inline)) void TevloDefaultAllocator::Release(void* ptr, size_t header)
{
    const size_t size = header >> 1;
    char* raw = static_cast<char*>(ptr) - AllocationHeader::kHeaderSize - ((header & 1) ? static_cast<const size_t*>(ptr)[-2] : 0);
    ThreadSlot* slot = FindThreadSlot();
    CountDeallocation(slot, size);
    if (SmallBlockClasses::kThreadCachesEnabled && slot != nullptr && ptr == CachedKey(raw))
    {
        const size_t rawSize = LowLevelAllocator::GetSize(raw);
        if (rawSize <= kMaxClassSize)
        {
            const int index = ClassOf(rawSize);
            if (ClassSize(index) == rawSize && slot->cachedBytes + rawSize <= kMaxCachedBytes)
            {
                reinterpret_cast<size_t*>(ptr)[-1] = kCachedMarker;
                *static_cast<void**>(ptr) = slot->heads[index];
                slot->heads[index] = raw;
                slot->cachedBytes += rawSize;
                return;
            }
        }
    }
    UnregisterBlock(ptr);
    LowLevelAllocator::Free(raw);
}

void TevloDefaultAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    Release(ptr, AllocationHeader::GetHeaderWord(ptr));
}

bool TevloDefaultAllocator::TryDeallocateSlow(void* ptr)
{
    if (!IsRecorded(ptr))
        return false;
    // Recorded, so the header before it is ours to read.
    const size_t header = AllocationHeader::GetHeaderWord(ptr);
    if (header == kCachedMarker)
        return false;
    Release(ptr, header);
    return true;
}

bool TevloDefaultAllocator::IsRecorded(const void* ptr) const
{
    // Threads that release blocks at once would meet at the lock on every
    // release; the registry answers them without it unless a leaf changes
    // under the question.
    if (SpinLock::ProcessIsSingleThreaded())
        return m_Registry.Contains(ptr);
    const BlockRegistry::Answer answer = m_Registry.ContainsUnlocked(ptr);
    if (answer != BlockRegistry::Answer::kUnsure)
        return answer == BlockRegistry::Answer::kYes;
    SpinLock::Guard lock(m_Mutex);
    return m_Registry.Contains(ptr);
}

bool TevloDefaultAllocator::Owns(const void* ptr) const
{
    return IsRecorded(ptr) && !IsCached(ptr);
}

size_t TevloDefaultAllocator::GetBlockSize(const void* ptr) const
{
    return AllocationHeader::GetSize(ptr);
}

// The paths of a block taken from and given back to the calling thread's
// cache, with nothing to save for a call: everything else goes to the slow
// forms above.
void* TevloDefaultAllocator::Allocate(size_t size, int align)
{
    if (size_t(align) == kCachedAlign)
        if (void* ptr = TakeFromThreadCache(this, size))
            return ptr;
    return AllocateSlow(size, align);
}

bool TevloDefaultAllocator::TryDeallocate(void* ptr)
{
    switch (ReleaseInline(this, ptr))
    {
        case ReleaseAnswer::kReleased: return true;
        case ReleaseAnswer::kNotOwned: return false;
        case ReleaseAnswer::kAsk: break;
    }
    return TryDeallocateSlow(ptr);
}

void TevloDefaultAllocator::ReleaseUncached(void* ptr, size_t header)
{
    Release(ptr, header);
}
