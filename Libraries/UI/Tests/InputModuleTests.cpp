// The pointer modules on stepped frames: touches from a test host, unscaled
// time from a clock that moves only when the test says so, and a raycaster
// that hits what the test aims at.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/InputModules.h"
#include "Libraries/UI/Raycasters.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "ScriptApi/Core/Tests/PlayerTestDoubles.h"

namespace TevloEngine::EventSystems
{
// Steps touch input and canvas casts one frame at a time and checks the exact order of what
// handlers hear and what casts hit. Probe behaviours append strings such as "1:down" to one static
// list, which the touch tests take and empty as they go, so an expectation covers the events since
// the last read. The probe classes must be registered with the script runtime before a fixture
// adds them. Touch tests send touches and time through Frame; canvas tests cast at a real overlay
// canvas, either after a full canvas update or with nothing refreshed first.
std::vector<std::string>& HeardGestures()
{
    static std::vector<std::string> heard;
    return heard;
}

// Hits `left` left of `split` and `right` from there on (either may be none).
struct AimRaycaster : BaseRaycaster
{
    GameObject* left;
    GameObject* right;
    float split;
    Camera* get_eventCamera() { return nullptr; }
    void Raycast(PointerEventData* eventData, ScriptListOf<RaycastResult>* results)
    {
        // The split itself belongs to the right side: with split at 100, x = 99.9 picks left and x
        // = 100 picks right.
        GameObject* target = eventData->get_position().x < split ? left : right;
        // The engine's own truth test, not a plain null compare, since a test may still aim at an
        // object that a handler has destroyed.
        if (!Object::op_Implicit(target))
            return;
        RaycastResult hit{};
        hit.m_GameObject = target;
        hit.module = this;
        // The count before the add, so the first hit in an empty list gets index 0.
        hit.index = float(results->_size);
        // The hit is a struct, so the argument array carries its address. It is a local, and the
        // call must be done with it before Raycast returns.
        void* args[] = {&hit};
        ScriptMethod* add = ScriptClassFindMethod(results->klass, "Add", 1, kScriptFindInstance);
        add->thunk(add, results, args);
    }
};

// A button-like handler: hover, press and click.
struct PressProbe : MonoBehaviour
{
    // Press sets just the tag, so an ordinary probe relies on a fresh object's action reading as
    // None, which is 0.
    enum Action : int32_t
    {
        None,
        DestroySelfOnDown,
        DestroyOtherOnClick,
    };
    int32_t tag;
    int32_t action;
    // Read only when action is DestroyOtherOnClick, so it can stay unset for the other actions.
    GameObject* other;
    void Note(const std::string& what) { HeardGestures().push_back(std::to_string(tag) + ":" + what); }
    void OnPointerEnter(PointerEventData*) { Note("enter"); }
    void OnPointerExit(PointerEventData*) { Note("exit"); }
    void OnPointerDown(PointerEventData*)
    {
        // Noted before the destruction, so the event is on record even though the object is gone
        // when control returns to the module.
        Note("down");
        if (action == DestroySelfOnDown)
            Object::DestroyImmediate(get_gameObject(), false);
    }
    void OnPointerUp(PointerEventData*) { Note("up"); }
    void OnPointerClick(PointerEventData* d)
    {
        // The count is part of the text: a second click in a series on tag 1 reads "1:click2".
        Note("click" + std::to_string(d->get_clickCount()));
        if (action == DestroyOtherOnClick)
            Object::DestroyImmediate(other, false);
    }
};

// A scrolling-view-like handler: drags and drops.
struct DragProbe : MonoBehaviour
{
    int32_t tag;
    void Note(const char* what) { HeardGestures().push_back(std::to_string(tag) + ":" + what); }
    void OnInitializePotentialDrag(PointerEventData*) { Note("potential"); }
    void OnBeginDrag(PointerEventData*) { Note("begin"); }
    void OnDrag(PointerEventData*) { Note("drag"); }
    void OnEndDrag(PointerEventData*) { Note("end"); }
    void OnDrop(PointerEventData*) { Note("drop"); }
};
// A raycast filter that, the first time it is asked, moves `other` to the
// point it is asked about: script code that runs in the middle of a cast.
struct MovingFilter : MonoBehaviour
{
    GameObject* other;
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera*)
    {
        // Canvas points and world positions coincide on the overlay canvas used here, so the
        // screen point serves directly as the new position.
        if (Object::op_Implicit(other))
            other->get_transform()->set_position(Vector3{screenPoint.x, screenPoint.y, 0.0f});
        // Clearing the field makes the move happen once; later questions fail the test above and
        // leave the scene alone.
        other = nullptr;
        // The filter accepts the point, so its own graphic stays in the result next to the one it
        // moved.
        return true;
    }
};
} // namespace TevloEngine::EventSystems

