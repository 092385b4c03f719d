/*
 * Lays out UI text in scaled pixels and turns it into vertices, character cursors and lines placed
 * around a pivot. Populate runs TextLayout passes that write into m_Vertices: with best fit on,
 * search passes only tell whether a size fits and are thrown away, then one more pass at the
 * chosen size is kept. That pass is shifted by GetUITextOffset and flipped in y.
 */
#include "Runtime/Text/TextGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Text/Font.h"

namespace
{
constexpr float kLargestFloat = std::numeric_limits<float>::max();
constexpr float kMaxUISize = 1000.0f;

// Sizes scaled for the screen: NaN, infinities and negatives are 0.
int ScaledSize(float size, float scale)
{
    const float v = size * scale;
    // Written as a negated test so that NaN fails it too. Larger values are cut to 1000 before the
    // cast, which keeps the conversion to int in range.
    if (!(v > 0.0f))
        return 0;
    return int(std::floor(std::min(v, kMaxUISize)));
}

float RoundIf(bool round, float v) { return round ? std::floor(v + 0.5f) : v; }
}

Vector3f GetUITextOffset(Vector2f extents, float heightDifference, int anchor, Vector2f pivot, bool pixelCorrect)
{
    float x = 0.0f, y = 0.0f;
    if (anchor >= 0 && anchor <= 8)
    {
        const int column = anchor % 3, row = anchor / 3;
        if (column == 1)
            x = RoundIf(pixelCorrect, extents.x * 0.5f);
        else if (column == 2)
            x = RoundIf(pixelCorrect, extents.x);
        if (row == 1)
            y = RoundIf(pixelCorrect, heightDifference * 0.5f);
        else if (row == 2)
            y = RoundIf(pixelCorrect, heightDifference);
    }
    // Still in the layout's downward y: a 200 × 100 box with pivot (0.5, 0.5) and anchor 0 gives
    // (-100, -50), and Populate's flip turns the -50 into 50.
    return Vector3f(x - extents.x * pivot.x, y - extents.y * (1.0f - pivot.y), 0.0f);
}

void TextGenerator::Populate(const std::u16string& text, const TextGenerationSettings& s)
{
    // Cleared first, so the early return for a null font leaves the old lists in place but marked
    // as not generated.
    m_Generated = false;
    if (s.font == nullptr)
        return;
    const float scale = s.scaleFactor > 0.0f ? s.scaleFactor : 1.0f;
    const int anchor = s.textAnchor;
    const int alignment = anchor == 1 || anchor == 4 || anchor == 7 ? 1 : (anchor == 2 || anchor == 5 || anchor == 8 ? 2 : 0);
    const Vector2f generation(s.generationExtents.x * scale + 0.0001f, s.generationExtents.y * scale + 0.0001f);
    Vector2f extents = generation;
    if (s.horizontalOverflow == 1)
        extents.x = kLargestFloat;
    if (s.verticalOverflow == 1)
        extents.y = kLargestFloat;
    int fontSize = ScaledSize(float(s.fontSize), scale);
    const int minSize = ScaledSize(float(s.resizeTextMinSize), scale);
    // Raising the maximum to the minimum also keeps std::clamp defined, which needs ordered
    // limits.
    const int maxSize = std::max(ScaledSize(float(s.resizeTextMaxSize), scale), minSize);
    if (s.resizeTextForBestFit)
        fontSize = std::clamp(fontSize, minSize, maxSize);

    const int length = int(std::min<size_t>(text.size(), size_t(kMaxTextCharacters)));
    const TextArray<TextVertex> defaults(size_t(length) * 4 + 4);
    m_Vertices = defaults;

    float sizeScale = 1.0f;
    int candidate = fontSize, lower = minSize, upper = maxSize, best = fontSize;
    bool searching = s.resizeTextForBestFit;
    for (;;)
    {
        TextLayoutSettings settings;
        settings.font = s.font;
        settings.requestedSize = fontSize;
        settings.scaleFactor = scale;
        settings.sizeScale = sizeScale;
        settings.maxWidth = extents.x;
        settings.maxHeight = extents.y;
        settings.color = s.color;
        settings.style = s.fontStyle;
        settings.lineSpacing = s.lineSpacing;
        settings.alignment = alignment;
        settings.richText = s.richText;
        settings.tabSize = 4;
        settings.pixelCorrect = true;
        settings.allowVerticalOverflow = s.generateOutOfBounds;
        TextLayout layout(text.data(), length, settings, m_Vertices);
        const bool prepared = layout.Prepare();
        const bool laidOut = layout.Layout();
        const bool fits = prepared && laidOut;
        if (searching)
        {
            // Sizes 10 to 40, start 20, box height 30, line height 1.25 × the size: 20 fits, 30
            // and 25 do not, 22, 23 and 24 do, so 24 is kept.
            if (fits)
                lower = best = candidate;
            else
                upper = candidate - 1;
            // Reached only when the first candidate is already the minimum and fails; equal limits
            // then end the search.
            if (upper < lower)
                lower = upper = minSize;
            // Rounding up keeps the candidate above lower; rounding down would try lower again
            // without end when the two are one apart.
            if (lower != upper)
                candidate = lower + int(std::ceil(float(upper - lower) / 2.0f));
            else
            {
                candidate = best;
                searching = false;
            }
            // A font size of 0 has no scale to search with.
            sizeScale = fontSize != 0 ? float(candidate) / float(fontSize) : 1.0f;
            // Each pass must start from default vertices, not from what the last candidate wrote.
            m_Vertices = defaults;
            continue;
        }
        m_FontSizeUsed = candidate;

        int placedAnchor = anchor;
        if (layout.GetLineHeight() > extents.y && anchor >= 3 && anchor <= 8)
            placedAnchor = anchor % 3;
        const Rectf bounds = layout.GetBounds();
        // Overflow without updated bounds reports the box's own size, never the huge limit given
        // to the layout.
        m_ExtentsWidth = s.horizontalOverflow == 1 && s.updateBounds ? bounds.width : generation.x;
        m_ExtentsHeight = s.verticalOverflow == 1 && s.updateBounds ? bounds.height : generation.y;
        const Vector2f recordExtents(m_ExtentsWidth, m_ExtentsHeight);
        const Vector3f offset = GetUITextOffset(recordExtents, m_ExtentsHeight - bounds.height, placedAnchor, s.pivot, true);
        for (TextVertex& v : m_Vertices)
        {
            v.position.x += offset.x;
            // The offset is added before the sign change because both are in the layout's downward
            // y.
            v.position.y = -(v.position.y + offset.y);
            v.position.z += offset.z;
        }
        const auto& cursor = layout.GetCursorPositions();
        const auto& advances = layout.GetAdvances();
        m_Characters.resize(cursor.size());
        for (size_t i = 0; i < cursor.size(); ++i)
            m_Characters[i] = UICharInfo{Vector2f(cursor[i].x + offset.x, -(cursor[i].y + offset.y)), advances[i]};
        m_Lines.clear();
        for (const TextLine& line : layout.GetLines())
        {
            // Converting an out-of-range float to int is undefined, hence the clamp.
            const float h = std::isfinite(line.height) ? std::clamp(line.height, -2.0e9f, 2.0e9f) : 0.0f;
            m_Lines.push_back(UILineInfo{line.start, int(h)});
        }
        m_VertexCount = layout.GetWrittenVertexCount();
        // Drops the vertices the layout did not write: "a\nb\nc" starts with 24, and 8 remain if
        // only the first line fits.
        m_Vertices.resize(size_t(m_VertexCount));
        m_Generated = true;
        return;
    }
}
