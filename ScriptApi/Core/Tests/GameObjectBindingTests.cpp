/*
 * Calls the script-side GameObject functions by their registered names and checks what they
 * return, log or throw against the native objects. Each test gets its callables from DeclaredCall,
 * which also checks that the name is bound to exactly that function, then builds a few objects
 * with Make and passes script references to them. Refusals show up in two ways: exceptions are
 * compared as text through RaisedBy, while messages that only reach the log are read from a
 * LogCapture. The fixture registers the default tags before each test and destroys what was made
 * afterwards, so that later searches don't find leftovers.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Mono/Bindings/GameObjectBindings.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Core/Tests/InternalCallHelpers.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using Obj = ScriptingObjectPtr;
using Str = ScriptingStringPtr;
// Type name and separator with no message after them. The tests compare the whole text, so the
// trailing space counts.
const char* const kNullReference = "System.NullReferenceException: ";

// Owns the objects a test makes and holds short conversions between native values and the handles
// the calls take.
class GameObjectBindingTest : public testing::Test
{
protected:
    void SetUp() override { TagManager::RegisterDefaultTagsAndLayerMasks(); }
    void TearDown() override
    {
        // Objects are kept by instance ID and looked up again here, so one that is already gone is
        // skipped instead of being reached through a stale pointer.
        for (int id : m_Made)
            if (GameObject* go = InstanceIDToObjectOfClass<GameObject>(id))
                DestroyGameObjectHierarchy(*go);
    }
    GameObject& Make(const char* name, Transform* parent = nullptr)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            go.QueryTransform()->SetParent(parent);
        // Only roots are recorded, because destroying a root takes its hierarchy with it. For
        // "FindRoot" with "FindChild" below it, one ID is stored.
        if (parent == nullptr)
            m_Made.push_back(go.GetInstanceID());
        return go;
    }
    static Obj W(Object* o) { return ObjectToScriptingObject(o); }
    static Obj W(Object& o) { return ObjectToScriptingObject(&o); }
    // Null stays a null string handle, so a test can tell a missing string from an empty one.
    static Str S(const char* text) { return text ? ScriptingStringNew(text) : nullptr; }
    static std::string Text(Str s) { return ScriptingStringToCoreString(s); }
    std::vector<int> m_Made;
};
} // namespace

TEST_F(GameObjectBindingTest, FindByNameAndPathOverActiveObjects)
{
    auto find = DeclaredCall<&TevloEngine::GameObject_CUSTOM_Find>("TevloEngine.GameObject::Find");
    GameObject& root = Make("FindRoot");
    GameObject& child = Make("FindChild", root.QueryTransform());
    GameObject& hidden = Make("FindHidden");
    hidden.SetActive(false);

    EXPECT_EQ(find(S("FindRoot")), W(root));
    EXPECT_EQ(find(S("FindRoot/FindChild")), W(child));
    EXPECT_EQ(find(S("/FindRoot/FindChild")), W(child));
    // A leading "/" only matches from a root.
    EXPECT_EQ(find(S("/FindChild")), nullptr);
    // Without a slash the name matches at any depth, so the child is found although it is not a
    // root.
    EXPECT_EQ(find(S("FindChild")), W(child));
    // The object exists under this name but was switched off above, and the search passes over
    // inactive objects.
    EXPECT_EQ(find(S("FindHidden")), nullptr);
    EXPECT_EQ(find(S("")), nullptr);
    EXPECT_EQ(find(nullptr), nullptr);
}

TEST_F(GameObjectBindingTest, ActivationTagsAndLayers)
{
    auto setActive = DeclaredCall<&TevloEngine::GameObject_CUSTOM_SetActive>("TevloEngine.GameObject::SetActive");
    auto activeInHierarchy = DeclaredCall<&TevloEngine::GameObject_CUSTOM_get_activeInHierarchy>("TevloEngine.GameObject::get_activeInHierarchy");
    auto getTag = DeclaredCall<&TevloEngine::GameObject_CUSTOM_get_tag>("TevloEngine.GameObject::get_tag");
    auto setTag = DeclaredCall<&TevloEngine::GameObject_CUSTOM_set_tag>("TevloEngine.GameObject::set_tag");
    auto getLayer = DeclaredCall<&TevloEngine::GameObject_CUSTOM_get_layer>("TevloEngine.GameObject::get_layer");
    auto setLayer = DeclaredCall<&TevloEngine::GameObject_CUSTOM_set_layer>("TevloEngine.GameObject::set_layer");
    auto setStatic = DeclaredCall<&TevloEngine::GameObject_CUSTOM_set_isStatic>("TevloEngine.GameObject::set_isStatic");

    GameObject& parent = Make("Parent");
    GameObject& child = Make("Child", parent.QueryTransform());
    setActive(W(parent), false);
    EXPECT_FALSE(activeInHierarchy(W(child)));
    // Switching the parent off leaves the child's own flag on. That is why the child is active
    // again below as soon as the parent is, without being touched itself.
    EXPECT_TRUE(child.IsSelfActive());
    setActive(W(parent), true);
    EXPECT_TRUE(activeInHierarchy(W(child)));

    EXPECT_EQ(Text(getTag(W(child))), "Untagged");
    setTag(W(child), S("Player"));
    // The tag is stored as a number: the name "Player" becomes 6, and the getter turns 6 back into
    // the name.
    EXPECT_EQ(child.GetTag(), 6);
    EXPECT_EQ(Text(getTag(W(child))), "Player");
    EXPECT_EQ(RaisedBy([&] { setTag(W(child), S("Villain")); }), "TevloEngine.TevloException: Tag: Villain is not defined!");
    // The refused name threw before anything was stored, so the earlier tag is still there.
    EXPECT_EQ(child.GetTag(), 6);
    // Set natively, since the script call refuses names that are not defined and could not bring
    // about this state.
    child.SetTag(4); // a tag number without a name
    EXPECT_EQ(RaisedBy([&] { getTag(W(child)); }), "TevloEngine.TevloException: GameObject has undefined tag!");

    setLayer(W(child), 9);
    EXPECT_EQ(getLayer(W(child)), 9);
    // The values just outside the valid range on either side. Unlike an undefined tag, a bad layer
    // is logged rather than thrown, and the object keeps layer 9.
    for (int bad : {32, -1})
    {
        // A new capture for each value, so the message for 32 can't satisfy the check for -1.
        LogCapture log;
        setLayer(W(child), bad);
        EXPECT_TRUE(log.Contains("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
        EXPECT_EQ(getLayer(W(child)), 9);
    }
    // An empty text means that nothing was raised.
    EXPECT_EQ(RaisedBy([&] { setStatic(W(child), true); }), "");

    // Every instance call casts `self` first.
    EXPECT_EQ(RaisedBy([&] { setActive(nullptr, true); }), kNullReference);
    // A live object of the wrong class fails the cast and raises the same exception as null.
    EXPECT_EQ(RaisedBy([&] { getLayer(W(child.QueryTransform())); }), kNullReference);
}

TEST_F(GameObjectBindingTest, FindByTag)
{
    auto withTag = DeclaredCall<&TevloEngine::GameObject_CUSTOM_FindGameObjectWithTag>("TevloEngine.GameObject::FindGameObjectWithTag");
    auto allWithTag = DeclaredCall<&TevloEngine::GameObject_CUSTOM_FindGameObjectsWithTag>("TevloEngine.GameObject::FindGameObjectsWithTag");
    GameObject& a = Make("TaggedA");
    GameObject& b = Make("TaggedB");
    GameObject& off = Make("TaggedOff");
    // Tagged by number and searched by name below: 2 is the number behind "Finish".
    for (GameObject* go : {&a, &b, &off})
        go->SetTag(2);
    off.SetActive(false);

    Obj first = withTag(S("Finish"));
    // Which of the two active objects comes first is not fixed, so either is accepted.
    EXPECT_TRUE(first == W(a) || first == W(b));
    ScriptingArrayPtr all = allWithTag(S("Finish"));
    ASSERT_NE(all, nullptr);
    // Three objects carry the tag, but the inactive one is left out.
    ASSERT_EQ(ScriptingArrayGetLength(all), 2);
    EXPECT_EQ(ScriptingObjectGetClass(ScriptingArrayGetPointerElement(all, 0)), ClassIDToScriptingClass(1));
    // Repeated searches give the same answer from the reused list.
    ScriptingArrayPtr again = allWithTag(S("Finish"));
    // Results left in the list from the first search would make this 4.
    EXPECT_EQ(ScriptingArrayGetLength(again), 2);

    ScriptingArrayPtr none = allWithTag(S("Respawn"));
    // A defined tag that no object carries gives an empty array here, while the single search
    // below gives null. Only an undefined tag throws.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(none), 0);
    EXPECT_EQ(withTag(S("Respawn")), nullptr);
    EXPECT_EQ(RaisedBy([&] { allWithTag(S("Nope")); }), "TevloEngine.TevloException: Tag: Nope is not defined!");
    EXPECT_EQ(RaisedBy([&] { withTag(S("Nope")); }), "TevloEngine.TevloException: Tag: Nope is not defined!");
}

TEST_F(GameObjectBindingTest, AddingComponentsAndShortcuts)
{
    auto addByName = DeclaredCall<&TevloEngine::GameObject_CUSTOM_AddComponent>("TevloEngine.GameObject::AddComponent");
    auto addByType = DeclaredCall<&TevloEngine::GameObject_CUSTOM_Internal_AddComponentWithType>("TevloEngine.GameObject::Internal_AddComponentWithType");
    auto rigidbody2D = DeclaredCall<&TevloEngine::GameObject_CUSTOM_get_rigidbody2D>("TevloEngine.GameObject::get_rigidbody2D");
    auto renderer = DeclaredCall<&TevloEngine::GameObject_CUSTOM_get_renderer>("TevloEngine.GameObject::get_renderer");
    auto light = DeclaredCall<&TevloEngine::GameObject_CUSTOM_get_light>("TevloEngine.GameObject::get_light");
    GameObject& go = Make("Adder");

    Obj added = addByName(W(go), S("Light"));
    ASSERT_NE(added, nullptr);
    // Compared as plain addresses because the two calls may return different pointer types for the
    // same object.
    EXPECT_EQ(static_cast<void*>(light(W(go))), static_cast<void*>(added));
    {
        LogCapture log;
        EXPECT_EQ(addByName(W(go), S("NoSuchClass")), nullptr);
        ASSERT_EQ(log.LogEntries().size(), 1u);
        // Only the low three bits are compared, so other mode flags may be set as well.
        EXPECT_EQ(log.LogEntries()[0].mode & 0x7, 0x4); // a plain log, not an error
    }
    // Null before the MeshRenderer is added, which shows that the later result comes from that
    // component.
    EXPECT_EQ(renderer(W(go)), nullptr);
    // Derived classes count for the "derived" shortcuts.
    {
        LogCapture log;
        // A valid type that is not a component: refused with one log entry and a null result, not
        // an exception.
        EXPECT_EQ(addByType(W(go), ScriptingClassToSystemType(ScriptGetCorlib().stringClass)), nullptr);
        EXPECT_EQ(log.Count(), 1u);
    }
    ASSERT_NE(addByName(W(go), S("MeshRenderer")), nullptr);
    EXPECT_NE(renderer(W(go)), nullptr);
    EXPECT_EQ(rigidbody2D(W(go)), nullptr);
    EXPECT_EQ(addByType(W(go), nullptr), nullptr);
    {
        // Make already gave the object its Transform. The message names both the component and the
        // object.
        LogCapture log;
        // A second transform is refused.
        EXPECT_EQ(addByType(W(go), ScriptingClassToSystemType(GetTestClass("TevloEngine", "Transform"))), nullptr);
        EXPECT_TRUE(log.Contains("Can't add component 'Transform' to Adder"));
    }
}
