// Events with stored and runtime listeners.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Core/Events.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

namespace
{
namespace TE = TevloEngine;
using namespace TevloEngine::Events;

std::string Text(const ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }
ScriptString* Str(const char* s) { return ScriptStringNew(s); }

// One log for the whole process, made at first use; the fixture clears it before each test, and
// some tests clear it between passes.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Listener scripts: static methods, so the delegates need no target.
struct EventProbe : ScriptObject
{
    // The listeners have no instance to read from, so the fixture hands them the event and the
    // watched object here. It sets both for each test and clears both afterwards.
    static inline TE::GameObject* s_Watched = nullptr;
    static inline TevloEvent* s_Event = nullptr;
    static inline int s_Reentries = 0;

    static void First() { Log().push_back("first"); }
    static void Second() { Log().push_back("second"); }
    // What the stored listeners did to the watched object before this ran.
    static void Watch()
    {
        Log().push_back("watch " + Text(s_Watched->get_name()) + " layer " + std::to_string(s_Watched->get_layer()));
    }
    static void Reenter()
    {
        Log().push_back("reenter");
        // Only the first call after a reset invokes the event again; without the counter each
        // nested pass would start another one and never end.
        if (s_Reentries++ == 0)
            s_Event->Invoke0();
    }
    static void AddDuring()
    {
        Log().push_back("add");
        // Adds to the event that is being invoked, to show whether a running pass picks the new
        // listener up.
        s_Event->AddListener(Action("Second"));
    }
    static void Throw()
    {
        Log().push_back("throw");
        ScriptRaiseCorlib("System", "InvalidOperationException", "listener failed");
    }
    // to_string writes six decimals, so 1.5 is logged as "number 1.500000".
    static void Number(float value) { Log().push_back("number " + std::to_string(value)); }

    // Wraps one of the methods above in a delegate, found by the name it has in
    // RegisterEventTests; a listener missing there cannot be found here.
    static TevloAction* Action(const char* method)
    {
        return static_cast<TevloAction*>(
            ScriptDelegateNew(GetTevloActionClass(nullptr, 0), nullptr, ScriptClassFindMethod(ScriptClassSlot<EventProbe>::klass, method, -1, 0)));
    }
};

void RegisterEventTests(ScriptImage* image)
{
    ScriptClassBuilder<EventProbe>(image, "Game", "EventProbe", ScriptGetCorlib().objectClass)
        .Method<&EventProbe::First>("First")
        .Method<&EventProbe::Second>("Second")
        .Method<&EventProbe::Watch>("Watch")
        .Method<&EventProbe::Reenter>("Reenter")
        .Method<&EventProbe::AddDuring>("AddDuring")
        .Method<&EventProbe::Throw>("Throw")
        .Method<&EventProbe::Number>("Number");
}

class Events : public testing::Test
{
protected:
    void SetUp() override
    {
        GetTestMonoManager();
        // The assembly is registered once per process. The class slot stays filled after the first
        // test, so later ones skip this.
        if (ScriptClassSlot<EventProbe>::klass == nullptr)
        {
            RtString error;
            ASSERT_NE(ScriptRegisterAssembly("EventTests.dll", &RegisterEventTests, &error), nullptr) << error;
        }
        Log().clear();
        m_Event = static_cast<TevloEvent*>(NewTevloEvent(ScriptClassSlot<TevloEvent>::klass));
        EventProbe::s_Event = m_Event;
        // The counter outlives a test, so without the reset a later test would see no nested pass.
        EventProbe::s_Reentries = 0;
        m_Target = static_cast<TE::GameObject*>(ScriptObjectNew(ScriptClassSlot<TE::GameObject>::klass));
        m_Target->ConstructWithName(Str("target"));
        EventProbe::s_Watched = m_Target;
    }
    void TearDown() override
    {
        TE::Object::DestroyImmediate(m_Target, false);
        EventProbe::s_Watched = nullptr;
        EventProbe::s_Event = nullptr;
    }

