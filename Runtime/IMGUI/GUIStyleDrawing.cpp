/*
 * Measures and draws GUI content, a text and an image laid out by a style, and runs the label,
 * button and toggle on top of that. A styled draw rounds the control's rectangle to whole pixels,
 * picks one of the style's states, then draws that state's background and the content over it. The
 * size and height queries get their text layout from the same helper as drawing, so both wrap by
 * one rule. The clip texture rectangle is shared state: it is set before anything is drawn and put
 * back after the content narrows it. Fonts are remembered between calls by instance ID.
 */
#include "Runtime/IMGUI/GUIStyleDrawing.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// IDs are kept instead of pointers, so a font destroyed in the meantime shows up as a failed
// lookup. 0 means no font is remembered.
int g_DefaultFontID = 0;
int g_BuiltinFontID = 0;
// Set at the first miss and not cleared again, so the message is logged once at most.
bool g_BuiltinFontLooked = false;

// An ID of 0, an object that is gone and an object that is not a texture all give null, so callers
// have one case to test.
Texture* TextureOf(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Texture*>(Object::FindObjectByInstanceID(instanceID)) : nullptr;
}
bool HasImage(const GUIStyleState& s) { return TextureOf(s.m_Background) != nullptr; }

// Alpha is multiplied along with the colours, so two half transparent tints of 0.5 end at 0.25.
ColorRGBAf Mul(const ColorRGBAf& a, const ColorRGBAf& b) { return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

Font* LoadDefaultGUIFont()
{
    // The font found before is kept while it lives; once it is gone (the
    // built-in resources were loaded again) it is looked up anew. A miss is
    // logged once and looked up again later, so a font that arrives with a
    // later load of the built-in resources is not lost for the session.
    if (g_BuiltinFontID != 0)
        if (auto* font = dynamic_cast<Font*>(Object::FindObjectByInstanceID(g_BuiltinFontID)))
            return font;
    auto* font = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf"));
    if (font == nullptr)
    {
        g_BuiltinFontID = 0;
        if (!g_BuiltinFontLooked)
            LogString("Couldn't load default font or font material!");
        g_BuiltinFontLooked = true;
        return nullptr;
    }
    g_BuiltinFontID = font->GetInstanceID();
    return font;
}

// The nine anchors are numbered row by row, so the remainder by 3 is the column and the quotient
// the row, each as a fraction of the free space. Alignment 5 gives column 1.0 and row 0.5: the
// right edge, halfway down. A value outside 0 to 8 falls back to the top left.
float AlignmentColumn(int alignment) { return alignment < 0 || alignment > 8 ? 0.0f : float(alignment % 3) * 0.5f; }
float AlignmentRow(int alignment) { return alignment < 0 || alignment > 8 ? 0.0f : float(alignment / 3) * 0.5f; }

// The result is not clamped: a width of 10 with 8 taken off on both sides becomes -6, so callers
// must cope with negative sizes.
Rectf RemoveOffset(const Rectf& r, const RectOffset& o)
{
    return Rectf(r.x + float(o.m_Left), r.y + float(o.m_Top), r.width - float(o.m_Left + o.m_Right), r.height - float(o.m_Top + o.m_Bottom));
}

// The unscaled size in pixels. (0, 0) stands for no image, which the layout code tests for instead
// of looking at the texture again.
Vector2f ImageSize(const GUIStyle& style, const GUIContent& content)
{
    Texture* image = TextureOf(content.image);
    if (image == nullptr || style.m_ImagePosition == kTextOnly)
        return Vector2f(0, 0);
    return Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));
}

