/*
 * Builds the rect transform and canvas operations on top of the internal calls, and registers the
 * UI types with the script runtime. Rect edits read a Vector2, change one axis and write it back
 * through the property setters, so the engine sees a series of single-property changes. Screen
 * points become rays, then world points on the rect's plane, then local points. Vertex uploads
 * pass a count limit before they reach the native renderer. The two static events are kept as
 * combined delegates and raised only while the field is not null. Registration runs in dependency
 * order, since later types name earlier ones.
 */
#include "ScriptApi/UI/UIScriptClasses.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Core/TevloString.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace TevloEngine
{
namespace
{
float AxisValue(Vector2 v, int32_t axis) { return axis == 0 ? v.x : v.y; }
// Works on a copy, so a setter can change one axis and keep the other: (3, 7) with axis 1 and
// value 9 gives (3, 9). Any axis other than 0 means y.
Vector2 WithComponent(Vector2 v, int32_t axis, float value)
{
    if (axis == 0)
        v.x = value;
    else
        v.y = value;
    return v;
}

// A bad array is logged, not thrown, and the caller then returns with the array untouched. A
// longer array passes; only its first four elements are written.
bool CornersUsable(ScriptArrayOf<Vector3>* corners, const char* message)
{
    if (corners == nullptr || corners->length < 4)
    {
        Debug::LogError(ScriptStringNew(message));
        return false;
    }
    return true;
}

// Null when the transform is not a RectTransform, which lets the flips step over plain Transform
// children and GetParentSize treat such a parent as having no size.
RectTransform* AsRectTransform(Transform* t)
{
    return static_cast<RectTransform*>(AsClassOrNull(t, ::ScriptClassSlot<RectTransform>::klass));
}
} // namespace

void ReapplyDrivenProperties::Invoke(RectTransform* driven)
{
    // An object argument is passed as the reference itself, not as the address of the local that
    // holds it.
    void* args[] = {driven};
    ScriptDelegateInvoke(this, args);
}
void WillRenderCanvases::Invoke() { ScriptDelegateInvoke(this, nullptr); }

// ---- RectTransform

void RectTransform::GetLocalCorners(ScriptArrayOf<Vector3>* corners)
{
    if (!CornersUsable(corners, "Calling GetLocalCorners with an array that is null or has less than 4 elements."))
        return;
    const Rect r = get_rect();
    const float x = r.m_XMin, y = r.m_YMin, w = r.m_Width, h = r.m_Height;
    // Clockwise from the corner at the minimum of both axes. A rect at (-50, -25) of size 100 by
    // 50 gives (-50, -25), (-50, 25), (50, 25), (50, -25).
    corners->Data()[0] = Vector3{x, y, 0.0f};
    corners->Data()[1] = Vector3{x, y + h, 0.0f};
    corners->Data()[2] = Vector3{x + w, y + h, 0.0f};
    corners->Data()[3] = Vector3{x + w, y, 0.0f};
}

void RectTransform::GetWorldCorners(ScriptArrayOf<Vector3>* corners)
{
    // Checked here as well as in GetLocalCorners so that the logged message names the method the
    // script called, and so that the loop below does not index a bad array.
    if (!CornersUsable(corners, "Calling GetWorldCorners with an array that is null or has less than 4 elements."))
        return;
    // The array doubles as working space: the local corners go in first and each is then replaced
    // by its world position.
    GetLocalCorners(corners);
    for (int i = 0; i < 4; ++i)
        corners->Data()[i] = TransformPoint(corners->Data()[i]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectTransformEdge edge, float inset, float size)
{
    const int32_t axis = (edge == RectTransformEdge::Top || edge == RectTransformEdge::Bottom) ? 1 : 0;
    const bool far = edge == RectTransformEdge::Top || edge == RectTransformEdge::Right;
    const float v = far ? 1.0f : 0.0f;
    set_anchorMin(WithComponent(get_anchorMin(), axis, v));
    set_anchorMax(WithComponent(get_anchorMax(), axis, v));
    set_sizeDelta(WithComponent(get_sizeDelta(), axis, size));
    const float pivot = AxisValue(get_pivot(), axis);
    const float position = far ? -inset - size * (1.0f - pivot) : inset + size * pivot;
    set_anchoredPosition(WithComponent(get_anchoredPosition(), axis, position));
}

// The size delta is what the rect has beyond the span of its anchors, so the span's share of the
// parent is taken off. With a parent 800 wide, anchors at 0.25 and 0.75 and a wanted size of 500,
// the delta is 500 - 800 * 0.5 = 100. Anchors that coincide give a delta equal to the size.
void RectTransform::SetSizeWithCurrentAnchors(RectTransformAxis axisValue, float size)
{
    const int32_t axis = int32_t(axisValue);
    const float span = AxisValue(get_anchorMax(), axis) - AxisValue(get_anchorMin(), axis);
    set_sizeDelta(WithComponent(get_sizeDelta(), axis, size - AxisValue(GetParentSize(), axis) * span));
}

Vector2 RectTransform::GetParentSize()
{
    RectTransform* parent = AsRectTransform(get_parent());
    // With no rect transform above, the size counts as zero, and SetSizeWithCurrentAnchors then
    // writes the wanted size as the delta whatever the anchors are.
    if (!Object::op_Implicit(parent))
        return Vector2{0.0f, 0.0f};
    const Rect r = parent->get_rect();
    return Vector2{r.m_Width, r.m_Height};
}

void RectTransform::add_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    // Combining makes a new delegate and leaves the old one as it was, so the result has to be
    // stored back. A handler added twice is called twice.
    reapplyDrivenProperties = static_cast<ReapplyDrivenProperties*>(ScriptDelegateCombine(reapplyDrivenProperties, value));
}
void RectTransform::remove_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    // Removing the last handler leaves null, the state SendReapplyDrivenProperties tests for.
    reapplyDrivenProperties = static_cast<ReapplyDrivenProperties*>(ScriptDelegateRemove(reapplyDrivenProperties, value));
}
void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    if (reapplyDrivenProperties != nullptr)
        ScriptCall<&ReapplyDrivenProperties::Invoke>(reapplyDrivenProperties, driven);
}

