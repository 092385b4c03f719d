/*
 * Turns a string with optional markup into glyph quads, moving a pen along the text. Prepare must
 * run first: it parses the markup, caches the glyphs and sizes the arrays that Layout fills.
 * Layout then walks the characters, lets format changes hide the tags and alter the style stack,
 * and hands the rest to the glyph, space, tab or newline step. Lines are built from x 0 and
 * shifted once they end, when their width and height are known. Spaces and tabs record a break
 * point, so a glyph that crosses the maximum width can take its word down with it.
 */
#include "Runtime/Text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Text/Font.h"

namespace
{
// A markup size below the minimum falls back to the base size, while one above the maximum is cut
// to it. The maximum also caps the base size itself.
constexpr int kMinMarkupSize = 1;
constexpr int kMaxMarkupSize = 500;
}

TextLayout::TextLayout(const char16_t* text, int length, const TextLayoutSettings& settings, TextArray<TextVertex>& vertices)
    : m_Text(text), m_Length(std::max(length, 0)), m_Settings(settings), m_Vertices(vertices)
{
    // A requested size of 0 means the font's own size; without a font it stays 0.
    const int requested = settings.requestedSize != 0 || settings.font == nullptr ? settings.requestedSize : settings.font->GetFontSize();
    // Rounds half up: a scale of 1.5 and a size of 13 give 19.5 and so 20. The clamp works on the
    // double because converting an out-of-range value to int is undefined; a non-finite result
    // becomes 0.
    const double base = std::floor(double(settings.sizeScale) * double(requested) + 0.5);
    m_BaseSize = std::isfinite(base) ? int(std::clamp(base, 0.0, double(kMaxMarkupSize))) : 0;
    m_Stack = MakeFormatStack(settings.color, m_BaseSize, settings.style);
}

float TextLayout::Round(float v) const { return m_Settings.pixelCorrect ? std::floor(v + 0.5f) : v; }

float TextLayout::LineHeightForSize(int size) const
{
    return Round(m_Settings.font->GetLineSpacing(float(size)) * m_Settings.lineSpacing);
}

// Needs a font, and a vertex buffer of at least four vertices, since even an empty text writes the
// closing newline's quad.
bool TextLayout::Prepare()
{
    Font& font = *m_Settings.font;
    if (m_Settings.richText)
        ParseFormatChanges(m_Text, m_Length, m_Changes);
    m_MaterialCount = 1;
    // Starts at the largest int so that the minimum taken further down picks the base size when no
    // markup sets one.
    int smallest = std::numeric_limits<int>::max();
    for (FormatChange& change : m_Changes)
    {
        if (change.flags & kFormatSize)
        {
            // Markup sizes reach FreeType: nonsense becomes the base size.
            double size = change.size == 0 ? double(m_BaseSize) * m_Settings.scaleFactor
                                           : double(change.size) * m_Settings.scaleFactor * m_Settings.sizeScale;
            if (!std::isfinite(size) || size < kMinMarkupSize)
                size = m_BaseSize;
            change.size = int(std::min(size, double(kMaxMarkupSize)));
            smallest = std::min(smallest, change.size);
        }
        if (change.flags & (kFormatMaterial | kFormatQuad))
        {
            if (change.material < 0 || change.material >= kTextMaterialCount)
            {
                WarningString(FormatString("Only %d materials are allowed per TextMesh.", kTextMaterialCount));
                change.material = 0;
            }
            // Counts up to the highest material used, so a text that uses only material 3 still
            // reports 4.
            m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
        }
    }
    static const std::vector<FormatChange> kNoChanges;
    const char16_t space = u' ';
    // The space is cached on its own because the tab width needs its advance even when the text
    // contains none.
    font.CacheCharactersForText(&space, 1, m_BaseSize, m_Settings.style, kNoChanges);
    font.CacheCharactersForText(m_Text, m_Length, m_BaseSize, m_Settings.style, m_Changes);

    float spaceAdvance = font.GetCharacterAdvance(' ', m_BaseSize, m_Settings.style);
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    // With a tab size of 4 and a space advance of 5.3 the tab is 21 wide, as the fraction is
    // dropped. A zero advance counts as 4, giving 16.
    const double tab = double(m_Settings.tabSize) * double(spaceAdvance);
    m_TabWidth = std::isfinite(tab) ? int(std::clamp(tab, 0.0, 1.0e9)) : 0;

    // The smallest size in use sets the default height, so a line wholly in small markup isn't as
    // tall as the base size. Larger characters raise their line through m_LineHeightAt.
    m_DefaultLineHeight = LineHeightForSize(std::min(m_BaseSize, smallest));
    m_LineHeight = m_DefaultLineHeight;

    const int capacity = int(std::min<size_t>(m_Vertices.size(), size_t(std::numeric_limits<int>::max())));
    // Four vertices are kept back for the closing newline: a buffer of 44 allows (44 - 4) / 4 = 10
    // characters, and longer text is cut there.
    m_Count = std::max(0, std::min(m_Length, (capacity - 4) / 4));
    // 16383 characters would need 65536 vertices, one over the limit, so the count drops to 16382
    // and 65532 vertices.
    if (int64_t(m_Count) * 4 + 4 > 65535)
        m_Count = kMaxTextCharacters;
    // The extra entry belongs to the virtual newline at index m_Count.
    m_Cursor.assign(size_t(m_Count) + 1, Vector2f(0, 0));
    m_Advance.assign(size_t(m_Count) + 1, 0.0f);
    m_LineHeightAt.assign(size_t(m_Count) + 1, m_DefaultLineHeight);
    m_Indices[0].reserve(size_t(m_Count) * 6);
    m_Fits = m_DefaultLineHeight <= m_Settings.maxHeight;
    return m_Fits;
}

