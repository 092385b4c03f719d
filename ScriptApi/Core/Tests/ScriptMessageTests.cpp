/*
 * Drives test scripts through timed calls, messages by name, component searches and destruction,
 * and checks what they record. A typical test makes game objects, adds scripts, empties the event
 * list with Take, acts, and compares the next Take with the exact list expected, so order and
 * absence count as much as presence. Timed calls and delayed destruction wait until the frame
 * driver runs a frame. Managed exceptions are turned into text by RaisedBy, and logged errors are
 * looked for in a log capture. Objects may die during a call, so tests that need their identity
 * afterwards keep the instance ID.
 */
#include <gtest/gtest.h>
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include <algorithm>
#include <map>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentTestScripts.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using Events = std::vector<std::string>;

class ScriptMessageTest : public ScriptComponentFixture
{
protected:
    // A Ping entry carries the instance ID, so the expected text tells which of several components
    // was called.
    static std::string Ping(MonoBehaviour* b) { return "Derived.Ping:" + std::to_string(b->GetInstanceID()); }

    // Frame runs one pass and can be given a time step in seconds; Calls gives access to the
    // pending timed calls, so tests can check that none are left.
    ScriptFrameDriver m_Driver;
};

// ---- Timed invokes

TEST_F(ScriptMessageTest, ZeroDelayInvokeRunsOnceAtTheNextPass)
{
    GameObject& go = Make("Timer");
    MonoBehaviour* b = AddScript(go, TestScript::Derived);
    // The last two arguments are the delay and the repeat rate; a rate of 0 means a single call.
    // Even without a delay nothing runs inside this call: it waits for the next frame, where it
    // comes before Update.
    ScheduleInvokeByName(b, "Ping", 0.0f, 0.0f);
    EXPECT_TRUE(Take().empty());
    m_Driver.Frame();
    EXPECT_EQ(Take(), (Events{Ping(b), "Derived.Update"}));
    m_Driver.Frame();
    EXPECT_EQ(Take(), (Events{"Derived.Update"}));
}

// Timed calls are the game's whole timeline: calls of one name pending at
// once all run, and calls due at the same time run in the order they were
// made, whatever the target or the name.
TEST_F(ScriptMessageTest, PendingInvokesOfOneNameCoexistAndTiesRunInSchedulingOrder)
{
    GameObject& go = Make("Timeline");
    MonoBehaviour* first = AddScript(go, TestScript::Derived);
    GameObject& other = Make("Other");
    MonoBehaviour* second = AddScript(other, TestScript::Derived);
    // Disabled scripts get no Update, so the lists below hold only timed calls; being disabled
    // does not hold those back.
    first->SetEnabled(false);
    second->SetEnabled(false);
    ScheduleInvokeByName(first, "Ping", 0.5f, 0.0f);
    ScheduleInvokeByName(second, "Ping", 0.25f, 0.0f);
    ScheduleInvokeByName(first, "Ping", 0.25f, 0.0f);
    ScheduleInvokeByName(first, "Helper", 0.25f, 0.0f);
    ScheduleInvokeByName(second, "Ping", 0.5f, 0.0f);
    ScheduleInvokeByName(first, "Ping", 0.25f, 0.0f);
    Take();
    // Four calls are due at 0.25 and run in the order they were made, across targets and names.
    // The two due at 0.5 follow in the second frame. Both times are exact in binary floating
    // point, so the ties are real ones.
    m_Driver.Frame(0.25);
    EXPECT_EQ(Take(), (Events{Ping(second), Ping(first), "Base.Helper", Ping(first)}));
    m_Driver.Frame(0.25);
    EXPECT_EQ(Take(), (Events{Ping(first), Ping(second)}));
    EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 0u);
}

// A component made this frame starts before a timed call on it falls due.
TEST_F(ScriptMessageTest, ANewComponentStartsBeforeItsFirstTimedCall)
{
    GameObject& go = Make("Newcomer");
    MonoBehaviour* b = AddScript(go, TestScript::Lifecycle);
    ScheduleInvokeByName(b, "OnBecameVisible", 0.0f, 0.0f);
    Take();
    m_Driver.Frame();
    const Events events = Take();
    // Only the relative order matters, as other events may be in the list. Both entries have to be
    // found first, since the end position of a missing one would make the comparison meaningless.
    auto start = std::find(events.begin(), events.end(), "Start");
    auto call = std::find(events.begin(), events.end(), "OnBecameVisible");
    ASSERT_NE(start, events.end());
    ASSERT_NE(call, events.end());
    EXPECT_LT(start - events.begin(), call - events.begin());
}

