/*
 * Declares the UI types as script code sees them, laid out so that native code can use script
 * objects directly. Each main class has a member list, a macro that is expanded several times:
 * here for the member declarations and the entry declarations, in the source file for the
 * registration rows, and elsewhere for the bodies of the internal calls. Entries of the Call kinds
 * carry their native body in the list; entries of the Row kinds are written by hand in the struct
 * or the source file. Values cross into the engine by address, through private INTERNAL_ calls
 * that the public properties wrap.
 */
#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "ScriptApi/Text/TextScriptClasses.h"

struct ScriptClass;
struct ScriptImage;

// The retained UI a script reaches in "TevloEngine.dll": rect transforms and
// their utilities, canvases, canvas groups and canvas renderers, over the
// native canvas layer; the driven-properties tracker, which does nothing;
// and the two notifications the engine raises through static methods.
namespace TevloEngine
{
// Canvas's get_renderMode casts the engine's value straight to this enum, so the numbers must stay
// equal to the native ones.
enum class RenderMode : int32_t
{
    ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2,
};
// Top and Bottom select the y axis in SetInsetAndSizeFromParentEdge, Left and Right the x axis.
// Top and Right are the far edges, where the anchor is 1 and the inset counts backwards.
enum class RectTransformEdge : int32_t
{
    Left = 0, Right = 1, Top = 2, Bottom = 3,
};
// The number is used directly as the axis index: 0 picks x and 1 picks y.
enum class RectTransformAxis : int32_t
{
    Horizontal = 0, Vertical = 1,
};
// Bits that combine with or. The grouped names are sums of single ones: AnchoredPosition 6 is 2 +
// 4, AnchoredPosition3D 14 adds 8, Scale 224 is 32 + 64 + 128, and Anchors 3840 is AnchorMin 768 +
// AnchorMax 3072. All is -1, every bit set, so it also holds bits that have no name here and is
// not the sum of the others.
enum class DrivenTransformProperties : int32_t
{
    None = 0, All = -1, AnchoredPositionX = 2, AnchoredPositionY = 4, AnchoredPositionZ = 8, Rotation = 16, ScaleX = 32, ScaleY = 64,
    ScaleZ = 128, AnchorMinX = 256, AnchorMinY = 512, AnchorMaxX = 1024, AnchorMaxY = 2048, SizeDeltaX = 4096, SizeDeltaY = 8192,
    PivotX = 16384, PivotY = 32768, AnchoredPosition = 6, AnchoredPosition3D = 14, Scale = 224, AnchorMin = 768, AnchorMax = 3072,
    Anchors = 3840, SizeDelta = 12288, Pivot = 49152,
};

struct RectTransform;
struct Canvas;
struct CanvasRenderer;

// Handler type of the static event on RectTransform. It adds no fields to the runtime's delegate,
// so an object made by script code can be used through this type as it is.
struct ReapplyDrivenProperties : ScriptMulticastDelegate
{
    void Invoke(RectTransform* driven);
};
// Handler type of the event on Canvas; it takes no arguments, so handlers are not told which
// canvas is meant.
struct WillRenderCanvases : ScriptMulticastDelegate
{
    void Invoke();
};

// The rect transform's values over their by-reference internal calls; the
// bodies are expanded in UIBindings.cpp.
#define TEVLO_RECT_TRANSFORM_MEMBERS(X) \
    X(RectTransform, Row, Public, Rect, get_rect, (), ()) \
    X(RectTransform, Call, Private, void, INTERNAL_get_rect, (Rect* value), (value), \
        { ScriptValueAs<Rectf>(value) = SelfRectTransform(self).GetRect(); }) \
    X(RectTransform, Row, Public, Vector2, get_anchorMin, (), ()) \
    X(RectTransform, Row, Public, void, set_anchorMin, (Vector2 value), (value)) \
    X(RectTransform, Call, Private, void, INTERNAL_get_anchorMin, (Vector2* value), (value), \
        { ScriptValueAs<Vector2f>(value) = SelfRectTransform(self).GetAnchorMin(); }) \
    X(RectTransform, Call, Private, void, INTERNAL_set_anchorMin, (Vector2* value), (value), \
        { SelfRectTransform(self).SetAnchorMin(ScriptValueAs<Vector2f>(ScriptingNullCheck(value))); }) \
    X(RectTransform, Row, Public, Vector2, get_anchorMax, (), ()) \
    X(RectTransform, Row, Public, void, set_anchorMax, (Vector2 value), (value)) \
    X(RectTransform, Call, Private, void, INTERNAL_get_anchorMax, (Vector2* value), (value), \
        { ScriptValueAs<Vector2f>(value) = SelfRectTransform(self).GetAnchorMax(); }) \
    X(RectTransform, Call, Private, void, INTERNAL_set_anchorMax, (Vector2* value), (value), \
        { SelfRectTransform(self).SetAnchorMax(ScriptValueAs<Vector2f>(ScriptingNullCheck(value))); }) \
    X(RectTransform, Row, Public, Vector2, get_anchoredPosition, (), ()) \
    X(RectTransform, Row, Public, void, set_anchoredPosition, (Vector2 value), (value)) \
    X(RectTransform, Call, Private, void, INTERNAL_get_anchoredPosition, (Vector2* value), (value), \
        { ScriptValueAs<Vector2f>(value) = SelfRectTransform(self).GetAnchoredPosition(); }) \
    X(RectTransform, Call, Private, void, INTERNAL_set_anchoredPosition, (Vector2* value), (value), \
        { SelfRectTransform(self).SetAnchoredPosition(ScriptValueAs<Vector2f>(ScriptingNullCheck(value))); }) \
    X(RectTransform, Row, Public, Vector2, get_sizeDelta, (), ()) \
    X(RectTransform, Row, Public, void, set_sizeDelta, (Vector2 value), (value)) \
    X(RectTransform, Call, Private, void, INTERNAL_get_sizeDelta, (Vector2* value), (value), \
        { ScriptValueAs<Vector2f>(value) = SelfRectTransform(self).GetSizeDelta(); }) \
    X(RectTransform, Call, Private, void, INTERNAL_set_sizeDelta, (Vector2* value), (value), \
        { SelfRectTransform(self).SetSizeDelta(ScriptValueAs<Vector2f>(ScriptingNullCheck(value))); }) \
    X(RectTransform, Row, Public, Vector2, get_pivot, (), ()) \
    X(RectTransform, Row, Public, void, set_pivot, (Vector2 value), (value)) \
    X(RectTransform, Call, Private, void, INTERNAL_get_pivot, (Vector2* value), (value), \
        { ScriptValueAs<Vector2f>(value) = SelfRectTransform(self).GetPivot(); }) \
    X(RectTransform, Call, Private, void, INTERNAL_set_pivot, (Vector2* value), (value), \
        { SelfRectTransform(self).SetPivot(ScriptValueAs<Vector2f>(ScriptingNullCheck(value))); }) \
    X(RectTransform, Row, Public, void, GetLocalCorners, (ScriptArrayOf<Vector3> * fourCornersArray), (fourCornersArray)) \
    X(RectTransform, Row, Public, void, GetWorldCorners, (ScriptArrayOf<Vector3> * fourCornersArray), (fourCornersArray)) \
    X(RectTransform, Row, Public, void, SetInsetAndSizeFromParentEdge, (RectTransformEdge edge, float inset, float size), \
        (edge, inset, size)) \
    X(RectTransform, Row, Public, void, SetSizeWithCurrentAnchors, (RectTransformAxis axis, float size), (axis, size)) \
    X(RectTransform, Row, Private, Vector2, GetParentSize, (), ()) \
    X(RectTransform, StaticRow, Public, void, add_reapplyDrivenProperties, (ReapplyDrivenProperties * value), (value)) \
    X(RectTransform, StaticRow, Public, void, remove_reapplyDrivenProperties, (ReapplyDrivenProperties * value), (value)) \
    X(RectTransform, StaticRow, Assembly, void, SendReapplyDrivenProperties, (RectTransform * driven), (driven))

// A script-side view of the engine's rect transform: it declares no instance fields of its own,
// and each property read or write goes to the native object. Reading a property twice therefore
// makes two calls, and a value held across a change is stale.
struct RectTransform : Transform
{
    // Registered by address as the class's private static field, so script code and native code
    // share this one variable. Null while nobody has subscribed.
    static inline ReapplyDrivenProperties* reapplyDrivenProperties = nullptr;

