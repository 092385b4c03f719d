/*
 * Hands out short-lived blocks from one piece of memory and passes requests that do not fit to the
 * overflow allocator. Headers link each stack block to the one below, with m_LastAlloc as the top;
 * bit 0 of the size word marks a block released while others lay above it. The peak of overflow
 * bytes is recorded, and FrameMaintenance uses it to swap in a larger stack once both stack and
 * overflow are empty. Nothing here takes a lock, so calls on one stack must not overlap.
 */
#include "Runtime/Core/StackAllocator.h"
#include "Runtime/Core/LowLevelAllocator.h"
#include "Runtime/Core/MemoryManagerImpl.h"
#include <cstring>

namespace
{
constexpr size_t kMegabyte = 1024 * 1024;

// align must be a power of two for the mask to work: 13 with align 8 gives 20 & ~7 = 16.
uintptr_t AlignUp(uintptr_t value, size_t align)
{
    return (value + (align - 1)) & ~uintptr_t(align - 1);
}

// Raises a power of two to at least 16: 8 gives (7 | 15) + 1 = 16, while 32 stays 32.
int OverflowAlign(int align)
{
    return ((align - 1) | 15) + 1;
}
}

StackAllocator::StackAllocator(size_t size, const char* name)
    : BaseAllocator(name)
{
    m_Block = static_cast<char*>(LowLevelAllocator::Malloc(size));
    // With size 0 no address counts as inside the stack, so after a failed allocation requests go
    // to the overflow allocator.
    m_Size = m_Block ? size : 0;
    Add(m_ReservedBytes, m_Size);
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block);
}

BaseAllocator* StackAllocator::GetOverflowAllocator() const
{
    return GetMemoryManager().GetAllocator(kMemTempOverflow);
}

void* StackAllocator::Allocate(size_t size, int align)
{
    // The header in front of each block needs its own alignment.
    if (align < int(alignof(Header)))
        align = int(alignof(Header));
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_Block);
    const uintptr_t end = start + m_Size;
    const uintptr_t candidate = AlignUp(reinterpret_cast<uintptr_t>(TopEnd()), size_t(align));
    // Padding goes in front of the header, which keeps the header directly before the block, where
    // HeaderOf expects it. With a 16-byte header, align 32 and a candidate of 0x1000, the block
    // starts at 0x1020 and its header at 0x1010.
    const size_t headerSpace = AlignUp(sizeof(Header), size_t(align));
    // The size limit is tested before anything is added to size, which keeps the sum below from
    // wrapping.
    if (m_Block != nullptr && candidate >= start && candidate < end && size <= m_Size)
    {
        const size_t needed = AlignUp(size + headerSpace, size_t(align));
        if (needed >= size && end - candidate >= needed)
        {
            char* ptr = reinterpret_cast<char*>(candidate + headerSpace);
            Header* header = HeaderOf(ptr);
            header->previousTop = m_LastAlloc;
            header->sizeAndReleased = size << 1;
            m_LastAlloc = ptr;
            RegisterAllocationData(size, sizeof(Header));
            return ptr;
        }
    }

    BaseAllocator* overflow = GetOverflowAllocator();
    if (overflow == nullptr)
        return nullptr;
    void* ptr = overflow->Allocate(size, OverflowAlign(align));
    if (ptr != nullptr)
    {
        m_OverflowBytes += overflow->GetBlockSize(ptr);
        if (m_OverflowBytes > m_PeakOverflowBytes)
            m_PeakOverflowBytes = m_OverflowBytes;
    }
    return ptr;
}

void StackAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    // With A, B and C stacked in that order, releasing B only marks it; releasing C then pops C
    // and B, and A is the top again. B was taken off the counters when it was marked, so the loop
    // does not touch them.
    if (ptr == m_LastAlloc)
    {
        RegisterDeallocationData(SizeOf(ptr), sizeof(Header));
        m_LastAlloc = static_cast<char*>(HeaderOf(ptr)->previousTop);
        // Blocks released out of order below the top go with it.
        while (m_LastAlloc != nullptr && (HeaderOf(m_LastAlloc)->sizeAndReleased & 1) != 0)
            m_LastAlloc = static_cast<char*>(HeaderOf(m_LastAlloc)->previousTop);
        return;
    }
    if (IsInStack(ptr))
    {
        Header* header = HeaderOf(ptr);
        // The mark keeps a second release of the same block from lowering the counters twice.
        if ((header->sizeAndReleased & 1) == 0)
        {
            RegisterDeallocationData(header->sizeAndReleased >> 1, sizeof(Header));
            header->sizeAndReleased |= 1;
        }
        return;
    }
    BaseAllocator* overflow = GetOverflowAllocator();
    if (overflow == nullptr)
        return;
    // A block of the overflow allocator that this stack never handed out (one
    // released under the temp label) must not wrap the counter.
    const uint64_t bytes = overflow->GetBlockSize(ptr);
    m_OverflowBytes -= bytes < m_OverflowBytes ? bytes : m_OverflowBytes;
    overflow->Deallocate(ptr);
}

