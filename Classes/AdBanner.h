#pragma once
#include <cstdint>

// Banner and interstitial ads over the shell's views. A desktop has no ad
// network: the stand-in network never delivers an ad, so a banner reports
// its failure and stays hidden and an interstitial reloads, as on a device
// that cannot reach the network. The layout and the pausing around ads are
// the shell's own and behave as on the device; tests drive the delegate
// calls directly.

struct AdSize
{
    float width = 0;
    float height = 0;
};

enum AdBannerType : int32_t
{
    kAdBannerStandard = 0,
    kAdBannerMediumRectangle = 1,
};

// Who pauses and resumes the engine around an ad; TevloPause by default.
using AdPauseHandler = void (*)(bool pause);
void SetAdPauseHandler(AdPauseHandler handler);
// When an ad's action or full-screen ad ends, the application takes the
// root controller's orientation again; tests replace that step.
using AdOrientationUpdater = void (*)();
void SetAdOrientationUpdater(AdOrientationUpdater updater);

class TevloADBanner
{
public:
    // -1 is the manual layout; otherwise bits 0-1 the vertical place (0 top,
    // 1 bottom, 2 centre, 3 manual) and bits 2-3 the horizontal one (0 left,
    // 1 right, 2 centre, 3 manual), the horizontal only for a medium
    // rectangle. `portraitAllowed`/`landscapeAllowed` say which content
    // sizes the banner needs.
    TevloADBanner(float parentWidth, float parentHeight, int32_t layout, int32_t type, int interfaceOrientation);
    ~TevloADBanner();

    void LayoutBanner(int32_t layout);
    void PositionForUserLayout(float x, float y);
    void ShowBanner(bool show);
    void SetParentSize(float width, float height);

    void OrientBanner(int interfaceOrientation);
    void OrientationWillChange();
    void OrientationDidChange(int contentOrientation);

    // The delegate calls of the ad network.
    bool BannerViewActionShouldBegin(bool willLeaveApplication);
    void BannerViewActionDidFinish();
    void BannerViewDidLoadAd();
    void BannerViewDidFailToReceiveAd(const char* error);

    float LayoutX() const;
    float LayoutY() const;
    bool IsVisible() const { return m_ShowingBanner; }
    bool IsViewHidden() const { return m_ViewHidden; }
    float GetCenterX() const { return m_CenterX; }
    float GetCenterY() const { return m_CenterY; }
    AdSize GetSize() const { return m_Size; }
    bool IsLandscapeContent() const { return m_Landscape; }

private:
    void LayoutBannerImpl();

    float m_ParentWidth;
    float m_ParentHeight;
    int32_t m_Layout;
    int32_t m_Type;
    float m_UserCenterX = 0;
    float m_UserCenterY = 0;
    bool m_ShowingBanner = false;
    bool m_ViewHidden = false;
    bool m_Landscape = false;
    bool m_PausedForAction = false;
    AdSize m_Size;
    float m_CenterX = 0;
    float m_CenterY = 0;
};

// 0 idle, 1 shown, 2 engine paused for it.
class TevloInterstitialAd
{
public:
    explicit TevloInterstitialAd(bool autoReload);
    ~TevloInterstitialAd();

    void Show();
    void ViewDidDisappear();
    void ViewWillAppear();
    void ReloadAD();
    void UnloadAD();

    void InterstitialAdDidLoad();
    void InterstitialAdDidFail(const char* error);
    void InterstitialAdDidUnload();
    void InterstitialAdActionDidFinish();

    bool HasAd() const { return m_HasAd; }
    int GetLoadCount() const { return m_Loads; }
    static int GetPresentationState();

private:
    bool m_AutoReload;
    bool m_HasAd = false;
    int m_Loads = 0;
};
