// Navigation: the agent component.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace
{
const InventoryRow kNavigationRows[] = {
    // ---- NavMeshAgent
    Base("TevloEngine.NavMeshAgent", "TevloEngine.Behaviour"),
    Method("TevloEngine.NavMeshAgent", "get_remainingDistance", "", "System.Single"),
};
} // namespace

TEVLO_INVENTORY_MEMBERS(Navigation, "TevloEngine", kNavigationRows)