    // Declares the members of the list, both the internal calls and the hand-written ones. The
    // inline bodies below serve the internal calls' public wrappers.
    TEVLO_RECT_TRANSFORM_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Rect get_rect() { return ScriptOutValue(this, &RectTransform::INTERNAL_get_rect); }
    // ScriptOutValue gives the internal call a local to fill and returns it, which turns the
    // by-address call into an ordinary getter.
    Vector2 get_anchorMin() { return ScriptOutValue(this, &RectTransform::INTERNAL_get_anchorMin); }
    // The address passed on is that of this function's own copy of the argument, so it is valid
    // only until the call returns.
    void set_anchorMin(Vector2 value) { INTERNAL_set_anchorMin(&value); }
    Vector2 get_anchorMax() { return ScriptOutValue(this, &RectTransform::INTERNAL_get_anchorMax); }
    void set_anchorMax(Vector2 value) { INTERNAL_set_anchorMax(&value); }
    // The position of the pivot relative to the anchors, not to the parent's corner; the same
    // number means another place once the anchors move.
    Vector2 get_anchoredPosition() { return ScriptOutValue(this, &RectTransform::INTERNAL_get_anchoredPosition); }
    void set_anchoredPosition(Vector2 value) { INTERNAL_set_anchoredPosition(&value); }
    // The size beyond the span of the anchors. It equals the rect's size only on an axis whose two
    // anchors coincide, and may be negative on a stretched one.
    Vector2 get_sizeDelta() { return ScriptOutValue(this, &RectTransform::INTERNAL_get_sizeDelta); }
    void set_sizeDelta(Vector2 value) { INTERNAL_set_sizeDelta(&value); }
    // A fraction of the rect's size, with 0.5 at the middle; changing it also moves where the rect
    // lies around its position.
    Vector2 get_pivot() { return ScriptOutValue(this, &RectTransform::INTERNAL_get_pivot); }
    void set_pivot(Vector2 value) { INTERNAL_set_pivot(&value); }
    // Fills the first four elements, clockwise from the bottom left in local space. An array that
    // is null or too short is reported in the log and left alone.
    void GetLocalCorners(ScriptArrayOf<Vector3>* fourCornersArray);
    // The same four corners in the same order, taken through the transform one by one, so a
    // rotated rect gives a rotated outline and not a bounding box.
    void GetWorldCorners(ScriptArrayOf<Vector3>* fourCornersArray);
    // Overwrites the anchors, size and position of one axis; whatever stretching the axis had is
    // lost. A positive inset moves the rect inwards from the edge.
    void SetInsetAndSizeFromParentEdge(RectTransformEdge edge, float inset, float size);
    // Changes only the size delta, so the anchors stay as set. The delta is worked out from the
    // parent's present size, and a stretched rect will change size again when its parent does.
    void SetSizeWithCurrentAnchors(RectTransformAxis axis, float size);
    // Zero in both directions when the parent is missing or is not a rect transform.
    Vector2 GetParentSize();
    // The subscriptions are static: a handler is called for rect transforms in general and stays
    // referenced until it is removed.
    static void add_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    static void remove_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    // Calls the handlers with the rect transform concerned, and does nothing when there are none.
    static void SendReapplyDrivenProperties(RectTransform* driven);
};

// The first three entries have native bodies and the rest are hand-written. By-address arguments
// are null-checked inside the bodies, as a script could pass null there, while the rect,
// transform, canvas and camera go to the helpers unchecked by this list.
#define TEVLO_RECT_TRANSFORM_UTILITY_MEMBERS(X) \
    X(RectTransformUtility, StaticCall, Private, bool, INTERNAL_CALL_RectangleContainsScreenPoint, \
        (RectTransform * rect, Vector2 * screenPoint, Camera * cam), (rect, screenPoint, cam), \
        { return RectangleContainsScreenPointOf(rect, ScriptValueAs<Vector2f>(ScriptingNullCheck(screenPoint)), cam); }) \
    X(RectTransformUtility, StaticCall, Private, void, INTERNAL_CALL_PixelAdjustPoint, \
        (Vector2 * point, Transform * elementTransform, Canvas * canvas, Vector2 * output), (point, elementTransform, canvas, output), \
        { \
            ScriptValueAs<Vector2f>(ScriptingNullCheck(output)) = \
                PixelAdjustPointOf(ScriptValueAs<Vector2f>(ScriptingNullCheck(point)), elementTransform, canvas); \
        }) \
    X(RectTransformUtility, StaticCall, Public, Rect, PixelAdjustRect, (RectTransform * rectTransform, Canvas * canvas), \
        (rectTransform, canvas), { return PixelAdjustRectOf(rectTransform, canvas); }) \
    X(RectTransformUtility, StaticRow, Public, bool, RectangleContainsScreenPoint, (RectTransform * rect, Vector2 screenPoint, Camera * cam), \
        (rect, screenPoint, cam)) \
    X(RectTransformUtility, StaticRow, Public, Vector2, PixelAdjustPoint, (Vector2 point, Transform * elementTransform, Canvas * canvas), \
        (point, elementTransform, canvas)) \
    X(RectTransformUtility, StaticRow, Public, Ray, ScreenPointToRay, (Camera * cam, Vector2 screenPos), (cam, screenPos)) \
    X(RectTransformUtility, StaticRow, Public, bool, ScreenPointToWorldPointInRectangle, \
        (RectTransform * rect, Vector2 screenPoint, Camera * cam, Vector3 * worldPoint), (rect, screenPoint, cam, worldPoint)) \
    X(RectTransformUtility, StaticRow, Public, bool, ScreenPointToLocalPointInRectangle, \
        (RectTransform * rect, Vector2 screenPoint, Camera * cam, Vector2 * localPoint), (rect, screenPoint, cam, localPoint)) \
    X(RectTransformUtility, StaticRow, Public, void, FlipLayoutOnAxis, (RectTransform * rect, int32_t axis, bool keepPositioning, bool recursive), \
        (rect, axis, keepPositioning, recursive)) \
    X(RectTransformUtility, StaticRow, Public, void, FlipLayoutAxes, (RectTransform * rect, bool keepPositioning, bool recursive), \
        (rect, keepPositioning, recursive)) \
    X(RectTransformUtility, StaticRow, Public, Vector2, GetTransposed, (Vector2 input), (input))

// Holds only static functions and one static array. The camera may be null in the ray functions,
// which then use a fixed direction along +z.
struct RectTransformUtility : ScriptObject
{
    // A garbage-collected array, filled in by StaticConstruct and null until that has run. It is
    // registered as a static field under the same name.
    static inline ScriptArrayOf<Vector3>* s_Corners = nullptr;

