#include "Tools/DataBuilder/Game/GameSprites.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DistanceFieldFont.h"
#include "Tools/DataBuilder/Game/GameContent.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"

namespace GameData
{
const char* const kEnemyTypes[8] = {"Skeleton", "Ghost", "Goo", "Ogre", "Mummy", "Ghoul", "Armor", "Demon"};

const std::vector<std::string> kSpellBookNames = {"Mage's", "Prophet", "Ancient", "Broshido", "Vamp Mage", "Fire Mage",
    "Lightning Mage", "Ice Mage", "Red Mage", "Black Mage", "Fencer", "Spell Blade", "Weapon Master", "Fire Knight", "Ice Knight",
    "Lightning Knight", "Dark Knight", "Lich", "Demon", "Slar"};

namespace
{
using Colour = std::array<uint8_t, 4>;

constexpr Colour kInk = {20, 16, 40, 255};
constexpr Colour kWhite = {255, 255, 255, 255};
constexpr Colour kClear = {0, 0, 0, 0};

Colour Scaled(Colour c, float f)
{
    auto s = [f](uint8_t v) { return uint8_t(std::min(255.0f, std::round(float(v) * f))); };
    return {s(c[0]), s(c[1]), s(c[2]), c[3]};
}

Colour Grey(Colour c)
{
    const uint8_t g = uint8_t((int(c[0]) * 3 + int(c[1]) * 6 + int(c[2])) / 10);
    return {g, g, g, c[3]};
}

// An RGBA picture, row 0 at the bottom as in the textures.
class Picture
{
public:
    Picture(int width, int height) : m_Width(width), m_Height(height), m_Pixels(size_t(width) * size_t(height) * 4, 0) {}
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    const uint8_t* Pixel(int x, int y) const { return &m_Pixels[(size_t(y) * size_t(m_Width) + size_t(x)) * 4]; }
    // Left and right swapped: for a picture the game shows turned round.
    void MirrorX()
    {
        for (int y = 0; y < m_Height; ++y)
            for (int x = 0; x < m_Width / 2; ++x)
                for (int i = 0; i < 4; ++i)
                    std::swap(m_Pixels[(size_t(y) * size_t(m_Width) + size_t(x)) * 4 + size_t(i)],
                        m_Pixels[(size_t(y) * size_t(m_Width) + size_t(m_Width - 1 - x)) * 4 + size_t(i)]);
    }

    void Put(int x, int y, Colour c, float coverage = 1.0f)
    {
        if (x < 0 || y < 0 || x >= m_Width || y >= m_Height || coverage <= 0.0f)
            return;
        uint8_t* p = &m_Pixels[(size_t(y) * size_t(m_Width) + size_t(x)) * 4];
        const float a = std::min(1.0f, coverage) * float(c[3]) / 255.0f;
        const float under = float(p[3]) / 255.0f;
        const float out = a + under * (1.0f - a);
        for (int i = 0; i < 3; ++i)
        {
            const float mixed = out > 0.0f ? (float(c[size_t(i)]) * a + float(p[i]) * under * (1.0f - a)) / out : 0.0f;
            p[i] = uint8_t(std::lround(std::min(255.0f, mixed)));
        }
        p[3] = uint8_t(std::lround(out * 255.0f));
    }

    void Rect(int x0, int y0, int x1, int y1, Colour c)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Put(x, y, c);
    }

    // A filled box with a one-pixel outline.
    void Box(int x0, int y0, int x1, int y1, Colour fill, Colour outline = kInk)
    {
        Rect(x0, y0, x1, y1, outline);
        Rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
    }

    void Frame(Colour fill, Colour outline = kInk) { Box(0, 0, m_Width, m_Height, fill, outline); }

    // An ellipse inside the box, with an outline `border` pixels thick.
    void Ellipse(float cx, float cy, float rx, float ry, Colour fill, Colour outline = kInk, float border = 1.0f)
    {
        for (int y = 0; y < m_Height; ++y)
            for (int x = 0; x < m_Width; ++x)
            {
                const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float edge = (1.0f - d) * std::min(rx, ry);
                if (edge < 0.0f)
                    continue;
                Put(x, y, edge < border ? outline : fill);
            }
    }

    void Ring(float cx, float cy, float inner, float outer, Colour c)
    {
        for (int y = 0; y < m_Height; ++y)
            for (int x = 0; x < m_Width; ++x)
            {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d >= inner && d <= outer)
                    Put(x, y, c);
            }
    }

    // A filled triangle, corners in any order.
    void Triangle(float ax, float ay, float bx, float by, float cx, float cy, Colour c)
    {
        auto side = [](float px, float py, float qx, float qy, float rx, float ry) { return (qx - px) * (ry - py) - (qy - py) * (rx - px); };
        for (int y = 0; y < m_Height; ++y)
            for (int x = 0; x < m_Width; ++x)
            {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float d1 = side(ax, ay, bx, by, px, py), d2 = side(bx, by, cx, cy, px, py), d3 = side(cx, cy, ax, ay, px, py);
                const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
                if (!(negative && positive))
                    Put(x, y, c);
            }
    }

    // Text centred on (cx, cy), `height` pixels from the ascender to the
    // descender, drawn with the game's distance-field font.
    void Label(const std::string& text, float cx, float cy, float height, Colour c)
    {
        const DistanceFieldFont* font = GetDefaultDistanceFieldFont();
        if (font == nullptr || text.empty() || font->face.lineHeight <= 0.0f)
            return;
        const float scale = height / (font->face.ascender - font->face.descender);
        auto glyphOf = [font](char ch) -> const DistanceFieldGlyph* {
            const int32_t code = int32_t(uint8_t(ch));
            auto it = std::lower_bound(font->glyphs.begin(), font->glyphs.end(), code,
                [](const DistanceFieldGlyph& g, int32_t id) { return g.id < id; });
            return it != font->glyphs.end() && it->id == code ? &*it : nullptr;
        };
        float width = 0.0f;
        for (char ch : text)
            if (const DistanceFieldGlyph* g = glyphOf(ch))
                width += g->xAdvance * scale;
        float pen = cx - width / 2.0f;
        const float baseline = cy - (font->face.ascender + font->face.descender) * scale / 2.0f;
        const float pad = font->face.padding;
        for (char ch : text)
        {
            const DistanceFieldGlyph* g = glyphOf(ch);
            if (g == nullptr)
                continue;
            // The glyph's padded box in the atlas (rows from the top) and on
            // the picture (rows from the bottom).
            const float left = pen + (g->xOffset - pad) * scale;
            const float top = baseline + (g->yOffset + pad) * scale;
            const float boxWidth = (g->width + 2 * pad) * scale, boxHeight = (g->height + 2 * pad) * scale;
            for (int y = int(std::floor(top - boxHeight)); y <= int(std::ceil(top)); ++y)
                for (int x = int(std::floor(left)); x <= int(std::ceil(left + boxWidth)); ++x)
                {
                    const float u = (float(x) + 0.5f - left) / scale + g->x - pad;
                    const float v = (top - (float(y) + 0.5f)) / scale + g->y - pad;
                    const float distance = SampleDistance(*font, u, v) * scale;
                    Put(x, y, c, std::clamp(0.5f - distance, 0.0f, 1.0f));
                }
            pen += g->xAdvance * scale;
        }
    }

private:
    // The signed distance (atlas texels, positive outside) at an atlas point,
    // bilinear between texels; outside the atlas counts as far away.
    static float SampleDistance(const DistanceFieldFont& font, float u, float v)
    {
        auto at = [&font](int x, int y) {
            if (x < 0 || y < 0 || x >= font.atlasWidth || y >= font.atlasHeight)
                return 0.0f;
            return float(font.atlas[size_t(y) * size_t(font.atlasWidth) + size_t(x)]) / 255.0f;
        };
        const float fx = u - 0.5f, fy = v - 0.5f;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const float tx = fx - float(x0), ty = fy - float(y0);
        const float top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
        const float bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
        const float value = top * (1 - ty) + bottom * ty;
        return (0.5f - value) * 2.0f * font.gradientScale;
    }

