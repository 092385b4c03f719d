/*
 * Computes on the CPU, pixel by pixel, the picture the UI showcase should give for one widget
 * state. BuildUIShowcaseImage first renders its three strings into coverage maps with FreeType,
 * then takes each pixel from the background through the cover, the elements, the library part, the
 * outlined text and the widgets. All these steps paint over the same three floats, so their order
 * decides what hides what. Geometry is measured from the screen's centre with y upwards, while the
 * finished picture stores its top row first.
 */
#include "Checks/Support/UIShowcaseImage.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Tools/DefaultScripts/UIShowcaseScripts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
using L = UIShowcaseLayout;

// The batcher's 8-bit vertex colour of a renderer colour component.
float Quantized(float c)
{
    // Written as a negated test so that NaN, for which each comparison is false, ends as 0 too.
    if (!(c > 0.0f))
        return 0.0f;
    if (c > 1.0f)
        return 1.0f;
    // Rounds down to a 255th: 0.5 gives 127.5 and so 127 / 255.
    return std::floor(c * 255.0f) / 255.0f;
}

// Alpha blending of `e` over `dst`, with a further factor on its alpha.
void Blend(float dst[3], const UIShowcaseElement& e, float alphaFactor)
{
    // The factor goes in before the quantizing: 0.5 * 0.5 gives 63.75 and so 63 / 255, which can
    // differ from multiplying afterwards. The blended result itself is left unrounded.
    const float a = Quantized(e.color[3] * alphaFactor);
    for (int k = 0; k < 3; ++k)
        dst[k] = Quantized(e.color[k]) * a + dst[k] * (1.0f - a);
}

// The first element with the name wins. An unknown name ends the process, so a rename in kElements
// must be followed by the names used in BuildUIShowcaseImage.
const UIShowcaseElement& Element(const char* name)
{
    for (const UIShowcaseElement& e : L::kElements)
        if (std::strcmp(e.name, name) == 0)
            return e;
    std::abort();
}

// Screen pixels from the lower left; a pixel's centre decides what covers it.
bool Covers(const UIShowcaseElement& e, int x, int y)
{
    const float px = float(x) + 0.5f - float(L::kWidth) / 2;
    const float py = float(y) + 0.5f - float(L::kHeight) / 2;
    // The left and lower edges belong to the rectangle, the right and upper ones do not, so two
    // that share an edge neither overlap nor leave a gap.
    return px >= e.rect[0] && px < e.rect[2] && py >= e.rect[1] && py < e.rect[3];
}

// The library's canvas is scaled: its rectangles are in canvas units.
bool CoversRect(const float r[4], int x, int y)
{
    // Dividing by the scale turns pixels into canvas units: at a scale of 2, a rectangle 10 units
    // wide covers 20 pixels.
    const double scale = UIShowcaseLibraryLayout::kScaleFactor;
    const double px = (double(x) + 0.5 - double(L::kWidth) / 2) / scale;
    const double py = (double(y) + 0.5 - double(L::kHeight) / 2) / scale;
    return px >= r[0] && px < r[2] && py >= r[1] && py < r[3];
}

// The pixel's centre in canvas units from a rectangle's lower-left corner.
void LocalPoint(const float r[4], int x, int y, double& u, double& v)
{
    const double scale = UIShowcaseLibraryLayout::kScaleFactor;
    // Neither value is negative for a pixel that CoversRect accepts, which the fmod calls on the
    // tiled image rely on.
    u = (double(x) + 0.5 - double(L::kWidth) / 2) / scale - r[0];
    v = (double(y) + 0.5 - double(L::kHeight) / 2) / scale - r[1];
}

// The 8-bit vertex colour a graphic makes of a colour channel.
float Byte(float c)
{
    if (!(c >= 0.0f))
        return 0.0f;
    if (c > 1.0f)
        return 1.0f;
    // The cast cuts the fraction off, so 0.5 becomes byte 127, not 128.
    return float(static_cast<unsigned char>(c * 255.0f)) / 255.0f;
}

// Replaces the pixel outright; the colour's fourth component is not looked at.
void Set(float c[3], const float color[4])
{
    for (int k = 0; k < 3; ++k)
        c[k] = Byte(color[k]);
}

// Texels are bytes already. Sending them through Byte could lose a step where the float product
// lands just under a whole number.
void SetTexel(float c[3], const unsigned char texel[3])
{
    for (int k = 0; k < 3; ++k)
        c[k] = float(texel[k]) / 255.0f;
}

