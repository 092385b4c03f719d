// Object's script members and the generic events, called the way a game
// script reaches them: each member found by class, name and parameter types
// and invoked through the runtime.
#include <gtest/gtest.h>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptReflectionObjects.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The cast is unchecked, so pass only objects known to be strings, such as the results of get_name
// or ToString. The text is copied out, so the returned std::string does not depend on the script
// object.
std::string Text(ScriptObject* s) { return ScriptStringToUtf8(static_cast<ScriptString*>(s)).c_str(); }

// The lookup covers the TevloEngine image alone. A nested namespace is given in full, as in
// "TevloEngine.Events" with "PersistentCall". The result is returned unchecked; Find copes with a
// null class and reports it as a test failure.
ScriptClass* EngineClass(const char* nameSpace, const char* name)
{
    return ScriptClassFromName(ScriptImageFind("TevloEngine"), nameSpace, name);
}

// Builds the text that Find compares: full type names joined by commas without spaces, such as
// "TevloEngine.Transform,System.Boolean". A method without parameters gives the empty string,
// which is why getters are looked up with "". A constructed generic type brings its arguments in
// square brackets.
std::string Signature(const ScriptMethod* m)
{
    std::string s;
    // The comma goes in front of each name but the first, so the list has no trailing comma.
    for (size_t i = 0; i < m->parameters.size(); ++i)
        s += (i ? "," : "") + std::string(ScriptTypeGetName(m->parameters[i]).c_str());
    return s;
}

// The method the class itself declares with that name and parameter list.
const ScriptMethod* Find(ScriptClass* klass, const char* name, const char* parameters)
{
    // A null class is replaced by an empty list, so the loop ends at once and the failure below is
    // reported. Inherited methods are not searched: get_name has to be asked of Object even when
    // it is called on a GameObject. Generic definitions are skipped because their parameters are
    // still open; the generic tests look those up by another route.
    for (const ScriptMethod* m : klass != nullptr ? klass->methods : RtVector<ScriptMethod*>())
        if (m->name == name && !m->genericDefinition && Signature(m) == parameters)
            return m;
    // ADD_FAILURE marks the test as failed but does not stop it, so a misspelt signature shows up
    // here first and further failures may follow from the null result.
    ADD_FAILURE() << (klass ? klass->fullName.c_str() : "?") << "::" << name << "(" << parameters << ") is not there";
    return nullptr;
}

// A call through the runtime; what the method raises is raised again here.
ScriptObject* Call(const ScriptMethod* m, void* self, std::initializer_list<void*> arguments)
{
    // A reference argument is the object pointer itself, while a value argument is the address of
    // the value, as in {root, &at, &quarter}. The elements of an initializer_list are const, so
    // they are copied into a vector that can supply the writable array passed to the invoke.
    std::vector<void*> args(arguments);
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(m, self, args.empty() ? nullptr : args.data(), &exception);
    // The invoke hands an exception back through its last parameter. Raising it again lets
    // RaisedBy compare its class and message, and keeps a caller from using the result of a call
    // that failed.
    if (exception != nullptr)
        ScriptRaise(exception);
    return result;
}

// Copies the value out of the box, so it stays usable whatever becomes of the boxed object. T has
// to be the exact type that the method returns, because nothing here compares it with the class of
// the box; a null box is stopped by ScriptNullCheck first.
template<class T>
T Unbox(ScriptObject* boxed)
{
    return *static_cast<T*>(ScriptObjectUnbox(ScriptNullCheck(boxed)));
}

