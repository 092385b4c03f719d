// The text component's measuring pass (GetTextInfo: the layout's character
// loop over a string, giving character and line records and nothing else)
// and UpdateMeshData, which stores records and vertex arrays computed
// elsewhere.
#include <cmath>
#include <cstring>
#include <string>
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Glyphwell/TextInputBuffers.h"
#include "Platform/ScriptRuntime/ScriptCharCategories.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace Glyx
{
namespace
{
using TevloEngine::Vector2;
using TevloEngine::Vector3;

// A null array counts as empty, so the bounds tests built on this need no null check of their own.
int32_t Length(ScriptArray* a) { return a != nullptr ? int32_t(ScriptArrayLength(a)) : 0; }
float RoundHalfAway(float v) { return v < 0.0f ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }
} // namespace

// Measures into a fresh TextInfo but works on the component's shared state: the text buffer, the
// font scale and the tag state hold this text's values afterwards. The result is null without a
// usable font, for an empty text and for a word that cannot be wrapped, so callers must test it.
// Records are written at `count`, which a word wrap moves back so that the undone word is
// overwritten.
TextInfo* Glyphwell::GetTextInfo(ScriptString* text)
{
    TextInfo* r = NewObject<TextInfo>();
    if (m_fontAsset == nullptr || m_fontAsset->m_characterDictionary == nullptr)
    {
        TevloEngine::Debug::Log(ScriptStringNew(
            ("Can't Generate Mesh! No Font Asset has been assigned to Object ID: " + std::to_string(GetInstanceID())).c_str()));
        return nullptr;
    }
    if (text == nullptr || text->length == 0)
        return nullptr;
    FaceInfo* face = ScriptNullCheck(m_fontAsset->m_fontInfo);
    StringToCharArray(text, m_text_buffer);
    // Every character outside an accepted tag is counted, so the array has room for the whole
    // loop. Counting runs the tag parser and leaves its state behind, which is why the tag state
    // is reset only after it.
    r->characterInfo = NewArray<Glyx_CharacterInfo>(GetArraySizes(m_text_buffer));
    m_fontIndex = 0;
    if (m_fontAssetArray != nullptr && Length(m_fontAssetArray) > 0)
        m_fontAssetArray->Data()[0] = m_fontAsset;
    const float orthoFactor = m_isOrthographic ? 1.0f : 0.1f;
    m_fontScale = m_fontSize / face->PointSize * orthoFactor;
    const float baseScale = m_fontScale;
    RichTextState& t = m_tagState;
    t.style = kFontStyleNormal;
    t.currentFontSize = m_fontSize;
    t.htmlColor = m_fontColor;
    if (checkPaddingRequired)
    {
        checkPaddingRequired = false;
        MeasurePadding();
    }
    t.baselineOffset = 0.0f;
    float xAdvance = 0.0f;
    m_lineLength = std::fmin(m_lineLength, max_LineWrapLength);
    // A zero break index equals the starting lastWrapIndex, and that equality marks "no break to
    // wrap at yet".
    std::memset(&m_SaveWordWrapState, 0, sizeof(m_SaveWordWrapState));
    r->lineInfo = NewArray<LineInfo>(8);

    const int32_t bufferLength = Length(m_text_buffer);
    const int32_t capacity = Length(r->characterInfo);
    const float p = m_padding;
    int32_t count = 0, visible = 0, lineNumber = 0, recordLine = -1, lastWrapIndex = 0;
    float lineOffset = 0.0f;
    // A line's extents start at zero (new entries are zero), so they always
    // hold the origin.
    auto lineAt = [&](int32_t n) -> LineInfo& { return r->lineInfo->Data()[n]; };
    // Entry 8 in an array of 8 makes one of 16. The array is replaced, so a reference from lineAt
    // must not be used after this or after newLine.
    auto growLines = [&](int32_t index) {
        if (index < Length(r->lineInfo))
            return;
        ScriptArrayOf<LineInfo>* grown = NewArray<LineInfo>(NextPowerOfTwo(index + 1));
        std::memcpy(grown->Data(), r->lineInfo->Data(), sizeof(LineInfo) * size_t(Length(r->lineInfo)));
        r->lineInfo = grown;
    };
    auto newLine = [&] {
        ++lineNumber;
        growLines(lineNumber);
        xAdvance = 0.0f;
        lineOffset += face->LineHeight + m_lineSpacing;
    };
    // Closes line `n` at record `last`.
    auto closeLine = [&](int32_t n, int32_t last) {
        LineInfo& l = lineAt(n);
        l.lastCharacterIndex = last;
        l.characterCount = last - l.firstCharacterIndex + 1;
        l.lineLength = r->characterInfo->Data()[last].topRight.x - p * m_fontScale;
    };
    int32_t i = 0;
    for (;;)
    {
        int32_t ch = i < bufferLength ? m_text_buffer->Data()[i] : 0;
        if (ch == 0)
            break;
        int32_t end = 0;
        if (m_isRichText && ch == '<')
        {
            // -999 tells AdvanceAfterTag that the tag set no such spacing; without the reset an
            // earlier tag's value would be applied again. A refused tag falls through and its '<'
            // is laid out as a character.
            t.tabSpacing = -999.0f;
            t.spacing = -999.0f;
            t.xAdvance = xAdvance;
            if (AcceptTag(m_text_buffer->Data(), bufferLength, i + 1, end))
            {
                xAdvance = t.xAdvance;
                // Size tags change the current size; this pass keeps its
                // scale and leaves the tag's request for the next layout.
                m_currentFontSize = t.currentFontSize;
                xAdvance = AdvanceAfterTag(xAdvance);
                i = end + 1;
                continue;
            }
        }
        bool missing = false;
        // May turn `ch` into 88, the 'X' drawn for a missing glyph; the record and the break tests
        // below then see the replacement.
        GlyphInfo* g = LookUpGlyphWarning(ch, missing);
        ScriptNullCheck(g);
        if (count >= capacity)
            break; // counted by the same rules; never reached
        Glyx_CharacterInfo& c = r->characterInfo->Data()[count];
        c = Glyx_CharacterInfo{};
        c.character = char16_t(ch);
        c.index = i;
        c.lineNumber = lineNumber;

        if (m_enableKerning && count >= 1 && m_fontAsset->m_kerningDictionary != nullptr)
        {
            const int32_t key = KerningPairKey::KeyOf(r->characterInfo->Data()[count - 1].character, ch);
            if (KerningPair* pair = FindKerningPair(m_fontAsset->m_kerningDictionary, key))
                xAdvance += pair->XadvanceOffset * m_fontScale;
        }
        const bool bold = (t.style & kFontStyleBold) != 0;
        // The quad grows by padding and weight on both sides: with width 10, p 1 and k 0.5 it
        // starts 1.5 units left of the glyph and is 13 wide.
        const float k = 2.0f * (bold ? m_fontAsset->BoldStyle : m_fontAsset->NormalStyle);
        const float f = m_fontScale;
        Vector3 topLeft = {xAdvance + f * (g->xOffset - p - k), f * (g->yOffset + t.baselineOffset + p) - baseScale * lineOffset, 0.0f};
        Vector3 bottomLeft = {topLeft.x, topLeft.y - f * (g->height + 2.0f * p), 0.0f};
        Vector3 topRight = {bottomLeft.x + f * (g->width + 2.0f * p + 2.0f * k), topLeft.y, 0.0f};
        if (t.style & kFontStyleItalic)
        {
            // ItalicStyle counts hundredths. With 35, a corner 20 units above the baseline moves
            // right by 7 and one 5 below it moves left by 1.75, so the glyph leans about its
            // baseline.
            const float shear = float(m_fontAsset->ItalicStyle) * 0.01f;
            topLeft.x += shear * f * (g->yOffset + p + k);
            topRight.x += shear * f * (g->yOffset + p + k);
            bottomLeft.x += shear * f * (g->yOffset - g->height - p - k);
        }
        c.bottomLeft = bottomLeft;
        c.topRight = topRight;

        // Line bookkeeping: the first record of a line opens it and closes
        // the line before.
        if (recordLine != lineNumber)
        {
            if (recordLine >= 0 && count >= 1)
                closeLine(recordLine, count - 1);
            lineAt(lineNumber).firstCharacterIndex = count;
            lineAt(lineNumber).characterCount = 0;
            recordLine = lineNumber;
        }
        ++lineAt(lineNumber).characterCount;

        if (count >= 1 && (ScriptCharIsWhiteSpace(char16_t(ch)) || ScriptCharIsPunctuation(char16_t(ch))) &&
            ScriptCharIsLetterOrDigit(r->characterInfo->Data()[count - 1].character))
        {
            ++r->wordCount;
            ++lineAt(lineNumber).wordCount;
        }
        if (ch == 9 || ch == 32)
        {
            ++lineAt(lineNumber).spaceCount;
            ++r->spaceCount;
        }
        if (ch == 9 || ch == 32 || ch == 10 || ch == 13)
        {
            WordWrapState& w = m_SaveWordWrapState;
            // Saved before the break is added to `count` and to the pen, so a rewind continues at
            // total_CharacterCount + 1 and keeps the break's record.
            w.previous_WordBreak = i;
            w.total_CharacterCount = count;
            w.visible_CharacterCount = visible;
            w.maxLineLength = xAdvance;
            w.fontScale = m_fontScale;
            w.baselineOffset = t.baselineOffset;
            w.fontStyle = t.style;
            w.vertexColor = t.htmlColor;
            w.lineInfo = lineAt(lineNumber);
        }
        else
        {
            Extents& e = lineAt(lineNumber).lineExtents;
            // Breaks do not reach this branch, so a trailing space does not widen the line.
            e.min = {std::fmin(e.min.x, bottomLeft.x), std::fmin(e.min.y, bottomLeft.y)};
            e.max = {std::fmax(e.max.x, topRight.x), std::fmax(e.max.y, topRight.y)};
            if (m_enableWordWrapping && topRight.x > m_lineLength)
            {
                // No new break since the last wrap means the word already starts its line; going
                // back again would repeat for ever.
                if (lastWrapIndex == m_SaveWordWrapState.previous_WordBreak)
                {
                    if (isAffectingWordWrapping)
                    {
                        // Rounds up past the edge to hundredths: 12.341 becomes 12.35, and the
                        // same glyph fits next time. The measurement still ends with null, so the
                        // caller has to ask again for records at the new width.
                        m_lineLength = RoundHalfAway(topRight.x * 100.0f + 0.5f) / 100.0f;
                        GenerateTextMesh();
                        isAffectingWordWrapping = false;
                    }
                    TevloEngine::Debug::Log(ScriptStringNew(("Line " + std::to_string(lineNumber) + " Cannot wrap lines anymore.").c_str()));
                    return nullptr;
                }
                const WordWrapState& w = m_SaveWordWrapState;
                // In "ab cde" with the break at 2, count becomes 3 and reading resumes at index 3,
                // so the records of "cde" are written again on the next line.
                count = w.total_CharacterCount + 1;
                visible = w.visible_CharacterCount;
                // Must come before newLine, which moves lineNumber on. Putting back the saved
                // entry drops what the undone word added to the extents and counts.
                lineAt(lineNumber) = w.lineInfo;
                t.htmlColor = w.vertexColor;
                t.style = w.fontStyle;
                t.baselineOffset = w.baselineOffset;
                m_fontScale = w.fontScale;
                recordLine = lineNumber;
                newLine();
                lastWrapIndex = w.previous_WordBreak;
                i = w.previous_WordBreak + 1;
                continue;
            }
            ++visible;
        }
        ++count;
        if (ch == 9)
        {
            // Stops lie a quarter of the font size apart: at size 36 that is 9, so a pen at 20
            // moves to 27, and one at 18 moves to 27 too.
            const float tab = m_fontSize * 0.25f;
            if (tab > 0.0f)
                xAdvance = tab * std::trunc(xAdvance / tab + 1.0f);
        }
        else
            xAdvance += g->xAdvance * (bold ? 1.07f : 1.0f) * f + m_characterSpacing;
        if (ch == 10 || ch == 13)
            newLine();
        ++i;
    }
    if (recordLine >= 0 && count >= 1)
        closeLine(recordLine, count - 1);
    r->characterCount = count;
    r->lineCount = lineNumber + 1;
    return r;
}

// Keeps the caller's arrays themselves, so later changes to them show here; nothing is uploaded to
// the mesh.
void Glyphwell::UpdateMeshData(ScriptArrayOf<Glyx_CharacterInfo>* characterInfo, int32_t characterCount, TevloEngine::Mesh*,
    ScriptArrayOf<Vector3>* vertices, ScriptArrayOf<Vector2>* uv0s, ScriptArrayOf<Vector2>* uv2s,
    ScriptArrayOf<TevloEngine::Color32>* vertexColors, ScriptArrayOf<Vector3>* normals, ScriptArrayOf<TevloEngine::Vector4>* tangents)
{
    TextInfo* info = ScriptNullCheck(m_textInfo);
    info->characterInfo = characterInfo;
    // Kept to 16 bits as the layout's counts are; and never claiming records
    // the array does not hold, which the passes reading it would run past.
    const int32_t kept = int16_t(uint16_t(uint32_t(characterCount) & 0xFFFFu));
    const int32_t held = Length(characterInfo);
    // 70000 becomes 4464 in 16 bits, and 40000 becomes -25536, which is stored as 0. A null array
    // holds nothing, so its count is 0 whatever was passed.
    info->characterCount = kept < 0 ? 0 : (kept > held ? held : kept);
    m_meshInfo.vertices = vertices;
    m_meshInfo.uv0s = uv0s;
    m_meshInfo.uv2s = uv2s;
    m_meshInfo.vertexColors = vertexColors;
    m_meshInfo.normals = normals;
    m_meshInfo.tangents = tangents;
}
} // namespace Glyx
