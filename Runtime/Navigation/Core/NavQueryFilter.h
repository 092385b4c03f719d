#pragma once
#include <cstdint>
#include "Runtime/Navigation/Core/NavMeshTile.h"

// Which polygons a query may cross and what a unit of distance costs in
// each area. Copied by value into path requests.
class dtQueryFilter
{
public:
    dtQueryFilter()
    {
        for (float& cost : areaCost)
            cost = 1.0f;
    }

    float getAreaCost(int area) const { return areaCost[area]; }
    void setAreaCost(int area, float cost) { areaCost[area] = cost; }
    uint32_t getIncludeFlags() const { return includeFlags; }
    void setIncludeFlags(uint32_t flags) { includeFlags = flags; }

    float areaCost[kNavMaxAreas];
    uint32_t includeFlags = 0xffffffffu;
};
