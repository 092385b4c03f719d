// Scroll views: bounds, the elastic pull past an edge, the spring back,
// inertia on unscaled time, the wheel, normalised positions, scrollbars
// kept in step both ways, and drags through the touch module on a real
// overlay canvas.
#include <cmath>
#include <string>
#include <vector>
#include "Libraries/UI/Button.h"
#include "Libraries/UI/CanvasUpdateRegistry.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/ScrollRect.h"
#include "Libraries/UI/Scrollbar.h"
#include "Libraries/UI/Tests/UITouchFixture.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "Tools/TestMain/LogCapture.h"

namespace TevloEngine::UI
{
struct ScrollRectProbe : ScriptObject
{
    static int& Clicks()
    {
        static int clicks = 0;
        return clicks;
    }
    static std::vector<Vector2>& Positions()
    {
        static std::vector<Vector2> positions;
        return positions;
    }
    void OnClicked() { ++Clicks(); }
    void OnScrolled(Vector2 p) { Positions().push_back(p); }
};
} // namespace TevloEngine::UI

void RegisterScrollRectTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::UI;
    ScriptClassBuilder<ScrollRectProbe>(image, "UITests", "ScrollRectProbe", ScriptGetCorlib().objectClass)
        .Method<&ScrollRectProbe::OnClicked>("OnClicked")
        .Method<&ScrollRectProbe::OnScrolled>("OnScrolled");
}

namespace
{
namespace TE = TevloEngine;
namespace ES = TevloEngine::EventSystems;
using TE::UI::ScrollRect;
using TE::UI::ScrollRectProbe;
using TE::UI::Scrollbar;

// The 400×300 screen of the touch fixture with a 200×200 view in its middle
// (x 100..300, y 50..250) and a content 600 high hanging from the view's
// top edge by a pivot at its top. The view scrolls vertically only.
class UIScrollRectTest : public UITouchCanvasTest
{
protected:
    void SetUp() override
    {
        ScrollRectProbe::Clicks() = 0;
        ScrollRectProbe::Positions().clear();
        UITouchCanvasTest::SetUp();
        MakeEventCanvas();
        m_ViewGo = &MakeUI("view", m_CanvasGo);
        Size(*m_ViewGo, 200, 200);
        Add<TE::UI::Image>(*m_ViewGo);
        m_Scroll = Add<ScrollRect>(*m_ViewGo);
        m_ContentGo = &MakeUI("content", m_ViewGo);
        UI::RectTransform& content = Rect(*m_ContentGo);
        content.SetAnchorMin(Vector2f(0, 1));
        content.SetAnchorMax(Vector2f(1, 1));
        content.SetPivot(Vector2f(0.5f, 1));
        content.SetSizeDelta(Vector2f(0, 600));
        content.SetAnchoredPosition(Vector2f(0, 0));
        m_Scroll->set_content(Managed<TE::RectTransform>(m_ContentGo->QueryTransform()));
        m_Scroll->set_horizontal(false);
        m_Probe = TE::UI::Support::NewObject<ScrollRectProbe>();
        m_Handles.push_back(ScriptGCHandleNew(m_Probe, false));
    }
    // One stepped frame: layout, the touch module, then the late update.
    void Step(std::vector<HostTouch> touches = {})
    {
        Frame(std::move(touches));
        m_Scroll->LateUpdate();
    }
    // The clock's first two frames after a reset take no time and the third
    // makes up for them: after these, every frame is a sixtieth of a second.
    void Warm()
    {
        for (int i = 0; i < 3; ++i)
            Step();
    }
    float ContentY() { return Rect(*m_ContentGo).GetAnchoredPosition().y; }
    void SetContentY(float y) { Rect(*m_ContentGo).SetAnchoredPosition(Vector2f(0, y)); }
    void SetViewHeight(float height) { Size(*m_ViewGo, 200, height); }
    ES::PointerEventData* Pointer(float x, float y)
    {
        auto* p = TE::UI::Support::NewObject<ES::PointerEventData>();
        m_Handles.push_back(ScriptGCHandleNew(p, false));
        p->Construct(m_System);
        p->set_position(TE::Vector2{x, y});
        return p;
    }
    // A vertical scrollbar right of the view (x 300..320) with its handle.
    Scrollbar* MakeVerticalScrollbar()
    {
        GameObject& barGo = MakeUI("scrollbar", m_CanvasGo);
        Size(barGo, 20, 200);
        Rect(barGo).SetAnchoredPosition(Vector2f(110, 0));
        Add<TE::UI::Image>(barGo);
        auto* bar = Add<Scrollbar>(barGo);
        GameObject& area = MakeUI("sliding area", &barGo);
        Rect(area).SetAnchorMin(Vector2f(0, 0));
        Rect(area).SetAnchorMax(Vector2f(1, 1));
        Rect(area).SetSizeDelta(Vector2f(0, 0));
        GameObject& handle = MakeUI("handle", &area);
        Rect(handle).SetSizeDelta(Vector2f(0, 0));
        Add<TE::UI::Image>(handle);
        bar->set_direction(Scrollbar::BottomToTop);
        bar->set_handleRect(Managed<TE::RectTransform>(handle.QueryTransform()));
        m_Scroll->set_verticalScrollbar(bar);
        return bar;
    }
    void ListenToPositions()
    {
        ScriptClass* v = ScriptClassSlot<TE::Vector2>::klass;
        m_Scroll->get_onValueChanged()->AddAction(ScriptDelegateNew(TE::Events::GetTevloActionClass(&v, 1), m_Probe,
            ScriptClassFindMethod(ScriptClassSlot<ScrollRectProbe>::klass, "OnScrolled", 1, 0)));
    }

