/*
 * Tests one game object and its component list: activation through the hierarchy, membership in
 * the active lists, message delivery, component queries, and the repair of lists that a load left
 * broken. Recorded objects log awakes and deactivations in RecorderEvents, handlers report to
 * ReceivedMessages, and probes write to ProbeEvents; tests clear these after their setup so that
 * only the step under test shows. The repair tests reach past the public interface and edit the
 * component list directly, to build states that normal calls would not produce. Numeric class IDs
 * appear throughout, such as 4 for Transform, 33 for MeshFilter and 56 for Collider.
 */
#include "Runtime/Objects/Tests/HierarchyProbe.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Objects/Transform.h"
#include <gtest/gtest.h>

namespace
{
// Objects made by Recorded and Plain belong to the fixture, and TearDown destroys them through the
// stored pointers without a check that they still live. A test must not destroy them itself; those
// that destroy game objects make them with MakeProbedObject, outside this list.
class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        RecorderEvents().clear();
        ReceivedMessages().clear();
    }
    void TearDown() override
    {
        // Newest first, the reverse of the order of creation.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObjectForTest(**it);
    }
    // The object starts inactive, so a test chooses the moment of its first awake.
    GameObject& Recorded(const char* name)
    {
        GameObject& go = MakeRecordedObject(name);
        m_Objects.push_back(&go);
        return go;
    }
    // The component names are a variable argument list, and the null pointer ends it.
    GameObject& Plain(const char* name)
    {
        GameObject& go = CreateGameObjectWithComponentList(name, true, 0, "Transform", nullptr);
        m_Objects.push_back(&go);
        return go;
    }
    std::vector<GameObject*> m_Objects;
};

using Events = std::vector<std::string>;
}

TEST_F(GameObjectTest, ActivationAwakesWholeHierarchyAfterMarking)
{
    GameObject& root = Recorded("root");
    GameObject& child = Recorded("child");
    GameObject& grandchild = Recorded("grandchild");
    LinkChild(*root.QueryTransform(), *child.QueryTransform());
    LinkChild(*child.QueryTransform(), *grandchild.QueryTransform());
    // Sets the object's own flag. Whether the object counts as active also depends on its parents,
    // so nothing wakes yet.
    child.SetSelfActiveFlag(true);
    grandchild.SetSelfActiveFlag(true);
    RecorderEvents().clear();

    // Active flags set under an inactive root: nothing is active yet.
    EXPECT_FALSE(child.IsActive());
    EXPECT_FALSE(grandchild.IsActive());

    // One call on the root is enough to make all three active, since the two below already have
    // their own flags set.
    root.Activate();
    EXPECT_TRUE(root.IsActive());
    EXPECT_TRUE(child.IsActive());
    EXPECT_TRUE(grandchild.IsActive());
    // One awake each, mode 8; the queue keeps the order in which the
    // recursive pass added them: deepest children first.
    EXPECT_EQ(RecorderEvents(), (Events{"grandchild:Awake8", "child:Awake8", "root:Awake8"}));

    // Activating again awakes nothing.
    RecorderEvents().clear();
    root.Activate();
    EXPECT_TRUE(RecorderEvents().empty());
}

TEST_F(GameObjectTest, DeactivationTellsChildrenBeforeParent)
{
    GameObject& root = Recorded("root");
    GameObject& a = Recorded("a");
    GameObject& b = Recorded("b");
    LinkChild(*root.QueryTransform(), *a.QueryTransform());
    LinkChild(*root.QueryTransform(), *b.QueryTransform());
    a.SetSelfActiveFlag(true);
    b.SetSelfActiveFlag(true);
    root.Activate();
    RecorderEvents().clear();

    // Only the root's own flag is cleared. a keeps its flag but is no longer active, because being
    // active needs the parents as well.
    root.Deactivate(0);
    EXPECT_FALSE(root.IsSelfActive());
    EXPECT_FALSE(a.IsActive());
    EXPECT_TRUE(a.IsSelfActive());
    EXPECT_EQ(RecorderEvents(), (Events{"a:Deactivate", "b:Deactivate", "root:Deactivate"}));

    // A child deactivated on its own while the parent is inactive changes nothing else.
    RecorderEvents().clear();
    // a is already inactive through its parent, so clearing its own flag sends nothing. The effect
    // shows when the root returns: b and root wake, and a stays asleep.
    a.SetActive(false);
    EXPECT_TRUE(RecorderEvents().empty());
    root.SetActive(true);
    EXPECT_EQ(RecorderEvents(), (Events{"b:Awake8", "root:Awake8"}));
}

