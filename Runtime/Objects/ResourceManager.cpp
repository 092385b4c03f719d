#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include <algorithm>
#include <set>

namespace
{
// The container as it is stored: an "Array" of "pair" under a "map" node.
struct ContainerPair
{
    std::string first;
    PPtr<Object> second;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct SerializedContainer
{
    std::vector<ContainerPair> pairs;
};

std::string ToLower(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = ToLowerASCII(c);
    return result;
}
}

template<>
struct SerializeTraits<SerializedContainer>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "map"; }
    template<class TransferFunction>
    static void Transfer(SerializedContainer& data, TransferFunction& transfer) { transfer.TransferVector(data.pairs); }
};

template<class TransferFunction>
void ResourceManager_Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ResourceManager::ResourceManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

template<class TransferFunction>
void ResourceManager::TransferFields(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    SerializedContainer container;
    if (!transfer.IsReading())
        for (const auto& entry : m_Container)
            container.pairs.push_back(ContainerPair{entry.first, entry.second});
    transfer.Transfer(container, "m_Container");
    if (TransferStoresReference(transfer))
    {
        // Reading keeps duplicates; equal keys stay in stored order.
        m_Container.clear();
        for (ContainerPair& pair : container.pairs)
            m_Container.emplace(std::move(pair.first), pair.second);
    }
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if (transfer.IsReading())
        SortDependencies();
}

TEVLO_IMPLEMENT_TRANSFERS(ResourceManager);

ResourceManager::range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLower(path));
}

void ResourceManager::SortDependencies()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
        [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
            return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
        });
}

const ResourceManager_Dependency* ResourceManager::FindDependency(int instanceID) const
{
    auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
        [](const ResourceManager_Dependency& d, int id) { return d.m_Object.GetInstanceID() < id; });
    return (it != m_DependentAssets.end() && it->m_Object.GetInstanceID() == instanceID) ? &*it : nullptr;
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    std::set<int> visited;
    // Depth first: each dependency is loaded, then its own dependencies,
    // before the next one. The walk keeps its frames on the heap so that a
    // long chain read from a file cannot exhaust the call stack.
    struct Frame
    {
        const ResourceManager_Dependency* record;
        size_t next;
    };
    std::vector<Frame> stack;
    auto enter = [&](int id) {
        const ResourceManager_Dependency* record = FindDependency(id);
        if (record != nullptr && visited.insert(id).second)
            stack.push_back(Frame{record, 0});
    };
    enter(instanceID);
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        if (frame.next >= frame.record->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        int id = frame.record->m_Dependencies[frame.next++].GetInstanceID();
        InstanceIDToObject(id);
        enter(id);
    }
}

Object* ResourceManager::FindResourceOfClass(const std::string& path, int classID)
{
    range found = GetPathRange(path);
    for (auto it = found.first; it != found.second; ++it)
    {
        const int instanceID = it->second.GetInstanceID();
        Object* object = InstanceIDToObject(instanceID);
        if (object == nullptr)
            continue;
        PreloadDependencies(instanceID);
        if (object->IsDerivedFromClassID(classID))
            return object;
        if (object->IsDerivedFromClassID(GameObject::kClassID))
            if (Component* component = static_cast<GameObject*>(object)->QueryComponent(classID))
                return component;
    }
    return nullptr;
}

void ResourceManager::AddAsset(const std::string& path, Object* object)
{
    m_Container.emplace(ToLower(path), PPtr<Object>(object));
}

void ResourceManager::AddDependencies(PPtr<Object> object, const std::vector<PPtr<Object>>& dependencies)
{
    m_DependentAssets.push_back(ResourceManager_Dependency{object, dependencies});
    SortDependencies();
}

ResourceManager* GetResourceManagerPtr()
{
    Object* manager = GetManagerTable().GetManagerIfExists(kResourceManagerSlot);
    return (manager != nullptr && manager->IsDerivedFromClassID(ResourceManager::kClassID)) ? static_cast<ResourceManager*>(manager) : nullptr;
}

ResourceManager& GetResourceManager() { return *GetResourceManagerPtr(); }
