// The dispatcher and the event system: handler order, hierarchy dispatch,
// failures inside handlers, the selection and its guard, module choice and
// the order of raycast hits.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include "Libraries/UI/EventSystem.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/Toggle.h"
#include "Libraries/UI/UIAssembly.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Runtime/Camera/Camera.h"
#include "Tools/TestMain/LogCapture.h"

namespace TevloEngine::EventSystems
{
// What the probes heard, as "tag:event".
std::vector<std::string>& HeardEvents()
{
    // Probes and modules write to one log, so calls on different objects appear in a single
    // sequence. It outlives a test, hence the clearing in the fixture's SetUp.
    static std::vector<std::string> heard;
    return heard;
}

// The change a RunChange probe makes, once.
std::function<void()>& ProbeChange()
{
    // One slot for all probes, so at most one change can be pending. A test may capture its locals
    // by reference, provided the probe fires before they go out of scope.
    static std::function<void()> change;
    return change;
}

// A handler of a few kinds that notes each event and may misbehave.
struct EventProbe : MonoBehaviour
{
    enum Action : int32_t
    {
        None,
        Throw,
        NestedDispatch, // a hierarchy dispatch of a click from `other`
        DestroySelf,    // its own game object, at once
        DestroyOther,   // `other`, at once
        SelectOther,    // asks the current event system to select `other`
        RunChange,      // runs the test's ProbeChange, once
    };
    int32_t tag;
    // Holds an Action. A value outside the enum does the same as None, through the default branch
    // of Note.
    int32_t action;
    GameObject* other;

    // Logs first and acts second, so the event is on record even when the action throws or
    // destroys the probe. Nothing after the switch touches a member, because DestroySelf and
    // DestroyOther may have removed this probe's own object by then.
    void Note(const char* what, BaseEventData* data)
    {
        HeardEvents().push_back(std::to_string(tag) + ":" + what);
        switch (action)
        {
        case Throw:
            // The raise leaves Note, so control does not run on into the nested dispatch below.
            ScriptRaiseCorlib("System", "InvalidOperationException", "the probe fails");
        case NestedDispatch:
            // Sends a click whatever event arrived here, which lets a test tell the inner dispatch
            // from the outer one by name.
            ExecuteEvents::ExecuteHierarchy(other, data, EventKind::PointerClick);
            break;
        case DestroySelf:
            Object::DestroyImmediate(get_gameObject(), false);
            break;
        case DestroyOther:
            Object::DestroyImmediate(other, false);
            break;
        case SelectOther:
            // Needs an enabled event system to be current. When run from a select handler, this is
            // the re-entrant call that the selection guard must refuse.
            EventSystem::get_current()->SetSelectedGameObject(other, data);
            break;
        case RunChange:
            // The slot is emptied before the call, so a change that sends events to another
            // RunChange probe does not run twice. The local keeps the function and its captures
            // alive while it runs.
            if (auto change = std::exchange(ProbeChange(), {}))
                change();
            break;
        default:
            break;
        }
    }
    void OnPointerEnter(PointerEventData* d) { Note("enter", d); }
    void OnPointerExit(PointerEventData* d) { Note("exit", d); }
    void OnPointerDown(PointerEventData* d) { Note("down", d); }
    void OnPointerClick(PointerEventData* d) { Note("click", d); }
    void OnSelect(BaseEventData* d) { Note("select", d); }
    void OnDeselect(BaseEventData* d) { Note("deselect", d); }
};

// A module whose answers the test sets; it notes its calls.
struct ProbeModule : BaseInputModule
{
    int32_t tag;
    bool supported;
    bool wants;
    void Note(const char* what) { HeardEvents().push_back(std::to_string(tag) + ":" + what); }
    bool IsModuleSupported() { return supported; }
    // Wanting to activate is necessary but not sufficient: the base's own conditions must hold
    // too. With wants false the base is not asked.
    bool ShouldActivateModule() { return wants && BaseInputModule::ShouldActivateModule(); }
    // This override and the two after it log without calling the base, so the log shows exactly
    // when the event system calls the module.
    void ActivateModule() { Note("activate"); }
    void DeactivateModule() { Note("deactivate"); }
    void Process() { Note("process"); }
};

// A raycaster that hits its own object once, with the sorting values and
// camera the test gives it.
struct FixedRaycaster : BaseRaycaster
{
    Camera* camera;
    // Copied into the hit, whereas sortOrderPriority is answered by the raycaster itself.
    int32_t sortingOrder;
    int32_t sortOrderPriority;
    Camera* get_eventCamera() { return camera; }
    int32_t get_sortOrderPriority() { return sortOrderPriority; }
    void Raycast(PointerEventData*, ScriptListOf<RaycastResult>* results)
    {
        RaycastResult hit{};
        hit.m_GameObject = get_gameObject();
        hit.module = this;
        hit.sortingOrder = sortingOrder;
        // The size before the add, so hits added to one list by these raycasters are numbered 0,
        // 1, 2 in the order they arrive.
        hit.index = float(results->_size);
        void* args[] = {&hit};
        // The hit goes in through the script list's own Add, found by name and argument count, so
        // growth and size stay the list's business. The struct is passed by address, as the one
        // entry of the argument array.
        ScriptMethod* add = ScriptClassFindMethod(results->klass, "Add", 1, kScriptFindInstance);
        add->thunk(add, results, args);
    }
};
} // namespace TevloEngine::EventSystems

void RegisterEventSystemTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::EventSystems;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    auto I = [](EventKind k) { return ExecuteEvents::InterfaceOf(k); };
    // The interfaces listed here decide which event kinds reach a probe. Drag is left out, and
    // several tests count on that when they expect a dispatch or a search to find no handler.
    ScriptClassBuilder<EventProbe>(image, "UITests", "EventProbe", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Interface(I(EventKind::PointerEnter))
        .Interface(I(EventKind::PointerExit))
        .Interface(I(EventKind::PointerDown))
        .Interface(I(EventKind::PointerClick))
        .Interface(I(EventKind::Select))
        .Interface(I(EventKind::Deselect))
        .Field("tag", &EventProbe::tag)
        .Field("action", &EventProbe::action)
        .Field("other", &EventProbe::other)
        .Method<&EventProbe::OnPointerEnter>("OnPointerEnter", kVirtual)
        .Method<&EventProbe::OnPointerExit>("OnPointerExit", kVirtual)
        .Method<&EventProbe::OnPointerDown>("OnPointerDown", kVirtual)
        .Method<&EventProbe::OnPointerClick>("OnPointerClick", kVirtual)
        .Method<&EventProbe::OnSelect>("OnSelect", kVirtual)
        .Method<&EventProbe::OnDeselect>("OnDeselect", kVirtual);
    ScriptClassBuilder<ProbeModule>(image, "UITests", "ProbeModule", ScriptClassSlot<BaseInputModule>::klass)
        .Field("tag", &ProbeModule::tag)
        .Field("supported", &ProbeModule::supported)
        .Field("wants", &ProbeModule::wants)
        .Method<&ProbeModule::IsModuleSupported>("IsModuleSupported", kVirtual)
        .Method<&ProbeModule::ShouldActivateModule>("ShouldActivateModule", kVirtual)
        .Method<&ProbeModule::ActivateModule>("ActivateModule", kVirtual)
        .Method<&ProbeModule::DeactivateModule>("DeactivateModule", kVirtual)
        .Method<&ProbeModule::Process>("Process", kVirtual);
    ScriptClassBuilder<FixedRaycaster>(image, "UITests", "FixedRaycaster", ScriptClassSlot<BaseRaycaster>::klass)
        .Field("camera", &FixedRaycaster::camera)
        .Field("sortingOrder", &FixedRaycaster::sortingOrder)
        .Field("sortOrderPriority", &FixedRaycaster::sortOrderPriority)
        .Method<&FixedRaycaster::get_eventCamera>("get_eventCamera", kVirtual)
        .Method<&FixedRaycaster::get_sortOrderPriority>("get_sortOrderPriority", kVirtual)
        .Method<&FixedRaycaster::Raycast>("Raycast", kVirtual);
}

namespace
{
namespace TE = TevloEngine;
namespace ES = TevloEngine::EventSystems;
using ES::EventKind;
using ES::EventProbe;
using ES::ExecuteEvents;

// Keeps records and lists alive while the test holds them in C++ locals.
class Keep
{
public:
    // The fixture owns the one Keep, so handles are released when a test ends and not at the end
    // of a loop round. Records made in a loop add up until then.
    ~Keep()
    {
        for (uint32_t h : m_Handles)
            ScriptGCHandleFree(h);
    }
    template<class T>
    T* operator()(T* o)
    {
        // The same pointer is returned, so an allocation can be wrapped directly and is held from
        // the moment it exists.
        m_Handles.push_back(ScriptGCHandleNew(o, false));
        return o;
    }

private:
    std::vector<uint32_t> m_Handles;
};

class UIEventsTest : public UILibraryTest
{
protected:
    void SetUp() override { ES::HeardEvents().clear(); }
    // Empties the log as it returns it, so each expectation covers just the events since the
    // previous call. Calling it twice for one step would give an empty second result.
    std::vector<std::string> Heard() { return std::exchange(ES::HeardEvents(), {}); }
    EventProbe* Probe(GameObject& go, int tag, int action = EventProbe::None, GameObject* other = nullptr)
    {
        // Components are dispatched in the order they were added, so the order of Probe calls on
        // an object is the order its tags are expected in the log.
        EventProbe* p = Add<EventProbe>(go);
        p->tag = tag;
        p->action = action;
        p->other = other != nullptr ? Managed<TE::GameObject>(other) : nullptr;
        return p;
    }
    ES::PointerEventData* Pointer()
    {
        // Held before Construct runs, so an allocation made in there cannot cost the test its
        // record.
        auto* p = m_Keep(TE::UI::Support::NewObject<ES::PointerEventData>());
        p->Construct(nullptr);
        return p;
    }
    // Tests compare dispatcher results with this by pointer, which relies on Managed giving one
    // wrapper per engine object.
    static TE::GameObject* G(GameObject& go) { return Managed<TE::GameObject>(&go); }
    Keep m_Keep;
};
} // namespace

