#pragma once
#include <vector>

// Sorted class IDs without duplicates.
using ComponentClassSet = std::vector<int>;

// The fixed rules between engine component classes, expanded over the class
// registry on first use (after every class is registered).
const ComponentClassSet& GetRequiredComponentClasses(int classID);
const ComponentClassSet& GetConflictingComponentClasses(int classID);
bool IsAllowedMultipleTimes(int classID);

namespace ComponentRequirements
{
void Initialize();
}