// Wraps the script members of objects and transforms in short helpers, so that a test reads like
// script code while each step still passes through Find and Call. The four classes are looked up
// anew for each test, and the objects a test makes are gathered in m_Made for TearDown to destroy.
class ObjectScripts : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        object = EngineClass("TevloEngine", "Object");
        gameObject = EngineClass("TevloEngine", "GameObject");
        transform = EngineClass("TevloEngine", "Transform");
        component = EngineClass("TevloEngine", "Component");
    }
    void TearDown() override
    {
        // The list can hold objects that the test has already destroyed, such as "Gone" or "Soon",
        // so DestroyImmediate is also called on dead objects here. This has to run before the base
        // fixture is torn down, since the calls still go through the runtime.
        for (ScriptObject* made : m_Made)
            Call(Find(object, "DestroyImmediate", "TevloEngine.Object"), nullptr, {made});
        ScriptComponentFixture::TearDown();
    }

    // `new GameObject(name)`.
    ScriptObject* NewGameObject(const char* name)
    {
        // Allocation and construction are two steps: ScriptObjectNew gives the bare object, and
        // the constructor is then invoked on it like an ordinary method. The object joins m_Made
        // only after the constructor has returned, so one whose constructor raises is never
        // listed.
        ScriptObject* go = ScriptObjectNew(gameObject);
        Call(Find(gameObject, ".ctor", "System.String"), go, {ScriptStringNew(name)});
        m_Made.push_back(go);
        return go;
    }
    ScriptObject* TransformOf(ScriptObject* go) { return Call(Find(gameObject, "get_transform", ""), go, {}); }
    std::string NameOf(ScriptObject* o) { return Text(Call(Find(object, "get_name", ""), o, {})); }
    // op_Implicit is static, so self is null and the object goes in as the argument. It tells a
    // live object from a destroyed one: the script reference stays non-null after the engine
    // object is gone, and a plain null test would not notice the difference.
    bool Alive(ScriptObject* o) { return Unbox<bool>(Call(Find(object, "op_Implicit", "TevloEngine.Object"), nullptr, {o})); }
    TevloEngine::Vector3 Position(ScriptObject* t) { return Unbox<TevloEngine::Vector3>(Call(Find(transform, "get_position", ""), t, {})); }
    // The vector is taken by value, so a caller can write it in braces; the address of this local
    // copy is what the runtime gets, and it is valid for the length of the call.
    void SetLocalPosition(ScriptObject* t, TevloEngine::Vector3 p) { Call(Find(transform, "set_localPosition", "TevloEngine.Vector3"), t, {&p}); }
    ScriptObject* Child(ScriptObject* t, int32_t index) { return Call(Find(transform, "GetChild", "System.Int32"), t, {&index}); }
    int32_t ChildCount(ScriptObject* t) { return Unbox<int32_t>(Call(Find(transform, "get_childCount", ""), t, {})); }

    ScriptClass* object = nullptr;
    ScriptClass* gameObject = nullptr;
    ScriptClass* transform = nullptr;
    ScriptClass* component = nullptr;
    // Objects for TearDown to destroy. NewGameObject adds its own, but a copy made by Instantiate
    // has to be added by the test, and for a copied component it is the owning game object that
    // belongs here.
    std::vector<ScriptObject*> m_Made;
};

