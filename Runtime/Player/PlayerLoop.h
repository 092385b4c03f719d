#pragma once
#include <cstdint>

// Optional modules (animator, physics, 2D physics, navigation, legacy
// animation, UI) take part in the frame only through these entries, which
// they fill when they are initialised. A null entry costs one test.
enum PlayerLoopHookIndex : int
{
    kHookAnimatorFixedSecondPass = 0,
    kHookAnimatorSecondPass = 1,
    kHookAnimatorFirstPass = 2,
    kHookAnimatorFixedFirstPass = 3,
    kHookPhysicsFixedStep = 4,
    kHookPhysicsInterpolate = 5,
    kHookPhysicsTimeStandsStill = 6,
    kHookPhysicsCloth = 7,
    kHookPhysicsPosesToTransforms = 8,
    kHookPhysics2DAfterSteps = 9,
    kHookPhysics2DFixedStep = 10,
    kHookNavigation = 11,
    kHookLegacyAnimationUnused = 12,
    kHookLegacyAnimation = 13,
    kHookUIRenderWorldCanvases = 14,
    kHookUIRenderCameraCanvases = 15,
    kHookUIRenderOverlays = 16,
    kHookUIUpdateRectTransforms = 17,
    kHookUIPrepareCameraCanvases = 18,
    kHookUIWillRenderCanvases = 19,
    kHookAfterTimeUpdate = 20,
    kPlayerLoopHookCount = 21,
};

using PlayerLoopHookFunction = void (*)();
struct PlayerLoopHooks
{
    PlayerLoopHookFunction entries[kPlayerLoopHookCount] = {};
};
PlayerLoopHooks* GetPlayerLoopHooks();

// Frame steps of subsystems outside the player (rendering, particles, audio,
// the immediate-mode GUI, the script bridge, the host shell). Each stays null
// until its subsystem installs it, and the loop skips a null one.
struct PlayerLoopSteps
{
    void (*updateProceduralMaterials)() = nullptr;
    void (*updateWebStreams)() = nullptr;
    void (*notifyInvisibleRenderers)() = nullptr;
    void (*collectTempRenderTextures)(int unusedFrames) = nullptr;
    void (*collectTextMeshes)() = nullptr;
    void (*invokeDeferredScriptCallbacks)() = nullptr;
    void (*audioFixedUpdate)() = nullptr;
    void (*processQueuedGUIEvents)() = nullptr;
    bool (*guiUsedMouse)() = nullptr;
    // The managed TevloEngine.SendMouseEvents.DoSendMouseEvents, called
    // through an invocation that logs a managed exception and goes on.
    void (*sendMouseEvents)(int mouseUsed, int skipRTCameras) = nullptr;
    void (*beginParticleUpdate)() = nullptr;
    void (*audioUpdate)() = nullptr;
    void (*updateLegacyParticles)() = nullptr;
    void (*endParticleUpdate)() = nullptr;
    void (*updateAllRenderers)() = nullptr;
    void (*updateSkinnedMeshes)() = nullptr;
    void (*dispatchScriptMessages)() = nullptr;
    void (*audioUpdateVideoTextures)() = nullptr;
    void (*renderOffscreenCameras)() = nullptr;
    void (*renderCameras)() = nullptr;
    void (*repaintGUI)() = nullptr;
    bool (*isStereoscopic)() = nullptr;
    void (*clearIntermediateRenderers)() = nullptr;
    void (*advanceFontFrame)() = nullptr;
    void (*applyFailedShaderFallbacks)() = nullptr;
    void (*processLeaderboardCallbacks)() = nullptr;
};
PlayerLoopSteps& GetPlayerLoopSteps();

// Host clock ticks spent per kind of work since the last present.
struct PlayerFrameTimings
{
    int64_t fixedBehaviourTime = 0;
    int64_t fixedPhysicsTime = 0;
    int64_t behaviourTime = 0;
    int64_t delayedCallTime = 0;
    int64_t skinningTime = 0;
    int64_t animationTime = 0;
    int64_t renderTime = 0;
    int32_t fixedStepCount = 0;
};
PlayerFrameTimings* GetPlayerFrameTimings();

class PlayerFrameCallback
{
public:
    virtual ~PlayerFrameCallback() = default;
    virtual void Run() = 0;
};

// One frame. False when it was skipped because the graphics device is lost;
// true otherwise, also when a recursive call was refused.
bool PlayerLoop(bool batchMode, bool performRendering, PlayerFrameCallback* frameCallback);
void PlayerRender(bool presentNow);
void PlayerPresentFrame();
void PlayerPresentFrameIfNeeded(bool presentsAtFrameEnd);
void UpdateMouseInsideScreen();
void SendPluginRenderEvent(int eventID);

// The three loop flags, for the shell and for tests.
bool IsPlayerPresentPending();
bool IsPlayerFirstPresentDone();
void ResetPlayerLoopState();
