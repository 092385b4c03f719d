/*
 * Keeps a texture's pixels in memory, reads and writes them in serialized files, and turns them
 * into device textures. Pixels arrive through InitTexture or a read transfer, and UploadTexture
 * sends them on, either straight from m_Data or through temporary copies built by
 * PrepareUploadData. A scaled copy serves normal sampling under m_TexID, and a padded one serves
 * pixel-exact drawing under m_UnscaledTexID. On threaded loads the loading thread queues the
 * texture and the main thread drains the queue, with one mutex guarding the queue and another the
 * pixel holds. A texture that is not readable drops its pixels after upload, or at the last
 * ReleasePixels if a hold was in force.
 */
#include "Runtime/Textures/Texture2D.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Core/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Type-tree meta flag of the fields an editor shows but does not change.
constexpr uint32_t kNotEditableMask = 0x10;

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, while 100 & 99 is
// 96. Zero would pass that test, so it is excluded first.
bool IsPowerOfTwoSize(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Rounds up and leaves exact powers alone: 100 gives 128, 64 stays 64. Zero and negative sizes
// give 0, so an empty texture stays empty.
int NextPowerOfTwo(int v)
{
    if (v <= 0)
        return 0;
    uint32_t p = 1;
    // The cap at 2^30 ends the loop before the shift could pass what the int result can hold.
    while (p < uint32_t(v) && p < (1u << 30))
        p <<= 1;
    return int(p);
}

// Position of the highest set bit, so 100 gives 6. The guard is needed because __builtin_clz is
// undefined for 0.
int FloorLog2(int v) { return v <= 0 ? 0 : 31 - __builtin_clz(uint32_t(v)); }

// Halves once per level and stops at 1: size 20 is 2 at level 3 and still 1 at level 5. The shift
// is limited to 31 because shifting a 32-bit int by 32 or more is undefined.
int LevelSize(int size, int level) { return std::max(size >> std::min(level, 31), 1); }

// The queue of textures read on the loading thread and waiting for the main
// thread to upload them.
struct UploadQueue
{
    Mutex mutex;
    std::vector<Texture2D*, StlAllocatorWithLabel<Texture2D*, kMemTexture>> textures;
};

UploadQueue& GetUploadQueue()
{
    // Built on first use and never deleted, so a texture destroyed late in shutdown can still lock
    // the queue in its destructor.
    static UploadQueue* queue = TEVLO_NEW(UploadQueue, kMemTexture)();
    return *queue;
}
Mutex& PixelHoldMutex()
{
    static Mutex* mutex = TEVLO_NEW(Mutex, kMemTexture)();
    return *mutex;
}
} // namespace

// The %s takes the texture's name, so callers must format this string with exactly one string
// argument.
const char* GetTextureNotReadableMessageFormat()
{
    return "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable "
           "in the Texture Import Settings.";
}

// Reserves just the ID of the unscaled copy. Without a device it stays 0, and UploadTexture
// creates it later.
Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    if (IsGfxDevice())
        m_UnscaledTexID = GetGfxDevice().CreateTextureID();
}

Texture2D::~Texture2D()
{
    // The queue holds raw pointers, so the texture has to leave it before its memory goes away.
    RemoveFromUploadQueue();
    FreePixelData();
    DeleteGPUTextures();
    // The ID is given back after DeleteGPUTextures, which still needs it to delete the unscaled
    // copy.
    if (m_UnscaledTexID != 0 && IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_UnscaledTexID);
    m_UnscaledTexID = 0;
}

// Drops the queue entry and the device copies but leaves m_Data for the destructor to free.
bool Texture2D::ReleaseMainThreadResources()
{
    RemoveFromUploadQueue();
    DeleteGPUTextures();
    return Texture::ReleaseMainThreadResources();
}

void Texture2D::Reset()
{
    Texture::Reset();
    m_TextureSettings = GLTextureSettings();
}

// Counts the object itself; the pixel buffer is not part of the answer.
int Texture2D::GetMemoryUsage() const { return int(sizeof(Texture2D)); }

// Allocation and release of m_Data both ask here, so the two labels agree as long as the object's
// own label does not change in between.
MemoryLabel Texture2D::GetPixelDataLabel() const { return GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture; }

