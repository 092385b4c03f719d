#include "Classes/KeyboardDelegate.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include <algorithm>
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/HostDriver.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
KeyboardDelegate* g_Instance = nullptr;
HostDriver* g_Driver = nullptr;
bool g_HideInputSetting = false;
bool g_HideInputChanged = false;

constexpr float kToolbarHeight = 48.0f;

// Removes the last whole UTF-8 character.
void EraseLastCharacter(std::string& text)
{
    while (!text.empty())
    {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80)
            break;
    }
}
} // namespace

float MultilineEditorHeight(float dpi) { return dpi > 300.0f ? 75.0f : 100.0f; }

KeyboardDelegate& KeyboardDelegate::Initialize()
{
    if (g_Instance != nullptr)
    {
        AssertString("[KeyboardDelegate Initialize] called after creating keyboard");
        return *g_Instance;
    }
    // Every scene load ends with the keyboard hidden.
    LevelIntegrationHooks hooks = GetLevelIntegrationHooks();
    hooks.hideOnScreenKeyboard = &TevloKeyboardHide;
    SetLevelIntegrationHooks(hooks);
    return Instance();
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (g_Instance == nullptr)
        g_Instance = TEVLO_NEW(KeyboardDelegate, kMemInput)();
    return *g_Instance;
}

KeyboardDelegate* KeyboardDelegate::InstanceIfCreated() { return g_Instance; }

void KeyboardDelegate::DestroyInstance()
{
    TEVLO_DELETE(g_Instance, kMemInput);
    g_Instance = nullptr;
    g_HideInputSetting = false;
    g_HideInputChanged = false;
}

void KeyboardDelegate::SetDriver(HostDriver* driver) { g_Driver = driver; }

void KeyboardDelegate::Show(const KeyboardShowParam& param)
{
    if (m_Active)
        Hide();
    // No text keeps the current one, and the one a cancel gives back.
    if (param.text != nullptr)
    {
        m_InitialText = param.text;
        m_Text = m_InitialText;
    }
    else if (m_Canceled)
        m_Text = m_InitialText;
    m_Multiline = param.multiline;
    m_KeyboardType = param.keyboardType;
    m_Placeholder = !param.multiline && param.placeholder != nullptr ? param.placeholder : "";
    ShouldHideInput(g_HideInputSetting);
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
    // The editor appears once control is back in the main loop.
    m_ShowPending = true;
}

void KeyboardDelegate::RunDeferred()
{
    if (!m_ShowPending)
        return;
    m_ShowPending = false;
    ShowUI();
}

void KeyboardDelegate::ShowUI()
{
    m_EditViewHidden = true;
    m_UIShown = true;
    if (g_Driver != nullptr)
        g_Driver->SetTextInputActive(true);
}

void KeyboardDelegate::HideUI()
{
    m_UIShown = false;
    m_EditViewHidden = true;
    if (g_Driver != nullptr)
        g_Driver->SetTextInputActive(false);
}

void KeyboardDelegate::Hide()
{
    m_ShowPending = false;
    HideUI();
    m_Done = true;
}

void KeyboardDelegate::SystemHideKeyboard()
{
    m_Active = m_UIShown;
    m_EditViewHidden = true;
    m_Area = KeyboardRect();
}

std::string KeyboardDelegate::GetText() const { return m_Canceled ? m_InitialText : m_Text; }

void KeyboardDelegate::SetText(const char* text) { m_Text = text != nullptr ? text : ""; }

void KeyboardDelegate::OnTextTyped(const char* text)
{
    if (m_Active && m_UIShown && text != nullptr)
        m_Text += text;
}

void KeyboardDelegate::OnBackspace()
{
    if (m_Active && m_UIShown)
        EraseLastCharacter(m_Text);
}

void KeyboardDelegate::OnReturn()
{
    if (m_Active && m_UIShown)
        Hide();
}

void KeyboardDelegate::OnEscape()
{
    if (!m_Active || !m_UIShown)
        return;
    m_Canceled = true;
    Hide();
}