TEST_F(ScriptMessageTest, RepeatingInvokeKeepsItsRateUntilTheComponentGoes)
{
    GameObject& go = Make("Repeater");
    MonoBehaviour* b = AddScript(go, TestScript::Derived);
    b->SetEnabled(false);
    ScheduleInvokeByName(b, "Ping", 0.5f, 0.25f);
    Events seen;
    // With steps of 0.1 the call due at 0.75 runs in the frame at 0.8. The next is counted from
    // the due time, which gives 1.0 and fits into ten frames; counted from 0.8 it would be 1.05,
    // and only two entries would be seen.
    for (int i = 0; i < 10; ++i)
    {
        m_Driver.Frame(0.1);
        for (const std::string& e : Take())
            seen.push_back(e);
    }
    // Due at 0.5, 0.75 and 1.0 seconds after scheduling; disabled still gets them.
    EXPECT_EQ(seen, (Events{Ping(b), Ping(b), Ping(b)}));
    // Its next due time finds no target: dropped without running.
    DestroyObjectChecked(b, false);
    // The record outlives the component until its next due time, 1.25; this frame goes on to 1.3
    // and so passes it.
    m_Driver.Frame(0.3);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 0u);
}

TEST_F(ScriptMessageTest, InvokeRepeatRatesAreChecked)
{
    GameObject& go = Make("Rates");
    MonoBehaviour* b = AddScript(go, TestScript::Derived);
    const std::string error = "TevloEngine.TevloException: Invoke repeat rate has to be larger than 0.00001F)";
    // Too small, negative and NaN rates are all refused. NaN compares false with everything, so a
    // plain check for a rate below the limit would let it through. Exactly 0 is accepted as a
    // single call, and a refused call leaves no record.
    EXPECT_EQ(RaisedBy([&] { ScheduleInvokeByName(b, "Ping", 1.0f, 0.000001f); }), error);
    EXPECT_EQ(RaisedBy([&] { ScheduleInvokeByName(b, "Ping", 1.0f, -1.0f); }), error);
    EXPECT_EQ(RaisedBy([&] { ScheduleInvokeByName(b, "Ping", 1.0f, std::numeric_limits<float>::quiet_NaN()); }), error);
    EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 0u);
    EXPECT_EQ(RaisedBy([&] { ScheduleInvokeByName(b, "Ping", 1.0f, 0.0f); }), "");
    EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 1u);
}

TEST_F(ScriptMessageTest, InvokeFindsParentMethodsAndIgnoresTheRest)
{
    GameObject& go = Make("Finder");
    MonoBehaviour* b = AddScript(go, TestScript::Derived);
    b->SetEnabled(false);
    LogCapture log;
    // Helper and StaticHelper come from the base class and are found. Takes needs an argument and
    // NoSuchMethod does not exist, so both are dropped without a message: the single log entry is
    // the exception from Throws.
    for (const char* name : {"Helper", "StaticHelper", "Takes", "NoSuchMethod", "Throws"})
        ScheduleInvokeByName(b, name, 0.0f, 0.0f);
    m_Driver.Frame();
    EXPECT_EQ(Take(), (Events{"Base.Helper", "Base.StaticHelper", "Derived.Throws"}));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("invoked method failed"));
}

// ---- Messages by name

TEST_F(ScriptMessageTest, SendMessageReachesEveryScriptInComponentOrder)
{
    GameObject& go = Make("Twins");
    MonoBehaviour* first = AddScript(go, TestScript::Derived);
    MonoBehaviour* second = AddScript(go, TestScript::Derived);
    AddScript(go, TestScript::Lifecycle);
    Take();
    // The result tells whether some script received the message; the Lifecycle script, which has
    // no Ping, is passed over. An inactive object delivers nothing and gives false even for a
    // method that exists.
    EXPECT_TRUE(SendMessageToScriptComponents(go, "Ping", nullptr));
    EXPECT_EQ(Take(), (Events{Ping(first), Ping(second)}));
    EXPECT_FALSE(SendMessageToScriptComponents(go, "NoSuchMethod", nullptr));
    go.SetActive(false);
    EXPECT_EQ(Take(), (Events{"OnDisable"}));
    EXPECT_FALSE(SendMessageToScriptComponents(go, "Ping", nullptr));
    EXPECT_TRUE(Take().empty());
}

