#include "ScriptApi/Rendering/CameraScriptClasses.h"

#include <cstring>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Rendering/CameraBindings.h"

namespace TevloEngine
{
namespace
{
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f) && sizeof(Ray) == sizeof(::Ray) && sizeof(Vector3) == sizeof(Vector3f));

#define CAMERA_SLOT(var, function, name) ScriptInternalCallSlotT<decltype(::function)> var{"TevloEngine.Camera::" name}
CAMERA_SLOT(s_Near, Camera_Get_Custom_PropNearClipPlane, "get_nearClipPlane()");
CAMERA_SLOT(s_Far, Camera_Get_Custom_PropFarClipPlane, "get_farClipPlane()");
CAMERA_SLOT(s_SetOrthographicSize, Camera_Set_Custom_PropOrthographicSize, "set_orthographicSize(System.Single)");
CAMERA_SLOT(s_Depth, Camera_Get_Custom_PropDepth, "get_depth()");
CAMERA_SLOT(s_Aspect, Camera_Get_Custom_PropAspect, "get_aspect()");
CAMERA_SLOT(s_CullingMask, Camera_Get_Custom_PropCullingMask, "get_cullingMask()");
CAMERA_SLOT(s_EventMask, Camera_Get_Custom_PropEventMask, "get_eventMask()");
CAMERA_SLOT(s_GetBackground, Camera_CUSTOM_INTERNAL_get_backgroundColor, "INTERNAL_get_backgroundColor(TevloEngine.Color&)");
CAMERA_SLOT(s_SetBackground, Camera_CUSTOM_INTERNAL_set_backgroundColor, "INTERNAL_set_backgroundColor(TevloEngine.Color&)");
CAMERA_SLOT(s_PixelRect, Camera_CUSTOM_INTERNAL_get_pixelRect, "INTERNAL_get_pixelRect(TevloEngine.Rect&)");
CAMERA_SLOT(s_TargetTexture, Camera_Get_Custom_PropTargetTexture, "get_targetTexture()");
CAMERA_SLOT(s_WorldToCamera, Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix, "INTERNAL_get_worldToCameraMatrix(TevloEngine.Matrix4x4&)");
CAMERA_SLOT(s_GetProjection, Camera_CUSTOM_INTERNAL_get_projectionMatrix, "INTERNAL_get_projectionMatrix(TevloEngine.Matrix4x4&)");
CAMERA_SLOT(s_SetProjection, Camera_CUSTOM_INTERNAL_set_projectionMatrix, "INTERNAL_set_projectionMatrix(TevloEngine.Matrix4x4&)");
CAMERA_SLOT(s_ClearFlags, Camera_Get_Custom_PropClearFlags, "get_clearFlags()");
CAMERA_SLOT(s_ViewportToWorld, Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint,
    "INTERNAL_CALL_ViewportToWorldPoint(TevloEngine.Camera,TevloEngine.Vector3&)");
CAMERA_SLOT(s_ScreenToWorld, Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint,
    "INTERNAL_CALL_ScreenToWorldPoint(TevloEngine.Camera,TevloEngine.Vector3&)");
CAMERA_SLOT(s_ScreenToViewport, Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint,
    "INTERNAL_CALL_ScreenToViewportPoint(TevloEngine.Camera,TevloEngine.Vector3&)");
CAMERA_SLOT(s_ViewportRay, Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay,
    "INTERNAL_CALL_ViewportPointToRay(TevloEngine.Camera,TevloEngine.Vector3&)");
CAMERA_SLOT(s_ScreenRay, Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay, "INTERNAL_CALL_ScreenPointToRay(TevloEngine.Camera,TevloEngine.Vector3&)");
CAMERA_SLOT(s_Main, Camera_Get_Custom_PropMain, "get_main()");
CAMERA_SLOT(s_AllCount, Camera_Get_Custom_PropAllCamerasCount, "get_allCamerasCount()");
CAMERA_SLOT(s_AllCameras, Camera_CUSTOM_GetAllCameras, "GetAllCameras(TevloEngine.Camera[])");
#undef CAMERA_SLOT
ScriptInternalCallSlot* const kSlots[] = {
    &s_Near, &s_Far, &s_SetOrthographicSize, &s_Depth, &s_Aspect, &s_CullingMask, &s_EventMask, &s_GetBackground, &s_SetBackground,
    &s_PixelRect, &s_TargetTexture, &s_WorldToCamera, &s_GetProjection, &s_SetProjection, &s_ClearFlags, &s_ViewportToWorld,
    &s_ScreenToWorld, &s_ScreenToViewport, &s_ViewportRay, &s_ScreenRay, &s_Main, &s_AllCount, &s_AllCameras,
};

