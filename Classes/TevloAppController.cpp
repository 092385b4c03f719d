#include "Classes/TevloAppController.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include "Classes/AppProperties.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/KeyboardDelegate.h"
#include "Classes/LaunchScreen.h"
#include "Classes/Orientation.h"
#include "Classes/TevloEntryPoints.h"
#include "Classes/MoviePlayer.h"
#include "Classes/WebViewController.h"
#include "Classes/VideoPlayer.h"
#include "Classes/ViewHandling.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/HostDriver.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
TevloAppController* g_Instance = nullptr;

struct Observer
{
    std::string name;
    ShellNotificationObserver observer;
    void* context;
};
using ObserverList = std::vector<Observer, StlAllocatorWithLabel<Observer, kMemManager>>;
ObserverList& Observers()
{
    static ObserverList* const observers = TEVLO_NEW(ObserverList, kMemManager)();
    return *observers;
}

void Print(const char* line) { std::printf("%s\n", line); }
} // namespace

// The view handling's steps over the window: the window is the main view, so
// its shape is the interface orientation, and a rebuild of the main
// display's surface is the recreation rule the next frame's start applies.
class ShellViewHost : public ViewHost
{
public:
    explicit ShellViewHost(TevloAppController& app) : m_App(app) {}
    void UpdateSurfaceSize(uint32_t pixelWidth, uint32_t pixelHeight, int orientation) override
    {
        SetScreenSurfaceSize(pixelWidth, pixelHeight, orientation);
    }
    void RecreateMainDisplaySurface() override {}
    bool MainDisplaySurfaceIsCurrent() const override
    {
        const TevloDisplaySurfaceBase& surface = GetMainDisplaySurfaceRecord();
        // Not made yet: the first frame's start makes it as it is asked for.
        if (surface.screenWidth == 0)
            return true;
        const IPhoneScreenState& screen = GetIPhoneScreenState();
        const bool requested = screen.requestedWidth > 0 && screen.requestedHeight > 0;
        const int32_t renderWidth = requested ? screen.requestedWidth : screen.surfaceWidth;
        const int32_t renderHeight = requested ? screen.requestedHeight : screen.surfaceHeight;
        return int64_t(surface.screenWidth) == screen.surfaceWidth && int64_t(surface.screenHeight) == screen.surfaceHeight &&
               int64_t(surface.renderWidth) == renderWidth && int64_t(surface.renderHeight) == renderHeight &&
               (!gSupportsMSAA.load() || surface.sampleCount == TevloGetMSAASampleCount(0));
    }
    bool CanRunFrame() const override { return m_App.m_EngineStarted && !m_App.m_Engine.IsPaused(); }
    void RunFrame() override { m_App.RunFrame(false); }
    bool IsEngineStarted() const override { return m_App.m_EngineStarted; }
    void FinishRendering() override
    {
        if (IsGfxDevice())
            GetGfxDevice().FinishRendering();
    }
    // The window does not turn with the device: nothing to re-check.
    void AttemptRotationToDeviceOrientation() override {}
    // The window has no status bar of its own.
    void SetStatusBarOrientation(int) override {}
    void StartReorientation() override { KeyboardDelegate::StartReorientation(); }
    void FinishReorientation() override { KeyboardDelegate::FinishReorientation(); }
    int WindowInterfaceOrientation() const override
    {
        int width = 0, height = 0;
        m_App.m_Driver.GetViewSize(width, height);
        return width > height ? 3 : 1;
    }
    void LayoutMainView() override
    {
        int width = 0, height = 0;
        m_App.m_Driver.GetViewSize(width, height);
        m_App.m_ViewHandling->View().LayoutSubviews(float(width), float(height), m_App.m_Driver.GetContentScale());
    }

private:
    TevloAppController& m_App;
};

bool ShellNotification::Has(const char* key) const
{
    for (const auto& entry : userInfo)
    {
        if (entry.first == key)
            return true;
    }
    return false;
}

