// The engine's camera, screen, resolution, display and light classes
// ("TevloEngine.dll"), with the internal calls their members reach.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace CameraScreenDisplayInventory
{
// The internal-call lists below write this prefix out in full, so a change of prefix has to be
// made in those strings as well.
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
// The type of a display's nativeDisplay field. The Impl statics take it as their first parameter,
// where the instance methods beside them have no such parameter.
#define P "System.IntPtr"
// CONVERSION uses it twice, plain for the instance method and with "&" for the by-reference
// static.
#define V3 TE "Vector3"
#define CAM TE "Camera"
// Also serves as an element type: DISP "[]" gives "TevloEngine.Display[]" for the displays field.
#define DISP TE "Display"
// The buffers are returned one at a time by get_colorBuffer and get_depthBuffer, but
// GetRenderingBuffersImpl passes both as "&" parameters of a single call.
#define RB TE "RenderBuffer"
// Each of the three fields has a getter and a setter row and no internal call, so this type is
// listed as plain data.
#define RES TE "Resolution"
// Color and SolidColor are two names for 2, and the listed values start at 1, not 0.
#define CCF TE "CameraClearFlags"
// Built on DISP, which must therefore still be defined where this is used; the result is
// "TevloEngine.Display/DisplaysUpdatedDelegate".
#define DUD DISP "/DisplaysUpdatedDelegate"
// A member and the internal call of the same name and parameters.
#define CALL(klass, name, parameters, call, result) Method(klass, name, parameters, result), InternalCall(klass, name "(" call ")")
// Differs from CALL only in marking the method static. The internal call's text is formed in the
// same way and does not show the difference: get_main gives "get_main()". The display Impl methods
// use a bare Static instead, because no internal call is listed for them here.
#define STATIC_CALL(klass, name, parameters, call, result) Static(klass, name, parameters, result), InternalCall(klass, name "(" call ")")
// A camera conversion: the method and its static by-reference call.
#define CONVERSION(name, result)                                                                                           \
    Method(CAM, name, V3, result), Static(CAM, "INTERNAL_CALL_" name, CAM "," V3 "&", result),                             \
        InternalCall(CAM, "INTERNAL_CALL_" name "(TevloEngine.Camera,TevloEngine.Vector3&)")

// Properties that hold a structure take two steps. get_backgroundColor returns a Color and has no
// internal call of its own; the call is INTERNAL_get_backgroundColor, which returns nothing and
// takes a Color&. Rectangles, matrices and the light's colour follow the same pattern, while plain
// numbers such as get_depth are internal calls directly. A conversion passes the camera as the
// first parameter: ScreenPointToRay becomes
// INTERNAL_CALL_ScreenPointToRay(TevloEngine.Camera,TevloEngine.Vector3&), with the same Ray
// result as the instance method. A changed signature therefore usually touches several rows.
const InventoryRow kRows[] = {
    // ---- Camera
    Base(CAM, TE "Behaviour"),
    CALL(CAM, "get_nearClipPlane", "", "", F),
    CALL(CAM, "get_farClipPlane", "", "", F),
    CALL(CAM, "set_orthographicSize", F, "System.Single", V),
    CALL(CAM, "get_depth", "", "", F),
    CALL(CAM, "get_aspect", "", "", F),
    CALL(CAM, "get_cullingMask", "", "", I),
    CALL(CAM, "get_eventMask", "", "", I),
    Get(CAM, "get_backgroundColor", TE "Color"),
    Method(CAM, "set_backgroundColor", TE "Color", V),
    CALL(CAM, "INTERNAL_get_backgroundColor", TE "Color&", "TevloEngine.Color&", V),
    CALL(CAM, "INTERNAL_set_backgroundColor", TE "Color&", "TevloEngine.Color&", V),
    Get(CAM, "get_pixelRect", TE "Rect"),
    CALL(CAM, "INTERNAL_get_pixelRect", TE "Rect&", "TevloEngine.Rect&", V),
    CALL(CAM, "get_targetTexture", "", "", TE "RenderTexture"),
    Get(CAM, "get_worldToCameraMatrix", TE "Matrix4x4"),
    CALL(CAM, "INTERNAL_get_worldToCameraMatrix", TE "Matrix4x4&", "TevloEngine.Matrix4x4&", V),
    Get(CAM, "get_projectionMatrix", TE "Matrix4x4"),
    Method(CAM, "set_projectionMatrix", TE "Matrix4x4", V),
    CALL(CAM, "INTERNAL_get_projectionMatrix", TE "Matrix4x4&", "TevloEngine.Matrix4x4&", V),
    CALL(CAM, "INTERNAL_set_projectionMatrix", TE "Matrix4x4&", "TevloEngine.Matrix4x4&", V),
    CALL(CAM, "get_clearFlags", "", "", CCF),
    CONVERSION("ViewportToWorldPoint", V3),
    CONVERSION("ScreenToWorldPoint", V3),
    CONVERSION("ScreenToViewportPoint", V3),
    CONVERSION("ViewportPointToRay", TE "Ray"),
    CONVERSION("ScreenPointToRay", TE "Ray"),
    STATIC_CALL(CAM, "get_main", "", "", CAM),
    STATIC_CALL(CAM, "get_allCamerasCount", "", "", I),
    STATIC_CALL(CAM, "GetAllCameras", CAM "[]", "TevloEngine.Camera[]", I),
    Enum(CCF),
    EnumValue(CCF, "Skybox", "1"),
    EnumValue(CCF, "Color", "2"),
    EnumValue(CCF, "SolidColor", "2"),
    EnumValue(CCF, "Depth", "3"),
    EnumValue(CCF, "Nothing", "4"),

    // ---- Screen and resolution
    STATIC_CALL(TE "Screen", "get_width", "", "", I),
    STATIC_CALL(TE "Screen", "get_height", "", "", I),
    STATIC_CALL(TE "Screen", "get_dpi", "", "", F),
    ValueType(RES),
    Field(RES, "m_Width", I),
    Field(RES, "m_Height", I),
    Field(RES, "m_RefreshRate", I),
    Get(RES, "get_width", I),
    Method(RES, "set_width", I, V),
    Get(RES, "get_height", I),
    Method(RES, "set_height", I, V),
    Get(RES, "get_refreshRate", I),
    Method(RES, "set_refreshRate", I, V),

    // ---- Light
    Base(TE "Light", TE "Behaviour"),
    Get(TE "Light", "get_color", TE "Color"),
    Method(TE "Light", "set_color", TE "Color", V),
    CALL(TE "Light", "INTERNAL_get_color", TE "Color&", "TevloEngine.Color&", V),
    CALL(TE "Light", "INTERNAL_set_color", TE "Color&", "TevloEngine.Color&", V),
    CALL(TE "Light", "set_intensity", F, "System.Single", V),

    // ---- Displays
    ReferenceType(DISP),
    Field(DISP, "nativeDisplay", P),
    StaticField(DISP, "displays", DISP "[]"),
    StaticField(DISP, "_mainDisplay", DISP),
    StaticField(DISP, "onDisplaysUpdated", DUD),
    Method(DISP, ".ctor", "", V),
    Method(DISP, ".ctor", P, V),
    Static(DISP, ".cctor", "", V),
    Static(DISP, "get_main", "", DISP),
    Get(DISP, "get_renderingWidth", I),
    Get(DISP, "get_renderingHeight", I),
    Get(DISP, "get_systemWidth", I),
    Get(DISP, "get_systemHeight", I),
    Get(DISP, "get_colorBuffer", RB),
    Get(DISP, "get_depthBuffer", RB),
    Method(DISP, "Activate", "", V),
    Method(DISP, "SetRenderingResolution", I "," I, V),
    // Their internal calls belong to the host shell's display manager, which
    // registers them with the player (Classes/Tests/DisplayScriptTests.cpp
    // resolves them there).
    Static(DISP, "GetRenderingExtImpl", P "," I "&," I "&", V),
    Static(DISP, "GetSystemExtImpl", P "," I "&," I "&", V),
    Static(DISP, "GetRenderingBuffersImpl", P "," RB "&," RB "&", V),
    Static(DISP, "ActivateDisplayImpl", P, V),
    Static(DISP, "SetRenderingResolutionImpl", P "," I "," I, V),
    Static(DISP, "add_onDisplaysUpdated", DUD, V),
    Static(DISP, "remove_onDisplaysUpdated", DUD, V),
    Static(DISP, "RecreateDisplayList", P "[]", V),
    Static(DISP, "FireDisplaysUpdated", "", V),
    Base(DUD, "System.MulticastDelegate"),
    Method(DUD, "Invoke", "", V),
    ValueType(RB),
    Field(RB, "m_RenderTextureInstanceID", I),
    Field(RB, "m_BufferPtr", P),
};
} // namespace CameraScreenDisplayInventory

// Hands over the member rows alone, as this table has no property rows. The array must be complete
// at this point, and the shorthands may be dropped only after it.
TEVLO_INVENTORY_MEMBERS(CameraScreenAndDisplay, "TevloEngine", CameraScreenDisplayInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef P
#undef V3
#undef CAM
#undef DISP
#undef RB
#undef RES
#undef CCF
#undef DUD
#undef CALL
#undef STATIC_CALL
#undef CONVERSION
