/*
 * Exercises the calls that scripts use for input, time and stored preferences, and compares what
 * they return with the native manager or store behind them. Each test installs its own backing
 * object, changes it natively or through the bound setters, then reads it back from the other
 * side. The backing objects are reached through process-wide slots and setters, so a test that
 * installs a local host object, clock or store must detach it before that local goes out of scope.
 * Errors that scripts see as exceptions are compared as full text, including the exception's type
 * name.
 */
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include "Platform/Host/FilePreferenceStore.h"
#include "Platform/Host/Preferences.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/TimeManager.h"
#include "ScriptApi/Player/InputBindings.h"
#include "ScriptApi/Player/PlayerBindings.h"
#include "ScriptApi/Core/Tests/InternalCallHelpers.h"
#include "ScriptApi/Core/Tests/PlayerTestDoubles.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using Str = ScriptingStringPtr;
// Null text gives a null script string, not an empty one. S("") makes the empty one, and the
// preferences test needs both to show that a null key and an empty key are the same key.
Str S(const char* text) { return text ? ScriptingStringNew(text) : nullptr; }
std::string Text(Str s) { return ScriptingStringToCoreString(s); }

// Shared by the key calls and the mouse button calls, because a bad button number is reported as a
// bad key code.
const char* const kInvalidKey = "TevloEngine.TevloException: Invalid KeyCode enum.";
} // namespace

TEST(InputBindings, KeysButtonsAndAxes)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    ASSERT_NE(GetInputManagerPtr(), nullptr);
    // Provides the named axes that the lookups of "Horizontal" and "Jump" below depend on; nothing
    // else in this test defines them.
    input.manager->MakeDefault();
    auto getKey = DeclaredCall<&TevloEngine::Input_CUSTOM_GetKeyInt>("TevloEngine.Input::GetKeyInt");
    auto getKeyDown = DeclaredCall<&TevloEngine::Input_CUSTOM_GetKeyDownInt>("TevloEngine.Input::GetKeyDownInt");
    auto getKeyDownString = DeclaredCall<&TevloEngine::Input_CUSTOM_GetKeyDownString>("TevloEngine.Input::GetKeyDownString");
    auto getMouse = DeclaredCall<&TevloEngine::Input_CUSTOM_GetMouseButton>("TevloEngine.Input::GetMouseButton");
    auto getMouseDown = DeclaredCall<&TevloEngine::Input_CUSTOM_GetMouseButtonDown>("TevloEngine.Input::GetMouseButtonDown");
    auto getMouseUp = DeclaredCall<&TevloEngine::Input_CUSTOM_GetMouseButtonUp>("TevloEngine.Input::GetMouseButtonUp");
    auto getAxisRaw = DeclaredCall<&TevloEngine::Input_CUSTOM_GetAxisRaw>("TevloEngine.Input::GetAxisRaw");
    auto getAxis = DeclaredCall<&TevloEngine::Input_CUSTOM_GetAxis>("TevloEngine.Input::GetAxis");
    auto getButton = DeclaredCall<&TevloEngine::Input_CUSTOM_GetButton>("TevloEngine.Input::GetButton");
    auto getButtonDown = DeclaredCall<&TevloEngine::Input_CUSTOM_GetButtonDown>("TevloEngine.Input::GetButtonDown");
    auto resetAxes = DeclaredCall<&TevloEngine::Input_CUSTOM_ResetInputAxes>("TevloEngine.Input::ResetInputAxes");

    const int space = StringToKeyCode("space");
    // Key 0 is expected to read as not held further down, so a zero here would make the checks on
    // the space key meaningless.
    ASSERT_NE(space, 0);
    // Pressed and released within one frame still counts as held in it.
    input.manager->SetKeyState(space, true);
    input.manager->SetKeyState(space, false);
    // No end of frame has run between the press and the release, so both edges still belong to the
    // current frame.
    EXPECT_TRUE(getKey(space));
    EXPECT_TRUE(getKeyDown(space));
    EXPECT_TRUE(getKeyDownString(S("space")));
    // Zero is accepted and simply reads as not held; the exception starts at -1, one below it.
    EXPECT_FALSE(getKey(0));
    // One value from each side of the accepted range.
    for (int bad : {-1, 570})
    {
        EXPECT_EQ(RaisedBy([&] { getKey(bad); }), kInvalidKey);
        EXPECT_EQ(RaisedBy([&] { getKeyDown(bad); }), kInvalidKey);
    }
    EXPECT_EQ(RaisedBy([&] { getKeyDownString(S("warp drive")); }),
        "TevloEngine.TevloException: Input Key named: warp drive is unknown");
    // A null name is treated as an empty one, which is why the expected text has two spaces before
    // "is".
    EXPECT_EQ(RaisedBy([&] { getKeyDownString(nullptr); }), "TevloEngine.TevloException: Input Key named:  is unknown");

    // Mouse buttons are stored as key codes counted from kMouseButtonKeyCode, so button 1 is that
    // base plus one. Pressing it must leave button 0 untouched.
    input.manager->SetKeyState(kMouseButtonKeyCode + 1, true);
    EXPECT_TRUE(getMouse(1));
    EXPECT_TRUE(getMouseDown(1));
    EXPECT_FALSE(getMouseUp(1));
    EXPECT_FALSE(getMouse(0));
    EXPECT_EQ(RaisedBy([&] { getMouse(300); }), kInvalidKey);
    EXPECT_EQ(RaisedBy([&] { getMouseDown(-400); }), kInvalidKey);

    input.manager->SetKeyState(StringToKeyCode("right"), true);
    // Axis values are computed here from the key states, so the key must be set first. With one
    // 0.1 second step the raw axis is already at its full 1, while the smoothed axis is only
    // required to have left 0.
    input.manager->ProcessInput(0.1f);
    EXPECT_EQ(getAxisRaw(S("Horizontal")), 1.0f);
    EXPECT_GT(getAxis(S("Horizontal")), 0.0f);
    // No key is pressed specially for this button. It is down because of the key states set
    // earlier in the test, which still count since the frame has not ended.
    EXPECT_TRUE(getButton(S("Jump")));
    EXPECT_TRUE(getButtonDown(S("Jump")));
    // Unknown names are no error.
    EXPECT_EQ(getAxis(S("Warp")), 0.0f);
    // A null axis name gives 0 like an unknown one, unlike the key lookup by name, which raises
    // for both.
    EXPECT_EQ(getAxisRaw(nullptr), 0.0f);
    EXPECT_FALSE(getButton(S("Warp")));
    // The platform hook is empty: nothing is reset.
    resetAxes();
    EXPECT_EQ(getAxisRaw(S("Horizontal")), 1.0f);
    EXPECT_TRUE(getKey(StringToKeyCode("right")));
}

