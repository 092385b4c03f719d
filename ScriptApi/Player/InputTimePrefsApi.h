#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;
struct ScriptInternalCallSlot;

// The static classes through which scripts read input and the clock and keep
// small values across runs: TevloEngine.Input with its Touch records,
// TevloEngine.Time, and TevloEngine.PlayerPrefs with its exception. All of
// them forward to internal calls; the script side adds the overloads with
// default arguments, the touch array, the two platform answers and the
// failure of a preference write.
namespace TevloEngine
{
// The key codes scripts name here; every other code 1..569 passes through
// as its number.
enum class KeyCode : int32_t
{
    None = 0,
    Mouse0 = 323,
    Mouse1 = 324,
    Mouse2 = 325,
    Mouse3 = 326,
    Mouse4 = 327,
    Mouse5 = 328,
    Mouse6 = 329,
};

enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};

// One finger of the current frame, as the shell's touch record holds it.
struct Touch
{
    int32_t m_FingerId;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta;
    int32_t m_TapCount;
    TouchPhase m_Phase;

    int32_t get_fingerId() { return m_FingerId; }
    Vector2 get_position() { return m_Position; }
    Vector2 get_deltaPosition() { return m_PositionDelta; }
    int32_t get_tapCount() { return m_TapCount; }
    TouchPhase get_phase() { return m_Phase; }
};

// Input's members in the order of its method rows. The bodies of its
// internal calls are expanded in InputTimePrefsApi.cpp over the engine's
// input manager and the host's touches (ScriptApi/Player/InputBindings.h).
#define TEVLO_INPUT_MEMBERS(X) \
    X(Input, StaticNamedRow, Private, void, StaticConstruct, (), (), .cctor) \
    X(Input, StaticRow, Public, bool, GetKey, (KeyCode key), (key)) \
    X(Input, StaticCall, Private, bool, GetKeyInt, (int32_t key), (key), { return NativeInputGetKeyInt(key); }) \
    X(Input, StaticRow, Public, bool, GetKeyDown, (KeyCode key), (key)) \
    X(Input, StaticCall, Private, bool, GetKeyDownInt, (int32_t key), (key), { return NativeInputGetKeyDownInt(key); }) \
    X(Input, StaticRow, Public, bool, GetKeyDown, (ScriptString* name), (name)) \
    X(Input, StaticCall, Private, bool, GetKeyDownString, (ScriptString* name), (name), { return NativeInputGetKeyDownString(name); }) \
    X(Input, StaticCall, Public, float, GetAxis, (ScriptString* axisName), (axisName), { return NativeInputGetAxis(axisName); }) \
    X(Input, StaticCall, Public, float, GetAxisRaw, (ScriptString* axisName), (axisName), { return NativeInputGetAxisRaw(axisName); }) \
    X(Input, StaticCall, Public, bool, GetButton, (ScriptString* buttonName), (buttonName), { return NativeInputGetButton(buttonName); }) \
    X(Input, StaticCall, Public, bool, GetButtonDown, (ScriptString* buttonName), (buttonName), { return NativeInputGetButtonDown(buttonName); }) \
    X(Input, StaticCall, Public, bool, GetMouseButton, (int32_t button), (button), { return NativeInputGetMouseButton(button); }) \
    X(Input, StaticCall, Public, bool, GetMouseButtonDown, (int32_t button), (button), { return NativeInputGetMouseButtonDown(button); }) \
    X(Input, StaticCall, Public, bool, GetMouseButtonUp, (int32_t button), (button), { return NativeInputGetMouseButtonUp(button); }) \
    X(Input, StaticCall, Public, void, ResetInputAxes, (), (), { NativeInputResetInputAxes(); }) \
    X(Input, StaticCall, Public, Vector3, get_mousePosition, (), (), { return ScriptVector(NativeInputGetMousePosition()); }) \
    X(Input, StaticCall, Public, Vector2, get_mouseScrollDelta, (), (), { const Vector3f delta = NativeInputGetMouseScrollDelta(); return Vector2{delta.x, delta.y}; }) \
    X(Input, StaticCall, Public, void, set_simulateMouseWithTouches, (bool value), (value), { NativeInputSetSimulateMouseWithTouches(value); }) \
    X(Input, StaticRow, Public, bool, get_mousePresent, (), ()) \
    X(Input, StaticRow, Public, bool, get_touchSupported, (), ()) \
    X(Input, StaticCall, Public, Vector3, get_acceleration, (), (), { return ScriptVector(NativeInputGetAcceleration()); }) \
    X(Input, StaticCall, Public, int32_t, get_touchCount, (), (), { return NativeInputGetTouchCount(); }) \
    X(Input, StaticCall, Public, Touch, GetTouch, (int32_t index), (index), { return ScriptTouch(NativeInputGetTouch(index)); }) \
    X(Input, StaticRow, Public, ScriptArrayOf<Touch>*, get_touches, (), ()) \
    X(Input, StaticCall, Public, void, set_imeCompositionMode, (IMECompositionMode value), (value), { NativeInputSetImeCompositionMode(int(value)); }) \
    X(Input, StaticCall, Public, ScriptString*, get_compositionString, (), (), { return NativeInputGetCompositionString(); }) \
    X(Input, StaticRow, Public, void, set_compositionCursorPos, (Vector2 value), (value)) \
    X(Input, StaticCall, Private, void, INTERNAL_set_compositionCursorPos, (Vector2* value), (value), { NativeInputSetCompositionCursorPos(&ScriptValueAs<Vector2f>(value)); })