TEST_F(UIEventsTest, ExecuteCallsEveryEnabledHandlerOfTheObjectInComponentOrder)
{
    GameObject& go = MakeUI("target");
    Probe(go, 1);
    EventProbe* disabled = Probe(go, 2);
    Probe(go, 3);
    // The middle one of three, so the expected log shows both that it is skipped and that the walk
    // goes on past it.
    disabled->set_enabled(false);
    ES::PointerEventData* data = Pointer();
    EXPECT_TRUE(ExecuteEvents::Execute(G(go), data, EventKind::PointerClick));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1:click", "3:click"}));

    // A kind no component handles, an inactive object and no object at all.
    EXPECT_FALSE(ExecuteEvents::Execute(G(go), data, EventKind::Drag));
    go.SetActive(false);
    EXPECT_FALSE(ExecuteEvents::Execute(G(go), data, EventKind::PointerClick));
    EXPECT_FALSE(ExecuteEvents::Execute(nullptr, data, EventKind::PointerClick));
    EXPECT_TRUE(Heard().empty());
}

TEST_F(UIEventsTest, AHandlerThatThrowsIsLoggedAndTheNextStillRuns)
{
    GameObject& go = MakeUI("target");
    Probe(go, 1, EventProbe::Throw);
    Probe(go, 2);
    LogCapture log;
    // True although a handler threw: the result tells that a handler was found, not that it
    // succeeded.
    EXPECT_TRUE(ExecuteEvents::Execute(G(go), Pointer(), EventKind::PointerClick));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1:click", "2:click"}));
    EXPECT_TRUE(log.Contains("the probe fails"));

    // A record of the wrong kind: the argument error, once per handler.
    log.Clear();
    // Click handlers take a PointerEventData, so the type check fails before either probe's body
    // is entered. Nothing is heard, not even from the throwing probe, yet Execute still reports
    // true.
    auto* base = m_Keep(TE::UI::Support::NewObject<ES::BaseEventData>());
    EXPECT_TRUE(ExecuteEvents::Execute(G(go), base, EventKind::PointerClick));
    EXPECT_TRUE(Heard().empty());
    const std::string expected =
        "Invalid type: TevloEngine.EventSystems.BaseEventData passed to event expecting TevloEngine.EventSystems.PointerEventData";
    int seen = 0;
    // Counts the messages that contain the text, so a prefix or a trailing stack trace does not
    // matter. Two probes give 2.
    for (const std::string& m : log.Messages())
        seen += m.find(expected) != std::string::npos ? 1 : 0;
    EXPECT_EQ(seen, 2);
}

TEST_F(UIEventsTest, HierarchyDispatchStopsAtTheLowestHandlerAndSearchesClimb)
{
    GameObject& grand = MakeUI("grand");
    GameObject& parent = MakeUI("parent", &grand);
    GameObject& child = MakeUI("child", &parent);
    Probe(grand, 1);
    ES::PointerEventData* data = Pointer();
    // Neither child nor parent has a handler yet, so the climb ends at grand.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(G(child), data, EventKind::PointerClick), G(grand));
    // This search climbs like the dispatch but calls no handler, as the log checked below shows.
    // CanHandleEvent asks about the given object alone and so answers false for child.
    EXPECT_EQ(ExecuteEvents::GetEventHandler<ES::IPointerClickHandler>(G(child)), G(grand));
    EXPECT_FALSE(ExecuteEvents::CanHandleEvent<ES::IPointerClickHandler>(G(child)));
    // A handler below grand now takes the click, and grand must not hear it a second time.
    Probe(parent, 2);
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(G(child), data, EventKind::PointerClick), G(parent));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1:click", "2:click"}));
    EXPECT_EQ(ExecuteEvents::GetEventHandler<ES::IDragHandler>(G(child)), nullptr);
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(G(child), data, EventKind::Drag), nullptr);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(UIEventsTest, AHierarchyDispatchCallsEveryHandlerOfTheObjectInOrder)
{
    // A few handlers, and more than the dispatcher copies onto its stack;
    // a toggle among the probes, so that handlers of two classes take turns.
    for (const int probes : {3, 10})
    {
        SCOPED_TRACE(probes);
        GameObject& top = MakeUI("top");
        GameObject& leaf = MakeUI("leaf", &top);
        std::vector<std::string> expected;
        TE::UI::Toggle* toggle = nullptr;
        for (int tag = 1; tag <= probes; ++tag)
        {
            // The second probe throws in both rounds, so the handlers after it also test that a
            // failure does not cut the walk short.
            Probe(top, tag, tag == 2 ? EventProbe::Throw : EventProbe::None);
            expected.push_back(std::to_string(tag) + ":click");
            // Placed right after the first probe, so the component order is probe 1, the toggle,
            // the throwing probe 2, then the rest. That makes 4 handlers in the first round and 11
            // in the second.
            if (tag == 1)
                toggle = Add<TE::UI::Toggle>(top);
        }
        ASSERT_NE(toggle, nullptr);
        // The toggle writes nothing to the log, so its turn is seen by its state flipping. Two
        // calls would flip it back and fail the check as well.
        const bool wasOn = toggle->get_isOn();
        LogCapture log;
        EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(G(leaf), Pointer(), EventKind::PointerClick), G(top));
        EXPECT_EQ(Heard(), expected);
        EXPECT_NE(toggle->get_isOn(), wasOn);
        // The failing probe is logged, and the handlers after it still run.
        EXPECT_EQ(log.Messages().size(), 1u);
    }
}

