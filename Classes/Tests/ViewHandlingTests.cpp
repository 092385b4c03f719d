// The root view controllers, the main view's rotation steps and the
// engine's re-orientation, over a host that records what the shell is asked
// to do.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Classes/AppProperties.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/TevloAppController.h"
#include "Classes/ViewHandling.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Checks how orientation requests become a root controller, a rotated view and a rebuilt surface.
// RecordingHost answers the shell's questions from plain fields and writes each order down as
// text, in call order, so tests can compare whole sequences; a test sets the fields, clears the
// calls, takes a step and reads the list. Rotation notices arrive in g_Notes and orientation
// changes in the delegate, both connected in SetUp and disconnected in TearDown.
class RecordingHost : public ViewHost
{
public:
    void UpdateSurfaceSize(uint32_t w, uint32_t h, int o) override
    {
        calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(o));
    }
    void RecreateMainDisplaySurface() override { calls.push_back(gfxInited ? "recreate" : "recreate (no graphics)"); }
    bool MainDisplaySurfaceIsCurrent() const override { return surfaceCurrent; }
    bool CanRunFrame() const override { return started && !paused; }
    void RunFrame() override { calls.push_back("frame"); }
    bool IsEngineStarted() const override { return started; }
    void FinishRendering() override { calls.push_back("finish"); }
    void AttemptRotationToDeviceOrientation() override { calls.push_back("attempt rotation"); }
    void SetStatusBarOrientation(int o) override { calls.push_back("status bar " + std::to_string(o)); }
    void StartReorientation() override { calls.push_back("keyboard start"); }
    void FinishReorientation() override { calls.push_back("keyboard finish"); }
    // Derived from the window's shape alone: wider than high gives 3, anything else, a square
    // included, gives 1.
    int WindowInterfaceOrientation() const override { return windowWidth > windowHeight ? 3 : 1; }
    void LayoutMainView() override
    {
        calls.push_back("layout");
        // Passes the layout on at scale 1 when a test has connected a view. With view left null
        // the request is just recorded.
        if (view != nullptr)
            view->LayoutSubviews(windowWidth, windowHeight, 1.0f);
    }

    std::vector<std::string> calls;
    bool started = false;
    bool paused = false;
    bool gfxInited = true;
    bool surfaceCurrent = true;
    float windowWidth = 320, windowHeight = 480;
    TevloMainView* view = nullptr;
};

// Names in order of arrival. The observer is a plain function without state of its own, so they
// are collected here and cleared in SetUp.
std::vector<std::string> g_Notes;
void Note(const ShellNotification& n, void*) { g_Notes.push_back(n.name); }

class OrientationDelegate : public RenderPluginDelegate
{
public:
    OrientationDelegate() : RenderPluginDelegate(RenderHookBit(RenderHook::kOrientationChange)) {}
    void OnOrientationChange(int orientation) override { heard.push_back(orientation); }
    std::vector<int> heard;
};

class ViewHandlingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Notes.clear();
        RemoveShellNotificationObservers();
        AddShellNotificationObserver("kTevloViewWillRotate", &Note, nullptr);
        AddShellNotificationObserver("kTevloViewDidRotate", &Note, nullptr);
        SetRenderDelegate(&delegate);
    }
    void TearDown() override
    {
        // The delegate is a member of the fixture, so its registration is dropped before the
        // object goes away.
        SetRenderDelegate(nullptr);
        RemoveShellNotificationObservers();
    }
    RecordingHost host;
    OrientationDelegate delegate;
};

