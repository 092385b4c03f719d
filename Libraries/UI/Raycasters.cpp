/*
 * Turns a screen point into a list of hits: colliders met by a physics ray through a camera, or
 * the graphics of one canvas that lie under the point. Each raycaster appends RaycastResult values
 * to the caller's list and leaves the list as it was when it has no camera or canvas to work with.
 * For a canvas, Raycast first gets a blocking distance from physics, then has RaycastGraphics
 * collect and sort the graphics, then drops those that face away or lie at or beyond the blocker.
 * Under no camera the search is narrowed by screen bounds cached in file-wide state and checked
 * against change counters before use.
 */
#include "Libraries/UI/Raycasters.h"
#include <cfloat>
#include <cmath>
#include <vector>
#include "Libraries/UI/Graphic.h"
#include "Libraries/UI/GraphicRegistry.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptListSort.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/UI/UIEventQueries.h"
#include "ScriptApi/UI/UIScriptClasses.h"

namespace TevloEngine
{
namespace raycasters_detail
{
bool Live(Object* o) { return Object::op_Implicit(o); }

// For a struct such as RaycastResult, `value` is the address of the element; for a list of Graphic
// references it is the object pointer itself.
void AppendValue(ScriptList* list, void* value) { ScriptListAdd(ScriptNullCheck(list), value); }

void ClearList(ScriptList* list) { ScriptListClear(ScriptNullCheck(list)); }

// Call this just before appending the result: the index is the list's size at that moment, so the
// third hit in the list gets index 2, whichever raycaster added the first two. Fields not set here
// start at zero and are filled in by the callers that know them.
EventSystems::RaycastResult Hit(GameObject* go, EventSystems::BaseRaycaster* module, float distance, ScriptList* list)
{
    EventSystems::RaycastResult r{};
    r.m_GameObject = go;
    r.module = module;
    r.distance = distance;
    r.index = float(list->_size);
    return r;
}

Vector3 V3(Vector2 v) { return Vector3{v.x, v.y, 0.0f}; }
Vector2 V2(Vector3 v) { return Vector2{v.x, v.y}; }
} // namespace raycasters_detail

namespace EventSystems
{
using namespace raycasters_detail;

// ---- PhysicsRaycaster

void PhysicsRaycaster::Construct()
{
    MonoBehaviour::Construct();
    m_EventMask = kNoEventMaskSet;
}

// The camera on the same object is kept once found and looked up again after it is destroyed. The
// main camera is a fallback that is returned but not stored, so a later change of main camera is
// picked up.
Camera* PhysicsRaycaster::get_eventCamera()
{
    if (!Live(m_EventCamera))
        m_EventCamera = GetComponent<Camera>();
    return Live(m_EventCamera) ? m_EventCamera : Camera::get_main();
}

// The camera's depth as an integer: 2.9 gives 2 and -1.5 gives -1. With no live camera the answer
// is 16777215.
int32_t PhysicsRaycaster::get_depth()
{
    Camera* camera = EventCamera();
    if (!Live(camera))
        return 0xFFFFFF;
    const float depth = camera->get_depth();
    // Truncated toward zero; a depth outside the integers saturates.
    if (std::isnan(depth))
        return 0;
    // As a float, 2147483647 rounds up to 2147483648, so this test catches every value too large
    // for the cast below, whose result would otherwise be undefined.
    if (depth >= 2147483647.0f)
        return INT32_MAX;
    if (depth <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(depth);
}

// A layer must be in both masks to be hit. The default event mask of -1 has every bit set, so it
// leaves the camera's culling mask unchanged; without a camera there is nothing to narrow and -1
// itself is returned.
int32_t PhysicsRaycaster::get_finalEventMask()
{
    Camera* camera = EventCamera();
    return Live(camera) ? (camera->get_cullingMask() & m_EventMask) : kNoEventMaskSet;
}

void PhysicsRaycaster::Raycast(PointerEventData* eventData, ScriptListOf<RaycastResult>* resultAppendList)
{
    Camera* camera = EventCamera();
    if (!Live(camera))
        return;
    const Ray ray = camera->ScreenPointToRay(V3(ScriptNullCheck(eventData)->get_position()));
    // The ray is as long as the space between the clip planes: near 0.5 and far 100 give 99.5.
    const float distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    ScriptArrayOf<RaycastHit>* hits = Physics::RaycastAll(ray.m_Origin, ray.m_Direction, distance, get_finalEventMask());
    if (hits == nullptr)
        return;
    // The sort below works in place on the returned array. Its strict comparison leaves hits at
    // equal distance in the order the query gave them.
    const intptr_t count = ScriptArrayLength(hits);
    RaycastHit* data = hits->Data();
    // Nearest first; a stable insertion sort over the few hits of one ray.
    for (intptr_t i = 1; i < count; ++i)
        for (intptr_t j = i; j > 0 && data[j].m_Distance < data[j - 1].m_Distance; --j)
            std::swap(data[j], data[j - 1]);
    for (intptr_t i = 0; i < count; ++i)
    {
        // The game object is read through the collider, so a hit whose collider is gone has to be
        // passed over first.
        if (!Live(data[i].m_Collider))
            continue;
        RaycastResult r = Hit(data[i].m_Collider->get_gameObject(), this, data[i].m_Distance, resultAppendList);
        r.worldPosition = data[i].m_Point;
        r.worldNormal = data[i].m_Normal;
        AppendValue(resultAppendList, &r);
    }
}

// Works like the 3D cast, with three differences: the ray loses its z on the way into the 2D
// query, the hits are appended in the order the query returns them, and a sprite's sorting values
// are copied into the result.
void Physics2DRaycaster::Raycast(PointerEventData* eventData, ScriptListOf<RaycastResult>* resultAppendList)
{
    Camera* camera = EventCamera();
    if (!Live(camera))
        return;
    const Ray ray = camera->ScreenPointToRay(V3(ScriptNullCheck(eventData)->get_position()));
    const float distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    ScriptArrayOf<RaycastHit2D>* hits = Physics2D::RaycastAll(V2(ray.m_Origin), V2(ray.m_Direction), distance, get_finalEventMask());
    if (hits == nullptr)
        return;
    const intptr_t count = ScriptArrayLength(hits);
    for (intptr_t i = 0; i < count; ++i)
    {
        RaycastHit2D& h = hits->Data()[i];
        if (!Live(h.m_Collider))
            continue;
        GameObject* go = h.m_Collider->get_gameObject();
        // The distance is measured from the camera to the object's own position, not to the point
        // that was hit. A camera at z -10 and an object at (3, 4, -10) are 5 apart, wherever on
        // the collider the ray landed.
        const Vector3 from = camera->get_transform()->get_position();
        const Vector3 to = go->get_transform()->get_position();
        const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
        RaycastResult r = Hit(go, this, std::sqrt(dx * dx + dy * dy + dz * dz), resultAppendList);
        // A 2D hit has no depth, so the reported position and normal have z 0.
        r.worldPosition = V3(h.m_Point);
        r.worldNormal = V3(h.m_Normal);
        // Without a sprite renderer the sorting layer and order stay at the zeros that Hit gave
        // them.
        if (SpriteRenderer* sprite = go->GetComponent<SpriteRenderer>(); Live(sprite))
        {
            r.sortingLayer = sprite->get_sortingLayerID();
            r.sortingOrder = sprite->get_sortingOrder();
        }
        AppendValue(resultAppendList, &r);
    }
}
} // namespace EventSystems

namespace UI
{
using namespace raycasters_detail;
// Working list shared by every GraphicRaycaster. RaycastGraphics makes it on first use and empties
// it at the start of each cast, so its contents mean nothing between casts.
ScriptListOf<Graphic*>* GraphicRaycaster::s_SortedGraphics = nullptr;

// The results list is made here and reused by each Raycast, which empties it but does not create
// it.
void GraphicRaycaster::Construct()
{
    MonoBehaviour::Construct();
    m_IgnoreReversedGraphics = true;
    m_BlockingObjects = None;
    m_BlockingMask = kNoEventMaskSet;
    m_RaycastResults = static_cast<ScriptListOf<Graphic*>*>(
        ScriptNullCheck(ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<Graphic>::klass))));
}

Canvas* GraphicRaycaster::get_canvas()
{
    if (!Live(m_Canvas))
        m_Canvas = GetComponent<Canvas>();
    return m_Canvas;
}

// Null means that screen positions are used directly as pixels. An overlay canvas gives null, and
// so does a camera canvas whose camera is missing; a canvas in any other mode falls back to the
// main camera.
Camera* GraphicRaycaster::get_eventCamera()
{
    Canvas* canvas = get_canvas();
    if (!Live(canvas) || canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return nullptr;
    Camera* world = canvas->get_worldCamera();
    if (canvas->get_renderMode() == RenderMode::ScreenSpaceCamera && !Live(world))
        return nullptr;
    return Live(world) ? world : Camera::get_main();
}

// Only an overlay canvas has a priority of its own. The others report INT32_MIN, the lowest value
// there is, so they cannot rank above an overlay canvas by this number.
int32_t GraphicRaycaster::get_sortOrderPriority()
{
    Canvas* canvas = get_canvas();
    return Live(canvas) && canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay ? canvas->get_sortingOrder() : INT32_MIN;
}

// Follows the same rule as get_sortOrderPriority, with the canvas's render order as the value.
int32_t GraphicRaycaster::get_renderOrderPriority()
{
    Canvas* canvas = get_canvas();
    return Live(canvas) && canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay ? canvas->get_renderOrder() : INT32_MIN;
}

namespace
{
// The screen bounds of the graphics of one canvas's set under no camera, in
// the set's order (four floats each; a graphic that must take the full test
// at every point spans everything), and what they were worked out from: the
// set, its list and that list's version and count, the registry's and the
// transforms' change counts. While all of these are the same, a point outside
// a graphic's bounds is outside its rectangle, and only the graphics whose
// bounds hold the point need the full tests.
struct OverlayState
{
    // The set is also the key by which BoundsFor finds an entry. A list's size is not negative, so
    // a count of -1 marks an entry that can match no list.
    const IndexedSet* set = nullptr;
    const ScriptList* list = nullptr;
    const ScriptArray* items = nullptr;
    int32_t version = 0;
    int32_t count = -1;
    uint32_t registry = 0;
    uint32_t transforms = 0;
};
// The bounds lie in four runs of `count` floats (x min, y min, x max, y max),
// so that the test over all of them runs on whole vectors.
struct OverlayBounds : OverlayState
{
    std::vector<float> bounds;
};

// A few canvases are cast into each frame; one entry each, the oldest given up.
constexpr size_t kOverlayBoundsKept = 8;
// Entries are held by value, so adding or erasing one can move the others. A pointer from
// BoundsFor must not be used after code that may cast again.
std::vector<OverlayBounds> g_OverlayBounds;
std::vector<int32_t> g_Candidates;

// Compares identities and counters without looking at a single graphic, which makes it cheap
// enough to repeat after each candidate is tested.
bool SameState(const OverlayState& b, const IndexedSet* set)
{
    const ScriptList* list = set->m_List;
    return b.set == set && b.list == list && b.items == list->_items && b.version == list->_version && b.count == list->_size &&
        b.registry == GraphicRegistry::ChangeSerial() && b.transforms == TransformChangeSerial();
}

// The set's entry, worked out anew unless it still holds; null when working
// it out changed what it was worked out from (a rectangle brought up to date
// on the way moved others): the caller then tests every graphic in full.
const OverlayBounds* BoundsFor(IndexedSet* set)
{
    OverlayBounds* entry = nullptr;
    for (OverlayBounds& b : g_OverlayBounds)
        if (b.set == set)
            entry = &b;
    if (entry != nullptr && SameState(*entry, set))
        return entry;
    if (entry == nullptr)
    {
        // Making room comes before taking the new entry's address, because erasing from the front
        // shifts the entries behind it.
        if (g_OverlayBounds.size() >= kOverlayBoundsKept)
            g_OverlayBounds.erase(g_OverlayBounds.begin());
        entry = &g_OverlayBounds.emplace_back();
    }
    ScriptList* list = set->m_List;
    // The counters are read before the loop, since asking for a graphic's bounds can itself bring
    // transforms up to date and move these counts on.
    const uint32_t registry = GraphicRegistry::ChangeSerial();
    const uint32_t transforms = TransformChangeSerial();
    const int32_t version = list->_version;
    const int32_t count = list->_size;
    entry->set = set;
    // Marks the entry as not matching while it is being filled. If the function gives up below,
    // the half-made bounds cannot be taken for good ones by a later cast.
    entry->count = -1;
    entry->bounds.resize(size_t(count) * 4);
    float* runs = entry->bounds.data();
    // The list's size is read again on each pass because it can shrink while bounds are being
    // worked out; the check after the loop then rejects the entry.
    for (int32_t i = 0; i < count && i < list->_size; ++i)
    {
        float b[4];
        auto* graphic = static_cast<Graphic*>(set->At(i));
        if (!Live(graphic) || !ScreenBoundsWithoutCamera(graphic->get_rectTransform(), b))
        {
            b[0] = b[1] = -INFINITY;
            b[2] = b[3] = INFINITY;
        }
        // With 3 graphics, x min fills slots 0 to 2, y min 3 to 5, x max 6 to 8 and y max 9 to 11,
        // so x max of graphic 1 goes to 2 * 3 + 1 = 7.
        for (int r = 0; r < 4; ++r)
            runs[size_t(r) * size_t(count) + size_t(i)] = b[r];
    }
    if (registry != GraphicRegistry::ChangeSerial() || transforms != TransformChangeSerial() || version != list->_version ||
        count != list->_size)
        return nullptr;
    // The entry becomes valid from here on. The counts stored are those from before the loop,
    // which the check above has just shown to be unchanged.
    entry->list = list;
    entry->items = list->_items;
    entry->version = version;
    entry->count = count;
    entry->registry = registry;
    entry->transforms = transforms;
    return entry;
}

// The indices, in order, of the graphics whose bounds hold the point. Whole
// blocks are tested at once and only a block with a hit is looked into.
void FindCandidates(const OverlayBounds& b, Vector2 point, std::vector<int32_t>& out)
{
    out.clear();
    const size_t n = size_t(b.count);
    const float* minX = b.bounds.data();
    const float* minY = minX + n;
    const float* maxX = minY + n;
    const float* maxY = maxX + n;
    const float x = point.x, y = point.y;
    // Single & evaluates all four comparisons without branching, which lets the block loop be
    // vectorised. Points on an edge count as inside.
    auto inside = [&](size_t i) { return (x >= minX[i]) & (y >= minY[i]) & (x <= maxX[i]) & (y <= maxY[i]); };
    // With 70 graphics, indices 0 to 31 and 32 to 63 go through as blocks, and 64 to 69 are tested
    // one by one at the end.
    constexpr size_t kBlock = 32;
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
    {
        int any = 0;
        for (size_t j = i; j < i + kBlock; ++j)
            any |= int(inside(j));
        if (any != 0)
            for (size_t j = i; j < i + kBlock; ++j)
                if (inside(j))
                    out.push_back(int32_t(j));
    }
    for (; i < n; ++i)
        if (inside(i))
            out.push_back(int32_t(i));
}
} // namespace

void GraphicRaycaster::RaycastGraphics(Canvas* canvas, Camera* eventCamera, Vector2 pointerPosition, ScriptListOf<Graphic*>* results)
{
    if (s_SortedGraphics == nullptr)
        s_SortedGraphics = static_cast<ScriptListOf<Graphic*>*>(
            ScriptNullCheck(ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<Graphic>::klass))));
    // Emptied before the set is looked up, so a canvas with no registered graphics yields no
    // results instead of those of the previous cast.
    ClearList(s_SortedGraphics);
    if (IndexedSet* graphics = GraphicRegistry::FindGraphicsForCanvas(canvas))
    {
        // The full test, with the cheap checks first: a graphic that is destroyed or has depth -1
        // is out, then one whose rectangle misses the point. The graphic's own Raycast comes last
        // and goes through the virtual call, so that a script override has its say.
        auto test = [&](int32_t i) {
            auto* graphic = static_cast<Graphic*>(graphics->At(i));
            if (!Live(graphic) || graphic->get_depth() == -1)
                return;
            if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition, eventCamera))
                return;
            if (Support::Virtual<&Graphic::Raycast>(graphic, pointerPosition, eventCamera))
                AppendValue(s_SortedGraphics, graphic);
        };
        int32_t i = 0;
        // Under no camera the bounds pass over the graphics the point is not
        // near. A graphic's own Raycast may run script code that changes the
        // set or moves things: from then on every graphic is tested in full,
        // as if the bounds had never been.
        const bool pointIsNumber = !std::isnan(pointerPosition.x) && !std::isnan(pointerPosition.y);
        // A live camera or a NaN coordinate skips the bounds. They are worked out without a
        // camera, and NaN fails every comparison, which would rule out each graphic before its
        // full test.
        if (const OverlayBounds* bounds = Live(eventCamera) || !pointIsNumber ? nullptr : BoundsFor(graphics))
        {
            // A nested cast (from a graphic's Raycast) may replace the entries
            // and the candidate list: this one keeps its own copies.
            std::vector<int32_t> candidates;
            // Takes over the shared vector's storage and leaves an empty one behind, so a nested
            // cast fills a vector of its own. The swap after the loop hands the storage back for
            // reuse.
            candidates.swap(g_Candidates);
            FindCandidates(*bounds, pointerPosition, candidates);
            // Copies the counters but not the bounds, because the entry that `bounds` points to
            // may be gone after the first test.
            const OverlayState state = *bounds;
            size_t next = 0;
            while (next < candidates.size() && SameState(state, graphics))
            {
                i = candidates[next++];
                // Leaves i just past the graphic tested. With candidates 3, 7 and 12, if testing 7
                // changes the set, the loop stops with i at 8 and the plain loop below carries on
                // from there.
                test(i++);
            }
            // Nothing changed, so the graphics that were not candidates are known to be outside
            // and the plain loop is skipped.
            if (SameState(state, graphics))
                i = graphics->get_Count();
            candidates.swap(g_Candidates);
        }
        for (; i < graphics->get_Count(); ++i)
            test(i);
    }
    // Greater depth sorts first, so depth 7 comes before depth 3. Comparing instead of subtracting
    // avoids overflow for depths far apart.
    ScriptListSortWith(s_SortedGraphics, [](const void* a, const void* b) {
        const int32_t da = (*static_cast<Graphic* const*>(a))->get_depth();
        const int32_t db = (*static_cast<Graphic* const*>(b))->get_depth();
        return db < da ? -1 : (db > da ? 1 : 0);
    });
    for (int32_t i = 0; i < s_SortedGraphics->_size; ++i)
        AppendValue(results, s_SortedGraphics->Items()->Data()[i]);
}

