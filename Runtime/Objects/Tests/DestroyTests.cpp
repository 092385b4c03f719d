/*
 * Checks immediate destruction: which requests are refused and with what message, in what order a
 * hierarchy is deleted, and what happens when a message sent on the way destroys or adds other
 * objects. Probe components carry an action that a test fills with a lambda, so its code runs in
 * the middle of the operation under test. The fixture notes game objects with their IDs and
 * destroys those left over. Several tests compare object counts from before and after, which
 * reveals leaked objects.
 */
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Tests/HierarchyProbe.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Objects/Tests/ReferenceProbes.h"
#include "Runtime/Objects/Transform.h"
#include <gtest/gtest.h>

namespace
{
std::vector<std::string> g_Deleted;

// Notes objects in the order they announce their destruction and ignores other events. A game
// object appears by name, a component with its class added, such as "c1" and "c1.Transform".
void RecordDeletion(void*, Object* sender, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    std::string name = sender->IsDerivedFromClassID(GameObject::kClassID) ? sender->GetName()
                                                                          : std::string(sender->GetName()) + "." + sender->GetClassName();
    g_Deleted.push_back(name);
}

class DestroyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        ProbeEvents().clear();
        g_Deleted.clear();
    }
    void TearDown() override
    {
        // An object may already be gone, through the test or together with its parent, so the
        // pointer is only compared until the ID lookup confirms it.
        for (auto& [go, id] : m_Objects)
            if (Object::FindObjectByInstanceID(id) == go)
                DestroyObjectChecked(go, false);
    }
    // Children are noted as well as roots, because some tests take hierarchies apart and a child
    // may outlive its parent.
    GameObject& Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject& go = MakeProbedObject(name);
        m_Objects.emplace_back(&go, go.GetInstanceID());
        if (parent != nullptr)
            TransformOf(go).SetParent(&TransformOf(*parent), kLocalPositionStays);
        return go;
    }
    static bool Alive(GameObject& go, int id) { return Object::FindObjectByInstanceID(id) == &go; }

    std::vector<std::pair<GameObject*, int>> m_Objects;
};
}

TEST_F(DestroyTest, ComponentRefusalsAndDependencies)
{
    GameObject& go = Make("text");
    Component* renderer = AddComponentFromName(go, "MeshRenderer", nullptr);
    ASSERT_NE(AddComponentFromName(go, "TextMesh", nullptr), nullptr);
    ASSERT_NE(renderer, nullptr);

    LogCapture log;
    DestroyObjectChecked(go.QueryTransform(), false);
    EXPECT_TRUE(log.Contains("Can't destroy Transform component of 'text'."));
    EXPECT_NE(go.QueryTransform(), nullptr);

    DestroyObjectChecked(renderer, false);
    EXPECT_TRUE(log.Contains("Can't remove MeshRenderer because TextMesh depends on it"));
    // The refused component is still attached, not merely reported.
    EXPECT_EQ(go.QueryComponentExactType(23), renderer);

    // The force flag skips the dependency check.
    int before = go.GetComponentCount();
    DestroyObjectChecked(renderer, true);
    // Just the renderer goes. The TextMesh that depends on it stays on the object.
    EXPECT_EQ(go.GetComponentCount(), before - 1);
    EXPECT_EQ(go.QueryComponentExactType(23), nullptr);

    // A null object is accepted.
    DestroyObjectChecked(nullptr, false);
}

TEST_F(DestroyTest, AComponentMissingFromItsGameObjectsListIsRefusedWithAnEmptyError)
{
    GameObject& go = Make("owner");
    Component* stray = static_cast<Component*>(Object::Produce(33, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(stray, nullptr);
    // Sets the component's link to its owner without entering it in the owner's component list, so
    // the two sides disagree. Adding it the usual way would not give this state.
    stray->SetGameObjectInternal(&go);
    const int strayID = stray->GetInstanceID();
    {
        LogCapture log;
        DestroyObjectChecked(stray, false);
        const std::vector<LogCapture::LogEntry> entries = log.LogEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, "");
        EXPECT_EQ(entries[0].mode, kLogModeError);
        EXPECT_EQ(entries[0].instanceID, strayID);
    }
    EXPECT_EQ(Object::FindObjectByInstanceID(strayID), stray);
    // Once the link is cleared the component has no owner whose list could lack it, and the same
    // request goes through.
    stray->SetGameObjectInternal(nullptr);
    DestroyObjectChecked(stray, false);
    EXPECT_EQ(Object::FindObjectByInstanceID(strayID), nullptr);
}

TEST_F(DestroyTest, ForcedTransformRemovalLeavesNoLinksBehind)
{
    GameObject& parent = Make("parent");
    GameObject& middle = Make("middle", &parent);
    GameObject& child = Make("child", &middle);
    // The removed transform has a link upwards and one downwards, and both must be cut: the parent
    // loses its child and the child becomes a root.
    DestroyObjectChecked(middle.QueryTransform(), true);
    EXPECT_EQ(middle.QueryTransform(), nullptr);
    EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 0);
    EXPECT_EQ(TransformOf(child).GetParent(), nullptr);
    // A world position depends on the chain of parents, so this would touch the removed transform
    // if a link to it were left.
    TransformOf(child).GetPosition();
}

