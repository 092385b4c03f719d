#include "ScriptApi/Rendering/LightBindings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"

namespace
{
Light& SelfLight(ScriptingObjectPtr self) { return ScriptingObjectToObject<Light>(self); }
} // namespace

void Light_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value) { *value = SelfLight(self).GetColor(); }
void Light_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value) { SelfLight(self).SetColor(*value); }
void Light_Set_Custom_PropIntensity(ScriptingObjectPtr self, float value) { SelfLight(self).SetIntensity(value); }

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Light::INTERNAL_get_color", &Light_CUSTOM_INTERNAL_get_color),
    BindInternalCall("TevloEngine.Light::INTERNAL_set_color", &Light_CUSTOM_INTERNAL_set_color),
    BindInternalCall("TevloEngine.Light::set_intensity", &Light_Set_Custom_PropIntensity),
};
} // namespace

InternalCallGroup GetLightBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
