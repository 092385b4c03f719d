#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Texture.h"

class EncodedImageBuffer;
class ImageRef;

// The texture whose pixels the engine holds in memory: one or more images of
// one size and format, each with an optional mip chain, uploaded to the
// device directly when it can sample them, else through a power-of-two copy
// (scaled for sampling, padded for pixel-exact drawing). Images are stored
// bottom row first.
// The largest side an image file may declare to LoadImage (at most
// Texture2D::kMaxTextureSize, the default); the image fuzzer lowers it so that inputs
// declaring huge pictures fail at the header instead of allocating them.
void SetLoadImageMaxSide(int side);

class Texture2D : public Texture
{
public:
    TEVLO_CLASS(Texture2D, Texture)
    // Sizes above this are refused.
    static constexpr int kMaxTextureSize = 10000;
    // Queued uploads of more bytes than this keep the loading thread waiting
    // while the main thread uploads them.
    static constexpr uint64_t kUploadQueueLockBytes = 524288;

    // Creation flags of InitTexture.
    enum
    {
        kMipmapMask = 1 << 0,
        // Neither the old pixels are freed nor the device copies deleted.
        kKeepPreviousMask = 1 << 2,
        // Handed to the device as upload option 2.
        kDeviceOptionMask = 1 << 3,
    };

    Texture2D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture2D() override;
    bool ReleaseMainThreadResources() override;
    void Reset() override;
    void AwakeFromLoad(int awakeMode) override;
    // Threaded loading: the main thread uploads the texture from its queue.
    void AwakeOnLoadingThread() override;
    int GetMemoryUsage() const override;
    TEVLO_DECLARE_TRANSFERS();

