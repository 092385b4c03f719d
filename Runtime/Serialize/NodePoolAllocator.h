#pragma once
#include <cstddef>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/MemoryPool.h"

// Standard-container allocator that takes single nodes from a fixed-size
// memory pool, so a map that grows one node at a time allocates in whole
// chunks. Requests that do not fit a pool block go to the labelled allocator.
// The pool is not locked: the container's owner serialises access.
template<class T>
class NodePoolAllocator
{
public:
    using value_type = T;
    template<class U> struct rebind { using other = NodePoolAllocator<U>; };

    explicit NodePoolAllocator(MemoryPool* pool) noexcept : m_Pool(pool) {}
    template<class U> NodePoolAllocator(const NodePoolAllocator<U>& other) noexcept : m_Pool(other.GetPool()) {}

    T* allocate(size_t n)
    {
        if (FitsPool(n))
            return static_cast<T*>(m_Pool->Allocate());
        return static_cast<T*>(TEVLO_MALLOC_ALIGNED(kMemSerialization, n * sizeof(T), TevloAlignOf(alignof(T))));
    }
    void deallocate(T* p, size_t n)
    {
        if (FitsPool(n))
            m_Pool->Deallocate(p);
        else
            TEVLO_FREE(kMemSerialization, p);
    }

    MemoryPool* GetPool() const noexcept { return m_Pool; }
    template<class U> bool operator==(const NodePoolAllocator<U>& other) const noexcept { return m_Pool == other.GetPool(); }
    template<class U> bool operator!=(const NodePoolAllocator<U>& other) const noexcept { return m_Pool != other.GetPool(); }

private:
    bool FitsPool(size_t n) const noexcept
    {
        return n == 1 && m_Pool != nullptr && sizeof(T) <= size_t(m_Pool->GetBlockSize()) && alignof(T) <= alignof(void*);
    }

    MemoryPool* m_Pool;
};

// A pool block large enough for one node of a tree map holding `Value`: the
// value after the node's colour word and three links. A node that turns out
// larger simply bypasses the pool.
template<class Value>
constexpr int TreeNodePoolBlockSize()
{
    return int((4 * sizeof(void*) + sizeof(Value) + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*));
}

constexpr int kPersistentPoolChunkSize = 16384;
