/*
 * Carries a memory label inside a standard container, so the container's blocks are allocated and
 * freed under that label. Rebound copies, such as a list's node allocator, inherit it through the
 * converting constructor.
 */
#pragma once
#include "Runtime/Core/MemoryManager.h"

// Standard-container allocator whose label is chosen when the container is
// made (alignment 16), for containers whose owner is told its label.
template<class T>
class StlAllocatorWithRuntimeLabel
{
public:
    using value_type = T;
    template<class U> struct rebind { using other = StlAllocatorWithRuntimeLabel<U>; };

    explicit StlAllocatorWithRuntimeLabel(MemoryLabel label) noexcept : m_Label(label) {}
    template<class U>
    StlAllocatorWithRuntimeLabel(const StlAllocatorWithRuntimeLabel<U>& other) noexcept : m_Label(other.GetLabel()) {}

    T* allocate(size_t n)
    {
        return static_cast<T*>(AllocateWithLabel(n * sizeof(T), TevloAlignOf(alignof(T)), m_Label, kAllocateOptionNone, "STL", 0));
    }
    void deallocate(T* p, size_t) noexcept { FreeWithLabel(p, m_Label); }
    MemoryLabel GetLabel() const noexcept { return m_Label; }

    // Equal labels mean either allocator may free the other's blocks. The propagation traits keep
    // their defaults, so move assignment between containers with different labels moves element by
    // element.
    template<class U> bool operator==(const StlAllocatorWithRuntimeLabel<U>& other) const noexcept { return m_Label == other.GetLabel(); }
    template<class U> bool operator!=(const StlAllocatorWithRuntimeLabel<U>& other) const noexcept { return !(*this == other); }

private:
    MemoryLabel m_Label;
};
