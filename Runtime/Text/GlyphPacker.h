#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Places glyph rectangles into a font texture. The texture is split into
// square cells filled one after another; inside a cell each rectangle goes
// to the first free corner, slid left and up as far as it stays free.
class GlyphPacker
{
public:
    struct Rect
    {
        int x, y, width, height;
    };
    struct Corner
    {
        int x, y;
    };

    GlyphPacker() { ResetPacker(); }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetCellSize() const { return m_CellSize; }
    int GetCellIndex() const { return m_CellIndex; }
    const std::vector<Rect>& GetUsedRects() const { return m_Used; }

    // A new texture of width × height: cell 0, the cell size for the font's
    // size (the smallest power of two not below 8 × size, at most the width).
    void StartTexture(int width, int height, int fontSize);
    // Doubles the narrower side (the height on a tie) and widens the cell
    // for the largest size in use.
    void Grow(int largestSize);
    // True when width or height is beyond `maximum`; both are then clamped.
    bool ClampToMaximum(int maximum);

    void ResetPacker();
    bool IsRectFree(const Rect& rect) const;
    // Places a rectangle; false when no cell has room. `x`, `y` are texture
    // positions.
    bool Place(int width, int height, int& x, int& y);

private:
    void InsertCorner(Corner corner);
    Corner CellOrigin() const;

    int m_Width = 256;
    int m_Height = 256;
    int m_CellSize = 1;
    int m_CellIndex = 0;
    std::vector<Corner> m_Corners;
    size_t m_Resume = 0;
    std::vector<Rect> m_Used;
};

// The smallest power of two not below `value`, computed in 64 bits and
// capped at `cap`.
int PowerOfTwoAtLeast(int64_t value, int cap);
