// Pages of arbitrary bytes as the web view lays them out: the first byte
// splits the input into a page and a style sheet the page links, and the
// bytes are tried as an image too. Every page draws into the view's whole
// picture or is refused with a reason; every image decodes within its
// bounds or is refused.
#include <cstdint>
#include <cstdlib>
#include <string>
#include "Classes/WebPageRenderer.h"
#include "Fuzz/FuzzRuntime.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t split = std::min<size_t>(data[0], size - 1);
    const std::string page(reinterpret_cast<const char*>(data) + 1 + split, size - 1 - split);
    const std::string style(reinterpret_cast<const char*>(data) + 1, split);
    const std::string html = "<link rel=stylesheet href=\"s.css\">" + page;
    WebPageResources resources;
    resources.styles["http://127.0.0.1/s.css"] = WebPageText(style.data(), style.size());
    WebPageWants wanted;
    WebPageImage out;
    std::string error;
    if (RenderWebPage(html, "http://127.0.0.1/p.html", resources, 64, 48, false, out, wanted, error))
    {
        if (out.width != 64 || out.height != 48 || out.rgba.size() != size_t(64) * 48 * 4)
            std::abort();
    }
    else if (error.empty())
        std::abort();
    WebPageImage image;
    if (DecodeWebPageImage(data, size, 256, image) &&
        (image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256 ||
            image.rgba.size() != size_t(image.width) * size_t(image.height) * 4))
        std::abort();
    return 0;
}
