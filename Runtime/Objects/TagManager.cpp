/*
 * Keeps the process-wide lookup between tag numbers or layer indices and their names, plus the
 * sorting-layer list of the tag manager object. Reading a manager collects the stored names in
 * locals, resets the tables to the built-in entries and registers the stored names on top; writing
 * takes the names back out of the tables. Registration keeps the first entry it gets, so the reset
 * has to come before the stored names. The sorting-layer queries use the manager found in the
 * manager table and count indices from the default layer.
 */
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StartupCallbacks.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include <cstdint>
#include <map>
#include <type_traits>

namespace
{
constexpr int kLayerCount = 32;
// ReadTagsLayersAndSortingLayers begins its layer loop at a literal 8, which has to stay equal to
// this count.
constexpr int kBuiltinLayerCount = 8;
constexpr uint32_t kBuiltinLayerMetaFlags = 16;

// Tags are held in both directions. For layers the map covers name to index, while g_LayerNames
// answers index to name, so both have to be changed together.
struct TagMaps
{
    std::map<std::string, int> nameToTag;
    std::map<int, std::string> tagToName;
    std::map<std::string, int> nameToLayer;
};

TagMaps* g_Maps = nullptr;
std::string g_LayerNames[kLayerCount];

// Creates the tables on first use, so a lookup or registration that runs before the start-up
// callback still finds them.
TagMaps& Maps()
{
    if (g_Maps == nullptr)
        CreateTagManagerMaps();
    return *g_Maps;
}

int TagManagerInstanceID()
{
    TagManager* manager = GetTagManagerPtr();
    return manager != nullptr ? manager->GetInstanceID() : 0;
}

void LogDuplicate(const std::string& text)
{
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeLog, TagManagerInstanceID(), 0);
}

int s_TagMapsRegistered = RegisterStartupAndShutdownCallbacks(0, &CreateTagManagerMaps, &DestroyTagManagerMaps, 0);

// Position in the sorting-layer list of a default-relative index, or -1.
// Indices come from renderers' data, so the sum must not overflow.
int SortingLayerPosition(const TagManager& manager, int index)
{
    // With the default layer at position 2, index -2 gives 0 and -3 gives -1. Index 2147483647
    // gives 2147483649, which the 64-bit sum can hold and the range test then refuses.
    int64_t position = int64_t(index) + int64_t(manager.GetDefaultSortingLayerIndex());
    return position < 0 || position > int64_t(INT32_MAX) ? -1 : int(position);
}
}

void CreateTagManagerMaps()
{
    // Maps() may have built the tables already; replacing them here would leak them and lose the
    // names registered so far.
    if (g_Maps == nullptr)
        g_Maps = TEVLO_NEW(TagMaps, kMemBaseObject)();
}

void DestroyTagManagerMaps()
{
    TEVLO_DELETE(g_Maps, kMemBaseObject);
    g_Maps = nullptr;
    for (std::string& name : g_LayerNames)
        std::string().swap(name);
}

TagManager* GetTagManagerPtr()
{
    Object* manager = GetManagerTable().GetManagerIfExists(kTagManagerSlot);
    return manager != nullptr && manager->IsDerivedFromClassID(TagManager::kClassID) ? static_cast<TagManager*>(manager) : nullptr;
}

int StringToTag(const std::string& name)
{
    TagMaps& maps = Maps();
    auto it = maps.nameToTag.find(name);
    return it == maps.nameToTag.end() ? -1 : it->second;
}

std::string TagToString(int tag)
{
    TagMaps& maps = Maps();
    auto it = maps.tagToName.find(tag);
    return it == maps.tagToName.end() ? std::string() : it->second;
}

int StringToLayer(const std::string& name)
{
    TagMaps& maps = Maps();
    auto it = maps.nameToLayer.find(name);
    return it == maps.nameToLayer.end() ? -1 : it->second;
}

std::string LayerToString(int layer)
{
    // The unsigned comparison covers both ends: -1 becomes 4294967295 and fails just as 32 does.
    if (unsigned(layer) >= unsigned(kLayerCount))
    {
        LogMessage("Layer index out of bounds", 0, "", __LINE__, kLogModeError, 0, 0);
        return std::string();
    }
    return g_LayerNames[layer];
}

// emplace never replaces, so the first registration wins, and the two directions are filled
// independently. With "Enemy" registered as 20000 and then 20001, the name keeps giving 20000
// while both numbers give "Enemy", so the written tag list keeps its length.
void RegisterDefaultTag(int tag, const std::string& name)
{
    TagMaps& maps = Maps();
    if (!maps.nameToTag.emplace(name, tag).second && !name.empty())
        LogDuplicate("Default GameObject Tag: " + name + " already registered");
    if (!maps.tagToName.emplace(tag, name).second)
        LogDuplicate("Default GameObject Tag for name: " + name + " already registered");
}