TEST_F(DestroyTest, RectTransformIsNeverRemovedEvenWhenForced)
{
    GameObject& go = CreateGameObjectWithComponentList("ui", true, 0, "RectTransform", nullptr);
    // This object was not made by Make, so it is noted by hand for TearDown.
    m_Objects.emplace_back(&go, go.GetInstanceID());
    Transform* rect = go.QueryTransform();
    ASSERT_NE(rect, nullptr);
    ASSERT_EQ(rect->GetCachedClassID(), 224);
    LogCapture log;
    // The force flag was enough to remove a plain Transform in the test above, but it does not
    // help for this class.
    DestroyObjectChecked(rect, true);
    EXPECT_TRUE(log.Contains("Can't destroy RectTransform component of 'ui'."));
    EXPECT_EQ(go.QueryTransform(), rect);
}

TEST_F(DestroyTest, HierarchyIsDeletedChildrenFirstInOneBatch)
{
    GameObject& root = Make("root");
    GameObject& parent = Make("parent", &root);
    Make("c1", &parent);
    Make("c2", &parent);
    Make("c3", &parent);
    std::vector<Object*> all;
    // Class 0 is the root class, so the listener goes on the loaded objects of all classes.
    // Deleting something outside the batch would then show up in the list too.
    Object::FindObjectsOfType(0, &all, false);
    for (Object* o : all)
        o->AddEvent(RecordDeletion, nullptr);

    size_t objectsBefore = Object::GetLoadedObjectCount();
    DestroyObjectChecked(&parent, false);
    const std::vector<std::string> expected = {
        "c1.Transform", "c1.HierarchyProbe", "c1", "c2.Transform", "c2.HierarchyProbe", "c2",
        "c3.Transform", "c3.HierarchyProbe", "c3", "parent.Transform", "parent.HierarchyProbe", "parent",
    };
    // Siblings go in child order, and within one game object the components go before the object
    // itself.
    EXPECT_EQ(g_Deleted, expected);
    // Four game objects with a Transform and a probe each make 4 * 3 = 12 objects.
    EXPECT_EQ(Object::GetLoadedObjectCount(), objectsBefore - 12);
    EXPECT_EQ(TransformOf(root).GetChildrenCount(), 0);
}

TEST_F(DestroyTest, DestroyingDuringItsOwnDeactivationOrTwiceIsRefused)
{
    GameObject& go = Make("self");
    int id = go.GetInstanceID();
    // Asks for the destruction from inside SetActive, while the object is still changing its
    // state.
    ProbeOf(go).action = [&](const std::string& message) {
        if (message == "Deactivate")
            DestroyObjectChecked(&go, false);
    };
    {
        LogCapture log;
        go.SetActive(false);
        EXPECT_TRUE(log.Contains("Cannot destroy GameObject while it is being activated or deactivated."));
        EXPECT_TRUE(Alive(go, id));
    }

    // A message sent while the hierarchy is taken apart asks for the same destruction again.
    GameObject& holder = Make("holder");
    // The parent is needed: destroying the object detaches it from the holder, which sends the
    // message the action waits for.
    GameObject& again = Make("again", &holder);
    int againID = again.GetInstanceID();
    ProbeOf(again).action = [&](const std::string& message) {
        if (message == "OnBeforeTransformParentChanged")
            DestroyObjectChecked(&again, false);
    };
    LogCapture log;
    DestroyObjectChecked(&again, false);
    EXPECT_TRUE(log.Contains("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."));
    // Only the nested request is refused. The outer destruction still finishes.
    EXPECT_FALSE(Alive(again, againID));
}

TEST_F(DestroyTest, ComponentsAddedByMessagesDuringDestructionAreDeletedToo)
{
    GameObject& holder = Make("holder");
    GameObject& victim = Make("victim", &holder);
    Make("victimChild", &victim);
    size_t objectsBefore = Object::GetLoadedObjectCount();
    int added = 0;
    ProbeOf(victim).action = [&](const std::string& message) {
        // Sent after the batch was counted.
        if (message == "OnBeforeTransformParentChanged" && AddComponentFromName(victim, "TestRecorder", nullptr) != nullptr)
            ++added;
    };
    DestroyObjectChecked(&victim, false);
    // The counted batch held six objects; the late one is deleted as well.
    EXPECT_EQ(added, 1);
    // The victim and its child hold three objects each. The late component adds one and is deleted
    // again, so the count drops by six. It would drop by only five if that component were left
    // behind.
    EXPECT_EQ(Object::GetLoadedObjectCount(), objectsBefore - 6);
}

