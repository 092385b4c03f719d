#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// The camera a script reaches in "TevloEngine.dll": its clip planes, masks,
// clear settings, rectangle and matrices, the conversions between screen,
// viewport and world space, the main camera and the list of cameras; and
// the light's colour and intensity.
namespace TevloEngine
{
enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    Color = 2,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

struct Camera : Behaviour
{
    float get_nearClipPlane();
    float get_farClipPlane();
    void set_orthographicSize(float value);
    float get_depth();
    float get_aspect();
    int32_t get_cullingMask();
    int32_t get_eventMask();
    Color get_backgroundColor();
    void set_backgroundColor(Color value) { INTERNAL_set_backgroundColor(&value); }
    void INTERNAL_get_backgroundColor(Color* value);
    void INTERNAL_set_backgroundColor(Color* value);
    Rect get_pixelRect();
    void INTERNAL_get_pixelRect(Rect* value);
    RenderTexture* get_targetTexture();
    Matrix4x4 get_worldToCameraMatrix();
    void INTERNAL_get_worldToCameraMatrix(Matrix4x4* value);
    Matrix4x4 get_projectionMatrix();
    void set_projectionMatrix(Matrix4x4 value) { INTERNAL_set_projectionMatrix(&value); }
    void INTERNAL_get_projectionMatrix(Matrix4x4* value);
    void INTERNAL_set_projectionMatrix(Matrix4x4* value);
    CameraClearFlags get_clearFlags();

    Vector3 ViewportToWorldPoint(Vector3 position) { return INTERNAL_CALL_ViewportToWorldPoint(this, &position); }
    Vector3 ScreenToWorldPoint(Vector3 position) { return INTERNAL_CALL_ScreenToWorldPoint(this, &position); }
    Vector3 ScreenToViewportPoint(Vector3 position) { return INTERNAL_CALL_ScreenToViewportPoint(this, &position); }
    Ray ViewportPointToRay(Vector3 position) { return INTERNAL_CALL_ViewportPointToRay(this, &position); }
    Ray ScreenPointToRay(Vector3 position) { return INTERNAL_CALL_ScreenPointToRay(this, &position); }
    static Vector3 INTERNAL_CALL_ViewportToWorldPoint(Camera* self, Vector3* position);
    static Vector3 INTERNAL_CALL_ScreenToWorldPoint(Camera* self, Vector3* position);
    static Vector3 INTERNAL_CALL_ScreenToViewportPoint(Camera* self, Vector3* position);
    static Ray INTERNAL_CALL_ViewportPointToRay(Camera* self, Vector3* position);
    static Ray INTERNAL_CALL_ScreenPointToRay(Camera* self, Vector3* position);

    static Camera* get_main();
    static int32_t get_allCamerasCount();
    static int32_t GetAllCameras(ScriptArrayOf<Camera*>* cameras);
};

// A light's colour and intensity; the bodies are expanded in LightBindings.cpp.
#define TEVLO_LIGHT_MEMBERS(X) \
    X(Light, Row, Public, Color, get_color, (), ()) \
    X(Light, Row, Public, void, set_color, (Color value), (value)) \
    X(Light, Call, Private, void, INTERNAL_get_color, (Color* value), (value), { ScriptValueAs<ColorRGBAf>(value) = SelfLight(self).GetColor(); }) \
    X(Light, Call, Private, void, INTERNAL_set_color, (Color* value), (value), { SelfLight(self).SetColor(ScriptValueAs<ColorRGBAf>(value)); }) \
    X(Light, Call, Public, void, set_intensity, (float value), (value), { SelfLight(self).SetIntensity(value); })

struct Light : Behaviour
{
    TEVLO_LIGHT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Color get_color()
    {
        Color value{};
        INTERNAL_get_color(&value);
        return value;
    }
    void set_color(Color value) { INTERNAL_set_color(&value); }
};
TEVLO_LIGHT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// Registers the classes above; `behaviour` is TevloEngine.Behaviour.
void RegisterCameraScriptClasses(ScriptImage* image, ScriptClass* behaviour);
// The internal-call slots of these classes (tests check that each resolves).
ScriptInternalCallSlot* const* GetCameraInternalCallSlots(size_t& count);
ScriptInternalCallSlot* const* GetLightInternalCallSlots(size_t& count);
// TevloEngine.Light's internal calls, derived from its member list.
InternalCallGroup GetLightBindings();
} // namespace TevloEngine