TEST_F(ViewHandlingTest, TheRootControllerFollowsTheRequestAndTheOSVersion)
{
    // From OS 8 on a fixed request gets a controller locked to it, with the single mask bit 1 <<
    // orientation: 3 gives 8. Before that the autorotating kind serves a fixed request too, but
    // its mask still allows only 8.
    struct Case
    {
        int requested;
        bool os8;
        ViewControllerKind kind;
        int mask;
    };
    const Case cases[] = {
        {3, true, ViewControllerKind::kLandscapeLeftOnly, 8},
        {4, true, ViewControllerKind::kLandscapeRightOnly, 16},
        {1, true, ViewControllerKind::kPortraitOnly, 2},
        {2, true, ViewControllerKind::kPortraitUpsideDownOnly, 4},
        {5, true, ViewControllerKind::kAutorotating, 30},
        // Before OS 8 the controller turns itself, by the request.
        {3, false, ViewControllerKind::kAutorotating, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.requested) + (c.os8 ? " OS 8" : " OS 7"));
        ViewHandling handling(host, c.os8);
        handling.CreateRootController(c.requested);
        EXPECT_EQ(handling.RootController(), c.kind);
        EXPECT_EQ(handling.SupportedOrientations(), c.mask);
    }
    // A value that is no orientation gets no locked controller.
    LogCapture log;
    EXPECT_EQ(ControllerForOrientation(7, true), ViewControllerKind::kNone);
    EXPECT_TRUE(log.Contains("bad ScreenOrientation provided"));
    EXPECT_EQ(ControllerForOrientation(3, false), ViewControllerKind::kNone);
}

TEST_F(ViewHandlingTest, AutorotationDecisionsFollowTheEnabledBits)
{
    // Portrait and landscape left enabled (bits 1 and 4).
    EXPECT_TRUE(ShouldAutorotateToOrientation(1, 5, 1 | 4));
    EXPECT_FALSE(ShouldAutorotateToOrientation(2, 5, 1 | 4));
    EXPECT_TRUE(ShouldAutorotateToOrientation(3, 5, 1 | 4));
    EXPECT_FALSE(ShouldAutorotateToOrientation(4, 5, 1 | 4));
    // A fixed request allows only itself.
    EXPECT_TRUE(ShouldAutorotateToOrientation(4, 4, 0));
    // Enabled bits do not matter for a fixed request: 3 is refused although all four are set, just
    // as 4 above is allowed with none.
    EXPECT_FALSE(ShouldAutorotateToOrientation(3, 4, 0xF));
    EXPECT_FALSE(ShouldAutorotateToOrientation(0, 1, 0xF));
    EXPECT_EQ(SupportedInterfaceOrientations(ViewControllerKind::kAutorotating, 5, 1 | 8, 1), 2 | 16);
    // Every orientation disabled: the current one, never an empty mask.
    EXPECT_EQ(SupportedInterfaceOrientations(ViewControllerKind::kAutorotating, 5, 0, 4), 16);
    // Request 0 is not autorotation, so the full set of enabled bits does not widen the mask
    // beyond 2.
    EXPECT_EQ(SupportedInterfaceOrientations(ViewControllerKind::kAutorotating, 0, 0xF, 1), 2);
}

TEST_F(ViewHandlingTest, StatusBarAnswersComeFromThePropertyListOnce)
{
    struct Case
    {
        const char* hidden;
        const char* style;
        bool expectHidden;
        int expectStyle;
    };
    // NO and false mean shown, YES and 1 mean hidden, and an absent entry means hidden too. Both
    // black styles give 1; the default, an empty or an absent style gives 0.
    const Case cases[] = {
        {nullptr, nullptr, true, 0},
        {"NO", "UIStatusBarStyleBlackOpaque", false, 1},
        {"YES", "UIStatusBarStyleBlackTranslucent", true, 1},
        {"false", "UIStatusBarStyleDefault", false, 0},
        {"1", "", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hidden != nullptr ? c.hidden : "absent");
        ClearAppProperties();
        if (c.hidden != nullptr)
            SetAppProperty("UIStatusBarHidden", c.hidden);
        if (c.style != nullptr)
            SetAppProperty("UIStatusBarStyle", c.style);
        // The answers are kept from the first query on, so without this reset a case would get
        // those of the case before.
        ResetStatusBarAnswers();
        EXPECT_EQ(PrefersStatusBarHidden(), c.expectHidden);
        EXPECT_EQ(PreferredStatusBarStyle(), c.expectStyle);
        // Kept: a later change of the list is not seen.
        SetAppProperty("UIStatusBarHidden", c.expectHidden ? "NO" : "YES");
        EXPECT_EQ(PrefersStatusBarHidden(), c.expectHidden);
    }
    ClearAppProperties();
    ResetStatusBarAnswers();
}

