/*
 * Keeps a volume's pixels in memory and a copy of them on the graphics device, each with its own
 * lifetime. The pixels come from InitTexture or from reading a serialized object, and both replace
 * the old buffer and drop the old device copy. Neither uploads: that happens later through
 * AwakeFromLoad, UpdateImageData or UploadToGfxDevice. m_TextureUploaded records whether a device
 * copy exists, and so decides both whether there is one to delete and how the next upload is made.
 */
#include "Runtime/Textures/Texture3D.h"
#include <algorithm>
#include <cstring>
#include <type_traits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr uint32_t kNotEditableMask = 0x10;
// v & (v - 1) clears the lowest set bit, so only a power of two gives 0: 8 & 7 is 0, while 12 & 11
// is 8. The test v > 0 keeps out 0, which would pass otherwise.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
// The uncompressed formats a volume can hold.
bool IsVolumeFormat(uint32_t format) { return format <= 9 && IsValidTextureFormat(int(format)); }
} // namespace

Texture3D::Texture3D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D()
{
    FreeData();
    DeleteGPUTexture();
}

// Clearing the upload flag here means the destructor's own DeleteGPUTexture call finds nothing
// left to delete.
bool Texture3D::ReleaseMainThreadResources()
{
    DeleteGPUTexture();
    return Texture::ReleaseMainThreadResources();
}

void Texture3D::Reset()
{
    Texture::Reset();
    m_TextureSettings = GLTextureSettings();
}

void Texture3D::FreeData()
{
    if (m_Data != nullptr)
        TEVLO_FREE(kMemTexture, m_Data);
    // The null pointer makes a second call harmless. m_DataSize is left alone, so callers must set
    // it or call MakeEmpty.
    m_Data = nullptr;
}

void Texture3D::DeleteGPUTexture()
{
    if (m_TextureUploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    // The flag is cleared even when there is no device to delete from, so the next upload counts
    // as a first one.
    m_TextureUploaded = false;
}

void Texture3D::MakeEmpty()
{
    FreeData();
    DeleteGPUTexture();
    m_Width = m_Height = m_Depth = 0;
    m_DataSize = 0;
    m_MipMap = false;
}

int Texture3D::CountMipmaps() const { return m_MipMap ? CalculateMipMapCount3(m_Width, m_Height, m_Depth) : 1; }

// Each level halves all three sides down to 1. A 4 x 4 x 4 volume at 4 bytes a pixel with levels
// of 4, 2 and 1 takes (64 + 8 + 1) * 4 = 292 bytes.
uint64_t Texture3D::CalculateDataSize(int width, int height, int depth, int format, bool mipmap)
{
    const uint64_t bpp = uint64_t(GetBytesFromTextureFormat(format));
    const int levels = mipmap ? CalculateMipMapCount3(width, height, depth) : 1;
    uint64_t total = 0;
    for (int i = 0; i < levels; ++i)
    {
        const int s = std::min(i, 31);
        total += bpp * uint64_t(std::max(width >> s, 1)) * uint64_t(std::max(height >> s, 1)) * uint64_t(std::max(depth >> s, 1));
        // One level can be enough to exceed the limit: 1024 x 1024 x 1024 at 4 bytes is
        // 4294967296, one more than UINT32_MAX.
        if (total > UINT32_MAX)
            return kImageSizeOverflow;
    }
    return total;
}

bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipmap)
{
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    // The sign is tested before the conversion, as a negative format would turn into a large
    // unsigned number.
    if (format < 0 || !IsVolumeFormat(uint32_t(format)))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (uint32_t(width) > uint32_t(kMaxSize) || height < 0 || height > kMaxSize || depth < 0 || depth > kMaxSize)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const uint64_t size = CalculateDataSize(width, height, depth, format, mipmap);
    // Room for one extra pixel is allocated behind the volume. It is not counted in m_DataSize, so
    // it is neither uploaded nor serialized.
    const size_t spare = size_t(GetBytesFromTextureFormat(format));
    if (size == kImageSizeOverflow)
        return false;
    uint8_t* buffer = static_cast<uint8_t*>(
        AllocateWithLabel(size_t(size) + spare, 32, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    // The old volume stays whole when the new one cannot be made.
    if (buffer == nullptr)
        return false;
    // The pixels start as 0xCD bytes, not as zero, so the caller must fill them before uploading.
    std::memset(buffer, 0xCD, size_t(size) + spare);
    FreeData();
    // Dropping the device copy also clears the upload flag, so the next upload does not treat the
    // new size or format as an update of the old texture.
    DeleteGPUTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = uint32_t(format);
    m_MipMap = mipmap;
    m_Data = buffer;
    m_DataSize = uint32_t(size);
    SetTexelSize(1.0f / float(width), 1.0f / float(height));
    return true;
}

bool Texture3D::UploadTexture(bool dontUseSubImage)
{
    if (!gGraphicsCaps.has3DTexture || !IsGfxDevice() || m_Data == nullptr)
        return false;
    EnsureTextureID();
    // Option 1 is passed for the first upload after a delete, or when the caller asks for it; 0 is
    // passed only while a device copy exists.
    const UInt32 options = (dontUseSubImage || !m_TextureUploaded) ? 1u : 0u;
    GetGfxDevice().UploadTexture3D(m_TexID, m_Data, int32_t(m_DataSize), m_Width, m_Height, m_Depth, int32_t(m_Format), CountMipmaps(),
                                   options);
    ApplySettings();
    m_TextureUploaded = true;
    return true;
}

void Texture3D::AwakeFromLoad(int awakeMode)
{
    Texture::AwakeFromLoad(awakeMode);
    // In these two modes a texture without pixels is left alone. Other modes go on to
    // UploadTexture, which itself returns false without data.
    if ((awakeMode == kDefaultAwakeFromLoad || awakeMode == kInstantiateOrCreateFromCodeAwakeFromLoad) && m_Data == nullptr)
        return;
    UploadTexture(false);
}

// The pixels in memory stay, so UploadToGfxDevice can make the device copy again.
void Texture3D::UnloadFromGfxDevice(bool) { DeleteGPUTexture(); }

void Texture3D::UpdateImageData(bool rebuildMipMaps)
{
    // The levels are rebuilt before the upload, or the device would receive the old ones.
    if (rebuildMipMaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(int(m_Format)))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, int(m_Format));
}

bool Texture3D::ExtractImage(ImageRef& dest, int)
{
    if (m_Data == nullptr)
        return false;
    // The view starts at m_Data with no depth, so it covers just the first m_Width x m_Height
    // pixels.
    const ImageRef slice(m_Width, m_Height, GetRowBytesFromWidthAndFormat(m_Width, int(m_Format)), int(m_Format), m_Data);
    dest.BlitFrom(slice, kBlitModeBilinearScale);
    return true;
}

// The format and sides are checked before CalculateDataSize uses them, and the first failed check
// gives the reason. The stored size must match both the computed size and the byte count of the
// image data. A negative count is treated as 0.
bool Texture3D::ValidateRead(int32_t dataBytes) const
{
    const char* reason = nullptr;
    if (!IsVolumeFormat(m_Format))
        reason = "its format is not one a volume can hold";
    else if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || !IsPowerOfTwo(m_Depth) || m_Width > kMaxSize ||
             m_Height > kMaxSize || m_Depth > kMaxSize)
        reason = "its size is not a power of two up to 1024";
    else if (CalculateDataSize(m_Width, m_Height, m_Depth, int(m_Format), m_MipMap) != m_DataSize)
        reason = "its data size does not match its size and format";
    else if (uint32_t(std::max(dataBytes, 0)) != m_DataSize)
        reason = "its image data does not match its data size";
    if (reason == nullptr)
        return true;
    ErrorStringObject(FormatString("The 3D texture '%s' cannot be read: %s.", GetName(), reason), GetInstanceID());
    return false;
}