    GameObject* m_ViewGo = nullptr;
    GameObject* m_ContentGo = nullptr;
    ScrollRect* m_Scroll = nullptr;
    ScrollRectProbe* m_Probe = nullptr;
};
} // namespace

TEST_F(UIScrollRectTest, AnElasticPullPastAnEdgeShowsTheRubberDistanceAndSpringsBack)
{
    // A view 500 high over content 600 high: 100 hidden.
    SetViewHeight(500);
    Step();
    struct Case
    {
        float pull;  // pointer movement up the screen
        float shown; // where the content stands while held
        float rest;  // where it settles after the release
    };
    // Down by 100 stands 100 past the top edge: 500 × (1 − 1 / 1.11) shows.
    // Up by 200 stands 100 past the bottom edge the other way. Up by 50 is
    // inside the travel and follows the pointer exactly.
    const float rubber = 500.0f * (1.0f - 1.0f / 1.11f);
    const Case cases[] = {
        {-100.0f, -rubber, 0.0f},
        {200.0f, 100.0f + rubber, 100.0f},
        {50.0f, 50.0f, 50.0f},
    };
    for (const Case& c : cases)
    {
        SetContentY(0);
        m_Scroll->StopMovement();
        ES::PointerEventData* p = Pointer(200, 150);
        m_Scroll->OnInitializePotentialDrag(p);
        m_Scroll->OnBeginDrag(p);
        p->set_position(TE::Vector2{200, 150 + c.pull});
        m_Scroll->OnDrag(p);
        EXPECT_NEAR(ContentY(), c.shown, 1e-3f) << c.pull;
        m_Scroll->OnEndDrag(p);
        for (int i = 0; i < 90; ++i)
            Step();
        EXPECT_NEAR(ContentY(), c.rest, 0.05f) << c.pull;
    }
    EXPECT_NEAR(rubber, 49.55f, 0.005f);
    EXPECT_NEAR(ScrollRect::RubberDelta(100.0f, 500.0f), rubber, 1e-4f);
    EXPECT_NEAR(ScrollRect::RubberDelta(-100.0f, 500.0f), -rubber, 1e-4f);

    // Content shorter than the view counts as view-sized, padded away from
    // its pivot at the top: pulled down and let go, its top edge returns to
    // the view's top edge.
    Rect(*m_ContentGo).SetSizeDelta(Vector2f(0, 100));
    SetContentY(0);
    ES::PointerEventData* p = Pointer(200, 150);
    m_Scroll->OnBeginDrag(p);
    p->set_position(TE::Vector2{200, 90});
    m_Scroll->OnDrag(p);
    EXPECT_LT(ContentY(), -1.0f);
    m_Scroll->OnEndDrag(p);
    for (int i = 0; i < 90; ++i)
        Step();
    EXPECT_NEAR(ContentY(), 0.0f, 0.05f);
}