struct Input : ScriptObject
{
    // The class's static constructor: Input keeps no state of its own.
    static void StaticConstruct() {}
    static bool GetKey(KeyCode key) { return GetKeyInt(int32_t(key)); }
    static bool GetKeyDown(KeyCode key) { return GetKeyDownInt(int32_t(key)); }
    static bool GetKeyDown(ScriptString* name) { return GetKeyDownString(name); }
    TEVLO_INPUT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    // This platform has no mouse of its own but always has a touch screen.
    static bool get_mousePresent() { return false; }
    static bool get_touchSupported() { return true; }
    // A new array every call, empty (never null) without touches.
    static ScriptArrayOf<Touch>* get_touches();
    static void set_compositionCursorPos(Vector2 value) { INTERNAL_set_compositionCursorPos(&value); }
};
TEVLO_INPUT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The clocks' doubles are handed to scripts as floats; without a time
// manager every value reads as zero. A time scale outside [0, 100] is refused
// and logged by the engine. The bodies are expanded in TimeBindings.cpp.
#define TEVLO_TIME_MEMBERS(X) \
    X(Time, StaticCall, Public, float, get_time, (), (), { const TimeManager* time = GetTimeManagerPtr(); return time != nullptr ? float(time->GetActiveClock().currentTime) : 0.0f; }) \
    X(Time, StaticCall, Public, float, get_deltaTime, (), (), { const TimeManager* time = GetTimeManagerPtr(); return time != nullptr ? time->GetActiveClock().deltaTime : 0.0f; }) \
    X(Time, StaticCall, Public, float, get_unscaledTime, (), (), { const TimeManager* time = GetTimeManagerPtr(); return time != nullptr ? float(time->GetUnscaledTime()) : 0.0f; }) \
    X(Time, StaticCall, Public, float, get_unscaledDeltaTime, (), (), { const TimeManager* time = GetTimeManagerPtr(); return time != nullptr ? float(time->GetUnscaledDeltaTime()) : 0.0f; }) \
    X(Time, StaticCall, Public, float, get_fixedDeltaTime, (), (), { const TimeManager* time = GetTimeManagerPtr(); return time != nullptr ? time->GetFixedDeltaTime() : 0.0f; }) \
    X(Time, StaticCall, Public, void, set_timeScale, (float value), (value), { if (TimeManager* time = GetTimeManagerPtr()) time->SetTimeScale(value); }) \
    X(Time, StaticCall, Public, int32_t, get_frameCount, (), (), { const TimeManager* time = GetTimeManagerPtr(); return time != nullptr ? time->GetFrameCount() : 0; }) \
    X(Time, StaticCall, Public, float, get_realtimeSinceStartup, (), (), { const TimeManager* time = GetTimeManagerPtr(); return time != nullptr ? float(time->GetRealtimeSinceStartup()) : 0.0f; })

