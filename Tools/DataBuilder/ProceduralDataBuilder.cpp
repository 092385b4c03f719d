/*
 * Turns a plain description of a procedural material into linked objects in one data file: a
 * package archive, a material that points to it, and one texture per output that points back to
 * the material. The material in turn lists its textures, so the links run both ways. A small
 * helper fills the input records that the description carries.
 */
#include "Tools/DataBuilder/ProceduralDataBuilder.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"

BuiltProceduralMaterial AddProceduralMaterial(DataFolderBuilder& builder, const std::string& fileName, const ProceduralMaterialData& data)
{
    BuiltProceduralMaterial built;
    built.archive = builder.Create<SubstanceArchive>(fileName);
    // A failed creation ends the build early and hands back what exists so far, so callers must
    // check the pointers: here all are null and the texture list is empty.
    if (built.archive == nullptr)
        return built;
    built.archive->SetName((data.name + " Package").c_str());
    built.archive->SetPackageData(data.package);
    // The material before its textures, which name it.
    built.material = builder.Create<ProceduralMaterial>(fileName);
    if (built.material == nullptr)
        return built;
    for (const ProceduralMaterialData::Output& output : data.outputs)
    {
        auto* texture = builder.Create<ProceduralTexture>(fileName);
        // A stop here returns a material whose name, package link, inputs and shader are still
        // unset, since those are filled in after the loop.
        if (texture == nullptr)
            return built;
        texture->SetName(output.name.c_str());
        texture->SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial>(built.material));
        texture->SetSubstancePackageUID(output.packageUID);
        texture->SetSubstanceTextureUID(output.packageUID);
        texture->SetFormat(output.format);
        texture->SetType(output.type);
        texture->SetAlphaSource(output.alphaSource);
        texture->SetAlphaSourceIsGrayscale(output.alphaIsGrayscale);
        texture->SetUsageMode(output.usageMode);
        // An output without baked pixels keeps the texture's own baked parameters; the size given
        // in the description is then ignored.
        if (!output.baked.empty())
        {
            texture->GetBakedData() = output.baked;
            TextureParameters& parameters = texture->GetBakedParameters();
            parameters.width = output.bakedWidth;
            parameters.height = output.bakedHeight;
            parameters.mipLevels = 1;
            parameters.textureFormat = GetProceduralTextureFormat(output.format);
        }
        // Both lists grow together in output order: with outputs A and B, index 0 is A in each,
        // and A becomes the main texture below.
        built.textures.push_back(texture);
        built.material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
    }
    ProceduralMaterial& material = *built.material;
    material.SetName(data.name.c_str());
    material.SetPrototypeName(data.graph);
    material.SetSubstancePackage(PPtr<SubstanceArchive>(built.archive));
    material.SetLoadingBehavior(data.loadingBehavior);
    material.SetSubstanceFlags(data.flags);
    material.SetAnimationUpdateRate(data.animationUpdateRate);
    material.GetInputs() = data.inputs;
    material.GetHash() = data.hash;
    if (data.shader != nullptr)
    {
        material.SetShader(data.shader);
        if (!built.textures.empty())
            SetBuiltMaterialTexture(material, "_MainTex", *built.textures.front());
    }
    return built;
}

SubstanceInput MakeProceduralInput(const std::string& name, int32_t internalType, uint32_t uid, std::set<uint32_t> altered, float value)
{
    SubstanceInput input;
    input.name = name;
    input.label = name;
    input.type = internalType == kSubstanceImage ? 8 : 1;
    input.internalType = internalType;
    input.internalIdentifier = uid;
    // Only the first component is set here; a vector input needs its others filled in by the
    // caller.
    input.value.scalar[0] = value;
    input.flags = 0;
    input.alteredTexturesUID = std::move(altered);
    return input;
}
