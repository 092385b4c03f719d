/*
 * Rewrites a graphic's vertex list while the effect is active, and asks the graphic for a rebuild
 * when a setting or the enabled state changes. Setters and the enable hooks go through
 * MarkGraphicDirty to the graphic's SetVerticesDirty; the new vertices then pass through
 * ModifyVertices. Shadow and Outline share ApplyShadow, which grows the list and keeps the
 * unshifted vertices at its end. The registration at the bottom gives these classes and their
 * fields to the script runtime.
 */
#include "Libraries/UI/VertexEffects.h"
#include <cmath>
#include "Libraries/UI/UIScriptSupport.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine::UI
{
namespace
{
using Support::Virtual;
constexpr float kMaxEffectDistance = 600.0f;
const Vector2 kDefaultEffectDistance{1.0f, -1.0f};

// A NaN fails both comparisons and comes back unchanged, so callers test with Finite first.
float Limit(float v) { return v > kMaxEffectDistance ? kMaxEffectDistance : (v < -kMaxEffectDistance ? -kMaxEffectDistance : v); }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Makes the backing array hold at least count vertices and leaves _size alone. The list may get a
// new array here, so a pointer into the old one must not be kept across the call.
void Reserve(UIVertexList* verts, int32_t count)
{
    if (ScriptArrayLength(verts->_items) >= uintptr_t(count))
        return;
    ScriptArray* room = ScriptArrayNew(ScriptClassSlot<UIVertex>::klass, count);
    if (room == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the vertex list could not grow");
    std::memcpy(ScriptArrayData(room), ScriptArrayData(verts->_items), size_t(verts->_size) * sizeof(UIVertex));
    verts->_items = room;
}
} // namespace

Graphic* BaseVertexEffect::get_graphic()
{
    if (!Object::op_Implicit(m_Graphic))
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void BaseVertexEffect::MarkGraphicDirty()
{
    // Without a graphic on the object there is nothing to rebuild and the call does nothing.
    if (Graphic* g = get_graphic(); Object::op_Implicit(g))
        Virtual<&Graphic::SetVerticesDirty>(g);
}

void BaseVertexEffect::OnEnable() { MarkGraphicDirty(); }
// ModifyVertices does nothing while inactive, so a rebuild after disabling yields vertices without
// the effect.
void BaseVertexEffect::OnDisable() { MarkGraphicDirty(); }

void Shadow::Construct()
{
    MonoBehaviour::Construct();
    m_EffectColor = {0.0f, 0.0f, 0.0f, 0.5f};
    m_EffectDistance = kDefaultEffectDistance;
    m_UseGraphicAlpha = true;
}

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    MarkGraphicDirty();
}

void Shadow::set_effectDistance(Vector2 value)
{
    if (!Finite(value))
        return;
    // Limited before the comparison, so setting (700, -5) twice stores (600, -5) once and asks for
    // one rebuild.
    value = {Limit(value.x), Limit(value.y)};
    if (Vector2::op_Equality(m_EffectDistance, value))
        return;
    m_EffectDistance = value;
    MarkGraphicDirty();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    MarkGraphicDirty();
}

Vector2 Shadow::UsableDistance()
{
    // One bad axis replaces both: (NaN, 50) gives (1, -1).
    if (!Finite(m_EffectDistance))
        return kDefaultEffectDistance;
    return {Limit(m_EffectDistance.x), Limit(m_EffectDistance.y)};
}

// Turns the vertices in [start, end) into the shadow in place and appends their unshifted copies,
// so the shadow comes earlier in the list and is drawn behind. With 4 vertices and the range 0 to
// 4, slots 0-3 become the shadow and 4-7 hold the graphic.
void Shadow::ApplyShadow(UIVertexList* verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    ScriptNullCheck(verts);
    if (start < 0 || end > verts->_size || start > end)
        Support::RaiseIndexOutOfRange();
    if (int64_t(verts->_size) * 2 > INT32_MAX)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the vertex list cannot grow any further");
    // The range is at most the whole list, so twice the size is room enough for the appended
    // copies.
    Reserve(verts, verts->_size * 2);
    for (int32_t i = start; i < end; ++i)
    {
        UIVertex v = verts->Items()->Data()[i];
        AddVertex(verts, v);
        v.position.x += x;
        v.position.y += y;
        Color32 c = color;
        // Slot i still holds the vertex's own colour here. A shadow alpha of 128 over a vertex
        // alpha of 128 gives 128 * 128 / 255 = 64.
        if (m_UseGraphicAlpha)
            c.a = uint8_t(uint32_t(color.a) * uint32_t(verts->Items()->Data()[i].color.a) / 255u);
        v.color = c;
        verts->Items()->Data()[i] = v;
    }
}

void Shadow::ModifyVertices(UIVertexList* verts)
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    const Vector2 d = UsableDistance();
    ApplyShadow(verts, Color32::FromColor(m_EffectColor), 0, ScriptNullCheck(verts)->_size, d.x, d.y);
}

void Outline::ModifyVertices(UIVertexList* verts)
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    const Vector2 d = UsableDistance();
    const Color32 color = Color32::FromColor(m_EffectColor);
    // Taken before the passes, as the list grows by n in each. With n = 4 the passes shadow 0-3,
    // 4-7, 8-11 and 12-15, each working on the copies the pass before appended, and the graphic
    // ends at 16-19.
    const int32_t n = ScriptNullCheck(verts)->_size;
    const float signs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int pass = 0; pass < 4; ++pass)
        ApplyShadow(verts, color, pass * n, (pass + 1) * n, d.x * signs[pass][0], d.y * signs[pass][1]);
}

