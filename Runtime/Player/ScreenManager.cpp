/*
 * Keeps the screen's state in one global manager and carries resolution, fullscreen and
 * orientation requests towards the device. RequestResolution just records values;
 * HandleResolutionRequests later turns them into SetResolutionImmediate or SetFullscreen calls,
 * which a derived class can answer with a real change. SetScreenManagerHooks has to run before
 * InitializeScreenManager if its factory is to be used, and GetScreenManager may be called only
 * between InitializeScreenManager and ReleaseScreenManager.
 */
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Objects/BaseObject.h"

namespace
{
ScreenManagerHooks g_Hooks;
ScreenManager* g_ScreenManager = nullptr;
}

void SetScreenManagerHooks(const ScreenManagerHooks& hooks)
{
    g_Hooks = hooks;
}

const ScreenManagerHooks& GetScreenManagerHooks()
{
    return g_Hooks;
}

ScreenManager::ScreenManager() = default;
ScreenManager::~ScreenManager() = default;

void ScreenManager::RequestResolution(int inWidth, int inHeight, int inFullscreen, int refreshRate)
{
    requestedWidth = inWidth;
    requestedHeight = inHeight;
    requestedFullscreen = inFullscreen;
    requestedRefreshRate = refreshRate;
}

bool ScreenManager::HandleResolutionRequests()
{
    bool applied = false;
    if (requestedWidth != -1 && requestedHeight != -1)
    {
        SetResolutionImmediate(requestedWidth, requestedHeight, requestedFullscreen == 1, requestedRefreshRate);
        // The size request has carried its fullscreen value along, where 1 means fullscreen and 0
        // or -1 a window. Clearing all four values keeps the branch below from applying it again;
        // that branch serves a fullscreen value standing alone.
        requestedWidth = requestedHeight = requestedFullscreen = requestedRefreshRate = -1;
        applied = true;
    }
    if (requestedFullscreen != -1)
    {
        SetFullscreen(requestedFullscreen != 0);
        requestedFullscreen = -1;
        applied = true;
    }
    return applied;
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int) { return false; }
std::vector<Resolution> ScreenManager::GetResolutions() const { return {}; }

Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = 0;
    return resolution;
}

bool ScreenManager::GetShowCursor() const { return true; }
void ScreenManager::SetShowCursor(bool) {}
bool ScreenManager::GetLockCursor() const { return false; }
void ScreenManager::SetLockCursor(bool) {}
int ScreenManager::GetSleepTimeout() const { return -1; }
void ScreenManager::SetSleepTimeout(int) {}
bool ScreenManager::GetCursorInWindow() const { return cursorInWindow; }

void ScreenManager::SetCursorInWindow(bool inWindow)
{
    cursorInWindow = inWindow;
    // Passes the unchanged visibility through SetShowCursor again, so a derived class can act on
    // it with the new cursorInWindow; the flag therefore has to be stored first.
    SetShowCursor(GetShowCursor());
}

int ScreenManager::GetWidth() const { return width; }
int ScreenManager::GetHeight() const { return height; }
float ScreenManager::GetDPI() const { return 0; }
bool ScreenManager::IsFullscreen() const { return fullscreen; }
bool ScreenManager::IsStereoscopic() const { return false; }
void ScreenManager::RequestOrientation(int orientation) { requestedOrientation = orientation; }
int ScreenManager::GetScreenOrientation() const { return screenOrientation; }
void ScreenManager::SetScreenOrientation(int orientation) { screenOrientation = orientation; }

namespace
{
// value + 0.5 truncated to 32 unsigned bits: a negative value wraps as the
// hardware's conversion does; one that fits no 64-bit integer (a damaged
// setting, not a number) gives 0 instead of an undefined conversion.
uint32_t RoundedToUnsigned(float value)
{
    const float rounded = value + 0.5f;
    // Written as a negated range test because comparisons with NaN are false, so NaN takes the
    // return too. In range, 639.6 becomes 640.1 and then 640, while -3.0 becomes -2.5, truncates
    // to -2 and wraps to 4294967294, which SetSize stores as -2.
    if (!(rounded > -9.2e18f && rounded < 9.2e18f))
        return 0;
    return uint32_t(uint64_t(int64_t(rounded)));
}
}

