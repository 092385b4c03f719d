/*
 * Places a banner by computing its size and centre, and drives the engine's pause state around
 * banner actions and full-screen ads. Setters store their input and then run LayoutBannerImpl,
 * which derives the size first because LayoutX and LayoutY read it. Pausing and orientation go
 * through two replaceable hooks that fall back to the application. A banner remembers in a member
 * whether it paused the engine, while interstitials share one file-wide state, so two of them
 * alive at once would influence each other.
 */
#include "Classes/AdBanner.h"
#include "Classes/DeferredScriptCallbacks.h"
#include "Classes/TevloAppController.h"
#include "Classes/ViewHandling.h"
#include "Classes/TevloEntryPoints.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
AdPauseHandler g_PauseHandler = nullptr;
int g_InterstitialState = 0;

void PauseEngine(bool pause)
{
    if (g_PauseHandler != nullptr)
        g_PauseHandler(pause);
    else
        TevloPause(pause);
}

// The content sizes of the device's banners, in points.
AdSize BannerSize(int32_t type, bool landscape)
{
    if (type == kAdBannerMediumRectangle)
        return AdSize{300, 250};
    return landscape ? AdSize{480, 32} : AdSize{320, 50};
}

// While this is null, the update goes to the application controller, and is skipped if there is no
// controller or no view handling yet.
AdOrientationUpdater g_OrientationUpdater = nullptr;

void UpdateOrientationFromRootController()
{
    if (g_OrientationUpdater != nullptr)
        g_OrientationUpdater();
    else if (TevloAppController* app = TevloAppController::GetInstance())
        if (ViewHandling* views = app->GetViewHandling())
            views->UpdateOrientationFromController();
}
} // namespace

void SetAdPauseHandler(AdPauseHandler handler) { g_PauseHandler = handler; }
void SetAdOrientationUpdater(AdOrientationUpdater updater) { g_OrientationUpdater = updater; }

TevloADBanner::TevloADBanner(float parentWidth, float parentHeight, int32_t layout, int32_t type, int interfaceOrientation)
    : m_ParentWidth(parentWidth), m_ParentHeight(parentHeight), m_Layout(layout), m_Type(type)
{
    // Must precede the layout, which picks the content size from m_Landscape.
    OrientBanner(interfaceOrientation);
    LayoutBannerImpl();
}

TevloADBanner::~TevloADBanner()
{
    // An action still open when the banner goes must not leave the engine
    // paused.
    if (m_PausedForAction)
        PauseEngine(false);
}

void TevloADBanner::LayoutBanner(int32_t layout)
{
    m_Layout = layout;
    LayoutBannerImpl();
}

void TevloADBanner::PositionForUserLayout(float x, float y)
{
    m_UserCenterX = x;
    m_UserCenterY = y;
    LayoutBannerImpl();
}

// Also clears the hidden flag when hiding: a banner that is not shown is kept out of sight by its
// position, not by the flag.
void TevloADBanner::ShowBanner(bool show)
{
    m_ViewHidden = false;
    m_ShowingBanner = show;
    LayoutBannerImpl();
}

void TevloADBanner::SetParentSize(float width, float height)
{
    m_ParentWidth = width;
    m_ParentHeight = height;
    LayoutBannerImpl();
}

// Any value other than 1 and 2, including 0, counts as landscape. The size and centre stay stale
// until the next layout.
void TevloADBanner::OrientBanner(int interfaceOrientation) { m_Landscape = interfaceOrientation != 1 && interfaceOrientation != 2; }

void TevloADBanner::OrientationWillChange() { m_ViewHidden = true; }

void TevloADBanner::OrientationDidChange(int contentOrientation)
{
    // A banner that is not showing keeps the hidden flag set by OrientationWillChange until
    // ShowBanner clears it.
    if (m_ShowingBanner)
        m_ViewHidden = false;
    OrientBanner(contentOrientation);
    LayoutBannerImpl();
}

bool TevloADBanner::BannerViewActionShouldBegin(bool willLeaveApplication)
{
    // The flag keeps a second begin from pausing again, so one finish matches one pause.
    if (!willLeaveApplication && !m_PausedForAction)
    {
        PauseEngine(true);
        m_PausedForAction = true;
    }
    return true;
}