// The layout of a content's text in `rect` (the padding taken off), or null
// without a font. An empty text has a layout too: one line high, with the
// cursor at the content's anchor.
TextMeshGenerator* GetTextLayout(const GUIStyle& style, const Rectf& rect, const GUIContent& content, const ColorRGBAf& color)
{
    Font* font = GUIStyleGetCurrentFont(style);
    if (font == nullptr)
        return nullptr;
    const Rectf C = RemoveOffset(rect, style.m_Padding);
    // 0 is what a style without word wrap passes on. GUIStyleCalcSize hands in an empty rectangle,
    // so with no negative padding the clamp below ends at 0 too and its text is measured
    // unwrapped.
    float wrap = 0.0f;
    if (style.m_WordWrap)
    {
        // A word-wrapping style that shows only its image has no text layout, which is why
        // GUIStyleGetCursorPixelPosition must expect null even when there is a font.
        if (style.m_ImagePosition == kImageOnly)
            return nullptr;
        wrap = C.width;
        const Vector2f image = ImageSize(style, content);
        // An image on the left takes its width away before the text wraps. It is shrunk to fit but
        // never enlarged: 64x64 in a content area of 200x32 gets a scale of 0.5, takes 32 pixels
        // and leaves 168 for the text. Testing both sides of the image keeps the divisions away
        // from zero.
        if (style.m_ImagePosition == kImageLeft && image.x > 0 && image.y > 0)
        {
            const float scale = std::clamp(std::min(C.height / image.y, C.width / image.x), 0.0f, 1.0f);
            wrap -= std::floor(image.x * scale + 0.5f);
        }
        wrap = std::max(wrap, 0.0f);
    }
    return TextMeshGenerator::Get(content.text, font, style.m_Alignment, 3, wrap, 16.0f, 1.0f, style.m_RichText, true,
        GUIColorFromColorRGBAf(color), style.m_FontSize, style.m_FontStyle);
}

// The colour for layouts that are measured and not drawn. It equals what DrawContent works out
// when the normal state is picked, including the halved alpha of a disabled GUI.
ColorRGBAf MeasuringColor(const GUIStyle& style, const GUIState& state)
{
    ColorRGBAf c = Mul(Mul(style.m_Normal.m_TextColor, state.m_Color), state.m_ContentColor);
    if (state.m_Enabled == 0)
        c.a *= 0.5f;
    return c;
}

// Draws a finished layout with the clip text material. The caller must have set the clip texture
// rectangle first, since nothing here does.
void DrawText(const Rectf& textRect, TextMeshGenerator& layout, const GUIStyle& style)
{
    Material* material = GetGUIClipTextMaterial();
    Font* font = GUIStyleGetCurrentFont(style);
    if (material == nullptr || font == nullptr || !IsGfxDevice())
        return;
    static const int32_t colorName = FastPropertyName("_Color").index;
    static const int32_t mainTex = FastPropertyName("_MainTex").index;
    // The text's colour was already given to the layout when it was made, so the material's own
    // colour is held at white and does not tint it a second time.
    material->SetColor(colorName, ColorRGBAf(1, 1, 1, 1));
    Texture* texture = font->GetTexture();
    // A font without a texture of its own may still carry one in its material.
    if (texture == nullptr)
        if (Material* fontMaterial = font->GetMaterial())
            texture = dynamic_cast<Texture*>(fontMaterial->GetTexture(mainTex));
    material->SetTexture(mainTex, texture);
    GfxDevice& device = GetGfxDevice();
    // Both matrices are copied out before they are replaced and go back after the last pass, so
    // later draws see the transforms they had. The early returns all come before this point, so
    // none of them leaves the device changed.
    float world[16], view[16];
    std::copy(device.GetWorldMatrix(), device.GetWorldMatrix() + 16, world);
    std::copy(device.GetViewMatrix(), device.GetViewMatrix() + 16, view);
    const Vector2f origin = layout.GetTextOffset(textRect);
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(origin.x, origin.y, 0.0f));
    // The layout is placed by the view translation alone; whatever world transform was active
    // plays no part while the text is drawn.
    device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
    device.SetViewMatrix(translate.GetPtr());
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelBindings* channels = material->SetPass(pass))
            layout.Render(*channels);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// Draws the picked state's background, if it has one. The clip rectangle is set before that test,