TEST_F(ScriptMessageTest, SendMessageStopsWhenACallDestroysTheObject)
{
    GameObject& go = Make("Fragile");
    AddScript(go, TestScript::Derived);
    AddScript(go, TestScript::Derived);
    // The reference go dangles once the message has run, so the ID is taken beforehand. The second
    // script dies with the object and must not be called; the result is still true because one
    // call was made.
    const int id = go.GetInstanceID();
    Take();
    EXPECT_TRUE(SendMessageToScriptComponents(go, "DestroyOwner", nullptr));
    EXPECT_EQ(Take(), (Events{"Derived.DestroyOwner"}));
    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
}

TEST_F(ScriptMessageTest, ArgumentsAreConvertedToTheParameter)
{
    GameObject& go = Make("Converter");
    AddScript(go, TestScript::Derived);
    Take();
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    float f = 2.75f;
    int32_t i = 4;
    ScriptingObjectPtr boxedFloat = ScriptValueBox(corlib.singleClass, &f);
    ScriptingObjectPtr boxedInt = ScriptValueBox(corlib.int32Class, &i);
    LogCapture log;
    SendMessageToScriptComponents(go, "TakesInt", boxedFloat);
    SendMessageToScriptComponents(go, "TakesFloat", boxedInt);
    SendMessageToScriptComponents(go, "TakesString", ScriptingStringNew("hello"));
    SendMessageToScriptComponents(go, "Ping", boxedInt);
    // Four events are in the list by now and the fourth is Ping, called although it takes no
    // parameter. Taking them also empties the list, so the last check covers just the calls that
    // must fail.
    const std::string pingText = Take()[3];
    // A string cannot become an int: the managed fallback binds by the
    // runtime's rules, finds no overload that takes it and its exception is
    // logged; nothing is called.
    SendMessageToScriptComponents(go, "TakesInt", ScriptingStringNew("5"));
    EXPECT_TRUE(log.Contains("Method 'Behaviours.DerivedScript.TakesInt' not found."));
    // A null argument counts as no argument, so TakesInt is reported instead of being called with
    // 0.
    SendMessageToScriptComponents(go, "TakesInt", nullptr);
    SendMessageToScriptComponents(go, "TakesTwo", boxedInt);
    EXPECT_EQ(pingText.rfind("Derived.Ping:", 0), 0u);
    EXPECT_TRUE(log.Contains("Failed to call function TakesInt of class DerivedScript\nCalling function TakesInt with no parameters but the "
                             "function requires 1."));
    EXPECT_TRUE(log.Contains("Failed to call function TakesTwo of class DerivedScript\nCalling function TakesTwo with 1 parameter but the "
                             "function requires 2."));
    EXPECT_TRUE(Take().empty());
}

TEST_F(ScriptMessageTest, ConvertedValuesArrive)
{
    GameObject& go = Make("Values");
    AddScript(go, TestScript::Derived);
    Take();
    float f = 2.75f;
    int32_t i = 4;
    // The fraction of 2.75 is dropped and 2 arrives. The float receiver records 40 for the 4 it is
    // sent, so its entry is not the plain value.
    SendMessageToScriptComponents(go, "TakesInt", ScriptValueBox(ScriptGetCorlib().singleClass, &f));
    SendMessageToScriptComponents(go, "TakesFloat", ScriptValueBox(ScriptGetCorlib().int32Class, &i));
    SendMessageToScriptComponents(go, "TakesString", ScriptingStringNew("hello"));
    EXPECT_EQ(Take(), (Events{"Derived.TakesInt:2", "Derived.TakesFloat:40", "Derived.TakesString:hello"}));
}