TEST_F(UIEventsTest, ANestedHierarchyDispatchLeavesTheOuterOneIntact)
{
    // The outer dispatch climbs from a leaf to `mid`, whose handler starts a
    // dispatch in another, deeper tree.
    GameObject& top = MakeUI("top");
    GameObject& mid = MakeUI("mid", &top);
    GameObject& leaf = MakeUI("leaf", &mid);
    GameObject& a = MakeUI("a");
    GameObject& b = MakeUI("b", &a);
    GameObject& c = MakeUI("c", &b);
    GameObject& d = MakeUI("d", &c);
    // The inner climb visits d, c, b and a before it finds this probe. That is longer than the
    // outer tree's three levels, so climb state shared by the two dispatches would be overwritten.
    Probe(a, 9);
    Probe(mid, 1, EventProbe::NestedDispatch, &d);
    // The outer result must still be mid, which was found before the inner dispatch began. The log
    // has the outer down first and the inner click second.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(G(leaf), Pointer(), EventKind::PointerDown), G(mid));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1:down", "9:click"}));
}

TEST_F(UIEventsTest, HandlersThatDestroyObjectsMidDispatch)
{
    // Its own object: the handler after it on that object is not called.
    GameObject& go = MakeUI("doomed");
    Probe(go, 1, EventProbe::DestroySelf);
    Probe(go, 2);
    // True because the first handler ran, even though the object is gone by the time the call
    // returns.
    EXPECT_TRUE(ExecuteEvents::Execute(G(go), Pointer(), EventKind::PointerClick));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1:click"}));

    // A parent destroyed by the child's handler during the exit walk.
    GameObject& parent = MakeUI("parent");
    GameObject& child = MakeUI("child", &parent);
    Probe(child, 3, EventProbe::DestroyOther, &parent);
    ES::PointerEventData* data = Pointer();
    // Places the pointer over child without sending any event, so the move to elsewhere begins
    // with an exit walk from child towards parent.
    data->set_pointerEnter(G(child));
    GameObject& elsewhere = MakeUI("elsewhere");
    auto* moduleGo = &MakeUI("module");
    Add<ES::EventSystem>(*moduleGo);
    auto* module = Add<ES::ProbeModule>(*moduleGo);
    ASSERT_NE(module, nullptr);
    module->HandlePointerExitAndEnter(data, G(elsewhere));
    // Destroying parent takes child with it while child's handler is still running. The walk has
    // to stop there, and the record must still move on to the new target.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"3:exit"}));
    EXPECT_EQ(data->get_pointerEnter(), G(elsewhere));
}

