// The native side of TevloEngine.Input's internal calls, which are declared
// in the script class's member list: the input manager and the host's
// touches.
#include "ScriptApi/Player/InputBindings.h"
#include <string>
#include "Runtime/Core/Vector2.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Player/PlayerBindings.h"

// Only the function pointer is kept, and it is called afresh for each acceleration read. Passing
// null to SetInputAccelerationSource brings back the zero vector.
static AccelerationSource g_AccelerationSource = nullptr;

// Key codes 1..569 name keys; 0 is no key and reads as not pressed.
static int CheckedKeyCode(int key)
{
    // The upper bound is exclusive, so kKeyCodeCount itself is refused. Zero passes, which is why
    // the callers test for it before they ask the manager.
    if (key < 0 || key >= kKeyCodeCount)
        RaiseTevloException("Invalid KeyCode enum.");
    return key;
}

// Mouse buttons are not checked by the managed side: a button whose key code
// falls outside the key sets is refused like an invalid key.
static int MouseButtonKeyCode(int button)
{
    // The sum is made in 64 bits because button can be any int: added in 32 bits, one near
    // 2147483647 could overflow before the range test saw it. The cast back to int loses nothing,
    // as only codes below kKeyCodeCount get that far.
    long long code = (long long)kMouseButtonKeyCode + button;
    if (code < 0 || code >= kKeyCodeCount)
        RaiseTevloException("Invalid KeyCode enum.");
    return int(code);
}

bool NativeInputGetKeyInt(int key)
{
    // The key is checked before the manager is fetched, so an invalid code raises even while there
    // is no input manager. A valid code then simply reads as not pressed.
    int code = CheckedKeyCode(key);
    const InputManager* input = GetInputManagerPtr();
    return code != 0 && input != nullptr && input->GetKey(code);
}

bool NativeInputGetKeyDownInt(int key)
{
    int code = CheckedKeyCode(key);
    const InputManager* input = GetInputManagerPtr();
    return code != 0 && input != nullptr && input->GetKeyDown(code);
}

bool NativeInputGetKeyDownString(ScriptingStringPtr name)
{
    std::string text = ScriptingStringArgToCpp(name);
    int code = StringToKeyCode(text);
    // Code 0 means that the lookup found no key. Here it is an error, while the integer form reads
    // 0 as not pressed. The text stays in a local because the message needs it as well.
    if (code == 0)
        RaiseTevloException("Input Key named: %s is unknown", text.c_str());
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(code);
}

float NativeInputGetAxis(ScriptingStringPtr axisName)
{
    const InputManager* input = GetInputManagerPtr();
    // The name is converted only when a manager exists. Without one the axis reads as 0 and the
    // string is never looked at; the raw axis and the two button calls work the same way.
    return input != nullptr ? input->GetAxis(ScriptingStringArgToCpp(axisName)) : 0.0f;
}

float NativeInputGetAxisRaw(ScriptingStringPtr axisName)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxisRaw(ScriptingStringArgToCpp(axisName)) : 0.0f;
}

bool NativeInputGetButton(ScriptingStringPtr buttonName)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButton(ScriptingStringArgToCpp(buttonName));
}

bool NativeInputGetButtonDown(ScriptingStringPtr buttonName)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButtonDown(ScriptingStringArgToCpp(buttonName));
}

bool NativeInputGetMouseButton(int button)
{
    // Converting first keeps the order of the key calls: a button out of range raises whether or
    // not a manager exists.
    int code = MouseButtonKeyCode(button);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKey(code);
}

bool NativeInputGetMouseButtonDown(int button)
{
    int code = MouseButtonKeyCode(button);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(code);
}

bool NativeInputGetMouseButtonUp(int button)
{
    int code = MouseButtonKeyCode(button);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyUp(code);
}

int NativeInputGetTouchCount() { return GetHostInput().GetTouchCount(); }

HostTouch NativeInputGetTouch(int index)
{
    const HostInput& host = GetHostInput();
    // With two touches, indices 0 and 1 pass and 2 raises; with none, every index raises.
    if (index < 0 || index >= host.GetTouchCount())
        RaiseTevloException("Index out of bounds.");
    HostTouch touch;
    // The record is returned only after the host reports that it filled it, so a failed read
    // raises and hands no half-set touch to the script.
    if (!host.GetTouch(index, touch))
        RaiseTevloException("Internal error.");
    return touch;
}

Vector3f NativeInputGetAcceleration()
{
    return g_AccelerationSource != nullptr ? g_AccelerationSource() : Vector3f::zero;
}

Vector3f NativeInputGetMousePosition()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return Vector3f::zero;
    // The pointer is two-dimensional, so z is always 0 in the vector scripts receive.
    const Vector2f& p = input->GetMousePosition();
    return Vector3f(p.x, p.y, 0.0f);
}

Vector3f NativeInputGetMouseScrollDelta()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return Vector3f::zero;
    // The z added here is dropped again by Input's get_mouseScrollDelta, which returns only x and
    // y.
    const Vector2f& d = input->GetMouseScrollDelta();
    return Vector3f(d.x, d.y, 0.0f);
}

void NativeInputSetSimulateMouseWithTouches(bool value)
{
    // Without a manager the value is dropped, not kept for later, so a setting made too early has
    // to be made again.
    if (InputManager* input = GetInputManagerPtr())
        input->SetSimulateMouseWithTouches(value);
}

// The platform hook behind it is empty on this system: no axis, key or
// button state changes.
void NativeInputResetInputAxes() {}

void NativeInputSetImeCompositionMode(int value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMECompositionMode(value);
}

ScriptingStringPtr NativeInputGetCompositionString()
{
    const InputManager* input = GetInputManagerPtr();
    // The reference below needs a string that lives to the end of the call when there is no
    // manager, hence a named local.
    const std::string empty;
    const std::string& text = input != nullptr ? input->GetCompositionString() : empty;
    return ScriptingStringNewWithLength(text.data(), int(text.size()));
}

void NativeInputSetCompositionCursorPos(const Vector2f* value)
{
    // Input::set_compositionCursorPos passes the address of its own by-value parameter, so the
    // pointer is good only during this call.
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(*value);
}

void SetInputAccelerationSource(AccelerationSource source) { g_AccelerationSource = source; }
