/*
 * Calls the engine's internal calls for component queries, messages, timed invokes, coroutines and
 * object searches directly from C++, and checks them against the native objects. Each test first
 * fetches its calls through DeclaredCall, which pairs a C++ function with its managed name, then
 * builds game objects carrying test scripts. Results are compared as managed object pointers, as
 * events drained with Take, or as native state such as the coroutine count. Refused arguments are
 * checked by the exact exception text from RaisedBy, or by the captured log where the call reports
 * there instead.
 */
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Mono/Bindings/GameObjectBindings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Core/Tests/InternalCallHelpers.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "ScriptApi/Core/Tests/ScriptComponentTestScripts.h"
#include "Tools/TestMain/LogCapture.h"
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Obj = ScriptingObjectPtr;
using Str = ScriptingStringPtr;
using Events = std::vector<std::string>;
// The text for a missing argument. A `self` of the wrong type gives the same exception class with
// an empty message, so comparing the whole string shows which of the two checks fired.
const char* const kNullArgument = "System.NullReferenceException: (null)";

class ScriptComponentBindingTest : public ScriptComponentFixture
{
protected:
    // The tests compare these pointers with ==, which relies on one native object converting to
    // the same managed object every time.
    static Obj W(Object* o) { return ObjectToScriptingObject(o); }
    static Obj TypeOf(ScriptingClassPtr klass) { return ScriptingClassToSystemType(klass); }
    static Str S(const char* text) { return ScriptingStringNew(text); }

    // Nothing timed runs by itself in these tests; an invoke that is due fires only when a test
    // calls Frame().
    ScriptFrameDriver m_Driver;
};
} // namespace

TEST_F(ScriptComponentBindingTest, ComponentQueriesByType)
{
    auto getComponent = DeclaredCall<&TevloEngine::GameObject_CUSTOM_GetComponent>("TevloEngine.GameObject::GetComponent");
    auto getComponents = DeclaredCall<&TevloEngine::GameObject_CUSTOM_GetComponentsInternal>("TevloEngine.GameObject::GetComponentsInternal");
    auto forList = DeclaredCall<&TevloEngine::GameObject_CUSTOM_GetComponentsForListInternal>("TevloEngine.GameObject::GetComponentsForListInternal");
    auto componentGetComponent = DeclaredCall<&TevloEngine::Component_CUSTOM_GetComponent>("TevloEngine.Component::GetComponent");
    auto componentGetComponents =
        DeclaredCall<&TevloEngine::Component_CUSTOM_GetComponentsWithCorrectReturnType>("TevloEngine.Component::GetComponentsWithCorrectReturnType");
    auto componentForList =
        DeclaredCall<&TevloEngine::Component_CUSTOM_GetComponentsForListInternal>("TevloEngine.Component::GetComponentsForListInternal");

    GameObject& go = Make("Queried");
    // Two scripts of the same class make the order visible: the single query must return `a`, the
    // first added, and the array query must have `b` at index 1.
    MonoBehaviour* a = AddScript(go, TestScript::Derived);
    MonoBehaviour* b = AddScript(go, TestScript::Derived);
    Obj derivedType = TypeOf(GetTestScriptClass(TestScript::Derived));
    Obj baseType = TypeOf(GetTestScriptClass(TestScript::Base));
    Obj transformType = TypeOf(GetTestClass("TevloEngine", "Transform"));

    EXPECT_EQ(getComponent(W(&go), derivedType), a->GetInstance());
    // Asking for the base class must also match a script of the derived class.
    EXPECT_EQ(getComponent(W(&go), baseType), a->GetInstance());
    EXPECT_EQ(getComponent(W(&go), transformType), W(go.QueryTransform()));
    EXPECT_EQ(RaisedBy([&] { getComponent(W(&go), nullptr); }), "System.ArgumentException: Type cannot be null.");
    Obj transform = W(go.QueryTransform());
    // The component variants start from the Transform but search its whole game object, so they
    // find the scripts beside it.
    EXPECT_EQ(componentGetComponent(transform, derivedType), a->GetInstance());
    EXPECT_EQ(RaisedBy([&] { componentGetComponent(transform, nullptr); }), "System.ArgumentException: Type cannot be null.");

    ScriptingArrayPtr all = getComponents(W(&go), baseType, true, false, false, false);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(ScriptingArrayGetLength(all), 2);
    EXPECT_EQ(ScriptingArrayGetPointerElement(all, 1), b->GetInstance());
    ScriptingArrayPtr fromComponent = componentGetComponents(transform, derivedType);
    ASSERT_EQ(ScriptingArrayGetLength(fromComponent), 2);

    // The list class is built for the element type Derived, matching the type that is searched
    // for.
    ScriptingClassPtr listClass = ScriptGetGenericListClass(GetTestScriptClass(TestScript::Derived));
    Obj list = ScriptingObjectNew(listClass);
    forList(W(&go), derivedType, derivedType, false, false, false, list);
    // The call returns nothing and fills the list it is given, so the result is read from the
    // managed list's own `_size` field.
    EXPECT_EQ(static_cast<ScriptList*>(list)->_size, 2);
    // A fresh list, so the count of 2 can only come from the component call.
    Obj other = ScriptingObjectNew(listClass);
    componentForList(transform, derivedType, derivedType, false, false, other);
    EXPECT_EQ(static_cast<ScriptList*>(other)->_size, 2);
    // The list is checked before `self`.
    EXPECT_EQ(RaisedBy([&] { forList(nullptr, derivedType, derivedType, false, false, false, nullptr); }),
        "System.ArgumentException: The results list cannot be null");
    EXPECT_EQ(RaisedBy([&] { componentForList(nullptr, derivedType, derivedType, false, false, nullptr); }),
        "System.ArgumentException: The results list cannot be null");
}