void RegisterDefaultLayerMask(int layer, const std::string& name)
{
    TagMaps& maps = Maps();
    if (!maps.nameToLayer.emplace(name, layer).second && !name.empty())
        LogDuplicate("Default GameObject BitMask: " + name + " already registered");
    if (unsigned(layer) >= unsigned(kLayerCount))
        return;
    if (!g_LayerNames[layer].empty())
        LogDuplicate("Default GameObject BitMask for name: " + name + " already registered");
    else
        g_LayerNames[layer] = name;
}

// ---------------------------------------------------------------------------
// TagManager

TagManager::TagManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_DefaultSortingLayerIndex(0)
{
}

TagManager::~TagManager() = default;

void TagManager::RegisterDefaultTagsAndLayerMasks()
{
    TagMaps& maps = Maps();
    maps.nameToTag.clear();
    maps.tagToName.clear();
    maps.nameToLayer.clear();
    for (std::string& name : g_LayerNames)
        name.clear();

    // This is the manager in the manager table, which need not be the object whose read led here.
    // The name tables are reset even when there is none.
    if (TagManager* manager = GetTagManagerPtr())
    {
        manager->m_SortingLayers.clear();
        SortingLayerEntry entry;
        entry.name = "Default";
        manager->m_SortingLayers.push_back(entry);
        manager->m_DefaultSortingLayerIndex = 0;
    }

    // Number 4 gets no built-in name here, and neither do layers 3, 6 and 7.
    RegisterDefaultTag(0, "Untagged");
    RegisterDefaultTag(1, "Respawn");
    RegisterDefaultTag(2, "Finish");
    RegisterDefaultTag(3, "EditorOnly");
    RegisterDefaultTag(5, "MainCamera");
    RegisterDefaultTag(7, "GameController");
    RegisterDefaultTag(6, "Player");

    RegisterDefaultLayerMask(0, "Default");
    RegisterDefaultLayerMask(1, "TransparentFX");
    RegisterDefaultLayerMask(2, "Ignore Raycast");
    RegisterDefaultLayerMask(4, "Water");
    RegisterDefaultLayerMask(5, "UI");
}

// The default layer is recognised by user ID 0, not by its name. When one is found the stored
// index stays as it was, so a caller that replaced the list has to recompute it.
void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.userID == 0)
            return;
    SortingLayerEntry entry;
    entry.name = "Default";
    m_SortingLayers.insert(m_SortingLayers.begin(), entry);
    m_DefaultSortingLayerIndex = 0;
}

// Numbers are not stored: a name's place in the list gives its number on reading, 20000 plus
// position. Tags "A" and "B" are written as "A", "B" and an empty name; read back, the empty one
// becomes 20002 and already ends the next list, so repeated saves do not lengthen it.
std::vector<std::string> TagManager::GetUserTagsForWrite() const
{
    std::vector<std::string> tags;
    TagMaps& maps = Maps();
    for (auto it = maps.tagToName.lower_bound(kFirstUserTag); it != maps.tagToName.end() && it->first <= kLastUserTag; ++it)
        tags.push_back(it->second);
    if (tags.empty() || !tags.back().empty())
        tags.emplace_back();
    return tags;
}

void TagManager::ReadTagsLayersAndSortingLayers(const std::vector<std::string>& tags, const std::vector<std::string>& layerNames,
    const std::vector<SortingLayerEntry>& sortingLayers)
{
    // Without this reset the names of an earlier read would win over the new ones. It can also
    // overwrite this manager's own sorting layers, so the list is assigned after it.
    RegisterDefaultTagsAndLayerMasks();
    // More names than user tag numbers cannot be given numbers.
    for (size_t i = 0; i < tags.size() && i <= size_t(kLastUserTag - kFirstUserTag); ++i)
        RegisterDefaultTag(kFirstUserTag + int(i), tags[i]);
    // The built-in layers keep their own names.
    for (size_t layer = 8; layer < layerNames.size() && layer < size_t(kLayerCount); ++layer)
        RegisterDefaultLayerMask(int(layer), layerNames[layer]);

    m_SortingLayers = sortingLayers;
    EnsureDefaultSortingLayer();
    // The call above guarantees an entry with user ID 0, so the search finds one and stops at the
    // first. User IDs 7, 0, 9 give default index 1, and the layers then have the relative indices
    // -1, 0 and 1.
    m_DefaultSortingLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultSortingLayerIndex = int(i);
            break;
        }
    }
}

