// The shell's smaller services: the keyboard, device facts, launch images,
// the screen state and the deferred script callbacks.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "Classes/AppProperties.h"
#include "Classes/DeferredScriptCallbacks.h"
#include "Classes/KeyboardDelegate.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Classes/LaunchScreen.h"
#include "Classes/NotificationStore.h"
#include "Classes/TevloEntryPoints.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/Sensors.h"
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Player/InputManager.h"

namespace
{
// Drives the shell's smaller services through their entry points and reads the results back from
// the stores behind them. Keyboard cases run against a headless driver: a request to show waits
// for the deferred pass, and typed text, return and escape are then fed in by hand. Device, launch
// image and orientation cases are tables of inputs with expected answers. Screen, callback,
// notification and property cases work on state that outlives a single test, which is why resets
// surround them.
class Keyboard : public ::testing::Test
{
protected:
    Keyboard() { KeyboardDelegate::SetDriver(&driver); }
    ~Keyboard() override
    {
        // The driver is a member of the fixture and dies after this body, so the delegate lets go
        // of the pointer first. Destroying the instance gives the next test a fresh start;
        // NoKeyboardAnswersNothing depends on none being left over.
        KeyboardDelegate::SetDriver(nullptr);
        KeyboardDelegate::DestroyInstance();
    }
    HeadlessHostDriver driver{320, 480};
};

TEST_F(Keyboard, TheEditorOpensOnTheNextPassAndTypedTextReachesIt)
{
    TevloKeyboardShow(0, true, false, false, false, "ab", "name");
    EXPECT_TRUE(TevloKeyboardIsActive());
    EXPECT_FALSE(driver.IsTextInputActive()) << "the editor waits for the main loop";
    KeyboardDelegate::Instance().RunDeferred();
    EXPECT_TRUE(driver.IsTextInputActive());
    KeyboardDelegate& k = KeyboardDelegate::Instance();
    // The text grows from "ab" to "abc" and a two-byte character. Backspace has to remove both
    // bytes, leaving "abc"; dropping just the last byte would leave half a character before the
    // "d".
    k.OnTextTyped("c\xC3\xA9");
    k.OnBackspace();
    k.OnTextTyped("d");
    EXPECT_EQ(TevloKeyboardGetText(), "abcd") << "backspace takes a whole character";
    k.OnReturn();
    EXPECT_TRUE(TevloKeyboardIsDone());
    EXPECT_FALSE(TevloKeyboardWasCanceled());
    EXPECT_EQ(TevloKeyboardGetText(), "abcd");
    EXPECT_FALSE(driver.IsTextInputActive());
}

TEST_F(Keyboard, CancelGivesBackTheTextItWasOpenedWith)
{
    TevloKeyboardShow(0, true, false, false, false, nullptr, "");
    KeyboardDelegate::Instance().RunDeferred();
    KeyboardDelegate::Instance().OnTextTyped("typed");
    KeyboardDelegate::Instance().OnEscape();
    EXPECT_TRUE(TevloKeyboardIsDone());
    EXPECT_TRUE(TevloKeyboardWasCanceled());
    EXPECT_EQ(TevloKeyboardGetText(), "");
}

TEST_F(Keyboard, NoKeyboardAnswersNothing)
{
    EXPECT_FALSE(TevloKeyboardIsActive());
    EXPECT_FALSE(TevloKeyboardIsDone());
    EXPECT_FALSE(TevloKeyboardWasCanceled());
    EXPECT_EQ(TevloKeyboardGetText(), "");
    TevloKeyboardHide();
    EXPECT_EQ(KeyboardDelegate::InstanceIfCreated(), nullptr);
}

TEST_F(Keyboard, ASceneLoadHidesTheKeyboardTheShellOpened)
{
    // The hooks are shared with other modules, so they are copied here and put back at the end.
    // Initialize must fill in its own entry and leave the audio step as found.
    const LevelIntegrationHooks before = GetLevelIntegrationHooks();
    KeyboardDelegate::Initialize();
    ASSERT_NE(GetLevelIntegrationHooks().hideOnScreenKeyboard, nullptr);
    EXPECT_EQ(GetLevelIntegrationHooks().audioLevelLoad, before.audioLevelLoad) << "the other modules' steps stay";
    TevloKeyboardShow(0, true, false, false, false, "ab", "name");
    KeyboardDelegate::Instance().RunDeferred();
    ASSERT_TRUE(driver.IsTextInputActive());
    GetLevelIntegrationHooks().hideOnScreenKeyboard();
    EXPECT_FALSE(driver.IsTextInputActive()) << "the text input is closed";
    EXPECT_TRUE(TevloKeyboardIsDone());
    SetLevelIntegrationHooks(before);
}

TEST_F(Keyboard, HidingTheInputSparesTheNumberPads)
{
    struct Case
    {
        int type;
        bool hidden;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {6, false}, {7, true}};
    // The setting is made once and survives later shows, while its effect is worked out anew for
    // each type: 4, 5 and 6 keep their input visible, and type 7 after them is hidden again, so a
    // number pad does not wipe the setting.
    TevloKeyboardSetInputHidden(true);
    for (const Case& c : cases)
    {
        TevloKeyboardShow(c.type, true, false, false, false, "", "");
        EXPECT_EQ(KeyboardDelegate::Instance().IsInputHidden(), c.hidden) << c.type;
    }
    // A change while active applies at once.
    TevloKeyboardShow(0, true, false, false, false, "", "");
    TevloKeyboardSetInputHidden(false);
    EXPECT_FALSE(KeyboardDelegate::Instance().IsInputHidden());
}

TEST_F(Keyboard, AFrameBelowTheViewIsTheKeyboardHiding)
{
    TevloKeyboardShow(0, true, false, false, false, "", "");
    KeyboardDelegate& k = KeyboardDelegate::Instance();
    k.RunDeferred();
    // The frame starts at 264 and is 216 high, so it ends exactly at the view's height of 480 and
    // the keyboard is fully shown. The covered area is 216 + 48 = 264.
    k.KeyboardDidChangeFrame(KeyboardRect{0, 264, 320, 216}, 480);
    EXPECT_EQ(k.QueryArea().height, 216 + 48) << "the keyboard and the field's toolbar";
    // A top edge at 480 in a view 480 high leaves nothing visible, although the rectangle is still
    // 216 high. The area therefore depends on position, not on height alone.
    k.KeyboardDidChangeFrame(KeyboardRect{0, 480, 320, 216}, 480);
    EXPECT_EQ(k.QueryArea().height, 0);
    EXPECT_TRUE(k.IsActive()) << "the editor still has the focus";
}

TEST(KeyboardEditor, TheMultiLineEditorIsLowerOnDenseScreens)
{
    // 300 still gets the taller editor, so the switch to 75 lies somewhere above 300 and no higher
    // than 326.
    EXPECT_EQ(MultilineEditorHeight(326), 75.0f);
    EXPECT_EQ(MultilineEditorHeight(264), 100.0f);
    EXPECT_EQ(MultilineEditorHeight(300), 100.0f);
}

TEST(DeviceInfo, ModelsMapToGenerationsAndDensities)
{
    // The part after the comma matters: iPad4,1, iPad4,4 and iPad4,7 are three generations with
    // two densities. An unlisted model of a known family gets that family's unknown generation and
    // still a density, as iPad5,1 does with 264; a foreign family gives kGenUnknown and -1.
    struct Case
    {
        const char* model;
        DeviceGeneration generation;
        float dpi;
    } cases[] = {
        {"iPhone5,3", kGeniPhone5C, 326},     {"iPhone5,2", kGeniPhone5, 326},   {"iPad4,4", kGeniPadMini2Gen, 326},
        {"iPad4,7", kGeniPadMini3Gen, 326},   {"iPad4,1", kGeniPad5Gen, 264},    {"iPad5,1", kGeniPadUnknown, 264},
        {"iPad5,3", kGeniPadAir2, 264},       {"iPhone1,1", kGeniPhoneUnknown, 326}, {"AppleTV2,1", kGenUnknown, -1},
        {"iPhone7,1", kGeniPhone6Plus, 401},  {"iPod3,1", kGeniPodTouch3Gen, 163}, {"iPad2,5", kGeniPadMini1Gen, 163},
        {"iPhone2,1", kGeniPhone3GS, 163},    {"iPad1,1", kGeniPad1Gen, 132},    {"", kGenUnknown, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DeviceGenerationForModel(c.model), c.generation) << c.model;
        EXPECT_EQ(ScreenDPIForGeneration(c.generation), c.dpi) << c.model;
    }
    EXPECT_EQ(DeviceGenerationForModel(nullptr), kGenUnknown);
}

// The device and folder queries under the names the shell's files use.
TEST(DeviceInfo, TheQueriesAndFoldersByTheirNames)
{
    EXPECT_EQ(QueryHardwareModel(), GetDeviceModel());
    EXPECT_EQ(QueryDeviceGeneration(), GetHostDeviceGeneration());
    EXPECT_EQ(QuerySystemName(), GetDeviceSystemName());
    EXPECT_EQ(QuerySystemVersion(), GetDeviceSystemVersion());
    const struct
    {
        int kind;
        std::string folder;
    } kinds[] = {{9, GetDocumentsFolder()}, {5, GetLibraryFolder()}, {13, GetCachesFolder()}, {1, ""}};
    for (const auto& k : kinds)
        EXPECT_EQ(GetSearchPathFolder(k.kind), k.folder) << k.kind;

    ClearAppProperties();
    EXPECT_EQ(GetLaunchImageFile(), "");
    EXPECT_EQ(GetLaunchStoryboardName(), "");
    SetAppProperty("UILaunchImageFile", "Splash");
    SetAppProperty("UILaunchStoryboardName", "LaunchScreen");
    EXPECT_EQ(GetLaunchImageFile(), "Splash");
    EXPECT_EQ(GetLaunchStoryboardName(), "LaunchScreen");
    ClearAppProperties();
}

TEST(DeviceInfo, TargetResolutions)
{
    // Targets 3 and 4 scale the native 640 x 960 by a factor that depends on the generation.
    // Target 3 gives 0.6 for kGeniPhone4 (384 x 576), 0.5 for kGeniPad1Gen and 0.75 for
    // kGeniPhone6. Target 7 cannot be a scaled native size, as 768 x 1024 has another shape.
    struct Case
    {
        int target;
        int generation;
        int width;
        int height;
    } cases[] = {{3, kGeniPhone4, 384, 576}, {3, kGeniPad1Gen, 320, 480}, {3, kGeniPhone6, 480, 720}, {4, kGeniPhone4, 512, 768},
        {4, kGeniPhone6, 640, 960}, {5, kGeniPhone6, 320, 480}, {6, 0, 640, 960}, {7, 0, 768, 1024}, {0, 0, 640, 960}};
    for (const Case& c : cases)
    {
        int w = 0, h = 0;
        TargetResolutionFor(c.target, c.generation, 640, 960, w, h);
        EXPECT_EQ(w, c.width) << c.target << " " << c.generation;
        EXPECT_EQ(h, c.height) << c.target << " " << c.generation;
    }
}

TEST(DeviceInfo, EmulatedVersionComparesNumerically)
{
    // Parts are compared as numbers: 2 is less than 10, whereas plain text order would put "8.10"
    // first. A missing part counts as zero, which makes "8" equal to "8.0".
    EXPECT_LT(CompareVersionText("8.2", "8.10"), 0);
    EXPECT_EQ(CompareVersionText("8", "8.0"), 0);
    EXPECT_GT(CompareVersionText("10.0", "9.3"), 0);
    EXPECT_EQ(CompareVersionText("", ""), 0);
    EXPECT_TRUE(IsEmulatedVersionAtLeast("8.2"));
    EXPECT_FALSE(IsEmulatedVersionAtLeast("8.3"));
    EXPECT_TRUE(IsEmulatedVersionInRange("7.0", "9.0"));
    // The checks against 8.2 and 8.3 place the emulated version at 8.2 or later but below 8.3. A
    // range ending at 8.2 leaves it out, while one ending at 9.0 takes it in.
    EXPECT_FALSE(IsEmulatedVersionInRange("7.0", "8.2"));
}

TEST(DeviceInfo, TheIdentifierIsMadeOnceAndKeptWithTheInstallation)
{
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = JoinPath(tmp != nullptr ? tmp : "/tmp", "device_id_library");
    DeleteFileOrDirectory(folder);
    OverrideLibraryFolder(folder);
    const std::string first = GetDeviceUniqueIdentifier();
    ASSERT_EQ(first.size(), 36u);
    // 36 characters is the text form of a UUID, and the character at index 14 opens its third
    // group, where the version digit stands: 4 means random.
    EXPECT_EQ(first[14], '4');
    // The identifier is also kept in memory. Without dropping that copy the next query would match
    // without ever touching the file.
    ResetDeviceIdentifierCache();
    EXPECT_EQ(GetDeviceUniqueIdentifier(), first) << "read back from the library folder";
    // A damaged file is replaced by a new identifier.
    ASSERT_TRUE(WriteWholeFile("not an id", 9, JoinPath(folder, "device-id")));
    ResetDeviceIdentifierCache();
    const std::string second = GetDeviceUniqueIdentifier();
    EXPECT_EQ(second.size(), 36u);
    EXPECT_NE(second, first);
    OverrideLibraryFolder("");
}

TEST(LaunchScreen, ImageNamesForCommonScreens)
{
    // With OS 7 the name gets -700, or -800 for the 667 and 736 heights; without it there is no
    // such part. The scale follows the shape and height, and ~ipad comes last: 1024 x 768 at scale
    // 2 on a tablet in orientation 3 gives LaunchImage-700-Landscape@2x~ipad.
    struct Case
    {
        float width, height, scale;
        bool tablet;
        int orientation;
        bool os7;
        const char* name;
    } cases[] = {
        {320, 480, 2, false, 1, true, "LaunchImage-700@2x"},
        {320, 568, 2, false, 1, true, "LaunchImage-700-568h@2x"},
        {375, 667, 2, false, 1, true, "LaunchImage-800-667h@2x"},
        {414, 736, 3, false, 1, true, "LaunchImage-800-Portrait-736h@3x"},
        {768, 1024, 1, true, 1, true, "LaunchImage-700-Portrait~ipad"},
        {1024, 768, 2, true, 3, true, "LaunchImage-700-Landscape@2x~ipad"},
        {320, 480, 1, false, 1, false, "LaunchImage"},
        {320, 568, 2, false, 1, false, "LaunchImage-568h@2x"},
        {768, 1024, 1, true, 1, false, "LaunchImage-Portrait~ipad"},
    };
    for (const Case& c : cases)
    {
        LaunchScreenQuery q;
        q.width = c.width;
        q.height = c.height;
        q.scale = c.scale;
        q.tablet = c.tablet;
        q.orientation = c.orientation;
        q.landscapeLeftSupported = q.landscapeRightSupported = true;
        q.osAtLeast7 = c.os7;
        EXPECT_EQ(LaunchImageName(q), c.name) << c.name;
    }
}

TEST(ScreenState, RequestsTakeTheShapeOfTheOrientation)
{
    IPhoneScreenState& s = GetIPhoneScreenState();
    s = IPhoneScreenState();
    ScreenManagerIPhone screen;
    screen.RequestOrientation(kLandscapeLeft);
    // The request is given in portrait shape but stored as 1024 x 768, since landscape was asked
    // for first. Going to portrait swaps it back, and autorotation leaves it alone.
    screen.RequestResolution(768, 1024, 1, -1);
    EXPECT_EQ(s.requestedWidth, 1024);
    EXPECT_EQ(s.requestedHeight, 768);
    screen.RequestOrientation(kPortrait);
    EXPECT_EQ(s.requestedWidth, 768);
    screen.RequestOrientation(kAutoRotation);
    EXPECT_EQ(s.requestedWidth, 768);
    screen.RequestResolution(0, 0, 1, -1);
    SetScreenSurfaceSize(1024, 768, kPortrait);
    EXPECT_EQ(s.orientation, kLandscapeLeft) << "the surface's shape corrects the orientation";
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 768);
    SetScreenSurfaceSize(768, 1024, kLandscapeRight);
    EXPECT_EQ(s.orientation, kPortrait);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 60);
    screen.SetSleepTimeout(-1);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_FALSE(IsScreenSleepEnabled());
    screen.SetSleepTimeout(0);
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    EXPECT_TRUE(IsScreenSleepEnabled());
    s = IPhoneScreenState();
}

