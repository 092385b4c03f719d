/*
 * Forwards the shell's life-cycle calls to the engine's entry points and turns the headless
 * driver's virtual time into engine ticks. Batch mode is tested wherever a device would be chosen
 * or drawn to, so those steps fall away while start-up, loading and frames still run. Launch
 * screen and movie drawing share one sequence: size the surfaces, draw between BeginFrame and
 * EndFrame, tell the observer, then present.
 */
#include "Classes/PlayerShellEngine.h"
#include <cmath>
#include <cstdlib>
#include "Classes/DisplayManager.h"
#include "Classes/LaunchScreen.h"
#include "Classes/MoviePlayer.h"
#include "Classes/PlayerRun.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/TevloEntryPoints.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/PlayerStartup.h"

void PlayerShellEngine::InitApplicationNoGraphics() { TevloInitApplicationNoGraphics(m_Bundle.c_str()); }

int PlayerShellEngine::SelectRenderingAPI()
{
    // In batch mode nothing renders and the null device stays.
    if (IsBatchmode())
        return apiNone;
    // The leading :: reaches the global function; without it this method would call itself.
    const int api = ::SelectRenderingAPI();
    if (api == apiNone)
    {
        ConsolePrintf("   %s\n", "no rendering API could be created");
        // std::exit ends the process with status 1 without returning to the caller, so Cleanup is
        // not called from here.
        std::exit(1);
    }
    InstallRenderingBackends();
    return api;
}

void PlayerShellEngine::InitApplicationGraphics()
{
    if (!IsBatchmode())
        TevloInitMainDisplayRendering(nullptr, nullptr);
    TevloInitApplicationGraphics();
    NotifyRenderDelegateMainDisplayInited(&GetMainDisplaySurfaceRecordForPlugins());
}

void PlayerShellEngine::UpdateDisplayList()
{
    // The screens besides the main one that SDL reports join the list.
    TevloRegisterSDLScreens();
    TevloUpdateDisplayList();
}
void PlayerShellEngine::DrawLaunchScreen()
{
    if (IsBatchmode() || !IsGfxDevice())
        return;
    // The main display's surfaces take the screen's size first, as at the
    // start of every frame.
    StartFrameRenderingGLES();
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    const bool drawn = DrawSplashScreen();
    device.EndFrame();
    // The observer must be told before PresentFrame, since a back buffer's content can't be relied
    // on after it is presented. It is told of a failed draw too, but then nothing is presented.
    if (m_Observer != nullptr)
        m_Observer->AfterLaunchScreen(drawn);
    if (drawn)
        device.PresentFrame();
}

void PlayerShellEngine::DrawMovieFrame()
{
    if (IsBatchmode() || !IsGfxDevice())
        return;
    StartFrameRenderingGLES();
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    const bool drawn = DrawMoviePlayback();
    device.EndFrame();
    if (m_Observer != nullptr)
        m_Observer->AfterMovieFrame(drawn);
    if (drawn)
        device.PresentFrame();
}

void PlayerShellEngine::LoadApplication()
{
    // The indicator keeps turning over the launch screen while the first
    // scene loads: the screen is drawn again each step.
    if (IsBatchmode() || !IsGfxDevice() || !IsActivityIndicatorShown() || !IsSplashScreenShown())
    {
        TevloLoadApplication();
        return;
    }
    // The lambda captures nothing, so the object travels as the last argument and comes back as
    // self.
    TevloLoadApplication(kActivityIndicatorStepSeconds, [](void* self) {
        AdvanceActivityIndicator();
        static_cast<PlayerShellEngine*>(self)->DrawLaunchScreen();
    }, this);
}
void PlayerShellEngine::InputProcess() { TevloInputProcess(); }
bool PlayerShellEngine::RunFrame(bool noQuitCheck)
{
    const bool goOn = RunPlayerFrame(noQuitCheck);
    // Counted before the observer is called, so the first frame is reported as 1, and counted even
    // when RunPlayerFrame returns false.
    ++m_Frames;
    if (m_Observer != nullptr)
        m_Observer->AfterFrame(m_Frames);
    return goOn;
}
void PlayerShellEngine::Pause(bool pause) { TevloPause(pause); }
bool PlayerShellEngine::IsPaused() const { return TevloIsPaused(); }
void PlayerShellEngine::SetPlayerFocus(bool focused) { TevloSetPlayerFocus(focused); }
int PlayerShellEngine::GetTargetFrameRate() const { return ::GetTargetFrameRate(); }
void PlayerShellEngine::Cleanup() { TevloCleanup(); }

uint64_t DriverClock::GetTicks() const
{
    const double seconds = m_Driver.GetTime();
    if (seconds <= 0)
        return 0;
    // Rounding absorbs floating-point error in the time: at 50 steps, 0.02 s gives 0.02 * 50 *
    // 1000 = 1000 ticks, where truncating a value just below would give 999.
    if (m_StepsPerSecond > 0)
        return uint64_t(std::llround(seconds * double(m_StepsPerSecond) * 1000.0));
    return uint64_t(seconds * 1e9);
}

// Must stay matched to GetTicks: at 50 steps a tick is 1000000/50 = 20000 ns, so 1000 ticks make
// 20 ms.
void DriverClock::GetTimebase(uint32_t& numerator, uint32_t& denominator) const
{
    // Nanoseconds per tick.
    numerator = m_StepsPerSecond > 0 ? 1000000u : 1u;
    denominator = m_StepsPerSecond > 0 ? uint32_t(m_StepsPerSecond) : 1u;
}
