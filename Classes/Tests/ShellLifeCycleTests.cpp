// The application delegate's life cycle and frame pacing over the headless
// driver: every step is on the driver's virtual clock, so no test waits.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes/AppProperties.h"
#include "Classes/KeyboardDelegate.h"
#include "Classes/LaunchScreen.h"
#include "Classes/TevloAppController.h"
#include "Classes/TouchInput.h"
#include "Classes/ViewHandling.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Records the engine calls with the virtual time of each frame.
class RecordingEngine : public ShellEngine
{
public:
    // Keeps a reference to the driver, which must outlive the engine.
    explicit RecordingEngine(const HeadlessHostDriver& driver) : m_Driver(driver) {}

    void InitApplicationNoGraphics() override { calls.push_back("InitNoGraphics"); }
    int SelectRenderingAPI() override
    {
        calls.push_back("SelectAPI");
        return 3;
    }
    void InitApplicationGraphics() override { calls.push_back("InitGraphics"); }
    void UpdateDisplayList() override { calls.push_back("Displays"); }
    // The recorded name tells whether the splash was still up when the launch screen was drawn, so
    // a test can check that order from the call list alone.
    void DrawLaunchScreen() override { calls.push_back(IsSplashScreenShown() ? "LaunchImage" : "LaunchImage-hidden"); }
    void LoadApplication() override { calls.push_back("Load"); }
    void InputProcess() override {}
    // Builds the record from two facts: noQuitCheck picks "LastFrame" over "Frame", and "+shown"
    // is added when the application would present this frame. Touches are read only while not
    // paused. A false return asks for the end of the run: with quitAtFrame at 4 the fourth call
    // returns false, and at 0 no call does.
    bool RunFrame(bool noQuitCheck) override
    {
        const TevloAppController* app = TevloAppController::GetInstance();
        calls.push_back(std::string(noQuitCheck ? "LastFrame" : "Frame") + (app != nullptr && app->ShouldPresent() ? "+shown" : ""));
        frameTimes.push_back(m_Driver.GetTime());
        if (!paused && touchReader != nullptr)
            touchReader();
        return !(quitAtFrame > 0 && int(frameTimes.size()) >= quitAtFrame);
    }
    void Pause(bool pause) override
    {
        paused = pause;
        calls.push_back(pause ? "Pause" : "Resume");
    }
    bool IsPaused() const override { return paused; }
    void SetPlayerFocus(bool focused) override { calls.push_back(focused ? "Focus" : "Unfocus"); }
    int GetTargetFrameRate() const override { return targetFrameRate; }
    void Cleanup() override { calls.push_back("Cleanup"); }

    std::vector<std::string> calls;
    std::vector<double> frameTimes;
    bool paused = false;
    int targetFrameRate = -1;
    int quitAtFrame = 0;
    // A plain function pointer, so a reader can carry no state of its own and has to write to
    // globals, as ReadTouches does.
    void (*touchReader)() = nullptr;

private:
    const HeadlessHostDriver& m_Driver;
};

// Each test gets a fresh driver, engine and application. Their order of declaration matters: the
// engine refers to the driver and the application to both, so they are built in that order and
// destroyed in reverse.
class LifeCycle : public ::testing::Test
{
protected:
    // The keyboard delegate and the notification observers are shared by the whole process and not
    // owned by the fixture, so they would otherwise carry over into the next test.
    void TearDown() override
    {
        KeyboardDelegate::DestroyInstance();
        RemoveShellNotificationObservers();
    }

    // Everything after the launch calls.
    std::vector<std::string> CallsFrom(size_t first) const
    {
        // The index must not be greater than the number of calls so far; tests take it from
        // calls.size() before the step they look at.
        return std::vector<std::string>(engine.calls.begin() + ptrdiff_t(first), engine.calls.end());
    }

    HeadlessHostDriver driver{320, 480};
    RecordingEngine engine{driver};
    TevloAppController app{driver, engine};
};

