#include "Classes/WebPageRenderer.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
// The library is built for UTF-8 text.
#ifndef LITEHTML_UTF8
#define LITEHTML_UTF8
#endif
#include <litehtml/litehtml.h>
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageDecode.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/OSFonts.h"

namespace
{
// The renderer's defaults for every element, our own short sheet: what the
// page view's pages rely on (blocks, headings, lists, tables, emphasis).
const char kDefaultStyles[] =
    "html,address,blockquote,body,dd,div,dl,dt,fieldset,form,h1,h2,h3,h4,h5,h6,ol,p,ul,center,dir,menu,pre,"
    "header,footer,section,article,nav,aside,main,figure,figcaption,hr{display:block}"
    "li{display:list-item}"
    "head,style,script,title,link,meta,base,noscript,template{display:none}"
    "body{margin:8px;color:black;font-size:16px}"
    "h1{font-size:2em;margin:0.67em 0;font-weight:bold}"
    "h2{font-size:1.5em;margin:0.83em 0;font-weight:bold}"
    "h3{font-size:1.17em;margin:1em 0;font-weight:bold}"
    "h4,h5,h6{margin:1.33em 0;font-weight:bold}"
    "p,ul,ol,dl,blockquote,pre{margin:1em 0}"
    "blockquote{margin-left:40px;margin-right:40px}"
    "ul,ol,dir,menu{padding-left:40px}"
    "ul{list-style-type:disc}ol{list-style-type:decimal}"
    "b,strong,th{font-weight:bold}i,em,cite,var{font-style:italic}"
    "u,ins{text-decoration:underline}s,strike,del{text-decoration:line-through}"
    "center{text-align:center}"
    "pre,code,tt,kbd,samp{font-family:monospace}pre{white-space:pre}"
    "a{color:#0000ee;text-decoration:underline}"
    "img{display:inline-block}"
    "table{display:table;border-spacing:2px}tr{display:table-row}td,th{display:table-cell;padding:1px}"
    "thead{display:table-header-group}tbody{display:table-row-group}tfoot{display:table-footer-group}"
    "hr{border:1px solid #888888;margin:0.5em 0}";

// Element names that never hold children, so they do not nest.
bool IsVoidElement(const std::string& name)
{
    static const char* const kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
        "source", "track", "wbr", "p", "li", "dt", "dd", "option", "tr", "td", "th"};
    // The last names close themselves implicitly; counting them as nesting
    // would only make a long list of paragraphs look deep.
    for (const char* v : kVoid)
        if (name == v)
            return true;
    return false;
}

// The page's elements and their nesting, from its tags alone: the renderer
// recurses over the tree, so a page far deeper or larger than a page view
// shows is turned away before it is parsed.
bool CheckPageShape(std::string_view html, std::string& error)
{
    size_t elements = 0;
    int depth = 0;
    for (size_t i = 0; i + 1 < html.size(); ++i)
    {
        if (html[i] != '<')
            continue;
        if (html.compare(i, 4, "<!--") == 0)
        {
            const size_t end = html.find("-->", i + 4);
            if (end == std::string::npos)
                break;
            i = end + 2;
            continue;
        }
        const bool closing = html[i + 1] == '/';
        size_t j = i + (closing ? 2 : 1);
        std::string name;
        while (j < html.size() && name.size() < 16 && (std::isalnum(static_cast<unsigned char>(html[j])) != 0))
            name.push_back(char(std::tolower(static_cast<unsigned char>(html[j++]))));
        if (name.empty())
            continue;
        const size_t close = html.find('>', j);
        const bool selfClosing = close != std::string::npos && close > j && html[close - 1] == '/';
        if (closing)
        {
            if (!IsVoidElement(name) && depth > 0)
                --depth;
            continue;
        }
        if (++elements > kWebPageMaxElements)
            return error = "The page has more than " + std::to_string(kWebPageMaxElements) + " elements", false;
        if (!IsVoidElement(name) && !selfClosing && ++depth > kWebPageMaxNesting)
            return error = "The page nests its elements more than " + std::to_string(kWebPageMaxNesting) + " deep", false;
        // The text of a script or style element is not markup.
        if (name == "script" || name == "style")
        {
            const size_t end = html.find(std::string("</") + name, j);
            if (end == std::string::npos)
                break;
            i = end - 1;
        }
    }
    return true;
}

