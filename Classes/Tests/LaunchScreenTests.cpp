// The launch controller's decisions: supported orientations per device and
// property list, the launch view's turn, the image reloaded on rotation,
// and the loading indicator the property list asks for.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Classes/AppProperties.h"
#include "Classes/LaunchScreen.h"

namespace
{
const std::vector<std::string> kLandscapeOnly = {"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"};
const std::vector<std::string> kAll = {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
    "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"};

TEST(LaunchController, SupportedOrientationsFollowTheDeviceAndTheLaunchScreen)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> supported;
        bool tablet;
        float w, h;
        const char* storyboard;
        int mask;
        bool rotating;
        int fixed;
    };
    const Case cases[] = {
        {"phone, landscape only", kLandscapeOnly, false, 320, 568, nullptr, 8 | 16, false, 1},
        {"phone, all: landscapes dropped", kAll, false, 375, 667, nullptr, 2 | 4, false, 1},
        {"large phone rotates", kAll, false, 414, 736, nullptr, 30, true, 1},
        {"tablet rotates", kAll, true, 768, 1024, nullptr, 30, true, 1},
        {"landscape-only nib keeps landscape right", kLandscapeOnly, false, 320, 568, "LaunchScreen", 8, false, 3},
        {"another storyboard is no launch nib", kLandscapeOnly, false, 320, 568, "Main", 8 | 16, false, 1},
        {"nothing listed", {}, false, 320, 480, nullptr, 0, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LaunchState s = MakeLaunchState(c.supported, c.tablet, c.w, c.h, true, c.storyboard);
        EXPECT_EQ(SplashSupportedInterfaceOrientations(s), c.mask);
        EXPECT_EQ(s.rotatingLaunch, c.rotating);
        EXPECT_EQ(SplashFixedOrientation(s), c.fixed);
    }
    const LaunchState landscape = MakeLaunchState(kLandscapeOnly, false, 320, 568, true, nullptr);
    EXPECT_FALSE(SplashShouldAutorotate(landscape, 1));
    EXPECT_TRUE(SplashShouldAutorotate(landscape, 3));
    EXPECT_TRUE(SplashShouldAutorotate(landscape, 4));
    EXPECT_FALSE(SplashShouldAutorotate(landscape, 9));
    // Before OS 8 there is no launch nib.
    EXPECT_FALSE(MakeLaunchState(kLandscapeOnly, false, 320, 568, false, "LaunchScreen").launchNib);
}

TEST(LaunchController, ALandscapePhoneAppsImageHasNoOrientationAndATabletsFollowsTheTurn)
{
    LaunchScreenQuery phone;
    phone.width = 320;
    phone.height = 568;
    phone.scale = 2;
    phone.portraitSupported = false;
    phone.landscapeRightSupported = phone.landscapeLeftSupported = true;
    phone.orientation = 3;
    EXPECT_EQ(LaunchImageName(phone), "LaunchImage-700-568h@2x");

    LaunchScreenQuery tablet;
    tablet.tablet = true;
    tablet.width = 768;
    tablet.height = 1024;
    tablet.scale = 2;
    tablet.landscapeRightSupported = tablet.landscapeLeftSupported = true;
    tablet.orientation = 1;
    ShowSplashScreen(tablet);
    EXPECT_EQ(GetSplashImageName(), "LaunchImage-700-Portrait@2x~ipad");
    // Turned while the launch image is up: the image of the other side.
    tablet.orientation = 4;
    ShowSplashScreen(tablet);
    EXPECT_EQ(GetSplashImageName(), "LaunchImage-700-Landscape@2x~ipad");
    HideSplashScreen();
}

TEST(LaunchController, TheLaunchViewTurnsAndSwapsItsBounds)
{
    struct Case
    {
        int current, o;
        bool os8;
        float a, b, width, height;
    };
    const Case cases[] = {
        {1, 1, true, 1, 0, 320, 480},
        {1, 3, true, 0, 1, 480, 320},
        {3, 3, true, 1, 0, 320, 480},
        // Before OS 8 the window does not follow the interface: the
        // orientation's own turn.
        {3, 1, false, 1, 0, 320, 480},
        {1, 4, false, 0, -1, 480, 320},
        // An interface orientation outside 1..4 counts as portrait.
        {0, 2, true, -1, 0, 320, 480},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.current) + " -> " + std::to_string(c.o));
        SplashViewGeometry view;
        view.width = 320;
        view.height = 480;
        const SplashViewGeometry turned = OrientSplashView(c.current, c.o, view, c.os8);
        EXPECT_NEAR(turned.a, c.a, 1e-5f);
        EXPECT_NEAR(turned.b, c.b, 1e-5f);
        EXPECT_NEAR(turned.width, c.width, 1e-3f);
        EXPECT_NEAR(turned.height, c.height, 1e-3f);
    }
    // Turned back from a turned view: its bounds go back.
    SplashViewGeometry view;
    view.width = 320;
    view.height = 480;
    const SplashViewGeometry once = OrientSplashView(1, 3, view, true);
    const SplashViewGeometry back = OrientSplashView(1, 1, once, true);
    EXPECT_NEAR(back.width, 320, 1e-3f);
    EXPECT_NEAR(back.height, 480, 1e-3f);
}

TEST(LoadingIndicator, ShownOnlyWhenThePropertyListAsksAndOnce)
{
    ClearAppProperties();
    EXPECT_EQ(LoadingIndicatorStyleFromProperties(), -1);
    ShowActivityIndicator(LoadingIndicatorStyleFromProperties());
    EXPECT_FALSE(IsActivityIndicatorShown());
    SetAppProperty("Tevlo_LoadingActivityIndicatorStyle", "0");
    ShowActivityIndicator(LoadingIndicatorStyleFromProperties());
    EXPECT_TRUE(IsActivityIndicatorShown());
    EXPECT_EQ(GetActivityIndicatorStyle(), 0);
    // A second one while it shows does nothing.
    ShowActivityIndicator(2);
    EXPECT_EQ(GetActivityIndicatorStyle(), 0);
    float x = 0, y = 0;
    ActivityIndicatorCenter(320, 480, x, y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 240);
    HideActivityIndicator();
    EXPECT_FALSE(IsActivityIndicatorShown());
    ShowActivityIndicator(2);
    EXPECT_EQ(GetActivityIndicatorStyle(), 2);
    HideActivityIndicator();
    ClearAppProperties();
}
} // namespace