template<class To, class From>
To Same(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}
const Vector3f* Native(const Vector3* v) { return reinterpret_cast<const Vector3f*>(v); }
} // namespace

float Camera::get_nearClipPlane() { return s_Near(this); }
float Camera::get_farClipPlane() { return s_Far(this); }
void Camera::set_orthographicSize(float value) { s_SetOrthographicSize(this, value); }
float Camera::get_depth() { return s_Depth(this); }
float Camera::get_aspect() { return s_Aspect(this); }
int32_t Camera::get_cullingMask() { return s_CullingMask(this); }
int32_t Camera::get_eventMask() { return s_EventMask(this); }
Color Camera::get_backgroundColor()
{
    Color value{};
    INTERNAL_get_backgroundColor(&value);
    return value;
}
void Camera::INTERNAL_get_backgroundColor(Color* value) { s_GetBackground(this, reinterpret_cast<ColorRGBAf*>(value)); }
void Camera::INTERNAL_set_backgroundColor(Color* value) { s_SetBackground(this, reinterpret_cast<const ColorRGBAf*>(value)); }
Rect Camera::get_pixelRect()
{
    Rect value{};
    INTERNAL_get_pixelRect(&value);
    return value;
}
void Camera::INTERNAL_get_pixelRect(Rect* value) { s_PixelRect(this, reinterpret_cast<Rectf*>(value)); }
RenderTexture* Camera::get_targetTexture() { return static_cast<RenderTexture*>(s_TargetTexture(this)); }
Matrix4x4 Camera::get_worldToCameraMatrix()
{
    Matrix4x4 value{};
    INTERNAL_get_worldToCameraMatrix(&value);
    return value;
}
void Camera::INTERNAL_get_worldToCameraMatrix(Matrix4x4* value) { s_WorldToCamera(this, reinterpret_cast<Matrix4x4f*>(value)); }
Matrix4x4 Camera::get_projectionMatrix()
{
    Matrix4x4 value{};
    INTERNAL_get_projectionMatrix(&value);
    return value;
}
void Camera::INTERNAL_get_projectionMatrix(Matrix4x4* value) { s_GetProjection(this, reinterpret_cast<Matrix4x4f*>(value)); }
void Camera::INTERNAL_set_projectionMatrix(Matrix4x4* value) { s_SetProjection(this, reinterpret_cast<const Matrix4x4f*>(value)); }
CameraClearFlags Camera::get_clearFlags() { return CameraClearFlags(s_ClearFlags(this)); }

Vector3 Camera::INTERNAL_CALL_ViewportToWorldPoint(Camera* self, Vector3* position)
{
    return Same<Vector3>(s_ViewportToWorld(self, Native(position)));
}
Vector3 Camera::INTERNAL_CALL_ScreenToWorldPoint(Camera* self, Vector3* position) { return Same<Vector3>(s_ScreenToWorld(self, Native(position))); }
Vector3 Camera::INTERNAL_CALL_ScreenToViewportPoint(Camera* self, Vector3* position)
{
    return Same<Vector3>(s_ScreenToViewport(self, Native(position)));
}
Ray Camera::INTERNAL_CALL_ViewportPointToRay(Camera* self, Vector3* position) { return Same<Ray>(s_ViewportRay(self, Native(position))); }
Ray Camera::INTERNAL_CALL_ScreenPointToRay(Camera* self, Vector3* position) { return Same<Ray>(s_ScreenRay(self, Native(position))); }

Camera* Camera::get_main() { return static_cast<Camera*>(s_Main()); }
int32_t Camera::get_allCamerasCount() { return s_AllCount(); }
int32_t Camera::GetAllCameras(ScriptArrayOf<Camera*>* cameras) { return s_AllCameras(cameras); }