// The library's part, over what the pixel shows so far.
void LibraryPixel(float c[3], int x, int y)
{
    using B = UIShowcaseLibraryLayout;
    if (CoversRect(B::kRed, x, y))
        Set(c, B::kRedColor);
    if (CoversRect(B::kSliced, x, y))
    {
        // The border keeps its width in canvas units on all four sides, and what lies inside it
        // shows the inner texel.
        const float inset = float(B::kSlicedBorder);
        const float inner[4] = {B::kSliced[0] + inset, B::kSliced[1] + inset, B::kSliced[2] - inset, B::kSliced[3] - inset};
        SetTexel(c, CoversRect(inner, x, y) ? B::kInnerTexel : B::kBorderTexel);
    }
    // Of the filled image just the lower-left quarter is painted; the rest leaves the pixel as it
    // was.
    const float quadrant[4] = {B::kFilled[0], B::kFilled[1], (B::kFilled[0] + B::kFilled[2]) / 2, (B::kFilled[1] + B::kFilled[3]) / 2};
    if (CoversRect(quadrant, x, y))
        Set(c, B::kFilledColor);
    if (CoversRect(B::kRaw, x, y))
    {
        // Quadrant texels are indexed with 1 for right and 2 for upper, so 1 and 3 are the
        // texture's right half, here stretched over the whole width.
        const float lower[4] = {B::kRaw[0], B::kRaw[1], B::kRaw[2], (B::kRaw[1] + B::kRaw[3]) / 2};
        SetTexel(c, B::kQuadrantTexels[CoversRect(lower, x, y) ? 1 : 3]);
    }
    if (CoversRect(B::kTiled, x, y))
    {
        // Each tile shows the whole 4 x 4 texture, half a tile per quadrant.
        double u = 0, v = 0;
        LocalPoint(B::kTiled, x, y, u, v);
        const double half = B::kTiledTile / 2;
        // The remainder is the place within one tile. With tiles of 8 units, u = 13 leaves 5,
        // which is past the half of 4 and so in the right quadrant.
        const bool right = std::fmod(u, double(B::kTiledTile)) >= half, upper = std::fmod(v, double(B::kTiledTile)) >= half;
        SetTexel(c, B::kQuadrantTexels[(upper ? 2 : 0) + (right ? 1 : 0)]);
    }
    // The clipped child is tested inside the mask's own test, so whatever sticks out of the mask
    // leaves no trace.
    if (CoversRect(B::kMask, x, y))
        Set(c, CoversRect(B::kClipped, x, y) ? B::kClippedColor : B::kMaskColor);
    const float shadow[4] = {B::kShadowed[0] + B::kShadowOffset[0], B::kShadowed[1] + B::kShadowOffset[1],
        B::kShadowed[2] + B::kShadowOffset[0], B::kShadowed[3] + B::kShadowOffset[1]};
    // The children stack downwards from the column's upper edge: with height 20, spacing 5 and the
    // edge at 100, child 1 reaches from 75 down to 55.
    for (int i = 0; i < 3; ++i)
    {
        const float top = B::kColumn[3] - float(i) * (B::kColumnChildHeight + B::kColumnSpacing);
        const float cell[4] = {B::kColumn[0], top - B::kColumnChildHeight, B::kColumn[2], top};
        if (CoversRect(cell, x, y))
            Set(c, B::kColumnColors[i]);
    }
    // Cells fill row by row from the upper left: with 3 columns, cell 4 is in column 1 of row 1.
    // Colours alternate by index, not by row.
    for (int i = 0; i < 6; ++i)
    {
        const float left = B::kGrid[0] + float(i % B::kGridColumns) * (B::kGridCell + B::kGridGap);
        const float top = B::kGrid[3] - float(i / B::kGridColumns) * (B::kGridCell + B::kGridGap);
        const float cell[4] = {left, top - B::kGridCell, left + B::kGridCell, top};
        if (CoversRect(cell, x, y))
            Set(c, B::kGridColors[i % 2]);
    }
    // The image is opaque and in front, so the shadow counts just where the image does not cover
    // it.
    if (CoversRect(B::kShadowed, x, y))
        Set(c, B::kShadowedColor);
    else if (CoversRect(shadow, x, y))
    {
        // The copy's alpha is its colour's byte times the image's (255) / 255.
        const float a = Byte(B::kShadowColor[3]);
        for (int k = 0; k < 3; ++k)
            c[k] = Byte(B::kShadowColor[k]) * a + c[k] * (1.0f - a);
    }
}