// The layout library reads a style sheet up to its first zero byte and
// never finishes one that ends inside a comment; an open comment runs to
// the sheet's end anyway, so it is closed there.
std::string SheetAsRead(std::string_view css)
{
    std::string out(css.substr(0, css.find('\0')));
    for (size_t at = 0;;)
    {
        const size_t open = out.find("/*", at);
        if (open == std::string::npos)
            break;
        const size_t close = out.find("*/", open + 2);
        if (close == std::string::npos)
        {
            out += "*/";
            break;
        }
        at = close + 2;
    }
    return out;
}

size_t FindNoCase(const std::string& text, const char* lowered, size_t from)
{
    const size_t n = std::strlen(lowered);
    for (size_t i = from; i + n <= text.size(); ++i)
    {
        size_t k = 0;
        while (k < n && std::tolower(static_cast<unsigned char>(text[i + k])) == lowered[k])
            ++k;
        if (k == n)
            return i;
    }
    return std::string::npos;
}

// The page as the layout library reads it (up to its first zero byte),
// with each style element's sheet closed as `SheetAsRead` closes one.
std::string PageAsRead(std::string_view html)
{
    std::string page(html.substr(0, html.find('\0')));
    for (size_t at = 0;;)
    {
        const size_t tag = FindNoCase(page, "<style", at);
        if (tag == std::string::npos)
            break;
        const size_t start = page.find('>', tag);
        if (start == std::string::npos)
            break;
        size_t end = FindNoCase(page, "</style", start + 1);
        if (end == std::string::npos)
            end = page.size();
        const std::string sheet = SheetAsRead(std::string_view(page).substr(start + 1, end - start - 1));
        page.replace(start + 1, end - start - 1, sheet);
        at = start + 1 + sheet.size();
    }
    return page;
}

// Decodes one code point of UTF-8; malformed bytes read as U+FFFD, one
// byte each.
uint32_t NextCodePoint(const char*& p)
{
    const unsigned char c = static_cast<unsigned char>(*p++);
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0)
        return 0xFFFD;
    uint32_t code = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k)
    {
        const unsigned char n = static_cast<unsigned char>(*p);
        if ((n & 0xC0) != 0x80)
            return 0xFFFD;
        code = (code << 6) | (n & 0x3F);
        ++p;
    }
    return code;
}

// The most a page wider than its view is scaled down to fit it.
constexpr int kMaxFitScale = 4;

struct Clip
{
    int left, top, right, bottom;
};

class PageCanvas
{
public:
    PageCanvas(WebPageImage& image) : m_Image(image) {}

    void PushClip(const litehtml::position& pos)
    {
        Clip c = Current();
        c.left = std::max(c.left, pos.x);
        c.top = std::max(c.top, pos.y);
        c.right = std::min(c.right, pos.x + pos.width);
        c.bottom = std::min(c.bottom, pos.y + pos.height);
        m_Clips.push_back(c);
    }
    void PopClip()
    {
        if (!m_Clips.empty())
            m_Clips.pop_back();
    }
    Clip Current() const { return m_Clips.empty() ? Clip{0, 0, m_Image.width, m_Image.height} : m_Clips.back(); }

    // Source-over of one colour with `coverage` (0..255).
    void Blend(int x, int y, uint8_t r, uint8_t g, uint8_t b, int alpha)
    {
        uint8_t* d = &m_Image.rgba[(size_t(y) * size_t(m_Image.width) + size_t(x)) * 4];
        if (alpha <= 0)
            return;
        if (alpha >= 255)
        {
            d[0] = r, d[1] = g, d[2] = b, d[3] = 255;
            return;
        }
        const int outA = alpha + d[3] * (255 - alpha) / 255;
        if (outA <= 0)
            return;
        const uint8_t src[3] = {r, g, b};
        for (int k = 0; k < 3; ++k)
            d[k] = uint8_t((src[k] * alpha + d[k] * d[3] * (255 - alpha) / 255) / outA);
        d[3] = uint8_t(outA);
    }

