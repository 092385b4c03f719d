#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Classes/WebPageRenderer.h"

struct HostPointer;

// A web page over the game's view with a full-width "Close" button below
// it. The page's request, and every style sheet and image the page names,
// go through the URL layer, so the network setting decides which hosts a
// page reaches; a page that cannot be loaded shows an error page in its
// place. The shell draws the shown views over its own view and hands them
// the touches that land on them. Main thread only.
class WebViewController
{
public:
    struct Frame
    {
        float x, y, width, height;
    };
    // What the page view shows.
    enum class PageState
    {
        kNothing,
        kLoading,
        kPage,
        kErrorPage,
    };

    // The most a load reads: the page, each style sheet or image, and how
    // many of those a page may name; beyond them a page draws without the
    // rest (a page itself too large fails).
    static constexpr size_t kMaxPageBytes = 2 * 1024 * 1024;
    static constexpr size_t kMaxResourceBytes = 4 * 1024 * 1024;
    static constexpr size_t kMaxResources = 32;
    static constexpr int kMaxImageSide = 4096;

    WebViewController();
    ~WebViewController();
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // Shows the page view and the button and starts loading the address.
    void Load(const std::string& address);
    // The button: both views go and the player runs again.
    void Action();
    void WebViewDidStartLoad();
    void WebViewDidFinishLoad();
    void WebViewDidFailLoad(const std::string& description);

    bool IsShown() const { return m_Shown; }
    bool IsStatusBarShown() const { return m_StatusBarShown; }
    PageState GetPageState() const { return m_State; }
    // The HTML of the last error page, or empty.
    const std::string& GetShownHTML() const { return m_HTML; }
    const std::string& GetRequestedAddress() const { return m_Address; }
    // The page view's picture (its frame's size in points) and the button's.
    const WebPageImage& GetPageImage() const { return m_PageImage; }
    const WebPageImage& GetButtonImage() const { return m_ButtonImage; }
    // Why the last page showed without a resource it named, or nothing.
    const std::vector<std::string>& GetResourceProblems() const { return m_ResourceProblems; }
    static Frame GetWebViewFrame() { return {0, 16, 320, 432}; }
    static Frame GetCloseButtonFrame() { return {0, 448, 320, 32}; }
    static const char* GetCloseButtonTitle() { return "Close"; }

    // Who resumes the player; SetPlayerPause(0) by default.
    using ResumeHandler = void (*)();
    static void SetResumeHandler(ResumeHandler handler);

    struct Fetch;
    // A fetch's end (the URL layer's events).
    void FetchEnded(Fetch* fetch);

private:
    void StartFetch(const std::string& url, bool page, bool style);
    void CancelFetches();
    void PageArrived(WebPageText& html);
    // Lays the page out with what has arrived, and fetches what it names
    // that has not, until nothing more is wanted or allowed.
    void LayOut();
    void ShowErrorPage(const std::string& html);
    void DrawButton();

    bool m_Shown = false;
    bool m_StatusBarShown = false;
    PageState m_State = PageState::kNothing;
    std::string m_Address;
    std::string m_HTML;
    WebPageText m_PageHTML;
    std::string m_PageUrl;
    // Whether the page came from the web: its resources then come only over
    // http and https, never from this machine's files.
    bool m_PageFromWeb = false;
    WebPageResources m_Resources;
    std::vector<std::string> m_Requested;
    std::vector<std::string> m_ResourceProblems;
    std::vector<std::unique_ptr<Fetch>> m_Fetches;
    WebPageImage m_PageImage;
    WebPageImage m_ButtonImage;
};

// ---- The shell's side: the shown web views over the game's view.

// Moves the shown views' loads on (the URL layer's step, which the paused
// player does not take); once a turn of the run loop.
void PumpWebViews();
// Draws the shown views over the view and presents it: over the frame just
// drawn, or, with `newFrameBelow` false, over the last one. False when no
// view is shown or nothing could be drawn.
bool DrawShownWebViews(bool newFrameBelow);
// A touch on the screen (view points): true when it landed on a shown view,
// which then takes it (the game does not see it). A touch that ends inside
// the button it began in presses the button.
bool WebViewsTakePointer(const HostPointer& pointer);
bool IsAnyWebViewShown();
// Hears every drawing of the shown views (the shell's run and its checks).
using WebViewDrawnListener = void (*)(void* context, const WebViewController& view);
void SetWebViewDrawnListener(WebViewDrawnListener listener, void* context);