TEST_F(LifeCycle, LaunchThenFirstActivationStartsOnTheNextPassAndHoldsBackTheFirstFrame)
{
    // Set before the launch, since the launch is what shows the indicator; once its style has been
    // checked the properties are cleared, so they don't reach other tests.
    SetAppProperty("Tevlo_LoadingActivityIndicatorStyle", "1");
    app.DidFinishLaunching();
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"InitNoGraphics", "SelectAPI"}));
    EXPECT_TRUE(IsSplashScreenShown());
    EXPECT_TRUE(IsActivityIndicatorShown());
    EXPECT_EQ(GetActivityIndicatorStyle(), 1);
    ClearAppProperties();
    app.DidBecomeActive();
    EXPECT_TRUE(app.IsStartScheduled());
    EXPECT_FALSE(app.IsEngineStarted());
    EXPECT_EQ(engine.calls.size(), 2u) << "the start waits for a later pass";
    ASSERT_TRUE(app.RunLoopPass());
    // The two calls skipped are those of the launch. One pass does the whole start, with two
    // frames in it: the first is run but not presented, the second is shown, and only then does
    // the engine get the focus.
    EXPECT_EQ(CallsFrom(2), (std::vector<std::string>{"InitGraphics", "Displays", "LaunchImage", "Load", "Frame", "Frame+shown", "Focus"}));
    EXPECT_TRUE(app.IsEngineStarted());
    EXPECT_FALSE(IsSplashScreenShown());
    EXPECT_FALSE(IsActivityIndicatorShown());
}

TEST_F(LifeCycle, TheStartIsScheduledOnceWhateverComesBeforeIt)
{
    struct Case
    {
        const char* name;
        std::vector<HostEventType> beforeStart;
    } cases[] = {
        {"two activations", {HostEventType::kDidBecomeActive, HostEventType::kDidBecomeActive}},
        {"a resignation first", {HostEventType::kWillResignActive, HostEventType::kDidBecomeActive}},
    };
    // Each case has its own driver, engine and application, so the starts counted belong to that
    // case alone.
    for (const Case& c : cases)
    {
        HeadlessHostDriver d(320, 480);
        RecordingEngine e(d);
        TevloAppController a(d, e);
        a.DidFinishLaunching();
        for (HostEventType type : c.beforeStart)
        {
            HostEvent event;
            event.type = type;
            a.HandleEvent(event);
        }
        EXPECT_FALSE(a.DidResign()) << c.name;
        // The second pass gives a start that was wrongly scheduled twice the chance to run and be
        // counted.
        a.RunLoopPass();
        a.RunLoopPass();
        int starts = 0;
        for (const std::string& call : e.calls)
            starts += call == "InitGraphics";
        EXPECT_EQ(starts, 1) << c.name;
        KeyboardDelegate::DestroyInstance();
    }
}

TEST_F(LifeCycle, ResigningPausesRunsOneLastFrameAndStopsTicksUntilActiveAgain)
{
    app.DidFinishLaunching();
    app.DidBecomeActive();
    app.RunLoopPass();
    const size_t started = engine.calls.size();
    app.RunLoopPass();
    EXPECT_EQ(CallsFrom(started), (std::vector<std::string>{"Frame+shown"}));

    // An event queued for the present time is handled in a later pass and not at once, so an index
    // taken after this line still comes before the calls the event causes.
    driver.QueueLifeCycle(driver.GetTime(), HostEventType::kWillResignActive);
    const size_t resigned = engine.calls.size();
    // Of the five passes only the first adds calls: the resignation takes the focus away, pauses,
    // and runs the last frame. The other four must leave the list as it is.
    for (int i = 0; i < 5; ++i)
        app.RunLoopPass();
    EXPECT_EQ(CallsFrom(resigned), (std::vector<std::string>{"Unfocus", "Pause", "LastFrame+shown"}))
        << "the last frame shows the paused game; ticks while resigned run nothing";
    // The last frame was still presented, as its "+shown" tells; presenting stops after it.
    EXPECT_FALSE(app.ShouldPresent());

    driver.QueueLifeCycle(driver.GetTime(), HostEventType::kDidBecomeActive);
    const size_t back = engine.calls.size();
    app.RunLoopPass();
    // The resume comes before the frame of the same pass, so that frame already runs unpaused.
    EXPECT_EQ(CallsFrom(back), (std::vector<std::string>{"Resume", "Focus", "Frame+shown"}));
}

