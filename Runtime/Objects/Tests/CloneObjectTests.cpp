/*
 * Checks that instantiating an object copies the right set of objects, points references inside
 * that set at the copies, and wakes the clones in a fixed order. The hierarchy tests build their
 * sources with Make, clone them and compare both sides through ReferenceProbe components, which
 * hold a value and a reference and log their awakening in one shared event list. Roots handed to
 * Keep, clones included, are destroyed by TearDown. Later tests cover the remap table, the block
 * writer, delayed destruction and the hook for script components.
 */
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Objects/Tests/ReferenceProbes.h"
#include "Runtime/Objects/Transform.h"
#include <gtest/gtest.h>

namespace
{
// Owns the root hierarchies a test makes, so that a test stopped by a failed assertion still
// leaves no kept objects behind.
class CloneObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        // The event list outlives a test, so entries of an earlier one would spoil the counts.
        ReferenceProbeEvents().clear();
    }
    void TearDown() override
    {
        // Runs newest first. The stored pointer is only compared until the ID lookup confirms it,
        // because a test may have destroyed the root already.
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (Object::FindObjectByInstanceID(it->first) == it->second)
                DestroyGameObjectHierarchy(*it->second);
    }
    // Only a root is kept for TearDown, since destroying its hierarchy takes the children along.
    GameObject& Make(const char* name, Transform* parent = nullptr)
    {
        GameObject& go = CreateGameObjectWithComponentList(name, true, 0, "Transform", "ReferenceProbe", nullptr);
        if (parent != nullptr)
            go.QueryTransform()->SetParent(parent);
        else
            Keep(go);
        return go;
    }
    void Keep(GameObject& go) { m_Roots.emplace_back(go.GetInstanceID(), &go); }
    // The object must carry a probe, because the result of the query is dereferenced without a
    // check.
    static ReferenceProbe& Probe(GameObject& go) { return *static_cast<ReferenceProbe*>(go.QueryComponent(kReferenceProbeClassID)); }

    std::vector<std::pair<int, GameObject*>> m_Roots;
};
}

TEST_F(CloneObjectTest, ComponentCopiesItsWholeGameObjectAndSubtree)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", root.QueryTransform());
    GameObject& grandChild = Make("GrandChild", child.QueryTransform());
    root.QueryTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    child.QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    Probe(root).value = 7;
    // Cleared once the sources are complete, so that the events counted below come from the
    // clones.
    ReferenceProbeEvents().clear();

    // Cloning a component copies its whole game object, yet the result is the matching component
    // of the copy. The new game object is reached through it.
    Object* clone = InstantiateObject(Probe(root));
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetCachedClassID(), kReferenceProbeClassID);
    GameObject& copy = static_cast<ReferenceProbe*>(clone)->GetGameObject();
    // Kept before the checks that follow, so TearDown can destroy the copy even if one of them
    // ends the test.
    Keep(copy);
    EXPECT_STREQ(copy.GetName(), "Root(Clone)");
    EXPECT_NE(&copy, &root);
    EXPECT_EQ(static_cast<ReferenceProbe*>(clone)->value, 7);
    EXPECT_EQ(copy.GetComponentCount(), 2);
    Transform* copyTransform = copy.QueryTransform();
    EXPECT_EQ(copyTransform->GetParent(), nullptr);
    EXPECT_EQ(copyTransform->GetLocalPosition().y, 2.0f);
    ASSERT_EQ(copyTransform->GetChildrenCount(), 1);
    Transform& copyChild = copyTransform->GetChild(0);
    EXPECT_NE(&copyChild, child.QueryTransform());
    // The suffix goes to the root of the copy alone, and the children keep their names.
    EXPECT_STREQ(copyChild.GetGameObject().GetName(), "Child");
    EXPECT_EQ(copyChild.GetParent(), copyTransform);
    EXPECT_EQ(copyChild.GetLocalScale().x, 2.0f);
    ASSERT_EQ(copyChild.GetChildrenCount(), 1);
    EXPECT_STREQ(copyChild.GetChild(0).GetGameObject().GetName(), "GrandChild");
    EXPECT_TRUE(copy.IsActive());
    EXPECT_NE(grandChild.QueryTransform(), &copyChild.GetChild(0));

    // Every clone woke as created from code, once.
    EXPECT_EQ(ReferenceProbeEvents().size(), 3u);
    // The text after the @ is left open here, and the placement test below checks it.
    for (const std::string& e : ReferenceProbeEvents())
        EXPECT_NE(e.find(":Awake4@"), std::string::npos) << e;

    // A copy of a copy carries the suffix twice.
    Object* second = InstantiateObject(copy);
    ASSERT_NE(second, nullptr);
    Keep(*static_cast<GameObject*>(second));
    EXPECT_STREQ(second->GetName(), "Root(Clone)(Clone)");
}