TEST_F(ScriptComponentBindingTest, MessagesAndTimedInvokes)
{
    auto sendMessage = DeclaredCall<&TevloEngine::GameObject_CUSTOM_SendMessage>("TevloEngine.GameObject::SendMessage");
    auto broadcast = DeclaredCall<&TevloEngine::GameObject_CUSTOM_BroadcastMessage>("TevloEngine.GameObject::BroadcastMessage");
    auto componentSend = DeclaredCall<&TevloEngine::Component_CUSTOM_SendMessage>("TevloEngine.Component::SendMessage");
    auto invoke = DeclaredCall<&TevloEngine::MonoBehaviour_CUSTOM_Invoke>("TevloEngine.MonoBehaviour::Invoke");
    auto invokeRepeating = DeclaredCall<&TevloEngine::MonoBehaviour_CUSTOM_InvokeRepeating>("TevloEngine.MonoBehaviour::InvokeRepeating");

    GameObject& parent = Make("Sender");
    GameObject& child = Make("Receiver");
    child.QueryTransform()->SetParent(parent.QueryTransform());
    MonoBehaviour* onParent = AddScript(parent, TestScript::Derived);
    MonoBehaviour* onChild = AddScript(child, TestScript::Derived);
    // An event holds the script's instance ID, which separates the parent's Ping from the child's
    // although both scripts have the same class.
    const std::string pingParent = "Derived.Ping:" + std::to_string(onParent->GetInstanceID());
    const std::string pingChild = "Derived.Ping:" + std::to_string(onChild->GetInstanceID());
    // Drops the events recorded during setup. Take empties the record, so each later comparison
    // sees just what happened since the previous Take.
    Take();

    sendMessage(W(&parent), S("Ping"), nullptr, 0);
    EXPECT_EQ(Take(), (Events{pingParent}));
    // Unlike the send above, which stays on the parent, the broadcast also reaches the child, and
    // the parent must come first.
    broadcast(W(&parent), S("Ping"), nullptr, 1);
    EXPECT_EQ(Take(), (Events{pingParent, pingChild}));
    // The target is the child's Transform, yet the script on the same game object receives the
    // message; the parent gets nothing.
    componentSend(W(child.QueryTransform()), S("Ping"), nullptr, 0);
    EXPECT_EQ(Take(), (Events{pingChild}));
    // Nobody receiving is no error.
    EXPECT_EQ(RaisedBy([&] { sendMessage(W(&parent), S("Nobody"), nullptr, 0); }), "");

    // A delay of 0 still does not call the method at once: the record stays empty until the next
    // frame has run.
    invoke(onParent->GetInstance(), S("Ping"), 0.0f);
    EXPECT_TRUE(Take().empty());
    m_Driver.Frame();
    Events events = Take();
    // Counts Ping instead of comparing the whole list, because the frame may record other events
    // of the scripts too.
    EXPECT_EQ(std::count(events.begin(), events.end(), pingParent), 1);
    // The repeat rate of -1 is below the accepted minimum of 0.00001, so the call raises even
    // though the delay of 0 is valid.
    EXPECT_EQ(RaisedBy([&] { invokeRepeating(onParent->GetInstance(), S("Ping"), 0.0f, -1.0f); }),
        "TevloEngine.TevloException: Invoke repeat rate has to be larger than 0.00001F)");
    // A Transform is a component but not a MonoBehaviour, so the cast of `self` fails and the
    // message is empty.
    EXPECT_EQ(RaisedBy([&] { invoke(W(parent.QueryTransform()), S("Ping"), 0.0f); }), "System.NullReferenceException: ");
}

