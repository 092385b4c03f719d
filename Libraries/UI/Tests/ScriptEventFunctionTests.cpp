// Event functions over a handler interface a script declares, dispatched
// through the dispatcher's members as a script finds them by name.
#include <string>
#include <vector>
#include "Libraries/UI/EventSystem.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Tools/TestMain/LogCapture.h"

namespace TevloEngine::EventSystems
{
// Puts a handler interface, a component and a static sender into the script runtime, then calls
// the dispatcher's generic members over them by name, as a script would. A dispatched event goes
// from the generic member through the delegate to PingSender::Send, which finds the component's
// OnPing. The probes write "tag:what" notes into one static list, and the tests read and empty it
// through the fixture's Heard. The classes must be registered before the fixture's SetUp, which
// looks them up by name.
std::vector<std::string>& HeardPings()
{
    static std::vector<std::string> heard;
    return heard;
}

// A script's own handler interface, and a component that handles it (and
// clicks); a negative tag throws after noting.
struct IPingHandler : IEventSystemHandler
{
};
struct PingProbe : MonoBehaviour
{
    // Has no initialiser here: the expected "0:click" further down relies on a freshly added
    // component holding 0.
    int32_t tag;
    void Note(const char* what)
    {
        // Noted before the throw, so a failing handler still shows in the list: tag -1 leaves
        // "-1:ping" and then raises.
        HeardPings().push_back(std::to_string(tag) + ":" + what);
        if (tag < 0)
            ScriptRaiseCorlib("System", "InvalidOperationException", "the ping fails");
    }
    void OnPing(BaseEventData*) { Note("ping"); }
    void OnPointerClick(PointerEventData*) { Note("click"); }
};
// The static method the script's event function points at: calls the
// interface operation on the handler.
struct PingSender : ScriptObject
{
    static void Send(IPingHandler* handler, BaseEventData* data)
    {
        // PingProbe does not derive from IPingHandler in C++, so a plain member call is
        // impossible. The interface's abstract method is looked up by name and parameter count,
        // then resolved to the override in the handler's own class.
        ScriptMethod* ping = ScriptClassFindMethod(ScriptClassSlot<IPingHandler>::klass, "OnPing", 1, 0);
        UI::Support::InvokeResolved<void>(UI::Support::ResolveOverride(handler, ping), ping, handler, data);
    }
};
} // namespace TevloEngine::EventSystems

void RegisterScriptEventFunctionTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::EventSystems;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    // Built first because PingProbe's registration below needs the finished interface class.
    ScriptClass* ping = ScriptClassBuilder<IPingHandler>(image, "UITests", "IPingHandler", nullptr,
        kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract)
                            .Interface(ScriptClassSlot<IEventSystemHandler>::klass)
                            .AbstractMethod<void, BaseEventData*>("OnPing");
    // A probe handles two interfaces, the script's own and the built-in click, so one component
    // serves both kinds of event function.
    ScriptClassBuilder<PingProbe>(image, "UITests", "PingProbe", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Interface(ping)
        .Interface(ExecuteEvents::InterfaceOf(EventKind::PointerClick))
        .Field("tag", &PingProbe::tag)
        .Method<&PingProbe::OnPing>("OnPing", kVirtual)
        .Method<&PingProbe::OnPointerClick>("OnPointerClick", kVirtual);
    // PingFunction looks Send up as a public static method by its exact parameter types, so a
    // change to the name or signature must be made in both places.
    ScriptClassBuilder<PingSender>(image, "UITests", "PingSender", ScriptGetCorlib().objectClass)
        .Method<&PingSender::Send>("Send");
}

