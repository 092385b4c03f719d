// TevloEngine.Input, Touch, Time, PlayerPrefs and PlayerPrefsException over
// the engine's input, time and preference calls.
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include <bit>
#include <cstddef>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Bindings/PlayerPrefsBindings.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/InputBindings.h"

namespace TevloEngine
{
static_assert(sizeof(Vector2) == sizeof(Vector2f) && offsetof(Vector2, y) == offsetof(Vector2f, y));
static_assert(sizeof(Vector3) == sizeof(Vector3f) && offsetof(Vector3, z) == offsetof(Vector3f, z));

namespace
{
#define IN_SLOT(var, fn, name) ScriptInternalCallSlotT<decltype(::fn)> var{"TevloEngine.Input::" name}
IN_SLOT(s_GetKeyInt, Input_CUSTOM_GetKeyInt, "GetKeyInt(System.Int32)");
IN_SLOT(s_GetKeyDownInt, Input_CUSTOM_GetKeyDownInt, "GetKeyDownInt(System.Int32)");
IN_SLOT(s_GetKeyDownString, Input_CUSTOM_GetKeyDownString, "GetKeyDownString(System.String)");
IN_SLOT(s_GetAxis, Input_CUSTOM_GetAxis, "GetAxis(System.String)");
IN_SLOT(s_GetAxisRaw, Input_CUSTOM_GetAxisRaw, "GetAxisRaw(System.String)");
IN_SLOT(s_GetButton, Input_CUSTOM_GetButton, "GetButton(System.String)");
IN_SLOT(s_GetButtonDown, Input_CUSTOM_GetButtonDown, "GetButtonDown(System.String)");
IN_SLOT(s_GetMouseButton, Input_CUSTOM_GetMouseButton, "GetMouseButton(System.Int32)");
IN_SLOT(s_GetMouseButtonDown, Input_CUSTOM_GetMouseButtonDown, "GetMouseButtonDown(System.Int32)");
IN_SLOT(s_GetMouseButtonUp, Input_CUSTOM_GetMouseButtonUp, "GetMouseButtonUp(System.Int32)");
IN_SLOT(s_ResetInputAxes, Input_CUSTOM_ResetInputAxes, "ResetInputAxes()");
IN_SLOT(s_get_mousePosition, Input_Get_Custom_PropMousePosition, "get_mousePosition()");
IN_SLOT(s_get_mouseScrollDelta, Input_Get_Custom_PropMouseScrollDelta, "get_mouseScrollDelta()");
IN_SLOT(s_set_simulateMouseWithTouches, Input_Set_Custom_PropSimulateMouseWithTouches, "set_simulateMouseWithTouches(System.Boolean)");
IN_SLOT(s_get_acceleration, Input_Get_Custom_PropAcceleration, "get_acceleration()");
IN_SLOT(s_get_touchCount, Input_Get_Custom_PropTouchCount, "get_touchCount()");
IN_SLOT(s_GetTouch, Input_CUSTOM_GetTouch, "GetTouch(System.Int32)");
IN_SLOT(s_set_imeCompositionMode, Input_Set_Custom_PropImeCompositionMode, "set_imeCompositionMode(TevloEngine.IMECompositionMode)");
IN_SLOT(s_get_compositionString, Input_Get_Custom_PropCompositionString, "get_compositionString()");
IN_SLOT(s_set_compositionCursorPos, Input_CUSTOM_INTERNAL_set_compositionCursorPos,
    "INTERNAL_set_compositionCursorPos(TevloEngine.Vector2&)");
#undef IN_SLOT

ScriptInternalCallSlot* const kSlots[] = {
    &s_GetKeyInt, &s_GetKeyDownInt, &s_GetKeyDownString, &s_GetAxis, &s_GetAxisRaw, &s_GetButton, &s_GetButtonDown,
    &s_GetMouseButton, &s_GetMouseButtonDown, &s_GetMouseButtonUp, &s_ResetInputAxes, &s_get_mousePosition,
    &s_get_mouseScrollDelta, &s_set_simulateMouseWithTouches, &s_get_acceleration, &s_get_touchCount, &s_GetTouch,
    &s_set_imeCompositionMode, &s_get_compositionString, &s_set_compositionCursorPos,
};

Vector3 Script(const Vector3f& v) { return std::bit_cast<Vector3>(v); }
Vector2 Script(const Vector2f& v) { return std::bit_cast<Vector2>(v); }

[[noreturn]] void RaiseCouldNotStore()
{
    ScriptClass* klass = ScriptClassSlot<PlayerPrefsException>::klass;
    ScriptRaise(ScriptExceptionNew(klass->image, "TevloEngine", "PlayerPrefsException", "Could not store preference value"));
}
} // namespace

// ---- Input

bool Input::GetKeyInt(int32_t key) { return s_GetKeyInt(key); }
bool Input::GetKeyDownInt(int32_t key) { return s_GetKeyDownInt(key); }
bool Input::GetKeyDownString(ScriptString* name) { return s_GetKeyDownString(name); }
float Input::GetAxis(ScriptString* axisName) { return s_GetAxis(axisName); }
float Input::GetAxisRaw(ScriptString* axisName) { return s_GetAxisRaw(axisName); }
bool Input::GetButton(ScriptString* buttonName) { return s_GetButton(buttonName); }
bool Input::GetButtonDown(ScriptString* buttonName) { return s_GetButtonDown(buttonName); }
bool Input::GetMouseButton(int32_t button) { return s_GetMouseButton(button); }
bool Input::GetMouseButtonDown(int32_t button) { return s_GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int32_t button) { return s_GetMouseButtonUp(button); }
void Input::ResetInputAxes() { s_ResetInputAxes(); }
Vector3 Input::get_mousePosition() { return Script(s_get_mousePosition()); }
Vector2 Input::get_mouseScrollDelta()
{
    // The engine answers the scroll as a vector with z = 0.
    Vector3f delta = s_get_mouseScrollDelta();
    return {delta.x, delta.y};
}
void Input::set_simulateMouseWithTouches(bool value) { s_set_simulateMouseWithTouches(value); }
Vector3 Input::get_acceleration() { return Script(s_get_acceleration()); }
int32_t Input::get_touchCount() { return s_get_touchCount(); }

Touch Input::GetTouch(int32_t index)
{
    HostTouch record = s_GetTouch(index);
    Touch touch;
    touch.m_FingerId = record.fingerId;
    touch.m_Position = Script(record.position);
    touch.m_RawPosition = Script(record.rawPosition);
    touch.m_PositionDelta = Script(record.deltaPosition);
    touch.m_TimeDelta = record.deltaTime;
    touch.m_TapCount = record.tapCount;
    touch.m_Phase = TouchPhase(record.phase);
    return touch;
}

ScriptArrayOf<Touch>* Input::get_touches()
{
    int32_t count = get_touchCount();
    auto* touches = static_cast<ScriptArrayOf<Touch>*>(ScriptArrayNew(ScriptClassSlot<Touch>::klass, count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
        touches->Data()[i] = GetTouch(i);
    return touches;
}

void Input::set_imeCompositionMode(IMECompositionMode value) { s_set_imeCompositionMode(int(value)); }
ScriptString* Input::get_compositionString() { return s_get_compositionString(); }
void Input::INTERNAL_set_compositionCursorPos(Vector2* value) { s_set_compositionCursorPos(reinterpret_cast<const Vector2f*>(value)); }


// ---- PlayerPrefs

void PlayerPrefs::SetInt(ScriptString* key, int32_t value)
{
    if (!TrySetInt(key, value))
        RaiseCouldNotStore();
}
void PlayerPrefs::SetFloat(ScriptString* key, float value)
{
    if (!TrySetFloat(key, value))
        RaiseCouldNotStore();
}
void PlayerPrefs::SetString(ScriptString* key, ScriptString* value)
{
    if (!TrySetSetString(key, value))
        RaiseCouldNotStore();
}
ScriptString* PlayerPrefs::GetString(ScriptString* key) { return GetString(key, ScriptStringNew("")); }

TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_PLAYER_PREFS_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetPlayerPrefsBindings, TEVLO_PLAYER_PREFS_MEMBERS)

// ---- Registration

void RegisterInputTimePrefsClasses(ScriptImage* image)
{
    const char* const ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    constexpr uint32_t kPrivate = kScriptMethodPrivate;
    ScriptRegisterEnum<KeyCode>(image, ns, "KeyCode",
        {{"None", KeyCode::None}, {"Mouse0", KeyCode::Mouse0}, {"Mouse1", KeyCode::Mouse1}, {"Mouse2", KeyCode::Mouse2},
            {"Mouse3", KeyCode::Mouse3}, {"Mouse4", KeyCode::Mouse4}, {"Mouse5", KeyCode::Mouse5}, {"Mouse6", KeyCode::Mouse6}});
    ScriptRegisterEnum<TouchPhase>(image, ns, "TouchPhase",
        {{"Began", TouchPhase::Began}, {"Moved", TouchPhase::Moved}, {"Stationary", TouchPhase::Stationary}, {"Ended", TouchPhase::Ended},
            {"Canceled", TouchPhase::Canceled}});
    ScriptRegisterEnum<IMECompositionMode>(image, ns, "IMECompositionMode",
        {{"Auto", IMECompositionMode::Auto}, {"On", IMECompositionMode::On}, {"Off", IMECompositionMode::Off}});
    ScriptClassBuilder<Touch>(image, ns, "Touch", nullptr)
        .Field("m_FingerId", &Touch::m_FingerId, kScriptFieldPrivate)
        .Field("m_Position", &Touch::m_Position, kScriptFieldPrivate)
        .Field("m_RawPosition", &Touch::m_RawPosition, kScriptFieldPrivate)
        .Field("m_PositionDelta", &Touch::m_PositionDelta, kScriptFieldPrivate)
        .Field("m_TimeDelta", &Touch::m_TimeDelta, kScriptFieldPrivate)
        .Field("m_TapCount", &Touch::m_TapCount, kScriptFieldPrivate)
        .Field("m_Phase", &Touch::m_Phase, kScriptFieldPrivate)
        .Method<&Touch::get_fingerId>("get_fingerId")
        .Method<&Touch::get_position>("get_position")
        .Method<&Touch::get_deltaPosition>("get_deltaPosition")
        .Method<&Touch::get_tapCount>("get_tapCount")
        .Method<&Touch::get_phase>("get_phase");
    ScriptClassBuilder<Input>(image, ns, "Input", corlib.objectClass, kSealed)
        .Method<&Input::StaticConstruct>(".cctor", kScriptMethodPrivate)
        .Method<static_cast<bool (*)(KeyCode)>(&Input::GetKey)>("GetKey")
        .Method<&Input::GetKeyInt>("GetKeyInt", kPrivate)
        .Method<static_cast<bool (*)(KeyCode)>(&Input::GetKeyDown)>("GetKeyDown")
        .Method<&Input::GetKeyDownInt>("GetKeyDownInt", kPrivate)
        .Method<static_cast<bool (*)(ScriptString*)>(&Input::GetKeyDown)>("GetKeyDown")
        .Method<&Input::GetKeyDownString>("GetKeyDownString", kPrivate)
        .Method<&Input::GetAxis>("GetAxis")
        .Method<&Input::GetAxisRaw>("GetAxisRaw")
        .Method<&Input::GetButton>("GetButton")
        .Method<&Input::GetButtonDown>("GetButtonDown")
        .Method<&Input::GetMouseButton>("GetMouseButton")
        .Method<&Input::GetMouseButtonDown>("GetMouseButtonDown")
        .Method<&Input::GetMouseButtonUp>("GetMouseButtonUp")
        .Method<&Input::ResetInputAxes>("ResetInputAxes")
        .Method<&Input::get_mousePosition>("get_mousePosition")
        .Method<&Input::get_mouseScrollDelta>("get_mouseScrollDelta")
        .Method<&Input::set_simulateMouseWithTouches>("set_simulateMouseWithTouches")
        .Method<&Input::get_mousePresent>("get_mousePresent")
        .Method<&Input::get_touchSupported>("get_touchSupported")
        .Method<&Input::get_acceleration>("get_acceleration")
        .Method<&Input::get_touchCount>("get_touchCount")
        .Method<&Input::GetTouch>("GetTouch")
        .Method<&Input::get_touches>("get_touches")
        .Method<&Input::set_imeCompositionMode>("set_imeCompositionMode")
        .Method<&Input::get_compositionString>("get_compositionString")
        .Method<&Input::set_compositionCursorPos>("set_compositionCursorPos")
        .Method<&Input::INTERNAL_set_compositionCursorPos>("INTERNAL_set_compositionCursorPos", kPrivate);
    ScriptClassBuilder<Time>(image, ns, "Time", corlib.objectClass, kSealed)
        TEVLO_TIME_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<PlayerPrefsException>(image, ns, "PlayerPrefsException", corlib.exceptionClass, kSealed)
        .Method<&PlayerPrefsException::Construct>(".ctor");
    ScriptClassBuilder<PlayerPrefs>(image, ns, "PlayerPrefs", corlib.objectClass, kSealed)
        TEVLO_PLAYER_PREFS_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}

ScriptInternalCallSlot* const* GetInputTimePrefsInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