    TEVLO_RECT_TRANSFORM_UTILITY_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* cam)
    {
        // The point arrives by value, so its address can be handed on without the caller's
        // variable being exposed.
        return INTERNAL_CALL_RectangleContainsScreenPoint(rect, &screenPoint, cam);
    }
    static Vector2 PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas);
    static Ray ScreenPointToRay(Camera* cam, Vector2 screenPos);
    // Gives the point where the screen ray meets the rect's endless plane, whether or not it lies
    // within the edges. The output is zeroed first and stays so when false is returned; a null
    // rect raises an exception.
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector3* worldPoint);
    // The same hit turned into the rect's local space, with x and y measured from its pivot.
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector2* localPoint);
    // Applying it twice gives back the former layout, apart from rounding. With keepPositioning
    // only the pivot of the rect itself is mirrored, but with recursive its children still flip in
    // full.
    static void FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    static void FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);
    // Swaps the two components, so (3, 7) gives (7, 3).
    static Vector2 GetTransposed(Vector2 input) { return {input.y, input.x}; }
    static void StaticConstruct();
};

// The camera is asked of the root canvas, so a nested canvas reports its root's camera and not one
// of its own. INTERNAL_GetGraphicSettings fetches two settings in one call and writes through both
// pointers without a check, so its callers must pass valid addresses.
#define TEVLO_CANVAS_MEMBERS(X) \
    X(Canvas, Call, Public, RenderMode, get_renderMode, (), (), { return RenderMode(SelfCanvas(self).GetRenderMode()); }) \
    X(Canvas, Call, Public, bool, get_isRootCanvas, (), (), { return SelfCanvas(self).IsRootCanvas(); }) \
    X(Canvas, Call, Public, Camera*, get_worldCamera, (), (), \
        { return static_cast<Camera*>(ObjectToScriptingObject(SelfCanvas(self).GetRootCanvas()->GetCamera())); }) \
    X(Canvas, Call, Public, float, get_scaleFactor, (), (), { return SelfCanvas(self).GetScaleFactor(); }) \
    X(Canvas, Call, Public, void, set_scaleFactor, (float value), (value), { SelfCanvas(self).SetScaleFactor(value); }) \
    X(Canvas, Call, Public, float, get_referencePixelsPerUnit, (), (), { return SelfCanvas(self).GetReferencePixelsPerUnit(); }) \
    X(Canvas, Call, Public, void, set_referencePixelsPerUnit, (float value), (value), \
        { SelfCanvas(self).SetReferencePixelsPerUnit(value); }) \
    X(Canvas, Call, Public, bool, get_pixelPerfect, (), (), { return SelfCanvas(self).GetPixelPerfect(); }) \
    X(Canvas, NativeCall, Private, void, INTERNAL_GetGraphicSettings, (bool* pixelPerfect, float* referencePixelsPerUnit), \
        (pixelPerfect, referencePixelsPerUnit), { GraphicSettings(SelfCanvas(self), *pixelPerfect, *referencePixelsPerUnit); }) \
    X(Canvas, Call, Public, int32_t, get_renderOrder, (), (), { return CanvasRenderOrder(SelfCanvas(self)); }) \
    X(Canvas, Call, Public, int32_t, get_sortingOrder, (), (), { return int32_t(SelfCanvas(self).GetSortingOrder()); }) \
    X(Canvas, Call, Public, int32_t, get_cachedSortingLayerValue, (), (), \
        { return int32_t(SelfCanvas(self).GetCachedSortingLayerValue()); }) \
    X(Canvas, StaticCall, Public, Material*, GetDefaultCanvasMaterial, (), (), \
        { return static_cast<Material*>(ObjectToScriptingObject(::UI::GetDefaultCanvasMaterial())); }) \
    X(Canvas, StaticCall, Public, Material*, GetDefaultCanvasTextMaterial, (), (), \
        { return static_cast<Material*>(ObjectToScriptingObject(::UI::GetDefaultCanvasTextMaterial())); }) \
    X(Canvas, StaticRow, Public, void, add_willRenderCanvases, (WillRenderCanvases * value), (value)) \
    X(Canvas, StaticRow, Public, void, remove_willRenderCanvases, (WillRenderCanvases * value), (value)) \
    X(Canvas, StaticRow, Private, void, SendWillRenderCanvases, (), ()) \
    X(Canvas, StaticRow, Public, void, ForceUpdateCanvases, (), ())

