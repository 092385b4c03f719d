#include "Runtime/Core/IphoneNewLabelAllocator.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// The C library's own alignment; larger ones need posix_memalign.
constexpr size_t kMallocAlignment = alignof(std::max_align_t);

void* AlignedMalloc(size_t size, size_t align)
{
    void* ptr = nullptr;
    return posix_memalign(&ptr, align, size) == 0 ? ptr : nullptr;
}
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
    void* ptr = malloc(size);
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
    void* result = realloc(ptr, size != 0 ? size : 1);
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
    free(ptr);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    size_t nodeBytes = 0;
    // One walk that forgets the address and says whether it was recorded.
    if (ptr == nullptr || !m_Registry.Remove(ptr, nodeBytes))
        return false;
    free(ptr);
    return true;
}

bool IphoneNewLabelAllocator::Owns(const void* ptr) const
{
    return ptr != nullptr && m_Registry.Contains(ptr);
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* ptr) const
{
    return Owns(ptr) ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}