// Base classes and handler interfaces are read from their slots during this call, so those must
// already be filled in when it runs.
void RegisterInputModuleTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::EventSystems;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    // The interface decides which events a probe can receive. PressProbe lists no drag kinds and
    // DragProbe no press kinds, which lets one touch press a button and drag its parent.
    auto I = [](EventKind k) { return ExecuteEvents::InterfaceOf(k); };
    ScriptClassBuilder<AimRaycaster>(image, "UITests", "AimRaycaster", ScriptClassSlot<BaseRaycaster>::klass)
        .Field("left", &AimRaycaster::left)
        .Field("right", &AimRaycaster::right)
        .Field("split", &AimRaycaster::split)
        .Method<&AimRaycaster::get_eventCamera>("get_eventCamera", kVirtual)
        .Method<&AimRaycaster::Raycast>("Raycast", kVirtual);
    ScriptClassBuilder<PressProbe>(image, "UITests", "PressProbe", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Interface(I(EventKind::PointerEnter))
        .Interface(I(EventKind::PointerExit))
        .Interface(I(EventKind::PointerDown))
        .Interface(I(EventKind::PointerUp))
        .Interface(I(EventKind::PointerClick))
        .Field("tag", &PressProbe::tag)
        .Field("action", &PressProbe::action)
        .Field("other", &PressProbe::other)
        .Method<&PressProbe::OnPointerEnter>("OnPointerEnter", kVirtual)
        .Method<&PressProbe::OnPointerExit>("OnPointerExit", kVirtual)
        .Method<&PressProbe::OnPointerDown>("OnPointerDown", kVirtual)
        .Method<&PressProbe::OnPointerUp>("OnPointerUp", kVirtual)
        .Method<&PressProbe::OnPointerClick>("OnPointerClick", kVirtual);
    ScriptClassBuilder<MovingFilter>(image, "UITests", "MovingFilter", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Interface(ScriptClassSlot<TevloEngine::ICanvasRaycastFilter>::klass)
        .Field("other", &MovingFilter::other)
        .Method<&MovingFilter::IsRaycastLocationValid>("IsRaycastLocationValid", kVirtual);
    ScriptClassBuilder<DragProbe>(image, "UITests", "DragProbe", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Interface(I(EventKind::InitializePotentialDrag))
        .Interface(I(EventKind::BeginDrag))
        .Interface(I(EventKind::Drag))
        .Interface(I(EventKind::EndDrag))
        .Interface(I(EventKind::Drop))
        .Field("tag", &DragProbe::tag)
        .Method<&DragProbe::OnInitializePotentialDrag>("OnInitializePotentialDrag", kVirtual)
        .Method<&DragProbe::OnBeginDrag>("OnBeginDrag", kVirtual)
        .Method<&DragProbe::OnDrag>("OnDrag", kVirtual)
        .Method<&DragProbe::OnEndDrag>("OnEndDrag", kVirtual)
        .Method<&DragProbe::OnDrop>("OnDrop", kVirtual);
}

namespace
{
namespace TE = TevloEngine;
namespace ES = TevloEngine::EventSystems;
using Strings = std::vector<std::string>;

// Adds nothing to ManualClock; time moves when Frame adds to its ticks.
class SteppedClock : public ManualClock
{
};

// Movement is expressed by giving the same id a different position in the next frame, for example
// x = 10 and then x = 15.
HostTouch Finger(int id, float x, float y, int phase)
{
    HostTouch t;
    t.fingerId = id;
    t.position = Vector2f(x, y);
    t.rawPosition = t.position;
    t.phase = phase;
    return t;
}

// An event system with a touch module, a raycaster split at x = 100 and
// frames stepped by hand.
class UITouchTest : public UILibraryTest
{
protected:
    void SetUp() override
    {
        // The list is static and outlives a fixture, so whatever an earlier test left unread must
        // go.
        ES::HeardGestures().clear();
        // The host clock and touches go in before the time manager and the event system exist, so
        // neither starts on another source.
        SetHostClock(&m_Clock);
        SetHostInput(&m_Touches);
        m_Time = std::make_unique<ScopedManager<TimeManager>>(kTimeManagerSlot);
        m_Time->manager->ResetTime();
        GameObject& systemGo = MakeUI("events");
        // The event system and the touch module sit on the same game object; the raycaster gets
        // one of its own.
        m_System = Add<ES::EventSystem>(systemGo);
        m_Module = Add<ES::TouchInputModule>(systemGo);
        m_Raycaster = Add<ES::AimRaycaster>(MakeUI("raycaster"));
        m_Raycaster->split = 100.0f;
        Frame({}); // the module is chosen; that frame processes nothing
        // Stops here if the module was not picked, since every later expectation would then fail
        // for an unrelated reason.
        ASSERT_EQ(m_System->get_currentInputModule(), m_Module);
    }
    void TearDown() override
    {
        // Objects are torn down while the time manager and host sources are still in place. The
        // sources are members of this fixture, so the host's pointers to them are cleared before
        // it dies.
        UILibraryTest::TearDown();
        m_Time.reset();
        SetHostInput(nullptr);
        SetHostClock(nullptr);
    }
    // One frame of `dt` seconds with these touches.
    void Frame(std::vector<HostTouch> touches, double dt = 1.0 / 60.0)
    {
        // Replaces the whole set, so a finger left out of the list is absent in this frame.
        m_Touches.touches = std::move(touches);
        // Ticks are nanoseconds: 0.25 s adds 250,000,000, and the default sixtieth of a second
        // adds 16,666,666 after truncation.
        m_Clock.ticks += uint64_t(dt * 1e9);
        // Time advances before the event system runs, so presses handled in this frame are stamped
        // with this frame's time.
        m_Time->manager->Update();
        m_System->Update();
    }
    // A side given as null hits nothing; the right side is null unless a test names it.
    void Aim(GameObject* left, GameObject* right = nullptr)
    {
        m_Raycaster->left = left != nullptr ? G(*left) : nullptr;
        m_Raycaster->right = right != nullptr ? G(*right) : nullptr;
    }
    ES::PressProbe* Press(GameObject& go, int tag)
    {
        auto* p = Add<ES::PressProbe>(go);
        p->tag = tag;
        return p;
    }
    ES::DragProbe* Drag(GameObject& go, int tag)
    {
        auto* p = Add<ES::DragProbe>(go);
        p->tag = tag;
        return p;
    }
    static Strings Heard() { return std::exchange(ES::HeardGestures(), {}); }
    // The script-side object of a native one. Aims and hits hold this pointer, so comparisons must
    // use it too.
    static TE::GameObject* G(GameObject& go) { return Managed<TE::GameObject>(&go); }

    SteppedClock m_Clock;
    TestTouches m_Touches;
    std::unique_ptr<ScopedManager<TimeManager>> m_Time;
    ES::EventSystem* m_System = nullptr;
    ES::TouchInputModule* m_Module = nullptr;
    ES::AimRaycaster* m_Raycaster = nullptr;
};
} // namespace

TEST_F(UITouchTest, ATapEntersPressesReleasesClicksAndLeaves)
{
    GameObject& button = MakeUI("button");
    Press(button, 1);
    Aim(&button);
    Frame({Finger(0, 10, 10, kTouchBegan)});
    EXPECT_EQ(Heard(), (Strings{"1:enter", "1:down"}));
    Frame({Finger(0, 10, 10, kTouchStationary)});
    EXPECT_TRUE(Heard().empty());
    // A finger has no hover once lifted, so the exit comes in the same frame, after the click.
    Frame({Finger(0, 10, 10, kTouchEnded)});
    EXPECT_EQ(Heard(), (Strings{"1:up", "1:click1", "1:exit"}));
    EXPECT_EQ(m_Module->GetLastPointerEventData(0), nullptr); // the finger's record is gone

    // Begun and ended in one frame: the whole tap at once.
    Frame({Finger(3, 10, 10, kTouchEnded)});
    EXPECT_EQ(Heard(), (Strings{"1:enter", "1:down", "1:up", "1:click1", "1:exit"}));
    // A cancelled touch over the pressed object still clicks.
    Frame({Finger(4, 10, 10, kTouchBegan)});
    Frame({Finger(4, 10, 10, kTouchCanceled)});
    // Nothing was read after the frame that began the touch, so this list spans both frames.
    EXPECT_EQ(Heard(), (Strings{"1:enter", "1:down", "1:up", "1:click1", "1:exit"}));
}

TEST_F(UITouchTest, TwoFingersOnTwoButtonsPressAndClickIndependently)
{
    GameObject& a = MakeUI("a");
    GameObject& b = MakeUI("b");
    Press(a, 1);
    Press(b, 2);
    Aim(&a, &b);
    // Touches are handled in list order, so finger 0's enter and down both come before finger 1's.
    Frame({Finger(0, 10, 10, kTouchBegan), Finger(1, 150, 10, kTouchBegan)});
    EXPECT_EQ(Heard(), (Strings{"1:enter", "1:down", "2:enter", "2:down"}));
    Frame({Finger(0, 10, 10, kTouchStationary), Finger(1, 150, 10, kTouchEnded)});
    EXPECT_EQ(Heard(), (Strings{"2:up", "2:click1", "2:exit"}));
    // Finger 0 is still held on its button, while finger 1's touch has ended and no longer counts
    // as over anything.
    EXPECT_TRUE(m_System->IsPointerOverGameObject(0));
    EXPECT_FALSE(m_System->IsPointerOverGameObject(1));
    Frame({Finger(0, 10, 10, kTouchEnded)});
    EXPECT_EQ(Heard(), (Strings{"1:up", "1:click1", "1:exit"}));
}

TEST_F(UITouchTest, ADragStartsAtTheThresholdAndADragOnAButtonGoesToItsView)
{
    // A button inside a scrolling view: the button presses, the view drags.
    GameObject& view = MakeUI("view");
    GameObject& button = MakeUI("button", &view);
    Drag(view, 2);
    Press(button, 1);
    // The cast reports just the button. The view hears its events because the search for a drag
    // handler climbs from the hit object to its parents.
    Aim(&button);
    Frame({Finger(0, 10, 10, kTouchBegan)});
    EXPECT_EQ(Heard(), (Strings{"1:enter", "1:down", "2:potential"}));
    Frame({Finger(0, 14.9f, 10, kTouchMoved)}); // 4.9 px: not yet
    EXPECT_TRUE(Heard().empty());
    // Distance is measured from the press at x = 10, not from the last frame: 15 - 10 = 5 reaches
    // the threshold, where 14.9 - 10 = 4.9 did not.
    Frame({Finger(0, 15, 10, kTouchMoved)}); // 5 px
    // The dragged object differs from the pressed one, so the button's press is ended with an up
    // as the drag begins. That is also why the release below brings no click.
    EXPECT_EQ(Heard(), (Strings{"2:begin", "1:up", "2:drag"}));
    Frame({Finger(0, 15, 10, kTouchStationary)}); // no movement, no drag event
    EXPECT_TRUE(Heard().empty());
    Frame({Finger(0, 40, 10, kTouchMoved)});
    EXPECT_EQ(Heard(), (Strings{"2:drag"}));
    Frame({Finger(0, 40, 10, kTouchEnded)});
    EXPECT_EQ(Heard(), (Strings{"2:drop", "2:end", "1:exit"})); // no click
}

TEST_F(UITouchTest, AReleaseElsewhereDropsOnTheObjectUnderThePointer)
{
    GameObject& source = MakeUI("source");
    GameObject& target = MakeUI("target");
    Drag(source, 3);
    Drag(target, 4);
    Aim(&source, &target);
    Frame({Finger(0, 10, 10, kTouchBegan)});
    // A move of 50 px passes the threshold at once, so begin and the first drag share this frame.
    // At x = 60 the pointer is still over the source; at 150 it is over the target.
    Frame({Finger(0, 60, 10, kTouchMoved)});
    Frame({Finger(0, 150, 10, kTouchMoved)});
    Frame({Finger(0, 150, 10, kTouchEnded)});
    EXPECT_EQ(Heard(), (Strings{"3:potential", "3:begin", "3:drag", "3:drag", "4:drop", "3:end"}));
}

TEST_F(UITouchTest, ClickCountsRunPressToPressOnUnscaledTime)
{
    // The series lives in one record, as the mouse's does: presses 0.25 s
    // apart count 1, 2, 3; one 0.35 s later starts again, also with the
    // game's time stopped.
    GameObject& button = MakeUI("button");
    Press(button, 1);
    // With the scale at 0 scaled time stands still, so a series that still ends after the long gap
    // must be timed on unscaled time.
    m_Time->manager->SetTimeScale(0.0f);
    // A touch's record is dropped when the finger lifts, and its click count with it, so the
    // series needs a record that the test keeps itself.
    auto* record = TE::UI::Support::NewObject<ES::PointerEventData>();
    // The handle keeps the record from being collected across the frames below; it is freed after
    // the last ProcessPress.
    const uint32_t keep = ScriptGCHandleNew(record, false);
    record->Construct(m_System);
    // No cast runs for this record, so the hit that ProcessPress takes its target from is put in
    // by hand.
    ES::RaycastResult hit{};
    hit.m_GameObject = G(button);
    hit.module = m_Raycaster;
    record->set_pointerCurrentRaycast(hit);
    // Each gap is the wait after the previous release. With the 0.01 s hold, presses lie 0.26,
    // 0.26, 0.36 and 0.26 s apart; the 0.36 s one starts a new series, giving 1, 2, 3, 1, 2.
    const double gaps[] = {0.0, 0.25, 0.25, 0.35, 0.25};
    for (double gap : gaps)
    {
        // No touches are passed, so the frame only moves time and the module starts no press of
        // its own.
        Frame({}, gap);
        m_Module->ProcessPress(record, true, false, false);
        Frame({}, 0.01);
        m_Module->ProcessPress(record, false, true, false);
    }
    ScriptGCHandleFree(keep);
    Strings clicks;
    for (const std::string& s : Heard())
        if (s.rfind("1:click", 0) == 0)
            clicks.push_back(s);
    EXPECT_EQ(clicks, (Strings{"1:click1", "1:click2", "1:click3", "1:click1", "1:click2"}));
}

TEST_F(UITouchTest, HandlersThatDestroyThePressedObjectOrTheEventSystem)
{
    GameObject& a = MakeUI("a");
    GameObject& b = MakeUI("b");
    auto* doomed = Press(a, 1);
    doomed->action = ES::PressProbe::DestroySelfOnDown;
    Aim(&a, &b);
    Frame({Finger(0, 10, 10, kTouchBegan)});
    Frame({Finger(0, 12, 10, kTouchMoved)});
    Frame({Finger(0, 12, 10, kTouchEnded)});
    // The object died inside its own down handler, so the move and the release must find nothing
    // to notify: no up, click or exit.
    EXPECT_EQ(Heard(), (Strings{"1:enter", "1:down"}));

    // A click that destroys the event system's own object.
    auto* killer = Press(b, 2);
    killer->action = ES::PressProbe::DestroyOtherOnClick;
    killer->other = m_System->get_gameObject();
    Frame({Finger(1, 150, 10, kTouchBegan)});
    // The event system dies inside this frame, yet the exit still arrives after the click. No
    // further Frame may follow, since it would update the destroyed system.
    Frame({Finger(1, 150, 10, kTouchEnded)});
    EXPECT_EQ(Heard(), (Strings{"2:enter", "2:down", "2:up", "2:click1", "2:exit"}));
    EXPECT_EQ(ES::EventSystem::get_current(), nullptr);
}

// ---- The graphic raycaster over a real overlay canvas

namespace
{
// A 400×300 screen, an overlay canvas with a raycaster, and images on it.
class UIGraphicRaycastTest : public UILibraryTest
{
protected:
    void SetUp() override
    {
        InitializeScreenManager();
        // The size is set before the canvas exists, so the overlay canvas starts at 400 by 300,
        // with its middle at (200, 150).
        GetScreenManager().SetSize(400, 300);
        m_SystemGo = &MakeUI("events");
        m_System = Add<ES::EventSystem>(*m_SystemGo);
        m_CanvasGo = &MakeUI("canvas");
        AddNative(*m_CanvasGo, "Canvas");
        Canvas().SetRenderMode(::UI::Canvas::kScreenSpaceOverlay);
        m_Raycaster = Add<TE::UI::GraphicRaycaster>(*m_CanvasGo);
        m_Results = static_cast<ScriptListOf<ES::RaycastResult>*>(
            ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<ES::RaycastResult>::klass)));
        // The list and the pointer record are held by plain native members, so handles keep both
        // alive until TearDown frees them.
        m_Keep = ScriptGCHandleNew(m_Results, false);
        m_Pointer = TE::UI::Support::NewObject<ES::PointerEventData>();
        m_Pointer->Construct(m_System);
        m_KeepPointer = ScriptGCHandleNew(m_Pointer, false);
    }
    void TearDown() override
    {
        ScriptGCHandleFree(m_Keep);
        ScriptGCHandleFree(m_KeepPointer);
        UILibraryTest::TearDown();
        // Released after the scene is torn down, so the canvas does not outlive the screen it is
        // laid out on.
        ReleaseScreenManager();
    }
    ::UI::Canvas& Canvas() { return *m_CanvasGo->QueryComponentOfType<::UI::Canvas>(); }
    // The image sits centred on the canvas until a test moves it: 20 by 20 covers x 190 to 210 and
    // y 140 to 160. Later images lie in front of earlier ones.
    GameObject& Image(const char* name, float width, float height)
    {
        GameObject& go = MakeUI(name, m_CanvasGo);
        Size(go, width, height);
        Add<TE::UI::Image>(go);
        return go;
    }
    // What a pointer at (x, y) hits, after the frame's canvas update.
    std::vector<TE::GameObject*> HitsAt(float x, float y)
    {
        ::UI::CanvasManager::UpdateCanvasRects();
        // Canvas rects come first, then the will-render callbacks, then the canvas's own
        // preparation. A newly added image is looked up through this path, not through CastAt
        // alone.
        TE::Canvas::SendWillRenderCanvases();
        Canvas().PrepareForRendering();
        return CastAt(x, y);
    }
    // The same within the frame, with nothing brought up to date before.
    std::vector<TE::GameObject*> CastAt(float x, float y)
    {
        m_Pointer->set_position(TE::Vector2{x, y});
        // The list is reused and read whole below, so a cast has to replace the hits of the one
        // before it.
        m_System->RaycastAll(m_Pointer, m_Results);
        std::vector<TE::GameObject*> out;
        for (int32_t i = 0; i < m_Results->_size; ++i)
        {
            const ES::RaycastResult& r = m_Results->Items()->Data()[i];
            EXPECT_EQ(r.distance, 0.0f); // an overlay's hits lie on the screen
            EXPECT_EQ(r.module, m_Raycaster);
            out.push_back(r.m_GameObject);
        }
        return out;
    }
    static TE::GameObject* G(GameObject& go) { return Managed<TE::GameObject>(&go); }

    GameObject* m_SystemGo = nullptr;
    GameObject* m_CanvasGo = nullptr;
    ES::EventSystem* m_System = nullptr;
    TE::UI::GraphicRaycaster* m_Raycaster = nullptr;
    ScriptListOf<ES::RaycastResult>* m_Results = nullptr;
    ES::PointerEventData* m_Pointer = nullptr;
    uint32_t m_Keep = 0, m_KeepPointer = 0;
};
} // namespace

