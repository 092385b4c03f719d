#include "Runtime/Core/IphoneNewLabelAllocator.h"
#include "Runtime/Core/LowLevelAllocator.h"
#include "Runtime/Core/SmallBlockClasses.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// The C library's own alignment; larger ones need posix_memalign.
constexpr size_t kMallocAlignment = alignof(std::max_align_t);

// The C library's calls, with the tests' injected failures; a refused request
// is tried once more after the calling thread's caches went back.
template<class Request>
void* RequestWithRetry(Request request)
{
    void* ptr = LowLevelAllocator::TakeInjectedFailure() ? nullptr : request();
    if (__builtin_expect(ptr == nullptr, 0) && SmallBlockClasses::ReleaseCallingThreadCaches())
        ptr = LowLevelAllocator::TakeInjectedFailure() ? nullptr : request();
    return ptr;
}

void* AlignedMalloc(size_t size, size_t align)
{
    void* ptr = RequestWithRetry([=] {
        void* ptr = nullptr;
        return posix_memalign(&ptr, align, size) == 0 ? ptr : nullptr;
    });
    LowLevelAllocator::NoteFreshBlock(ptr, size);
    return ptr;
}

void* Malloc(size_t size)
{
    void* ptr = RequestWithRetry([=] { return malloc(size); });
    LowLevelAllocator::NoteFreshBlock(ptr, size);
    return ptr;
}

void* Realloc(void* ptr, size_t size)
{
    void* moved = RequestWithRetry([=] { return realloc(ptr, size); });
    LowLevelAllocator::NoteFreshBlock(moved, size);
    return moved;
}

using SmallBlockClasses::ClassOf;
using SmallBlockClasses::ClassSize;

constexpr size_t kMaxCachedRequest = IphoneNewLabelAllocator::kMaxCachedRequest;
constexpr int kClassCount = IphoneNewLabelAllocator::kClassCount;
constexpr size_t kMaxCachedBytes = 512 * 1024;

enum class CacheState : unsigned char
{
    kUnused,
    kFlushAtExit,
    kExiting,
};
constinit thread_local CacheState t_CacheState = CacheState::kUnused;

struct CacheReleaser
{
    ~CacheReleaser()
    {
        t_CacheState = CacheState::kExiting;
        IphoneNewLabelAllocator::ReleaseThreadCache();
    }
};
thread_local CacheReleaser t_CacheReleaser;
}

constinit thread_local IphoneNewLabelAllocator::BlockCache IphoneNewLabelAllocator::t_Cache = {};

bool IphoneNewLabelAllocator::FlushCache()
{
    const bool held = t_Cache.bytes != 0;
    for (void*& head : t_Cache.heads)
    {
        while (head != nullptr)
        {
            void* next = *static_cast<void**>(head);
            free(head);
            head = next;
        }
    }
    t_Cache.bytes = 0;
    return held;
}

void* IphoneNewLabelAllocator::TakeCached(size_t size)
{
    // The C library rounds a block up to its own steps, so a block comes back
    // into its class or the next one (32 bytes come back as 40).
    int index = ClassOf(size);
    void* ptr = t_Cache.heads[index];
    if (ptr == nullptr && index + 1 < kClassCount)
        ptr = t_Cache.heads[++index];
    if (ptr != nullptr)
    {
        t_Cache.heads[index] = *static_cast<void**>(ptr);
        t_Cache.bytes -= ClassSize(index);
    }
    return ptr;
}