std::string TagManager::GetSortingLayerNameFromIndex(int index)
{
    TagManager* manager = GetTagManagerPtr();
    if (manager == nullptr)
        return std::string();
    int position = SortingLayerPosition(*manager, index);
    if (position < 0 || size_t(position) >= manager->m_SortingLayers.size())
        return std::string();
    return manager->m_SortingLayers[size_t(position)].name;
}

uint32_t TagManager::GetSortingLayerUserIDFromIndex(int index)
{
    TagManager* manager = GetTagManagerPtr();
    if (manager == nullptr)
        return 0;
    int position = SortingLayerPosition(*manager, index);
    // The fallback 0 is also the default layer's user ID, so a caller cannot tell an index out of
    // range from the default layer.
    if (position < 0 || size_t(position) >= manager->m_SortingLayers.size())
        return 0;
    return manager->m_SortingLayers[size_t(position)].userID;
}

int TagManager::GetSortingLayerIndexFromUniqueID(uint32_t uniqueID)
{
    TagManager* manager = GetTagManagerPtr();
    if (uniqueID == 0 || manager == nullptr)
        return 0;
    // Layers ahead of the default get negative results: position 0 with the default at 2 gives -2,
    // which SortingLayerPosition turns back into 0. An unknown ID falls back to 0, the default
    // layer itself.
    for (size_t i = 0; i < manager->m_SortingLayers.size(); ++i)
        if (manager->m_SortingLayers[i].uniqueID == uniqueID)
            return int(i) - manager->m_DefaultSortingLayerIndex;
    return 0;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromUserID(uint32_t userID)
{
    TagManager* manager = GetTagManagerPtr();
    if (manager == nullptr)
        return 0;
    for (const SortingLayerEntry& entry : manager->m_SortingLayers)
        if (entry.userID == userID)
            return entry.uniqueID;
    return 0;
}

int TagManager::GetSortingLayerIndexFromName(const std::string& name)
{
    TagManager* manager = GetTagManagerPtr();
    if (name.empty() || manager == nullptr)
        return 0;
    for (size_t i = 0; i < manager->m_SortingLayers.size(); ++i)
        if (manager->m_SortingLayers[i].name == name)
            return int(i) - manager->m_DefaultSortingLayerIndex;
    return 0;
}

// ---------------------------------------------------------------------------
// Serialized form

template<class T>
void SortingLayerEntry::Transfer(T& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(userID, "userID");
    transfer.Transfer(uniqueID, "uniqueID");
    transfer.Align();
}

namespace
{
std::string LayerFieldName(int layer)
{
    return FormatString(layer < kBuiltinLayerCount ? "Builtin Layer %d" : "User Layer %d", layer);
}

// Write and type tree: the names as the process-wide tables hold them.
template<class T>
void TransferTagsAndLayersOut(T& transfer, std::vector<SortingLayerEntry>& sortingLayers, const std::vector<std::string>& userTags)
{
    std::vector<std::string> tags = userTags;
    transfer.Transfer(tags, "tags", kSimpleEditorValueMask);
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        std::string name = g_LayerNames[layer];
        const std::string field = LayerFieldName(layer);
        transfer.Transfer(name, field.c_str(), layer < kBuiltinLayerCount ? kBuiltinLayerMetaFlags : 0);
        transfer.Align();
    }
    transfer.Transfer(sortingLayers, "m_SortingLayers");
}

// Read: the names go into the process-wide tables.
void TransferTagsAndLayersIn(BinaryReadTransfer& transfer, TagManager& manager)
{
    std::vector<std::string> tags;
    transfer.Transfer(tags, "tags", kSimpleEditorValueMask);
    // The built-in names are read too, since they stand before the user layers in the data, but
    // ReadTagsLayersAndSortingLayers drops them.
    std::vector<std::string> layerNames(kLayerCount);
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        const std::string field = LayerFieldName(layer);
        transfer.Transfer(layerNames[size_t(layer)], field.c_str(), layer < kBuiltinLayerCount ? kBuiltinLayerMetaFlags : 0);
        transfer.Align();
    }
    std::vector<SortingLayerEntry> sortingLayers;
    transfer.Transfer(sortingLayers, "m_SortingLayers");
    manager.ReadTagsLayersAndSortingLayers(tags, layerNames, sortingLayers);
}
}

template<class TransferFunction>
void TagManager::TransferFields(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // Tags, layers and sorting layers hold no object references: a remap
    // stops at the base part.
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        TransferTagsAndLayersIn(transfer, *this);
    else if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        TransferTagsAndLayersOut(transfer, m_SortingLayers, GetUserTagsForWrite());
}

TEVLO_IMPLEMENT_TRANSFERS(TagManager);
