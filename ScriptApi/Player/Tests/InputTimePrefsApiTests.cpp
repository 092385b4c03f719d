// TevloEngine.Input, Touch, Time and PlayerPrefs as scripts use them, over
// the player's managers, the host's touches and a preference store.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/TimeManager.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Core/Tests/PlayerTestDoubles.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
namespace TE = TevloEngine;
ScriptString* Str(const char* text) { return ScriptStringNew(text); }
// Null becomes a visible "<null>", so a test that expects an empty string fails if it gets null.
std::string Text(ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : "<null>"; }

using HostTouches = TestTouches;
// Time stands still unless a test adds to the tick count, which makes the length of each frame
// exact.
class SteppedClock : public ManualClock
{
public:
    SteppedClock() : ManualClock(7'000'000'000ull) {}
};

// A store that refuses every write, as a full or read-only disk would.
class RefusingStore : public PreferenceStore
{
public:
    // False is the only sign of failure a store gives. The script class has to turn it into an
    // exception, which is what the test using this store checks.
    bool SetInt(const std::string&, int) override { return false; }
    bool SetFloat(const std::string&, float) override { return false; }
    bool SetString(const std::string&, const std::string&) override { return false; }
    // Reads answer as an empty store would, in line with writes that never take effect.
    int GetInt(const std::string&, int defaultValue) const override { return defaultValue; }
    float GetFloat(const std::string&, float defaultValue) const override { return defaultValue; }
    std::string GetString(const std::string&, const std::string& defaultValue) const override { return defaultValue; }
    bool HasKey(const std::string&) const override { return false; }
    void DeleteKey(const std::string&) override {}
    void DeleteAll() override {}
    bool Sync() override { return false; }
    bool HasUnsavedChanges() const override { return false; }
};

// Puts a preference store in force for one scope and brings the previous one back, also when a
// fatal check leaves the test early. Declare it after the store it is given: locals are destroyed
// in reverse order, so the store is still alive while it is being replaced.
class ScopedStore
{
public:
    explicit ScopedStore(PreferenceStore* store) : m_Previous(SetPreferenceStore(store)) {}
    ~ScopedStore() { SetPreferenceStore(m_Previous); }

private:
    PreferenceStore* m_Previous;
};

HostTouch MakeTouch(int finger, float x, float y, int taps, int phase)
{
    HostTouch t;
    t.fingerId = finger;
    t.position = Vector2f(x, y);
    // The raw position is shifted by half a unit each way, so a mix-up with the plain position
    // shows: (10, 20) goes with (10.5, 19.5).
    t.rawPosition = Vector2f(x + 0.5f, y - 0.5f);
    t.deltaPosition = Vector2f(1, -2);
    t.deltaTime = 0.016f;
    t.tapCount = taps;
    t.phase = phase;
    return t;
}
} // namespace

TEST(InputApi, TouchesArriveFieldByFieldInTheirOrder)
{
    GetTestMonoManager();
    // The record's fields in the order the engine fills them.
    ScriptClass* touchClass = ScriptClassSlot<TE::Touch>::klass;
    ASSERT_NE(touchClass, nullptr);
    std::vector<std::string> names;
    for (const ScriptField* f : touchClass->fields)
        names.push_back(f->name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"m_FingerId", "m_Position", "m_RawPosition", "m_PositionDelta", "m_TimeDelta",
                         "m_TapCount", "m_Phase"}));

    HostTouches host;
    // The host is a local of this test, so the last line takes it out again before it is
    // destroyed.
    SetHostInput(&host);
    // No finger: an empty array, never null.
    ScriptArrayOf<TE::Touch>* none = TE::Input::get_touches();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ScriptArrayLength(none), 0u);
    EXPECT_EQ(TE::Input::get_touchCount(), 0);

    // The two touches differ in finger, place, tap count and phase, so swapped elements would be
    // noticed.
    host.touches = {MakeTouch(3, 10, 20, 1, kTouchBegan), MakeTouch(8, 300, 40, 2, kTouchMoved)};
    ScriptArrayOf<TE::Touch>* touches = TE::Input::get_touches();
    // Fatal, because the loop reads two elements straight from the array's data.
    ASSERT_EQ(ScriptArrayLength(touches), 2u);
    EXPECT_NE(touches, TE::Input::get_touches()) << "a new array every time";
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        TE::Touch& t = touches->Data()[i];
        const HostTouch& h = host.touches[i];
        EXPECT_EQ(t.get_fingerId(), h.fingerId);
        EXPECT_EQ(t.get_position().x, h.position.x);
        EXPECT_EQ(t.get_position().y, h.position.y);
        EXPECT_EQ(t.m_RawPosition.x, h.rawPosition.x);
        EXPECT_EQ(t.m_RawPosition.y, h.rawPosition.y);
        EXPECT_EQ(t.get_deltaPosition().y, -2.0f);
        EXPECT_EQ(t.m_TimeDelta, 0.016f);
        EXPECT_EQ(t.get_tapCount(), h.tapCount);
        // The script enum and the host's constants use the same numbers, so the phase crosses over
        // without a table.
        EXPECT_EQ(int(t.get_phase()), h.phase);
    }
    EXPECT_EQ(TE::Input::GetTouch(1).get_phase(), TE::TouchPhase::Moved);
    // With two touches the valid indices are 0 and 1, which makes 2 the first one refused.
    EXPECT_EQ(RaisedBy([] { TE::Input::GetTouch(2); }), "TevloEngine.TevloException: Index out of bounds.");
    // A host that cannot deliver its touches raises an exception. Scripts can thus tell a failure
    // from the empty array that means no finger.
    host.refuse = true;
    EXPECT_EQ(RaisedBy([] { TE::Input::get_touches(); }), "TevloEngine.TevloException: Internal error.");
    SetHostInput(nullptr);
}

