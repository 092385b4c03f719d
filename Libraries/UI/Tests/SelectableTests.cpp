// Selectables and buttons on an overlay canvas, driven by touches through
// the touch module and the graphic raycaster on stepped frames.
#include <memory>
#include <string>
#include <vector>
#include "Libraries/UI/Button.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/InputModules.h"
#include "Libraries/UI/Raycasters.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "ScriptApi/Core/Tests/PlayerTestDoubles.h"
#include "Tools/TestMain/LogCapture.h"

namespace TevloEngine::UI
{
// Counts the clicks it hears.
struct ClickCounter : ScriptObject
{
    // The count lives in a function-local static rather than in the object, so a test reads it
    // without keeping the counter that the delegate calls. It outlives each test, which is why
    // SetUp sets it back to zero.
    static int& Count()
    {
        static int count = 0;
        return count;
    }
    void Clicked() { ++Count(); }
};
} // namespace TevloEngine::UI

void RegisterSelectableTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::UI;
    // The name given to the method is the one Listen looks up, with no parameters, so the two
    // strings have to stay equal.
    ScriptClassBuilder<ClickCounter>(image, "UITests", "ClickCounter", ScriptGetCorlib().objectClass)
        .Method<&ClickCounter::Clicked>("Clicked");
}

namespace
{
namespace TE = TevloEngine;
namespace ES = TevloEngine::EventSystems;
using TE::UI::Button;
using TE::UI::ClickCounter;
using TE::UI::Selectable;

// Builds one touch sample for a frame. A tap is two of these with the same id, Began in one frame
// and Ended in the next.
HostTouch Finger(int id, float x, float y, int phase)
{
    HostTouch t;
    t.fingerId = id;
    t.position = Vector2f(x, y);
    t.rawPosition = t.position;
    t.phase = phase;
    return t;
}

bool Near(const ColorRGBAf& c, float r, float g, float b, float a)
{
    // The tolerance is far below one 8-bit colour step (1/255, about 0.0039), so tints that differ
    // by a single step are still told apart.
    constexpr float e = 1e-6f;
    return std::fabs(c.r - r) < e && std::fabs(c.g - g) < e && std::fabs(c.b - b) < e && std::fabs(c.a - a) < e;
}

// A 400×300 screen with an overlay canvas, its raycaster, an event system
// with a touch module, and a 100×50 button at the centre whose fades are
// instant unless a test says otherwise.
class UISelectableTest : public UILibraryTest
{
protected:
    // The host clock and touches are installed before the time manager and the event system exist.
    // The 100×50 button sits at the centre of the 400×300 screen, so it covers x 150..250 and y
    // 125..175: a touch at (200, 150) hits it and one at (20, 20) misses.
    void SetUp() override
    {
        ClickCounter::Count() = 0;
        InitializeScreenManager();
        GetScreenManager().SetSize(400, 300);
        SetHostClock(&m_Clock);
        SetHostInput(&m_Touches);
        m_Time = std::make_unique<ScopedManager<TimeManager>>(kTimeManagerSlot);
        m_Time->manager->ResetTime();
        GameObject& systemGo = MakeUI("events");
        m_System = Add<ES::EventSystem>(systemGo);
        Add<ES::TouchInputModule>(systemGo);
        m_CanvasGo = &MakeUI("canvas");
        AddNative(*m_CanvasGo, "Canvas");
        m_CanvasGo->QueryComponentOfType<::UI::Canvas>()->SetRenderMode(::UI::Canvas::kScreenSpaceOverlay);
        Add<TE::UI::GraphicRaycaster>(*m_CanvasGo);
        m_ButtonGo = &MakeUI("button", m_CanvasGo);
        Size(*m_ButtonGo, 100, 50);
        Add<TE::UI::Image>(*m_ButtonGo);
        m_Button = Add<Button>(*m_ButtonGo);
        SetFade(0.0f);
        Frame({}); // the module is chosen
    }
    // The time manager goes before the host clock is cleared, and both host hooks are cleared
    // while the members they point to are still alive.
    void TearDown() override
    {
        UILibraryTest::TearDown();
        m_Time.reset();
        SetHostInput(nullptr);
        SetHostClock(nullptr);
        ReleaseScreenManager();
    }
    // The colours are edited in a local copy, so nothing changes on the button until the block is
    // handed back through the setter.
    void SetFade(float seconds)
    {
        TE::UI::ColorBlock colors = m_Button->get_colors();
        colors.m_FadeDuration = seconds;
        m_Button->set_colors(colors);
    }
    // Steps one frame. Time and the canvas rects are brought up to date first and the event system
    // runs last, so the raycast for a touch works on this frame's layout. A tint changed by the
    // touch can be read as soon as this returns.
    void Frame(std::vector<HostTouch> touches, double dt = 1.0 / 60.0)
    {
        // The list replaces the previous frame's touches, so a finger that is still down has to be
        // passed again each frame.
        m_Touches.touches = std::move(touches);
        // Ticks are nanoseconds here: a dt of 0.06 adds 60,000,000 of them.
        m_Clock.ticks += uint64_t(dt * 1e9);
        m_Time->manager->Update();
        ::UI::CanvasManager::UpdateCanvasRects();
        TE::Canvas::SendWillRenderCanvases();
        m_CanvasGo->QueryComponentOfType<::UI::Canvas>()->PrepareForRendering();
        m_System->Update();
    }
    // Returns a reference to the renderer's colour, so a test that compares before and after has
    // to copy it first.
    const ColorRGBAf& Tint() { return m_ButtonGo->QueryComponentOfType<::UI::CanvasRenderer>()->GetColor(); }
    // Adds one more listener on each call, so a test that called it twice would count every click
    // twice.
    void Listen()
    {
        auto* counter = TE::UI::Support::NewObject<ClickCounter>();
        const ScriptMethod* clicked = ScriptClassFindMethod(ScriptClassSlot<ClickCounter>::klass, "Clicked", 0, 0);
        m_Button->get_onClick()->AddListener(static_cast<TE::Events::TevloAction*>(
            ScriptDelegateNew(TE::Events::GetTevloActionClass(nullptr, 0), counter, clicked)));
    }
    // The handle is taken before Construct runs, so the event is held from then until the fixture
    // is destroyed and a test need not free it.
    ES::PointerEventData* Pointer(ES::PointerEventData::InputButton button)
    {
        auto* p = TE::UI::Support::NewObject<ES::PointerEventData>();
        m_Handles.push_back(ScriptGCHandleNew(p, false));
        p->Construct(m_System);
        p->set_button(button);
        return p;
    }

