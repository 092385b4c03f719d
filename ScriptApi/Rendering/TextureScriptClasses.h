#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// The textures a script reaches in "TevloEngine.dll": the base with its size
// and sampling, and Texture2D with creation, pixel access, read-back and PNG
// encoding. Cube maps, volumes and sparse textures are Textures to scripts.
namespace TevloEngine
{
// The engine's texture format numbers.
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    RGB565 = 7,
    DXT1 = 10,
    DXT5 = 12,
    RGBA4444 = 13,
    BGRA32 = 14,
    PVRTC_RGB2 = 30,
    PVRTC_RGBA2 = 31,
    PVRTC_RGB4 = 32,
    PVRTC_RGBA4 = 33,
    ETC_RGB4 = 34,
    ATC_RGB4 = 35,
    ATC_RGBA8 = 36,
    ATF_RGB_DXT1 = 38,
    ATF_RGBA_JPG = 39,
    ATF_RGB_JPG = 40,
    EAC_R = 41,
    EAC_R_SIGNED = 42,
    EAC_RG = 43,
    EAC_RG_SIGNED = 44,
    ETC2_RGB = 45,
    ETC2_RGBA1 = 46,
    ETC2_RGBA8 = 47,
    ASTC_RGB_4x4 = 48,
    ASTC_RGB_5x5 = 49,
    ASTC_RGB_6x6 = 50,
    ASTC_RGB_8x8 = 51,
    ASTC_RGB_10x10 = 52,
    ASTC_RGB_12x12 = 53,
    ASTC_RGBA_4x4 = 54,
    ASTC_RGBA_5x5 = 55,
    ASTC_RGBA_6x6 = 56,
    ASTC_RGBA_8x8 = 57,
    ASTC_RGBA_10x10 = 58,
    ASTC_RGBA_12x12 = 59,
    PVRTC_2BPP_RGB = 30,
    PVRTC_2BPP_RGBA = 31,
    PVRTC_4BPP_RGB = 32,
    PVRTC_4BPP_RGBA = 33,
};

enum class FilterMode : int32_t
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};

enum class TextureWrapMode : int32_t
{
    Repeat = 0,
    Clamp = 1,
};

// The textures' members in the order of their method rows; the bodies of
// their internal calls are expanded in TextureBindings.cpp.

