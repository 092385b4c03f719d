#pragma once
#include <vector>
#include "Runtime/Core/MemoryManager.h"

// Sorted class IDs without duplicates. The rule tables and their sets are
// counted with the engine's other resource tables.
using ComponentClassSet = std::vector<int, StlAllocatorWithLabel<int, kMemResource>>;

// The fixed rules between engine component classes, expanded over the class
// registry on first use (after every class is registered).
const ComponentClassSet& GetRequiredComponentClasses(int classID);
const ComponentClassSet& GetConflictingComponentClasses(int classID);
bool IsAllowedMultipleTimes(int classID);

namespace ComponentRequirements
{
void Initialize();
}