// Leaves the size fields as they are, so a caller that wants the texture to count as empty must
// reset them too. Clearing the pointer makes a second call harmless.
void Texture2D::FreePixelData()
{
    if (m_Data != nullptr)
        TEVLO_FREE(GetPixelDataLabel(), m_Data);
    m_Data = nullptr;
}

// The IDs survive, so a later upload can reuse them. The flags are cleared even without a device,
// which makes the next upload a full one.
void Texture2D::DeleteGPUTextures()
{
    if (IsGfxDevice())
    {
        if (m_TextureUploaded)
            GetGfxDevice().DeleteTexture(m_TexID);
        if (m_UnscaledTextureUploaded)
            GetGfxDevice().DeleteTexture(m_UnscaledTexID);
    }
    m_TextureUploaded = false;
    m_UnscaledTextureUploaded = false;
}

void Texture2D::MakeEmpty()
{
    FreePixelData();
    DeleteGPUTextures();
    m_Width = m_Height = 0;
    m_CompleteImageSize = 0;
    // The count goes back to what a file of this class holds rather than to 0, so an emptied
    // texture still passes that check in ValidateReadDescription. With m_CompleteImageSize at 0
    // the data size is 0 all the same.
    m_ImageCount = GetStoredImageCount();
    m_TextureDimension = kTexDim2D;
    m_GLWidth = m_GLHeight = 0;
    m_MipMap = false;
    UpdatePOTStatus();
    SetTexelSize(1.0f, 1.0f);
}

// Counts on the device size, whereas GetMipmapCount counts on the stored size. The two can differ
// once the device size is rounded up, so offsets into m_Data must use GetMipmapCount.
int Texture2D::CountMipmaps() const { return m_MipMap ? CalculateMipMapCount3(m_GLWidth, m_GLHeight, 1) : 1; }

int Texture2D::GetMipmapCount() const { return m_MipMap ? CalculateMipMapCount3(m_Width, m_Height, 1) : 1; }

bool Texture2D::HasNPOTSupportForThisTexture() const
{
    // No device of this system asks for power-of-two sizes of compressed
    // formats in particular, so only the general support level decides.
    if (gGraphicsCaps.npotTextureSupport == 0)
        return false;
    return HasNPOTSupport(m_MipMap);
}

// Rounds up to whole blocks first, then to a power of two if the device needs it. With 4-pixel
// blocks, 101 becomes 104; full support, or restricted support without mips, keeps 104, and
// otherwise it becomes 128.
int Texture2D::CalculateGLSize(int size, bool mipmapped, int format)
{
    const int block = GetTextureFormatBlockSize(format);
    if (size > 0 && block > 1)
        size = (size + block - 1) / block * block;
    const int support = gGraphicsCaps.npotTextureSupport;
    if (support == 2 || (support > 0 && !mipmapped))
        return size;
    return NextPowerOfTwo(size);
}

