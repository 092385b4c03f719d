#include "ScriptApi/Rendering/TextureScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine
{
void Texture2D::Construct(int32_t width, int32_t height)
{
    Internal_Create(this, width, height, TextureFormat::ARGB32, true, false, nullptr);
}
void Texture2D::ConstructWithFormat(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Internal_Create(this, width, height, format, mipmap, false, nullptr);
}
void Texture2D::SetPixelsLevel(ScriptArrayOf<Color>* colors, int32_t miplevel)
{
    // The level's size from the texture's own; the shift count is taken
    // modulo 32, as the managed shift is.
    const int32_t shift = miplevel & 31;
    int32_t w = get_width() >> shift;
    int32_t h = get_height() >> shift;
    SetPixels(0, 0, w < 1 ? 1 : w, h < 1 ? 1 : h, colors, miplevel);
}
void RegisterTextureScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* behaviour)
{
    const char* const ns = "TevloEngine";
    ScriptRegisterEnum<TextureFormat>(image, ns, "TextureFormat");
    ScriptRegisterEnum<FilterMode>(image, ns, "FilterMode");
    ScriptRegisterEnum<TextureWrapMode>(image, ns, "TextureWrapMode");
    ScriptClass* texture = ScriptClassBuilder<Texture>(image, ns, "Texture", object)
        TEVLO_TEXTURE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        .Get();
    ScriptClassBuilder<Texture2D>(image, ns, "Texture2D", texture, kScriptClassPublic | kScriptClassSealed)
        TEVLO_TEXTURE2D_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<RenderTexture>(image, ns, "RenderTexture", texture, kScriptClassPublic | kScriptClassSealed)
        TEVLO_RENDER_TEXTURE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<Cubemap>(image, ns, "Cubemap", texture, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<Texture3D>(image, ns, "Texture3D", texture, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<SparseTexture>(image, ns, "SparseTexture", texture, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<LightmapSettings>(image, ns, "LightmapSettings", object, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<LightProbeGroup>(image, ns, "LightProbeGroup", behaviour, kScriptClassPublic | kScriptClassSealed);
}

ScriptInternalCallSlot* const* GetTextureInternalCallSlots(size_t& count)
{
    const InternalCallGroup group = GetTextureBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
} // namespace TevloEngine