    // A stored listener as scene data holds it.
    PersistentCall* Store(TE::Object* target, const char* method, PersistentListenerMode mode,
        TevloEventCallState state = TevloEventCallState::RuntimeOnly)
    {
        // The stored list is extended by hand: a new array one longer takes over the old entries
        // and the new call, and then the list's size is raised to match.
        auto* call = static_cast<PersistentCall*>(ScriptObjectNew(ScriptClassSlot<PersistentCall>::klass));
        call->Construct();
        call->m_Target = target;
        call->m_MethodName = method ? Str(method) : nullptr;
        call->m_Mode = mode;
        call->m_CallState = state;
        ScriptListOf<PersistentCall*>* list = m_Event->m_PersistentCalls->m_Calls;
        ScriptArray* items = ScriptArrayNew(ScriptClassSlot<PersistentCall>::klass, list->_size + 1);
        for (int32_t i = 0; i < list->_size; ++i)
            ScriptArraySetReference(items, uintptr_t(i), list->Items()->Data()[i]);
        ScriptArraySetReference(items, uintptr_t(list->_size), call);
        list->_items = items;
        ++list->_size;
        // Tells the event that its stored calls have changed, as loading does. They are resolved
        // at the next Invoke, so callers may still fill in the arguments of the returned call
        // before that.
        m_Event->OnAfterDeserialize();
        return call;
    }

