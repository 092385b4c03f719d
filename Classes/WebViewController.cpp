#include "Classes/WebViewController.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Platform/Host/HostDriver.h"
#include "Platform/Host/UrlConnection.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
WebViewController::ResumeHandler g_Resume = nullptr;

// The views now in the window, in the order they came.
std::vector<WebViewController*> g_Shown;
// Something shown changed since the last drawing.
bool g_Dirty = false;
WebViewDrawnListener g_Listener = nullptr;
// Fetches stopped from inside an event, freed outside the events.
std::vector<std::unique_ptr<WebViewController::Fetch>> g_Retired;
void* g_ListenerContext = nullptr;
// The game's picture under the views (bottom row first, as read back).
WebPagePixels g_Below;
int g_BelowWidth = 0, g_BelowHeight = 0;
// The finger that went down on a button, and whose button.
bool g_Pressing = false;
int64_t g_PressDevice = 0, g_PressFinger = 0;
WebViewController* g_PressedView = nullptr;

void MarkShown(WebViewController* view, bool shown)
{
    auto at = std::find(g_Shown.begin(), g_Shown.end(), view);
    if (shown && at == g_Shown.end())
        g_Shown.push_back(view);
    else if (!shown && at != g_Shown.end())
        g_Shown.erase(at);
    if (!shown && g_PressedView == view)
        g_Pressing = false, g_PressedView = nullptr;
    g_Dirty = true;
    if (g_Shown.empty())
    {
        WebPagePixels().swap(g_Below);
        g_BelowWidth = g_BelowHeight = 0;
    }
}

std::string EscapeHTML(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out.push_back(c);
    }
    return out;
}

bool IsWebUrl(const std::string& url) { return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0; }

// The button's look: a rounded-rectangle button's white plate with its grey
// edge and the title in the system's blue, over a clear background.
const char kButtonHTML[] =
    "<html><body style=\"margin:0\"><div style=\"margin:1px 1px;height:28px;border:1px solid #9a9a9a;background:#ffffff;"
    "text-align:center;font-weight:bold;font-size:15px;line-height:28px;color:#324f85\">Close</div></body></html>";
} // namespace

struct WebViewController::Fetch : public UrlConnectionEvents
{
    WebViewController* owner = nullptr;
    UrlConnection* connection = nullptr;
    std::string url;
    bool page = false;
    bool style = false;
    bool done = false;
    bool failed = false;
    int status = 0;
    std::string error;
    WebPageText bytes;

    ~Fetch() override
    {
        if (connection != nullptr)
            connection->Cancel();
    }
    void End()
    {
        // The connection's record stays until it is let go (Cancel), when
        // the view is done with its fetches.
        done = true;
        owner->FetchEnded(this);
    }
    void OnResponse(bool, int responseStatus, const std::vector<std::pair<std::string, std::string>>&, int64_t declared) override
    {
        status = responseStatus;
        const size_t limit = page ? kMaxPageBytes : kMaxResourceBytes;
        if (declared > int64_t(limit))
            Fail(limit);
    }
    void OnData(const char* data, size_t length) override
    {
        if (done)
            return;
        const size_t limit = page ? kMaxPageBytes : kMaxResourceBytes;
        if (bytes.size() + length > limit)
        {
            Fail(limit);
            return;
        }
        bytes.append(data, length);
    }
    void Fail(size_t limit)
    {
        if (connection != nullptr)
            connection->Cancel();
        connection = nullptr;
        failed = true;
        error = std::string(page ? "The page" : "The resource") + " is larger than " + std::to_string(limit / (1024 * 1024)) +
                " MB, more than the page view reads";
        End();
    }
    void OnUploadProgress(int64_t, int64_t) override {}
    void OnFinished() override
    {
        if (!done)
            End();
    }
    void OnFailure(const std::string& message) override
    {
        if (done)
            return;
        failed = true;
        error = message;
        End();
    }
    bool OnCredentialChallenge(const std::string&, std::string&, std::string&) override { return false; }
};

void WebViewController::SetResumeHandler(ResumeHandler handler) { g_Resume = handler; }

WebViewController::WebViewController() { DrawButton(); }

