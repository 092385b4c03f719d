// Colour tweens: the modes' channel rules, the iterator's first step, and
// the runner on a graphic's renderer.
#include <vector>
#include "Libraries/UI/ColorTween.h"
#include "Libraries/UI/Graphic.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/TestMain/LogCapture.h"

namespace TevloEngine::UI
{
struct ColorProbe : ScriptObject
{
    // One list shared by all probes and kept between tests, so a test clears it before counting.
    static std::vector<Color>& Seen()
    {
        static std::vector<Color> seen;
        return seen;
    }
    void Heard(Color c) { Seen().push_back(c); }
};
// Adds nothing to Graphic; it gives the tests a registered class of their own to attach to an
// object.
struct FadingGraphic : Graphic
{
};
} // namespace TevloEngine::UI

void RegisterColorTweenTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::UI;
    ScriptClassBuilder<ColorProbe>(image, "UITests", "ColorProbe", ScriptGetCorlib().objectClass).Method<&ColorProbe::Heard>("Heard");
    ScriptClassBuilder<FadingGraphic>(image, "UITests", "FadingGraphic", ScriptClassSlot<Graphic>::klass);
}

namespace
{
namespace TE = TevloEngine;
using TE::UI::ColorProbe;
using TE::UI::CoroutineTween::ColorTween;

// Runs from opaque red to transparent green, so red, green and alpha all move and a channel that
// should stand still is easy to tell. Without `listened` the tween has no callback at all.
ColorTween Tween(ColorTween::ColorTweenMode mode, float duration, bool listened)
{
    ColorTween t{};
    t.m_StartColor = {1, 0, 0, 1};
    t.m_TargetColor = {0, 1, 0, 0};
    t.m_TweenMode = mode;
    t.m_Duration = duration;
    if (listened)
    {
        auto* probe = static_cast<ColorProbe*>(ScriptObjectNew(ScriptClassSlot<ColorProbe>::klass));
        t.AddOnChangedCallback(
            TE::UI::CoroutineTween::NewColorAction(probe, ScriptClassFindMethod(ScriptClassSlot<ColorProbe>::klass, "Heard", 1, 0)));
    }
    return t;
}

// Exact comparison works here because the expected values, such as 0.5 and 1, have exact float
// forms.
bool Same(TE::Color a, TE::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
} // namespace

TEST(UIColorTween, EachModeMovesOnlyItsChannels)
{
    const struct
    {
        ColorTween::ColorTweenMode mode;
        TE::Color half;
    } rows[] = {
        {ColorTween::All, {0.5f, 0.5f, 0, 0.5f}},
        {ColorTween::RGB, {0.5f, 0.5f, 0, 1}},
        {ColorTween::Alpha, {1, 0, 0, 0.5f}},
    };
    for (const auto& row : rows)
    {
        ColorProbe::Seen().clear();
        ColorTween t = Tween(row.mode, 1, true);
        // Halfway, a channel that takes part is at 0.5 and one that does not keeps its start
        // value: Alpha mode gives red 1 and alpha 0.5, RGB mode leaves alpha at 1.
        t.TweenValue(0.5f);
        ASSERT_EQ(ColorProbe::Seen().size(), 1u);
        EXPECT_TRUE(Same(ColorProbe::Seen()[0], row.half)) << int(row.mode);
    }
}

TEST(UIColorTween, TheFirstStepEndsAnEmptyOrInstantTween)
{
    using TE::UI::CoroutineTween::ColorTweenIterator;
    using TE::UI::CoroutineTween::TweenRunner;
    ColorProbe::Seen().clear();
    auto* silent = static_cast<ColorTweenIterator*>(TweenRunner::Start(Tween(ColorTween::All, 1, false)));
    // With nobody listening the tween ends on its first step, although its duration is 1.
    EXPECT_FALSE(silent->MoveNext());
    auto* instant = static_cast<ColorTweenIterator*>(TweenRunner::Start(Tween(ColorTween::Alpha, 0, true)));
    EXPECT_FALSE(instant->MoveNext());
    ASSERT_EQ(ColorProbe::Seen().size(), 1u);
    // A zero duration goes straight to the end value. In Alpha mode that is the start's red with
    // the target's alpha of 0.
    EXPECT_TRUE(Same(ColorProbe::Seen()[0], {1, 0, 0, 0}));
    EXPECT_FALSE(instant->MoveNext()); // finished: nothing more
    EXPECT_EQ(ColorProbe::Seen().size(), 1u);

    // A runner without a host warns and changes nothing.
    TweenRunner* runner = TE::UI::CoroutineTween::NewColorTweenRunner();
    LogCapture log;
    runner->StartTween(Tween(ColorTween::All, 1, true));
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Coroutine container not configured... did you forget to call Init?"}));
    // The tween had a listener, yet the count is still the one from the instant tween, so no value
    // was sent.
    EXPECT_EQ(ColorProbe::Seen().size(), 1u);
}

TEST_F(UILibraryTest, CrossFadesMoveTheRendererColourAndJumpOnAnInactiveHost)
{
    GameObject& canvas = MakeUI("canvas");
    AddNative(canvas, "Canvas");
    GameObject& go = MakeUI("graphic", &canvas);
    auto* g = Add<TE::UI::FadingGraphic>(go);
    auto& renderer = *go.QueryComponentOfType<::UI::CanvasRenderer>();
    // Alpha only: the renderer's rgb stays.
    g->CrossFadeAlpha(0.25f, 0.0f, true);
    EXPECT_EQ(renderer.GetColor(), ColorRGBAf(1, 1, 1, 0.25f));
    // The last argument leaves alpha out: the renderer turns blue but keeps the 0.25 set just
    // before, not the 1 in the colour passed.
    g->CrossFadeColor({0, 0, 1, 1}, 0.0f, true, false);
    EXPECT_EQ(renderer.GetColor(), ColorRGBAf(0, 0, 1, 0.25f));
    // Neither channel set: nothing.
    g->CrossFadeColorRGB({1, 1, 1, 1}, 0.0f, true, false, false);
    EXPECT_EQ(renderer.GetColor(), ColorRGBAf(0, 0, 1, 0.25f));
    // On an inactive object the tween ends at once, even with a duration.
    canvas.SetActive(false);
    g->CrossFadeColor({1, 0, 0, 1}, 5.0f, true, true);
    // The target is there right after the call, with no frame run in between, despite the five
    // seconds asked for.
    EXPECT_EQ(renderer.GetColor(), ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(Same(g->get_color(), {1, 1, 1, 1})); // the graphic's own colour is not touched
}
