#pragma once
#include <cstdint>
#include <vector>
#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"

// The flat set of engine calls the host shell makes, in this order:
// TevloInitRuntime, TevloInitApplicationNoGraphics, TevloInitApplicationGraphics,
// TevloLoadApplication, TevloPlayerLoop per frame, TevloCleanup. A start-up
// failure prints its reason and ends the process with status 1; a quit
// requested during a frame is answered to the caller, which ends the run.
int TevloInitRuntime(int argc, char** argv);
void TevloInitApplicationNoGraphics(const char* bundlePath);
void TevloInitApplicationGraphics();
void TevloLoadApplication();
// The same, with the caller's step run every `interval` seconds while the
// first scene loads.
void TevloLoadApplication(double interval, void (*step)(void* user), void* user);
// True when the frame asked the application to quit.
bool TevloPlayerLoop();
void TevloPlayerLoopUnchecked();
// The frame's input step: unless paused, the touch table's frame, then the
// mouse from the touches and the game controllers.
void TevloInputProcess();
void TevloPause(bool pause);
bool TevloIsPaused();
void TevloSetPlayerFocus(bool focused);
void TevloCleanup();
// The display link's rate: the target frame rate, 30 below 1 and 60 above 60.
int TevloDisplayLinkFrameRate();

// ---- Thin adapters the shell's files call by these names.
// Player settings, read afresh (the defaults where no settings exist).
bool TevloUse32BitDisplayBuffer();
bool TevloUse24BitDepthBuffer();
bool TevloUseOSAutorotation();
int TevloTargetResolution();
int TevloAccelerometerFrequency();
// The main device's finish (glFinish for OpenGL ES, nothing for Metal).
void TevloFinishRendering();
// The screen record: the requested rendering size where one is asked for,
// else the rendering size; the back-buffer size last reported; its update.
void TevloGetRenderingSize(unsigned& width, unsigned& height);
void TevloGetSystemSurfaceSize(unsigned& width, unsigned& height);
void TevloUpdateSurfaceSize(unsigned width, unsigned height, int orientation);
// The auto-rotation set's bit (1, 2, 4, 8), and the orientation the engine
// requests (5: auto-rotation).
bool TevloIsOrientationEnabled(int orientationBit);
int TevloRequestedOrientation();
bool TevloIsScreenshotRequested();
void TevloTakeScreenshot();

// ---- The engine's render surfaces around the shell's display buffers.
// The main display's engine pair becomes the device's back buffer (Metal,
// else the OpenGL ES version of the selected API) and the screen manager
// renders at the colour surface's size. Main thread: a pair the device holds
// as its back buffer already (a threaded client's records of it among them)
// only gives its size.
void TevloSetMainBackBuffer(void* color, void* depth);

// OpenGL ES, where the device draws. `api` is the context's: 1 or 2 take the
// ES 2.0 device's functions, others ES 3.0's. Surfaces wrap the shell's GL
// names (texture or renderbuffer; 0 for none) and, with `shellOwned` (always
// 1 from the shell), leave them to it; `existing` is made again in place.
void* TevloCreateColorSurfaceGLES(int api, void* existing, uint32_t texture, uint32_t renderbuffer, int width, int height,
                                  bool color32, int samples, int shellOwned);
void* TevloCreateDepthSurfaceGLES(int api, void* existing, uint32_t texture, uint32_t renderbuffer, int width, int height,
                                  bool depth24, int samples, int shellOwned);
void TevloDestroyColorSurfaceGLES(int api, void* surface);
void TevloDestroyDepthSurfaceGLES(int api, void* surface);
// The pair is attached to the shell's framebuffer.
void TevloCreateRenderTargetGLES(int api, void* color, void* depth, uint32_t framebuffer);
// Makes the pair the back buffer and binds it; false when the device cannot
// take it.
bool TevloSetBackBufferGLES(int api, void* color, void* depth);