TEST_F(UIScrollRectTest, InertiaKeepsTheRateOfSpeedPerSecondOnUnscaledTimeAndThenStops)
{
    m_Scroll->set_movementType(ScrollRect::Unrestricted);
    m_Time->manager->SetTimeScale(0.0f); // the game's time stands still
    Warm();
    m_Scroll->set_velocity(TE::Vector2{0, 1000});
    for (int i = 0; i < 60; ++i)
        Step();
    // One second at 60 frames: 13.5 % of the speed is left.
    EXPECT_NEAR(m_Scroll->get_velocity().y, 135.0f, 0.5f);
    const float travelled = ContentY();
    EXPECT_GT(travelled, 400.0f);
    // Below one unit per second it stops, and the content stays.
    int frames = 0;
    while (m_Scroll->get_velocity().y != 0.0f && frames < 1000)
    {
        Step();
        ++frames;
    }
    EXPECT_LT(frames, 1000);
    const float stopped = ContentY();
    Step();
    EXPECT_EQ(ContentY(), stopped);

    // Without inertia the content stops at once.
    m_Scroll->set_inertia(false);
    m_Scroll->set_velocity(TE::Vector2{0, 1000});
    Step();
    EXPECT_EQ(m_Scroll->get_velocity().y, 0.0f);
    EXPECT_EQ(ContentY(), stopped);
}

TEST_F(UIScrollRectTest, AFrameThatTakesNoTimeMeasuresNoDragSpeed)
{
    Warm();
    ES::PointerEventData* p = Pointer(200, 150);
    m_Scroll->OnBeginDrag(p);
    p->set_position(TE::Vector2{200, 170});
    m_Scroll->OnDrag(p);
    Step(); // measures 20 units in a sixtieth of a second
    const float measured = m_Scroll->get_velocity().y;
    EXPECT_GT(measured, 0.0f);
    p->set_position(TE::Vector2{200, 190});
    m_Scroll->OnDrag(p);
    m_Time->manager->Update(); // the clock has not moved: a frame of 0 s
    ASSERT_EQ(TE::Time::get_unscaledDeltaTime(), 0.0f);
    m_Scroll->LateUpdate();
    EXPECT_EQ(m_Scroll->get_velocity().y, measured);
    EXPECT_TRUE(std::isfinite(m_Scroll->get_velocity().x));
    m_Scroll->OnEndDrag(p);
}

TEST_F(UIScrollRectTest, TheWheelMovesAtOnceAlongTheAxesTheViewScrolls)
{
    Step();
    struct Case
    {
        ScrollRect::MovementType movement;
        float start, sensitivity;
        TE::Vector2 wheel;
        float expected;
    };
    const Case cases[] = {
        {ScrollRect::Elastic, 200, 1, {0, 3}, 197},   // wheel up moves the content down
        {ScrollRect::Elastic, 200, 1, {5, 1}, 205},   // vertical only: the larger sideways turn scrolls
        {ScrollRect::Elastic, 200, 0, {0, 3}, 200},   // sensitivity 0 ignores the wheel
        {ScrollRect::Elastic, 200, 2, {0, -4}, 208},
        {ScrollRect::Elastic, 0, 1, {0, 30}, -30},    // an elastic view may overshoot
        {ScrollRect::Clamped, 0, 1, {0, 30}, 0},      // a clamped one never shows its edge
        {ScrollRect::Clamped, 390, 1, {0, -50}, 400},
    };
    for (const Case& c : cases)
    {
        m_Scroll->set_movementType(c.movement);
        m_Scroll->set_scrollSensitivity(c.sensitivity);
        SetContentY(c.start);
        ES::PointerEventData* p = Pointer(200, 150);
        p->set_scrollDelta(c.wheel);
        m_Scroll->OnScroll(p);
        EXPECT_NEAR(ContentY(), c.expected, 1e-4f) << c.start << " " << c.wheel.x << "," << c.wheel.y;
        EXPECT_EQ(Rect(*m_ContentGo).GetAnchoredPosition().x, 0.0f);
    }
    // Clamped: drags and inertia never show an edge either.
    m_Scroll->set_movementType(ScrollRect::Clamped);
    SetContentY(10);
    ES::PointerEventData* p = Pointer(200, 150);
    m_Scroll->OnBeginDrag(p);
    p->set_position(TE::Vector2{200, 60});
    m_Scroll->OnDrag(p);
    EXPECT_EQ(ContentY(), 0.0f);
    m_Scroll->OnEndDrag(p);
    m_Scroll->set_velocity(TE::Vector2{0, 5000});
    for (int i = 0; i < 60; ++i)
    {
        Step();
        ASSERT_LE(ContentY(), 400.0f);
    }
    EXPECT_NEAR(ContentY(), 400.0f, 1e-3f);
}

