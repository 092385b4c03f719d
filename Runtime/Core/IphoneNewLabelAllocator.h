#pragma once
#include "Runtime/Core/BaseAllocator.h"
#include "Runtime/Core/BlockRegistry.h"
#include "Runtime/Core/SmallBlockClasses.h"

// The allocator of the global new/delete label: straight to the C library.
// The C library can size only its own blocks, so the blocks handed out are
// recorded in a registry and Owns never asks the C library about a pointer
// that some other allocator produced. No statistics are kept.
//
// Each thread keeps the small blocks it released (up to 32 KB, sorted into a
// few size classes) for its next requests instead of handing them back to the
// C library at once. A cached block is not recorded, so Owns answers false for
// it. The cache goes back to the C library at the thread's clean-up
// (ThreadCleanup) and at its exit.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    IphoneNewLabelAllocator();
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Owns(const void* ptr) const override;
    bool TryDeallocate(void* ptr) override;
    size_t GetBlockSize(const void* ptr) const override;
    void ThreadCleanup() override;

    // The blocks that the calling thread holds in its cache.
    static size_t GetThreadCachedBlockCount();
    // Gives the calling thread's cached blocks back; true when it held any.
    static bool ReleaseThreadCache();

    // Allocate for a request of 16-byte alignment that the calling thread's
    // cache serves while the registry records the block without a new node, and
    // TryDeallocate, for global new and delete to inline. Null from the first
    // means nothing was done, and Allocate does the rest.
    void* AllocateCached(size_t size);
    bool TryDeallocateInline(void* ptr);

    static constexpr size_t kMaxCachedRequest = 32 * 1024;
    static constexpr int kClassCount = SmallBlockClasses::ClassOf(kMaxCachedRequest) + 1;

private:
    void* Register(void* ptr);
    // Keeps or frees a block that is no longer recorded.
    static void CacheOrFree(void* ptr);
    static void* TakeCached(size_t size);
    // True when the cache held any block.
    static bool FlushCache();

    // The per-thread cache of released blocks: plain C library blocks, one
    // list per class linked through each block's first word, every block at
    // least as large as its class. They belong to no allocator object, so any
    // instance (and the C library at the thread's exit) can take them.
    struct BlockCache
    {
        void* heads[kClassCount];
        size_t bytes;
    };
    static constinit thread_local BlockCache t_Cache;

    BlockRegistry m_Registry;
};

inline void* IphoneNewLabelAllocator::AllocateCached(size_t size)
{
    if (!SmallBlockClasses::kThreadCachesEnabled || size > kMaxCachedRequest)
        return nullptr;
    // The C library rounds a block up to its own steps, so a block comes back
    // into its class or the next one (32 bytes come back as 40).
    int index = SmallBlockClasses::ClassOf(size);
    void* ptr = t_Cache.heads[index];
    if (ptr == nullptr && index + 1 < kClassCount)
        ptr = t_Cache.heads[++index];
    if (ptr == nullptr || !m_Registry.InsertIntoExistingLeaf(ptr))
        return nullptr;
    t_Cache.heads[index] = *static_cast<void**>(ptr);
    t_Cache.bytes -= SmallBlockClasses::ClassSize(index);
    return ptr;
}

inline bool IphoneNewLabelAllocator::TryDeallocateInline(void* ptr)
{
    size_t nodeBytes = 0;
    // One walk that forgets the address and says whether it was recorded.
    if (ptr == nullptr || !m_Registry.Remove(ptr, nodeBytes))
        return false;
    CacheOrFree(ptr);
    return true;
}