    void FillRect(int x, int y, int width, int height, const litehtml::web_color& color)
    {
        if (color.alpha == 0)
            return;
        const Clip c = Current();
        const int left = std::max(c.left, x), top = std::max(c.top, y);
        const int right = std::min(c.right, x + std::max(width, 0)), bottom = std::min(c.bottom, y + std::max(height, 0));
        for (int row = top; row < bottom; ++row)
            for (int col = left; col < right; ++col)
                Blend(col, row, color.red, color.green, color.blue, color.alpha);
    }

    // The image scaled into (x, y, width, height), inside `box` as well as
    // the clip.
    void DrawImage(const WebPageImage& image, int x, int y, int width, int height, const litehtml::position& box)
    {
        if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0)
            return;
        const Clip c = Current();
        const int left = std::max({c.left, x, box.x}), top = std::max({c.top, y, box.y});
        const int right = std::min({c.right, x + width, box.x + box.width}), bottom = std::min({c.bottom, y + height, box.y + box.height});
        for (int row = top; row < bottom; ++row)
        {
            const int sy = int(int64_t(row - y) * image.height / height);
            for (int col = left; col < right; ++col)
            {
                const int sx = int(int64_t(col - x) * image.width / width);
                const uint8_t* s = &image.rgba[(size_t(sy) * size_t(image.width) + size_t(sx)) * 4];
                Blend(col, row, s[0], s[1], s[2], s[3]);
            }
        }
    }

private:
    WebPageImage& m_Image;
    std::vector<Clip> m_Clips;
};

struct PageFont
{
    FontFaceHandle face = nullptr;
    int size = 16;
    int syntheticStyle = 0;
    int ascent = 0;
    unsigned int decoration = 0;
};

struct CachedGlyph
{
    bool ok = false;
    RenderedGlyph glyph;
};

class PageContainer : public litehtml::document_container
{
public:
    PageContainer(const std::string& pageUrl, const WebPageResources& resources, int width, int height, PageCanvas* canvas,
        WebPageWants& wanted)
        : m_Base(pageUrl), m_Resources(resources), m_Width(width), m_Height(height), m_Canvas(canvas), m_Wanted(wanted)
    {
    }
    PageContainer(const PageContainer&) = delete;
    PageContainer& operator=(const PageContainer&) = delete;
    ~PageContainer()
    {
        for (auto& entry : m_Faces)
            if (entry.second != nullptr)
                CloseFontFace(entry.second);
    }