TEST(InputApi, KeysMouseAndThePlatformAnswers)
{
    GetTestMonoManager();
    // The manager sits in its slot only for this scope. The Input calls reach it there, while the
    // test changes the same object directly.
    ScopedManager<InputManager> input(kInputManagerSlot);
    input.manager->MakeDefault();
    // The player reports no mouse, yet the mouse buttons, position and scroll delta checked below
    // still answer.
    EXPECT_FALSE(TE::Input::get_mousePresent());
    EXPECT_TRUE(TE::Input::get_touchSupported());

    // None is a valid code that is never held: it answers false, and the empty string means
    // nothing was raised. The code 570 on the next line is refused instead.
    EXPECT_EQ(RaisedBy([] { EXPECT_FALSE(TE::Input::GetKey(TE::KeyCode::None)); }), "");
    EXPECT_EQ(RaisedBy([] { TE::Input::GetKey(TE::KeyCode(570)); }), "TevloEngine.TevloException: Invalid KeyCode enum.");
    // The number looked up by name is used directly as a KeyCode, so the key names and the script
    // enum have to share one numbering.
    const int space = StringToKeyCode("space");
    input.manager->SetKeyState(space, true);
    EXPECT_TRUE(TE::Input::GetKey(TE::KeyCode(space)));
    // Still the first frame, as nothing updates the manager between setting the key and asking.
    EXPECT_TRUE(TE::Input::GetKeyDown(TE::KeyCode(space)));
    EXPECT_TRUE(TE::Input::GetKeyDown(Str("space")));

    // Mouse button 0 is the key Mouse0: held and down in its first frame.
    input.manager->SetKeyState(int(TE::KeyCode::Mouse0), true);
    EXPECT_TRUE(TE::Input::GetMouseButton(0));
    EXPECT_TRUE(TE::Input::GetMouseButtonDown(0));
    EXPECT_FALSE(TE::Input::GetMouseButton(1));

    input.manager->SetMousePosition(Vector2f(12, 34));
    input.manager->SetMouseScrollDelta(Vector2f(0.5f, -3));
    TE::Vector3 mouse = TE::Input::get_mousePosition();
    EXPECT_EQ(mouse.x, 12.0f);
    EXPECT_EQ(mouse.y, 34.0f);
    // The manager holds two coordinates. The script gets a three-part vector whose z is 0.
    EXPECT_EQ(mouse.z, 0.0f);
    TE::Vector2 scroll = TE::Input::get_mouseScrollDelta();
    EXPECT_EQ(scroll.x, 0.5f);
    EXPECT_EQ(scroll.y, -3.0f);

    TE::Input::set_imeCompositionMode(TE::IMECompositionMode::Off);
    EXPECT_EQ(input.manager->GetIMECompositionMode(), 2);
    TE::Input::set_compositionCursorPos({7, 9});
    EXPECT_EQ(input.manager->GetCompositionCursorPos().y, 9.0f);
    TE::Input::set_simulateMouseWithTouches(false);
    EXPECT_FALSE(input.manager->GetSimulateMouseWithTouches());
}

