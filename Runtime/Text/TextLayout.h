#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Color.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Core/Vector4.h"
#include "Runtime/Text/RichText.h"

class Font;

// The growable arrays and UTF-16 texts of text layout, under the labels the
// memory reports group them by.
template<class T>
using TextArray = std::vector<T, StlAllocatorWithLabel<T, kMemDynamicArray>>;
using TextString16 = std::basic_string<char16_t, std::char_traits<char16_t>, StlAllocatorWithLabel<char16_t, kMemUTF16String>>;

// One vertex of laid-out text. The layout writes position, colour and uv0.
struct TextVertex
{
    Vector3f position{0, 0, 0};
    Vector3f normal{0, 0, -1};
    ColorRGBA32 color{255, 255, 255, 255};
    Vector2f uv0{0, 0};
    Vector2f uv1{0, 0};
    Vector4f tangent{1, 0, 0, -1};
};
static_assert(sizeof(TextVertex) == 60, "a text vertex is 60 bytes");

constexpr int kTextMaterialCount = 8;
// At most this many characters are laid out, so 4 vertices each plus 4 stay
// within 16-bit indices.
constexpr int kMaxTextCharacters = 16382;

struct TextLayoutSettings
{
    Font* font = nullptr;
    int requestedSize = 0;
    float scaleFactor = 1.0f;
    float sizeScale = 1.0f;
    ColorRGBA32 color{255, 255, 255, 255};
    int style = 0;
    int tabSize = 4;
    float lineSpacing = 1.0f;
    int alignment = 0;
    float maxWidth = 0.0f;
    float maxHeight = 3.402823466e+38f;
    bool richText = true;
    bool pixelCorrect = false;
    bool allowVerticalOverflow = false;
};

struct TextLine
{
    int start = 0;
    float height = 0.0f;
};

// Lays a text out into glyph quads: 4 vertices per character (hidden and
// blank ones degenerate at the pen), indices per material, the pen position
// before every character and the lines. x grows right from the pen's start,
// y down from the top of the first line, in font pixels.
class TextLayout
{
public:
    TextLayout(const char16_t* text, int length, const TextLayoutSettings& settings, TextArray<TextVertex>& vertices);

    // Parses markup, caches glyphs, measures tabs and the default line;
    // false when one line does not fit the maximum height.
    bool Prepare();
    // Lays the text out; false when it did not fit.
    bool Layout();

    Rectf GetBounds() const;
    int GetCharacterCount() const { return m_Count; }
    int GetMaterialCount() const { return m_MaterialCount; }
    int GetVertexCount() const { return 4 * m_Count + 4; }
    // The vertices written: fewer than GetVertexCount when the layout
    // stopped at the maximum height.
    int GetWrittenVertexCount() const { return m_Written; }
    const TextArray<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    const TextArray<Vector2f>& GetCursorPositions() const { return m_Cursor; }
    const TextArray<float>& GetAdvances() const { return m_Advance; }
    const TextArray<TextLine>& GetLines() const { return m_Lines; }
    float GetPenY() const { return m_PenY; }
    float GetLineHeight() const { return m_LineHeight; }
    float GetDefaultLineHeight() const { return m_DefaultLineHeight; }
    int GetBaseSize() const { return m_BaseSize; }

private:
    float Round(float v) const;
    void Degenerate(int n);
    void ApplyFormatChangesAt(int& n);
    void DrawQuad(int n, const FormatChange& change);
    bool CharacterStep(int n, uint32_t code);
    void SpaceStep(int n);
    bool TabStep(int n);
    bool NewlineStep(int n, bool isVirtual);
    void AlignLine(int from, int to, float width);
    void VerticalLineOffset(int from, int to, float height);
    void Move(int from, int to, float dx, float dy);
    float LineHeightForSize(int size) const;
    void AddIndices(int n, int material);

    const char16_t* m_Text;
    int m_Length;
    TextLayoutSettings m_Settings;
    TextArray<TextVertex>& m_Vertices;
    TextArray<uint16_t> m_Indices[kTextMaterialCount];
    std::vector<FormatChange> m_Changes;
    size_t m_NextChange = 0;
    FormatStack m_Stack;
    int m_BaseSize = 0;
    int m_Count = 0;
    int m_MaterialCount = 1;
    int m_TabWidth = 0;
    int m_Written = 0;
    bool m_Fits = true;

    float m_PenX = 0.0f, m_PenY = 0.0f;
    int m_LineStart = 0;
    float m_LineHeight = 0.0f;
    float m_DefaultLineHeight = 0.0f;
    float m_LineWidth = 0.0f;
    bool m_HasBreak = false;
    int m_BreakIndex = 0;
    float m_BreakPenX = 0.0f;
    float m_BreakLineWidth = 0.0f;
    float m_WidthSinceBreak = 0.0f;
    float m_SpaceRun = 0.0f;
    int m_SpaceCount = 0;
    float m_Widest = 0.0f;
    int m_Previous = -1;

    TextArray<float> m_LineHeightAt;
    TextArray<float> m_Advance;
    TextArray<Vector2f> m_Cursor;
    TextArray<TextLine> m_Lines;
};
