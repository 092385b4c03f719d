/*
 * Tests lookups and broadcasts over live game objects: by message, by tag, by component class and
 * by name. Objects are made through the fixture's Make, which gives each a probe that writes the
 * messages it gets into a shared event list and can run an action on them. The fixture stores each
 * object with its instance ID, because tests destroy some of them on purpose and the ID is what
 * tells a live object from a dead pointer. The test of pending destruction also installs its own
 * delayed call manager, so that it decides when the frame ends.
 */
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Tests/HierarchyProbe.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Objects/Transform.h"
#include <gtest/gtest.h>

namespace
{
class GameObjectQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        ProbeEvents().clear();
    }
    // A test may already have destroyed some objects. The lookup by ID compares pointers without
    // reading through them, so a stale one is skipped. The event list is cleared last, to drop
    // anything recorded during the destruction.
    void TearDown() override
    {
        for (auto& [go, id] : m_Objects)
            if (Object::FindObjectByInstanceID(id) == go)
                DestroyObjectChecked(go, false);
        ProbeEvents().clear();
    }
    // The ID is noted at once, since it can't be read from the object after its destruction. A
    // parent, if given, is attached with the local position kept.
    GameObject& Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject& go = MakeProbedObject(name);
        m_Objects.emplace_back(&go, go.GetInstanceID());
        if (parent != nullptr)
            TransformOf(go).SetParent(&TransformOf(*parent), kLocalPositionStays);
        return go;
    }

    std::vector<std::pair<GameObject*, int>> m_Objects;
};
}

TEST_F(GameObjectQueryTest, BroadcastGoesInInstanceIDOrderToObjectsStillActive)
{
    GameObject& first = Make("first");
    GameObject& second = Make("second");
    GameObject& third = Make("third");
    GameObject& sleeping = Make("sleeping");
    sleeping.SetActive(false);
    // Run-time IDs count down: the newest object has the lowest ID and hears first.
    ProbeOf(third).action = [&](const std::string& message) {
        // Destroys the oldest object in the middle of the broadcast, before its turn has come. A
        // walk that kept raw pointers would then reach a dead object.
        if (message == "OnApplicationPause")
            DestroyObjectChecked(&first, false);
    };
    // Making and deactivating the objects may have been recorded too; the list should hold the
    // broadcast alone.
    ProbeEvents().clear();
    MessageData data(kMessageParameterBool, 1);
    SendMessageToAllActiveGameObjects(kOnApplicationPause, data);
    // sleeping is the newest and would hear first, but it is inactive. third and second remain, as
    // first was gone when its turn came.
    EXPECT_EQ(ProbeEvents(), (std::vector<std::string>{"third:OnApplicationPause", "second:OnApplicationPause"}));
    (void)second;
}

TEST_F(GameObjectQueryTest, FindsTaggedObjectsAndTheMainCamera)
{
    GameObject& untagged = Make("untagged");
    GameObject& off = Make("offCamera");
    GameObject& on = Make("onCamera");
    off.SetTag(5);
    on.SetTag(5);
    Component* offCamera = AddComponentFromName(off, "Camera", nullptr);
    Component* onCamera = AddComponentFromName(on, "Camera", nullptr);
    ASSERT_NE(offCamera, nullptr);
    ASSERT_NE(onCamera, nullptr);
    ASSERT_TRUE(offCamera->IsDerivedFromClassID(Behaviour::kClassID));
    // Disables the component while the game object stays active. The tag searches below therefore
    // still find this object, but the camera search passes it over.
    static_cast<Behaviour*>(offCamera)->SetEnabled(false);

    EXPECT_EQ(FindGameObjectWithTag(5), &off);
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(5, tagged);
    EXPECT_EQ(tagged, (std::vector<GameObject*>{&off, &on}));
    // Tag 0 means untagged, and the search returns null for it although an untagged object exists.
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    EXPECT_EQ(FindMainCamera(), onCamera);
    static_cast<Behaviour*>(onCamera)->SetEnabled(false);
    // With both cameras disabled there is no main camera, even though both objects still carry the
    // tag.
    EXPECT_EQ(FindMainCamera(), nullptr);
    (void)untagged;
}

