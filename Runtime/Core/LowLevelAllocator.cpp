#include "Runtime/Core/LowLevelAllocator.h"
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace
{
constexpr size_t kMaxRequest = SIZE_MAX - LowLevelAllocator::kPrefixSize;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TEVLO_MARK_LARGE_PAGES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TEVLO_MARK_LARGE_PAGES 0
#endif
#endif
#if !defined(TEVLO_MARK_LARGE_PAGES) && defined(__linux__) && defined(MADV_HUGEPAGE)
#define TEVLO_MARK_LARGE_PAGES 1
#endif
#if !defined(TEVLO_MARK_LARGE_PAGES)
#define TEVLO_MARK_LARGE_PAGES 0
#endif

#if TEVLO_MARK_LARGE_PAGES
// A scene's objects are scattered over more pages than the address
// translation cache covers: with 4 KB pages every walk over 10,000 objects
// pays a page-table walk per object. The C library's heap is therefore asked
// to be backed by large pages where the kernel allows it. The heap grows in
// large steps, and each newly reached stretch is marked before anything in
// it is touched (a stretch touched first keeps its small pages). Marking is
// advice only: where the kernel declines, nothing changes. The sanitizers'
// own heaps are left alone.
constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
constexpr int kHeapGrowthStep = 32 << 20;
// Setting the growth step fixes the C library's thresholds, which otherwise
// rise with the blocks a program frees: they are set where they would settle
// (blocks below 32 MB from the heap, and a top above twice that returned).
constexpr int kOwnMappingThreshold = 32 << 20;
constexpr int kTrimThreshold = 64 << 20;
constexpr size_t kMarkedBlockMinimum = 2 * kLargePage;
std::atomic<uintptr_t> s_HeapMarkedUpTo{0};

void MarkRange(uintptr_t from, uintptr_t to)
{
    from = (from + kLargePage - 1) & ~(kLargePage - 1);
    to &= ~(kLargePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

uintptr_t StartMarkingHeap()
{
    mallopt(M_MMAP_THRESHOLD, kOwnMappingThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, kHeapGrowthStep);
    // Everything below the break at start-up may already be touched.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(sbrk(0)) + kLargePage) & ~(kLargePage - 1);
    s_HeapMarkedUpTo.store(start, std::memory_order_relaxed);
    return start;
}

void MarkNewlyReachedMemory(uintptr_t block, size_t size)
{
    static const uintptr_t heapStart = StartMarkingHeap();
    const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0));
    uintptr_t marked = s_HeapMarkedUpTo.load(std::memory_order_relaxed);
    // The large page that holds the break is marked with the next step: it
    // may have been touched already, but the kernel can still merge it later.
    const uintptr_t reached = top & ~(kLargePage - 1);
    if (reached > marked && s_HeapMarkedUpTo.compare_exchange_strong(marked, reached, std::memory_order_relaxed))
        MarkRange(marked, reached);
    // A large block lies in its own mapping; only its first page was touched.
    if (size >= kMarkedBlockMinimum && block != 0 && (block >= top || block < heapStart))
        MarkRange(block + 4096, block + size);
}
#else
void MarkNewlyReachedMemory(uintptr_t, size_t) {}
#endif

void* FromRaw(void* raw, size_t size)
{
    if (raw == nullptr)
        return nullptr;
    *static_cast<size_t*>(raw) = size;
    return static_cast<char*>(raw) + LowLevelAllocator::kPrefixSize;
}

void* ToRaw(const void* ptr)
{
    return const_cast<char*>(static_cast<const char*>(ptr)) - LowLevelAllocator::kPrefixSize;
}
}

bool LowLevelAllocator::MarksHeapForLargePages() { return TEVLO_MARK_LARGE_PAGES != 0; }

void LowLevelAllocator::NoteFreshBlock(const void* block, size_t size) { MarkNewlyReachedMemory(reinterpret_cast<uintptr_t>(block), size); }

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > kMaxRequest || TakeInjectedFailure())
        return nullptr;
    void* raw = malloc(size + kPrefixSize);
    MarkNewlyReachedMemory(reinterpret_cast<uintptr_t>(raw), size);
    return FromRaw(raw, size);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    if ((size != 0 && count > kMaxRequest / size) || TakeInjectedFailure())
        return nullptr;
    const size_t total = count * size;
    void* raw = calloc(1, total + kPrefixSize);
    MarkNewlyReachedMemory(reinterpret_cast<uintptr_t>(raw), total);
    return FromRaw(raw, total);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > kMaxRequest || TakeInjectedFailure())
        return nullptr;
    void* raw = realloc(ToRaw(ptr), size + kPrefixSize);
    MarkNewlyReachedMemory(reinterpret_cast<uintptr_t>(raw), size);
    return FromRaw(raw, size);
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr != nullptr)
        free(ToRaw(ptr));
}
