#include "Runtime/Core/TevloDefaultAllocator.h"
#include "Runtime/Core/AllocationHeader.h"
#include "Runtime/Core/LowLevelAllocator.h"
#include <cstring>

static_assert(TevloDefaultAllocator::kBlockOverhead == LowLevelAllocator::kPrefixSize + AllocationHeader::kHeaderSize - 1);

TevloDefaultAllocator::TevloDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
}

TevloDefaultAllocator::~TevloDefaultAllocator() = default;

bool TevloDefaultAllocator::RegisterBlock(void* ptr, size_t size)
{
    SpinLock::Guard lock(m_Mutex);
    size_t nodeBytes = 0;
    const bool recorded = m_Registry.Insert(ptr, nodeBytes);
    Add(m_BookKeepingBytes, nodeBytes);
    if (!recorded)
        return false;
    RegisterAllocationData(size, kBlockOverhead);
    Add(m_ReservedBytes, size + kBlockOverhead);
    return true;
}

void TevloDefaultAllocator::UnregisterBlock(void* ptr, size_t size)
{
    SpinLock::Guard lock(m_Mutex);
    RegisterDeallocationData(size, kBlockOverhead);
    Sub(m_ReservedBytes, size + kBlockOverhead);
    size_t releasedBytes = 0;
    m_Registry.Remove(ptr, releasedBytes);
    Sub(m_BookKeepingBytes, releasedBytes);
}

void* TevloDefaultAllocator::Allocate(size_t size, int align)
{
    const size_t required = AllocationHeader::GetRequiredSize(size, size_t(align));
    if (required == 0)
        return nullptr;
    void* raw = LowLevelAllocator::Malloc(required);
    if (raw == nullptr)
        return nullptr;
    void* ptr = AllocationHeader::Write(raw, size, size_t(align));
    if (!RegisterBlock(ptr, size))
    {
        LowLevelAllocator::Free(raw);
        return nullptr;
    }
    return ptr;
}

void* TevloDefaultAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    size_t required = AllocationHeader::GetRequiredSize(size, size_t(align));
    if (required == 0)
        return nullptr;

    const size_t oldSize = AllocationHeader::GetSize(ptr);
    const size_t oldPadding = AllocationHeader::GetPaddingOf(ptr);
    const size_t kept = oldSize < size ? oldSize : size;
    // A block allocated with a larger alignment may carry more padding than the
    // new request leaves room for; the kept bytes must survive the resize.
    const size_t keptEnd = oldPadding + AllocationHeader::kHeaderSize + kept;
    if (required < keptEnd)
        required = keptEnd;
    UnregisterBlock(ptr, oldSize);
    void* raw = LowLevelAllocator::Realloc(AllocationHeader::GetRaw(ptr), required);
    if (raw == nullptr)
    {
        RegisterBlock(ptr, oldSize);
        return nullptr;
    }
    const size_t newPadding = AllocationHeader::GetPadding(raw, size_t(align));
    if (newPadding != oldPadding)
    {
        char* base = static_cast<char*>(raw) + AllocationHeader::kHeaderSize;
        memmove(base + newPadding, base + oldPadding, kept);
    }
    void* result = AllocationHeader::Write(raw, size, size_t(align));
    if (!RegisterBlock(result, size))
    {
        LowLevelAllocator::Free(raw);
        return nullptr;
    }
    return result;
}

void TevloDefaultAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    UnregisterBlock(ptr, AllocationHeader::GetSize(ptr));
    LowLevelAllocator::Free(AllocationHeader::GetRaw(ptr));
}

bool TevloDefaultAllocator::TryDeallocate(void* ptr)
{
    {
        SpinLock::Guard lock(m_Mutex);
        size_t releasedBytes = 0;
        if (!m_Registry.Remove(ptr, releasedBytes))
            return false;
        // Recorded, so the header before it is ours to read.
        const size_t size = AllocationHeader::GetSize(ptr);
        RegisterDeallocationData(size, kBlockOverhead);
        Sub(m_ReservedBytes, size + kBlockOverhead);
        Sub(m_BookKeepingBytes, releasedBytes);
    }
    LowLevelAllocator::Free(AllocationHeader::GetRaw(ptr));
    return true;
}

bool TevloDefaultAllocator::Owns(const void* ptr) const
{
    SpinLock::Guard lock(m_Mutex);
    return m_Registry.Contains(ptr);
}

size_t TevloDefaultAllocator::GetBlockSize(const void* ptr) const
{
    return AllocationHeader::GetSize(ptr);
}