void IphoneNewLabelAllocator::CacheOrFree(void* ptr)
{
    if (!SmallBlockClasses::kThreadCachesEnabled)
    {
        free(ptr);
        return;
    }
    const size_t usable = malloc_usable_size(ptr);
    // The C library's rounding leaves a block of the largest class a few
    // bytes above it.
    const int index = usable <= kMaxCachedRequest + 64 ? SmallBlockClasses::ClassWithin(usable) : -1;
    if (index >= 0 && t_Cache.bytes + ClassSize(index) <= kMaxCachedBytes && t_CacheState != CacheState::kExiting)
    {
        if (__builtin_expect(t_CacheState == CacheState::kUnused, 0))
        {
            // The first block kept registers the release at the thread's exit.
            t_CacheState = CacheState::kFlushAtExit;
            static_cast<void>(&t_CacheReleaser);
        }
        *static_cast<void**>(ptr) = t_Cache.heads[index];
        t_Cache.heads[index] = ptr;
        t_Cache.bytes += ClassSize(index);
        return;
    }
    free(ptr);
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator()
    : BaseAllocator("IOS new_delete")
    , m_Registry(BlockRegistry::Concurrency::kLockFree)
{
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

void* IphoneNewLabelAllocator::Register(void* ptr)
{
    if (ptr == nullptr)
        return nullptr;
    size_t nodeBytes = 0;
    if (!m_Registry.Insert(ptr, nodeBytes))
    {
        free(ptr);
        return nullptr;
    }
    return ptr;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int align)
{
    if (size_t(align) > kMallocAlignment)
        return Register(AlignedMalloc(size, size_t(align)));
    // Small requests take a whole class, so that the block can serve any
    // request of its class once it comes back.
    if (SmallBlockClasses::kThreadCachesEnabled && size <= kMaxCachedRequest)
    {
        if (void* cached = TakeCached(size))
            return Register(cached);
        size = ClassSize(ClassOf(size));
    }
    void* ptr = Malloc(size);
    // Some C library builds (instrumented ones) align small blocks to less
    // than their declared guarantee.
    if (ptr != nullptr && (reinterpret_cast<uintptr_t>(ptr) & (kMallocAlignment - 1)) != 0)
    {
        free(ptr);
        ptr = AlignedMalloc(size, kMallocAlignment);
    }
    return Register(ptr);
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr != nullptr && !Owns(ptr))
        return nullptr;
    size_t nodeBytes = 0;
    if (size_t(align) > kMallocAlignment)
    {
        void* result = AlignedMalloc(size != 0 ? size : 1, size_t(align));
        if (result == nullptr)
            return nullptr;
        if (ptr != nullptr)
        {
            const size_t oldSize = malloc_usable_size(ptr);
            memcpy(result, ptr, oldSize < size ? oldSize : size);
            Deallocate(ptr);
        }
        return Register(result);
    }
    // realloc with size 0 would free the block and answer null, which callers
    // take as a failure that left the old block alive.
    if (ptr != nullptr)
        m_Registry.Remove(ptr, nodeBytes);
    void* result = Realloc(ptr, size != 0 ? size : 1);
    if (result == nullptr)
    {
        if (ptr != nullptr)
            m_Registry.Insert(ptr, nodeBytes);
        return nullptr;
    }
    // A block the registry cannot record is still a C library block, which
    // the manager hands to free() when no allocator owns it.
    m_Registry.Insert(result, nodeBytes);
    return result;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    size_t nodeBytes = 0;
    // Forget the address before the C library may hand it to another thread.
    m_Registry.Remove(ptr, nodeBytes);
    CacheOrFree(ptr);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    size_t nodeBytes = 0;
    // One walk that forgets the address and says whether it was recorded.
    if (ptr == nullptr || !m_Registry.Remove(ptr, nodeBytes))
        return false;
    CacheOrFree(ptr);
    return true;
}

void IphoneNewLabelAllocator::ThreadCleanup()
{
    FlushCache();
}

bool IphoneNewLabelAllocator::ReleaseThreadCache()
{
    return FlushCache();
}

size_t IphoneNewLabelAllocator::GetThreadCachedBlockCount()
{
    size_t blocks = 0;
    for (void* ptr : t_Cache.heads)
        for (; ptr != nullptr; ptr = *static_cast<void**>(ptr))
            ++blocks;
    return blocks;
}

bool IphoneNewLabelAllocator::Owns(const void* ptr) const
{
    return ptr != nullptr && m_Registry.Contains(ptr);
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* ptr) const
{
    return Owns(ptr) ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}