TEST_F(UIEventsTest, EveryChangeToTheHandlersIsSeenByTheNextDispatch)
{
    // top (1) > mid (2) > leaf, and `other` (3) apart. Each change is made
    // between two dispatches from the leaf, or by a handler of another object
    // between them; the second dispatch must land where the change puts it.
    struct Scene
    {
        // The probe on mid has its own field because three of the changes act on that component
        // and leave the object itself alone.
        GameObject *top, *mid, *leaf, *other;
        EventProbe* midProbe;
    };
    // The names tell which object should handle a click sent from leaf. For reparent, the climb
    // from leaf first meets mid and afterwards other. For deactivate, leaf becomes inactive in the
    // hierarchy along with mid, yet the climb still starts there and passes mid to reach top.
    struct Case
    {
        const char* name;
        // Used by the enable row: with mid's probe off, the first dispatch passes mid and lands on
        // top, and enabling brings the second one back to mid.
        bool midStartsDisabled;
        std::function<void(Scene&)> change;
        const char* before;
        const char* after; // null: no object handles it
    } cases[] = {
        {"add", false, [this](Scene& s) { Probe(*s.leaf, 4); }, "mid", "leaf"},
        {"remove", false, [](Scene& s) { TE::Object::DestroyImmediate(s.midProbe, false); }, "mid", "top"},
        {"destroy", false, [](Scene& s) { TE::Object::DestroyImmediate(G(*s.mid), false); }, "mid", nullptr},
        {"disable", false, [](Scene& s) { s.midProbe->set_enabled(false); }, "mid", "top"},
        {"enable", true, [](Scene& s) { s.midProbe->set_enabled(true); }, "top", "mid"},
        {"deactivate", false, [](Scene& s) { s.mid->SetActive(false); }, "mid", "top"},
        {"reparent", false, [](Scene& s) { s.leaf->QueryTransform()->SetParent(s.other->QueryTransform()); }, "mid",
            "other"},
    };
    for (const Case& c : cases)
        for (const bool inHandler : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (inHandler ? " inside a handler" : " between dispatches"));
            // A fresh tree for each run, as the changes are not undone: seven changes, each made
            // in two ways, give 14 trees.
            Scene s{};
            s.top = &MakeUI("top");
            s.mid = &MakeUI("mid", s.top);
            s.leaf = &MakeUI("leaf", s.mid);
            s.other = &MakeUI("other");
            Probe(*s.top, 1);
            s.midProbe = Probe(*s.mid, 2);
            Probe(*s.other, 3);
            if (c.midStartsDisabled)
                s.midProbe->set_enabled(false);
            const std::pair<const char*, GameObject*> names[] = {{"top", s.top}, {"mid", s.mid}, {"leaf", s.leaf}, {"other", s.other}};
            // A null name gives a null object, which is also what the dispatch returns when no
            // object handles the event.
            auto named = [&](const char* name) -> TE::GameObject* {
                for (const auto& [n, go] : names)
                    if (name != nullptr && std::string(n) == name)
                        return G(*go);
                return nullptr;
            };
            // Held because the destroy row removes leaf together with mid. The wrapper still has
            // to serve as the start of the second dispatch, which then finds no handler, not even
            // the one on top.
            TE::GameObject* leaf = m_Keep(G(*s.leaf));
            // Both expected objects are looked up before the change, while all four engine objects
            // are still alive.
            TE::GameObject* expectedBefore = named(c.before);
            TE::GameObject* expectedAfter = named(c.after);
            ES::PointerEventData* data = Pointer();
            // Dispatch and search both run once before the change, so anything they remember about
            // the tree is in place and would be stale if the change went unnoticed.
            EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(leaf, data, EventKind::PointerClick), expectedBefore);
            EXPECT_EQ(ExecuteEvents::GetEventHandler<ES::IPointerClickHandler>(leaf), expectedBefore);
            if (inHandler)
            {
                GameObject& trigger = MakeUI("trigger");
                // The trigger stands outside the tree and is fired with a down event, so it takes
                // no part in the clicks being measured. Its handler makes the change while a
                // dispatch is still in progress.
                Probe(trigger, 9, EventProbe::RunChange);
                ES::ProbeChange() = [&] { c.change(s); };
                EXPECT_TRUE(ExecuteEvents::Execute(G(trigger), data, EventKind::PointerDown));
                // An empty slot shows that the probe took the change; without this a round in
                // which nothing changed could be misread.
                EXPECT_FALSE(ES::ProbeChange());
            }
            else
                c.change(s);
            EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(leaf, data, EventKind::PointerClick), expectedAfter);
            EXPECT_EQ(ExecuteEvents::GetEventHandler<ES::IPointerClickHandler>(leaf), expectedAfter);
            // This test judges return values, so the log is thrown away before the next round.
            Heard();
        }
}

TEST_F(UIEventsTest, TheSelectionSendsDeselectThenSelectAndRefusesReentry)
{
    GameObject& systemGo = MakeUI("events");
    ES::EventSystem* system = Add<ES::EventSystem>(systemGo);
    ASSERT_EQ(ES::EventSystem::get_current(), system);
    EXPECT_EQ(system->get_pixelDragThreshold(), 5);
    EXPECT_TRUE(system->get_sendNavigationEvents());
    GameObject& a = MakeUI("a");
    GameObject& b = MakeUI("b");
    GameObject& c = MakeUI("c");
    Probe(a, 1);
    // Selecting b makes its handler ask for c while b's own selection is still under way.
    Probe(b, 2, EventProbe::SelectOther, &c);
    Probe(c, 3);

    system->SetSelectedGameObjectPlain(G(a));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1:select"}));
    system->SetSelectedGameObjectPlain(G(a)); // already selected: nothing
    EXPECT_TRUE(Heard().empty());

    LogCapture log;
    system->SetSelectedGameObjectPlain(G(b)); // b's select handler tries to select c
    // The old object hears its deselect before the new one hears its select. The request for c is
    // refused, so tag 3 is missing and b stays selected.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1:deselect", "2:select"}));
    EXPECT_EQ(system->get_currentSelectedGameObject(), G(b));
    // The guard must be down again once the call is over, or the selection of null below would be
    // refused too.
    EXPECT_FALSE(system->get_alreadySelecting());
    ASSERT_EQ(log.Messages().size(), 1u);
    // A search from position 0 backwards can match only at the start, so this is a prefix test and
    // leaves open what follows the text.
    EXPECT_EQ(log.Messages()[0].rfind("Attempting to select c (TevloEngine.GameObject)while already selecting an object.", 0), 0u)
        << log.Messages()[0];

    system->SetSelectedGameObjectPlain(nullptr);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"2:deselect"}));
    // Null although a and b have both been selected, so this is no history of the selection.
    EXPECT_EQ(system->get_lastSelectedGameObject(), nullptr);
}