    void SetCanvas(PageCanvas* canvas) { m_Canvas = canvas; }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
        unsigned int decoration, litehtml::font_metrics* fm) override
    {
        const int style = (weight >= 600 ? kFontStyleBold : 0) | (italic == litehtml::fontStyleItalic ? kFontStyleItalic : 0);
        auto font = std::make_unique<PageFont>();
        font->size = std::clamp(size, 1, 512);
        font->decoration = decoration;
        font->face = FaceFor(faceName != nullptr ? faceName : "", style, font->syntheticStyle);
        const int lineHeight = font->face != nullptr ? int(std::lround(GetFontFaceLineHeight(font->face, font->size))) : font->size;
        font->ascent = font->face != nullptr ? int(std::lround(GetFontFaceAscent(font->face, font->size))) : font->size * 4 / 5;
        if (fm != nullptr)
        {
            fm->ascent = font->ascent;
            fm->height = std::max(lineHeight, 1);
            fm->descent = std::max(fm->height - fm->ascent, 0);
            fm->x_height = std::max(font->size / 2, 1);
            fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
        }
        m_Fonts.push_back(std::move(font));
        return reinterpret_cast<litehtml::uint_ptr>(m_Fonts.back().get());
    }
    void delete_font(litehtml::uint_ptr) override {}

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override
    {
        auto* font = reinterpret_cast<PageFont*>(hFont);
        if (font == nullptr || text == nullptr)
            return 0;
        int width = 0;
        for (const char* p = text; *p != 0;)
            width += Glyph(*font, NextCodePoint(p)).glyph.advance;
        return width;
    }

    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr hFont, litehtml::web_color color,
        const litehtml::position& pos) override
    {
        auto* font = reinterpret_cast<PageFont*>(hFont);
        if (m_Canvas == nullptr || font == nullptr || text == nullptr)
            return;
        const Clip clip = m_Canvas->Current();
        if (pos.x >= clip.right || pos.y >= clip.bottom || pos.y + pos.height <= clip.top)
            return;
        const int baseline = pos.y + font->ascent;
        int pen = pos.x;
        for (const char* p = text; *p != 0 && pen < clip.right;)
        {
            const CachedGlyph& cached = Glyph(*font, NextCodePoint(p));
            const RenderedGlyph& g = cached.glyph;
            if (cached.ok)
            {
                const int left = pen + int(g.vert.x), top = baseline - int(g.vert.y);
                for (int row = 0; row < g.rows; ++row)
                {
                    const int y = top + row;
                    if (y < clip.top || y >= clip.bottom)
                        continue;
                    for (int col = 0; col < g.width; ++col)
                    {
                        const int x = left + col;
                        if (x < clip.left || x >= clip.right)
                            continue;
                        const int coverage = g.pixels[size_t(row) * size_t(g.pitch) + size_t(col)];
                        m_Canvas->Blend(x, y, color.red, color.green, color.blue, coverage * color.alpha / 255);
                    }
                }
            }
            pen += g.advance;
        }
        const int thickness = std::max(1, font->size / 14);
        if ((font->decoration & litehtml::font_decoration_underline) != 0)
            m_Canvas->FillRect(pos.x, baseline + thickness + 1, pen - pos.x, thickness, color);
        if ((font->decoration & litehtml::font_decoration_linethrough) != 0)
            m_Canvas->FillRect(pos.x, baseline - font->ascent / 3, pen - pos.x, thickness, color);
    }

    int pt_to_px(int pt) const override { return pt * 4 / 3; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "DejaVu Sans"; }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override
    {
        if (m_Canvas == nullptr || marker.marker_type == litehtml::list_style_type_none)
            return;
        const int side = std::max(2, std::min(marker.pos.width, marker.pos.height) * 2 / 3);
        m_Canvas->FillRect(marker.pos.x + (marker.pos.width - side) / 2, marker.pos.y + (marker.pos.height - side) / 2, side, side,
            marker.color);
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override
    {
        const std::string url = Resolve(src, baseurl);
        if (!url.empty() && m_Resources.images.count(url) == 0)
            Want(url, m_Wanted.images);
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override
    {
        const WebPageImage* image = Image(src, baseurl);
        sz.width = image != nullptr ? image->width : 0;
        sz.height = image != nullptr ? image->height : 0;
    }

    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override
    {
        if (m_Canvas == nullptr)
            return;
        m_Canvas->FillRect(bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height, bg.color);
        const WebPageImage* image = bg.image.empty() ? nullptr : Image(bg.image.c_str(), bg.baseurl.c_str());
        if (image == nullptr)
            return;
        const int w = bg.image_size.width > 0 ? bg.image_size.width : image->width;
        const int h = bg.image_size.height > 0 ? bg.image_size.height : image->height;
        if (w <= 0 || h <= 0)
            return;
        const bool repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
        const bool repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
        const litehtml::position& box = bg.clip_box;
        int startX = bg.position_x, startY = bg.position_y;
        if (repeatX)
            startX -= ((startX - box.x) / w + 1) * w;
        if (repeatY)
            startY -= ((startY - box.y) / h + 1) * h;
        // Tiles only over the box and the canvas: an image of one pixel
        // repeated over a tall box costs what the canvas holds, no more.
        const Clip clip = m_Canvas->Current();
        for (int y = startY; y < box.y + box.height && y < clip.bottom; y += h)
        {
            if (y + h > box.y && y + h > clip.top)
                for (int x = startX; x < box.x + box.width && x < clip.right; x += w)
                {
                    if (x + w > box.x && x + w > clip.left)
                        m_Canvas->DrawImage(*image, x, y, w, h, box);
                    if (!repeatX)
                        break;
                }
            if (!repeatY)
                break;
        }
    }

    void draw_borders(litehtml::uint_ptr, const litehtml::borders& borders, const litehtml::position& pos, bool) override
    {
        if (m_Canvas == nullptr)
            return;
        auto visible = [](const litehtml::border& b) {
            return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
        };
        if (visible(borders.top))
            m_Canvas->FillRect(pos.x, pos.y, pos.width, borders.top.width, borders.top.color);
        if (visible(borders.bottom))
            m_Canvas->FillRect(pos.x, pos.y + pos.height - borders.bottom.width, pos.width, borders.bottom.width, borders.bottom.color);
        if (visible(borders.left))
            m_Canvas->FillRect(pos.x, pos.y, borders.left.width, pos.height, borders.left.color);
        if (visible(borders.right))
            m_Canvas->FillRect(pos.x + pos.width - borders.right.width, pos.y, borders.right.width, pos.height, borders.right.color);
    }

    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t* base_url) override
    {
        if (base_url != nullptr)
        {
            const std::string resolved = ResolveWebPageUrl(m_Base, base_url);
            if (!resolved.empty())
                m_Base = resolved;
        }
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        if (tt == litehtml::text_transform_uppercase)
            for (char& c : text)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        else if (tt == litehtml::text_transform_lowercase)
            for (char& c : text)
                c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override
    {
        const std::string resolved = Resolve(url.c_str(), baseurl.c_str());
        text.clear();
        if (resolved.empty())
            return;
        auto found = m_Resources.styles.find(resolved);
        if (found == m_Resources.styles.end())
        {
            Want(resolved, m_Wanted.styles);
            return;
        }
        text = SheetAsRead(std::string_view(found->second.data(), found->second.size()));
        baseurl = resolved;
    }
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override
    {
        if (m_Canvas != nullptr)
            m_Canvas->PushClip(pos);
    }
    void del_clip() override
    {
        if (m_Canvas != nullptr)
            m_Canvas->PopClip();
    }
    void get_client_rect(litehtml::position& client) const override { client = litehtml::position(0, 0, m_Width, m_Height); }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
        const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = m_Width;
        media.height = media.device_height = m_Height;
        media.color = 8;
        media.color_index = 0;
        media.monochrome = 0;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture.clear();
    }

private:
    std::string Resolve(const char* src, const char* baseurl) const
    {
        if (src == nullptr)
            return std::string();
        const std::string base = baseurl != nullptr && *baseurl != 0 ? ResolveWebPageUrl(m_Base, baseurl) : m_Base;
        return ResolveWebPageUrl(base.empty() ? m_Base : base, src);
    }
    const WebPageImage* Image(const char* src, const char* baseurl) const
    {
        auto found = m_Resources.images.find(Resolve(src, baseurl));
        return found != m_Resources.images.end() && found->second.width > 0 ? &found->second : nullptr;
    }
    static void Want(const std::string& url, std::vector<std::string>& list)
    {
        if (std::find(list.begin(), list.end(), url) == list.end())
            list.push_back(url);
    }

    // The installed face for the family list and style: monospace and
    // serif families get the installed mono and serif faces, everything
    // else the sans one. A style the family has no face for is drawn
    // synthetically from its regular face.
    FontFaceHandle FaceFor(const std::string& families, int style, int& synthetic)
    {
        std::string lower;
        for (char c : families)
            lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
        std::string family = "DejaVu Sans";
        if (lower.find("mono") != std::string::npos || lower.find("courier") != std::string::npos)
            family = "DejaVu Sans Mono";
        else if (lower.find("serif") != std::string::npos && lower.find("sans") == std::string::npos)
            family = "DejaVu Serif";
        synthetic = 0;
        const OSFontLocation* location = FindOSFont(family, style);
        if (location == nullptr)
        {
            location = FindOSFont(family, 0);
            synthetic = style;
        }
        if (location == nullptr && family != "DejaVu Sans")
            location = FindOSFont("DejaVu Sans", 0);
        if (location == nullptr)
            return nullptr;
        const std::string key = location->path + "#" + std::to_string(location->faceIndex);
        auto found = m_Faces.find(key);
        if (found != m_Faces.end())
            return found->second;
        FontFaceHandle face = OpenFontFaceFromFile(location->path.c_str(), location->faceIndex);
        m_Faces[key] = face;
        return face;
    }

    const CachedGlyph& Glyph(const PageFont& font, uint32_t code)
    {
        const uint64_t key = (uint64_t(reinterpret_cast<uintptr_t>(&font)) << 21) ^ code;
        auto found = m_Glyphs.find(key);
        if (found != m_Glyphs.end())
            return found->second;
        CachedGlyph& cached = m_Glyphs[key];
        if (font.face != nullptr)
        {
            uint32_t drawn = FontFaceHasCharacter(font.face, code) ? code : 0xFFFD;
            cached.ok = RenderFontGlyph(font.face, drawn, font.size, font.syntheticStyle, 1, 0.0f, cached.glyph);
            if (!cached.ok)
                cached.glyph = RenderedGlyph();
        }
        // A glyph the faces cannot give still takes its room.
        if (!cached.ok)
            cached.glyph.advance = font.size / 2;
        return cached;
    }

    std::string m_Base;
    const WebPageResources& m_Resources;
    int m_Width, m_Height;
    PageCanvas* m_Canvas;
    WebPageWants& m_Wanted;
    std::vector<std::unique_ptr<PageFont>> m_Fonts;
    std::map<std::string, FontFaceHandle> m_Faces;
    std::unordered_map<uint64_t, CachedGlyph> m_Glyphs;
};

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool PrepareTarget(void* context, int width, int height, int format, ImageRef& out)
{
    auto* pixels = static_cast<WebPageImage*>(context);
    const int bytes = format == kTexFormatRGB24 ? 3 : format == kTexFormatARGB32 ? 4 : 0;
    if (bytes == 0 || width <= 0 || height <= 0)
        return false;
    pixels->width = width;
    pixels->height = height;
    pixels->rgba.assign(size_t(width) * size_t(height) * 4, 0);
    out = ImageRef(width, height, width * bytes, format, pixels->rgba.data());
    return true;
}
} // namespace