void GraphicRaycaster::Raycast(EventSystems::PointerEventData* eventData, ScriptListOf<EventSystems::RaycastResult>* resultAppendList)
{
    Canvas* canvas = get_canvas();
    if (!Live(canvas))
        return;
    const Vector2 position = ScriptNullCheck(eventData)->get_position();
    Camera* camera = EventCamera();
    Vector2 normalized;
    if (!Live(camera))
    {
        // A screen with a side of 0 has no point on it.
        const int32_t width = Screen::get_width(), height = Screen::get_height();
        // Also keeps the division below from being by zero. On a screen 1920 wide, x 960 becomes
        // 0.5, and x -1 becomes negative and is refused.
        if (width <= 0 || height <= 0)
            return;
        normalized = Vector2{position.x / float(width), position.y / float(height)};
    }
    else
        normalized = V2(camera->ScreenToViewportPoint(V3(position)));
    // Written so that NaN is outside as well.
    if (!(normalized.x >= 0.0f && normalized.x <= 1.0f && normalized.y >= 0.0f && normalized.y <= 1.0f))
        return;

    // FLT_MAX stands for no blocker: any ordinary distance is smaller.
    float hitDistance = FLT_MAX;
    Ray ray{};
    if (Live(camera))
        ray = camera->ScreenPointToRay(V3(position));
    const RenderMode mode = canvas->get_renderMode();
    const BlockingObjects blocking = get_blockingObjects();
    // An overlay canvas is not placed in the scene, so colliders do not block it. The physics
    // queries also need the camera's ray.
    if (mode != RenderMode::ScreenSpaceOverlay && blocking != None && Live(camera))
    {
        const float distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
        if (blocking == ThreeD || blocking == All)
        {
            RaycastHit hit{};
            if (Physics::Raycast(ray.m_Origin, ray.m_Direction, &hit, distance, m_BlockingMask))
                hitDistance = hit.m_Distance;
        }
        if (blocking == TwoD || blocking == All)
        {
            const RaycastHit2D hit = Physics2D::RaycastWithMask(V2(ray.m_Origin), V2(ray.m_Direction), distance, m_BlockingMask);
            // The 2D hit gives its place as a share of the ray's length: 0.25 along a ray of 400
            // is a distance of 100.
            if (Live(hit.m_Collider))
                hitDistance = hit.m_Fraction * distance;
        }
    }

    // RaycastGraphics appends to the list it is given, so the graphics of the previous cast have
    // to go first.
    ClearList(m_RaycastResults);
    RaycastGraphics(canvas, camera, position, m_RaycastResults);
    for (int32_t i = 0; i < m_RaycastResults->_size; ++i)
    {
        Graphic* graphic = m_RaycastResults->Items()->Data()[i];
        if (!Live(graphic))
            continue;
        GameObject* go = graphic->get_gameObject();
        Transform* t = go->get_transform();
        if (m_IgnoreReversedGraphics)
        {
            const Vector3 reference = Live(camera) ? camera->get_transform()->get_forward() : Vector3{0.0f, 0.0f, 1.0f};
            // A positive dot product means the graphic faces the same way as the camera looks, or
            // along +z when there is no camera. Edge-on graphics give 0 and are dropped, as is
            // NaN.
            if (!(Vector3::Dot(reference, t->get_forward()) > 0.0f))
                continue;
        }
        float distance = 0.0f;
        if (Live(camera) && mode != RenderMode::ScreenSpaceOverlay)
        {
            const Vector3 f = t->get_forward();
            const Vector3 p = t->get_position();
            const float along = Vector3::Dot(f, ray.m_Direction);
            // A graphic seen edge-on has no point on the ray to speak of.
            if (std::fabs(along) < 1e-6f)
                continue;
            // Where the ray meets the graphic's plane. For a graphic at z 10 facing +z and a ray
            // from z -5 along +z, that is 15 / 1 = 15. A negative value lies behind the ray's
            // origin and is dropped.
            distance = Vector3::Dot(f, Vector3{p.x - ray.m_Origin.x, p.y - ray.m_Origin.y, p.z - ray.m_Origin.z}) / along;
            if (!(distance >= 0.0f))
                continue;
        }
        // A graphic at exactly the blocker's distance counts as blocked. Without a camera the
        // distance is 0 and the limit FLT_MAX, so nothing is dropped here.
        if (distance >= hitDistance)
            continue;
        EventSystems::RaycastResult r = Hit(go, this, distance, resultAppendList);
        r.depth = graphic->get_depth();
        r.sortingLayer = canvas->get_cachedSortingLayerValue();
        r.sortingOrder = canvas->get_sortingOrder();
        r.worldNormal = Vector3{0.0f, 0.0f, 0.0f};
        AppendValue(resultAppendList, &r);
    }
}