void AddShellNotificationObserver(const char* name, ShellNotificationObserver observer, void* context)
{
    if (name != nullptr && observer != nullptr)
        Observers().push_back(Observer{name, observer, context});
}

void RemoveShellNotificationObservers() { Observers().clear(); }

void PostShellNotification(const ShellNotification& notification)
{
    // A copy, so an observer may add observers while it is told.
    const ObserverList observers = Observers();
    for (const Observer& o : observers)
    {
        if (o.name == notification.name)
            o.observer(notification, o.context);
    }
}

int FrameIntervalForTargetRate(int targetFrameRate)
{
    int rate = targetFrameRate;
    if (rate < 1)
        rate = 30;
    if (rate > 60)
        rate = 60;
    const int interval = int(60.0 / rate);
    return interval < 1 ? 1 : interval;
}

int FrameIntervalForRateChange(int targetFrameRate)
{
    // A script that asks for no particular rate after the start gets every
    // refresh, unlike the link's creation, which falls back to 30.
    if (targetFrameRate < 1)
        return 1;
    const int interval = int(60.0 / targetFrameRate);
    return interval < 1 ? 1 : interval;
}

TevloAppController::TevloAppController(HostDriver& driver, ShellEngine& engine) : m_Driver(driver), m_Engine(engine)
{
    g_Instance = this;
}

TevloAppController::~TevloAppController()
{
    TEVLO_DELETE(m_ViewHandling, kMemManager);
    TEVLO_DELETE(m_ViewHost, kMemManager);
    if (g_Instance == this)
        g_Instance = nullptr;
}

TevloAppController* TevloAppController::GetInstance() { return g_Instance; }

void TevloAppController::RegisterLifeCycleListener(LifeCycleListener* listener)
{
    if (listener != nullptr)
        m_Listeners.push_back(listener);
}

template<class F>
void TevloAppController::NotifyListeners(F call)
{
    for (LifeCycleListener* listener : m_Listeners)
        call(*listener);
}

void TevloAppController::UpdateViewSize()
{
    int width = 0, height = 0;
    m_Driver.GetViewSize(width, height);
    const float scale = m_Driver.GetContentScale();
    const uint32_t pixelWidth = uint32_t(std::max(0.0f, float(width) * scale));
    const uint32_t pixelHeight = uint32_t(std::max(0.0f, float(height) * scale));
    // The interface orientation follows the window's shape.
    const int orientation = pixelWidth > pixelHeight ? 3 : 1;
    const int before = GetIPhoneScreenState().orientation;
    SetScreenSurfaceSize(pixelWidth, pixelHeight, orientation);
    const int after = GetIPhoneScreenState().orientation;
    // The window's new shape is the device's rotation: the window's root
    // controller turns when it allows the orientation (the launch
    // controller while the launch screen is up, else the root controller,
    // whose rotation tells the render delegate and redraws the frame).
    bool rotated = false;
    if (IsSplashScreenShown() && !m_EngineStarted)
        RotateSplashScreen(orientation);
    else if (m_EngineStarted && m_ViewHandling != nullptr)
        rotated = m_ViewHandling->DeviceDidRotate(orientation);
    if (after != before && !rotated)
        CallRenderDelegateWithArg(RenderHook::kOrientationChange, after);
    // The back buffer follows at the next frame's start (the display's
    // surface recreation); until then the engine measures the new size.
    TouchInput& touches = GetTouchInput();
    touches.SetMainViewSize(float(width), float(height));
    int screenWidth = 0, screenHeight = 0;
    GetScreenRenderingSize(screenWidth, screenHeight);
    touches.SetScreenSize(screenWidth, screenHeight);
}

