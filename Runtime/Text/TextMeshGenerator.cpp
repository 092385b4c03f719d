/*
 * Turns a text request into a cached record that holds the layout result and a mesh, and draws
 * that mesh on demand. Get first normalises the request, then searches the cache; on a miss it
 * fills a new record, runs Generate on it and only then adds it. Cache hits, creation and Render
 * stamp the record with the current frame count, and GarbageCollect deletes records whose stamp
 * has grown too old. Records belong to the cache, so a pointer from Get must not be kept across
 * GarbageCollect or Flush.
 */
#include "Runtime/Text/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/AABB.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextLayout.h"

namespace
{
// Owns the records. The array is made on first use, and Flush empties it without freeing the array
// itself.
TextArray<TextMeshGenerator*>* g_Cache = nullptr;
// 0 means that the font has not been found yet, so the next request asks the resource manager
// again.
int g_BuiltinFontID = 0;

TextArray<TextMeshGenerator*>& Cache()
{
    if (g_Cache == nullptr)
        g_Cache = TEVLO_NEW(TextArray<TextMeshGenerator*>, kMemFont)();
    return *g_Cache;
}

// NaN counts as equal to NaN here. With a plain comparison a request holding a NaN width would
// never match its own record, and each call would add another one.
bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The vertex as Render writes it into the dynamic buffer. The members must stay in step with the
// channel mask there: 12 bytes of position, 4 of colour and 8 of uv0 make 24.
struct DrawVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv0;
};
static_assert(sizeof(DrawVertex) == 24, "a drawn text vertex is 24 bytes");
}

