/*
 * Calls the script bindings for components, behaviours and object destruction through the
 * runtime's internal call table, as scripts would, and checks their effect on native objects. Each
 * test builds a small game object, passes script wrappers to the looked-up functions and compares
 * the result with the native side. RaisedBy turns a raised script exception into text, with an
 * empty string when nothing was raised. Wrappers outlive their native objects, and several checks
 * depend on that.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Mono/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Tests/InternalCallHelpers.h"
#include "ScriptApi/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using Obj = ScriptingObjectPtr;
using Str = ScriptingStringPtr;
// Shorthand for the conversion to a script wrapper. Results are compared by address, so the same
// native object has to give the same wrapper.
Obj W(Object* o) { return ObjectToScriptingObject(o); }
const char* const kDetached = "TevloEngine.TevloException: The component is not attached to any game object!";
} // namespace

TEST(ObjectBindings, ComponentsReachTheirGameObjectsTagAndSiblings)
{
    // set_tag resolves names against the registered tags, so the defaults must be there before
    // "MainCamera" is assigned.
    TagManager::RegisterDefaultTagsAndLayerMasks();
    auto getTag = InternalCall<Str (*)(Obj)>("TevloEngine.Component::get_tag");
    auto setTag = InternalCall<void (*)(Obj, Str)>("TevloEngine.Component::set_tag");
    auto camera = InternalCall<Obj (*)(Obj)>("TevloEngine.Component::get_camera");
    auto renderer = InternalCall<Obj (*)(Obj)>("TevloEngine.Component::get_renderer");
    auto light = InternalCall<Obj (*)(Obj)>("TevloEngine.Component::get_light");
    auto getGameObject = InternalCall<Obj (*)(Obj)>("TevloEngine.Component::InternalGetGameObject");
    auto getTransform = InternalCall<Obj (*)(Obj)>("TevloEngine.Component::InternalGetTransform");

    // The component names form a variadic list that ends at nullptr; leaving it out would read
    // past the arguments.
    GameObject& go = CreateGameObject("Holder", "Transform", "Camera", "MeshRenderer", nullptr);
    Obj transform = W(go.QueryTransform());
    setTag(transform, ScriptingStringNew("MainCamera"));
    EXPECT_EQ(go.GetTag(), 5);
    EXPECT_EQ(ScriptingStringToCoreString(getTag(transform)), "MainCamera");
    EXPECT_EQ(RaisedBy([&] { setTag(transform, ScriptingStringNew("Nobody")); }),
        "TevloEngine.TevloException: Tag: Nobody is not defined!");
    // 20 is the class ID of Camera. The shortcut must find the sibling when it is asked through
    // the transform, while light gives null because the object has none.
    EXPECT_EQ(camera(transform), W(go.QueryComponent(20)));
    EXPECT_NE(renderer(transform), nullptr);
    EXPECT_EQ(light(transform), nullptr);

    // A component without a game object: only InternalGetGameObject answers.
    Object* loose = Object::Produce(20, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(loose, nullptr);
    Obj looseWrapper = W(loose);
    EXPECT_EQ(getGameObject(looseWrapper), nullptr);
    EXPECT_EQ(RaisedBy([&] { getTransform(looseWrapper); }), kDetached);
    EXPECT_EQ(RaisedBy([&] { getTag(looseWrapper); }), kDetached);
    EXPECT_EQ(RaisedBy([&] { camera(looseWrapper); }), kDetached);
    Object::DestroyImmediate(loose);
    // InternalGetGameObject tolerated a missing game object above, but it still needs a live
    // native component behind the wrapper.
    EXPECT_EQ(RaisedBy([&] { getGameObject(looseWrapper); }), "System.NullReferenceException: ");
    DestroyGameObjectHierarchy(go);
}

TEST(ObjectBindings, BehavioursSwitchOnAndOff)
{
    auto getEnabled = InternalCall<bool (*)(Obj)>("TevloEngine.Behaviour::get_enabled");
    auto setEnabled = InternalCall<void (*)(Obj, bool)>("TevloEngine.Behaviour::set_enabled");
    auto activeAndEnabled = InternalCall<bool (*)(Obj)>("TevloEngine.Behaviour::get_isActiveAndEnabled");
    GameObject& go = CreateGameObject("Switch", "Transform", "Camera", nullptr);
    Obj camera = W(go.QueryComponent(20));
    EXPECT_TRUE(getEnabled(camera));
    EXPECT_TRUE(activeAndEnabled(camera));
    setEnabled(camera, false);
    EXPECT_FALSE(getEnabled(camera));
    EXPECT_FALSE(activeAndEnabled(camera));
    setEnabled(camera, true);
    // Deactivating the game object leaves the component's own flag alone: enabled stays true while
    // isActiveAndEnabled turns false, and reactivation brings the latter back.
    go.SetActive(false);
    EXPECT_TRUE(getEnabled(camera));
    EXPECT_FALSE(activeAndEnabled(camera));
    go.SetActive(true);
    EXPECT_TRUE(activeAndEnabled(camera));
    // A transform is no behaviour.
    EXPECT_EQ(RaisedBy([&] { getEnabled(W(go.QueryTransform())); }), "System.NullReferenceException: ");
    DestroyGameObjectHierarchy(go);
}

TEST(ObjectBindings, DestroyImmediateIgnoresWhatIsAlreadyGone)
{
    auto destroyImmediate = InternalCall<void (*)(Obj, bool)>("TevloEngine.Object::DestroyImmediate");
    GameObject& go = CreateGameObject("Doomed", "Transform", "Camera", nullptr);
    // The ID is taken while the object exists, because go is a dangling reference once the object
    // has been destroyed.
    int id = go.GetInstanceID();
    Obj wrapper = W(&go);
    Obj cameraWrapper = W(go.QueryComponent(20));
    destroyImmediate(cameraWrapper, false);
    EXPECT_EQ(go.QueryComponent(20), nullptr);
    // The transform is refused through the destroy rules and stays.
    {
        // Captures what the refused destruction may log, so that the output stays within this
        // block.
        LogCapture log;
        destroyImmediate(W(go.QueryTransform()), true);
        EXPECT_NE(go.QueryTransform(), nullptr);
    }
    destroyImmediate(wrapper, false);
    EXPECT_EQ(InstanceIDToObject(id), nullptr);
    // A stale wrapper and a null argument are both ignored here, unlike the getters, which raise
    // on a destroyed object.
    EXPECT_EQ(RaisedBy([&] { destroyImmediate(wrapper, false); }), "");
    EXPECT_EQ(RaisedBy([&] { destroyImmediate(nullptr, false); }), "");
}