void TevloAppController::RotateSplashScreen(int interfaceOrientation)
{
    if (interfaceOrientation == m_SplashOrientation || (SplashAllowedInterfaceOrientations(m_LaunchQuery) & (1 << interfaceOrientation)) == 0)
        return;
    int width = 0, height = 0;
    m_Driver.GetViewSize(width, height);
    SplashScreenWillRotateTo(interfaceOrientation);
    SplashScreenDidRotateFrom(interfaceOrientation, float(width), float(height));
    m_SplashOrientation = interfaceOrientation;
}

void TevloAppController::DidFinishLaunching()
{
    Print("-> applicationDidFinishLaunching()");
    m_Launched = true;
    m_Engine.InitApplicationNoGraphics();
    m_Engine.SelectRenderingAPI();
    // The view exists once the rendering API made its context.
    UpdateViewSize();
    KeyboardDelegate::SetDriver(&m_Driver);
    KeyboardDelegate::Initialize();
    int width = 0, height = 0;
    m_Driver.GetViewSize(width, height);
    LaunchScreenQuery launch;
    launch.width = float(width);
    launch.height = float(height);
    launch.scale = m_Driver.GetContentScale();
    launch.orientation = width > height ? 3 : 1;
    launch.tablet = IsTabletInterfaceIdiom();
    launch.landscapeLeftSupported = launch.landscapeRightSupported = true;
    const std::vector<std::string> supported = GetAppPropertyList("UISupportedInterfaceOrientations");
    const std::string* storyboard = TevloGetLaunchScreenName();
    const LaunchState state = MakeLaunchState(supported, launch.tablet, launch.width, launch.height, IsEmulatedVersionAtLeast("8.0"),
        storyboard != nullptr ? storyboard->c_str() : nullptr);
    if (!supported.empty())
    {
        launch.portraitSupported = state.portrait;
        launch.portraitUpsideDownSupported = state.upsideDown;
        launch.landscapeRightSupported = state.landscapeRight;
        launch.landscapeLeftSupported = state.landscapeLeft;
    }
    launch.launchNib = state.launchNib;
    launch.landscapeOnlyNib = state.launchNib && !launch.portraitSupported && !launch.portraitUpsideDownSupported;
    launch.osAtLeast7 = IsEmulatedVersionAtLeast("7.0");
    m_LaunchQuery = launch;
    m_SplashOrientation = launch.orientation;
    ShowSplashScreen(launch);
    ShowActivityIndicator(LoadingIndicatorStyleFromProperties());
    if (m_ViewHandling == nullptr)
    {
        m_ViewHost = TEVLO_NEW(ShellViewHost, kMemManager)(*this);
        m_ViewHandling = TEVLO_NEW(ViewHandling, kMemManager)(*m_ViewHost, IsEmulatedVersionAtLeast("8.0"));
        m_ViewHandling->View().SetContentOrientation(launch.orientation);
        m_ViewHandling->CreateRootController(GetIPhoneScreenState().requestedOrientation);
    }
    NotifyListeners([](LifeCycleListener& l) { l.DidFinishLaunching(); });
}

void TevloAppController::DidBecomeActive()
{
    Print("-> applicationDidBecomeActive()");
    if (m_EngineStarted)
    {
        if (m_DidResignActive.load(std::memory_order_acquire))
            m_Engine.Pause(false);
        m_Engine.SetPlayerFocus(true);
    }
    else if (!m_StartScheduled)
    {
        // The start runs on a later pass of the main loop, once the launch
        // image is up.
        m_StartScheduled = true;
        m_StartPending = true;
    }
    m_DidResignActive.store(false, std::memory_order_release);
    NotifyListeners([](LifeCycleListener& l) { l.DidBecomeActive(); });
}

void TevloAppController::WillResignActive()
{
    Print("-> applicationWillResignActive()");
    TevloStopCurrentMovie();
    if (m_EngineStarted)
    {
        m_Engine.SetPlayerFocus(false);
        m_Engine.Pause(true);
        // One last frame, so the paused state is what was drawn.
        RunFrame(true);
    }
    m_DidResignActive.store(true, std::memory_order_release);
    NotifyListeners([](LifeCycleListener& l) { l.WillResignActive(); });
}

