// The particle system's internal calls, expanded from its member list.
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_PARTICLE_SYSTEM_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetParticleBindings, TEVLO_PARTICLE_SYSTEM_MEMBERS)
} // namespace TevloEngine