// A text as the font engine renders its glyphs: 8-bit coverage of the
// string at the showcase's text pixel size, unhinted like the built-in
// font, with the pen at the rect's upper-left corner (canvas units), whole-
// pixel advances and the first baseline one ascent below the top. Screen
// rows from the bottom.
struct TextCoverage
{
    // Filled with zeros before the constructor's body runs, so a failed FreeType start still
    // leaves a full-sized, blank map with `ok` false.
    std::vector<uint8_t> alpha = std::vector<uint8_t>(size_t(L::kWidth) * L::kHeight, 0);
    bool ok = false;

    TextCoverage(const std::vector<char>& fontFile, const char* text, const float rect[4])
    {
        using B = UIShowcaseLibraryLayout;
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return;
        // FreeType reads the font from the caller's bytes without copying them, so `fontFile` must
        // outlive the face. Sizes are in 64ths of a point, and at 72 dpi a point is a pixel.
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(fontFile.data()), FT_Long(fontFile.size()), 0, &face) == 0 &&
            FT_Set_Char_Size(face, 0, B::kTextPixelSize * 64, 72, 72) == 0)
        {
            const float ascent = float(face->size->metrics.ascender) / 64.0f;
            const int left = int(std::lround(L::kWidth / 2 + rect[0] * B::kScaleFactor));
            const int top = int(std::lround(L::kHeight / 2 + rect[3] * B::kScaleFactor));
            int pen = left;
            // Set before the loop, so an empty string is a success with nothing drawn; a glyph
            // that fails to load takes it back.
            ok = true;
            for (const char* p = text; *p != 0; ++p)
            {
                if (FT_Load_Char(face, FT_ULong(uint8_t(*p)), FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
                {
                    ok = false;
                    break;
                }
                const FT_GlyphSlot g = face->glyph;
                // The row just above the glyph's bitmap. With top 100, an ascent of 18.5 and
                // bitmap_top 14, floor(14 - 18.5 + 0.5) is -4, so the edge is 96 and the first
                // bitmap row lands on 95.
                const int edge = top + int(std::floor(float(g->bitmap_top) - ascent + 0.5f));
                for (unsigned r = 0; r < g->bitmap.rows; ++r)
                    for (unsigned x = 0; x < g->bitmap.width; ++x)
                    {
                        // Bitmap rows run downwards and screen rows upwards, hence the
                        // subtraction.
                        const int px = pen + g->bitmap_left + int(x), py = edge - 1 - int(r);
                        // Parts off the screen are dropped. Where two glyph boxes overlap, the
                        // later glyph's bytes replace the earlier ones.
                        if (px >= 0 && py >= 0 && px < L::kWidth && py < L::kHeight)
                            alpha[size_t(py) * L::kWidth + size_t(px)] = g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + x];
                    }
                // Advances come in 64ths of a pixel and are rounded one by one, so 9.5 moves the
                // pen by 10 and no fraction carries over to the next glyph.
                pen += int(std::floor(double(g->advance.x) / 64.0 + 0.5));
            }
        }
        // The face belongs to the library and has to go before it; it is null when the font could
        // not be opened.
        if (face != nullptr)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    float At(int x, int y) const
    {
        // TextPixel asks for points beyond the screen when it shifts the outline, and these count
        // as uncovered.
        if (x < 0 || y < 0 || x >= L::kWidth || y >= L::kHeight)
            return 0.0f;
        return float(alpha[size_t(y) * L::kWidth + size_t(x)]) / 255.0f;
    }
};

// The outline's four copies one pixel away diagonally, then the text.
void TextPixel(float c[3], const TextCoverage& text, int x, int y)
{
    using B = UIShowcaseLibraryLayout;
    // The distance is in canvas units and is rounded to whole pixels, as the coverage has no
    // values in between.
    const int d = int(std::lround(B::kOutlineDistance * B::kScaleFactor));
    const int offsets[4][2] = {{d, d}, {d, -d}, {-d, d}, {-d, -d}};
    for (const int* o : offsets)
    {
        // Reading at the pixel minus the offset draws a copy moved by plus the offset. The copies
        // blend one after another, so two that each cover half hide 1 - 0.5 * 0.5 = 0.75 of what
        // lies below.
        const float a = text.At(x - o[0], y - o[1]) * Byte(B::kOutlineColor[3]);
        for (int k = 0; k < 3; ++k)
            c[k] = Byte(B::kOutlineColor[k]) * a + c[k] * (1.0f - a);
    }
    const float a = text.At(x, y) * Byte(B::kTextColor[3]);
    for (int k = 0; k < 3; ++k)
        c[k] = Byte(B::kTextColor[k]) * a + c[k] * (1.0f - a);
}


