#include "ScriptApi/Rendering/TextureScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Rendering/TextureBindings.h"

namespace TevloEngine
{
namespace
{
static_assert(sizeof(Rect) == sizeof(Rectf), "a managed rectangle is four floats");

#define TEXTURE_SLOT(var, function, name) ScriptInternalCallSlotT<decltype(::function)> var{"TevloEngine." name}
TEXTURE_SLOT(s_GetWidth, Texture_CUSTOM_Internal_GetWidth, "Texture::Internal_GetWidth(TevloEngine.Texture)");
TEXTURE_SLOT(s_GetHeight, Texture_CUSTOM_Internal_GetHeight, "Texture::Internal_GetHeight(TevloEngine.Texture)");
TEXTURE_SLOT(s_GetFilterMode, Texture_Get_Custom_PropFilterMode, "Texture::get_filterMode()");
TEXTURE_SLOT(s_SetFilterMode, Texture_Set_Custom_PropFilterMode, "Texture::set_filterMode(TevloEngine.FilterMode)");
TEXTURE_SLOT(s_GetAnisoLevel, Texture_Get_Custom_PropAnisoLevel, "Texture::get_anisoLevel()");
TEXTURE_SLOT(s_SetAnisoLevel, Texture_Set_Custom_PropAnisoLevel, "Texture::set_anisoLevel(System.Int32)");
TEXTURE_SLOT(s_GetWrapMode, Texture_Get_Custom_PropWrapMode, "Texture::get_wrapMode()");
TEXTURE_SLOT(s_SetWrapMode, Texture_Set_Custom_PropWrapMode, "Texture::set_wrapMode(TevloEngine.TextureWrapMode)");
TEXTURE_SLOT(s_GetMipMapBias, Texture_Get_Custom_PropMipMapBias, "Texture::get_mipMapBias()");
TEXTURE_SLOT(s_SetMipMapBias, Texture_Set_Custom_PropMipMapBias, "Texture::set_mipMapBias(System.Single)");
TEXTURE_SLOT(s_Create, Texture2D_CUSTOM_Internal_Create,
    "Texture2D::Internal_Create(TevloEngine.Texture2D,System.Int32,System.Int32,TevloEngine.TextureFormat,System.Boolean,"
    "System.Boolean,System.IntPtr)");
TEXTURE_SLOT(s_WhiteTexture, Texture2D_Get_Custom_PropWhiteTexture, "Texture2D::get_whiteTexture()");
TEXTURE_SLOT(s_GetPixel, Texture2D_CUSTOM_GetPixel, "Texture2D::GetPixel(System.Int32,System.Int32)");
TEXTURE_SLOT(s_GetPixelBilinear, Texture2D_CUSTOM_GetPixelBilinear, "Texture2D::GetPixelBilinear(System.Single,System.Single)");
TEXTURE_SLOT(s_SetPixels, Texture2D_CUSTOM_SetPixels,
    "Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,TevloEngine.Color[],System.Int32)");
TEXTURE_SLOT(s_Apply, Texture2D_CUSTOM_Apply, "Texture2D::Apply(System.Boolean,System.Boolean)");
TEXTURE_SLOT(s_ReadPixels, Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels,
    "Texture2D::INTERNAL_CALL_ReadPixels(TevloEngine.Texture2D,TevloEngine.Rect&,System.Int32,System.Int32,System.Boolean)");
TEXTURE_SLOT(s_EncodeToPNG, Texture2D_CUSTOM_EncodeToPNG, "Texture2D::EncodeToPNG()");
TEXTURE_SLOT(s_LoadImage, Texture2D_CUSTOM_LoadImage, "Texture2D::LoadImage(System.Byte[])");
TEXTURE_SLOT(s_EncodeToJPG, Texture2D_CUSTOM_EncodeToJPG, "Texture2D::EncodeToJPG(System.Int32)");
TEXTURE_SLOT(s_PackTextures, Texture2D_CUSTOM_PackTextures,
    "Texture2D::PackTextures(TevloEngine.Texture2D[],System.Int32,System.Int32,System.Boolean)");
TEXTURE_SLOT(s_RTGetWidth, RenderTexture_CUSTOM_Internal_GetWidth, "RenderTexture::Internal_GetWidth(TevloEngine.RenderTexture)");
TEXTURE_SLOT(s_RTGetHeight, RenderTexture_CUSTOM_Internal_GetHeight, "RenderTexture::Internal_GetHeight(TevloEngine.RenderTexture)");
#undef TEXTURE_SLOT

ScriptInternalCallSlot* const kSlots[] = {
    &s_GetWidth, &s_GetHeight, &s_GetFilterMode, &s_SetFilterMode, &s_GetAnisoLevel, &s_SetAnisoLevel, &s_GetWrapMode, &s_SetWrapMode,
    &s_GetMipMapBias, &s_SetMipMapBias, &s_Create, &s_WhiteTexture, &s_GetPixel, &s_GetPixelBilinear, &s_SetPixels, &s_Apply,
    &s_ReadPixels, &s_EncodeToPNG, &s_LoadImage, &s_EncodeToJPG, &s_PackTextures, &s_RTGetWidth, &s_RTGetHeight,
};

Color ToManaged(const ColorRGBAf& c) { return Color{c.r, c.g, c.b, c.a}; }
} // namespace

int32_t Texture::Internal_GetWidth(Texture* mono) { return s_GetWidth(mono); }
int32_t Texture::Internal_GetHeight(Texture* mono) { return s_GetHeight(mono); }
FilterMode Texture::get_filterMode() { return FilterMode(s_GetFilterMode(this)); }
void Texture::set_filterMode(FilterMode value) { s_SetFilterMode(this, int32_t(value)); }
int32_t Texture::get_anisoLevel() { return s_GetAnisoLevel(this); }
void Texture::set_anisoLevel(int32_t value) { s_SetAnisoLevel(this, value); }
TextureWrapMode Texture::get_wrapMode() { return TextureWrapMode(s_GetWrapMode(this)); }
void Texture::set_wrapMode(TextureWrapMode value) { s_SetWrapMode(this, int32_t(value)); }
float Texture::get_mipMapBias() { return s_GetMipMapBias(this); }
void Texture::set_mipMapBias(float value) { s_SetMipMapBias(this, value); }

void Texture2D::Construct(int32_t width, int32_t height)
{
    Internal_Create(this, width, height, TextureFormat::ARGB32, true, false, nullptr);
}
void Texture2D::ConstructWithFormat(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Internal_Create(this, width, height, format, mipmap, false, nullptr);
}
void Texture2D::Internal_Create(Texture2D* mono, int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear,
                                void* nativeTex)
{
    s_Create(mono, width, height, int32_t(format), mipmap, linear, nativeTex);
}
Texture2D* Texture2D::get_whiteTexture() { return static_cast<Texture2D*>(s_WhiteTexture()); }
Color Texture2D::GetPixel(int32_t x, int32_t y) { return ToManaged(s_GetPixel(this, x, y)); }
Color Texture2D::GetPixelBilinear(float u, float v) { return ToManaged(s_GetPixelBilinear(this, u, v)); }
void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, ScriptArrayOf<Color>* colors, int32_t miplevel)
{
    s_SetPixels(this, x, y, blockWidth, blockHeight, colors, miplevel);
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
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) { s_Apply(this, updateMipmaps, makeNoLongerReadable); }
void Texture2D::INTERNAL_CALL_ReadPixels(Texture2D* self, Rect* source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    s_ReadPixels(self, reinterpret_cast<const Rectf*>(source), destX, destY, recalculateMipMaps);
}
ScriptArrayOf<uint8_t>* Texture2D::EncodeToPNG() { return static_cast<ScriptArrayOf<uint8_t>*>(s_EncodeToPNG(this)); }
bool Texture2D::LoadImage(ScriptArrayOf<uint8_t>* data) { return s_LoadImage(this, data); }
ScriptArrayOf<uint8_t>* Texture2D::EncodeToJPG(int32_t quality)
{
    return static_cast<ScriptArrayOf<uint8_t>*>(s_EncodeToJPG(this, quality));
}

