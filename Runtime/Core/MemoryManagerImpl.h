#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/MemoryManager.h"

class BaseAllocator;
class StackAllocator;
class TLSAllocator;

// The one front through which every allocation passes: maps each label to its
// allocator, gives every engine thread a temporary stack, and reports
// exhaustion. Built on first use in a static region (no heap) and never freed.
class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kMainThreadTempStackSize = 512 * 1024;
    static constexpr size_t kThreadTempStackSize = 64 * 1024;
    static constexpr size_t kFallbackPoolSize = 1024 * 1024;

    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, int align, MemoryLabel label, int options, const char* file, int line);
    void* Reallocate(void* ptr, size_t size, int align, MemoryLabel label, int options, const char* file, int line);
    void Deallocate(void* ptr, MemoryLabel label);

    // The label's allocator; null for labels outside 0..86.
    BaseAllocator* GetAllocator(MemoryLabel label) const
    {
        if (label < 0 || label >= kMemLabelCount)
            return nullptr;
        return m_AllocatorMap[label].load(std::memory_order_relaxed);
    }
    BaseAllocator* FindAllocatorContainingPtr(const void* ptr) const;
    void DeallocateFromOwner(void* ptr);

    // tempSize 0: 512 KB on the main thread's first call, 64 KB otherwise.
    void ThreadInitialize(size_t tempSize);
    void ThreadCleanup();

    // Threads other than the main one that hold a temporary stack, or are
    // inside their clean-up. While any does, the main thread's clean-up leaves
    // the labelled allocators alive (unused, for the rest of the process)
    // instead of destroying them under that thread's feet; once the main
    // thread has cleaned up, no thread can start holding memory again.
    int GetThreadsHoldingMemory() const { return int(m_ThreadGate.load(std::memory_order_acquire) & kThreadGateCountMask); }
    // Blocks until at most `count` such threads are left: for owners that must
    // see a detached thread's clean-up finished before they go on.
    void WaitForThreadsHoldingMemoryAtMost(int count) const;
    // Called in a thread's clean-up after the allocators' own per-thread
    // clean-up and before its temporary stack is released, so that a test can
    // hold a thread exactly there while the main thread shuts down.
    using ThreadCleanupPause = void (*)();
    void SetThreadCleanupPauseForTesting(ThreadCleanupPause pause) { m_CleanupPause.store(pause, std::memory_order_release); }
    void InitializeAllocators();
    void FrameMaintenance(bool cleanup);

    void ReportOutOfMemory(size_t size, int align, MemoryLabel label, int line, const char* file);
    // Appends to the NUL-terminated text, never beyond `capacity` bytes.
    void AppendMemoryOverview(char* text, size_t capacity) const;

    // Called around the marking phase of the collector of unused assets.
    void BeforeUnusedAssetsMarking() {}
    void AfterUnusedAssetsMarking() {}

    bool IsActive() const { return m_IsActive.load(std::memory_order_acquire); }
    bool AreAllocatorsInitialized() const { return m_IsInitialized.load(std::memory_order_acquire); }
    int GetAllocatorCount() const { return m_NumAllocators.load(std::memory_order_acquire); }
    BaseAllocator* GetRegisteredAllocator(int index) const;
    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }
    // The new/delete allocator the manager made, while the label of global
    // new and delete is bound to it; else null.
    BaseAllocator* GetBoundNewDeleteAllocator() const
    {
        BaseAllocator* allocator = m_NewDeleteAllocator.load(std::memory_order_acquire);
        return allocator != nullptr && GetAllocator(kMemNewDelete) == allocator ? allocator : nullptr;
    }
    TLSAllocator* GetTempAllocator() const { return m_TempAllocator.load(std::memory_order_acquire); }
    // The calling thread's temporary stack, or null.
    StackAllocator* GetThreadTempStack() const;

    // Alignment as every allocator sees it: a power of two, at least 16.
    static int RoundAlignment(int align)
    {
        if (align <= 16)
            return 16;
        return RoundLargeAlignment(align);
    }

private:
    static constexpr uint32_t kThreadGateClosed = 0x80000000u;
    static constexpr uint32_t kThreadGateCountMask = ~kThreadGateClosed;

    static int RoundLargeAlignment(int align);
    bool EnterThreadGate();
    void LeaveThreadGate();
    void RegisterAllocator(BaseAllocator* allocator);
    void BindLabel(MemoryLabel label, BaseAllocator* allocator);

    std::atomic<int> m_NumAllocators{0};
    std::atomic<bool> m_IsInitialized{false};
    std::atomic<bool> m_IsActive{false};
    std::atomic<TLSAllocator*> m_TempAllocator{nullptr};
    // The temp front stays reachable here after the main thread forgot it, so
    // that a late thread can still release its own stack.
    std::atomic<TLSAllocator*> m_TempFront{nullptr};
    std::atomic<uint32_t> m_ThreadGate{0};
    std::atomic<ThreadCleanupPause> m_CleanupPause{nullptr};
    BaseAllocator* m_FallbackAllocator = nullptr;
    std::atomic<BaseAllocator*> m_NewDeleteAllocator{nullptr};
    std::atomic<BaseAllocator*> m_Allocators[kMaxAllocators];
    std::atomic<BaseAllocator*> m_AllocatorMap[kMemLabelCount];
};

MemoryManager& GetMemoryManager();
