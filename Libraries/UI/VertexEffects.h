#pragma once
#include "Libraries/UI/Graphic.h"

struct ScriptImage;

// Components beside a graphic that rewrite its vertices after it filled
// them: a shadow (an offset, recoloured copy drawn behind), an outline (four
// such copies) and the position copied into the second texture coordinate.
namespace TevloEngine::UI
{
struct BaseVertexEffect : EventSystems::UIBehaviour
{
    Graphic* m_Graphic;

    Graphic* get_graphic();
    void OnEnable();
    void OnDisable();
    void MarkGraphicDirty();
};

struct Shadow : BaseVertexEffect
{
    Color m_EffectColor;
    Vector2 m_EffectDistance;
    bool m_UseGraphicAlpha;

    void Construct();
    Color get_effectColor() { return m_EffectColor; }
    void set_effectColor(Color value);
    // Each axis limited to -600..600; a value that is not a number is
    // refused.
    Vector2 get_effectDistance() { return m_EffectDistance; }
    void set_effectDistance(Vector2 value);
    bool get_useGraphicAlpha() { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);
    void ApplyShadow(UIVertexList* verts, Color32 color, int32_t start, int32_t end, float x, float y);
    void ModifyVertices(UIVertexList* verts);
    // The stored distance as the effect uses it: limited, and the default
    // for loaded values that are not numbers.
    Vector2 UsableDistance();
};

struct Outline : Shadow
{
    void ModifyVertices(UIVertexList* verts);
};

struct PositionAsUV1 : BaseVertexEffect
{
    void ModifyVertices(UIVertexList* verts);
};

void RegisterVertexEffectClasses(ScriptImage* image);
} // namespace TevloEngine::UI