// Compares component by component with an absolute tolerance of 0.00001, because positions that
// went through a rotation are not exact in float arithmetic.
void ExpectNear(TevloEngine::Vector3 a, TevloEngine::Vector3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(ObjectScripts, InstantiateRefusesANullOriginalWithItsTextBeforeAnyEngineCall)
{
    // The two overloads word their refusal differently, "thing" for the plain one and "prefab" for
    // the one with a placement, so both are looked up and checked by their full text.
    const ScriptMethod* clone = Find(object, "Instantiate", "TevloEngine.Object");
    const ScriptMethod* cloneAt = Find(object, "Instantiate", "TevloEngine.Object,TevloEngine.Vector3,TevloEngine.Quaternion");
    // Position and rotation are valid values, which leaves the null original as the only thing to
    // refuse.
    TevloEngine::Vector3 position{1, 2, 3};
    TevloEngine::Quaternion rotation{0, 0, 0, 1};
    EXPECT_EQ(RaisedBy([&] { Call(clone, nullptr, {nullptr}); }), "System.ArgumentException: The thing you want to instantiate is null.");
    EXPECT_EQ(RaisedBy([&] { Call(cloneAt, nullptr, {nullptr, &position, &rotation}); }),
        "System.ArgumentException: The prefab you want to instantiate is null.");
    // A destroyed object is no null reference: it passes the check, and the
    // engine finds nothing to copy.
    ScriptObject* gone = NewGameObject("Gone");
    // The destroyed object stays in m_Made and is handed to DestroyImmediate again at the end of
    // the test.
    Call(Find(object, "DestroyImmediate", "TevloEngine.Object"), nullptr, {gone});
    // RaisedBy gives the class name, a colon, a space and the message, so a message without text
    // leaves the trailing space.
    EXPECT_EQ(RaisedBy([&] { Call(clone, nullptr, {gone}); }), "System.NullReferenceException: ");
}

TEST_F(ObjectScripts, InstantiateCopiesTheHierarchyAndPlacesTheCopy)
{
    ScriptObject* root = NewGameObject("Root");
    ScriptObject* kid = NewGameObject("Kid");
    // With false the child keeps its local values when it gets its parent. The flag is a variable
    // because a value argument is passed by address.
    bool keepWorld = false;
    Call(Find(transform, "SetParent", "TevloEngine.Transform,System.Boolean"), TransformOf(kid), {TransformOf(root), &keepWorld});
    // The root stands at (1, 0, 0) and the child at the local offset (0, 2, 0), which puts the
    // child at (1, 2, 0) in the world. The copied child is checked against that sum further down.
    TevloEngine::Vector3 rootPosition{1, 0, 0};
    Call(Find(transform, "set_position", "TevloEngine.Vector3"), TransformOf(root), {&rootPosition});
    SetLocalPosition(TransformOf(kid), {0, 2, 0});

    ScriptObject* copy = Call(Find(object, "Instantiate", "TevloEngine.Object"), nullptr, {root});
    ASSERT_NE(copy, nullptr);
    // The copy is listed as soon as it is known to exist, so a fatal assertion later in the test
    // cannot leave it behind.
    m_Made.push_back(copy);
    EXPECT_EQ(copy->klass, gameObject);
    EXPECT_EQ(NameOf(copy), "Root(Clone)");
    // A fatal check, because the next line asks for child 0 and needs it to be there.
    ASSERT_EQ(ChildCount(TransformOf(copy)), 1);
    ScriptObject* copiedKid = Call(Find(component, "get_gameObject", ""), Child(TransformOf(copy), 0), {});
    EXPECT_NE(copiedKid, kid);
    // The suffix "(Clone)" goes to the object that was copied directly; its children keep their
    // names. Further down the same "Kid" is copied directly and does become "Kid(Clone)".
    EXPECT_EQ(NameOf(copiedKid), "Kid");
    // Compares the script objects themselves: asking twice for the same transform has to give the
    // same object, not just an equal one.
    EXPECT_EQ(Call(Find(transform, "get_parent", ""), TransformOf(copiedKid), {}), TransformOf(copy));
    ExpectNear(Position(TransformOf(copiedKid)), {1, 2, 0});
    EXPECT_EQ(ChildCount(TransformOf(root)), 1) << "the original keeps its child";

    // Of a component the copy is the same component of the copied object.
    ScriptObject* copiedTransform = Call(Find(object, "Instantiate", "TevloEngine.Object"), nullptr, {TransformOf(kid)});
    ASSERT_NE(copiedTransform, nullptr);
    EXPECT_EQ(copiedTransform->klass, transform);
    // Instantiate returned a transform, but cleanup works on game objects, so the owner is fetched
    // and listed instead.
    ScriptObject* kidCopy = Call(Find(component, "get_gameObject", ""), copiedTransform, {});
    m_Made.push_back(kidCopy);
    EXPECT_EQ(NameOf(kidCopy), "Kid(Clone)");

    // At a position and rotation: a quarter turn about z carries the child's
    // offset (0, 2, 0) to (-2, 0, 0).
    TevloEngine::Vector3 at{5, 6, 7};
    // A rotation by 90 degrees stores the sine and cosine of half the angle. Both are sqrt(0.5),
    // about 0.7071, at 45 degrees, so z and w get the same value.
    const float half = std::sqrt(0.5f);
    TevloEngine::Quaternion quarter{0, 0, half, half};
    ScriptObject* placed = Call(Find(object, "Instantiate", "TevloEngine.Object,TevloEngine.Vector3,TevloEngine.Quaternion"), nullptr,
        {root, &at, &quarter});
    ASSERT_NE(placed, nullptr);
    m_Made.push_back(placed);
    // The given position replaces the root's own (1, 0, 0); the two are not added.
    ExpectNear(Position(TransformOf(placed)), at);
    const auto rotation = Unbox<TevloEngine::Quaternion>(Call(Find(transform, "get_rotation", ""), TransformOf(placed), {}));
    EXPECT_NEAR(rotation.z, half, 1e-5f);
    EXPECT_NEAR(rotation.w, half, 1e-5f);
    // The child's turned offset is added to the new root position: (5, 6, 7) + (-2, 0, 0) = (3, 6,
    // 7).
    ExpectNear(Position(Child(TransformOf(placed), 0)), {3, 6, 7});
}

TEST_F(ObjectScripts, DestroyObjectWaitsForTheDelayedPassAndItsDelay)
{
    // Time moves only through Frame here. The three steps of 0.2 seconds bring the total to 0.2,
    // 0.4 and 0.6, which puts the 0.5 second delay between the second and the third step.
    ScriptFrameDriver frames;
    const ScriptMethod* destroyNow = Find(object, "DestroyObject", "TevloEngine.Object");
    const ScriptMethod* destroyLater = Find(object, "DestroyObject", "TevloEngine.Object,System.Single");
    ScriptObject* soon = NewGameObject("Soon");
    ScriptObject* later = NewGameObject("Later");
    Call(destroyNow, nullptr, {soon});
    float delay = 0.5f;
    Call(destroyLater, nullptr, {later, &delay});
    // A null object is accepted without an exception: Call would raise it again here and end the
    // test.
    Call(destroyNow, nullptr, {nullptr});
    EXPECT_TRUE(Alive(soon)) << "a destroy waits for the next delayed-call pass";
    frames.Frame(0.2);
    EXPECT_FALSE(Alive(soon));
    // The script object outlives the engine object and can still be called; its text then reads
    // "null".
    EXPECT_EQ(Text(Call(Find(object, "ToString", ""), soon, {})), "null");
    EXPECT_TRUE(Alive(later));
    frames.Frame(0.2);
    EXPECT_TRUE(Alive(later)) << "0.4 seconds of 0.5";
    frames.Frame(0.2);
    EXPECT_FALSE(Alive(later));
}

// Objects made at run time count their instance IDs down, and the engine
// answers in ascending ID order: the one made last comes first.
TEST_F(ObjectScripts, FindObjectsOfTypeAnswersInInstanceIDOrderNewestFirst)
{
    const ScriptMethod* findAll = Find(object, "FindObjectsOfType", "System.Type");
    const ScriptMethod* findOne = Find(object, "FindObjectOfType", "System.Type");
    // The search takes a System.Type, so the script class is turned into its type object first.
    ScriptObject* type = ScriptClassGetTypeObject(GetTestScriptClass(TestScript::Derived));
    GameObject& a = Make("A");
    GameObject& b = Make("B");
    GameObject& c = Make("C");
    GameObject& off = Make("Off", false);
    EXPECT_EQ(Call(findOne, nullptr, {type}), nullptr) << "nothing of the type is loaded yet";
    // The components are made in the order C, A, B; the game objects' order
    // does not count.
    MonoBehaviour* third = AddScript(c, TestScript::Derived);
    MonoBehaviour* second = AddScript(a, TestScript::Derived);
    AddScript(off, TestScript::Derived);
    MonoBehaviour* first = AddScript(b, TestScript::Derived);
    // The order of the IDs is checked before the order of the results, so that a change in how IDs
    // are given out fails here and not as a puzzling mismatch below.
    ASSERT_LT(first->GetInstanceID(), second->GetInstanceID());
    ASSERT_LT(second->GetInstanceID(), third->GetInstanceID());

    auto* found = static_cast<ScriptArray*>(Call(findAll, nullptr, {type}));
    // The inactive component was made after A's and before B's. Were it included, it would stand
    // at index 1 and push the other two back, so the length is checked before the elements are
    // compared.
    ASSERT_EQ(ScriptArrayLength(found), 3u) << "the inactive object's component is left out";
    ScriptObject** elements = reinterpret_cast<ScriptObject**>(ScriptArrayData(found));
    EXPECT_EQ(elements[0], first->GetInstance());
    EXPECT_EQ(elements[1], second->GetInstance());
    EXPECT_EQ(elements[2], third->GetInstance());
    // The single search answers with the first element of the full one, the newest active
    // component.
    EXPECT_EQ(Call(findOne, nullptr, {type}), first->GetInstance());

    // A null type is both logged and raised. The capture has to exist before the call to see the
    // message.
    LogCapture log;
    EXPECT_EQ(RaisedBy([&] { Call(findOne, nullptr, {nullptr}); }), "System.NullReferenceException: ");
    EXPECT_TRUE(log.Contains("FindAllObjectsOfType: Invalid Type"));
}

TEST_F(ObjectScripts, TevloExceptionsCarryTheirMessageInnerExceptionAndResult)
{
    ScriptClass* klass = EngineClass("TevloEngine", "TevloException");
    // Allocates an exception and runs the constructor with the given parameter list on it, so each
    // overload is tested on a fresh object.
    auto make = [&](const char* parameters, std::initializer_list<void*> args) {
        ScriptObject* e = ScriptObjectNew(klass);
        Call(Find(klass, ".ctor", parameters), e, args);
        return static_cast<ScriptExceptionObject*>(e);
    };
    ScriptExceptionObject* plain = make("", {});
    EXPECT_EQ(Text(plain->_message), "A Tevlo Runtime error occurred!");
    // The field is compared as unsigned, because 0x80004003 lies above the largest signed 32-bit
    // value; read as a signed number the same bits are -2147467261.
    EXPECT_EQ(uint32_t(plain->_HResult), 0x80004003u);
    ScriptExceptionObject* named = make("System.String", {ScriptStringNew("no bundle")});
    EXPECT_EQ(Text(named->_message), "no bundle");
    EXPECT_EQ(uint32_t(named->_HResult), 0x80004003u);
    // The inner exception is an object reference, so it is passed as it is, and the outer one must
    // hold that very object.
    ScriptExceptionObject* outer = make("System.String,System.Exception", {ScriptStringNew("outer"), named});
    EXPECT_EQ(outer->_innerException, named);
    EXPECT_EQ(uint32_t(outer->_HResult), 0x80004003u);
    const char* serialized = "System.Runtime.Serialization.SerializationInfo,System.Runtime.Serialization.StreamingContext";
    ScriptStreamingContext context{};
    // Finding the class name from position 0 tests only the start of the text, so the wording
    // after it is free to differ.
    EXPECT_EQ(RaisedBy([&] { make(serialized, {nullptr, &context}); }).rfind("System.ArgumentNullException", 0), 0u);
    // The serialization object is allocated but never filled. The message stays null instead of
    // getting the default text of the constructor without parameters.
    ScriptExceptionObject* read = make(serialized, {ScriptObjectNew(ScriptGetCorlib().serializationInfoClass), &context});
    EXPECT_EQ(read->_message, nullptr) << "only the base constructor runs";
}

TEST_F(ObjectScripts, RigidbodyShortcutsAnswerTheBodyAsItsOwnClass)
{
    ScriptObject* go = NewGameObject("Body");
    ScriptClass* rigidbody = EngineClass("TevloEngine", "Rigidbody");
    const ScriptMethod* ofObject = Find(gameObject, "get_rigidbody", "");
    const ScriptMethod* ofComponent = Find(component, "get_rigidbody", "");
    // Without a body the shortcut answers null and raises nothing, and the 2D shortcut does the
    // same.
    EXPECT_EQ(Call(ofObject, go, {}), nullptr);
    EXPECT_EQ(Call(Find(gameObject, "get_rigidbody2D", ""), go, {}), nullptr);
    ScriptObject* added = Call(Find(gameObject, "AddComponent", "System.Type"), go, {ScriptClassGetTypeObject(rigidbody)});
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->klass, rigidbody);
    EXPECT_EQ(Call(ofObject, go, {}), added);
    // The transform is a different component on the same game object, so this shows that the
    // shortcut goes through the shared owner.
    EXPECT_EQ(Call(ofComponent, TransformOf(go), {}), added);
    // Checks the declared return type as well as the object returned: a script gets a Rigidbody
    // without a cast.
    EXPECT_EQ(ScriptTypeGetName(ofComponent->returnType), "TevloEngine.Rigidbody");
}