// Collapses character n to a point at the pen and adds no indices, so nothing is drawn, yet vertex
// 4 * n still belongs to character n.
void TextLayout::Degenerate(int n)
{
    m_Written = std::max(m_Written, 4 * n + 4);
    for (int k = 0; k < 4; ++k)
    {
        TextVertex& v = m_Vertices[size_t(4 * n + k)];
        v.position = Vector3f(m_PenX, m_PenY, 0.0f);
        v.color = m_Stack.back().color;
        v.uv0 = Vector2f(0, 0);
    }
}

void TextLayout::AddIndices(int n, int material)
{
    TextArray<uint16_t>& list = m_Indices[std::clamp(material, 0, kTextMaterialCount - 1)];
    const uint16_t b = uint16_t(4 * n);
    // Two triangles over corners stored as top left, top right, bottom right, bottom left. For n =
    // 2 the indices are 9, 10, 8 and 10, 11, 8. CharacterStep relies on there being six when it
    // takes a glyph back.
    for (uint16_t i : {uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3), b})
        list.push_back(i);
}

// Draws in the slot of the tag's last character, which is already degenerate, so returning early
// leaves a valid blank.
void TextLayout::DrawQuad(int n, const FormatChange& change)
{
    const Font& font = *m_Settings.font;
    const TextFormat& top = m_Stack.back();
    const float ascent = font.GetAscent();
    const int fontSize = font.GetFontSize();
    float t = ascent;
    // The quad is as tall as the ascent at the current size: ascent 12, font size 16 and current
    // size 32 give 24. A width-to-height ratio of 2 then makes it 48 wide.
    if (fontSize != 0)
        t = ascent * float(top.size != 0 ? top.size : fontSize) / float(fontSize);
    const float w = t * change.width / change.height;
    // A quad without a sensible shape stays degenerate.
    if (!(change.height > 0.0f) || !std::isfinite(w) || !std::isfinite(t) || !std::isfinite(change.x) || !std::isfinite(change.y))
        return;
    // The bottom sits one unscaled ascent below the pen and the quad grows upwards, so a height of
    // 24 over an ascent of 12 starts 12 above the pen.
    const float top_y = m_PenY + ascent - t, bottom_y = m_PenY + ascent;
    const Vector3f corners[4] = {{m_PenX, top_y, 0}, {m_PenX + w, top_y, 0}, {m_PenX + w, bottom_y, 0}, {m_PenX, bottom_y, 0}};
    const Vector2f uvs[4] = {{change.x, change.y + change.height},
                             {change.x + change.width, change.y + change.height},
                             {change.x + change.width, change.y},
                             {change.x, change.y}};
    for (int k = 0; k < 4; ++k)
    {
        TextVertex& v = m_Vertices[size_t(4 * n + k)];
        v.position = corners[k];
        v.uv0 = uvs[k];
        v.color = top.color;
    }
    m_PenX += Round(w);
    m_LineWidth = m_PenX;
    m_LineHeight = std::max(m_LineHeight, w);
    AddIndices(n, top.material);
}