// ---- RectTransformUtility

void RectTransformUtility::StaticConstruct()
{
    // Registered below as the class's .cctor, so the runtime runs it rather than the native code
    // here. Four elements are what GetWorldCorners asks for.
    s_Corners = static_cast<ScriptArrayOf<Vector3>*>(ScriptArrayNew(::ScriptClassSlot<Vector3>::klass, 4));
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas)
{
    Vector2 output{0.0f, 0.0f};
    INTERNAL_CALL_PixelAdjustPoint(&point, elementTransform, canvas, &output);
    return output;
}

Ray RectTransformUtility::ScreenPointToRay(Camera* cam, Vector2 screenPos)
{
    // Without a camera, screen coordinates are taken as world x and y, and the ray starts at z
    // -100 and runs along +z: (300, 200) starts at (300, 200, -100).
    if (Object::op_Inequality(cam, nullptr))
        return cam->ScreenPointToRay(Vector3{screenPos.x, screenPos.y, 0.0f});
    Ray ray;
    ray.Construct(Vector3{screenPos.x, screenPos.y, -100.0f}, Vector3{0.0f, 0.0f, 1.0f});
    return ray;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector3* worldPoint)
{
    *ScriptNullCheck(worldPoint) = Vector3{0.0f, 0.0f, 0.0f};
    const Ray ray = ScreenPointToRay(cam, screenPoint);
    ScriptNullCheck(rect);
    Plane plane;
    // The plane goes through the rect's position and faces along its rotated back vector, so a
    // turned rect is hit where its tilted surface lies, not at a fixed depth. The rect's extent
    // plays no part: a point outside its edges still gives a result.
    plane.Construct(Quaternion::op_MultiplyPoint(rect->get_rotation(), Vector3::get_back()), rect->get_position());
    float enter = 0.0f;
    Ray copy = ray;
    // On a miss the output keeps the zero vector written at the start, so callers must go by the
    // return value.
    if (!plane.Raycast(copy, &enter))
        return false;
    *worldPoint = copy.GetPoint(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector2* localPoint)
{
    *ScriptNullCheck(localPoint) = Vector2{0.0f, 0.0f};
    Vector3 world{0.0f, 0.0f, 0.0f};
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, &world))
        return false;
    // The hit lies in the rect's own plane, so local z carries nothing and is dropped. The result
    // is measured from the rect transform's origin, not from a corner.
    const Vector3 local = rect->InverseTransformPoint(world);
    *localPoint = Vector2{local.x, local.y};
    return true;
}