TEST(InputBindings, PointerTouchesAndComposition)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    auto mousePosition = DeclaredCall<&TevloEngine::Input_CUSTOM_get_mousePosition>("TevloEngine.Input::get_mousePosition");
    auto scrollDelta = DeclaredCall<&TevloEngine::Input_CUSTOM_get_mouseScrollDelta>("TevloEngine.Input::get_mouseScrollDelta");
    auto touchCount = DeclaredCall<&TevloEngine::Input_CUSTOM_get_touchCount>("TevloEngine.Input::get_touchCount");
    auto getTouch = DeclaredCall<&TevloEngine::Input_CUSTOM_GetTouch>("TevloEngine.Input::GetTouch");
    auto acceleration = DeclaredCall<&TevloEngine::Input_CUSTOM_get_acceleration>("TevloEngine.Input::get_acceleration");
    auto simulate = DeclaredCall<&TevloEngine::Input_CUSTOM_set_simulateMouseWithTouches>("TevloEngine.Input::set_simulateMouseWithTouches");
    auto imeMode = DeclaredCall<&TevloEngine::Input_CUSTOM_set_imeCompositionMode>("TevloEngine.Input::set_imeCompositionMode");
    auto composition = DeclaredCall<&TevloEngine::Input_CUSTOM_get_compositionString>("TevloEngine.Input::get_compositionString");
    auto cursorPos = DeclaredCall<&TevloEngine::Input_CUSTOM_INTERNAL_set_compositionCursorPos>("TevloEngine.Input::INTERNAL_set_compositionCursorPos");

    input.manager->SetMousePosition(Vector2f(12, 34));
    input.manager->SetMouseScrollDelta(Vector2f(0, -3));
    // The binding returns the script-side vector type. std::bit_cast compiles only if both types
    // have the same size, so this also guards the layout match. The pointer has no depth, so z is
    // 0.
    EXPECT_EQ(std::bit_cast<Vector3f>(mousePosition()), Vector3f(12, 34, 0));
    EXPECT_EQ(std::bit_cast<Vector2f>(scrollDelta()), Vector2f(0, -3));

    TestTouches touches;
    HostTouch t;
    t.fingerId = 7;
    t.position = Vector2f(5, 6);
    t.tapCount = 2;
    t.phase = kTouchMoved;
    touches.touches.push_back(t);
    // The host keeps using this local object: the change to its refuse flag below takes effect
    // without installing it again. It therefore has to be detached before the test returns.
    SetHostInput(&touches);
    EXPECT_EQ(touchCount(), 1);
    TevloEngine::Touch got = getTouch(0);
    EXPECT_EQ(got.m_FingerId, 7);
    EXPECT_EQ(got.m_Position.x, 5.0f);
    EXPECT_EQ(got.m_TapCount, 2);
    EXPECT_EQ(int(got.m_Phase), int(kTouchMoved));
    // With one touch present, 1 is the first index past the end and -1 the nearest below the
    // start; both raise rather than return an empty touch.
    EXPECT_EQ(RaisedBy([&] { getTouch(1); }), "TevloEngine.TevloException: Index out of bounds.");
    EXPECT_EQ(RaisedBy([&] { getTouch(-1); }), "TevloEngine.TevloException: Index out of bounds.");
    // Index 0 is still in range, so the error now comes from the host declining to deliver the
    // touch, and it carries a different message from the range check.
    touches.refuse = true;
    EXPECT_EQ(RaisedBy([&] { getTouch(0); }), "TevloEngine.TevloException: Internal error.");
    // Without a host the count is 0 rather than an error.
    SetHostInput(nullptr);
    EXPECT_EQ(touchCount(), 0);

    // Reads as zero until a source is installed; the source is global, so it is cleared again
    // after the check.
    EXPECT_EQ(std::bit_cast<Vector3f>(acceleration()), Vector3f(0, 0, 0));
    SetInputAccelerationSource([] { return Vector3f(0, -1, 0); });
    EXPECT_EQ(std::bit_cast<Vector3f>(acceleration()), Vector3f(0, -1, 0));
    SetInputAccelerationSource(nullptr);

    simulate(false);
    EXPECT_FALSE(input.manager->GetSimulateMouseWithTouches());
    imeMode(2);
    EXPECT_EQ(input.manager->GetIMECompositionMode(), 2);
    EXPECT_EQ(Text(composition()), "");
    Vector2f at(3, 4);
    // The vector is passed by address, unlike the scalar setters above.
    cursorPos(&at);
    EXPECT_EQ(input.manager->GetCompositionCursorPos().x, 3.0f);
}

