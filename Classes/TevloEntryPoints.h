#pragma once
#include <cstdint>
#include <vector>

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
