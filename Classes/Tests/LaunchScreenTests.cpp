// The launch controller's decisions: supported orientations per device and
// property list, the launch view's turn, the image reloaded on rotation,
// and the loading indicator the property list asks for.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "Classes/AppProperties.h"
#include "Classes/LaunchScreen.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"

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

// The launch nib's rows and every step that reads them: which launches are
// the nib "LaunchScreen", what its landscape-only form turns the view to at
// the show and after a rotation, that a nib shows no image, and what the
// launch controller allows.
TEST(LaunchController, TheLaunchNibAndItsLandscapeOnlyFormDecideTheViewsTurn)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> supported;
        bool tablet;
        bool os8;
        const char* storyboard;
        bool nib, landscapeOnly;
        int mask;
        // The window's interface orientation at the show, and the view's
        // transform's a and b and bounds after it.
        int window;
        float a, b, width, height;
    };
    const float w = 320, h = 568;
    const Case cases[] = {
        {"phone nib, all orientations", kAll, false, true, "LaunchScreen", true, false, 2 | 4, 1, 1, 0, w, h},
        {"landscape-only nib, portrait window", kLandscapeOnly, false, true, "LaunchScreen", true, true, 8, 1, 0, 1, h, w},
        {"landscape-only nib, landscape window", kLandscapeOnly, false, true, "LaunchScreen", true, true, 8, 3, 1, 0, h, w},
        {"landscape right only keeps it", {"UIInterfaceOrientationLandscapeRight"}, false, true, "LaunchScreen", true, true, 8, 1, 0, 1, h, w},
        {"landscape left only stays", {"UIInterfaceOrientationLandscapeLeft"}, false, true, "LaunchScreen", true, true, 16, 1, 0, 1, h, w},
        {"a tablet has no launch nib", kLandscapeOnly, true, true, "LaunchScreen", false, false, 8 | 16, 1, 1, 0, w, h},
        {"no nib before OS 8", kLandscapeOnly, false, false, "LaunchScreen", false, false, 8 | 16, 1, 1, 0, w, h},
        {"the name must be exact", kLandscapeOnly, false, true, "LaunchScreen ", false, false, 8 | 16, 1, 1, 0, w, h},
        {"no storyboard", kLandscapeOnly, false, true, nullptr, false, false, 8 | 16, 1, 1, 0, w, h},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LaunchState state = MakeLaunchState(c.supported, c.tablet, w, h, c.os8, c.storyboard);
        EXPECT_EQ(state.launchNib, c.nib);
        EXPECT_EQ(state.landscapeOnlyNib, c.landscapeOnly);
        EXPECT_EQ(SplashSupportedInterfaceOrientations(state), c.mask);
        EXPECT_EQ(SplashFixedOrientation(state), c.landscapeOnly ? 3 : 1);
        LaunchScreenQuery query;
        query.width = c.window == 3 ? h : w;
        query.height = c.window == 3 ? w : h;
        query.tablet = c.tablet;
        query.scale = 2;
        query.orientation = c.window;
        query.portraitSupported = state.portrait;
        query.portraitUpsideDownSupported = state.upsideDown;
        query.landscapeRightSupported = state.landscapeRight;
        query.landscapeLeftSupported = state.landscapeLeft;
        query.launchNib = state.launchNib;
        query.landscapeOnlyNib = state.landscapeOnlyNib;
        ShowSplashScreen(query);
        EXPECT_EQ(IsSplashScreenNib(), c.nib);
        EXPECT_EQ(GetSplashImageName().empty(), c.nib) << GetSplashImageName();
        const SplashViewGeometry& view = GetSplashViewGeometry();
        if (!c.tablet)
        {
            EXPECT_NEAR(view.a, c.a, 1e-5f);
            EXPECT_NEAR(view.b, c.b, 1e-5f);
            EXPECT_NEAR(view.width, c.width, 1e-3f);
            EXPECT_NEAR(view.height, c.height, 1e-3f);
        }
        HideSplashScreen();
    }
}