TEST_F(ViewHandlingTest, OrientationTransformsTurnTheViewByQuarterTurns)
{
    struct Case
    {
        int from, to;
        float a, b, c, d;
    };
    // a and d are the cosine, b and -c the sine of the turn. Measured from 1, orientation 3 is
    // +90, 4 is -90 and 2 is 180 degrees, and a case is the difference: 4 to 1 is +90, giving 0,
    // 1, -1, 0. The unknown 7 counts as upright.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 1},
        {1, 3, 0, 1, -1, 0},
        {1, 4, 0, -1, 1, 0},
        {1, 2, -1, 0, 0, -1},
        {3, 4, -1, 0, 0, -1},
        {4, 1, 0, 1, -1, 0},
        {7, 3, 0, 1, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        const ShellAffineTransform t = TransformBetweenOrientations(c.from, c.to);
        EXPECT_NEAR(t.a, c.a, 1e-5f);
        EXPECT_NEAR(t.b, c.b, 1e-5f);
        EXPECT_NEAR(t.c, c.c, 1e-5f);
        EXPECT_NEAR(t.d, c.d, 1e-5f);
    }
    ShellAffineTransform singular;
    singular.a = singular.d = 0;
    // A transform that flattens everything has no inverse, so the answer comes out with 1 in a and
    // d instead of a division by zero.
    const ShellAffineTransform inverted = InvertTransform(singular);
    EXPECT_EQ(inverted.a, 1.0f);
    EXPECT_EQ(inverted.d, 1.0f);
}

// Asked to rebuild only if needed, the view rebuilds for a pending bounds
// change or a surface that no longer fits, and for nothing else.
TEST_F(ViewHandlingTest, ARebuildIfNeededRebuildsForAPendingChangeOrAStaleSurface)
{
    TevloMainView view(host);
    view.LayoutSubviews(320, 480, 2.0f);
    host.calls.clear();
    view.RecreateSurfaceIfNeeded();
    EXPECT_EQ(host.calls, std::vector<std::string>{"recreate"});
    EXPECT_FALSE(view.NeedsRecreate());
    host.calls.clear();
    view.RecreateSurfaceIfNeeded();
    EXPECT_TRUE(host.calls.empty());
    // No layout change is pending any more, so this rebuild is owed to the stale surface alone.
    host.surfaceCurrent = false;
    view.RecreateSurfaceIfNeeded();
    EXPECT_EQ(host.calls, std::vector<std::string>{"recreate"});
}

TEST_F(ViewHandlingTest, ABoundsChangeRebuildsAtTheNextRotationAndAPlainRotationOnlyNotifies)
{
    TevloMainView view(host);
    // 320 x 480 points at scale 2 are reported as 640 x 960 pixels at once, in orientation 1; the
    // surface itself is only marked for rebuilding.
    view.LayoutSubviews(320, 480, 2.0f);
    EXPECT_TRUE(view.NeedsRecreate());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"size 640x960 1"}));
    view.RecreateSurface();
    EXPECT_FALSE(view.NeedsRecreate());
    host.calls.clear();

    // Laid out at the same size: nothing to rebuild; a rotation then runs no
    // frame and only tells the observers.
    view.LayoutSubviews(320, 480, 2.0f);
    EXPECT_FALSE(view.NeedsRecreate());
    host.started = true;
    host.calls.clear();
    view.WillRotateTo(3);
    view.DidRotate();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(view.ContentOrientation(), 3);
    EXPECT_EQ(g_Notes, (std::vector<std::string>{"kTevloViewWillRotate", "kTevloViewDidRotate"}));
    // A whole rotation tells the delegate once, although the observers hear both its start and its
    // end.
    EXPECT_EQ(delegate.heard, std::vector<int>{3});

    // A new size: the rotation rebuilds the surface and draws one frame;
    // paused it only rebuilds.
    view.LayoutSubviews(480, 320, 2.0f);
    host.calls.clear();
    // A frame needs an engine that is started and not paused; both hold here, so the new surface
    // gets content at once. Rebuilding comes first, or the frame would be drawn before the surface
    // fits the new size.
    view.DidRotate();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"recreate", "frame"}));
    view.LayoutSubviews(320, 480, 2.0f);
    host.paused = true;
    host.calls.clear();
    view.DidRotate();
    EXPECT_EQ(host.calls, std::vector<std::string>{"recreate"});

    // Before graphics are up the rebuild does nothing but clears the flag.
    host.gfxInited = false;
    view.LayoutSubviews(100, 100, 1.0f);
    view.RecreateSurface();
    EXPECT_FALSE(view.NeedsRecreate());
    // A size that is no number reports an empty surface, not garbage.
    host.calls.clear();
    // Turning NaN or a negative number into an unsigned integer is undefined in C++, so both have
    // to become 0 before the conversion. The 3 is the orientation kept from WillRotateTo.
    view.OnUpdateSurfaceSize(NAN, -5, 2.0f);
    EXPECT_EQ(host.calls, std::vector<std::string>{"size 0x0 3"});
}