// Properties are read from the engine's canvas on each call; the struct itself adds only the
// static event and the functions that change or raise it.
struct Canvas : Behaviour
{
    // One event for all canvases, registered by address as the script class's static field. Null
    // while there are no handlers.
    static inline WillRenderCanvases* willRenderCanvases = nullptr;

    TEVLO_CANVAS_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    static void add_willRenderCanvases(WillRenderCanvases* value);
    // A handler that is not subscribed leaves the event as it was.
    static void remove_willRenderCanvases(WillRenderCanvases* value);
    static void SendWillRenderCanvases();
    // Raises the same event at once instead of waiting for the engine, so the handlers have
    // finished their work when this returns. Called from within a handler, it would raise the
    // event again from inside itself.
    static void ForceUpdateCanvases() { SendWillRenderCanvases(); }
};

// A component that decides whether a screen point that hit a graphic's rect
// really hits it (canvas groups, masks, images).
struct ICanvasRaycastFilter : ScriptObject
{
};

// Three properties come from the engine. IsRaycastLocationValid is a hand-written row that also
// fulfils the interface's method, so its name and parameters must match the abstract one
// registered for ICanvasRaycastFilter.
#define TEVLO_CANVAS_GROUP_MEMBERS(X) \
    X(CanvasGroup, Call, Public, bool, get_interactable, (), (), { return SelfCanvasGroup(self).GetInteractable(); }) \
    X(CanvasGroup, Call, Public, bool, get_blocksRaycasts, (), (), { return SelfCanvasGroup(self).GetBlocksRaycasts(); }) \
    X(CanvasGroup, Call, Public, bool, get_ignoreParentGroups, (), (), { return SelfCanvasGroup(self).GetIgnoreParentGroups(); }) \
    X(CanvasGroup, Row, Public, bool, IsRaycastLocationValid, (Vector2 sp, Camera * eventCamera), (sp, eventCamera))

