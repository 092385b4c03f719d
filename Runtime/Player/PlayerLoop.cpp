/*
 * Runs one frame of the player: device check, time, loading, input, fixed steps, behaviours,
 * animation, rendering, present and clean-up. PlayerLoop sets the order and reaches other
 * subsystems through two tables of function pointers, hooks and steps, whose null entries are
 * skipped. PlayerRender draws, and the present functions show the result. They share two flags:
 * one says that a drawn image still waits to be shown, the other that the first present has been
 * dealt with. Flags and timings are plain variables without locks, so the frame has to stay on one
 * thread.
 */
#include "Runtime/Player/PlayerLoop.h"
#include <cmath>
#include <vector>
#include "Platform/Host/Preferences.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
PlayerLoopHooks g_Hooks;
PlayerLoopSteps g_Steps;
PlayerFrameTimings g_Timings;
bool g_InLoop = false;
bool g_PresentPending = false;
bool g_FirstPresentDone = false;

inline void CallHook(int index)
{
    if (PlayerLoopHookFunction hook = g_Hooks.entries[index])
        hook();
}

// Adds the host clock ticks of its lifetime to one timings member.
class ScopedTiming
{
public:
    // The ticks are added, not assigned, so several scopes can share a member: one that holds 40
    // and is timed from tick 1000 to 1250 ends at 290. delayedCallTime is filled this way from
    // several places in a frame.
    explicit ScopedTiming(int64_t& member) : m_Member(member), m_Start(GetHostClock().GetTicks()) {}
    ~ScopedTiming() { m_Member += int64_t(GetHostClock().GetTicks() - m_Start); }

private:
    int64_t& m_Member;
    uint64_t m_Start;
};

// The in-loop flag is cleared on every way out of the frame.
class ScopedInLoop
{
public:
    ScopedInLoop() { g_InLoop = true; }
    ~ScopedInLoop() { g_InLoop = false; }
};

void UpdateDelayedCalls(int mask)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->Update(mask);
}

void UpdateNetworkManagers()
{
    for (int slot : {int(kNetworkManagerSlot), int(kMasterServerInterfaceSlot)})
        if (Object* manager = GetManagerTable().GetManagerPtr(slot))
            static_cast<GameManager*>(manager)->OnFrameUpdate();
}

bool DeviceIsValid()
{
    // The test for a device comes first, so GetGfxDevice is not called without one.
    return IsGfxDevice() && GetGfxDevice().IsValidState();
}
}

PlayerLoopHooks* GetPlayerLoopHooks() { return &g_Hooks; }
PlayerLoopSteps& GetPlayerLoopSteps() { return g_Steps; }
PlayerFrameTimings* GetPlayerFrameTimings() { return &g_Timings; }
bool IsPlayerPresentPending() { return g_PresentPending; }
bool IsPlayerFirstPresentDone() { return g_FirstPresentDone; }

// Hooks and steps stay installed; only flags and timings return to their starting values.
void ResetPlayerLoopState()
{
    g_InLoop = false;
    g_PresentPending = false;
    g_FirstPresentDone = false;
    g_Timings = PlayerFrameTimings();
}

void UpdateMouseInsideScreen()
{
    InputManager* input = GetInputManagerPtr();
    ScreenManager* screen = GetScreenManagerPtr();
    if (input == nullptr || screen == nullptr)
        return;
    const Vector2f& position = input->GetMousePosition();
    // Both edges count as inside: on a screen 800 wide, x = 0 and x = 800 pass and 801 does not.
    const bool inside = position.x >= 0.0f && position.x <= float(screen->GetWidth()) && position.y >= 0.0f &&
        position.y <= float(screen->GetHeight());
    screen->SetCursorInWindow(inside);
}

void PlayerPresentFrame()
{
    // The capture has to come before PresentFrame, since the drawn image need not be readable once
    // it has been presented.
    if (IsScreenShotRequested() && !AreScreenShotsTakenByPresent())
        CaptureScreenShot();
    if (IsGfxDevice())
        GetGfxDevice().PresentFrame();
    g_PresentPending = false;
    g_Timings = PlayerFrameTimings();
}

