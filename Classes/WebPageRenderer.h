#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

// The web view's page: HTML laid out and drawn by the packaged HTML
// renderer, whose boxes, images and text land in an RGBA picture through
// the engine's own font and image code. Main thread only.

using WebPagePixels = std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemTexture>>;
// A page's or a style sheet's bytes as they arrived.
using WebPageText = std::basic_string<char, std::char_traits<char>, StlAllocatorWithLabel<char, kMemNetwork>>;

// RGBA, 8 bits a channel, top row first.
struct WebPageImage
{
    int width = 0;
    int height = 0;
    WebPagePixels rgba;
};

// Whatever a page asks for beside its HTML, by absolute URL, once it has
// arrived. A style sheet or image that never arrived (or could not be
// decoded) is simply absent: the page draws without it.
struct WebPageResources
{
    std::map<std::string, WebPageText> styles;
    std::map<std::string, WebPageImage> images;
};

// The most a page may hold: beyond these the page is not laid out and the
// error says so, for the renderer walks the element tree recursively.
constexpr size_t kWebPageMaxElements = 20000;
constexpr int kWebPageMaxNesting = 256;

// Lays `html` out `width` pixels wide and draws it into `out` (width by
// height, white where the page leaves its background open; with
// `transparent` the open background stays clear). A page wider than that
// is scaled down to fit (at most four times: what lies further right is
// cut off). Style sheets and images
// the page names are looked up in `resources`; those missing there are
// listed in `wanted` (absolute URLs, each once). False with `error` for a
// page that cannot be laid out.
struct WebPageWants
{
    std::vector<std::string> styles;
    std::vector<std::string> images;
};
// `html` must be followed by a zero byte (as a string's text is); the page
// ends at the first zero byte.
bool RenderWebPage(std::string_view html, const std::string& pageUrl, const WebPageResources& resources, int width, int height,
    bool transparent, WebPageImage& out, WebPageWants& wanted, std::string& error);

// `reference` as the page at `base` means it; empty for what cannot be
// fetched from a web page (a "data:" or script address, an empty one).
std::string ResolveWebPageUrl(const std::string& base, const std::string& reference);

// A PNG or JPEG (by its first bytes) as RGBA; false for anything else, for
// a broken file, and for a side above `maxSide`.
bool DecodeWebPageImage(const uint8_t* data, size_t size, int maxSide, WebPageImage& out);