Font* GetBuiltinFont()
{
    // Kept by instance ID: the resource may be unloaded and loaded again.
    if (g_BuiltinFontID != 0)
        if (Font* font = dynamic_cast<Font*>(Object::FindObjectByInstanceID(g_BuiltinFontID)))
            return font;
    Font* font = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf"));
    g_BuiltinFontID = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

int GetTextFrameCount()
{
    // Without a time manager the frame stays at 0, so a record stamped at 0 does not age.
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

TextMeshGenerator::~TextMeshGenerator()
{
    // The stored pointer may be stale, so it is only compared with what the ID finds now and is
    // not followed unless the two agree.
    if (m_Mesh != nullptr && Object::FindObjectByInstanceID(m_MeshID) == m_Mesh)
        Object::DestroyImmediate(m_Mesh);
}

bool TextMeshGenerator::Matches(int fontID, int anchor, int alignment, float wrapWidth, float tabSize, float lineSpacing,
                                const char16_t* text, int length, int size, int style, bool richText, bool pixelCorrect,
                                ColorRGBA32 color) const
{
    // Anchor 9 skips the alignment comparison as well as the anchor's. The lengths are compared
    // before the characters, so memcmp stays within both buffers, and an empty text never touches
    // the pointer.
    return m_Font == fontID && (anchor == 9 || (m_Anchor == anchor && m_Alignment == alignment)) && SameFloat(m_WrapWidth, wrapWidth) &&
        SameFloat(m_TabSize, tabSize) && SameFloat(m_LineSpacing, lineSpacing) && int(m_Text.size()) == length &&
        (length == 0 || std::memcmp(m_Text.data(), text, size_t(length) * sizeof(char16_t)) == 0) && m_Size == size &&
        m_Style == style && m_RichText == richText && m_PixelCorrect == pixelCorrect && m_Color.r == color.r &&
        m_Color.g == color.g && m_Color.b == color.b && m_Color.a == color.a;
}

TextMeshGenerator* TextMeshGenerator::Get(const char16_t* text, int length, Font* font, int anchor, int alignment, float wrapWidth,
                                          float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                          int size, int style)
{
    if (font == nullptr)
        font = GetBuiltinFont();
    if (font == nullptr)
        return nullptr;
    length = std::max(length, 0);
    bool dropped = false;
    // Size and style are cleared before the lookup, so requests that differ only in these share
    // one record for a non-dynamic font. The warning waits for a miss; otherwise a text requested
    // every frame would log every frame.
    if (!font->IsDynamic() && (size != 0 || style != 0))
    {
        size = 0;
        style = 0;
        dropped = true;
    }
    // Resolved before the lookup so that alignment 3 and the equal explicit value find the same
    // record. Anchor 5 lies in the right column and gives 2; anchor 9 has no column and gives 0.
    if (alignment == 3)
        alignment = anchor == 1 || anchor == 4 || anchor == 7 ? 1 : (anchor == 2 || anchor == 5 || anchor == 8 ? 2 : 0);
    const int fontID = font->GetInstanceID();
    for (TextMeshGenerator* record : Cache())
        if (record->Matches(fontID, anchor, alignment, wrapWidth, tabSize, lineSpacing, text, length, size, style, richText,
                            pixelCorrect, color))
        {
            record->m_LastUsed = GetTextFrameCount();
            return record;
        }
    if (dropped)
        WarningStringObject("Font size and style overrides are only supported for dynamic fonts.", fontID);
    TextMeshGenerator* record = TEVLO_NEW(TextMeshGenerator, kMemFont)();
    record->m_WrapWidth = wrapWidth;
    // GetTextOffset needs a real row and column, which 9 does not have.
    record->m_Anchor = anchor == 9 ? 0 : anchor;
    record->m_Alignment = alignment;
    record->m_LineSpacing = lineSpacing;
    record->m_TabSize = tabSize;
    record->m_RichText = richText;
    record->m_Font = fontID;
    record->m_Size = size;
    record->m_Style = style;
    record->m_Color = color;
    record->m_PixelCorrect = pixelCorrect;
    record->m_Text.assign(text, size_t(length));
    record->m_LastUsed = GetTextFrameCount();
    // Generate reads its settings from the record, so every field above has to be set first.
    record->Generate(*font);
    Cache().push_back(record);
    return record;
}

void TextMeshGenerator::Generate(Font& font)
{
    // Only the laid-out length is capped; m_Text keeps the whole string for later matching. The
    // array has room for four vertices per character plus four more, so 10 characters get 44.
    const int length = int(std::min<size_t>(m_Text.size(), size_t(kMaxTextCharacters)));
    TextArray<TextVertex> vertices(size_t(length) * 4 + 4);
    TextLayoutSettings settings;
    settings.font = &font;
    settings.requestedSize = m_Size;
    settings.color = m_Color;
    settings.style = m_Style;
    // Converting NaN or an out-of-range float to int is undefined, so the value is made finite and
    // bounded first. The conversion then drops the fraction: 4.7 becomes 4.
    const float tab = std::isfinite(m_TabSize) ? std::clamp(m_TabSize, -1.0e6f, 1.0e6f) : 0.0f;
    settings.tabSize = int(tab);
    settings.lineSpacing = m_LineSpacing;
    settings.alignment = m_Alignment;
    settings.maxWidth = m_WrapWidth;
    settings.richText = m_RichText;
    settings.pixelCorrect = m_PixelCorrect;
    TextLayout layout(m_Text.data(), length, settings, vertices);
    layout.Prepare();
    layout.Layout();
    m_Bounds = layout.GetBounds();
    // Measuring (bounds, cursor) holds even when no mesh can be made.
    m_Cursor = layout.GetCursorPositions();

    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (m_Mesh == nullptr)
            return;
        m_MeshID = m_Mesh->GetInstanceID();
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Mesh->SetHideFlags(13);
        m_Mesh->SetBufferFlag(true);
    }
    else
        m_Mesh->Clear(true);
    m_Mesh->MarkDynamic();
    // The array was sized for the worst case; only the first count entries were filled by the
    // layout. The mesh takes each channel as its own array, so the vertices are split up below.
    const uint32_t count = uint32_t(layout.GetVertexCount());
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<Vector2f> uvs(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = vertices[i].position;
        colors[i] = vertices[i].color;
        uvs[i] = vertices[i].uv0;
    }
    m_Mesh->SetVertices(positions.data(), count);
    m_Mesh->SetColors32(colors.data(), count);
    m_Mesh->SetUv(0, uvs.data(), count);
    m_Mesh->SetSubMeshCount(uint32_t(layout.GetMaterialCount()), false);
    // An empty index list is skipped but keeps its sub-mesh, so the sub-mesh number still equals
    // the material index.
    for (int material = 0; material < layout.GetMaterialCount(); ++material)
    {
        const auto& list = layout.GetIndices(material);
        if (list.empty())
            continue;
        std::vector<int32_t> indices(list.begin(), list.end());
        m_Mesh->SetTriangles(indices.data(), uint32_t(indices.size()), material);
    }
    AABB box;
    // The box wants a centre and half sizes. Bounds with x 10 and width 40 give centre 30 and
    // extent 20; the text is flat, so z stays 0.
    box.SetCenterAndExtent(Vector3f(m_Bounds.x + m_Bounds.width * 0.5f, m_Bounds.y + m_Bounds.height * 0.5f, 0.0f),
                           Vector3f(m_Bounds.width * 0.5f, m_Bounds.height * 0.5f, 0.0f));
    m_Mesh->SetBounds(box);
}

Vector2f TextMeshGenerator::GetTextOffset(const Rectf& rect) const
{
    float x = 0.0f, y = 0.0f;
    if (m_Anchor < 0 || m_Anchor > 8)
        return Vector2f(0.0f, 0.0f);
    // Anchors 0 to 8 run row by row through a 3 by 3 grid. Anchor 5 is column 2, row 1: in a rect
    // at 0, 0 of 100 by 50 with text 20 high, x is 100 and y is (0 + 50 - 20) / 2 = 15. Only the
    // text's height enters, not its width.
    const int column = m_Anchor % 3, row = m_Anchor / 3;
    x = column == 0 ? rect.x : (column == 1 ? rect.x + rect.width * 0.5f : rect.x + rect.width);
    if (row == 0)
        y = rect.y;
    else if (row == 1)
        y = (rect.y + (rect.y + rect.height) - m_Bounds.height) * 0.5f;
    else
        y = rect.y + rect.height - m_Bounds.height;
    if (m_PixelCorrect)
    {
        // Rounds to the nearest whole pixel with halves going up, so 12.5 becomes 13.
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator::GetCursorPosition(const Rectf& rect, int index) const
{
    index = std::clamp(index, 0, int(m_Text.size()));
    // Uses the limit of 16-bit vertex numbers: index 16383 gives 65536 and is replaced, 16382
    // gives 65532 and stays. The 64-bit product keeps a huge index from overflowing.
    if (int64_t(index) * 4 + 4 > 65535)
        index = kMaxTextCharacters;
    // With no cursor positions this yields -1, and the caller gets the plain offset.
    index = std::min(index, int(m_Cursor.size()) - 1);
    const Vector2f offset = GetTextOffset(rect);
    if (index < 0)
        return offset;
    return Vector2f(offset.x + m_Cursor[size_t(index)].x, offset.y + m_Cursor[size_t(index)].y);
}

void TextMeshGenerator::Render(const ChannelBindings& channels)
{
    // Stamped before the early returns, so a record that has nothing to draw still counts as used.
    m_LastUsed = GetTextFrameCount();
    if (m_Mesh == nullptr || !IsGfxDevice())
        return;
    const uint32_t vertexCount = m_Mesh->GetVertexCount();
    std::vector<int32_t> indices;
    m_Mesh->GetTriangles(indices);
    if (vertexCount == 0 || indices.empty())
        return;
    std::vector<Vector3f> positions(vertexCount);
    std::vector<ColorRGBA32> colors(vertexCount);
    std::vector<Vector2f> uvs(vertexCount);
    m_Mesh->GetVertices(positions.data());
    m_Mesh->GetColors32(colors.data());
    m_Mesh->GetUv(0, uvs.data());
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    // These channels must match the members of DrawVertex, since the chunk is filled through that
    // type.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    if (!vbo.GetChunk(mask, vertexCount, uint32_t(indices.size()), kDrawIndexedTriangles, &vertexOut, &indexOut))
        return;
    if (vertexOut == nullptr || indexOut == nullptr)
    {
        // The chunk was granted, so it is given back with zero counts before leaving.
        vbo.ReleaseChunk(0, 0);
        return;
    }
    auto* out = static_cast<DrawVertex*>(vertexOut);
    for (uint32_t i = 0; i < vertexCount; ++i)
        out[i] = DrawVertex{positions[i], colors[i], uvs[i]};
    auto* indexDest = static_cast<uint16_t*>(indexOut);
    // A 16-bit index reaches vertices 0 to 65535, which is 16384 quads of four. The character cap
    // in Generate has to respect this limit.
    for (size_t i = 0; i < indices.size(); ++i)
        indexDest[i] = uint16_t(indices[i]);
    vbo.ReleaseChunk(vertexCount, uint32_t(indices.size()));
    vbo.DrawChunk(channels);
}

void TextMeshGenerator::GarbageCollect()
{
    if (g_Cache == nullptr || g_Cache->empty())
        return;
    const int frame = GetTextFrameCount();
    // Walks backwards so that erasing an entry does not shift those still to be visited. At frame
    // 100 a record stamped 94 is deleted and one stamped 95 is kept.
    for (size_t i = g_Cache->size(); i-- > 0;)
    {
        TextMeshGenerator* record = (*g_Cache)[i];
        if (record->m_LastUsed < frame - 5)
        {
            TEVLO_DELETE(record, kMemFont);
            g_Cache->erase(g_Cache->begin() + std::ptrdiff_t(i));
        }
    }
}

void TextMeshGenerator::Flush()
{
    if (g_Cache == nullptr)
        return;
    TextArray<TextMeshGenerator*> records;
    // The records are moved out first, so the cache is already empty while their destructors
    // destroy meshes.
    records.swap(*g_Cache);
    for (TextMeshGenerator* record : records)
        TEVLO_DELETE(record, kMemFont);
}

size_t TextMeshGenerator::GetCacheSize() { return g_Cache != nullptr ? g_Cache->size() : 0; }
