/*
 * Supplies the behaviour an allocator inherits unless it overrides it: no reallocation, release as
 * an ownership test followed by Deallocate, and a total that adds bookkeeping to used bytes.
 */
#include "Runtime/Core/BaseAllocator.h"

namespace
{
// Identifiers start above the fixed ones that outside tools reserve.
std::atomic<int> g_NextAllocatorIdentifier{16};
}

// fetch_add returns the value before the increment, so the first allocator constructed gets 17.
BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(g_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

BaseAllocator::~BaseAllocator() = default;

void* BaseAllocator::Reallocate(void*, size_t, int)
{
    return nullptr;
}

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Owns(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

size_t BaseAllocator::GetUsedBytesWithOverhead() const
{
    return m_UsedBytes.load(std::memory_order_relaxed) + m_BookKeepingBytes.load(std::memory_order_relaxed);
}