TEST_F(ViewHandlingTest, ARequestForAutorotationReplacesTheControllerOnceAndAFixedOneReorients)
{
    ViewHandling handling(host, true);
    // Connects the view under test, so that a layout asked of the host really reaches it.
    host.view = &handling.View();
    handling.CreateRootController(1);
    EXPECT_EQ(handling.View().ContentOrientation(), 1);
    EXPECT_FALSE(handling.IsAutorotating());
    handling.CheckOrientationRequest(1, 0xF);
    EXPECT_TRUE(host.calls.empty());

    handling.CheckOrientationRequest(5, 0xF);
    EXPECT_EQ(handling.RootController(), ViewControllerKind::kAutorotating);
    EXPECT_EQ(handling.TransitionCount(), 1);
    ASSERT_GE(host.calls.size(), 2u);
    EXPECT_EQ(host.calls.back(), "attempt rotation");
    host.calls.clear();
    // Repeating the request must not build the controller again: the count stays at 1 and the host
    // hears nothing.
    handling.CheckOrientationRequest(5, 0xF);
    handling.CheckOrientationRequest(5, 0xF);
    EXPECT_EQ(handling.TransitionCount(), 1);
    EXPECT_TRUE(host.calls.empty());

    // A script asks for landscape right while the engine runs: the device's
    // work is finished, the view rotates under the keyboard's
    // re-orientation, the locked controller takes over and the status bar
    // follows.
    host.started = true;
    delegate.heard.clear();
    g_Notes.clear();
    handling.CheckOrientationRequest(4, 0xF);
    EXPECT_EQ(handling.RootController(), ViewControllerKind::kLandscapeRightOnly);
    EXPECT_FALSE(handling.IsAutorotating());
    EXPECT_EQ(handling.View().ContentOrientation(), 4);
    EXPECT_EQ(handling.SupportedOrientations(), 16);
    // The order is part of the check: rendering is finished before the view turns, and the
    // keyboard's start and finish enclose the steps between them, the status bar included.
    EXPECT_EQ(host.calls.front(), "finish");
    EXPECT_EQ(host.calls[1], "keyboard start");
    EXPECT_EQ(host.calls[host.calls.size() - 2], "status bar 4");
    EXPECT_EQ(host.calls.back(), "keyboard finish");
    EXPECT_EQ(delegate.heard, std::vector<int>{4});
    EXPECT_EQ(g_Notes, (std::vector<std::string>{"kTevloViewWillRotate", "kTevloViewDidRotate"}));
    // Asked again, nothing more happens.
    const int transitions = handling.TransitionCount();
    host.calls.clear();
    handling.CheckOrientationRequest(4, 0xF);
    EXPECT_EQ(handling.TransitionCount(), transitions);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(ViewHandlingTest, TheAutorotatingControllerTakesTheWindowsShapeWhereAllowed)
{
    ViewHandling handling(host, true);
    handling.CreateRootController(5);
    host.windowWidth = 640;
    host.windowHeight = 480;
    handling.CheckOrientationRequest(5, 0xF);
    // 640 x 480 is wider than high, so the host reports 3, and bit 4, which stands for it, is
    // enabled in 0xF.
    EXPECT_EQ(handling.InterfaceOrientation(), 3);
    // Landscape disabled: the first allowed orientation.
    handling.CheckOrientationRequest(5, 1 | 2);
    EXPECT_EQ(handling.InterfaceOrientation(), 1);
    host.calls.clear();
    handling.UpdateOrientationFromController();
    EXPECT_EQ(handling.View().ContentOrientation(), 1);
    EXPECT_EQ(host.calls.back(), "keyboard finish");
}
} // namespace
