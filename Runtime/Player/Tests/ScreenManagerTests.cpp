/*
 * Checks the screen manager's defaults, size rounding, queued resolution requests, orientation
 * switches, cached blit texture and the creation of the global instance. A recording subclass
 * takes the place of a platform screen: HandleResolutionRequests calls its SetResolutionImmediate,
 * and the tests then read the calls it kept. The hooks are global, so the tests that install some
 * put empty ones back when done. The two file-level counters are raised by hook functions and set
 * to zero by the test that reads them.
 */
#include <limits>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"

namespace
{
// Records the resolution changes it is asked for.
class RecordingScreenManager : public ScreenManager
{
public:
    using Call = std::tuple<int, int, bool, int>;
    std::vector<Call> calls;
    // Returning true reports the change as applied. Keeping fullscreen up to date lets a later
    // request for the same mode find nothing to change. The size is left as the last SetSize made
    // it.
    bool SetResolutionImmediate(int w, int h, bool full, int rate) override
    {
        calls.emplace_back(w, h, full, rate);
        fullscreen = full;
        return true;
    }
    void SetFullscreenState(bool full) { fullscreen = full; }
};

int g_RotationRequests = 0;
int g_TexturesMade = 0;

Object* MakeTestBlitTexture(int, MemoryLabel label)
{
    // Counted before the object is produced, so a test can tell a cached texture from a newly made
    // one.
    ++g_TexturesMade;
    return Object::Produce(18, 0, label, kCreateObjectDefault);
}
}

TEST(ScreenManager, BaseDefaults)
{
    ScreenManager screen;
    EXPECT_EQ(screen.GetWidth(), 0);
    EXPECT_EQ(screen.GetHeight(), 0);
    EXPECT_FALSE(screen.IsFullscreen());
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_EQ(screen.GetDPI(), 0.0f);
    EXPECT_FALSE(screen.IsStereoscopic());
    EXPECT_FALSE(screen.GetCursorInWindow());
    EXPECT_TRUE(screen.GetCursorLockAllowed());
    EXPECT_TRUE(screen.GetResolutions().empty());
    EXPECT_FALSE(screen.HandleResolutionRequests());

    // Fractions are rounded to the nearest pixel, not cut off: 319.6 becomes 320 and 480.4 becomes
    // 480.
    screen.SetSize(319.6f, 480.4f);
    Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 320);
    EXPECT_EQ(current.height, 480);
    EXPECT_EQ(current.refreshRate, 0);
    screen.SetCursorInWindow(true);
    EXPECT_TRUE(screen.GetCursorInWindow());
    screen.SetCursorLockAllowed(false);
    EXPECT_FALSE(screen.GetCursorLockAllowed());
}

