/*
 * Describes Camera and Light once, as member lists that are expanded several times with different
 * macros: for the struct's members, the entry declarations, the registration rows and the call
 * bodies. A Call or StaticCall row carries its body; a Row entry has none and is written by hand
 * in the struct, where it forwards to an INTERNAL_ member. A script call thus goes through the
 * wrapper, if there is one, to the internal call, which resolves the engine object and converts
 * the value.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

// Declarations are enough here, since these types appear only behind pointers.
struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// The camera a script reaches in "TevloEngine.dll": its clip planes, masks,
// clear settings, rectangle and matrices, the conversions between screen,
// viewport and world space, the main camera and the list of cameras; and
// the light's colour and intensity.
namespace TevloEngine
{
// The numbers are shared with the engine: get_clearFlags casts the engine's value straight to this
// type, so renumbering an entry would change what scripts read.
enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    Color = 2,
    // An alias of Color, so the two compare equal and a switch cannot have a case for each.
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

// The camera's clip planes, masks, clear settings, rectangle, matrices and
// conversions; the bodies are expanded in CameraBindings.cpp.
#define TEVLO_CAMERA_MEMBERS(X) \
    X(Camera, Call, Public, float, get_nearClipPlane, (), (), { return SelfCamera(self).GetNear(); }) \
    X(Camera, Call, Public, float, get_farClipPlane, (), (), { return SelfCamera(self).GetFar(); }) \
    X(Camera, Call, Public, void, set_orthographicSize, (float value), (value), { SelfCamera(self).SetOrthographicSize(value); }) \
    X(Camera, Call, Public, float, get_depth, (), (), { return SelfCamera(self).GetDepth(); }) \
    X(Camera, Call, Public, float, get_aspect, (), (), { return SelfCamera(self).GetAspect(); }) \
    X(Camera, Call, Public, int32_t, get_cullingMask, (), (), { return int32_t(SelfCamera(self).GetCullingMask()); }) \
    X(Camera, Call, Public, int32_t, get_eventMask, (), (), { return int32_t(SelfCamera(self).GetEventMask()); }) \
    X(Camera, Row, Public, Color, get_backgroundColor, (), ()) \
    X(Camera, Row, Public, void, set_backgroundColor, (Color value), (value)) \
    X(Camera, Call, Private, void, INTERNAL_get_backgroundColor, (Color* value), (value), { ScriptValueAs<ColorRGBAf>(value) = SelfCamera(self).GetBackgroundColor(); }) \
    X(Camera, Call, Private, void, INTERNAL_set_backgroundColor, (Color* value), (value), { SelfCamera(self).SetBackgroundColor(ScriptValueAs<ColorRGBAf>(value)); }) \
    X(Camera, Row, Public, Rect, get_pixelRect, (), ()) \
    X(Camera, Call, Private, void, INTERNAL_get_pixelRect, (Rect* value), (value), { ScriptValueAs<Rectf>(value) = SelfCamera(self).GetCameraRect(true); }) \
    X(Camera, Call, Public, RenderTexture*, get_targetTexture, (), (), { return static_cast<RenderTexture*>(ObjectToScriptingObject(SelfCamera(self).GetTargetTexture())); }) \
    X(Camera, Row, Public, Matrix4x4, get_worldToCameraMatrix, (), ()) \
    X(Camera, Call, Private, void, INTERNAL_get_worldToCameraMatrix, (Matrix4x4* value), (value), { ScriptValueAs<Matrix4x4f>(value) = SelfCamera(self).GetWorldToCameraMatrix(); }) \
    X(Camera, Row, Public, Matrix4x4, get_projectionMatrix, (), ()) \
    X(Camera, Row, Public, void, set_projectionMatrix, (Matrix4x4 value), (value)) \
    X(Camera, Call, Private, void, INTERNAL_get_projectionMatrix, (Matrix4x4* value), (value), { ScriptValueAs<Matrix4x4f>(value) = SelfCamera(self).GetProjectionMatrix(); }) \
    X(Camera, Call, Private, void, INTERNAL_set_projectionMatrix, (Matrix4x4* value), (value), { SelfCamera(self).SetProjectionMatrix(ScriptValueAs<Matrix4x4f>(value)); }) \
    X(Camera, Call, Public, CameraClearFlags, get_clearFlags, (), (), { return CameraClearFlags(SelfCamera(self).GetClearFlags()); }) \
    X(Camera, Row, Public, Vector3, ViewportToWorldPoint, (Vector3 position), (position)) \
    X(Camera, Row, Public, Vector3, ScreenToWorldPoint, (Vector3 position), (position)) \
    X(Camera, Row, Public, Vector3, ScreenToViewportPoint, (Vector3 position), (position)) \
    X(Camera, Row, Public, Ray, ViewportPointToRay, (Vector3 position), (position)) \
    X(Camera, Row, Public, Ray, ScreenPointToRay, (Vector3 position), (position)) \
    X(Camera, StaticCall, Private, Vector3, INTERNAL_CALL_ViewportToWorldPoint, (Camera* self, Vector3* position), (self, position), { return std::bit_cast<Vector3>(SelfCamera(self).ViewportToWorldPoint(ScriptValueAs<Vector3f>(position))); }) \
    X(Camera, StaticCall, Private, Vector3, INTERNAL_CALL_ScreenToWorldPoint, (Camera* self, Vector3* position), (self, position), { return std::bit_cast<Vector3>(SelfCamera(self).ScreenToWorldPoint(ScriptValueAs<Vector3f>(position))); }) \
    X(Camera, StaticCall, Private, Vector3, INTERNAL_CALL_ScreenToViewportPoint, (Camera* self, Vector3* position), (self, position), { return std::bit_cast<Vector3>(SelfCamera(self).ScreenToViewportPoint(ScriptValueAs<Vector3f>(position))); }) \
    X(Camera, StaticCall, Private, Ray, INTERNAL_CALL_ViewportPointToRay, (Camera* self, Vector3* position), (self, position), { return std::bit_cast<Ray>(SelfCamera(self).ViewportPointToRay(Flat(position))); }) \
    X(Camera, StaticCall, Private, Ray, INTERNAL_CALL_ScreenPointToRay, (Camera* self, Vector3* position), (self, position), { return std::bit_cast<Ray>(SelfCamera(self).ScreenPointToRay(Flat(position))); }) \
    X(Camera, StaticCall, Public, Camera*, get_main, (), (), { return static_cast<Camera*>(ObjectToScriptingObject(FindMainCamera())); }) \
    X(Camera, StaticCall, Public, int32_t, get_allCamerasCount, (), (), { return AllCamerasCount(); }) \
    X(Camera, StaticCall, Public, int32_t, GetAllCameras, (ScriptArrayOf<Camera*>* cameras), (cameras), { return FillAllCameras(cameras); })

// The script's view of a camera. Values that need a pointer at the call boundary get a pair of
// members: a public one that takes or returns the value, and a private INTERNAL_ one that works
// through an address.
struct Camera : Behaviour
{
    // Declares the members that have bodies in the list. Row entries must be left out of this
    // expansion, because they are defined just below and a member cannot be declared twice in its
    // class.
    TEVLO_CAMERA_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Color get_backgroundColor() { return ScriptOutValue(this, &Camera::INTERNAL_get_backgroundColor); }
    // The parameter is this function's own copy, so its address is good only until the call
    // returns.
    void set_backgroundColor(Color value) { INTERNAL_set_backgroundColor(&value); }
    // ScriptOutValue supplies the storage, lets the internal getter fill it and hands the value
    // back; the other struct getters work the same way.
    Rect get_pixelRect() { return ScriptOutValue(this, &Camera::INTERNAL_get_pixelRect); }
    Matrix4x4 get_worldToCameraMatrix() { return ScriptOutValue(this, &Camera::INTERNAL_get_worldToCameraMatrix); }
    Matrix4x4 get_projectionMatrix() { return ScriptOutValue(this, &Camera::INTERNAL_get_projectionMatrix); }
    // The matrix is passed on by address and reinterpreted as the engine's matrix type, which is
    // why CameraBindings.cpp asserts that the two sizes match.
    void set_projectionMatrix(Matrix4x4 value) { INTERNAL_set_projectionMatrix(&value); }
    // The internal conversions are static, so the camera is passed as an ordinary first argument
    // instead of as the receiver.
    Vector3 ViewportToWorldPoint(Vector3 position) { return INTERNAL_CALL_ViewportToWorldPoint(this, &position); }
    // All three components reach the engine here, unlike in the ray members, so z matters to the
    // result.
    Vector3 ScreenToWorldPoint(Vector3 position) { return INTERNAL_CALL_ScreenToWorldPoint(this, &position); }
    Vector3 ScreenToViewportPoint(Vector3 position) { return INTERNAL_CALL_ScreenToViewportPoint(this, &position); }
    // Only x and y count: a position of (0.5, 0.5, 7) is handed to the engine as (0.5, 0.5, 0).
    Ray ViewportPointToRay(Vector3 position) { return INTERNAL_CALL_ViewportPointToRay(this, &position); }
    // Drops z in the same way, so (100, 50, 7) and (100, 50, 0) give the same ray.
    Ray ScreenPointToRay(Vector3 position) { return INTERNAL_CALL_ScreenPointToRay(this, &position); }
};
// Expands the list again outside the struct, so the entries follow the rows; a changed signature
// in the list changes the member and its entry together.
TEVLO_CAMERA_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// A light's colour and intensity; the bodies are expanded in CameraBindings.cpp.
#define TEVLO_LIGHT_MEMBERS(X) \
    X(Light, Row, Public, Color, get_color, (), ()) \
    X(Light, Row, Public, void, set_color, (Color value), (value)) \
    X(Light, Call, Private, void, INTERNAL_get_color, (Color* value), (value), { ScriptValueAs<ColorRGBAf>(value) = SelfLight(self).GetColor(); }) \
    X(Light, Call, Private, void, INTERNAL_set_color, (Color* value), (value), { SelfLight(self).SetColor(ScriptValueAs<ColorRGBAf>(value)); }) \
    X(Light, Call, Public, void, set_intensity, (float value), (value), { SelfLight(self).SetIntensity(value); })

struct Light : Behaviour
{
    // Follows the same pattern as Camera: the colour passes through an INTERNAL_ pair, while the
    // intensity is a plain float and needs no wrapper.
    TEVLO_LIGHT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Color get_color() { return ScriptOutValue(this, &Light::INTERNAL_get_color); }
    // Passes the address of the local copy, which the internal setter reads before it returns.
    void set_color(Color value) { INTERNAL_set_color(&value); }
};
// The light's entries come from its own list, so they form a group separate from the camera's.
TEVLO_LIGHT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// Registers the classes above; `behaviour` is TevloEngine.Behaviour.
void RegisterCameraScriptClasses(ScriptImage* image, ScriptClass* behaviour);
// The internal-call slots of these classes (tests check that each resolves).
ScriptInternalCallSlot* const* GetCameraInternalCallSlots(size_t& count);
// Writes the number of slots to count and returns the first element of the array; the pointer
// alone does not tell where the array ends.
ScriptInternalCallSlot* const* GetLightInternalCallSlots(size_t& count);
// The internal calls of TevloEngine.Camera and TevloEngine.Light, derived
// from their member lists.
InternalCallGroup GetCameraBindings();
// Kept apart from the camera group, so each must be registered in its own right, although both are
// expanded in CameraBindings.cpp.
InternalCallGroup GetLightBindings();
} // namespace TevloEngine
