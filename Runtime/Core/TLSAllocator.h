#pragma once
#include <atomic>
#include "Runtime/Core/BaseAllocator.h"

class StackAllocator;

// The front of the per-thread temporary stacks: every call goes to the calling
// thread's own StackAllocator, so temporary memory needs no lock. The binding
// lives in one process-wide thread-local slot, hence one instance only.
class TLSAllocator final : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int align) override;
    // Only for blocks the calling thread's stack allocator owns; null otherwise.
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Owns(const void* ptr) const override;
    bool IsUsable() const override;
    size_t GetUsedBytes() const override;
    size_t GetUsedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override;
    size_t GetBlockSize(const void* ptr) const override;
    // Binds a StackAllocator to the calling thread.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Unbinds, destroys and frees (label Manager) the calling thread's stack.
    void ThreadCleanup() override;

    // The calling thread's stack allocator, or null.
    StackAllocator* GetCurrentAllocator() const;

private:
    std::atomic<StackAllocator*> m_ThreadTempAllocators[kMaxThreads];
};