TEST_F(ScriptMessageTest, ManagedFallbackCallsWhatTheEngineCannotPrepare)
{
    GameObject& go = Make("Fallback");
    MonoBehaviour* b = AddScript(go, TestScript::Derived);
    Take();
    // int to long is no engine conversion, but the reflective call widens it.
    int32_t i = 7;
    SendMessageToScriptComponents(go, "TakesLong", ScriptValueBox(ScriptGetCorlib().int32Class, &i));
    EXPECT_EQ(Take(), (Events{"Derived.TakesLong:7"}));

    ScriptingMethodPtr invokeMember = GetCommonScriptingClasses().setupCoroutineInvokeMember;
    ASSERT_NE(invokeMember, nullptr);
    // Calls the managed helper directly, with a null target and with behaviour, method name and
    // variable as arguments. It returns the exception's message, or an empty string when none was
    // raised, so one comparison tells success from each kind of failure.
    auto invoke = [&](const char* name, ScriptingObjectPtr variable) {
        ScriptingObjectPtr exception = nullptr;
        void* args[3] = {b->GetInstance(), ScriptingStringNew(name), variable};
        ScriptingInvokeMethod(invokeMember, nullptr, args, &exception);
        return exception != nullptr ? std::string(ScriptExceptionGetMessage(exception).c_str()) : std::string();
    };
    // No variable: a parameterless method; private methods of base classes are not seen.
    EXPECT_EQ(invoke("Ping", nullptr), "");
    EXPECT_EQ(Take(), (Events{Ping(b)}));
    // Timed calls do reach Helper, but this lookup does not. Takes also comes from the base class
    // and is found. The failure in Throws arrives with its own message, not one about a failed
    // reflective call.
    EXPECT_EQ(invoke("Helper", nullptr), "Method 'Behaviours.DerivedScript.Helper' not found.");
    EXPECT_EQ(invoke("Takes", ScriptValueBox(ScriptGetCorlib().int32Class, &i)), "");
    EXPECT_EQ(invoke("Throws", nullptr), "invoked method failed");
    EXPECT_EQ(Take(), (Events{"Base.Takes", "Derived.Throws"}));
}

TEST_F(ScriptMessageTest, FloatToIntConversionSaturates)
{
    GameObject& go = Make("Saturated");
    AddScript(go, TestScript::Derived);
    Take();
    // Casting NaN or an out-of-range double to int is undefined in C++, so the conversion has to
    // handle them itself: NaN gives 0, 3e9 and infinity the largest int, -3e9 the smallest. -2.9
    // gives -2, cut towards zero and not rounded down.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), 3e9, -3e9, -2.9, std::numeric_limits<double>::infinity()};
    for (double value : values)
        SendMessageToScriptComponents(go, "TakesInt", ScriptValueBox(ScriptGetCorlib().doubleClass, &value));
    EXPECT_EQ(Take(), (Events{"Derived.TakesInt:0", "Derived.TakesInt:2147483647", "Derived.TakesInt:-2147483648", "Derived.TakesInt:-2",
                          "Derived.TakesInt:2147483647"}));
}

TEST_F(ScriptMessageTest, BroadcastReachesTheHierarchyAsItWas)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child");
    GameObject& grandchild = Make("Grandchild");
    Parent(child, root);
    Parent(grandchild, child);
    MonoBehaviour* a = AddScript(root, TestScript::Derived);
    MonoBehaviour* b = AddScript(child, TestScript::Derived);
    MonoBehaviour* c = AddScript(grandchild, TestScript::Derived);
    Take();
    EXPECT_TRUE(BroadcastMessageToScriptComponents(root, "Ping", nullptr));
    EXPECT_EQ(Take(), (Events{Ping(a), Ping(b), Ping(c)}));
    EXPECT_FALSE(BroadcastMessageToScriptComponents(root, "NoSuchMethod", nullptr));

    // A child destroyed by an earlier receiver is skipped.
    EXPECT_TRUE(BroadcastMessageToScriptComponents(child, "DestroyOwner", nullptr));
    EXPECT_EQ(Take(), (Events{"Derived.DestroyOwner"}));
}

// ---- Component queries

