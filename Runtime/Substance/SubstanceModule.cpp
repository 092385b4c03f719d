/*
 * Connects the procedural-texture system to the engine through function pointers, so the player
 * loop, the loading code, material cloning and texture reload can reach it. The callbacks look the
 * system up at each call and do nothing while there is none, which covers the time before its
 * creation and after its destruction.
 */
#include "Runtime/Substance/SubstanceModule.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"

namespace
{
void UpdateSystem()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(false);
}

void BeginLoadBatch()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->BeginLoadBatch();
}

void WaitForLoadBatch()
{
    // The null record means that this wait reports no progress.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->WaitForCompletion(nullptr);
}

// The loading update integrates finished outputs while the batch of the
// load in progress is not generated yet.
void UpdateLoadBatch(bool force)
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && !system->IsBatchGenerated())
        system->Update(force);
}

Material* CloneProcedural(Material& source)
{
    // A null result tells the caller that the source isn't procedural.
    auto* material = dynamic_cast<ProceduralMaterial*>(&source);
    return material != nullptr ? material->Clone() : nullptr;
}
} // namespace

void InstallSubstanceHooks()
{
    GetPlayerLoopSteps().updateProceduralMaterials = &UpdateSystem;
    SetProceduralMaterialCloneFunction(&CloneProcedural);
    // The hooks are fetched, changed and stored back, so that reload hooks set by others survive.
    TextureReloadHooks hooks = GetTextureReloadHooks();
    hooks.reloadProceduralMaterials = &ProceduralMaterial::ReloadAll;
    SetTextureReloadHooks(hooks);
    EngineServices& services = GetEngineServices();
    services.beginProceduralLoadBatch = &BeginLoadBatch;
    services.waitForProceduralLoadBatch = &WaitForLoadBatch;
    services.updateProceduralLoadBatch = &UpdateLoadBatch;
}

void InstallSubstanceModule()
{
    // The system is created and destroyed with the archive class, through its two callbacks.
    RegisterEngineClasses({
        EngineClass<SubstanceArchive>({.postInitialize = &SubstanceArchive::CreateSystem, .cleanup = &SubstanceArchive::DestroySystem}),
        EngineClass<ProceduralMaterial>(),
        EngineClass<ProceduralTexture>(),
    });
    InstallSubstanceHooks();
}
