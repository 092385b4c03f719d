/*
 * Holds pixel rectangles as views (ImageRef) or as owned buffers (Image) and forwards the pixel
 * work to the blitter. Each drawing method checks for pixels, describes the view as a BlitImage
 * and passes it on, so the null pointer stored by Set is what turns a bad size or format into a
 * harmless no-op. Image adds ownership: SetImage is where sizes are checked and buffers kept or
 * replaced, and ReformatImage builds a new image before giving up the old one.
 */
#include "Runtime/Image/Image.h"
#include <algorithm>
#include <utility>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
// Buffers beyond this are refused before the allocator sees them.
constexpr uint64_t kMaxImageBufferBytes = uint64_t(1) << 40;
} // namespace

ImageRef::ImageRef(int width, int height, int rowBytes, int format, void* pixels)
{
    Set(width, height, rowBytes, format, pixels);
}

// The size, stride and format are stored as given even when the pointer is refused, so callers
// must test HasPixels and not the width or height.
void ImageRef::Set(int width, int height, int rowBytes, int format, void* pixels)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    const bool usable = width > 0 && height > 0 && IsAnyImageFormat(format);
    m_Image = usable ? static_cast<uint8_t*>(pixels) : nullptr;
}

BlitImage ImageRef::ToBlitImage() const
{
    BlitPixelFormat f;
    MakeBlitPixelFormat(f, m_Format);
    return BlitImage(m_Image ? m_Width : 0, m_Image ? m_Height : 0, m_RowBytes, f, m_Image);
}

void ImageRef::BlitFrom(const ImageRef& source, int blitMode)
{
    if (!HasPixels() || !source.HasPixels())
        return;
    BlitImage d = ToBlitImage();
    Blit(d, source.ToBlitImage(), blitMode);
}

void ImageRef::BlitImageAt(int x, int y, const ImageRef& source)
{
    if (!HasPixels() || !source.HasPixels())
        return;
    BlitImage d = ToBlitImage();
    ::BlitImageAt(d, x, y, source.ToBlitImage());
}

void ImageRef::FlipImageY()
{
    if (!HasPixels())
        return;
    BlitImage d = ToBlitImage();
    FlipBlitImageY(d);
}

void ImageRef::ClearImage(ColorRGBA32 color, int clearMode)
{
    if (!HasPixels())
        return;
    const unsigned char bgra[4] = {color.b, color.g, color.r, color.a};
    BlitImage d = ToBlitImage();
    ClearBlitImage(d, bgra, clearMode);
}

// The result shares the source's memory and row stride, and is usable only while that buffer
// lives.
ImageRef ImageRef::MakeSubImage(const ImageRef& source, int x, int y, int width, int height)
{
    if (!source.HasPixels())
        return ImageRef(0, 0, 0, source.GetFormat(), nullptr);
    const int64_t cx = std::clamp<int64_t>(x, 0, source.GetWidth());
    const int64_t cy = std::clamp<int64_t>(y, 0, source.GetHeight());
    // The right edge is clipped before the clamped left edge is taken off. With x = -2, width = 5
    // and a source 10 wide, cx is 0 and w is 3; with x = 12, cx is 10 and w is 0, and the
    // constructor then drops the pointer. The sums are 64-bit so that x + width cannot wrap.
    const int64_t w = std::max<int64_t>(std::min<int64_t>(int64_t(x) + width, source.GetWidth()) - cx, 0);
    const int64_t h = std::max<int64_t>(std::min<int64_t>(int64_t(y) + height, source.GetHeight()) - cy, 0);
    uint8_t* p = source.GetImageData() + cx * GetBytesFromTextureFormat(source.GetFormat()) + cy * source.GetRowBytes();
    return ImageRef(int(w), int(h), source.GetRowBytes(), source.GetFormat(), p);
}