TEST_F(UIEventsTest, OnlyTheFirstEnabledSystemUpdatesAndAModuleChangeCostsAFrame)
{
    GameObject& firstGo = MakeUI("first");
    ES::EventSystem* first = Add<ES::EventSystem>(firstGo);
    GameObject& secondGo = MakeUI("second");
    ES::EventSystem* second = Add<ES::EventSystem>(secondGo);
    // A system enabled while another is current does not take over.
    EXPECT_EQ(ES::EventSystem::get_current(), first);

    auto* idle = Add<ES::ProbeModule>(firstGo);
    auto* eager = Add<ES::ProbeModule>(firstGo);
    idle->tag = 1;
    idle->supported = true;
    eager->tag = 2;
    eager->supported = true;
    // Both modules sit on firstGo, and it is that object's system which lists them.
    ASSERT_EQ(first->m_SystemInputModules->_size, 2);

    // Nobody wants to activate: the first supported one is chosen, and that
    // frame processes nothing.
    first->Update();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1:activate"}));
    first->Update();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1:process"}));
    // The second one wants to: the change costs the frame.
    eager->wants = true;
    first->Update();
    // The old module is told to stop before the new one starts. Neither processes in this frame,
    // and tag 2 gets its first process call in the next.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1:deactivate", "2:activate"}));
    first->Update();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"2:process"}));
    second->Update(); // not current: nothing
    EXPECT_TRUE(Heard().empty());

    // Disabling the current system leaves none current, even with another
    // one enabled.
    first->set_enabled(false);
    // Disabling the system also deactivates the module it was running.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"2:deactivate"}));
    EXPECT_EQ(ES::EventSystem::get_current(), nullptr);
    EXPECT_EQ(first->get_currentInputModule(), nullptr);
    // The second system has been enabled all along but was not promoted when the current one went.
    // It takes a new enable, with no system current, to claim the place.
    second->set_enabled(false);
    second->set_enabled(true);
    EXPECT_EQ(ES::EventSystem::get_current(), second);

    // A disabled module leaves the list.
    first->set_enabled(true);
    // Only eager is left, hence the size of 1.
    idle->set_enabled(false);
    EXPECT_EQ(first->m_SystemInputModules->_size, 1);
}

TEST_F(UIEventsTest, MoveDirectionsAndTheCommonRoot)
{
    // The expected values fit a dead zone on the vector's length: (0.5, -0.5) has length about
    // 0.71 and counts, though neither axis reaches 0.6, while 0.59 on one axis does not. A length
    // of exactly 0.6 passes. When both axes are equally strong the vertical one wins, so (-0.7,
    // 0.7) is up.
    const struct
    {
        float x, y;
        ES::MoveDirection expected;
    } cases[] = {
        {0.6f, 0.0f, ES::MoveRight},
        {0.59f, 0.0f, ES::MoveNone},
        {0.5f, -0.5f, ES::MoveDown},
        {-0.7f, 0.7f, ES::MoveUp},
        {-0.7f, 0.1f, ES::MoveLeft},
        {0.3f, 0.0f, ES::MoveNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ES::BaseInputModule::DetermineMoveDirection(c.x, c.y), c.expected) << c.x << ", " << c.y;

    GameObject& root = MakeUI("root");
    GameObject& a = MakeUI("a", &root);
    GameObject& a1 = MakeUI("a1", &a);
    GameObject& b = MakeUI("b", &root);
    GameObject& other = MakeUI("other");
    EXPECT_EQ(ES::BaseInputModule::FindCommonRoot(G(a1), G(b)), G(root));
    // An object counts as its own root: a is the parent of a1, and the answer is a itself, not
    // root.
    EXPECT_EQ(ES::BaseInputModule::FindCommonRoot(G(a1), G(a)), G(a));
    EXPECT_EQ(ES::BaseInputModule::FindCommonRoot(G(a1), G(other)), nullptr);
    EXPECT_EQ(ES::BaseInputModule::FindCommonRoot(nullptr, G(a)), nullptr);
}

TEST_F(UIEventsTest, ExitAndEnterWalkOnlyUpToTheCommonParent)
{
    GameObject& root = MakeUI("root");
    GameObject& parent = MakeUI("parent", &root);
    GameObject& child = MakeUI("child", &parent);
    GameObject& sibling = MakeUI("sibling", &parent);
    Probe(root, 1);
    Probe(parent, 2);
    Probe(child, 3);
    Probe(sibling, 4);
    GameObject& systemGo = MakeUI("events");
    Add<ES::EventSystem>(systemGo);
    auto* module = Add<ES::ProbeModule>(systemGo);
    ES::PointerEventData* data = Pointer();

    // There is no previous target and so no common parent: enter events go from child all the way
    // up to root.
    module->HandlePointerExitAndEnter(data, G(child));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"3:enter", "2:enter", "1:enter"}));
    // The common parent of the two is `parent`, which the pointer has not left. Neither it nor
    // root hears anything, just the two children.
    module->HandlePointerExitAndEnter(data, G(sibling));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"3:exit", "4:enter"}));
    module->HandlePointerExitAndEnter(data, G(sibling)); // the same target: nothing
    EXPECT_TRUE(Heard().empty());
    // With no new target, the exit walk has no common parent to stop at and runs to the top.
    module->HandlePointerExitAndEnter(data, nullptr);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"4:exit", "2:exit", "1:exit"}));
    EXPECT_EQ(data->get_pointerEnter(), nullptr);
}