    int m_Width;
    int m_Height;
    std::vector<uint8_t> m_Pixels;
};

struct Entry
{
    std::string name;
    int width;
    int height;
    float pixelsPerUnit;
    std::function<void(Picture&)> draw;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
};

// Die pips for 1 to 6 on a square face of side `size` at (x0, y0).
void Pips(Picture& p, int value, float x0, float y0, float size, Colour pip)
{
    const float a = size * 0.25f, m = size * 0.5f, b = size * 0.75f, r = size * 0.09f;
    std::vector<std::pair<float, float>> at;
    if (value % 2 == 1)
        at.push_back({m, m});
    if (value >= 2)
        at.insert(at.end(), {{a, b}, {b, a}});
    if (value >= 4)
        at.insert(at.end(), {{a, a}, {b, b}});
    if (value == 6)
        at.insert(at.end(), {{a, m}, {b, m}});
    for (const auto& [x, y] : at)
        p.Ellipse(x0 + x, y0 + y, r, r, pip, pip);
}

// A kind glyph centred in the picture: hood, robe, staff, book or helm.
void KindGlyph(Picture& p, const std::string& kind, Colour c)
{
    const float w = float(p.Width()), h = float(p.Height());
    if (kind == "hood" || kind == "helm")
    {
        p.Triangle(w * 0.2f, h * 0.2f, w * 0.8f, h * 0.2f, w * 0.5f, h * 0.85f, kInk);
        p.Triangle(w * 0.25f, h * 0.23f, w * 0.75f, h * 0.23f, w * 0.5f, h * 0.78f, c);
        p.Ellipse(w * 0.5f, h * 0.38f, w * 0.12f, h * 0.1f, kInk, kInk);
    }
    else if (kind == "robe" || kind == "armor")
    {
        p.Triangle(w * 0.3f, h * 0.8f, w * 0.7f, h * 0.8f, w * 0.5f, h * 0.15f, kInk);
        p.Box(int(w * 0.22f), int(h * 0.15f), int(w * 0.78f), int(h * 0.7f), c);
    }
    else if (kind == "staff" || kind == "weapon")
    {
        p.Box(int(w * 0.45f), int(h * 0.12f), int(w * 0.55f), int(h * 0.75f), c);
        p.Ellipse(w * 0.5f, h * 0.78f, w * 0.14f, h * 0.12f, Scaled(c, 1.3f));
    }
    else
    {
        p.Box(int(w * 0.22f), int(h * 0.15f), int(w * 0.78f), int(h * 0.85f), c);
        p.Rect(int(w * 0.28f), int(h * 0.15f), int(w * 0.34f), int(h * 0.85f), kInk);
    }
}

struct Catalogue
{
    std::vector<Entry> entries;
    void Add(std::string name, int w, int h, float ppu, std::function<void(Picture&)> draw, float pivotX = 0.5f, float pivotY = 0.5f)
    {
        entries.push_back(Entry{std::move(name), w, h, ppu, std::move(draw), pivotX, pivotY});
    }
    // A flat plate with an outline and, when given, a centred label.
    void Plate(std::string name, int w, int h, float ppu, Colour fill, std::string label = std::string(), Colour ink = kInk)
    {
        Add(std::move(name), w, h, ppu, [fill, label, ink](Picture& p) {
            p.Frame(fill);
            if (!label.empty())
                p.Label(label, float(p.Width()) / 2.0f, float(p.Height()) / 2.0f, float(p.Height()) * 0.6f, ink);
        });
    }
};

const Colour kRarity[7] = {{150, 150, 150, 255}, {70, 170, 70, 255}, {60, 110, 220, 255}, {150, 70, 200, 255}, {240, 150, 30, 255},
    {200, 40, 40, 255}, {60, 60, 70, 255}};

struct SpellLook
{
    const char* set;
    Colour colour;
};
// The effect frame sets with the colour of their spell.
const SpellLook kFrameSets[] = {{"fireCharge", {240, 100, 30, 255}}, {"fireExplosion", {255, 140, 40, 255}},
    {"attackUpCharge", {230, 50, 50, 255}}, {"attackUpSpell", {250, 90, 90, 255}}, {"reflectCharge", {200, 200, 235, 255}},
    {"reflectSpell", {225, 225, 250, 255}}, {"shieldCharge", {80, 120, 220, 255}}, {"shieldSpell", {110, 150, 240, 255}},
    {"healCharge", {90, 220, 110, 255}}, {"healSpell", {140, 240, 150, 255}}, {"iceCharge", {120, 200, 255, 255}},
    {"iceExplosion", {170, 225, 255, 255}}, {"vampCharge", {170, 30, 60, 255}}, {"vampExplosion", {210, 50, 90, 255}},
    {"lightningCharge", {250, 240, 80, 255}}, {"rollUpCharge", {250, 160, 40, 255}}, {"rollUpSpell", {255, 190, 80, 255}},
    {"critCharge", {250, 210, 60, 255}}, {"critGrow", {245, 245, 245, 255}}, {"critSpi", {220, 220, 220, 255}},
    {"normalImpact", {240, 240, 240, 255}}, {"critImpact", {255, 220, 90, 255}}};

const Colour kEnemyColours[8] = {{230, 225, 205, 255}, {180, 215, 255, 255}, {90, 205, 75, 255}, {140, 115, 75, 255},
    {215, 205, 155, 255}, {115, 128, 115, 255}, {155, 158, 180, 255}, {205, 40, 40, 255}};

