/*
 * Specialises the 2D texture into six square faces stored one after another in the same pixel
 * buffer. InitTexture and ValidateReadDescription enforce the shape for textures made in code and
 * for loaded ones, and UploadTexture checks it again before handing pixels to the device. Mipmaps
 * are built face by face.
 */
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// A power of two has a single bit set: 64 & 63 is 0, while 48 & 47 is 32.
bool IsPowerOfTwoSize(int v) { return v > 0 && (v & (v - 1)) == 0; }
} // namespace

Cubemap::Cubemap(MemoryLabel label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(kFaceCount) {}

Cubemap::~Cubemap() = default;

bool Cubemap::InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTexture)
{
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    // The imageCount argument is not used; a cube map is always created with kFaceCount images.
    return Texture2D::InitTexture(width, width, format, flags, kFaceCount, nativeTexture);
}

bool Cubemap::ValidateReadDescription(int64_t dataBytes) const
{
    if (!Texture2D::ValidateReadDescription(dataBytes))
        return false;
    // A width and height of 0 are accepted, which lets an empty cube map load; UploadTexture then
    // returns early for it.
    if (m_Width != m_Height || (m_Width != 0 && !IsPowerOfTwoSize(m_Width)))
    {
        LogRefusedRead("its faces are not square with a power-of-two size");
        return false;
    }
    return true;
}

void Cubemap::UploadTexture(bool dontUseSubImage)
{
    // Six square faces are what the device reads: anything else would make
    // it read past the pixels, so it is not uploaded.
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kFaceCount)
    {
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
        return;
    }
    if (m_Width == 0 || !IsGfxDevice())
        return;
    EnsureTextureID();
    // A non-readable cube map has no pixels after its first upload: a reupload
    // hands the device no data (which it refuses) but still applies settings.
    const UInt32 options = (dontUseSubImage || !m_TextureUploaded) ? 1u : 0u;
    GetGfxDevice().UploadTextureCube(m_TexID, m_Data, m_CompleteImageSize * kFaceCount, m_CompleteImageSize, GetGLWidth(),
                                     m_TextureFormat, CountMipmaps(), options, GetDeviceColorSpace());
    // Replaces whatever wrap mode was set, on each upload, and must precede ApplySettings to take
    // effect.
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    ApplySettings();
    m_TextureUploaded = true;
    if (!m_IsReadable)
    {
        FreePixelData();
        // Cleared together with the pixels, so a later upload passes a size of 0 along with the
        // missing data.
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    if (m_Data == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != kFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    for (int face = 0; face < kFaceCount; ++face)
        CreateMipMap(m_Data + LevelOffset(face, 0), m_Width, m_Width, 1, m_TextureFormat);
}

template<class TransferFunction>
void Cubemap::TransferFields(TransferFunction& transfer)
{
    // The base fields come first; this order is the order of the serialized data, so readers and
    // writers share it.
    Texture2D::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

TEVLO_IMPLEMENT_TRANSFERS(Cubemap);