TEST_F(LifeCycle, BackgroundAndMemoryWarningsChangeNothingButTheirLine)
{
    app.DidFinishLaunching();
    app.DidBecomeActive();
    app.RunLoopPass();
    const size_t started = engine.calls.size();
    // The handlers are called directly, with no pass in between, so a new entry in the list could
    // only come from them.
    app.DidEnterBackground();
    app.WillEnterForeground();
    app.DidReceiveMemoryWarning();
    EXPECT_EQ(engine.calls.size(), started);
}

TEST_F(LifeCycle, AQuitAskedForByAFrameEndsTheRunWithCleanupOnce)
{
    // A limit of -1 sets no bound on the frames, so the run ends only because the fourth frame
    // returns false. The two frames of the start are among the four.
    engine.quitAtFrame = 4;
    EXPECT_EQ(app.Run(-1), 0);
    EXPECT_EQ(engine.frameTimes.size(), 4u);
    int cleanups = 0;
    for (const std::string& call : engine.calls)
        cleanups += call == "Cleanup";
    EXPECT_EQ(cleanups, 1);
    EXPECT_TRUE(app.IsTerminated());
}

TEST_F(LifeCycle, TerminationFromTheDriverCleansUpAndRunsNoMoreFrames)
{
    // The engine never asks to quit here, so the queued event is the only thing that ends the run.
    // "Cleanup" as the last call shows that no frame followed it, and the frame times show that
    // none ran after the event's time.
    driver.QueueLifeCycle(0.5, HostEventType::kWillTerminate);
    EXPECT_EQ(app.Run(-1), 0);
    EXPECT_EQ(engine.calls.back(), "Cleanup");
    for (double t : engine.frameTimes)
        EXPECT_LE(t, 0.5);
}

// The flag is compared with 1 and not tested for being non-zero: 2 leaves the application
// unpaused, even straight after a 1.
TEST_F(LifeCycle, PausedFlagPausesOnlyForExactlyOne)
{
    app.SetPaused(1);
    EXPECT_TRUE(app.IsPaused());
    app.SetPaused(2);
    EXPECT_FALSE(app.IsPaused());
}

// Coming back to the foreground once the game runs, the main view rebuilds
// a surface whose size changed while the application was away; before the
// start the rebuild waits.
TEST_F(LifeCycle, ComingBackToTheForegroundRebuildsAChangedSurfaceOnceStarted)
{
    app.DidFinishLaunching();
    ASSERT_NE(app.GetViewHandling(), nullptr);
    TevloMainView& view = app.GetViewHandling()->View();
    // The driver's window is 320 by 480, so a layout at 300 by 400 makes the surface out of date.
    // Layout only marks it; the rebuild is a separate step.
    view.LayoutSubviews(300, 400, 1.0f);
    ASSERT_TRUE(view.NeedsRecreate());
    app.WillEnterForeground();
    EXPECT_TRUE(view.NeedsRecreate()) << "nothing is drawn before the start";

    app.DidBecomeActive();
    app.RunLoopPass();
    ASSERT_TRUE(app.IsEngineStarted());
    // The calls follow the platform's order: resign, enter the background, then come back through
    // WillEnterForeground. The rebuild is due in that last call, before the application is active
    // again.
    app.WillResignActive();
    app.DidEnterBackground();
    // The platform lays the view out at its new size while it is away.
    view.LayoutSubviews(320, 500, 1.0f);
    ASSERT_TRUE(view.NeedsRecreate());
    app.WillEnterForeground();
    EXPECT_FALSE(view.NeedsRecreate());
    app.WillTerminate();
}

// A null argument leaves its key out and doesn't store an empty value. Three nulls still post a
// notification, with an empty userInfo, so the observer hears all three calls.
TEST_F(LifeCycle, OpenURLPostsOnlyTheKeysItWasGiven)
{
    std::vector<ShellNotification> seen;
    // The lambda captures nothing and gets the vector through the context pointer. The observer
    // stays registered until TearDown, so nothing may post this notification once the vector is
    // gone.
    AddShellNotificationObserver(
        "kTevloOnOpenURL", [](const ShellNotification& n, void* c) { static_cast<std::vector<ShellNotification>*>(c)->push_back(n); },
        &seen);
    app.OpenURL("tevlo://room/3", nullptr, nullptr);
    app.OpenURL(nullptr, nullptr, nullptr);
    app.OpenURL("a", "b", "c");
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_EQ(seen[0].userInfo.size(), 1u);
    EXPECT_EQ(seen[0].userInfo[0].first, "url");
    EXPECT_EQ(seen[0].userInfo[0].second, "tevlo://room/3");
    EXPECT_TRUE(seen[1].userInfo.empty());
    EXPECT_TRUE(seen[2].Has("sourceApplication") && seen[2].Has("annotation"));
}