TEST(TimeApi, ClocksAndTheTimeScaleLimits)
{
    GetTestMonoManager();
    SteppedClock clock;
    // The clock is declared outside the inner block and unhooked after it, so the time manager is
    // gone before its clock is.
    SetHostClock(&clock);
    {
        ScopedManager<TimeManager> time(kTimeManagerSlot);
        // Comes after the clock is installed, so the manager starts from this clock's reading.
        time.manager->ResetTime();
        for (int i = 0; i < 3; ++i)
        {
            // The clock moves first and the manager updates after it, so each of the three frames
            // has a length of 40,000,000 ticks.
            clock.ticks += 40'000'000ull;
            time.manager->Update();
        }
        EXPECT_EQ(TE::Time::get_deltaTime(), time.manager->GetDeltaTime());
        // Narrowed to float like the script property. With the same rounding on both sides an
        // exact comparison holds.
        EXPECT_EQ(TE::Time::get_time(), float(time.manager->GetActiveClock().currentTime));
        EXPECT_EQ(TE::Time::get_frameCount(), time.manager->GetFrameCount());
        EXPECT_EQ(TE::Time::get_unscaledDeltaTime(), float(time.manager->GetUnscaledDeltaTime()));

        struct Case
        {
            float value;
            float after;
            bool refused;
        };
        // The rows depend on their order, because a refused value leaves the previous one in
        // force: 100.5 keeps the 100 of the first row and -0.1 keeps the 0 of the third. Both
        // limits themselves are accepted.
        const Case cases[] = {{100.0f, 100.0f, false}, {100.5f, 100.0f, true}, {0.0f, 0.0f, false}, {-0.1f, 0.0f, true}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.value);
            // A new capture for each row, so the message of an earlier refusal cannot count for
            // this one.
            LogCapture log;
            TE::Time::set_timeScale(c.value);
            EXPECT_EQ(time.manager->GetTimeScale(), c.after);
            EXPECT_EQ(log.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."), c.refused);
        }
    }
    SetHostClock(nullptr);
}