// Resizes in place where the stack allows it and otherwise moves the block. When no memory is
// found, the result is null and the old block stays valid.
void* StackAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);

    if (!IsInStack(ptr))
    {
        BaseAllocator* overflow = GetOverflowAllocator();
        if (overflow == nullptr)
            return nullptr;
        const size_t oldBytes = overflow->GetBlockSize(ptr);
        void* result = overflow->Reallocate(ptr, size, OverflowAlign(align));
        if (result != nullptr)
        {
            // As in Deallocate: a block this stack never handed out (one of
            // the overflow allocator's own) must not wrap the counter.
            m_OverflowBytes -= oldBytes < m_OverflowBytes ? oldBytes : m_OverflowBytes;
            m_OverflowBytes += overflow->GetBlockSize(result);
            if (m_OverflowBytes > m_PeakOverflowBytes)
                m_PeakOverflowBytes = m_OverflowBytes;
        }
        return result;
    }

    Header* header = HeaderOf(ptr);
    const size_t oldSize = header->sizeAndReleased >> 1;
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & uintptr_t(align - 1)) == 0;
    const bool isTop = ptr == m_LastAlloc;
    const size_t spaceAboveTop = size_t((m_Block + m_Size) - TopEnd());
    const size_t room = oldSize + spaceAboveTop;
    // Only the top block can grow in place; one below can shrink, and the bytes it gives up stay
    // unused until it is popped. A top block of 100 bytes with 50 free above it can grow this way
    // to 149.
    if (aligned && (isTop || size <= oldSize) && size < room)
    {
        header->sizeAndReleased = (size << 1) | (header->sizeAndReleased & 1);
        if ((header->sizeAndReleased & 1) == 0)
        {
            Sub(m_UsedBytes, oldSize);
            Add(m_UsedBytes, size);
            const size_t used = m_UsedBytes.load(std::memory_order_relaxed);
            if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
                m_PeakUsedBytes.store(used, std::memory_order_relaxed);
        }
        return ptr;
    }

    void* result = Allocate(size, align);
    if (result == nullptr)
        return nullptr;
    memcpy(result, ptr, oldSize < size ? oldSize : size);
    // If the new block landed on the stack it now lies above the old one, so this only marks the
    // old one; if it went to overflow, an old top is popped at once.
    Deallocate(ptr);
    return result;
}

bool StackAllocator::Owns(const void* ptr) const
{
    if (ptr == nullptr)
        return false;
    // Any address inside the memory counts while the stack holds blocks; on an empty stack only
    // the overflow allocator can own it.
    if (ptr == m_LastAlloc || (m_LastAlloc != nullptr && IsInStack(ptr)))
        return true;
    BaseAllocator* overflow = GetOverflowAllocator();
    return overflow != nullptr && overflow->Owns(ptr);
}

size_t StackAllocator::GetBlockSize(const void* ptr) const
{
    if (IsInStack(ptr))
        return SizeOf(ptr);
    BaseAllocator* overflow = GetOverflowAllocator();
    return overflow ? overflow->GetBlockSize(ptr) : 0;
}

size_t StackAllocator::GetGrownStackSize(size_t target)
{
    size_t size = 1;
    // The size doubles up to and including the step from 1 MB to 2 MB: a target of 300000 gives
    // 524288, and 2.5 MB gives 3 MB.
    while (size < target)
        size = size <= kMegabyte ? size * 2 : size + kMegabyte;
    return size;
}

bool StackAllocator::Resize(size_t size)
{
    if (m_LastAlloc != nullptr)
        return false;
    void* block = LowLevelAllocator::Realloc(m_Block, size);
    if (block == nullptr)
        return false;
    m_Block = static_cast<char*>(block);
    m_Size = size;
    m_ReservedBytes.store(size, std::memory_order_relaxed);
    // Overflow seen before the resize no longer counts, so the next maintenance does not grow the
    // stack for it.
    m_PeakOverflowBytes = m_OverflowBytes;
    return true;
}

void StackAllocator::FrameMaintenance(bool)
{
    // Live stack blocks would lose their memory in the swap, and without a recorded overflow there
    // is no reason to grow.
    if (m_LastAlloc != nullptr || m_OverflowBytes != 0 || m_PeakOverflowBytes == 0)
        return;
    // The old size plus the peak would have held everything at once: 1 MB with a peak of 300 KB
    // leads to 2 MB.
    const size_t newSize = GetGrownStackSize(size_t(m_PeakOverflowBytes) + m_Size);
    void* block = LowLevelAllocator::Malloc(newSize);
    // The old memory is freed only after the new block exists, so a failure keeps the stack usable
    // and the peak in place for another try.
    if (block == nullptr)
        return;
    m_OverflowBytes = 0;
    m_PeakOverflowBytes = 0;
    LowLevelAllocator::Free(m_Block);
    m_Block = static_cast<char*>(block);
    m_Size = newSize;
}