TEST(TimeBindings, ClocksAndTimeScale)
{
    ManualClock clock;
    // The clock is declared outside the inner block and detached after it, so the time manager is
    // gone before its clock is.
    SetHostClock(&clock);
    {
        ScopedManager<TimeManager> time(kTimeManagerSlot);
        ASSERT_NE(GetTimeManagerPtr(), nullptr);
        auto getTime = InternalCall<&TevloEngine::Time_CUSTOM_get_time>("TevloEngine.Time::get_time");
        auto deltaTime = InternalCall<&TevloEngine::Time_CUSTOM_get_deltaTime>("TevloEngine.Time::get_deltaTime");
        auto unscaledTime = InternalCall<&TevloEngine::Time_CUSTOM_get_unscaledTime>("TevloEngine.Time::get_unscaledTime");
        auto unscaledDelta = InternalCall<&TevloEngine::Time_CUSTOM_get_unscaledDeltaTime>("TevloEngine.Time::get_unscaledDeltaTime");
        auto fixedDelta = InternalCall<&TevloEngine::Time_CUSTOM_get_fixedDeltaTime>("TevloEngine.Time::get_fixedDeltaTime");
        auto setTimeScale = InternalCall<&TevloEngine::Time_CUSTOM_set_timeScale>("TevloEngine.Time::set_timeScale");
        auto frameCount = InternalCall<&TevloEngine::Time_CUSTOM_get_frameCount>("TevloEngine.Time::get_frameCount");
        auto realtime = InternalCall<&TevloEngine::Time_CUSTOM_get_realtimeSinceStartup>("TevloEngine.Time::get_realtimeSinceStartup");

        time.manager->ResetTime();
        for (int i = 0; i < 4; ++i)
        {
            // The clock moves before each Update so that every update sees a non-zero step. The
            // expected values below are read from the manager instead of being worked out, so they
            // do not depend on the length of a tick.
            clock.ticks += 50'000'000ull;
            time.manager->Update();
        }
        // The manager's value is narrowed to float, the type the binding returns, so the two can
        // be compared exactly.
        EXPECT_EQ(getTime(), float(time.manager->GetActiveClock().currentTime));
        EXPECT_EQ(deltaTime(), time.manager->GetDeltaTime());
        EXPECT_EQ(unscaledTime(), float(time.manager->GetUnscaledTime()));
        EXPECT_EQ(unscaledDelta(), float(time.manager->GetUnscaledDeltaTime()));
        EXPECT_FLOAT_EQ(fixedDelta(), 0.02f);
        EXPECT_EQ(frameCount(), time.manager->GetFrameCount());
        EXPECT_NEAR(realtime(), float(time.manager->GetRealtimeSinceStartup()), 1e-6f);

        setTimeScale(0.0f);
        EXPECT_EQ(time.manager->GetTimeScale(), 0.0f);
        // A value other than 0 is set first so that the refused call below can be told apart from
        // one that resets the scale.
        setTimeScale(2.0f);
        {
            LogCapture log;
            setTimeScale(150.0f);
            EXPECT_TRUE(log.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."));
        }
        // An out-of-range scale is logged and dropped, not raised and not clamped: after 150 the
        // scale is still 2, not 100.
        EXPECT_EQ(time.manager->GetTimeScale(), 2.0f);
    }
    SetHostClock(nullptr);
}

TEST(PlayerPrefsBindings, ValuesByKindSurviveAReopenedStore)
{
    auto setInt = DeclaredCall<&TevloEngine::PlayerPrefs_CUSTOM_TrySetInt>("TevloEngine.PlayerPrefs::TrySetInt");
    auto setFloat = DeclaredCall<&TevloEngine::PlayerPrefs_CUSTOM_TrySetFloat>("TevloEngine.PlayerPrefs::TrySetFloat");
    auto setString = DeclaredCall<&TevloEngine::PlayerPrefs_CUSTOM_TrySetSetString>("TevloEngine.PlayerPrefs::TrySetSetString");
    auto getInt = DeclaredCall<&TevloEngine::PlayerPrefs_CUSTOM_GetInt>("TevloEngine.PlayerPrefs::GetInt");
    auto getFloat = DeclaredCall<&TevloEngine::PlayerPrefs_CUSTOM_GetFloat>("TevloEngine.PlayerPrefs::GetFloat");
    auto getString = DeclaredCall<&TevloEngine::PlayerPrefs_CUSTOM_GetString>("TevloEngine.PlayerPrefs::GetString");
    auto hasKey = DeclaredCall<&TevloEngine::PlayerPrefs_CUSTOM_HasKey>("TevloEngine.PlayerPrefs::HasKey");
    auto deleteKey = DeclaredCall<&TevloEngine::PlayerPrefs_CUSTOM_DeleteKey>("TevloEngine.PlayerPrefs::DeleteKey");
    auto deleteAll = DeclaredCall<&TevloEngine::PlayerPrefs_CUSTOM_DeleteAll>("TevloEngine.PlayerPrefs::DeleteAll");

    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    std::string folder = tmp ? tmp : "/tmp";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // The process id keeps test processes running at the same time from sharing a file. Any
    // leftover of that name is removed next, since its old values would be read back as if this
    // test had stored them.
    std::string path = folder + "/prefs-bindings-" + std::to_string(getpid()) + ".txt";
    std::remove(path.c_str());
    {
        // This store is destroyed at the end of the block, so what the second store returns can
        // only have come from the file. The earlier store is put back first, because this one is a
        // local.
        FilePreferenceStore store(path);
        PreferenceStore* previous = SetPreferenceStore(&store);
        EXPECT_TRUE(setInt(S("level"), 3));
        EXPECT_TRUE(setFloat(S("volume"), 0.25f));
        EXPECT_TRUE(setString(S("name"), S("Rin")));
        // A null value is stored as an empty string: reading it back below gives "" and not the
        // default "none".
        EXPECT_TRUE(setString(S("blank"), nullptr));
        EXPECT_TRUE(setInt(nullptr, 9)); // a null key is the empty key
        EXPECT_TRUE(setInt(S("TevloGraphicsQuality"), 2));
        // The values must have reached the file before the second store opens it.
        EXPECT_TRUE(store.Sync());
        SetPreferenceStore(previous);
    }
    // As after a restart: a new store reads the file.
    FilePreferenceStore reopened(path);
    PreferenceStore* previous = SetPreferenceStore(&reopened);
    EXPECT_EQ(getInt(S("level"), -1), 3);
    EXPECT_EQ(getFloat(S("volume"), -1), 0.25f);
    EXPECT_EQ(Text(getString(S("name"), S("none"))), "Rin");
    EXPECT_EQ(Text(getString(S("blank"), S("none"))), "");
    EXPECT_EQ(getInt(S(""), 0), 9);
    // A key holding another kind answers the default.
    EXPECT_EQ(getInt(S("volume"), -1), -1);
    EXPECT_EQ(getFloat(S("level"), -1), -1.0f);
    // "level" still holds the integer 3, so the default is answered, and a null default reads as
    // empty text.
    EXPECT_EQ(Text(getString(S("level"), nullptr)), "");
    EXPECT_EQ(Text(getString(S("missing"), S("fallback"))), "fallback");

    EXPECT_TRUE(hasKey(S("level")));
    deleteKey(S("level"));
    EXPECT_FALSE(hasKey(S("level")));
    deleteAll();
    // Deleting everything also takes the key that starts with the engine's name; no prefix is
    // spared.
    EXPECT_FALSE(hasKey(S("TevloGraphicsQuality")));
    EXPECT_FALSE(hasKey(S("name")));
    // The reopened store is a local too, so the global must stop pointing at it before the test
    // returns.
    SetPreferenceStore(previous);
    std::remove(path.c_str());
}
