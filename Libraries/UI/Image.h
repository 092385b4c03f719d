#pragma once
#include <cstdint>
#include "Libraries/UI/Masking.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

struct ScriptImage;

// TevloEngine.UI.Image: a sprite as UI vertices, simple, sliced (nine
// cells from the sprite's border), tiled, or filled (cut horizontally,
// vertically or radially), with layout sizes from the sprite and an
// optional alpha hit test.
namespace TevloEngine::UI
{
struct Image : MaskableGraphic
{
    enum Type : int32_t
    {
        Simple = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
    };
    enum FillMethod : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4,
    };
    // Names of m_FillOrigin's values; which set applies follows the fill
    // method.
    enum class OriginHorizontal : int32_t
    {
        Left = 0,
        Right = 1,
    };
    enum class OriginVertical : int32_t
    {
        Bottom = 0,
        Top = 1,
    };
    enum class Origin90 : int32_t
    {
        BottomLeft = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomRight = 3,
    };
    enum class Origin180 : int32_t
    {
        Bottom = 0,
        Left = 1,
        Top = 2,
        Right = 3,
    };
    enum class Origin360 : int32_t
    {
        Bottom = 0,
        Right = 1,
        Top = 2,
        Left = 3,
    };

    Sprite* m_Sprite;
    Sprite* m_OverrideSprite;
    Type m_Type;
    bool m_PreserveAspect;
    bool m_FillCenter;
    FillMethod m_FillMethod;
    float m_FillAmount;
    bool m_FillClockwise;
    int32_t m_FillOrigin;
    float m_EventAlphaThreshold;

    // Four points each, shared by every image: the vertex code writes them
    // and reads them back within one call (the sliced grid lines and their
    // UVs, the filled piece's corners and their UVs).
    static ScriptArrayOf<Vector2>* s_VertScratch;
    static ScriptArrayOf<Vector2>* s_UVScratch;
    static ScriptArrayOf<Vector2>* s_Xy;
    static ScriptArrayOf<Vector2>* s_Uv;
    // Makes the four arrays (the class constructor); native callers reach
    // the vertex code without it having run, and call it there.
    static void StaticConstruct();

    void Construct();
    Sprite* get_sprite() { return m_Sprite; }
    void set_sprite(Sprite* value);
    // The override while it is alive, else the sprite.
    Sprite* get_overrideSprite();
    void set_overrideSprite(Sprite* value);
    Type get_type() { return m_Type; }
    void set_type(Type value);
    bool get_preserveAspect() { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool get_fillCenter() { return m_FillCenter; }
    void set_fillCenter(bool value);
    FillMethod get_fillMethod() { return m_FillMethod; }
    void set_fillMethod(FillMethod value);
    float get_fillAmount() { return m_FillAmount; }
    // Clamped to 0..1; a value that is not a number is refused.
    void set_fillAmount(float value);
    bool get_fillClockwise() { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int32_t get_fillOrigin() { return m_FillOrigin; }
    // Origins outside 0..3 are stored as 0.
    void set_fillOrigin(int32_t value);
    float get_eventAlphaThreshold() { return m_EventAlphaThreshold; }
    void set_eventAlphaThreshold(float value) { m_EventAlphaThreshold = value; }

    Texture* get_mainTexture();
    bool get_hasBorder();
    float get_pixelsPerUnit();
    void OnBeforeSerialize() {}
    // Loaded values out of their range take their defaults.
    void OnAfterDeserialize();
    void SetNativeSize();
    void OnFillVBO(UIVertexList* vbo);

    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}
    float get_minWidth() { return 0.0f; }
    float get_preferredWidth();
    float get_flexibleWidth() { return -1.0f; }
    float get_minHeight() { return 0.0f; }
    float get_preferredHeight();
    float get_flexibleHeight() { return -1.0f; }
    int32_t get_layoutPriority() { return 0; }

    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera);

    Vector4 GetDrawingDimensions(bool shouldPreserveAspect);
    void GenerateSimpleSprite(UIVertexList* vbo, bool preserveAspect);
    void GenerateSlicedSprite(UIVertexList* vbo);
    // The cells of the sliced fill of `sprite` (the sprite shown); false
    // when it has no border, and the fill is the simple one.
    // `rect` is the rect transform's rect when the caller has just read it.
    bool SlicedCellsOf(Sprite* sprite, SlicedCells& cells, const Rect* rect);
    // The sliced fill written straight into the renderer; see DirectFill.
    static bool FillRendererDirectly(Graphic* graphic, CanvasRenderer* renderer, const Rect& rect);
    void GenerateTiledSprite(UIVertexList* vbo);
    void GenerateFilledSprite(UIVertexList* vbo, bool preserveAspect);
    // Local units to sprite pixels, over the sprite shown.
    Vector2 MapCoordinate(Vector2 local, Rect rect);
};

// Borders shrink in proportion where the rect is smaller than their sum.
Vector4 GetAdjustedBorders(Vector4 border, Rect rect);
// Cuts a four-point piece for a radial fill; false when nothing of it shows.
bool RadialCut(Vector2* xy, Vector2* uv, float fill, bool invert, int32_t corner);

void RegisterImageClass(ScriptImage* image);
} // namespace TevloEngine::UI