TEST_F(ScriptComponentBindingTest, CoroutinesStartAndStop)
{
    auto startAuto = DeclaredCall<&TevloEngine::MonoBehaviour_CUSTOM_StartCoroutine_Auto>("TevloEngine.MonoBehaviour::StartCoroutine_Auto");
    auto startByName = DeclaredCall<&TevloEngine::MonoBehaviour_CUSTOM_StartCoroutineByName>("TevloEngine.MonoBehaviour::StartCoroutine");
    auto stopByName = DeclaredCall<&TevloEngine::MonoBehaviour_CUSTOM_StopCoroutine>("TevloEngine.MonoBehaviour::StopCoroutine");
    auto stopEnumerator = DeclaredCall<&TevloEngine::MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto>("TevloEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto");
    auto stopRecord = DeclaredCall<&TevloEngine::MonoBehaviour_CUSTOM_StopCoroutine_Auto>("TevloEngine.MonoBehaviour::StopCoroutine_Auto");

    GameObject& go = Make("Runner");
    MonoBehaviour* script = AddScript(go, TestScript::Coroutines);
    Obj self = script->GetInstance();
    ASSERT_NE(self, nullptr);

    Obj coroutine = startByName(self, S("Forever"), nullptr);
    ASSERT_NE(coroutine, nullptr);
    // The native count shows that the coroutine is still held after the start; it must drop to 0
    // after either way of stopping, by record here and by name below.
    EXPECT_EQ(script->GetCoroutineCount(), 1);
    stopRecord(self, coroutine);
    EXPECT_EQ(script->GetCoroutineCount(), 0);
    Obj second = startByName(self, S("Forever"), nullptr);
    ASSERT_NE(second, nullptr);
    stopByName(self, S("Forever"));
    EXPECT_EQ(script->GetCoroutineCount(), 0);
    // A null name is ignored when stopping, whereas starting by a null name raises, as checked
    // further down.
    EXPECT_EQ(RaisedBy([&] { stopByName(self, nullptr); }), "");
    // What the managed objects' finalizers call: the ended records go.
    auto release = DeclaredCall<&TevloEngine::Coroutine_CUSTOM_ReleaseCoroutine>("TevloEngine.Coroutine::ReleaseCoroutine");
    // Both coroutines have been stopped by now, so the managed objects are all that still refers
    // to their records. Releasing clears the object's native pointer.
    release(coroutine);
    release(second);
    EXPECT_EQ(GetScriptingPointerField(coroutine), nullptr);

    // The argument checks come first, then the cast of `self`.
    EXPECT_EQ(RaisedBy([&] { startAuto(self, nullptr); }), kNullArgument);
    EXPECT_EQ(RaisedBy([&] { startByName(self, nullptr, nullptr); }), kNullArgument);
    EXPECT_EQ(RaisedBy([&] { stopEnumerator(self, nullptr); }), kNullArgument);
    EXPECT_EQ(RaisedBy([&] { stopRecord(self, nullptr); }), kNullArgument);
    // A Coroutine object that no start has returned has no native record behind it, and is refused
    // just like a null argument.
    Obj empty = ScriptingObjectNew(GetTestClass("TevloEngine", "Coroutine"));
    EXPECT_EQ(RaisedBy([&] { stopRecord(self, empty); }), kNullArgument);
    EXPECT_EQ(RaisedBy([&] { startByName(W(go.QueryTransform()), S("Forever"), nullptr); }), "System.NullReferenceException: ");

    // An inactive game object passes the checks and is refused by the start.
    go.SetActive(false);
    // A plain System.Object is enough as the enumerator, because the inactive game object makes
    // the start fail before the enumerator would be stepped.
    Obj enumerator = ScriptingObjectNew(ScriptGetCorlib().objectClass);
    LogCapture log;
    // This refusal is a null result plus a log entry, not an exception, so the log is captured
    // instead of using RaisedBy.
    EXPECT_EQ(startAuto(self, enumerator), nullptr);
    EXPECT_TRUE(log.Contains("Coroutine couldn't be started because the the game object 'Runner' is inactive!"));
}

