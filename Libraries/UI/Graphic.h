#pragma once
#include <cstdint>
#include "Libraries/UI/ColorTween.h"
#include "Libraries/UI/Collections.h"
#include "Libraries/UI/UIBehaviour.h"
#include "Libraries/UI/UIInterfaces.h"
#include "ScriptApi/Core/Events.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "ScriptApi/Text/TextScriptClasses.h"
#include "ScriptApi/UI/UIScriptClasses.h"

struct ScriptImage;

// TevloEngine.UI.Graphic: the abstract base of every visible element. It
// owns a colour and an optional material, finds its canvas, and queues
// itself with the canvas update registry when its vertices or material are
// dirty; in the pre-render stage it fills a quad over its rect (or what a
// subclass fills), lets the vertex modifiers beside it rewrite it, and hands
// vertices, material and texture to its canvas renderer.
namespace TevloEngine::UI
{
using UIVertexList = ScriptListOf<UIVertex>;

struct Graphic : EventSystems::UIBehaviour
{
    static Material* s_DefaultUI;
    static Texture2D* s_WhiteTexture;
    static ObjectPoolOf<UIVertexList*>* s_VboPool;

    // Serialized.
    Material* m_Material;
    Color m_Color;
    // Run time.
    RectTransform* m_RectTransform;
    CanvasRenderer* m_CanvasRender;
    Canvas* m_Canvas;
    bool m_VertsDirty;
    bool m_MaterialDirty;
    Events::TevloAction* m_OnDirtyLayoutCallback;
    Events::TevloAction* m_OnDirtyVertsCallback;
    Events::TevloAction* m_OnDirtyMaterialCallback;
    CoroutineTween::TweenRunner* m_ColorTweenRunner;
    // Whether the object had vertex modifiers when the object model's count
    // of component changes was m_ModifierSerial (unknown until first asked).
    uint32_t m_ModifierSerial;
    bool m_ModifiersKnown;
    bool m_HasModifiers;

    void Construct();
    Color get_color() { return m_Color; }
    // Only a real change marks the vertices dirty.
    void set_color(Color value);
    RectTransform* get_rectTransform();
    Canvas* get_canvas();
    CanvasRenderer* get_canvasRenderer();
    int32_t get_depth();
    static Material* get_defaultGraphicMaterial();
    Material* get_defaultMaterial() { return get_defaultGraphicMaterial(); }
    Material* get_material();
    void set_material(Material* value);
    Material* get_materialForRendering();
    Texture* get_mainTexture() { return s_WhiteTexture; }