void ScreenManager::SetSize(float inWidth, float inHeight)
{
    width = int32_t(RoundedToUnsigned(inWidth));
    height = int32_t(RoundedToUnsigned(inHeight));
}

void ScreenManager::SetIsOrientationEnabled(int orientationBit, bool enabled)
{
    if (enabled)
        enabledOrientations |= orientationBit;
    else
        enabledOrientations &= ~orientationBit;
    // Runs on every call, even when the mask stays the same, so ApplyAllowedOrientations triggers
    // it four times, once after each bit.
    if (g_Hooks.attemptRotationToDeviceOrientation != nullptr)
        g_Hooks.attemptRotationToDeviceOrientation();
}

void ScreenManager::SetFullscreen(bool inFullscreen)
{
    // Asking for the present mode changes nothing. Otherwise the size is kept and 0 is passed as
    // the refresh rate.
    if (inFullscreen == IsFullscreen())
        return;
    SetResolutionImmediate(GetWidth(), GetHeight(), inFullscreen, 0);
}

void ScreenManager::SetCursorLockAllowed(bool allowed)
{
    cursorLockAllowed = allowed;
    // Withdrawing permission also releases a lock already held; allowing it again does not restore
    // the lock.
    if (!allowed)
        SetLockCursor(false);
}

void ScreenManager::ApplyAllowedOrientations(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft)
{
    SetIsOrientationEnabled(kAutorotateToPortrait, portrait);
    SetIsOrientationEnabled(kAutorotateToPortraitUpsideDown, portraitUpsideDown);
    SetIsOrientationEnabled(kAutorotateToLandscapeRight, landscapeRight);
    SetIsOrientationEnabled(kAutorotateToLandscapeLeft, landscapeLeft);
}

void ScreenManager::RequestDefaultOrientation(int setting)
{
    // Settings count from 0 but orientation values from 1, and the landscape directions are
    // swapped: 2 gives kLandscapeRight, which is 4, and 3 gives kLandscapeLeft, which is 3. Any
    // other setting leaves requestedOrientation as it was.
    switch (setting)
    {
    case 0: RequestOrientation(kPortrait); break;
    case 1: RequestOrientation(kPortraitUpsideDown); break;
    case 2: RequestOrientation(kLandscapeRight); break;
    case 3: RequestOrientation(kLandscapeLeft); break;
    default: break;
    }
}

Object* ScreenManager::GetLowerResBlitTexture()
{
    if (lowerResBlitTextureID != 0)
    {
        // Looked up again each time: a texture the object model has since
        // destroyed is made anew rather than handed out dangling.
        if (Object* texture = Object::FindObjectByInstanceID(lowerResBlitTextureID))
            return texture;
        lowerResBlitTextureID = 0;
    }
    if (g_Hooks.createLowerResBlitTexture == nullptr)
        return nullptr;
    Object* texture = g_Hooks.createLowerResBlitTexture(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kHideAndDontSave);
    lowerResBlitTextureID = texture->GetInstanceID();
    return texture;
}

void InitializeScreenManager()
{
    if (g_ScreenManager != nullptr)
        return;
    if (g_Hooks.createScreenManager != nullptr)
        g_ScreenManager = g_Hooks.createScreenManager();
    // Reached when there is no factory or when it answered null, so the base class is the fallback
    // in both cases.
    if (g_ScreenManager == nullptr)
        g_ScreenManager = TEVLO_NEW(ScreenManager, kMemManager)();
}

void ReleaseScreenManager()
{
    // The host's screen manager is allocated under the same label.
    TEVLO_DELETE(g_ScreenManager, kMemManager);
    g_ScreenManager = nullptr;
}

ScreenManager& GetScreenManager()
{
    return *g_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return g_ScreenManager;
}
