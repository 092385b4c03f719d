#pragma once
#include <string>

// A web page over the game's view with a full-width "Close" button below
// it. Nothing in the player opens one. The stand-in page view loads nothing
// from outside: every address fails with the page's own error text, which
// the view then shows; the button still closes it and lets the player run.
class WebViewController
{
public:
    struct Frame
    {
        float x, y, width, height;
    };

    WebViewController();
    ~WebViewController();

    // Shows the page view and the button and starts loading the address.
    void Load(const std::string& address);
    // The button: both views go and the player runs again.
    void Action();
    void WebViewDidFailLoad(const std::string& description);

    bool IsShown() const { return m_Shown; }
    bool IsStatusBarShown() const { return m_StatusBarShown; }
    // What the page view shows: the HTML of the last error page, or empty.
    const std::string& GetShownHTML() const { return m_HTML; }
    const std::string& GetRequestedAddress() const { return m_Address; }
    static Frame GetWebViewFrame() { return {0, 16, 320, 432}; }
    static Frame GetCloseButtonFrame() { return {0, 448, 320, 32}; }
    static const char* GetCloseButtonTitle() { return "Close"; }

    // Who resumes the player; SetPlayerPause(0) by default.
    using ResumeHandler = void (*)();
    static void SetResumeHandler(ResumeHandler handler);

private:
    bool m_Shown = false;
    bool m_StatusBarShown = false;
    std::string m_Address;
    std::string m_HTML;
};