TEST_F(ObjectScripts, GenericMembersTakeTheirTypeFromTheInstance)
{
    // Find skips generic definitions, so this looks one up by name, by its one type parameter and
    // by its number of ordinary parameters, and then closes it over t. The result can be passed to
    // Call like any other method.
    auto generic = [](ScriptClass* k, const char* name, int parameters, ScriptClass* t) {
        ScriptMethod* definition = ScriptClassFindGenericMethod(k, name, 1, parameters);
        EXPECT_NE(definition, nullptr) << name;
        return ScriptMethodMakeGeneric(definition, &t, 1);
    };
    ScriptObject* go = NewGameObject("Generic");
    ScriptClass* rigidbody = EngineClass("TevloEngine", "Rigidbody");
    EXPECT_EQ(Call(generic(gameObject, "GetComponent", 0, transform), go, {}), TransformOf(go));
    EXPECT_EQ(Call(generic(gameObject, "GetComponent", 0, rigidbody), go, {}), nullptr);
    ScriptObject* body = Call(generic(gameObject, "AddComponent", 0, rigidbody), go, {});
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->klass, rigidbody);
    EXPECT_EQ(Call(generic(component, "GetComponent", 0, rigidbody), TransformOf(go), {}), body);
    auto* all = static_cast<ScriptArray*>(Call(generic(component, "GetComponents", 0, transform), body, {}));
    ASSERT_NE(all, nullptr);
    // The element type comes from the type argument. An array of a base class would hold the same
    // elements but fail this check.
    EXPECT_EQ(all->klass, ScriptClassGetArrayClass(transform, 1)) << "an array of T";
    EXPECT_EQ(ScriptArrayLength(all), 1u);
    ScriptObject* list = ScriptCollectionNew(ScriptGetGenericListClass(transform));
    bool includeInactive = false;
    // The search starts at the game object itself, so its own transform is counted and the list
    // has one entry although there are no children.
    Call(generic(gameObject, "GetComponentsInChildren", 2, transform), go, {&includeInactive, list});
    EXPECT_EQ(static_cast<ScriptList*>(list)->_size, 1);
    EXPECT_EQ(RaisedBy([&] { Call(generic(gameObject, "GetComponents", 1, transform), go, {nullptr}); }),
        "System.ArgumentException: The results list cannot be null");

    // ThrowOnInvalidArg<T>: null and a T pass, anything else names both types.
    ScriptMethod* check = generic(EngineClass("TevloEngine.Events", "BaseInvokableCall"), "ThrowOnInvalidArg", 1, ScriptGetCorlib().singleClass);
    float f = 1;
    int32_t i = 1;
    EXPECT_EQ(RaisedBy([&] { Call(check, nullptr, {nullptr}); }), "");
    // The parameter is an object, so the float has to be boxed. Passing its address, as for a
    // float parameter, would hand over something that is not a script object.
    EXPECT_EQ(RaisedBy([&] { Call(check, nullptr, {ScriptValueBox(ScriptGetCorlib().singleClass, &f)}); }), "");
    EXPECT_EQ(RaisedBy([&] { Call(check, nullptr, {ScriptValueBox(ScriptGetCorlib().int32Class, &i)}); }),
        "System.ArgumentException: Passed argument 'args[0]' is of the wrong type. Type:System.Int32 Expected:System.Single");
}

