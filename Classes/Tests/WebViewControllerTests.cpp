#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>
#include "Classes/WebPageRenderer.h"
#include "Classes/WebViewController.h"
#include "Platform/Host/HostDriver.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"

namespace
{
int g_Resumes = 0;

class WebViewPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsListening());
        g_Resumes = 0;
        WebViewController::SetResumeHandler([] { ++g_Resumes; });
    }
    void TearDown() override { WebViewController::SetResumeHandler(nullptr); }

    // Pumps the shell's step until the page or its error page is up;
    // ctest's time limit bounds a load that never ends.
    static void Settle(WebViewController& view)
    {
        while (view.GetPageState() == WebViewController::PageState::kLoading)
            PumpWebViews(), std::this_thread::yield();
    }
    static bool HasProblem(const WebViewController& view, const std::string& text)
    {
        for (const std::string& p : view.GetResourceProblems())
            if (p.find(text) != std::string::npos)
                return true;
        return false;
    }
    static bool AllWhite(const WebPageImage& image)
    {
        return std::all_of(image.rgba.begin(), image.rgba.end(), [](uint8_t v) { return v == 255; });
    }
    void Serve(const std::string& path, const std::string& body)
    {
        server.AddRoute(path, [body](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, body, ""}; });
    }

    TestHttpServer server;
};

TEST_F(WebViewPage, APageThatFailsShowsTheErrorAndCloseResumes)
{
    WebViewController page;
    EXPECT_FALSE(page.IsShown());
    EXPECT_FALSE(IsAnyWebViewShown());
    // A host the network setting does not allow: nothing leaves.
    page.Load("http://example.invalid/");
    EXPECT_TRUE(page.IsShown());
    EXPECT_TRUE(page.IsStatusBarShown());
    EXPECT_TRUE(IsAnyWebViewShown());
    EXPECT_EQ(page.GetRequestedAddress(), "http://example.invalid/");
    Settle(page);
    EXPECT_EQ(page.GetPageState(), WebViewController::PageState::kErrorPage);
    EXPECT_EQ(page.GetShownHTML(), "<html><center><font size=+5 color='red'>An error occurred:<br>Connection refused by the network "
                                   "policy: example.invalid</font></center></html>");
    // The red words are drawn on the page's white.
    const WebPageImage& image = page.GetPageImage();
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 432);
    size_t red = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        red += image.rgba[i] > 150 && image.rgba[i + 1] < 90 && image.rgba[i + 2] < 90 ? 1 : 0;
    EXPECT_GT(red, 500u);
    // A description is text, never markup.
    page.WebViewDidFailLoad("a <b>bold</b> & more");
    EXPECT_NE(page.GetShownHTML().find("<br>a &lt;b&gt;bold&lt;/b&gt; &amp; more</font>"), std::string::npos);

    // Touches: the page takes its own, the game keeps the rest, and a tap
    // that ends on the button closes the view.
    HostPointer outside;
    outside.x = 160, outside.y = 8, outside.phase = 0;
    EXPECT_FALSE(WebViewsTakePointer(outside));
    HostPointer onPage;
    onPage.x = 160, onPage.y = 200, onPage.phase = 3;
    EXPECT_TRUE(WebViewsTakePointer(onPage));
    EXPECT_EQ(g_Resumes, 0);
    HostPointer tap;
    tap.finger = 3, tap.x = 160, tap.y = 464, tap.phase = 0;
    EXPECT_TRUE(WebViewsTakePointer(tap));
    tap.phase = 3;
    EXPECT_TRUE(WebViewsTakePointer(tap));
    EXPECT_FALSE(page.IsShown());
    EXPECT_FALSE(page.IsStatusBarShown());
    EXPECT_FALSE(IsAnyWebViewShown());
    EXPECT_EQ(g_Resumes, 1);
    // Closing resumes even when nothing was paused or shown.
    page.Action();
    EXPECT_EQ(g_Resumes, 2);
    EXPECT_EQ(WebViewController::GetWebViewFrame().height, 432);
    EXPECT_EQ(WebViewController::GetCloseButtonFrame().y, 448);
    EXPECT_STREQ(WebViewController::GetCloseButtonTitle(), "Close");
}

