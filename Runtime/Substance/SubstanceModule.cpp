#include "Runtime/Substance/SubstanceModule.h"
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

Material* CloneProcedural(Material& source)
{
    auto* material = dynamic_cast<ProceduralMaterial*>(&source);
    return material != nullptr ? material->Clone() : nullptr;
}

template<class T>
void Record(ClassCallbackFunction postInitialize = nullptr, ClassCallbackFunction cleanup = nullptr)
{
    ClassImplementation implementation;
    implementation.classID = T::kClassID;
    implementation.factory = &ProduceObjectOfClass<T>;
    implementation.size = int(sizeof(T));
    implementation.postInitialize = postInitialize;
    implementation.cleanup = cleanup;
    SetClassImplementation(implementation);
}
} // namespace

void InstallSubstanceHooks()
{
    GetPlayerLoopSteps().updateProceduralMaterials = &UpdateSystem;
    SetProceduralMaterialCloneFunction(&CloneProcedural);
    TextureReloadHooks hooks = GetTextureReloadHooks();
    hooks.reloadProceduralMaterials = &ProceduralMaterial::ReloadAll;
    SetTextureReloadHooks(hooks);
}

void InstallSubstanceModule()
{
    Record<SubstanceArchive>(&SubstanceArchive::CreateSystem, &SubstanceArchive::DestroySystem);
    Record<ProceduralMaterial>();
    Record<ProceduralTexture>();
    InstallSubstanceHooks();
}