std::string ResolveWebPageUrl(const std::string& base, const std::string& reference)
{
    std::string ref = reference;
    while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.front())) != 0)
        ref.erase(ref.begin());
    while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.back())) != 0)
        ref.pop_back();
    if (ref.empty() || ref[0] == '#')
        return std::string();
    const size_t colon = ref.find(':');
    const size_t slash = ref.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
    {
        // An address with its own scheme: only the web's own ones fetch.
        if (StartsWithNoCase(ref, "http://") || StartsWithNoCase(ref, "https://") || StartsWithNoCase(ref, "file:"))
            return ref;
        return std::string();
    }
    const size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos)
        return std::string();
    if (ref.compare(0, 2, "//") == 0)
        return base.substr(0, schemeEnd + 1) + ref;
    const size_t pathStart = base.find('/', schemeEnd + 3);
    const std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
    if (ref[0] == '/')
        return origin + ref;
    std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
    const size_t query = path.find_first_of("?#");
    if (query != std::string::npos)
        path.erase(query);
    path.erase(path.rfind('/') + 1);
    return origin + path + ref;
}

bool DecodeWebPageImage(const uint8_t* data, size_t size, int maxSide, WebPageImage& out)
{
    out = WebPageImage();
    if (data == nullptr || size < 4)
        return false;
    DecodeTarget target;
    target.prepare = &PrepareTarget;
    target.context = &out;
    target.maxSide = maxSide;
    const bool png = data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
    const bool jpeg = data[0] == 0xFF && data[1] == 0xD8;
    const bool decoded = png ? DecodePNGIntoImage(data, size, target) : jpeg ? DecodeJPEGIntoImage(data, size, target) : false;
    if (!decoded || out.width <= 0)
    {
        out = WebPageImage();
        return false;
    }
    // ARGB or RGB rows, the file's first row last, into RGBA top row first.
    WebPagePixels rgba(out.rgba.size());
    const size_t w = size_t(out.width), h = size_t(out.height);
    for (size_t row = 0; row < h; ++row)
    {
        const uint8_t* source = out.rgba.data() + (h - 1 - row) * w * (png ? 4 : 3);
        uint8_t* dest = rgba.data() + row * w * 4;
        for (size_t x = 0; x < w; ++x)
        {
            if (png)
                dest[x * 4 + 0] = source[x * 4 + 1], dest[x * 4 + 1] = source[x * 4 + 2], dest[x * 4 + 2] = source[x * 4 + 3],
                dest[x * 4 + 3] = source[x * 4 + 0];
            else
                dest[x * 4 + 0] = source[x * 3 + 0], dest[x * 4 + 1] = source[x * 3 + 1], dest[x * 4 + 2] = source[x * 3 + 2],
                dest[x * 4 + 3] = 255;
        }
    }
    out.rgba.swap(rgba);
    return true;
}