TEST_F(UIEventsTest, RaycastHitsFollowOneKeyWhateverTheRegistrationOrder)
{
    // Cameras of depth 0 and 1 with orders 5 and 0, and a raycaster without
    // a camera at order 3: compared pairwise by the old rules these form a
    // cycle; the one key puts the camera-less one first, then by depth.
    GameObject& systemGo = MakeUI("events");
    ES::EventSystem* system = Add<ES::EventSystem>(systemGo);
    GameObject& cameras = MakeUI("cameras");
    GameObject& nearGo = MakeUI("near", &cameras);
    GameObject& farGo = MakeUI("far", &cameras);
    Component* nearNative = AddNative(nearGo, "Camera");
    Component* farNative = AddNative(farGo, "Camera");
    // The depth is set on the engine's own camera class, while the raycasters below are given the
    // script wrappers of the same two cameras.
    static_cast<::Camera*>(nearNative)->SetDepth(1.0f);
    static_cast<::Camera*>(farNative)->SetDepth(0.0f);
    auto* nearCamera = Managed<TE::Camera>(nearNative);
    auto* farCamera = Managed<TE::Camera>(farNative);

    // All six orders of three raycasters. A comparison that forms a cycle may sort one order
    // correctly and fail another, so one order would prove little.
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders)
    {
        GameObject& host = MakeUI("host");
        // The three arrays run in parallel: index 0 is depth 0 with order 5, index 1 is depth 1
        // with order 0, and index 2 has no camera and order 3.
        GameObject* hitGo[3] = {&MakeUI("depth0", &host), &MakeUI("depth1", &host), &MakeUI("none", &host)};
        TE::Camera* cams[3] = {farCamera, nearCamera, nullptr};
        const int sorting[3] = {5, 0, 3};
        for (int i : order)
        {
            // A raycaster joins the manager's list when it is added, so walking `order` sets the
            // registration order.
            auto* r = Add<ES::FixedRaycaster>(*hitGo[i]);
            r->camera = cams[i];
            r->sortingOrder = sorting[i];
        }
        // RaycastAll fills a script list, so its class is built from the element type's class and
        // the list is held until the test ends.
        auto* results = m_Keep(static_cast<ScriptListOf<ES::RaycastResult>*>(
            ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<ES::RaycastResult>::klass))));
        system->RaycastAll(Pointer(), results);
        std::vector<TE::GameObject*> got;
        for (int32_t i = 0; i < results->_size; ++i)
            got.push_back(results->Items()->Data()[i].m_GameObject);
        // Indexes 2, 1, 0 stand for no camera, depth 1, depth 0. The streamed digits name the
        // registration order that failed.
        EXPECT_EQ(got, (std::vector<TE::GameObject*>{G(*hitGo[2]), G(*hitGo[1]), G(*hitGo[0])}))
            << order[0] << order[1] << order[2];
        // Takes this round's three raycasters off the manager's list; left there, their hits would
        // turn up in the next round. The cameras hang from another object and stay.
        DestroyObjectChecked(&host, true);
    }

    // Two hits of one raycaster with equal sorting values: distance, then index.
    ES::RaycastResult a{}, b{};
    a.distance = 2.0f;
    b.distance = 1.0f;
    EXPECT_GT(ES::EventSystem::RaycastComparer(a, b), 0);
    b.distance = 2.0f;
    a.index = 0.0f;
    b.index = 1.0f;
    EXPECT_LT(ES::EventSystem::RaycastComparer(a, b), 0);
    // Distances are still equal and a still has the lower index, so b coming first shows that
    // depth is compared before index.
    a.depth = 0;
    b.depth = 3; // the greater depth first
    EXPECT_GT(ES::EventSystem::RaycastComparer(a, b), 0);
}

