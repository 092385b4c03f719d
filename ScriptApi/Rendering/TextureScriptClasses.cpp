/*
 * Registers the texture classes, their enums, LightmapSettings and LightProbeGroup with the script
 * runtime, and holds the longer Texture2D bodies. The constructors and SetPixelsLevel only work
 * out arguments, then go through the internal calls Internal_Create and SetPixels. Registration
 * expands the member lists of the header into method rows, so a member added there reaches scripts
 * without a change here. Object and Behaviour must exist first, since their classes are passed in
 * as parents.
 */
#include "ScriptApi/Rendering/TextureScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine
{
void Texture2D::Construct(int32_t width, int32_t height)
{
    // After the format come mipmap, linear and nativeTex, so this asks for mip maps, no linear
    // data and no existing native texture.
    Internal_Create(this, width, height, TextureFormat::ARGB32, true, false, nullptr);
}
// Its method row is named .ctor like that of Construct; scripts see two overloads of one
// constructor, told apart by their parameters.
void Texture2D::ConstructWithFormat(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Internal_Create(this, width, height, format, mipmap, false, nullptr);
}
void Texture2D::SetPixelsLevel(ScriptArrayOf<Color>* colors, int32_t miplevel)
{
    // The level's size from the texture's own; the shift count is taken
    // modulo 32, as the managed shift is.
    const int32_t shift = miplevel & 31;
    // For a 256 by 64 texture at level 7 the shifts give 2 and 0; the zero is raised to 1, so the
    // block is 2 by 1. Without that, the small levels of an oblong texture would get an empty
    // block.
    int32_t w = get_width() >> shift;
    int32_t h = get_height() >> shift;
    SetPixels(0, 0, w < 1 ? 1 : w, h < 1 ? 1 : h, colors, miplevel);
}
void RegisterTextureScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* behaviour)
{
    const char* const ns = "TevloEngine";
    // Their names are the stored numbers' names, which scripts and
    // persistent calls give.
    using F = TextureFormat;
    // The names are listed by hand, so a new enumerator stays unknown to scripts until it gets an
    // entry here. The last four share the numbers 30 to 33 with PVRTC_RGB2 to PVRTC_RGBA4.
    ScriptClass* formats = ScriptRegisterEnum<TextureFormat>(image, ns, "TextureFormat",
        {
        {"Alpha8", F::Alpha8}, {"ARGB4444", F::ARGB4444}, {"RGB24", F::RGB24}, {"RGBA32", F::RGBA32}, {"ARGB32", F::ARGB32},
        {"RGB565", F::RGB565}, {"DXT1", F::DXT1}, {"DXT5", F::DXT5}, {"RGBA4444", F::RGBA4444}, {"BGRA32", F::BGRA32},
        {"PVRTC_RGB2", F::PVRTC_RGB2}, {"PVRTC_RGBA2", F::PVRTC_RGBA2}, {"PVRTC_RGB4", F::PVRTC_RGB4},
        {"PVRTC_RGBA4", F::PVRTC_RGBA4}, {"ETC_RGB4", F::ETC_RGB4}, {"ATC_RGB4", F::ATC_RGB4}, {"ATC_RGBA8", F::ATC_RGBA8},
        {"ATF_RGB_DXT1", F::ATF_RGB_DXT1}, {"ATF_RGBA_JPG", F::ATF_RGBA_JPG}, {"ATF_RGB_JPG", F::ATF_RGB_JPG},
        {"EAC_R", F::EAC_R}, {"EAC_R_SIGNED", F::EAC_R_SIGNED}, {"EAC_RG", F::EAC_RG}, {"EAC_RG_SIGNED", F::EAC_RG_SIGNED},
        {"ETC2_RGB", F::ETC2_RGB}, {"ETC2_RGBA1", F::ETC2_RGBA1}, {"ETC2_RGBA8", F::ETC2_RGBA8},
        {"ASTC_RGB_4x4", F::ASTC_RGB_4x4}, {"ASTC_RGB_5x5", F::ASTC_RGB_5x5}, {"ASTC_RGB_6x6", F::ASTC_RGB_6x6},
        {"ASTC_RGB_8x8", F::ASTC_RGB_8x8}, {"ASTC_RGB_10x10", F::ASTC_RGB_10x10}, {"ASTC_RGB_12x12", F::ASTC_RGB_12x12},
        {"ASTC_RGBA_4x4", F::ASTC_RGBA_4x4}, {"ASTC_RGBA_5x5", F::ASTC_RGBA_5x5}, {"ASTC_RGBA_6x6", F::ASTC_RGBA_6x6},
        {"ASTC_RGBA_8x8", F::ASTC_RGBA_8x8}, {"ASTC_RGBA_10x10", F::ASTC_RGBA_10x10}, {"ASTC_RGBA_12x12", F::ASTC_RGBA_12x12},
        {"PVRTC_2BPP_RGB", F::PVRTC_2BPP_RGB}, {"PVRTC_2BPP_RGBA", F::PVRTC_2BPP_RGBA}, {"PVRTC_4BPP_RGB", F::PVRTC_4BPP_RGB},
        {"PVRTC_4BPP_RGBA", F::PVRTC_4BPP_RGBA}
        });
    // The records are attached by field name, because the number 30 alone could not tell the
    // obsolete name from PVRTC_RGB2.
    AddFieldRecord(formats, "PVRTC_2BPP_RGB", ObsoleteRecord("Use PVRTC_RGB2"));
    AddFieldRecord(formats, "PVRTC_2BPP_RGBA", ObsoleteRecord("Use PVRTC_RGBA2"));
    AddFieldRecord(formats, "PVRTC_4BPP_RGB", ObsoleteRecord("Use PVRTC_RGB4"));
    AddFieldRecord(formats, "PVRTC_4BPP_RGBA", ObsoleteRecord("Use PVRTC_RGBA4"));
    ScriptRegisterEnum<FilterMode>(image, ns, "FilterMode",
        {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear}, {"Trilinear", FilterMode::Trilinear}});
    ScriptRegisterEnum<TextureWrapMode>(image, ns, "TextureWrapMode", {{"Repeat", TextureWrapMode::Repeat}, {"Clamp", TextureWrapMode::Clamp}});
    // Get hands back the finished class, which the texture classes below take as their parent, so
    // this registration has to come before theirs.
    ScriptClass* texture = ScriptClassBuilder<Texture>(image, ns, "Texture", object)
        TEVLO_TEXTURE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        .Get();
    ScriptClassBuilder<Texture2D>(image, ns, "Texture2D", texture, kScriptClassPublic | kScriptClassSealed)
        TEVLO_TEXTURE2D_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<RenderTexture>(image, ns, "RenderTexture", texture, kScriptClassPublic | kScriptClassSealed)
        TEVLO_RENDER_TEXTURE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // No rows follow: scripts get the size and sampling members of these classes from Texture.
    ScriptClassBuilder<Cubemap>(image, ns, "Cubemap", texture, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<Texture3D>(image, ns, "Texture3D", texture, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<SparseTexture>(image, ns, "SparseTexture", texture, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<LightmapSettings>(image, ns, "LightmapSettings", object, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<LightProbeGroup>(image, ns, "LightProbeGroup", behaviour, kScriptClassPublic | kScriptClassSealed);
}

ScriptInternalCallSlot* const* GetTextureInternalCallSlots(size_t& count)
{
    // The group is a local copy, but the slot table it points to is what the caller receives, with
    // its length in count.
    const InternalCallGroup group = GetTextureBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
} // namespace TevloEngine
