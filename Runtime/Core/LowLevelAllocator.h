#pragma once
#include <cstddef>

// The raw memory source of the heap allocators: the C library with a 16-byte
// prefix whose first word records the requested size, so a block's size is
// known from its pointer without asking the C library.
struct LowLevelAllocator
{
    static constexpr size_t kPrefixSize = 16;

    // Null on exhaustion or when size plus the prefix does not fit in size_t.
    static void* Malloc(size_t size);
    static void* Calloc(size_t count, size_t size);
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
    // For the heap's other callers of the C library: a block just returned
    // by it, so that memory it newly reached is backed by large pages.
    static void NoteFreshBlock(const void* block, size_t size);
    // False where the heap is left on small pages (the sanitizers' heaps,
    // systems without large-page advice).
    static bool MarksHeapForLargePages();
    static size_t GetSize(const void* ptr)
    {
        return ptr == nullptr ? 0 : *reinterpret_cast<const size_t*>(static_cast<const char*>(ptr) - kPrefixSize);
    }

    // For the tests of the out-of-memory paths: the calling thread's next
    // `count` requests to the C library (through these calls, or the
    // new/delete allocator's own) fail as an exhausted C library would.
    static void FailNextRequestsOnThisThread(int count) { t_InjectedFailures = count; }
    // True, and one failure fewer left, when the calling thread's next request must fail.
    static bool TakeInjectedFailure()
    {
        if (__builtin_expect(t_InjectedFailures <= 0, 1))
            return false;
        --t_InjectedFailures;
        return true;
    }

private:
    static inline constinit thread_local int t_InjectedFailures = 0;
};
