#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Libraries/Glyphwell/RichTextTags.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;

// The records in which the layout reports what it placed (namespace Glyx).
// Character, line and vertex indexes are 32-bit in memory: a text past
// 8,192 visible characters has vertex indexes beyond 16 bits.
namespace Glyx
{
struct Extents
{
    TevloEngine::Vector2 min;
    TevloEngine::Vector2 max;
    void Construct(TevloEngine::Vector2 minimum, TevloEngine::Vector2 maximum);
    // "Min (x, y)   Max (x, y)", each number with two decimals ("f2").
    ScriptString* ToString();
};
struct Mesh_Extents
{
    TevloEngine::Vector2 min;
    TevloEngine::Vector2 max;
    void Construct(TevloEngine::Vector2 minimum, TevloEngine::Vector2 maximum);
    ScriptString* ToString();
};

struct LineInfo
{
    int32_t characterCount;
    int32_t spaceCount;
    int32_t wordCount;
    int32_t firstCharacterIndex;
    int32_t lastCharacterIndex;
    float lineLength;
    Extents lineExtents;
};

struct Glyx_CharacterInfo
{
    char16_t character;
    int32_t lineNumber;
    int32_t charNumber;
    int32_t index;
    int32_t vertexIndex;
    TevloEngine::Vector3 bottomLeft;
    TevloEngine::Vector3 topRight;
    float topLine;
    float baseLine;
    float bottomLine;
    float aspectRatio;
    float scale;
    TevloEngine::Color32 color;
    FontStyles style;
    bool isVisible;
};

struct Glyx_MeshInfo
{
    ScriptArrayOf<TevloEngine::Vector3>* vertices;
    ScriptArrayOf<TevloEngine::Vector2>* uv0s;
    ScriptArrayOf<TevloEngine::Vector2>* uv2s;
    ScriptArrayOf<TevloEngine::Color32>* vertexColors;
    ScriptArrayOf<TevloEngine::Vector3>* normals;
    ScriptArrayOf<TevloEngine::Vector4>* tangents;
};

struct WordWrapState
{
    int32_t previous_WordBreak;
    int32_t total_CharacterCount;
    int32_t visible_CharacterCount;
    float maxLineLength;
    int32_t wordCount;
    FontStyles fontStyle;
    float fontScale;
    float xAdvance;
    float baselineOffset;
    LineInfo lineInfo;
    TevloEngine::Color32 vertexColor;
    Extents meshExtents;
};

// Declared for scripts; the layout reports through TextInfo.
struct Glyx_TextMetrics
{
    int32_t characterCount;
    int32_t wordCount;
    int32_t spaceCount;
    int32_t lineCount;
    TevloEngine::Rect textRect;
};

struct TextInfo : ScriptObject
{
    int32_t characterCount;
    int32_t spaceCount;
    int32_t wordCount;
    int32_t lineCount;
    ScriptArrayOf<Glyx_CharacterInfo>* characterInfo;
    ScriptArrayOf<LineInfo>* lineInfo;
    Glyx_MeshInfo meshInfo;
};

// The text of extents with two decimals per number, as Extents.ToString
// gives it.
ScriptString* ExtentsText(TevloEngine::Vector2 min, TevloEngine::Vector2 max);

void RegisterTextRecordClasses(ScriptImage* image);
} // namespace Glyx
