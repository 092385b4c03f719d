#pragma once
#include <string>

class HostDriver;

// The one on-screen keyboard of the process. On this platform its editor is
// the window's text input: typed text goes into the editor, Return is Done
// and Escape is Cancel. The state the engine reads (active, done, canceled,
// the text, the area the keyboard covers) follows the device's rules.

struct KeyboardRect
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct KeyboardShowParam
{
    // UTF-8; null for none.
    const char* text = nullptr;
    const char* placeholder = nullptr;
    int keyboardType = 0;
    // The platform's values: autocorrection 0 default, 1 none; appearance
    // 0 default, 1 alert.
    int autocorrectionType = 0;
    int appearance = 0;
    bool multiline = false;
    bool secure = false;
};

class KeyboardDelegate
{
public:
    // Made at application start; a second Initialize keeps the first.
    static KeyboardDelegate& Initialize();
    static KeyboardDelegate& Instance();
    static KeyboardDelegate* InstanceIfCreated();
    // Tests start from no keyboard.
    static void DestroyInstance();
    // The driver whose text input stands for the editor (not owned).
    static void SetDriver(HostDriver* driver);

    void Show(const KeyboardShowParam& param);
    void Hide();
    // The deferred part of Show runs on the next pass of the main loop.
    void RunDeferred();

    std::string GetText() const;
    void SetText(const char* text);
    bool IsActive() const { return m_Active; }
    bool IsDone() const { return m_Done; }
    bool WasCanceled() const { return m_Canceled; }
    bool IsEditorShown() const { return m_UIShown; }
    bool IsInputHidden() const { return m_InputHidden; }
    const char* GetPlaceholder() const { return m_Placeholder.c_str(); }
    bool IsEditorViewHidden() const { return m_EditViewHidden; }

    // The stand-in's input, from the driver's events.
    void OnTextTyped(const char* text);
    void OnBackspace();
    void OnReturn();
    void OnEscape();

    // The platform keyboard's frame, in the main view's points.
    void KeyboardDidShow(const KeyboardRect& frame);
    void KeyboardWillHide();
    void KeyboardDidChangeFrame(const KeyboardRect& frame, float mainViewHeight);
    KeyboardRect QueryArea() const;
    KeyboardRect GetEditorFrame() const { return m_EditorFrame; }

    void UpdateInputHidden();
    static void StartReorientation();
    static void FinishReorientation();

private:
    KeyboardDelegate() = default;
    void ShowUI();
    void HideUI();
    void SystemHideKeyboard();
    void ShouldHideInput(bool hide);
    void PositionInput(const KeyboardRect& keyboard, float x, float y);

    std::string m_InitialText;
    std::string m_Text;
    std::string m_Placeholder;
    KeyboardRect m_Area;
    KeyboardRect m_EditorFrame;
    int m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
    bool m_ShowPending = false;
    bool m_UIShown = false;
    bool m_EditViewHidden = true;
};

// The height of the multi-line editor for a screen density.
float MultilineEditorHeight(float dpi);

// The plain functions the engine's keyboard object calls.
void TevloKeyboardShow(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
    const char* placeholder);
void TevloKeyboardHide();
void TevloKeyboardSetText(const char* text);
std::string TevloKeyboardGetText();
bool TevloKeyboardIsActive();
bool TevloKeyboardIsDone();
bool TevloKeyboardWasCanceled();
void TevloKeyboardSetInputHidden(bool hidden);
