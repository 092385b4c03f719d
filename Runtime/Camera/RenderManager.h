#pragma once
#include <vector>
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Rect.h"

class Camera;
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
};

void InitializeRenderManager();
void CleanupRenderManager();
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