void TevloADBanner::BannerViewActionDidFinish()
{
    UpdateOrientationFromRootController();
    // Resume only what this banner paused: an action that left the
    // application never paused, and resuming then would undo a pause the
    // application itself asked for.
    if (m_PausedForAction)
    {
        PauseEngine(false);
        m_PausedForAction = false;
    }
    TevloAdBannerActionFinished();
}

void TevloADBanner::BannerViewDidLoadAd() { TevloAdBannerDidLoad(); }

void TevloADBanner::BannerViewDidFailToReceiveAd(const char* error)
{
    ConsolePrintf("ADBannerView error: %s\n", error != nullptr ? error : "");
    m_ShowingBanner = false;
    LayoutBannerImpl();
}

// Standard banners are centred before the manual layout is looked at, so the user's x counts for
// medium rectangles alone. Layout 6 is binary 0110: its upper bits give 1, the right edge, so a
// 300 wide rectangle in a 1024 wide parent has its centre at 874.
float TevloADBanner::LayoutX() const
{
    const float w = m_Size.width;
    if (m_Type != kAdBannerMediumRectangle)
        return m_ParentWidth / 2;
    if (m_Layout == -1)
        return m_UserCenterX;
    switch ((m_Layout >> 2) & 3)
    {
    case 0: return w / 2;
    case 1: return m_ParentWidth - w / 2;
    case 2: return m_ParentWidth / 2;
    default: return m_UserCenterX;
    }
}

float TevloADBanner::LayoutY() const
{
    const float h = m_Size.height;
    // y grows downwards. A 50 high banner in a 480 high parent gets its centre at 530 and its top
    // edge at 505, fully below the parent.
    if (!m_ShowingBanner)
        return m_ParentHeight + h;
    // Needed before the masks: -1 & 1 is 1 and would put a standard banner at the bottom.
    if (m_Layout == -1)
        return m_UserCenterY;
    const int vertical = m_Type == kAdBannerMediumRectangle ? (m_Layout & 3) : (m_Layout & 1);
    switch (vertical)
    {
    case 0: return h / 2;
    case 1: return m_ParentHeight - h / 2;
    case 2: return m_ParentHeight / 2;
    default: return m_UserCenterY;
    }
}

void TevloADBanner::LayoutBannerImpl()
{
    m_Size = BannerSize(m_Type, m_Landscape);
    m_CenterX = LayoutX();
    m_CenterY = LayoutY();
}

TevloInterstitialAd::TevloInterstitialAd(bool autoReload) : m_AutoReload(autoReload) { ReloadAD(); }

TevloInterstitialAd::~TevloInterstitialAd()
{
    UnloadAD();
    if (g_InterstitialState == 2)
        PauseEngine(false);
    g_InterstitialState = 0;
}

void TevloInterstitialAd::Show()
{
    // The stand-in network presents nothing, so the main view never
    // disappears and the engine keeps running.
    g_InterstitialState = 1;
}

// Pauses only after Show, so the view disappearing for another reason leaves the engine alone.
void TevloInterstitialAd::ViewDidDisappear()
{
    if (g_InterstitialState == 1)
    {
        PauseEngine(true);
        g_InterstitialState = 2;
    }
}

void TevloInterstitialAd::ViewWillAppear()
{
    if (g_InterstitialState == 2)
    {
        PauseEngine(false);
        g_InterstitialState = 0;
    }
}

void TevloInterstitialAd::ReloadAD()
{
    UnloadAD();
    m_HasAd = true;
    // The constructor loads too, so the count starts at 1.
    ++m_Loads;
}

void TevloInterstitialAd::UnloadAD() { m_HasAd = false; }

void TevloInterstitialAd::InterstitialAdDidLoad() { TevloAdInterstitialDidLoad(); }

void TevloInterstitialAd::InterstitialAdDidFail(const char* error)
{
    ConsolePrintf("ADInterstitialAd error: %s\n", error != nullptr ? error : "");
    // Reloads whatever m_AutoReload says; that flag matters only once an ad is unloaded.
    ReloadAD();
}

void TevloInterstitialAd::InterstitialAdDidUnload()
{
    UpdateOrientationFromRootController();
    if (m_AutoReload)
        ReloadAD();
    else
        UnloadAD();
}

void TevloInterstitialAd::InterstitialAdActionDidFinish() { InterstitialAdDidUnload(); }

int TevloInterstitialAd::GetPresentationState() { return g_InterstitialState; }