// The shell reports a new rendering size once the display's buffers are
// made: the render manager's window follows at once, not at the next render.
TEST(ScreenState, ANewRenderingSizeIsTheRenderManagersWindowAtOnce)
{
    IPhoneScreenState& s = GetIPhoneScreenState();
    s = IPhoneScreenState();
    // Remembers whether a render manager existed beforehand, so that the cleanup below removes
    // only one that this test brought into being.
    const bool made = GetRenderManagerPtr() == nullptr;
    GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 480));
    SetScreenRenderingSize(1024, 768);
    EXPECT_EQ(GetRenderManager().GetWindowRect(), Rectf(0, 0, 1024, 768));
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(s.height, 768);
    if (made)
        CleanupRenderManager();
    s = IPhoneScreenState();
}

// One counter per callback. They stand outside the tests because the invoker lambdas capture
// nothing and can reach only such variables.
int g_Calls[kDeferredScriptCallbackCount];

TEST(DeferredCallbacks, EachRaisedFlagCallsOnceInTheNextFrame)
{
    SetDeferredScriptInvoker([](int callback) { ++g_Calls[callback]; });
    RequestDisplaysUpdatedCallback();
    // Raised twice before the frame, the request is still one flag and gives one call. Invoking
    // lowers it, so the second pass below adds nothing.
    RequestDisplaysUpdatedCallback();
    RequestBannerWasLoadedCallback();
    InvokeDeferredScriptCallbacks();
    EXPECT_EQ(g_Calls[kDeferredDisplaysUpdated], 1);
    EXPECT_EQ(g_Calls[kDeferredBannerWasLoaded], 1);
    EXPECT_EQ(g_Calls[kDeferredBannerWasClicked], 0);
    InvokeDeferredScriptCallbacks();
    EXPECT_EQ(g_Calls[kDeferredDisplaysUpdated], 1);
    SetDeferredScriptInvoker(nullptr);
}

