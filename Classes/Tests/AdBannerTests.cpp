/*
 * Drives banner and interstitial ads by calling their view and network callbacks by hand, then
 * checks placement, pausing and deferred script calls. The fixture routes the pause handler, the
 * orientation updater and the script invoker into globals that it clears before each test.
 * Deferred callbacks are counted only after InvokeDeferredScriptCallbacks has run.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Classes/AdBanner.h"
#include "Classes/DeferredScriptCallbacks.h"

namespace
{
// Every pause request in order, so a test can check the sequence and not just the last state.
std::vector<bool> g_Pauses;
int g_OrientationUpdates = 0;
int g_Deferred[kDeferredScriptCallbackCount];

struct Ads : ::testing::Test
{
    Ads()
    {
        g_Pauses.clear();
        SetAdPauseHandler([](bool pause) { g_Pauses.push_back(pause); });
        g_OrientationUpdates = 0;
        SetAdOrientationUpdater([] { ++g_OrientationUpdates; });
        for (int& c : g_Deferred)
            c = 0;
        SetDeferredScriptInvoker([](int callback) { ++g_Deferred[callback]; });
    }
    ~Ads() override
    {
        // The handlers are global, so they are removed to keep later tests from recording here.
        SetAdPauseHandler(nullptr);
        SetAdOrientationUpdater(nullptr);
        SetDeferredScriptInvoker(nullptr);
    }
};

TEST_F(Ads, BannersArePlacedByTheirLayoutCode)
{
    struct Case
    {
        float parentWidth, parentHeight;
        int32_t layout, type;
        bool shown;
        float x, y;
    };
    // Expected values are centres. A standard banner 50 high at the bottom of 480 sits at 480 - 25
    // = 455, and hidden it moves to 530, wholly below the edge. A 300 by 250 rectangle with layout
    // 6 is at the right, 768 - 150 = 618, and halfway down, 1024 / 2 = 512.
    const Case cases[] = {
        {320, 480, 1, kAdBannerStandard, true, 160, 455},
        {320, 480, 0, kAdBannerStandard, true, 160, 25},
        {320, 480, 1, kAdBannerStandard, false, 160, 530},
        // A standard banner ignores the horizontal field and bit 1.
        {320, 480, 6, kAdBannerStandard, true, 160, 25},
        {768, 1024, 6, kAdBannerMediumRectangle, true, 618, 512},
        {768, 1024, 8, kAdBannerMediumRectangle, true, 384, 125},
        {768, 1024, 1, kAdBannerMediumRectangle, true, 150, 899},
    };
    for (const Case& c : cases)
    {
        TevloADBanner banner(c.parentWidth, c.parentHeight, c.layout, c.type, 1);
        banner.ShowBanner(c.shown);
        EXPECT_EQ(banner.GetCenterX(), c.x) << c.layout << " type " << c.type;
        EXPECT_EQ(banner.GetCenterY(), c.y) << c.layout << " type " << c.type;
    }
    // Layout -1 leaves the place to the caller: the point given to PositionForUserLayout becomes
    // the centre.
    TevloADBanner manual(320, 480, -1, kAdBannerMediumRectangle, 1);
    manual.ShowBanner(true);
    manual.PositionForUserLayout(100, 200);
    EXPECT_EQ(manual.GetCenterX(), 100);
    EXPECT_EQ(manual.GetCenterY(), 200);
    // A landscape content size after a rotation.
    TevloADBanner rotating(480, 320, 1, kAdBannerStandard, 1);
    rotating.ShowBanner(true);
    // The view stays hidden between the two orientation calls. Afterwards the banner is 32 high,
    // so its centre is 320 - 16 = 304.
    rotating.OrientationWillChange();
    EXPECT_TRUE(rotating.IsViewHidden());
    rotating.OrientationDidChange(3);
    EXPECT_FALSE(rotating.IsViewHidden());
    EXPECT_EQ(rotating.GetSize().height, 32);
    EXPECT_EQ(rotating.GetCenterY(), 304);
}

TEST_F(Ads, AnActionInsideTheApplicationPausesUntilItFinishes)
{
    TevloADBanner banner(320, 480, 1, kAdBannerStandard, 1);
    // Passing true lets the action begin without a pause; passing false pauses until the action
    // finishes.
    EXPECT_TRUE(banner.BannerViewActionShouldBegin(true));
    EXPECT_TRUE(g_Pauses.empty());
    EXPECT_TRUE(banner.BannerViewActionShouldBegin(false));
    EXPECT_EQ(g_Pauses, std::vector<bool>{true});
    banner.BannerViewActionDidFinish();
    EXPECT_EQ(g_Pauses, (std::vector<bool>{true, false}));
    // The application takes the root controller's orientation again.
    EXPECT_EQ(g_OrientationUpdates, 1);
    banner.BannerViewDidLoadAd();
    InvokeDeferredScriptCallbacks();
    // Two actions were begun above, yet the script hears of one click.
    EXPECT_EQ(g_Deferred[kDeferredBannerWasClicked], 1);
    EXPECT_EQ(g_Deferred[kDeferredBannerWasLoaded], 1);

    // The stand-in network's failure hides the banner.
    banner.ShowBanner(true);
    // The captured output is dropped, which keeps the failure's message out of the test log.
    testing::internal::CaptureStdout();
    banner.BannerViewDidFailToReceiveAd("no ad network on this device");
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(banner.IsVisible());
    EXPECT_EQ(banner.GetCenterY(), 530);
}

TEST_F(Ads, InterstitialsPauseOnlyWhileTheMainViewIsAway)
{
    TevloInterstitialAd ad(true);
    EXPECT_EQ(TevloInterstitialAd::GetPresentationState(), 0);
    // With nothing shown, a disappearing view is no ad's doing and must not pause.
    ad.ViewDidDisappear();
    EXPECT_TRUE(g_Pauses.empty());
    ad.Show();
    EXPECT_EQ(TevloInterstitialAd::GetPresentationState(), 1);
    EXPECT_TRUE(g_Pauses.empty());
    // State 1 means shown but not yet covering the main view. The pause comes with the step to 2,
    // and the view's return resets the state to 0 and resumes.
    ad.ViewDidDisappear();
    EXPECT_EQ(TevloInterstitialAd::GetPresentationState(), 2);
    ad.ViewWillAppear();
    EXPECT_EQ(TevloInterstitialAd::GetPresentationState(), 0);
    EXPECT_EQ(g_Pauses, (std::vector<bool>{true, false}));

    // Compared with a count taken here, so loads made earlier do not matter.
    const int loads = ad.GetLoadCount();
    ad.InterstitialAdActionDidFinish();
    EXPECT_EQ(ad.GetLoadCount(), loads + 1);
    // Built with false, this ad is left empty after an unload, whereas the one built with true
    // loads again when its action ends.
    TevloInterstitialAd once(false);
    once.InterstitialAdDidUnload();
    EXPECT_FALSE(once.HasAd());
    // Each end of a full-screen ad re-takes the orientation first.
    EXPECT_EQ(g_OrientationUpdates, 2);
    ad.InterstitialAdDidLoad();
    InvokeDeferredScriptCallbacks();
    EXPECT_EQ(g_Deferred[kDeferredInterstitialWasLoaded], 1);
}
} // namespace