TEST_F(DestroyTest, SubtreeBeingDeactivatedSurvivesAsRootWithoutDanglingParent)
{
    GameObject& grand = Make("grand");
    GameObject& parent = Make("parent", &grand);
    GameObject& child = Make("child", &parent);
    int grandID = grand.GetInstanceID();
    int parentID = parent.GetInstanceID();
    ProbeOf(child).action = [&](const std::string& message) {
        if (message == "Deactivate")
        {
            ProbeOf(child).action = nullptr;
            // The grandparent is not changing its own state, so its destruction goes ahead. The
            // parent's subtree is in the middle of deactivation and has to be left out.
            DestroyObjectChecked(&grand, false);
        }
    };
    LogCapture log;
    parent.SetActive(false);
    EXPECT_TRUE(log.Contains("Cannot destroy GameObject while it is being activated or deactivated."));
    EXPECT_FALSE(Alive(grand, grandID));
    ASSERT_TRUE(Alive(parent, parentID));
    EXPECT_EQ(TransformOf(parent).GetParent(), nullptr);
    // The raw word is checked as well, because a stale reference to a destroyed object could also
    // read back as null.
    EXPECT_EQ(TransformOf(parent).GetParentRef().GetRawWord(), 0u);
    EXPECT_EQ(TransformOf(child).GetParent(), &TransformOf(parent));
    // World queries walk only live transforms.
    TransformOf(child).GetPosition();
}

TEST_F(DestroyTest, OnDestroyThatDestroysAnAncestorLeavesTheRunningDestructionItsObjects)
{
    GameObject& grand = Make("grand");
    GameObject& parent = Make("parent", &grand);
    GameObject& child = Make("child", &parent);
    GameObject& uncle = Make("uncle", &grand);
    const int ids[] = {grand.GetInstanceID(), parent.GetInstanceID(), child.GetInstanceID(), uncle.GetInstanceID()};
    size_t objectsBefore = Object::GetLoadedObjectCount();
    int parentDestroyCalls = 0;
    // Counts how often the parent's probe is told of its destruction, since two destructions cover
    // this object.
    ProbeOf(parent).action = [&](const std::string& message) {
        if (message == "WillDestroyComponent")
            ++parentDestroyCalls;
    };
    ProbeOf(child).action = [&](const std::string& message) {
        if (message != "WillDestroyComponent")
            return;
        ProbeOf(child).action = nullptr;
        // The destruction of `parent` is marking its hierarchy right now.
        DestroyObjectChecked(&grand, false);
    };
    DestroyObjectChecked(&parent, false);
    // Marked once, by the destruction that deletes it.
    EXPECT_EQ(parentDestroyCalls, 1);
    // The uncle lies outside the parent's subtree, so it can only have gone through the nested
    // call.
    for (int id : ids)
        EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
    // Four game objects of three objects each, every one deleted once.
    EXPECT_EQ(Object::GetLoadedObjectCount(), objectsBefore - 12);
}

TEST_F(DestroyTest, BatchEntryDeletedByAnEarlierEntrysListenerIsNotDeletedAgain)
{
    Object* first = Object::Produce(kReferenceAssetClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Object* second = Object::Produce(kReferenceAssetClassID, 0, kMemBaseObject, kCreateObjectDefault);
    const int ids[] = {first->GetInstanceID(), second->GetInstanceID()};
    // Static, so that the listener can reach it without a capture and still convert to a plain
    // function pointer.
    static Object* s_Second = nullptr;
    s_Second = second;
    first->AddEvent([](void*, Object*, int code) {
        if (code == kWillDestroyEvent)
            Object::DestroyImmediate(s_Second);
    }, nullptr);
    unsigned deletedBefore = Object::GetDeletedObjectSerial();
    // The batch is given as IDs, not pointers, so an entry that died on the way can be recognised
    // by its failed lookup.
    DeleteObjectsByInstanceID(ids, 2);
    // Two deletions for two objects: the second went inside the first one's listener and was not
    // counted again when its turn came.
    EXPECT_EQ(Object::GetDeletedObjectSerial() - deletedBefore, 2u);
    EXPECT_EQ(Object::FindObjectByInstanceID(ids[0]), nullptr);
    EXPECT_EQ(Object::FindObjectByInstanceID(ids[1]), nullptr);
}
