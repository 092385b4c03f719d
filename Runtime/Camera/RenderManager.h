#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <vector>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Rect.h"

class Behaviour;
class Camera;

// Something that draws itself inside the render loop at a render queue
// (projectors, halos).
class CameraRenderable
{
public:
    virtual ~CameraRenderable() = default;
    virtual void RenderRenderable(Camera& camera, int32_t queue) = 0;
};

using CameraIDList = std::vector<int, StlAllocatorWithLabel<int, kMemRenderer>>;

// Knows every enabled camera and renders them once per frame: cameras with a
// target texture first, then those that draw to the screen, each group by
// ascending depth and, at equal depth, in the order they were enabled.
// Cameras are held by instance ID, so a destroyed one is skipped.
class RenderManager
{
public:
    void RenderCameras();
    void RenderOffscreenCameras();
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    const RectInt& GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const RectInt& viewport) { m_CurrentViewport = viewport; }
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    bool IsInsideRender() const { return m_InsideRender; }

    // On-screen cameras in order, then the off-screen ones (instance IDs).
    const CameraIDList& GetOnscreenCameras() const { return m_Onscreen; }
    const CameraIDList& GetOffscreenCameras() const { return m_Offscreen; }
    int GetAllCamerasCount() const { return int(m_Onscreen.size() + m_Offscreen.size()); }
    // Every live camera: the on-screen ones in order, then the off-screen ones.
    std::vector<Camera*> GetAllCameras() const;

    // Renderables by ascending queue; equal queues keep insertion order.
    void AddCameraRenderable(CameraRenderable* renderable, int32_t queue);
    void RemoveCameraRenderable(CameraRenderable* renderable);
    const std::multimap<int32_t, CameraRenderable*>& GetCameraRenderables() const { return m_Renderables; }
    // Draws, once per camera render, the renderables in [from, to] (or
    // [from, to) when not inclusive) not drawn yet.
    void DrawCameraRenderables(Camera& camera, int32_t from, int32_t to, bool inclusive);
    void BeginCameraRenderables() { m_DrawnRenderables.clear(); }

    // Script components with OnRenderObject.
    void AddOnRenderObject(ListNode<Behaviour>& node) { m_OnRenderObject.PushBack(node); }
    void InvokeOnRenderObjectCallbacks();

private:
    void AddRemovePendingCameras();

    CameraIDList m_Onscreen;
    CameraIDList m_Offscreen;
    CameraIDList m_PendingAdd;
    CameraIDList m_PendingRemove;
    int m_CurrentCamera = 0;
    bool m_InsideRender = false;
    Rectf m_WindowRect = Rectf(0, 0, 128, 128);
    RectInt m_CurrentViewport = RectInt{0, 0, 128, 128};
    std::multimap<int32_t, CameraRenderable*> m_Renderables;
    std::set<CameraRenderable*> m_DrawnRenderables;
    List<ListNode<Behaviour>> m_OnRenderObject;
};

// What a script component's OnRenderObject call is; the script module
// installs it.
using OnRenderObjectFunction = void (*)(Behaviour& behaviour);
void SetOnRenderObjectFunction(OnRenderObjectFunction function);

void InitializeRenderManager();
void CleanupRenderManager();
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
