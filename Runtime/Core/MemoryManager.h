#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include "Runtime/Core/MemoryLabels.h"

// Options of the allocation calls.
enum AllocateOptions : int
{
    kAllocateOptionNone = 0,
    // The caller copes with a null result: no out-of-memory report.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

// The front through which all engine memory is allocated, reallocated and
// released. `align` is a power of two; every call serves at least 16.
void* AllocateWithLabel(size_t size, int align, MemoryLabel label, int options, const char* file, int line);
void* NewWithLabel(size_t size, MemoryLabel label, bool zero, int align, const char* file, int line);
void DeleteWithLabel(void* ptr, MemoryLabel label);
void FreeWithLabel(void* ptr, MemoryLabel label);
void* ReallocateWithLabel(void* ptr, size_t size, int align, MemoryLabel label, int options, const char* file, int line);
void* AllocateZeroedWithLabel(size_t count, size_t size, int align, MemoryLabel label, int options, const char* file, int line);

// Per-thread set-up of the temporary stack allocator (label TempAlloc).
// Every engine thread calls these around its body; the main thread's first
// call also sets up the labelled allocators.
void ThreadInitializeMemory();
void ThreadCleanupMemory();
// Once per frame with false; once at shutdown with true.
void FrameMaintenanceMemory(bool cleanup);
// Gives the calling thread's temporary stack a new size (the stack must be
// empty); false when the thread has no stack, it holds blocks, or no memory.
bool ResizeThreadTempStack(size_t size);

// Global operator new and delete go through the memory manager (label
// NewDelete) except in ThreadSanitizer and AddressSanitizer builds, whose
// runtimes own them: there every new/delete pair is checked by the sanitizer,
// and the objects that the C++ runtime and the test framework release after
// the memory manager's shutdown are not taken for leaks.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TEVLO_REPLACES_GLOBAL_NEW 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define TEVLO_REPLACES_GLOBAL_NEW 0
#else
#define TEVLO_REPLACES_GLOBAL_NEW 1
#endif
#else
#define TEVLO_REPLACES_GLOBAL_NEW 1
#endif

// Registry of memory that outside components allocate for the engine.
void RegisterExternalAllocation(void* ptr, size_t size, void* related, const char* file, int line);
void UnregisterExternalAllocation(void* ptr);

#define TEVLO_MALLOC(label, size) AllocateWithLabel((size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define TEVLO_MALLOC_ALIGNED(label, size, align) AllocateWithLabel((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define TEVLO_MALLOC_NULL(label, size) AllocateWithLabel((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define TEVLO_CALLOC(label, count, size) AllocateZeroedWithLabel((count), (size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define TEVLO_REALLOC(label, ptr, size) ReallocateWithLabel((ptr), (size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define TEVLO_REALLOC_ALIGNED(label, ptr, size, align) ReallocateWithLabel((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define TEVLO_FREE(label, ptr) FreeWithLabel((ptr), (label))

constexpr int TevloAlignOf(size_t a) { return a < 16 ? 16 : int(a); }

// Placement construction under a label: TEVLO_NEW(Foo, kMemManager)(args...)
#define TEVLO_NEW(type, label) new (NewWithLabel(sizeof(type), (label), false, TevloAlignOf(alignof(type)), __FILE__, __LINE__)) type

template<class T>
inline void DeleteObjectWithLabel(T* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    FreeWithLabel(const_cast<std::remove_cv_t<T>*>(ptr), label);
}
#define TEVLO_DELETE(ptr, label) DeleteObjectWithLabel((ptr), (label))

// Standard-container allocator bound to one label (alignment 16).
template<class T, MemoryLabel Label>
class StlAllocatorWithLabel
{
public:
    using value_type = T;
    // The full classic interface, which the hash tables of the engine expect.
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    template<class U> struct rebind { using other = StlAllocatorWithLabel<U, Label>; };

    StlAllocatorWithLabel() noexcept = default;
    template<class U> StlAllocatorWithLabel(const StlAllocatorWithLabel<U, Label>&) noexcept {}

    T* allocate(size_t n)
    {
        return static_cast<T*>(AllocateWithLabel(n * sizeof(T), TevloAlignOf(alignof(T)), Label, kAllocateOptionNone, "STL", 0));
    }
    void deallocate(T* p, size_t) noexcept { FreeWithLabel(p, Label); }
    size_type max_size() const noexcept { return size_t(-1) / sizeof(T); }

    template<class U> bool operator==(const StlAllocatorWithLabel<U, Label>&) const noexcept { return true; }
    template<class U> bool operator!=(const StlAllocatorWithLabel<U, Label>&) const noexcept { return false; }
};