TEST_F(ScriptMessageTest, ComponentsFoundByScriptTypeAndEngineClass)
{
    GameObject& go = Make("Queried");
    MonoBehaviour* lifecycle = AddScript(go, TestScript::Lifecycle);
    MonoBehaviour* derived = AddScript(go, TestScript::Derived);
    ScriptingObjectPtr derivedType = ScriptingClassToSystemType(GetTestScriptClass(TestScript::Derived));
    ScriptingObjectPtr baseType = ScriptingClassToSystemType(GetTestScriptClass(TestScript::Base));
    ScriptingObjectPtr interfaceType = ScriptingClassToSystemType(GetTestInterfaceClass());
    ScriptingObjectPtr behaviourType = ScriptingClassToSystemType(ClassIDToScriptingClass(Behaviour::kClassID));
    ScriptingObjectPtr transformType = ScriptingClassToSystemType(ClassIDToScriptingClass(Transform::kClassID));

    // When several components match, the first added wins: both scripts are Behaviours and
    // lifecycle is returned. Base gives derived through inheritance, since lifecycle, though
    // earlier, is not of that class.
    EXPECT_EQ(GetComponentOfScriptingType(go, derivedType), derived->GetInstance());
    EXPECT_EQ(GetComponentOfScriptingType(go, baseType), derived->GetInstance());
    EXPECT_EQ(GetComponentOfScriptingType(go, interfaceType), lifecycle->GetInstance());
    EXPECT_EQ(GetComponentOfScriptingType(go, behaviourType), lifecycle->GetInstance());
    EXPECT_NE(GetComponentOfScriptingType(go, transformType), nullptr);
    EXPECT_EQ(RaisedBy([&] { GetComponentOfScriptingType(go, nullptr); }), "System.ArgumentException: Type cannot be null.");

    ScriptingArrayPtr all = GetComponentsInternal(go, behaviourType, false, false, false, false);
    ASSERT_EQ(ScriptingArrayGetLength(all), 2);
    EXPECT_EQ(ScriptingArrayGetPointerElement(all, 0), lifecycle->GetInstance());
    EXPECT_EQ(ScriptingArrayGetPointerElement(all, 1), derived->GetInstance());
    // With the third argument true, the array is typed as the searched class, so its element class
    // is checked along with its length.
    ScriptingArrayPtr typed = GetComponentsInternal(go, derivedType, true, false, false, false);
    EXPECT_EQ(typed->klass->elementClass, GetTestScriptClass(TestScript::Derived));
    EXPECT_EQ(ScriptingArrayGetLength(typed), 1);
}

TEST_F(ScriptMessageTest, ChildrenAndParentsAndInactiveObjects)
{
    GameObject& root = Make("Top");
    GameObject& child = Make("Middle");
    GameObject& leaf = Make("Leaf");
    Parent(child, root);
    Parent(leaf, child);
    MonoBehaviour* r = AddScript(root, TestScript::Derived);
    MonoBehaviour* m = AddScript(child, TestScript::Derived);
    MonoBehaviour* l = AddScript(leaf, TestScript::Derived);
    ScriptingClassPtr klass = GetTestScriptClass(TestScript::Base);

    ComponentMatchList found;
    // The two searches run in opposite directions, root downwards and leaf upwards, and each
    // begins with the object it is given. Clearing the list in between keeps earlier matches out
    // of the comparison.
    EXPECT_TRUE(FindAllComponentsOfScriptClassInChildren(root, false, klass, found));
    EXPECT_EQ(found, (ComponentMatchList{r, m, l}));
    found.clear();
    EXPECT_TRUE(FindAllComponentsOfScriptClassInParents(leaf, false, klass, found));
    EXPECT_EQ(found, (ComponentMatchList{l, m, r}));

    // Deactivating the middle object hides leaf as well, since an object under an inactive parent
    // is not active in the hierarchy. Only the root's script is left unless inactive objects are
    // asked for.
    child.SetActive(false);
    found.clear();
    FindAllComponentsOfScriptClassInChildren(root, false, klass, found);
    EXPECT_EQ(found, (ComponentMatchList{r}));
    found.clear();
    FindAllComponentsOfScriptClassInChildren(root, true, klass, found);
    EXPECT_EQ(found, (ComponentMatchList{r, m, l}));
    // The single form looks at inactive objects too.
    EXPECT_EQ(GetComponentOfScriptClass(child, klass), m->GetInstance());
    EXPECT_EQ(FindFirstComponentOfScriptClass(child, false, klass), nullptr);
    // Camera and Animation match only exactly; Behaviour matches scripts.
    EXPECT_EQ(FindFirstComponentOfClassID(root, false, 20), nullptr);
    EXPECT_EQ(FindFirstComponentOfClassID(root, false, Behaviour::kClassID), r);
}