TEST_F(CloneObjectTest, ChildCopyIsARootOfItsSubtree)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", root.QueryTransform());
    Make("Leaf", child.QueryTransform());
    // Cloning from the middle of a tree takes the Leaf below along but drops the link upwards. The
    // source's parent therefore still has one child, not two.
    Object* clone = InstantiateObject(child);
    ASSERT_NE(clone, nullptr);
    GameObject& copy = *static_cast<GameObject*>(clone);
    Keep(copy);
    EXPECT_EQ(copy.QueryTransform()->GetParent(), nullptr);
    EXPECT_EQ(copy.QueryTransform()->GetChildrenCount(), 1);
    EXPECT_EQ(root.QueryTransform()->GetChildrenCount(), 1);
}

TEST_F(CloneObjectTest, ReferencesInsideTheCopyAreRemappedOthersKept)
{
    // The asset is not a game object and is not kept for TearDown, so the test destroys it at its
    // end.
    ReferenceAsset* asset = static_cast<ReferenceAsset*>(Object::Produce(kReferenceAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
    GameObject& elsewhere = Make("Elsewhere");
    GameObject& root = Make("Root");
    GameObject& a = Make("A", root.QueryTransform());
    GameObject& b = Make("B", root.QueryTransform());
    Probe(a).target = &b;                   // sibling inside the copy
    Probe(b).target = root.QueryTransform(); // component inside the copy
    Probe(root).target = asset;             // asset outside
    GameObject* copy = static_cast<GameObject*>(InstantiateObject(root));
    ASSERT_NE(copy, nullptr);
    Keep(*copy);
    // Children keep their order when copied, so index 0 is the copy of A and index 1 the copy of
    // B.
    Transform& copyA = copy->QueryTransform()->GetChild(0);
    Transform& copyB = copy->QueryTransform()->GetChild(1);
    // A pointed at B, so the copy of A must name the copy of B. Had the ID been copied as it was,
    // it would still name the source.
    EXPECT_EQ(Probe(copyA.GetGameObject()).target.GetInstanceID(), copyB.GetGameObject().GetInstanceID());
    EXPECT_EQ(Probe(copyB.GetGameObject()).target.GetInstanceID(), copy->QueryTransform()->GetInstanceID());
    EXPECT_EQ(Probe(*copy).target.GetInstanceID(), asset->GetInstanceID());
    // The sources are untouched, and a reference elsewhere in the scene stays.
    EXPECT_EQ(Probe(a).target.GetInstanceID(), b.GetInstanceID());
    // This target is a scene object like the copied ones but lies outside the cloned subtree, so
    // its ID carries over unchanged.
    Probe(root).target = &elsewhere;
    GameObject* second = static_cast<GameObject*>(InstantiateObject(root));
    Keep(*second);
    EXPECT_EQ(Probe(*second).target.GetInstanceID(), elsewhere.GetInstanceID());
    Object::DestroyImmediate(asset);
}

TEST_F(CloneObjectTest, AssetCopiesAloneWithItsReferences)
{
    ReferenceAsset* asset = static_cast<ReferenceAsset*>(Object::Produce(kReferenceAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
    asset->SetName("Material");
    GameObject& holder = Make("Holder");
    asset->reference = &holder;
    Object* clone = InstantiateObject(*asset);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetCachedClassID(), kReferenceAssetClassID);
    EXPECT_STREQ(clone->GetName(), "Material(Clone)");
    // The holder was not copied along with the asset, so the clone refers to the same holder as
    // its source.
    EXPECT_EQ(static_cast<ReferenceAsset*>(clone)->reference.GetInstanceID(), holder.GetInstanceID());
    Object::DestroyImmediate(clone);
    Object::DestroyImmediate(asset);
}

TEST_F(CloneObjectTest, PlacedCopyIsPositionedBeforeItWakes)
{
    GameObject& root = Make("Root");
    Make("Child", root.QueryTransform());
    // A quarter turn about the y axis: y and w are the sine and cosine of the half angle of 45
    // degrees, both 0.70710677, which makes a unit quaternion.
    Quaternionf rotation(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    ReferenceProbeEvents().clear();
    GameObject* copy = static_cast<GameObject*>(InstantiateAtPositionAndRotation(root, Vector3f(5, 0, 0), rotation));
    ASSERT_NE(copy, nullptr);
    Keep(*copy);
    EXPECT_STREQ(copy->GetName(), "Root(Clone)");
    // Clones wake in ascending source instance ID: the child, made later, has the lower run-time ID.
    EXPECT_EQ(ReferenceProbeEvents(), (std::vector<std::string>{"Child:Awake4@5", "Root(Clone):Awake4@5"}));
    EXPECT_NEAR(copy->QueryTransform()->GetRotation().y, rotation.y, 1e-6f);
}

TEST_F(CloneObjectTest, RemapTableStaysSortedWithoutDuplicates)
{
    TempRemapTable table;
    // The pairs arrive unsorted and source 8 comes twice. The first mapping wins, so the table
    // ends as (-4, -6), (2, -8), (8, -2).
    InsertRemapPair(table, 8, -2);
    InsertRemapPair(table, -4, -6);
    InsertRemapPair(table, 2, -8);
    InsertRemapPair(table, 8, -10);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].first, -4);
    EXPECT_EQ(table[2].first, 8);
    EXPECT_EQ(FindCloneInstanceID(table, 8), -2);
    // 0 is the answer for an ID that has no entry.
    EXPECT_EQ(FindCloneInstanceID(table, 4), 0);
    RemapFunctorTempRemapTable functor(table);
    EXPECT_EQ(functor.GenerateInstanceID(2, 0), -8);
    // The functor treats a missing entry differently and gives the ID back unchanged. This is the
    // rule that keeps references to objects outside a copy.
    EXPECT_EQ(functor.GenerateInstanceID(12, 0), 12);
}

TEST_F(CloneObjectTest, BlockWriterKeepsOneBlockMoreThanWhole)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    // Block 3 is locked before any other was touched, so the writer has to provide it on demand. A
    // block holds 256 bytes.
    writer.LockCacheBlock(3, &begin, &end);
    EXPECT_EQ(end - begin, 256);
    EXPECT_EQ(writer.GetLockCount(), 1);
    writer.UnlockCacheBlock(3);
    EXPECT_TRUE(writer.CompleteWriting(600));
    // The length is the exact byte count and is not rounded to blocks: 600 is 2 * 256 + 88,
    // although block 3 had been in use.
    EXPECT_EQ(writer.GetFileLength(), 600u);
    EXPECT_EQ(writer.GetPathName(), "MemoryStream");
    LogCapture log;
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST_F(CloneObjectTest, DelayedDestroyWaitsForTheNextPass)
{
    ManagerTable& table = GetManagerTable();
    // The manager table is shared by the process. The former entry is put back at the end, or the
    // slot would go on naming the manager destroyed here.
    Object* saved = table.GetManagerIfExists(kDelayedCallManagerSlot);
    DelayedCallManager* manager =
        static_cast<DelayedCallManager*>(Object::Produce(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    table.SetManager(kDelayedCallManagerSlot, manager);

    GameObject& go = CreateGameObjectWithComponentList("Doomed", true, 0, "Transform", nullptr);
    int id = go.GetInstanceID();
    DestroyObjectDelayed(&go, 0.0f);
    DestroyObjectDelayed(nullptr, 0.0f);
    // Even a delay of 0 leaves the object alive until the manager's next update.
    EXPECT_EQ(Object::FindObjectByInstanceID(id), &go);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
    // A destroy due for an object already gone does nothing.
    GameObject& other = CreateGameObjectWithComponentList("Gone", true, 0, "Transform", nullptr);
    DestroyObjectDelayed(&other, 0.0f);
    DestroyGameObjectHierarchy(other);
    manager->Update(kRunFixedFrameRate);
    // The record is used up although its object had gone before the pass.
    EXPECT_EQ(manager->GetRecordCount(), 0u);

    Object::DestroyImmediate(manager);
    table.SetManager(kDelayedCallManagerSlot, saved);
}

namespace
{
// The hook is a plain function pointer and cannot carry state, so the pairs of source and clone
// are gathered here.
std::vector<std::pair<Component*, Component*>> g_ScriptClones;
void RecordScriptClone(Component& source, Component& clone) { g_ScriptClones.emplace_back(&source, &clone); }
}

TEST_F(CloneObjectTest, ScriptComponentClonesTakeTheirScriptBeforeTheCopy)
{
    GameObject& root = Make("Scripted");
    Component* script = static_cast<Component*>(Object::Produce(114, 0, kMemBaseObject, kCreateObjectDefault));
    root.AppendComponentNoNotify(*script);
    g_ScriptClones.clear();
    SetCloneScriptComponentFunction(&RecordScriptClone);
    GameObject* copy = static_cast<GameObject*>(InstantiateObject(root));
    // Taken out before the first assertion that could end the test, so that the hook does not stay
    // set for later tests.
    SetCloneScriptComponentFunction(nullptr);
    ASSERT_NE(copy, nullptr);
    Keep(*copy);
    ASSERT_EQ(g_ScriptClones.size(), 1u);
    EXPECT_EQ(g_ScriptClones[0].first, script);
    // The hook was given the very component that ends up in the copy, not a temporary one.
    EXPECT_EQ(g_ScriptClones[0].second, copy->QueryComponent(114));
    EXPECT_NE(g_ScriptClones[0].second, script);
}
