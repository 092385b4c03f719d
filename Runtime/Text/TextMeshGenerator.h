#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Color.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Text/TextLayout.h"

struct ChannelBindings;
class Font;
class Mesh;

// A cached laid-out text: every request with the same settings returns the
// same record; records unused for more than 5 frames are deleted by the
// per-frame collection. The mesh holds position, colour and uv0 per vertex
// and one sub-mesh per material index.
class TextMeshGenerator
{
public:
    // A null font is the built-in "Arial.ttf". Alignment 3 takes the
    // anchor's column; anchor 9 matches any anchor and is stored as 0.
    static TextMeshGenerator* Get(const char16_t* text, int length, Font* font, int anchor, int alignment, float wrapWidth,
                                  float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int size,
                                  int style);
    static TextMeshGenerator* Get(const std::u16string& text, Font* font, int anchor, int alignment, float wrapWidth, float tabSize,
                                  float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int size, int style)
    {
        return Get(text.data(), int(text.size()), font, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText, pixelCorrect,
                   color, size, style);
    }
    static void GarbageCollect();
    static void Flush();
    static size_t GetCacheSize();

    ~TextMeshGenerator();

    Mesh* GetMesh() const { return m_Mesh; }
    const Rectf& GetBounds() const { return m_Bounds; }
    const TextArray<Vector2f>& GetCursorPositions() const { return m_Cursor; }
    int GetLastUsedFrame() const { return m_LastUsed; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }
    bool IsPixelCorrect() const { return m_PixelCorrect; }

    // Where the text's origin goes for the anchor inside `rect`.
    Vector2f GetTextOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    // Draws the mesh through the device's dynamic vertex buffer and stamps
    // the record as used.
    void Render(const ChannelBindings& channels);

private:
    TextMeshGenerator() = default;
    void Generate(Font& font);
    bool Matches(int fontID, int anchor, int alignment, float wrapWidth, float tabSize, float lineSpacing, const char16_t* text,
                 int length, int size, int style, bool richText, bool pixelCorrect, ColorRGBA32 color) const;

    float m_WrapWidth = 0.0f;
    int m_Anchor = 0;
    int m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_RichText = true;
    int m_Font = 0;
    int m_Size = 0;
    int m_Style = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = false;
    Rectf m_Bounds;
    TextString16 m_Text;
    Mesh* m_Mesh = nullptr;
    // The mesh's instance ID: the engine's teardown may destroy the mesh
    // before the cache is flushed, and the record must not free it again.
    int m_MeshID = 0;
    TextArray<Vector2f> m_Cursor;
    int m_LastUsed = 0;
};

// The built-in font resource "Arial.ttf", looked up once and kept.
Font* GetBuiltinFont();
// The frame count the cache stamps records with (the time manager's).
int GetTextFrameCount();
