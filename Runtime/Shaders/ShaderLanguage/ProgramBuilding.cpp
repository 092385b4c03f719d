/*
 * Turns the parsed sub-programs of one shader stage into a runtime Program. BuildProgram groups
 * them by keyword set, skips those the renderer cannot use, builds the rest and then decides per
 * group which to keep. BuildSubProgram creates one variant from its text and fills in channel
 * bindings, parameters, constant buffers and textures, with AddSubProgramParams serving both loose
 * parameters and those inside a buffer. The caller's property set is passed through all of it, so
 * one set can serve every program of a pass.
 */
#include "Runtime/Shaders/ShaderLanguage/ProgramBuilding.h"
#include <cstring>
#include <map>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderLanguage/ParserChannelBindingsText.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderErrors.h"

namespace Prismcode
{
namespace
{
const char* PlatformNameForRenderer(int32_t renderer)
{
    switch (renderer)
    {
    case 0: return "opengl";
    case 1: return "d3d9";
    case 2: return "d3d11";
    case 3: return "ps3";
    case 6: return "xbox360";
    // The trailing space matters: without it this name would also be found inside "glesdesktop ".
    case 8: return "gles ";
    case 9: return "flash";
    case 10: return "glesdesktop ";
    case 12: return "psp2";
    case 13: return "ps4";
    case 14: return "xboxone";
    default: return nullptr;
    }
}

void DestroyVariant(GpuProgramSet* set)
{
    // The device is handed the set itself, so this has to come before the delete.
    if (IsGfxDevice())
        GetGfxDevice().DestroySubProgram(set);
    TEVLO_DELETE(set, kMemShader);
}
}

bool PlatformExcludedBySubProgramName(int32_t renderer, const char* platformText)
{
    const char* name = PlatformNameForRenderer(renderer);
    return platformText != nullptr && name != nullptr && std::strstr(platformText, name) == nullptr;
}

Program* BuildProgram(const ParserProgram& parsed, int32_t programKind, int32_t gpuProgramID, ShaderErrors& errors,
    PropertyNamesSet& passProperties)
{
    // Looked up once per process. The index stays right even after ShaderKeywordMap::Cleanup,
    // because a new map inserts the built-in names in the same order.
    static const int shadowsNative = ShaderKeywordMap::FindOrCreate("SHADOWS_NATIVE");
    const GfxDeviceRenderer renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNone;
    const bool nativeShadows = gGraphicsCaps.hasShadowSamplers;

    struct Variant
    {
        ShaderKeywordSet keywords;
        std::vector<GpuProgramSet*> supported;
        std::vector<GpuProgramSet*> unsupported;
    };
    // The map finds a group by its keyword bits, while the vector keeps the order in which keyword
    // sets first appear; walking the map would sort them by bit value.
    std::map<uint64_t, size_t> variantIndex;
    std::vector<Variant> variants;
    for (const ParserSubProgram* sub : parsed.subPrograms)
    {
        auto found = variantIndex.find(sub->keywords.GetBits());
        if (found == variantIndex.end())
        {
            // The group is registered before the checks below. If all its sub-programs are
            // skipped, it stays empty and adds nothing to the output.
            found = variantIndex.emplace(sub->keywords.GetBits(), variants.size()).first;
            variants.push_back(Variant{sub->keywords, {}, {}});
        }
        // Native shadow variants are dropped only when a renderer exists and lacks shadow
        // samplers; without a device they go on to the next check.
        if (sub->keywords.IsEnabled(shadowsNative) && renderer != kGfxRendererNone && !nativeShadows)
            continue;
        if (!CheckGpuProgramUsable(renderer, sub->programText.c_str()))
            continue;
        GpuProgramSet* set = BuildSubProgram(*sub, errors, passProperties);
        const bool supported = set->program != nullptr && set->program->IsSupported();
        Variant& v = variants[found->second];
        (supported ? v.supported : v.unsupported).push_back(set);
    }

    std::vector<std::pair<GpuProgramSet*, ShaderKeywordSet>> output;
    for (Variant& v : variants)
    {
        // With two supported sets and one unsupported, both supported ones are output and the
        // third is destroyed. With none supported, the unsupported ones are kept, so the keyword
        // set still has a variant.
        const bool useSupported = !v.supported.empty();
        for (GpuProgramSet* set : useSupported ? v.supported : v.unsupported)
            output.emplace_back(set, v.keywords);
        for (GpuProgramSet* set : useSupported ? v.unsupported : v.supported)
            DestroyVariant(set);
    }

    // The constructor takes the variant count, so the choice above has to be complete first.
    Program* program = TEVLO_NEW(Program, kMemShader)(int(output.size()), programKind);
    program->SetGpuProgramID(gpuProgramID);
    for (const auto& [set, keywords] : output)
        program->AddVariant(set, keywords.GetLowWord(), keywords.GetHighWord());
    return program;
}

void AddSubProgramParams(GpuProgramParameters& params, const std::vector<ParserSubProgram::Parameter>& matrices,
    const std::vector<ParserSubProgram::Parameter>& vectors, int32_t cbIndex, PropertyNamesSet& passProperties)
{
    for (const ParserSubProgram::Parameter& p : vectors)
        params.AddVectorParam(p.index, p.type, p.dimension, p.name.c_str(), FastPropertyName(p.name.c_str()).index, cbIndex,
            &passProperties);
    for (const ParserSubProgram::Parameter& p : matrices)
        params.AddMatrixParam(p.index, p.type, p.name.c_str(), FastPropertyName(p.name.c_str()).index, p.dimension, 4, cbIndex,
            &passProperties);
}

GpuProgramSet* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors, PropertyNamesSet& passProperties)
{
    GpuProgramSet* set = TEVLO_NEW(GpuProgramSet, kMemShader)(parsed.programText, &errors);
    // Bindings present after construction win over the parsed ones. If neither gives a target, the
    // vertex position alone is bound.
    if (set->channels.GetTargetMask() == 0)
    {
        CopyChannelBindings(set->channels, parsed.channels);
        if (set->channels.GetTargetMask() == 0)
            set->channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    GpuProgramParameters& params = set->GetParams(0);
    // The -1 stands for parameters outside any constant buffer.
    AddSubProgramParams(params, parsed.matrixParams, parsed.vectorParams, -1, passProperties);
    for (size_t i = 0; i < parsed.constantBuffers.size(); ++i)
    {
        const ParserSubProgram::ConstantBuffer& cb = parsed.constantBuffers[i];
        // The size is rounded up to a multiple of 16: 20 becomes 32, while 0 and 16 stay as they
        // are.
        const int32_t nameID = FastPropertyName(cb.name.c_str()).index;
        // Sizes were checked to lie in 0-65536 when parsed.
        const int32_t size = (cb.size + 15) & ~15;
        // Stays -1 when no binding names this buffer; if several do, the last one wins because the
        // loop runs on.
        int32_t bindIndex = -1;
        for (const auto& [name, slot] : parsed.constantBufferBindings)
            if (name == cb.name)
                bindIndex = slot;
        if (IsGfxDevice())
            GetGfxDevice().SetConstantBufferInfo(nameID, size);
        const int32_t index = params.AddConstantBuffer(nameID, size, bindIndex);
        AddSubProgramParams(params, cb.matrixParams, cb.vectorParams, index, passProperties);
    }
    params.MakeReady();
    for (const ParserSubProgram::TextureParam& t : parsed.textureParams)
        params.AddTextureParam(t.index, t.samplerIndex, FastPropertyName(t.name.c_str()).index, TextureDimension(t.dimension),
            &passProperties);
    // Too many textures marks the program unsupported, 9 against a limit of 8 for example.
    // BuildProgram tests support after this returns, so a supported variant of the same keywords
    // is preferred.
    if (set->program != nullptr && int64_t(parsed.textureParams.size()) > int64_t(gGraphicsCaps.textureUnitLimit))
        set->program->SetNotSupported(true);
    for (const auto& [name, index] : parsed.bufferParams)
        params.AddBufferParam(index, FastPropertyName(name.c_str()).index, &passProperties);
    return set;
}
}
