// tevlo_player_web_view <case>: the player on the data builder's default
// data opens the shell's web view with -web-page after its first frame (the
// shell pauses the player for it), against a server inside this check on
// 127.0.0.1; the screen is read back once the page is drawn, then a tap on
// the "Close" button closes the view and the player's frames run again.
//   page: a page with a heading, a paragraph, a coloured box and an image,
//     its style sheet and image fetched through the URL layer: the heading's
//     and the paragraph's words where the style sheet puts them, apart, the
//     box's colour over its rectangle, the image's two halves the right way
//     up, the button's title below the page;
//   page_threaded: the same page through the threaded device client;
//   failed: a page on a host the network setting does not allow: no request
//     leaves, and the view shows the red error page with the failure's
//     description, the button below it.
// Both write the screen as web-view-<case>.png (and the screen after Close
// as web-view-<case>-closed.png) into the test folder (TEVLO_TEST_TMP).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "Classes/PlayerRun.h"
#include "Classes/WebViewController.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
int Fail(const std::string& what) { return ReportCheckFailure("web view check", what); }

constexpr int kWidth = 320, kHeight = 480;

struct Screen
{
    std::vector<unsigned char> rgba; // bottom row first
    bool read = false;
    const unsigned char* At(int x, int y) const { return &rgba[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4]; }
};

Screen ReadScreen()
{
    Screen screen;
    screen.rgba.assign(size_t(kWidth) * kHeight * 4, 0);
    screen.read = GetGfxDevice().CaptureScreenshot(0, 0, kWidth, kHeight, screen.rgba.data());
    return screen;
}

void WriteScreen(const Screen& screen, const std::string& name)
{
    RgbImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgb.resize(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int k = 0; k < 3; ++k)
                image.rgb[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(k)] = screen.At(x, y)[k];
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
    if (WriteRgbPng(path, image))
        std::printf("web view check: wrote %s\n", path.c_str());
}

class WatchWebView : public ShellFrameObserver
{
public:
    void AfterFrame(long) override
    {
        if (closed)
        {
            ++framesAfterClose;
            after = ReadScreen();
            runningAfterClose = GetPlayerPause() == kPlayerRunning;
        }
    }
    void AfterWebViewDrawn(const WebViewController& view) override
    {
        ++draws;
        if (view.GetPageState() == WebViewController::PageState::kLoading || shown.read)
            return;
        shown = ReadScreen();
        state = view.GetPageState();
        html = view.GetShownHTML();
        problems = view.GetResourceProblems();
        pausedWhileShown = GetPlayerPause() != kPlayerRunning;
        // The user's tap on the button, at its middle.
        const WebViewController::Frame button = WebViewController::GetCloseButtonFrame();
        const float x = button.x + button.width / 2, y = button.y + button.height / 2;
        if (driver != nullptr)
        {
            driver->QueuePointer(driver->GetTime(), 7, 0, x, y);
            driver->QueuePointer(driver->GetTime(), 7, 3, x, y);
        }
        closed = true;
    }
    bool Finished() const override { return framesAfterClose >= 3; }

    HeadlessHostDriver* driver = nullptr;
    int draws = 0;
    bool closed = false;
    int framesAfterClose = 0;
    bool pausedWhileShown = false;
    bool runningAfterClose = false;
    WebViewController::PageState state = WebViewController::PageState::kNothing;
    std::string html;
    std::vector<std::string> problems;
    Screen shown, after;
};

bool Near(const unsigned char* p, int r, int g, int b, int tolerance = 2)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}
bool Dark(const unsigned char* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; }
bool Red(const unsigned char* p) { return p[0] > 150 && p[1] < 90 && p[2] < 90; }

// Pixels of a kind in the rectangle (screen points, x0 <= x < x1).
template<class Test>
int Count(const Screen& screen, int x0, int y0, int x1, int y1, Test test)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += test(screen.At(x, y)) ? 1 : 0;
    return n;
}

