#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// The interface behind which the memory manager reaches every allocator.
// Statistics are atomics so that the memory overview can read them from any
// thread; each allocator serialises its own writes (a mutex, or a single
// owning thread), so updates are plain load/store pairs, not read-modify-write.
class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, int align) = 0;
    virtual void* Reallocate(void* ptr, size_t size, int align);
    virtual void Deallocate(void* ptr) = 0;
    virtual bool Owns(const void* ptr) const = 0;
    // Owns and Deallocate in one step (an allocator with a lock takes it once);
    // false, with nothing done, for a block this allocator does not own.
    virtual bool TryDeallocate(void* ptr);
    virtual bool IsUsable() const { return true; }
    virtual bool VerifyHeap() { return true; }
    virtual bool ValidateSelf() { return true; }

    virtual size_t GetUsedBytes() const { return m_UsedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetUsedBytesWithOverhead() const;
    virtual size_t GetReservedBytes() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakUsedBytes() const { return m_PeakUsedBytes.load(std::memory_order_relaxed); }
    virtual void GetFreeBlockHistogram(int* buckets, int count) {}
    virtual void GetUsedBlockHistogram(int* buckets, int count) {}
    virtual size_t GetBlockSize(const void* ptr) const { return 0; }
    virtual void* GetBlockHeader(void* ptr) const { return nullptr; }
    const char* GetName() const { return m_Name; }
    virtual void ThreadInitialize(BaseAllocator* allocator) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup) {}

    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    virtual int GetNumberOfAllocations() const { return m_NumAllocations.load(std::memory_order_relaxed); }
    virtual size_t GetBookKeepingBytes() const { return m_BookKeepingBytes.load(std::memory_order_relaxed); }

protected:
    // Callers hold whatever serialises this allocator's writes.
    void RegisterAllocationData(size_t requestedSize, size_t overhead)
    {
        Add(m_UsedBytes, requestedSize);
        Add(m_BookKeepingBytes, overhead);
        const size_t used = m_UsedBytes.load(std::memory_order_relaxed);
        if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
            m_PeakUsedBytes.store(used, std::memory_order_relaxed);
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    void RegisterDeallocationData(size_t requestedSize, size_t overhead)
    {
        Sub(m_UsedBytes, requestedSize);
        Sub(m_BookKeepingBytes, overhead);
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    static void Add(std::atomic<size_t>& counter, size_t amount)
    {
        counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }
    static void Sub(std::atomic<size_t>& counter, size_t amount)
    {
        counter.store(counter.load(std::memory_order_relaxed) - amount, std::memory_order_relaxed);
    }

    const char* m_Name;
    int m_AllocatorIdentifier;
    std::atomic<size_t> m_UsedBytes{0};
    std::atomic<size_t> m_ReservedBytes{0};
    std::atomic<size_t> m_BookKeepingBytes{0};
    std::atomic<size_t> m_PeakUsedBytes{0};
    std::atomic<int> m_NumAllocations{0};
};
