// Internal calls of TevloEngine.Input over the input manager and the host's
// touches.
#include "ScriptApi/Player/InputBindings.h"
#include <string>
#include "Runtime/Core/Vector2.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Player/PlayerBindings.h"

static AccelerationSource g_AccelerationSource = nullptr;

// Key codes 1..569 name keys; 0 is no key and reads as not pressed.
static int CheckedKeyCode(int key)
{
    if (key < 0 || key >= kKeyCodeCount)
        RaiseTevloException("Invalid KeyCode enum.");
    return key;
}

// Mouse buttons are not checked by the managed side: a button whose key code
// falls outside the key sets is refused like an invalid key.
static int MouseButtonKeyCode(int button)
{
    long long code = (long long)kMouseButtonKeyCode + button;
    if (code < 0 || code >= kKeyCodeCount)
        RaiseTevloException("Invalid KeyCode enum.");
    return int(code);
}

bool Input_CUSTOM_GetKeyInt(int key)
{
    int code = CheckedKeyCode(key);
    const InputManager* input = GetInputManagerPtr();
    return code != 0 && input != nullptr && input->GetKey(code);
}

bool Input_CUSTOM_GetKeyDownInt(int key)
{
    int code = CheckedKeyCode(key);
    const InputManager* input = GetInputManagerPtr();
    return code != 0 && input != nullptr && input->GetKeyDown(code);
}

bool Input_CUSTOM_GetKeyDownString(ScriptingStringPtr name)
{
    std::string text = ScriptingStringArgToCpp(name);
    int code = StringToKeyCode(text);
    if (code == 0)
        RaiseTevloException("Input Key named: %s is unknown", text.c_str());
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(code);
}

float Input_CUSTOM_GetAxis(ScriptingStringPtr axisName)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxis(ScriptingStringArgToCpp(axisName)) : 0.0f;
}

float Input_CUSTOM_GetAxisRaw(ScriptingStringPtr axisName)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxisRaw(ScriptingStringArgToCpp(axisName)) : 0.0f;
}

bool Input_CUSTOM_GetButton(ScriptingStringPtr buttonName)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButton(ScriptingStringArgToCpp(buttonName));
}

bool Input_CUSTOM_GetButtonDown(ScriptingStringPtr buttonName)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButtonDown(ScriptingStringArgToCpp(buttonName));
}

bool Input_CUSTOM_GetMouseButton(int button)
{
    int code = MouseButtonKeyCode(button);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKey(code);
}

bool Input_CUSTOM_GetMouseButtonDown(int button)
{
    int code = MouseButtonKeyCode(button);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(code);
}

bool Input_CUSTOM_GetMouseButtonUp(int button)
{
    int code = MouseButtonKeyCode(button);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyUp(code);
}

int Input_Get_Custom_PropTouchCount() { return GetHostInput().GetTouchCount(); }

HostTouch Input_CUSTOM_GetTouch(int index)
{
    const HostInput& host = GetHostInput();
    if (index < 0 || index >= host.GetTouchCount())
        RaiseTevloException("Index out of bounds.");
    HostTouch touch;
    if (!host.GetTouch(index, touch))
        RaiseTevloException("Internal error.");
    return touch;
}

Vector3f Input_Get_Custom_PropAcceleration()
{
    return g_AccelerationSource != nullptr ? g_AccelerationSource() : Vector3f::zero;
}

Vector3f Input_Get_Custom_PropMousePosition()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return Vector3f::zero;
    const Vector2f& p = input->GetMousePosition();
    return Vector3f(p.x, p.y, 0.0f);
}

Vector3f Input_Get_Custom_PropMouseScrollDelta()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return Vector3f::zero;
    const Vector2f& d = input->GetMouseScrollDelta();
    return Vector3f(d.x, d.y, 0.0f);
}

void Input_Set_Custom_PropSimulateMouseWithTouches(bool value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetSimulateMouseWithTouches(value);
}

// The platform hook behind it is empty on this system: no axis, key or
// button state changes.
void Input_CUSTOM_ResetInputAxes() {}

void Input_Set_Custom_PropImeCompositionMode(int value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMECompositionMode(value);
}

ScriptingStringPtr Input_Get_Custom_PropCompositionString()
{
    const InputManager* input = GetInputManagerPtr();
    const std::string empty;
    const std::string& text = input != nullptr ? input->GetCompositionString() : empty;
    return ScriptingStringNewWithLength(text.data(), int(text.size()));
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(*value);
}

const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Input::GetKeyInt", &Input_CUSTOM_GetKeyInt),
    BindInternalCall("TevloEngine.Input::GetKeyDownInt", &Input_CUSTOM_GetKeyDownInt),
    BindInternalCall("TevloEngine.Input::GetKeyDownString", &Input_CUSTOM_GetKeyDownString),
    BindInternalCall("TevloEngine.Input::GetAxis", &Input_CUSTOM_GetAxis),
    BindInternalCall("TevloEngine.Input::GetAxisRaw", &Input_CUSTOM_GetAxisRaw),
    BindInternalCall("TevloEngine.Input::GetButton", &Input_CUSTOM_GetButton),
    BindInternalCall("TevloEngine.Input::GetButtonDown", &Input_CUSTOM_GetButtonDown),
    BindInternalCall("TevloEngine.Input::GetMouseButton", &Input_CUSTOM_GetMouseButton),
    BindInternalCall("TevloEngine.Input::GetMouseButtonDown", &Input_CUSTOM_GetMouseButtonDown),
    BindInternalCall("TevloEngine.Input::GetMouseButtonUp", &Input_CUSTOM_GetMouseButtonUp),
    BindInternalCall("TevloEngine.Input::get_touchCount", &Input_Get_Custom_PropTouchCount),
    BindInternalCall("TevloEngine.Input::GetTouch", &Input_CUSTOM_GetTouch),
    BindInternalCall("TevloEngine.Input::get_acceleration", &Input_Get_Custom_PropAcceleration),
    BindInternalCall("TevloEngine.Input::get_mousePosition", &Input_Get_Custom_PropMousePosition),
    BindInternalCall("TevloEngine.Input::get_mouseScrollDelta", &Input_Get_Custom_PropMouseScrollDelta),
    BindInternalCall("TevloEngine.Input::set_simulateMouseWithTouches", &Input_Set_Custom_PropSimulateMouseWithTouches),
    BindInternalCall("TevloEngine.Input::ResetInputAxes", &Input_CUSTOM_ResetInputAxes),
    BindInternalCall("TevloEngine.Input::set_imeCompositionMode", &Input_Set_Custom_PropImeCompositionMode),
    BindInternalCall("TevloEngine.Input::get_compositionString", &Input_Get_Custom_PropCompositionString),
    BindInternalCall("TevloEngine.Input::INTERNAL_set_compositionCursorPos", &Input_CUSTOM_INTERNAL_set_compositionCursorPos),
};

InternalCallGroup GetInputBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}

void SetInputAccelerationSource(AccelerationSource source) { g_AccelerationSource = source; }