TEST_F(UIGraphicRaycastTest, OverlappingGraphicsComeOutDeepestFirstAndTheScreenEdgeCounts)
{
    GameObject& back = Image("back", 400, 300);
    GameObject& front = Image("front", 100, 100);
    // The front image covers x 150 to 250 and y 100 to 200, so this point lies in both; (20, 20)
    // lies in the back one alone.
    EXPECT_EQ(HitsAt(200, 150), (std::vector<TE::GameObject*>{G(front), G(back)}));
    EXPECT_EQ(HitsAt(20, 20), (std::vector<TE::GameObject*>{G(back)}));
    EXPECT_EQ(HitsAt(400, 300), (std::vector<TE::GameObject*>{G(back)})); // the right and top edges
    EXPECT_TRUE(HitsAt(401, 150).empty());
    EXPECT_TRUE(HitsAt(200, -1).empty());

    // Turned away from the viewer: skipped unless reversed graphics count.
    front.QueryTransform()->SetLocalEulerAngles(Vector3f(0, 180, 0));
    // Turned about its centre, the square still covers this point, so it is its facing alone that
    // takes it out.
    EXPECT_EQ(HitsAt(200, 150), (std::vector<TE::GameObject*>{G(back)}));
    m_Raycaster->set_ignoreReversedGraphics(false);
    EXPECT_EQ(HitsAt(200, 150), (std::vector<TE::GameObject*>{G(front), G(back)}));

    // A screen with a side of 0 has nothing on it.
    GetScreenManager().SetSize(400, 0);
    EXPECT_TRUE(HitsAt(0, 0).empty());
}