TEST_F(GameObjectTest, ActiveListsFollowActivationAndTag)
{
    GameObject& go = Recorded("listed");
    // Active game objects are kept in two lists, one for tagged and one for untagged objects. An
    // inactive object is in neither.
    GameObjectList* untagged = GameObject::GetActiveUntaggedList();
    GameObjectList* tagged = GameObject::GetActiveTaggedList();
    auto inList = [&](GameObjectList* list) {
        for (ListNode<GameObject>& node : *list)
            if (node.GetData() == &go)
                return true;
        return false;
    };
    EXPECT_FALSE(inList(untagged));
    go.Activate();
    EXPECT_TRUE(inList(untagged));
    // Changing the tag of an active object moves it from one list to the other at once.
    go.SetTag(5);
    EXPECT_TRUE(inList(tagged));
    EXPECT_FALSE(inList(untagged));
    go.Deactivate(0);
    EXPECT_FALSE(inList(tagged));
}

TEST_F(GameObjectTest, PersistentGameObjectsAreNeverActive)
{
    GameObject& go = Plain("asset");
    // Deactivated first, so the object is not active at the moment it becomes persistent.
    go.Deactivate(0);
    go.SetIsPersistent(true);
    go.SetSelfActiveFlag(true);
    // Persistence outweighs the object's own flag, which is set here.
    EXPECT_FALSE(go.IsActive());
    // Turned back into an ordinary object before TearDown destroys it.
    go.SetIsPersistent(false);
}

