/*
 * Carries the shell's calls into the engine: startup, input and frames, pausing, teardown, render
 * surfaces, touches, sensors and notifications. Startup goes from TevloInitRuntime through the
 * no-graphics and graphics stages to TevloLoadApplication, and TevloCleanup takes it down again.
 * Surfaces cross this boundary as untyped pointers, and the API number or the function called
 * decides which type they are cast back to. The lasting state lives in engine managers and
 * settings, several of which may be absent, so many functions here have a fallback for a null one.
 */
#include "Classes/TevloEntryPoints.h"
#include "Classes/DeferredScriptCallbacks.h"
#include "Classes/HardwareStatsReport.h"
#include "Classes/HostServices.h"
#include "Classes/LaunchScreen.h"
#include "Classes/MoviePlayer.h"
#include "Classes/NotificationStore.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ScriptMessageQueue.h"
#include "Classes/Sensors.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/TouchInput.h"
#include <algorithm>
#include <cstdlib>
#include <string>
#include "Platform/Host/Preferences.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/ShellSurfacesGLES.h"
#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Player/InputFromHost.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/LowerResBlitTexture.h"

namespace
{
// Ends the process with status 1, so the startup stages that call it need no error result and the
// code after each check can rely on success.
[[noreturn]] void FailStartup(const char* reason)
{
    ConsolePrintf("   %s\n", reason);
    std::exit(1);
}
}

int TevloInitRuntime(int argc, char** argv)
{
    InitializePlayerRuntime();
    SetupCommandLine(argc, argv);
    // Plugins may send before the first frame; their messages wait for it.
    InstallScriptMessageDispatch();
    return 1;
}

void TevloInitApplicationNoGraphics(const char* bundlePath)
{
    const std::string dataPath = JoinPath(bundlePath, "Data");
    SetSplashBundleFolder(bundlePath);
    SetMovieBundleFolder(bundlePath);
    // The managed folder sits inside the data folder: a bundle at /App gives /App/Data and
    // /App/Data/Managed. The scripting runtime gets that one folder for both of its paths, and
    // gets it before the engine starts.
    const std::string managedPath = JoinPath(dataPath, "Managed");
    if (!SetScriptingRuntimePaths(managedPath.c_str(), managedPath.c_str()))
        FailStartup("KESTRUN intialization failed");
    if (!PlayerInitEngineNoGraphics(dataPath, bundlePath))
        FailStartup("engine intialization failed");
    // Read only after the engine has started, since the settings and the screen manager are looked
    // up through it. If either is still null, the orientation is left alone.
    ScreenManager* screen = GetScreenManagerPtr();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen != nullptr && settings != nullptr)
    {
        screen->ApplyAllowedOrientations(settings->allowedAutorotateToPortrait, settings->allowedAutorotateToPortraitUpsideDown,
            settings->allowedAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeLeft);
        // The value 4 stands for automatic rotation and is requested as such; other values are
        // passed on as a fixed default orientation. The allowed orientations are applied first, so
        // they are in place when the request is made.
        if (settings->defaultScreenOrientation == 4)
            screen->RequestOrientation(kAutoRotation);
        else
            screen->RequestDefaultOrientation(settings->defaultScreenOrientation);
    }
}

void TevloInitApplicationGraphics()
{
    // Registered ahead of device creation, so the threaded client is already known when
    // InitializeGfxDevice runs.
    RegisterThreadedGfxClient();
    if (!InitializeGfxDevice())
        FailStartup("gfx device intialization failed");
    // The engine's graphics stage comes second because it needs the device created just above.
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    SendHardwareStatsReport();
    GetTouchInput().Initialize();
    // Touch input becomes the engine's host input only after it has been initialized, so the
    // engine cannot read it half set up.
    SetHostInput(&GetTouchInput());
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    CoreMotionStart(settings != nullptr ? settings->accelerometerFrequency : 60);
}

void TevloInputProcess()
{
    // While the player is not running, nothing below happens: host services, touches and engine
    // input all wait until it resumes.
    if (GetPlayerPause() != kPlayerRunning)
        return;
    RunHostServicesFrame();
    // The touch table is brought up to this frame before the engine reads it, because touch input
    // is the host input that UpdateInputFromHost draws on. In the other order the engine would see
    // touches one frame late.
    GetTouchInput().UpdateTouchInputFrame();
    UpdateInputFromHost();
}