// so it holds the visible area afterwards even when nothing was drawn.
void DrawBackground(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIStyleState& pick)
{
    SetGUIClipTextureRect(state.m_ClipState.GetVisibleRect());
    Texture* background = TextureOf(pick.m_Background);
    if (background == nullptr)
        return;
    ColorRGBAf tint = Mul(state.m_Color, state.m_BackgroundColor);
    if (state.m_Enabled == 0)
        tint.a *= 0.5f;
    // The overflow makes the picture larger than the control without changing the layout: a
    // rectangle at (10, 10) of 100x20 with 2 on each side is drawn at (8, 8) with 104x24.
    const RectOffset& o = style.m_Overflow;
    const Rectf image(rect.x - float(o.m_Left), rect.y - float(o.m_Top), rect.width + float(o.m_Left + o.m_Right),
        rect.height + float(o.m_Top + o.m_Bottom));
    // The borders become the fixed edges of a nine-slice grid, so the corners keep their size
    // while the middle stretches.
    DrawClippedGUITexture(image, background, tint, float(style.m_Border.m_Left), float(style.m_Border.m_Right), float(style.m_Border.m_Top),
        float(style.m_Border.m_Bottom));
}

// Lays out text and image within the padding, narrows the clip rectangle if the content does not
// fit, and draws both. The text colour comes from the picked state, while the image takes just the
// GUI's tints.
void DrawContent(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyleState& pick)
{
    ColorRGBAf imageTint = Mul(state.m_Color, state.m_ContentColor);
    ColorRGBAf textColor = Mul(Mul(pick.m_TextColor, state.m_Color), state.m_ContentColor);
    if (state.m_Enabled == 0)
    {
        imageTint.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    TextMeshGenerator* layout = nullptr;
    Vector2f textSize(0, 0);
    // Empty text gets no layout here, so its size stays (0, 0) and GUIStyleCalcContentRects
    // returns an empty text rectangle, which is skipped below.
    if (style.m_ImagePosition != kImageOnly && !content.text.empty())
        if ((layout = GetTextLayout(style, rect, content, textColor)) != nullptr)
            textSize = Vector2f(layout->GetBounds().width, layout->GetBounds().height);
    const Vector2f imageSize = ImageSize(style, content);
    const Rectf C = RemoveOffset(rect, style.m_Padding);
    Rectf imageRect, textRect;
    GUIStyleCalcContentRects(style, C, imageSize, textSize, imageRect, textRect);

    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    const float cw = std::max(imageRect.x + imageRect.width, textRect.x + textRect.width) - std::min(imageRect.x, textRect.x);
    const float ch = std::max(imageRect.y + imageRect.height, textRect.y + textRect.height) - std::min(imageRect.y, textRect.y);
    bool clipped = false;
    if (style.m_TextClipping != 0 && (cw > C.width || ch > C.height))
    {
        // The clip area is where the padded content rectangle, moved by the content offset,
        // overlaps the visible one. Content from 10 to 110 in a view from 50 to 200 leaves 50 to
        // 110.
        const float x0 = std::max(C.x + style.m_ContentOffset.x, visible.x), y0 = std::max(C.y + style.m_ContentOffset.y, visible.y);
        const float x1 = std::min(C.x + style.m_ContentOffset.x + C.width, visible.x + visible.width);
        const float y1 = std::min(C.y + style.m_ContentOffset.y + C.height, visible.y + visible.height);
        // Written as a negated comparison so that a NaN counts as empty too. The clip rectangle
        // has not been touched yet, so there is nothing to put back.
        if (!(x1 - x0 > 0.0f) || !(y1 - y0 > 0.0f))
            return;
        SetGUIClipTextureRect(Rectf(x0, y0, x1 - x0, y1 - y0));
        clipped = true;
    }
    else
        SetGUIClipTextureRect(visible);
    // Text goes first, so an image that overlaps it lies on top.
    if (layout != nullptr && textRect.width != 0)
        DrawText(textRect, *layout, style);
    // The width is above zero only if ImageSize found the texture, so the lookup has already
    // succeeded once in this call.
    if (imageRect.width != 0)
        DrawClippedGUITexture(imageRect, TextureOf(content.image), imageTint);
    // The clip rectangle outlives this call; left narrowed, it would cut whatever is drawn next
    // without setting its own.
    if (clipped)
        SetGUIClipTextureRect(visible);
}
} // namespace