void AddPanels(Catalogue& c)
{
    c.Add("whiteSquare", 16, 16, 200.0f, [](Picture& p) { p.Rect(0, 0, 16, 16, kWhite); });
    // Screen sized at scale 1: 16 pixels over 6.4 units.
    c.Add("screenFlash", 16, 16, 2.5f, [](Picture& p) { p.Rect(0, 0, 16, 16, kWhite); });
    c.Add("logo", 192, 96, 100.0f, [](Picture& p) {
        p.Frame({150, 60, 80, 255});
        p.Label("DICE DUNGEON", 96, 64, 26, {250, 235, 200, 255});
        p.Box(80, 12, 112, 44, {240, 236, 220, 255});
        Pips(p, 5, 80, 12, 32, kInk);
    });
    c.Add("selector", 32, 32, 200.0f, [](Picture& p) { p.Ring(16, 16, 11, 15, {255, 220, 60, 255}); });
    // White, so that each bar takes its colour from its renderer.
    c.Add("barMain", 64, 8, 200.0f, [](Picture& p) { p.Frame({245, 245, 245, 255}); }, 0.0f, 0.5f);
    c.Add("barChange", 64, 8, 200.0f, [](Picture& p) { p.Frame({250, 230, 120, 255}); }, 0.0f, 0.5f);
    c.Add("barFrame", 68, 12, 200.0f, [](Picture& p) { p.Frame({40, 36, 60, 255}); });
    c.Plate("windowPanel", 160, 110, 40.0f, {70, 60, 100, 255});
    // The bag's and the gambling table's panel: as big, but from 1.25 below
    // its centre to 1.5 above, so that the strip under it (to the view's
    // bottom at -1.6) is the buttons' that stay while it is open (the base
    // screen's Back, the map's Move), clear of its edge.
    c.Add("windowBoard", 160, 110, 40.0f, [](Picture& p) { p.Frame({70, 60, 100, 255}); }, 0.5f, 1.25f / 2.75f);
    // A window's header band, over the top of the view behind it: the strip
    // above an open window showed the HUD's first row or the base screen's
    // title cut through.
    c.Add("windowCap", 160, 12, 40.0f, [](Picture& p) { p.Rect(0, 0, p.Width(), p.Height(), {70, 60, 100, 255}); }, 0.5f, 0.0f);
    c.Plate("tooltipPanel", 120, 80, 60.0f, {235, 225, 200, 255});
    // The tutorial's bubble, 3.2 by 0.28: wide and low, room for its two
    // lines and no more, so that on the map and the gambling table it fits
    // the strip between the nodes or the chests and the band above them, and
    // over a room stands between the room's title and its score line.
    c.Plate("tutorialBubble", 160, 14, 50.0f, {235, 225, 200, 255});
    // The item card: dark, so that its white and green lines read; its
    // buttons one size whether they can be pressed or not.
    c.Plate("itemCardPanel", 120, 80, 60.0f, {40, 36, 62, 255});
    c.Plate("cardBTN", 96, 32, 200.0f, {40, 100, 170, 255});
    c.Plate("cardGreyBTN", 96, 32, 200.0f, {110, 110, 110, 255});
    c.Plate("cardCloseBTN", 28, 28, 200.0f, {200, 60, 50, 255}, "X", {255, 255, 255, 255});
    // Landed at three times its size: about a sixth of the view wide.
    // Low enough, three times its size where it lands over the figure, to
    // stay clear of the room's buttons below it. Drawn with a texel for each
    // pixel of the landed banner, so that its word is sharp where it is read.
    c.Plate("calloutBanner", 192, 28, 600.0f, {240, 200, 80, 255}, "AHEAD");
    // The taunt's bubble: a texel a pixel, wide enough for the longest
    // taunt in its dark words.
    c.Add("calloutBubble", 320, 72, 200.0f, [](Picture& p) {
        p.Ellipse(160, 40, 158, 31, {250, 250, 250, 255}, kInk, 2.0f);
        p.Triangle(112, 12, 150, 12, 100, 0, kInk);
    });
    c.Plate("titlePlate", 160, 32, 80.0f, {60, 50, 90, 255});
    c.Add("vignette", 64, 32, 10.0f, [](Picture& p) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const float dx = (float(x) - 31.5f) / 32.0f, dy = (float(y) - 15.5f) / 16.0f;
                p.Put(x, y, {0, 0, 0, 255}, std::clamp(std::sqrt(dx * dx + dy * dy) - 0.6f, 0.0f, 0.6f));
            }
    });
    c.Add("loadingScreen", 64, 32, 10.0f, [](Picture& p) {
        p.Rect(0, 0, 64, 32, {16, 14, 30, 255});
        p.Label("Loading", 32, 16, 10, {220, 220, 240, 255});
    });
    c.Add("cloud", 64, 32, 100.0f, [](Picture& p) {
        p.Ellipse(22, 14, 18, 11, {235, 240, 250, 220}, {200, 210, 230, 220});
        p.Ellipse(40, 16, 20, 13, {235, 240, 250, 220}, {200, 210, 230, 220});
    });
    c.Add("sparkle", 16, 16, 200.0f, [](Picture& p) {
        p.Triangle(8, 0, 10, 8, 6, 8, {255, 250, 200, 255});
        p.Triangle(8, 16, 10, 8, 6, 8, {255, 250, 200, 255});
        p.Triangle(0, 8, 8, 10, 8, 6, {255, 250, 200, 255});
        p.Triangle(16, 8, 8, 10, 8, 6, {255, 250, 200, 255});
    });
    c.Add("shadow", 32, 12, 200.0f, [](Picture& p) { p.Ellipse(16, 6, 15, 5, {0, 0, 0, 110}, {0, 0, 0, 110}); });
    c.Add("pathYellow", 16, 4, 100.0f, [](Picture& p) { p.Frame({240, 210, 60, 255}); });
    c.Add("pathGreen", 16, 4, 100.0f, [](Picture& p) { p.Frame({80, 210, 90, 255}); });
    c.Add("pathGrey", 16, 4, 100.0f, [](Picture& p) { p.Frame({120, 120, 130, 255}); });
    c.Add("chestShadow", 40, 14, 200.0f, [](Picture& p) { p.Ellipse(20, 7, 19, 6, {0, 0, 0, 110}, {0, 0, 0, 110}); });
    // The pointer stands below what it points at: its tip is at the top.
    c.Add("tutorialMarker", 24, 32, 200.0f, [](Picture& p) {
        p.Triangle(2, 16, 22, 16, 12, 32, {255, 120, 40, 255});
        p.Box(7, 0, 17, 16, {255, 120, 40, 255});
    });
    // The tap hint lies in the top band of the card it is put on, its top
    // edge on the card's: a tap on it is a tap within the card's reach, half
    // the card's width from its centre, as it pulses.
    c.Add("tapItemCallout", 64, 20, 200.0f, [](Picture& p) {
        p.Frame({250, 250, 230, 255});
        p.Label("TAP", float(p.Width()) / 2.0f, float(p.Height()) / 2.0f, float(p.Height()) * 0.6f, kInk);
    }, 0.5f, -0.6f);
    c.Add("slotFrame", 40, 40, 200.0f, [](Picture& p) { p.Frame({90, 80, 120, 255}); });
    c.Add("slotSelected", 44, 44, 200.0f, [](Picture& p) {
        p.Rect(0, 0, 44, 44, {255, 220, 60, 255});
        p.Rect(3, 3, 41, 41, kClear);
    });
    c.Add("letterbox", 64, 4, 10.0f, [](Picture& p) { p.Rect(0, 0, 64, 4, {0, 0, 0, 255}); });
    c.Plate("storyPanel", 160, 16, 40.0f, {20, 18, 36, 230});
    // Under each of the mystery room's three ranges: the chosen one turns
    // red, which a dark plate keeps readable on every hall's walls.
    c.Plate("resultPlate", 72, 26, 200.0f, {20, 18, 36, 255});
    c.Add("crystal", 16, 24, 200.0f, [](Picture& p) {
        p.Triangle(8, 24, 1, 12, 15, 12, kInk);
        p.Triangle(8, 0, 1, 12, 15, 12, kInk);
        p.Triangle(8, 22, 3, 12, 13, 12, {120, 230, 250, 255});
        p.Triangle(8, 2, 3, 12, 13, 12, {80, 190, 230, 255});
    });
    c.Add("shieldIcon", 24, 28, 200.0f, [](Picture& p) {
        p.Box(2, 10, 22, 28, {90, 130, 220, 255});
        p.Triangle(2, 11, 22, 11, 12, 0, kInk);
        p.Triangle(4, 11, 20, 11, 12, 2, {90, 130, 220, 255});
    });
    c.Plate("hudPanel", 120, 24, 40.0f, {30, 28, 48, 220});
    // Under words that float over the rooms' backdrops, of every colour.
    c.Add("wordsPlate", 40, 10, 100.0f, [](Picture& p) { p.Rect(0, 0, p.Width(), p.Height(), {16, 14, 28, 255}); });
    c.Add("heroHead", 16, 16, 200.0f, [](Picture& p) { p.Ellipse(8, 8, 7.5f, 7.5f, {240, 200, 170, 255}); });
    c.Add("heroHand", 8, 8, 200.0f, [](Picture& p) { p.Ellipse(4, 4, 3.5f, 3.5f, {240, 200, 170, 255}); });
    c.Add("demonBody", 48, 40, 200.0f, [](Picture& p) { p.Ellipse(24, 20, 23, 19, {160, 30, 40, 255}); });
    c.Add("demonHead", 28, 28, 200.0f, [](Picture& p) {
        p.Ellipse(14, 12, 13, 11, {190, 40, 50, 255});
        p.Triangle(3, 18, 9, 20, 2, 28, kInk);
        p.Triangle(25, 18, 19, 20, 26, 28, kInk);
    });
    c.Add("demonHand", 12, 12, 200.0f, [](Picture& p) { p.Ellipse(6, 6, 5.5f, 5.5f, {190, 40, 50, 255}); });
    c.Add("dieOfFate", 32, 32, 200.0f, [](Picture& p) {
        p.Frame({250, 230, 140, 255});
        Pips(p, 6, 0, 0, 32, {150, 40, 40, 255});
    });
    c.Add("introSky", 32, 16, 5.0f, [](Picture& p) {
        for (int y = 0; y < 16; ++y)
            p.Rect(0, y, 32, y + 1, {uint8_t(60 + y * 6), uint8_t(90 + y * 6), 200, 255});
    });
    c.Add("introSkyGrey", 32, 16, 5.0f, [](Picture& p) {
        for (int y = 0; y < 16; ++y)
            p.Rect(0, y, 32, y + 1, {uint8_t(70 + y * 4), uint8_t(70 + y * 4), uint8_t(80 + y * 4), 255});
    });
    c.Add("heroHeadShocked", 16, 16, 200.0f, [](Picture& p) {
        p.Ellipse(8, 8, 7.5f, 7.5f, {240, 215, 195, 255});
        p.Ellipse(8, 5, 2.0f, 2.5f, kInk, kInk);
    });
    c.Add("introGround", 64, 16, 10.0f, [](Picture& p) { p.Frame({70, 120, 60, 255}, {40, 80, 40, 255}); });
    c.Add("introWorld", 64, 64, 100.0f, [](Picture& p) {
        p.Ellipse(32, 32, 31, 31, {60, 120, 200, 255});
        p.Ellipse(24, 36, 12, 9, {80, 170, 80, 255}, {80, 170, 80, 255});
        p.Ellipse(42, 24, 9, 7, {80, 170, 80, 255}, {80, 170, 80, 255});
    });
    c.Add("introCloud", 48, 24, 100.0f, [](Picture& p) { p.Ellipse(24, 12, 23, 11, {120, 110, 140, 230}); });
}

