/*
 * Backs each script keyboard object with a native one and forwards its requests to the shell's
 * keyboard functions. Opening creates the native object, which shows the keyboard at once, and
 * stores its address in the script object's pointer field; later calls read it back from there,
 * and closing clears it. Because the text and the status live in the shell and not in these
 * objects, two open script objects see the same keyboard. The installer at the end registers these
 * calls together with the notification and movie groups.
 */
#include "Classes/OnScreenKeyboard.h"
#include "Classes/KeyboardDelegate.h"
#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "ScriptApi/Services/PlatformServicesApi.h"

// The placeholder is copied because SetActive(true) needs it again long after the caller's string
// is gone. The text is passed on and not stored, since the shell keeps it.
OnScreenKeyboard::OnScreenKeyboard(const char* text, int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
    const char* placeholder)
    : m_KeyboardType(keyboardType), m_Placeholder(placeholder != nullptr ? placeholder : ""), m_Autocorrection(autocorrection),
      m_Multiline(multiline), m_Secure(secure), m_Alert(alert)
{
    TevloKeyboardShow(keyboardType, autocorrection, multiline, secure, alert, text, m_Placeholder.c_str());
}

bool OnScreenKeyboard::IsActive() const { return TevloKeyboardIsActive(); }
bool OnScreenKeyboard::IsDone() const { return TevloKeyboardIsDone(); }
bool OnScreenKeyboard::WasCanceled() const { return TevloKeyboardWasCanceled(); }
void OnScreenKeyboard::SetInputHidden(bool hidden) { TevloKeyboardSetInputHidden(hidden); }
std::string OnScreenKeyboard::GetText() const { return TevloKeyboardGetText(); }
void OnScreenKeyboard::SetText(const char* text) { TevloKeyboardSetText(text); }

void OnScreenKeyboard::SetActive(bool active)
{
    if (!active)
    {
        TevloKeyboardHide();
        return;
    }
    // A null text: the shell keeps the text typed so far.
    TevloKeyboardShow(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, nullptr, m_Placeholder.c_str());
}

void OnScreenKeyboard::Hide() { TevloKeyboardHide(); }

// ---- The internal calls of TevloEngine.TouchScreenKeyboard and iPhone,
// declared in the script classes' member lists

namespace
{
using TevloEngine::TouchScreenKeyboard;

// Null for an object that was closed or holds no keyboard; the accessors below then answer false
// or empty text, or do nothing.
OnScreenKeyboard* ShellKeyboardOf(TouchScreenKeyboard* self)
{
    return self != nullptr ? static_cast<OnScreenKeyboard*>(GetScriptingPointerField(self)) : nullptr;
}

void OpenShellKeyboard(TouchScreenKeyboard* self, TevloEngine::TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
    ScriptString* text, ScriptString* textPlaceholder)
{
    if (self == nullptr || arguments == nullptr)
        return;
    const std::string utf8Text = ScriptingStringArgToCpp(text);
    const std::string utf8Placeholder = ScriptingStringArgToCpp(textPlaceholder);
    // A null script string is passed on as null and not as "", since null tells the shell to keep
    // the text typed so far. The converted strings are locals that outlive the constructor call.
    OnScreenKeyboard* keyboard = TEVLO_NEW(OnScreenKeyboard, kMemInput)(text != nullptr ? utf8Text.c_str() : nullptr,
        int(arguments->keyboardType), arguments->autocorrection != 0, arguments->multiline != 0, arguments->secure != 0,
        arguments->alert != 0, utf8Placeholder.c_str());
    SetScriptingPointerField(self, keyboard);
}

void CloseShellKeyboard(TouchScreenKeyboard* self)
{
    OnScreenKeyboard* keyboard = ShellKeyboardOf(self);
    if (keyboard == nullptr)
        return;
    // Cleared before the delete, so a second close finds null and returns. Deleting does not hide
    // a keyboard that is on the screen.
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(keyboard, kMemInput);
}

ScriptString* ShellKeyboardText(TouchScreenKeyboard* self)
{
    OnScreenKeyboard* keyboard = ShellKeyboardOf(self);
    // Without a native keyboard the script gets an empty string, not a null one.
    const std::string text = keyboard != nullptr ? keyboard->GetText() : std::string();
    return ScriptingStringNewWithLength(text.data(), int(text.size()));
}

void SetShellKeyboardText(TouchScreenKeyboard* self, ScriptString* value)
{
    if (OnScreenKeyboard* keyboard = ShellKeyboardOf(self))
        keyboard->SetText(ScriptingStringArgToCpp(value).c_str());
}

bool IsShellKeyboardActive(TouchScreenKeyboard* self)
{
    OnScreenKeyboard* keyboard = ShellKeyboardOf(self);
    return keyboard != nullptr && keyboard->IsActive();
}

void SetShellKeyboardActive(TouchScreenKeyboard* self, bool value)
{
    if (OnScreenKeyboard* keyboard = ShellKeyboardOf(self))
        keyboard->SetActive(value);
}

bool IsShellKeyboardDone(TouchScreenKeyboard* self)
{
    OnScreenKeyboard* keyboard = ShellKeyboardOf(self);
    return keyboard != nullptr && keyboard->IsDone();
}

bool WasShellKeyboardCanceled(TouchScreenKeyboard* self)
{
    OnScreenKeyboard* keyboard = ShellKeyboardOf(self);
    return keyboard != nullptr && keyboard->WasCanceled();
}
} // namespace

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_ENTRIES(TEVLO_TOUCH_SCREEN_KEYBOARD_MEMBERS)
TEVLO_SCRIPT_CALL_ENTRIES(TEVLO_IPHONE_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetPlatformServicesBindings, TEVLO_TOUCH_SCREEN_KEYBOARD_MEMBERS, TEVLO_IPHONE_MEMBERS)
} // namespace TevloEngine

void InstallPlatformServicesInternalCalls()
{
    // The functions that build the groups are handed over here, not finished groups.
    AddInternalCallGroup(&TevloEngine::GetPlatformServicesBindings);
    AddInternalCallGroup(&TevloEngine::GetNotificationServicesBindings);
    AddInternalCallGroup(&TevloEngine::GetFullScreenMovieBindings);
}