// The order of these calls is the serialized layout, shared by reading, writing and the type tree,
// so a field moved or added here changes all of them.
template<class TransferFunction>
void Texture3D::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
    transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
    transfer.Transfer(m_Depth, "m_Depth", kNotEditableMask);
    transfer.Transfer(m_Format, "m_Format", kNotEditableMask);
    transfer.Transfer(m_MipMap, "m_MipMap", kNotEditableMask);
    // The bool before this leaves the position unaligned for the 32-bit field that follows.
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize", kNotEditableMask);
    TransferSettings(transfer);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        transfer.TransferTypelessSize("image data", kHideInEditorMask);
        transfer.TransferTypelessData();
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
    {
        // A volume without pixels writes a count of 0, so a null pointer is never paired with a
        // positive size.
        int32_t count = m_Data != nullptr ? int32_t(m_DataSize) : 0;
        transfer.TransferTypelessSize(count);
        transfer.TransferTypelessData(count, m_Data);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        int32_t count = 0;
        transfer.TransferTypelessSize(count);
        CachedReader& reader = transfer.GetCachedReader();
        // By now the size and format fields already hold the values read, so a refused volume is
        // emptied; the old one cannot be kept.
        if (reader.IsOutOfBounds() || !ValidateRead(count))
        {
            transfer.TransferTypelessData(reader.IsOutOfBounds() ? 0 : count, nullptr);
            MakeEmpty();
            return;
        }
        FreeData();
        DeleteGPUTexture();
        const size_t spare = size_t(GetBytesFromTextureFormat(int(m_Format)));
        // ValidateRead has shown that count equals m_DataSize, so the buffer fits what later
        // uploads will read from it.
        m_Data = static_cast<uint8_t*>(
            AllocateWithLabel(size_t(count) + spare, 32, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (m_Data == nullptr)
        {
            ErrorStringObject("Could not allocate memory for the texture", GetInstanceID());
            transfer.TransferTypelessData(count, nullptr);
            MakeEmpty();
            return;
        }
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
        transfer.TransferTypelessData(count, m_Data);
        // The data may end partway through the pixels, so the reader is tested again and a partly
        // filled volume is dropped.
        if (reader.IsOutOfBounds())
        {
            MakeEmpty();
            return;
        }
        CheckConsistency();
    }
}

TEVLO_IMPLEMENT_TRANSFERS(Texture3D);
