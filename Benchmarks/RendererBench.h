#pragma once
// The start of a benchmark that draws through the engine's renderers on the
// ES 3.0 device: the runtime with `moreModules` (may be null) and the shader,
// material, texture and renderer modules, the player's classes and engine
// services, the engine without graphics, the shader compiler's tables and
// the scene the renderers register with (when given), then the device and a
// magenta error shader. Answers the device; the error shader goes to
// `errorShader` when asked for.
#include "Benchmarks/GLESBenchScene.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/TextureModule.h"

namespace benchscene
{
inline GfxDeviceGLES* StartRendererBenchmark(RendererScene* scene, void (*moreModules)(), Shader** errorShader = nullptr)
{
    InitializePlayerRuntime();
    if (moreModules != nullptr)
        moreModules();
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallTextureModule();
    InstallRendererModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
    Prismcode::InitPrismcode();
    InstallShaderAssetSeams();
    if (scene != nullptr)
        SetRendererScene(scene);
    GfxDeviceGLES* device = CreateDeviceGLES30(false);
    SetGfxDevice(device);
    Shader* error = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    error->SetScriptText("Shader \"Hidden/Bench Error\" { SubShader { Pass { Color (1, 0, 1, 1) } } }");
    Shader::SetErrorShader(error);
    if (errorShader != nullptr)
        *errorShader = error;
    return device;
}
} // namespace benchscene
