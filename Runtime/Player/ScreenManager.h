#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

class Object;

struct Resolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

enum ScreenOrientation : int32_t
{
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bits of the orientations the interface may rotate to.
enum EnabledOrientation : int32_t
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

// The state of the screen and window: current and requested resolution,
// orientation, cursor and sleep settings. The host shell derives its own
// screen manager and answers the device-bound operations; this base keeps
// the values itself.
class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    virtual void RequestResolution(int width, int height, int fullscreen, int refreshRate);
    // Applies the pending requests; true when anything was applied.
    virtual bool HandleResolutionRequests();
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    virtual std::vector<Resolution> GetResolutions() const;
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const;
    virtual void SetShowCursor(bool show);
    virtual bool GetLockCursor() const;
    virtual void SetLockCursor(bool lock);
    virtual int GetSleepTimeout() const;
    virtual void SetSleepTimeout(int timeout);
    virtual bool GetCursorInWindow() const;
    virtual void SetCursorInWindow(bool inWindow);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual float GetDPI() const;
    virtual bool IsFullscreen() const;
    virtual bool IsStereoscopic() const;
    virtual void RequestOrientation(int orientation);
    virtual int GetScreenOrientation() const;
    virtual void SetScreenOrientation(int orientation);
    virtual void SetSize(float width, float height);
    virtual void SetIsOrientationEnabled(int orientationBit, bool enabled);

    void SetFullscreen(bool fullscreen);
    void SetCursorLockAllowed(bool allowed);
    bool GetCursorLockAllowed() const { return cursorLockAllowed; }
    // The player settings' four auto-rotation switches, applied in the order
    // portrait, portrait upside down, landscape right, landscape left.
    void ApplyAllowedOrientations(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft);
    // The player settings' default orientation (0 portrait, 1 upside down,
    // 2 landscape right, 3 landscape left; anything else rotates freely).
    void RequestDefaultOrientation(int setting);
    int GetEnabledOrientations() const { return enabledOrientations; }
    int GetRequestedOrientation() const { return requestedOrientation; }
    // The pending resolution request; -1 where nothing is requested.
    int GetRequestedWidth() const { return requestedWidth; }
    int GetRequestedHeight() const { return requestedHeight; }
    int GetRequestedFullscreen() const { return requestedFullscreen; }
    int GetRequestedRefreshRate() const { return requestedRefreshRate; }

    // The hidden texture through which a lower-resolution back buffer reaches
    // the screen; made on first use, null while no texture module makes it.
    Object* GetLowerResBlitTexture();

protected:
    int32_t requestedWidth = -1;
    int32_t requestedHeight = -1;
    int32_t requestedFullscreen = -1;
    int32_t requestedRefreshRate = -1;
    bool cursorLockAllowed = true;
    bool cursorInWindow = false;
    bool fullscreen = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t enabledOrientations = 0;
    int32_t screenOrientation = kPortrait;
    int32_t requestedOrientation = 0;

private:
    // Held by instance ID: the object model owns the texture.
    int32_t lowerResBlitTextureID = 0;
};

// What the screen manager asks of the layers around it. The host shell sets
// the factory of its own screen manager and the orientation re-evaluation;
// the texture module sets the maker of the blit texture.
struct ScreenManagerHooks
{
    // Made with TEVLO_NEW under kMemManager: ReleaseScreenManager deletes it so.
    ScreenManager* (*createScreenManager)() = nullptr;
    void (*attemptRotationToDeviceOrientation)() = nullptr;
    Object* (*createLowerResBlitTexture)(int awakeMode, MemoryLabel label) = nullptr;
};
void SetScreenManagerHooks(const ScreenManagerHooks& hooks);
const ScreenManagerHooks& GetScreenManagerHooks();

void InitializeScreenManager();
void ReleaseScreenManager();
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
