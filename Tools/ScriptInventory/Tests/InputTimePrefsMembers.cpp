// The engine's input, touch, time and preference classes ("TevloEngine.dll"),
// with the internal calls their members reach.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace InputTimePrefsInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
#define V2 TE "Vector2"
#define V3 TE "Vector3"
#define IN TE "Input"
#define TOUCH TE "Touch"
#define PH TE "TouchPhase"
#define KC TE "KeyCode"
#define IME TE "IMECompositionMode"
#define TIME TE "Time"
#define PP TE "PlayerPrefs"
// A static member and the internal call of the same name and parameters.
#define CALL(klass, name, parameters, call, result) Static(klass, name, parameters, result), InternalCall(klass, name "(" call ")")

const InventoryRow kRows[] = {
    // ---- Touches and the enumerations
    ValueType(TOUCH),
    Field(TOUCH, "m_FingerId", I),
    Field(TOUCH, "m_Position", V2),
    Field(TOUCH, "m_RawPosition", V2),
    Field(TOUCH, "m_PositionDelta", V2),
    Field(TOUCH, "m_TimeDelta", F),
    Field(TOUCH, "m_TapCount", I),
    Field(TOUCH, "m_Phase", PH),
    Get(TOUCH, "get_fingerId", I),
    Get(TOUCH, "get_position", V2),
    Get(TOUCH, "get_deltaPosition", V2),
    Get(TOUCH, "get_tapCount", I),
    Get(TOUCH, "get_phase", PH),
    Enum(PH),
    EnumValue(PH, "Began", "0"),
    EnumValue(PH, "Moved", "1"),
    EnumValue(PH, "Stationary", "2"),
    EnumValue(PH, "Ended", "3"),
    EnumValue(PH, "Canceled", "4"),
    Enum(KC),
    EnumValue(KC, "None", "0"),
    EnumValue(KC, "Mouse0", "323"),
    EnumValue(KC, "Mouse1", "324"),
    EnumValue(KC, "Mouse2", "325"),
    EnumValue(KC, "Mouse3", "326"),
    EnumValue(KC, "Mouse4", "327"),
    EnumValue(KC, "Mouse5", "328"),
    EnumValue(KC, "Mouse6", "329"),
    Enum(IME),
    EnumValue(IME, "Auto", "0"),
    EnumValue(IME, "On", "1"),
    EnumValue(IME, "Off", "2"),
    Base(TE "PlayerPrefsException", "System.Exception"),
    Method(TE "PlayerPrefsException", ".ctor", S, V),

    // ---- Input
    Static(IN, "GetKey", KC, B),
    CALL(IN, "GetKeyInt", I, "System.Int32", B),
    Static(IN, "GetKeyDown", KC, B),
    CALL(IN, "GetKeyDownInt", I, "System.Int32", B),
    Static(IN, "GetKeyDown", S, B),
    CALL(IN, "GetKeyDownString", S, "System.String", B),
    CALL(IN, "GetAxis", S, "System.String", F),
    CALL(IN, "GetAxisRaw", S, "System.String", F),
    CALL(IN, "GetButton", S, "System.String", B),
    CALL(IN, "GetButtonDown", S, "System.String", B),
    CALL(IN, "GetMouseButton", I, "System.Int32", B),
    CALL(IN, "GetMouseButtonDown", I, "System.Int32", B),
    CALL(IN, "GetMouseButtonUp", I, "System.Int32", B),
    CALL(IN, "ResetInputAxes", "", "", V),
    CALL(IN, "get_mousePosition", "", "", V3),
    CALL(IN, "get_mouseScrollDelta", "", "", V2),
    CALL(IN, "set_simulateMouseWithTouches", B, "System.Boolean", V),
    CALL(IN, "get_acceleration", "", "", V3),
    CALL(IN, "get_touchCount", "", "", I),
    CALL(IN, "GetTouch", I, "System.Int32", TOUCH),
    CALL(IN, "set_imeCompositionMode", IME, "TevloEngine.IMECompositionMode", V),
    CALL(IN, "get_compositionString", "", "", S),
    Static(IN, "set_compositionCursorPos", V2, V),
    CALL(IN, "INTERNAL_set_compositionCursorPos", V2 "&", "TevloEngine.Vector2&", V),
    Static(IN, "get_mousePresent", "", B),
    Static(IN, "get_touchSupported", "", B),
    Static(IN, "get_touches", "", TOUCH "[]"),

    // ---- Time
    CALL(TIME, "get_time", "", "", F),
    CALL(TIME, "get_deltaTime", "", "", F),
    CALL(TIME, "get_unscaledTime", "", "", F),
    CALL(TIME, "get_unscaledDeltaTime", "", "", F),
    CALL(TIME, "get_fixedDeltaTime", "", "", F),
    CALL(TIME, "set_timeScale", F, "System.Single", V),
    CALL(TIME, "get_frameCount", "", "", I),
    CALL(TIME, "get_realtimeSinceStartup", "", "", F),

    // ---- Preferences
    Static(PP, "SetInt", S "," I, V),
    Static(PP, "SetFloat", S "," F, V),
    Static(PP, "SetString", S "," S, V),
    CALL(PP, "TrySetInt", S "," I, "System.String,System.Int32", B),
    CALL(PP, "TrySetFloat", S "," F, "System.String,System.Single", B),
    CALL(PP, "TrySetSetString", S "," S, "System.String,System.String", B),
    CALL(PP, "GetInt", S "," I, "System.String,System.Int32", I),
    Static(PP, "GetInt", S, I),
    CALL(PP, "GetFloat", S "," F, "System.String,System.Single", F),
    Static(PP, "GetFloat", S, F),
    CALL(PP, "GetString", S "," S, "System.String,System.String", S),
    Static(PP, "GetString", S, S),
    CALL(PP, "HasKey", S, "System.String", B),
    CALL(PP, "DeleteKey", S, "System.String", V),
    CALL(PP, "DeleteAll", "", "", V),
};
} // namespace InputTimePrefsInventory

TEVLO_INVENTORY_MEMBERS(InputTimeAndPreferences, "TevloEngine", InputTimePrefsInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef V2
#undef V3
#undef IN
#undef TOUCH
#undef PH
#undef KC
#undef IME
#undef TIME
#undef PP
#undef CALL
