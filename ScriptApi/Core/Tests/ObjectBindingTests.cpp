/*
 * Calls the native functions behind the managed Component, Behaviour and Object members and checks
 * their results, their effect on native objects and the exceptions they raise. Each test gets
 * typed callables from DeclaredCall, builds game objects natively, and passes their wrappers from
 * W as arguments. RaisedBy runs a call and gives back the raised exception as text, type name
 * first. Wrappers are often kept after their native object is destroyed, because the calls differ
 * in how they treat such a wrapper. The tests destroy what they create, so little carries over
 * between them.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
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
Obj W(Object* o) { return ObjectToScriptingObject(o); }
const char* const kDetached = "TevloEngine.TevloException: The component is not attached to any game object!";
} // namespace

TEST(ObjectBindings, ComponentsReachTheirGameObjectsTagAndSiblings)
{
    // Tags are looked up by name below, so the defaults must be registered before setTag can
    // resolve MainCamera to index 5.
    TagManager::RegisterDefaultTagsAndLayerMasks();
    auto getTag = DeclaredCall<&TevloEngine::Component_CUSTOM_get_tag>("TevloEngine.Component::get_tag");
    auto setTag = DeclaredCall<&TevloEngine::Component_CUSTOM_set_tag>("TevloEngine.Component::set_tag");
    auto camera = DeclaredCall<&TevloEngine::Component_CUSTOM_get_camera>("TevloEngine.Component::get_camera");
    auto renderer = DeclaredCall<&TevloEngine::Component_CUSTOM_get_renderer>("TevloEngine.Component::get_renderer");
    auto light = DeclaredCall<&TevloEngine::Component_CUSTOM_get_light>("TevloEngine.Component::get_light");
    auto getGameObject = DeclaredCall<&TevloEngine::Component_CUSTOM_InternalGetGameObject>("TevloEngine.Component::InternalGetGameObject");
    auto getTransform = DeclaredCall<&TevloEngine::Component_CUSTOM_InternalGetTransform>("TevloEngine.Component::InternalGetTransform");

    GameObject& go = CreateGameObject("Holder", "Transform", "Camera", "MeshRenderer", nullptr);
    Obj transform = W(go.QueryTransform());
    // The tag is set through the transform but stored on the game object, which is why go itself
    // is asked for it next.
    setTag(transform, ScriptingStringNew("MainCamera"));
    EXPECT_EQ(go.GetTag(), 5);
    EXPECT_EQ(ScriptingStringToCoreString(getTag(transform)), "MainCamera");
    EXPECT_EQ(RaisedBy([&] { setTag(transform, ScriptingStringNew("Nobody")); }),
        "TevloEngine.TevloException: Tag: Nobody is not defined!");
    // Compares identity: wrapping the same native camera twice must yield the same managed object,
    // not an equal second one.
    EXPECT_EQ(static_cast<void*>(camera(transform)), static_cast<void*>(W(go.QueryComponent(20))));
    // The object holds a MeshRenderer, so the renderer getter has to accept a more specific type.
    // No light was added, and that getter answers null instead of raising.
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
    // The wrapper outlives its native object. Before this line getGameObject returned null for a
    // live but unattached component; afterwards the same call raises, so the two states stay
    // distinguishable.
    Object::DestroyImmediate(loose);
    EXPECT_EQ(RaisedBy([&] { getGameObject(looseWrapper); }), "System.NullReferenceException: ");
    DestroyGameObjectHierarchy(go);
}

TEST(ObjectBindings, BehavioursSwitchOnAndOff)
{
    auto getEnabled = DeclaredCall<&TevloEngine::Behaviour_CUSTOM_get_enabled>("TevloEngine.Behaviour::get_enabled");
    auto setEnabled = DeclaredCall<&TevloEngine::Behaviour_CUSTOM_set_enabled>("TevloEngine.Behaviour::set_enabled");
    auto activeAndEnabled = DeclaredCall<&TevloEngine::Behaviour_CUSTOM_get_isActiveAndEnabled>("TevloEngine.Behaviour::get_isActiveAndEnabled");
    GameObject& go = CreateGameObject("Switch", "Transform", "Camera", nullptr);
    Obj camera = W(go.QueryComponent(20));
    EXPECT_TRUE(getEnabled(camera));
    EXPECT_TRUE(activeAndEnabled(camera));
    setEnabled(camera, false);
    EXPECT_FALSE(getEnabled(camera));
    EXPECT_FALSE(activeAndEnabled(camera));
    setEnabled(camera, true);
    // Deactivating the game object leaves the camera's own flag alone: enabled stays true while
    // isActiveAndEnabled turns false, since the latter needs both. Reactivating restores it
    // without another setEnabled call.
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
    auto destroyImmediate = DeclaredCall<&TevloEngine::Object_CUSTOM_DestroyImmediate>("TevloEngine.Object::DestroyImmediate");
    GameObject& go = CreateGameObject("Doomed", "Transform", "Camera", nullptr);
    // The ID is read now because go is a dangling reference once the object is destroyed; the
    // later lookup by ID needs no access to it.
    int id = go.GetInstanceID();
    Obj wrapper = W(&go);
    Obj cameraWrapper = W(go.QueryComponent(20));
    destroyImmediate(cameraWrapper, false);
    EXPECT_EQ(go.QueryComponent(20), nullptr);
    // The transform is refused through the destroy rules and stays.
    {
        LogCapture log;
        // Passing true as the second argument does not override the refusal.
        destroyImmediate(W(go.QueryTransform()), true);
        EXPECT_NE(go.QueryTransform(), nullptr);
    }
    destroyImmediate(wrapper, false);
    EXPECT_EQ(InstanceIDToObject(id), nullptr);
    // The wrapper still exists but its native object is gone. Getters raise for such a wrapper,
    // whereas destroying it again is accepted quietly, as is null.
    EXPECT_EQ(RaisedBy([&] { destroyImmediate(wrapper, false); }), "");
    EXPECT_EQ(RaisedBy([&] { destroyImmediate(nullptr, false); }), "");
}

namespace
{
// A delayed-call manager in its slot for one test.
struct ScopedDelayedCalls
{
    // Remembers the slot's current occupant, which may be null, so the destructor can put it back.
    ScopedDelayedCalls() : saved(GetManagerTable().GetManagerIfExists(kDelayedCallManagerSlot))
    {
        manager = static_cast<DelayedCallManager*>(
            Object::Produce(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerTable().SetManager(kDelayedCallManagerSlot, manager);
    }
    ~ScopedDelayedCalls()
    {
        // The slot is restored before the manager is destroyed, so the table never points at a
        // dead object.
        GetManagerTable().SetManager(kDelayedCallManagerSlot, saved);
        Object::DestroyImmediate(manager);
    }
    // Borrowed from the table and never destroyed here, unlike manager, which this struct creates
    // and destroys.
    Object* saved;
    DelayedCallManager* manager;
};
} // namespace

TEST(ObjectBindings, DestroyWaitsForTheNextPassAndStopsBehavioursAtOnce)
{
    // Declared first so that it is torn down last, after the test's final destroy calls and
    // cleanup.
    ScopedDelayedCalls calls;
    auto destroy = DeclaredCall<&TevloEngine::Object_CUSTOM_Destroy>("TevloEngine.Object::Destroy");
    auto destroyObject = DeclaredCall<&TevloEngine::Object_CUSTOM_DestroyObject>("TevloEngine.Object::DestroyObject");
    GameObject& parent = CreateGameObject("Parent", "Transform", "Camera", nullptr);
    GameObject& child = CreateGameObject("Child", "Transform", "Camera", nullptr);
    GameObject& grandchild = CreateGameObject("Grandchild", "Transform", "Camera", nullptr);
    child.QueryTransform()->SetParent(parent.QueryTransform());
    grandchild.QueryTransform()->SetParent(child.QueryTransform());
    int parentID = parent.GetInstanceID();

    // Even a delay of zero does not destroy at once: the parent still resolves by ID until the
    // manager's Update. Disabling is immediate but reaches one level down, so the parent and child
    // cameras go off and the grandchild's stays on.
    destroy(W(&parent), 0.0f);
    EXPECT_EQ(InstanceIDToObject(parentID), &parent);
    EXPECT_FALSE(static_cast<Behaviour*>(parent.QueryComponent(20))->GetEnabled());
    EXPECT_FALSE(static_cast<Behaviour*>(child.QueryComponent(20))->GetEnabled());
    // Children of children are left running until the destruction.
    EXPECT_TRUE(static_cast<Behaviour*>(grandchild.QueryComponent(20))->GetEnabled());
    calls.manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(InstanceIDToObject(parentID), nullptr);

    // A later destruction leaves the behaviour enabled meanwhile.
    GameObject& later = CreateGameObject("Later", "Transform", "Camera", nullptr);
    Obj camera = W(later.QueryComponent(20));
    // With a delay of 100 the camera survives the next pass and stays enabled, so immediate
    // disabling depends on the delay, not on the destroy request itself.
    destroyObject(camera, 100.0f);
    calls.manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(static_cast<Behaviour*>(later.QueryComponent(20))->GetEnabled());
    // A behaviour alone is switched off at once.
    destroy(camera, 0.0f);
    EXPECT_FALSE(static_cast<Behaviour*>(later.QueryComponent(20))->GetEnabled());
    calls.manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(later.QueryComponent(20), nullptr);

    // Null and destroyed objects are ignored.
    EXPECT_EQ(RaisedBy([&] { destroy(nullptr, 0.0f); }), "");
    EXPECT_EQ(RaisedBy([&] { destroy(camera, 0.0f); }), "");
    // Destroying the camera removed just that component, so its game object is still there to
    // clean up.
    DestroyGameObjectHierarchy(later);
}

TEST(ObjectBindings, InstantiateClonesTheHierarchy)
{
    auto clone = DeclaredCall<&TevloEngine::Object_CUSTOM_Internal_CloneSingle>("TevloEngine.Object::Internal_CloneSingle");
    auto instantiateAt = DeclaredCall<&TevloEngine::Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle>("TevloEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle");
    GameObject& source = CreateGameObject("Die", "Transform", "Camera", nullptr);
    GameObject& face = CreateGameObject("Face", "Transform", nullptr);
    face.QueryTransform()->SetParent(source.QueryTransform());

    Obj copy = clone(W(&source));
    // Converts the returned wrapper back to its native object. The assertion that follows ends the
    // test on null, since the pointer is dereferenced afterwards.
    GameObject* native = ScriptingObjectToObjectOrNull<GameObject>(copy);
    ASSERT_NE(native, nullptr);
    EXPECT_NE(native, &source);
    EXPECT_STREQ(native->GetName(), "Die(Clone)");
    // Face was parented under the source, so a count of 1 shows that children are copied along.
    EXPECT_EQ(native->QueryTransform()->GetChildrenCount(), 1);
    EXPECT_NE(native->QueryComponent(20), nullptr);

    Vector3f at(4, 5, 6);
    Quaternionf turned = AxisAngleToQuaternion(Vector3f::yAxis, 1.0f);
    // Given a component, the call clones its whole game object and returns the matching component
    // of the copy. The result is therefore a camera, class ID 20, whose own transform carries the
    // requested position (4, 5, 6) and rotation.
    Obj placedWrapper = instantiateAt(W(source.QueryComponent(20)), &at, &turned);
    Component* placed = ScriptingObjectToObjectOrNull<Component>(placedWrapper);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetClassID(), 20);
    Transform* placedTransform = placed->GetGameObject().QueryTransform();
    EXPECT_TRUE(CompareApproximately(placedTransform->GetPosition(), at));
    EXPECT_TRUE(CompareApproximately(placedTransform->GetRotation(), turned));

    // Cloning null raises, in contrast to the destroy calls, which ignore it.
    EXPECT_EQ(RaisedBy([&] { clone(nullptr); }), "System.NullReferenceException: ");
    // Both copies are independent of the source, so three hierarchies need destroying; Face goes
    // with the source.
    DestroyGameObjectHierarchy(placed->GetGameObject());
    DestroyGameObjectHierarchy(*native);
    DestroyGameObjectHierarchy(source);
}