// Coverage times the colour's alpha is the weight, so pixels without a glyph keep their colour.
// The caller can therefore use it on every pixel without a rectangle test.
void PlainTextPixel(float c[3], const TextCoverage& text, const float color[4], int x, int y)
{
    const float a = text.At(x, y) * Byte(color[3]);
    for (int k = 0; k < 3; ++k)
        c[k] = Byte(color[k]) * a + c[k] * (1.0f - a);
}

// The widgets, over the library's part, in their state.
void WidgetPixel(float c[3], const UIShowcaseWidgetState& state, const TextCoverage& label, const TextCoverage& input, int x, int y)
{
    using B = UIShowcaseLibraryLayout;
    if (CoversRect(B::kButton, x, y))
        Set(c, B::kButtonColor);
    PlainTextPixel(c, label, B::kButtonLabelColor, x, y);
    const float* s = B::kSlider;
    if (CoversRect(s, x, y))
        Set(c, B::kTrackColor);
    // The fill ends and the handle is centred here: on a slider from 0 to 200, a value of 0.25
    // gives 50. At value 0 the fill has no width and covers nothing.
    const float at = s[0] + (s[2] - s[0]) * state.sliderValue;
    const float fill[4] = {s[0], s[1], at, s[3]};
    if (CoversRect(fill, x, y))
        Set(c, B::kFillColor);
    const float handle[4] = {at - B::kHandleWidth / 2, s[1] - B::kHandleOverhang, at + B::kHandleWidth / 2, s[3] + B::kHandleOverhang};
    if (CoversRect(handle, x, y))
        Set(c, B::kHandleColor);
    for (int i = 0; i < 3; ++i)
    {
        const float* r = B::kToggles[i];
        if (CoversRect(r, x, y))
            Set(c, B::kToggleColor);
        const float cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2, h = B::kCheckSize / 2;
        const float check[4] = {cx - h, cy - h, cx + h, cy + h};
        // One index holds the state of all three toggles, so at most one shows its check mark, and
        // an index outside 0 to 2 shows none.
        if (i == state.toggleOn && CoversRect(check, x, y))
            Set(c, B::kCheckColor);
    }
    // The scroll view: its image, the items its mask lets through, then
    // the scrollbar's track and handle.
    const float* view = B::kScrollView;
    if (CoversRect(view, x, y))
    {
        Set(c, B::kScrollViewColor);
        for (int i = 0; i < B::kScrollItems; ++i)
        {
            // A growing offset moves the items up. They are painted within the view's own test,
            // which does the work of its mask.
            const float top = view[3] + state.scrollOffset - float(i) * (B::kScrollItemHeight + B::kScrollItemSpacing);
            const float item[4] = {view[0], top - B::kScrollItemHeight, view[2], top};
            if (CoversRect(item, x, y))
                Set(c, B::kScrollItemColors[i % 2]);
        }
    }
    if (CoversRect(B::kScrollbar, x, y))
    {
        Set(c, B::kScrollbarColor);
        // The range is how far the content can scroll. It is a divisor below, so the content must
        // be taller than the view.
        const float viewHeight = view[3] - view[1], range = B::kScrollContentHeight - viewHeight;
        // How far the content is pulled past either end, which shortens the handle. With a view of
        // 100 and content of 400 the range is 300, so an offset of 330 is 30 over and the size
        // falls from 0.25 to 70 / 400 = 0.175.
        const float over = state.scrollOffset < 0 ? -state.scrollOffset : (state.scrollOffset > range ? state.scrollOffset - range : 0.0f);
        const float size = std::fmin(1.0f, std::fmax(0.0f, (viewHeight - over) / B::kScrollContentHeight));
        const float value = std::fmin(1.0f, std::fmax(0.0f, 1.0f - state.scrollOffset / range));
        const float* t = B::kScrollbar;
        // The handle travels over what its own size leaves free, and value 1 is the top. In the
        // same example an offset of 150 gives value 0.5 and size 0.25, so it starts at 0.5 * 0.75
        // = 0.375 of the track.
        const float low = t[1] + (t[3] - t[1]) * value * (1.0f - size);
        const float handle[4] = {t[0], low, t[2], low + (t[3] - t[1]) * size};
        if (CoversRect(handle, x, y))
            Set(c, B::kScrollHandleColor);
    }
    const float* a = B::kAnimated;
    const float cx = (a[0] + a[2]) / 2, cy = (a[1] + a[3]) / 2;
    // Scaling half the width and height keeps the centre in place; a scale of 1 gives the
    // rectangle itself.
    const float hw = (a[2] - a[0]) / 2 * state.animatedScale, hh = (a[3] - a[1]) / 2 * state.animatedScale;
    const float scaled[4] = {cx - hw, cy - hh, cx + hw, cy + hh};
    if (CoversRect(scaled, x, y))
        Set(c, B::kAnimatedColor);
    if (CoversRect(B::kInputFieldRoom, x, y))
        Set(c, B::kInputFieldColor);
    // The test for empty text must match the one that picks the string for `input`, or the
    // placeholder would appear in the text's colour.
    PlainTextPixel(c, input, state.inputText.empty() ? B::kPlaceholderColor : B::kInputFieldTextColor, x, y);
}
} // namespace