// Casts within one frame see every change made since the last cast, by
// whichever road it came: the rect's own setters, a parent's transform, a
// re-parenting, the deferred setters of animation, graphics that come and go.
TEST_F(UIGraphicRaycastTest, CastsSeeEveryMoveResizeAndRegistrationSinceTheLastOne)
{
    GameObject& group = MakeUI("group", m_CanvasGo);
    Size(group, 400, 300);
    GameObject& img = MakeUI("img", &group);
    Size(img, 20, 20);
    Add<TE::UI::Image>(img);
    GameObject& other = Image("other", 20, 20);
    Rect(other).SetAnchoredPosition(Vector2f(-150, -100)); // around (50, 50)
    // The one full update before the steps. They then use CastAt, so a change that the raycaster
    // failed to notice would show up as a stale hit.
    ASSERT_EQ(HitsAt(200, 150), (std::vector<TE::GameObject*>{G(img)}));

    struct Step
    {
        const char* what;
        std::function<void()> change;
        Vector2f hit;  // now on the image
        Vector2f miss; // on it before the change only
    };
    Transform& groupT = *group.QueryTransform();
    // Steps build on each other, so their order matters. After the first, the image is centred on
    // (250, 150); at 120 by 10 it spans x 190 to 310 and y 145 to 155, so (305, 150) is now inside
    // and (250, 158) outside. Halving the parent about (200, 250) turns the offset of 50 into 25,
    // which puts the centre at (225, 250).
    const Step steps[] = {
        {"anchored position", [&] { Rect(img).SetAnchoredPosition(Vector2f(50, 0)); }, {250, 150}, {200, 150}},
        {"size", [&] { Rect(img).SetSizeDelta(Vector2f(120, 10)); }, {305, 150}, {250, 158}},
        {"parent moved", [&] { groupT.SetLocalPosition(groupT.GetLocalPosition() + Vector3f(0, 100, 0)); }, {250, 250}, {250, 150}},
        {"parent scaled", [&] { groupT.SetLocalScale(Vector3f(0.5f, 0.5f, 1)); }, {225, 250}, {305, 250}},
        {"re-parented", [&] { img.QueryTransform()->SetParent(m_CanvasGo->QueryTransform(), kLocalPositionStays); }, {305, 150}, {225, 250}},
        {"deferred setter", [&] {
             Transform& t = *img.QueryTransform();
             // Here the change and its notice are separate calls; the cast comes after both.
             t.SetLocalPositionIfChanged(t.GetLocalPosition() + Vector3f(0, -100, 0));
             Transform::NotifyChangedIfDirty(t);
         }, {305, 50}, {305, 150}},
    };
    for (const Step& step : steps)
    {
        step.change();
        EXPECT_EQ(CastAt(step.hit.x, step.hit.y), (std::vector<TE::GameObject*>{G(img)})) << step.what;
        EXPECT_TRUE(CastAt(step.miss.x, step.miss.y).empty()) << step.what;
    }

    // Graphics that leave and join the canvas's set.
    EXPECT_EQ(CastAt(50, 50), (std::vector<TE::GameObject*>{G(other)}));
    // The Image is the script component on this object; disabling it must take the graphic out of
    // the canvas's set without a canvas update.
    other.QueryComponentOfType<::MonoBehaviour>()->SetEnabled(false);
    EXPECT_TRUE(CastAt(50, 50).empty());
    // Takes the same place around (50, 50) as the disabled image, so the hit shows which of the
    // two is registered.
    GameObject& late = Image("late", 20, 20);
    Rect(late).SetAnchoredPosition(Vector2f(-150, -100));
    EXPECT_EQ(HitsAt(50, 50), (std::vector<TE::GameObject*>{G(late)}));
}