// What a server sends is outside input: each page draws, or shows the error
// page saying why it cannot, and every load ends.
TEST_F(WebViewPage, OutsidePagesDrawOrFailClearly)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<div>";
    std::string wide = "<html><body>";
    for (int i = 0; i < 30000; ++i)
        wide += "<span>a</span>";
    std::string manyImages = "<html><body>";
    for (int i = 0; i < 40; ++i)
        manyImages += "<img src=\"/status/404?n=" + std::to_string(i) + "\">";
    // Inside the bounds: nested nearly as deep as a page may, and a long
    // text (a quarter of the largest page, to keep the test short).
    std::string nested;
    for (int i = 0; i < 250; ++i)
        nested += "<div style=\"padding-left:1px\">";
    nested += "deep words";
    std::string text = "<html><body><p>";
    while (text.size() < 500000)
        text += "many words of text ";
    std::string binary;
    for (int i = 0; i < 5000; ++i)
        binary.push_back(char((i * 7919) % 251 + 1));
    std::string truncatedPng = "\x89PNG\r\n\x1a\n";
    truncatedPng += std::string("\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 21);
    Serve("/deep.html", deep);
    Serve("/wide.html", wide);
    Serve("/many.html", manyImages);
    Serve("/binary.html", binary);
    Serve("/nested.html", nested);
    Serve("/text.html", text);
    Serve("/broken.png", truncatedPng);
    Serve("/malformed.html", "<html><body><p>unclosed <b><i>words</div></table><td>cell<<<>>& &bogus; <img src=></body");
    Serve("/images.html", "<html><body><img src=\"/broken.png\"><img src=\"/status/404\"><img src=\"http://example.invalid/x.png\">"
                          "<img src=\"file:///etc/hostname\"><div style=\"background-image:url(/broken.png)\">x</div></body></html>");
    // Style sheets that end inside a comment, in the page and linked, and
    // one cut by a zero byte inside its comment.
    Serve("/open.css", "div{margin:1px} /* never closed");
    Serve("/opencomment.html", "<html><head><style>p{color:red} /* never closed</style><link rel=\"stylesheet\" href=\"/open.css\"></head>"
                               "<body><p>words</p><div>more</div></body></html>");
    Serve("/zerocomment.html", std::string("<html><head><style>p{color:red} /* cut\0 here */</style></head><body><p>words</p></body></html>", 94));
    Serve("/bigstyle.html", "<html><head><link rel=\"stylesheet\" href=\"/len/5000000\"></head><body>words</body></html>");

    enum class Shows
    {
        kPage,
        kError,
    };
    struct Case
    {
        const char* path;
        Shows shows;
        const char* text; // in the error page, or in a resource problem
    };
    const Case cases[] = {
        {"/deep.html", Shows::kError, "nests its elements more than 256 deep"},
        {"/wide.html", Shows::kError, "more than 20000 elements"},
        {"/len/3000000", Shows::kError, "The page is larger than 2 MB"},
        {"/endless", Shows::kError, "The page is larger than 2 MB"},
        {"/declared-huge", Shows::kError, "The page is larger than 2 MB"},
        {"/binary.html", Shows::kPage, nullptr},
        {"/nested.html", Shows::kPage, nullptr},
        {"/text.html", Shows::kPage, nullptr},
        {"/malformed.html", Shows::kPage, nullptr},
        {"/opencomment.html", Shows::kPage, nullptr},
        {"/zerocomment.html", Shows::kPage, nullptr},
        {"/status/500", Shows::kPage, nullptr},
        {"/images.html", Shows::kPage, "/broken.png: not a PNG or JPEG image"},
        {"/images.html", Shows::kPage, "/status/404: status 404"},
        {"/images.html", Shows::kPage, "Connection refused by the network policy: example.invalid"},
        {"/images.html", Shows::kPage, "file:///etc/hostname: a web page reaches only http and https addresses"},
        {"/bigstyle.html", Shows::kPage, "The resource is larger than 4 MB"},
        {"/many.html", Shows::kPage, "the page names more than 32 resources"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        WebViewController view;
        view.Load(server.Url(c.path));
        Settle(view);
        if (c.shows == Shows::kError)
        {
            EXPECT_EQ(view.GetPageState(), WebViewController::PageState::kErrorPage);
            EXPECT_NE(view.GetShownHTML().find(c.text), std::string::npos) << view.GetShownHTML();
        }
        else
        {
            EXPECT_EQ(view.GetPageState(), WebViewController::PageState::kPage) << view.GetShownHTML();
            if (c.text != nullptr)
            {
                EXPECT_TRUE(HasProblem(view, c.text)) << c.text;
            }
        }
        EXPECT_EQ(view.GetPageImage().width, 320);
        view.Action();
    }
    EXPECT_FALSE(IsAnyWebViewShown());
}

// The renderer on its own: words in the page's font colour, boxes, and the
// resources it asks for, resolved against the page.
TEST_F(WebViewPage, TheRendererDrawsTextAndBoxesAndNamesItsResources)
{
    WebPageResources resources;
    WebPageWants wanted;
    WebPageImage image;
    std::string error;
    ASSERT_TRUE(RenderWebPage("<html><head><link rel=stylesheet href=\"a.css\"></head><body style=\"margin:0\">"
                              "<div style=\"width:50px;height:20px;background:#00ff00\"></div><p style=\"color:#0000ff\">Words</p>"
                              "<img src=\"../img/b.png\"></body></html>",
        "http://127.0.0.1:1/dir/page.html?q=1", resources, 100, 80, false, image, wanted, error))
        << error;
    EXPECT_EQ(wanted.styles, std::vector<std::string>{"http://127.0.0.1:1/dir/a.css"});
    EXPECT_EQ(wanted.images, std::vector<std::string>{"http://127.0.0.1:1/dir/../img/b.png"});
    auto at = [&](int x, int y) { return &image.rgba[(size_t(y) * 100 + size_t(x)) * 4]; };
    EXPECT_EQ(at(10, 10)[0], 0);
    EXPECT_EQ(at(10, 10)[1], 255);
    EXPECT_EQ(at(60, 10)[1], 255);
    EXPECT_EQ(at(60, 10)[0], 255);
    size_t blue = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            blue += at(x, y)[2] > 200 && at(x, y)[0] < 100 ? 1 : 0;
    EXPECT_GT(blue, 40u);

    // A page twice as wide as its view is scaled to fit: its box's right
    // end is in view, at half its height.
    WebPageWants none;
    ASSERT_TRUE(RenderWebPage("<body style=\"margin:0\"><div style=\"width:640px;height:100px;background:#ff0000\"></div>", "", resources,
        320, 200, false, image, none, error));
    ASSERT_EQ(image.width, 320);
    auto wide = [&](int x, int y) { return &image.rgba[(size_t(y) * 320 + size_t(x)) * 4]; };
    EXPECT_EQ(wide(315, 45)[0], 255);
    EXPECT_EQ(wide(315, 45)[1], 0);
    EXPECT_EQ(wide(10, 55)[1], 255);

    struct Url
    {
        const char* base;
        const char* reference;
        const char* resolved;
    };
    const Url urls[] = {
        {"http://h:8/a/b.html", "c.png", "http://h:8/a/c.png"},
        {"http://h:8/a/b.html", "/c.png", "http://h:8/c.png"},
        {"http://h:8", "c.png", "http://h:8/c.png"},
        {"https://h/a/", "//other/x.css", "https://other/x.css"},
        {"http://h/a", "https://x/y", "https://x/y"},
        {"http://h/a", "data:image/png;base64,AAAA", ""},
        {"http://h/a", "javascript:alert(1)", ""},
        {"http://h/a", "#top", ""},
        {"http://h/a", "  ", ""},
    };
    for (const Url& u : urls)
        EXPECT_EQ(ResolveWebPageUrl(u.base, u.reference), u.resolved) << u.base << " + " << u.reference;

    WebPageImage decoded;
    EXPECT_FALSE(DecodeWebPageImage(reinterpret_cast<const uint8_t*>("GIF89a"), 6, 64, decoded));
    EXPECT_FALSE(DecodeWebPageImage(nullptr, 0, 64, decoded));
}
} // namespace
