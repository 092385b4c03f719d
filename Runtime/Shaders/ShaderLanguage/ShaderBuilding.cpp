/*
 * Turns parsed sub-shaders into runtime SubShader objects. BuildSubShader walks the parsed passes
 * in order: normal and grab passes are built here, while UsePass entries are resolved to passes of
 * another shader through an installed lookup function. BuildPass converts the fixed state, then
 * the programs, then the texture stages. Along the way property ids are collected at two levels: a
 * list shared by the whole sub-shader, and a set with a byte size for each pass.
 */
#include "Runtime/Shaders/ShaderLanguage/ShaderBuilding.h"
#include <algorithm>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderLanguage/ParserChannelBindingsText.h"
#include "Runtime/Shaders/ShaderLanguage/ProgramBuilding.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderErrors.h"

namespace Prismcode
{
namespace
{
// While this is null every lookup answers null, so a sub-shader with a UsePass entry cannot be
// built.
FindShaderForParserFunction g_FindShaderForParser = nullptr;

// An id of -1 marks a constant, otherwise the value comes from a property. The unused half is
// reset: value 0.7 with id 12 becomes 0 with id 12.
StateValue NormalizeValue(const StateValue& v)
{
    return v.id == -1 ? StateValue(v.val, -1) : StateValue(0.0f, v.id);
}
}

void SetFindShaderForParserFunction(FindShaderForParserFunction function) { g_FindShaderForParser = function; }

const RuntimeShader* FindShaderForParser(const std::string& name, ShaderDependencyList& dependencies, bool baked)
{
    return g_FindShaderForParser != nullptr ? g_FindShaderForParser(name, dependencies, baked) : nullptr;
}

void RecordPropertyUse(ShaderArray<int32_t>& subIDs, PropertyNamesSet& pass, int32_t id, float byteSize)
{
    if (id == -1 || IsBuiltinPropertyID(id))
        return;
    // A property counts once per pass, at the size of its first use: 4 bytes as a number and later
    // 16 as a colour still adds only 4. The unsigned sum avoids signed overflow.
    if (pass.names.insert(id).second)
        pass.valueSize = int32_t(uint32_t(pass.valueSize) + uint32_t(byteSize));
    // Checked apart from the pass set, since an earlier pass may already have listed the id. The
    // list keeps the order of first use.
    if (std::find(subIDs.begin(), subIDs.end(), id) == subIDs.end())
        subIDs.push_back(id);
}

void RecordColorPropertyUse(ShaderArray<int32_t>& subIDs, PropertyNamesSet& pass, const StateColor& color)
{
    // A colour is either one 16-byte property or four separate values, each of which may name its
    // own property. Two components with distinct new properties add 8 bytes.
    if (color.id == -1)
        for (const StateValue& c : color.components)
            RecordPropertyUse(subIDs, pass, c.id, 4.0f);
    else
        RecordPropertyUse(subIDs, pass, color.id, 16.0f);
}

void NormalizeColorValue(StateColor& out, const StateColor& in)
{
    out.id = in.id;
    // A property for the whole colour overrides the components, so they are cleared to zero
    // without an id.
    for (int i = 0; i < 4; ++i)
        out.components[i] = in.id != -1 ? StateValue(0.0f, -1) : NormalizeValue(in.components[i]);
}

void ConvertStencilOps(PassState::StencilOps& out, const PassState::StencilOps& in)
{
    out.comp = NormalizeValue(in.comp);
    out.pass = NormalizeValue(in.pass);
    out.fail = NormalizeValue(in.fail);
    out.zfail = NormalizeValue(in.zfail);
}

// Fields are copied one by one, so a field added to the state also needs a line here to reach the
// runtime pass.
void ConvertPassState(PassState& out, const ParserShaderState& in, ShaderArray<int32_t>& subIDs, PropertyNamesSet& pass)
{
    out.alphaTestRef = NormalizeValue(in.alphaTestRef);
    out.shininess = NormalizeValue(in.shininess);
    NormalizeColorValue(out.color, in.color);
    NormalizeColorValue(out.matDiffuse, in.matDiffuse);
    NormalizeColorValue(out.matAmbient, in.matAmbient);
    NormalizeColorValue(out.matSpecular, in.matSpecular);
    NormalizeColorValue(out.matEmission, in.matEmission);
    out.stencilRef = NormalizeValue(in.stencilRef);
    out.lighting = in.lighting;
    out.separateSpecular = in.separateSpecular;
    out.fogStart = NormalizeValue(in.fogStart);
    out.fogEnd = NormalizeValue(in.fogEnd);
    out.fogDensity = NormalizeValue(in.fogDensity);
    NormalizeColorValue(out.fogColor, in.fogColor);
    out.fogMode = in.fogMode;
    out.colorMaterial = in.colorMaterial;
    out.srcBlend = NormalizeValue(in.srcBlend);
    out.dstBlend = NormalizeValue(in.dstBlend);
    out.srcBlendAlpha = NormalizeValue(in.srcBlendAlpha);
    out.dstBlendAlpha = NormalizeValue(in.dstBlendAlpha);
    out.blendOp = NormalizeValue(in.blendOp);
    out.blendOpAlpha = NormalizeValue(in.blendOpAlpha);
    out.colorMask = NormalizeValue(in.colorMask);
    out.alphaTest = NormalizeValue(in.alphaTest);
    out.alphaToMask = NormalizeValue(in.alphaToMask);
    out.zWrite = NormalizeValue(in.zWrite);
    out.zTest = NormalizeValue(in.zTest);
    out.cullMode = NormalizeValue(in.cullMode);
    out.offsetUnits = NormalizeValue(in.offsetUnits);
    out.offsetFactor = NormalizeValue(in.offsetFactor);
    out.stencilReadMask = NormalizeValue(in.stencilReadMask);
    out.stencilWriteMask = NormalizeValue(in.stencilWriteMask);
    ConvertStencilOps(out.stencil, in.stencil);
    ConvertStencilOps(out.stencilFront, in.stencilFront);
    ConvertStencilOps(out.stencilBack, in.stencilBack);

    // Only the fields listed here are recorded as property uses; ids in others, such as blend and
    // depth modes, are converted but not recorded.
    RecordPropertyUse(subIDs, pass, out.shininess.id, 4.0f);
    RecordColorPropertyUse(subIDs, pass, out.color);
    RecordColorPropertyUse(subIDs, pass, out.matDiffuse);
    RecordColorPropertyUse(subIDs, pass, out.matAmbient);
    RecordColorPropertyUse(subIDs, pass, out.matSpecular);
    RecordColorPropertyUse(subIDs, pass, out.matEmission);
    RecordPropertyUse(subIDs, pass, out.fogStart.id, 4.0f);
    RecordPropertyUse(subIDs, pass, out.fogEnd.id, 4.0f);
    RecordPropertyUse(subIDs, pass, out.fogDensity.id, 4.0f);
    RecordColorPropertyUse(subIDs, pass, out.fogColor);
    RecordPropertyUse(subIDs, pass, out.alphaTestRef.id, 4.0f);
    RecordPropertyUse(subIDs, pass, out.stencilRef.id, 4.0f);

    out.GetStateForProperties(0, GetGlobalProperties());
}

Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors, ShaderArray<int32_t>& subIDs, Shader* shader)
{
    Pass* pass = TEVLO_NEW(Pass, kMemShader)(kPassNormal);
    // Shared by state, programs and stages, so a property used in several of them is counted once
    // in the pass size.
    PropertyNamesSet used;
    ConvertPassState(pass->GetState(), parsed.state, subIDs, used);
    CopyChannelBindings(pass->GetChannels(), parsed.state.channels);
    pass->GetTags() = parsed.state.tags;
    pass->SetName(parsed.state.name);
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        if (parsed.programs[kind] == nullptr)
            continue;
        Program* program = BuildProgram(*parsed.programs[kind], kind, parsed.state.gpuProgramID, errors, used);
        const uint32_t mask = pass->GetState().SetProgram(kind, program, shader);
        // The pass mask is the union over its programs: 0x3 from one and 0x9 from another give
        // 0xB.
        pass->SetProgramChannelMask(pass->GetProgramChannelMask() | mask);
        // Gives up the reference that came with BuildProgram's result; the local pointer must not
        // be used after this.
        program->Release(kMemShader);
    }
    ShaderArray<TextureCombinerDesc>& stages = pass->GetTextureStages();
    // Sized before the loop, so that references into the array stay valid. A stage without a
    // constant colour keeps the default one.
    stages.assign(parsed.stages.size(), TextureCombinerDesc());
    for (size_t i = 0; i < parsed.stages.size(); ++i)
    {
        const ParserTextureStage& in = parsed.stages[i];
        TextureCombinerDesc& out = stages[i];
        out.textureName = in.textureName;
        // The stage names are already property ids, and -1 is skipped. A new texture and a new
        // matrix together add 144 bytes.
        RecordPropertyUse(subIDs, used, in.textureName, 80.0f);
        out.matrixName = in.matrixName;
        RecordPropertyUse(subIDs, used, in.matrixName, 64.0f);
        out.combColor = in.combColor;
        out.combAlpha = in.combAlpha;
        if (in.hasConstantColor)
        {
            NormalizeColorValue(out.color, in.color);
            out.hasConstantColor = 1;
            RecordColorPropertyUse(subIDs, used, out.color);
        }
    }
    // Copied only now, when state, programs and stages have all added their properties.
    pass->GetUsedProperties() = used.names;
    pass->GetUsedPropertiesSize() = used.valueSize;
    return pass;
}