    ManualClock m_Clock;
    TestTouches m_Touches;
    // Held by pointer so that SetUp can create it after the clock is installed and TearDown can
    // destroy it before the clock is removed.
    std::unique_ptr<ScopedManager<TimeManager>> m_Time;
    ES::EventSystem* m_System = nullptr;
    GameObject* m_CanvasGo = nullptr;
    GameObject* m_ButtonGo = nullptr;
    Button* m_Button = nullptr;
    // Frees the handles in its destructor, so they are released even when an ASSERT leaves a test
    // early.
    struct Handles
    {
        std::vector<uint32_t> h;
        void push_back(uint32_t v) { h.push_back(v); }
        ~Handles()
        {
            for (uint32_t v : h)
                ScriptGCHandleFree(v);
        }
    } m_Handles;
};
} // namespace

TEST_F(UISelectableTest, TheDefaultTintsFollowHoverPressAndInteractability)
{
    const float highlighted = 245.0f / 255.0f, pressed = 200.0f / 255.0f;
    EXPECT_NEAR(highlighted, 0.9607843f, 1e-7f);
    EXPECT_NEAR(pressed, 0.7843137f, 1e-7f);
    EXPECT_TRUE(Near(Tint(), 1, 1, 1, 1));
    EXPECT_FLOAT_EQ(TE::UI::ColorBlock::get_defaultColorBlock().m_FadeDuration, 0.1f);

    Frame({Finger(0, 200, 150, kTouchBegan)}); // enter, then down: pressed and selected
    EXPECT_EQ(m_Button->get_currentSelectionState(), Selectable::Pressed);
    EXPECT_TRUE(Near(Tint(), pressed, pressed, pressed, 1));
    EXPECT_EQ(m_System->get_currentSelectedGameObject(), Managed<TE::GameObject>(m_ButtonGo));
    Frame({Finger(0, 200, 150, kTouchEnded)}); // up and exit; still selected
    EXPECT_EQ(m_Button->get_currentSelectionState(), Selectable::Highlighted);
    EXPECT_TRUE(Near(Tint(), highlighted, highlighted, highlighted, 1));

    // Not interactable: the disabled tint, the state kept; back again.
    m_Button->set_interactable(false);
    // The disabled tint has the same grey as the pressed one, 200/255, so only the alpha of
    // 128/255 (about 0.502) tells the two apart.
    EXPECT_TRUE(Near(Tint(), pressed, pressed, pressed, 128.0f / 255.0f));
    // Being disabled shows in the tint but not in the selection state, which is how the highlight
    // can come back below without new input.
    EXPECT_EQ(m_Button->get_currentSelectionState(), Selectable::Highlighted);
    m_Button->set_interactable(true);
    EXPECT_TRUE(Near(Tint(), highlighted, highlighted, highlighted, 1));

    // A multiplier scales every channel, alpha included, without clamping.
    TE::UI::ColorBlock colors = m_Button->get_colors();
    // With a multiplier of 2 the highlighted grey 245/255 becomes about 1.92 and the alpha becomes
    // 2.
    colors.m_ColorMultiplier = 2.0f;
    m_Button->set_colors(colors);
    EXPECT_TRUE(Near(Tint(), 2 * highlighted, 2 * highlighted, 2 * highlighted, 2));

    // Disabling snaps to plain white and clears the flags.
    m_Button->set_enabled(false);
    EXPECT_TRUE(Near(Tint(), 1, 1, 1, 1));
    EXPECT_FALSE(m_Button->get_hasSelection());
}