// A 16 x 16 PNG: the top half one colour, the bottom half another.
std::string TwoColourPng(const std::string& folder)
{
    RgbImage image;
    image.width = image.height = 16;
    image.rgb.resize(16 * 16 * 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            unsigned char* p = &image.rgb[size_t(y * 16 + x) * 3];
            p[0] = y < 8 ? 200 : 30, p[1] = y < 8 ? 30 : 160, p[2] = y < 8 ? 120 : 60;
        }
    const std::string path = folder + "/dot.png";
    std::string bytes;
    if (!WriteRgbPng(path, image))
        return bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    char buffer[4096];
    for (size_t n; f != nullptr && (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
        bytes.append(buffer, n);
    if (f != nullptr)
        std::fclose(f);
    return bytes;
}

const char kPage[] =
    "<!DOCTYPE html><html><head><title>Tevlo</title><link rel=\"stylesheet\" href=\"style.css\"></head><body>"
    "<h1>Tevlo Web Page</h1>"
    "<p>A paragraph below the heading.</p>"
    "<div class=\"box\"></div>"
    "<img class=\"dot\" src=\"/images/dot.png\">"
    "</body></html>";

const char kStyle[] =
    "body { margin: 0; background-color: #ffffff; }\n"
    "h1 { position: absolute; left: 10px; top: 8px; margin: 0; font-size: 28px; color: #000000; }\n"
    "p { position: absolute; left: 10px; top: 60px; margin: 0; font-size: 16px; color: #000000; }\n"
    ".box { position: absolute; left: 20px; top: 120px; width: 100px; height: 60px; background-color: #1e90ff; }\n"
    ".dot { position: absolute; left: 180px; top: 120px; width: 64px; height: 64px; }\n";
} // namespace

int main(int argc, char** argv)
{
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "page" && which != "page_threaded" && which != "failed")
        return Fail("usage: tevlo_player_web_view page|page_threaded|failed");
    const bool page = which != "failed";
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string work = std::string(tmp != nullptr ? tmp : "/tmp") + "/player_web_view_" + which + "_" + std::to_string(getpid());
    RunShowingOutputOnFailure({"/bin/rm", "-rf", work});
    if (RunShowingOutputOnFailure({TEVLO_DATABUILDER_PATH, work + "/Data"}) != 0)
        return Fail("the data builder failed");

    TestHttpServer server;
    if (!server.IsListening())
        return Fail("the test server did not start");
    const std::string png = TwoColourPng(work);
    if (png.empty())
        return Fail("the check's image could not be written");
    server.AddRoute("/site/page.html", [](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, kPage, ""}; });
    server.AddRoute("/site/style.css", [](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, kStyle, ""}; });
    server.AddRoute("/images/dot.png", [png](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, png, ""}; });
    const std::string address = page ? server.Url("/site/page.html") : "http://blocked.invalid/site/page.html";

    std::vector<std::string> words = {"player", "-bundle", work, "-frames", "600", "-screen", "320x480", "-fixed-delta", "1/60",
        "-web-page", address};
    if (which == "page_threaded")
        words.push_back("-threaded-gfx-client");
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    WatchWebView observer;
    PlayerSession session(int(args.size() - 1), args.data(), &observer);
    if (!session.Started())
        return Fail("the player did not start");
    observer.driver = session.Headless();
    while (session.PumpFrame() && !observer.Finished())
    {
    }
    const int status = session.Finish();
    if (status != 0)
        return Fail("the player ended with status " + std::to_string(status));
    if (!observer.shown.read)
        return Fail("the web view's page was never drawn and read back (" + std::to_string(observer.draws) + " drawings)");
    WriteScreen(observer.shown, "web-view-" + which + ".png");
    if (!observer.pausedWhileShown)
        return Fail("the player was not paused while the web view was shown");
    if (observer.framesAfterClose < 3 || !observer.after.read)
        return Fail("the player did not run again after Close (" + std::to_string(observer.framesAfterClose) + " frames)");
    WriteScreen(observer.after, "web-view-" + which + "-closed.png");
    const Screen& s = observer.shown;
    // The page view starts 16 points down; the button fills the last 32.
    const int top = 16;
    const int buttonTitle = Count(s, 100, 452, 220, 476, [](const unsigned char* p) { return p[2] > p[0] + 30 && p[0] < 120; });
    if (buttonTitle < 30)
        return Fail("no Close title on the button (" + std::to_string(buttonTitle) + " title pixels)");

    if (!page)
    {
        const std::string description = "Connection refused by the network policy: blocked.invalid";
        if (observer.state != WebViewController::PageState::kErrorPage || observer.html.find(description) == std::string::npos)
            return Fail("the view does not show the error page with the failure's description: " + observer.html);
        if (server.GetRequestCount() != 0)
            return Fail("a request reached a server though the host is not allowed");
        // Red words on white, over several lines: "An error occurred:" and
        // the description below it.
        int redLines = 0;
        for (int y = top; y < top + 432; ++y)
            redLines += Count(s, 0, y, kWidth, y + 1, Red) > 0 ? 1 : 0;
        const int red = Count(s, 0, top, kWidth, top + 432, Red);
        if (red < 500 || redLines < 60)
            return Fail("no red error text on the page (" + std::to_string(red) + " red pixels on " + std::to_string(redLines) + " rows)");
        if (!Near(s.At(2, top + 420), 255, 255, 255))
            return Fail("the error page's background is not white");
    }
    else
    {
        if (observer.state != WebViewController::PageState::kPage)
            return Fail("the page did not load: " + observer.html);
        for (const std::string& problem : observer.problems)
            std::fprintf(stderr, "resource problem: %s\n", problem.c_str());
        if (!observer.problems.empty())
            return Fail("the page's style sheet or image did not arrive");
        // Heading from 8 to about 42, paragraph from 60 to about 79: words in
        // both bands, none in the gap between them.
        const int heading = Count(s, 10, top + 8, 310, top + 44, Dark);
        const int gap = Count(s, 0, top + 46, kWidth, top + 58, Dark);
        const int paragraph = Count(s, 10, top + 60, 310, top + 82, Dark);
        if (heading < 300 || paragraph < 100 || gap != 0)
            return Fail("heading and paragraph not where the page puts them (heading " + std::to_string(heading) + ", paragraph " +
                        std::to_string(paragraph) + ", between them " + std::to_string(gap) + " dark pixels)");
        // The box, its inside and its edges.
        if (!Near(s.At(21, top + 121), 30, 144, 255) || !Near(s.At(118, top + 178), 30, 144, 255) || !Near(s.At(70, top + 150), 30, 144, 255))
            return Fail("the box's colour is not over its rectangle");
        if (!Near(s.At(18, top + 150), 255, 255, 255) || !Near(s.At(122, top + 150), 255, 255, 255) || !Near(s.At(70, top + 183), 255, 255, 255))
            return Fail("the box's colour spills out of its rectangle");
        // The image scaled to 64 points, its top half on top, in the colours
        // the engine's decoder gives the file (it applies the file's gamma).
        WebPageImage decoded;
        if (!DecodeWebPageImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), 64, decoded))
            return Fail("the check's image does not decode");
        const unsigned char* upper = &decoded.rgba[0];
        const unsigned char* lower = &decoded.rgba[size_t(15 * 16) * 4];
        if (!Near(s.At(212, top + 136), upper[0], upper[1], upper[2]) || !Near(s.At(212, top + 168), lower[0], lower[1], lower[2]))
            return Fail("the image is not drawn the right way up over its 64-point square");
        if (!Near(s.At(176, top + 150), 255, 255, 255) || !Near(s.At(248, top + 150), 255, 255, 255))
            return Fail("the image spills out of its square");
        std::vector<std::string> paths;
        for (const TestHttpServer::Request& r : server.GetRequests())
            paths.push_back(r.target);
        // The style sheet and the image go out together, in either order.
        std::sort(paths.begin(), paths.end());
        if (paths != std::vector<std::string>{"/images/dot.png", "/site/page.html", "/site/style.css"})
            return Fail("the server did not get the page, its style sheet and its image, once each");
    }
    // After Close the game's frames cover the screen again: the page is gone.
    const Screen& a = observer.after;
    if (Near(a.At(70, top + 150), 30, 144, 255) && Near(a.At(2, top + 420), 255, 255, 255))
        return Fail("the page is still on the screen after Close");
    if (!observer.runningAfterClose)
        return Fail("the player is still paused after Close");
    std::printf("web view check: %s shown, closed, %d frames after\n", which.c_str(), observer.framesAfterClose);
    return 0;
}
