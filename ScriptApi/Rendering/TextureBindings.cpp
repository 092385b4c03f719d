// The internal calls of TevloEngine.Texture, Texture2D and RenderTexture over
// the engine's textures, expanded from the classes' member lists. The calls
// that need a texture's pixel memory raise TevloException when the texture
// is not readable.
#include <bit>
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
#include "ScriptApi/Rendering/TextureScriptClasses.h"

namespace
{
// Carries script calls on textures over to the engine's texture objects. The helpers turn the
// script's self object into an engine texture, unpack managed arrays and rectangles, make the
// engine call and copy results into new managed arrays. Calls that need pixel memory get their
// texture from ReadableTexture2D, while loading an image and packing an atlas use the plain cast.
// The expansions at the end stand in the same file, so they can reach these file-local helpers.
// The size check matters because rectangles are copied into managed arrays as raw bytes.
static_assert(sizeof(TevloEngine::Rect) == sizeof(Rectf), "a managed rectangle is four floats");

// Casts to the base class, so it serves calls that work on render textures as well as on 2D
// textures.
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

// Makes the engine texture for a script object that has none yet. The wrapper is connected only
// once InitTexture has accepted the size and format, so a refused call leaves the script object
// without an engine texture.
void CreateTexture2D(ScriptingObjectPtr mono, int32_t width, int32_t height, int32_t format, bool mipmap, bool linear, void* nativeTex)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        RaiseTevloException("Failed to create texture because of invalid parameters.");
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1, reinterpret_cast<intptr_t>(nativeTex)))
    {
        // Nothing else refers to the texture yet and the raise leaves this function, so it has to
        // be destroyed first or it would stay behind.
        Object::DestroyImmediate(texture);
        RaiseTevloException("Failed to create texture because of invalid parameters.");
    }
    // Set before AwakeFromLoad, so that the texture wakes with its final colour space.
    texture->SetStoredColorSpace(linear ? 0 : 1);
    ConnectScriptingWrapper(mono, *texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void SetTexturePixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, ScriptingArrayPtr colors,
    int32_t miplevel)
{
    Texture2D& texture = ReadableTexture2D(self);
    const int count = colors != nullptr ? ScriptingArrayGetLength(colors) : 0;
    // A null or empty array has no element 0 to take the address of, so both go on as count 0 with
    // a null pointer.
    const auto* first = count > 0 ? static_cast<const ColorRGBAf*>(ScriptingArrayGetElementAddress(colors, 0, int(sizeof(ColorRGBAf))))
                                  : nullptr;
    texture.SetPixels(x, y, blockWidth, blockHeight, count, first, miplevel, 0);
}

void ReadTexturePixels(ScriptingObjectPtr self, const Rectf* source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    Texture2D& texture = ReadableTexture2D(self);
    // The readability check comes first: a non-readable texture raises its own exception even when
    // the rectangle is null.
    const Rectf& r = *ScriptingNullCheck(source);
    // Without a graphics device the read counts as not flipped.
    const bool flipped = IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    // The rectangle comes from a script as floats, and the saturating conversion keeps values too
    // large for an int within its range.
    texture.ReadPixels(0, FloatToIntSaturated(r.x, 0), FloatToIntSaturated(r.y, 0), FloatToIntSaturated(r.width, 0),
                       FloatToIntSaturated(r.height, 0), destX, destY, flipped, recalculateMipMaps);
}

// Returns null when the encoder fails, which scripts can tell apart from an empty array. The call
// name serves only the error message.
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

// A non-readable texture still loads: the bytes replace its contents.
bool LoadTextureImage(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    Texture2D& texture = ScriptingObjectToObject<Texture2D>(self);
    // Null raises here, while an empty array goes on as a null pointer with length 0 and is left
    // to LoadImage to judge.
    ScriptingNullCheck(data);
    const int length = ScriptingArrayGetLength(data);
    const auto* bytes = length > 0 ? static_cast<const uint8_t*>(ScriptingArrayGetElementAddress(data, 0, 1)) : nullptr;
    // Read before the load, which may change it. A DXT1 texture asks for compression again, an
    // ARGB32 one does not.
    const int format = texture.GetTextureFormat();
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    return texture.LoadImage(bytes, size_t(length > 0 ? length : 0), compress, false);
}

// Returns one rectangle per input texture, in input order, or null when packing fails.
ScriptingArrayPtr PackIntoAtlas(ScriptingObjectPtr self, ScriptingArrayPtr textures, int32_t padding, int32_t maximumAtlasSize,
    bool makeNoLongerReadable)
{
    Texture2D& atlas = ScriptingObjectToObject<Texture2D>(self);
    ScriptingNullCheck(textures);
    const int count = ScriptingArrayGetLength(textures);
    std::vector<Texture2D*> natives(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
        auto* element = static_cast<ScriptingObjectPtr*>(ScriptingArrayGetElementAddress(textures, i, int(sizeof(ScriptingObjectPtr))));
        // An entry without an engine texture stays null instead of raising, and it keeps its index
        // so that rectangle i still belongs to texture i.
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

} // namespace

namespace TevloEngine
{
// The member lists appear once as definitions and once in the group, so a further list has to be
// added in both places.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_TEXTURE_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_TEXTURE2D_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_RENDER_TEXTURE_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetTextureBindings, TEVLO_TEXTURE_MEMBERS, TEVLO_TEXTURE2D_MEMBERS, TEVLO_RENDER_TEXTURE_MEMBERS)
} // namespace TevloEngine