// The launch is not queued: Run does it by itself, so it is heard first. The other two follow in
// the order of their times, 0.2 and 0.3.
TEST_F(LifeCycle, ListenersHearTheLifeCycle)
{
    struct Listener : LifeCycleListener
    {
        std::vector<std::string> heard;
        void DidFinishLaunching() override { heard.push_back("launch"); }
        void WillResignActive() override { heard.push_back("resign"); }
        void WillTerminate() override { heard.push_back("terminate"); }
    } listener;
    app.RegisterLifeCycleListener(&listener);
    driver.QueueLifeCycle(0.2, HostEventType::kWillResignActive);
    driver.QueueLifeCycle(0.3, HostEventType::kWillTerminate);
    app.Run(-1);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"launch", "resign", "terminate"}));
}

// The link's creation and a later change agree except below a rate of 1:
// created, the link runs at 30 a second; changed, at every refresh.
TEST(FrameDriver, IntervalsAtCreationAndAfterAChange)
{
    // An interval counts refreshes at 60 a second and is a whole number of at least 1. A rate of
    // 20 gives 60 / 20 = 3, 45 gives 1 because 60 / 45 is rounded down, and 61 or 1000 still give
    // 1. At creation -1 and 0 count as 30, so 60 / 30 = 2.
    struct Case
    {
        int rate;
        int atCreation;
        int afterChange;
    } cases[] = {{-1, 2, 1}, {0, 2, 1}, {1, 60, 60}, {20, 3, 3}, {30, 2, 2}, {45, 1, 1}, {60, 1, 1}, {61, 1, 1}, {1000, 1, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(FrameIntervalForTargetRate(c.rate), c.atCreation) << c.rate;
        EXPECT_EQ(FrameIntervalForRateChange(c.rate), c.afterChange) << c.rate;
    }
}

TEST_F(LifeCycle, FramesComeAtTheDisplayLinksPaceOnTheVirtualClock)
{
    engine.quitAtFrame = 6;
    EXPECT_EQ(app.Run(-1), 0);
    // Asserted and not just expected, since the loop below indexes up to the sixth time.
    ASSERT_EQ(engine.frameTimes.size(), 6u);
    // The default rate is 30 a second: every second refresh of 60.
    for (size_t i = 3; i < engine.frameTimes.size(); ++i)
        EXPECT_NEAR(engine.frameTimes[i] - engine.frameTimes[i - 1], 2.0 / 60.0, 1e-9) << i;
    EXPECT_EQ(app.GetFrameInterval(), 2);
}

TEST_F(LifeCycle, ARateChangeMovesTheTicks)
{
    // Set before the start, because the link takes its rate when it is made: 60 / 20 gives an
    // interval of 3, so ticks are 3 / 60 = 0.05 seconds apart.
    engine.targetFrameRate = 20;
    app.DidFinishLaunching();
    app.DidBecomeActive();
    app.RunLoopPass();
    EXPECT_EQ(app.GetFrameInterval(), 3);
    // Two more passes make the last two recorded frames ticks of the link; the frames of the start
    // share one time and would show no gap.
    app.RunLoopPass();
    app.RunLoopPass();
    const size_t n = engine.frameTimes.size();
    EXPECT_NEAR(engine.frameTimes[n - 1] - engine.frameTimes[n - 2], 3.0 / 60.0, 1e-9);
    // After three passes the last two frames both lie behind the change, so the gap measured is
    // the new one even if the first tick still came at the old pace.
    app.FrameRateChanged(60);
    app.RunLoopPass();
    app.RunLoopPass();
    app.RunLoopPass();
    const size_t m = engine.frameTimes.size();
    EXPECT_NEAR(engine.frameTimes[m - 1] - engine.frameTimes[m - 2], 1.0 / 60.0, 1e-9);
}

// No particular rate: 30 a second when the link is made, every refresh once
// a script has changed the rate to it.
TEST_F(LifeCycle, NoParticularRateIsThirtyAtTheStartAndEveryRefreshAfterAChange)
{
    for (int rate : {-1, 0})
    {
        SCOPED_TRACE(rate);
        HeadlessHostDriver d(320, 480);
        RecordingEngine e(d);
        e.targetFrameRate = rate;
        TevloAppController a(d, e);
        a.DidFinishLaunching();
        a.DidBecomeActive();
        a.RunLoopPass();
        EXPECT_EQ(a.GetFrameInterval(), 2);
        a.RunLoopPass();
        a.RunLoopPass();
        size_t n = e.frameTimes.size();
        EXPECT_NEAR(e.frameTimes[n - 1] - e.frameTimes[n - 2], 2.0 / 60.0, 1e-9);
        // The same rate is passed again, and the interval still goes from 2 to 1: what matters is
        // that a change was made, not that the number differs.
        a.FrameRateChanged(rate);
        EXPECT_EQ(a.GetFrameInterval(), 1);
        a.RunLoopPass();
        a.RunLoopPass();
        a.RunLoopPass();
        n = e.frameTimes.size();
        EXPECT_NEAR(e.frameTimes[n - 1] - e.frameTimes[n - 2], 1.0 / 60.0, 1e-9);
        a.WillTerminate();
    }
}

// The engine's own quitAtFrame stays at 0, so the limit alone ends the run. The limit counts the
// two frames of the start as well, and the run still finishes with the cleanup.
TEST_F(LifeCycle, AFrameLimitEndsTheRunAsAQuit)
{
    EXPECT_EQ(app.Run(7), 0);
    EXPECT_EQ(engine.frameTimes.size(), 7u);
    EXPECT_EQ(engine.calls.back(), "Cleanup");
}

// Pointer events queued at virtual times reach the frame's touches.
struct SeenTouch
{
    // Counted from 1 by ReadTouches, so the two frames of the start are 1 and 2 and the first tick
    // of the link is 3.
    int frame;
    int fingerId;
    int phase;
    int tapCount;
};
std::vector<SeenTouch> g_Seen;
int g_Frame = 0;
// Runs inside RunFrame through touchReader. The frame number goes up even when there are no
// touches, so gaps in the recorded numbers are frames without any. The loop ends at the first
// index for which GetTouch returns false.
void ReadTouches()
{
    ++g_Frame;
    HostTouch touch;
    for (int i = 0; GetTouchInput().GetTouch(i, touch); ++i)
        g_Seen.push_back(SeenTouch{g_Frame, touch.fingerId, touch.phase, touch.tapCount});
}

TEST_F(LifeCycle, ScriptedPointerEventsBecomeTheFramesTouches)
{
    // The engine side of a frame: the touch table's frame step, then readers.
    struct Engine : RecordingEngine
    {
        using RecordingEngine::RecordingEngine;
        // The recording engine leaves this step empty. Here it advances the touch table once a
        // frame, without which the queued events would not go through their phases.
        void InputProcess() override { GetTouchInput().UpdateTouchInputFrame(); }
    } touchEngine(driver);
    TevloAppController touchApp(driver, touchEngine);
    // The touch table is shared by the process, so it is reset before the run and again at the
    // end, and touches of one test don't show up in another.
    GetTouchInput().Initialize();
    g_Seen.clear();
    g_Frame = 0;
    touchEngine.touchReader = &ReadTouches;
    touchEngine.quitAtFrame = 8;
    // Frames at 0 (twice), 1/30, 2/30, ...: a tap between the 3rd and 4th,
    // a double tap's second press held over two frames.
    driver.QueuePointer(0.04, 0, kTouchBegan, 100, 100, 1);
    // Press and release both fall before frame 4, yet a frame shows one phase of a finger: frame 4
    // gets the began and frame 5 the ended. Neither is lost, however short the tap.
    driver.QueuePointer(0.045, 0, kTouchEnded, 100, 100, 1);
    // 0.11 lies between frame 5 at 0.1 and frame 6 at about 0.133, so the second press begins in
    // frame 6. Frame 7 at about 0.167 finds it unmoved, and the release at 0.18 shows in frame 8
    // at 0.2, the last one.
    driver.QueuePointer(0.11, 0, kTouchBegan, 100, 100, 2);
    driver.QueuePointer(0.18, 0, kTouchEnded, 100, 100, 2);
    touchApp.Run(-1);
    const std::vector<std::pair<int, int>> phases = {{4, kTouchBegan}, {5, kTouchEnded}, {6, kTouchBegan}, {7, kTouchStationary},
        {8, kTouchEnded}};
    ASSERT_EQ(g_Seen.size(), phases.size());
    for (size_t i = 0; i < phases.size(); ++i)
    {
        EXPECT_EQ(g_Seen[i].frame, phases[i].first) << i;
        EXPECT_EQ(g_Seen[i].phase, phases[i].second) << i;
        EXPECT_EQ(g_Seen[i].fingerId, 0) << i;
    }
    // Index 2 is the began of the second press; its tap count is the 2 queued with the event.
    EXPECT_EQ(g_Seen[2].tapCount, 2);
    GetTouchInput().Initialize();
}
} // namespace