// As a raycast filter the group ignores both the point and the camera: it accepts every location
// while it blocks raycasts and none while it does not.
struct CanvasGroup : Component
{
    TEVLO_CANVAS_GROUP_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    bool IsRaycastLocationValid(Vector2, Camera*) { return get_blocksRaycasts(); }
};

// SetVertices appears twice, told apart by its parameters, and each overload has its own internal
// call. GetColor copies the native colour bit by bit, which compiles only while both colour types
// have the same size. A null material or texture goes to the renderer as null instead of raising
// an exception.
#define TEVLO_CANVAS_RENDERER_MEMBERS(X) \
    X(CanvasRenderer, Row, Public, void, SetColor, (Color color), (color)) \
    X(CanvasRenderer, StaticCall, Private, void, INTERNAL_CALL_SetColor, (CanvasRenderer * self, Color * color), (self, color), \
        { SelfCanvasRenderer(self).SetColor(ScriptValueAs<ColorRGBAf>(ScriptingNullCheck(color))); }) \
    X(CanvasRenderer, Call, Public, Color, GetColor, (), (), { return std::bit_cast<Color>(SelfCanvasRenderer(self).GetColor()); }) \
    X(CanvasRenderer, Call, Public, void, set_isMask, (bool value), (value), { SelfCanvasRenderer(self).SetIsMask(value); }) \
    X(CanvasRenderer, Call, Public, void, SetMaterial, (Material * material, Texture * texture), (material, texture), \
        { SelfCanvasRenderer(self).SetMaterial(ScriptingObjectToObjectOrNull<::Material>(material), ScriptingObjectToObjectOrNull<::Texture>(texture)); }) \
    X(CanvasRenderer, Row, Public, void, SetVertices, (ScriptListOf<UIVertex> * vertices), (vertices)) \
    X(CanvasRenderer, Row, Public, void, SetVertices, (ScriptArrayOf<UIVertex> * vertices, int32_t size), (vertices, size)) \
    X(CanvasRenderer, Call, Private, void, SetVerticesInternal, (ScriptObject * vertices), (vertices), \
        { SetVerticesFromList(SelfCanvasRenderer(self), vertices); }) \
    X(CanvasRenderer, Call, Private, void, SetVerticesInternalArray, (ScriptArrayOf<UIVertex> * vertices, int32_t size), (vertices, size), \
        { SetVerticesFromArray(SelfCanvasRenderer(self), vertices, size); }) \
    X(CanvasRenderer, Call, Public, void, Clear, (), (), { SelfCanvasRenderer(self).Clear(); }) \
    X(CanvasRenderer, Call, Public, int32_t, get_absoluteDepth, (), (), { return SelfCanvasRenderer(self).GetAbsoluteDepth(); })