void TevloLoadApplication() { PlayerStartFirstScene(); }

void TevloLoadApplication(double interval, void (*step)(void* user), void* user)
{
    FirstSceneLoadWait wait;
    wait.interval = interval;
    wait.step = step;
    wait.user = user;
    PlayerStartFirstScene(wait);
}

// Tests neither the pause state nor a quit request, so it runs a frame even while the player is
// paused. RunPlayerFrame uses it when asked to skip the quit check.
void TevloPlayerLoopUnchecked()
{
    PlayerLoop(false, true, nullptr);
}

// The result tells whether the application asked to quit, not whether a frame ran. A paused player
// runs no frame and answers false, which keeps the shell's loop going.
bool TevloPlayerLoop()
{
    if (GetPlayerPause() != kPlayerRunning)
        return false;
    PlayerLoop(false, true, nullptr);
    // The shell ends the run from its own loop, never from inside a frame.
    InputManager* input = GetInputManagerPtr();
    // Asked after the frame, so a quit requested during that frame is seen at once. Without an
    // input manager there is no quit request.
    return input != nullptr && input->ShouldQuit();
}

void TevloPause(bool pause)
{
    SetPlayerPause(pause ? kPlayerPausedInBackground : kPlayerRunning);
    // Preferences are written out on resuming as well as on pausing. An installed hook takes the
    // place of the store's own sync; the two never both run.
    if (PlayerEngineHooks& hooks = GetPlayerEngineHooks(); hooks.syncPreferences != nullptr)
        hooks.syncPreferences();
    else
        GetPreferenceStore().Sync();
}

// True only for the background pause, whereas the input and loop functions stop for anything other
// than running.
bool TevloIsPaused() { return GetPlayerPause() == kPlayerPausedInBackground; }
void TevloSetPlayerFocus(bool focused) { PlayerSetFocus(focused); }

void TevloCleanup()
{
    // Motion updates stop and the engine lets go of touch input before that input is cleared, so
    // neither feeds nor reads it during teardown.
    CoreMotionStop();
    SetHostInput(nullptr);
    GetTouchInput().ClearPlatformInputState();
    PlayerCleanup(true, true);
    ReleaseHardwareStatsReport();
    // The device goes before the selection is reset, because the reset also drops the main GL
    // context, which a GLES device may still need while it is being destroyed. The runtime beneath
    // them all shuts down last.
    DestroyGfxDevice();
    ResetRenderingAPISelection();
    ShutdownPlayerRuntime();
}

int TevloDisplayLinkFrameRate()
{
    const int rate = GetTargetFrameRate();
    // Zero and negative rates mean no usable target and give 30; larger ones are capped at 60. So
    // -1 gives 30, 45 stays 45 and 120 gives 60.
    if (rate < 1)
        return 30;
    return rate > 60 ? 60 : rate;
}

// ---- Thin adapters

namespace
{
// A setting of the player settings, or the value a fresh settings object
// holds while none is loaded.
template<class T>
T PlayerSetting(T PlayerSettings::*field, T whenMissing)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->*field : whenMissing;
}
} // namespace

bool TevloUse32BitDisplayBuffer() { return PlayerSetting(&PlayerSettings::use32BitDisplayBuffer, true); }
bool TevloUse24BitDepthBuffer() { return PlayerSetting(&PlayerSettings::use24BitDepthBuffer, true); }
bool TevloUseOSAutorotation() { return PlayerSetting(&PlayerSettings::useOSAutorotation, true); }
// The template deduces one type from both the field and the fallback, so the fallback is cast to
// the field's exact type.
int TevloTargetResolution() { return PlayerSetting(&PlayerSettings::targetResolution, int32_t(0)); }
int TevloAccelerometerFrequency() { return PlayerSetting(&PlayerSettings::accelerometerFrequency, int32_t(60)); }

void TevloFinishRendering()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}

void TevloGetRenderingSize(unsigned& width, unsigned& height)
{
    const IPhoneScreenState& s = GetIPhoneScreenState();
    // Each dimension falls back on its own: a request of 640 by 0 on a 1024 by 768 screen answers
    // 640 by 768.
    width = unsigned(s.requestedWidth > 0 ? s.requestedWidth : s.width);
    height = unsigned(s.requestedHeight > 0 ? s.requestedHeight : s.height);
}