    // Texture
    TextureDimension GetDimension() const override { return TextureDimension(m_TextureDimension); }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    TextureID GetUnscaledTextureID() const override { return m_UnscaledTextureUploaded ? m_UnscaledTexID : m_TexID; }
    bool HasNPOTSupportForThisTexture() const override;
    bool ExtractImage(ImageRef& dest, int imageIndex) override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // (Re)creates the pixels: width and height in [0, 10000], a valid format,
    // a byte total that fits 32 bits. With a native texture handle the
    // device copy is that texture and no pixels are allocated.
    virtual bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = 1, intptr_t nativeTexture = 0);
    virtual void UploadTexture(bool dontUseSubImage);
    virtual void RebuildMipMap();
    void UpdateImageData();
    void UpdateImageDataDontTouchMipmap();

    // One mip level of one image (row bytes from the level's width); false
    // without pixels or for compressed formats.
    bool GetImageReference(ImageRef& out, int imageIndex, int mipLevel);
    // Levels stored in the pixel data (counted on the data size).
    int GetMipmapCount() const;

    // The pixel API that scripts use, on the pixels in memory; nothing is
    // uploaded until Apply.
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int64_t colorCount, const ColorRGBAf* colors, int mipLevel,
                   int imageIndex);
    ColorRGBAf GetPixel(int imageIndex, int x, int y);
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v);
    // A rectangle of a level of image 0 as colours, row y first; `capacity`
    // colours fit at `out`.
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* out, int64_t capacity);
    // A level of image 0 as 8-bit RGBA. Compressed levels are decoded at
    // their size raised to the format's smallest mip size, which is what
    // GetPixels32Size answers; false when more than `capacity` pixels would
    // be written.
    bool GetPixels32(int mipLevel, ColorRGBA32* dest, int64_t capacity);
    bool GetPixels32Size(int mipLevel, int& width, int& height) const;
    // Copies a rectangle of the current render target into level 0.
    void ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flipped, bool recalculateMipMaps);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool ResizeWithFormat(int width, int height, int format, bool mipmap);
    bool Resize(int width, int height) { return ResizeWithFormat(width, height, m_TextureFormat, m_MipMap); }
    // codec 0 is PNG, any other JPEG of the given quality.
    bool EncodeTo(EncodedImageBuffer& buffer, int codec, int quality);
    bool EncodeToPNG(EncodedImageBuffer& buffer) { return EncodeTo(buffer, 0, 0); }
    // Replaces the pixels with a decoded JPEG or PNG; when neither decodes,
    // the texture shows the 8x8 placeholder and the answer is false.
    bool LoadImage(const uint8_t* data, size_t size, bool compress, bool markNonReadable);

    // Logs why not ("has no data" or "is not readable") when there are no pixels.
    bool CheckHasPixelData() const;

    int GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    const uint8_t* GetRawImageData() const { return m_Data; }
    uint8_t* GetRawImageData() { return m_Data; }
    bool HasPixelData() const { return m_Data != nullptr; }
    // Pixels to read and write: memory and a size that is not empty.
    bool HasPixels() const { return m_Data != nullptr && m_Width > 0 && m_Height > 0; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // For a reader off the main thread that needs the pixels past the
    // texture's upload: while a hold lasts, a texture that drops its pixels
    // at upload keeps them, and the release of the last hold lets them go.
    // HoldPixels (any thread) takes one and answers true, or answers false
    // and takes none when the pixels are gone already; ReleasePixels runs
    // on the main thread only, since letting the pixels go there cannot
    // meet an upload reading them.
    bool HoldPixels();
    void ReleasePixels();
    int GetPixelHoldCount() const;
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledTextureUploaded; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    int GetCreationFlags() const { return m_InitFlags; }

    // The size of one dimension on the device.
    static int CalculateGLSize(int size, bool mipmapped, int format);

    // Threaded loading: the loading thread appends, the main thread uploads
    // from the loading manager's per-frame update. A texture destroyed
    // while queued leaves the queue.
    static void QueueForUpload(Texture2D& texture);
    static void UploadQueuedTextures();
    static size_t GetUploadQueueLength();
    // True while another thread holds the queue (the main thread keeps it
    // across large batches).
    static bool IsUploadQueueHeldElsewhere();

protected:
    // One upload: the pixels, their size, format and bytes of one image.
    struct UploadDescriptor
    {
        uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        int format = 0;
        uint64_t imageSize = 0;
        int levels = 1;
        bool owned = false;
    };
    void PrepareUploadData(UploadDescriptor& main, UploadDescriptor& unscaled);
    void FreeUploadDescriptor(UploadDescriptor& descriptor);
    void FillScaledMip(UploadDescriptor& descriptor, int imageIndex, int level, bool blockCopy, bool scale);
    // sourceLevel -1 picks the level a copy of dest's size is made from.
    bool ExtractImageInternal(ImageRef& dest, bool scale, int imageIndex, int sourceLevel = -1);
    void CopyCompressedToPaddedMip(uint8_t* dest, int destWidth, int destHeight, int imageIndex, int level);
    // The level a copy of destWidth × destHeight is made from.
    int SourceLevelFor(int destWidth, int destHeight) const;
    // Byte offset of a level of an image inside the pixel data.
    uint64_t LevelOffset(int imageIndex, int level) const;
    uint64_t GetPixelDataSize() const { return uint64_t(m_CompleteImageSize) * uint64_t(std::max(m_ImageCount, 0)); }
    void UpdatePOTStatus();
    void DeleteGPUTextures();
    void FreePixelData();
    // Empties the texture after a refused read.
    void MakeEmpty();
    // The read's checks of the description against the bytes that follow;
    // they log why a description is refused.
    virtual bool ValidateReadDescription(int64_t dataBytes) const;
    // Images a file of this class holds.
    virtual int GetStoredImageCount() const { return 1; }
    void LogRefusedRead(const char* reason) const;
    MemoryLabel GetPixelDataLabel() const;
    void RemoveFromUploadQueue();

    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    uint8_t* m_Data = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = kTexFormatARGB32;
    int32_t m_CompleteImageSize = 0;
    TextureID m_UnscaledTexID = 0;
    int32_t m_ImageCount = 0;
    int32_t m_TextureDimension = kTexDim2D;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    int32_t m_InitFlags = 0;
    bool m_MipMap = false;
    bool m_PowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
    // Guarded by one lock shared by all textures (held briefly, by the
    // loading thread's readers and the main thread's uploads).
    int32_t m_PixelHolds = 0;
    bool m_PixelsDropOwed = false;
    // Read on the loading thread and not integrated yet: that read's own
    // hold, released by the integration.
    bool m_HeldUntilIntegrated = false;

    friend struct Texture2DTestAccess;
};

// The message of the pixel calls on a texture whose memory is gone.
const char* GetTextureNotReadableMessageFormat();