TEST(UIEventClasses, FieldsAreRegisteredInSerializedOrder)
{
    // Each row lists the fields registered on that class itself, with inherited ones belonging to
    // the class that declares them. An empty list means the class adds none. The order matters, so
    // a field moved within a class has to be moved here too.
    const struct
    {
        const char* nameSpace;
        const char* name;
        std::vector<std::string> fields;
    } rows[] = {
        {"TevloEngine.EventSystems", "EventSystem",
            {"m_SystemInputModules", "m_CurrentInputModule", "m_FirstSelected", "m_sendNavigationEvents", "m_DragThreshold",
                "m_CurrentSelected", "m_SelectionGuard", "m_DummyData"}},
        {"TevloEngine.EventSystems", "BaseInputModule", {"m_RaycastResultCache", "m_AxisEventData", "m_EventSystem", "m_BaseEventData"}},
        {"TevloEngine.EventSystems", "PointerInputModule", {"m_PointerData", "m_MouseState"}},
        {"TevloEngine.EventSystems", "StandaloneInputModule",
            {"m_NextAction", "m_LastMousePosition", "m_MousePosition", "m_HorizontalAxis", "m_VerticalAxis", "m_SubmitButton",
                "m_CancelButton", "m_InputActionsPerSecond", "m_AllowActivationOnMobileDevice"}},
        {"TevloEngine.EventSystems", "TouchInputModule", {"m_LastMousePosition", "m_MousePosition", "m_AllowActivationOnStandalone"}},
        {"TevloEngine.EventSystems", "PhysicsRaycaster", {"m_EventCamera", "m_EventMask"}},
        {"TevloEngine.EventSystems", "Physics2DRaycaster", {}},
        {"TevloEngine.UI", "GraphicRaycaster",
            {"m_IgnoreReversedGraphics", "m_BlockingObjects", "m_BlockingMask", "m_Canvas", "m_RaycastResults"}},
        {"TevloEngine.UI", "ColorBlock",
            {"m_NormalColor", "m_HighlightedColor", "m_PressedColor", "m_DisabledColor", "m_ColorMultiplier", "m_FadeDuration"}},
        {"TevloEngine.UI", "SpriteState", {"m_HighlightedSprite", "m_PressedSprite", "m_DisabledSprite"}},
        {"TevloEngine.UI", "AnimationTriggers", {"m_NormalTrigger", "m_HighlightedTrigger", "m_PressedTrigger", "m_DisabledTrigger"}},
        {"TevloEngine.UI", "Navigation", {"m_Mode", "m_SelectOnUp", "m_SelectOnDown", "m_SelectOnLeft", "m_SelectOnRight"}},
        {"TevloEngine.UI", "Selectable",
            {"m_Navigation", "m_Transition", "m_Colors", "m_SpriteState", "m_AnimationTriggers", "m_Interactable", "m_TargetGraphic",
                "m_GroupsAllowInteraction", "m_CurrentSelectionState", "m_CanvasGroupCache", "<isPointerInside>k__BackingField",
                "<isPointerDown>k__BackingField", "<hasSelection>k__BackingField"}},
        {"TevloEngine.UI", "Button", {"m_OnClick"}},
    };
    ScriptImage* image = ScriptImageFind(kUIAssembly);
    ASSERT_NE(image, nullptr);
    RtString error;
    // Checks the layouts of the whole image, including classes that have no row in the table, and
    // prints the reason if one does not fit.
    EXPECT_TRUE(ScriptImageCheckLayouts(image, &error)) << error.c_str();
    for (const auto& row : rows)
    {
        ScriptClass* k = ScriptClassFromName(image, row.nameSpace, row.name);
        ASSERT_NE(k, nullptr) << row.name;
        // Static fields are filtered out, as they take no place in an instance. The rest is
        // compared as one list, so a missing, extra or swapped field fails the row.
        std::vector<std::string> fields;
        for (const ScriptField* f : k->fields)
            if (!(f->flags & kScriptFieldStatic))
                fields.push_back(f->name.c_str());
        EXPECT_EQ(fields, row.fields) << row.name;
    }
    // Every handler interface extends the marker and declares its one operation.
    for (int k = 0; k < int(EventKind::Count); ++k)
    {
        // Kinds are walked by number from 0 up to Count, so a kind added before Count is checked
        // without a change here. It needs an interface of its own with exactly one method.
        ScriptClass* handler = ExecuteEvents::InterfaceOf(EventKind(k));
        ASSERT_NE(handler, nullptr) << k;
        EXPECT_TRUE(ScriptClassIsSubclassOf(handler, ScriptClassSlot<ES::IEventSystemHandler>::klass)) << handler->name.c_str();
        EXPECT_EQ(handler->methods.size(), 1u) << handler->name.c_str();
    }
}