Pass* BuildGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = TEVLO_NEW(Pass, kMemShader)(kPassGrab);
    pass->SetName(parsed.name);
    pass->GetTags() = parsed.tags;
    // With an empty name the pass keeps the grab texture name it was constructed with.
    if (!parsed.textureName.empty())
        pass->SetGrabTextureName(FastPropertyName(parsed.textureName.c_str()).index);
    return pass;
}

SubShader* BuildSubShader(const ParserSubShader& parsed, ShaderDependencyList& dependencies, bool baked, ShaderErrors& errors,
    Shader* shader)
{
    SubShader* sub = TEVLO_NEW(SubShader, kMemShader)();
    for (const ParserBasePass* base : parsed.passes)
    {
        // The casts are unchecked, so kind has to match the object's real type; anything that is
        // neither normal nor grab is read as a UsePass entry.
        if (base->kind == kPassNormal || base->kind == kPassGrab)
        {
            Pass* pass = base->kind == kPassNormal
                ? BuildPass(*static_cast<const ParserPass*>(base), errors, sub->GetPropertyIDs(), shader)
                : BuildGrabPass(*static_cast<const ParserGrabPass*>(base));
            sub->AddPass(pass);
            // Drops this function's own reference once the pass is added. Passes taken over by
            // UsePass get no release, as they were not created here.
            pass->Release();
            continue;
        }
        const std::string& name = static_cast<const ParserUsePass*>(base)->name;
        // Shader names may contain slashes, so the last one separates: "Custom/Glow/BASE" gives
        // shader "Custom/Glow" and pass "BASE". A slash only at the start would leave no shader
        // name and is refused.
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos || slash == 0)
        {
            errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + name + "'", -1, false, false);
            TEVLO_DELETE(sub, kMemShader);
            return nullptr;
        }
        // The shader part is compared in full, whatever its length.
        const std::string shaderPart = name.substr(0, slash);
        const std::string passPart = name.substr(slash + 1);
        const RuntimeShader* used = FindShaderForParser(shaderPart, dependencies, baked);
        int appended = 0;
        if (used != nullptr && used->GetSubShaderCount() > 0)
        {
            // Only the first sub-shader is searched, but every pass there with the name is added,
            // in order.
            const SubShader& first = used->GetSubShader(0);
            for (int i = 0; i < first.GetPassCount(); ++i)
                if (first.GetPass(i)->GetName() == passPart)
                {
                    sub->AddPass(first.GetPass(i));
                    ++appended;
                }
        }
        // An unknown shader or pass name discards the whole sub-shader, including passes already
        // added, and the caller gets null.
        if (appended == 0)
        {
            TEVLO_DELETE(sub, kMemShader);
            return nullptr;
        }
    }
    sub->GetTags() = parsed.tags;
    sub->SetLOD(parsed.lod);
    return sub;
}
}
