#include "Runtime/Core/DynamicHeapAllocator.h"
#include "Runtime/Core/AllocationHeader.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/LowLevelAllocator.h"
#include "Runtime/Core/MainThread.h"
#include <cstdint>
#include <cstring>

static_assert(DynamicHeapAllocator::kBlockOverhead == LowLevelAllocator::kPrefixSize + AllocationHeader::kHeaderSize - 1);

namespace
{
// Locks the heap's mutex only when the heap asked for locking.
class OptionalLock
{
public:
    OptionalLock(std::recursive_mutex& mutex, bool lock)
        : m_Mutex(lock ? &mutex : nullptr)
    {
        if (m_Mutex)
            m_Mutex->lock();
    }
    ~OptionalLock()
    {
        if (m_Mutex)
            m_Mutex->unlock();
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    std::recursive_mutex* m_Mutex;
};

int HighestBit(size_t x)
{
    return int(sizeof(size_t) * 8 - 1) - __builtin_clzl(x);
}

struct HistogramWalk
{
    int* buckets;
    int count;
    bool used;
};

void CountBlock(void*, size_t size, int used, void* user)
{
    HistogramWalk* walk = static_cast<HistogramWalk*>(user);
    if ((used != 0) != walk->used || size == 0)
        return;
    int bucket = HighestBit(size);
    if (bucket > walk->count - 1)
        bucket = walk->count - 1;
    walk->buckets[bucket] += 1;
}

void IgnoreBlock(void*, size_t, int, void*) {}
}

DynamicHeapAllocator::DynamicHeapAllocator(size_t poolSize, size_t threshold, bool useLocking, const char* name)
    : BaseAllocator(name)
    , m_SizeThreshold(threshold)
    , m_UseLocking(useLocking)
    , m_PoolSize(poolSize)
{
}

DynamicHeapAllocator::~DynamicHeapAllocator()
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        while (list->root.next != &list->root)
            ReleasePool(list->root.next);
    }
}

size_t DynamicHeapAllocator::GetRequestSize(size_t size, size_t align)
{
    size_t needed = AllocationHeader::GetRequiredSize(size, align);
    if (needed == 0)
        return 0;
    // Rounding to 1/32 of the request's power of two keeps the TLSF lists
    // from filling with odd remainders.
    if (needed > 32)
    {
        const size_t granule = size_t(1) << (HighestBit(needed) - 5);
        if (needed > SIZE_MAX - granule)
            return 0;
        needed = (needed + granule - 1) & ~(granule - 1);
    }
    return needed;
}

DynamicHeapAllocator::PoolElement* DynamicHeapAllocator::CreatePool(PoolList& list, size_t size)
{
    size_t attempt = m_PoolSize;
    void* memory = LowLevelAllocator::Malloc(attempt);
    while (memory == nullptr)
    {
        attempt /= 2;
        if (2 * size >= attempt)
            return nullptr;
        memory = LowLevelAllocator::Malloc(attempt);
    }
    TlsfHandle tlsf = TlsfCreateWithPool(memory, attempt);
    PoolElement* pool = tlsf ? static_cast<PoolElement*>(LowLevelAllocator::Malloc(sizeof(PoolElement))) : nullptr;
    if (pool == nullptr)
    {
        LowLevelAllocator::Free(memory);
        return nullptr;
    }
    pool->tlsf = tlsf;
    pool->memory = static_cast<char*>(memory);
    pool->size = attempt;
    pool->allocationCount = 0;
    pool->allocationBytes = 0;
    pool->prev = &list.root;
    pool->next = list.root.next;
    list.root.next->prev = pool;
    list.root.next = pool;
    Add(m_ReservedBytes, attempt);
    return pool;
}

void DynamicHeapAllocator::ReleasePool(PoolElement* pool)
{
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
    Sub(m_ReservedBytes, pool->size);
    LowLevelAllocator::Free(pool->memory);
    LowLevelAllocator::Free(pool);
}

