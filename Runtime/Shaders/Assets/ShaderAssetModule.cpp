#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"

// The shader asset's side, kept apart because its headers and the class
// table's do not mix.
void RegisterShaderClass();
void InitShaderRuntime();
Object* LoadDefaultShader();
void ResetShaderGrabPassTextures();
void CleanupShaderAssets();
void ApplyFailedShaderFallbacksOfShaders();

void InstallShaderAssetModule()
{
    RegisterShaderClass();
    RegisterEngineClasses({EngineClass<ScriptMapper>()});
    EngineServices& services = GetEngineServices();
    services.initPrismcode = &InitShaderRuntime;
    services.getDefaultShader = &LoadDefaultShader;
    services.cleanupShaderModule = &CleanupShaderAssets;
    if (services.resetGrabPassTextures == nullptr)
        services.resetGrabPassTextures = &ResetShaderGrabPassTextures;
}

void ApplyFailedShaderFallbacks() { ApplyFailedShaderFallbacksOfShaders(); }