ScriptArrayOf<Rect>* Texture2D::PackTextures(ScriptArrayOf<Texture2D*>* textures, int32_t padding, int32_t maximumAtlasSize,
                                              bool makeNoLongerReadable)
{
    return static_cast<ScriptArrayOf<Rect>*>(s_PackTextures(this, textures, padding, maximumAtlasSize, makeNoLongerReadable));
}

int32_t RenderTexture::Internal_GetWidth(RenderTexture* mono) { return s_RTGetWidth(mono); }
int32_t RenderTexture::Internal_GetHeight(RenderTexture* mono) { return s_RTGetHeight(mono); }

void RegisterTextureScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* behaviour)
{
    const char* const ns = "TevloEngine";
    ScriptRegisterEnum<TextureFormat>(image, ns, "TextureFormat");
    ScriptRegisterEnum<FilterMode>(image, ns, "FilterMode");
    ScriptRegisterEnum<TextureWrapMode>(image, ns, "TextureWrapMode");
    ScriptClass* texture = ScriptClassBuilder<Texture>(image, ns, "Texture", object)
        .Method<&Texture::Construct>(".ctor")
        .Method<&Texture::get_width>("get_width")
        .Method<&Texture::get_height>("get_height")
        .Method<&Texture::Internal_GetWidth>("Internal_GetWidth", kScriptMethodPrivate)
        .Method<&Texture::Internal_GetHeight>("Internal_GetHeight", kScriptMethodPrivate)
        .Method<&Texture::get_filterMode>("get_filterMode")
        .Method<&Texture::set_filterMode>("set_filterMode")
        .Method<&Texture::get_anisoLevel>("get_anisoLevel")
        .Method<&Texture::set_anisoLevel>("set_anisoLevel")
        .Method<&Texture::get_wrapMode>("get_wrapMode")
        .Method<&Texture::set_wrapMode>("set_wrapMode")
        .Method<&Texture::get_mipMapBias>("get_mipMapBias")
        .Method<&Texture::set_mipMapBias>("set_mipMapBias")
        .Get();
    ScriptClassBuilder<Texture2D>(image, ns, "Texture2D", texture, kScriptClassPublic | kScriptClassSealed)
        .Method<&Texture2D::Construct>(".ctor")
        .Method<&Texture2D::ConstructWithFormat>(".ctor")
        .Method<&Texture2D::Internal_Create>("Internal_Create", kScriptMethodPrivate)
        .MethodRecord(WritableRecord(), 0)
        .Method<&Texture2D::get_whiteTexture>("get_whiteTexture")
        .Method<&Texture2D::GetPixel>("GetPixel")
        .Method<&Texture2D::GetPixelBilinear>("GetPixelBilinear")
        .Method<&Texture2D::SetPixels>("SetPixels")
        .Method<&Texture2D::SetPixelsLevel>("SetPixels")
        .Method<&Texture2D::SetPixelsAll>("SetPixels")
        .Method<&Texture2D::LoadImage>("LoadImage")
        .Method<&Texture2D::Apply>("Apply")
        .MethodRecord(DefaultValueRecord("true"), 0)
        .MethodRecord(DefaultValueRecord("false"), 1)
        .Method<&Texture2D::ApplyDefault>("Apply")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Texture2D::ReadPixels>("ReadPixels")
        .Method<&Texture2D::INTERNAL_CALL_ReadPixels>("INTERNAL_CALL_ReadPixels", kScriptMethodPrivate)
        .Method<&Texture2D::EncodeToPNG>("EncodeToPNG")
        .Method<&Texture2D::EncodeToJPG>("EncodeToJPG")
        .Method<&Texture2D::EncodeToJPGDefault>("EncodeToJPG")
        .Method<&Texture2D::PackTextures>("PackTextures")
        .Method<&Texture2D::PackTexturesDefault>("PackTextures")
        .MethodRecord(ExcludeFromDocsRecord());
    ScriptClassBuilder<RenderTexture>(image, ns, "RenderTexture", texture, kScriptClassPublic | kScriptClassSealed)
        .Method<&RenderTexture::get_width>("get_width")
        .Method<&RenderTexture::get_height>("get_height")
        .Method<&RenderTexture::Internal_GetWidth>("Internal_GetWidth", kScriptMethodPrivate)
        .Method<&RenderTexture::Internal_GetHeight>("Internal_GetHeight", kScriptMethodPrivate);
    ScriptClassBuilder<Cubemap>(image, ns, "Cubemap", texture, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<Texture3D>(image, ns, "Texture3D", texture, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<SparseTexture>(image, ns, "SparseTexture", texture, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<LightmapSettings>(image, ns, "LightmapSettings", object, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<LightProbeGroup>(image, ns, "LightProbeGroup", behaviour, kScriptClassPublic | kScriptClassSealed);
}

ScriptInternalCallSlot* const* GetTextureInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
