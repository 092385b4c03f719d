/*
 * Exercises adding components to game objects: what a request brings along, what makes it fail and
 * with which message, and the rule table behind both. Most tests build a game object through the
 * fixture, add to it by class name, then compare the ordered list of class IDs with the expected
 * one. Others go a level lower, to the planning step that checks requests without creating
 * anything or to creation by class ID. The fixture destroys the game objects it was given after
 * each test.
 */
#include "Runtime/Objects/Tests/HierarchyProbe.h"
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Objects/Transform.h"
#include <gtest/gtest.h>

namespace
{
class AddComponentTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureObjectModelInitialized(); }
    // Goes from the newest object to the oldest, so a child made after its parent is destroyed
    // first. The list holds raw pointers, so a game object that a test destroys itself must not be
    // in it.
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObjectForTest(**it);
    }
    // The component list is just its null terminator, so the object starts without even a
    // Transform.
    GameObject& Empty(const char* name)
    {
        GameObject& go = CreateGameObjectWithComponentList(name, true, 0, nullptr);
        m_Objects.push_back(&go);
        return go;
    }
    GameObject& With(const char* name, const char* component)
    {
        GameObject& go = CreateGameObjectWithComponentList(name, true, 0, component, nullptr);
        m_Objects.push_back(&go);
        return go;
    }
    // Keeps the component order, so comparing two of these lists checks the order as well as the
    // contents.
    static std::vector<int> ClassIDs(const GameObject& go)
    {
        std::vector<int> ids;
        for (int i = 0; i < go.GetComponentCount(); ++i)
            ids.push_back(go.GetComponentClassIDAtIndex(i));
        return ids;
    }
    std::vector<GameObject*> m_Objects;
};

int ID(const char* name) { return Object::StringToClassID(name); }
}

TEST_F(AddComponentTest, RequiredComponentsComeFirst)
{
    GameObject& go = Empty("text");
    // Starting from nothing shows that the Transform is pulled in as well: the result is 4, 23 and
    // then the requested 102.
    std::string error;
    Component* added = AddComponentFromName(go, "TextMesh", &error);
    ASSERT_NE(added, nullptr) << error;
    EXPECT_EQ(added->GetCachedClassID(), 102);
    EXPECT_EQ(ClassIDs(go), (std::vector<int>{4, 23, 102}));
    EXPECT_TRUE(error.empty());
    // Requirements already met add nothing new.
    GameObject& other = With("camera", "Camera");
    ASSERT_NE(AddComponentFromName(other, "GUILayer", nullptr), nullptr);
    EXPECT_EQ(ClassIDs(other), (std::vector<int>{4, 20, 92}));
}

// The expected texts contain the name "go", so the test has to give its game object that name.
struct RefusalCase
{
    const char* existing; // component already on the game object, or null
    const char* added;
    const char* expected;
};

