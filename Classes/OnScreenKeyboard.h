#pragma once
#include <string>

// The native side of one script keyboard object: how it was opened, with
// every request forwarded to the shell's one keyboard, which holds the text.
class OnScreenKeyboard
{
public:
    OnScreenKeyboard(const char* text, int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
        const char* placeholder);
    // A keyboard that is showing stays shown.
    ~OnScreenKeyboard() = default;

    bool IsActive() const;
    bool IsDone() const;
    bool WasCanceled() const;
    void SetInputHidden(bool hidden);
    std::string GetText() const;
    void SetText(const char* text);
    // Shown again with the stored settings and no new text (the shell keeps
    // what was typed), or hidden.
    void SetActive(bool active);
    void Hide();

private:
    int m_KeyboardType;
    std::string m_Placeholder;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
};

// Adds the shell's internal calls (the keyboard, the device generation, the
// remote notifications, the full-screen movie) to the script bridge; before the script runtime
// starts.
void InstallPlatformServicesInternalCalls();
struct InternalCallGroup;
namespace TevloEngine
{
// The groups of those internal calls, derived from the script classes'
// member lists.
InternalCallGroup GetPlatformServicesBindings();
InternalCallGroup GetNotificationServicesBindings();
InternalCallGroup GetFullScreenMovieBindings();
} // namespace TevloEngine
