#pragma once
#include <cstddef>

// All memory of the navigation core: the "Navigation" label, 16-byte
// aligned. A failed allocation gives null and reports nothing; the caller
// turns it into an out-of-memory status.
void* NavAlloc(size_t size);
void* NavRealloc(void* ptr, size_t size);
void NavFree(void* ptr);
