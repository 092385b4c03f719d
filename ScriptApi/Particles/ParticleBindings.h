#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// The internal calls of TevloEngine.ParticleSystem: both wait for the frame's
// particle jobs before they change the system.
void ParticleSystem_Set_Custom_PropEnableEmission(ScriptingObjectPtr self, bool value);
void ParticleSystem_CUSTOM_Internal_Play(ScriptingObjectPtr self);
InternalCallGroup GetParticleBindings();
