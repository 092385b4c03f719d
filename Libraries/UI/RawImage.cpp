/*
 * Draws a texture, or the part of it chosen by the uvRect, as one quad over the rect. The setters
 * ignore equal values and mark the graphic dirty, and OnFillVBO builds the four vertices from the
 * stored state. A uvRect that is not finite is refused by set_uvRect, but a loaded one bypasses
 * the setter, so SetNativeSize and OnFillVBO read it through UsableUVRect.
 */
#include "Libraries/UI/RawImage.h"
#include <cmath>
#include "Libraries/UI/UIScriptSupport.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine::UI
{
namespace
{
using Support::Virtual;

// The shown part's size in texels, rounded.
void NativeSize(Texture* texture, const Rect& uv, int32_t& w, int32_t& h)
{
    // A texture 256 wide with a uv width of 0.5 gives 128, and a uv width of 2, which repeats it,
    // gives 512.
    w = Mathf::RoundToInt(float(texture->get_width()) * uv.m_Width);
    h = Mathf::RoundToInt(float(texture->get_height()) * uv.m_Height);
}

// The uvRect as drawn: a loaded rect with a value that is not a number
// draws the whole texture.
Rect UsableUVRect(const Rect& uv)
{
    if (std::isfinite(uv.m_XMin) && std::isfinite(uv.m_YMin) && std::isfinite(uv.m_Width) && std::isfinite(uv.m_Height))
        return uv;
    return {0.0f, 0.0f, 1.0f, 1.0f};
}

// n / (n rounded up to even); 0 / 0 spans the whole axis.
float Span(int32_t n)
{
    // Span(4) is 1 and Span(5) is 5/6, about 0.83. The sum is 64-bit so that the largest int32
    // does not overflow, and -1 rounds up to 0 and so gives 1 instead of a division by zero.
    const int64_t even = (n & 1) == 0 ? int64_t(n) : int64_t(n) + 1;
    return even == 0 ? 1.0f : float(double(n) / double(even));
}
} // namespace

void RawImage::Construct()
{
    MaskableGraphic::Construct();
    m_UVRect = {0.0f, 0.0f, 1.0f, 1.0f};
}

void RawImage::set_texture(Texture* value)
{
    if (Object::op_Equality(m_Texture, value))
        return;
    m_Texture = value;
    // The vertices depend on the texture too, because its size in texels goes into Span.
    Virtual<&Graphic::SetVerticesDirty>(this);
    Virtual<&Graphic::SetMaterialDirty>(this);
}

void RawImage::set_uvRect(Rect value)
{
    if (!std::isfinite(value.m_XMin) || !std::isfinite(value.m_YMin) || !std::isfinite(value.m_Width) || !std::isfinite(value.m_Height))
        return;
    // A stored value that is not a number compares unequal to anything, so a finite rect always
    // replaces it.
    if (m_UVRect.m_XMin == value.m_XMin && m_UVRect.m_YMin == value.m_YMin && m_UVRect.m_Width == value.m_Width &&
        m_UVRect.m_Height == value.m_Height)
        return;
    m_UVRect = value;
    Virtual<&Graphic::SetVerticesDirty>(this);
}

Texture* RawImage::get_mainTexture() { return Object::op_Implicit(m_Texture) ? m_Texture : s_WhiteTexture; }

void RawImage::SetNativeSize()
{
    Texture* texture = Virtual<&Graphic::get_mainTexture>(this);
    if (!Object::op_Implicit(texture))
        return;
    int32_t w, h;
    NativeSize(texture, UsableUVRect(m_UVRect), w, h);
    RectTransform* rect = ScriptNullCheck(get_rectTransform());
    // With the anchors brought together, sizeDelta is the size itself; with anchors apart it would
    // be added to the distance between them.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta({float(w), float(h)});
}

void RawImage::OnFillVBO(UIVertexList* vbo)
{
    Texture* texture = Virtual<&Graphic::get_mainTexture>(this);
    if (!Object::op_Implicit(texture))
        return;
    const Rect uv = UsableUVRect(m_UVRect);
    int32_t w, h;
    NativeSize(texture, uv, w, h);
    RectTransform* rt = get_rectTransform();
    const Vector2 pivot = rt->get_pivot();
    const Rect r = rt->get_rect();
    // Positions are relative to the pivot. For a rect 100 wide with pivot 0.5, x0 is -50; x1 is 50
    // for an even w, but about 33.3 for w = 5.
    const float x0 = -pivot.x * r.m_Width, y0 = -pivot.y * r.m_Height;
    const float x1 = (Span(w) - pivot.x) * r.m_Width, y1 = (Span(h) - pivot.y) * r.m_Height;
    const float uMin = uv.m_XMin, vMin = uv.m_YMin;
    const float uMax = uv.m_XMin + uv.m_Width, vMax = uv.m_YMin + uv.m_Height;
    const Color32 color = Color32::FromColor(m_Color);
    vbo->_size = 0;
    // The corners go round the quad from the lower left by way of the upper left, each with its
    // matching uv.
    const float corners[4][4] = {{x0, y0, uMin, vMin}, {x0, y1, uMin, vMax}, {x1, y1, uMax, vMax}, {x1, y0, uMax, vMin}};
    for (const auto& c : corners)
    {
        UIVertex v = UIVertex::simpleVert;
        v.color = color;
        v.position = {c[0], c[1], 0.0f};
        v.uv0 = {c[2], c[3]};
        AddVertex(vbo, v);
    }
}

// MaskableGraphic has to be registered first, since its slot is read here as the base class.
void RegisterRawImageClass(ScriptImage* image)
{
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    ScriptClassBuilder<RawImage>(image, "TevloEngine.UI", "RawImage", ScriptClassSlot<MaskableGraphic>::klass)
        .Record(AddComponentMenuRecord("UI/Raw Image", 12))
        .Field("m_Texture", &RawImage::m_Texture, kScriptFieldPrivate)
        .FieldRecord(FormerlySerializedAsRecord("m_Tex"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_UVRect", &RawImage::m_UVRect, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Method<&RawImage::Construct>(".ctor", kScriptMethodFamily)
        .Method<&RawImage::get_texture>("get_texture")
        .Method<&RawImage::set_texture>("set_texture")
        .Method<&RawImage::get_uvRect>("get_uvRect")
        .Method<&RawImage::set_uvRect>("set_uvRect")
        .Method<&RawImage::get_mainTexture>("get_mainTexture", kVirtual)
        .Method<&RawImage::SetNativeSize>("SetNativeSize", kVirtual)
        .Method<&RawImage::OnFillVBO>("OnFillVBO", kScriptMethodFamily | kScriptMethodVirtual);
}
} // namespace TevloEngine::UI