void AddButtons(Catalogue& c)
{
    struct Button
    {
        const char* name;
        const char* label;
        Colour fill;
    };
    // The blue is dark enough for the white words written on it.
    const Colour base = {40, 100, 170, 255}, warm = {240, 170, 60, 255}, red = {210, 70, 60, 255}, green = {80, 190, 100, 255};
    const Button buttons[] = {{"gamble", "Gamble", warm}, {"shop", "Shop", warm}, {"dungeon", "Play", green},
        {"continue", "Continue", green}, {"inventory", "Items", base}, {"back", "Back", base}, {"frontEndMenu", "Options", base},
        {"leaderBoard", "Scores", base}, {"equip", "Equip", green}, {"sell", "Sell", red}, {"chance", "Roll", warm},
        {"accept", "Accept", green}, {"move", "Move", green}, {"close", "Close", red}, {"buy", "Buy", green}, {"shopClose", "Leave", red},
        {"retry", "Retry", green}, {"levelSelect", "Base", base}};
    for (const Button& b : buttons)
        c.Plate(std::string(b.name) + "BTN", 96, 32, 200.0f, b.fill, b.label, b.fill == base ? kWhite : kInk);
    // The map's buttons carry their words as texts, which the Items button
    // turns to Close while the bag is open: their plates are plain.
    for (const char* name : {"spellsBTN", "itemsBTN", "menuBTN"})
        c.Plate(name, 96, 32, 200.0f, base);
    c.Plate("quitBTN", 96, 32, 200.0f, red);
    // A button that cannot be pressed keeps its word on the grey, so the
    // player still reads what it would do.
    const Colour grey = {130, 130, 130, 255};
    c.Plate("greyBTN", 96, 32, 200.0f, grey);
    c.Plate("continueGreyBTN", 96, 32, 200.0f, grey, "Continue");
    c.Plate("buyGreyBTN", 96, 32, 200.0f, grey, "Buy");
    // The gambling table's two buttons, dark enough for the white words
    // its script writes on them.
    // Wide enough for its longest words, "MORE GEMS!".
    c.Plate("tableRollBTN", 128, 32, 200.0f, {170, 90, 20, 255});
    c.Plate("tableQuitBTN", 96, 32, 200.0f, {170, 40, 40, 255});
    c.Plate("optionGrey", 112, 28, 200.0f, {130, 130, 130, 255});
    c.Plate("optionGreen", 112, 28, 200.0f, green);
    // The battle room's buttons: roll, re-roll and accept, pressed, greyed.
    c.Plate("rollBTN", 96, 32, 200.0f, warm, "Roll");
    // The re-roll's word and price are its label's, written on the plate.
    c.Plate("reRollBTN", 96, 32, 200.0f, base);
    // The tutorial's callout asks for GO.
    c.Plate("roomAcceptBTN", 96, 32, 200.0f, green, "GO");
    c.Plate("roomBTNpressed", 96, 32, 200.0f, Scaled(warm, 0.7f), "Roll");
    c.Plate("roomBTNgrey", 96, 32, 200.0f, {120, 120, 120, 255});
}

void AddDice(Catalogue& c)
{
    for (int face = 1; face <= 6; ++face)
    {
        c.Add("dieFace" + std::to_string(face), 32, 32, 200.0f, [face](Picture& p) {
            p.Frame({240, 236, 220, 255});
            Pips(p, face, 0, 0, 32, kInk);
        });
        c.Add("dieFaceGrey" + std::to_string(face), 32, 32, 200.0f, [face](Picture& p) {
            p.Frame(Grey({240, 236, 220, 255}), {70, 70, 70, 255});
            Pips(p, face, 0, 0, 32, {90, 90, 90, 255});
        });
    }
    for (int face = 1; face <= 6; ++face)
        c.Add("dialogDie" + std::to_string(face), 24, 24, 200.0f, [face](Picture& p) {
            p.Frame({250, 220, 150, 255});
            Pips(p, face, 0, 0, 24, {120, 40, 40, 255});
        });
}