TEST_F(UISelectableTest, ACanvasGroupAboveDisablesUnlessANearerOneIgnoresItsParents)
{
    GameObject& outer = MakeUI("outer", m_CanvasGo);
    GameObject& inner = MakeUI("inner", &outer);
    // The chain is now canvas, outer, inner, button, so both groups added below are ancestors of
    // the button.
    m_ButtonGo->QueryTransform()->SetParent(inner.QueryTransform());
    AddNative(outer, "CanvasGroup");
    auto* outerGroup = outer.QueryComponentOfType<::UI::CanvasGroup>();
    outerGroup->SetInteractable(false);
    // The test delivers the callback itself after each group change, so the checks that follow see
    // the new setting.
    m_Button->OnCanvasGroupChanged();
    EXPECT_FALSE(m_Button->IsInteractable());
    EXPECT_NEAR(Tint().a, 128.0f / 255.0f, 1e-6f);

    AddNative(inner, "CanvasGroup");
    // The outer group still says not interactable. The button recovers only because the inner
    // group cuts it off from that answer.
    inner.QueryComponentOfType<::UI::CanvasGroup>()->SetIgnoreParentGroups(true);
    m_Button->OnCanvasGroupChanged();
    EXPECT_TRUE(m_Button->IsInteractable());
    EXPECT_TRUE(Near(Tint(), 1, 1, 1, 1));
}