void TevloAppController::DidEnterBackground()
{
    Print("-> applicationDidEnterBackground()");
    NotifyListeners([](LifeCycleListener& l) { l.DidEnterBackground(); });
}

void TevloAppController::WillEnterForeground()
{
    Print("-> applicationWillEnterForeground()");
    // The view may have changed size while the application was away.
    if (m_EngineStarted && m_ViewHandling != nullptr)
        m_ViewHandling->View().RecreateSurfaceIfNeeded();
    NotifyListeners([](LifeCycleListener& l) { l.WillEnterForeground(); });
}

void TevloAppController::DidReceiveMemoryWarning() { Print("WARNING -> applicationDidReceiveMemoryWarning()"); }

void TevloAppController::WillTerminate()
{
    if (m_Terminated)
        return;
    Print("-> applicationWillTerminate()");
    NotifyListeners([](LifeCycleListener& l) { l.WillTerminate(); });
    m_Terminated = true;
    // The movie's sound belongs to the audio kit the engine's clean-up closes.
    TevloStopCurrentMovie();
    HideActivityIndicator();
    HideSplashScreen();
    KeyboardDelegate::SetDriver(nullptr);
    m_Engine.Cleanup();
}

void TevloAppController::OpenURL(const char* url, const char* sourceApplication, const char* annotation)
{
    ShellNotification notification;
    notification.name = "kTevloOnOpenURL";
    if (url != nullptr)
        notification.userInfo.emplace_back("url", url);
    if (sourceApplication != nullptr)
        notification.userInfo.emplace_back("sourceApplication", sourceApplication);
    if (annotation != nullptr)
        notification.userInfo.emplace_back("annotation", annotation);
    PostShellNotification(notification);
}

void TevloAppController::StartTevlo()
{
    if (m_EngineStarted)
    {
        AssertString("[TevloAppController startTevlo:] called after Tevlo has been initialized");
        return;
    }
    m_Engine.InitApplicationGraphics();
    m_Engine.UpdateDisplayList();
    m_Engine.DrawLaunchScreen();
    m_Engine.LoadApplication();
    ShowGameUI();
    if (m_Terminated)
        return;
    CreateDisplayLink();
    m_Engine.SetPlayerFocus(true);
}

void TevloAppController::ShowGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    // The engine takes the orientation the root controller is in.
    if (m_ViewHandling != nullptr)
        m_ViewHandling->UpdateOrientationFromController();
    m_EngineStarted = true;
    // The first frame is rendered but not shown; the second is.
    m_SkipPresent.store(true, std::memory_order_release);
    if (!m_Engine.IsPaused())
        RunFrame(false);
    m_SkipPresent.store(false, std::memory_order_release);
    if (!m_Terminated)
        Repaint();
}

void TevloAppController::CreateDisplayLink()
{
    m_FrameInterval = FrameIntervalForTargetRate(m_Engine.GetTargetFrameRate());
    m_DisplayLinkCreated = true;
    // The link's first tick is the next refresh it waits for.
    m_NextTick = m_Driver.GetTime() + double(m_FrameInterval) / double(std::max(m_Driver.GetRefreshRate(), 1));
    if (m_FixedStepsPerSecond > 0)
    {
        m_FixedStepIndex = long(std::floor(m_Driver.GetTime() * double(m_FixedStepsPerSecond))) + 1;
        m_NextTick = double(m_FixedStepIndex) / double(m_FixedStepsPerSecond);
    }
}

void TevloAppController::SetFixedFrameStep(int stepsPerSecond) { m_FixedStepsPerSecond = stepsPerSecond > 0 ? stepsPerSecond : 0; }

