// Scrollbars: the stepped value and its callbacks, handle anchors, move
// steps, paging towards a pointer held on the track, and drags through the
// touch module on a real overlay canvas.
#include <memory>
#include <string>
#include <vector>
#include "Libraries/UI/EventSystem.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/InputModules.h"
#include "Libraries/UI/Raycasters.h"
#include "Libraries/UI/Scrollbar.h"
#include "Libraries/UI/Tests/UITouchFixture.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "ScriptApi/Core/Tests/PlayerTestDoubles.h"
#include "Tools/TestMain/LogCapture.h"

namespace TevloEngine::UI
{
struct ScrollbarListener : ScriptObject
{
    static std::vector<float>& Heard()
    {
        static std::vector<float> heard;
        return heard;
    }
    void OnChanged(float v) { Heard().push_back(v); }
};
} // namespace TevloEngine::UI

void RegisterScrollbarTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::UI;
    ScriptClassBuilder<ScrollbarListener>(image, "UITests", "ScrollbarListener", ScriptGetCorlib().objectClass)
        .Method<&ScrollbarListener::OnChanged>("OnChanged");
}

namespace
{
namespace TE = TevloEngine;
namespace ES = TevloEngine::EventSystems;
using TE::UI::Scrollbar;
using TE::UI::ScrollbarListener;
using Floats = std::vector<float>;


// A 400×300 screen, an overlay canvas with its raycaster, an event system
// with a touch module on stepped frames, and a 20×200 scrollbar in the
// middle (x 190..210, y 50..250) whose handle area fills it.
class UIScrollbarTest : public UITouchCanvasTest
{
protected:
    void SetUp() override
    {
        ScrollbarListener::Heard().clear();
        UITouchCanvasTest::SetUp();
        MakeEventCanvas();

        m_BarGo = &MakeUI("scrollbar", m_CanvasGo);
        Size(*m_BarGo, 20, 200);
        Add<TE::UI::Image>(*m_BarGo);
        m_Bar = Add<Scrollbar>(*m_BarGo);
        GameObject& area = MakeUI("sliding area", m_BarGo);
        Rect(area).SetAnchorMin(Vector2f(0, 0));
        Rect(area).SetAnchorMax(Vector2f(1, 1));
        Rect(area).SetSizeDelta(Vector2f(0, 0));
        m_HandleGo = &MakeUI("handle", &area);
        Rect(*m_HandleGo).SetSizeDelta(Vector2f(0, 0));
        Add<TE::UI::Image>(*m_HandleGo);
        m_Bar->set_direction(Scrollbar::BottomToTop);
        m_Bar->set_handleRect(Managed<TE::RectTransform>(m_HandleGo->QueryTransform()));

        m_Listener = TE::UI::Support::NewObject<ScrollbarListener>();
        m_Handles.push_back(ScriptGCHandleNew(m_Listener, false));
        ScriptClass* f = ScriptGetCorlib().singleClass;
        m_Bar->get_onValueChanged()->AddAction(ScriptDelegateNew(TE::Events::GetTevloActionClass(&f, 1), m_Listener,
            ScriptClassFindMethod(ScriptClassSlot<ScrollbarListener>::klass, "OnChanged", 1, 0)));
    }
    ES::PointerEventData* Pointer(float x, float y)
    {
        auto* p = TE::UI::Support::NewObject<ES::PointerEventData>();
        m_Handles.push_back(ScriptGCHandleNew(p, false));
        p->Construct(m_System);
        p->set_position(TE::Vector2{x, y});
        return p;
    }
    static Floats Heard() { return std::exchange(ScrollbarListener::Heard(), {}); }
    std::pair<Vector2f, Vector2f> HandleAnchors() { return {Rect(*m_HandleGo).GetAnchorMin(), Rect(*m_HandleGo).GetAnchorMax()}; }

    GameObject* m_BarGo = nullptr;
    GameObject* m_HandleGo = nullptr;
    Scrollbar* m_Bar = nullptr;
    ScrollbarListener* m_Listener = nullptr;
};
} // namespace

namespace
{
// A script's own setter, found by name on the scrollbar's class.
template <typename T>
void SetByName(Scrollbar* bar, const char* name, T value)
{
    const ScriptMethod* m = ScriptClassFindMethod(ScriptClassSlot<Scrollbar>::klass, name, 1, 0);
    ASSERT_NE(m, nullptr) << name;
    void* args[] = {&value};
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(m, bar, args, &exception);
    EXPECT_EQ(exception, nullptr) << name;
}
} // namespace