void TevloGetSystemSurfaceSize(unsigned& width, unsigned& height)
{
    const IPhoneScreenState& s = GetIPhoneScreenState();
    width = unsigned(s.surfaceWidth);
    height = unsigned(s.surfaceHeight);
}

void TevloUpdateSurfaceSize(unsigned width, unsigned height, int orientation) { SetScreenSurfaceSize(width, height, orientation); }

bool TevloIsOrientationEnabled(int orientationBit)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // The argument is a mask. If it holds several bits, one enabled orientation among them is
    // enough for true.
    return screen != nullptr && (screen->GetEnabledOrientations() & orientationBit) != 0;
}

int TevloRequestedOrientation()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetRequestedOrientation() : 0;
}

bool TevloIsScreenshotRequested() { return IsScreenShotRequested(); }
void TevloTakeScreenshot() { CaptureScreenShot(); }

// ---- Render surfaces

namespace
{
// These casts check nothing at run time. The pointer has to be a surface record of the matching
// API, or null where the function called accepts null.
RenderSurfaceBase* Surface(void* surface) { return static_cast<RenderSurfaceBase*>(surface); }
RenderSurfaceMetal* SurfaceMTL(void* surface) { return static_cast<RenderSurfaceMetal*>(surface); }
// Both 1 and 2 lead to the ES 2.0 functions, and every other number to the ES 3.0 ones, Metal's 4
// included. Callers of the GLES functions therefore pass a GLES number only.
bool IsGLES2(int api) { return api == 1 || api == apiOpenGLES2; }
} // namespace

void TevloSetMainBackBuffer(void* color, void* depth)
{
    const int api = TevloSelectedRenderingAPI();
    if (api == apiMetal)
        MetalSetBackBufferSurfaces(SurfaceMTL(color), SurfaceMTL(depth));
    else if (IsGfxDevice())
    {
        // When the device refuses the surfaces the function returns here, so the recorded
        // rendering size still describes the previous back buffer.
        if (IsGLES2(api) ? !SetBackBufferSurfacesGLES2(GetGfxDevice(), Surface(color), Surface(depth))
                         : !SetBackBufferSurfacesGLES30(GetGfxDevice(), Surface(color), Surface(depth)))
            return;
    }
    // Runs for Metal too, so a Metal record must be readable as a RenderSurfaceBase at the same
    // address. Negative sizes are raised to 0 before the unsigned cast, which would otherwise turn
    // -1 into 4294967295. A null colour surface leaves the size unchanged.
    if (const RenderSurfaceBase* c = Surface(color))
        SetScreenRenderingSize(uint32_t(std::max(c->width, 0)), uint32_t(std::max(c->height, 0)));
}

void* TevloCreateColorSurfaceGLES(int api, void* existing, uint32_t texture, uint32_t renderbuffer, int width, int height,
                                  bool color32, int samples, int shellOwned)
{
    // The shell gives ownership as an integer, and any nonzero value marks the GL objects as
    // shell-owned. The caller should keep the returned pointer, as existing may be null or
    // replaced.
    return IsGLES2(api) ? CreateRenderColorSurfaceGLES2(Surface(existing), texture, renderbuffer, width, height, color32, samples,
                                                        shellOwned != 0)
                        : CreateRenderColorSurfaceGLES30(Surface(existing), texture, renderbuffer, width, height, color32, samples,
                                                         shellOwned != 0);
}

void* TevloCreateDepthSurfaceGLES(int api, void* existing, uint32_t texture, uint32_t renderbuffer, int width, int height,
                                  bool depth24, int samples, int shellOwned)
{
    return IsGLES2(api) ? CreateRenderDepthSurfaceGLES2(Surface(existing), texture, renderbuffer, width, height, depth24, samples,
                                                        shellOwned != 0)
                        : CreateRenderDepthSurfaceGLES30(Surface(existing), texture, renderbuffer, width, height, depth24, samples,
                                                         shellOwned != 0);
}

void TevloDestroyColorSurfaceGLES(int api, void* surface)
{
    // The API number must be the one the surface was created with, since it alone picks the
    // function that takes the record apart.
    IsGLES2(api) ? DestroyRenderColorSurfaceGLES2(Surface(surface)) : DestroyRenderColorSurfaceGLES30(Surface(surface));
}

void TevloDestroyDepthSurfaceGLES(int api, void* surface)
{
    IsGLES2(api) ? DestroyRenderDepthSurfaceGLES2(Surface(surface)) : DestroyRenderDepthSurfaceGLES30(Surface(surface));
}