uint64_t CalculateOwnedImageBufferSize(int width, int height, int format)
{
    if (width <= 0 || height <= 0 || !IsAnyImageFormat(format))
        return kImageSizeOverflow;
    const uint64_t rowBytes = uint64_t(width) * uint64_t(GetBytesFromTextureFormat(format));
    // The stride is stored in an int32_t. This bound also keeps the product with the height inside
    // 64 bits.
    if (rowBytes > uint64_t(INT32_MAX))
        return kImageSizeOverflow;
    const uint64_t bytes = rowBytes * uint64_t(height) + uint64_t(GetImageMarginBytes());
    return bytes > kMaxImageBufferBytes ? kImageSizeOverflow : bytes;
}

Image::Image(int width, int height, int format)
{
    SetImage(width, height, format, true);
}

Image::~Image()
{
    FreeBuffer();
}

Image::Image(Image&& other) noexcept
{
    *this = std::move(other);
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this != &other)
    {
        // The old buffer must go before its pointer is overwritten, and the self check above stops
        // an image from freeing the pixels it is about to keep.
        FreeBuffer();
        static_cast<ImageRef&>(*this) = other;
        // Emptying the other view leaves its destructor nothing to free.
        static_cast<ImageRef&>(other) = ImageRef();
    }
    return *this;
}

void Image::FreeBuffer()
{
    if (m_Image)
        TEVLO_FREE(kMemTexture, m_Image);
    m_Image = nullptr;
}

bool Image::AllocateBuffer(uint64_t bytes)
{
    m_Image = static_cast<uint8_t*>(AllocateWithLabel(size_t(bytes), 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    return m_Image != nullptr;
}

bool Image::SetImage(int width, int height, int format, bool shrinkToFit)
{
    // Sizes in 64 bits: old and new include one spare pixel so that formats of
    // different pixel sizes compare fairly.
    const uint64_t oldSize = m_Image ? uint64_t(std::max(m_RowBytes, 0)) * uint64_t(std::max(m_Height, 0)) + uint64_t(GetBytesFromTextureFormat(m_Format)) : 0;
    const uint64_t buffer = CalculateOwnedImageBufferSize(width, height, format);
    const bool valid = buffer != kImageSizeOverflow;
    const uint64_t newSize = valid ? buffer - GetImageMarginBytes() + uint64_t(GetBytesFromTextureFormat(format)) : 0;

    uint8_t* keep = m_Image;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    const int64_t rowBytes = int64_t(width) * GetBytesFromTextureFormat(format);
    m_RowBytes = (rowBytes >= INT32_MIN && rowBytes <= INT32_MAX) ? int32_t(rowBytes) : 0;

    // Without shrinkToFit a larger buffer is reused: going from 4x4 to 2x2 at four bytes a pixel
    // compares 68 with 20 and keeps it. With shrinkToFit only an equal size is kept.
    if (valid && keep && ((!shrinkToFit && oldSize >= newSize) || oldSize == newSize))
    {
        m_Image = keep;
        return true;
    }
    FreeBuffer();
    if (!valid)
    {
        // Only a size that is too large is logged; non-positive sizes and non-image formats fail
        // silently.
        if (width > 0 && height > 0 && IsAnyImageFormat(format))
            ErrorString("Image size is too large");
        return false;
    }
    if (!AllocateBuffer(buffer))
    {
        ErrorString("Could not allocate memory for the image");
        return false;
    }
    return true;
}

void Image::ReformatImage(const ImageRef& source, int width, int height, int format, int blitMode)
{
    // The source may be this very image, as in ReformatIfNeeded, so its pixels must stay alive
    // until the blit is done. If the allocation fails, the blit does nothing and this image ends
    // without pixels.
    Image fresh(width, height, format);
    fresh.BlitFrom(source, blitMode);
    *this = std::move(fresh);
}

void Image::ReformatIfNeeded(int width, int height, int format, int blitMode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    ReformatImage(*this, width, height, format, blitMode);
}