// Reads m_Width, m_Height and m_MipMap, so those must be set before the call. A zero side counts
// as not a power of two.
void Texture2D::UpdatePOTStatus()
{
    m_PowerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
    // Restricted support samples such a texture only clamped.
    if (!m_PowerOfTwo && !m_MipMap && gGraphicsCaps.npotTextureSupport == 1)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

// Every check and the allocation come before the old pixels are freed, so a refused size or a
// failed allocation leaves the previous pixels and description in place.
bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTexture)
{
    // The unsigned cast folds the negative case into the upper bound: a width of -1 becomes
    // 4294967295 and is refused.
    if (uint32_t(width) > uint32_t(kMaxTextureSize) || height < 0 || height > kMaxTextureSize)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    if (imageCount < 1)
        return false;
    const bool mipmapped = (flags & kMipmapMask) != 0;
    const uint64_t imageSize = mipmapped ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
    uint32_t total = 0, withSpare = 0;
    const uint32_t spare = IsCompressedTextureFormat(format) ? 0 : uint32_t(GetBytesFromTextureFormat(format));
    // The total over all images must also fit a signed 32-bit count, because the transfers store
    // it as int32_t. A 10000 x 10000 image at 4 bytes per pixel takes 400,000,000 bytes, so five
    // images fit below 2,147,483,647 and six are refused. This exit logs nothing.
    if (imageSize == kImageSizeOverflow || imageSize > UINT32_MAX || __builtin_mul_overflow(uint32_t(imageSize), uint32_t(imageCount), &total) ||
        __builtin_add_overflow(total, spare, &withSpare) || total > uint32_t(INT32_MAX))
        return false;

    uint8_t* buffer = nullptr;
    if (nativeTexture != 0)
    {
        EnsureTextureID();
        if (IsGfxDevice())
        {
            GfxDevice& device = GetGfxDevice();
            device.RegisterNativeTexture(m_TexID, device.CreateExternalTextureRecord(reinterpret_cast<void*>(nativeTexture)));
        }
    }
    else
    {
        // Uncompressed buffers are one pixel longer than the images. That spare is not counted in
        // m_CompleteImageSize, so GetPixelDataSize does not include it.
        buffer = static_cast<uint8_t*>(
            AllocateWithLabel(withSpare, 32, GetPixelDataLabel(), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (buffer == nullptr)
        {
            ErrorStringObject("Could not allocate memory for the texture", GetInstanceID());
            return false;
        }
        // New pixels hold a fixed byte pattern, not black or transparent, until the caller writes
        // them.
        std::memset(buffer, 0xCD, withSpare);
    }
    // The old pixels are freed on both paths. kKeepPreviousMask spares only the device copies,
    // whose uploaded flags then stay set, so a later UploadTexture(false) does not ask for a full
    // upload.
    if ((flags & kKeepPreviousMask) == 0)
    {
        FreePixelData();
        UnloadFromGfxDevice(true);
    }
    else if (m_Data != nullptr)
        TEVLO_FREE(GetPixelDataLabel(), m_Data);
    m_TextureDimension = kTexDim2D;
    m_TextureFormat = format;
    m_CompleteImageSize = int32_t(imageSize);
    m_Data = buffer;
    m_Width = width;
    m_Height = height;
    m_MipMap = mipmapped;
    m_InitFlags = flags;
    m_ImageCount = imageCount;
    // Needs the new size and mip flag assigned above, and may switch the wrap mode to clamp.
    UpdatePOTStatus();
    m_GLWidth = CalculateGLSize(width, mipmapped, format);
    m_GLHeight = CalculateGLSize(height, mipmapped, format);
    SetTexelSize(m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f, m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f);
    return true;
}

// --- transfers ---------------------------------------------------------------

bool Texture2D::ValidateReadDescription(int64_t dataBytes) const
{
    // The first failing check supplies the logged reason. For one 4 x 4 image at 4 bytes per pixel
    // without mips, both m_CompleteImageSize and dataBytes must be 64.
    const char* reason = nullptr;
    const uint64_t imageSize = m_MipMap ? CalculateImageMipMapSize(m_Width, m_Height, m_TextureFormat)
                                        : CalculateImageSize(m_Width, m_Height, m_TextureFormat);
    if (m_Width < 0 || m_Height < 0 || m_Width > kMaxTextureSize || m_Height > kMaxTextureSize)
        reason = "its size is out of range";
    else if (!IsValidTextureFormat(m_TextureFormat))
        reason = "its format is invalid";
    else if (m_TextureDimension != 1 && m_TextureDimension != kTexDim2D)
        reason = "its dimension is not 2D";
    else if (m_ImageCount != GetStoredImageCount())
        reason = m_ImageCount < 1 ? "it holds no image" : "it holds the wrong number of images";
    else if (imageSize == kImageSizeOverflow || imageSize != uint64_t(std::max(m_CompleteImageSize, 0)))
        reason = "its image size does not match its size and format";
    else if (uint64_t(m_CompleteImageSize) * uint64_t(m_ImageCount) != uint64_t(std::max<int64_t>(dataBytes, 0)))
        reason = "its image data does not match its image size";
    if (reason == nullptr)
        return true;
    LogRefusedRead(reason);
    return false;
}

void Texture2D::LogRefusedRead(const char* reason) const
{
    ErrorStringObject(FormatString("The texture '%s' cannot be read: %s.", GetName(), reason), GetInstanceID());
}

// The order of these calls is the layout of the serialized data, shared by the reading, writing
// and type-tree variants. Moving, adding or removing a field changes the format for all of them,
// and the pixel bytes come last because the read checks them against the fields before them.
template<class TransferFunction>
void Texture2D::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
    transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kNotEditableMask);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", kHideInEditorMask);
    transfer.Transfer(m_MipMap, "m_MipMap", kNotEditableMask);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kNotEditableMask);
    // Realigns the stream after the run of bools so that the integers that follow start on a
    // boundary; readers and writers must do it at the same place.
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", kNotEditableMask);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
    TransferSettings(transfer);
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        transfer.TransferTypelessSize("image data", kHideInEditorMask);
        transfer.TransferTypelessData();
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
    {
        // Without pixels a count of 0 is written, although the description fields above keep their
        // values.
        int32_t count = m_Data != nullptr ? int32_t(GetPixelDataSize()) : 0;
        transfer.TransferTypelessSize(count);
        transfer.TransferTypelessData(count, m_Data);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        int32_t count = 0;
        transfer.TransferTypelessSize(count);
        CachedReader& reader = transfer.GetCachedReader();
        // Everything about the image is checked against the bytes that are
        // really there before a buffer is made for them.
        if (reader.IsOutOfBounds() || !ValidateReadDescription(count))
        {
            // On a refusal the pixel transfer still runs, with no destination, and with a count of
            // 0 if the reader has already run out of bounds.
            transfer.TransferTypelessData(reader.IsOutOfBounds() ? 0 : count, nullptr);
            MakeEmpty();
            return;
        }
        FreePixelData();
        DeleteGPUTextures();
        const size_t spare = IsCompressedTextureFormat(m_TextureFormat) ? 0 : size_t(GetBytesFromTextureFormat(m_TextureFormat));
        m_Data = static_cast<uint8_t*>(AllocateWithLabel(size_t(count) + spare, 32, GetPixelDataLabel(),
                                                         kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (m_Data == nullptr)
        {
            ErrorStringObject("Could not allocate memory for the texture", GetInstanceID());
            transfer.TransferTypelessData(count, nullptr);
            MakeEmpty();
            return;
        }
        transfer.TransferTypelessData(count, m_Data);
        // Bounds are tested again because the pixel bytes themselves may be cut short; the texture
        // is then emptied rather than left partly filled.
        if (reader.IsOutOfBounds())
        {
            MakeEmpty();
            return;
        }
        // Files may carry dimension 1, which ValidateReadDescription accepts as 2D; from here on
        // the field holds kTexDim2D.
        if (m_TextureDimension == 1)
            m_TextureDimension = kTexDim2D;
        CheckConsistency();
        m_GLWidth = CalculateGLSize(m_Width, m_MipMap, m_TextureFormat);
        m_GLHeight = CalculateGLSize(m_Height, m_MipMap, m_TextureFormat);
        SetTexelSize(m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f, m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f);
        // Runs after TransferSettings, so the clamp forced under restricted device support
        // overrides the wrap mode from the file.
        UpdatePOTStatus();
    }
}

TEVLO_IMPLEMENT_TRANSFERS(Texture2D);

// --- device copies -----------------------------------------------------------

void Texture2D::AwakeFromLoad(int awakeMode)
{
    Texture::AwakeFromLoad(awakeMode);
    const bool held = m_HeldUntilIntegrated;
    m_HeldUntilIntegrated = false;
    // Uploads except in two cases: a default or instantiate awake with no pixels in memory, or a
    // mode with bit 2 set when the texture is already on the device, for instance from the queue.
    if (!((awakeMode == kDefaultAwakeFromLoad || awakeMode == kInstantiateOrCreateFromCodeAwakeFromLoad) && m_Data == nullptr) &&
        !((awakeMode & 2) != 0 && m_TextureUploaded))
        UploadTexture(false);
    // The hold ends after the upload, which may still need the pixels. If an earlier upload left a
    // drop owed, this release can be what frees them.
    if (held)
        ReleasePixels();
}

void Texture2D::AwakeOnLoadingThread()
{
    Texture::AwakeOnLoadingThread();
    // Other objects of the same load may read these pixels on this thread
    // after the main thread has uploaded them from the queue: they stay
    // until the integration, which comes after the whole load was read.
    m_HeldUntilIntegrated = HoldPixels();
    // Queue only after taking the hold: once the texture is listed, the main thread may upload it
    // at once and would otherwise drop the pixels.
    QueueForUpload(*this);
}

void Texture2D::ApplySettings()
{
    const int colorSpace = GetDeviceColorSpace();
    ApplySettingsToDevice(m_TextureSettings, m_TexID, GetDimension(), HasMipMap(), colorSpace);
    if (m_UnscaledTextureUploaded)
        ApplySettingsToDevice(m_TextureSettings, m_UnscaledTexID, GetDimension(), HasMipMap(), colorSpace);
    NotifyTexEnvUsersOfID();
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // An unreloadable texture keeps its device copies unless forced, since UploadToGfxDevice does
    // nothing for it.
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DeleteGPUTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (m_Data != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The memory copy is gone: the pixels come back from the file, under
    // the settings the texture has now.
    const GLTextureSettings settings = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManager())
        manager->ReloadFromDisk(this);
    // The reload reads the settings from the file as well, so the saved ones are put back before
    // they are applied.
    m_TextureSettings = settings;
    ApplySettings();
}

// Takes the larger of the two log2 differences. From 100 x 100, a 32 x 32 copy uses 6 - 5 = level
// 1, which is 50 x 50, while a 128 x 128 copy gives -1 and is raised to level 0. The cap keeps the
// level inside the stored chain.
int Texture2D::SourceLevelFor(int destWidth, int destHeight) const
{
    int level = std::max({0, FloorLog2(m_Width) - FloorLog2(destWidth), FloorLog2(m_Height) - FloorLog2(destHeight)});
    return std::min(level, GetMipmapCount() - 1);
}

// Images lie one after another, each with its whole chain. With 4 x 4 pixels of 4 bytes the chain
// is 64 + 16 + 4 = 84 bytes, so level 1 of image 1 starts at 84 + 64 = 148. The 64-bit product
// avoids overflow.
uint64_t Texture2D::LevelOffset(int imageIndex, int level) const
{
    return uint64_t(imageIndex) * uint64_t(m_CompleteImageSize) + CalculateMipLevelsSize(m_Width, m_Height, m_TextureFormat, level);
}

bool Texture2D::ExtractImage(ImageRef& dest, int imageIndex) { return ExtractImageInternal(dest, true, imageIndex); }

bool Texture2D::ExtractImageInternal(ImageRef& dest, bool scale, int imageIndex, int sourceLevel)
{
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount || !HasPixels())
        return false;
    const int level = sourceLevel >= 0 ? std::min(sourceLevel, GetMipmapCount() - 1) : SourceLevelFor(dest.GetWidth(), dest.GetHeight());
    const int w = LevelSize(m_Width, level), h = LevelSize(m_Height, level);
    uint8_t* source = m_Data + LevelOffset(imageIndex, level);
    // Declared out here because sourceRef may point into its memory until the blits below are
    // done.
    Image decoded;
    ImageRef sourceRef;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        // Levels below the format's smallest mip are stored at that size.
        const int minimum = GetTextureFormatMinMipSize(m_TextureFormat);
        const int rw = std::max(w, minimum), rh = std::max(h, minimum);
        // Decoding works on whole 4 x 4 blocks, so a 10-pixel side is decoded into 12.
        const int dw = (rw + 3) / 4 * 4, dh = (rh + 3) / 4 * 4;
        if (!decoded.SetImage(dw, dh, kTexFormatRGBA32, false))
            return false;
        // Limits the decoder to the bytes from this level to the end of the pixel data.
        const uint64_t available = GetPixelDataSize() - LevelOffset(imageIndex, level);
        if (!DecompressImageToRGBA32(m_TextureFormat, rw, rh, source, size_t(available), dw, dh, decoded.GetImageData()))
            return false;
        // Crops away the block and minimum-size padding so that just the level's real w x h pixels
        // are blitted.
        sourceRef = ImageRef::MakeSubImage(decoded, 0, 0, w, h);
    }
    else
        sourceRef = ImageRef(w, h, GetRowBytesFromWidthAndFormat(w, m_TextureFormat), m_TextureFormat, source);
    if (scale)
        dest.BlitFrom(sourceRef, kBlitModeBilinearScale);
    else
    {
        // Unscaled copies keep pixels one to one; the border call then deals with the part of dest
        // beyond w x h.
        dest.BlitFrom(sourceRef, kBlitModeCopy);
        PadImageBorder(dest, w, h);
    }
    return true;
}