TEST_F(ObjectScripts, BundleCreationRequestsHaveNoBundleWithoutTheLoader)
{
    ScriptClass* klass = EngineClass("TevloEngine", "AssetBundleCreateRequest");
    ScriptObject* request = ScriptObjectNew(klass);
    ScriptObject* exception = nullptr;
    ASSERT_TRUE(ScriptObjectRunDefaultConstructor(request, &exception));
    // Opened after the constructor has run, so the zero count at the end covers just the two calls
    // that follow.
    LogCapture quiet;
    EXPECT_EQ(Call(Find(klass, "get_assetBundle", ""), request, {}), nullptr);
    Call(Find(klass, "DisableCompatibilityChecks", ""), request, {});
    EXPECT_EQ(quiet.Count(), 0u);
}

// ---- Generic events

std::vector<std::string>& Heard()
{
    // The listeners are static and have no fixture to write to, so they share this one list. It
    // lives as long as the process, and GenericEvents::SetUp empties it before each test.
    static std::vector<std::string> heard;
    return heard;
}

struct EventListener : ScriptObject
{
    // std::to_string prints a float with six decimals, so 2.5 is recorded as "value 2.500000".
    static void OnValue(float value) { Heard().push_back("value " + std::to_string(value)); }
    static void OnFour(ScriptString* name, int32_t count, float scale, bool on)
    {
        Heard().push_back("four " + Text(name) + " " + std::to_string(count) + " " + std::to_string(scale) + (on ? " on" : " off"));
    }
};

