#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include "Classes/LaunchScreen.h"
#include "Classes/TouchInput.h"
#include "Runtime/Core/MemoryManager.h"

class HostDriver;
struct HostEvent;
class ViewHandling;
class ShellViewHost;

// The engine calls the shell's life cycle makes, in the order it makes them.
// The player forwards them to the engine's entry points; tests record them.
class ShellEngine
{
public:
    virtual ~ShellEngine() = default;
    virtual void InitApplicationNoGraphics() = 0;
    // The chosen rendering API (0: none could be made).
    virtual int SelectRenderingAPI() = 0;
    virtual void InitApplicationGraphics() = 0;
    // Tells the scripts which displays exist, once graphics are up.
    virtual void UpdateDisplayList() = 0;
    // The launch image on the screen while the application loads.
    virtual void DrawLaunchScreen() = 0;
    virtual void LoadApplication() = 0;
    // The per-frame input step, before the frame.
    virtual void InputProcess() = 0;
    // One frame; false when the frame asked the application to quit (never
    // with noQuitCheck).
    virtual bool RunFrame(bool noQuitCheck) = 0;
    virtual void Pause(bool pause) = 0;
    virtual bool IsPaused() const = 0;
    virtual void SetPlayerFocus(bool focused) = 0;
    virtual int GetTargetFrameRate() const = 0;
    virtual void Cleanup() = 0;
    // A display refresh while a full-screen movie covers the game: the
    // movie's frame drawn and presented (the engine is paused meanwhile).
    virtual void DrawMovieFrame() {}
};

// Hears the application's life cycle; every hook is optional.
class LifeCycleListener
{
public:
    virtual ~LifeCycleListener() = default;
    virtual void DidFinishLaunching() {}
    virtual void DidBecomeActive() {}
    virtual void WillResignActive() {}
    virtual void DidEnterBackground() {}
    virtual void WillEnterForeground() {}
    virtual void WillTerminate() {}
};

// The shell's notifications to native plugins, with their user information
// as text pairs.
struct ShellNotification
{
    std::string name;
    std::vector<std::pair<std::string, std::string>, StlAllocatorWithLabel<std::pair<std::string, std::string>, kMemManager>> userInfo;
    bool Has(const char* key) const;
};
using ShellNotificationObserver = void (*)(const ShellNotification& notification, void* context);
void AddShellNotificationObserver(const char* name, ShellNotificationObserver observer, void* context);
void RemoveShellNotificationObservers();
void PostShellNotification(const ShellNotification& notification);

// The application delegate: drives the engine through the life cycle that
// the driver's events report, paces frames like the display link and
// decides which finished frames are shown.
class TevloAppController
{
public:
    TevloAppController(HostDriver& driver, ShellEngine& engine);
    ~TevloAppController();

    // Runs the application until it ends: launching, the first activation,
    // the deferred start, then frames at the display link's pace. With
    // frameLimit >= 0 the run ends (as a quit) once that many frames ran.
    // Answers the process's exit status.
    int Run(long frameLimit);

    // The life cycle, as the driver's events reach it.
    void DidFinishLaunching();
    void DidBecomeActive();
    void WillResignActive();
    void DidEnterBackground();
    void WillEnterForeground();
    void DidReceiveMemoryWarning();
    void WillTerminate();
    void OpenURL(const char* url, const char* sourceApplication, const char* annotation);
    void StartTevlo();
    // One pass of the main loop: events, the deferred start and keyboard
    // work, then a display-link tick when one is due. False once the
    // application has ended.
    bool RunLoopPass();
    void HandleEvent(const HostEvent& event);
    // The display link's action.
    void DisplayLinkTick();
    void Repaint();

    bool IsEngineStarted() const { return m_EngineStarted; }
    bool IsStartScheduled() const { return m_StartScheduled; }
    bool DidResign() const { return m_DidResignActive.load(std::memory_order_acquire); }
    bool IsTerminated() const { return m_Terminated; }
    int GetExitStatus() const { return m_ExitStatus; }
    int GetFrameInterval() const { return m_FrameInterval; }
    long GetFramesRun() const { return m_FramesRun; }
    // Whether a finished frame may be shown now (present hook; any thread).
    bool ShouldPresent() const;
    void SetPaused(int value);
    bool IsPaused() const;

    // A run driven from outside (a scripted playthrough): Launch, then
    // RunLoopPass until it answers false or the driver has seen enough,
    // then Finish, which ends the application and answers its exit status.
    void Launch(long frameLimit);
    int Finish();
    // With a step count, frames tick at exactly 1/steps s on the clock,
    // whatever rate a script asks for (headless clocks only: a display
    // keeps its own time). 0 gives the display link's interval back.
    void SetFixedFrameStep(int stepsPerSecond);

    // The display link's interval follows a script's new target rate.
    void FrameRateChanged(int targetFrameRate);
    void RegisterLifeCycleListener(LifeCycleListener* listener);

    static TevloAppController* GetInstance();
    // The root controller and the main view's orientation state (null
    // before launching).
    ViewHandling* GetViewHandling() { return m_ViewHandling; }

private:
    friend class ShellViewHost;
    void ShowGameUI();
    // Follows the engine's requested orientation (every repaint).
    void CheckOrientationRequest();
    void CreateDisplayLink();
    bool RunFrame(bool noQuitCheck);
    void UpdateViewSize();
    // The launch controller's rotation to the window's new interface
    // orientation, when the launch allows that orientation.
    void RotateSplashScreen(int interfaceOrientation);
    void ProcessPointer(const HostEvent& event);
    template<class F>
    void NotifyListeners(F call);

    HostDriver& m_Driver;
    ShellEngine& m_Engine;
    bool m_Launched = false;
    bool m_StartScheduled = false;
    bool m_StartPending = false;
    bool m_EngineStarted = false;
    std::atomic<bool> m_DidResignActive{false};
    std::atomic<bool> m_SkipPresent{false};
    bool m_DisplayLinkCreated = false;
    bool m_Terminated = false;
    bool m_QuitRequested = false;
    int m_ExitStatus = 0;
    int m_FrameInterval = 2;
    double m_NextTick = 0;
    long m_FrameLimit = -1;
    long m_FramesRun = 0;
    int m_FixedStepsPerSecond = 0;
    long m_FixedStepIndex = 0;
    std::vector<TouchKey, StlAllocatorWithLabel<TouchKey, kMemInput>> m_DownPointers;
    std::vector<LifeCycleListener*, StlAllocatorWithLabel<LifeCycleListener*, kMemInput>> m_Listeners;
    ShellViewHost* m_ViewHost = nullptr;
    ViewHandling* m_ViewHandling = nullptr;
    // The launch as it was shown, and the launch controller's interface
    // orientation.
    LaunchScreenQuery m_LaunchQuery;
    int m_SplashOrientation = 1;
};

// The display link's interval at its creation: the rate taken to 30 below 1
// (the platform's default) and to 60 above 60, in 60 Hz refreshes.
int FrameIntervalForTargetRate(int targetFrameRate);
// The interval after a script changes the target rate: every refresh below
// 1, else 60 / rate refreshes (at least one).
int FrameIntervalForRateChange(int targetFrameRate);