// Moves n past the tags that begin at or before it, so the caller goes on at the first visible
// character. For "<b>x" n goes from 0 to 3. Adjacent tags are taken in the same loop, which needs
// the changes in order of their start.
void TextLayout::ApplyFormatChangesAt(int& n)
{
    while (m_NextChange < m_Changes.size() && n >= m_Changes[m_NextChange].start)
    {
        const FormatChange& change = m_Changes[m_NextChange++];
        int end = n + std::max(change.length, 0);
        const bool past = end > m_Count;
        end = std::min(end, m_Count);
        for (int k = n; k < end; ++k)
        {
            Degenerate(k);
            m_Cursor[size_t(k)] = Vector2f(m_PenX, m_PenY);
            m_Advance[size_t(k)] = 0.0f;
            // Hidden characters take the height reached so far, so they can't make a line taller.
            m_LineHeightAt[size_t(k)] = m_LineHeight;
        }
        n = end;
        ApplyFormatChange(m_Stack, change);
        // The format is applied first so the quad uses its own material. A change that covers no
        // character has no slot to draw in.
        if ((change.flags & kFormatQuad) && !(change.flags & kFormatClosing) && end > change.start)
            DrawQuad(end - 1, change);
        // The tag runs beyond the last character laid out, so n is now m_Count and later changes
        // no longer matter.
        if (past)
        {
            m_LineHeightAt[size_t(n)] = m_LineHeight;
            return;
        }
    }
    // Records the height of the style now in force; the glyph and newline steps read it for n.
    m_LineHeightAt[size_t(n)] = LineHeightForSize(m_Stack.back().size);
}

// Shifts both ends of the range inclusively, vertices and cursor together, so the caret positions
// stay with the glyphs. An empty range does nothing.
void TextLayout::Move(int from, int to, float dx, float dy)
{
    for (int k = from; k <= to && k <= m_Count; ++k)
    {
        for (int j = 0; j < 4; ++j)
        {
            Vector3f& p = m_Vertices[size_t(4 * k + j)].position;
            p.x += dx;
            p.y += dy;
        }
        m_Cursor[size_t(k)].x += dx;
        m_Cursor[size_t(k)].y += dy;
    }
}

// Lines start at x 0, so a width of 100 ends up at -50 to 50 when centred and at -100 to 0 when
// right aligned.
void TextLayout::AlignLine(int from, int to, float width)
{
    if (m_Settings.alignment == 1)
        Move(from, to, Round(-width * 0.5f), 0.0f);
    else if (m_Settings.alignment == 2)
        Move(from, to, -width, 0.0f);
}

// Lowers a line that holds taller text so its glyphs sit on a common baseline further down. For a
// dynamic font the line spacing factor is divided out first: with ascent 12, raw spacing 16 and
// height 32 the line moves by 12 * (2 - 1) = 12.
void TextLayout::VerticalLineOffset(int from, int to, float height)
{
    const Font& font = *m_Settings.font;
    float offset = 0.0f;
    if (!font.IsDynamic())
        offset = height - m_DefaultLineHeight;
    else
    {
        float h = height;
        if (m_Settings.lineSpacing > 0.0f)
            h /= m_Settings.lineSpacing;
        const float fontLine = font.GetLineSpacingRaw();
        if (fontLine != 0.0f)
            offset = font.GetAscent() * (h / fontLine - 1.0f);
    }
    offset = Round(offset);
    if (offset != 0.0f && std::isfinite(offset))
        Move(from, to, 0.0f, offset);
}