void AddBackdrops(Catalogue& c)
{
    for (int i = 1; i <= 16; ++i)
    {
        // One hue per backdrop round the colour wheel, darker for the
        // dungeon's deeper halls.
        const float hue = float(i - 1) / 16.0f * 6.0f;
        const float f = hue - std::floor(hue);
        const int sector = int(hue) % 6;
        const float rgb[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
        const float value = i > 8 ? 0.35f : 0.5f;
        const Colour wall = {uint8_t(40 + rgb[sector][0] * 120 * value), uint8_t(40 + rgb[sector][1] * 120 * value),
            uint8_t(40 + rgb[sector][2] * 120 * value), 255};
        c.Add("backdrop" + std::to_string(i), 64, 32, 10.0f, [wall, i](Picture& p) {
            p.Rect(0, 0, 64, 32, wall);
            p.Rect(0, 0, 64, 9, Scaled(wall, 0.6f));
            for (int x = 4; x < 64; x += 12)
                p.Rect(x, 9, x + 4, 28, Scaled(wall, 1.25f));
            p.Label(std::to_string(i), 58, 4, 6, Scaled(wall, 1.6f));
        });
    }
    c.Add("blueSky", 32, 16, 5.0f, [](Picture& p) {
        for (int y = 0; y < 16; ++y)
            p.Rect(0, y, 32, y + 1, {uint8_t(90 + y * 4), uint8_t(150 + y * 4), 240, 255});
    });
}

// A node's coin (its kind, its enemy, the lock of a hidden one) is 0.1 of
// a unit across. Two nodes drift up to 0.1 towards each other about their
// bases, and the map keeps a node beside the path 0.3 from every other, the
// path's neighbours 0.35 apart in height and the first level's boss 0.2
// right of the node two before it: coins of 0.1 never meet, where coins of
// 0.12 lay over each other (the boss's over a battle's).
constexpr float kNodeIconPixelsPerUnit = 240.0f;

void AddNodes(Catalogue& c)
{
    c.Add("treasureIcon", 24, 24, kNodeIconPixelsPerUnit, [](Picture& p) {
        p.Box(2, 2, 22, 16, {200, 140, 50, 255});
        p.Box(2, 14, 22, 20, {230, 170, 60, 255});
        p.Rect(10, 8, 14, 14, {250, 230, 90, 255});
    });
    c.Add("eventIcon", 24, 24, kNodeIconPixelsPerUnit, [](Picture& p) {
        p.Ellipse(12, 12, 11, 11, {160, 110, 220, 255});
        p.Label("?", 12, 12, 16, kWhite);
    });
    c.Add("spellIcon", 24, 24, kNodeIconPixelsPerUnit, [](Picture& p) {
        // The shop: a stall under a striped awning, a gem on its counter.
        p.Box(4, 2, 20, 12, {170, 120, 70, 255});
        p.Rect(3, 12, 21, 19, kInk);
        for (int x = 4; x < 20; x += 4)
            p.Rect(x, 13, x + 2, 18, {230, 60, 60, 255});
        for (int x = 6; x < 20; x += 4)
            p.Rect(x, 13, x + 2, 18, {250, 245, 235, 255});
        p.Triangle(12, 11, 8, 7, 16, 7, {120, 230, 250, 255});
        p.Triangle(12, 3, 8, 7, 16, 7, {60, 180, 220, 255});
    });
    // Two swords crossed: the mark of a battle.
    auto swords = [](Picture& p, Colour blade) {
        for (int i = 0; i < 13; ++i)
        {
            p.Rect(5 + i, 5 + i, 7 + i, 7 + i, blade);
            p.Rect(17 - i, 5 + i, 19 - i, 7 + i, blade);
        }
        p.Rect(4, 7, 9, 9, {240, 190, 60, 255});
        p.Rect(15, 7, 20, 9, {240, 190, 60, 255});
    };
    // The boss's marker, which a revealed boss keeps: the red disc in a
    // gold ring under a gold crown, with the battle's swords.
    auto bossMarker = [swords](Picture& p) {
        p.Ellipse(12, 12, 11, 11, {200, 40, 40, 255});
        p.Ring(12, 12, 9, 11, {255, 210, 60, 255});
        swords(p, kWhite);
        p.Rect(6, 17, 18, 20, {255, 210, 60, 255});
        p.Triangle(6, 19, 6, 23, 9, 19, {255, 210, 60, 255});
        p.Triangle(10, 19, 12, 23.5f, 14, 19, {255, 210, 60, 255});
        p.Triangle(18, 19, 18, 23, 15, 19, {255, 210, 60, 255});
    };
    c.Add("bossIcon", 24, 24, kNodeIconPixelsPerUnit, [bossMarker](Picture& p) { bossMarker(p); });
    // What a node not yet revealed shows over its dark platform: a dim
    // lock, and no monster it may not hold.
    c.Add("hiddenNodeIcon", 24, 24, kNodeIconPixelsPerUnit, [](Picture& p) {
        p.Ring(12, 14, 3, 5, {120, 120, 130, 255});
        p.Box(6, 3, 18, 13, {90, 90, 100, 255});
        p.Rect(11, 6, 13, 10, {40, 40, 48, 255});
    });
    auto platform = [&c](const std::string& name, Colour hue, bool boss, bool hidden) {
        const Colour fill = hidden ? Scaled(hue, 0.4f) : hue;
        c.Add(name, 48, 24, 200.0f, [fill, boss](Picture& p) { p.Ellipse(24, 12, 23, 11, fill, kInk, boss ? 3.0f : 1.0f); });
    };
    platform("nodeRevealed", {200, 200, 190, 255}, false, false);
    platform("nodeCaptured", {120, 200, 120, 255}, false, false);
    for (int level = 1; level <= 8; ++level)
    {
        const Colour hue = {uint8_t(90 + level * 18), uint8_t(200 - level * 12), uint8_t(120 + (level % 3) * 40), 255};
        const std::string n = std::to_string(level);
        platform("nodeRevealed" + n, hue, false, false);
        platform("nodeRevealed" + n + "Boss", hue, true, false);
        platform("nodeHidden" + n, hue, false, true);
        platform("nodeHidden" + n + "Boss", hue, true, true);
    }
    for (int t = 0; t < 8; ++t)
    {
        const std::string type = kEnemyTypes[t];
        const Colour colour = kEnemyColours[t];
        for (int rank = 0; rank < 3; ++rank)
        {
            const char* suffix = rank == 0 ? "" : rank == 1 ? "Elite" : "Boss";
            // A battle's node: the crossed swords on a disc of the monster's
            // colour (an elite's in a white ring); a boss keeps its marker.
            // The map turns the icon round; the picture is the same both ways.
            c.Add("icon" + type + suffix, 24, 24, kNodeIconPixelsPerUnit, [colour, rank, bossMarker, swords](Picture& p) {
                if (rank == 2)
                    bossMarker(p);
                else
                {
                    p.Ellipse(12, 11, 10, 10, colour);
                    if (rank == 1)
                        p.Ring(12, 11, 10, 12, {250, 250, 250, 255});
                    swords(p, kInk);
                }
            });
        }
    }
}

// The HUD's icons, one beside each of its numbers: the player's health,
// mana, damage and defence, the gems, the stage and the time, and the
// enemy's health, damage and defence on a red badge of its own.
void AddHudIcons(Catalogue& c)
{
    using Glyph = std::function<void(Picture&)>;
    const Glyph heart = [](Picture& p) {
        p.Ellipse(7, 12.5f, 4.5f, 4.5f, {230, 60, 70, 255}, {230, 60, 70, 255});
        p.Ellipse(13, 12.5f, 4.5f, 4.5f, {230, 60, 70, 255}, {230, 60, 70, 255});
        p.Triangle(2.6f, 11.5f, 17.4f, 11.5f, 10, 3, {230, 60, 70, 255});
    };
    const Glyph sword = [](Picture& p) {
        p.Rect(9, 7, 11, 17, {225, 225, 235, 255});
        p.Triangle(9, 17, 11, 17, 10, 19.5f, {225, 225, 235, 255});
        p.Rect(5, 5, 15, 7, {240, 190, 60, 255});
        p.Rect(9, 1, 11, 5, {150, 100, 60, 255});
    };
    const Glyph shield = [](Picture& p) {
        p.Rect(4, 9, 16, 18, {110, 150, 230, 255});
        p.Triangle(4, 9.5f, 16, 9.5f, 10, 1.5f, {110, 150, 230, 255});
        p.Rect(9, 4, 11, 16, {230, 235, 250, 255});
    };
    auto add = [&c](const std::string& name, Glyph glyph, bool enemy) {
        c.Add(name, 20, 20, 200.0f, [glyph, enemy](Picture& p) {
            if (enemy)
                p.Ellipse(10, 10, 9.8f, 9.8f, {110, 20, 30, 255}, {250, 90, 90, 255});
            glyph(p);
        });
    };
    add("hudHealth", heart, false);
    add("hudDamage", sword, false);
    add("hudDefense", shield, false);
    add("hudEnemyHealth", heart, true);
    add("hudEnemyDamage", sword, true);
    add("hudEnemyDefense", shield, true);
    add("hudMana", [](Picture& p) {
        p.Ellipse(10, 8, 6, 6, {80, 140, 250, 255}, {80, 140, 250, 255});
        p.Triangle(4.4f, 9, 15.6f, 9, 10, 19, {80, 140, 250, 255});
        p.Ellipse(8, 7, 1.5f, 2, {200, 225, 255, 255}, {200, 225, 255, 255});
    }, false);
    add("hudGems", [](Picture& p) {
        p.Triangle(10, 19, 2, 11, 18, 11, {120, 230, 250, 255});
        p.Triangle(10, 1, 2, 11, 18, 11, {60, 180, 220, 255});
    }, false);
    add("hudStage", [](Picture& p) {
        p.Rect(4, 1, 6, 19, {210, 200, 180, 255});
        p.Triangle(6, 18.5f, 6, 9.5f, 17, 14, {240, 190, 60, 255});
    }, false);
    add("hudTime", [](Picture& p) {
        p.Ellipse(10, 10, 8.5f, 8.5f, {235, 235, 240, 255}, {150, 150, 170, 255}, 1.5f);
        p.Rect(9, 9, 11, 16, kInk);
        p.Rect(9, 9, 15, 11, kInk);
    }, false);
}

void AddFigures(Catalogue& c)
{
    for (int t = 0; t < 8; ++t)
        for (bool boss : {false, true})
        {
            const std::string name = std::string("enemy") + kEnemyTypes[t] + (boss ? "Boss" : "");
            const Colour colour = boss ? Scaled(kEnemyColours[t], 0.85f) : kEnemyColours[t];
            c.Add(name + "Body", 24, 14, 200.0f, [colour](Picture& p) { p.Frame(colour); });
            c.Add(name + "Head", 14, 14, 200.0f, [colour, boss](Picture& p) {
                p.Ellipse(7, 6, 6.5f, 6, colour);
                p.Rect(3, 6, 5, 8, kInk);
                p.Rect(9, 6, 11, 8, kInk);
                if (boss)
                    p.Rect(2, 12, 12, 14, {255, 210, 60, 255});
            });
            c.Add(name + "Legs", 20, 10, 200.0f, [colour](Picture& p) {
                p.Box(1, 0, 8, 10, Scaled(colour, 0.6f));
                p.Box(12, 0, 19, 10, Scaled(colour, 0.6f));
            });
        }
    // The figure's dress, by the fields that hold it.
    const std::pair<const char*, Colour> kinds[] = {{"mage", {90, 70, 200, 255}}, {"defender", {80, 130, 210, 255}},
        {"charger", {230, 140, 40, 255}}, {"medic", {90, 200, 110, 255}}, {"attacker", {210, 60, 60, 255}}, {"null", {130, 130, 130, 255}}};
    for (const auto& [kind, colour] : kinds)
    {
        const Colour col = colour;
        c.Add(std::string("dress/") + kind + "Hood", 16, 16, 200.0f, [col](Picture& p) {
            p.Triangle(1, 2, 15, 2, 8, 16, kInk);
            p.Triangle(2.5f, 3, 13.5f, 3, 8, 14, col);
        });
        c.Add(std::string("dress/") + kind + "Upper", 18, 14, 200.0f, [col](Picture& p) { p.Frame(col); });
        c.Add(std::string("dress/") + kind + "Lower", 18, 10, 200.0f, [col](Picture& p) {
            p.Triangle(2, 0, 16, 0, 9, 10, kInk);
            p.Triangle(3.5f, 1, 14.5f, 1, 9, 9, Scaled(col, 0.8f));
        });
    }
    const std::pair<const char*, Colour> staffs[] = {{"mageStaff", {140, 90, 230, 255}}, {"casterStaff", {80, 160, 240, 255}},
        {"brawlerStaff", {200, 90, 50, 255}}, {"deflectingStaff", {210, 210, 230, 255}}, {"rollerStaff", {250, 190, 60, 255}}};
    for (const auto& [staff, colour] : staffs)
    {
        const Colour col = colour;
        c.Add(std::string("dress/") + staff, 8, 32, 200.0f, [col](Picture& p) {
            p.Box(3, 0, 5, 26, {120, 80, 40, 255});
            p.Ellipse(4, 28, 3.8f, 3.8f, col);
        });
    }
}

void AddChestsAndRewards(Catalogue& c)
{
    for (int chest = 1; chest <= 7; ++chest)
    {
        const Colour wood = chest == 7 ? Colour{220, 180, 60, 255} : Colour{uint8_t(130 + chest * 12), uint8_t(80 + chest * 6), 40, 255};
        c.Add("chest" + std::to_string(chest), 24, 20, 200.0f, [wood](Picture& p) {
            p.Box(1, 0, 23, 13, wood);
            p.Box(1, 12, 23, 19, Scaled(wood, 1.15f));
            p.Rect(10, 8, 14, 14, {250, 230, 90, 255});
        });
        c.Add("chest" + std::to_string(chest) + "Open", 24, 20, 200.0f, [wood](Picture& p) {
            p.Box(1, 0, 23, 13, wood);
            p.Rect(3, 10, 21, 13, {250, 235, 150, 255});
            p.Box(1, 13, 23, 20, Scaled(wood, 0.8f));
        });
    }
    c.Add("rewardGems", 20, 20, 200.0f, [](Picture& p) {
        p.Triangle(10, 20, 1, 10, 19, 10, {120, 230, 250, 255});
        p.Triangle(10, 0, 1, 10, 19, 10, {80, 190, 230, 255});
    });
    c.Add("rewardHealth", 20, 20, 200.0f, [](Picture& p) {
        p.Box(7, 2, 13, 18, {220, 50, 50, 255});
        p.Box(2, 7, 18, 13, {220, 50, 50, 255});
    });
    c.Add("rewardMana", 20, 20, 200.0f, [](Picture& p) { p.Ellipse(10, 10, 9, 9, {70, 110, 230, 255}); });
    c.Add("rewardItem", 20, 20, 200.0f, [](Picture& p) {
        p.Frame(kRarity[2]);
        KindGlyph(p, "staff", {230, 230, 230, 255});
    });
}

void AddEffects(Catalogue& c)
{
    for (const SpellLook& look : kFrameSets)
    {
        const int frames = 4;
        for (int f = 1; f <= frames; ++f)
        {
            const Colour colour = look.colour;
            c.Add(std::string(look.set) + std::to_string(f), 48, 48, 100.0f, [colour, f](Picture& p) {
                const float outer = 6.0f + 5.0f * float(f);
                p.Ring(24, 24, outer - 4.0f, outer, {colour[0], colour[1], colour[2], uint8_t(255 - f * 40)});
            });
        }
    }
    // The projectiles: a ball of fire and a shard of ice, two frames each.
    for (int f = 1; f <= 2; ++f)
    {
        c.Add("projectileFire" + std::to_string(f), 16, 16, 200.0f, [f](Picture& p) {
            p.Ellipse(8, 8, 7, 7, {240, 100, 30, 255}, {150, 40, 20, 255});
            p.Ellipse(f == 1 ? 7.0f : 9.0f, 9, 3, 3, {255, 220, 90, 255}, {255, 220, 90, 255});
        });
        c.Add("projectileIce" + std::to_string(f), 16, 16, 200.0f, [f](Picture& p) {
            p.Triangle(0, 8, 16, f == 1 ? 5.0f : 11.0f, 16, f == 1 ? 11.0f : 5.0f, {150, 215, 255, 255});
        });
    }
    for (int f = 1; f <= 6; ++f)
        c.Add("lightningSpell" + std::to_string(f), 32, 64, 100.0f, [f](Picture& p) {
            const Colour bolt = {250, 240, 80, uint8_t(255 - f * 25)};
            const float w = 2.0f + float(f);
            p.Triangle(16 - w, 64, 16 + w, 64, 10, 28, bolt);
            p.Triangle(8, 32, 22, 32, 16, 0, bolt);
        });
}

void AddSpellsGambleShop(Catalogue& c)
{
    const std::pair<const char*, Colour> spells[] = {{"Fire", {240, 100, 30, 255}}, {"Ice", {120, 200, 255, 255}},
        {"Lightning", {250, 240, 80, 255}}, {"Heal", {90, 220, 110, 255}}, {"Vamp", {170, 30, 60, 255}},
        {"Reflect", {200, 200, 235, 255}}, {"Shield", {80, 120, 220, 255}}, {"RollUp", {250, 160, 40, 255}},
        {"AttackUp", {230, 50, 50, 255}}, {"Crit", {250, 210, 60, 255}}};
    for (const auto& [spell, colour] : spells)
    {
        const Colour col = colour;
        const std::string initial = std::string(spell).substr(0, 1);
        c.Add(std::string("spell") + spell, 28, 28, 200.0f, [col, initial](Picture& p) {
            p.Frame(col);
            p.Label(initial, 14, 14, 18, kInk);
        });
    }
    for (int i = 1; i <= 6; ++i)
    {
        const std::string n = std::to_string(i);
        c.Add("gambleMarker" + n, 28, 28, 200.0f, [n](Picture& p) {
            p.Ellipse(14, 14, 13, 13, {90, 80, 130, 255});
            p.Label(n, 14, 14, 14, kWhite);
        });
        c.Add("gambleMarkerLit" + n, 28, 28, 200.0f, [n](Picture& p) {
            p.Ellipse(14, 14, 13, 13, {250, 210, 80, 255});
            p.Label(n, 14, 14, 14, kInk);
        });
    }
    // The player's place on the table: a red halo drawn behind the chest it
    // stands at and that chest's prize icon (0.16 above it), at twice its
    // size 0.2 wide and from 0.09 below the chest's centre to 0.25 above,
    // so that it frames both and covers neither.
    c.Add("gamblePlayerMarker", 20, 34, 200.0f, [](Picture& p) {
        p.Ellipse(10, 17, 10, 17, {240, 80, 80, 120}, {240, 80, 80, 255}, 2.0f);
    }, 0.5f, 0.265f);
    c.Plate("gambleTypeGems", 20, 20, 200.0f, {80, 190, 230, 255}, "G");
    c.Plate("gambleTypeItem", 20, 20, 200.0f, {150, 70, 200, 255}, "I");
    c.Plate("gambleTypeHealth", 20, 20, 200.0f, {220, 60, 60, 255}, "H");
    // As the bag's and the table's panel: from 1.25 below its centre to 1.5
    // above, so that Scores lies wholly on its top right corner, not across
    // its top edge.
    c.Add("shopPanel", 160, 110, 40.0f, [](Picture& p) { p.Frame({110, 80, 50, 255}); }, 0.5f, 1.25f / 2.75f);
    c.Add("shopCap", 160, 17, 40.0f, [](Picture& p) { p.Rect(0, 0, p.Width(), p.Height(), {110, 80, 50, 255}); }, 0.5f, 0.0f);
    c.Plate("shopOffer", 48, 56, 200.0f, {235, 215, 170, 255});
    c.Plate("shopSold", 48, 20, 200.0f, {150, 40, 40, 255}, "Sold", kWhite);
    c.Plate("shopPriceTag", 32, 14, 200.0f, {250, 240, 200, 255});
    // The sign's word is a text over it, which the screen's checks read.
    c.Plate("shopSign", 96, 24, 100.0f, {120, 70, 25, 255});
}

// The pictures scripts load by path: rarity backgrounds, hidden kinds, item
// pictures and spell books.
struct ResourcePicture
{
    std::string path;
    std::string name;
    std::function<void(Picture&)> draw;
};

std::vector<ResourcePicture> ResourcePictures()
{
    std::vector<ResourcePicture> out;
    const char* backgrounds[7] = {"commonItemBG", "uncommonItemBG", "rareItemBG", "magicalItemBG", "legendaryItemBG", "relicItemBG", "hiddenItemBG"};
    for (int i = 0; i < 7; ++i)
    {
        const Colour col = kRarity[i];
        out.push_back({std::string("Sprites/") + backgrounds[i], backgrounds[i], [col](Picture& p) { p.Frame(col); }});
    }
    const std::pair<const char*, const char*> hidden[] = {{"weaponHidden", "weapon"}, {"armorHidden", "armor"}, {"helmHidden", "helm"}, {"bookHidden", "book"}};
    for (const auto& [name, kind] : hidden)
    {
        const std::string k = kind;
        out.push_back({std::string("Sprites/") + name, name, [k](Picture& p) {
                           KindGlyph(p, k, {70, 70, 80, 255});
                           p.Label("?", float(p.Width()) / 2, float(p.Height()) / 2, 14, kWhite);
                       }});
    }
    // The item pictures; the Attacker's Hood's is the one without "Hood".
    const std::pair<const char*, Colour> kinds[] = {{"mage", {90, 70, 200, 255}}, {"defender", {80, 130, 210, 255}},
        {"charger", {230, 140, 40, 255}}, {"medic", {90, 200, 110, 255}}, {"attacker", {210, 60, 60, 255}}, {"null", {130, 130, 130, 255}}};
    for (const auto& [kind, colour] : kinds)
    {
        const Colour col = colour;
        const std::string hood = std::string(kind) == "attacker" ? "attacker" : std::string(kind) + "Hood";
        out.push_back({"Sprites/" + hood, hood, [col](Picture& p) { KindGlyph(p, "hood", col); }});
        out.push_back({std::string("Sprites/") + kind + "Robe", std::string(kind) + "Robe", [col](Picture& p) { KindGlyph(p, "robe", col); }});
    }
    const std::pair<const char*, Colour> staffs[] = {{"mageStaff", {140, 90, 230, 255}}, {"casterStaff", {80, 160, 240, 255}},
        {"brawlerStaff", {200, 90, 50, 255}}, {"deflecterStaff", {210, 210, 230, 255}}, {"rollerStaff", {250, 190, 60, 255}},
        {"nullStaff", {130, 130, 130, 255}}};
    for (const auto& [staff, colour] : staffs)
    {
        const Colour col = colour;
        out.push_back({std::string("Sprites/") + staff, staff, [col](Picture& p) { KindGlyph(p, "staff", col); }});
    }
    // The spell book panel's face icons, one per spell a face can carry
    // (and none): each icon shows the picture of the spell on its face.
    const std::pair<const char*, Colour> faces[] = {{"fire", {240, 100, 30, 255}}, {"ice", {120, 200, 255, 255}},
        {"lightning", {250, 240, 80, 255}}, {"heal", {90, 220, 110, 255}}, {"vamp", {170, 30, 60, 255}},
        {"reflect", {200, 200, 235, 255}}, {"shield", {80, 120, 220, 255}}, {"rollUp", {250, 160, 40, 255}},
        {"attackUp", {230, 50, 50, 255}}, {"crit", {250, 210, 60, 255}}, {"none", {110, 110, 120, 255}}};
    for (const auto& [spell, colour] : faces)
    {
        const Colour col = colour;
        const std::string id = spell;
        const std::string mark = id == "none" ? "-" : id == "rollUp" ? "+1" : id == "attackUp" ? "A+" : std::string(1, char(id[0] - 'a' + 'A'));
        out.push_back({"Sprites/spells/" + id, "spells/" + id, [col, mark](Picture& p) {
                           p.Frame(col);
                           p.Label(mark, float(p.Width()) / 2, float(p.Height()) / 2, 18, kInk);
                       }});
    }
    for (size_t i = 0; i < kSpellBookNames.size(); ++i)
    {
        const std::string& book = kSpellBookNames[i];
        const Colour cover = {uint8_t(60 + (i * 37) % 180), uint8_t(50 + (i * 71) % 160), uint8_t(70 + (i * 53) % 170), 255};
        const std::string initial = book.substr(0, 1);
        out.push_back({"Sprites/spellbooks/" + book, "spellbooks/" + book, [cover, initial](Picture& p) {
                           KindGlyph(p, "book", cover);
                           p.Label(initial, float(p.Width()) * 0.56f, float(p.Height()) / 2, 14, kWhite);
                       }});
    }
    return out;
}

Catalogue BuildCatalogue()
{
    Catalogue c;
    AddPanels(c);
    AddButtons(c);
    AddDice(c);
    AddBackdrops(c);
    AddNodes(c);
    AddHudIcons(c);
    AddFigures(c);
    AddChestsAndRewards(c);
    AddEffects(c);
    AddSpellsGambleShop(c);
    for (ResourcePicture& picture : ResourcePictures())
        c.Add(picture.name, 32, 32, 200.0f, std::move(picture.draw));
    return c;
}

// Shelf packing in catalogue order: the same catalogue always gives the
// same atlases.
constexpr int kAtlasSize = 512;
constexpr int kGap = 2;

struct Placed
{
    size_t entry;
    int atlas;
    int x, y;
};
} // namespace