    void SetAllDirty();
    void SetLayoutDirty();
    void SetVerticesDirty();
    void SetMaterialDirty();
    // ICanvasElement: the pre-render stage rebuilds vertices, then the material.
    void Rebuild(CanvasUpdate update);
    void UpdateGeometry();
    void UpdateMaterial();
    // One quad over the pixel-adjusted rect: bottom-left, top-left,
    // top-right, bottom-right, uv0 from (0, 0) to (1, 1).
    void OnFillVBO(UIVertexList* vbo);
    void SetNativeSize() {}
    // Through every raycast filter on this object and its parents.
    bool Raycast(Vector2 sp, Camera* eventCamera);
    Rect GetPixelAdjustedRect();
    // GetPixelAdjustedRect over a canvas already found (null or destroyed:
    // none) and whether it is pixel-perfect.
    Rect PixelAdjustedRectOn(Canvas* c, bool pixelPerfect);
    // The same where the rect transform's rect was just read as `rect`.
    Rect PixelAdjustedRectOn(Canvas* c, bool pixelPerfect, const Rect& rect)
    {
        return pixelPerfect && Object::op_Implicit(c) ? PixelAdjustedRectOn(c, true) : rect;
    }
    Vector2 PixelAdjustPoint(Vector2 point);
    static Color CreateColorFromAlpha(float alpha) { return {0.0f, 0.0f, 0.0f, alpha}; }
    // Tweens the renderer's colour (which multiplies the vertex colours);
    // the graphic's own colour stays.
    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) { CrossFadeColorRGB(targetColor, duration, ignoreTimeScale, useAlpha, true); }
    void CrossFadeColorRGB(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
    {
        CrossFadeColorRGB(CreateColorFromAlpha(alpha), duration, ignoreTimeScale, true, false);
    }

    void RegisterDirtyLayoutCallback(Events::TevloAction* action);
    void UnregisterDirtyLayoutCallback(Events::TevloAction* action);
    void RegisterDirtyVerticesCallback(Events::TevloAction* action);
    void UnregisterDirtyVerticesCallback(Events::TevloAction* action);
    void RegisterDirtyMaterialCallback(Events::TevloAction* action);
    void UnregisterDirtyMaterialCallback(Events::TevloAction* action);

    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange();
    void OnBeforeTransformParentChanged();
    void OnTransformParentChanged();
    void OnDidApplyAnimationProperties() { SetAllDirtyVirtual(); }
    void OnCanvasHierarchyChanged();

    // The nearest enabled canvas of this object or its parents; none when
    // there is none (a graphic moved out of every canvas belongs to none).
    void CacheCanvas();
    void SendGraphicEnabledDisabled();
    void SetAllDirtyVirtual();
    // Whether vertex modifiers sit beside this graphic, remembered until a
    // component of any object changes.
    bool HasVertexModifiers();
};

// The pooled vertex lists: handed out empty with room for 300 vertices.
UIVertexList* GetVertexList();
void ReleaseVertexList(UIVertexList* list);
// Appends one vertex, growing the list as List<T>.Add does.
void AddVertex(UIVertexList* list, const UIVertex& vertex);
// Makes room for `count` more vertices at the end and returns the first of
// them, for the caller to write; the list counts them at once.
UIVertex* AppendVertices(UIVertexList* list, int32_t count);
// One quad of simple vertices (UIVertex.simpleVert with the colour, the four
// positions at z 0 and the four uv0 in the order given).
void AddQuadVertices(UIVertexList* list, Color32 color, const Vector2* xy, const Vector2* uv);
// Color32.FromColor for the vertex writers: each channel truncated from
// 0..1 to 0..255, below 0 or NaN 0, above 1 255.
Color32 VertexColor(const Color& c);
// The nine cells of a sliced image: cell (i, j) spans xs[i]..xs[i + 1] and
// ys[j]..ys[j + 1], its uv0 likewise us[i]..us[i + 1] and vs[j]..vs[j + 1];
// without the centre, cell (1, 1) is left out.
struct SlicedCells
{
    float xs[4], ys[4], us[4], vs[4];
    Color32 color;
    bool centre;

    int32_t VertexCount() const { return centre ? 36 : 32; }
};
// Their quads, column by column from the left and each column from the
// bottom up, into `out` (room for VertexCount()). The vertices are
// UIVertex.simpleVert with the colour, at z 0.
void WriteSlicedQuads(UIVertex* out, const SlicedCells& cells);
// Its two forms: 16-byte stores, and the 32-byte stores it takes where the
// processor has them (false, having written nothing, where it has not).
void WriteSlicedQuadsNarrow(UIVertex* out, const SlicedCells& cells);
bool WriteSlicedQuadsWide(UIVertex* out, const SlicedCells& cells);
// The same appended to the list.
void AddSlicedQuads(UIVertexList* list, const SlicedCells& cells);

// A fill that can write a graphic's vertices straight into its renderer,
// standing for the fill method F (an OnFillVBO) when that is the one a
// graphic's class uses. The rebuild calls it only when nothing rewrites the
// vertices after the fill (no vertex modifiers), with the renderer present
// and the rect it has just read; it answers false, having touched nothing,
// when the list must be filled instead. It may run no script code.
using DirectFill = bool (*)(Graphic* graphic, CanvasRenderer* renderer, const Rect& rect);
void RegisterDirectFillOf(const ScriptMethod* const* fillSlot, DirectFill write);
template<auto F>
void RegisterDirectFill(DirectFill write)
{
    RegisterDirectFillOf(&ScriptMethodSlot<F>::method, write);
}

void RegisterGraphicClass(ScriptImage* image);
} // namespace TevloEngine::UI