TEST_F(UIScrollbarTest, StepsQuantiseWhatIsReadAndCallBacksCompareTheRawValueBefore)
{
    EXPECT_EQ(m_Bar->get_value(), 1.0f);
    EXPECT_EQ(m_Bar->get_size(), 0.2f);
    SetByName(m_Bar, "set_value", 0.3f);
    Heard();
    SetByName<int32_t>(m_Bar, "set_numberOfSteps", 3);
    EXPECT_EQ(m_Bar->get_value(), 0.5f); // 0.3 stored, 0.5 read
    EXPECT_EQ(m_Bar->m_Value, 0.3f);
    EXPECT_EQ(Heard(), (Floats{0.5f})); // raw 0.3 before, 0.5 after
    // 0.7 reads 0.5 too, but the raw 0.3 before is not 0.5: it is heard.
    SetByName(m_Bar, "set_value", 0.7f);
    EXPECT_EQ(Heard(), (Floats{0.5f}));
    EXPECT_EQ(m_Bar->m_Value, 0.7f);
    SetByName(m_Bar, "set_value", 0.8f);
    EXPECT_EQ(Heard(), (Floats{1.0f}));
    // Dropping the steps re-steps from the raw value: raw 0.3 reads 0.3
    // again, so nobody hears though readers saw 0.5 a moment before.
    SetByName(m_Bar, "set_value", 0.3f);
    EXPECT_EQ(Heard(), (Floats{0.5f}));
    SetByName<int32_t>(m_Bar, "set_numberOfSteps", 0);
    EXPECT_EQ(m_Bar->get_value(), 0.3f);
    EXPECT_TRUE(Heard().empty());

    struct Case
    {
        float input, stored;
    };
    for (Case c : {Case{1.5f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.5f, 0.5f}})
    {
        m_Bar->set_size(c.input);
        EXPECT_EQ(m_Bar->get_size(), c.stored) << c.input;
    }
    // Infinities clamp to an end; not-a-number values and sizes change
    // nothing and say so.
    SetByName(m_Bar, "set_value", -INFINITY);
    EXPECT_EQ(m_Bar->get_value(), 0.0f);
    SetByName(m_Bar, "set_value", INFINITY);
    EXPECT_EQ(m_Bar->get_value(), 1.0f);
    EXPECT_EQ(Heard(), (Floats{0.0f, 1.0f}));
    SetByName(m_Bar, "set_size", INFINITY);
    EXPECT_EQ(m_Bar->get_size(), 1.0f);
    SetByName(m_Bar, "set_size", -INFINITY);
    EXPECT_EQ(m_Bar->get_size(), 0.0f);
    SetByName(m_Bar, "set_size", 0.5f);
    LogCapture log;
    SetByName(m_Bar, "set_value", std::nanf(""));
    SetByName(m_Bar, "set_size", std::nanf(""));
    EXPECT_EQ(m_Bar->get_value(), 1.0f);
    EXPECT_EQ(m_Bar->get_size(), 0.5f);
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(log.Contains("must be a number"));
    // Loaded out-of-range fields read as their defaults.
    m_Bar->m_NumberOfSteps = -4;
    EXPECT_EQ(m_Bar->get_numberOfSteps(), 0);
    m_Bar->m_Direction = Scrollbar::Direction(-1);
    EXPECT_EQ(m_Bar->get_direction(), Scrollbar::LeftToRight);
}

TEST_F(UIScrollbarTest, TheHandleSpansTheSizeAtTheValueInEachDirection)
{
    m_Bar->set_value(0.25f);
    m_Bar->set_size(0.2f);
    // m = 0.25 × 0.8 = 0.2
    struct Case
    {
        Scrollbar::Direction direction;
        Vector2f min, max;
    };
    const Case cases[] = {
        {Scrollbar::LeftToRight, {0.2f, 0}, {0.4f, 1}},
        {Scrollbar::RightToLeft, {0.6f, 0}, {0.8f, 1}},
        {Scrollbar::BottomToTop, {0, 0.2f}, {1, 0.4f}},
        {Scrollbar::TopToBottom, {0, 0.6f}, {1, 0.8f}},
    };
    for (const Case& c : cases)
    {
        m_Bar->set_direction(c.direction);
        auto [min, max] = HandleAnchors();
        EXPECT_NEAR(min.x, c.min.x, 1e-6f) << int(c.direction);
        EXPECT_NEAR(min.y, c.min.y, 1e-6f) << int(c.direction);
        EXPECT_NEAR(max.x, c.max.x, 1e-6f) << int(c.direction);
        EXPECT_NEAR(max.y, c.max.y, 1e-6f) << int(c.direction);
    }
    // Value 0 top to bottom: the handle sits at the top.
    m_Bar->set_value(0.0f);
    EXPECT_EQ(HandleAnchors(), std::make_pair(Vector2f(0, 0.8f), Vector2f(1, 1)));
}

