// Sliders: the value's clamping and rounding, the anchors it writes in each
// direction, move steps, and drags of the handle through the touch module on
// a real overlay canvas, including a callback that destroys the slider.
#include <memory>
#include <string>
#include <vector>
#include "Libraries/UI/EventSystem.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/InputModules.h"
#include "Libraries/UI/Raycasters.h"
#include "Libraries/UI/Slider.h"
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
struct SliderListener : ScriptObject
{
    bool destroyOnChange;
    GameObject* victim;
    static std::vector<float>& Heard()
    {
        static std::vector<float> heard;
        return heard;
    }
    void OnChanged(float v)
    {
        Heard().push_back(v);
        if (destroyOnChange && Object::op_Implicit(victim))
            Object::DestroyImmediate(victim, false);
    }
};
} // namespace TevloEngine::UI

void RegisterSliderTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::UI;
    ScriptClassBuilder<SliderListener>(image, "UITests", "SliderListener", ScriptGetCorlib().objectClass)
        .Field("destroyOnChange", &SliderListener::destroyOnChange)
        .Field("victim", &SliderListener::victim)
        .Method<&SliderListener::OnChanged>("OnChanged");
}

namespace
{
namespace TE = TevloEngine;
namespace ES = TevloEngine::EventSystems;
using TE::UI::Slider;
using TE::UI::SliderListener;
using Floats = std::vector<float>;


// A 400×300 screen with an overlay canvas, its raycaster, an event system
// with a touch module on stepped frames, and a 200×20 slider in the middle
// (x 100..300, y 140..160) whose fill and handle areas fill it.
class UISliderTest : public UITouchCanvasTest
{
protected:
    void SetUp() override
    {
        SliderListener::Heard().clear();
        UITouchCanvasTest::SetUp();
    }
    static void Stretch(GameObject& go)
    {
        UI::RectTransform& r = Rect(go);
        r.SetAnchorMin(Vector2f(0, 0));
        r.SetAnchorMax(Vector2f(1, 1));
        r.SetSizeDelta(Vector2f(0, 0));
    }
    static TE::RectTransform* ManagedRect(GameObject& go) { return Managed<TE::RectTransform>(go.QueryTransform()); }
    // The slider with a fill and a 20-wide handle; its background is an
    // image so that presses in the track hit it.
    Slider* MakeSlider(bool withImages)
    {
        m_SliderGo = &MakeUI("slider", m_CanvasGo);
        Size(*m_SliderGo, 200, 20);
        if (withImages)
            Add<TE::UI::Image>(*m_SliderGo);
        Slider* s = Add<Slider>(*m_SliderGo);
        GameObject& fillArea = MakeUI("fill area", m_SliderGo);
        Stretch(fillArea);
        m_FillGo = &MakeUI("fill", &fillArea);
        Rect(*m_FillGo).SetSizeDelta(Vector2f(0, 0));
        GameObject& handleArea = MakeUI("handle area", m_SliderGo);
        Stretch(handleArea);
        m_HandleGo = &MakeUI("handle", &handleArea);
        Rect(*m_HandleGo).SetSizeDelta(Vector2f(20, 0));
        if (withImages)
        {
            Add<TE::UI::Image>(*m_FillGo);
            Add<TE::UI::Image>(*m_HandleGo);
        }
        s->set_fillRect(ManagedRect(*m_FillGo));
        s->set_handleRect(ManagedRect(*m_HandleGo));
        return s;
    }
    SliderListener* Listen(Slider* s)
    {
        auto* listener = TE::UI::Support::NewObject<SliderListener>();
        m_Handles.push_back(ScriptGCHandleNew(listener, false));
        ScriptClass* f = ScriptGetCorlib().singleClass;
        s->get_onValueChanged()->AddAction(ScriptDelegateNew(TE::Events::GetTevloActionClass(&f, 1), listener,
            ScriptClassFindMethod(ScriptClassSlot<SliderListener>::klass, "OnChanged", 1, 0)));
        return listener;
    }
    static Floats Heard() { return std::exchange(SliderListener::Heard(), {}); }
    static std::pair<Vector2f, Vector2f> Anchors(GameObject& go)
    {
        return {Rect(go).GetAnchorMin(), Rect(go).GetAnchorMax()};
    }

    GameObject* m_SliderGo = nullptr;
    GameObject* m_FillGo = nullptr;
    GameObject* m_HandleGo = nullptr;
};
} // namespace