// A size read from damaged settings: a negative value wraps as the
// hardware's conversion does, one beyond any integer or not a number is 0;
// none is an undefined conversion (the sanitizer build stops on one).
TEST(ScreenManager, SetSizeOfValuesFromDamagedSettings)
{
    // The expected results fit adding 0.5 and then truncating toward zero: -3 gives -2.5 and so
    // -2, and 1023.5 gives 1024. 2147483648 still fits in 32 unsigned bits, so its bit pattern is
    // kept and reads as the smallest int, while 4294967296 needs one bit more and gives 0.
    const struct
    {
        float value;
        int expected;
    } cases[] = {{-2147483648.0f, int32_t(0x80000000u)}, {-3.0f, -2}, {4294967296.0f, 0}, {1e30f, 0}, {-1e30f, 0},
        {std::numeric_limits<float>::infinity(), 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {2147483648.0f, int32_t(0x80000000u)},
        {1023.5f, 1024}};
    for (const auto& c : cases)
    {
        RecordingScreenManager screen;
        // Only the width gets the odd value; the height of 10 shows that one damaged side does not
        // spoil the other.
        screen.SetSize(c.value, 10.0f);
        EXPECT_EQ(screen.GetWidth(), c.expected) << c.value;
        EXPECT_EQ(screen.GetHeight(), 10) << c.value;
    }
}

TEST(ScreenManager, ResolutionRequestIsHandledOnce)
{
    RecordingScreenManager screen;
    // A request is only stored here. The resolution changes when HandleResolutionRequests runs, so
    // 800 x 600 never reaches the recorder.
    screen.RequestResolution(800, 600, 0, 30);
    screen.RequestResolution(1024, 768, 1, 60);  // the later request wins
    EXPECT_TRUE(screen.HandleResolutionRequests());
    ASSERT_EQ(screen.calls.size(), 1u);
    EXPECT_EQ(screen.calls[0], RecordingScreenManager::Call(1024, 768, true, 60));
    // Handling consumes the request, so a second call returns false and records nothing.
    EXPECT_FALSE(screen.HandleResolutionRequests());
    EXPECT_EQ(screen.calls.size(), 1u);
}

TEST(ScreenManager, FullScreenRequestWithoutSize)
{
    RecordingScreenManager screen;
    screen.SetSize(640, 480);
    // With -1 for both sides the current 640 x 480 is passed on, and a refresh rate of -1 arrives
    // as 0.
    screen.RequestResolution(-1, -1, 1, -1);
    EXPECT_TRUE(screen.HandleResolutionRequests());
    ASSERT_EQ(screen.calls.size(), 1u);
    EXPECT_EQ(screen.calls[0], RecordingScreenManager::Call(640, 480, true, 0));

    // Already full screen: nothing to change, yet the request counts as applied.
    screen.RequestResolution(-1, -1, 1, -1);
    EXPECT_TRUE(screen.HandleResolutionRequests());
    EXPECT_EQ(screen.calls.size(), 1u);
    EXPECT_FALSE(screen.HandleResolutionRequests());

    // Only a width: no size is applied.
    screen.RequestResolution(320, -1, -1, -1);
    EXPECT_FALSE(screen.HandleResolutionRequests());
}

TEST(ScreenManager, FullScreenValueTwoIsWindowedThenFullScreen)
{
    RecordingScreenManager screen;
    screen.RequestResolution(1024, 768, 2, 60);
    EXPECT_TRUE(screen.HandleResolutionRequests());
    ASSERT_EQ(screen.calls.size(), 1u);
    EXPECT_EQ(screen.calls[0], RecordingScreenManager::Call(1024, 768, false, 60));
    // Step 1 cleared the request, so step 2 saw none.
    EXPECT_FALSE(screen.IsFullscreen());

    // Without a size the same value 2 leads to one new call, and that call asks for full screen.
    screen.RequestResolution(-1, -1, 2, -1);
    EXPECT_TRUE(screen.HandleResolutionRequests());
    ASSERT_EQ(screen.calls.size(), 2u);
    EXPECT_TRUE(std::get<2>(screen.calls[1]));
}

TEST(ScreenManager, OrientationSwitchesAndDefaults)
{
    ScreenManagerHooks hooks;
    hooks.attemptRotationToDeviceOrientation = [] { ++g_RotationRequests; };
    SetScreenManagerHooks(hooks);
    g_RotationRequests = 0;

    ScreenManager screen;
    screen.SetIsOrientationEnabled(kAutorotateToLandscapeRight, true);
    // Taken with the right landscape bit already set, so switching the left one on and off again
    // must restore exactly this mask.
    int before = screen.GetEnabledOrientations();
    screen.SetIsOrientationEnabled(kAutorotateToLandscapeLeft, true);
    screen.SetIsOrientationEnabled(kAutorotateToLandscapeLeft, false);
    EXPECT_EQ(screen.GetEnabledOrientations(), before);
    // One rotation request for each of the three calls, including the one that only switches an
    // orientation back off.
    EXPECT_EQ(g_RotationRequests, 3);

    screen.ApplyAllowedOrientations(true, false, true, true);
    // The second argument is false, so bit 2 is missing from the mask: 1 + 4 + 8 = 13. All four
    // orientations are set in turn, the refused one too, which raises the request count from 3 to
    // 7.
    EXPECT_EQ(screen.GetEnabledOrientations(), 1 | 4 | 8);
    EXPECT_EQ(g_RotationRequests, 7);
    SetScreenManagerHooks(ScreenManagerHooks());

    // The default is not simply the orientation less one: 0 and 1 move up by one, but 2 gives 4
    // and 3 stays 3.
    const int expected[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}};
    for (const auto& c : expected)
    {
        ScreenManager fresh;
        fresh.RequestDefaultOrientation(c[0]);
        EXPECT_EQ(fresh.GetRequestedOrientation(), c[1]) << c[0];
    }
    ScreenManager automatic;
    automatic.RequestDefaultOrientation(4);
    EXPECT_EQ(automatic.GetRequestedOrientation(), 0);
    automatic.SetScreenOrientation(kLandscapeLeft);
    EXPECT_EQ(automatic.GetScreenOrientation(), kLandscapeLeft);
}

TEST(ScreenManager, BlitTextureIsMadeOnceAndHidden)
{
    EnsurePlayerTestClasses();
    ScreenManager screen;
    EXPECT_EQ(screen.GetLowerResBlitTexture(), nullptr);  // no texture module

    ScreenManagerHooks hooks;
    hooks.createLowerResBlitTexture = &MakeTestBlitTexture;
    SetScreenManagerHooks(hooks);
    g_TexturesMade = 0;
    Object* first = screen.GetLowerResBlitTexture();
    ASSERT_NE(first, nullptr);
    // The second call must return the cached object without going through the hook, so the counter
    // stays at 1.
    EXPECT_EQ(screen.GetLowerResBlitTexture(), first);
    EXPECT_EQ(g_TexturesMade, 1);
    EXPECT_EQ(first->GetHideFlags(), kHideAndDontSave);

    // A texture the object model destroyed is not handed out again.
    Object::DestroyImmediate(first);
    Object* second = screen.GetLowerResBlitTexture();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g_TexturesMade, 2);
    Object::DestroyImmediate(second);
    SetScreenManagerHooks(ScreenManagerHooks());
}

TEST(ScreenManager, SingletonComesFromTheHostFactory)
{
    // The engine's own is put back afterwards.
    const bool engineHadOne = GetScreenManagerPtr() != nullptr;
    // Emptying the slot first means that the instance found below can only come from the hook's
    // factory.
    ReleaseScreenManager();
    ScreenManagerHooks hooks;
    // The explicit return type makes the lambda return the base pointer instead of the
    // RecordingScreenManager pointer that would otherwise be deduced.
    hooks.createScreenManager = []() -> ScreenManager* { return TEVLO_NEW(RecordingScreenManager, kMemManager)(); };
    SetScreenManagerHooks(hooks);
    InitializeScreenManager();
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    // A plain null check would also pass for a default manager; the cast proves that the factory's
    // type was made.
    EXPECT_NE(dynamic_cast<RecordingScreenManager*>(GetScreenManagerPtr()), nullptr);
    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    // Cleared before the next InitializeScreenManager, so that one has to manage without a
    // factory.
    SetScreenManagerHooks(ScreenManagerHooks());

    InitializeScreenManager();
    EXPECT_EQ(GetScreenManager().GetHeight(), 0);
    // If no instance existed at the start, the new one is released, so the test leaves the slot
    // filled or empty as it found it.
    if (!engineHadOne)
        ReleaseScreenManager();
}