void RegisterListeners(ScriptImage* image)
{
    ScriptClassBuilder<EventListener>(image, "Game", "EventListener", ScriptGetCorlib().objectClass)
        .Method<&EventListener::OnValue>("OnValue")
        .Method<&EventListener::OnFour>("OnFour");
}

// Adds a small script assembly with static listeners and helpers that close generic classes,
// construct objects and make delegates. An event test connects a delegate, invokes the event and
// reads from Heard what arrived.
class GenericEvents : public ObjectScripts
{
protected:
    void SetUp() override
    {
        ObjectScripts::SetUp();
        // A registered image stays for the rest of the process, so only the first test of this
        // fixture that runs registers it; the later ones find it by its name without the ".dll".
        if (ScriptImageFind("EventListeners") == nullptr)
        {
            RtString error;
            ASSERT_NE(ScriptRegisterAssembly("EventListeners.dll", &RegisterListeners, &error), nullptr) << error.c_str();
        }
        Heard().clear();
    }
    static ScriptClass* Generic(const char* definition, std::initializer_list<ScriptClass*> arguments)
    {
        std::vector<ScriptClass*> args(arguments);
        // The number after the backtick in the definition's name is its count of type parameters,
        // so "TevloEvent`4" needs four classes here.
        return ScriptClassMakeGenericInstance(EngineClass("TevloEngine.Events", definition), args.data(), int(args.size()));
    }
    // `new E()` as script code runs it.
    static ScriptObject* New(ScriptClass* klass)
    {
        ScriptObject* o = ScriptObjectNew(klass);
        ScriptObject* exception = nullptr;
        EXPECT_TRUE(ScriptObjectRunDefaultConstructor(o, &exception));
        EXPECT_EQ(exception, nullptr);
        return o;
    }
    static ScriptObject* Listener(ScriptClass* actionClass, const char* method)
    {
        ScriptClass* listener = ScriptClassFromName(ScriptImageFind("EventListeners"), "Game", "EventListener");
        // The methods are static, so the delegate has no target. The -1 leaves the parameter count
        // open: it finds OnValue with one parameter and OnFour with four. Nothing here compares
        // the method with the delegate class, which lets a test pair OnValue with an action that
        // takes an int.
        return ScriptDelegateNew(actionClass, nullptr, ScriptClassFindMethod(listener, method, -1, 0));
    }
};

