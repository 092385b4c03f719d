#pragma once
#include <mutex>
#include "Runtime/Core/BaseAllocator.h"
#include "Runtime/Core/Tlsf.h"

// A heap of TLSF-managed pools taken from LowLevelAllocator, with requests of
// a quarter pool and more served as separate large blocks. Blocks carry the
// same one-word size header as the default allocator's.
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolSize, size_t threshold, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Owns(const void* ptr) const override;
    bool VerifyHeap() override;
    void GetFreeBlockHistogram(int* buckets, int count) override;
    void GetUsedBlockHistogram(int* buckets, int count) override;
    size_t GetBlockSize(const void* ptr) const override;
    void* GetBlockHeader(void* ptr) const override { return ptr; }

    // Number of pools currently held (both lists).
    int GetPoolCount() const;
    // The TLSF request size for a caller's size and alignment (0: too large).
    static size_t GetRequestSize(size_t size, size_t align);

    static constexpr size_t kBlockOverhead = 16 + sizeof(size_t) - 1;

private:
    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        TlsfHandle tlsf;
        char* memory;
        size_t size;
        int allocationCount;
        size_t allocationBytes;
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* raw;
        void* ptr;
        size_t size;
    };
    // The sentinel of a circular pool list.
    struct PoolList
    {
        PoolElement root;
        PoolList() { root.prev = root.next = &root; }
    };

    void* AllocateFromPools(PoolList& list, size_t size, size_t needed, PoolElement*& pool);
    PoolElement* CreatePool(PoolList& list, size_t size);
    void ReleasePool(PoolElement* pool);
    PoolElement* FindPool(const void* raw) const;
    void RegisterBlock(PoolElement* pool, size_t size, size_t rawBytes);
    void UnregisterBlock(PoolElement* pool, size_t size, size_t rawBytes);
    void WalkPools(TlsfWalker walker, void* user);

    size_t m_SizeThreshold;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    mutable std::recursive_mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeAllocation* m_FirstLargeAllocation = nullptr;
};