namespace
{
namespace TE = TevloEngine;
namespace ES = TevloEngine::EventSystems;

ScriptClass* Find(const char* name) { return ScriptTypeFindByQualifiedName(name); }

class ScriptEventFunctionTest : public UILibraryTest
{
protected:
    void SetUp() override
    {
        // The list is static and outlives a test, so notes left by an earlier one are dropped
        // here.
        ES::HeardPings().clear();
        m_Events = Find("TevloEngine.EventSystems.ExecuteEvents, TevloUserInterface");
        m_Ping = Find("UITests.IPingHandler, UILibraryTests");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // classes without checking them again.
        ASSERT_NE(m_Events, nullptr);
        ASSERT_NE(m_Ping, nullptr);
    }
    void TearDown() override
    {
        for (uint32_t h : m_Handles)
            ScriptGCHandleFree(h);
        UILibraryTest::TearDown();
    }
    // Holds a garbage collector handle on the object until TearDown, since a pointer in a C++
    // local or argument array need not keep it alive. Returns its argument so that it can wrap a
    // creation.
    template<class T>
    T* Keep(T* o)
    {
        m_Handles.push_back(ScriptGCHandleNew(o, false));
        return o;
    }
    // Takes the notes and leaves the list empty, so each check sees just what was sent since the
    // one before.
    std::vector<std::string> Heard() { return std::exchange(ES::HeardPings(), {}); }
    ES::PingProbe* Probe(GameObject& go, int tag)
    {
        ES::PingProbe* p = Add<ES::PingProbe>(go);
        p->tag = tag;
        return p;
    }
    // The dispatcher's generic member for a handler interface, by name.
    const ScriptMethod* Generic(const char* name, int parameters, ScriptClass* handler)
    {
        // The 1 is the number of type parameters; the value parameters are counted separately, as
        // in 3 for Execute.
        ScriptMethod* definition = ScriptClassFindGenericMethod(m_Events, name, 1, parameters);
        EXPECT_NE(definition, nullptr) << name;
        // ASSERT macros cannot be used in a function that returns a value, so a missing member
        // gives null for the caller to assert on.
        return definition ? ScriptMethodMakeGeneric(definition, &handler, 1) : nullptr;
    }
    // EventFunction<IPingHandler> over PingSender.Send, made as a script
    // makes a delegate: its class by name, its method by name and types.
    ScriptObject* PingFunction()
    {
        ScriptClass* definition = Find("TevloEngine.EventSystems.ExecuteEvents/EventFunction`1, TevloUserInterface");
        EXPECT_NE(definition, nullptr);
        // Closes the open generic delegate over the script's interface; m_Ping's address serves as
        // a type argument array of one.
        ScriptClass* functionClass = ScriptClassMakeGenericInstance(definition, &m_Ping, 1);
        ScriptClass* types[] = {m_Ping, Find("TevloEngine.EventSystems.BaseEventData, TevloUserInterface")};
        const ScriptMethod* send = ScriptClassFindMethodByTypes(Find("UITests.PingSender, UILibraryTests"), "Send", types, 2,
            kScriptBindingStatic | kScriptBindingPublic);
        EXPECT_NE(send, nullptr);
        // The target is null because Send is static.
        return Keep(ScriptDelegateNew(functionClass, nullptr, send));
    }
    ES::PointerEventData* Pointer()
    {
        // The handle is taken before Construct runs, so the record is already held if construction
        // allocates.
        auto* p = Keep(TE::UI::Support::NewObject<ES::PointerEventData>());
        p->Construct(nullptr);
        return p;
    }
    static TE::GameObject* G(GameObject& go) { return Managed<TE::GameObject>(&go); }
    static ScriptObject* Call(const ScriptMethod* m, void** args, ScriptObject** exception = nullptr)
    {
        // A caller that passes no exception pointer gets no sign of a raised exception, as it
        // lands in this local and is dropped. A test that expects one must pass its own.
        ScriptObject* none = nullptr;
        return ScriptRuntimeInvoke(m, nullptr, args, exception ? exception : &none);
    }

    ScriptClass* m_Events = nullptr;
    ScriptClass* m_Ping = nullptr;
    std::vector<uint32_t> m_Handles;
};
} // namespace

TEST_F(ScriptEventFunctionTest, ExecuteHierarchyOverAScriptInterfaceReachesTheLowestHandlingObject)
{
    GameObject& grand = MakeUI("grand");
    GameObject& parent = MakeUI("parent", &grand);
    GameObject& child = MakeUI("child", &parent);
    // Both ancestors handle the ping and the child does not, so the single note "2:ping" shows
    // that the search stops at the nearest handler.
    Probe(grand, 1);
    Probe(parent, 2);
    const ScriptMethod* hierarchy = Generic("ExecuteHierarchy", 3, m_Ping);
    ASSERT_NE(hierarchy, nullptr);
    EXPECT_STREQ(ScriptTypeGetName(hierarchy->parameters[2]).c_str(),
        "TevloEngine.EventSystems.ExecuteEvents/EventFunction`1[UITests.IPingHandler]");
    void* args[] = {G(child), Pointer(), PingFunction()};
    EXPECT_EQ(Call(hierarchy, args), reinterpret_cast<ScriptObject*>(G(parent)));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"2:ping"}));

    // Nothing up the chain handles it: no object, nothing sent.
    GameObject& alone = MakeUI("alone");
    void* none[] = {G(alone), Pointer(), args[2]};
    EXPECT_EQ(Call(hierarchy, none), nullptr);
    EXPECT_TRUE(Heard().empty());

    // The lookup alone needs neither a record nor a function, and answers the same parent.
    const ScriptMethod* handler = Generic("GetEventHandler", 1, m_Ping);
    void* find[] = {G(child)};
    EXPECT_EQ(Call(handler, find), reinterpret_cast<ScriptObject*>(G(parent)));
}