TEST_F(ScriptMessageTest, ResultListIsFilledInPlace)
{
    GameObject& go = Make("Listed");
    MonoBehaviour* b = AddScript(go, TestScript::Derived);
    ScriptingClassPtr element = GetTestScriptClass(TestScript::Base);
    ScriptClass* listClass = ScriptGetGenericListClass(element);
    ASSERT_NE(listClass, nullptr);
    auto* list = static_cast<ScriptList*>(ScriptObjectNew(listClass));
    // The list is set up through its internal fields: room for 4, a size still 0, and a stale
    // reference in slot 3, beyond the one result to come.
    list->_items = ScriptArrayNew(element, 4);
    ScriptArraySetReference(list->_items, 3, b->GetInstance());
    ScriptArray* items = list->_items;
    ScriptingObjectPtr type = ScriptingClassToSystemType(element);
    // One result fits, so the array is reused and not replaced. The version goes up to 1, by which
    // managed enumerators notice a change, and slot 3 is cleared so the old reference no longer
    // keeps its object alive.
    GetComponentsForListInternal(go, type, type, false, false, false, list);
    EXPECT_EQ(list->_items, items);
    EXPECT_EQ(list->_size, 1);
    EXPECT_EQ(list->_version, 1);
    EXPECT_EQ(ScriptingArrayGetPointerElement(items, 0), b->GetInstance());
    EXPECT_EQ(ScriptingArrayGetPointerElement(items, 3), nullptr);
    EXPECT_EQ(RaisedBy([&] { GetComponentsForListInternal(go, type, type, false, false, false, nullptr); }),
        "System.ArgumentException: The results list cannot be null");
}
} // namespace

namespace
{
TEST_F(ScriptMessageTest, DestroyFromScriptDisablesAtOnceAndDestroysAtTheNextPass)
{
    GameObject& root = Make("Destroyed");
    GameObject& child = Make("DirectChild");
    GameObject& grandchild = Make("Grandchild");
    Parent(child, root);
    Parent(grandchild, child);
    MonoBehaviour* a = AddScript(root, TestScript::Lifecycle);
    MonoBehaviour* b = AddScript(child, TestScript::Lifecycle);
    MonoBehaviour* c = AddScript(grandchild, TestScript::Lifecycle);
    const int rootID = root.GetInstanceID();
    Take();
    // Disabling reaches the object and its direct child at once, hence two OnDisable entries, but
    // not the grandchild. The object itself lives until the next frame; after that root dangles
    // and only the ID may be used.
    DestroyObjectFromScript(rootID, 0.0f);
    EXPECT_FALSE(a->GetEnabled());
    EXPECT_FALSE(b->GetEnabled());
    EXPECT_TRUE(c->GetEnabled());
    EXPECT_EQ(Object::FindObjectByInstanceID(rootID), &root);
    EXPECT_EQ(Take(), (Events{"OnDisable", "OnDisable"}));
    m_Driver.Frame();
    EXPECT_EQ(Object::FindObjectByInstanceID(rootID), nullptr);

    GameObject& later = Make("Later");
    MonoBehaviour* d = AddScript(later, TestScript::Plain);
    const int laterID = d->GetInstanceID();
    // With a delay the target, here a single component, stays enabled while it waits. After 1.0 it
    // is still there; the second frame reaches 2.5, beyond the 2.0 asked for, and it is gone.
    DestroyObjectFromScript(laterID, 2.0f);
    EXPECT_TRUE(d->GetEnabled());
    m_Driver.Frame(1.0);
    EXPECT_EQ(Object::FindObjectByInstanceID(laterID), d);
    m_Driver.Frame(1.5);
    EXPECT_EQ(Object::FindObjectByInstanceID(laterID), nullptr);
    DestroyObjectFromScript(0, 0.0f);
}

TEST_F(ScriptMessageTest, FindObjectsOfTypeListsActiveScriptsInIDOrder)
{
    GameObject& first = Make("First");
    GameObject& hidden = Make("Hidden");
    GameObject& inactive = Make("Inactive", false);
    MonoBehaviour* a = AddScript(first, TestScript::Derived);
    MonoBehaviour* b = AddScript(first, TestScript::Derived);
    AddScript(inactive, TestScript::Derived);
    MonoBehaviour* h = AddScript(hidden, TestScript::Derived);
    // This flag keeps the script out of the result although its object is active. With the one on
    // the inactive object, two of the four scripts are left out.
    h->SetHideFlags(kDontSave);
    ScriptingArrayPtr found = FindObjectsOfTypeFromScript(ScriptingClassToSystemType(GetTestScriptClass(TestScript::Base)), 1);
    ASSERT_EQ(ScriptingArrayGetLength(found), 2);
    // Run-time IDs count down, so the later component comes first.
    EXPECT_EQ(ScriptingArrayGetPointerElement(found, 0), b->GetInstance());
    EXPECT_EQ(ScriptingArrayGetPointerElement(found, 1), a->GetInstance());

    LogCapture log;
    // An unusable type is logged and answered with null, whereas the component search above raises
    // an exception for a null type.
    EXPECT_EQ(FindObjectsOfTypeFromScript(nullptr, 1), nullptr);
    EXPECT_TRUE(log.Contains("FindAllObjectsOfType: Invalid Type"));
    EXPECT_EQ(FindObjectsOfTypeFromScript(ScriptingClassToSystemType(ScriptGetCorlib().int32Class), 1), nullptr);
    EXPECT_TRUE(log.Contains("FindAllObjectsOfType: The type has to be derived from TevloEngine.Object. Type is Int32."));
}
} // namespace

