#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

// The growable byte array that in-memory serialization reads and writes.
using ByteVector = std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemSerialization>>;