TEST_F(UISelectableTest, ATapClicksTheButtonAndOtherButtonsOrDisabledOnesDoNothing)
{
    Listen();
    Frame({Finger(0, 200, 150, kTouchBegan)});
    Frame({Finger(0, 200, 150, kTouchEnded)});
    EXPECT_EQ(ClickCounter::Count(), 1);
    // A tap beside the button hits nothing.
    Frame({Finger(1, 20, 20, kTouchBegan)});
    Frame({Finger(1, 20, 20, kTouchEnded)});
    EXPECT_EQ(ClickCounter::Count(), 1);

    // Right and middle clicks invoke nothing; neither does a disabled button.
    m_Button->OnPointerClick(Pointer(ES::PointerEventData::Right));
    m_Button->OnPointerClick(Pointer(ES::PointerEventData::Middle));
    EXPECT_EQ(ClickCounter::Count(), 1);
    // A copy, not a reference: bound to Tint() directly it would follow the renderer's colour and
    // the comparison below could not fail.
    const ColorRGBAf before = Tint();
    m_Button->OnPointerDown(Pointer(ES::PointerEventData::Right)); // the state is untouched
    EXPECT_TRUE(Near(Tint(), before.r, before.g, before.b, before.a));
    m_Button->set_interactable(false);
    // These are left-button events, which a working button accepts, so it is the interactable flag
    // alone that stops them.
    m_Button->OnPointerClick(Pointer(ES::PointerEventData::Left));
    m_Button->OnSubmit(Pointer(ES::PointerEventData::Left));
    EXPECT_EQ(ClickCounter::Count(), 1);
}

TEST_F(UISelectableTest, ASubmitFlashesPressedForTheFadeTime)
{
    Listen();
    const float pressed = 200.0f / 255.0f;
    // A fade of 0: the flash ends at its first run, in the same frame.
    m_Button->OnSubmit(Pointer(ES::PointerEventData::Left));
    EXPECT_EQ(ClickCounter::Count(), 1);
    // The button was never selected here, so the flash returns to the normal white and not to the
    // highlighted tint.
    EXPECT_TRUE(Near(Tint(), 1, 1, 1, 1));

    // With a fade, the return comes once the frames' unscaled time sums to it
    // (stepped here without the tween of the colours themselves).
    SetFade(0.1f);
    // Calling this directly gives the test the flash to step by hand, so each MoveNext below
    // stands for one run by the scheduler.
    auto* flash = static_cast<TE::UI::ButtonSubmitFlash*>(m_Button->OnFinishSubmit());
    const uint32_t keep = ScriptGCHandleNew(flash, false);
    // The instant flag applies the pressed tint at once, although the fade is now 0.1.
    m_Button->DoStateTransition(Selectable::Pressed, true);
    EXPECT_TRUE(Near(Tint(), pressed, pressed, pressed, 1));
    Frame({}, 0.06);
    EXPECT_TRUE(flash->MoveNext()); // 0.06 of 0.1
    Frame({}, 0.06);
    EXPECT_TRUE(flash->MoveNext()); // 0.12: the next run returns
    // The elapsed time is compared before the frame's time is added: 0 and then 0.06 are below 0.1
    // and go on, 0.12 is not, so the third run ends the flash.
    EXPECT_FALSE(flash->MoveNext());
    ScriptGCHandleFree(keep);
}