TEST_F(UIScrollbarTest, MoveInputStepsByOneStepOrATenth)
{
    auto* move = TE::UI::Support::NewObject<ES::AxisEventData>();
    m_Handles.push_back(ScriptGCHandleNew(move, false));
    move->Construct(nullptr);
    auto Move = [&](ES::MoveDirection d) {
        move->set_moveDir(d);
        m_Bar->OnMove(move);
        return m_Bar->get_value();
    };
    m_Bar->set_value(0.5f);
    EXPECT_FLOAT_EQ(Move(ES::MoveDown), 0.4f);
    EXPECT_FLOAT_EQ(Move(ES::MoveUp), 0.5f);
    EXPECT_FLOAT_EQ(Move(ES::MoveLeft), 0.5f); // across the axis
    m_Bar->set_numberOfSteps(1);
    EXPECT_FLOAT_EQ(Move(ES::MoveUp), 0.6f);
    m_Bar->set_numberOfSteps(3);
    EXPECT_EQ(Move(ES::MoveDown), 0.0f); // 0.6 reads 0.5; one step of 0.5
    EXPECT_EQ(Move(ES::MoveUp), 0.5f);
    m_Bar->set_direction(Scrollbar::TopToBottom);
    EXPECT_EQ(Move(ES::MoveUp), 0.0f);
}

TEST_F(UIScrollbarTest, AHeldPointerOnTheTrackPagesOneSizePerFrameUntilTheHandleCoversIt)
{
    Frame({}); // the module is chosen
    // The handle at 1 covers y 210..250; a press at y 60 pages at once.
    Frame({Finger(200, 60, kTouchBegan)});
    EXPECT_NEAR(m_Bar->get_value(), 0.8f, 1e-5f);
    EXPECT_TRUE(m_Bar->isPointerDownAndNotDragging);

    // The following frames' resumes, stepped by hand.
    auto* repeat = reinterpret_cast<TE::UI::ScrollbarClickRepeat*>(m_Bar->ClickRepeat(Pointer(200, 60)));
    Frame({Finger(200, 60, kTouchStationary)});
    Floats values;
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(repeat->MoveNext());
        values.push_back(m_Bar->get_value());
    }
    ASSERT_EQ(values.size(), 6u);
    EXPECT_NEAR(values[0], 0.6f, 1e-5f);
    EXPECT_NEAR(values[2], 0.2f, 1e-5f);
    EXPECT_NEAR(values[3], 0.0f, 1e-5f);
    EXPECT_EQ(values[4], values[3]); // the handle covers the pointer: no step
    EXPECT_EQ(values[5], values[3]);
    // The release ends the paging on the next resume.
    Frame({Finger(200, 60, kTouchEnded)});
    EXPECT_FALSE(m_Bar->isPointerDownAndNotDragging);
    EXPECT_FALSE(repeat->MoveNext());
}

TEST_F(UIScrollbarTest, ADragMovesTheHandleWithThePointerAndASizeOfOneCannotMove)
{
    m_Bar->set_value(0.0f); // the handle covers y 50..90, centre 70
    Frame({});
    Heard();
    Frame({Finger(200, 80, kTouchBegan)}); // on the handle: no paging
    EXPECT_EQ(m_Bar->get_value(), 0.0f);
    for (int i = 1; i <= 10; ++i)
        Frame({Finger(200, 80 + 8.0f * float(i), kTouchMoved)});
    EXPECT_FALSE(m_Bar->isPointerDownAndNotDragging);
    // The grab is taken where the drag begins (y 88); the handle then
    // follows the pointer: 72 px of the 160 it can travel.
    EXPECT_NEAR(m_Bar->get_value(), 72.0f / 160.0f, 1e-4f);
    Frame({Finger(200, 160, kTouchEnded)});
    EXPECT_FALSE(Heard().empty());

    m_Bar->set_size(1.0f);
    const float before = m_Bar->get_value();
    Frame({Finger(200, 100, kTouchBegan)});
    Frame({Finger(200, 200, kTouchMoved)});
    Frame({Finger(200, 240, kTouchMoved)});
    Frame({Finger(200, 240, kTouchEnded)});
    EXPECT_EQ(m_Bar->get_value(), before);
}
