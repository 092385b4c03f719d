// Provisional front: plain aligned C-library allocation until the labelled
// allocators land.
#include "Runtime/Core/MemoryManager.h"
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
int RoundAlign(int align) { return ((align - 1) | 15) + 1; }
}

void* AllocateWithLabel(size_t size, int align, MemoryLabel, int, const char*, int)
{
    void* p = nullptr;
    if (posix_memalign(&p, size_t(RoundAlign(align)), size ? size : 1) != 0)
        return nullptr;
    return p;
}

void* NewWithLabel(size_t size, MemoryLabel label, bool, int align, const char* file, int line)
{
    return AllocateWithLabel(size, align, label, 0, file, line);
}

void DeleteWithLabel(void* ptr, MemoryLabel label) { FreeWithLabel(ptr, label); }
void FreeWithLabel(void* ptr, MemoryLabel) { free(ptr); }

void* ReallocateWithLabel(void* ptr, size_t size, int align, MemoryLabel label, int options, const char* file, int line)
{
    if (ptr == nullptr)
        return AllocateWithLabel(size, align, label, options, file, line);
    void* p = AllocateWithLabel(size, align, label, options, file, line);
    if (p == nullptr)
        return nullptr;
    size_t old = malloc_usable_size(ptr);
    memcpy(p, ptr, old < size ? old : size);
    free(ptr);
    return p;
}

void* AllocateZeroedWithLabel(size_t count, size_t size, int align, MemoryLabel label, int options, const char* file, int line)
{
    void* p = AllocateWithLabel(count * size, align, label, options, file, line);
    if (p)
        memset(p, 0, count * size);
    return p;
}

void ThreadInitializeMemory() {}
void ThreadCleanupMemory() {}
void FrameMaintenanceMemory(bool) {}
void RegisterExternalAllocation(void*, size_t, void*, const char*, int) {}
void UnregisterExternalAllocation(void*) {}
