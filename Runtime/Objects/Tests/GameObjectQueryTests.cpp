#include "Runtime/Objects/Behaviour.h"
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
    void TearDown() override
    {
        for (auto& [go, id] : m_Objects)
            if (Object::FindObjectByInstanceID(id) == go)
                DestroyObjectChecked(go, false);
        ProbeEvents().clear();
    }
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
        if (message == "OnApplicationPause")
            DestroyObjectChecked(&first, false);
    };
    ProbeEvents().clear();
    MessageData data(kMessageParameterBool, 1);
    SendMessageToAllActiveGameObjects(kOnApplicationPause, data);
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
    static_cast<Behaviour*>(offCamera)->SetEnabled(false);

    EXPECT_EQ(FindGameObjectWithTag(5), &off);
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(5, tagged);
    EXPECT_EQ(tagged, (std::vector<GameObject*>{&off, &on}));
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    EXPECT_EQ(FindMainCamera(), onCamera);
    static_cast<Behaviour*>(onCamera)->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nullptr);
    (void)untagged;
}

TEST_F(GameObjectQueryTest, ComponentSearchesOverTheHierarchy)
{
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    GameObject& grandchild = Make("grandchild", &child);
    child.SetActive(false);

    std::vector<Component*> found;
    GetComponentsInChildrenImplementation(root, false, kHierarchyProbeClassID, found);
    EXPECT_EQ(found, std::vector<Component*>{&ProbeOf(root)});
    found.clear();
    GetComponentsInChildrenImplementation(root, true, kHierarchyProbeClassID, found);
    EXPECT_EQ(found, (std::vector<Component*>{&ProbeOf(root), &ProbeOf(child), &ProbeOf(grandchild)}));
    found.clear();
    GetComponentsOfExactClassInHierarchy(root, Transform::kClassID, found);
    EXPECT_EQ(found.size(), 3u);
    found.clear();
    GetComponentsOfExactClassInHierarchy(root, Component::kClassID, found);
    EXPECT_TRUE(found.empty());

    EXPECT_EQ(GetComponentInParentsExactType(grandchild, kHierarchyProbeClassID), &ProbeOf(grandchild));
    EXPECT_EQ(GetComponentInParentsExactType(grandchild, 23), nullptr);
    EXPECT_EQ(QueryComponentByClassOrScript(root, Transform::kClassID, nullptr), root.QueryTransform());
    EXPECT_EQ(QueryComponentByClassOrScript(root, 114, nullptr), nullptr);
}

TEST_F(GameObjectQueryTest, TextAndTagNamesForScripts)
{
    GameObject& go = Make("Hero");
    EXPECT_EQ(ObjectToString(go.QueryTransform()), "Hero (TevloEngine.Transform)");
    EXPECT_EQ(ObjectToString(nullptr), "null");
    EXPECT_EQ(DynamicCastToMonoBehaviour(go.QueryTransform()), nullptr);

    TagManager::RegisterDefaultTagsAndLayerMasks();
    std::string error;
    EXPECT_EQ(ScriptingStringToTag("Player", &error), 6);
    EXPECT_EQ(error, "");
    EXPECT_EQ(ScriptingStringToTag("Villain", &error), -1);
    EXPECT_EQ(error, "Tag: Villain is not defined!");
}