TEST(PlayerPrefsApi, AFailedWriteRaisesPlayerPrefsException)
{
    GetTestMonoManager();
    RefusingStore refusing;
    ScopedStore scoped(&refusing);
    const std::string expected = "TevloEngine.PlayerPrefsException: Could not store preference value";
    EXPECT_EQ(RaisedBy([] { TE::PlayerPrefs::SetInt(Str("gold"), 5); }), expected);
    EXPECT_EQ(RaisedBy([] { TE::PlayerPrefs::SetFloat(Str("volume"), 0.5f); }), expected);
    EXPECT_EQ(RaisedBy([] { TE::PlayerPrefs::SetString(Str("name"), Str("Rin")); }), expected);

    // The exception is a System.Exception and reaches a caller through the
    // runtime like any script exception.
    ScriptClass* prefs = ScriptClassSlot<TE::PlayerPrefs>::klass;
    // Asks for the static form with two parameters, key and value.
    ScriptMethod* setInt = ScriptClassFindMethod(prefs, "SetInt", 2, kScriptFindStatic);
    ASSERT_NE(setInt, nullptr);
    ScriptString* key = Str("gold");
    int32_t value = 1;
    void* args[] = {key, &value};
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(setInt, nullptr, args, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_TRUE(ScriptClassIsSubclassOf(exception->klass, ScriptGetCorlib().exceptionClass));
    // The exact class is checked as well: a handler for System.Exception catches it, and a script
    // can still tell it from other failures.
    EXPECT_EQ(exception->klass, ScriptClassSlot<TE::PlayerPrefsException>::klass);

    // A script may make one itself; the message passes unchanged.
    auto* own = static_cast<TE::PlayerPrefsException*>(ScriptObjectNew(ScriptClassSlot<TE::PlayerPrefsException>::klass));
    own->Construct(Str("disk full"));
    EXPECT_EQ(std::string(ScriptExceptionGetMessage(own).c_str()), "disk full");
}

TEST(PlayerPrefsApi, ValuesKeepTheirKindAndDefaults)
{
    GetTestMonoManager();
    ScopedStore scoped(nullptr); // the in-memory store
    // The store may already hold values, so the test starts by emptying it.
    TE::PlayerPrefs::DeleteAll();
    TE::PlayerPrefs::SetInt(Str("level"), 3);
    TE::PlayerPrefs::SetFloat(Str("volume"), 0.25f);
    TE::PlayerPrefs::SetString(Str("name"), Str("Rin"));

    EXPECT_EQ(TE::PlayerPrefs::GetInt(Str("level")), 3);
    EXPECT_EQ(TE::PlayerPrefs::GetFloat(Str("volume")), 0.25f);
    EXPECT_EQ(Text(TE::PlayerPrefs::GetString(Str("name"))), "Rin");
    // Another kind than the one asked for answers the default.
    EXPECT_EQ(TE::PlayerPrefs::GetInt(Str("volume"), -1), -1);
    EXPECT_EQ(TE::PlayerPrefs::GetInt(Str("name")), 0);
    // The stored 3 is not converted to 3.0: a number of the other kind counts as missing and the
    // given default comes back.
    EXPECT_EQ(TE::PlayerPrefs::GetFloat(Str("level"), 9.5f), 9.5f);
    EXPECT_EQ(Text(TE::PlayerPrefs::GetString(Str("level"), Str("none"))), "none");
    EXPECT_EQ(Text(TE::PlayerPrefs::GetString(Str("missing"))), "");

    // Keys that differ only in an at-sign share one value.
    TE::PlayerPrefs::SetInt(Str("best@easy"), 40);
    // The at-sign is treated as an underscore, so "best@easy" and "best_easy" name the same entry
    // and the 40 is found under either.
    EXPECT_EQ(TE::PlayerPrefs::GetInt(Str("best_easy")), 40);
    EXPECT_TRUE(TE::PlayerPrefs::HasKey(Str("best@easy")));
    // Also for what native callers store, such as the save library's files
    // under their names.
    GetPreferenceStore().SetString("slot@2.sav", "data");
    EXPECT_EQ(Text(TE::PlayerPrefs::GetString(Str("slot_2.sav"))), "data");
    EXPECT_TRUE(TE::PlayerPrefs::HasKey(Str("slot@2.sav")));
    TE::PlayerPrefs::DeleteKey(Str("slot_2.sav"));
    // Deleting by the underscore form removes what native code stored with the at-sign, so the two
    // spellings match for deletion too.
    EXPECT_FALSE(GetPreferenceStore().HasKey("slot@2.sav"));

    TE::PlayerPrefs::DeleteKey(Str("level"));
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Str("level")));
    // Deleting one key leaves the others in place, until DeleteAll below removes them.
    EXPECT_TRUE(TE::PlayerPrefs::HasKey(Str("name")));
    TE::PlayerPrefs::DeleteAll();
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Str("name")));
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Str("best_easy")));
}

TEST(InputTimePrefsApi, ShortFormsAndSlotsAreRegisteredAsScriptsSeeThem)
{
    GetTestMonoManager();
    // Each default is a record with its source text on the long form; the
    // short forms are separate methods.
    struct Default
    {
        const char* method;
        const char* text;
    };
    // The defaults are kept as source text and not as values: the float has its suffix, and the
    // string default is the two quote characters.
    const Default defaults[] = {{"GetInt", "0"}, {"GetFloat", "0.0F"}, {"GetString", "\"\""}};
    ScriptClass* prefs = ScriptClassSlot<TE::PlayerPrefs>::klass;
    for (const Default& d : defaults)
    {
        SCOPED_TRACE(d.method);
        std::string found = "<none>";
        int forms = 0;
        for (const ScriptMethod* m : prefs->methods)
        {
            if (std::strcmp(m->name.c_str(), d.method) != 0)
                continue;
            ++forms;
            // Parameters count from 0, so 1 is the default value that follows the key.
            for (const ScriptAttributeRecord* r : m->records)
                if (r->parameter == 1 && r->texts[0] != nullptr)
                    found = r->texts[0];
        }
        // The long form with the default and the short form without it.
        EXPECT_EQ(forms, 2);
        EXPECT_EQ(found, d.text);
    }
    // GetKeyDown takes a key code or a key name.
    int keyDownForms = 0;
    for (const ScriptMethod* m : ScriptClassSlot<TE::Input>::klass->methods)
        keyDownForms += std::strcmp(m->name.c_str(), "GetKeyDown") == 0;
    EXPECT_EQ(keyDownForms, 2);

    size_t count = 0;
    ScriptInternalCallSlot* const* slots = TE::GetInputTimePrefsInternalCallSlots(count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr) << slots[i]->name;
}