TEST_F(ScriptEventFunctionTest, ExecuteCallsEveryHandlerAndLogsEachFailure)
{
    GameObject& go = MakeUI("target");
    // The failing probe is added first, so "3:ping" after "-1:ping" proves that its exception does
    // not end the loop.
    Probe(go, -1);
    Probe(go, 3);
    const ScriptMethod* execute = Generic("Execute", 3, m_Ping);
    ASSERT_NE(execute, nullptr);
    LogCapture log;
    void* args[] = {G(go), Pointer(), PingFunction()};
    ScriptObject* result = Call(execute, args);
    ASSERT_NE(result, nullptr);
    // The bool comes back boxed. It is true although one of the two handlers threw.
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(result)));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"-1:ping", "3:ping"}));
    EXPECT_TRUE(log.Contains("the ping fails"));

    // A null event function: each handler's call fails on its own.
    log.Clear();
    void* null[] = {G(go), Pointer(), nullptr};
    Call(execute, null);
    EXPECT_TRUE(Heard().empty());
    int nullReports = 0;
    // Counts messages, not occurrences: one that names the exception twice still adds 1. Two
    // handlers must give two reports.
    for (const std::string& m : log.Messages())
        nullReports += m.find("NullReferenceException") != std::string::npos;
    EXPECT_EQ(nullReports, 2);
}

TEST_F(ScriptEventFunctionTest, TheBuiltInFunctionsAreEventFunctionsOfTheirInterface)
{
    GameObject& go = MakeUI("target");
    Probe(go, 5);
    ScriptClass* click = ES::ExecuteEvents::InterfaceOf(ES::EventKind::PointerClick);
    ScriptObject* exception = nullptr;
    ScriptObject* function = Call(ScriptClassFindMethodByTypes(m_Events, "get_pointerClickHandler", nullptr, 0,
                                      kScriptBindingStatic | kScriptBindingPublic),
        nullptr, &exception);
    ASSERT_NE(function, nullptr);
    EXPECT_STREQ(ScriptTypeGetName(function->klass->byValType).c_str(),
        "TevloEngine.EventSystems.ExecuteEvents/EventFunction`1[TevloEngine.EventSystems.IPointerClickHandler]");

    // Through the generic Execute, and called on its own through Invoke.
    void* args[] = {G(go), Pointer(), function};
    Call(Generic("Execute", 3, click), args);
    const ScriptMethod* invoke = ScriptClassFindMethod(function->klass, "Invoke", 2, kScriptFindInstance);
    ASSERT_NE(invoke, nullptr);
    // Added after Execute has run, so that call reached just the probe tagged 5. Invoke is handed
    // this new handler directly and adds the one note "0:click".
    void* invokeArgs[] = {Add<ES::PingProbe>(go), Pointer()};
    ScriptRuntimeInvoke(invoke, function, invokeArgs, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"5:click", "0:click"}));
}

TEST_F(ScriptEventFunctionTest, ValidateEventDataAnswersTheRecordOrRaisesTheArgumentError)
{
    // Here the type argument is an event record class, not a handler interface.
    ScriptClass* pointerClass = Find("TevloEngine.EventSystems.PointerEventData, TevloUserInterface");
    const ScriptMethod* validate = Generic("ValidateEventData", 1, pointerClass);
    ASSERT_NE(validate, nullptr);
    EXPECT_EQ(validate->returnType.klass, pointerClass);
    ES::PointerEventData* pointer = Pointer();
    void* good[] = {pointer};
    // The same object comes back, typed as the class asked for.
    EXPECT_EQ(Call(validate, good), pointer);

    auto* base = Keep(TE::UI::Support::NewObject<ES::BaseEventData>());
    void* bad[] = {base};
    ScriptObject* exception = nullptr;
    Call(validate, bad, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->klass->fullName.c_str(), "System.ArgumentException");
    // The message names the type that was passed first, then the type that was expected.
    EXPECT_EQ(std::string(ScriptExceptionGetMessage(exception).c_str()),
        "Invalid type: TevloEngine.EventSystems.BaseEventData passed to event expecting TevloEngine.EventSystems.PointerEventData");
}