std::vector<std::pair<std::string, std::string>> ResourceSpritePaths()
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const ResourcePicture& picture : ResourcePictures())
        out.push_back({picture.path, picture.name});
    return out;
}

void AddGameSprites(GameBuild& game)
{
    const Catalogue catalogue = BuildCatalogue();
    std::vector<std::string> names;
    for (const Entry& e : catalogue.entries)
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    for (size_t i = 1; i < names.size(); ++i)
        if (names[i] == names[i - 1])
            game.Problem("two pictures are named '" + names[i] + "'");
    std::vector<Placed> placed;
    int atlas = 0, x = 0, y = 0, shelf = 0;
    for (size_t i = 0; i < catalogue.entries.size(); ++i)
    {
        const Entry& e = catalogue.entries[i];
        if (e.width + kGap > kAtlasSize || e.height + kGap > kAtlasSize)
        {
            game.Problem("the picture '" + e.name + "' is larger than an atlas");
            continue;
        }
        if (x + e.width + kGap > kAtlasSize)
        {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (y + e.height + kGap > kAtlasSize)
        {
            ++atlas;
            x = y = shelf = 0;
        }
        placed.push_back({i, atlas, x + kGap / 2, y + kGap / 2});
        x += e.width + kGap;
        shelf = std::max(shelf, e.height + kGap);
    }
    // Each atlas is drawn picture by picture, then copied texel by texel.
    for (int a = 0; a <= atlas; ++a)
    {
        Picture sheet(kAtlasSize, kAtlasSize);
        int used = 0;
        for (const Placed& p : placed)
        {
            if (p.atlas != a)
                continue;
            const Entry& e = catalogue.entries[p.entry];
            Picture picture(e.width, e.height);
            e.draw(picture);
            for (int py = 0; py < e.height; ++py)
                for (int px = 0; px < e.width; ++px)
                {
                    const uint8_t* c = picture.Pixel(px, py);
                    std::memcpy(const_cast<uint8_t*>(sheet.Pixel(p.x + px, p.y + py)), c, 4);
                }
            used = std::max(used, p.y + e.height + kGap);
        }
        // The last atlas is only as tall as its pictures need.
        int height = kAtlasSize;
        if (a == atlas)
            while (height / 2 >= used && height > 64)
                height /= 2;
        const std::string name = "gameAtlas" + std::to_string(a);
        Texture2D* texture = AddGeneratedTexture(game.builder, kSharedFile, name.c_str(), kAtlasSize, height, kTexFormatRGBA32, false,
            [&sheet](uint8_t* t, int tx, int ty) { std::memcpy(t, sheet.Pixel(tx, ty), 4); });
        if (texture == nullptr)
        {
            game.Problem("no atlas texture " + name);
            continue;
        }
        for (const Placed& p : placed)
            if (p.atlas == a)
            {
                const Entry& e = catalogue.entries[p.entry];
                game.AddCatalogueSprite(e.name, *texture, Rectf(float(p.x), float(p.y), float(e.width), float(e.height)),
                    Vector2f(e.pivotX, e.pivotY), e.pixelsPerUnit);
            }
    }
    // The pictures loaded by path live in the prefab file too.
    for (const auto& [path, name] : ResourceSpritePaths())
        if (Sprite* sprite = game.SpriteIn(kPrefabFile, name))
            game.AddResource(path, *sprite);
}
} // namespace GameData