WebViewController::~WebViewController()
{
    CancelFetches();
    m_Shown = false;
    MarkShown(this, false);
}

void WebViewController::DrawButton()
{
    WebPageWants wanted;
    std::string error;
    const Frame frame = GetCloseButtonFrame();
    if (!RenderWebPage(kButtonHTML, std::string(), WebPageResources(), int(frame.width), int(frame.height), true, m_ButtonImage, wanted,
            error))
        WarningString("The web view's Close button cannot be drawn: " + error);
}

void WebViewController::CancelFetches()
{
    // A fetch may be the one whose event is running: it is stopped now (no
    // event follows) and freed at the next turn of the run loop.
    for (std::unique_ptr<Fetch>& fetch : m_Fetches)
    {
        if (fetch->connection != nullptr)
            fetch->connection->Cancel();
        fetch->connection = nullptr;
        fetch->done = true;
        g_Retired.push_back(std::move(fetch));
    }
    m_Fetches.clear();
}

void WebViewController::Load(const std::string& address)
{
    m_Shown = true;
    m_StatusBarShown = true;
    MarkShown(this, true);
    CancelFetches();
    m_Address = address;
    m_HTML.clear();
    m_PageHTML.clear();
    m_Resources = WebPageResources();
    m_Requested.clear();
    m_ResourceProblems.clear();
    m_State = PageState::kLoading;
    // Until the page arrives the view shows its white background.
    const Frame frame = GetWebViewFrame();
    m_PageImage.width = int(frame.width);
    m_PageImage.height = int(frame.height);
    m_PageImage.rgba.assign(size_t(m_PageImage.width) * size_t(m_PageImage.height) * 4, 255);
    m_PageUrl = address;
    m_PageFromWeb = IsWebUrl(address);
    WebViewDidStartLoad();
    StartFetch(address, true, false);
}

void WebViewController::StartFetch(const std::string& url, bool page, bool style)
{
    auto fetch = std::make_unique<Fetch>();
    fetch->owner = this;
    fetch->url = url;
    fetch->page = page;
    fetch->style = style;
    UrlRequest request;
    request.url = url;
    Fetch* raw = fetch.get();
    m_Fetches.push_back(std::move(fetch));
    m_Requested.push_back(url);
    // Errors (a malformed address, a host the setting refuses) arrive as
    // failures from the layer's next step.
    raw->connection = UrlConnection::Start(request, raw);
}

void WebViewController::FetchEnded(Fetch* fetch)
{
    if (fetch->page)
    {
        if (fetch->failed)
        {
            const std::string error = fetch->error.empty() ? "The page could not be loaded" : fetch->error;
            WebViewDidFailLoad(error);
            return;
        }
        PageArrived(fetch->bytes);
        return;
    }
    if (fetch->failed)
        m_ResourceProblems.push_back(fetch->url + ": " + fetch->error);
    else if (fetch->status >= 400)
        m_ResourceProblems.push_back(fetch->url + ": status " + std::to_string(fetch->status));
    else
    {
        if (fetch->style)
            m_Resources.styles[fetch->url] = std::move(fetch->bytes);
        else
        {
            WebPageImage image;
            if (DecodeWebPageImage(reinterpret_cast<const uint8_t*>(fetch->bytes.data()), fetch->bytes.size(), kMaxImageSide, image))
                m_Resources.images[fetch->url] = std::move(image);
            else
                m_ResourceProblems.push_back(fetch->url + ": not a PNG or JPEG image the page view can show");
        }
    }
    fetch->bytes.clear();
    const bool pending = std::any_of(m_Fetches.begin(), m_Fetches.end(), [](const std::unique_ptr<Fetch>& f) { return !f->done; });
    if (!pending)
        LayOut();
}

void WebViewController::PageArrived(WebPageText& html)
{
    m_PageHTML.swap(html);
    LayOut();
}