// The shell's named adapters reach the stores and records they forward to.
TEST(EntryPoints, TheNamedAdaptersForwardToTheirStores)
{
    // The counters keep what an earlier test left, so they go back to zero before exact counts are
    // expected.
    for (int& c : g_Calls)
        c = 0;
    SetDeferredScriptInvoker([](int callback) { ++g_Calls[callback]; });
    TevloAdBannerActionFinished();
    TevloAdBannerDidLoad();
    TevloAdInterstitialDidLoad();
    InvokeDeferredScriptCallbacks();
    EXPECT_EQ(g_Calls[kDeferredBannerWasClicked], 1);
    EXPECT_EQ(g_Calls[kDeferredBannerWasLoaded], 1);
    EXPECT_EQ(g_Calls[kDeferredInterstitialWasLoaded], 1);
    SetDeferredScriptInvoker(nullptr);

    IPhoneScreenState& s = GetIPhoneScreenState();
    TevloUpdateSurfaceSize(640, 960, kPortrait);
    unsigned w = 0, h = 0;
    TevloGetSystemSurfaceSize(w, h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 960u);
    s.width = 640;
    s.height = 960;
    s.requestedWidth = 320;
    TevloGetRenderingSize(w, h);
    EXPECT_EQ(w, 320u) << "a requested width wins";
    EXPECT_EQ(h, 960u);
    s = IPhoneScreenState();

    EXPECT_EQ(TevloStringToKeyCode(nullptr), 0);
    EXPECT_EQ(TevloStringToKeyCode("joystick button 0"), StringToKeyCode("joystick button 0"));
    // Guards the comparison above, which would also hold if both lookups failed with 0.
    EXPECT_NE(TevloStringToKeyCode("joystick button 0"), 0);

    TevloSetGravity(0, -1, 0);
    TevloSetAttitude(0, 0, 0.6f, 0.8f);
    EXPECT_FLOAT_EQ(GetMotionRecord().gravity.y, -1.0f);
    EXPECT_FLOAT_EQ(GetMotionRecord().attitude[3], 0.8f);
    EXPECT_FALSE(TevloHasGLExtension(nullptr));

    ResetNotificationStore();
    TevloDidFailToRegisterForRemoteNotifications("no service");
    EXPECT_EQ(GetRegistrationError(), "no service");
    TevloDidReceiveRemoteNotification({{"aps", NotificationValue::Dictionary({{"alert", NotificationValue::String("hi")}})}});
    EXPECT_EQ(GetRemoteNotificationCount(), 1);
    ResetNotificationStore();
}
} // namespace

