#include "Runtime/Core/LowLevelAllocator.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t kMaxRequest = SIZE_MAX - LowLevelAllocator::kPrefixSize;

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

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > kMaxRequest || TakeInjectedFailure())
        return nullptr;
    return FromRaw(malloc(size + kPrefixSize), size);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    if ((size != 0 && count > kMaxRequest / size) || TakeInjectedFailure())
        return nullptr;
    const size_t total = count * size;
    return FromRaw(calloc(1, total + kPrefixSize), total);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > kMaxRequest || TakeInjectedFailure())
        return nullptr;
    return FromRaw(realloc(ToRaw(ptr), size + kPrefixSize), size);
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr != nullptr)
        free(ToRaw(ptr));
}
