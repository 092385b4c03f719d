#include "Classes/WebViewController.h"
#include "Runtime/Player/PlayerStartup.h"

namespace
{
WebViewController::ResumeHandler g_Resume = nullptr;
} // namespace

void WebViewController::SetResumeHandler(ResumeHandler handler) { g_Resume = handler; }

WebViewController::WebViewController() = default;
WebViewController::~WebViewController() { m_Shown = false; }

void WebViewController::Load(const std::string& address)
{
    m_Shown = true;
    m_StatusBarShown = true;
    m_Address = address;
    m_HTML.clear();
    // The stand-in view fetches nothing.
    WebViewDidFailLoad("pages cannot be loaded on this device");
}

void WebViewController::Action()
{
    m_Shown = false;
    m_StatusBarShown = false;
    if (g_Resume != nullptr)
        g_Resume();
    else
        SetPlayerPause(kPlayerRunning);
}

void WebViewController::WebViewDidFailLoad(const std::string& description)
{
    m_HTML = "<html><center><font size=+5 color='red'>An error occurred:<br>" + description + "</font></center></html>";
}