#include "Classes/Orientation.h"

namespace
{
TEST(Orientation, MasksFollowTheRequestAndNeverComeOutEmpty)
{
    // Orientation n is bit n of the mask, so 3 gives 8 and 4 gives 16. For request 5 the enabled
    // bits move up by one place: 1 | 8 becomes 2 | 16, and 15 becomes 30. With no bit set and a
    // current value of 0, which is no orientation, the answer is portrait's 2.
    struct Case
    {
        int requested;
        int enabledBits;
        int current;
        int mask;
    } cases[] = {
        {3, 0, 1, 8}, {1, 0, 3, 2}, {4, 15, 1, 16}, {0, 15, 1, 2},
        {5, 1 | 8, 1, 2 | 16}, {5, 15, 1, 30},
        // Every orientation disabled by scripts: the current one stays.
        {5, 0, 3, 8}, {5, 0, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SupportedOrientationMask(c.requested, c.enabledBits, c.current), c.mask) << c.requested << " " << c.enabledBits;
    int bit = 0;
    EXPECT_EQ(ConvertToTevloOrientation(4, &bit), 4);
    EXPECT_EQ(bit, 8);
    EXPECT_EQ(ConvertToTevloOrientation(9, &bit), 1);
    EXPECT_EQ(bit, 1);
    EXPECT_EQ(ConvertToIOSOrientation(5), 1);
}
} // namespace