namespace
{
// What scripts read of the "no mask set" constants.
int32_t g_PhysicsNoEventMaskSet = EventSystems::PhysicsRaycaster::kNoEventMaskSet;
int32_t g_GraphicNoEventMaskSet = GraphicRaycaster::kNoEventMaskSet;
} // namespace

// Describes the raycasters to the script runtime. The quoted names are the ones scripts see, so
// renaming a C++ member does not rename it there, and changing a string does.
void RegisterRaycasterClasses(ScriptImage* image)
{
    constexpr uint32_t kConstant = kScriptFieldFamily | kScriptFieldStatic | kScriptFieldLiteral;
    using namespace EventSystems;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kRun = kScriptFieldPrivate;
    using P = PhysicsRaycaster;
    ScriptClassBuilder<P>(image, "TevloEngine.EventSystems", "PhysicsRaycaster", ScriptClassSlot<BaseRaycaster>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<Camera>))
        .Record(AddComponentMenuRecord("Event/Physics Raycaster"))
        .Field("m_EventCamera", &P::m_EventCamera, kScriptFieldFamily)
        .Field("m_EventMask", &P::m_EventMask, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .StaticField("kNoEventMaskSet", &g_PhysicsNoEventMaskSet, kConstant)
        .Method<&P::Construct>(".ctor", kScriptMethodFamily)
        .Method<&P::get_eventCamera>("get_eventCamera", kVirtual)
        .Method<&P::get_depth>("get_depth", kVirtual)
        .Method<&P::get_eventMask>("get_eventMask")
        .Method<&P::set_eventMask>("set_eventMask")
        .Method<&P::get_finalEventMask>("get_finalEventMask")
        .Method<&P::Raycast>("Raycast", kVirtual);
    // The parent class is read from its slot when this line runs, so PhysicsRaycaster has to be
    // registered before it.
    ScriptClassBuilder<Physics2DRaycaster>(image, "TevloEngine.EventSystems", "Physics2DRaycaster", ScriptClassSlot<P>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<Camera>))
        .Record(AddComponentMenuRecord("Event/Physics 2D Raycaster"))
        .Method<&Physics2DRaycaster::Raycast>("Raycast", kVirtual);

    using G = GraphicRaycaster;
    ScriptRegisterEnum<G::BlockingObjects>(image, "TevloEngine.UI", "GraphicRaycaster/BlockingObjects",
        {{"None", G::None}, {"TwoD", G::TwoD}, {"ThreeD", G::ThreeD}, {"All", G::All}});
    // Two methods are registered as "Raycast": the public virtual one for pointer events, and the
    // private static RaycastGraphics, told apart by their parameters.
    ScriptClassBuilder<G>(image, "TevloEngine.UI", "GraphicRaycaster", ScriptClassSlot<BaseRaycaster>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<Canvas>))
        .Record(AddComponentMenuRecord("Event/Graphic Raycaster"))
        .StaticField("s_SortedGraphics", &G::s_SortedGraphics, kRun)
        .Field("m_IgnoreReversedGraphics", &G::m_IgnoreReversedGraphics, kScriptFieldFamily)
        .FieldRecord(FormerlySerializedAsRecord("ignoreReversedGraphics"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_BlockingObjects", &G::m_BlockingObjects, kScriptFieldFamily)
        .FieldRecord(FormerlySerializedAsRecord("blockingObjects"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_BlockingMask", &G::m_BlockingMask, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Canvas", &G::m_Canvas, kRun)
        .Field("m_RaycastResults", &G::m_RaycastResults, kRun)
        .StaticField("kNoEventMaskSet", &g_GraphicNoEventMaskSet, kConstant)
        .Method<&G::Construct>(".ctor", kScriptMethodFamily)
        .Method<&G::get_ignoreReversedGraphics>("get_ignoreReversedGraphics")
        .Method<&G::set_ignoreReversedGraphics>("set_ignoreReversedGraphics")
        .Method<&G::get_blockingObjects>("get_blockingObjects")
        .Method<&G::set_blockingObjects>("set_blockingObjects")
        .Method<&G::get_canvas>("get_canvas", kScriptMethodPrivate)
        .Method<&G::get_eventCamera>("get_eventCamera", kVirtual)
        .Method<&G::get_sortOrderPriority>("get_sortOrderPriority", kVirtual)
        .Method<&G::get_renderOrderPriority>("get_renderOrderPriority", kVirtual)
        .Method<&G::Raycast>("Raycast", kVirtual)
        .Method<&G::RaycastGraphics>("Raycast", kScriptMethodPrivate);
}
} // namespace UI
} // namespace TevloEngine