// Tagged objects are found in the order they last became active; an object
// whose destruction is pending until the end of the frame is still found.
TEST_F(GameObjectQueryTest, TaggedObjectsInActivationOrderWithPendingDestroysIncluded)
{
    // Delayed destruction goes through the manager in this slot. A fresh one holds no calls of
    // other tests, and the previous one is put back at the end.
    ManagerTable& table = GetManagerTable();
    Object* savedManager = table.GetManagerIfExists(kDelayedCallManagerSlot);
    auto* manager = static_cast<DelayedCallManager*>(Object::Produce(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    table.SetManager(kDelayedCallManagerSlot, manager);

    constexpr int kTag = 9;
    // For the other operations, object is an index in creation order. 'n' and 'i' do not read it;
    // there it just shows which index the new object gets.
    struct Step
    {
        char op; // 'n' new tagged, 'i' new inactive tagged, 'a' activate, 'd' deactivate, 't' tag an untagged one, 'x' destroy at frame end
        int object;
    };
    // Both expected lists hold creation indices in the order of the search result, before and
    // after the manager's update.
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> found;
        std::vector<int> foundAfterFrame;
    };
    // The last row, traced: creating 0 and 1 gives {0, 1}; deactivating 0 leaves {1}; activating
    // it again puts it behind, {1, 0}; destroying 1 with a delay changes nothing yet; after the
    // update {0} is left.
    const Case cases[] = {
        {"created in order", {{'n', 0}, {'n', 1}, {'n', 2}}, {0, 1, 2}, {0, 1, 2}},
        {"created inactive, activated later", {{'i', 0}, {'n', 1}, {'a', 0}}, {1, 0}, {1, 0}},
        {"deactivated is left out", {{'n', 0}, {'n', 1}, {'n', 2}, {'d', 1}}, {0, 2}, {0, 2}},
        {"reactivated goes last", {{'n', 0}, {'n', 1}, {'n', 2}, {'d', 0}, {'a', 0}}, {1, 2, 0}, {1, 2, 0}},
        {"tagged while active goes last", {{'n', 0}, {'n', 1}, {'n', 2}, {'t', 1}}, {0, 2, 1}, {0, 2, 1}},
        {"destroyed in the frame still found", {{'n', 0}, {'n', 1}, {'n', 2}, {'x', 0}}, {0, 1, 2}, {1, 2}},
        {"destroyed after a reactivation", {{'n', 0}, {'n', 1}, {'d', 0}, {'a', 0}, {'x', 1}}, {1, 0}, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<GameObject*> objects;
        std::vector<int> ids;
        for (const Step& step : c.steps)
        {
            if (step.op == 'n' || step.op == 'i')
            {
                GameObject& go = Make("tagged");
                if (step.op == 'i')
                    go.SetActive(false);
                // The tag is set after the deactivation, so an 'i' object has never been active
                // with this tag before its 'a' step.
                go.SetTag(kTag);
                objects.push_back(&go);
                ids.push_back(go.GetInstanceID());
            }
            else if (step.op == 'a')
                objects[size_t(step.object)]->SetActive(true);
            else if (step.op == 'd')
                objects[size_t(step.object)]->SetActive(false);
            else if (step.op == 't')
            {
                // Going through tag 0 takes the object out of its place among the tagged ones, and
                // the second call adds it at the end: {0, 1, 2} becomes {0, 2, 1}.
                objects[size_t(step.object)]->SetTag(0);
                objects[size_t(step.object)]->SetTag(kTag);
            }
            else if (step.op == 'x')
                DestroyObjectDelayed(objects[size_t(step.object)], 0.0f);
        }
        // Turns the found pointers into creation indices. A pointer that matches no object of this
        // case adds no index, so the two sizes differ and a leftover shows up.
        auto found = [&] {
            std::vector<GameObject*> tagged;
            FindGameObjectsWithTag(kTag, tagged);
            std::vector<int> indices;
            for (GameObject* go : tagged)
                for (size_t i = 0; i < objects.size(); ++i)
                    if (objects[i] == go)
                        indices.push_back(int(i));
            EXPECT_EQ(indices.size(), tagged.size()) << "an object of an earlier case is still found";
            return indices;
        };
        EXPECT_EQ(found(), c.found);
        // Plays the end of the frame: the destructions queued with delay 0 are carried out here.
        manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(found(), c.foundAfterFrame);
        // The next case uses the same tag, so survivors have to go now. Those destroyed by the
        // update are recognized by their ID.
        for (size_t i = 0; i < objects.size(); ++i)
            if (Object::FindObjectByInstanceID(ids[i]) == objects[i])
                DestroyObjectChecked(objects[i], false);
    }
    m_Objects.clear();
    // Destroying a manager empties its slot in the table, so the saved one is put back after that
    // and not before.
    Object::DestroyImmediate(manager);
    table.SetManager(kDelayedCallManagerSlot, savedManager);
}

TEST_F(GameObjectQueryTest, ComponentSearchesOverTheHierarchy)
{
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    GameObject& grandchild = Make("grandchild", &child);
    // This makes grandchild inactive as well, although its own flag stays set.
    child.SetActive(false);

    std::vector<Component*> found;
    GetComponentsInChildrenImplementation(root, false, kHierarchyProbeClassID, found);
    EXPECT_EQ(found, std::vector<Component*>{&ProbeOf(root)});
    found.clear();
    GetComponentsInChildrenImplementation(root, true, kHierarchyProbeClassID, found);
    // With inactive objects included, each parent comes before its child.
    EXPECT_EQ(found, (std::vector<Component*>{&ProbeOf(root), &ProbeOf(child), &ProbeOf(grandchild)}));
    found.clear();
    GetComponentsOfExactClassInHierarchy(root, Transform::kClassID, found);
    // The exact search has no such switch and counts the two inactive objects too. It does not
    // accept derived classes, so asking for Component itself finds nothing.
    EXPECT_EQ(found.size(), 3u);
    found.clear();
    GetComponentsOfExactClassInHierarchy(root, Component::kClassID, found);
    EXPECT_TRUE(found.empty());

    // The search upward begins at the object itself, so its own probe wins over those of its
    // parents.
    EXPECT_EQ(GetComponentInParentsExactType(grandchild, kHierarchyProbeClassID), &ProbeOf(grandchild));
    EXPECT_EQ(GetComponentInParentsExactType(grandchild, 23), nullptr);
    // With a null script class the class ID decides. Class 114 is MonoBehaviour, which root does
    // not have.
    EXPECT_EQ(QueryComponentByClassOrScript(root, Transform::kClassID, nullptr), root.QueryTransform());
    EXPECT_EQ(QueryComponentByClassOrScript(root, 114, nullptr), nullptr);
}

TEST_F(GameObjectQueryTest, TextAndTagNamesForScripts)
{
    GameObject& go = Make("Hero");
    EXPECT_EQ(ObjectToString(go.QueryTransform()), "Hero (TevloEngine.Transform)");
    EXPECT_EQ(ObjectToString(nullptr), "null");
    EXPECT_EQ(DynamicCastToMonoBehaviour(go.QueryTransform()), nullptr);

    // Names can be resolved after the default tags are registered. A known name leaves the error
    // string alone; an unknown one returns -1 and fills it.
    TagManager::RegisterDefaultTagsAndLayerMasks();
    std::string error;
    EXPECT_EQ(ScriptingStringToTag("Player", &error), 6);
    EXPECT_EQ(error, "");
    EXPECT_EQ(ScriptingStringToTag("Villain", &error), -1);
    EXPECT_EQ(error, "Tag: Villain is not defined!");
}