TEST_F(UIScrollRectTest, NormalisedPositionsAndScrollbarsFollowEachOther)
{
    Scrollbar* bar = MakeVerticalScrollbar();
    ListenToPositions();
    Step();
    EXPECT_EQ(m_Scroll->get_verticalNormalizedPosition(), 1.0f); // the top shows
    EXPECT_EQ(m_Scroll->get_horizontalNormalizedPosition(), 0.0f); // no wider than the view
    EXPECT_NEAR(bar->get_size(), 200.0f / 600.0f, 1e-6f);
    EXPECT_EQ(bar->get_value(), 1.0f);

    m_Scroll->set_verticalNormalizedPosition(0.5f); // centres the content
    EXPECT_NEAR(ContentY(), 200.0f, 1e-3f);
    // A change of 0.01 units or less moves nothing and keeps the speed.
    m_Scroll->set_velocity(TE::Vector2{0, 50});
    m_Scroll->set_verticalNormalizedPosition(0.50002f);
    EXPECT_NEAR(ContentY(), 200.0f, 1e-3f);
    EXPECT_EQ(m_Scroll->get_velocity().y, 50.0f);
    m_Scroll->StopMovement();
    Step();
    EXPECT_NEAR(bar->get_value(), 0.5f, 1e-5f);
    ASSERT_FALSE(ScrollRectProbe::Positions().empty());
    EXPECT_NEAR(ScrollRectProbe::Positions().back().y, 0.5f, 1e-5f);
    // Values past the ends scroll past them; not-a-number moves nothing.
    m_Scroll->set_verticalNormalizedPosition(std::nanf(""));
    EXPECT_NEAR(ContentY(), 200.0f, 1e-3f);

    // The scrollbar moves the content.
    bar->set_value(0.25f);
    EXPECT_NEAR(ContentY(), 300.0f, 1e-3f);
    Step();
    EXPECT_NEAR(m_Scroll->get_verticalNormalizedPosition(), 0.25f, 1e-5f);

    // Another scrollbar takes over: the old one no longer moves the content.
    GameObject& otherGo = MakeUI("other", m_CanvasGo);
    auto* other = Add<Scrollbar>(otherGo);
    m_Scroll->set_verticalScrollbar(other);
    bar->set_value(0.75f);
    EXPECT_NEAR(ContentY(), 300.0f, 1e-3f);
    other->set_value(0.75f);
    EXPECT_NEAR(ContentY(), 100.0f, 1e-3f);
}

