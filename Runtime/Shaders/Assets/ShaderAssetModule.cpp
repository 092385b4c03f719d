#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"

// The shader asset's side, kept apart because its headers and the class
// table's do not mix.
Object* ProduceShaderObject(MemoryLabel label, ObjectCreationMode mode);
int GetShaderObjectSize();
void InitShaderRuntime();
Object* LoadDefaultShader();
void ResetShaderGrabPassTextures();
void CleanupShaderAssets();
void ApplyFailedShaderFallbacksOfShaders();

namespace
{
constexpr int kShaderClassID = 48;
}

void InstallShaderAssetModule()
{
    ClassImplementation shader;
    shader.classID = kShaderClassID;
    shader.factory = &ProduceShaderObject;
    shader.size = GetShaderObjectSize();
    SetClassImplementation(shader);
    ClassImplementation mapper;
    mapper.classID = ScriptMapper::kClassID;
    mapper.factory = &ProduceObjectOfClass<ScriptMapper>;
    mapper.size = int(sizeof(ScriptMapper));
    SetClassImplementation(mapper);
    EngineServices& services = GetEngineServices();
    services.initPrismcode = &InitShaderRuntime;
    services.getDefaultShader = &LoadDefaultShader;
    services.cleanupShaderModule = &CleanupShaderAssets;
    if (services.resetGrabPassTextures == nullptr)
        services.resetGrabPassTextures = &ResetShaderGrabPassTextures;
}

void ApplyFailedShaderFallbacks() { ApplyFailedShaderFallbacksOfShaders(); }