GUIStyle MakeDefaultGUIStyle()
{
    GUIStyle style;
    for (GUIStyleState* s : {&style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused, &style.m_OnNormal, &style.m_OnHover,
             &style.m_OnActive, &style.m_OnFocused})
        s->m_TextColor = ColorRGBAf(0, 0, 0, 1);
    style.m_RichText = true;
    style.m_StretchWidth = true;
    style.m_StretchHeight = false;
    return style;
}

// A state takes part only if its background texture exists, so a hover state that differs just in
// text colour is not picked. Later tests override earlier ones: hover, then focus, then active.
// The result refers into the style and is valid as long as the style is.
const GUIStyleState& GUIStyleGetStyleState(const GUIStyle& s, const GUIState& state, bool isHover, bool isActive, bool on, bool focus)
{
    const GUIStyleState& normal = on ? s.m_OnNormal : s.m_Normal;
    const GUIStyleState& hover = on ? s.m_OnHover : s.m_Hover;
    const GUIStyleState& focused = on ? s.m_OnFocused : s.m_Focused;
    const GUIStyleState& active = on ? s.m_OnActive : s.m_Active;
    const GUIStyleState* pick = nullptr;
    if (isHover && HasImage(hover))
        pick = &hover;
    // Focus replaces a hover pick. A style with a hover image but no focused one shows the hover
    // image for the focused control, even with the pointer elsewhere.
    if (focus)
    {
        if (HasImage(focused))
            pick = &focused;
        else if (HasImage(hover))
            pick = &hover;
    }
    // Being active is not enough: the pointer must hover too, so a pressed control loses its
    // active look while the pointer is off it.
    if (isHover && isActive && HasImage(active))
        pick = &active;
    // A disabled GUI ends here whatever was picked. A control that is on uses its on-normal state
    // if that has an image and otherwise looks like one that is off.
    if (state.m_Enabled == 0 || pick == nullptr || !HasImage(*pick))
    {
        if (!on)
            return s.m_Normal;
        return HasImage(s.m_OnNormal) ? s.m_OnNormal : s.m_Normal;
    }
    (void)normal;
    return *pick;
}

void GUIStyleDrawStyle(GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content, bool isHover, bool isActive,
    bool on, bool hasKeyboardFocus)
{
    // A fixed size other than 0 wins over the size the caller asked for.
    const float width = style.m_FixedWidth != 0 ? style.m_FixedWidth : position.width;
    const float height = style.m_FixedHeight != 0 ? style.m_FixedHeight : position.height;
    // The two edges are rounded, not the width, so controls that share an edge meet without a gap.
    // With x 10.4 and width 20.3 the edges land on 10 and 31; a neighbour starting at 30.7 also
    // starts at 31.
    const float x0 = std::floor(position.x + 0.5f), x1 = std::floor(position.x + width + 0.5f);
    const float y0 = std::floor(position.y + 0.5f), y1 = std::floor(position.y + height + 0.5f);
    const Rectf rect(x0, y0, x1 - x0, y1 - y0);
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    // Only controls wholly above or below the visible area are skipped. One that is off to the
    // side goes on and is left to the clipping.
    if (y1 < visible.y || y0 > visible.y + visible.height)
        return;
    // Without hoverAllowed the active look is lost as well, since GUIStyleGetStyleState asks for
    // hover before it picks the active state.
    const GUIStyleState& pick =
        GUIStyleGetStyleState(style, state, isHover && state.m_Globals->hoverAllowed, isActive, on, hasKeyboardFocus);
    DrawBackground(style, state, rect, pick);
    DrawContent(style, state, rect, content, pick);
}

