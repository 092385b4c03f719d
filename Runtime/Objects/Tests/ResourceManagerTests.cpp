/*
 * Tests the resource manager's path table and dependency records: lookup by path, serialization,
 * preloading and loading by class. The fixture makes a manager and three assets of class 18 for
 * each test, and entries refer to objects by instance ID. Where loading matters, a test installs a
 * readObject hook that logs the requested ID and returns null, so the log shows the order of
 * requests. These hooks are global and are put back before the test ends.
 */
#include "Runtime/Objects/PersistentObjectHooks.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include <gtest/gtest.h>

namespace
{
class ResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        m_Manager = static_cast<ResourceManager*>(Object::Produce(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Run-time IDs count downwards, so m_Assets[0] has the highest ID and m_Assets[2] the
        // lowest. The order checks below depend on this.
        for (Object*& asset : m_Assets)
            asset = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
    }
    void TearDown() override
    {
        for (Object* asset : m_Assets)
            Object::DestroyImmediate(asset);
        Object::DestroyImmediate(m_Manager);
    }
    // Turns an iterator range into its IDs in stored order, so that order and duplicates can be
    // compared in one step. An empty range gives an empty list.
    static std::vector<int> IDs(ResourceManager::range range)
    {
        std::vector<int> ids;
        for (auto it = range.first; it != range.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }

    ResourceManager* m_Manager = nullptr;
    Object* m_Assets[3] = {};
};

PPtr<Object> Ref(int id)
{
    PPtr<Object> p;
    p.SetInstanceID(id);
    return p;
}
}

TEST_F(ResourceManagerTest, PathsAreLowerCaseAndKeepDuplicatesInOrder)
{
    m_Manager->AddAsset("Sprites/Hero", m_Assets[1]);
    m_Manager->AddAsset("sprites/other", m_Assets[2]);
    m_Manager->AddAsset("SPRITES/hero", m_Assets[0]);
    // Equal paths keep the order in which they were added. Asset 1 also has the lower ID here; in
    // the round trip test the first entry under "a" has the higher one, so sorting by ID could not
    // satisfy both.
    EXPECT_EQ(IDs(m_Manager->GetPathRange("sprites/HERO")), (std::vector<int>{m_Assets[1]->GetInstanceID(), m_Assets[0]->GetInstanceID()}));
    // A prefix of a stored path is not a match.
    EXPECT_TRUE(IDs(m_Manager->GetPathRange("sprites/her")).empty());
}

TEST_F(ResourceManagerTest, SerializedFormRoundTripsAndSortsDependencies)
{
    m_Manager->AddAsset("b", m_Assets[1]);
    m_Manager->AddAsset("a", m_Assets[0]);
    m_Manager->AddAsset("a", m_Assets[2]);
    // The record of asset 0 is added first although its ID is higher. With IDs -14 and -18 for
    // assets 0 and 2, the copy must list -18 first.
    m_Manager->AddDependencies(Ref(m_Assets[0]->GetInstanceID()), {Ref(m_Assets[1]->GetInstanceID())});
    m_Manager->AddDependencies(Ref(m_Assets[2]->GetInstanceID()), {Ref(m_Assets[0]->GetInstanceID()), Ref(m_Assets[1]->GetInstanceID())});

    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    m_Manager->Transfer(write);
    // Completes the buffered output, so it has to come before bytes is read or its size is used.
    write.GetCachedWriter().CompleteWriting();

    ResourceManager* copy = static_cast<ResourceManager*>(Object::Produce(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Reading must replace the old contents, not add to them, so this entry has to be gone
    // afterwards.
    copy->AddAsset("stale", m_Assets[1]);
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(reader, 0, bytes.size());
    copy->Transfer(read);
    // The end position equals the number of bytes written, so reading consumed exactly what
    // writing produced.
    EXPECT_EQ(read.GetCachedReader().EndRead(), bytes.size());

    EXPECT_EQ(copy->GetContainer().size(), 3u);
    EXPECT_TRUE(IDs(copy->GetPathRange("stale")).empty());
    EXPECT_EQ(IDs(copy->GetPathRange("a")), (std::vector<int>{m_Assets[0]->GetInstanceID(), m_Assets[2]->GetInstanceID()}));
    const auto& deps = copy->GetDependentAssets();
    ASSERT_EQ(deps.size(), 2u);
    EXPECT_LT(deps[0].m_Object.GetInstanceID(), deps[1].m_Object.GetInstanceID());
    Object::DestroyImmediate(copy);

    // Described as a "map" of "pair" entries, then a "vector" of dependency records.
    TypeTree tree;
    TypeTreeTransfer describe(0, tree, m_Manager, sizeof(ResourceManager));
    describe.TransferRoot(*m_Manager, "ResourceManager");
    const TypeTree* container = FindTypeTreeNodeByPath(tree, "m_Container");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->m_Type, "map");
    const TypeTree* pair = FindTypeTreeNodeByPath(tree, "m_Container.Array.data");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->m_Type, "pair");
    const TypeTree* second = FindTypeTreeNodeByPath(tree, "m_Container.Array.data.second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Type, "PPtr<Object>");
    const TypeTree* dependency = FindTypeTreeNodeByPath(tree, "m_DependentAssets.Array.data");
    ASSERT_NE(dependency, nullptr);
    EXPECT_EQ(dependency->m_Type, "ResourceManager_Dependency");
}

TEST_F(ResourceManagerTest, DependenciesPreloadDepthFirstAndCyclesEnd)
{
    // Static because the hook lambda captures nothing; cleared since it keeps its contents between
    // runs.
    static std::vector<int> loads;
    loads.clear();
    PersistentObjectHooks hooks;
    hooks.readObject = [](int id) -> Object* {
        loads.push_back(id);
        return nullptr;
    };
    SetPersistentObjectHooks(hooks);
    // 100 -> {102, 104}; 102 -> {100, 106}; 106 -> {102}.
    ResourceManager* manager = m_Manager;
    manager->AddDependencies(Ref(106), {Ref(102)});
    manager->AddDependencies(Ref(100), {Ref(102), Ref(104)});
    manager->AddDependencies(Ref(102), {Ref(100), Ref(106)});
    // 100 asks for 102 and enters it; 102 asks for 100, which is already being visited, then for
    // 106, which asks for 102 again. After that 100 goes on to 104. A visit stops the descent but
    // not the request, so 102 appears twice, and the starting object is asked for only because 102
    // lists it.
    manager->PreloadDependencies(100);
    EXPECT_EQ(loads, (std::vector<int>{102, 100, 106, 102, 104}));
    loads.clear();
    manager->PreloadDependencies(104); // no record: nothing to load
    EXPECT_TRUE(loads.empty());
    SetPersistentObjectHooks(PersistentObjectHooks());
}

TEST_F(ResourceManagerTest, LoadingByPathTakesTheFirstObjectOfTheClass)
{
    static std::vector<int> loads;
    loads.clear();
    // Kept so that the hooks in force before the test can be restored.
    const PersistentObjectHooks saved = GetPersistentObjectHooks();
    PersistentObjectHooks hooks;
    hooks.readObject = [](int id) -> Object* {
        loads.push_back(id);
        return nullptr;
    };
    SetPersistentObjectHooks(hooks);
    GameObject& prefab = CreateGameObjectWithComponentList("Prefab", false, 0, "Transform", nullptr);
    m_Manager->AddAsset("Prefabs/Hero", m_Assets[0]);
    m_Manager->AddAsset("prefabs/hero", &prefab);
    // Recorded under the game object's ID, not the transform's, so the search must use the listed
    // object to find what to preload.
    m_Manager->AddDependencies(Ref(prefab.GetInstanceID()), {Ref(300)});

    // The first entry is not a transform; the game object's transform answers, after its dependency loaded.
    EXPECT_EQ(m_Manager->FindResourceOfClass("PREFABS/Hero", Transform::kClassID), prefab.QueryTransform());
    // Object 300 could not be loaded, yet the transform was still returned: a failed dependency
    // does not stop the search.
    EXPECT_EQ(loads, std::vector<int>{300});
    EXPECT_EQ(m_Manager->FindResourceOfClass("prefabs/hero", 18), m_Assets[0]);
    // Neither a path without an object of the requested class nor an unknown path is an error;
    // both give null.
    EXPECT_EQ(m_Manager->FindResourceOfClass("prefabs/hero", 114), nullptr);
    EXPECT_EQ(m_Manager->FindResourceOfClass("prefabs/villain", 18), nullptr);
    SetPersistentObjectHooks(saved);
    // The manager still lists the prefab at this point, but by ID, and it is not searched again
    // before TearDown.
    DestroyGameObjectForTest(prefab);
}