void Texture2D::CopyCompressedToPaddedMip(uint8_t* dest, int destWidth, int destHeight, int imageIndex, int padLevel)
{
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture data can not be accessed", GetInstanceID());
        return;
    }
    if (!HasPixels())
        return;
    // Blocks cannot be scaled: level j of the padded copy holds level j of
    // the pixels, which always fits it (a level picked by size could be
    // larger than the destination).
    const int level = std::min(padLevel, GetMipmapCount() - 1);
    const uint64_t offset = LevelOffset(imageIndex, level);
    const uint64_t held = GetPixelDataSize();
    // If the level lies outside the data or its blocks cannot be copied, the destination level is
    // zeroed, so the upload does not send uninitialised memory.
    if (offset >= held || !CopyCompressedImageBlocks(m_TextureFormat, m_Data + offset, size_t(held - offset), LevelSize(m_Width, level),
                                                     LevelSize(m_Height, level), dest, destWidth, destHeight, true))
        std::memset(dest, 0, size_t(CalculateImageSize(destWidth, destHeight, m_TextureFormat)));
}

void Texture2D::FillScaledMip(UploadDescriptor& d, int imageIndex, int level, bool blockCopy, bool scale)
{
    // Lets PrepareUploadData call this for a copy whose allocation failed, or for levels the copy
    // lacks, without testing first.
    if (d.width == 0 || d.height == 0 || d.data == nullptr || level >= d.levels)
        return;
    const int w = LevelSize(d.width, level), h = LevelSize(d.height, level);
    uint8_t* dest = d.data + uint64_t(imageIndex) * d.imageSize + CalculateMipLevelsSize(d.width, d.height, d.format, level);
    if (blockCopy && IsCompressedTextureFormat(d.format))
    {
        CopyCompressedToPaddedMip(dest, w, h, imageIndex, level);
        return;
    }
    // A padded level shows the same level of the pixels; a scaled one is
    // made from the level nearest its size.
    ImageRef ref(w, h, GetRowBytesFromWidthAndFormat(w, d.format), d.format, dest);
    ExtractImageInternal(ref, scale, imageIndex, scale ? -1 : level);
}

