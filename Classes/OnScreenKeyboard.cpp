#include "Classes/OnScreenKeyboard.h"
#include "Classes/KeyboardDelegate.h"
#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "ScriptApi/Services/PlatformServicesBindings.h"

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
    const std::string kept = TevloKeyboardGetText();
    TevloKeyboardShow(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, kept.c_str(), m_Placeholder.c_str());
}

void OnScreenKeyboard::Hide() { TevloKeyboardHide(); }

namespace
{
OnScreenKeyboard* KeyboardOf(ScriptingObjectPtr self)
{
    return self != nullptr ? static_cast<OnScreenKeyboard*>(GetScriptingPointerField(self)) : nullptr;
}
} // namespace

void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self,
    TouchScreenKeyboardConstructorArguments* arguments, ScriptingStringPtr text, ScriptingStringPtr textPlaceholder)
{
    if (self == nullptr || arguments == nullptr)
        return;
    const std::string utf8Text = ScriptingStringArgToCpp(text);
    const std::string utf8Placeholder = ScriptingStringArgToCpp(textPlaceholder);
    OnScreenKeyboard* keyboard = TEVLO_NEW(OnScreenKeyboard, kMemInput)(text != nullptr ? utf8Text.c_str() : nullptr,
        int(arguments->keyboardType), arguments->autocorrection != 0, arguments->multiline != 0, arguments->secure != 0,
        arguments->alert != 0, utf8Placeholder.c_str());
    SetScriptingPointerField(self, keyboard);
}

void TouchScreenKeyboard_CUSTOM_Destroy(ScriptingObjectPtr self)
{
    OnScreenKeyboard* keyboard = KeyboardOf(self);
    if (keyboard == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(keyboard, kMemInput);
}

ScriptingStringPtr TouchScreenKeyboard_Get_Custom_PropText(ScriptingObjectPtr self)
{
    OnScreenKeyboard* keyboard = KeyboardOf(self);
    const std::string text = keyboard != nullptr ? keyboard->GetText() : std::string();
    return ScriptingStringNewWithLength(text.data(), int(text.size()));
}

void TouchScreenKeyboard_Set_Custom_PropText(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    if (OnScreenKeyboard* keyboard = KeyboardOf(self))
        keyboard->SetText(ScriptingStringArgToCpp(value).c_str());
}

void TouchScreenKeyboard_Set_Custom_PropHideInput(bool value) { TevloKeyboardSetInputHidden(value); }

bool TouchScreenKeyboard_Get_Custom_PropActive(ScriptingObjectPtr self)
{
    OnScreenKeyboard* keyboard = KeyboardOf(self);
    return keyboard != nullptr && keyboard->IsActive();
}

void TouchScreenKeyboard_Set_Custom_PropActive(ScriptingObjectPtr self, bool value)
{
    if (OnScreenKeyboard* keyboard = KeyboardOf(self))
        keyboard->SetActive(value);
}

bool TouchScreenKeyboard_Get_Custom_PropDone(ScriptingObjectPtr self)
{
    OnScreenKeyboard* keyboard = KeyboardOf(self);
    return keyboard != nullptr && keyboard->IsDone();
}

bool TouchScreenKeyboard_Get_Custom_PropWasCanceled(ScriptingObjectPtr self)
{
    OnScreenKeyboard* keyboard = KeyboardOf(self);
    return keyboard != nullptr && keyboard->WasCanceled();
}

int iPhone_Get_Custom_PropGeneration() { return GetHostDeviceGeneration(); }

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
        &TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper),
    BindInternalCall("TevloEngine.TouchScreenKeyboard::Destroy", &TouchScreenKeyboard_CUSTOM_Destroy),
    BindInternalCall("TevloEngine.TouchScreenKeyboard::get_text", &TouchScreenKeyboard_Get_Custom_PropText),
    BindInternalCall("TevloEngine.TouchScreenKeyboard::set_text", &TouchScreenKeyboard_Set_Custom_PropText),
    BindInternalCall("TevloEngine.TouchScreenKeyboard::set_hideInput", &TouchScreenKeyboard_Set_Custom_PropHideInput),
    BindInternalCall("TevloEngine.TouchScreenKeyboard::get_active", &TouchScreenKeyboard_Get_Custom_PropActive),
    BindInternalCall("TevloEngine.TouchScreenKeyboard::set_active", &TouchScreenKeyboard_Set_Custom_PropActive),
    BindInternalCall("TevloEngine.TouchScreenKeyboard::get_done", &TouchScreenKeyboard_Get_Custom_PropDone),
    BindInternalCall("TevloEngine.TouchScreenKeyboard::get_wasCanceled", &TouchScreenKeyboard_Get_Custom_PropWasCanceled),
    BindInternalCall("TevloEngine.iPhone::get_generation", &iPhone_Get_Custom_PropGeneration),
};

InternalCallGroup GetPlatformServicesBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
} // namespace

InternalCallGroup GetNotificationServicesBindings();

void InstallPlatformServicesInternalCalls()
{
    AddInternalCallGroup(&GetPlatformServicesBindings);
    AddInternalCallGroup(&GetNotificationServicesBindings);
}