// The pool-size limits judge the caller's size, not the rounded request, so a
// block just under a quarter pool still gets a pool of its own.
void* DynamicHeapAllocator::AllocateFromPools(PoolList& list, size_t size, size_t needed, PoolElement*& pool)
{
    PoolElement* front = list.root.next;
    if (front != &list.root)
    {
        if (void* raw = TlsfMalloc(front->tlsf, needed))
        {
            pool = front;
            return raw;
        }
    }
    if (size >= m_PoolSize / 4)
        return nullptr;

    for (PoolElement* p = list.root.prev; p != &list.root; p = p->prev)
    {
        void* raw = TlsfMalloc(p->tlsf, needed);
        if (raw == nullptr)
            continue;
        // The pool that served moves to the front, where the next request looks first.
        p->prev->next = p->next;
        p->next->prev = p->prev;
        p->prev = &list.root;
        p->next = list.root.next;
        list.root.next->prev = p;
        list.root.next = p;
        pool = p;
        return raw;
    }
    if (2 * size >= m_PoolSize)
        return nullptr;
    PoolElement* created = CreatePool(list, size);
    if (created == nullptr)
        return nullptr;
    void* raw = TlsfMalloc(created->tlsf, needed);
    if (raw == nullptr)
        return nullptr;
    pool = created;
    return raw;
}

void DynamicHeapAllocator::RegisterBlock(PoolElement* pool, size_t size, size_t rawBytes)
{
    RegisterAllocationData(size, kBlockOverhead);
    if (pool != nullptr)
    {
        pool->allocationCount += 1;
        pool->allocationBytes += rawBytes;
    }
}

void DynamicHeapAllocator::UnregisterBlock(PoolElement* pool, size_t size, size_t rawBytes)
{
    RegisterDeallocationData(size, kBlockOverhead);
    if (pool != nullptr)
    {
        pool->allocationCount -= 1;
        pool->allocationBytes -= rawBytes;
    }
}

void* DynamicHeapAllocator::Allocate(size_t size, int align)
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    const size_t needed = GetRequestSize(size, size_t(align));
    if (needed == 0)
        return nullptr;

    PoolList& list = needed < m_SizeThreshold ? m_SmallPools : m_LargePools;
    PoolElement* pool = nullptr;
    void* raw = AllocateFromPools(list, size, needed, pool);
    if (raw == nullptr)
    {
        LargeAllocation* record = static_cast<LargeAllocation*>(LowLevelAllocator::Malloc(sizeof(LargeAllocation)));
        raw = record ? LowLevelAllocator::Malloc(needed) : nullptr;
        if (raw == nullptr)
        {
            LowLevelAllocator::Free(record);
            ConsolePrintf("DynamicHeapAllocator out of memory - Could not get memory for large allocation\n");
            return nullptr;
        }
        record->raw = raw;
        record->ptr = AllocationHeader::Write(raw, size, size_t(align));
        record->size = size;
        record->next = m_FirstLargeAllocation;
        m_FirstLargeAllocation = record;
        Add(m_ReservedBytes, size);
        RegisterBlock(nullptr, size, needed);
        return record->ptr;
    }
    void* ptr = AllocationHeader::Write(raw, size, size_t(align));
    RegisterBlock(pool, size, TlsfBlockSize(raw));
    return ptr;
}

DynamicHeapAllocator::PoolElement* DynamicHeapAllocator::FindPool(const void* raw) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    for (const PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (PoolElement* p = list->root.next; p != &list->root; p = p->next)
        {
            const uintptr_t start = reinterpret_cast<uintptr_t>(p->memory);
            if (address >= start && address < start + p->size)
                return p;
        }
    }
    return nullptr;
}

void DynamicHeapAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    OptionalLock lock(m_Mutex, m_UseLocking);
    void* raw = AllocationHeader::GetRaw(ptr);
    const size_t size = AllocationHeader::GetSize(ptr);
    if (PoolElement* pool = FindPool(raw))
    {
        UnregisterBlock(pool, size, TlsfBlockSize(raw));
        TlsfFree(pool->tlsf, raw);
        if (pool->allocationCount == 0)
            ReleasePool(pool);
        return;
    }
    for (LargeAllocation** link = &m_FirstLargeAllocation; *link != nullptr; link = &(*link)->next)
    {
        LargeAllocation* record = *link;
        if (record->raw != raw)
            continue;
        *link = record->next;
        UnregisterBlock(nullptr, record->size, 0);
        Sub(m_ReservedBytes, record->size);
        LowLevelAllocator::Free(record->raw);
        LowLevelAllocator::Free(record);
        return;
    }
    LogMessage("Could not find reallocpointer in LargeAllocationlist", 0, "", 307, kLogModeError, 0, 0);
}

void* DynamicHeapAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    OptionalLock lock(m_Mutex, m_UseLocking);
    size_t needed = GetRequestSize(size, size_t(align));
    if (needed == 0)
        return nullptr;

    void* raw = AllocationHeader::GetRaw(ptr);
    const size_t oldSize = AllocationHeader::GetSize(ptr);
    const size_t oldPadding = AllocationHeader::GetPaddingOf(ptr);
    const size_t kept = oldSize < size ? oldSize : size;
    // A block allocated with a larger alignment may carry more padding than the
    // new request leaves room for; the kept bytes must survive the move.
    const size_t keptEnd = oldPadding + AllocationHeader::kHeaderSize + kept;
    if (needed < keptEnd)
        needed = keptEnd;

    if (PoolElement* pool = FindPool(raw))
    {
        const size_t oldRawBytes = TlsfBlockSize(raw);
        if (void* newRaw = TlsfRealloc(pool->tlsf, raw, needed))
        {
            const size_t newPadding = AllocationHeader::GetPadding(newRaw, size_t(align));
            if (newPadding != oldPadding)
            {
                char* base = static_cast<char*>(newRaw) + AllocationHeader::kHeaderSize;
                memmove(base + newPadding, base + oldPadding, kept);
            }
            UnregisterBlock(pool, oldSize, oldRawBytes);
            void* result = AllocationHeader::Write(newRaw, size, size_t(align));
            RegisterBlock(pool, size, TlsfBlockSize(newRaw));
            return result;
        }
    }

    void* result = Allocate(size, align);
    if (result == nullptr)
        return nullptr;
    memcpy(result, ptr, kept);
    Deallocate(ptr);
    return result;
}

bool DynamicHeapAllocator::Owns(const void* ptr) const
{
    if (ptr == nullptr)
        return false;
    OptionalLock lock(m_Mutex, m_UseLocking || !CurrentThreadIsMainThread());
    if (FindPool(ptr) != nullptr)
        return true;
    for (LargeAllocation* record = m_FirstLargeAllocation; record != nullptr; record = record->next)
    {
        if (record->ptr == ptr)
            return true;
    }
    return false;
}

size_t DynamicHeapAllocator::GetBlockSize(const void* ptr) const
{
    return AllocationHeader::GetSize(ptr);
}

int DynamicHeapAllocator::GetPoolCount() const
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    int count = 0;
    for (const PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (PoolElement* p = list->root.next; p != &list->root; p = p->next)
            ++count;
    }
    return count;
}

void DynamicHeapAllocator::WalkPools(TlsfWalker walker, void* user)
{
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (PoolElement* p = list->root.next; p != &list->root; p = p->next)
            TlsfWalkPool(p->tlsf, walker, user);
    }
}

bool DynamicHeapAllocator::VerifyHeap()
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (PoolElement* p = list->root.next; p != &list->root; p = p->next)
            TlsfCheck(p->tlsf);
    }
    WalkPools(IgnoreBlock, nullptr);
    return true;
}

void DynamicHeapAllocator::GetFreeBlockHistogram(int* buckets, int count)
{
    if (buckets == nullptr || count <= 0)
        return;
    OptionalLock lock(m_Mutex, m_UseLocking);
    for (int i = 0; i < count; ++i)
        buckets[i] = 0;
    HistogramWalk walk{buckets, count, false};
    WalkPools(CountBlock, &walk);
}

void DynamicHeapAllocator::GetUsedBlockHistogram(int* buckets, int count)
{
    if (buckets == nullptr || count <= 0)
        return;
    OptionalLock lock(m_Mutex, m_UseLocking);
    HistogramWalk walk{buckets, count, true};
    WalkPools(CountBlock, &walk);
}