// Frees just the buffers makeCopy allocated; a descriptor that points at m_Data is not owned and
// is merely reset.
void Texture2D::FreeUploadDescriptor(UploadDescriptor& d)
{
    if (d.owned && d.data != nullptr)
        TEVLO_FREE(kMemTexture, d.data);
    d = UploadDescriptor();
}

// Fills both descriptors. Without non-power-of-two support, an uncompressed 100 x 50 texture gives
// two 128 x 64 copies: main with the image stretched over it, unscaled with the original pixels
// and a padded border. The caller must release both with FreeUploadDescriptor and must not pass an
// empty size, which would divide by zero below.
void Texture2D::PrepareUploadData(UploadDescriptor& main, UploadDescriptor& unscaled)
{
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    UploadDescriptor own;
    own.data = m_Data;
    own.width = m_Width;
    own.height = m_Height;
    own.format = m_TextureFormat;
    own.imageSize = uint64_t(m_CompleteImageSize);
    own.levels = GetMipmapCount();
    const int block = GetTextureFormatBlockSize(m_TextureFormat);
    // The direct path needs whole blocks and a size the device can sample; both descriptors then
    // alias m_Data and nothing is allocated.
    if (m_Width % block == 0 && m_Height % block == 0 && (m_PowerOfTwo || HasNPOTSupportForThisTexture()))
    {
        main = unscaled = own;
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
        return;
    }
    // A copy has the chain of its own size: a scaled copy may have fewer
    // levels than the device size of the texture counts.
    auto makeCopy = [&](int format) {
        UploadDescriptor d;
        d.format = format;
        d.width = CalculateGLSize(m_Width, m_MipMap, format);
        d.height = CalculateGLSize(m_Height, m_MipMap, format);
        d.imageSize = m_MipMap ? CalculateImageMipMapSize(d.width, d.height, format) : CalculateImageSize(d.width, d.height, format);
        d.levels = std::min(CountMipmaps(), m_MipMap ? CalculateMipMapCount3(d.width, d.height, 1) : 1);
        const uint64_t bytes = d.imageSize * uint64_t(m_ImageCount);
        // An oversized or failed copy comes back as an empty descriptor, whose null data is what
        // UploadTexture tests.
        if (d.imageSize == kImageSizeOverflow || bytes > uint64_t(INT32_MAX))
            return UploadDescriptor();
        d.data = static_cast<uint8_t*>(
            AllocateWithLabel(size_t(bytes) + 16, 32, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        d.owned = d.data != nullptr;
        if (!d.owned)
            return UploadDescriptor();
        return d;
    };
    const bool paddedOnly = m_LightmapFormat == kUsageModePaddedOnly;
    main = own;
    // Blocks cannot be rescaled, so a compressed texture gets an RGBA32 scaled copy, while the
    // padded copy keeps the original format.
    if (!paddedOnly)
        main = makeCopy(IsCompressedTextureFormat(m_TextureFormat) ? kTexFormatRGBA32 : m_TextureFormat);
    unscaled = makeCopy(m_TextureFormat);
    for (int image = 0; image < m_ImageCount; ++image)
        for (int level = 0; level < CountMipmaps(); ++level)
        {
            if (!paddedOnly)
                FillScaledMip(main, image, level, false, true);
            FillScaledMip(unscaled, image, level, true, false);
        }
    // In padded-only mode main still aliased m_Data; after the swap the padded copy is what goes
    // to m_TexID.
    if (paddedOnly)
        std::swap(main, unscaled);
}

void Texture2D::UploadTexture(bool dontUseSubImage)
{
    if (m_Data == nullptr)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return;
    }
    if (m_Width == 0 || m_Height == 0 || !IsGfxDevice())
        return;
    EnsureTextureID();
    if (m_UnscaledTexID == 0)
        m_UnscaledTexID = GetGfxDevice().CreateTextureID();
    UploadDescriptor main, unscaled;
    PrepareUploadData(main, unscaled);
    if (main.data == nullptr)
    {
        ErrorStringObject("Could not allocate memory for the texture upload", GetInstanceID());
        // The padded copy may have been allocated even though main failed, so both are released.
        FreeUploadDescriptor(main);
        FreeUploadDescriptor(unscaled);
        return;
    }
    if (m_LightmapFormat == kUsageModePaddedOnly)
    {
        m_GLWidth = main.width;
        m_GLHeight = main.height;
        SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
    }
    GfxDevice& device = GetGfxDevice();
    const int colorSpace = GetDeviceColorSpace();
    // At least one level is left to upload: a global skip of 3 on a 2-level chain becomes 1.
    const int mipSkip = std::min(GetGlobalMipSkip(), main.levels - 1);
    const UInt32 deviceOption = (m_InitFlags & kDeviceOptionMask) != 0 ? 2u : 0u;
    // Bit 1 asks for a full upload, needed the first time or on request. It is worked out before
    // m_TextureUploaded is set below.
    UInt32 options = deviceOption | ((dontUseSubImage || !m_TextureUploaded) ? 1u : 0u);
    device.UploadTexture2D(m_TexID, GetDimension(), main.data, int32_t(main.imageSize), main.width, main.height, main.format,
                           main.levels, options, std::max(mipSkip, 0), m_LightmapFormat, colorSpace);
    ApplySettingsToDevice(m_TextureSettings, m_TexID, GetDimension(), HasMipMap(), colorSpace);
    m_TextureUploaded = true;

    // The second copy exists only where the device size differs from the stored size; otherwise
    // GetUnscaledTextureID answers m_TexID.
    if (m_LightmapFormat != kUsageModePaddedOnly && !(m_Width == m_GLWidth && m_Height == m_GLHeight) && unscaled.data != nullptr)
    {
        options = deviceOption | ((dontUseSubImage || !m_UnscaledTextureUploaded) ? 1u : 0u);
        // Must come after the options, which read the old value, and before GetUnscaledTextureID,
        // which returns m_TexID until this flag is set. Setting it later would upload the padded
        // pixels over the main copy.
        m_UnscaledTextureUploaded = true;
        const int unscaledSkip = std::min(GetGlobalMipSkip(), unscaled.levels - 1);
        device.UploadTexture2D(GetUnscaledTextureID(), GetDimension(), unscaled.data, int32_t(unscaled.imageSize), unscaled.width,
                               unscaled.height, unscaled.format, unscaled.levels, options, std::max(unscaledSkip, 0), m_LightmapFormat,
                               colorSpace);
        ApplySettingsToDevice(m_TextureSettings, GetUnscaledTextureID(), GetDimension(), HasMipMap(), colorSpace);
    }
    FreeUploadDescriptor(main);
    FreeUploadDescriptor(unscaled);
    if (!m_IsReadable)
    {
        // Testing the holds and dropping the pixels happen under one lock, so HoldPixels cannot
        // succeed between the two steps.
        Mutex::AutoLock lock(PixelHoldMutex());
        if (m_PixelHolds > 0)
            m_PixelsDropOwed = true;
        else
        {
            FreePixelData();
            m_CompleteImageSize = 0;
        }
    }
}

bool Texture2D::HoldPixels()
{
    Mutex::AutoLock lock(PixelHoldMutex());
    if (m_Data == nullptr)
        return false;
    ++m_PixelHolds;
    return true;
}

void Texture2D::ReleasePixels()
{
    Mutex::AutoLock lock(PixelHoldMutex());
    // A release without a hold is ignored, and with two holds the first release only lowers the
    // count to 1. The last one frees the pixels if an upload left a drop owed; otherwise they
    // stay.
    if (m_PixelHolds <= 0 || --m_PixelHolds > 0 || !m_PixelsDropOwed)
        return;
    m_PixelsDropOwed = false;
    FreePixelData();
    m_CompleteImageSize = 0;
}

int Texture2D::GetPixelHoldCount() const
{
    Mutex::AutoLock lock(PixelHoldMutex());
    return m_PixelHolds;
}

void Texture2D::UpdateImageData()
{
    // The mip levels are rebuilt from the edited pixels first, so the upload carries matching
    // levels.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap() { UploadTexture(false); }

// --- the upload queue --------------------------------------------------------

void Texture2D::QueueForUpload(Texture2D& texture)
{
    {
        // The inner scope releases the mutex before the sleep; sleeping while holding it would
        // block the main thread's uploads.
        UploadQueue& queue = GetUploadQueue();
        Mutex::AutoLock lock(queue.mutex);
        queue.textures.push_back(&texture);
    }
    // Lets the main thread's uploads keep pace with the reads.
    Thread::Sleep(0.001);
}

void Texture2D::RemoveFromUploadQueue()
{
    UploadQueue& queue = GetUploadQueue();
    Mutex::AutoLock lock(queue.mutex);
    // Removes every entry for this texture, so one queued twice leaves no pointer behind.
    queue.textures.erase(std::remove(queue.textures.begin(), queue.textures.end(), this), queue.textures.end());
}

void Texture2D::UploadQueuedTextures()
{
    UploadQueue& queue = GetUploadQueue();
    // Locked by hand because the unlock point depends on the size of the batch.
    queue.mutex.Lock();
    std::vector<Texture2D*, StlAllocatorWithLabel<Texture2D*, kMemTexture>> batch;
    // Taking the whole list leaves the queue empty, so textures added later wait for the next
    // call.
    batch.swap(queue.textures);
    uint64_t bytes = 0;
    for (Texture2D* texture : batch)
        bytes += uint64_t(std::max(texture->m_CompleteImageSize, 0));
    // A large batch keeps the loading thread waiting until it is uploaded.
    bool locked = true;
    // A batch of exactly 524288 bytes, such as one 512 x 256 image at 4 bytes per pixel, still
    // unlocks early; 512 x 512 keeps the lock through the uploads, and QueueForUpload blocks
    // meanwhile.
    if (batch.empty() || bytes <= kUploadQueueLockBytes)
    {
        queue.mutex.Unlock();
        locked = false;
    }
    // Entries whose pixels are already gone are skipped, which avoids the error UploadTexture
    // would log for them.
    for (Texture2D* texture : batch)
        if (texture->m_Data != nullptr)
            texture->UploadTexture(false);
    if (locked)
        queue.mutex.Unlock();
}

size_t Texture2D::GetUploadQueueLength()
{
    UploadQueue& queue = GetUploadQueue();
    Mutex::AutoLock lock(queue.mutex);
    return queue.textures.size();
}

bool Texture2D::IsUploadQueueHeldElsewhere() { return GetUploadQueue().mutex.IsLocked(); }
