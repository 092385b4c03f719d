#pragma once
#include "Runtime/Core/Color.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// The internal calls of TevloEngine.Light over the engine's lights,
// declared once (see RegisterAllInternalCalls.h).

void Light_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value);
void Light_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value);
void Light_Set_Custom_PropIntensity(ScriptingObjectPtr self, float value);

InternalCallGroup GetLightBindings();