void PlayerPresentFrameIfNeeded(bool presentsAtFrameEnd)
{
    // A device that does not present at the frame's end still does so the first time. In the next
    // frame both conditions are false, so the image stays pending until the following PlayerLoop
    // shows it near its start.
    if (presentsAtFrameEnd || !g_FirstPresentDone)
        PlayerPresentFrame();
    g_FirstPresentDone = true;
}

void PlayerRender(bool presentNow)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Repeats until the device is valid inside an open frame. After a successful
    // HandleInvalidState the loop starts over, because the device may no longer be inside a frame.
    // If the state can't be handled, nothing is drawn and no present becomes pending.
    for (;;)
    {
        if (!device.IsInsideFrame())
            device.BeginFrame();
        if (device.IsValidState())
            break;
        if (!device.HandleInvalidState())
        {
            LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, __FILE__, __LINE__,
                kLogModeLog, 0, 0);
            return;
        }
    }
    if (g_Steps.renderOffscreenCameras != nullptr)
        g_Steps.renderOffscreenCameras();
    if (g_Steps.renderCameras != nullptr)
        g_Steps.renderCameras();
    CallHook(kHookUIRenderOverlays);
    if (g_Steps.repaintGUI != nullptr)
    {
        // Stereo is asked for before the first repaint, so the answer holds for the whole step.
        // The second repaint goes to target 1, and target 0 is then restored for later drawing.
        const bool stereo = GetScreenManagerPtr() != nullptr && g_Steps.isStereoscopic != nullptr && g_Steps.isStereoscopic();
        g_Steps.repaintGUI();
        if (stereo)
        {
            device.SetStereoTarget(1);
            g_Steps.repaintGUI();
            device.SetStereoTarget(0);
        }
    }
    g_PresentPending = true;
    // PlayerLoop passes false, so that its end-of-frame calls can run before the frame is ended
    // and presented.
    if (presentNow)
    {
        device.EndFrame();
        if (IsScreenShotRequested() && !AreScreenShotsTakenByPresent())
            CaptureScreenShot();
        device.PresentFrame();
        g_PresentPending = false;
    }
}

namespace
{
// A native plugin's entry: two words of its own, then its render-event
// callback or null. No plugin is registered in this system, so the table
// stays empty and an event touches no device state.
struct NativePluginEntry
{
    void* first;
    void* second;
    void (*renderEvent)(int eventID);
};
using NativePluginTable = std::vector<NativePluginEntry, StlAllocatorWithLabel<NativePluginEntry, kMemDynamicArray>>;
NativePluginTable& NativePlugins()
{
    static NativePluginTable table;
    return table;
}
} // namespace

void SendPluginRenderEvent(int eventID)
{
    if (!IsGfxDevice())
        return;
    for (const NativePluginEntry& plugin : NativePlugins())
    {
        if (plugin.renderEvent == nullptr)
            continue;
        // Each callback gets its own begin and end pair, so the device resumes control before the
        // next plugin runs.
        GetRealGfxDevice().BeginExternalRendering();
        plugin.renderEvent(eventID);
        GetRealGfxDevice().EndExternalRendering();
    }
}

