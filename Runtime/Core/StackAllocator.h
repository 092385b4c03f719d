#pragma once
#include <cstdint>
#include "Runtime/Core/BaseAllocator.h"

// A last-in-first-out arena for short-lived memory. Blocks released out of
// order are marked and popped once everything above them is gone. Requests the
// stack cannot hold go to the allocator of label TempOverflow.
class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(size_t size, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Owns(const void* ptr) const override;
    size_t GetBlockSize(const void* ptr) const override;
    void FrameMaintenance(bool cleanup) override;

    // Replaces the stack memory; only an empty stack is resized, since live
    // blocks would move. False when the stack holds blocks or no memory is left.
    bool Resize(size_t size);

    size_t GetStackSize() const { return m_Size; }
    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    bool IsInStack(const void* ptr) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        const uintptr_t start = reinterpret_cast<uintptr_t>(m_Block);
        return address - start < m_Size;
    }
    const void* GetTopBlock() const { return m_LastAlloc; }
    uint64_t GetOverflowBytes() const { return m_OverflowBytes; }
    uint64_t GetPeakOverflowBytes() const { return m_PeakOverflowBytes; }

    // The stack size that frame maintenance grows to for a stack that needed
    // `target` bytes: powers of two up to 2 MB, then whole megabytes.
    static size_t GetGrownStackSize(size_t target);

    // Each stack block starts with the previous top and its size word.
    struct Header
    {
        void* previousTop;
        size_t sizeAndReleased;
    };

private:
    static Header* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr))) - 1;
    }
    static size_t SizeOf(const void* ptr) { return HeaderOf(ptr)->sizeAndReleased >> 1; }
    char* TopEnd() const { return m_LastAlloc ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block; }
    BaseAllocator* GetOverflowAllocator() const;

    char* m_Block = nullptr;
    size_t m_Size = 0;
    char* m_LastAlloc = nullptr;
    uint64_t m_OverflowBytes = 0;
    uint64_t m_PeakOverflowBytes = 0;
};