TEST_F(UISliderTest, ValuesAreClampedRoundedAndCalledBackOncePerChange)
{
    Slider* s = MakeSlider(false);
    Listen(s);
    // New: full, the fill spanning its container and the handle at the end.
    EXPECT_EQ(s->get_value(), 1.0f);
    EXPECT_EQ(Anchors(*m_FillGo), std::make_pair(Vector2f(0, 0), Vector2f(1, 1)));
    EXPECT_EQ(Anchors(*m_HandleGo), std::make_pair(Vector2f(1, 0), Vector2f(1, 1)));

    s->set_maxValue(10.0f);
    s->set_wholeNumbers(true);
    Heard();
    struct Case
    {
        float input, stored;
    };
    for (Case c : {Case{2.5f, 3.0f}, Case{-2.5f, 0.0f}, Case{12.0f, 10.0f}, Case{7.49f, 7.0f}, Case{-0.5f, 0.0f}})
    {
        s->set_value(c.input);
        EXPECT_EQ(s->get_value(), c.stored) << c.input;
    }
    EXPECT_EQ(Heard(), (Floats{3.0f, 0.0f, 10.0f, 7.0f, 0.0f}));
    s->set_value(0.0f); // unchanged: no call
    EXPECT_TRUE(Heard().empty());

    // Switching whole numbers on rounds the stored value at once.
    s->set_wholeNumbers(false);
    s->set_value(4.6f);
    Heard();
    s->set_wholeNumbers(true);
    EXPECT_EQ(s->get_value(), 5.0f);
    EXPECT_EQ(Heard(), (Floats{5.0f}));
    // A minimum above the value lifts it, with a call.
    s->set_minValue(6.0f);
    EXPECT_EQ(s->get_value(), 6.0f);
    EXPECT_EQ(Heard(), (Floats{6.0f}));
    // Equal limits: normalized 0, an empty fill and the handle at the start.
    s->set_maxValue(6.0f);
    EXPECT_EQ(s->get_normalizedValue(), 0.0f);
    EXPECT_EQ(Anchors(*m_FillGo), std::make_pair(Vector2f(0, 0), Vector2f(0, 1)));
    EXPECT_EQ(Anchors(*m_HandleGo), std::make_pair(Vector2f(0, 0), Vector2f(0, 1)));
}

// Set by name through the runtime, as a script's own assignment would:
// infinities clamp to a limit, a value that is not a number is refused.
TEST_F(UISliderTest, InfinitiesClampAndValuesThatAreNotNumbersAreRefused)
{
    Slider* s = MakeSlider(false);
    Listen(s);
    const ScriptMethod* setValue = ScriptClassFindMethod(ScriptClassSlot<Slider>::klass, "set_value", 1, 0);
    ASSERT_NE(setValue, nullptr);
    auto set = [&](float v) {
        void* args[] = {&v};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(setValue, s, args, &exception);
        EXPECT_EQ(exception, nullptr);
    };
    set(0.25f);
    Heard();
    set(INFINITY);
    EXPECT_EQ(s->get_value(), 1.0f);
    set(-INFINITY);
    EXPECT_EQ(s->get_value(), 0.0f);
    EXPECT_EQ(Heard(), (Floats{1.0f, 0.0f}));
    set(0.25f);
    Heard();
    LogCapture log;
    set(std::nanf(""));
    s->set_normalizedValue(std::nanf(""));
    EXPECT_EQ(s->get_value(), 0.25f);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(Anchors(*m_FillGo), std::make_pair(Vector2f(0, 0), Vector2f(0.25f, 1)));
    EXPECT_TRUE(log.Contains("must be a number"));
}

TEST_F(UISliderTest, EachDirectionWritesItsFillAndHandleAnchors)
{
    Slider* s = MakeSlider(false);
    s->set_value(0.25f);
    struct Case
    {
        Slider::Direction direction;
        Vector2f fillMin, fillMax, handleMin, handleMax;
    };
    const Case cases[] = {
        {Slider::LeftToRight, {0, 0}, {0.25f, 1}, {0.25f, 0}, {0.25f, 1}},
        {Slider::RightToLeft, {0.75f, 0}, {1, 1}, {0.75f, 0}, {0.75f, 1}},
        {Slider::BottomToTop, {0, 0}, {1, 0.25f}, {0, 0.25f}, {1, 0.25f}},
        {Slider::TopToBottom, {0, 0.75f}, {1, 1}, {0, 0.75f}, {1, 0.75f}},
    };
    for (const Case& c : cases)
    {
        s->set_direction(c.direction);
        EXPECT_EQ(Anchors(*m_FillGo), std::make_pair(c.fillMin, c.fillMax)) << int(c.direction);
        EXPECT_EQ(Anchors(*m_HandleGo), std::make_pair(c.handleMin, c.handleMax)) << int(c.direction);
    }
    // A filled image shows the value through its amount and keeps full anchors.
    auto* fill = Add<TE::UI::Image>(*m_FillGo);
    fill->set_type(TE::UI::Image::Filled);
    s->set_fillRect(nullptr);
    s->set_fillRect(ManagedRect(*m_FillGo));
    s->set_value(0.5f);
    EXPECT_EQ(fill->get_fillAmount(), 0.5f);
    EXPECT_EQ(Anchors(*m_FillGo), std::make_pair(Vector2f(0, 0), Vector2f(1, 1)));
    // A loaded direction outside the four counts as left to right.
    s->m_Direction = Slider::Direction(7);
    EXPECT_EQ(s->get_direction(), Slider::LeftToRight);
}

