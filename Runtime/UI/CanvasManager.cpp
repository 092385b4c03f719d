/*
 * Keeps the ordered list of canvases and the renderers waiting to be synced, and hooks the UI's
 * frame steps into the player loop. Setters on a renderer put its ID into the set of its canvas,
 * and SyncDirtyRenderers later empties that set by calling SyncToCanvas on each renderer that
 * still exists. The static steps copy the ID list, resolve every ID just before use and pick out
 * the canvases of the render mode they serve. Create must run before GetCanvasManager is used, and
 * Destroy takes the hooks out before the manager goes.
 */
#include "Runtime/UI/CanvasManager.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIScriptCalls.h"

namespace UI
{
namespace
{
CanvasManager* g_Manager = nullptr;

// Null when the object is gone or is no canvas, so a stale ID in the list is passed over by the
// callers.
Canvas* ResolveListedCanvas(int32_t id)
{
    return dynamic_cast<Canvas*>(Object::FindObjectByInstanceID(id));
}

void SetGUIZTestMode(float mode)
{
    // The name is looked up once and kept. The value is global state, so each render step sets its
    // own before its canvases draw.
    static const int32_t name = FastPropertyName(kGUIZTestModeName).index;
    if (Prismcode::PropertySheet* sheet = Prismcode::GetGlobalProperties())
        sheet->SetFloat(name, mode);
}

// The hooks the player loop calls; they are filled while the manager lives.
const PlayerLoopHookIndex kHooks[] = {kHookUIRenderWorldCanvases, kHookUIRenderCameraCanvases, kHookUIRenderOverlays,
    kHookUIUpdateRectTransforms, kHookUIPrepareCameraCanvases, kHookUIWillRenderCanvases};
// Paired with kHooks by position: entry i here is stored under kHooks[i], so both arrays must be
// changed together and in the same order.
const PlayerLoopHookFunction kHookFunctions[] = {&CanvasManager::RenderWorldSpaceCanvases, &CanvasManager::RenderScreenSpaceCameraCanvases,
    &CanvasManager::RenderOverlays, &CanvasManager::UpdateCanvasRects, &CanvasManager::PlaceCameraCanvases,
    &CanvasManager::SendWillRenderCanvases};

// The listed canvases as they stand now, for walks during which scripts run.
std::vector<int32_t> Snapshot()
{
    return g_Manager != nullptr ? g_Manager->GetCanvasIDs() : std::vector<int32_t>();
}
} // namespace

// Dereferences without a test, so it is valid only between Create and Destroy; code that may run
// outside that span uses the pointer form.
CanvasManager& GetCanvasManager() { return *g_Manager; }
CanvasManager* GetCanvasManagerPtr() { return g_Manager; }

void CanvasManager::Create()
{
    // A second call keeps the existing manager and its lists, and merely writes the hooks again.
    if (g_Manager == nullptr)
        g_Manager = TEVLO_NEW(CanvasManager, kMemManager)();
    PlayerLoopHooks* hooks = GetPlayerLoopHooks();
    for (size_t i = 0; i < std::size(kHooks); ++i)
        hooks->entries[kHooks[i]] = kHookFunctions[i];
}

void CanvasManager::Destroy()
{
    PlayerLoopHooks* hooks = GetPlayerLoopHooks();
    // A hook is cleared only while it still holds this manager's function, so one that was
    // replaced in the meantime stays.
    for (size_t i = 0; i < std::size(kHooks); ++i)
        if (hooks->entries[kHooks[i]] == kHookFunctions[i])
            hooks->entries[kHooks[i]] = nullptr;
    TEVLO_DELETE(g_Manager, kMemManager);
    g_Manager = nullptr;
}

std::vector<Canvas*> CanvasManager::GetCanvases() const
{
    std::vector<Canvas*> canvases;
    canvases.reserve(m_Canvases.size());
    for (int32_t id : m_Canvases)
        if (Canvas* canvas = ResolveListedCanvas(id))
            canvases.push_back(canvas);
    return canvases;
}

// An overlay goes in front of the first listed canvas with a greater sorting order, so one of
// equal order lands behind those already there: adding order 5 to 0, 5, 9 puts it between 5 and 9.
// Canvases of other modes are appended. Adding a listed canvas again changes nothing.
void CanvasManager::AddCanvas(Canvas& canvas)
{
    const int32_t id = canvas.GetInstanceID();
    if (std::find(m_Canvases.begin(), m_Canvases.end(), id) != m_Canvases.end())
        return;
    if (canvas.GetRenderMode() == Canvas::kScreenSpaceOverlay)
    {
        for (auto it = m_Canvases.begin(); it != m_Canvases.end(); ++it)
        {
            Canvas* listed = ResolveListedCanvas(*it);
            if (listed != nullptr && listed->GetSortingOrder() > canvas.GetSortingOrder())
            {
                // The insertion invalidates the iterators, so the walk must end here.
                m_Canvases.insert(it, id);
                return;
            }
        }
    }
    m_Canvases.push_back(id);
}

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    const int32_t id = canvas.GetInstanceID();
    m_Canvases.erase(std::remove(m_Canvases.begin(), m_Canvases.end(), id), m_Canvases.end());
    // The pending set goes with the canvas, as the set is keyed by its ID and nothing would sync
    // it through this list entry.
    DropDirtyRenderers(id);
}