// Works out hover, active and focus from the control ID and the current event, draws with them and
// then records the tooltip.
void GUIStyleDraw(GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content, int controlID, bool on)
{
    const InputEvent& event = state.GetCurrentEvent();
    const int hot = state.m_Globals->hotControl;
    const bool inside = GUIRectContains(position, event.mousePosition.x, event.mousePosition.y);
    bool isHover = false;
    const bool overHere = inside && state.IsMouseInsideClip();
    if (overHere)
    {
        // Noted even when another control is hot and this one therefore does not count as hovered.
        state.m_MouseUsed = 1;
        // While a control is hot, the others do not light up: with control 7 held down, control 9
        // under the pointer gets no hover.
        isHover = controlID == hot || hot == 0;
    }
    const bool focus = controlID == state.m_KeyboardControl && state.m_Enabled != 0 && state.m_ShowKeyboardFocus != 0;
    const bool isActive = controlID == hot && inside && state.m_Enabled != 0;
    GUIStyleDrawStyle(style, state, position, content, isHover, isActive, on, focus);
    if (!content.tooltip.empty())
    {
        // The hot control keeps offering its tooltip after the pointer has left it. Each matching
        // draw overwrites the text, so the control drawn last decides.
        if (overHere || isActive || controlID == hot)
        {
            state.m_MouseTooltip = content.tooltip;
            state.m_HasMouseTooltip = true;
        }
        if (focus)
        {
            state.m_KeyboardTooltip = content.tooltip;
            state.m_HasKeyboardTooltip = true;
        }
    }
}

// Works in two steps: the first switch shrinks the image and finds the size of the whole content,
// the second places the parts from the anchored corner. A rectangle left with zero width means
// there is nothing to draw. An unknown image position leaves both empty.
void GUIStyleCalcContentRects(const GUIStyle& style, const Rectf& C, Vector2f image, Vector2f text, Rectf& imageRect, Rectf& textRect)
{
    imageRect = textRect = Rectf();
    float iw = image.x, ih = image.y;
    const float tw = text.x, th = text.y;
    float cw = 0, ch = 0;
    // Changes iw and ih in place, so everything after it works with the shrunk size in whole
    // pixels.
    const auto rounded = [&](float scale) {
        iw = std::floor(iw * scale + 0.5f);
        ih = std::floor(ih * scale + 0.5f);
    };
    switch (style.m_ImagePosition)
    {
    case kImageLeft:
        // The text keeps its size and the image gets what is left. In 100x20 with text 70 wide, a
        // 40x40 image is held to 0.5 by the height and 0.75 by the width, so it becomes 20x20. If
        // the text fills the width, the scale is clamped to 0 and the image vanishes.
        if (iw > 0)
            rounded(std::clamp(std::min(C.height / ih, (C.width - tw) / iw), 0.0f, 1.0f));
        cw = tw + iw;
        ch = std::max(ih, th);
        break;
    // The same rule turned on its side: the text's height is reserved first and the image shrinks
    // into the rest.
    case kImageAbove:
        if (iw > 0)
            rounded(std::clamp(std::min(C.width / iw, (C.height - th) / ih), 0.0f, 1.0f));
        cw = std::max(iw, tw);
        ch = th + ih;
        break;
    case kImageOnly:
        // There is no lower clamp here. Padding larger than the rectangle can make the scale
        // negative, and the iw > 0 test in the second switch then leaves the image out.
        if (iw > 0)
            rounded(std::min({C.width / iw, C.height / ih, 1.0f}));
        cw = iw;
        ch = ih;
        break;
    case kTextOnly:
        cw = tw;
        ch = th;
        break;
    default:
        return;
    }
    // The free space is shared out by the anchor: content 60 wide, centred in 100 starting at 10,
    // begins at 30. Content that is too large makes the free space negative, so 140 begins at -10
    // and sticks out equally on both sides.
    const float X = std::floor(C.x + AlignmentColumn(style.m_Alignment) * (C.width - cw) + style.m_ContentOffset.x + 0.5f);
    const float Y = std::floor(C.y + AlignmentRow(style.m_Alignment) * (C.height - ch) + style.m_ContentOffset.y + 0.5f);
    switch (style.m_ImagePosition)
    {
    case kImageLeft:
        if (iw > 0)
            imageRect = Rectf(X, Y + (ch - ih) * 0.5f, iw, ih);
        // One pixel separates the text from the image; without an image the text starts at the
        // corner itself. The shorter of the two is centred against the taller.
        if (tw > 0)
            textRect = Rectf(iw > 0 ? X + iw + 1 : X, Y + (ch - th) * 0.5f, tw, th);
        break;
    // Image and text are each centred in the wider one's width, whatever the alignment, which
    // moves the pair as a whole. An image 20 wide over text 61 wide starts 21 pixels in, after
    // rounding.
    case kImageAbove:
        if (iw > 0)
            imageRect = Rectf(std::floor(X + (cw - iw) * 0.5f + 0.5f), Y, iw, ih);
        if (tw > 0)
            textRect = Rectf(std::floor(X + (cw - tw) * 0.5f + 0.5f), Y + ih, tw, th);
        break;
    case kImageOnly:
        if (iw > 0)
            imageRect = Rectf(std::floor(X + (cw - iw) * 0.5f + 0.5f), Y, iw, ih);
        break;
    case kTextOnly:
        if (tw > 0)
            textRect = Rectf(X, Y, tw, th);
        break;
    }
}