// The base of every texture class.
#define TEVLO_TEXTURE_MEMBERS(X) \
    X(Texture, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(Texture, Row, Public, int32_t, get_width, (), ()) \
    X(Texture, Row, Public, int32_t, get_height, (), ()) \
    X(Texture, StaticCall, Private, int32_t, Internal_GetWidth, (Texture* mono), (mono), { return SelfTexture(mono).GetDataWidth(); }) \
    X(Texture, StaticCall, Private, int32_t, Internal_GetHeight, (Texture* mono), (mono), { return SelfTexture(mono).GetDataHeight(); }) \
    X(Texture, Call, Public, FilterMode, get_filterMode, (), (), { return FilterMode(SelfTexture(self).GetFilterMode()); }) \
    X(Texture, Call, Public, void, set_filterMode, (FilterMode value), (value), { SelfTexture(self).SetFilterMode(int32_t(value)); }) \
    X(Texture, Call, Public, int32_t, get_anisoLevel, (), (), { return SelfTexture(self).GetAnisoLevel(); }) \
    X(Texture, Call, Public, void, set_anisoLevel, (int32_t value), (value), { SelfTexture(self).SetAnisoLevel(value); }) \
    X(Texture, Call, Public, TextureWrapMode, get_wrapMode, (), (), { return TextureWrapMode(SelfTexture(self).GetWrapMode()); }) \
    X(Texture, Call, Public, void, set_wrapMode, (TextureWrapMode value), (value), { SelfTexture(self).SetWrapMode(int32_t(value)); }) \
    X(Texture, Call, Public, float, get_mipMapBias, (), (), { return SelfTexture(self).GetMipMapBias(); }) \
    X(Texture, Call, Public, void, set_mipMapBias, (float value), (value), { SelfTexture(self).SetMipMapBias(value); })

struct Texture : Object
{
    TEVLO_TEXTURE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void Construct() {}
    int32_t get_width() { return Internal_GetWidth(this); }
    int32_t get_height() { return Internal_GetHeight(this); }
};
TEVLO_TEXTURE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// LoadImage takes PNG or JPEG file bytes and answers false when neither
// decodes (the texture then shows the placeholder); PackTextures packs the
// textures into this one and answers each one's place in texture
// coordinates, or null when they could not be packed.
#define TEVLO_TEXTURE2D_MEMBERS(X) \
    X(Texture2D, NamedRow, Public, void, Construct, (int32_t width, int32_t height), (width, height), .ctor) \
    X(Texture2D, NamedRow, Public, void, ConstructWithFormat, (int32_t width, int32_t height, TextureFormat format, bool mipmap), (width, height, format, mipmap), .ctor) \
    X(Texture2D, StaticCall, Private, void, Internal_Create, (Texture2D* mono, int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear, void* nativeTex), (mono, width, height, format, mipmap, linear, nativeTex), { CreateTexture2D(mono, width, height, int32_t(format), mipmap, linear, nativeTex); }) \
    X(Texture2D, Record, , , , , , WritableRecord(), 0) \
    X(Texture2D, StaticCall, Public, Texture2D*, get_whiteTexture, (), (), { return static_cast<Texture2D*>(ObjectToScriptingObject(BuiltinTextures::GetWhiteTexture())); }) \
    X(Texture2D, Call, Public, Color, GetPixel, (int32_t x, int32_t y), (x, y), { return std::bit_cast<Color>(ReadableTexture2D(self).GetPixel(0, x, y)); }) \
    X(Texture2D, Call, Public, Color, GetPixelBilinear, (float u, float v), (u, v), { return std::bit_cast<Color>(ReadableTexture2D(self).GetPixelBilinear(0, u, v)); }) \
    X(Texture2D, Call, Public, void, SetPixels, (int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, ScriptArrayOf<Color>* colors, int32_t miplevel), (x, y, blockWidth, blockHeight, colors, miplevel), { SetTexturePixels(self, x, y, blockWidth, blockHeight, colors, miplevel); }) \
    X(Texture2D, Record, , , , , , DefaultValueRecord("0"), 5) \
    X(Texture2D, NamedRow, Public, void, SetPixelsLevel, (ScriptArrayOf<Color>* colors, int32_t miplevel), (colors, miplevel), SetPixels) \
    X(Texture2D, Record, , , , , , DefaultValueRecord("0"), 1) \
    X(Texture2D, NamedRow, Public, void, SetPixelsAll, (ScriptArrayOf<Color>* colors), (colors), SetPixels) \
    X(Texture2D, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Texture2D, Call, Public, bool, LoadImage, (ScriptArrayOf<uint8_t>* data), (data), { return LoadTextureImage(self, data); }) \
    X(Texture2D, Call, Public, void, Apply, (bool updateMipmaps, bool makeNoLongerReadable), (updateMipmaps, makeNoLongerReadable), { ReadableTexture2D(self).Apply(updateMipmaps, makeNoLongerReadable); }) \
    X(Texture2D, Record, , , , , , DefaultValueRecord("true"), 0) \
    X(Texture2D, Record, , , , , , DefaultValueRecord("false"), 1) \
    X(Texture2D, NamedRow, Public, void, ApplyDefault, (), (), Apply) \
    X(Texture2D, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Texture2D, Row, Public, void, ReadPixels, (Rect source, int32_t destX, int32_t destY), (source, destX, destY)) \
    X(Texture2D, StaticCall, Private, void, INTERNAL_CALL_ReadPixels, (Texture2D* self, Rect* source, int32_t destX, int32_t destY, bool recalculateMipMaps), (self, source, destX, destY, recalculateMipMaps), { ReadTexturePixels(self, reinterpret_cast<const Rectf*>(source), destX, destY, recalculateMipMaps); }) \
    X(Texture2D, Call, Public, ScriptArrayOf<uint8_t>*, EncodeToPNG, (), (), { return static_cast<ScriptArrayOf<uint8_t>*>(EncodedBytes(ReadableTexture2D(self), 0, 0, "EncodeToPNG")); }) \
    X(Texture2D, Call, Public, ScriptArrayOf<uint8_t>*, EncodeToJPG, (int32_t quality), (quality), { return static_cast<ScriptArrayOf<uint8_t>*>(EncodedBytes(ReadableTexture2D(self), 1, quality, "EncodeToJPG")); }) \
    X(Texture2D, NamedRow, Public, ScriptArrayOf<uint8_t>*, EncodeToJPGDefault, (), (), EncodeToJPG) \
    X(Texture2D, Call, Public, ScriptArrayOf<Rect>*, PackTextures, (ScriptArrayOf<Texture2D*>* textures, int32_t padding, int32_t maximumAtlasSize, bool makeNoLongerReadable), (textures, padding, maximumAtlasSize, makeNoLongerReadable), { return static_cast<ScriptArrayOf<Rect>*>(PackIntoAtlas(self, textures, padding, maximumAtlasSize, makeNoLongerReadable)); }) \
    X(Texture2D, NamedRow, Public, ScriptArrayOf<Rect>*, PackTexturesDefault, (ScriptArrayOf<Texture2D*>* textures, int32_t padding, int32_t maximumAtlasSize), (textures, padding, maximumAtlasSize), PackTextures)

struct Texture2D : Texture
{
    TEVLO_TEXTURE2D_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    // new Texture2D(width, height): ARGB32 with mip maps, in gamma space.
    void Construct(int32_t width, int32_t height);
    void ConstructWithFormat(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    // The whole of a mip level (0 for the first form).
    void SetPixelsLevel(ScriptArrayOf<Color>* colors, int32_t miplevel);
    void SetPixelsAll(ScriptArrayOf<Color>* colors) { SetPixelsLevel(colors, 0); }
    void ApplyDefault() { Apply(true, false); }
    void ReadPixels(Rect source, int32_t destX, int32_t destY) { INTERNAL_CALL_ReadPixels(this, &source, destX, destY, true); }
    // EncodeToJPG takes a quality of 0..100; without one, 75.
    ScriptArrayOf<uint8_t>* EncodeToJPGDefault() { return EncodeToJPG(75); }
    ScriptArrayOf<Rect>* PackTexturesDefault(ScriptArrayOf<Texture2D*>* textures, int32_t padding, int32_t maximumAtlasSize)
    {
        return PackTextures(textures, padding, maximumAtlasSize, false);
    }
};
TEVLO_TEXTURE2D_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// A texture the engine renders into; scripts read its size.
#define TEVLO_RENDER_TEXTURE_MEMBERS(X) \
    X(RenderTexture, Row, Public, int32_t, get_width, (), ()) \
    X(RenderTexture, Row, Public, int32_t, get_height, (), ()) \
    X(RenderTexture, StaticCall, Private, int32_t, Internal_GetWidth, (RenderTexture* mono), (mono), { return ScriptingObjectToObject<::RenderTexture>(mono).GetWidth(); }) \
    X(RenderTexture, StaticCall, Private, int32_t, Internal_GetHeight, (RenderTexture* mono), (mono), { return ScriptingObjectToObject<::RenderTexture>(mono).GetHeight(); })

struct RenderTexture : Texture
{
    TEVLO_RENDER_TEXTURE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    int32_t get_width() { return Internal_GetWidth(this); }
    int32_t get_height() { return Internal_GetHeight(this); }
};
TEVLO_RENDER_TEXTURE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct Cubemap : Texture
{
};

struct Texture3D : Texture
{
};

struct SparseTexture : Texture
{
};

// The scene's lightmap settings and light-probe groups: scripts hold and
// compare them, they have no members of their own.
struct LightmapSettings : Object
{
};

struct LightProbeGroup : Behaviour
{
};

// Registers the classes above; `object` is TevloEngine.Object and
// `behaviour` TevloEngine.Behaviour.
void RegisterTextureScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* behaviour);
// The internal-call slots of these classes (tests check that each resolves).
ScriptInternalCallSlot* const* GetTextureInternalCallSlots(size_t& count);
// The textures' internal calls, derived from their member lists.
InternalCallGroup GetTextureBindings();
} // namespace TevloEngine
