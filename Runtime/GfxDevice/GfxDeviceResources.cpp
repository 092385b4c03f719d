#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace
{
TextureIDMap* g_TextureIDMap = nullptr;
ShaderPropertyBlockViewFunction g_BlockViewFunction = nullptr;
BuiltinTexEnvReleaseFunction g_TexEnvRelease = nullptr;
}

TextureIDMap& GetTextureIDMap()
{
    // Lives until the process ends: devices come and go, their ids do not.
    if (g_TextureIDMap == nullptr)
    {
        g_TextureIDMap = TEVLO_NEW(TextureIDMap, kMemGfxDevice)();
        g_TextureIDMap->reserve(32);
    }
    return *g_TextureIDMap;
}

void RemoveTextureIDRecord(TextureID id) { GetTextureIDMap().erase(id); }

void SetShaderPropertyBlockViewFunction(ShaderPropertyBlockViewFunction function) { g_BlockViewFunction = function; }

bool GetShaderPropertyBlockView(const ShaderPropertyBlock& block, GfxPropertyBlockView& outView)
{
    return g_BlockViewFunction != nullptr && g_BlockViewFunction(block, outView);
}

void SetBuiltinTexEnvReleaseFunction(BuiltinTexEnvReleaseFunction function) { g_TexEnvRelease = function; }

void ReleaseBuiltinTexEnvs(BuiltinShaderParamValues& values)
{
    for (Prismcode::TexEnv*& texEnv : values.texEnvs)
    {
        if (texEnv != nullptr && g_TexEnvRelease != nullptr)
            g_TexEnvRelease(texEnv);
        texEnv = nullptr;
    }
}

namespace
{
const TextureCombinerStageReader* g_StageReader = nullptr;
}
void SetTextureCombinerStageReader(const TextureCombinerStageReader* reader) { g_StageReader = reader; }
const TextureCombinerStageReader* GetTextureCombinerStageReader() { return g_StageReader; }