Vector2f GUIStyleCalcSize(const GUIStyle& style, GUIState& state, const GUIContent& content)
{
    // With both sizes fixed the content does not matter, so no text is laid out.
    if (style.m_FixedWidth != 0 && style.m_FixedHeight != 0)
        return Vector2f(style.m_FixedWidth, style.m_FixedHeight);
    Vector2f text(0, 0);
    if (!content.text.empty() && style.m_ImagePosition != kImageOnly)
        if (TextMeshGenerator* layout = GetTextLayout(style, Rectf(), content, MeasuringColor(style, state)))
            text = Vector2f(layout->GetBounds().width, layout->GetBounds().height);
    // The image counts at full size here, since there is no rectangle yet to shrink it into. Text
    // of 50x16 beside a 32x32 image gives 82x32, and padding of 4 on each side makes it 90x40.
    const Vector2f image = ImageSize(style, content);
    Vector2f size(0, 0);
    switch (style.m_ImagePosition)
    {
    case kImageLeft: size = Vector2f(text.x + image.x, std::max(text.y, image.y)); break;
    case kImageAbove: size = Vector2f(std::max(text.x, image.x), text.y + image.y); break;
    case kImageOnly: size = image; break;
    case kTextOnly: size = text; break;
    default: break;
    }
    // Content with neither text nor image is still one line high, so an empty field does not
    // collapse to its padding.
    if (style.m_ImagePosition != kImageOnly && image.x == 0 && image.y == 0 && content.text.empty())
        size.y = GUIStyleGetLineHeight(style);
    // A fixed size is the outer size and gets no padding added.
    return Vector2f(style.m_FixedWidth != 0 ? style.m_FixedWidth : size.x + float(style.m_Padding.m_Left + style.m_Padding.m_Right),
        style.m_FixedHeight != 0 ? style.m_FixedHeight : size.y + float(style.m_Padding.m_Top + style.m_Padding.m_Bottom));
}