TEST_F(ScriptComponentBindingTest, FindObjectsOfTypeAndDontDestroyOnLoad)
{
    auto findObjects = DeclaredCall<&TevloEngine::Object_CUSTOM_FindObjectsOfType>("TevloEngine.Object::FindObjectsOfType");
    auto dontDestroy = DeclaredCall<&TevloEngine::Object_CUSTOM_DontDestroyOnLoad>("TevloEngine.Object::DontDestroyOnLoad");
    GameObject& shown = Make("Shown");
    // Made inactive, and given the same script as `shown`, so a result of exactly one script
    // proves that inactive objects are left out.
    GameObject& hidden = Make("Hidden", false);
    MonoBehaviour* visible = AddScript(shown, TestScript::Derived);
    AddScript(hidden, TestScript::Derived);

    ScriptingArrayPtr found = findObjects(TypeOf(GetTestScriptClass(TestScript::Derived)));
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(ScriptingArrayGetLength(found), 1);
    EXPECT_EQ(ScriptingArrayGetPointerElement(found, 0), visible->GetInstance());
    // Game objects from elsewhere may also be in the result, so the loop looks for these two and
    // does not check the length.
    ScriptingArrayPtr gameObjects = findObjects(TypeOf(GetTestClass("TevloEngine", "GameObject")));
    bool sawShown = false, sawHidden = false;
    for (int i = 0; i < ScriptingArrayGetLength(gameObjects); ++i)
    {
        Obj element = ScriptingArrayGetPointerElement(gameObjects, i);
        sawShown |= element == W(&shown);
        sawHidden |= element == W(&hidden);
    }
    EXPECT_TRUE(sawShown);
    EXPECT_FALSE(sawHidden);
    {
        LogCapture log;
        EXPECT_EQ(findObjects(nullptr), nullptr);
        EXPECT_TRUE(log.Contains("FindAllObjectsOfType: Invalid Type"));
        // The managed string class is a valid type but not an engine object, so it passes the null
        // check and fails the base class check, with its own log text.
        EXPECT_EQ(findObjects(TypeOf(ScriptGetCorlib().stringClass)), nullptr);
        EXPECT_TRUE(log.Contains("FindAllObjectsOfType: The type has to be derived from TevloEngine.Object. Type is String."));
    }
    // Null is accepted without an exception, like a live object on the next line.
    EXPECT_EQ(RaisedBy([&] { dontDestroy(nullptr); }), "");
    EXPECT_EQ(RaisedBy([&] { dontDestroy(W(&shown)); }), "");
}
