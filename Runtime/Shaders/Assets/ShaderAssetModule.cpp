/*
 * Hands the engine the shader classes and the function pointers through which it starts, queries
 * and shuts down the shader code, and forwards the deferred fallback call to the asset side.
 */
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"

// The shader asset's side (Shader.cpp).
void InitShaderRuntime();
Object* LoadDefaultShader();
void ResetShaderGrabPassTextures();
void CleanupShaderAssets();
void ApplyFailedShaderFallbacksOfShaders();

void InstallShaderAssetModule()
{
    RegisterEngineClasses({
        EngineClass<Shader>(),
        EngineClass<ScriptMapper>(),
    });
    EngineServices& services = GetEngineServices();
    services.initPrismcode = &InitShaderRuntime;
    services.getDefaultShader = &LoadDefaultShader;
    services.cleanupShaderModule = &CleanupShaderAssets;
    // Filled only while empty, so a reset function installed before this call is kept; the three
    // entries above are overwritten every time.
    if (services.resetGrabPassTextures == nullptr)
        services.resetGrabPassTextures = &ResetShaderGrabPassTextures;
}

void ApplyFailedShaderFallbacks() { ApplyFailedShaderFallbacksOfShaders(); }
