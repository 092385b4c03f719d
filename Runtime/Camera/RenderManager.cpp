#include "Runtime/Camera/RenderManager.h"
#include <algorithm>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BaseObject.h"

namespace
{
RenderManager* g_RenderManager = nullptr;
OnRenderObjectFunction g_OnRenderObject = nullptr;

// A stand-in component of the camera class is no camera.
Camera* Resolve(int instanceID) { return dynamic_cast<Camera*>(Object::FindObjectByInstanceID(instanceID)); }

void Erase(CameraIDList& list, int id) { list.erase(std::remove(list.begin(), list.end(), id), list.end()); }
}

void InitializeRenderManager()
{
    if (g_RenderManager == nullptr)
        g_RenderManager = TEVLO_NEW(RenderManager, kMemRenderer)();
}

void CleanupRenderManager()
{
    TEVLO_DELETE(g_RenderManager, kMemRenderer);
    g_RenderManager = nullptr;
}

RenderManager& GetRenderManager()
{
    InitializeRenderManager();
    return *g_RenderManager;
}

RenderManager* GetRenderManagerPtr() { return g_RenderManager; }

Camera* RenderManager::GetCurrentCamera() const { return Resolve(m_CurrentCamera); }
void RenderManager::SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0; }

void RenderManager::AddCamera(Camera& camera)
{
    const int id = camera.GetInstanceID();
    if (m_InsideRender)
    {
        Erase(m_PendingRemove, id);
        Erase(m_PendingAdd, id);
        m_PendingAdd.push_back(id);
        return;
    }
    Erase(m_PendingAdd, id);
    Erase(m_PendingRemove, id);
    Erase(m_Onscreen, id);
    Erase(m_Offscreen, id);
    CameraIDList& list = camera.HasTargetTexture() ? m_Offscreen : m_Onscreen;
    const float depth = camera.GetDepth();
    // Before the first camera strictly deeper: equal depths keep the order
    // they were enabled in. A NaN depth never compares greater, so it goes last.
    auto it = std::find_if(list.begin(), list.end(), [depth](int other) {
        const Camera* c = Resolve(other);
        return c != nullptr && c->GetDepth() > depth;
    });
    list.insert(it, id);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    const int id = camera.GetInstanceID();
    Erase(m_PendingAdd, id);
    Erase(m_PendingRemove, id);
    if (m_InsideRender)
        m_PendingRemove.push_back(id);
    else
    {
        Erase(m_Onscreen, id);
        Erase(m_Offscreen, id);
    }
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_Onscreen.empty() ? 0 : m_Onscreen.front();
}

void RenderManager::AddRemovePendingCameras()
{
    CameraIDList removals;
    removals.swap(m_PendingRemove);
    for (int id : removals)
        if (Camera* c = Resolve(id))
            RemoveCamera(*c);
        else
        {
            Erase(m_Onscreen, id);
            Erase(m_Offscreen, id);
        }
    CameraIDList additions;
    additions.swap(m_PendingAdd);
    for (int id : additions)
        if (Camera* c = Resolve(id))
            AddCamera(*c);
}

namespace
{
void RenderOneCamera(RenderManager& manager, int id)
{
    Camera* camera = Resolve(id);
    manager.SetCurrentCamera(camera);
    if (camera == nullptr)
        return;
    CullResultsScope scope;
    CullResults& cull = scope.Get();
    if (camera->GetEnabled())
        camera->Cull(cull);
    // A handler of OnPreCull may have disabled the camera: culled, not drawn.
    if (camera->GetEnabled() && cull.isCulled)
        camera->Render(cull, Camera::kRenderFlagSetRenderTarget);
}
}

void RenderManager::RenderCameras()
{
    m_InsideRender = true;
    // The list may not change during the pass (changes wait in the pending
    // lists), but a copy keeps the walk safe whatever a script does.
    const CameraIDList cameras = m_Onscreen;
    RendererScene& scene = GetRendererScene();
    for (int id : cameras)
    {
        scene.BeginCameraRender();
        RenderOneCamera(*this, id);
        scene.EndCameraRender();
    }
    m_InsideRender = false;
    AddRemovePendingCameras();
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRender = true;
    const RectInt saved = m_CurrentViewport;
    const CameraIDList cameras = m_Offscreen;
    // The renderer scene's camera brackets belong to the on-screen cameras:
    // renderer removals deferred while an off-screen camera culls wait for
    // the next on-screen camera, which also honours a rebuild request first.
    for (int id : cameras)
        RenderOneCamera(*this, id);
    m_CurrentViewport = saved;
    m_InsideRender = false;
    AddRemovePendingCameras();
}

void RenderManager::AddCameraRenderable(CameraRenderable* renderable, int32_t queue)
{
    if (renderable != nullptr)
        m_Renderables.emplace(queue, renderable);
}

void RenderManager::RemoveCameraRenderable(CameraRenderable* renderable)
{
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
    m_DrawnRenderables.erase(renderable);
}

void RenderManager::DrawCameraRenderables(Camera& camera, int32_t from, int32_t to, bool inclusive)
{
    // A renderable's draw may change the list: walk a copy of the range.
    std::vector<std::pair<int32_t, CameraRenderable*>> range;
    for (auto it = m_Renderables.lower_bound(from); it != m_Renderables.end(); ++it)
    {
        if (inclusive ? it->first > to : it->first >= to)
            break;
        range.emplace_back(it->first, it->second);
    }
    for (const auto& [queue, renderable] : range)
    {
        if (!m_DrawnRenderables.insert(renderable).second)
            continue;
        renderable->RenderRenderable(camera, queue);
    }
}

void SetOnRenderObjectFunction(OnRenderObjectFunction function) { g_OnRenderObject = function; }

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    if (m_OnRenderObject.empty())
        return;
    // Handlers may add or remove members, themselves included: each node
    // moves back to the manager's list before its call.
    List<ListNode<Behaviour>> pending;
    while (!m_OnRenderObject.empty())
        pending.PushBack(*m_OnRenderObject.begin());
    while (!pending.empty())
    {
        ListNode<Behaviour>& node = *pending.begin();
        m_OnRenderObject.PushBack(node);
        if (g_OnRenderObject != nullptr && node.GetData() != nullptr)
            g_OnRenderObject(*node.GetData());
    }
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (int id : m_Onscreen)
        if (Camera* c = Resolve(id))
            c->WindowSizeChanged();
}

std::vector<Camera*> RenderManager::GetAllCameras() const
{
    std::vector<Camera*> out;
    for (const CameraIDList* list : {&m_Onscreen, &m_Offscreen})
        for (int id : *list)
            if (Camera* c = Resolve(id))
                out.push_back(c);
    return out;
}
