// The layout of the text component: array sizing, the first pass (glyphs,
// kerning, styles, word wrap and line breaks), the second pass (anchor,
// alignment, second texture coordinates, visibility and underlines) and the
// upload into the mesh.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include "Libraries/Glyphwell/AdvancedLayout.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/MeshArrays.h"
#include "Libraries/Glyphwell/ShaderUtilities.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Glyphwell/TextInputBuffers.h"
#include "Platform/ScriptRuntime/ScriptCharCategories.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace Glyx
{
namespace
{
using TevloEngine::Color32;
using TevloEngine::Vector2;
using TevloEngine::Vector3;

// A layout runs itself again after widening the line, after cutting the
// text with an ellipsis and after growing the arrays for underlines; each
// of those makes progress, and this bounds the chain whatever the input.
constexpr int32_t kMaxLayoutReruns = 64;

// 600 gives 1024 and 1025 gives 1281; a size of exactly 1024 stays as it is.
int32_t GrownSize(int32_t n) { return n > 1024 ? n + 256 : NextPowerOfTwo(n); }
// These characters get a record but no quad, and the layout's own branches must agree with this
// list or the vertex arrays come out too small.
bool IsBreak(int32_t ch) { return ch == 9 || ch == 10 || ch == 13 || ch == 32; }
int32_t Length(ScriptArray* a) { return a != nullptr ? int32_t(ScriptArrayLength(a)) : 0; }
float RoundHalfAway(float v) { return v < 0.0f ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }
} // namespace

// Loads the parser's inputs from the component, runs it, and hands the tag text back to the
// component's array even when the tag is refused. The rest of the tag state, such as the style,
// carries on from tag to tag, so the layout resets it before its own walk. On success `end` is the
// tag's last character and callers go on at end + 1.
bool Glyphwell::AcceptTag(const int32_t* chars, int32_t length, int32_t start, int32_t& end)
{
    m_tagState.fontColor = m_fontColor;
    m_tagState.fontSize = m_fontSize;
    m_tagState.fontScale = m_fontScale;
    m_tagState.ascender = m_fontAsset != nullptr && m_fontAsset->m_fontInfo != nullptr ? m_fontAsset->m_fontInfo->Ascender : 0.0f;
    const bool accepted = ValidateHtmlTag(chars, length, start, m_tagState, end);
    if (m_htmlTag != nullptr && ScriptArrayLength(m_htmlTag) >= size_t(kHtmlTagLength))
        std::copy(m_tagState.htmlTag, m_tagState.htmlTag + kHtmlTagLength, m_htmlTag->Data());
    return accepted;
}

// `code` goes in as the wanted character and may come back as 88, so callers store and test what
// is drawn, not what was asked for. A null result means that the font has neither glyph; `missing`
// stays false then. The font asset must be set.
GlyphInfo* Glyphwell::LookUpGlyph(int32_t& code, bool& missing)
{
    missing = false;
    if (GlyphInfo* g = FindGlyph(m_fontAsset->m_characterDictionary, code))
        return g;
    GlyphInfo* x = FindGlyph(m_fontAsset->m_characterDictionary, 88);
    if (x != nullptr)
    {
        code = 88;
        missing = true;
    }
    return x;
}

GlyphInfo* Glyphwell::LookUpGlyphWarning(int32_t& code, bool& missing)
{
    const int32_t asked = code;
    GlyphInfo* g = LookUpGlyph(code, missing);
    if (missing)
        TevloEngine::Debug::LogWarning(ScriptStringNew(("Character with ASCII value of " +
            std::to_string(asked) + " was not found in the Font Asset Glyph Table.").c_str()));
    return g;
}

// A tab spacing places the pen absolutely and a plain spacing moves it on, both in widths of the
// underline glyph. With width 10 and scale 0.5, a tab spacing of 4 puts the pen at 20 and a
// spacing of 2 then makes it 30. Without that glyph the unit is 0.
float Glyphwell::AdvanceAfterTag(float xAdvance) const
{
    const RichTextState& t = m_tagState;
    const float unit = m_cached_Underline_GlyphInfo != nullptr ? m_cached_Underline_GlyphInfo->width : 0.0f;
    if (t.tabSpacing != -999.0f)
        xAdvance = t.tabSpacing * unit * m_fontScale;
    if (t.spacing != -999.0f)
        xAdvance += t.spacing * m_fontScale * unit;
    return xAdvance;
}

// Counts missing glyphs as well as present ones, which makes the result an upper bound for the
// records.
int32_t Glyphwell::GetArraySizes(ScriptArrayOf<int32_t>* chars)
{
    m_isUsingBold = false;
    const int32_t length = Length(chars);
    const int32_t* c = chars != nullptr ? chars->Data() : nullptr;
    int32_t total = 0;
    for (int32_t i = 0; i < length && c[i] != 0; ++i)
    {
        int32_t end = 0;
        if (m_isRichText && c[i] == '<' && AcceptTag(c, length, i + 1, end))
        {
            i = end;
            if (m_tagState.style & kFontStyleBold)
                m_isUsingBold = true;
            continue;
        }
        ++total;
    }
    return total;
}

// Must count by the layout's rules, since its loop writes into the arrays sized here and stops
// when they are full. Arrays are replaced when too small and are not shrunk here.
void Glyphwell::SetArraySizes(ScriptArrayOf<int32_t>* chars)
{
    m_isUsingBold = false;
    m_tagState.style = kFontStyleNormal;
    const int32_t length = Length(chars);
    int32_t total = 0, visible = 0;
    for (int32_t i = 0; i < length && chars->Data()[i] != 0; ++i)
    {
        int32_t end = 0;
        if (m_isRichText && chars->Data()[i] == '<' && AcceptTag(chars->Data(), length, i + 1, end))
        {
            i = end;
            // An underline run is drawn with three quads. Any accepted tag met while the style is
            // on reserves them, so this can reserve more than is used; a shortage is made up by
            // DrawUnderlineMesh.
            if (m_tagState.style & kFontStyleUnderline)
                visible += 3;
            if (m_tagState.style & kFontStyleBold)
                m_isUsingBold = true;
            continue;
        }
        // Counted with the code the layout draws: a missing glyph is drawn
        // as 'X', so a font without its own break glyphs gets a quad here.
        int32_t code = chars->Data()[i];
        bool missing = false;
        if (LookUpGlyph(code, missing) == nullptr)
            continue;
        ++total;
        if (!IsBreak(code))
            ++visible;
    }
    TextInfo* info = ScriptNullCheck(m_textInfo);
    if (Length(info->characterInfo) < total)
        info->characterInfo = NewArray<Glyx_CharacterInfo>(GrownSize(total));
    if (Length(m_vertices) >= 4 * int64_t(visible))
        return;
    if (m_isFirstAllocation)
    {
        SetMeshArrays(visible);
        m_isFirstAllocation = false;
    }
    else
        SetMeshArrays(GrownSize(visible));
}

// Leaves index `size` itself valid: 2 gives 4 entries and 1025 gives 1281. Finished lines are
// copied because the second pass needs them. References into the old array go stale.
void Glyphwell::ResizeLineExtents(int32_t size)
{
    const int32_t length = size > 1024 ? size + 256 : NextPowerOfTwo(size + 1);
    TextInfo* info = ScriptNullCheck(m_textInfo);
    ScriptArrayOf<LineInfo>* grown = NewArray<LineInfo>(length);
    const int32_t old = Length(info->lineInfo);
    for (int32_t i = 0; i < old && i < length; ++i)
        grown->Data()[i] = info->lineInfo->Data()[i];
    info->lineInfo = grown;
}

// Takes a number of quads. The vertex arrays are made together with one length, so testing
// m_vertices alone is enough elsewhere. What they held is lost, and a layout in progress has to
// start again.
void Glyphwell::SetMeshArrays(int32_t size)
{
    // The index array is the largest at six entries a quad; the limit keeps 6 * size inside 32
    // bits.
    if (size < 0 || size > INT32_MAX / 6)
        ScriptRaiseCorlib("System", "OverflowException", "Arithmetic operation resulted in an overflow.");
    m_vertices = NewArray<Vector3>(4 * int64_t(size));
    m_normals = NewArray<Vector3>(4 * int64_t(size));
    m_tangents = NewArray<TevloEngine::Vector4>(4 * int64_t(size));
    m_uvs = NewArray<Vector2>(4 * int64_t(size));
    m_uv2s = NewArray<Vector2>(4 * int64_t(size));
    m_vertColors = NewArray<Color32>(4 * int64_t(size));
    m_triangles = NewArray<int32_t>(6 * int64_t(size));
    WriteQuadTopology(size, m_vertices->Data(), m_uvs->Data(), m_normals->Data(), m_tangents->Data(), m_triangles->Data());
    if (m_mesh == nullptr)
        return;
    m_mesh->set_vertices(m_vertices);
    m_mesh->set_uv(m_uvs);
    m_mesh->set_normals(m_normals);
    m_mesh->set_tangents(m_tangents);
    m_mesh->set_triangles(m_triangles);
    m_mesh->set_bounds(m_default_bounds);
}

float Glyphwell::LossyScaleZ() { return m_transform != nullptr ? m_transform->get_lossyScale().z : 1.0f; }

// Quads whose corners coincide cover nothing, so zeroing hides the text while the arrays stay for
// the next layout.
void Glyphwell::ClearMeshVertices()
{
    if (m_vertices == nullptr)
        return;
    std::memset(m_vertices->Data(), 0, sizeof(Vector3) * size_t(Length(m_vertices)));
    if (m_mesh != nullptr)
        m_mesh->set_vertices(m_vertices);
}

// Draws a run as left cap, stretched middle and right cap, 12 vertices from `index` on, and moves
// `index` past them. False means that the arrays were replaced and everything written so far is
// gone: the caller has to run the layout again and must not go on with this one.
bool Glyphwell::DrawUnderlineMesh(Vector3 start, Vector3 end, int32_t& index)
{
    if (int64_t(index) + 12 > Length(m_vertices))
    {
        // Grown by the arrays' own steps, so a text of many underline runs
        // needs few layouts again, not one per few runs: grown by 16 quads
        // only, a long underlined text would nest a layout per five runs
        // and, under the bounded reruns, lose its last underlines.
        SetMeshArrays(GrownSize((index + 12) / 4 + 16));
        return false;
    }
    const GlyphInfo* g = m_cached_Underline_GlyphInfo;
    const FaceInfo* face = m_fontAsset->m_fontInfo;
    // Without an underline glyph or an atlas size there is nothing to map:
    // the run keeps its room and draws nothing.
    if (g == nullptr || face == nullptr || face->AtlasWidth <= 0.0f || face->AtlasHeight <= 0.0f)
    {
        index += 12;
        return true;
    }
    const float s = m_fontScale, p = m_padding, W = face->AtlasWidth, H = face->AtlasHeight;
    // One height for both ends keeps the line level when the baselines differ.
    const float y = std::fmin(start.y, end.y);
    const float L = end.x - start.x;
    // With a glyph 10 wide at scale 1, a run of 30 has caps of 5 and a middle of 20; a run of 6
    // has caps of 3, so they meet and do not overlap.
    const float cap = L < g->width * s ? L / 2.0f : g->width / 2.0f * s;
    const float low = -(g->height + p) * s, high = p * s;
    Vector3* v = m_vertices->Data() + index;
    v[0] = {start.x, y + low, start.z};
    v[1] = {start.x, y + high, start.z};
    v[2] = {v[0].x + cap, v[0].y, v[0].z};
    v[3] = {v[1].x + cap, v[1].y, v[1].z};
    v[4] = v[2];
    v[5] = v[3];
    v[6] = {end.x - cap, y + low, end.z};
    v[7] = {end.x - cap, y + high, end.z};
    v[8] = v[6];
    v[9] = v[7];
    v[10] = {end.x, y + low, end.z};
    v[11] = {end.x, y + high, end.z};
    const float u0 = (g->x - p) / W, uc = (g->x + p + g->width / 2.0f) / W, ur = (g->x + p + g->width) / W;
    // Glyph rows are measured from the top of the atlas and v from the bottom, hence the 1 minus.
    const float vb = 1.0f - (g->y + g->height + p) / H, vt = 1.0f - (g->y - p) / H;
    Vector2* uv = m_uvs->Data() + index;
    // The middle quad samples only a thin strip around the glyph's centre, so a long run stretches
    // that strip and not the ends.
    const float us[12] = {u0, u0, uc, uc, uc - 0.001f * uc, uc - 0.001f * uc, uc + 0.001f * uc, uc + 0.001f * uc, uc, uc, ur, ur};
    for (int k = 0; k < 12; ++k)
        uv[k] = {us[k], (k & 1) ? vt : vb};
    const float z = LossyScaleZ();
    Vector2* uv2 = m_uv2s->Data() + index;
    for (int k = 0; k < 12; ++k)
    {
        const float t = k < 2 ? 0.0f : (k >= 10 ? 1.0f : (L != 0.0f ? (v[k].x - start.x) / L : 0.0f));
        uv2[k] = PackUV(t, (k & 1) ? 1.0f : 0.0f, s * z);
    }
    Color32 c = m_fontColor;
    c.a = uint8_t(c.a >> 1);
    for (int k = 0; k < 12; ++k)
        m_vertColors->Data()[index + k] = c;
    index += 12;
    return true;
}

void Glyphwell::GenerateTextMesh() { GenerateTextMeshOnce(0); }

// The first pass places quads and records from the origin; the second moves them by anchor and
// alignment, which need the extents of the whole text. Where a run finds its line length, text or
// arrays unfit, it changes them, calls itself one level deeper and then returns, because the
// nested run has already overwritten the shared state.
void Glyphwell::GenerateTextMeshOnce(int32_t depth)
{
    if (m_fontAsset == nullptr || m_fontAsset->m_characterDictionary == nullptr)
    {
        TevloEngine::Debug::Log(ScriptStringNew(
            ("Can't Generate Mesh! No Font Asset has been assigned to Object ID: " + std::to_string(GetInstanceID())).c_str()));
        return;
    }
    // Depths 0 to 64 may run; a deeper call leaves things as the previous run had them.
    if (depth > kMaxLayoutReruns)
        return;
    if (m_char_buffer == nullptr || Length(m_char_buffer) == 0 || m_char_buffer->Data()[0] == 0)
    {
        ClearMeshVertices();
        return;
    }
    FaceInfo* face = ScriptNullCheck(m_fontAsset->m_fontInfo);
    // Comes first because counting runs the tag parser and changes m_tagState; done later, it
    // would undo the resets below.
    SetArraySizes(m_char_buffer);
    m_fontIndex = 0;
    if (m_fontAssetArray != nullptr && Length(m_fontAssetArray) > 0)
        m_fontAssetArray->Data()[0] = m_fontAsset;
    const float orthoFactor = m_isOrthographic ? 1.0f : 0.1f;
    const float pointSize = face->PointSize;
    // A font size of 36 on a face of point size 72 gives 0.5 in orthographic mode and 0.05
    // otherwise.
    m_fontScale = m_fontSize / pointSize * orthoFactor;
    // Line offsets use this unchanging scale. With m_fontScale, a size tag on a later line would
    // rescale the whole distance down from the first line.
    const float baseScale = m_fontScale;
    m_currentFontSize = m_fontSize;
    RichTextState& t = m_tagState;
    t.style = kFontStyleNormal;
    t.currentFontSize = m_fontSize;
    if (checkPaddingRequired)
    {
        checkPaddingRequired = false;
        MeasurePadding();
    }
    t.baselineOffset = 0.0f;
    t.htmlColor = m_fontColor;
    m_tagState.xAdvance = 0.0f;
    float xAdvance = 0.0f;
    m_lineLength = std::fmin(m_lineLength, max_LineWrapLength);
    std::memset(&m_SaveWordWrapState, 0, sizeof(m_SaveWordWrapState));
    TextInfo* info = ScriptNullCheck(m_textInfo);
    if (info->lineInfo == nullptr)
        info->lineInfo = NewArray<LineInfo>(2);
    // The entries are reused from the last layout, and the loop adds to their counts and widens
    // their extents, so old values would remain in them.
    std::memset(info->lineInfo->Data(), 0, sizeof(LineInfo) * size_t(Length(info->lineInfo)));
    info->spaceCount = 0;

    const int32_t bufferLength = Length(m_char_buffer);
    int32_t characterCount = 0, visibleCount = 0, lineNumber = 0, lastLineNumber = 0, wordCount = 0;
    float lineOffset = 0.0f;
    int32_t lastWrapIndex = 0;
    Vector2 meshMin = {INFINITY, INFINITY}, meshMax = {-INFINITY, -INFINITY};
    float textTop = 0.0f, textBottom = 0.0f;
    const float p = m_padding;
    const bool hasWeightNormal =
        m_sharedMaterial != nullptr && m_sharedMaterial->HasProperty(ShaderUtilities::ID_WeightNormal);
    // A damaged face without an atlas size would divide the uvs by zero.
    const float W = face->AtlasWidth > 0.0f ? face->AtlasWidth : 1.0f;
    const float H = face->AtlasHeight > 0.0f ? face->AtlasHeight : 1.0f;

    // A line's extents start at zero (the entries were cleared above, grown
    // ones are zero), so they always hold the origin.
    auto lineAt = [&](int32_t n) -> LineInfo& { return info->lineInfo->Data()[n]; };
    auto newLine = [&] {
        ++lineNumber;
        // ResizeLineExtents replaces the array, so no reference from lineAt may be held across a
        // new line.
        if (Length(info->lineInfo) <= lineNumber)
            ResizeLineExtents(lineNumber);
        xAdvance = 0.0f;
        lineOffset += face->LineHeight + m_lineSpacing;
    };
    auto saveCheckpoint = [&](int32_t i) {
        WordWrapState& w = m_SaveWordWrapState;
        w.previous_WordBreak = i;
        // Taken before the break is counted, so a rewind goes on at this number plus 1 and keeps
        // the break's record.
        w.total_CharacterCount = characterCount;
        w.visible_CharacterCount = visibleCount;
        w.maxLineLength = xAdvance;
        w.fontStyle = t.style;
        w.fontScale = m_fontScale;
        w.baselineOffset = t.baselineOffset;
        w.vertexColor = t.htmlColor;
        w.meshExtents.min = meshMin;
        w.meshExtents.max = meshMax;
        w.lineInfo = lineAt(lineNumber);
    };

    int32_t i = 0;
    for (;;)
    {
        int32_t ch = i < bufferLength ? m_char_buffer->Data()[i] : 0;
        if (ch == 0)
            break;
        t.tabSpacing = -999.0f;
        t.spacing = -999.0f;
        int32_t end = 0;
        if (m_isRichText && ch == '<')
        {
            t.xAdvance = xAdvance;
            if (AcceptTag(m_char_buffer->Data(), bufferLength, i + 1, end))
            {
                xAdvance = t.xAdvance;
                m_currentFontSize = t.currentFontSize;
                if (t.isRecalculateScaleRequired)
                {
                    // For point size 72 a tag asking for 18 gives 0.25 in orthographic mode. Only
                    // m_fontScale changes, not baseScale.
                    m_fontScale = t.currentFontSize / pointSize * orthoFactor;
                    // Lets a word that no longer fits widen the line below instead of ending the
                    // layout.
                    isAffectingWordWrapping = true;
                    t.isRecalculateScaleRequired = false;
                }
                xAdvance = AdvanceAfterTag(xAdvance);
                i = end + 1;
                continue;
            }
        }
        bool missing = false;
        GlyphInfo* g = LookUpGlyphWarning(ch, missing);
        if (g == nullptr)
        {
            // Neither the character nor 'X': nothing to lay out for it.
            ++i;
            continue;
        }
        m_cached_GlyphInfo = g;
        if (characterCount >= Length(info->characterInfo))
            break; // sized by the same rules; never reached
        Glyx_CharacterInfo& c = info->characterInfo->Data()[characterCount];
        // The slot may hold a record of an earlier layout or of a word that a wrap has undone.
        c = Glyx_CharacterInfo{};
        c.character = char16_t(ch);
        c.color = t.htmlColor;
        c.style = t.style;
        c.index = i;

        // A font whose kerning table was missing lays out without kerning.
        if (m_enableKerning && characterCount >= 1 && m_fontAsset->m_kerningDictionary != nullptr)
        {
            const int32_t key = KerningPairKey::KeyOf(info->characterInfo->Data()[characterCount - 1].character, ch);
            if (KerningPair* pair = FindKerningPair(m_fontAsset->m_kerningDictionary, key))
                xAdvance += pair->XadvanceOffset * m_fontScale;
        }
        const bool bold = (t.style & kFontStyleBold) != 0;
        const float weight = bold ? m_fontAsset->BoldStyle : m_fontAsset->NormalStyle;
        const float boldFactor = bold ? 1.07f : 1.0f;
        const float sw = 2.0f * weight;
        const float s = m_fontScale;
        Vector3 topLeft = {xAdvance + s * (g->xOffset - p - sw), s * (g->yOffset + t.baselineOffset + p) - baseScale * lineOffset, 0.0f};
        Vector3 bottomLeft = {topLeft.x, topLeft.y - s * (g->height + 2.0f * p), 0.0f};
        Vector3 topRight = {bottomLeft.x + s * (2.0f * sw + 2.0f * p + g->width), topLeft.y, 0.0f};
        Vector3 bottomRight = {topRight.x, bottomLeft.y, 0.0f};
        if (t.style & kFontStyleItalic)
        {
            const float shear = float(m_fontAsset->ItalicStyle) * 0.01f;
            const float top = shear * s * (g->yOffset + p + sw);
            const float bottom = shear * s * (g->yOffset - g->height - p - sw);
            topLeft.x += top;
            topRight.x += top;
            bottomLeft.x += bottom;
            bottomRight.x += bottom;
        }
        c.isVisible = false;
        // A word is counted at the character that ends it: "Hi, you." counts at the comma and at
        // the full stop, giving 2.
        if (characterCount >= 1 && (ScriptCharIsWhiteSpace(char16_t(ch)) || ScriptCharIsPunctuation(char16_t(ch))) &&
            ScriptCharIsLetterOrDigit(info->characterInfo->Data()[characterCount - 1].character))
        {
            ++wordCount;
            ++lineAt(lineNumber).wordCount;
        }
        if (ch == 32 || ch == 9)
        {
            ++lineAt(lineNumber).spaceCount;
            ++info->spaceCount;
            saveCheckpoint(i);
        }
        else if (ch == 10 || ch == 13)
            saveCheckpoint(i);
        else
        {
            if (int64_t(visibleCount) * 4 + 4 > Length(m_vertices))
                break; // sized by the same rules; never reached
            c.isVisible = true;
            c.vertexIndex = 4 * visibleCount;
            // Corner order is bottom left, top left, bottom right, top right; the atlas
            // coordinates and the second pass rely on it.
            Vector3* v = m_vertices->Data() + 4 * visibleCount;
            v[0] = bottomLeft;
            v[1] = topLeft;
            v[2] = bottomRight;
            v[3] = topRight;
            meshMin = {std::fmin(meshMin.x, bottomLeft.x), std::fmin(meshMin.y, bottomLeft.y)};
            meshMax = {std::fmax(meshMax.x, topRight.x), std::fmax(meshMax.y, topLeft.y)};
            Extents& le = lineAt(lineNumber).lineExtents;
            le.min = {std::fmin(le.min.x, bottomLeft.x), std::fmin(le.min.y, bottomLeft.y)};
            le.max = {std::fmax(le.max.x, topRight.x), std::fmax(le.max.y, topLeft.y)};

            // Tested after the quad and the extents are written: the rewind restores the counts
            // and extents, and the stale quad is written over or cleared later.
            if (m_enableWordWrapping && topRight.x > m_lineLength)
            {
                // Without a new break since the last wrap the word already fills its line from the
                // start, and going back would loop for ever. Before the first break both values
                // are 0, which ends here too.
                if (lastWrapIndex == m_SaveWordWrapState.previous_WordBreak)
                {
                    if (!isAffectingWordWrapping)
                        return;
                    m_lineLength = RoundHalfAway(topRight.x * 100.0f + 0.5f) / 100.0f;
                    // A word wider than the longest line cannot be helped by
                    // widening (the run caps the length again): that run
                    // stops at it instead of widening once more without end.
                    if (m_lineLength > max_LineWrapLength)
                        isAffectingWordWrapping = false;
                    GenerateTextMeshOnce(depth + 1);
                    isAffectingWordWrapping = false;
                    return;
                }
                const WordWrapState& w = m_SaveWordWrapState;
                // With the break at record 2 the next record is 3: the undone word is written over
                // from its first character.
                characterCount = w.total_CharacterCount + 1;
                visibleCount = w.visible_CharacterCount;
                // Has to precede newLine, which moves lineNumber on and may replace the array.
                lineAt(lineNumber) = w.lineInfo;
                meshMin = w.meshExtents.min;
                meshMax = w.meshExtents.max;
                // Tags inside the undone word are read again, so their effects must first be taken
                // back.
                t.htmlColor = w.vertexColor;
                t.style = w.fontStyle;
                t.baselineOffset = w.baselineOffset;
                m_fontScale = w.fontScale;
                newLine();
                lastWrapIndex = w.previous_WordBreak;
                i = w.previous_WordBreak + 1;
                continue;
            }
            // An 'X' standing for a missing glyph is red, whatever colour the tags or the
            // component ask for.
            Color32 color = missing ? Color32{255, 0, 0, 255} : (!m_overrideHtmlColors ? t.htmlColor : m_fontColor);
            // lineNumber counts from 0, so with a limit of 2 this is the first visible character
            // of the third line.
            if (m_maxVisibleLines >= 1 && lineNumber >= m_maxVisibleLines)
            {
                // The text is cut at the last break with three full stops
                // before it, as far as the buffer reaches back.
                const int32_t b = m_SaveWordWrapState.previous_WordBreak;
                if (b >= 0 && b < bufferLength)
                {
                    // The cut is made in the component's buffer and stays there. In "one two
                    // three" with the break at 7, the codes 4 to 6 become full stops, which leaves
                    // "one ...".
                    m_char_buffer->Data()[b] = 0;
                    for (int32_t k = b - 1; k >= b - 3 && k >= 0; --k)
                        m_char_buffer->Data()[k] = 46;
                    GenerateTextMeshOnce(depth + 1);
                }
                return;
            }
            const uint8_t alpha = color.a < m_fontColor.a ? color.a : m_fontColor.a;
            // Seven bits hold the alpha and the top one marks bold: an alpha of 200 is stored as
            // 100, or as 228 when bold.
            const Color32 vc = {color.r, color.g, color.b, uint8_t((alpha >> 1) | (bold ? 0x80 : 0))};
            for (int k = 0; k < 4; ++k)
                m_vertColors->Data()[4 * visibleCount + k] = vc;
            const float u = hasWeightNormal ? sw : 0.0f;
            const Vector2 bl = {(g->x - p - u) / W, 1.0f - (g->y + p + u + g->height) / H};
            const Vector2 tl = {bl.x, 1.0f - (g->y - p - u) / H};
            const Vector2 br = {(g->x + p + u + g->width) / W, bl.y};
            const Vector2 tr = {br.x, tl.y};
            Vector2* uv = m_uvs->Data() + 4 * visibleCount;
            uv[0] = bl;
            uv[1] = tl;
            uv[2] = br;
            uv[3] = tr;
            ++visibleCount;
        }
        c.bottomLeft = bottomLeft;
        c.topRight = topRight;
        c.lineNumber = lineNumber;
        // Takes the glyph's own offset and padding off again, which leaves the line's position
        // plus any baseline shift from a tag.
        c.baseLine = topRight.y - (g->yOffset + p) * s;
        // Line heights come from the face and not from the glyph, so "a" and "A" at one scale give
        // the same top.
        c.topLine = c.baseLine + (face->Ascender + m_alignmentPadding.y) * s;
        c.bottomLine = c.baseLine + (face->Descender - m_alignmentPadding.w) * s;
        textTop = std::fmax(textTop, c.topLine);
        textBottom = std::fmin(textBottom, c.bottomLine);
        // A zero-height glyph (a space) has no ratio, never an infinite one.
        c.aspectRatio = g->height != 0.0f ? g->width / g->height : 0.0f;
        c.scale = s;
        ++lineAt(lineNumber).characterCount;
        // After a wrap lastLineNumber still names the line just left, so the first record of the
        // new line closes it at the break, one record before.
        if (lineNumber != lastLineNumber)
        {
            lineAt(lineNumber).firstCharacterIndex = characterCount;
            LineInfo& prevLine = lineAt(lastLineNumber);
            prevLine.lastCharacterIndex = characterCount - 1;
            prevLine.characterCount = prevLine.lastCharacterIndex - prevLine.firstCharacterIndex + 1;
            prevLine.lineLength = info->characterInfo->Data()[characterCount - 1].topRight.x - p * s;
        }
        if (ch == 9)
        {
            const float tabWidth = m_fontSize * 0.25f;
            xAdvance = tabWidth * std::trunc(xAdvance / tabWidth + 1.0f);
        }
        else
        {
            xAdvance += g->xAdvance * boldFactor * s + m_characterSpacing;
            if (ch == 10 || ch == 13)
                newLine();
        }
        ++characterCount;
        lastLineNumber = lineNumber;
        ++i;
    }
    m_tagState.xAdvance = xAdvance;

    // End of text.
    if (characterCount < Length(info->characterInfo))
        info->characterInfo->Data()[characterCount].character = 0;
    // Also covers a text without records, so the index characterCount - 1 below is valid.
    if (visibleCount == 0)
    {
        ClearMeshVertices();
        return;
    }
    Glyx_CharacterInfo* records = info->characterInfo->Data();
    {
        LineInfo& last = lineAt(lineNumber);
        last.lastCharacterIndex = characterCount - 1;
        last.characterCount = last.lastCharacterIndex - last.firstCharacterIndex + 1;
        last.lineLength = records[characterCount - 1].topRight.x - p * m_fontScale;
    }
    // The arrays can be longer than the text, and quads of an earlier, longer one would still be
    // drawn. Underlines are written into this part later, so it has to be cleared before the
    // second pass.
    std::memset(m_vertices->Data() + 4 * visibleCount, 0, sizeof(Vector3) * size_t(Length(m_vertices) - 4 * visibleCount));

    const float previousX = m_anchorOffset.x;
    // Taking the padding off puts the glyph's own edge on a right anchor, not the padded quad's.
    const float e = p * m_fontScale;
    // Width comes from the quads and height from the line metrics: with textTop 10 and textBottom
    // -30 the text moves up by 10.
    const float midX = -(meshMin.x + meshMax.x) / 2.0f, midY = -(textBottom + textTop) / 2.0f;
    switch (m_anchor)
    {
    case kAnchorTopLeft: m_anchorOffset = {0.0f, -textTop, 0.0f}; break;
    case kAnchorTop: m_anchorOffset = {midX, -textTop, 0.0f}; break;
    case kAnchorTopRight: m_anchorOffset = {-meshMax.x + e, -textTop, 0.0f}; break;
    case kAnchorLeft: m_anchorOffset = {0.0f, midY, 0.0f}; break;
    case kAnchorCenter: m_anchorOffset = {midX, midY, 0.0f}; break;
    case kAnchorRight: m_anchorOffset = {-meshMax.x + e, midY, 0.0f}; break;
    case kAnchorBottomLeft: m_anchorOffset = {0.0f, -textBottom, 0.0f}; break;
    case kAnchorBottom: m_anchorOffset = {midX, -textBottom, 0.0f}; break;
    case kAnchorBottomRight: m_anchorOffset = {-meshMax.x + e, -textBottom, 0.0f}; break;
    case kAnchorBaseLine: m_anchorOffset = {0.0f, 0.0f, 0.0f}; break;
    default: break;
    }
    // A change under 0.4 of the underline glyph's width keeps the old offset, so the text does not
    // jitter: with width 10 at scale 1 a shift of 3 is ignored and one of 5 is not. An old offset
    // of 0 counts as none.
    if (m_anchorDampening && previousX != 0.0f && m_cached_Underline_GlyphInfo != nullptr &&
        std::fabs(m_anchorOffset.x - previousX) < 0.4f * m_cached_Underline_GlyphInfo->width * m_fontScale)
        m_anchorOffset.x = previousX;

    Vector3 justify = {0.0f, 0.0f, 0.0f};
    int32_t justifiedLine = 0;
    int32_t quad = 0;
    int32_t underlineIndex = 4 * visibleCount;
    bool underlineOpen = false;
    Vector3 underlineStart = {0.0f, 0.0f, 0.0f};
    int32_t lineCounter = 0;
    const float zScale = LossyScaleZ();
    const float u = face->Underline * m_fontScale;
    for (int32_t ci = 0; ci < characterCount; ++ci)
    {
        Glyx_CharacterInfo& r = records[ci];
        const int32_t ln = r.lineNumber;
        const LineInfo& L = lineAt(ln);
        const Vector2 lmin = L.lineExtents.min;
        const Vector2 lmax = L.lineExtents.max;
        switch (m_lineJustification)
        {
        case kAlignLeft: justify = {0.0f, 0.0f, 0.0f}; break;
        // In a block from 0 to 100, a line from 0 to 60 moves by 20 when centred and by 40 when
        // set right.
        case kAlignCenter: justify = {(meshMin.x + meshMax.x) / 2.0f - (lmin.x + lmax.x) / 2.0f, 0.0f, 0.0f}; break;
        case kAlignRight: justify = {meshMax.x - lmax.x, 0.0f, 0.0f}; break;
        case kAlignJustified:
        {
            const int32_t lastIndex = L.lastCharacterIndex >= 0 && L.lastCharacterIndex < characterCount ? L.lastCharacterIndex : ci;
            const char16_t last = records[lastIndex].character;
            // Only a line that ends in a space, as one wrapped at a space does, is stretched. Tabs
            // and line breaks are control characters, and the last line is left as it is.
            if (ScriptCharIsWhiteSpace(last) && !ScriptCharIsControl(last) && ln < lineNumber)
            {
                if (ci == 0 || ln != justifiedLine)
                {
                    justify = {0.0f, 0.0f, 0.0f};
                    justifiedLine = ln;
                }
                else
                {
                    const float gap = meshMax.x - lmax.x;
                    const bool space = r.character == 32 || r.character == 9;
                    // The space that ends the line and the line's first character take no share.
                    // With a gap of 40, a ratio of 0.25, 5 spaces and 31 characters, 4 spaces get
                    // 7.5 each and 25 letters 0.4 each, 40 in all. justify.x adds up along the
                    // line, so a character carries the shares before it as well.
                    const int32_t spaces = L.spaceCount - 1;
                    const int32_t letters = L.characterCount - 1 - L.spaceCount;
                    if (space && spaces > 0)
                        justify.x += gap * (1.0f - m_wordWrappingRatios) / float(spaces);
                    else if (!space && letters > 0)
                        justify.x += gap * m_wordWrappingRatios / float(letters);
                }
            }
            else
            {
                justify = {0.0f, 0.0f, 0.0f};
                justifiedLine = ln;
            }
            break;
        }
        default: break;
        }
        const Vector3 offset = {m_anchorOffset.x + justify.x, m_anchorOffset.y + justify.y, 0.0f};
        if (r.isVisible)
        {
            // The vertices are still without the offset here. The second coordinates are measured
            // against extents taken before anchoring, so they must be worked out before the
            // vertices move.
            Vector3* v = m_vertices->Data() + quad;
            Vector2* uv2 = m_uv2s->Data() + quad;
            float hx[4], vy[4];
            for (int k = 0; k < 4; ++k)
            {
                hx[k] = uv2[k].x;
                vy[k] = uv2[k].y;
            }
            // An empty span maps to 0 rather than to NaN texture coordinates.
            auto ratio = [](float a, float lo, float hi) { return hi - lo != 0.0f ? (a - lo) / (hi - lo) : 0.0f; };
            auto vertical = [&](int32_t mode) {
                switch (mode)
                {
                case kMappingCharacter: vy[0] = 0; vy[1] = 1; vy[2] = 0; vy[3] = 1; break;
                case kMappingLine:
                    vy[0] = ratio(v[0].y, lmin.y, lmax.y);
                    vy[1] = ratio(v[1].y, lmin.y, lmax.y);
                    vy[2] = vy[0];
                    vy[3] = vy[1];
                    break;
                case kMappingParagraph:
                    vy[0] = ratio(v[0].y, meshMin.y, meshMax.y);
                    vy[1] = ratio(v[1].y, meshMin.y, meshMax.y);
                    vy[2] = vy[0];
                    vy[3] = vy[1];
                    break;
                default: break;
                }
            };
            const float a = r.aspectRatio;
            switch (m_horizontalMapping)
            {
            case kMappingCharacter: hx[0] = 0; hx[1] = 0; hx[2] = 1; hx[3] = 1; break;
            case kMappingLine:
                // Justified text leaves the line's measured extents, so it is mapped over the
                // whole block with its shift added.
                if (m_lineJustification != kAlignJustified)
                {
                    for (int k = 0; k < 4; ++k)
                        hx[k] = ratio(v[k].x, lmin.x, lmax.x);
                    break;
                }
                [[fallthrough]];
            case kMappingParagraph:
                for (int k = 0; k < 4; ++k)
                    hx[k] = ratio(v[k].x + justify.x, meshMin.x, meshMax.x);
                break;
            case kMappingMatchAspect:
            {
                // The vertical coordinates are needed first, as the horizontal ones are derived
                // from them; when each asks to follow the other, there is nothing to start from.
                if (m_verticalMapping == kMappingMatchAspect)
                    TevloEngine::Debug::Log(ScriptStringNew("ERROR: Cannot Match both Vertical & Horizontal."));
                else
                    vertical(m_verticalMapping);
                // Centres the span: heights 0 to 1 with an aspect of 0.5 give a margin of 0.25 and
                // run from 0.25 to 0.75.
                const float m = (1.0f - (vy[0] + vy[1]) * a) * 0.5f;
                hx[0] = hx[1] = m + vy[0] * a;
                hx[2] = hx[3] = m + vy[1] * a;
                break;
            }
            default: break;
            }
            if (m_verticalMapping == kMappingMatchAspect)
            {
                const float m = a != 0.0f ? (1.0f - (hx[0] + hx[2]) / a) * 0.5f : 0.0f;
                vy[0] = vy[2] = a != 0.0f ? m + hx[0] / a : 0.0f;
                vy[1] = vy[3] = a != 0.0f ? m + hx[2] / a : 0.0f;
            }
            else
                vertical(m_verticalMapping);
            const float scale = r.scale * zScale;
            // Whole repeats are dropped before packing: 2.3 to 2.8 becomes 0.3 to 0.8. Both ends
            // lose the same whole number, so the span is kept.
            const float fx = std::floor(hx[0]), fy = std::floor(vy[0]);
            const float x0 = hx[0] - fx, y0 = vy[0] - fy, x3 = hx[3] - fx, y3 = vy[3] - fy;
            uv2[0] = PackUV(x0, y0, scale);
            uv2[1] = PackUV(x0, y3, scale);
            uv2[2] = PackUV(x3, y0, scale);
            uv2[3] = PackUV(x3, y3, scale);
            // -1 stands for no limit. A hidden character's quad collapses to a point and still
            // takes its place, which keeps later quads in step.
            const bool shown = (m_maxVisibleCharacters == -1 || ci < m_maxVisibleCharacters) &&
                (m_maxVisibleLines == -1 || ln < m_maxVisibleLines);
            for (int k = 0; k < 4; ++k)
                v[k] = shown ? Vector3{v[k].x + offset.x, v[k].y + offset.y, v[k].z} : Vector3{0.0f, 0.0f, 0.0f};
            quad += 4;
        }
        // Hidden and blank characters are moved too; the underline below reads these moved
        // positions.
        r.bottomLeft = {r.bottomLeft.x + offset.x, r.bottomLeft.y + offset.y, r.bottomLeft.z};
        r.topRight = {r.topRight.x + offset.x, r.topRight.y + offset.y, r.topRight.z};
        r.topLine += offset.y;
        r.baseLine += offset.y;
        r.bottomLine += offset.y;
        if ((r.style & kFontStyleUnderline) && r.character != 10 && r.character != 13)
        {
            if (!underlineOpen)
                underlineStart = {r.bottomLeft.x, r.baseLine + u, 0.0f};
            underlineOpen = true;
            if (ci == characterCount - 1)
            {
                if (!DrawUnderlineMesh(underlineStart, {r.topRight.x, r.baseLine + u, 0.0f}, underlineIndex))
                {
                    GenerateTextMeshOnce(depth + 1);
                    return;
                }
            }
        }
        else if (underlineOpen)
        {
            // An open run means that at least one record came before, so ci - 1 is valid.
            const Glyx_CharacterInfo& prev = records[ci - 1];
            underlineOpen = false;
            if (!DrawUnderlineMesh(underlineStart, {prev.topRight.x, prev.baseLine + u, 0.0f}, underlineIndex))
            {
                GenerateTextMeshOnce(depth + 1);
                return;
            }
        }
        lineCounter = ln + 1;
    }
    info->characterCount = characterCount;
    info->wordCount = wordCount;
    info->lineCount = lineCounter;
    isAffectingWordWrapping = false;

    // With an enabled advanced layout component this method uploads nothing itself, so the arrays
    // have to be set before DrawMesh is called.
    m_meshInfo = {m_vertices, m_uvs, m_uv2s, m_vertColors, m_normals, m_tangents};
    if (m_isAdvanceLayoutComponentPresent && m_advancedLayoutComponent != nullptr && m_advancedLayoutComponent->m_isEnabled)
    {
        m_advancedLayoutComponent->DrawMesh();
        return;
    }
    info->meshInfo = {m_vertices, m_uvs, m_uv2s, m_vertColors, nullptr, nullptr};
    if (m_mesh == nullptr)
        return;
    // Normals, tangents and triangles do not depend on the text; SetMeshArrays uploads them when
    // it makes the arrays.
    m_mesh->MarkDynamic();
    m_mesh->set_vertices(m_vertices);
    m_mesh->set_uv(m_uvs);
    m_mesh->set_uv2(m_uv2s);
    m_mesh->set_colors32(m_vertColors);
    TevloEngine::Bounds bounds;
    bounds.m_Center = {(meshMin.x + meshMax.x) / 2.0f + m_anchorOffset.x, (meshMin.y + meshMax.y) / 2.0f + m_anchorOffset.y, 0.0f};
    bounds.m_Extents = {(meshMax.x - meshMin.x) / 2.0f, (meshMax.y - meshMin.y) / 2.0f, 0.0f};
    m_mesh->set_bounds(bounds);
}
} // namespace Glyx
