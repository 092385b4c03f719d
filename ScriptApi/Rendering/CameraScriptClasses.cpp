/*
 * Builds the script-side classes from the same member lists that declare and define the calls, so
 * a row added to a list is registered without a change here. The two slot getters unpack a binding
 * group into a slot array and its length.
 */
#include "ScriptApi/Rendering/CameraScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace TevloEngine
{
void RegisterCameraScriptClasses(ScriptImage* image, ScriptClass* behaviour)
{
    const char* const ns = "TevloEngine";
    // Color and SolidColor are two names for the value 2, so both must be listed for scripts to
    // find either.
    ScriptRegisterEnum<CameraClearFlags>(image, ns, "CameraClearFlags",
        {{"Skybox", CameraClearFlags::Skybox}, {"Color", CameraClearFlags::Color}, {"SolidColor", CameraClearFlags::SolidColor},
            {"Depth", CameraClearFlags::Depth}, {"Nothing", CameraClearFlags::Nothing}});
    ScriptClassBuilder<Camera>(image, ns, "Camera", behaviour, kScriptClassPublic | kScriptClassSealed)
        TEVLO_CAMERA_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<Light>(image, ns, "Light", behaviour, kScriptClassPublic | kScriptClassSealed)
        TEVLO_LIGHT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}

ScriptInternalCallSlot* const* GetCameraInternalCallSlots(size_t& count)
{
    const InternalCallGroup group = GetCameraBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
ScriptInternalCallSlot* const* GetLightInternalCallSlots(size_t& count)
{
    const InternalCallGroup group = GetLightBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
} // namespace TevloEngine