bool TextLayout::CharacterStep(int n, uint32_t code)
{
    Font& font = *m_Settings.font;
    const TextFormat& top = m_Stack.back();
    Rectf vert, uv;
    bool flipped = false;
    font.GetCharacterRenderInfo(code, top.size, top.style, vert, uv, flipped);
    float advance = font.GetCharacterAdvance(code, top.size, top.style);
    if (m_Settings.pixelCorrect)
    {
        advance = Round(advance);
        vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));
    }
    m_Advance[size_t(n)] = advance;
    if (!font.GetKerningValues().empty() && m_Previous != -1)
        if (const KerningEntry* kern = font.FindKerning(uint16_t(m_Previous), uint16_t(code)))
        {
            float value = kern->value;
            // Kerning is stored for the font's own size: -1 at size 16 becomes -2 at base size 32.
            if (m_BaseSize != 0 && font.GetFontSize() != 0)
                value = value * float(m_BaseSize) / float(font.GetFontSize());
            m_PenX += Round(value);
        }

    // The rectangle's y is subtracted because the layout's y grows downwards.
    const Vector3f corners[4] = {{m_PenX + vert.x, m_PenY - vert.y, 0},
                                 {m_PenX + vert.x + vert.width, m_PenY - vert.y, 0},
                                 {m_PenX + vert.x + vert.width, m_PenY - (vert.y + vert.height), 0},
                                 {m_PenX + vert.x, m_PenY - (vert.y + vert.height), 0}};
    const float u = uv.x, v = uv.y, w = uv.width, h = uv.height;
    const Vector2f upright[4] = {{u, v + h}, {u + w, v + h}, {u + w, v}, {u, v}};
    // A flipped glyph lies on its side in the texture, so going right along its top edge changes v
    // instead of u.
    const Vector2f turned[4] = {{u + w, v}, {u + w, v + h}, {u, v + h}, {u, v}};
    m_Written = std::max(m_Written, 4 * n + 4);
    for (int k = 0; k < 4; ++k)
    {
        TextVertex& vertex = m_Vertices[size_t(4 * n + k)];
        vertex.position = corners[k];
        vertex.uv0 = flipped ? turned[k] : upright[k];
        vertex.color = top.color;
    }
    AddIndices(n, top.material);
    m_LineHeight = std::max(m_LineHeight, m_LineHeightAt[size_t(n)]);

    // Take a width of 50, advances of 10 and "abc def". The e would end at 60, so the line breaks
    // before d: "abc" stays with width 30, d and e move left by 40, and the pen goes from 50 to 10
    // before e's advance is added.
    if (m_Settings.maxWidth > 0.0f && m_PenX + advance > m_Settings.maxWidth)
    {
        const int breakAt = m_HasBreak ? m_BreakIndex : n;
        // Nothing would stay on the line: the character keeps its place.
        if (breakAt > m_LineStart)
        {
            // m_LineHeight already includes the characters about to leave, so both heights are
            // measured afresh from the two ranges.
            float staying = 0.0f;
            for (int k = m_LineStart; k < breakAt; ++k)
                staying = std::max(staying, m_LineHeightAt[size_t(k)]);
            float nextHeight = m_DefaultLineHeight;
            for (int k = breakAt; k <= n; ++k)
                nextHeight = std::max(nextHeight, m_LineHeightAt[size_t(k)]);
            const float breakPenX = m_HasBreak ? m_BreakPenX : m_PenX;
            const float stayingWidth = m_HasBreak ? m_BreakLineWidth : m_LineWidth;
            if (m_PenY + staying + nextHeight > m_Settings.maxHeight)
            {
                m_Fits = false;
                if (!m_Settings.allowVerticalOverflow)
                {
                    // Takes the glyph back: its six indices are the last in this material's list
                    // because AddIndices has just run. The line is then closed unwrapped and the
                    // layout stops.
                    m_Indices[std::clamp(top.material, 0, kTextMaterialCount - 1)].resize(
                        m_Indices[std::clamp(top.material, 0, kTextMaterialCount - 1)].size() - 6);
                    Degenerate(n);
                    AlignLine(m_LineStart, n, m_LineWidth);
                    m_Lines.push_back(TextLine{m_LineStart, m_LineHeight});
                    m_Widest = std::max(m_Widest, m_LineWidth);
                    m_PenY += m_LineHeight;
                    return false;
                }
            }
            // Only the staying characters are shifted here; the carried ones belong to the next
            // line and get their offsets when that line ends.
            VerticalLineOffset(m_LineStart, breakAt - 1, staying);
            m_Lines.push_back(TextLine{m_LineStart, staying});
            AlignLine(m_LineStart, breakAt - 1, stayingWidth);
            m_Widest = std::max(m_Widest, breakPenX);
            m_PenY += staying;
            Move(breakAt, n, -breakPenX, staying);
            m_PenX -= breakPenX;
            m_LineStart = breakAt;
            m_LineWidth = m_HasBreak ? m_WidthSinceBreak : 0.0f;
            if (!m_HasBreak)
                m_WidthSinceBreak = 0.0f;
            m_LineHeight = nextHeight;
            // The break point now lies behind the new line's start and must not be used again.
            m_HasBreak = false;
            m_SpaceRun = 0.0f;
            m_SpaceCount = 0;
        }
    }
    m_PenX += advance;
    m_WidthSinceBreak += advance;
    // Pending spaces count only once a glyph follows, so trailing spaces don't affect alignment.
    m_LineWidth += advance + m_SpaceRun;
    m_SpaceRun = 0.0f;
    m_SpaceCount = 0;
    m_Previous = int(code);
    return true;
}

