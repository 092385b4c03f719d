#include "ScriptApi/Rendering/TextureBindings.h"
#include <cstring>
#include <vector>
#include "Runtime/Core/SaturatingConversion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureAtlas.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
Texture& SelfTexture(ScriptingObjectPtr self) { return ScriptingObjectToObject<Texture>(self); }

// The self cast of the calls that touch pixel memory: the texture must keep
// its memory copy.
Texture2D& ReadableTexture2D(ScriptingObjectPtr self)
{
    Texture2D& texture = ScriptingObjectToObject<Texture2D>(self);
    if (!texture.IsReadable())
        RaiseTevloException(GetTextureNotReadableMessageFormat(), texture.GetName());
    return texture;
}
} // namespace

int32_t Texture_CUSTOM_Internal_GetWidth(ScriptingObjectPtr mono) { return SelfTexture(mono).GetDataWidth(); }
int32_t Texture_CUSTOM_Internal_GetHeight(ScriptingObjectPtr mono) { return SelfTexture(mono).GetDataHeight(); }
int32_t Texture_Get_Custom_PropFilterMode(ScriptingObjectPtr self) { return SelfTexture(self).GetFilterMode(); }
void Texture_Set_Custom_PropFilterMode(ScriptingObjectPtr self, int32_t value) { SelfTexture(self).SetFilterMode(value); }
int32_t Texture_Get_Custom_PropAnisoLevel(ScriptingObjectPtr self) { return SelfTexture(self).GetAnisoLevel(); }
void Texture_Set_Custom_PropAnisoLevel(ScriptingObjectPtr self, int32_t value) { SelfTexture(self).SetAnisoLevel(value); }
int32_t Texture_Get_Custom_PropWrapMode(ScriptingObjectPtr self) { return SelfTexture(self).GetWrapMode(); }
void Texture_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int32_t value) { SelfTexture(self).SetWrapMode(value); }
float Texture_Get_Custom_PropMipMapBias(ScriptingObjectPtr self) { return SelfTexture(self).GetMipMapBias(); }
void Texture_Set_Custom_PropMipMapBias(ScriptingObjectPtr self, float value) { SelfTexture(self).SetMipMapBias(value); }

void Texture2D_CUSTOM_Internal_Create(ScriptingObjectPtr mono, int32_t width, int32_t height, int32_t format, bool mipmap, bool linear,
                                      void* nativeTex)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        RaiseTevloException("Failed to create texture because of invalid parameters.");
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1, reinterpret_cast<intptr_t>(nativeTex)))
    {
        Object::DestroyImmediate(texture);
        RaiseTevloException("Failed to create texture because of invalid parameters.");
    }
    texture->SetStoredColorSpace(linear ? 0 : 1);
    ConnectScriptingWrapper(mono, *texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

ScriptingObjectPtr Texture2D_Get_Custom_PropWhiteTexture() { return ObjectToScriptingObject(BuiltinTextures::GetWhiteTexture()); }

ColorRGBAf Texture2D_CUSTOM_GetPixel(ScriptingObjectPtr self, int32_t x, int32_t y) { return ReadableTexture2D(self).GetPixel(0, x, y); }

ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(ScriptingObjectPtr self, float u, float v)
{
    return ReadableTexture2D(self).GetPixelBilinear(0, u, v);
}

void Texture2D_CUSTOM_SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                ScriptingArrayPtr colors, int32_t miplevel)
{
    Texture2D& texture = ReadableTexture2D(self);
    const int count = colors != nullptr ? ScriptingArrayGetLength(colors) : 0;
    const auto* first = count > 0 ? static_cast<const ColorRGBAf*>(ScriptingArrayGetElementAddress(colors, 0, int(sizeof(ColorRGBAf))))
                                  : nullptr;
    texture.SetPixels(x, y, blockWidth, blockHeight, count, first, miplevel, 0);
}

void Texture2D_CUSTOM_Apply(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    ReadableTexture2D(self).Apply(updateMipmaps, makeNoLongerReadable);
}

void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, const Rectf* source, int32_t destX, int32_t destY,
                                              bool recalculateMipMaps)
{
    Texture2D& texture = ReadableTexture2D(self);
    const Rectf& r = *ScriptingNullCheck(source);
    const bool flipped = IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    texture.ReadPixels(0, FloatToIntSaturated(r.x, 0), FloatToIntSaturated(r.y, 0), FloatToIntSaturated(r.width, 0),
                       FloatToIntSaturated(r.height, 0), destX, destY, flipped, recalculateMipMaps);
}

namespace
{
ScriptingArrayPtr EncodedBytes(Texture2D& texture, int codec, int quality, const char* call)
{
    EncodedImageBuffer buffer;
    if (!texture.EncodeTo(buffer, codec, quality))
        return nullptr;
    const int size = int(buffer.GetSize());
    ScriptingArrayPtr bytes = ScriptingArrayNew(GetCommonScriptingClasses().systemByte, 1, size);
    if (bytes == nullptr)
        RaiseTevloException("%s: no array of %d bytes could be made", call, size);
    if (size > 0)
        std::memcpy(ScriptingArrayGetElementAddress(bytes, 0, 1), buffer.GetData(), size_t(size));
    return bytes;
}
} // namespace

ScriptingArrayPtr Texture2D_CUSTOM_EncodeToPNG(ScriptingObjectPtr self) { return EncodedBytes(ReadableTexture2D(self), 0, 0, "EncodeToPNG"); }