namespace
{
TEST_F(ScriptMessageTest, InvokeRepeatingWithoutRateRunsOnceAfterItsDelayAlsoOnAnInactiveObject)
{
    for (bool active : {true, false})
    {
        SCOPED_TRACE(active ? "active" : "inactive");
        GameObject& go = Make("OneShot");
        MonoBehaviour* b = AddScript(go, TestScript::Derived);
        b->SetEnabled(false);
        ScheduleInvokeByName(b, "Ping", 1.0f, 0.0f);
        go.SetActive(active);
        Take();
        // Three frames reach 0.75, short of the delay. The next reaches 1.0 and runs the call; the
        // remaining seven, up to 2.75, show that it does not repeat.
        for (int i = 0; i < 3; ++i)
            m_Driver.Frame(0.25);
        EXPECT_TRUE(Take().empty());
        for (int i = 0; i < 8; ++i)
            m_Driver.Frame(0.25);
        EXPECT_EQ(Take(), (Events{Ping(b)}));
        EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 0u);
    }
}

TEST_F(ScriptMessageTest, BroadcastDoesNotVisitAChildAddedByAReceiver)
{
    // The receiver adds a child to the root after the root's children were
    // listed.
    GameObject& root = Make("Nest");
    GameObject& child = Make("Spawner");
    Parent(child, root);
    AddScript(child, TestScript::Spawner);
    Take();
    // One entry, though the root has two children afterwards. The second broadcast gives two, so
    // the new child does have a receiver and was left out here only because it came too late.
    EXPECT_TRUE(BroadcastMessageToScriptComponents(root, "Spawn", nullptr));
    EXPECT_EQ(Take(), (Events{"Spawner.Spawn"}));
    ASSERT_EQ(root.QueryTransform()->GetChildrenCount(), 2);
    // The next broadcast finds it.
    EXPECT_TRUE(BroadcastMessageToScriptComponents(root, "Spawn", nullptr));
    EXPECT_EQ(Take(), (Events{"Spawner.Spawn", "Spawner.Spawn"}));
}

TEST_F(ScriptMessageTest, InterfaceSearchNeverFindsEngineComponents)
{
    ScriptingObjectPtr interfaceType = ScriptingClassToSystemType(GetTestInterfaceClass());
    std::string error;
    GameObject& engineOnly = Make("EngineOnly");
    ASSERT_NE(AddComponentOfClassOrScript(engineOnly, 20, nullptr, &error), nullptr) << error;
    EXPECT_EQ(GetComponentOfScriptingType(engineOnly, interfaceType), nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(GetComponentsInternal(engineOnly, interfaceType, false, false, true, false)), 0);

    GameObject& mixed = Make("Mixed");
    ASSERT_NE(AddComponentOfClassOrScript(mixed, 20, nullptr, &error), nullptr) << error;
    MonoBehaviour* script = AddScript(mixed, TestScript::Lifecycle);
    // The engine component was added first, yet the single entry is the script: engine components
    // are skipped without ending the search.
    ScriptingArrayPtr found = GetComponentsInternal(mixed, interfaceType, false, false, false, false);
    ASSERT_EQ(ScriptingArrayGetLength(found), 1);
    EXPECT_EQ(ScriptingArrayGetPointerElement(found, 0), script->GetInstance());
}
} // namespace