// A graphic's own test may run script code that moves another graphic under
// the pointer: the rest of that cast tests each graphic in full.
TEST_F(UIGraphicRaycastTest, AGraphicMovedByScriptCodeDuringTheCastIsStillHit)
{
    GameObject& first = Image("first", 50, 50);
    GameObject& second = Image("second", 20, 20);
    // Starts around (50, 50), well away from the cast at (200, 150). It can be hit only if its
    // rect is tested after the filter has moved it.
    Rect(second).SetAnchoredPosition(Vector2f(-150, -100));
    auto* filter = Add<ES::MovingFilter>(first);
    filter->other = G(second);
    // The moved image comes out first because it was created later and lies in front, although the
    // filter that moved it belongs to the one behind.
    EXPECT_EQ(HitsAt(200, 150), (std::vector<TE::GameObject*>{G(second), G(first)}));
}

// The text forms a script reads for debugging, each asked for by name: the
// touch module's, the pointer record's inside it, the pointer module's line
// per record and the record's current hit.
TEST_F(UITouchTest, TextFormsOfTheModuleItsRecordsAndTheirHits)
{
    auto text = [](ScriptObject* o) {
        // Looked up once on the root object class; CallOverride then runs the override of
        // whichever object is passed, so one lambda serves modules, records and boxed hits.
        static const ScriptMethod* toString = ScriptClassFindMethod(ScriptGetCorlib().objectClass, "ToString", 0, kScriptFindInstance);
        ScriptString* s = TE::UI::Support::CallOverride<ScriptString*>(o, toString);
        return std::string(ScriptStringToUtf8(s).c_str());
    };
    GameObject& button = MakeUI("button");
    Press(button, 1);
    Aim(&button);
    // Before any touch there are no records, so the heading stands alone.
    EXPECT_EQ(text(m_Module), "Input: Touch");
    Frame({Finger(3, 10, 20, kTouchBegan)});
    ES::PointerEventData* record = m_Module->GetLastPointerEventData(3);
    ASSERT_NE(record, nullptr);
    const std::string buttonText = text(G(button));
    ASSERT_EQ(buttonText, "button (TevloEngine.GameObject)");
    // Taken while the finger is down, hence eligible for a click and with a pressed object. The
    // drag line stays empty because PressProbe handles no drag events.
    const std::string recordText = "<b>Position</b>: (10.0, 20.0)\n"
                                   "<b>delta</b>: (0.0, 0.0)\n"
                                   "<b>eligibleForClick</b>: True\n"
                                   "<b>pointerEnter</b>: " + buttonText + "\n"
                                   "<b>pointerPress</b>: " + buttonText + "\n"
                                   "<b>lastPointerPress</b>: \n"
                                   "<b>pointerDrag</b>: \n"
                                   "<b>Use Drag Threshold</b>: True\n";
    EXPECT_EQ(text(record), recordText);
    EXPECT_EQ(text(m_Module), "Input: Touch\n[3, " + recordText + "]");
    // The qualified name bypasses the touch module's own override and reaches the text of the base
    // class.
    EXPECT_EQ(std::string(ScriptStringToUtf8(m_Module->ES::PointerInputModule::ToString()).c_str()),
        "<b>Pointer Input Module of type: </b>TouchInputModule\n<B>Pointer:</b> 3\n" + recordText + "\n");

    // The hit: a raycaster without a camera and with the base priorities.
    ES::RaycastResult hit = record->get_pointerCurrentRaycast();
    hit.distance = 2.5f;
    hit.depth = 7;
    hit.sortingLayer = -1;
    hit.sortingOrder = 4;
    hit.worldPosition = TE::Vector3{1.0f, 2.0f, 3.25f};
    hit.worldNormal = TE::Vector3{0.0f, -1.0f, 0.0f};
    // The hit is a struct and must be boxed before ToString can be called on it. Vectors print
    // with one decimal, so 3.25 reads 3.3, while distance keeps its plain form 2.5.
    EXPECT_EQ(text(ScriptValueBox(ScriptClassSlot<ES::RaycastResult>::klass, &hit)),
        "Name: button\nmodule: \ndistance: 2.5\nindex: 0\ndepth: 7\nworldNormal: (0.0, -1.0, 0.0)\nworldPosition: (1.0, 2.0, 3.3)\n"
        "module.sortOrderPriority: -2147483648\nmodule.renderOrderPriority: -2147483648\nsortingLayer: -1\nsortingOrder: 4");
    // Ends the touch, so finger 3's record is not left behind at teardown.
    Frame({Finger(3, 10, 20, kTouchEnded)});
}