float GUIStyleCalcHeight(const GUIStyle& style, GUIState& state, const GUIContent& content, float width)
{
    if (style.m_FixedHeight != 0)
        return style.m_FixedHeight;
    const float ih = ImageSize(style, content).y;
    float th = 0;
    if (style.m_ImagePosition != kImageOnly)
        if (TextMeshGenerator* layout = GetTextLayout(style, Rectf(0, 0, width, 1000), content, MeasuringColor(style, state)))
            th = layout->GetBounds().height;
    float h = 0;
    switch (style.m_ImagePosition)
    {
    case kImageLeft: h = std::max(th, ih); break;
    case kImageAbove: h = ih + th; break;
    case kImageOnly: h = ih; break;
    case kTextOnly: h = th; break;
    default: break;
    }
    return h + float(style.m_Padding.m_Top + style.m_Padding.m_Bottom);
}

Vector2f GUIStyleGetCursorPixelPosition(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content, int index)
{
    // The layout helper takes the padding off by itself, so it gets the full position, while
    // GetCursorPosition needs the padded rectangle. The content offset is added last because
    // drawing shifts the text by it too.
    TextMeshGenerator* layout = GetTextLayout(style, position, content, MeasuringColor(style, state));
    if (layout == nullptr)
        return Vector2f(0, 0);
    const Vector2f cursor = layout->GetCursorPosition(RemoveOffset(position, style.m_Padding), index);
    return Vector2f(cursor.x + style.m_ContentOffset.x, cursor.y + style.m_ContentOffset.y);
}

// Finds the range of widths a layout may give the control. A fixed width sets both ends and gets
// no padding.
void GUIStyleCalcMinMaxWidth(const GUIStyle& style, GUIState&, const GUIContent& content, float& minWidth, float& maxWidth)
{
    if (style.m_FixedWidth != 0)
    {
        minWidth = maxWidth = style.m_FixedWidth;
        return;
    }
    float mx = 0;
    Font* font = GUIStyleGetCurrentFont(style);
    // Laid out for ImageOnly too: without an image the text's width counts.
    if (font != nullptr && !content.text.empty())
    {
        // The style's font size and font style go with its own font; if that object is not found,
        // the text is measured with 0 for both.
        const bool own = style.m_Font != 0 && Object::FindObjectByInstanceID(style.m_Font) != nullptr;
        if (TextMeshGenerator* layout = TextMeshGenerator::Get(content.text, font, style.m_Alignment, 3, 0.0f, 16.0f, 1.0f, style.m_RichText,
                true, ColorRGBA32(255, 255, 255, 255), own ? style.m_FontSize : 0, own ? style.m_FontStyle : 0))
            mx = layout->GetBounds().width;
    }
    // Wrapping text may be squeezed to 32 pixels but not below: a text of 200 gives 32 to 200, one
    // of 20 stays at 20.
    float mn = (style.m_WordWrap && mx >= 32) ? 32.0f : mx;
    const float iw = ImageSize(style, content).x;
    // The image widens both ends by the way it is placed: alone it replaces the text's width,
    // above the text the wider one counts, and on the left the widths add up. For a text-only
    // style ImageSize gave 0, so this is skipped.
    if (iw > 0)
    {
        if (style.m_ImagePosition == kImageOnly)
            mn = mx = iw;
        else if (style.m_ImagePosition == kImageAbove)
        {
            mn = std::max(mn, iw);
            mx = std::max(mx, iw);
        }
        else if (style.m_ImagePosition == kImageLeft)
        {
            mn += iw;
            mx += iw;
        }
    }
    const float padding = float(style.m_Padding.m_Left + style.m_Padding.m_Right);
    minWidth = mn + padding;
    maxWidth = mx + padding;
}

// Without any font the line height is 0, so callers get just the padding for empty content.
float GUIStyleGetLineHeight(const GUIStyle& style)
{
    Font* font = GUIStyleGetCurrentFont(style);
    return font != nullptr ? font->GetLineSpacing(float(style.m_FontSize)) : 0.0f;
}