ScriptingArrayPtr Texture2D_CUSTOM_EncodeToJPG(ScriptingObjectPtr self, int32_t quality)
{
    return EncodedBytes(ReadableTexture2D(self), 1, quality, "EncodeToJPG");
}

// A non-readable texture still loads: the bytes replace its contents.
bool Texture2D_CUSTOM_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    Texture2D& texture = ScriptingObjectToObject<Texture2D>(self);
    ScriptingNullCheck(data);
    const int length = ScriptingArrayGetLength(data);
    const auto* bytes = length > 0 ? static_cast<const uint8_t*>(ScriptingArrayGetElementAddress(data, 0, 1)) : nullptr;
    const int format = texture.GetTextureFormat();
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    return texture.LoadImage(bytes, size_t(length > 0 ? length : 0), compress, false);
}

ScriptingArrayPtr Texture2D_CUSTOM_PackTextures(ScriptingObjectPtr self, ScriptingArrayPtr textures, int32_t padding, int32_t maximumAtlasSize,
                                                bool makeNoLongerReadable)
{
    Texture2D& atlas = ScriptingObjectToObject<Texture2D>(self);
    ScriptingNullCheck(textures);
    const int count = ScriptingArrayGetLength(textures);
    std::vector<Texture2D*> natives(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
        auto* element = static_cast<ScriptingObjectPtr*>(ScriptingArrayGetElementAddress(textures, i, int(sizeof(ScriptingObjectPtr))));
        natives[size_t(i)] = ScriptingObjectToObjectOrNull<Texture2D>(*element);
    }
    std::vector<Rectf> rects(static_cast<size_t>(count));
    if (!PackTexturesIntoAtlas(atlas, maximumAtlasSize, count, natives.data(), rects.data(), padding, true, makeNoLongerReadable))
        return nullptr;
    ScriptingArrayPtr result = ScriptingArrayNew(GetCommonScriptingClasses().rect, int(sizeof(Rectf)), count);
    if (result == nullptr)
        RaiseTevloException("PackTextures: no array of %d rectangles could be made", count);
    if (count > 0)
        std::memcpy(ScriptingArrayGetElementAddress(result, 0, int(sizeof(Rectf))), rects.data(), sizeof(Rectf) * size_t(count));
    return result;
}

int32_t RenderTexture_CUSTOM_Internal_GetWidth(ScriptingObjectPtr mono) { return ScriptingObjectToObject<RenderTexture>(mono).GetWidth(); }
int32_t RenderTexture_CUSTOM_Internal_GetHeight(ScriptingObjectPtr mono) { return ScriptingObjectToObject<RenderTexture>(mono).GetHeight(); }

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Texture::Internal_GetWidth", &Texture_CUSTOM_Internal_GetWidth),
    BindInternalCall("TevloEngine.Texture::Internal_GetHeight", &Texture_CUSTOM_Internal_GetHeight),
    BindInternalCall("TevloEngine.Texture::get_filterMode", &Texture_Get_Custom_PropFilterMode),
    BindInternalCall("TevloEngine.Texture::set_filterMode", &Texture_Set_Custom_PropFilterMode),
    BindInternalCall("TevloEngine.Texture::get_anisoLevel", &Texture_Get_Custom_PropAnisoLevel),
    BindInternalCall("TevloEngine.Texture::set_anisoLevel", &Texture_Set_Custom_PropAnisoLevel),
    BindInternalCall("TevloEngine.Texture::get_wrapMode", &Texture_Get_Custom_PropWrapMode),
    BindInternalCall("TevloEngine.Texture::set_wrapMode", &Texture_Set_Custom_PropWrapMode),
    BindInternalCall("TevloEngine.Texture::get_mipMapBias", &Texture_Get_Custom_PropMipMapBias),
    BindInternalCall("TevloEngine.Texture::set_mipMapBias", &Texture_Set_Custom_PropMipMapBias),
    BindInternalCall("TevloEngine.Texture2D::Internal_Create", &Texture2D_CUSTOM_Internal_Create),
    BindInternalCall("TevloEngine.Texture2D::get_whiteTexture", &Texture2D_Get_Custom_PropWhiteTexture),
    BindInternalCall("TevloEngine.Texture2D::GetPixel", &Texture2D_CUSTOM_GetPixel),
    BindInternalCall("TevloEngine.Texture2D::GetPixelBilinear", &Texture2D_CUSTOM_GetPixelBilinear),
    BindInternalCall("TevloEngine.Texture2D::SetPixels", &Texture2D_CUSTOM_SetPixels),
    BindInternalCall("TevloEngine.Texture2D::Apply", &Texture2D_CUSTOM_Apply),
    BindInternalCall("TevloEngine.Texture2D::INTERNAL_CALL_ReadPixels", &Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels),
    BindInternalCall("TevloEngine.Texture2D::EncodeToPNG", &Texture2D_CUSTOM_EncodeToPNG),
    BindInternalCall("TevloEngine.Texture2D::LoadImage", &Texture2D_CUSTOM_LoadImage),
    BindInternalCall("TevloEngine.Texture2D::EncodeToJPG", &Texture2D_CUSTOM_EncodeToJPG),
    BindInternalCall("TevloEngine.Texture2D::PackTextures", &Texture2D_CUSTOM_PackTextures),
    BindInternalCall("TevloEngine.RenderTexture::Internal_GetWidth", &RenderTexture_CUSTOM_Internal_GetWidth),
    BindInternalCall("TevloEngine.RenderTexture::Internal_GetHeight", &RenderTexture_CUSTOM_Internal_GetHeight),
};
} // namespace

InternalCallGroup GetTextureBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