#include "Classes/ScreenManagerIPhone.h"

namespace
{
TEST_F(LifeCycle, AResizedViewTurnsTheScreenWithItsShape)
{
    // The screen state is global, so it is put back to its defaults both before the launch reads
    // it and after the test.
    GetIPhoneScreenState() = IPhoneScreenState();
    app.DidFinishLaunching();
    EXPECT_EQ(GetIPhoneScreenState().orientation, 1);
    EXPECT_EQ(GetIPhoneScreenState().width, 320);
    HostEvent resize;
    resize.type = HostEventType::kResize;
    resize.width = 480;
    resize.height = 320;
    // Time 0 makes the event due in the very next pass. The application was launched but never
    // activated, so the turn is handled without a started engine.
    driver.Queue(0, resize);
    app.RunLoopPass();
    EXPECT_EQ(GetIPhoneScreenState().orientation, 3);
    EXPECT_EQ(GetIPhoneScreenState().width, 480);
    EXPECT_EQ(GetIPhoneScreenState().height, 320);
    // A touch in the new view's corner is at the new screen's corner.
    EXPECT_FLOAT_EQ(GetTouchInput().ConvertToScreenPosition(Vector2f(480, 0)).x, 480.0f);
    GetIPhoneScreenState() = IPhoneScreenState();
}
} // namespace

