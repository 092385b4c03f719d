#pragma once
#include <string>
#include <vector>

#include "Runtime/Core/Color.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Text/TextLayout.h"

class Font;

// Per character position of a generated UI text: the cursor and the advance.
struct UICharInfo
{
    Vector2f cursorPos{0, 0};
    float charWidth = 0.0f;
};
static_assert(sizeof(UICharInfo) == 12, "a UI character record is 12 bytes");

struct UILineInfo
{
    int startCharIdx = 0;
    int height = 0;
};
static_assert(sizeof(UILineInfo) == 8, "a UI line record is 8 bytes");

struct TextGenerationSettings
{
    Font* font = nullptr;
    ColorRGBA32 color{255, 255, 255, 255};
    int fontSize = 0;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    int fontStyle = 0;
    bool richText = true;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 0;
    int resizeTextMaxSize = 0;
    int verticalOverflow = 0;
    int horizontalOverflow = 0;
    bool updateBounds = false;
    int textAnchor = 0;
    Vector2f generationExtents{0, 0};
    Vector2f pivot{0, 0};
    bool generateOutOfBounds = false;
};

// The native side of the UI's text generator: lays a text out inside a box,
// optionally searching the largest font size that fits, and keeps the
// vertices, characters and lines that scripts read.
class TextGenerator
{
public:
    void Populate(const std::u16string& text, const TextGenerationSettings& settings);

    bool IsGenerated() const { return m_Generated; }
    const TextArray<TextVertex>& GetVertices() const { return m_Vertices; }
    const TextArray<UICharInfo>& GetCharacters() const { return m_Characters; }
    const TextArray<UILineInfo>& GetLines() const { return m_Lines; }
    int GetVertexCount() const { return m_Generated ? m_VertexCount : 0; }
    int GetCharacterCount() const { return m_Generated ? int(m_Characters.size()) : 0; }
    int GetLineCount() const { return m_Generated ? int(m_Lines.size()) : 0; }
    float GetExtentsWidth() const { return m_ExtentsWidth; }
    float GetExtentsHeight() const { return m_ExtentsHeight; }
    int GetFontSizeUsedForBestFit() const { return m_FontSizeUsed; }

private:
    TextArray<TextVertex> m_Vertices;
    TextArray<UICharInfo> m_Characters;
    TextArray<UILineInfo> m_Lines;
    bool m_Generated = false;
    float m_ExtentsWidth = 0.0f;
    float m_ExtentsHeight = 0.0f;
    int m_VertexCount = 0;
    int m_FontSizeUsed = 0;
};

// Where a UI text goes in its box for the anchor and pivot.
Vector3f GetUITextOffset(Vector2f extents, float heightDifference, int anchor, Vector2f pivot, bool pixelCorrect);