TEST_F(GenericEvents, AOneArgumentEventCallsItsListenersWithTheValue)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptClass* eventClass = Generic("TevloEvent`1", {corlib.singleClass});
    ScriptClass* actionClass = Generic("TevloAction`1", {corlib.singleClass});
    ASSERT_NE(eventClass, nullptr);
    ScriptObject* e = New(eventClass);
    ScriptObject* listener = Listener(actionClass, "OnValue");
    const ScriptMethod* add = Find(eventClass, "AddListener", "TevloEngine.Events.TevloAction`1[System.Single]");
    const ScriptMethod* invoke = Find(eventClass, "Invoke", "System.Single");
    // The same delegate is added twice on purpose: the event keeps both entries, so one Invoke
    // records the value two times.
    Call(add, e, {listener});
    Call(add, e, {listener});
    float value = 2.5f;
    Call(invoke, e, {&value});
    EXPECT_EQ(Heard(), (std::vector<std::string>{"value 2.500000", "value 2.500000"}));

    // One removal takes both; the event's text names its generic type.
    Call(Find(eventClass, "RemoveListener", "TevloEngine.Events.TevloAction`1[System.Single]"), e, {listener});
    Call(invoke, e, {&value});
    EXPECT_EQ(Heard().size(), 2u);
    EXPECT_EQ(Text(Call(Find(EngineClass("TevloEngine.Events", "TevloEventBase"), "ToString", ""), e, {})),
        "TevloEngine.Events.TevloEvent`1[System.Single] TevloEngine.Events.TevloEvent`1[System.Single]");

    // A listener of another argument type would read the value as what it is not.
    ScriptObject* wrong = Listener(Generic("TevloAction`1", {corlib.int32Class}), "OnValue");
    // The refusal comes while the listener is being added, before it could ever be called with a
    // float.
    EXPECT_EQ(RaisedBy([&] { Call(add, e, {wrong}); }), "System.ArgumentException: Delegates must be of the same type.");
}

