#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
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

// The base of every texture class.
struct Texture : Object
{
    void Construct() {}
    int32_t get_width() { return Internal_GetWidth(this); }
    int32_t get_height() { return Internal_GetHeight(this); }
    static int32_t Internal_GetWidth(Texture* mono);
    static int32_t Internal_GetHeight(Texture* mono);
    FilterMode get_filterMode();
    void set_filterMode(FilterMode value);
    int32_t get_anisoLevel();
    void set_anisoLevel(int32_t value);
    TextureWrapMode get_wrapMode();
    void set_wrapMode(TextureWrapMode value);
    float get_mipMapBias();
    void set_mipMapBias(float value);
};

struct Texture2D : Texture
{
    // new Texture2D(width, height): ARGB32 with mip maps, in gamma space.
    void Construct(int32_t width, int32_t height);
    void ConstructWithFormat(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    static void Internal_Create(Texture2D* mono, int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear,
                                void* nativeTex);
    static Texture2D* get_whiteTexture();
    Color GetPixel(int32_t x, int32_t y);
    Color GetPixelBilinear(float u, float v);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, ScriptArrayOf<Color>* colors, int32_t miplevel);
    // The whole of a mip level (0 for the first form).
    void SetPixelsLevel(ScriptArrayOf<Color>* colors, int32_t miplevel);
    void SetPixelsAll(ScriptArrayOf<Color>* colors) { SetPixelsLevel(colors, 0); }
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void ApplyDefault() { Apply(true, false); }
    void ReadPixels(Rect source, int32_t destX, int32_t destY) { INTERNAL_CALL_ReadPixels(this, &source, destX, destY, true); }
    static void INTERNAL_CALL_ReadPixels(Texture2D* self, Rect* source, int32_t destX, int32_t destY, bool recalculateMipMaps);
    ScriptArrayOf<uint8_t>* EncodeToPNG();
    // Quality 0..100; without one, 75.
    ScriptArrayOf<uint8_t>* EncodeToJPG(int32_t quality);
    ScriptArrayOf<uint8_t>* EncodeToJPGDefault() { return EncodeToJPG(75); }
    // PNG or JPEG file bytes; false when neither decodes (the texture then
    // shows the placeholder).
    bool LoadImage(ScriptArrayOf<uint8_t>* data);
    // Packs the textures into this one; each one's place in texture
    // coordinates, or null when they could not be packed.
    ScriptArrayOf<Rect>* PackTextures(ScriptArrayOf<Texture2D*>* textures, int32_t padding, int32_t maximumAtlasSize,
                                      bool makeNoLongerReadable);
    ScriptArrayOf<Rect>* PackTexturesDefault(ScriptArrayOf<Texture2D*>* textures, int32_t padding, int32_t maximumAtlasSize)
    {
        return PackTextures(textures, padding, maximumAtlasSize, false);
    }
};

// A texture the engine renders into; scripts read its size.
struct RenderTexture : Texture
{
    int32_t get_width() { return Internal_GetWidth(this); }
    int32_t get_height() { return Internal_GetHeight(this); }
    static int32_t Internal_GetWidth(RenderTexture* mono);
    static int32_t Internal_GetHeight(RenderTexture* mono);
};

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
} // namespace TevloEngine