void RegisterCameraScriptClasses(ScriptImage* image, ScriptClass* behaviour)
{
    const char* const ns = "TevloEngine";
    ScriptRegisterEnum<CameraClearFlags>(image, ns, "CameraClearFlags",
        {{"Skybox", CameraClearFlags::Skybox}, {"Color", CameraClearFlags::Color}, {"SolidColor", CameraClearFlags::SolidColor},
            {"Depth", CameraClearFlags::Depth}, {"Nothing", CameraClearFlags::Nothing}});
    ScriptClassBuilder<Camera>(image, ns, "Camera", behaviour, kScriptClassPublic | kScriptClassSealed)
        .Method<&Camera::get_nearClipPlane>("get_nearClipPlane")
        .Method<&Camera::get_farClipPlane>("get_farClipPlane")
        .Method<&Camera::set_orthographicSize>("set_orthographicSize")
        .Method<&Camera::get_depth>("get_depth")
        .Method<&Camera::get_aspect>("get_aspect")
        .Method<&Camera::get_cullingMask>("get_cullingMask")
        .Method<&Camera::get_eventMask>("get_eventMask")
        .Method<&Camera::get_backgroundColor>("get_backgroundColor")
        .Method<&Camera::set_backgroundColor>("set_backgroundColor")
        .Method<&Camera::INTERNAL_get_backgroundColor>("INTERNAL_get_backgroundColor", kScriptMethodPrivate)
        .Method<&Camera::INTERNAL_set_backgroundColor>("INTERNAL_set_backgroundColor", kScriptMethodPrivate)
        .Method<&Camera::get_pixelRect>("get_pixelRect")
        .Method<&Camera::INTERNAL_get_pixelRect>("INTERNAL_get_pixelRect", kScriptMethodPrivate)
        .Method<&Camera::get_targetTexture>("get_targetTexture")
        .Method<&Camera::get_worldToCameraMatrix>("get_worldToCameraMatrix")
        .Method<&Camera::INTERNAL_get_worldToCameraMatrix>("INTERNAL_get_worldToCameraMatrix", kScriptMethodPrivate)
        .Method<&Camera::get_projectionMatrix>("get_projectionMatrix")
        .Method<&Camera::set_projectionMatrix>("set_projectionMatrix")
        .Method<&Camera::INTERNAL_get_projectionMatrix>("INTERNAL_get_projectionMatrix", kScriptMethodPrivate)
        .Method<&Camera::INTERNAL_set_projectionMatrix>("INTERNAL_set_projectionMatrix", kScriptMethodPrivate)
        .Method<&Camera::get_clearFlags>("get_clearFlags")
        .Method<&Camera::ViewportToWorldPoint>("ViewportToWorldPoint")
        .Method<&Camera::ScreenToWorldPoint>("ScreenToWorldPoint")
        .Method<&Camera::ScreenToViewportPoint>("ScreenToViewportPoint")
        .Method<&Camera::ViewportPointToRay>("ViewportPointToRay")
        .Method<&Camera::ScreenPointToRay>("ScreenPointToRay")
        .Method<&Camera::INTERNAL_CALL_ViewportToWorldPoint>("INTERNAL_CALL_ViewportToWorldPoint", kScriptMethodPrivate)
        .Method<&Camera::INTERNAL_CALL_ScreenToWorldPoint>("INTERNAL_CALL_ScreenToWorldPoint", kScriptMethodPrivate)
        .Method<&Camera::INTERNAL_CALL_ScreenToViewportPoint>("INTERNAL_CALL_ScreenToViewportPoint", kScriptMethodPrivate)
        .Method<&Camera::INTERNAL_CALL_ViewportPointToRay>("INTERNAL_CALL_ViewportPointToRay", kScriptMethodPrivate)
        .Method<&Camera::INTERNAL_CALL_ScreenPointToRay>("INTERNAL_CALL_ScreenPointToRay", kScriptMethodPrivate)
        .Method<&Camera::get_main>("get_main")
        .Method<&Camera::get_allCamerasCount>("get_allCamerasCount")
        .Method<&Camera::GetAllCameras>("GetAllCameras");
    ScriptClassBuilder<Light>(image, ns, "Light", behaviour, kScriptClassPublic | kScriptClassSealed)
        TEVLO_LIGHT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}

ScriptInternalCallSlot* const* GetCameraInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
ScriptInternalCallSlot* const* GetLightInternalCallSlots(size_t& count)
{
    const InternalCallGroup group = GetLightBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
} // namespace TevloEngine
