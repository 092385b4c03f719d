#pragma once
#include "Runtime/Player/ScreenManager.h"

// The device's screen state. The engine never resizes a window of its own
// here: the shell tells the screen manager how big its view's surface is and
// which way the interface is turned, and asks it which size to render at.
struct IPhoneScreenState
{
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Below 1: no request.
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    int32_t orientation = 0;
    int32_t requestedOrientation = 0;
};
IPhoneScreenState& GetIPhoneScreenState();

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int width, int height, int fullscreen, int refreshRate) override;
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override;
    Resolution GetCurrentResolution() const override;
    int GetSleepTimeout() const override;
    void SetSleepTimeout(int timeout) override;
    int GetWidth() const override;
    int GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    void SetScreenOrientation(int orientation) override;
};

// Installs the factory, so the engine makes this screen manager at start-up.
void InstallScreenManagerIPhone();

// The shell's side: the view's surface size (pixels) with the interface
// orientation, and the size of the back buffer made for it.
void SetScreenSurfaceSize(uint32_t width, uint32_t height, int orientation);
void SetScreenRenderingSize(uint32_t width, uint32_t height);
// The size the shell should render at: the requested size where one is
// asked for, else the screen size.
void GetScreenRenderingSize(int& width, int& height);

// Screen sleep, the idle timer the sleep timeout steers (it is disabled
// exactly when sleep is off); the shell's driver follows it.
bool IsScreenSleepEnabled();
void SetScreenSleepEnabled(bool enabled);
using IdleTimerListener = void (*)(bool enabled);
void SetIdleTimerListener(IdleTimerListener listener);