// Each step falls through when its object is gone or is not a font, so a destroyed font leads to
// the next choice. Null comes back only if the built-in font is missing too.
Font* GUIStyleGetCurrentFont(const GUIStyle& style)
{
    if (style.m_Font != 0)
        if (auto* font = dynamic_cast<Font*>(Object::FindObjectByInstanceID(style.m_Font)))
            return font;
    if (g_DefaultFontID != 0)
        if (auto* font = dynamic_cast<Font*>(Object::FindObjectByInstanceID(g_DefaultFontID)))
            return font;
    return LoadDefaultGUIFont();
}

// Null brings back the built-in font. If that cannot be found the ID becomes 0, and
// GUIStyleGetCurrentFont then tries the built-in font again at each call.
void GUIStyleSetDefaultFont(Font* font)
{
    if (font == nullptr)
        font = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf"));
    g_DefaultFontID = font != nullptr ? font->GetInstanceID() : 0;
}

// ---- The native controls

namespace
{
constexpr int kButtonHint = 2001146706;

// The shared click logic: returns the value unchanged until a click completes, then its opposite.
// A press inside makes the control hot, and the release ends that.
bool ButtonLogic(GUIState& state, const Rectf& rect, int id, bool value, const GUIContent& content, GUIStyle& style)
{
    InputEvent& event = state.GetCurrentEvent();
    GUIGlobalState& globals = *state.m_Globals;
    const bool inside = GUIRectContains(rect, event.mousePosition.x, event.mousePosition.y);
    bool clicked = false;
    switch (state.GetEventTypeForControl(event, id))
    {
    case kEventMouseDown:
        if (inside)
        {
            // Being hot ties the coming drag and release to this control even if the pointer
            // leaves it. The event is marked used so that controls handled later do not react to
            // the same press.
            globals.hotControl = id;
            event.type = kEventUsed;
        }
        break;
    case kEventMouseUp:
        // The release is taken and the hot control cleared wherever the pointer is, or the GUI
        // would stay captured. It counts as a click only inside, so dragging off before letting go
        // cancels the press.
        if (id == globals.hotControl)
        {
            globals.hotControl = 0;
            event.type = kEventUsed;
            clicked = inside;
        }
        break;
    case kEventMouseDrag:
        if (id == globals.hotControl)
            event.type = kEventUsed;
        break;
    case kEventKeyDown:
        // 32 is the space character, which clicks the control that has the keyboard.
        if (event.character == 32 && id == state.m_KeyboardControl)
        {
            event.type = kEventUsed;
            clicked = true;
        }
        break;
    case kEventRepaint:
        GUIStyleDraw(style, state, rect, content, id, value);
        break;
    default:
        break;
    }
    if (!clicked)
        return value;
    // Tells the GUI that a value changed. A button passes false in and so returns true just for
    // the event that completes the click, while a toggle gets its new value.
    state.m_Changed = 1;
    return !value;
}
} // namespace

// A label has no control ID: it ignores every event but the repaint and draws without hover,
// active or focus.
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    const InputEvent& event = state.GetCurrentEvent();
    if (event.type != kEventRepaint)
        return;
    GUIStyleDrawStyle(style, state, rect, content, false, false, false, false);
    // The pointer must be inside the visible area as well, or a label scrolled out of view would
    // still show its tooltip.
    if (!content.tooltip.empty() && GUIRectContains(rect, event.mousePosition.x, event.mousePosition.y) &&
        GUIRectContains(state.m_ClipState.GetVisibleRect(), event.mousePosition.x, event.mousePosition.y))
    {
        state.m_MouseTooltip = content.tooltip;
        state.m_HasMouseTooltip = true;
    }
}

bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    // The ID is requested whatever the event is, before anything looks at the event, so the button
    // takes its place in the ID sequence on each pass.
    const int id = GetControlID(state, kButtonHint, 0, rect);
    return ButtonLogic(state, rect, id, false, content, style);
}

// Unlike the button, the toggle relies on the caller for its ID, which must stay the same from
// press to release for the click to count.
bool DoToggle(GUIState& state, const Rectf& rect, int id, bool value, const GUIContent& content, GUIStyle& style)
{
    return ButtonLogic(state, rect, id, value, content, style);
}
