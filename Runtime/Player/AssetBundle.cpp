/*
 * Holds a bundle's table of contents and finds assets in it by name and script type.
 * TransferFields moves the table between the file and m_Container, a multimap keyed by lower-case
 * name. Load folds the requested name the same way, walks the entries sharing it in file order,
 * and returns the first object, or component on a game object, that fits the type. Just before
 * returning it brings in the part of the preload table that belongs to that entry.
 */
#include "Runtime/Player/AssetBundle.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include <type_traits>
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// The container travels as a "map" of "pair" entries; in memory it is a
// multimap so lookups by name are ordered ranges.
struct ContainerEntry
{
    std::string first;
    AssetInfo second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct ContainerData
{
    std::vector<ContainerEntry> entries;

    static const char* GetTypeString() { return "map"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferVector(entries); }
};

// A component derived from class ID 114 can have a script class of its own, so that hook is asked
// first. If the hook is missing or returns null, the class belonging to the object's class ID is
// used; without that hook too, the result is null.
ScriptClass* WrapperClassOf(Object& object)
{
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    if (object.IsDerivedFromClassID(114) && hooks.getComponentScriptClass != nullptr)
        if (ScriptClass* klass = hooks.getComponentScriptClass(static_cast<Component*>(&object)))
            return klass;
    return hooks.classIDToScriptingClass != nullptr ? hooks.classIDToScriptingClass(object.GetClassID()) : nullptr;
}

// The exact match is tested before the subclass hook, so it works even when that hook is not
// installed. An object with no script class fits no type.
bool IsOfScriptType(Object& object, ScriptClass* type)
{
    ScriptClass* klass = WrapperClassOf(object);
    if (klass == nullptr)
        return false;
    if (klass == type)
        return true;
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    return hooks.classIsSubclassOf != nullptr && hooks.classIsSubclassOf(klass, type);
}

// Returns the first fit in component order; empty component slots are skipped.
Component* FindComponentOfScriptType(GameObject& go, ScriptClass* type)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* component = go.GetComponentPtrAtIndex(i);
        if (component != nullptr && IsOfScriptType(*component, type))
            return component;
    }
    return nullptr;
}

// Touches A to Z and no other byte, so the result does not depend on the locale and multi-byte
// UTF-8 characters pass unchanged: "UI/Icon.PNG" becomes "ui/icon.png".
std::string ToLowerASCIIString(const std::string& text)
{
    std::string lowered = text;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    return lowered;
}
} // namespace

// In these Transfer functions the order of the calls and the name strings are the stored layout;
// reordering them would break reading of existing files.
template<class TransferFunction>
void AssetInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(preloadIndex, "preloadIndex");
    transfer.Transfer(preloadSize, "preloadSize");
    transfer.Transfer(asset, "asset");
}

template<class TransferFunction>
void AssetBundleScriptInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(className, "className");
    transfer.Transfer(nameSpace, "nameSpace");
    transfer.Transfer(assemblyName, "assemblyName");
    transfer.Transfer(hash, "hash");
}

template<class TransferFunction>
void AssetBundleClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
    SetHideFlags(kDontSave);
}

AssetBundle::~AssetBundle() = default;

// One function serves reading, writing, type trees and reference remapping, so a field added here
// is added to all of them.
template<class TransferFunction>
void AssetBundle::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // Chosen at compile time: the version is set for the type tree alone, and other transfer types
    // need not offer SetVersion.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(3);
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");

    // The map is copied to a vector and the vector is transferred. When reading, the copy is
    // filled from the file and the old contents are replaced below.
    ContainerData container;
    container.entries.reserve(m_Container.size());
    for (const auto& pair : m_Container)
        container.entries.push_back({pair.first, pair.second});
    transfer.Transfer(container, "m_Container");
    // The copy has to go back when the transfer can have changed it; a plain write leaves
    // m_Container as it is.
    if (TransferStoresReference(transfer))
    {
        // multimap insertion puts equal keys after the ones already there,
        // which keeps the file order of entries that share a name.
        m_Container.clear();
        for (ContainerEntry& entry : container.entries)
            m_Container.emplace(std::move(entry.first), entry.second);
    }

    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
    transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
}

TEVLO_IMPLEMENT_TRANSFERS(AssetBundle);

// A name that is not in the bundle gives two equal iterators, so a loop over the range simply does
// not run.
AssetBundle::Range AssetBundle::GetPathRange(const std::string& name) const
{
    return m_Container.equal_range(ToLowerASCIIString(name));
}

void AssetBundle::LoadPreloadRange(const AssetInfo& info) const
{
    // The range comes from the file: only the part inside the table is used.
    int64_t begin = info.preloadIndex;
    // Added in 64 bits, so a large index and size cannot overflow. With a table of 8, index 3 and
    // size 10 load slots 3 to 7, index -2 and size 5 load 0 to 2, and a negative size loads
    // nothing.
    int64_t end = begin + int64_t(info.preloadSize);
    if (begin < 0)
        begin = 0;
    if (end > int64_t(m_PreloadTable.size()))
        end = int64_t(m_PreloadTable.size());
    // The returned object is ignored; the call is made for its effect of bringing the object in.
    for (int64_t i = begin; i < end; ++i)
        InstanceIDToObject(m_PreloadTable[size_t(i)].GetInstanceID());
}

Object* AssetBundle::Load(const std::string& name, ScriptClass* type)
{
    if (type == nullptr)
        return nullptr;
    Range range = GetPathRange(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        const AssetInfo& info = it->second;
        // The asset is fetched before its type can be checked, so entries of the same name that do
        // not fit are fetched as well, but their preload ranges are not.
        Object* object = InstanceIDToObject(info.asset.GetInstanceID());
        if (object == nullptr)
            continue;
        if (IsOfScriptType(*object, type))
        {
            LoadPreloadRange(info);
            return object;
        }
        // A request for a component type is met by a game object that carries one, and the
        // component is returned, not the game object.
        if (object->IsDerivedFromClassID(GameObject::kClassID))
        {
            if (Component* component = FindComponentOfScriptType(*static_cast<GameObject*>(object), type))
            {
                LoadPreloadRange(info);
                return component;
            }
        }
    }
    return nullptr;
}

// The level name goes in as given: "Arena" gives "BuildPlayer-Arena". Unlike asset names it is not
// folded to lower case.
std::string GetAssetBundleLevelPath(const std::string& levelName)
{
    return "BuildPlayer-" + levelName;
}

std::string GetAssetBundleLevelAssetPath(const std::string& levelName)
{
    return "BuildPlayer-" + levelName + ".sharedAssets";
}
