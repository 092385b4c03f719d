// The internal calls of TevloEngine.Camera over the engine's cameras and
// render manager, and of TevloEngine.Light over its lights, expanded from the
// classes' member lists.
#include <bit>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Textures/RenderTexture.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"

namespace TevloEngine
{
namespace
{
// The member bodies reinterpret script values as engine values and back without converting fields,
// so the sizes must agree. This checks size only; the order of the fields must be kept equal by
// hand.
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f) && sizeof(Ray) == sizeof(::Ray) && sizeof(Vector3) == sizeof(Vector3f));

::Camera& SelfCamera(ScriptingObjectPtr self) { return ScriptingObjectToObject<::Camera>(self); }
::Light& SelfLight(ScriptingObjectPtr self) { return ScriptingObjectToObject<::Light>(self); }

// The rays take the screen or viewport position's x and y only.
Vector3f Flat(Vector3* position) { return Vector3f(position->x, position->y, 0.0f); }

// Before a render manager exists the count is 0, which agrees with the empty list that
// FillAllCameras uses then.
int32_t AllCamerasCount()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetAllCamerasCount() : 0;
}

// Fills the script's array from the front, clears the rest and returns the number of cameras. With
// 3 cameras and an array of 5, elements 0 to 2 are set, 3 and 4 become null, and the result is 3.
int32_t FillAllCameras(ScriptingArrayPtr cameras)
{
    if (cameras == nullptr)
        RaiseNullExceptionFormatted("(null)");
    const RenderManager* manager = GetRenderManagerPtr();
    const std::vector<::Camera*> all = manager != nullptr ? manager->GetAllCameras() : std::vector<::Camera*>();
    const int length = ScriptingArrayGetLength(cameras);
    const int count = int(all.size());
    if (length < count)
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get "
                               "the needed size.");
    // Runs over the array's length, not the camera count, so references left from an earlier fill
    // do not linger.
    for (int i = 0; i < length; ++i)
        ScriptingArraySetPointerElement(cameras, i, i < count ? ObjectToScriptingObject(all[size_t(i)]) : nullptr);
    return count;
}
} // namespace

// Must follow the unnamed namespace, since the expanded bodies call its helpers.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_CAMERA_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetCameraBindings, TEVLO_CAMERA_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_LIGHT_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetLightBindings, TEVLO_LIGHT_MEMBERS)
} // namespace TevloEngine