TEST_F(GenericEvents, AFourArgumentEventBoxesEachValueForItsListener)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    // One list serves the event and both actions, so their type arguments cannot drift apart.
    std::initializer_list<ScriptClass*> types = {corlib.stringClass, corlib.int32Class, corlib.singleClass, corlib.booleanClass};
    ScriptClass* eventClass = Generic("TevloEvent`4", types);
    ASSERT_NE(eventClass, nullptr);
    ScriptObject* e = New(eventClass);
    const char* action = "TevloEngine.Events.TevloAction`4[System.String,System.Int32,System.Single,System.Boolean]";
    Call(Find(eventClass, "AddListener", action), e, {Listener(Generic("TevloAction`4", types), "OnFour")});
    ScriptObject* name = ScriptStringNew("dice");
    int32_t count = 3;
    float scale = 0.5f;
    bool on = true;
    // The string is a reference and goes in as it is; the int, float and bool go in by address.
    Call(Find(eventClass, "Invoke", "System.String,System.Int32,System.Single,System.Boolean"), e, {name, &count, &scale, &on});
    EXPECT_EQ(Heard(), (std::vector<std::string>{"four dice 3 0.500000 on"}));

    // The call behind it checks the size and the types of what it is given.
    ScriptObject* call = Call(Find(eventClass, "GetDelegate", action), nullptr, {Listener(Generic("TevloAction`4", types), "OnFour")});
    ASSERT_NE(call, nullptr);
    // The method is looked up on the class of the object returned, because Find sees only what
    // that class declares itself.
    const ScriptMethod* callInvoke = Find(call->klass, "Invoke", "System.Object[]");
    ScriptArray* three = ScriptArrayNew(corlib.objectClass, 3);
    EXPECT_EQ(RaisedBy([&] { Call(callInvoke, call, {three}); }),
        "System.ArgumentException: Passed argument 'args' is invalid size. Expected size is 4");
    // The right size gets past the size check, and an int in the first slot then meets the
    // expected string. The other three slots stay null and are not what is reported.
    ScriptArray* four = ScriptArrayNew(corlib.objectClass, 4);
    ScriptArraySetReference(four, 0, ScriptValueBox(corlib.int32Class, &count));
    EXPECT_EQ(RaisedBy([&] { Call(callInvoke, call, {four}); }),
        "System.ArgumentException: Passed argument 'args[0]' is of the wrong type. Type:System.Int32 Expected:System.String");
}

TEST_F(GenericEvents, StoredListenersOfAGenericEventTakeTheEventsValue)
{
    // A stored listener in the event's own mode finds set_layer(int) and is
    // fed the event's value.
    ScriptClass* eventClass = Generic("TevloEvent`1", {ScriptGetCorlib().int32Class});
    ScriptObject* e = New(eventClass);
    ScriptObject* target = NewGameObject("Layered");
    ScriptClass* callClass = EngineClass("TevloEngine.Events", "PersistentCall");
    ScriptObject* stored = New(callClass);
    // Writes a reference straight into the object at the field's offset, counted from the start of
    // the object. The name must exist in PersistentCall, since the looked-up field is used without
    // a check.
    auto setField = [&](const char* name, ScriptObject* value) {
        *reinterpret_cast<ScriptObject**>(reinterpret_cast<char*>(stored) + ScriptClassGetFieldFromName(callClass, name)->offset) = value;
    };
    setField("m_Target", target);
    setField("m_MethodName", ScriptStringNew("set_layer"));
    ScriptField* groupField = ScriptClassGetFieldFromName(eventClass, "m_PersistentCalls");
    // Follows the event's own fields: m_PersistentCalls holds the group, and the group's m_Calls
    // holds the list to which the stored call is added.
    ScriptObject* group = *reinterpret_cast<ScriptObject**>(reinterpret_cast<char*>(e) + groupField->offset);
    ScriptField* callsField = ScriptClassGetFieldFromName(group->klass, "m_Calls");
    ScriptObject* list = *reinterpret_cast<ScriptObject**>(reinterpret_cast<char*>(group) + callsField->offset);
    Call(Find(list->klass, "Add", "TevloEngine.Events.PersistentCall"), list, {stored});
    // The call was put into the list without going through the event, so the callback runs after
    // the fields are filled and before Invoke, in the order that loading data would follow.
    Call(Find(EngineClass("TevloEngine.Events", "TevloEventBase"), "OnAfterDeserialize", ""), e, {});

    int32_t layer = 9;
    Call(Find(eventClass, "Invoke", "System.Int32"), e, {&layer});
    // The layer is read back from the target, which shows that the 9 passed to Invoke reached
    // set_layer.
    EXPECT_EQ(Unbox<int32_t>(Call(Find(gameObject, "get_layer", ""), target, {})), 9);
}
} // namespace