TEST_F(GameObjectTest, SetLayerRefusesOutOfRangeWithoutChange)
{
    GameObject& go = Plain("layered");
    go.SetLayer(3);
    LogCapture log;
    // The nearest values outside the range on either side. Each is refused with its own log entry
    // that names the game object, and layer 3 stays in place.
    go.SetLayer(32);
    go.SetLayer(-1);
    EXPECT_EQ(go.GetLayer(), 3u);
    ASSERT_EQ(log.LogEntries().size(), 2u);
    EXPECT_TRUE(log.Contains("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    EXPECT_EQ(log.LogEntries()[0].instanceID, go.GetInstanceID());
    // The upper bound itself is valid.
    go.SetLayer(31);
    EXPECT_EQ(go.GetLayer(), 31u);
}

TEST_F(GameObjectTest, MessagesReachExactlyTheHandlingComponents)
{
    // MeshFilter and Light handle OnLayersChanged; Transform and Camera do not.
    GameObject& go = Plain("messages");
    ASSERT_NE(AddComponentFromName(go, "MeshFilter", nullptr), nullptr);
    ASSERT_NE(AddComponentFromName(go, "Camera", nullptr), nullptr);
    ASSERT_NE(AddComponentFromName(go, "Light", nullptr), nullptr);
    // Adding components sends messages too; these are dropped so that the list shows the layer
    // change alone.
    ReceivedMessages().clear();
    go.SetLayer(2);
    // Receivers are called in the order of the component list.
    EXPECT_EQ(ReceivedMessages(), (std::vector<std::string>{"MeshFilter:OnLayersChanged", "Light:OnLayersChanged"}));
    // One handling component is enough for the game object to report the message as handled; none
    // of these handles kOnBecameVisible.
    EXPECT_TRUE(go.WillHandleMessage(kOnLayersChanged));
    EXPECT_FALSE(go.WillHandleMessage(kOnBecameVisible));
}

TEST_F(GameObjectTest, InheritedHandlersAndOverrides)
{
    // Renderer's handler reaches MeshRenderer; SkinnedMeshRenderer has its own.
    GameObject& a = Plain("mesh");
    GameObject& b = Plain("skinned");
    AddComponentFromName(a, "MeshRenderer", nullptr);
    AddComponentFromName(b, "SkinnedMeshRenderer", nullptr);
    ReceivedMessages().clear();
    MessageData data(kMessageParameterInt, 1);
    a.SendMessageToComponents(kOnTransformChanged, data);
    b.SendMessageToComponents(kOnTransformChanged, data);
    // The part before '@' names the class whose handler ran, the part after it the class of the
    // component. The first entry thus shows an inherited handler, the second one that replaces it.
    EXPECT_EQ(ReceivedMessages(),
        (std::vector<std::string>{"Renderer@MeshRenderer:OnTransformChanged", "Skinned@SkinnedMeshRenderer:OnTransformChanged"}));
}

TEST_F(GameObjectTest, ComponentNamesFollowTheirGameObject)
{
    GameObject& go = Plain("owner");
    Component* t = go.QueryTransform();
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetName(), "owner");
    // A component has no name of its own while it is attached: reading and writing both go through
    // to the game object.
    t->SetName("renamed");
    EXPECT_STREQ(go.GetName(), "renamed");

    // Without a game object the name falls back to the class name, here that of class 33.
    Object* loose = Object::Produce(33, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_STREQ(loose->GetName(), "MeshFilter");
    Object::DestroyImmediate(loose);
}

TEST_F(GameObjectTest, QueriesUseTheClassTree)
{
    // The list becomes Transform at index 0, BoxCollider at 1 and SphereCollider at 2. The checks
    // below compare with these positions.
    GameObject& go = Plain("queries");
    AddComponentFromName(go, "BoxCollider", nullptr);
    AddComponentFromName(go, "SphereCollider", nullptr);
    // Class 56, Collider, is the base of both, so the count is 2 and the plain query returns the
    // first match in list order. The exact query for 56 finds nothing, because neither component
    // is of the base class itself.
    EXPECT_EQ(go.CountDerivedComponents(56), 2);
    EXPECT_EQ(go.QueryComponent(56), go.GetComponentPtrAtIndex(1));
    EXPECT_EQ(go.QueryComponentExactType(135), go.GetComponentPtrAtIndex(2));
    EXPECT_EQ(go.QueryComponentExactType(56), nullptr);
    EXPECT_EQ(go.QueryTransform(), go.GetComponentPtrAtIndex(0));
    // Rigidbody2D conflicts with Collider: the query finds the first collider.
    EXPECT_EQ(go.QueryComponentOfAnyClass(50), go.GetComponentPtrAtIndex(1));
}

// A list entry whose component is gone (left by a scene load that could not
// resolve it, with the live component re-attached behind it) does not hide
// the live one from the queries.
TEST_F(GameObjectTest, QueriesPassOverEntriesWhoseComponentIsGone)
{
    GameObject& go = Plain("camera");
    // Produced and destroyed again just to obtain an instance ID that belongs to no live object.
    Component* gone = static_cast<Component*>(Object::Produce(33, 0, kMemBaseObject, kCreateObjectDefault));
    const int goneID = gone->GetInstanceID();
    Object::DestroyImmediate(gone);
    // The container is handed out as const, and the cast allows an entry to be added that
    // attaching would not create. The list then reads Transform, a dead entry of class 33, and the
    // live component of class 33 behind it.
    const_cast<GameObject::ComponentList&>(go.GetComponentContainer()).push_back(GameObject::ComponentPair{33, {}});
    const_cast<GameObject::ComponentList&>(go.GetComponentContainer()).back().component.SetInstanceID(goneID);
    Component* live = static_cast<Component*>(Object::Produce(33, 0, kMemBaseObject, kCreateObjectDefault));
    go.AppendComponentNoNotify(*live);
    EXPECT_EQ(go.QueryComponentExactType(33), live);
    EXPECT_EQ(go.QueryComponent(33), live);
    // Passing over dead entries does not turn a missing class into a match.
    EXPECT_EQ(go.QueryComponentExactType(135), nullptr);
}

TEST_F(GameObjectTest, ConsistencyRepairsBrokenComponentLists)
{
    GameObject& go = Plain("repair");
    Component* stray = static_cast<Component*>(Object::Produce(33, 0, kMemBaseObject, kCreateObjectDefault));
    // Sets only the component's side of the link. The game object does not list the component,
    // which is the mismatch that the check finds.
    stray->SetGameObjectInternal(&go);
    LogCapture log;
    stray->CheckConsistency();
    EXPECT_TRUE(log.Contains("CheckConsistency: GameObject does not reference component MeshFilter. Fixing."));
    // The repair appends the component, so it follows the Transform at index 0.
    EXPECT_EQ(go.GetComponentIndex(stray), 1);

    // An entry whose object cannot be loaded is cleaned up.
    GameObject& loaded = Plain("loaded");
    Component* moved = loaded.GetComponentPtrAtIndex(0);
    // Removing takes the entry out of the list but leaves the component alive, so it is destroyed
    // separately.
    loaded.RemoveComponentAtIndex(0);
    Object::DestroyImmediate(moved);
    Component* missing = static_cast<Component*>(Object::Produce(33, 0, kMemBaseObject, kCreateObjectDefault));
    loaded.AppendComponentNoNotify(*missing);
    // The ID is read while the component still exists. Afterwards the list gets an entry with this
    // ID and no object behind it, and no Transform either.
    int missingID = missing->GetInstanceID();
    loaded.RemoveComponentAtIndex(0);
    Object::DestroyImmediate(missing);
    const_cast<GameObject::ComponentList&>(loaded.GetComponentContainer()).push_back(GameObject::ComponentPair{33, {}});
    const_cast<GameObject::ComponentList&>(loaded.GetComponentContainer()).back().component.SetInstanceID(missingID);
    // Drops the lines of the first repair, so the checks below can't be met by them.
    log.LogEntries().clear();
    loaded.CheckConsistency();
    EXPECT_TRUE(log.Contains("Component MeshFilter could not be loaded when loading game object. Cleaning up!"));
    EXPECT_TRUE(log.Contains("Transform component could not be found on game object. Adding one!"));
    // The dead entry is dropped and a Transform is added: one entry before, one after.
    ASSERT_EQ(loaded.GetComponentCount(), 1);
    EXPECT_EQ(loaded.GetComponentClassIDAtIndex(0), 4);
}

TEST_F(GameObjectTest, DuplicateTransformsMergeIntoTheFirst)
{
    GameObject& go = Plain("twice");
    Transform* first = go.QueryTransform();
    Transform* second = static_cast<Transform*>(Object::Produce(4, 0, kMemBaseObject, kCreateObjectDefault));
    go.AppendComponentNoNotify(*second);
    GameObject& child = Plain("child");
    // The child hangs on the second Transform, the one about to be removed, so the merge has to
    // hand it over.
    LinkChild(*second, *child.QueryTransform());
    AddComponentFromName(go, "MeshFilter", nullptr);

    go.AddComponentAfterLoad(false, false);
    // Transform, Transform and MeshFilter shrink to two entries. The child moves along with its
    // link in both directions: the parent lists the child, and the child names the new parent.
    ASSERT_EQ(go.GetComponentCount(), 2);
    EXPECT_EQ(go.GetComponentPtrAtIndex(0), first);
    ASSERT_EQ(first->GetChildrenCount(), 1);
    EXPECT_EQ(&first->GetChild(0), child.QueryTransform());
    EXPECT_EQ(child.QueryTransform()->GetParent(), first);
}

TEST_F(GameObjectTest, RecomputeMessageMaskStopsWhileBeingDestroyed)
{
    GameObject& go = Plain("dying");
    go.MarkBeingDestroyed();
    EXPECT_TRUE(go.IsBeingDestroyed());
    // For an object marked like this, recomputing leaves the mask at 0, so it takes no further
    // messages while it goes away.
    go.RecomputeMessageMask();
    EXPECT_EQ(go.GetSupportedMessages(), 0);
}

TEST_F(GameObjectTest, AttachingTellsTheOtherComponents)
{
    GameObject& go = Plain("attach");
    ASSERT_NE(AddComponentFromName(go, "Light", nullptr), nullptr);
    // Drops what adding the Light sent, so only the second addition is seen. The entry below reads
    // receiver, message, added class.
    ReceivedMessages().clear();
    ASSERT_NE(AddComponentFromName(go, "MeshFilter", nullptr), nullptr);
    // Every component that handles the message hears of the new one.
    EXPECT_EQ(ReceivedMessages(), (std::vector<std::string>{"Light:OnDidAddComponent:MeshFilter"}));
}

TEST_F(GameObjectTest, FindObjectsOfTypeWalksTheMap)
{
    GameObject& a = Plain("a");
    GameObject& b = Plain("b");
    AddComponentFromName(a, "BoxCollider", nullptr);
    AddComponentFromName(b, "SphereCollider", nullptr);
    std::vector<int> ids;
    // Class 56 covers both collider kinds, so the box and the sphere are counted. The search spans
    // every live object, and the exact count of 2 relies on earlier tests having destroyed their
    // colliders. With the last argument true, the IDs come in ascending order.
    EXPECT_EQ(Object::FindAllDerivedObjectIDs(56, &ids, true), 2);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_LT(ids[0], ids[1]);
    // A null output is allowed when just the count is wanted.
    EXPECT_EQ(Object::FindAllDerivedObjectIDs(56, nullptr, false), 2);
    std::vector<Object*> objects;
    // Class 65 is BoxCollider, which a alone has; the sphere of b is not returned.
    EXPECT_EQ(Object::FindObjectsOfType(65, &objects, false), 1);
    EXPECT_EQ(objects[0], a.GetComponentPtrAtIndex(1));
}

TEST_F(GameObjectTest, MixedTransformKindsAfterLoad)
{
    // first and second are the class IDs in list order, preferLater is passed on to the merge, and
    // kept is the class expected to remain. 4 is Transform and 224 is RectTransform.
    struct Case
    {
        int first;
        int second;
        bool preferLater;
        int kept;
    };
    const Case cases[] = {
        {224, 4, false, 224}, // a RectTransform first stays
        {224, 4, true, 4},
        {4, 224, false, 224}, // otherwise the later one stays
        {4, 4, false, 4},
    };
    for (const Case& c : cases)
    {
        // Made without components, so the two appended below are the whole list.
        GameObject& go = CreateGameObjectWithComponentList("mixed", true, 0, nullptr);
        m_Objects.push_back(&go);
        Component* first = static_cast<Component*>(Object::Produce(c.first, 0, kMemBaseObject, kCreateObjectDefault));
        Component* second = static_cast<Component*>(Object::Produce(c.second, 0, kMemBaseObject, kCreateObjectDefault));
        go.AppendComponentNoNotify(*first);
        go.AppendComponentNoNotify(*second);
        // Notified once, so that nothing is pending before the merge.
        static_cast<Transform*>(first)->Reset();
        static_cast<Transform*>(second)->Reset();
        // Different positions show afterwards whose values the remaining transform holds.
        static_cast<Transform*>(first)->SetLocalPosition(Vector3f(1, 2, 3));
        static_cast<Transform*>(second)->SetLocalPosition(Vector3f(4, 5, 6));
        // 0xB is binary 1011, so bits 0, 1 and 3 are examined. They must be clear now, or bits
        // found set after the merge would prove nothing.
        ASSERT_EQ(static_cast<Transform*>(first)->GetPendingChangeMask() & 0xB, 0) << c.first;
        ASSERT_EQ(static_cast<Transform*>(second)->GetPendingChangeMask() & 0xB, 0) << c.second;
        go.AddComponentAfterLoad(c.preferLater, false);
        ASSERT_EQ(go.GetComponentCount(), 1);
        EXPECT_EQ(go.GetComponentClassIDAtIndex(0), c.kept);
        // For two of the same class the first object is expected. For a mixed pair it is the one
        // whose class is kept: with {4, 224} that is second, with {224, 4, false} it is first.
        EXPECT_EQ(go.GetComponentPtrAtIndex(0), c.kept == c.first && c.first != c.second ? first : (c.first == c.second ? first : second));
        // Of a pair of kinds the kept one takes the other's local values and
        // notes them as changed; a duplicate of its own kind leaves it as it was.
        Transform* kept = static_cast<Transform*>(go.GetComponentPtrAtIndex(0));
        const bool tookValues = c.first != c.second;
        EXPECT_EQ(kept->GetPendingChangeMask() & 0xB, tookValues ? 0xB : 0) << c.first << " " << c.second;
        if (tookValues)
        {
            // In the first row the RectTransform stays, and its own (1, 2, 3) gives way to the (4,
            // 5, 6) of the removed Transform. Where the second one stays, it takes (1, 2, 3).
            EXPECT_EQ(kept->GetLocalPosition(), kept == first ? Vector3f(4, 5, 6) : Vector3f(1, 2, 3));
        }
    }

    // A game object of an asset file is left as it is unless forced.
    GameObject& asset = CreateGameObjectWithComponentList("asset", false, 0, "Transform", nullptr);
    m_Objects.push_back(&asset);
    asset.AppendComponentNoNotify(*static_cast<Component*>(Object::Produce(4, 0, kMemBaseObject, kCreateObjectDefault)));
    asset.SetIsPersistent(true);
    // The last argument is the force flag: without it both Transforms of the persistent object
    // stay, and with it they are merged into one.
    asset.AddComponentAfterLoad(false, false);
    EXPECT_EQ(asset.GetComponentCount(), 2);
    asset.AddComponentAfterLoad(false, true);
    EXPECT_EQ(asset.GetComponentCount(), 1);
    asset.SetIsPersistent(false);
}

TEST_F(GameObjectTest, HandlersThatDestroyTheirComponentOrGameObjectStopNoOtherReceiver)
{
    EnsureObjectModelInitialized();
    // Two probes on one game object; the first takes itself away when it gets the message.
    GameObject& go = MakeProbedObject("pair");
    HierarchyProbe& first = ProbeOf(go);
    auto* second = static_cast<HierarchyProbe*>(Object::Produce(kHierarchyProbeClassID, 0, kMemBaseObject, kCreateObjectDefault));
    go.AttachComponent(*second);
    // The component disappears while its own handler is running, in the middle of the walk over
    // the list. The second probe must still get its turn.
    first.action = [&](const std::string& message) {
        if (message == "OnApplicationPause")
            DestroyObjectChecked(&first, false);
    };
    ProbeEvents().clear();
    MessageData data;
    go.SendMessageToComponents(kOnApplicationPause, data);
    // Events carry the game object's name, so two equal entries mean that both probes were
    // reached.
    EXPECT_EQ(ProbeEvents(), (std::vector<std::string>{"pair:OnApplicationPause", "pair:OnApplicationPause"}));
    // Of Transform and two probes, the first probe is gone. The reference first is dead from here
    // on and must not be used.
    EXPECT_EQ(go.GetComponentCount(), 2);

    // A handler that destroys the whole game object ends the walk.
    int id = go.GetInstanceID();
    // The remaining probe now destroys the game object that holds it, again from within the
    // handler.
    second->action = [&](const std::string& message) {
        if (message == "OnApplicationPause")
            DestroyObjectChecked(&go, false);
    };
    GameObject& other = MakeProbedObject("other");
    // Noted here so that the final cleanup can look the object up by ID instead of relying on the
    // reference.
    int otherID = other.GetInstanceID();
    ProbeEvents().clear();
    SendMessageToAllActiveGameObjects(kOnApplicationPause, data);
    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
    // Broadcasts go in ascending instance-ID order: the later object first.
    EXPECT_EQ(ProbeEvents(), (std::vector<std::string>{"other:OnApplicationPause", "pair:OnApplicationPause"}));
    DestroyObjectChecked(Object::FindObjectByInstanceID(otherID), false);
}

TEST_F(GameObjectTest, ListEntriesNamingAWrongClassAreFixedWhenTheObjectWakes)
{
    // Index 0 holds the Transform and index 1 the probe. The object is outside the fixture's list,
    // so the test destroys it at the end.
    GameObject& go = MakeProbedObject("swapped");
    Transform* transform = go.QueryTransform();
    Component* probe = go.GetComponentPtrAtIndex(1);
    ASSERT_NE(transform, nullptr);
    // As a corrupt file could give them: each entry names the other's class.
    auto& list = const_cast<GameObject::ComponentList&>(go.GetComponentContainer());
    // Only the recorded class IDs are swapped; the entries still point to the same components.
    list[0].classID = kHierarchyProbeClassID;
    list[1].classID = Transform::kClassID;
    {
        LogCapture log;
        // Waking one component is enough to correct the whole list: the checks below find both
        // entries right, including that of the Transform, which was not awakened here.
        probe->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(log.Contains("The component list of game object 'swapped' names class 14 for a Transform. Fixing.")) << log.AllText();
    }
    EXPECT_EQ(go.QueryTransform(), transform);
    EXPECT_EQ(go.GetComponentClassIDAtIndex(0), Transform::kClassID);
    EXPECT_EQ(go.GetComponentClassIDAtIndex(1), kHierarchyProbeClassID);
    DestroyObjectChecked(&go, false);
}
