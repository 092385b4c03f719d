// Handlers and callbacks that destroy what is being dispatched to, on a real
// overlay canvas through the touch module: the event system, the handler's
// own object, the pressed object, a group's other toggles, a slider from its
// own callback and a scroll view from its callbacks. Each gesture must run
// to its end without touching a destroyed object (these are the sanitizer
// tree's cases).
#include <string>
#include <vector>
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/ScrollRect.h"
#include "Libraries/UI/Scrollbar.h"
#include "Libraries/UI/Slider.h"
#include "Libraries/UI/Tests/UITouchFixture.h"
#include "Libraries/UI/Toggle.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"

namespace TevloEngine::EventSystems
{
std::vector<std::string>& HeardTeardown()
{
    static std::vector<std::string> heard;
    return heard;
}

// Notes every pointer event it gets and, on the one named by `when`,
// destroys `victim` (a game object or a component).
struct TeardownProbe : MonoBehaviour
{
    int32_t tag;
    int32_t when; // an EventKind, or -1 for never
    Object* victim;
    void Note(const char* what, EventKind kind)
    {
        HeardTeardown().push_back(std::to_string(tag) + ":" + what);
        if (int32_t(kind) == when && Object::op_Implicit(victim))
            Object::DestroyImmediate(victim, false);
    }
    void OnPointerEnter(PointerEventData*) { Note("enter", EventKind::PointerEnter); }
    void OnPointerExit(PointerEventData*) { Note("exit", EventKind::PointerExit); }
    void OnPointerDown(PointerEventData*) { Note("down", EventKind::PointerDown); }
    void OnPointerUp(PointerEventData*) { Note("up", EventKind::PointerUp); }
    void OnPointerClick(PointerEventData*) { Note("click", EventKind::PointerClick); }
};

struct TeardownDragProbe : MonoBehaviour
{
    int32_t tag;
    int32_t when;
    Object* victim;
    void Note(const char* what, EventKind kind)
    {
        HeardTeardown().push_back(std::to_string(tag) + ":" + what);
        if (int32_t(kind) == when && Object::op_Implicit(victim))
            Object::DestroyImmediate(victim, false);
    }
    void OnInitializePotentialDrag(PointerEventData*) { Note("potential", EventKind::InitializePotentialDrag); }
    void OnBeginDrag(PointerEventData*) { Note("begin", EventKind::BeginDrag); }
    void OnDrag(PointerEventData*) { Note("drag", EventKind::Drag); }
    void OnEndDrag(PointerEventData*) { Note("end", EventKind::EndDrag); }
    void OnDrop(PointerEventData*) { Note("drop", EventKind::Drop); }
};
} // namespace TevloEngine::EventSystems

namespace TevloEngine::UI
{
// A callback target: on its first call it unregisters `others` from
// `group` and destroys `victim`.
struct TeardownListener : ScriptObject
{
    ToggleGroup* group;
    ScriptArrayOf<Toggle*>* others;
    Object* victim;
    int32_t calls;
    void Act()
    {
        HeardTeardown().push_back("listener");
        if (calls++ != 0)
            return;
        if (others != nullptr && Object::op_Implicit(group))
            for (uintptr_t i = 0; i < ScriptArrayLength(others); ++i)
                group->UnregisterToggle(others->Data()[i]);
        if (Object::op_Implicit(victim))
            Object::DestroyImmediate(victim, false);
    }
    void OnBool(bool) { Act(); }
    void OnFloat(float) { Act(); }
    void OnVector(Vector2) { Act(); }
    static std::vector<std::string>& HeardTeardown() { return EventSystems::HeardTeardown(); }
};
} // namespace TevloEngine::UI

void RegisterTeardownTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::EventSystems;
    using TevloEngine::UI::TeardownListener;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    auto I = [](EventKind k) { return ExecuteEvents::InterfaceOf(k); };
    ScriptClassBuilder<TeardownProbe>(image, "UITests", "TeardownProbe", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Interface(I(EventKind::PointerEnter))
        .Interface(I(EventKind::PointerExit))
        .Interface(I(EventKind::PointerDown))
        .Interface(I(EventKind::PointerUp))
        .Interface(I(EventKind::PointerClick))
        .Field("tag", &TeardownProbe::tag)
        .Field("when", &TeardownProbe::when)
        .Field("victim", &TeardownProbe::victim)
        .Method<&TeardownProbe::OnPointerEnter>("OnPointerEnter", kVirtual)
        .Method<&TeardownProbe::OnPointerExit>("OnPointerExit", kVirtual)
        .Method<&TeardownProbe::OnPointerDown>("OnPointerDown", kVirtual)
        .Method<&TeardownProbe::OnPointerUp>("OnPointerUp", kVirtual)
        .Method<&TeardownProbe::OnPointerClick>("OnPointerClick", kVirtual);
    ScriptClassBuilder<TeardownDragProbe>(image, "UITests", "TeardownDragProbe", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Interface(I(EventKind::InitializePotentialDrag))
        .Interface(I(EventKind::BeginDrag))
        .Interface(I(EventKind::Drag))
        .Interface(I(EventKind::EndDrag))
        .Interface(I(EventKind::Drop))
        .Field("tag", &TeardownDragProbe::tag)
        .Field("when", &TeardownDragProbe::when)
        .Field("victim", &TeardownDragProbe::victim)
        .Method<&TeardownDragProbe::OnInitializePotentialDrag>("OnInitializePotentialDrag", kVirtual)
        .Method<&TeardownDragProbe::OnBeginDrag>("OnBeginDrag", kVirtual)
        .Method<&TeardownDragProbe::OnDrag>("OnDrag", kVirtual)
        .Method<&TeardownDragProbe::OnEndDrag>("OnEndDrag", kVirtual)
        .Method<&TeardownDragProbe::OnDrop>("OnDrop", kVirtual);
    ScriptClassBuilder<TeardownListener>(image, "UITests", "TeardownListener", ScriptGetCorlib().objectClass)
        .Field("group", &TeardownListener::group)
        .Field("others", &TeardownListener::others)
        .Field("victim", &TeardownListener::victim)
        .Field("calls", &TeardownListener::calls)
        .Method<&TeardownListener::OnBool>("OnBool")
        .Method<&TeardownListener::OnFloat>("OnFloat")
        .Method<&TeardownListener::OnVector>("OnVector");
}

namespace
{
namespace TE = TevloEngine;
namespace ES = TevloEngine::EventSystems;
using ES::EventKind;
using Strings = std::vector<std::string>;

class UITeardownTest : public UITouchCanvasTest
{
protected:
    void SetUp() override
    {
        ES::HeardTeardown().clear();
        UITouchCanvasTest::SetUp();
    }
    static Strings Heard() { return std::exchange(ES::HeardTeardown(), {}); }
    GameObject& ImageObject(const char* name, GameObject* parent, float width, float height)
    {
        GameObject& go = MakeUI(name, parent);
        Size(go, width, height);
        Add<TE::UI::Image>(go);
        return go;
    }
    TE::UI::TeardownListener* Listener()
    {
        auto* l = TE::UI::Support::NewObject<TE::UI::TeardownListener>();
        m_Handles.push_back(ScriptGCHandleNew(l, false));
        return l;
    }
    template<class Event>
    void ListenWith(Event* event, TE::UI::TeardownListener* listener, ScriptClass* argument, const char* method)
    {
        ScriptClass* args[] = {argument};
        event->AddAction(ScriptDelegateNew(TE::Events::GetTevloActionClass(args, 1), listener,
            ScriptClassFindMethod(ScriptClassSlot<TE::UI::TeardownListener>::klass, method, 1, 0)));
    }
};

enum Victim
{
    kEventSystemObject,
    kEventSystemComponent,
    kButton, // the pressed object
    kView,   // the dragging object, parent of the button
};

struct GestureCase
{
    const char* name;
    bool buttonActs; // the button's handler acts, else the view's
    EventKind when;
    Victim victim;
    Strings heard;
};
} // namespace

TEST_F(UITeardownTest, HandlersThatDestroyTheSystemTheirObjectOrThePressedObjectMidGesture)
{
    // A press on a button inside a dragging view, a 30 px drag, a release.
    // Tags: 1 the button (press and click), 2 the view (drags and drops).
    const GestureCase cases[] = {
        // The module's own teardown leaves the pointer, then the press under
        // way finishes its frame; no later frame runs.
        {"system object on down", true, EventKind::PointerDown, kEventSystemObject, {"1:enter", "1:down", "1:exit", "2:potential", "1:enter"}},
        {"system component on begin drag", false, EventKind::BeginDrag, kEventSystemComponent,
            {"1:enter", "1:down", "2:potential", "2:begin", "1:exit", "1:up", "2:drag"}},
        {"system object on end drag", false, EventKind::EndDrag, kEventSystemObject,
            {"1:enter", "1:down", "2:potential", "2:begin", "1:up", "2:drag", "2:drag", "2:drag", "2:drop", "2:end", "1:exit"}},
        // The press target gone, the touch drags nothing.
        {"own object on down", true, EventKind::PointerDown, kButton, {"1:enter", "1:down"}},
        {"own object and the pressed one below it on drag", false, EventKind::Drag, kView,
            {"1:enter", "1:down", "2:potential", "2:begin", "1:up", "2:drag"}},
        {"the pressed object on begin drag", false, EventKind::BeginDrag, kButton,
            {"1:enter", "1:down", "2:potential", "2:begin", "2:drag", "2:drag", "2:drag", "2:drop", "2:end"}},
        {"the dragging view on up", true, EventKind::PointerUp, kView, {"1:enter", "1:down", "2:potential", "2:begin", "1:up"}},
    };
    for (const GestureCase& c : cases)
    {
        MakeEventCanvas();
        GameObject& view = ImageObject("view", m_CanvasGo, 200, 200);
        GameObject& button = ImageObject("button", &view, 100, 40);
        auto* press = Add<ES::TeardownProbe>(button);
        press->tag = 1;
        press->when = -1;
        auto* drag = Add<ES::TeardownDragProbe>(view);
        drag->tag = 2;
        drag->when = -1;
        TE::Object* victim = nullptr;
        switch (c.victim)
        {
        case kEventSystemObject: victim = m_System->get_gameObject(); break;
        case kEventSystemComponent: victim = m_System; break;
        case kButton: victim = Managed<TE::GameObject>(&button); break;
        case kView: victim = Managed<TE::GameObject>(&view); break;
        }
        if (c.buttonActs)
        {
            press->when = int32_t(c.when);
            press->victim = victim;
        }
        else
        {
            drag->when = int32_t(c.when);
            drag->victim = victim;
        }
        // The system may be gone part way: frames go on through the last
        // live one, as the player's loop would stop calling a destroyed one.
        const int systemId = m_System->GetInstanceID();
        auto Run = [&](std::vector<HostTouch> touches) {
            if (Object::FindObjectByInstanceID(systemId) == nullptr || !TE::Object::op_Implicit(m_System))
            {
                m_Touches.touches = std::move(touches);
                return;
            }
            Frame(std::move(touches));
        };
        Run({});
        Run({Finger(200, 150, kTouchBegan)});
        for (int i = 1; i <= 3; ++i)
            Run({Finger(200 + 10.0f * float(i), 150, kTouchMoved)});
        Run({Finger(230, 150, kTouchEnded)});
        Run({});
        EXPECT_EQ(Heard(), c.heard) << c.name;
        EXPECT_FALSE(TE::Object::op_Implicit(victim)) << c.name;
        // The next case builds its own canvas and system.
        if (TE::Object::op_Implicit(m_System))
            TE::Object::DestroyImmediate(m_System->get_gameObject(), false);
        DestroyObjectChecked(m_CanvasGo, true);
    }
}

TEST_F(UITeardownTest, AToggleCallbackThatUnregistersAndDestroysTheOthers)
{
    auto* group = Add<TE::UI::ToggleGroup>(MakeUI("group"));
    group->set_allowSwitchOff(false);
    TE::UI::Toggle* toggles[4];
    GameObject* objects[4];
    for (int i = 0; i < 4; ++i)
    {
        objects[i] = &MakeUI(("toggle " + std::to_string(i + 1)).c_str());
        toggles[i] = Add<TE::UI::Toggle>(*objects[i]);
        toggles[i]->set_group(group);
    }
    toggles[0]->set_isOn(true);
    toggles[1]->m_IsOn = true; // on while it was not watched
    toggles[2]->m_IsOn = true;
    // The first's off callback drops every other toggle from the group and
    // destroys the third.
    TE::UI::TeardownListener* l = Listener();
    l->group = group;
    l->others = static_cast<ScriptArrayOf<TE::UI::Toggle*>*>(ScriptArrayNew(ScriptClassSlot<TE::UI::Toggle>::klass, 3));
    for (int i = 0; i < 3; ++i)
        ScriptArraySetReference(l->others, uintptr_t(i), toggles[i + 1]);
    l->victim = Managed<TE::GameObject>(objects[2]);
    ListenWith(toggles[0]->onValueChanged, l, ScriptGetCorlib().booleanClass, "OnBool");

    toggles[3]->set_isOn(true);
    EXPECT_EQ(Heard(), (Strings{"listener"}));
    EXPECT_FALSE(toggles[0]->get_isOn());
    EXPECT_TRUE(toggles[1]->get_isOn()); // no longer the group's to switch off
    EXPECT_FALSE(TE::Object::op_Implicit(toggles[2]));
    EXPECT_TRUE(toggles[3]->get_isOn());
    EXPECT_FALSE(group->AnyTogglesOn()); // the first is off and the group holds no other
    toggles[0]->set_isOn(true);
    EXPECT_TRUE(group->AnyTogglesOn());
}

TEST_F(UITeardownTest, ASliderCallbackThatDestroysTheSliderOnAMoveStep)
{
    MakeEventCanvas();
    GameObject& go = ImageObject("slider", m_CanvasGo, 200, 20);
    auto* slider = Add<TE::UI::Slider>(go);
    GameObject& area = MakeUI("handle area", &go);
    GameObject& handle = MakeUI("handle", &area);
    slider->set_handleRect(Managed<TE::RectTransform>(handle.QueryTransform()));
    slider->set_value(0.5f);
    TE::UI::TeardownListener* l = Listener();
    l->victim = Managed<TE::GameObject>(&go);
    ListenWith(slider->get_onValueChanged(), l, ScriptGetCorlib().singleClass, "OnFloat");
    auto* move = TE::UI::Support::NewObject<ES::AxisEventData>();
    m_Handles.push_back(ScriptGCHandleNew(move, false));
    move->Construct(m_System);
    move->set_moveDir(ES::MoveRight);
    EXPECT_TRUE(ES::ExecuteEvents::Execute(Managed<TE::GameObject>(&go), move, EventKind::Move));
    EXPECT_FALSE(TE::Object::op_Implicit(slider));
    EXPECT_EQ(Heard(), (Strings{"listener"}));
    Frame({});
}

TEST_F(UITeardownTest, ScrollViewCallbacksThatDestroyTheScrollView)
{
    // Through its own value callback, then through its scrollbar's in the
    // layout pass and in the late update.
    for (int round = 0; round < 3; ++round)
    {
        Heard();
        MakeEventCanvas();
        GameObject& view = ImageObject("view", m_CanvasGo, 200, 200);
        auto* scroll = Add<TE::UI::ScrollRect>(view);
        GameObject& content = MakeUI("content", &view);
        Size(content, 200, 600);
        scroll->set_content(Managed<TE::RectTransform>(content.QueryTransform()));
        GameObject& barGo = ImageObject("bar", m_CanvasGo, 20, 200);
        auto* bar = Add<TE::UI::Scrollbar>(barGo);
        scroll->set_verticalScrollbar(bar);
        TE::UI::TeardownListener* l = Listener();
        l->victim = Managed<TE::GameObject>(&view);
        if (round == 0)
            ListenWith(scroll->get_onValueChanged(), l, ScriptClassSlot<TE::Vector2>::klass, "OnVector");
        else if (round == 1)
            ListenWith(bar->get_onValueChanged(), l, ScriptGetCorlib().singleClass, "OnFloat");
        // The first layout pass writes the scrollbar (round 1 ends there);
        // a move then reports the position (round 0 ends there) and writes
        // the scrollbar again (round 2 ends there).
        Frame({});
        if (round == 2)
            ListenWith(bar->get_onValueChanged(), l, ScriptGetCorlib().singleClass, "OnFloat");
        if (TE::Object::op_Implicit(scroll))
        {
            scroll->set_verticalNormalizedPosition(0.25f);
            scroll->LateUpdate();
        }
        EXPECT_FALSE(TE::Object::op_Implicit(scroll)) << round;
        EXPECT_EQ(Heard(), (Strings{"listener"})) << round;
        // What still holds the destroyed view gets nothing done.
        scroll->LateUpdate();
        bar->set_value(0.2f);
        Frame({Finger(200, 150, kTouchEnded)});
        TE::Object::DestroyImmediate(m_System->get_gameObject(), false);
        DestroyObjectChecked(m_CanvasGo, true);
    }
}