void TevloAppController::FrameRateChanged(int targetFrameRate) { m_FrameInterval = FrameIntervalForRateChange(targetFrameRate); }

bool TevloAppController::ShouldPresent() const
{
    return !m_SkipPresent.load(std::memory_order_acquire) && !m_DidResignActive.load(std::memory_order_acquire);
}

void TevloAppController::SetPaused(int value) { m_Engine.Pause(value == 1); }
bool TevloAppController::IsPaused() const { return m_Engine.IsPaused(); }

bool TevloAppController::RunFrame(bool noQuitCheck)
{
    if (m_Terminated)
        return false;
    // The last frame of a limited run ends it the way a script's quit does.
    const bool last = m_FrameLimit >= 0 && m_FramesRun + 1 >= m_FrameLimit;
    if (last && !noQuitCheck)
        m_QuitRequested = true;
    m_Engine.InputProcess();
    const bool goOn = m_Engine.RunFrame(noQuitCheck);
    ++m_FramesRun;
    if ((!goOn || (last && !noQuitCheck)) && !m_Terminated)
    {
        m_QuitRequested = true;
        WillTerminate();
        return false;
    }
    return true;
}

void TevloAppController::Repaint()
{
    CheckOrientationRequest();
    KeyboardDelegate::Instance().RunDeferred();
    // A movie's view covers the game while it plays.
    if (IsMoviePresented())
        m_Engine.DrawMovieFrame();
    const bool frame = !m_Engine.IsPaused();
    if (frame)
        RunFrame(false);
    // The shell's web views lie over the game's view, paused or not.
    if (!m_Terminated)
        DrawShownWebViews(frame);
}

void TevloAppController::CheckOrientationRequest()
{
    if (m_ViewHandling == nullptr)
        return;
    const ScreenManager* screen = GetScreenManagerPtr();
    m_ViewHandling->CheckOrientationRequest(GetIPhoneScreenState().requestedOrientation, screen != nullptr ? screen->GetEnabledOrientations() : 0xF);
}

void TevloAppController::DisplayLinkTick()
{
    // Ticks while resigned run nothing; the link stays on.
    if (!m_DidResignActive.load(std::memory_order_acquire))
        Repaint();
}

void TevloAppController::ProcessPointer(const HostEvent& event)
{
    TouchEventPoint point;
    point.key = TouchKey{event.pointer.device, event.pointer.finger};
    point.view = kMainTouchView;
    // A view over the game's view takes the touches on it, unless the game
    // has that finger down already.
    if (std::find(m_DownPointers.begin(), m_DownPointers.end(), point.key) == m_DownPointers.end() && WebViewsTakePointer(event.pointer))
        return;
    point.phase = event.pointer.phase;
    point.location = Vector2f(event.pointer.x, event.pointer.y);
    point.previousLocation = Vector2f(event.pointer.previousX, event.pointer.previousY);
    point.tapCount = event.pointer.tapCount;
    point.timestamp = event.timestamp;
    // The movie's views cover the game: its touches are theirs.
    if (MovieHandleTouch(point.phase))
    {
        if (point.phase == kTouchEnded || point.phase == kTouchCanceled)
            m_DownPointers.erase(std::remove(m_DownPointers.begin(), m_DownPointers.end(), point.key), m_DownPointers.end());
        return;
    }
    if (std::find(m_DownPointers.begin(), m_DownPointers.end(), point.key) == m_DownPointers.end())
        m_DownPointers.push_back(point.key);
    const TouchKey* all = m_DownPointers.data();
    const int allCount = int(m_DownPointers.size());
    switch (point.phase)
    {
    case kTouchBegan: TevloSendTouchesBegin(&point, 1, all, allCount); break;
    case kTouchEnded: TevloSendTouchesEnded(&point, 1, all, allCount); break;
    case kTouchCanceled: TevloSendTouchesCancelled(&point, 1, all, allCount); break;
    default: TevloSendTouchesMoved(&point, 1, all, allCount); break;
    }
    if (point.phase == kTouchEnded || point.phase == kTouchCanceled)
        m_DownPointers.erase(std::remove(m_DownPointers.begin(), m_DownPointers.end(), point.key), m_DownPointers.end());
}