TEST_F(AddComponentTest, RefusalsLeaveTheGameObjectUnchanged)
{
    // Conflicts are tried from both sides: a 3D body joining a 2D collider, and a 2D joint joining
    // a 3D body. The last row needs no existing component because the game object is created with
    // a Transform.
    const RefusalCase cases[] = {
        {"BoxCollider2D", "Rigidbody", "Can't add component 'Rigidbody' to go because it conflicts with the existing 'BoxCollider2D' derived component!"},
        {"Rigidbody", "HingeJoint2D", "Can't add component 'HingeJoint2D' to go because it conflicts with the existing 'Rigidbody' derived component!"},
        {"Rigidbody", "Rigidbody", "Can't add component 'Rigidbody' to go because such a component is already added to the game object!"},
        {"Camera", "Camera", "Can't add component 'Camera' to go because such a component is already added to the game object!"},
        {"MeshRenderer", "SpriteRenderer", "Can't add component 'SpriteRenderer' to go because it conflicts with the existing 'MeshRenderer' derived component!"},
        {nullptr, "NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
        {nullptr, "GameObject", "Can't add component because 'GameObject' is not derived from Component."},
        {nullptr, "Renderer", "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from 'Renderer' instead."},
        {nullptr, "Transform", "Can't add component 'Transform' to go because such a component is already added to the game object!"},
    };
    for (const RefusalCase& c : cases)
    {
        GameObject& go = With("go", "Transform");
        if (c.existing != nullptr)
        {
            ASSERT_NE(AddComponentFromName(go, c.existing, nullptr), nullptr) << c.existing;
        }
        // Taken after the existing component is added, so that later comparisons show just what
        // the refused request did.
        std::vector<int> before = ClassIDs(go);
        std::string error;
        // Capturing starts before the first attempt. The single entry demanded below therefore
        // also proves that AddComponentFromName reports through the error string without logging.
        LogCapture log;
        EXPECT_EQ(AddComponentFromName(go, c.added, &error), nullptr) << c.added;
        EXPECT_EQ(error, c.expected);
        EXPECT_EQ(ClassIDs(go), before);
        // Creation with a name list logs the same text as an error naming the game object.
        AddComponentsFromNames(go, c.added, nullptr);
        ASSERT_EQ(log.LogEntries().size(), 1u) << c.added;
        // Compares the beginning alone, so the logged text may go on after the message.
        EXPECT_EQ(log.LogEntries()[0].text.substr(0, error.size()), error);
        EXPECT_EQ(log.LogEntries()[0].instanceID, go.GetInstanceID());
        EXPECT_EQ(ClassIDs(go), before);
    }
}

TEST_F(AddComponentTest, PendingConflictsAreFoundBeforeCreation)
{
    // Within one plan, a request conflicting with an accepted one is refused
    // before anything exists; the first pending request that matches names
    // the conflict class it derives from.
    GameObject& go = With("go", "Transform");
    // Both calls share these lists: the second request is judged against what the first one left
    // in them.
    ComponentRequestList add, pending;
    ASSERT_TRUE(AddComponentChecked(go, ID("HingeJoint2D"), nullptr, add, pending, nullptr));
    std::string error;
    EXPECT_FALSE(AddComponentChecked(go, ID("ConstantForce"), nullptr, add, pending, &error));
    // The text says "the 'Joint2D' derived component" without "existing", since the joint is
    // planned but not yet on the game object.
    EXPECT_EQ(error, "Can't add component 'ConstantForce' to go because it conflicts with the 'Joint2D' derived component!");
    EXPECT_EQ(ClassIDs(go), (std::vector<int>{4}));
}

TEST_F(AddComponentTest, AllowMultipleClassesMayRepeat)
{
    GameObject& go = With("go", "Transform");
    EXPECT_NE(AddComponentFromName(go, "BoxCollider", nullptr), nullptr);
    EXPECT_NE(AddComponentFromName(go, "BoxCollider", nullptr), nullptr);
    EXPECT_NE(AddComponentFromName(go, "Skybox", nullptr), nullptr);
    EXPECT_NE(AddComponentFromName(go, "Skybox", nullptr), nullptr);
    EXPECT_NE(AddComponentFromName(go, "AudioSource", nullptr), nullptr);
    EXPECT_NE(AddComponentFromName(go, "AudioSource", nullptr), nullptr);
    EXPECT_EQ(go.CountDerivedComponents(65), 2);
}

TEST_F(AddComponentTest, AbstractRequirementNamesItsConcreteClasses)
{
    // Audio filters require the abstract AudioBehaviour.
    GameObject& go = With("go", "Transform");
    std::string error;
    // An abstract class cannot be created to meet the requirement, so the request fails and the
    // message offers the concrete choices. Once an AudioSource is present, the same request
    // succeeds.
    EXPECT_EQ(AddComponentFromName(go, "AudioEchoFilter", &error), nullptr);
    EXPECT_EQ(error, "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'go' first.");
    ASSERT_NE(AddComponentFromName(go, "AudioSource", nullptr), nullptr);
    EXPECT_NE(AddComponentFromName(go, "AudioEchoFilter", nullptr), nullptr);
}

TEST_F(AddComponentTest, GeneratedPrefabsCannotBeChanged)
{
    GameObject& go = With("go", "Transform");
    go.SetIsPersistent(true);
    go.SetHideFlags(kNotEditable);
    std::string error;
    EXPECT_EQ(AddComponentFromName(go, "MeshFilter", &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'MeshFilter' to go because the game object is a generated prefab and can only be modified through an AssetPostprocessor.");
    // Undone so that TearDown destroys a non-persistent object, as it does in the other tests.
    go.SetIsPersistent(false);
}

TEST_F(AddComponentTest, EngineNamespacePrefixIsStripped)
{
    GameObject& go = With("go", "Transform");
    Component* camera = AddComponentFromName(go, "TevloEngine.Camera", nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetCachedClassID(), 20);
}

TEST_F(AddComponentTest, SecondTransformIsRefusedAtCreation)
{
    GameObject& go = With("go", "Transform");
    std::string error;
    // Creation by class ID has its own check for a second Transform, with a different text from
    // the one AddComponentFromName gives in the refusal table.
    EXPECT_EQ(AddComponentToGameObject(go, 4, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");
    EXPECT_EQ(ClassIDs(go), (std::vector<int>{4}));
}

TEST_F(AddComponentTest, RectTransformReplacesTransform)
{
    GameObject& go = With("go", "Transform");
    GameObject& child = With("child", "Transform");
    // The link is made before the replacement, so the last check shows that the child's parent
    // pointer moves to the new component and does not stay on the replaced Transform.
    LinkChild(*go.QueryTransform(), *child.QueryTransform());
    Component* rect = AddComponentToGameObject(go, 224, nullptr, nullptr, nullptr);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(ClassIDs(go), (std::vector<int>{224}));
    EXPECT_EQ(child.QueryTransform()->GetParent(), rect);
}

TEST_F(AddComponentTest, RuleSetsAreResourceMemory)
{
    const ComponentClassSet& required = GetRequiredComponentClasses(ID("TextMesh"));
    // An empty set might own no storage, and then its data pointer would say nothing about the
    // allocator.
    ASSERT_FALSE(required.empty());
    MemoryManager& manager = GetMemoryManager();
    EXPECT_EQ(manager.FindAllocatorContainingPtr(required.data()), manager.GetAllocator(kMemResource));
}

TEST_F(AddComponentTest, RuleTableExpandsOverDerivedClasses)
{
    // The joint needs 4 and 50, and TextMesh needs 4 and 23, while 224 needs nothing, not even the
    // 4 that it replaces on a game object.
    EXPECT_EQ(GetRequiredComponentClasses(ID("HingeJoint2D")), (ComponentClassSet{4, 50}));
    EXPECT_EQ(GetRequiredComponentClasses(ID("TextMesh")), (ComponentClassSet{4, 23}));
    EXPECT_EQ(GetRequiredComponentClasses(ID("LineRenderer")), (ComponentClassSet{4}));
    EXPECT_TRUE(GetRequiredComponentClasses(224).empty());
    EXPECT_EQ(GetConflictingComponentClasses(ID("BoxCollider")), (ComponentClassSet{50, 53, 230}));
    EXPECT_FALSE(IsAllowedMultipleTimes(56));
    EXPECT_FALSE(IsAllowedMultipleTimes(230));
    EXPECT_TRUE(IsAllowedMultipleTimes(114));
    EXPECT_TRUE(IsAllowedMultipleTimes(ID("Skybox")));
    EXPECT_FALSE(IsAllowedMultipleTimes(ID("Rigidbody")));
    EXPECT_FALSE(IsAllowedMultipleTimes(ID("Light")));
}

TEST_F(AddComponentTest, CreateGameObjectActivatesAndAddsByName)
{
    GameObject& go = CreateGameObject("made", "Transform", "MeshFilter", nullptr);
    // Objects made without the fixture's helpers have to be listed by hand to be destroyed in
    // TearDown.
    m_Objects.push_back(&go);
    EXPECT_TRUE(go.IsActive());
    EXPECT_STREQ(go.GetName(), "made");
    EXPECT_LT(go.GetInstanceID(), 0);
    EXPECT_EQ(ClassIDs(go), (std::vector<int>{4, 33}));

    GameObject& hidden = CreateGameObjectWithComponentList("hidden", false, kHideAndDontSave, "Transform", nullptr);
    m_Objects.push_back(&hidden);
    EXPECT_FALSE(hidden.IsActive());
    EXPECT_EQ(hidden.GetHideFlags(), kHideAndDontSave);
    // The hide flags given at creation reach the components too, not just the game object.
    EXPECT_EQ(hidden.QueryTransform()->GetHideFlags(), kHideAndDontSave);
}

TEST_F(AddComponentTest, AwakeThatDestroysItsGameObjectGivesNoComponent)
{
    // Left out of m_Objects because the test destroys it; TearDown would otherwise use a dangling
    // pointer. Its ID is saved now, as the host cannot be asked for it afterwards.
    GameObject& host = CreateGameObjectWithComponentList("host", true, 0, "Transform", nullptr);
    int hostID = host.GetInstanceID();
    ProbeAwakeAction() = [&](HierarchyProbe&, int mode) {
        // Acts on the awake of a component created from code and ignores other awake modes.
        if (mode == kInstantiateOrCreateFromCodeAwakeFromLoad)
            DestroyObjectChecked(&host, false);
    };
    Component* added = AddComponentFromName(host, "HierarchyProbe", nullptr);
    // The action is shared state and captures a local by reference, so it has to be cleared before
    // the test ends or a later probe would call it.
    ProbeAwakeAction() = nullptr;
    // The host is destroyed while the add is still running, so the call has to notice this and
    // return null instead of a pointer to a destroyed component.
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(Object::FindObjectByInstanceID(hostID), nullptr);
}