void WebViewController::LayOut()
{
    const Frame frame = GetWebViewFrame();
    WebPageWants wanted;
    std::string error;
    WebPageImage image;
    if (!RenderWebPage(m_PageHTML, m_PageUrl, m_Resources, int(frame.width), int(frame.height), false, image, wanted, error))
    {
        WebViewDidFailLoad(error);
        return;
    }
    m_PageImage = std::move(image);
    g_Dirty = true;
    // A style sheet that arrives can name more images: the next layout
    // asks for those.
    size_t started = 0;
    for (int kind = 0; kind < 2; ++kind)
        for (const std::string& url : kind == 0 ? wanted.styles : wanted.images)
        {
            if (std::find(m_Requested.begin(), m_Requested.end(), url) != m_Requested.end())
                continue;
            m_Requested.push_back(url);
            if (m_PageFromWeb && !IsWebUrl(url))
                m_ResourceProblems.push_back(url + ": a web page reaches only http and https addresses");
            else if (m_Fetches.size() > kMaxResources)
                m_ResourceProblems.push_back(url + ": the page names more than " + std::to_string(kMaxResources) + " resources");
            else
            {
                m_Requested.pop_back();
                StartFetch(url, false, kind == 0);
                ++started;
            }
        }
    if (started == 0)
    {
        m_State = PageState::kPage;
        WebViewDidFinishLoad();
    }
}

void WebViewController::ShowErrorPage(const std::string& html)
{
    const Frame frame = GetWebViewFrame();
    WebPageWants wanted;
    std::string error;
    WebPageImage image;
    if (RenderWebPage(html.c_str(), std::string(), WebPageResources(), int(frame.width), int(frame.height), false, image, wanted, error))
        m_PageImage = std::move(image);
    else
        WarningString("The web view's error page cannot be drawn: " + error);
    m_State = PageState::kErrorPage;
    g_Dirty = true;
}

void WebViewController::Action()
{
    CancelFetches();
    m_Shown = false;
    m_StatusBarShown = false;
    MarkShown(this, false);
    if (g_Resume != nullptr)
        g_Resume();
    else
        SetPlayerPause(kPlayerRunning);
}

void WebViewController::WebViewDidStartLoad() {}
void WebViewController::WebViewDidFinishLoad() {}

void WebViewController::WebViewDidFailLoad(const std::string& description)
{
    CancelFetches();
    // The description is text, never markup of the page.
    m_HTML = "<html><center><font size=+5 color='red'>An error occurred:<br>" + EscapeHTML(description) + "</font></center></html>";
    ShowErrorPage(m_HTML);
}

void PumpWebViews()
{
    g_Retired.clear();
    const bool loading = std::any_of(g_Shown.begin(), g_Shown.end(),
        [](const WebViewController* view) { return view->GetPageState() == WebViewController::PageState::kLoading; });
    if (loading)
        UrlConnection::PumpAll();
}

bool IsAnyWebViewShown() { return !g_Shown.empty(); }

void SetWebViewDrawnListener(WebViewDrawnListener listener, void* context)
{
    g_Listener = listener;
    g_ListenerContext = context;
}

namespace
{
// View points to the screen's pixels.
float ScreenScale(int screenWidth)
{
    int viewWidth = 0, viewHeight = 0;
    if (HostDriver* host = GetRenderingHostDriver())
        host->GetViewSize(viewWidth, viewHeight);
    return viewWidth > 0 ? float(screenWidth) / float(viewWidth) : 1.0f;
}

// `image` over the frame of the screen (bottom row first), scaled from
// points to pixels, blended by its alpha.
void PlaceView(const WebPageImage& image, const WebViewController::Frame& frame, float scale, int screenWidth, int screenHeight,
    WebPagePixels& screen)
{
    if (image.width <= 0 || image.height <= 0)
        return;
    const int left = int(std::lround(frame.x * scale)), top = int(std::lround(frame.y * scale));
    const int width = int(std::lround(frame.width * scale)), height = int(std::lround(frame.height * scale));
    for (int y = std::max(top, 0); y < std::min(top + height, screenHeight); ++y)
    {
        const int sy = int(int64_t(y - top) * image.height / height);
        uint8_t* row = &screen[size_t(screenHeight - 1 - y) * size_t(screenWidth) * 4];
        for (int x = std::max(left, 0); x < std::min(left + width, screenWidth); ++x)
        {
            const int sx = int(int64_t(x - left) * image.width / width);
            const uint8_t* s = &image.rgba[(size_t(sy) * size_t(image.width) + size_t(sx)) * 4];
            uint8_t* d = &row[size_t(x) * 4];
            const int a = s[3];
            for (int k = 0; k < 3; ++k)
                d[k] = uint8_t((s[k] * a + d[k] * (255 - a) + 127) / 255);
            d[3] = 255;
        }
    }
}
} // namespace

