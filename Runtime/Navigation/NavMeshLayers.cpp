/*
 * Holds a fixed table of named layer costs and keeps each cost loaded from data usable. Reset
 * fills the table with defaults, and the transfer code reads or writes each entry under a field
 * name built from its index. Costs are cleaned after a binary read and again on awake, so later
 * lookups get finite, non-negative values from loaded data. The per-entry edit bits don't restrict
 * code; they only choose the meta flags passed along with the name and cost.
 */
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <cmath>
#include <type_traits>

namespace
{
// Fields the inspector shows read-only carry this meta flag.
constexpr uint32_t kNotEditableMetaFlag = 0x10;
// Includes the 0x10 bit, so the edit bits themselves are shown read-only whatever their value.
constexpr uint32_t kEditTypeMetaFlags = 0x11;

uint32_t EditFlag(int32_t editType, int32_t bit)
{
    // With editType 2, the name bit (1) is clear and yields 0x10, while the cost bit (2) is set
    // and yields 0.
    return (editType & bit) != 0 ? 0u : kNotEditableMetaFlag;
}
} // namespace

template<class T>
void NavMeshLayerData::Transfer(T& transfer)
{
    transfer.Transfer(name, "name", EditFlag(editType, kEditableName));
    transfer.Align();
    transfer.Transfer(cost, "cost", EditFlag(editType, kEditableCost));
    transfer.Transfer(editType, "editType", kEditTypeMetaFlags);
}

NavMeshLayers::NavMeshLayers(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

void NavMeshLayers::Reset()
{
    GlobalGameManager::Reset();
    m_Layers[0] = {"Default", 1.0f, NavMeshLayerData::kEditableCost};
    m_Layers[1] = {"Not Walkable", 1.0f, 0};
    m_Layers[2] = {"Jump", 2.0f, NavMeshLayerData::kEditableCost};
    for (int i = kBuiltinLayerCount; i < kLayerCount; ++i)
    {
        // Entries 3 to 31 start at cost 1 with both edit bits set, so editType is 3.
        m_Layers[i].cost = 1.0f;
        m_Layers[i].editType = NavMeshLayerData::kEditableName | NavMeshLayerData::kEditableCost;
    }
}

void NavMeshLayers::AwakeFromLoad(int awakeMode)
{
    GlobalGameManager::AwakeFromLoad(awakeMode);
    SanitizeCosts();
}

// A path search orders nodes by summed costs: a negative cost lets totals
// fall round a loop for ever, and one that is not a number orders nothing.
void NavMeshLayers::SanitizeCosts()
{
    for (NavMeshLayerData& layer : m_Layers)
    {
        // Finiteness is tested first because NaN < 0 is false and would slip through the second
        // test. Negative infinity therefore becomes 1, while -2 becomes 0.
        if (!std::isfinite(layer.cost))
            layer.cost = 1.0f;
        else if (layer.cost < 0.0f)
            layer.cost = 0.0f;
    }
}

float NavMeshLayers::GetLayerCost(int index) const
{
    if (index < 0 || index >= kLayerCount)
    {
        LogMessage("Index out of bounds", 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
        return 0.0f;
    }
    return m_Layers[index].cost;
}

std::string NavMeshLayers::LayerFieldName(int index)
{
    // Index 2 gives "Built-in Layer 2", and index 3 gives "User Layer 0". These strings are
    // serialized field names, so changing the format or the built-in count changes the data
    // layout.
    return index < kBuiltinLayerCount ? FormatString("Built-in Layer %d", index) : FormatString("User Layer %d", index - kBuiltinLayerCount);
}

template<class TransferFunction>
void NavMeshLayers::TransferFields(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // The layers hold no object references.
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        for (int i = 0; i < kLayerCount; ++i)
        {
            const std::string field = LayerFieldName(i);
            transfer.Transfer(m_Layers[i], field.c_str());
        }
    }
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        SanitizeCosts();
}

TEVLO_IMPLEMENT_TRANSFERS(NavMeshLayers);

NavMeshLayers* GetNavMeshLayersIfExists()
{
    // The cast is unchecked and relies on this slot holding no other manager type; a null slot
    // stays null.
    return static_cast<NavMeshLayers*>(GetManagerTable().GetManagerIfExists(kNavMeshLayersSlot));
}