void TevloCreateRenderTargetGLES(int api, void* color, void* depth, uint32_t framebuffer)
{
    IsGLES2(api) ? CreateRenderTargetGLES2(Surface(color), Surface(depth), framebuffer)
                 : CreateRenderTargetGLES30(Surface(color), Surface(depth), framebuffer);
}

bool TevloSetBackBufferGLES(int api, void* color, void* depth)
{
    // Where the device draws: the render thread's device behind a client.
    GfxDevice& device = GetRealGfxDevice();
    return IsGLES2(api) ? SetAndBindBackBufferSurfacesGLES2(device, Surface(color), Surface(depth))
                        : SetAndBindBackBufferSurfacesGLES30(device, Surface(color), Surface(depth));
}

namespace
{
// The screen manager's blit texture, made on first use, at the rendering
// size; null without a screen manager or a texture module to make it.
LowerResBlitTexture* PrepareBlitTexture(int width, int height, float texelSizeY)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return nullptr;
    // A dynamic_cast of null gives null, so the test below covers both a missing texture and one
    // of another type.
    auto* texture = dynamic_cast<LowerResBlitTexture*>(screen->GetLowerResBlitTexture());
    if (texture == nullptr)
        return nullptr;
    texture->SetSize(width, height);
    // Divides by the width, which BlitToSystem has already checked to be at least 1. The height
    // step comes from the caller because its sign matters: 1/480 samples a 480-line frame upright,
    // -1/480 upside down.
    texture->SetTexelSize(1.0f / float(width), texelSizeY);
    return texture;
}

// The window rectangle the back buffer's viewport follows, set to the
// screen's for the blit and put back afterwards.
struct ScreenWindowRect
{
    // The old rectangle is saved in the initializer, before the body replaces it.
    explicit ScreenWindowRect(int width, int height) : saved(GetRenderManager().GetWindowRect())
    {
        const RectInt rounded = RectfToRectInt(Rectf(0.0f, 0.0f, float(width), float(height)));
        GetRenderManager().SetWindowRect(Rectf(float(rounded.x), float(rounded.y), float(rounded.width), float(rounded.height)));
    }
    // Restores the rectangle on every way out of BlitToSystem once the window is set, including
    // the return for a missing blit texture.
    ~ScreenWindowRect() { GetRenderManager().SetWindowRect(saved); }
    Rectf saved;
};

// Clears the current target to transparent black and copies the blit
// texture over all of it, without depth.
void ClearAndBlit(LowerResBlitTexture& texture)
{
    GfxDevice& device = GetGfxDevice();
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Only the colour flag is given, so the depth value of 1 and the stencil value of 0 have no
    // effect.
    device.Clear(kGfxClearColor, clear, 1.0f, 0);
    DepthStateDesc noDepth;
    noDepth.depthWrite = false;
    noDepth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(noDepth));
    ImageFilters::BlitCopy(&texture, nullptr);
}
} // namespace

namespace
{
// The frame rendered at width × height onto the current target, the screen
// of screenWidth × screenHeight: `bind` makes the blit texture's ID stand
// for the rendered texture, sampled with the given texel height.
template<class Bind>
bool BlitToSystem(int width, int height, int screenWidth, int screenHeight, float texelHeight, Bind&& bind)
{
    // Callers work out 1 / height before this test. For a height of 0 that value is meaningless,
    // but the return here comes before anything uses it.
    if (!IsGfxDevice() || width < 1 || height < 1 || screenWidth < 1 || screenHeight < 1)
        return false;
    // Checked before the window rectangle or the blit texture is touched, so a missing shader
    // leaves both as they were.
    if (ImageFilters::GetBlitCopyMaterial() == nullptr)
    {
        ErrorString("The lower-resolution frame cannot reach the screen: the built-in copy shader is missing");
        return false;
    }
    ScreenWindowRect window(screenWidth, screenHeight);
    LowerResBlitTexture* blit = PrepareBlitTexture(width, height, texelHeight);
    if (blit == nullptr)
    {
        ErrorString("The lower-resolution frame cannot reach the screen: the screen manager has no blit texture");
        return false;
    }
    // Has to come between the two neighbouring steps: the ID belongs to the texture prepared
    // above, and the copy below samples whatever that ID stands for at that moment.
    bind(blit->GetTextureID());
    ClearAndBlit(*blit);
    return true;
}
} // namespace