UIShowcaseWidgetState InitialUIShowcaseState()
{
    using B = UIShowcaseLibraryLayout;
    // Values go in by position, so a field added or moved in the state has to be matched here. The
    // empty text at the end makes the field start with its placeholder.
    return {B::kButtonLabelString, B::kSliderValue, B::kToggleOn, 1.0f, B::kScrollStartOffset, ""};
}

bool BuildUIShowcaseImage(const UIShowcaseWidgetState& state, const std::vector<char>& fontFile, RgbImage& image)
{
    using B = UIShowcaseLibraryLayout;
    const TextCoverage text(fontFile, B::kTextString, B::kText);
    const TextCoverage label(fontFile, state.buttonLabel.c_str(), B::kButtonLabel);
    // The field shows its text, or the placeholder while that is empty.
    const TextCoverage input(fontFile, state.inputText.empty() ? B::kPlaceholderString : state.inputText.c_str(), B::kInputFieldText);
    // Cleared before the check, so a failure leaves the caller an empty picture and not an old
    // one.
    image = RgbImage();
    if (!text.ok || !label.ok || !input.ok)
        return false;
    image.width = L::kWidth;
    image.height = L::kHeight;
    image.rgb.resize(size_t(L::kWidth) * L::kHeight * 3);
    const UIShowcaseElement& mask = Element("UI Mask");
    for (int row = 0; row < L::kHeight; ++row)
        for (int x = 0; x < L::kWidth; ++x)
        {
            // The loop walks the picture's rows from the top; the painting helpers take y from the
            // bottom.
            const int y = L::kHeight - 1 - row;
            float c[3] = {L::kBackground[0], L::kBackground[1], L::kBackground[2]};
            // The opaque cover first and in front; then the world-space and
            // camera-space canvases with the camera (the camera-space one
            // behind the cover, whose depth hides it); the overlay after the
            // cameras in element order, the nested canvas after the whole
            // overlay.
            const UIShowcaseElement cover{"UI Cover", {L::kCover[0], L::kCover[1], L::kCover[2], L::kCover[3]}, {}, 0};
            const bool covered = Covers(cover, x, y);
            if (covered)
                for (int k = 0; k < 3; ++k)
                    c[k] = L::kCoverColor[k];
            // The list is the painting order: a later name covers an earlier one.
            for (const char* name : {"UI Purple", "UI Teal", "UI Red", "UI Green", "UI Blue", "UI Faded", "UI Mask", "UI Clipped", "UI Textured",
                     "UI Yellow"})
            {
                const UIShowcaseElement& e = Element(name);
                // Elements of kind 2 show just where the mask element covers the pixel too. The
                // teal one is skipped under the cover because this loop paints after it and would
                // otherwise end up in front.
                if (!Covers(e, x, y) || (e.kind == 2 && !Covers(mask, x, y)) || (covered && std::strcmp(name, "UI Teal") == 0))
                    continue;
                if (e.kind == 3)
                {
                    // A textured element replaces the pixel with one fixed texel, without
                    // blending.
                    for (int k = 0; k < 3; ++k)
                        c[k] = L::kTexel[k];
                    continue;
                }
                Blend(c, e, std::strcmp(name, "UI Faded") == 0 ? L::kGroupAlpha : 1.0f);
            }
            LibraryPixel(c, x, y);
            TextPixel(c, text, x, y);
            WidgetPixel(c, state, label, input, x, y);
            // Rounds to the nearest byte, unlike the vertex colours. A value such as 127 / 255 may
            // come out slightly under 127 after the multiplication, and cutting it off would then
            // give 126.
            for (int k = 0; k < 3; ++k)
                image.rgb[(size_t(row) * L::kWidth + size_t(x)) * 3 + size_t(k)] = static_cast<unsigned char>(c[k] * 255.0f + 0.5f);
        }
    return true;
}
