/*
 * Registers the particle classes and hooks their work into the player loop. The begin and end
 * steps are simply set, while the renderers' update step is wrapped: the wrapper waits for the
 * particle jobs, then calls the step it replaced.
 */
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Particles/LegacyParticles.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/WindZone.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
void BeginStep() { ParticleSystem::BeginUpdateAll(); }
void EndStep() { ParticleSystem::EndUpdateAll(); }

// Renderers are updated only once no particle job runs any more.
void (*g_UpdateRenderers)() = nullptr;
void UpdateRenderersStep()
{
    // Must come first, so that the renderers do not read particles that a job is still writing.
    ParticleSystem::SyncJobs();
    if (g_UpdateRenderers != nullptr)
        g_UpdateRenderers();
}
} // namespace

void InstallParticleModule()
{
    RegisterEngineClasses({
        EngineClass<ParticleSystem>({.initialize = &ParticleSystem::InitializeClass}),
        EngineClass<ParticleSystemRenderer>({.initialize = &ParticleSystemRenderer::InitializeClass}),
        EngineClass<EllipsoidParticleEmitter>(),
        EngineClass<MeshParticleEmitter>(),
        EngineClass<ParticleAnimator>({.initialize = &InitializeLegacyParticles, .cleanup = &CleanupLegacyParticles}),
        EngineClass<WorldParticleCollider>(),
        EngineClass<ParticleRenderer>(),
        EngineClass<WindZone>(),
    });
    InstallParticleSystemRenderer();
    InstallLegacyParticles();

    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    steps.beginParticleUpdate = &BeginStep;
    steps.endParticleUpdate = &EndStep;
    // On a second install the step is already the wrapper; saving it as its own predecessor would
    // make it call itself without end.
    if (steps.updateAllRenderers != &UpdateRenderersStep)
    {
        g_UpdateRenderers = steps.updateAllRenderers;
        steps.updateAllRenderers = &UpdateRenderersStep;
    }
}