bool TevloBlitToSystemGLES(uint32_t texture, int width, int height, int screenWidth, int screenHeight)
{
    // Zero is never the name of a GL texture object, so it means there is no frame to show.
    if (texture == 0)
        return false;
    // The ID's entry names the GL texture, replacing the name of an earlier
    // frame's target. Behind a threaded client this reaches the device that
    // draws, in order with what was drawn before.
    return BlitToSystem(width, height, screenWidth, screenHeight, 1.0f / float(height), [&](TextureID id) {
        // The pointer carries the GL name itself as a number and must not be dereferenced. Going
        // through uintptr_t widens the 32-bit name to pointer size first.
        GetGfxDevice().RegisterNativeTexture(id, reinterpret_cast<void*>(uintptr_t(texture)));
    });
}

bool TevloBlitToSystemMTL(const MTLRef<MTLTexture>& texture, int width, int height, int screenWidth, int screenHeight)
{
    if (texture == nullptr)
        return false;
    // A Metal target holds its top row first, where a texture holds its
    // bottom row: the copy samples it upside down, so the screen shows it
    // upright. The shell owns the target: the device's map only refers to it.
    if (!BlitToSystem(width, height, screenWidth, screenHeight, -1.0f / float(height),
            [&](TextureID id) { MetalSetTextureForID(id, texture, true); }))
        return false;
    // The drawable is presented next: what the copy encoded is in it once
    // its pass ends.
    MetalEndCurrentRenderEncoder();
    return true;
}

void* TevloCreateSurfaceFromTextureMTL(void* existing, bool color, const MTLRef<MTLTexture>& texture, const MetalSurfaceSize& params)
{
    RenderSurfaceMetal* record = SurfaceMTL(existing);
    // The texture is registered first because the record's setup needs the resulting ID.
    const TextureID id = MetalRegisterSurfaceTexture(record, texture);
    // Setup returns the record to use, which need not be the one passed in, for example when
    // existing is null. Callers keep the returned pointer.
    record = MetalInitRenderSurface(record, color, id, 0, params);
    record->texture = texture;
    return record;
}

void* TevloCreateColorSurfaceMTL(void* existing, const MTLRef<MTLTexture>& texture, const MTLRef<MTLTexture>& resolve,
                                 const MetalSurfaceSize& params)
{
    RenderSurfaceMetal* record = SurfaceMTL(TevloCreateSurfaceFromTextureMTL(existing, true, texture, params));
    // For a colour surface the second texture is the resolve target; the depth version below
    // stores the stencil texture in the same field.
    record->secondTexture = resolve;
    return record;
}

void* TevloCreateDepthSurfaceMTL(void* existing, const MTLRef<MTLTexture>& depth, const MTLRef<MTLTexture>& stencil,
                                 const MetalSurfaceSize& params)
{
    RenderSurfaceMetal* record = SurfaceMTL(TevloCreateSurfaceFromTextureMTL(existing, false, depth, params));
    record->secondTexture = stencil;
    return record;
}

void* TevloCreateDummySurfaceMTL(void* existing, bool color, const MetalSurfaceSize& params)
{
    // Works on a copy so that the caller's parameters keep their sample count while the
    // placeholder is always single-sampled.
    MetalSurfaceSize one = params;
    one.samples = 1;
    RenderSurfaceMetal* record = MetalInitRenderSurface(SurfaceMTL(existing), color, 0, kMetalSurfacePlaceholder, one);
    // A reused record may still refer to the textures of a real surface, so both references are
    // dropped here. Its ID of 0 tells TevloDestroySurfaceMTL that there is no map entry to
    // release.
    record->texture.reset();
    record->secondTexture.reset();
    return record;
}

void TevloDestroySurfaceMTL(void* surface)
{
    RenderSurfaceMetal* record = SurfaceMTL(surface);
    // The texture ID went with the surface: the device's map would
    // otherwise keep the texture alive.
    if (record != nullptr && record->textureID != 0)
        MetalReleaseTextureForID(record->textureID);
    // Comes last because the texture ID above is read from the record. A null surface skips the
    // release but still reaches this call.
    DestroyRenderSurfaceMetal(record);
}

void TevloSetBackBufferMTL(void* color, void* depth) { MetalSetBackBufferSurfaces(SurfaceMTL(color), SurfaceMTL(depth)); }

