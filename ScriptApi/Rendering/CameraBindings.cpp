#include "ScriptApi/Rendering/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
Camera& SelfCamera(ScriptingObjectPtr self) { return ScriptingObjectToObject<Camera>(self); }

// The rays take the screen or viewport position's x and y only.
Vector3f Flat(const Vector3f* position) { return Vector3f(position->x, position->y, 0.0f); }
} // namespace

float Camera_Get_Custom_PropNearClipPlane(ScriptingObjectPtr self) { return SelfCamera(self).GetNear(); }
float Camera_Get_Custom_PropFarClipPlane(ScriptingObjectPtr self) { return SelfCamera(self).GetFar(); }
void Camera_Set_Custom_PropOrthographicSize(ScriptingObjectPtr self, float value) { SelfCamera(self).SetOrthographicSize(value); }
float Camera_Get_Custom_PropDepth(ScriptingObjectPtr self) { return SelfCamera(self).GetDepth(); }
float Camera_Get_Custom_PropAspect(ScriptingObjectPtr self) { return SelfCamera(self).GetAspect(); }
int32_t Camera_Get_Custom_PropCullingMask(ScriptingObjectPtr self) { return int32_t(SelfCamera(self).GetCullingMask()); }
int32_t Camera_Get_Custom_PropEventMask(ScriptingObjectPtr self) { return int32_t(SelfCamera(self).GetEventMask()); }

void Camera_CUSTOM_INTERNAL_get_backgroundColor(ScriptingObjectPtr self, ColorRGBAf* value) { *value = SelfCamera(self).GetBackgroundColor(); }
void Camera_CUSTOM_INTERNAL_set_backgroundColor(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    SelfCamera(self).SetBackgroundColor(*value);
}
void Camera_CUSTOM_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* value) { *value = SelfCamera(self).GetCameraRect(true); }

ScriptingObjectPtr Camera_Get_Custom_PropTargetTexture(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(SelfCamera(self).GetTargetTexture());
}

void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = SelfCamera(self).GetWorldToCameraMatrix();
}
void Camera_CUSTOM_INTERNAL_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f* value) { *value = SelfCamera(self).GetProjectionMatrix(); }
void Camera_CUSTOM_INTERNAL_set_projectionMatrix(ScriptingObjectPtr self, const Matrix4x4f* value)
{
    SelfCamera(self).SetProjectionMatrix(*value);
}
int32_t Camera_Get_Custom_PropClearFlags(ScriptingObjectPtr self) { return int32_t(SelfCamera(self).GetClearFlags()); }

Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return SelfCamera(self).ViewportToWorldPoint(*position);
}
Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return SelfCamera(self).ScreenToWorldPoint(*position);
}
Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return SelfCamera(self).ScreenToViewportPoint(*position);
}
Ray Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay(ScriptingObjectPtr self, const Vector3f* position)
{
    return SelfCamera(self).ViewportPointToRay(Flat(position));
}
Ray Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* position)
{
    return SelfCamera(self).ScreenPointToRay(Flat(position));
}

ScriptingObjectPtr Camera_Get_Custom_PropMain() { return ObjectToScriptingObject(FindMainCamera()); }

int32_t Camera_Get_Custom_PropAllCamerasCount()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetAllCamerasCount() : 0;
}

int32_t Camera_CUSTOM_GetAllCameras(ScriptingArrayPtr cameras)
{
    if (cameras == nullptr)
        RaiseNullExceptionFormatted("(null)");
    const RenderManager* manager = GetRenderManagerPtr();
    const std::vector<Camera*> all = manager != nullptr ? manager->GetAllCameras() : std::vector<Camera*>();
    const int length = ScriptingArrayGetLength(cameras);
    const int count = int(all.size());
    if (length < count)
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get "
                               "the needed size.");
    for (int i = 0; i < length; ++i)
        ScriptingArraySetPointerElement(cameras, i, i < count ? ObjectToScriptingObject(all[size_t(i)]) : nullptr);
    return count;
}

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Camera::get_nearClipPlane", &Camera_Get_Custom_PropNearClipPlane),
    BindInternalCall("TevloEngine.Camera::get_farClipPlane", &Camera_Get_Custom_PropFarClipPlane),
    BindInternalCall("TevloEngine.Camera::set_orthographicSize", &Camera_Set_Custom_PropOrthographicSize),
    BindInternalCall("TevloEngine.Camera::get_depth", &Camera_Get_Custom_PropDepth),
    BindInternalCall("TevloEngine.Camera::get_aspect", &Camera_Get_Custom_PropAspect),
    BindInternalCall("TevloEngine.Camera::get_cullingMask", &Camera_Get_Custom_PropCullingMask),
    BindInternalCall("TevloEngine.Camera::get_eventMask", &Camera_Get_Custom_PropEventMask),
    BindInternalCall("TevloEngine.Camera::INTERNAL_get_backgroundColor", &Camera_CUSTOM_INTERNAL_get_backgroundColor),
    BindInternalCall("TevloEngine.Camera::INTERNAL_set_backgroundColor", &Camera_CUSTOM_INTERNAL_set_backgroundColor),
    BindInternalCall("TevloEngine.Camera::INTERNAL_get_pixelRect", &Camera_CUSTOM_INTERNAL_get_pixelRect),
    BindInternalCall("TevloEngine.Camera::get_targetTexture", &Camera_Get_Custom_PropTargetTexture),
    BindInternalCall("TevloEngine.Camera::INTERNAL_get_worldToCameraMatrix", &Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix),
    BindInternalCall("TevloEngine.Camera::INTERNAL_get_projectionMatrix", &Camera_CUSTOM_INTERNAL_get_projectionMatrix),
    BindInternalCall("TevloEngine.Camera::INTERNAL_set_projectionMatrix", &Camera_CUSTOM_INTERNAL_set_projectionMatrix),
    BindInternalCall("TevloEngine.Camera::get_clearFlags", &Camera_Get_Custom_PropClearFlags),
    BindInternalCall("TevloEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint", &Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint),
    BindInternalCall("TevloEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint", &Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint),
    BindInternalCall("TevloEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint", &Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint),
    BindInternalCall("TevloEngine.Camera::INTERNAL_CALL_ViewportPointToRay", &Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay),
    BindInternalCall("TevloEngine.Camera::INTERNAL_CALL_ScreenPointToRay", &Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay),
    BindInternalCall("TevloEngine.Camera::get_main", &Camera_Get_Custom_PropMain),
    BindInternalCall("TevloEngine.Camera::get_allCamerasCount", &Camera_Get_Custom_PropAllCamerasCount),
    BindInternalCall("TevloEngine.Camera::GetAllCameras", &Camera_CUSTOM_GetAllCameras),
};
} // namespace

InternalCallGroup GetCameraBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
