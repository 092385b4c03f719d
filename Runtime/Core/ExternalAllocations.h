#pragma once
#include <cstddef>

// What the registry of outside components' allocations (MemoryManager.h)
// holds for one key: true and its byte size when the key is registered.
bool FindExternalAllocation(const void* ptr, size_t* size);