// Takes vertices by three routes: a script list, a script array with a count, or native memory
// written in place. The three share one upper limit, and going over it logs a warning and submits
// nothing.
struct CanvasRenderer : Component
{
    TEVLO_CANVAS_RENDERER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void SetColor(Color color) { INTERNAL_CALL_SetColor(this, &color); }
    // Raises an exception for a null list. A list over the limit is emptied, which the caller sees
    // afterwards.
    void SetVertices(ScriptListOf<UIVertex>* vertices);
    // The count is separate from the array's length, so an array kept for reuse can be longer than
    // what is drawn.
    void SetVertices(ScriptArrayOf<UIVertex>* vertices, int32_t size);
    // For the engine's own graphics, SetVertices without a list to copy: the
    // renderer's room for `count` vertices (none for 0, or past the limit
    // SetVertices warns of), which the caller writes in full before
    // VerticesWritten. No script code may run in between.
    UIVertex* VerticesToWrite(int32_t count);
    // Closes what VerticesToWrite began. The pair must stay together: the buffer belongs to the
    // renderer, and the pointer is not to be kept after this call.
    void VerticesWritten();

private:
    // Leaves the limit to VerticesToWrite, which replaces an excessive count with 0 before coming
    // here. Calling it directly would skip that.
    UIVertex* VerticesToWriteUnchecked(int32_t count);
};

// A value whose calls do nothing. Its one private byte is what an empty
// value occupies; no call reads it.
struct DrivenRectTransformTracker
{
    uint8_t m_Unused;
    // Nothing is recorded, so there is nothing for Clear to undo and the order of the two calls
    // does not matter.
    void Add(Object* driver, RectTransform* rectTransform, DrivenTransformProperties drivenProperties);
    void Clear();
};

// Declares the entry functions from the same lists as the members, so a signature changed in a
// list changes here with it.
TEVLO_RECT_TRANSFORM_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_RECT_TRANSFORM_UTILITY_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_CANVAS_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_CANVAS_GROUP_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_CANVAS_RENDERER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

void RegisterUIScriptClasses(ScriptImage* image, ScriptClass* behaviour, ScriptClass* component);
// The internal calls of the five classes, derived from their member lists.
InternalCallGroup GetUIBindings();
} // namespace TevloEngine