void PositionAsUV1::ModifyVertices(UIVertexList* verts)
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    for (int32_t i = 0; i < ScriptNullCheck(verts)->_size; ++i)
    {
        // Takes the position as it stands now, including offsets and vertices added by an effect
        // that ran earlier.
        UIVertex& v = verts->Items()->Data()[i];
        v.uv1 = {v.position.x, v.position.y};
    }
}

void RegisterVertexEffectClasses(ScriptImage* image)
{
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    const char* ns = "TevloEngine.UI";
    // A base is registered before the classes that name its slot as their parent:
    // BaseVertexEffect, then Shadow, then Outline.
    ScriptClassBuilder<BaseVertexEffect>(image, ns, "BaseVertexEffect", ScriptClassSlot<EventSystems::UIBehaviour>::klass,
        kScriptClassPublic | kScriptClassAbstract)
        .Interface(ScriptClassSlot<IVertexModifier>::klass)
        .Record(ExecuteInEditModeRecord())
        .Field("m_Graphic", &BaseVertexEffect::m_Graphic, kScriptFieldPrivate)
        .AbstractMethod<void, UIVertexList*>("ModifyVertices")
        .Method<&BaseVertexEffect::get_graphic>("get_graphic", kScriptMethodFamily)
        .Method<&BaseVertexEffect::OnEnable>("OnEnable", kHook)
        .Method<&BaseVertexEffect::OnDisable>("OnDisable", kHook);
    // The serialized fields are bound directly, so loaded values bypass the setters;
    // UsableDistance therefore limits the distance again.
    ScriptClassBuilder<Shadow>(image, ns, "Shadow", ScriptClassSlot<BaseVertexEffect>::klass)
        .Record(AddComponentMenuRecord("UI/Effects/Shadow", 14))
        .Field("m_EffectColor", &Shadow::m_EffectColor, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_EffectDistance", &Shadow::m_EffectDistance, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_UseGraphicAlpha", &Shadow::m_UseGraphicAlpha, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Method<&Shadow::Construct>(".ctor", kScriptMethodFamily)
        .Method<&Shadow::get_effectColor>("get_effectColor")
        .Method<&Shadow::set_effectColor>("set_effectColor")
        .Method<&Shadow::get_effectDistance>("get_effectDistance")
        .Method<&Shadow::set_effectDistance>("set_effectDistance")
        .Method<&Shadow::get_useGraphicAlpha>("get_useGraphicAlpha")
        .Method<&Shadow::set_useGraphicAlpha>("set_useGraphicAlpha")
        .Method<&Shadow::ApplyShadow>("ApplyShadow", kScriptMethodFamily)
        .Method<&Shadow::ModifyVertices>("ModifyVertices", kVirtual);
    ScriptClassBuilder<Outline>(image, ns, "Outline", ScriptClassSlot<Shadow>::klass)
        .Record(AddComponentMenuRecord("UI/Effects/Outline", 15))
        .Method<&Outline::ModifyVertices>("ModifyVertices", kVirtual);
    ScriptClassBuilder<PositionAsUV1>(image, ns, "PositionAsUV1", ScriptClassSlot<BaseVertexEffect>::klass)
        .Record(AddComponentMenuRecord("UI/Effects/Position As UV1", 16))
        .Method<&PositionAsUV1::ModifyVertices>("ModifyVertices", kVirtual);
}
} // namespace TevloEngine::UI
