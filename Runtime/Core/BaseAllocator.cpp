#include "Runtime/Core/BaseAllocator.h"

namespace
{
// Identifiers start above the fixed ones that outside tools reserve.
std::atomic<int> g_NextAllocatorIdentifier{16};
}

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

size_t BaseAllocator::GetUsedBytesWithOverhead() const
{
    return m_UsedBytes.load(std::memory_order_relaxed) + m_BookKeepingBytes.load(std::memory_order_relaxed);
}

void BaseAllocator::Add(std::atomic<size_t>& counter, size_t amount)
{
    counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

void BaseAllocator::Sub(std::atomic<size_t>& counter, size_t amount)
{
    counter.store(counter.load(std::memory_order_relaxed) - amount, std::memory_order_relaxed);
}

void BaseAllocator::RegisterAllocationData(size_t requestedSize, size_t overhead)
{
    Add(m_UsedBytes, requestedSize);
    Add(m_BookKeepingBytes, overhead);
    size_t used = m_UsedBytes.load(std::memory_order_relaxed);
    if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
        m_PeakUsedBytes.store(used, std::memory_order_relaxed);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void BaseAllocator::RegisterDeallocationData(size_t requestedSize, size_t overhead)
{
    Sub(m_UsedBytes, requestedSize);
    Sub(m_BookKeepingBytes, overhead);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}
