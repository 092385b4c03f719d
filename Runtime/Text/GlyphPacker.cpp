/*
 * Packs glyph rectangles into one square cell of the texture at a time. Place tries the corners of
 * the current cell in order, slides the rectangle left and then up, and records it in m_Used, the
 * list IsRectFree checks against. Corners and used rectangles are relative to the cell; CellOrigin
 * turns them into texture positions. StartTexture sets the dimensions and goes back to an empty
 * first cell.
 */
#include "Runtime/Text/GlyphPacker.h"

#include <algorithm>

namespace
{
// Corners with the smaller x + y come first and the smaller x wins a tie, so (0, 8) sorts before
// (4, 4).
bool CornerLess(const GlyphPacker::Corner& a, const GlyphPacker::Corner& b)
{
    const int sa = a.x + a.y, sb = b.x + b.y;
    return sa != sb ? sa < sb : a.x < b.x;
}
bool SameCorner(const GlyphPacker::Corner& a, const GlyphPacker::Corner& b) { return a.x == b.x && a.y == b.y; }
}

int PowerOfTwoAtLeast(int64_t value, int cap)
{
    int64_t power = 1;
    // Doubling toward a huge size must stop at the cap.
    while (power < value && power < cap)
        power *= 2;
    // A cap that is no power of two can itself be the result: value 1000 with cap 300 leaves the
    // loop at 512 and gives 300.
    return int(std::min<int64_t>(power, cap));
}

void GlyphPacker::StartTexture(int width, int height, int fontSize)
{
    m_Width = width;
    m_Height = height;
    m_CellIndex = 0;
    // An earlier, larger cell size is kept as far as the width allows. Font size 20 asks for 160,
    // which becomes 256 in a texture 1024 wide.
    m_CellSize = std::min(m_Width, std::max(m_CellSize, PowerOfTwoAtLeast(int64_t(fontSize) * 8, m_Width)));
    ResetPacker();
}

void GlyphPacker::Grow(int largestSize)
{
    if (m_Width < m_Height)
        m_Width *= 2;
    else
        m_Height *= 2;
    m_CellSize = std::min(m_Width, std::max(m_CellSize, PowerOfTwoAtLeast(int64_t(largestSize) * 4, m_Width)));
}

bool GlyphPacker::ClampToMaximum(int maximum)
{
    if (m_Width <= maximum && m_Height <= maximum)
        return false;
    m_Width = maximum;
    m_Height = maximum;
    // A cell wider than the clamped texture would place glyphs outside it.
    m_CellSize = std::min(m_CellSize, maximum);
    return true;
}

void GlyphPacker::ResetPacker()
{
    m_Corners.assign(1, Corner{0, 0});
    m_Used.clear();
    m_Resume = 0;
}

bool GlyphPacker::IsRectFree(const Rect& r) const
{
    if (r.x < 0 || r.y < 0 || int64_t(r.x) + r.width > m_CellSize || int64_t(r.y) + r.height > m_CellSize)
        return false;
    // The strict comparisons let neighbours share an edge.
    for (const Rect& u : m_Used)
        if (r.x < u.x + u.width && u.x < r.x + r.width && r.y < u.y + u.height && u.y < r.y + r.height)
            return false;
    return true;
}

void GlyphPacker::InsertCorner(Corner corner)
{
    auto at = std::lower_bound(m_Corners.begin(), m_Corners.end(), corner, &CornerLess);
    if (at != m_Corners.end() && SameCorner(*at, corner))
        return;
    m_Corners.insert(at, corner);
}

GlyphPacker::Corner GlyphPacker::CellOrigin() const
{
    // Cells run left to right, then row by row: with width 256 and cell size 128, cell 3 starts at
    // 384, which gives x 128 and y 128.
    const int64_t start = int64_t(m_CellIndex) * m_CellSize;
    return Corner{int(start % m_Width), int(int64_t(m_CellSize) * (start / m_Width))};
}

bool GlyphPacker::Place(int width, int height, int& x, int& y)
{
    for (;;)
    {
        const bool fromFirst = m_Resume == 0;
        for (size_t i = m_Resume; i < m_Corners.size(); ++i)
        {
            Rect r{m_Corners[i].x, m_Corners[i].y, width, height};
            if (!IsRectFree(r))
                continue;
            while (r.x >= 1 && IsRectFree(Rect{r.x - 1, r.y, width, height}))
                --r.x;
            while (r.y >= 1 && IsRectFree(Rect{r.x, r.y - 1, width, height}))
                --r.y;
            m_Used.push_back(r);
            const bool hasNext = i + 1 < m_Corners.size();
            // The next corner is remembered by value because the erase and the insertions below
            // shift the indices.
            const Corner next = hasNext ? m_Corners[i + 1] : Corner{0, 0};
            m_Corners.erase(m_Corners.begin() + std::ptrdiff_t(i));
            InsertCorner(Corner{r.x + width, r.y});
            InsertCorner(Corner{r.x, r.y + height});
            m_Resume = m_Corners.size();
            if (hasNext)
                for (size_t k = 0; k < m_Corners.size(); ++k)
                    if (SameCorner(m_Corners[k], next))
                        m_Resume = k;
            const Corner origin = CellOrigin();
            x = origin.x + r.x;
            y = origin.y + r.y;
            return true;
        }
        // A scan from the first corner has tried them all, so this cell has no room for the size;
        // a resumed scan must first start over.
        if (fromFirst)
        {
            const int64_t cells = int64_t(m_Width / m_CellSize) * int64_t(m_Height / m_CellSize);
            if (m_CellIndex + 1 >= cells)
                return false;
            ++m_CellIndex;
            ResetPacker();
        }
        else
        {
            m_Resume = 0;
        }
    }
}
