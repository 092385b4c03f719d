#pragma once
#include "Runtime/Core/BaseAllocator.h"
#include "Runtime/Core/BlockRegistry.h"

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

private:
    void* Register(void* ptr);

    BlockRegistry m_Registry;
};