// A rotation while the launch screen is up: a tablet's rotating launch
// reloads the image of the other side before the turn and follows the
// window upright; a phone's launch keeps its content and turns its view
// back to its fixed orientation after the turn (landscape for a
// landscape-only nib).
TEST(LaunchController, ARotationReloadsARotatingLaunchAndTurnsAFixedOneBack)
{
    LaunchScreenQuery tablet;
    tablet.tablet = true;
    tablet.width = 768;
    tablet.height = 1024;
    tablet.scale = 2;
    tablet.portraitSupported = true;
    tablet.landscapeRightSupported = tablet.landscapeLeftSupported = true;
    ShowSplashScreen(tablet);
    EXPECT_EQ(GetSplashImageName(), "LaunchImage-700-Portrait@2x~ipad");
    EXPECT_EQ(SplashAllowedInterfaceOrientations(tablet), 2 | 8 | 16);
    SplashScreenWillRotateTo(3);
    EXPECT_EQ(GetSplashImageName(), "LaunchImage-700-Landscape@2x~ipad");
    SplashScreenDidRotateFrom(3, 1024, 768);
    EXPECT_NEAR(GetSplashViewGeometry().a, 1, 1e-5f);
    EXPECT_NEAR(GetSplashViewGeometry().width, 1024, 1e-3f);
    EXPECT_NEAR(GetSplashViewGeometry().height, 768, 1e-3f);
    SplashScreenWillRotateTo(1);
    SplashScreenDidRotateFrom(1, 768, 1024);
    EXPECT_EQ(GetSplashImageName(), "LaunchImage-700-Portrait@2x~ipad");
    EXPECT_NEAR(GetSplashViewGeometry().width, 768, 1e-3f);
    HideSplashScreen();

    struct Case
    {
        const char* name;
        bool portrait;
        bool nib;
        int allowed;
        // The view after a turn of the portrait window to landscape.
        float a, b, width, height;
    };
    const Case cases[] = {
        // A phone that can be portrait does not turn its launch at all.
        {"phone, portrait and landscape", true, false, 2, 0, 0, 0, 0},
        // A landscape-only phone's image is portrait-shaped: it is turned
        // back across the landscape window.
        {"phone, landscape only", false, false, 8 | 16, 0, -1, 320, 480},
        // A landscape-only nib stands upright in the landscape window.
        {"landscape-only nib", false, true, 8, 1, 0, 480, 320},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LaunchScreenQuery phone;
        phone.width = 320;
        phone.height = 480;
        phone.orientation = 1;
        phone.landscapeRightSupported = phone.landscapeLeftSupported = true;
        phone.portraitSupported = c.portrait;
        phone.launchNib = c.nib;
        phone.landscapeOnlyNib = c.nib && !c.portrait;
        EXPECT_EQ(SplashAllowedInterfaceOrientations(phone), c.allowed);
        ShowSplashScreen(phone);
        if ((c.allowed & 8) == 0)
        {
            HideSplashScreen();
            continue;
        }
        const std::string name = GetSplashImageName();
        SplashScreenWillRotateTo(3);
        EXPECT_EQ(GetSplashImageName(), name) << "a launch that does not rotate keeps its content";
        SplashScreenDidRotateFrom(3, 480, 320);
        const SplashViewGeometry& view = GetSplashViewGeometry();
        EXPECT_NEAR(view.a, c.a, 1e-5f);
        EXPECT_NEAR(view.b, c.b, 1e-5f);
        EXPECT_NEAR(view.width, c.width, 1e-3f);
        EXPECT_NEAR(view.height, c.height, 1e-3f);
        HideSplashScreen();
    }
    // Nothing turns without a launch screen up.
    SplashScreenWillRotateTo(3);
    SplashScreenDidRotateFrom(3, 480, 320);
    EXPECT_FALSE(IsSplashScreenShown());
}

// The nib stand-in as the bundle holds it, and what the launch screen makes
// of damaged ones: a clear reason, never a crash, and no path out of the
// bundle.
TEST(LaunchNib, ReadsTheFirstViewAndRefusesDamagedFiles)
{
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = JoinPath(tmp != nullptr ? tmp : "/tmp", "launch-nib-" + std::to_string(::getpid()));
    CreateDirectoryRecursive(folder);
    const std::string path = JoinPath(folder, "LaunchScreen.nib");
    auto write = [&](const std::string& text) { std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size())); };
    write("tevlo-launch-nib 1\n\nview 0.25 0.5 1 Logo.png\nview 0 0 0\n");
    LaunchNibView view;
    std::string error;
    ASSERT_TRUE(ReadLaunchNib(path, view, error)) << error;
    EXPECT_FLOAT_EQ(view.red, 0.25f);
    EXPECT_FLOAT_EQ(view.green, 0.5f);
    EXPECT_FLOAT_EQ(view.blue, 1.0f);
    EXPECT_EQ(view.image, "Logo.png");
    write("tevlo-launch-nib 1\nview 0 0.5 0\n");
    ASSERT_TRUE(ReadLaunchNib(path, view, error)) << error;
    EXPECT_EQ(view.image, "");

    struct Case
    {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "it could not be read"},
        {"foreign", "<?xml version=\"1.0\"?>\n", "it does not start with \"tevlo-launch-nib 1\""},
        {"another version", "tevlo-launch-nib 2\nview 0 0 0\n", "it does not start"},
        {"no view", "tevlo-launch-nib 1\n\n", "it holds no view"},
        {"another object first", "tevlo-launch-nib 1\nlabel 0 0 0\n", "its first top-level object is not a view"},
        {"a part missing", "tevlo-launch-nib 1\nview 0 0\n", "its view's colour"},
        {"a part out of range", "tevlo-launch-nib 1\nview 0 1.5 0\n", "its view's colour"},
        {"a part not a number", "tevlo-launch-nib 1\nview 0 x 0\n", "its view's colour"},
        {"not a number at all", "tevlo-launch-nib 1\nview nan 0 0\n", "its view's colour"},
        {"an image up and out", "tevlo-launch-nib 1\nview 0 0 0 ../secret.png\n", "its view's image"},
        {"an image elsewhere", "tevlo-launch-nib 1\nview 0 0 0 /etc/passwd\n", "its view's image"},
        {"two images", "tevlo-launch-nib 1\nview 0 0 0 a.png b.png\n", "its view's image"},
        {"too long", "tevlo-launch-nib 1\n" + std::string(70000, '#'), "it is too long"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        write(c.text);
        EXPECT_FALSE(ReadLaunchNib(path, view, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::remove(path.c_str());
    EXPECT_FALSE(ReadLaunchNib(path, view, error));
    EXPECT_EQ(error, "it was not found");
    DeleteFileOrDirectory(folder);

    ClearAppProperties();
    EXPECT_EQ(TevloGetLaunchScreenName(), nullptr);
    SetAppProperty("UILaunchStoryboardName", "LaunchScreen");
    ASSERT_NE(TevloGetLaunchScreenName(), nullptr);
    EXPECT_EQ(*TevloGetLaunchScreenName(), "LaunchScreen");
    ClearAppProperties();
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