void TevloAppController::HandleEvent(const HostEvent& event)
{
    switch (event.type)
    {
    case HostEventType::kDidBecomeActive: DidBecomeActive(); break;
    case HostEventType::kWillResignActive: WillResignActive(); break;
    case HostEventType::kDidEnterBackground: DidEnterBackground(); break;
    case HostEventType::kWillEnterForeground: WillEnterForeground(); break;
    case HostEventType::kMemoryWarning: DidReceiveMemoryWarning(); break;
    case HostEventType::kWillTerminate: WillTerminate(); break;
    case HostEventType::kPointer: ProcessPointer(event); break;
    case HostEventType::kText: KeyboardDelegate::Instance().OnTextTyped(event.text); break;
    case HostEventType::kTextBackspace: KeyboardDelegate::Instance().OnBackspace(); break;
    case HostEventType::kTextReturn: KeyboardDelegate::Instance().OnReturn(); break;
    case HostEventType::kTextEscape: KeyboardDelegate::Instance().OnEscape(); break;
    case HostEventType::kResize: UpdateViewSize(); break;
    case HostEventType::kAcceleration: GetTouchInput().PushAccelerationSample(event.x, event.y, event.z, event.timestamp); break;
    case HostEventType::kKey:
        if (InputManager* input = GetInputManagerPtr())
            input->SetKeyState(event.keyCode, event.keyDown);
        break;
    case HostEventType::kNone: break;
    }
}

bool TevloAppController::RunLoopPass()
{
    HostEvent event;
    while (!m_Terminated && m_Driver.PollEvent(event))
        HandleEvent(event);
    if (m_Terminated)
        return false;
    // A movie starts on the run loop's turn after it was asked for, while
    // the engine is paused for it.
    PumpMoviePlayback();
    PumpVideoPlayers();
    PumpWebViews();
    if (m_StartPending)
    {
        m_StartPending = false;
        StartTevlo();
        return !m_Terminated;
    }
    if (!m_DisplayLinkCreated)
    {
        // Nothing to draw yet: wait for the next event.
        m_Driver.WaitUntil(m_Driver.GetTime() + 0.1);
        return true;
    }
    const double period = double(m_FrameInterval) / double(std::max(m_Driver.GetRefreshRate(), 1));
    if (m_Driver.GetTime() < m_NextTick)
    {
        m_Driver.WaitUntil(m_NextTick);
        if (m_Driver.GetTime() < m_NextTick)
            return true;
    }
    DisplayLinkTick();
    if (m_FixedStepsPerSecond > 0)
    {
        // Every frame one step on, on a grid of whole steps, so each frame's
        // delta is the same number whatever the target rate and however
        // long a frame took.
        m_NextTick = double(++m_FixedStepIndex) / double(m_FixedStepsPerSecond);
        return !m_Terminated;
    }
    // Ticks that fell due while the frame ran are dropped, as a display link
    // drops refreshes while its action is still running.
    const double now = m_Driver.GetTime();
    m_NextTick += period;
    if (m_NextTick <= now)
        m_NextTick = now + period - std::fmod(now - m_NextTick, period);
    return !m_Terminated;
}

void TevloAppController::Launch(long frameLimit)
{
    m_FrameLimit = frameLimit;
    DidFinishLaunching();
    // The platform reports the first activation right after launching.
    DidBecomeActive();
}

int TevloAppController::Finish()
{
    WillTerminate();
    return m_ExitStatus;
}

int TevloAppController::Run(long frameLimit)
{
    Launch(frameLimit);
    while (RunLoopPass())
    {
    }
    return Finish();
}