void KeyboardDelegate::ShouldHideInput(bool hide)
{
    // Number pads show their editor whatever the setting says.
    const int type = m_KeyboardType;
    m_InputHidden = hide && (type == 0 || type == 1 || type == 2 || type == 3 || type == 7);
}

void KeyboardDelegate::UpdateInputHidden()
{
    if (g_HideInputChanged)
    {
        ShouldHideInput(g_HideInputSetting);
        g_HideInputChanged = false;
    }
    if (!m_Rotating)
        m_EditViewHidden = m_InputHidden;
}

void KeyboardDelegate::PositionInput(const KeyboardRect& keyboard, float x, float y)
{
    if (m_Multiline)
    {
        const float h = MultilineEditorHeight(GetScreenDPI());
        m_EditorFrame = KeyboardRect{0, y - h, keyboard.width, h};
    }
    else
        m_EditorFrame = KeyboardRect{0, y - kToolbarHeight, keyboard.width, kToolbarHeight};
    m_Area = KeyboardRect{x, y, keyboard.width, keyboard.height};
    UpdateInputHidden();
}

void KeyboardDelegate::KeyboardDidShow(const KeyboardRect& frame)
{
    if (!m_UIShown)
        return;
    PositionInput(frame, frame.x, frame.y);
    m_Active = true;
}

void KeyboardDelegate::KeyboardWillHide() { SystemHideKeyboard(); }

void KeyboardDelegate::KeyboardDidChangeFrame(const KeyboardRect& frame, float mainViewHeight)
{
    m_Active = true;
    if (frame.y >= mainViewHeight)
        SystemHideKeyboard();
    else
        PositionInput(frame, frame.x, frame.y);
}

KeyboardRect KeyboardDelegate::QueryArea() const
{
    if (m_EditViewHidden)
        return m_Area;
    const float x0 = std::min(m_Area.x, m_EditorFrame.x);
    const float y0 = std::min(m_Area.y, m_EditorFrame.y);
    const float x1 = std::max(m_Area.x + m_Area.width, m_EditorFrame.x + m_EditorFrame.width);
    const float y1 = std::max(m_Area.y + m_Area.height, m_EditorFrame.y + m_EditorFrame.height);
    return KeyboardRect{x0, y0, x1 - x0, y1 - y0};
}

void KeyboardDelegate::StartReorientation()
{
    if (g_Instance == nullptr || !g_Instance->m_Active)
        return;
    g_Instance->HideUI();
    g_Instance->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (g_Instance == nullptr || !g_Instance->m_Rotating)
        return;
    g_Instance->ShowUI();
    g_Instance->m_Rotating = false;
}

void TevloKeyboardShow(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
    const char* placeholder)
{
    KeyboardShowParam param;
    param.text = text;
    param.placeholder = placeholder;
    param.keyboardType = keyboardType;
    param.autocorrectionType = autocorrection ? 0 : 1;
    param.appearance = alert ? 1 : 0;
    param.multiline = multiline;
    param.secure = secure;
    KeyboardDelegate::Instance().Show(param);
}

void TevloKeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated())
        keyboard->Hide();
}

void TevloKeyboardSetText(const char* text) { KeyboardDelegate::Instance().SetText(text); }

std::string TevloKeyboardGetText()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated();
    return keyboard != nullptr ? keyboard->GetText() : std::string();
}

bool TevloKeyboardIsActive()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated();
    return keyboard != nullptr && keyboard->IsActive();
}

bool TevloKeyboardIsDone()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated();
    return keyboard != nullptr && keyboard->IsDone();
}

bool TevloKeyboardWasCanceled()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated();
    return keyboard != nullptr && keyboard->WasCanceled();
}

void TevloKeyboardSetInputHidden(bool hidden)
{
    g_HideInputSetting = hidden;
    g_HideInputChanged = true;
    if (TevloKeyboardIsActive())
        KeyboardDelegate::Instance().UpdateInputHidden();
}
