#include "Runtime/Camera/CameraModule.h"
#include <algorithm>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PointerRays.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
// The screen manager knows the surface size; the cameras' pixel rectangles
// follow it.
void SyncWindowRect()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // Before the shell reports a surface the screen has no size yet.
    if (screen == nullptr || screen->GetWidth() <= 0 || screen->GetHeight() <= 0)
        return;
    const Rectf rect(0, 0, float(screen->GetWidth()), float(screen->GetHeight()));
    if (rect != GetRenderManager().GetWindowRect())
        GetRenderManager().SetWindowRect(rect);
}

void RenderOffscreenCamerasStep()
{
    SyncWindowRect();
    GetRenderManager().RenderOffscreenCameras();
}

void RenderCamerasStep()
{
    SyncWindowRect();
    GetRenderManager().RenderCameras();
}

int FillPointerRays(const Vector3f& pointer, PointerCameraRay* out, int capacity)
{
    SyncWindowRect();
    const std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    const int count = int(cameras.size());
    for (int i = 0; i < count && i < capacity && out != nullptr; ++i)
    {
        Camera& camera = *cameras[size_t(i)];
        PointerCameraRay& record = out[i];
        record = PointerCameraRay();
        record.camera = &camera;
        record.rendersToTexture = camera.HasTargetTexture();
        const Rectf rect = camera.GetCameraRect(true);
        record.pixelRect[0] = rect.x;
        record.pixelRect[1] = rect.y;
        record.pixelRect[2] = rect.width;
        record.pixelRect[3] = rect.height;
        record.eventMask = camera.GetEventMask();
        record.cullingMask = camera.GetCullingMask();
        record.clearFlags = int32_t(camera.GetClearFlags());
        record.nearClipPlane = camera.GetNear();
        record.farClipPlane = camera.GetFar();
        const Ray ray = camera.ScreenPointToRay(pointer);
        record.rayOrigin = ray.m_Origin;
        record.rayDirection = ray.m_Direction;
        // No GUI layer in this build.
        record.hasGUILayer = false;
        record.guiHit = nullptr;
    }
    return count;
}
}

void InstallCameraModule()
{
    RegisterCameraClass();
    RegisterGraphicsSettingsClass();
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    steps.renderOffscreenCameras = &RenderOffscreenCamerasStep;
    steps.renderCameras = &RenderCamerasStep;
    SetPointerRayProvider(&FillPointerRays);
}