#include "Classes/RenderPluginDelegate.h"
#include "Classes/ViewHandling.h"
#include "Platform/Host/DeviceInfo.h"

namespace
{
// A tablet turned while its launch screen is up: the launch controller
// reloads the image of the new side, and the launch screen drawn at the
// start is that one.
TEST_F(LifeCycle, ATabletTurnedDuringTheLaunchShowsTheLaunchImageOfItsNewSide)
{
    // The device settings are global as well; the copy is put back at the end, or later tests
    // would run as a tablet.
    const HostDeviceSettings saved = GetHostDeviceSettings();
    HostDeviceSettings tablet = saved;
    tablet.model = "iPad4,4";
    SetHostDeviceSettings(tablet);
    GetIPhoneScreenState() = IPhoneScreenState();
    // The fixture's driver has a phone's window, so the test builds its own with a tablet's size.
    // Settings and screen state are in place before the application is made.
    HeadlessHostDriver d(768, 1024);
    RecordingEngine e(d);
    TevloAppController a(d, e);
    a.DidFinishLaunching();
    EXPECT_EQ(GetSplashImageName(), "LaunchImage-700-Portrait~ipad");
    HostEvent resize;
    resize.type = HostEventType::kResize;
    resize.width = 1024;
    resize.height = 768;
    d.Queue(0, resize);
    // No activation has been sent, so this pass only handles the resize and the launch image is
    // still up to be replaced.
    a.RunLoopPass();
    EXPECT_EQ(GetSplashImageName(), "LaunchImage-700-Landscape~ipad");
    EXPECT_NEAR(GetSplashViewGeometry().width, 1024, 1e-3f);
    EXPECT_NEAR(GetSplashViewGeometry().a, 1, 1e-5f);
    a.WillTerminate();
    SetHostDeviceSettings(saved);
    GetIPhoneScreenState() = IPhoneScreenState();
}

std::vector<std::string> g_RotationNotes;
const RecordingEngine* g_RotatingEngine = nullptr;
void NoteRotation(const ShellNotification& n, void*)
{
    // Joins the notification with the engine's latest call, which puts two separate records in one
    // order. The engine pointer is used without a check, so it must be set for as long as this
    // observer is registered.
    g_RotationNotes.push_back(n.name + " after " + (g_RotatingEngine->calls.empty() ? "" : g_RotatingEngine->calls.back()));
}

class OrientationHeard : public RenderPluginDelegate
{
public:
    // Asks for the orientation hook only, through its bit in the mask.
    OrientationHeard() : RenderPluginDelegate(RenderHookBit(RenderHook::kOrientationChange)) {}
    void OnOrientationChange(int orientation) override { heard.push_back(orientation); }
    std::vector<int> heard;
};

// Once the game runs under the auto-rotating controller, a turned window is
// the device's rotation: the main view takes the new orientation (the render
// delegate hears it once), its surface is rebuilt at the new size and a
// frame is drawn before "kTevloViewDidRotate". A window the locked
// controller does not allow turns nothing.
TEST_F(LifeCycle, AWindowTurnedWhileTheGameRunsRotatesTheMainViewAndRedraws)
{
    // 5 lets the view turn with the window and 1 keeps it locked; both runs get the same resize,
    // so the difference comes from the requested orientation.
    for (int requested : {5, 1})
    {
        SCOPED_TRACE(requested);
        GetIPhoneScreenState() = IPhoneScreenState();
        // Must follow the reset above, which would wipe it, and come before the launch.
        GetIPhoneScreenState().requestedOrientation = requested;
        HeadlessHostDriver d(320, 480);
        RecordingEngine e(d);
        TevloAppController a(d, e);
        OrientationHeard delegate;
        SetRenderDelegate(&delegate);
        g_RotationNotes.clear();
        g_RotatingEngine = &e;
        AddShellNotificationObserver("kTevloViewWillRotate", &NoteRotation, nullptr);
        AddShellNotificationObserver("kTevloViewDidRotate", &NoteRotation, nullptr);
        a.DidFinishLaunching();
        a.DidBecomeActive();
        ASSERT_TRUE(a.RunLoopPass());
        ASSERT_TRUE(a.IsEngineStarted());
        // What the launch and start reported is dropped. The "turn" entry is a marker:
        // "kTevloViewWillRotate after turn" then proves that no engine call came between the
        // resize and the notification.
        g_RotationNotes.clear();
        delegate.heard.clear();
        e.calls.push_back("turn");
        HostEvent resize;
        resize.type = HostEventType::kResize;
        resize.width = 480;
        resize.height = 320;
        d.Queue(d.GetTime(), resize);
        a.RunLoopPass();
        ASSERT_NE(a.GetViewHandling(), nullptr);
        if (requested == 5)
        {
            // The second entry shows the redraw: a presented frame is the engine's last call by
            // the time the rotation is reported as done.
            EXPECT_EQ(g_RotationNotes, (std::vector<std::string>{"kTevloViewWillRotate after turn", "kTevloViewDidRotate after Frame+shown"}));
            EXPECT_EQ(delegate.heard, (std::vector<int>{3}));
            EXPECT_EQ(a.GetViewHandling()->View().ContentOrientation(), 3);
            EXPECT_FALSE(a.GetViewHandling()->View().NeedsRecreate());
        }
        else
        {
            EXPECT_TRUE(g_RotationNotes.empty());
            EXPECT_EQ(a.GetViewHandling()->View().ContentOrientation(), 1);
        }
        // The order matters. The application terminates while the delegate and the observers are
        // still valid, the delegate is taken out before it leaves its scope, and the observers are
        // removed before the engine pointer they use becomes null.
        a.WillTerminate();
        SetRenderDelegate(nullptr);
        RemoveShellNotificationObservers();
        g_RotatingEngine = nullptr;
    }
    GetIPhoneScreenState() = IPhoneScreenState();
}
} // namespace