void TextLayout::SpaceStep(int n)
{
    Degenerate(n);
    const TextFormat& top = m_Stack.back();
    const float advance = Round(m_Settings.font->GetCharacterAdvance(' ', top.size, top.style));
    m_Advance[size_t(n)] = advance;
    m_SpaceRun += advance;
    ++m_SpaceCount;
    m_HasBreak = true;
    // The break comes after the space, which stays on the upper line. In a run of spaces the last
    // one wins, while the recorded width still leaves the run out.
    m_BreakIndex = n + 1;
    m_BreakLineWidth = m_LineWidth;
    m_WidthSinceBreak = 0.0f;
    m_PenX += advance;
    m_BreakPenX = m_PenX;
}

bool TextLayout::TabStep(int n)
{
    m_SpaceRun = 0.0f;
    m_SpaceCount = 0;
    float stop = m_PenX;
    // Goes to the next stop even from an exact one: with tabs of 16, a pen at 20 goes to 32 and
    // one at 32 to 48. A zero tab width leaves the pen in place.
    if (m_TabWidth > 0)
        stop = float(m_TabWidth) * (std::floor(m_PenX / float(m_TabWidth)) + 1.0f);
    if (m_Settings.maxWidth <= 0.0f || stop <= m_Settings.maxWidth)
    {
        Degenerate(n);
        m_Advance[size_t(n)] = stop - m_PenX;
        m_PenX = stop;
        m_LineWidth = stop;
        m_HasBreak = true;
        m_BreakIndex = n + 1;
        m_BreakPenX = stop;
        m_BreakLineWidth = stop;
        m_WidthSinceBreak = 0.0f;
        return true;
    }
    // A stop beyond the maximum width turns the tab into a line end.
    return NewlineStep(n, false);
}

// Closes the line, n included, and returns whether another line of the current style would still
// fit. The shifts must come before the state is reset, as they use the finished line's width and
// height.
bool TextLayout::NewlineStep(int n, bool isVirtual)
{
    (void)isVirtual;
    Degenerate(n);
    m_Advance[size_t(n)] = 0.0f;
    AlignLine(m_LineStart, n, m_LineWidth);
    VerticalLineOffset(m_LineStart, n, m_LineHeight);
    m_Lines.push_back(TextLine{m_LineStart, m_LineHeight});
    m_Widest = std::max(m_Widest, m_LineWidth);
    m_PenY += m_LineHeight;
    const bool fits = m_PenY + m_LineHeightAt[size_t(n)] <= m_Settings.maxHeight;
    m_PenX = 0.0f;
    m_LineWidth = 0.0f;
    m_SpaceRun = 0.0f;
    m_SpaceCount = 0;
    m_LineHeight = m_DefaultLineHeight;
    m_LineStart = n + 1;
    m_HasBreak = false;
    m_WidthSinceBreak = 0.0f;
    return fits;
}

// Runs one step past the text, where a virtual newline closes the last line; an empty text
// therefore still yields one line.
bool TextLayout::Layout()
{
    for (int n = 0; n <= m_Count; ++n)
    {
        // May advance n, even to m_Count, so the character is read only afterwards.
        ApplyFormatChangesAt(n);
        m_Cursor[size_t(n)] = Vector2f(m_PenX, m_PenY);
        const bool isVirtual = n == m_Count;
        const uint32_t code = isVirtual ? uint32_t('\n') : uint32_t(m_Text[n]);
        if (code == '\n')
        {
            if (!NewlineStep(n, isVirtual))
            {
                // After the virtual newline no text follows, so a lack of room for another line
                // isn't a failure.
                if (!isVirtual)
                    m_Fits = false;
                if (!m_Settings.allowVerticalOverflow)
                    return m_Fits;
            }
        }
        else if (code == '\t')
        {
            if (!TabStep(n))
            {
                m_Fits = false;
                if (!m_Settings.allowVerticalOverflow)
                    return false;
            }
        }
        else if (code == ' ')
            SpaceStep(n);
        else if (!CharacterStep(n, code))
            return false;
    }
    return m_Fits;
}

// Mirrors the shift of AlignLine for the widest line: a centred width of 5 starts at -2.5, or at
// -3 when pixel correct. The height is the pen's y, which sums the closed lines.
Rectf TextLayout::GetBounds() const
{
    const float width = Round(m_Widest);
    float x = 0.0f;
    if (m_Settings.alignment == 1)
        x = m_Settings.pixelCorrect ? -std::floor(width * 0.5f + 0.5f) : -width * 0.5f;
    else if (m_Settings.alignment == 2)
        x = -width;
    return Rectf(x, 0.0f, width, m_PenY);
}