TEST_F(UIScrollRectTest, ADragThroughTheTouchModuleKeepsMovingAfterTheReleaseAndSpringsBack)
{
    Scrollbar* bar = MakeVerticalScrollbar();
    Step(); // the module is chosen and the layout settles
    Step({Finger(200, 60, kTouchBegan)});
    for (int i = 1; i <= 11; ++i)
        Step({Finger(200, 60 + 20.0f * float(i), kTouchMoved)});
    // The drag began at the first move (y 80): 200 of the 220 moved count.
    EXPECT_NEAR(ContentY(), 200.0f, 1e-3f);
    EXPECT_NEAR(bar->get_value(), 0.5f, 1e-4f); // the scrollbar follows
    Step({Finger(200, 280, kTouchEnded)});

    // Released at about 1000 units per second with 200 left before the
    // bottom edge: the content carries on past it, then springs back.
    std::vector<float> ys{ContentY()};
    float smallestHandle = bar->get_size();
    for (int i = 0; i < 120; ++i)
    {
        Step();
        ys.push_back(ContentY());
        smallestHandle = std::fmin(smallestHandle, bar->get_size());
    }
    EXPECT_GT(ys[1], ys[0]);
    EXPECT_GT(ys[2], ys[1]);
    float furthest = 0.0f;
    for (float y : ys)
        furthest = std::fmax(furthest, y);
    EXPECT_GT(furthest, 401.0f); // past the edge
    EXPECT_NEAR(ys.back(), 400.0f, 0.05f); // and back at it
    EXPECT_LT(smallestHandle, 200.0f / 600.0f - 1e-3f); // the overshoot shrank the handle
    EXPECT_NEAR(bar->get_size(), 200.0f / 600.0f, 1e-3f);
    EXPECT_NEAR(bar->get_value(), 0.0f, 1e-4f);
}

TEST_F(UIScrollRectTest, ADragThatBeginsOnAButtonInsideTheViewMovesTheViewAndClicksNothing)
{
    GameObject& buttonGo = MakeUI("button", m_ContentGo);
    UI::RectTransform& r = Rect(buttonGo);
    r.SetAnchorMin(Vector2f(0.5f, 1));
    r.SetAnchorMax(Vector2f(0.5f, 1));
    r.SetSizeDelta(Vector2f(100, 40));
    r.SetAnchoredPosition(Vector2f(0, -100)); // its centre at screen y 150
    Add<TE::UI::Image>(buttonGo);
    auto* button = Add<TE::UI::Button>(buttonGo);
    button->get_onClick()->AddAction(ScriptDelegateNew(TE::Events::GetTevloActionClass(nullptr, 0), m_Probe,
        ScriptClassFindMethod(ScriptClassSlot<ScrollRectProbe>::klass, "OnClicked", 0, 0)));
    Step();
    // A tap clicks it.
    Step({Finger(200, 150, kTouchBegan)});
    Step({Finger(200, 150, kTouchEnded)});
    EXPECT_EQ(ScrollRectProbe::Clicks(), 1);
    // A drag from it scrolls the view, and its release clicks nothing.
    Step({Finger(200, 150, kTouchBegan)});
    for (int i = 1; i <= 6; ++i)
        Step({Finger(200, 150 + 10.0f * float(i), kTouchMoved)});
    Step({Finger(200, 210, kTouchEnded)});
    EXPECT_EQ(ScrollRectProbe::Clicks(), 1);
    EXPECT_GT(ContentY(), 40.0f);
}

TEST_F(UIScrollRectTest, WithoutContentNothingMovesAndBadLoadedFieldsTakeTheirDefaults)
{
    Step();
    m_Scroll->set_content(nullptr);
    EXPECT_FALSE(m_Scroll->IsActive());
    ES::PointerEventData* p = Pointer(200, 150);
    m_Scroll->OnBeginDrag(p);
    EXPECT_FALSE(m_Scroll->m_Dragging);
    m_Scroll->OnDrag(p);
    p->set_scrollDelta(TE::Vector2{0, 10});
    m_Scroll->OnScroll(p);
    m_Scroll->set_velocity(TE::Vector2{0, 100});
    m_Scroll->LateUpdate();
    m_Scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_EQ(ContentY(), 0.0f);
    m_Scroll->set_content(Managed<TE::RectTransform>(m_ContentGo->QueryTransform()));
    m_Scroll->StopMovement();

    // Fields as loaded data may hold them.
    m_Scroll->m_MovementType = ScrollRect::MovementType(7);
    EXPECT_EQ(m_Scroll->get_movementType(), ScrollRect::Elastic);
    m_Scroll->m_Elasticity = std::nanf("");
    m_Scroll->m_DecelerationRate = INFINITY;
    m_Scroll->m_ScrollSensitivity = std::nanf("");
    Step();
    EXPECT_EQ(m_Scroll->m_MovementType, ScrollRect::Elastic);
    EXPECT_EQ(m_Scroll->get_elasticity(), 0.1f);
    EXPECT_EQ(m_Scroll->get_decelerationRate(), 0.135f);
    EXPECT_EQ(m_Scroll->get_scrollSensitivity(), 1.0f);
    // A negative rate keeps nothing rather than making the speed NaN.
    m_Scroll->m_DecelerationRate = -2.0f;
    SetContentY(100);
    m_Scroll->set_velocity(TE::Vector2{0, 500});
    Step();
    EXPECT_EQ(m_Scroll->get_decelerationRate(), 0.0f);
    EXPECT_EQ(m_Scroll->get_velocity().y, 0.0f);
    EXPECT_EQ(ContentY(), 100.0f);
}