void TevloSetRenderTargetMTL(void* color, void* depth)
{
    // The empty braces give every field not set below its default value, so no stray pointers
    // remain in the other colour slots.
    MetalRenderTargetDesc desc{};
    desc.colors[0] = SurfaceMTL(color);
    desc.depth = SurfaceMTL(depth);
    desc.colorCount = 1;
    desc.mipLevel = 0;
    // The first slice: a pass attaches the face as its slice, and the
    // device's own targets name 2D surfaces by face 0, so a later binding of
    // the same pair is recognised and keeps the pass.
    desc.face = 0;
    MetalSetRenderTargetDescriptor(desc);
}

void TevloStartFrameMTL(void* color, void* depth, int32_t frameNumber) { MetalStartFrame(SurfaceMTL(color), SurfaceMTL(depth), frameNumber); }
MTLRef<MTLCommandBuffer> TevloEndFrameMTL() { return MetalReleaseCurrentCommandBuffer(); }
void TevloFrameCompletedMTL(int32_t frameNumber) { MetalSetCompletedFrame(frameNumber); }

void TevloDidReceiveLocalNotification(const LocalNotificationRecord& notification) { QueueLocalNotification(notification); }
void TevloDidReceiveRemoteNotification(const std::vector<NotificationEntry>& payload) { QueueRemoteNotification(payload); }
void TevloDidRegisterForRemoteNotifications(const uint8_t* token, int length) { SetDeviceToken(token, length); }
void TevloDidFailToRegisterForRemoteNotifications(const char* error) { SetRegistrationError(error); }
void TevloAdBannerActionFinished() { RequestBannerWasClickedCallback(); }
void TevloAdBannerDidLoad() { RequestBannerWasLoadedCallback(); }
void TevloAdInterstitialDidLoad() { RequestInterstitialWasLoadedCallback(); }

// The four are one: the table tells the phases apart.
void TevloSendTouchesBegin(const TouchEventPoint* touches, int count, const TouchKey* allTouches, int allCount)
{
    GetTouchInput().ProcessTouches(touches, count, allTouches, allCount);
}
void TevloSendTouchesEnded(const TouchEventPoint* touches, int count, const TouchKey* allTouches, int allCount)
{
    GetTouchInput().ProcessTouches(touches, count, allTouches, allCount);
}
void TevloSendTouchesCancelled(const TouchEventPoint* touches, int count, const TouchKey* allTouches, int allCount)
{
    GetTouchInput().ProcessTouches(touches, count, allTouches, allCount);
}
void TevloSendTouchesMoved(const TouchEventPoint* touches, int count, const TouchKey* allTouches, int allCount)
{
    GetTouchInput().ProcessTouches(touches, count, allTouches, allCount);
}

void TevloDidAccelerate(float x, float y, float z, double timestamp) { GetTouchInput().PushAccelerationSample(x, y, z, timestamp); }

void TevloSetGyroRotationRate(float x, float y, float z) { SetGyroDataRotationRate(x, y, z); }
void TevloSetDeviceMotionRotationRate(float x, float y, float z) { SetDeviceMotionRotationRate(x, y, z); }
void TevloSetGravity(float x, float y, float z) { SetGravity(x, y, z); }
void TevloSetUserAcceleration(float x, float y, float z) { SetUserAcceleration(x, y, z); }
void TevloSetAttitude(float x, float y, float z, float w) { SetAttitude(x, y, z, w); }
// A null name is answered with false and never reaches the query.
bool TevloHasGLExtension(const char* name) { return name != nullptr && QueryGLExtension(name); }

void TevloSetJoystickAxis(int joystick, int axis, float value)
{
    // A value that arrives while there is no input manager is dropped, not kept for later; key
    // states below are treated the same way.
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystick, axis, value);
}

void TevloSetJoystickKeyState(int keyCode, bool pressed)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(keyCode, pressed);
}

// A null name gives key code 0 without a lookup.
int TevloStringToKeyCode(const char* name) { return name != nullptr ? StringToKeyCode(name) : 0; }

void TevloSetViewTouchProcessing(int32_t view, int policy) { GetTouchInput().SetViewTouchPolicy(view, policy); }
void TevloDropViewTouchProcessing(int32_t view) { GetTouchInput().RemoveViewTouchPolicy(view); }
