// The internal calls of TevloEngine.Light over the engine's lights, expanded
// from the class's member list.
#include "Runtime/Camera/Light.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"

namespace TevloEngine
{
namespace
{
::Light& SelfLight(ScriptingObjectPtr self) { return ScriptingObjectToObject<::Light>(self); }
} // namespace

TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_LIGHT_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetLightBindings, TEVLO_LIGHT_MEMBERS)
} // namespace TevloEngine