TEST_F(UISliderTest, MoveInputStepsAlongTheAxisAndLeavesAcrossIt)
{
    Slider* s = MakeSlider(false);
    auto* move = TE::UI::Support::NewObject<ES::AxisEventData>();
    m_Handles.push_back(ScriptGCHandleNew(move, false));
    move->Construct(nullptr);
    auto Move = [&](ES::MoveDirection d) {
        move->set_moveDir(d);
        s->OnMove(move);
        return s->get_value();
    };
    s->set_value(0.5f);
    EXPECT_FLOAT_EQ(Move(ES::MoveLeft), 0.4f); // a tenth of the range
    EXPECT_FLOAT_EQ(Move(ES::MoveRight), 0.5f);
    EXPECT_FLOAT_EQ(Move(ES::MoveUp), 0.5f); // across the axis: navigation, not a step
    EXPECT_FLOAT_EQ(Move(ES::MoveNone), 0.5f);
    s->set_direction(Slider::RightToLeft);
    EXPECT_FLOAT_EQ(Move(ES::MoveLeft), 0.6f);
    s->set_direction(Slider::TopToBottom);
    EXPECT_FLOAT_EQ(Move(ES::MoveUp), 0.5f);
    EXPECT_FLOAT_EQ(Move(ES::MoveRight), 0.5f);
    s->set_direction(Slider::LeftToRight);
    s->set_maxValue(10.0f);
    s->set_wholeNumbers(true);
    s->set_value(3.0f);
    EXPECT_EQ(Move(ES::MoveRight), 4.0f);
    EXPECT_EQ(Move(ES::MoveLeft), 3.0f);
}

TEST_F(UISliderTest, DraggingTheHandleKeepsTheGrabAndATrackPressJumps)
{
    MakeEventCanvas();
    Slider* s = MakeSlider(true);
    Listen(s);
    s->set_value(0.0f);
    Frame({}); // the module is chosen
    Heard();

    // A grab 5 px right of the handle's centre (x 100) does not move the
    // value; ten frames to x 255 put the handle's centre at 75 %.
    Frame({Finger(105, 150, kTouchBegan)});
    EXPECT_EQ(s->get_value(), 0.0f);
    EXPECT_EQ(s->get_currentSelectionState(), Slider::Pressed);
    for (int i = 1; i <= 10; ++i)
        Frame({Finger(105 + 15.0f * float(i), 150, kTouchMoved)});
    EXPECT_NEAR(s->get_value(), 0.75f, 1.0f / 200.0f);
    EXPECT_NEAR(Rect(*m_FillGo).GetAnchorMax().x, 0.75f, 1.0f / 200.0f);
    Frame({Finger(255, 150, kTouchEnded)});
    EXPECT_EQ(Heard().size(), 10u);

    // A press in the track away from the handle jumps there.
    Frame({Finger(140, 150, kTouchBegan)});
    EXPECT_NEAR(s->get_value(), 0.2f, 1e-5f);
    Frame({Finger(140, 150, kTouchEnded)});
    // Off the track to the right clamps to the end.
    Frame({Finger(290, 150, kTouchBegan)});
    Frame({Finger(390, 150, kTouchMoved)});
    EXPECT_EQ(s->get_value(), 1.0f);
    Frame({Finger(390, 150, kTouchEnded)});
}

TEST_F(UISliderTest, ACallbackThatDestroysTheSliderEndsTheDragSafely)
{
    MakeEventCanvas();
    Slider* s = MakeSlider(true);
    s->set_value(0.0f);
    SliderListener* listener = Listen(s);
    listener->victim = Managed<TE::GameObject>(m_SliderGo);
    listener->destroyOnChange = true;
    const int sliderId = m_SliderGo->GetInstanceID();
    Frame({});
    Frame({Finger(100, 150, kTouchBegan)}); // on the handle: no change yet
    ASSERT_NE(Object::FindObjectByInstanceID(sliderId), nullptr);
    Frame({Finger(150, 150, kTouchMoved)}); // the change destroys it
    EXPECT_EQ(Object::FindObjectByInstanceID(sliderId), nullptr);
    Frame({Finger(200, 150, kTouchMoved)});
    Frame({Finger(200, 150, kTouchEnded)});
    EXPECT_EQ(Heard(), (Floats{0.25f}));
}

TEST_F(UISliderTest, ACallbackThatDestroysTheSliderOnAPressInTheTrackIsSafe)
{
    MakeEventCanvas();
    Slider* s = MakeSlider(true);
    s->set_value(0.0f);
    SliderListener* listener = Listen(s);
    listener->victim = Managed<TE::GameObject>(m_SliderGo);
    listener->destroyOnChange = true;
    const int sliderId = m_SliderGo->GetInstanceID();
    Frame({});
    Frame({Finger(200, 150, kTouchBegan)}); // the jump to 0.5 destroys it
    EXPECT_EQ(Object::FindObjectByInstanceID(sliderId), nullptr);
    Frame({Finger(220, 150, kTouchMoved)});
    Frame({Finger(220, 150, kTouchEnded)});
    EXPECT_EQ(Heard(), (Floats{0.5f}));
}