// Mirrors the layout along one axis. Children are flipped first and always with keepPositioning
// false, so that flag spares only the rect the caller named. A plain Transform child is passed
// over together with everything below it.
void RectTransformUtility::FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (Object::op_Equality(rect, nullptr))
        return;
    if (recursive)
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            if (RectTransform* child = AsRectTransform(rect->GetChild(i)))
                FlipLayoutOnAxis(child, axis, false, true);
    rect->set_pivot(WithComponent(rect->get_pivot(), axis, 1.0f - AxisValue(rect->get_pivot(), axis)));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(WithComponent(rect->get_anchoredPosition(), axis, -AxisValue(rect->get_anchoredPosition(), axis)));
    // Both anchors are read before either is written, because each new value comes from the
    // other's old one. Anchors 0.1 and 0.4 become 0.6 and 0.9, which keeps the minimum below the
    // maximum.
    const Vector2 min = rect->get_anchorMin();
    const Vector2 max = rect->get_anchorMax();
    rect->set_anchorMin(WithComponent(min, axis, 1.0f - AxisValue(max, axis)));
    rect->set_anchorMax(WithComponent(max, axis, 1.0f - AxisValue(min, axis)));
}

void RectTransformUtility::FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (Object::op_Equality(rect, nullptr))
        return;
    if (recursive)
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            if (RectTransform* child = AsRectTransform(rect->GetChild(i)))
                FlipLayoutAxes(child, false, true);
    // Pivot and size swap axes even with keepPositioning, which holds back only the position and
    // the anchors. A size delta of (100, 30) becomes (30, 100).
    rect->set_pivot(GetTransposed(rect->get_pivot()));
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}

// ---- Canvas

void Canvas::add_willRenderCanvases(WillRenderCanvases* value)
{
    willRenderCanvases = static_cast<WillRenderCanvases*>(ScriptDelegateCombine(willRenderCanvases, value));
}
void Canvas::remove_willRenderCanvases(WillRenderCanvases* value)
{
    willRenderCanvases = static_cast<WillRenderCanvases*>(ScriptDelegateRemove(willRenderCanvases, value));
}
void Canvas::SendWillRenderCanvases()
{
    if (willRenderCanvases != nullptr)
        ScriptCall<&WillRenderCanvases::Invoke>(willRenderCanvases);
}

// ---- CanvasRenderer

namespace
{
// The highest count still accepted: 65535 vertices are drawn and 65536 are refused whole, not cut
// down to the limit.
constexpr int32_t kMaxElementVertices = 65535;

void WarnTooManyVertices(CanvasRenderer* renderer)
{
    const FormatArg args[] = {FormatArg::Int(kMaxElementVertices)};
    Debug::LogWarningContext(FormatToScriptString("Number of vertices set exceeds {0}, rendering of this element will be skipped", args, 1),
        renderer);
}
} // namespace

void CanvasRenderer::SetVertices(ScriptListOf<UIVertex>* vertices)
{
    ScriptNullCheck(vertices);
    if (vertices->_size > kMaxElementVertices)
    {
        WarnTooManyVertices(this);
        // The caller's own list is emptied, not a copy. The version goes up with it, as for any
        // change to a script list, so that an enumeration in progress notices.
        vertices->_size = 0;
        ++vertices->_version;
    }
    SetVerticesInternal(vertices);
}

void CanvasRenderer::SetVertices(ScriptArrayOf<UIVertex>* vertices, int32_t size)
{
    if (size > kMaxElementVertices)
    {
        WarnTooManyVertices(this);
        // Only the local count drops to zero; unlike the list overload, the script's array keeps
        // its contents. The internal call is still made, with no vertices.
        size = 0;
    }
    SetVerticesInternalArray(vertices, size);
}

UIVertex* CanvasRenderer::VerticesToWrite(int32_t count)
{
    if (count > kMaxElementVertices)
    {
        WarnTooManyVertices(this);
        // Asking for zero keeps one path for both cases, so the caller gets no room to write and
        // must not write its vertices.
        count = 0;
    }
    return VerticesToWriteUnchecked(count);
}

void DrivenRectTransformTracker::Add(Object*, RectTransform*, DrivenTransformProperties) {}
void DrivenRectTransformTracker::Clear() {}