void CanvasManager::SortCanvases()
{
    // "Different modes compare false" is no strict weak order: sort by mode
    // first, then by the mode's own key, keeping the list order for ties.
    struct Entry
    {
        int32_t id;
        int mode;
        float key;
    };
    std::vector<Entry> entries;
    for (int32_t id : m_Canvases)
    {
        Canvas* canvas = ResolveListedCanvas(id);
        // IDs that no longer resolve are not carried over, so sorting also prunes the list.
        if (canvas == nullptr)
            continue;
        const int mode = canvas->GetRenderMode();
        float key = 0.0f;
        // Negated so that ascending order puts farther canvases first: distances 10 and 100 give
        // keys -10 and -100, and 100 comes first. A NaN key would break the ordering that
        // stable_sort requires, so it becomes 0.
        if (mode == Canvas::kScreenSpaceCamera)
            key = std::isnan(canvas->GetPlaneDistance()) ? 0.0f : -canvas->GetPlaneDistance();
        else if (mode == Canvas::kScreenSpaceOverlay)
            key = float(canvas->GetSortingOrder());
        entries.push_back(Entry{id, mode, key});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.mode != b.mode)
            return a.mode < b.mode;
        return a.key < b.key;
    });
    m_Canvases.clear();
    for (const Entry& entry : entries)
        m_Canvases.push_back(entry.id);
}

int CanvasManager::GetRenderOrder(const Canvas& canvas) const
{
    const auto it = std::find(m_Canvases.begin(), m_Canvases.end(), canvas.GetInstanceID());
    return int(it - m_Canvases.begin());
}

void CanvasManager::MarkRendererDirty(int32_t canvasID, CanvasRenderer& renderer)
{
    // The test comes first because operator[] would create a set for a canvas that no longer
    // exists. Marking the same renderer twice leaves one entry.
    if (ResolveListedCanvas(canvasID) != nullptr)
        m_DirtyRenderers[canvasID].insert(renderer.GetInstanceID());
}

void CanvasManager::RemoveDirtyRenderer(int32_t canvasID, CanvasRenderer& renderer)
{
    const auto it = m_DirtyRenderers.find(canvasID);
    // Only the renderer leaves. The set stays even when it becomes empty, so HasDirtyEntry still
    // reports the canvas.
    if (it != m_DirtyRenderers.end())
        it->second.erase(renderer.GetInstanceID());
}

void CanvasManager::DropDirtyRenderers(int32_t canvasID)
{
    m_DirtyRenderers.erase(canvasID);
}

void CanvasManager::SyncDirtyRenderers(Canvas& canvas)
{
    const auto it = m_DirtyRenderers.find(canvas.GetInstanceID());
    if (it == m_DirtyRenderers.end())
        return;
    // The set is taken out and its entry erased before any renderer syncs, so a renderer marked
    // during the loop goes into a new set for the next sync and cannot disturb this walk.
    const std::set<int32_t> renderers = std::move(it->second);
    m_DirtyRenderers.erase(it);
    for (int32_t id : renderers)
        if (CanvasRenderer* renderer = dynamic_cast<CanvasRenderer*>(Object::FindObjectByInstanceID(id)))
            renderer->SyncToCanvas();
}

void CanvasManager::UpdateCanvasRects()
{
    for (int32_t id : Snapshot())
        if (Canvas* canvas = ResolveListedCanvas(id))
            canvas->UpdateCanvasRectTransform(false);
}

void CanvasManager::PlaceCameraCanvases()
{
    for (int32_t id : Snapshot())
    {
        Canvas* canvas = ResolveListedCanvas(id);
        if (canvas == nullptr || canvas->GetRenderMode() != Canvas::kScreenSpaceCamera)
            continue;
        // Zero means that nothing changed; otherwise the flags are handed on to the
        // RectTransform's listeners.
        const int flags = canvas->PlaceOnCameraPlane();
        if (flags != 0)
            if (RectTransform* rect = canvas->GetRectTransform())
                rect->NotifyChanged(flags);
    }
}

void CanvasManager::SendWillRenderCanvases()
{
    SendWillRenderCanvasesToScripts();
}

void CanvasManager::RenderWorldSpaceCanvases()
{
    SetGUIZTestMode(4.0f);
    uint16_t order = 0;
    for (int32_t id : Snapshot())
    {
        Canvas* canvas = ResolveListedCanvas(id);
        if (canvas != nullptr && canvas->GetRenderMode() == Canvas::kWorldSpace)
            canvas->SubmitToRenderQueue(nullptr, order);
    }
}

void CanvasManager::RenderScreenSpaceCameraCanvases()
{
    SetGUIZTestMode(4.0f);
    uint16_t order = 0;
    for (int32_t id : Snapshot())
    {
        Canvas* canvas = ResolveListedCanvas(id);
        // The camera is taken from the root canvas, not from the listed one, which may be a nested
        // canvas that overrides sorting.
        if (canvas != nullptr && canvas->GetRenderMode() == Canvas::kScreenSpaceCamera)
            canvas->SubmitToRenderQueue(canvas->GetRootCanvas()->GetCamera(), order);
    }
}

void CanvasManager::RenderOverlays()
{
    if (g_Manager == nullptr)
        return;
    // Without a device the canvases are still prepared, so their pending
    // changes are taken in the same way; only the draws are left out.
    if (IsGfxDevice() && GetRenderManagerPtr() != nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        const RectInt viewport = FlipScreenRectIfNeeded(device, RectfToRectInt(GetRenderManager().GetWindowRect()));
        device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    }
    SetGUIZTestMode(8.0f);
    for (int32_t id : Snapshot())
    {
        Canvas* canvas = ResolveListedCanvas(id);
        if (canvas != nullptr && canvas->GetRenderMode() == Canvas::kScreenSpaceOverlay)
            canvas->DrawOverlay();
    }
}
} // namespace UI
