// Shader text from outside: scanned, parsed and built into a runtime shader
// on the null device (renderer 4, which keeps every program variant). The
// first byte picks the renderer the sub-program filter sees.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderParser.h"

namespace
{
void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InitializePlayerRuntime();
    SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    if (size == 0)
        return 0;
    static const int32_t kRenderers[4] = {kGfxRendererNone, kGfxRendererOpenGLES20, kGfxRendererOpenGLES30, 10};
    const int32_t renderer = kRenderers[data[0] & 3];
    Prismcode::ShaderDependencyList dependencies;
    Prismcode::ParserShader* parsed = nullptr;
    ShaderErrors errors;
    Prismcode::RuntimeShader* runtime = Prismcode::ParseShader(reinterpret_cast<const char*>(data + 1), size - 1, dependencies,
        false, parsed, errors, renderer, nullptr);
    TEVLO_DELETE(runtime, kMemShader);
    Prismcode::DestroyParserShader(parsed);
    return 0;
}