TEST_F(UISelectableTest, AutomaticNavigationScoresDirectionAndDistance)
{
    // The start point is on the edge the move leaves by.
    auto* rect = Managed<TE::RectTransform>(m_ButtonGo->QueryTransform());
    const TE::Vector3 right = Selectable::GetPointOnRectEdge(rect, TE::Vector2{1, 0});
    EXPECT_FLOAT_EQ(right.x, 50.0f);
    EXPECT_FLOAT_EQ(right.y, 0.0f);
    // The direction is scaled until its larger component is 1, so (3, 3) becomes (1, 1) and lands
    // on the corner at half the size, (50, 25), not beyond the rect.
    const TE::Vector3 corner = Selectable::GetPointOnRectEdge(rect, TE::Vector2{3, 3});
    EXPECT_FLOAT_EQ(corner.x, 50.0f);
    EXPECT_FLOAT_EQ(corner.y, 25.0f);

    GameObject* lastGo = nullptr;
    // Makes a 20×20 button at an offset from the centre, where the tested button sits. It returns
    // the component and leaves the object in lastGo, which is needed later to destroy "near".
    auto place = [&](const char* name, float x, float y) {
        GameObject& go = MakeUI(name, m_CanvasGo);
        lastGo = &go;
        Size(go, 20, 20);
        Rect(go).SetAnchoredPosition(Vector2f(x, y));
        Add<TE::UI::Image>(go);
        return Add<Button>(go);
    };
    // The farther button is made first, so a search that took the first match would fail. From the
    // right edge at x 50, "near" is 50 away and "far" 100.
    Button* far = place("far", 150, 0);
    Button* nearer = place("near", 100, 0);
    GameObject* nearerGo = lastGo;
    Button* behind = place("behind", -100, 0);
    place("above", 0, 100);
    EXPECT_EQ(m_Button->FindSelectableOnRight(), nearer);
    EXPECT_EQ(m_Button->FindSelectableOnLeft(), behind);
    nearer->set_interactable(false);
    EXPECT_EQ(m_Button->FindSelectableOnRight(), far);
    TE::UI::Navigation none = far->get_navigation();
    // Mode None also takes a selectable out of the others' automatic search, not only its own.
    none.m_Mode = TE::UI::Navigation::None;
    far->set_navigation(none);
    EXPECT_EQ(m_Button->FindSelectableOnRight(), nullptr);

    // Explicit targets are returned as they are, unless their object is gone;
    // a mode loaded from outside the enumeration is Automatic.
    TE::UI::Navigation explicitNav = m_Button->get_navigation();
    explicitNav.m_Mode = TE::UI::Navigation::Explicit;
    // This target was made non-interactable above, yet it is returned: an explicit link skips the
    // filters of the automatic search.
    explicitNav.m_SelectOnRight = nearer;
    m_Button->set_navigation(explicitNav);
    EXPECT_EQ(m_Button->FindSelectableOnRight(), nearer);
    DestroyObjectChecked(nearerGo, true);
    EXPECT_EQ(m_Button->FindSelectableOnRight(), nullptr);
    // Written to the field directly, as loaded data would be, so it is the getter that has to map
    // the bad value. The transition below does the same from the negative side.
    m_Button->m_Navigation.m_Mode = TE::UI::Navigation::Mode(99);
    EXPECT_EQ(m_Button->get_navigation().get_mode(), TE::UI::Navigation::Automatic);
    m_Button->m_Transition = Selectable::Transition(-3);
    EXPECT_EQ(m_Button->get_transition(), Selectable::ColorTint);
}

TEST_F(UISelectableTest, SelectingWithoutAnEventSystemFailsWithANullReferenceEveryTime)
{
    m_System->set_enabled(false);
    ASSERT_EQ(ES::EventSystem::get_current(), nullptr);
    // Select() as a script calls it, twice: each call raises.
    const ScriptMethod* select = ScriptClassFindMethodByTypes(ScriptClassSlot<Selectable>::klass, "Select", nullptr, 0,
        kScriptBindingInstance | kScriptBindingPublic);
    ASSERT_NE(select, nullptr);
    // The second call shows that the first failure leaves nothing behind that would make a later
    // one return quietly.
    for (int call = 0; call < 2; ++call)
    {
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(select, m_Button, nullptr, &exception);
        ASSERT_NE(exception, nullptr) << "call " << call;
        EXPECT_STREQ(exception->klass->fullName.c_str(), "System.NullReferenceException");
    }
    // A press dispatched as the modules do: each one logged, and the button
    // stays as it was.
    LogCapture log;
    for (int press = 0; press < 2; ++press)
        ES::ExecuteEvents::Execute(m_Button->get_gameObject(), Pointer(ES::PointerEventData::Left), ES::EventKind::PointerDown);
    int reports = 0;
    for (const std::string& m : log.Messages())
        reports += m.find("NullReferenceException") != std::string::npos;
    // One report per press: Execute logs the exception and returns, so the loop reaches the second
    // press.
    EXPECT_EQ(reports, 2);
    // The raise must not leave the pointer-down flag set, or the button would stay pressed with no
    // release to come.
    EXPECT_FALSE(m_Button->get_isPointerDown());
}
