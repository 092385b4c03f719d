#pragma once
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"

// A non-owning view of a rectangle of pixels. Row 0 is the bottom row of the
// picture. The pointer is kept only when the view can really be addressed
// (positive size, an image format); otherwise every operation does nothing.
class ImageRef
{
public:
    ImageRef() = default;
    ImageRef(int width, int height, int rowBytes, int format, void* pixels);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    bool HasPixels() const { return m_Image != nullptr; }
    uint8_t* GetRowPtr(int y) const { return m_Image + int64_t(y) * m_RowBytes; }

    // mode: BlitMode. Nothing happens when either image has no pixels.
    void BlitFrom(const ImageRef& source, int blitMode = kBlitModeCopy);
    void BlitImageAt(int x, int y, const ImageRef& source);
    void FlipImageY();
    // color bytes R, G, B, A; clearMode bit 0 colour, bit 1 alpha.
    void ClearImage(ColorRGBA32 color, int clearMode = 3);

    static ImageRef MakeSubImage(const ImageRef& source, int x, int y, int width, int height);

    BlitImage ToBlitImage() const;

protected:
    void Set(int width, int height, int rowBytes, int format, void* pixels);

    int32_t m_Format = kTexFormatNone;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

// An image that owns its pixel buffer (16-byte aligned, 16 spare bytes behind
// the last row). It moves but never copies: one owner frees the buffer once.
class Image : public ImageRef
{
public:
    Image() = default;
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    // Contents are undefined afterwards. Returns false (and has no pixels)
    // when the size cannot be allocated.
    bool SetImage(int width, int height, int format, bool shrinkToFit);
    void ReformatImage(const ImageRef& source, int width, int height, int format, int blitMode = kBlitModeCopy);
    void ReformatIfNeeded(int width, int height, int format, int blitMode = kBlitModeCopy);

private:
    void FreeBuffer();
    bool AllocateBuffer(uint64_t bytes);
};

// Row bytes × height + margin for an owned image, or kImageSizeOverflow when
// the size is not positive, not an image format, or does not fit.
uint64_t CalculateOwnedImageBufferSize(int width, int height, int format);
