#include "ScriptApi/Particles/ParticleBindings.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Particles/ParticleSystem.h"

void ParticleSystem_Set_Custom_PropEnableEmission(ScriptingObjectPtr self, bool value)
{
    ParticleSystem& system = ScriptingObjectToObject<ParticleSystem>(self);
    ParticleSystem::SyncJobs();
    system.SetEmissionEnabled(value);
}

void ParticleSystem_CUSTOM_Internal_Play(ScriptingObjectPtr self)
{
    ParticleSystem& system = ScriptingObjectToObject<ParticleSystem>(self);
    ParticleSystem::SyncJobs();
    system.Play(true);
}

namespace
{
#define PARTICLE_CALL(name, function) BindInternalCall("TevloEngine." name, &function)
const InternalCallEntry kEntries[] = {
    PARTICLE_CALL("ParticleSystem::set_enableEmission", ParticleSystem_Set_Custom_PropEnableEmission),
    PARTICLE_CALL("ParticleSystem::Internal_Play", ParticleSystem_CUSTOM_Internal_Play),
};
#undef PARTICLE_CALL
} // namespace

InternalCallGroup GetParticleBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