struct Time : ScriptObject
{
    TEVLO_TIME_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_TIME_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct PlayerPrefsException : ScriptExceptionObject
{
    void Construct(ScriptString* error) { _message = error; }
};

// PlayerPrefs's members in the order of its method rows. The writes raise
// PlayerPrefsException when the store reports the write failed; the bodies
// of the internal calls are expanded in InputTimePrefsApi.cpp over the
// engine's preference store (Runtime/Mono/Bindings/PlayerPrefsBindings.h).
#define TEVLO_PLAYER_PREFS_MEMBERS(X) \
    X(PlayerPrefs, StaticCall, Private, bool, TrySetInt, (ScriptString* key, int32_t value), (key, value), { return NativePlayerPrefsTrySetInt(key, value); }) \
    X(PlayerPrefs, StaticCall, Private, bool, TrySetFloat, (ScriptString* key, float value), (key, value), { return NativePlayerPrefsTrySetFloat(key, value); }) \
    X(PlayerPrefs, StaticCall, Private, bool, TrySetSetString, (ScriptString* key, ScriptString* value), (key, value), { return NativePlayerPrefsTrySetSetString(key, value); }) \
    X(PlayerPrefs, StaticRow, Public, void, SetInt, (ScriptString* key, int32_t value), (key, value)) \
    X(PlayerPrefs, StaticRow, Public, void, SetFloat, (ScriptString* key, float value), (key, value)) \
    X(PlayerPrefs, StaticRow, Public, void, SetString, (ScriptString* key, ScriptString* value), (key, value)) \
    X(PlayerPrefs, StaticCall, Public, int32_t, GetInt, (ScriptString* key, int32_t defaultValue), (key, defaultValue), { return NativePlayerPrefsGetInt(key, defaultValue); }) \
    X(PlayerPrefs, Record, , , , , , DefaultValueRecord("0"), 1) \
    X(PlayerPrefs, StaticRow, Public, int32_t, GetInt, (ScriptString* key), (key)) \
    X(PlayerPrefs, Record, , , , , , ExcludeFromDocsRecord()) \
    X(PlayerPrefs, StaticCall, Public, float, GetFloat, (ScriptString* key, float defaultValue), (key, defaultValue), { return NativePlayerPrefsGetFloat(key, defaultValue); }) \
    X(PlayerPrefs, Record, , , , , , DefaultValueRecord("0.0F"), 1) \
    X(PlayerPrefs, StaticRow, Public, float, GetFloat, (ScriptString* key), (key)) \
    X(PlayerPrefs, Record, , , , , , ExcludeFromDocsRecord()) \
    X(PlayerPrefs, StaticCall, Public, ScriptString*, GetString, (ScriptString* key, ScriptString* defaultValue), (key, defaultValue), { return NativePlayerPrefsGetString(key, defaultValue); }) \
    X(PlayerPrefs, Record, , , , , , DefaultValueRecord("\"\""), 1) \
    X(PlayerPrefs, StaticRow, Public, ScriptString*, GetString, (ScriptString* key), (key)) \
    X(PlayerPrefs, Record, , , , , , ExcludeFromDocsRecord()) \
    X(PlayerPrefs, StaticCall, Public, bool, HasKey, (ScriptString* key), (key), { return NativePlayerPrefsHasKey(key); }) \
    X(PlayerPrefs, StaticCall, Public, void, DeleteKey, (ScriptString* key), (key), { NativePlayerPrefsDeleteKey(key); }) \
    X(PlayerPrefs, StaticCall, Public, void, DeleteAll, (), (), { NativePlayerPrefsDeleteAll(); })

struct PlayerPrefs : ScriptObject
{
    static void SetInt(ScriptString* key, int32_t value);
    static void SetFloat(ScriptString* key, float value);
    static void SetString(ScriptString* key, ScriptString* value);
    TEVLO_PLAYER_PREFS_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    static int32_t GetInt(ScriptString* key) { return GetInt(key, 0); }
    static float GetFloat(ScriptString* key) { return GetFloat(key, 0.0f); }
    static ScriptString* GetString(ScriptString* key);
};
TEVLO_PLAYER_PREFS_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// Registers the classes above into "TevloEngine.dll".
void RegisterInputTimePrefsClasses(ScriptImage* image);
// Their internal-call slots, for the test that every one resolves.
ScriptInternalCallSlot* const* GetInputTimePrefsInternalCallSlots(size_t& count);
// TevloEngine.Input's internal calls, derived from its member list.
InternalCallGroup GetInputBindings();
// TevloEngine.Time's internal calls, derived from its member list.
InternalCallGroup GetTimeBindings();
// TevloEngine.PlayerPrefs's internal calls, derived from its member list.
InternalCallGroup GetPlayerPrefsBindings();
} // namespace TevloEngine
