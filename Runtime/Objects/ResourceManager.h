#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

// One asset of the resource folder and the objects that must be loaded with it.
struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;
    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The game's resource folder: objects by lower-case path (several may share
// one), and the dependency lists, sorted by the object's instance ID.
class ResourceManager : public GlobalGameManager
{
public:
    TEVLO_CLASS(ResourceManager, GlobalGameManager)
    using Container = std::multimap<std::string, PPtr<Object>>;
    using range = std::pair<Container::const_iterator, Container::const_iterator>;
    using DependencyContainer = std::vector<ResourceManager_Dependency>;

    ResourceManager(MemoryLabel label, ObjectCreationMode mode);
    bool IsCollectorLeaf() const override { return true; }
    TEVLO_DECLARE_TRANSFERS();

    // Entries whose key equals the path in lower case, in insertion order.
    range GetPathRange(const std::string& path) const;
    // Loads every dependency of the object and of its dependencies, depth
    // first; each object is visited once, so cycles end.
    void PreloadDependencies(int instanceID);
    // The native side of loading by path: walks the path's entries in order,
    // loads each with its dependencies and answers the first object of the
    // class (for a game object, its first component of the class); null when
    // none is.
    Object* FindResourceOfClass(const std::string& path, int classID);

    // Filling the tables from code (the data builder, tests).
    void AddAsset(const std::string& path, Object* object);
    void AddDependencies(PPtr<Object> object, const std::vector<PPtr<Object>>& dependencies);
    const Container& GetContainer() const { return m_Container; }
    const DependencyContainer& GetDependentAssets() const { return m_DependentAssets; }
    // Keeps the dependency records searchable by binary search.
    void SortDependencies();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    const ResourceManager_Dependency* FindDependency(int instanceID) const;

    Container m_Container;
    DependencyContainer m_DependentAssets;
};

// The manager in its table slot, or null.
ResourceManager* GetResourceManagerPtr();
ResourceManager& GetResourceManager();