    TevloEvent* m_Event = nullptr;
    TE::GameObject* m_Target = nullptr;
};

TEST_F(Events, StoredListenersRunFirstInStoredOrderWithTheirCachedArguments)
{
    // Runtime listeners first, then the stored ones: the stored still run first.
    m_Event->AddListener(EventProbe::Action("Watch"));
    m_Event->AddListener(EventProbe::Action("First"));
    // This and the next call change the target's layer and name, and Watch logs both. "watch
    // renamed layer 5" can therefore appear only if both ran before it.
    Store(m_Target, "set_layer", PersistentListenerMode::Int)->m_Arguments->m_IntArgument = 5;
    Store(m_Target, "set_name", PersistentListenerMode::String)->m_Arguments->m_StringArgument = Str("renamed");
    // From here on the calls must be passed over without an exception: one switched off, one
    // without a name, one without a target and one whose method does not exist. Had the first of
    // them run, the layer would be 9 and not 5.
    Store(m_Target, "set_layer", PersistentListenerMode::Int, TevloEventCallState::Off)->m_Arguments->m_IntArgument = 9;
    Store(m_Target, "", PersistentListenerMode::Void);
    Store(nullptr, "set_layer", PersistentListenerMode::Int);
    Store(m_Target, "NoSuchMethod", PersistentListenerMode::Void);
    // A method of the root object type is never a candidate.
    Store(m_Target, "GetType", PersistentListenerMode::Void);
    m_Event->Invoke0();
    EXPECT_EQ(Log(), (std::vector<std::string>{"watch renamed layer 5", "first"}));

    // Bool mode reaches SetActive; an empty event does nothing.
    Store(m_Target, "SetActive", PersistentListenerMode::Bool)->m_Arguments->m_BoolArgument = false;
    // The earlier stored calls run again here and change nothing new; what is checked is that the
    // target is no longer active.
    m_Event->Invoke0();
    EXPECT_FALSE(m_Target->get_activeInHierarchy());
    auto* empty = static_cast<TevloEvent*>(NewTevloEvent(ScriptClassSlot<TevloEvent>::klass));
    empty->Invoke0();
    EXPECT_EQ(Text(empty->ToString()), "TevloEngine.Events.TevloEvent TevloEngine.Events.TevloEvent");
}

TEST_F(Events, NestedInvokeAndThrowingListenersLeaveNoCallsBehind)
{
    m_Event->AddListener(EventProbe::Action("Reenter"));
    m_Event->AddListener(EventProbe::Action("First"));
    // Two calls are listed when Reenter starts the nested pass, which makes them four and runs
    // them all. With the outer "reenter" logged before that, the log has 1 + 4 = 5 entries.
    m_Event->Invoke0();
    // The nested pass appended to the one executing list and ran it from the
    // start, the outer entries included; emptying it ended the outer pass.
    EXPECT_EQ(Log(), (std::vector<std::string>{"reenter", "reenter", "first", "reenter", "first"}));
    // The next pass starts from an empty list.
    Log().clear();
    // Reenter's counter is above zero by now, so this pass is a plain one.
    m_Event->Invoke0();
    EXPECT_EQ(Log(), (std::vector<std::string>{"reenter", "first"}));

    auto* failing = static_cast<TevloEvent*>(NewTevloEvent(ScriptClassSlot<TevloEvent>::klass));
    failing->AddListener(EventProbe::Action("Throw"));
    failing->AddListener(EventProbe::Action("Second"));
    // Run twice because calls left over from the first pass would show up in the second. The log
    // still holds the two entries of the pass before, which is why the check below starts at its
    // third entry.
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(RaisedBy([&] { failing->Invoke0(); }), "System.InvalidOperationException: listener failed");
    // Each pass stopped at the throw; nothing of the first pass ran again.
    EXPECT_EQ(std::vector<std::string>(Log().begin() + 2, Log().end()), (std::vector<std::string>{"throw", "throw"}));
}

TEST_F(Events, ListenersAddedOrRemovedDuringAPassAndRemovalOfDuplicates)
{
    // The same delegate is added twice on purpose: it runs twice in a pass, and one removal takes
    // out both.
    TevloAction* first = EventProbe::Action("First");
    m_Event->AddListener(EventProbe::Action("AddDuring"));
    m_Event->AddListener(first);
    m_Event->AddListener(first);
    // AddDuring adds Second while the pass runs, but Second waits for the next one.
    m_Event->Invoke0();
    EXPECT_EQ(Log(), (std::vector<std::string>{"add", "first", "first"}));
    Log().clear();
    m_Event->RemoveListener(first);
    // The list is now AddDuring and one Second. This pass adds another Second, which again does
    // not run yet, so "second" is logged once.
    m_Event->Invoke0();
    EXPECT_EQ(Log(), (std::vector<std::string>{"add", "second"}));

    // A stored listener is not removed through the runtime list.
    Store(m_Target, "set_layer", PersistentListenerMode::Int)->m_Arguments->m_IntArgument = 3;
    const ScriptMethod* setLayer = ScriptClassFindMethod(ScriptClassSlot<TE::GameObject>::klass, "set_layer", 1, 0);
    // Names the base class's form, which removes by target and method instead of by delegate. Its
    // arguments match the stored call exactly, and the call must stay nonetheless.
    m_Event->TevloEventBase::RemoveListener(m_Target, ScriptMethodGetInfoObject(setLayer));
    // Set back to 0 so that the 3 found after the pass can come only from the stored call.
    m_Target->set_layer(0);
    m_Event->Invoke0();
    EXPECT_EQ(m_Target->get_layer(), 3);
}

TEST_F(Events, ObjectModeTakesTheNamedTypeAsItIs)
{
    // set_name takes a string: an object-mode record naming System.String
    // finds it, and the stored engine object, which is no string, goes as
    // null.
    PersistentCall* call = Store(m_Target, "set_name", PersistentListenerMode::Object);
    call->m_Arguments->m_ObjectArgumentAssemblyTypeName = Str("System.String, mscorlib");
    call->m_Arguments->m_ObjectArgument = m_Target;
    EXPECT_NE(m_Event->FindMethod(call), nullptr);
    // The empty name read below shows that the method did run and was given null in place of the
    // game object.
    m_Event->Invoke0();
    EXPECT_EQ(Text(m_Target->get_name()), "");

    // A destroyed object is passed as it is, and the typed call refuses it.
    m_Target->set_name(Str("target"));
    auto* gone = static_cast<TE::GameObject*>(ScriptObjectNew(ScriptClassSlot<TE::GameObject>::klass));
    gone->ConstructWithName(Str("gone"));
    TE::Object::DestroyImmediate(gone, false);
    call->m_Arguments->m_ObjectArgument = gone;
    // The pass above has already resolved the stored call; this makes the event resolve it anew
    // with the changed argument.
    m_Event->OnAfterDeserialize();
    EXPECT_EQ(RaisedBy([&] { m_Event->Invoke0(); }),
        "System.ArgumentException: Passed argument 'args[0]' is of the wrong type. Type:TevloEngine.GameObject Expected:System.String");
    // The exception came before the call, so the name set above is still there.
    EXPECT_EQ(Text(m_Target->get_name()), "target");

    // An unresolved name looks for a method taking TevloEngine.Object.
    call->m_Arguments->m_ObjectArgumentAssemblyTypeName = Str("No.Such.Type, Nowhere");
    // The method takes a string and not an engine object, so the search ends without a result and
    // without an exception.
    EXPECT_EQ(m_Event->FindMethod(call), nullptr);
    call->m_Arguments = nullptr;
    EXPECT_EQ(RaisedBy([&] { m_Event->FindMethod(call); }), "System.NullReferenceException: ");
}

TEST_F(Events, TypedCallsCheckTheirArguments)
{
    ScriptClass* single = ScriptGetCorlib().singleClass;
    // Builds a call for a listener with one float parameter; the class list given to both generic
    // lookups has to agree with that signature.
    BaseInvokableCall* call = NewInvokableCallForAction(GetInvokableCallClass(&single, 1),
        ScriptDelegateNew(GetTevloActionClass(&single, 1), nullptr, ScriptClassFindMethod(ScriptClassSlot<EventProbe>::klass, "Number", 1, 0)));
    // The elements are of the object class, so values have to be boxed before they are stored.
    auto* args = static_cast<ObjectArray*>(ScriptArrayNew(ScriptGetCorlib().objectClass, 1));
    float f = 1.5f;
    ScriptArraySetReference(args, 0, ScriptValueBox(single, &f));
    call->Invoke(args);
    EXPECT_EQ(Log(), (std::vector<std::string>{"number 1.500000"}));
    int32_t i = 2;
    // The type has to match exactly: an int is not widened to a float, as it would be in an
    // ordinary call.
    ScriptArraySetReference(args, 0, ScriptValueBox(ScriptGetCorlib().int32Class, &i));
    EXPECT_EQ(RaisedBy([&] { call->Invoke(args); }),
        "System.ArgumentException: Passed argument 'args[0]' is of the wrong type. Type:System.Int32 Expected:System.Single");
    // Null passes the type check, but there is no float to unbox from it, so the exception is a
    // different one.
    ScriptArraySetReference(args, 0, nullptr);
    EXPECT_EQ(RaisedBy([&] { call->Invoke(args); }), "System.NullReferenceException: ");
    // Both elements of the new array are null, yet the complaint is about the size, so the size is
    // checked before the elements.
    EXPECT_EQ(RaisedBy([&] { call->Invoke(static_cast<ObjectArray*>(ScriptArrayNew(ScriptGetCorlib().objectClass, 2))); }),
        "System.ArgumentException: Passed argument 'args' is invalid size. Expected size is 1");
    // Compares only the start of the text, which leaves the message after the exception's name
    // open.
    EXPECT_EQ(RaisedBy([&] { NewInvokableCall(GetInvokableCallClass(nullptr, 0), nullptr, nullptr); }).rfind(
                  "System.ArgumentNullException", 0),
        0u);
}
} // namespace