bool DrawShownWebViews(bool newFrameBelow)
{
    if (g_Shown.empty() || !IsGfxDevice())
        return false;
    int screenWidth = 0, screenHeight = 0;
    GetScreenRenderingSize(screenWidth, screenHeight);
    if (screenWidth <= 0 || screenHeight <= 0 || screenWidth > 16384 || screenHeight > 16384)
        return false;
    if (!newFrameBelow && !g_Dirty && screenWidth == g_BelowWidth && screenHeight == g_BelowHeight)
        return false;
    GfxDevice& device = GetGfxDevice();
    const size_t bytes = size_t(screenWidth) * size_t(screenHeight) * 4;
    if (newFrameBelow || g_BelowWidth != screenWidth || g_BelowHeight != screenHeight || g_Below.size() != bytes)
    {
        // The game's last picture stays under the views, as the game's own
        // view does under views in the window.
        g_Below.assign(bytes, 0);
        if (!device.CaptureScreenshot(0, 0, screenWidth, screenHeight, g_Below.data()))
            std::fill(g_Below.begin(), g_Below.end(), 0);
        g_BelowWidth = screenWidth;
        g_BelowHeight = screenHeight;
    }
    WebPagePixels screen(g_Below);
    const float scale = ScreenScale(screenWidth);
    for (const WebViewController* view : g_Shown)
    {
        PlaceView(view->GetPageImage(), WebViewController::GetWebViewFrame(), scale, screenWidth, screenHeight, screen);
        PlaceView(view->GetButtonImage(), WebViewController::GetCloseButtonFrame(), scale, screenWidth, screenHeight, screen);
    }
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return false;
    texture->Reset();
    texture->SetHideFlags(kHideAndDontSave);
    texture->SetName("Web View");
    bool drawn = texture->InitTexture(screenWidth, screenHeight, kTexFormatRGBA32, 0, 1, 0) && ImageFilters::GetBlitCopyMaterial() != nullptr;
    if (drawn)
    {
        std::memcpy(texture->GetRawImageData(), screen.data(), screen.size());
        texture->SetFilterMode(kTexFilterNearest);
        texture->SetWrapMode(kTexWrapClamp);
        texture->Apply(false, false);
        GetRenderManager().SetWindowRect(Rectf(0, 0, float(screenWidth), float(screenHeight)));
        device.SetViewport(0, 0, screenWidth, screenHeight);
        ImageFilters::BlitCopy(texture, nullptr);
        device.PresentFrame();
    }
    Object::DestroyImmediate(texture);
    if (!drawn)
        return false;
    g_Dirty = false;
    if (g_Listener != nullptr && !g_Shown.empty())
        g_Listener(g_ListenerContext, *g_Shown.back());
    return true;
}

bool WebViewsTakePointer(const HostPointer& pointer)
{
    if (g_Shown.empty())
        return false;
    auto inside = [&](const WebViewController::Frame& f) {
        return pointer.x >= f.x && pointer.x < f.x + f.width && pointer.y >= f.y && pointer.y < f.y + f.height;
    };
    WebViewController* top = g_Shown.back();
    const bool onButton = inside(WebViewController::GetCloseButtonFrame());
    const bool onPage = inside(WebViewController::GetWebViewFrame());
    const bool same = g_Pressing && g_PressDevice == pointer.device && g_PressFinger == pointer.finger;
    if (pointer.phase == 0 && onButton)
    {
        g_Pressing = true;
        g_PressDevice = pointer.device;
        g_PressFinger = pointer.finger;
        g_PressedView = top;
        return true;
    }
    if (same && (pointer.phase == 3 || pointer.phase == 4))
    {
        WebViewController* pressed = g_PressedView;
        g_Pressing = false;
        g_PressedView = nullptr;
        // Touch up inside: the button's action.
        if (pointer.phase == 3 && onButton && pressed != nullptr)
            pressed->Action();
        return true;
    }
    return same || onButton || onPage;
}