// The present path's copy of a lower-resolution frame onto the screen:
// the GL texture of `width` x `height` is drawn over the
// current target, the back buffer of `screenWidth` x `screenHeight`, through
// the screen manager's blit texture; the window rectangle is the screen's
// meanwhile. False, with a message, when nothing could be drawn.
bool TevloBlitToSystemGLES(uint32_t texture, int width, int height, int screenWidth, int screenHeight);
// The same for the Metal texture of a Metal present's rendering target, drawn
// into the current target (the drawable's pair); the pass is ended after it.
bool TevloBlitToSystemMTL(const MTLRef<MTLTexture>& texture, int width, int height, int screenWidth, int screenHeight);

// Metal. Surfaces are engine records over the shell's textures; `params`
// gives their size and samples (shell-owned: the device never frees them).
// The colour surface resolves into `resolve` when given; the depth surface
// records its stencil texture.
void* TevloCreateColorSurfaceMTL(void* existing, const MTLRef<MTLTexture>& texture, const MTLRef<MTLTexture>& resolve,
                                 const MetalSurfaceSize& params);
void* TevloCreateDepthSurfaceMTL(void* existing, const MTLRef<MTLTexture>& depth, const MTLRef<MTLTexture>& stencil,
                                 const MetalSurfaceSize& params);
// The texture under the existing surface's texture ID, else a new one.
void* TevloCreateSurfaceFromTextureMTL(void* existing, bool color, const MTLRef<MTLTexture>& texture, const MetalSurfaceSize& params);
// A surface of the size without a texture (one is attached per frame).
void* TevloCreateDummySurfaceMTL(void* existing, bool color, const MetalSurfaceSize& params);
void TevloDestroySurfaceMTL(void* surface);
void TevloSetBackBufferMTL(void* color, void* depth);
// The pair (one colour surface, mip level 0) is what the next pass draws into.
void TevloSetRenderTargetMTL(void* color, void* depth);
// The pair becomes the back buffer and the frame's command buffer begins.
void TevloStartFrameMTL(void* color, void* depth, int32_t frameNumber);
// Hands the frame's command buffer over (null when none was begun).
MTLRef<MTLCommandBuffer> TevloEndFrameMTL();
// A command buffer's completion (any thread): the frame is off the GPU.
void TevloFrameCompletedMTL(int32_t frameNumber);

struct LocalNotificationRecord;
struct NotificationEntry;
void TevloDidReceiveLocalNotification(const LocalNotificationRecord& notification);
void TevloDidReceiveRemoteNotification(const std::vector<NotificationEntry>& payload);
void TevloDidRegisterForRemoteNotifications(const uint8_t* token, int length);
void TevloDidFailToRegisterForRemoteNotifications(const char* error);
void TevloAdBannerActionFinished();
void TevloAdBannerDidLoad();
void TevloAdInterstitialDidLoad();

struct TouchEventPoint;
struct TouchKey;
void TevloSendTouchesBegin(const TouchEventPoint* touches, int count, const TouchKey* allTouches, int allCount);
void TevloSendTouchesEnded(const TouchEventPoint* touches, int count, const TouchKey* allTouches, int allCount);
void TevloSendTouchesCancelled(const TouchEventPoint* touches, int count, const TouchKey* allTouches, int allCount);
void TevloSendTouchesMoved(const TouchEventPoint* touches, int count, const TouchKey* allTouches, int allCount);
void TevloDidAccelerate(float x, float y, float z, double timestamp);
void TevloSetGyroRotationRate(float x, float y, float z);
void TevloSetDeviceMotionRotationRate(float x, float y, float z);
void TevloSetGravity(float x, float y, float z);
void TevloSetUserAcceleration(float x, float y, float z);
void TevloSetAttitude(float x, float y, float z, float w);
// Whether the OpenGL ES context offers the extension.
bool TevloHasGLExtension(const char* name);
void TevloSetJoystickAxis(int joystick, int axis, float value);
void TevloSetJoystickKeyState(int keyCode, bool pressed);
int TevloStringToKeyCode(const char* name);
void TevloSetViewTouchProcessing(int32_t view, int policy);
void TevloDropViewTouchProcessing(int32_t view);
