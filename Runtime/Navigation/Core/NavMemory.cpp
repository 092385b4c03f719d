/*
 * Passes the navigation core's memory requests to the engine's memory manager, raising a size of 0
 * to 16 bytes so that an empty request still asks for a real block.
 */
#include "Runtime/Navigation/Core/NavMemory.h"
#include "Runtime/Core/MemoryManager.h"

void* NavAlloc(size_t size)
{
    return AllocateWithLabel(size == 0 ? 16 : size, 16, kMemNavigation, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void* NavRealloc(void* ptr, size_t size)
{
    return ReallocateWithLabel(ptr, size == 0 ? 16 : size, 16, kMemNavigation, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void NavFree(void* ptr)
{
    if (ptr != nullptr)
        FreeWithLabel(ptr, kMemNavigation);
}