bool RenderWebPage(std::string_view html, const std::string& pageUrl, const WebPageResources& resources, int width, int height,
    bool transparent, WebPageImage& out, WebPageWants& wanted, std::string& error)
{
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return error = "The page view has no size to draw in", false;
    if (!CheckPageShape(html, error))
        return false;
    if (!InitializeFontEngine())
        return error = "The page's text cannot be drawn: no font engine", false;
    // Laid out at the view's width; a page wider than that (fixed widths)
    // is drawn whole and scaled down to fit, by at most kMaxFitScale.
    WebPageImage drawn;
    drawn.width = width;
    drawn.height = height;
    PageCanvas canvas(drawn);
    PageContainer container(pageUrl, resources, width, height, &canvas, wanted);
    litehtml::context context;
    context.load_master_stylesheet(kDefaultStyles);
    const std::string page = PageAsRead(html);
    litehtml::document::ptr document = litehtml::document::createFromUTF8(page.c_str(), &container, &context);
    if (document == nullptr)
        return error = "The page cannot be read as HTML", false;
    document->render(width);
    const int contentWidth = std::clamp(document->width(), width, width * kMaxFitScale);
    drawn.width = contentWidth;
    drawn.height = int(int64_t(height) * contentWidth / width);
    drawn.rgba.assign(size_t(drawn.width) * size_t(drawn.height) * 4, transparent ? 0 : 255);
    litehtml::position clip(0, 0, drawn.width, drawn.height);
    document->draw(0, 0, 0, &clip);
    if (contentWidth == width)
    {
        out = std::move(drawn);
        return true;
    }
    // Each pixel of the view the mean of the drawn pixels it covers.
    out.width = width;
    out.height = height;
    out.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    for (int y = 0; y < height; ++y)
    {
        const int y0 = int(int64_t(y) * drawn.height / height), y1 = std::max(y0 + 1, int(int64_t(y + 1) * drawn.height / height));
        for (int x = 0; x < width; ++x)
        {
            const int x0 = int(int64_t(x) * drawn.width / width), x1 = std::max(x0 + 1, int(int64_t(x + 1) * drawn.width / width));
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int k = 0; k < 4; ++k)
                        sum[k] += drawn.rgba[(size_t(sy) * size_t(drawn.width) + size_t(sx)) * 4 + size_t(k)];
            const uint32_t n = uint32_t((y1 - y0) * (x1 - x0));
            for (int k = 0; k < 4; ++k)
                out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(k)] = uint8_t((sum[k] + n / 2) / n);
        }
    }
    return true;
}