bool PlayerLoop(bool batchMode, bool performRendering, PlayerFrameCallback* frameCallback)
{
    // Checked before ScopedInLoop exists: otherwise the nested call's destructor would clear the
    // flag while the outer frame is still running. A nested call returns true; false is kept for a
    // device whose invalid state could not be handled.
    if (g_InLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    ScopedInLoop inLoop;

    if (IsGfxDevice() && !GetGfxDevice().IsValidState())
    {
        // An image drawn before the device became invalid is dropped instead of being presented
        // later.
        g_PresentPending = false;
        if (!GetGfxDevice().HandleInvalidState())
        {
            LogMessage("Skipped frame because GfxDevice is in invalid state (device lost)", 0, __FILE__, __LINE__,
                kLogModeLog, 0, 0);
            return false;
        }
    }

    if (g_Steps.updateProceduralMaterials != nullptr)
        g_Steps.updateProceduralMaterials();
    if (!batchMode)
        UpdateMouseInsideScreen();

    // Read once and used again at the end, so the whole frame follows one answer. Having no device
    // counts as true, which is why the branch below can use the device without asking for it.
    const bool presentsAtFrameEnd = !IsGfxDevice() || GetGfxDevice().ShouldPresentAtEndOfFrame();
    if (!presentsAtFrameEnd)
    {
        // Shows the image the previous frame left pending, then starts this frame's statistics.
        if (!batchMode && g_PresentPending)
            PlayerPresentFrame();
        GetGfxDevice().ResetFrameStats();
    }

    TimeManager* time = GetTimeManagerPtr();
    // Time moves first, because the input step and the fixed steps below depend on it.
    if (time != nullptr)
        time->Update();
    CallHook(kHookAfterTimeUpdate);
    if (g_Steps.updateWebStreams != nullptr)
        g_Steps.updateWebStreams();
    GetPreloadManager().UpdateMainThread();
    if (performRendering && g_Steps.notifyInvisibleRenderers != nullptr)
        g_Steps.notifyInvisibleRenderers();
    if (g_Steps.collectTempRenderTextures != nullptr)
        g_Steps.collectTempRenderTextures(15);
    if (g_Steps.collectTextMeshes != nullptr)
        g_Steps.collectTextMeshes();
    CallHook(kHookUIUpdateRectTransforms);
    // Axes are stepped before the behaviours run, so GetAxis answers with this frame's value.
    if (InputManager* input = GetInputManagerPtr())
        input->ProcessInput();
    {
        ScopedTiming timing(g_Timings.delayedCallTime);
        UpdateDelayedCalls(kRunStartupFrame);
    }
    // Compared with a small bound instead of exact zero: a scale of 0 or 0.0000001 calls the hook,
    // 0.01 does not.
    if (time != nullptr && std::fabs(time->GetTimeScale()) < 1e-6f)
        CallHook(kHookPhysicsTimeStandsStill);
    if (g_Steps.invokeDeferredScriptCallbacks != nullptr)
        g_Steps.invokeDeferredScriptCallbacks();

    int fixedSteps = 0;
    // StepFixedTime decides how many steps the frame needs, possibly none; three true answers give
    // a fixedStepCount of 3. Poses are copied to the transforms only ahead of the first step.
    // Fixed behaviours run before the physics hooks, so physics sees their changes in the same
    // step.
    while (time != nullptr && time->StepFixedTime())
    {
        if (fixedSteps == 0)
            CallHook(kHookPhysicsPosesToTransforms);
        if (g_Steps.audioFixedUpdate != nullptr)
            g_Steps.audioFixedUpdate();
        {
            ScopedTiming timing(g_Timings.fixedBehaviourTime);
            GetFixedBehaviourManager().Update();
        }
        {
            ScopedTiming timing(g_Timings.animationTime);
            CallHook(kHookAnimatorFixedFirstPass);
            CallHook(kHookLegacyAnimation);
        }
        {
            ScopedTiming timing(g_Timings.fixedPhysicsTime);
            CallHook(kHookPhysicsFixedStep);
            CallHook(kHookPhysics2DFixedStep);
        }
        CallHook(kHookAnimatorFixedSecondPass);
        {
            ScopedTiming timing(g_Timings.delayedCallTime);
            UpdateDelayedCalls(kRunFixedFrameRate);
        }
        ++fixedSteps;
    }
    g_Timings.fixedStepCount = fixedSteps;

    CallHook(kHookPhysicsInterpolate);
    CallHook(kHookPhysics2DAfterSteps);
    if (g_Steps.processQueuedGUIEvents != nullptr)
        g_Steps.processQueuedGUIEvents();
    BuildSettings* build = GetBuildSettingsPtr();
    if (build != nullptr && build->usesOnMouseEvents && g_Steps.sendMouseEvents != nullptr)
    {
        // Asked after the queued GUI events were processed, so the answer takes account of a click
        // the GUI has just used.
        const int mouseUsed = (g_Steps.guiUsedMouse != nullptr && g_Steps.guiUsedMouse()) ? 1 : 0;
        g_Steps.sendMouseEvents(mouseUsed, 1);
    }
    CallHook(kHookNavigation);
    {
        ScopedTiming timing(g_Timings.behaviourTime);
        GetBehaviourManager().Update();
    }
    {
        ScopedTiming timing(g_Timings.delayedCallTime);
        UpdateDelayedCalls(kRunDynamicFrameRate);
    }
    {
        ScopedTiming timing(g_Timings.animationTime);
        CallHook(kHookAnimatorFirstPass);
        CallHook(kHookLegacyAnimation);
        CallHook(kHookAnimatorSecondPass);
    }
    UpdateNetworkManagers();
    if (g_Steps.beginParticleUpdate != nullptr)
        g_Steps.beginParticleUpdate();
    {
        ScopedTiming timing(g_Timings.behaviourTime);
        // Late behaviours come after the animation hooks, so they can read and correct the
        // animated poses of this frame.
        GetLateBehaviourManager().Update();
    }
    {
        ScopedTiming timing(g_Timings.delayedCallTime);
        // The same mask runs a second time, which gives calls added since the first run a chance
        // in this frame.
        UpdateDelayedCalls(kRunDynamicFrameRate);
    }
    if (g_Steps.audioUpdate != nullptr)
        g_Steps.audioUpdate();
    if (g_Steps.updateLegacyParticles != nullptr)
        g_Steps.updateLegacyParticles();
    if (performRendering && DeviceIsValid())
        CallHook(kHookPhysicsCloth);
    // Closes the particle update begun before the late behaviours, ahead of the renderer update
    // that follows.
    if (g_Steps.endParticleUpdate != nullptr)
        g_Steps.endParticleUpdate();
    if (g_Steps.updateAllRenderers != nullptr)
        g_Steps.updateAllRenderers();
    // The callback runs twice in a frame: here, and again after the script messages and the update
    // manager.
    if (frameCallback != nullptr)
        frameCallback->Run();
    // The device is tested again at each use, since it can become invalid in the middle of a
    // frame.
    if (performRendering && DeviceIsValid() && g_Steps.updateSkinnedMeshes != nullptr)
    {
        ScopedTiming timing(g_Timings.skinningTime);
        g_Steps.updateSkinnedMeshes();
    }
    if (g_Steps.dispatchScriptMessages != nullptr)
        g_Steps.dispatchScriptMessages();
    GetUpdateManager().Update();
    if (frameCallback != nullptr)
        frameCallback->Run();
    if (performRendering && DeviceIsValid() && g_Steps.audioUpdateVideoTextures != nullptr)
        g_Steps.audioUpdateVideoTextures();
    CallHook(kHookUIPrepareCameraCanvases);
    CallHook(kHookUIWillRenderCanvases);
    CallHook(kHookUIRenderWorldCanvases);
    CallHook(kHookUIRenderCameraCanvases);

    if (performRendering)
    {
        ScopedTiming timing(g_Timings.renderTime);
        if (!batchMode)
            PlayerRender(false);
        // End-of-frame calls run after the drawing but before EndFrame, while the image is still
        // there to be read. They run in batch mode too, though nothing is drawn then.
        UpdateDelayedCalls(kEndOfFrame);
        if (!batchMode && IsGfxDevice())
        {
            GetGfxDevice().EndFrame();
            PlayerPresentFrameIfNeeded(presentsAtFrameEnd);
        }
    }

    if (g_Steps.clearIntermediateRenderers != nullptr)
        g_Steps.clearIntermediateRenderers();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        // When a request was handled, the pending image is given up, and clearing the
        // first-present flag makes the next rendered frame present at its end.
        if (screen->HandleResolutionRequests())
        {
            g_PresentPending = false;
            g_FirstPresentDone = false;
        }
    }
    // Cleared only after the last script work of the frame; any earlier, later callers would miss
    // keys pressed in this frame.
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndFrame();
    if (InputEventQueue* events = GetInputEventQueue())
        events->Clear();
    if (g_Steps.advanceFontFrame != nullptr)
        g_Steps.advanceFontFrame();
    if (g_Steps.applyFailedShaderFallbacks != nullptr)
        g_Steps.applyFailedShaderFallbacks();
    FrameMaintenanceMemory(false);
    if (g_Steps.processLeaderboardCallbacks != nullptr)
        g_Steps.processLeaderboardCallbacks();
    // Counterpart of the reset near the start: a device that presents at the frame's end has its
    // statistics cleared here, after the present.
    if (presentsAtFrameEnd && IsGfxDevice())
        GetGfxDevice().ResetFrameStats();
    // Script objects the collector found unreachable release their engine
    // records here, on the main thread, once the frame's own work is done.
    ScriptingRunPendingFinalizers();
    // Preferences the frame changed reach the disk before the next frame.
    SyncChangedPreferences();
    return true;
}