TEST_F(UIScrollRectTest, ItsLayoutWaitIsSkippedInsideTheRebuildStages)
{
    // Before its first post-layout rebuild a scroll view asks the canvases
    // to update; inside the render stages the registry would refuse.
    ASSERT_FALSE(m_Scroll->m_HasRebuiltLayout);
    TE::UI::CanvasUpdateRegistry* registry = TE::UI::CanvasUpdateRegistry::get_instance();
    LogCapture log;
    registry->m_PerformingGraphicUpdate = true;
    m_Scroll->set_verticalNormalizedPosition(0.5f);
    registry->m_PerformingGraphicUpdate = false;
    for (const std::string& m : log.Messages())
        EXPECT_EQ(m.find("already being rebuilt"), std::string::npos) << m;
    Step();
    EXPECT_TRUE(m_Scroll->m_HasRebuiltLayout);
}

TEST(UILibraryClasses, ScrollRectRecordsAndFieldOrder)
{
    ScriptClass* k = ScriptClassSlot<ScrollRect>::klass;
    auto* type = static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(k));
    ScriptArrayOf<ScriptTypeObject*>* required = TE::AttributeHelperEngine::GetRequiredComponents(type);
    ASSERT_NE(required, nullptr);
    std::vector<std::string> names;
    for (uintptr_t i = 0; i < ScriptArrayLength(required); ++i)
        names.push_back(ScriptTypeObjectGetClass(required->Data()[i])->name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"RectTransform"}));
    EXPECT_EQ(TE::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(type), nullptr);
    EXPECT_TRUE(TE::AttributeHelperEngine::CheckIsEditorScript(type));
    ScriptArray* selection = ScriptClassGetCustomAttributes(k, ScriptClassSlot<TE::SelectionBaseAttribute>::klass);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(ScriptArrayLength(selection), 1u);
    ScriptArray* menu = ScriptClassGetCustomAttributes(k, ScriptClassSlot<TE::AddComponentMenu>::klass);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(ScriptArrayLength(menu), 1u);
    auto* entry = static_cast<TE::AddComponentMenu*>(reinterpret_cast<ScriptObject**>(ScriptArrayData(menu))[0]);
    EXPECT_EQ(std::string(ScriptStringToUtf8(entry->m_AddComponentMenu).c_str()), "UI/Scroll Rect");
    EXPECT_EQ(entry->m_Ordering, 33);

    std::vector<std::string> fields;
    for (const ScriptField* f : k->fields)
        if (!(f->flags & kScriptFieldStatic))
            fields.push_back(f->name.c_str());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Content", "m_Horizontal", "m_Vertical", "m_MovementType", "m_Elasticity", "m_Inertia",
                          "m_DecelerationRate", "m_ScrollSensitivity", "m_HorizontalScrollbar", "m_VerticalScrollbar", "m_OnValueChanged",
                          "m_PointerStartLocalCursor", "m_ContentStartPosition", "m_ViewRect", "m_ContentBounds", "m_ViewBounds",
                          "m_Velocity", "m_Dragging", "m_PrevPosition", "m_PrevContentBounds", "m_PrevViewBounds", "m_HasRebuiltLayout",
                          "m_Corners"}));
}