// Order matters here. The enums and delegates come before the classes whose members mention them,
// and ICanvasRaycastFilter before CanvasGroup, which reads its class slot. Transform must already
// be registered, since its slot supplies the base of RectTransform; the other component bases come
// in as arguments.
void RegisterUIScriptClasses(ScriptImage* image, ScriptClass* behaviour, ScriptClass* component)
{
    const char* const ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    constexpr uint32_t kPrivateStatic = kScriptFieldPrivate | kScriptFieldStatic;
    ScriptRegisterEnum<RenderMode>(image, ns, "RenderMode",
        {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay}, {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
            {"WorldSpace", RenderMode::WorldSpace}});
    using P = DrivenTransformProperties;
    // The flags record marks the enum as a set of bits for script code, so that combined values
    // are treated as such.
    AddClassRecord(ScriptRegisterEnum<DrivenTransformProperties>(image, ns, "DrivenTransformProperties",
        {{"None", P::None}, {"All", P::All}, {"AnchoredPositionX", P::AnchoredPositionX}, {"AnchoredPositionY", P::AnchoredPositionY},
            {"AnchoredPositionZ", P::AnchoredPositionZ}, {"Rotation", P::Rotation}, {"ScaleX", P::ScaleX}, {"ScaleY", P::ScaleY},
            {"ScaleZ", P::ScaleZ}, {"AnchorMinX", P::AnchorMinX}, {"AnchorMinY", P::AnchorMinY}, {"AnchorMaxX", P::AnchorMaxX},
            {"AnchorMaxY", P::AnchorMaxY}, {"SizeDeltaX", P::SizeDeltaX}, {"SizeDeltaY", P::SizeDeltaY}, {"PivotX", P::PivotX},
            {"PivotY", P::PivotY}, {"AnchoredPosition", P::AnchoredPosition}, {"AnchoredPosition3D", P::AnchoredPosition3D},
            {"Scale", P::Scale}, {"AnchorMin", P::AnchorMin}, {"AnchorMax", P::AnchorMax}, {"Anchors", P::Anchors},
            {"SizeDelta", P::SizeDelta}, {"Pivot", P::Pivot}}),
        FlagsRecord());
    // The slash in a name marks a type nested in another, here Edge inside RectTransform.
    ScriptRegisterEnum<RectTransformEdge>(image, ns, "RectTransform/Edge",
        {{"Left", RectTransformEdge::Left}, {"Right", RectTransformEdge::Right}, {"Top", RectTransformEdge::Top},
            {"Bottom", RectTransformEdge::Bottom}});
    ScriptRegisterEnum<RectTransformAxis>(image, ns, "RectTransform/Axis",
        {{"Horizontal", RectTransformAxis::Horizontal}, {"Vertical", RectTransformAxis::Vertical}});
    ScriptClassBuilder<ReapplyDrivenProperties>(image, ns, "RectTransform/ReapplyDrivenProperties", corlib.multicastDelegateClass, kSealed)
        .Method<&ReapplyDrivenProperties::Invoke>("Invoke", kScriptMethodPublic | kScriptMethodVirtual);
    ScriptClassBuilder<WillRenderCanvases>(image, ns, "Canvas/WillRenderCanvases", corlib.multicastDelegateClass, kSealed)
        .Method<&WillRenderCanvases::Invoke>("Invoke", kScriptMethodPublic | kScriptMethodVirtual);
    // The member list expands to further calls on the same builder, which is why the chain has no
    // semicolon before it.
    ScriptClassBuilder<RectTransform>(image, ns, "RectTransform", ::ScriptClassSlot<Transform>::klass, kSealed)
        .StaticField("reapplyDrivenProperties", &RectTransform::reapplyDrivenProperties, kPrivateStatic)
        TEVLO_RECT_TRANSFORM_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<RectTransformUtility>(image, ns, "RectTransformUtility", corlib.objectClass, kSealed)
        .StaticField("s_Corners", &RectTransformUtility::s_Corners, kPrivateStatic)
        .Method<&RectTransformUtility::StaticConstruct>(".cctor", kScriptMethodPrivate)
        TEVLO_RECT_TRANSFORM_UTILITY_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<Canvas>(image, ns, "Canvas", behaviour, kSealed)
        .StaticField("willRenderCanvases", &Canvas::willRenderCanvases, kPrivateStatic)
        TEVLO_CANVAS_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<ICanvasRaycastFilter>(image, ns, "ICanvasRaycastFilter", nullptr,
        kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract)
        .AbstractMethod<bool, Vector2, Camera*>("IsRaycastLocationValid");
    ScriptClassBuilder<CanvasGroup>(image, ns, "CanvasGroup", component, kSealed)
        .Interface(::ScriptClassSlot<ICanvasRaycastFilter>::klass)
        TEVLO_CANVAS_GROUP_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<CanvasRenderer>(image, ns, "CanvasRenderer", component, kSealed)
        TEVLO_CANVAS_RENDERER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<DrivenRectTransformTracker>(image, ns, "DrivenRectTransformTracker", corlib.valueTypeClass)
        .Field("m_Unused", &DrivenRectTransformTracker::m_Unused, kScriptFieldPrivate)
        .Method<&DrivenRectTransformTracker::Add>("Add")
        .Method<&DrivenRectTransformTracker::Clear>("Clear");
}
} // namespace TevloEngine
