#pragma once
#include "Runtime/Core/BaseAllocator.h"
#include "Runtime/Core/BlockRegistry.h"
#include "Runtime/Core/SpinLock.h"

// The allocator behind most labels: raw blocks from LowLevelAllocator with the
// one-word size header, and a registry of the live blocks so that Owns answers
// exactly for the pointers this allocator handed out.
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

    // The statistics overhead of one block: the raw source's prefix and the header.
    static constexpr size_t kBlockOverhead = 16 + sizeof(size_t) - 1;

private:
    // False when the registry could not record the block.
    bool RegisterBlock(void* ptr, size_t size);
    void UnregisterBlock(void* ptr, size_t size);

    BlockRegistry m_Registry{BlockRegistry::Concurrency::kCallerSerialises};
    // Guards the statistics and the registry only (the raw malloc and free
    // run outside it), so each hold is a few dozen instructions.
    mutable SpinLock m_Mutex;
};
