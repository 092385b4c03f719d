/*
 * Keeps the screen sizes, orientation and sleep switch in file-level state shared by the engine's
 * screen manager and the shell's free functions. Engine requests are only recorded and turned to
 * fit the orientation; the current size changes when the shell reports a surface or a back buffer.
 * The shell reports the surface with SetScreenSurfaceSize, asks GetScreenRenderingSize what to
 * render at, and gives the size it made to SetScreenRenderingSize.
 */
#include "Classes/ScreenManagerIPhone.h"
#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
IPhoneScreenState g_State;
bool g_IdleTimerEnabled = true;
IdleTimerListener g_IdleTimerListener = nullptr;

bool IsPortraitLike(int orientation) { return orientation == kPortrait || orientation == kPortraitUpsideDown; }
bool IsLandscapeLike(int orientation) { return orientation == kLandscapeLeft || orientation == kLandscapeRight; }

// Turns the requested size to the shape of the orientation.
void ShapeRequest(int orientation)
{
    IPhoneScreenState& s = g_State;
    if (s.requestedWidth < 1 || s.requestedHeight < 1)
        return;
    // A 960 x 640 request becomes 640 x 960 in portrait. Square requests, and orientations outside
    // the four tested, are left alone.
    if ((IsPortraitLike(orientation) && s.requestedHeight < s.requestedWidth) ||
        (IsLandscapeLike(orientation) && s.requestedWidth < s.requestedHeight))
        std::swap(s.requestedWidth, s.requestedHeight);
}

ScreenManager* CreateScreenManagerIPhone() { return TEVLO_NEW(ScreenManagerIPhone, kMemManager)(); }
} // namespace

IPhoneScreenState& GetIPhoneScreenState() { return g_State; }

void ScreenManagerIPhone::RequestResolution(int width, int height, int fullscreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    g_State.requestedWidth = width;
    g_State.requestedHeight = height;
    // The values are stored even when below 1, which is how an earlier request gets cancelled.
    if (width < 1 || height < 1)
        return;
    // Under auto rotation there is no fixed orientation to shape for, so the one last reported by
    // the shell is used.
    const int orientation = g_State.requestedOrientation == kAutoRotation ? g_State.orientation : g_State.requestedOrientation;
    ShapeRequest(orientation);
}

// Reports success without changing anything, because the size follows the shell's surface.
bool ScreenManagerIPhone::SetResolutionImmediate(int, int, bool, int) { return true; }

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = g_State.width;
    resolution.height = g_State.height;
    resolution.refreshRate = 60;
    return resolution;
}

// The timeout itself isn't stored, only whether sleep is allowed: setting 30 reads back as 15, and
// -1 reads back as -1.
int ScreenManagerIPhone::GetSleepTimeout() const { return IsScreenSleepEnabled() ? 15 : -1; }
void ScreenManagerIPhone::SetSleepTimeout(int timeout) { SetScreenSleepEnabled(timeout != -1); }
int ScreenManagerIPhone::GetWidth() const { return g_State.width; }
int ScreenManagerIPhone::GetHeight() const { return g_State.height; }
float ScreenManagerIPhone::GetDPI() const { return GetScreenDPI(); }

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    g_State.requestedOrientation = orientation;
    // Reshapes a pending request at once, while the current width and height wait for the shell's
    // next report.
    ShapeRequest(orientation);
}

int ScreenManagerIPhone::GetScreenOrientation() const { return g_State.orientation; }

void ScreenManagerIPhone::SetScreenOrientation(int) { ConsolePrintf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n"); }

void InstallScreenManagerIPhone()
{
    // Starts from the installed hooks so that replacing the factory keeps the others.
    ScreenManagerHooks hooks = GetScreenManagerHooks();
    hooks.createScreenManager = &CreateScreenManagerIPhone;
    SetScreenManagerHooks(hooks);
}

void SetScreenSurfaceSize(uint32_t width, uint32_t height, int orientation)
{
    g_State.surfaceWidth = int32_t(width);
    g_State.surfaceHeight = int32_t(height);
    // The interface may report a turn the surface's shape contradicts.
    int o = orientation;
    // The surface's shape wins: portrait reported with a 960 x 640 surface is stored as landscape
    // left. A square surface contradicts nothing and keeps the reported value.
    if (o == kPortrait && width > height)
        o = kLandscapeLeft;
    else if (o == kPortraitUpsideDown && width > height)
        o = kLandscapeRight;
    else if (o == kLandscapeLeft && width < height)
        o = kPortraitUpsideDown;
    else if (o == kLandscapeRight && width < height)
        o = kPortrait;
    g_State.orientation = o;
    // Must come before the sizes are read below, as it may swap the request. With 960 x 640
    // requested and a 640 x 1136 portrait surface, the current size becomes 640 x 960.
    ShapeRequest(o);
    g_State.width = g_State.requestedWidth > 0 ? g_State.requestedWidth : int32_t(width);
    g_State.height = g_State.requestedHeight > 0 ? g_State.requestedHeight : int32_t(height);
}

void SetScreenRenderingSize(uint32_t width, uint32_t height)
{
    g_State.width = int32_t(width);
    g_State.height = int32_t(height);
    // Before the render manager exists only the state is updated.
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
}

void GetScreenRenderingSize(int& width, int& height)
{
    // Each dimension falls back on its own to the current size.
    width = g_State.requestedWidth > 0 ? g_State.requestedWidth : g_State.width;
    height = g_State.requestedHeight > 0 ? g_State.requestedHeight : g_State.height;
}

bool IsScreenSleepEnabled() { return g_IdleTimerEnabled; }

void SetScreenSleepEnabled(bool enabled)
{
    // Stored before the call, so a listener that queries the switch sees the new value. It is
    // called even when the value is unchanged.
    g_IdleTimerEnabled = enabled;
    if (g_IdleTimerListener != nullptr)
        g_IdleTimerListener(enabled);
}

// Holds a single listener; null detaches it. The current value isn't reported on installation, so
// a new listener has to query it.
void SetIdleTimerListener(IdleTimerListener listener) { g_IdleTimerListener = listener; }
