// The pixel API of Texture2D: reads and writes of the pixels in memory,
// read-back from the render target, mip chains, resizing and encoding.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageDecode.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The shift is capped at 31 because shifting a 32-bit int by 32 or more is undefined, and the
// result never falls below 1. A size of 10 gives 2 at level 2, and 1 at level 5, where the shift
// alone would give 0.
int LevelSize(int size, int level) { return std::max(size >> std::min(level, 31), 1); }
const ColorRGBAf kWhite(1, 1, 1, 1);
} // namespace

// The test is for pixels in memory, not for the readable flag: with m_Data set it passes even when
// m_IsReadable is false. The flag only picks the message that is logged. Callers that go on to
// touch pixels test HasPixels as well.
bool Texture2D::CheckHasPixelData() const
{
    if (m_Data != nullptr)
        return true;
    if (m_IsReadable)
        ErrorStringObject(FormatString("Texture '%s' has no data", GetName()), GetInstanceID());
    else
        ErrorStringObject(FormatString(GetTextureNotReadableMessageFormat(), GetName()), GetInstanceID());
    return false;
}

bool Texture2D::GetImageReference(ImageRef& out, int imageIndex, int mipLevel)
{
    // Compressed formats are refused because callers use the result as plain rows of pixels.
    // Nothing is logged, so each caller decides what a refusal means: GetPixels32 goes on to
    // decompress, while EncodeTo and ReadPixels report an error.
    if (!HasPixels() || IsCompressedTextureFormat(m_TextureFormat) || imageIndex < 0 || imageIndex >= m_ImageCount ||
        mipLevel < 0 || mipLevel >= GetMipmapCount())
        return false;
    const int w = LevelSize(m_Width, mipLevel), h = LevelSize(m_Height, mipLevel);
    // The reference points into m_Data and copies nothing, so writes through it change the
    // texture. It must not be kept past a call that replaces the buffer.
    out = ImageRef(w, h, GetRowBytesFromWidthAndFormat(w, m_TextureFormat), m_TextureFormat, m_Data + LevelOffset(imageIndex, mipLevel));
    return out.HasPixels();
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int64_t colorCount, const ColorRGBAf* colors, int mipLevel,
                          int imageIndex)
{
    // An empty block returns before the data check, so it logs nothing even on a texture without
    // pixels.
    if (blockWidth == 0 || blockHeight == 0 || !CheckHasPixelData() || !HasPixels())
        return;
    // Levels are counted on the pixels stored: a level beyond them has no
    // memory to write to, even where the device copy has more levels.
    if (mipLevel < 0 || mipLevel >= GetMipmapCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorStringObject(FormatString("SetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1),
                          GetInstanceID());
        return;
    }
    // The source is addressed by image first and level second, and the block is placed in the
    // coordinates of that level, not of level 0. The method makes no upload call itself; Apply
    // does that step.
    SetImagePixels(m_Data + LevelOffset(imageIndex, mipLevel), LevelSize(m_Width, mipLevel), LevelSize(m_Height, mipLevel),
                   m_TextureFormat, x, y, blockWidth, blockHeight, colorCount, colors);
}

// Reads level 0 only. Every failure returns white, so a caller cannot tell a failed read from a
// white pixel by the result.
ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y)
{
    if (!CheckHasPixelData() || !HasPixels())
        return kWhite;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorStringObject(FormatString("GetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1),
                          GetInstanceID());
        return kWhite;
    }
    // The colour passes through ColorRGBA32, so it comes back in 8-bit steps per channel.
    // GetPixelBilinear has the float colour filled in directly.
    ColorRGBA32 c;
    GetImagePixel(c, m_Data + LevelOffset(imageIndex, 0), m_Width, m_Height, m_TextureFormat,
                  m_TextureSettings.m_WrapMode == kTexWrapClamp, x, y);
    return c.ToColorRGBAf();
}

ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v)
{
    if (!CheckHasPixelData() || !HasPixels())
        return kWhite;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorStringObject(FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_ImageCount - 1),
                          GetInstanceID());
        return kWhite;
    }
    ColorRGBAf c;
    // Only the clamp mode passes true here; any other wrap mode is handled as not clamped.
    GetImagePixelBilinear(c, m_Data + LevelOffset(imageIndex, 0), m_Width, m_Height, m_TextureFormat,
                          m_TextureSettings.m_WrapMode == kTexWrapClamp, u, v);
    return c;
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* out, int64_t capacity)
{
    if (!CheckHasPixelData() || !HasPixels())
        return false;
    if (mipLevel < 0 || mipLevel >= GetMipmapCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    // Capacity counts colours, not bytes. The product is taken in 64 bits: a block of 65536 x
    // 65536 is 4294967296 pixels, which would wrap to 0 in 32 bits and pass the test.
    if (blockWidth > 0 && blockHeight > 0 && int64_t(blockWidth) * blockHeight > capacity)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    // Blocks are read from image 0, since this method takes no image index.
    return GetImagePixels(m_Data + LevelOffset(0, mipLevel), LevelSize(m_Width, mipLevel), LevelSize(m_Height, mipLevel),
                          m_TextureFormat, x, y, blockWidth, blockHeight, out);
}

// Gives the size a GetPixels32 buffer must have for the level. It needs no pixels in memory, and
// on failure it logs nothing and leaves width and height as they were.
bool Texture2D::GetPixels32Size(int mipLevel, int& width, int& height) const
{
    if (m_Width <= 0 || m_Height <= 0 || mipLevel < 0 || mipLevel >= GetMipmapCount())
        return false;
    width = LevelSize(m_Width, mipLevel);
    height = LevelSize(m_Height, mipLevel);
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        // A small compressed level is reported at the format's smallest stored size. With a
        // minimum of 4, level 3 of a 16 x 16 texture would be 2 x 2 but is reported as 4 x 4, so
        // the caller must make room for 16 pixels, not 4.
        const int minimum = GetTextureFormatMinMipSize(m_TextureFormat);
        width = std::max(width, minimum);
        height = std::max(height, minimum);
    }
    return true;
}

bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* dest, int64_t capacity)
{
    int width = 0, height = 0;
    if (m_Data == nullptr || !GetPixels32Size(mipLevel, width, height))
        return false;
    // The size is settled before this test, so a compressed level is measured at its enlarged
    // size. A missing buffer gives the same error as a short one.
    if (int64_t(width) * height > capacity || dest == nullptr)
    {
        ErrorStringObject(FormatString("GetPixels32 needs room for %d x %d pixels", width, height), GetInstanceID());
        return false;
    }
    ImageRef level;
    if (GetImageReference(level, 0, mipLevel))
    {
        // The caller's buffer is wrapped as an RGBA32 image with rows of exactly width * 4 bytes,
        // so the blit converts the format and leaves no padding between rows. Both sides have the
        // same size, so a plain copy mode is enough.
        ImageRef to(width, height, width * 4, kTexFormatRGBA32, dest);
        to.BlitFrom(level, kBlitModeCopy);
        return true;
    }
    if (!IsCompressedTextureFormat(m_TextureFormat))
        return false;
    // Levels smaller than the format's smallest mip are stored at that size,
    // so they are decoded at it.
    const int minimum = GetTextureFormatMinMipSize(m_TextureFormat);
    const uint8_t* source = m_Data + LevelOffset(0, mipLevel);
    // Counts the bytes from the start of this level to the end of the pixel data, which tells the
    // decoder how much input it may read.
    const uint64_t available = GetPixelDataSize() - LevelOffset(0, mipLevel);
    if (width % minimum != 0 || height % minimum != 0)
    {
        // Sizes are rounded up to whole multiples of the minimum: with a minimum of 4, a width of
        // 10 becomes (10 + 3) / 4 * 4 = 12. The decoded rows are then wider than the caller's.
        const int dw = (width + minimum - 1) / minimum * minimum, dh = (height + minimum - 1) / minimum * minimum;
        Image decoded(dw, dh, kTexFormatRGBA32);
        if (!decoded.HasPixels() ||
            !DecompressImageToRGBA32(m_TextureFormat, width, height, source, size_t(available), dw, dh, decoded.GetImageData()))
            return false;
        // Copying row by row drops the extra columns and rows: of 12 decoded pixels the first 10
        // are kept, and dest stays tightly packed.
        for (int row = 0; row < height; ++row)
            std::memcpy(dest + int64_t(row) * width, decoded.GetRowPtr(row), size_t(width) * 4);
        return true;
    }
    return DecompressImageToRGBA32(m_TextureFormat, width, height, source, size_t(available), width, height,
                                   reinterpret_cast<uint8_t*>(dest));
}

// Copies a rectangle of the active target into level 0 of one image in memory. Only the
// destination corner must lie inside the texture; a rectangle that reaches past the far edges is
// cut down, not refused.
void Texture2D::ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flipped,
                           bool recalculateMipMaps)
{
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height)
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    // A render texture as the target is read as it is; the screen is read
    // inside the window rectangle.
    const bool renderTexture = RenderTexture::GetActive() != nullptr;
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // This only logs. The read still goes on outside a frame.
    if (!device.IsInsideFrame() && !renderTexture)
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                          GetInstanceID());
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorStringObject(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex, m_ImageCount - 1),
                          GetInstanceID());
        return;
    }
    if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24)
    {
        ErrorStringObject("Unsupported image format - the texture needs to be ARGB32 or RGB24", GetInstanceID());
        return;
    }
    // The reference gives the device a direct view of the texture's own memory, so the pixels read
    // need no second copy.
    ImageRef image;
    if (!GetImageReference(image, imageIndex, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    if (!renderTexture)
    {
        int originX = 0, originY = 0, windowWidth = 0, windowHeight = 0;
        RenderTexture::GetWindowRect(originX, originY, windowWidth, windowHeight);
        // The window origin is added in 64 bits and clamped, so a position near the int limits
        // stays at the limit and does not overflow.
        x = int(std::clamp<int64_t>(int64_t(x) + originX, INT32_MIN, INT32_MAX));
        y = int(std::clamp<int64_t>(int64_t(y) + originY, INT32_MIN, INT32_MAX));
    }
    // Clipped in 64 bits; a rectangle that lies wholly left of or below the
    // target copies nothing.
    int64_t copyWidth = x < 0 ? int64_t(width) + x : width;
    // A negative start shortens the copy: y = -10 with a height of 64 leaves 54 rows, read from
    // row 0. A start of -64 or lower leaves nothing.
    int64_t copyHeight = y < 0 ? int64_t(height) + y : height;
    // The copy also ends at the texture's edge: 100 columns at destX 200 in a texture 256 wide
    // become 56. This bound is also why the casts to int below cannot lose anything.
    copyWidth = std::min<int64_t>(copyWidth, int64_t(m_Width) - destX);
    copyHeight = std::min<int64_t>(copyHeight, int64_t(m_Height) - destY);
    if (copyWidth <= 0 || copyHeight <= 0)
        return;
    device.ReadbackImage(image, std::max(x, 0), std::max(y, 0), int(copyWidth), int(copyHeight), destX, destY);
    if (flipped)
    {
        // Only the rectangle just written is flipped; flipping the whole image would move pixels
        // outside it.
        ImageRef written = ImageRef::MakeSubImage(image, destX, destY, int(copyWidth), int(copyHeight));
        written.FlipImageY();
    }
    if (recalculateMipMaps && m_MipMap)
        RebuildMipMap();
}

// Both flags are set before either update call, as in LoadImage, so the update runs with them in
// place. Passing false does not make an unreadable texture readable again.
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // A compressed texture takes the second path even when updateMipmaps is true, because
    // RebuildMipMap refuses compressed formats.
    if (!IsCompressedTextureFormat(m_TextureFormat) && updateMipmaps)
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

void Texture2D::RebuildMipMap()
{
    if (m_Data == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Each image has its own chain, built from its level 0, so changes made by hand to smaller
    // levels are lost. The depth of 1 marks flat images; Texture3D passes its real depth to the
    // same function.
    for (int image = 0; image < m_ImageCount; ++image)
        CreateMipMap(m_Data + LevelOffset(image, 0), m_Width, m_Height, 1, m_TextureFormat);
}

bool Texture2D::ResizeWithFormat(int width, int height, int format, bool mipmap)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    // The new format is tested, not the current one, so a compressed texture can be resized into
    // an uncompressed format.
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    return InitTexture(width, height, format, mipmap ? kMipmapMask : 0, 1, 0);
}

bool Texture2D::EncodeTo(EncodedImageBuffer& buffer, int codec, int quality)
{
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8", GetInstanceID());
        return false;
    }
    ImageRef image;
    if (!GetImageReference(image, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return false;
    }
    // Codec 0 is PNG and any other value is JPG. Quality is used for JPG only. The source is level
    // 0 of image 0.
    const bool encoded = codec == 0 ? EncodeImageToPNG(image, buffer) : EncodeImageToJPG(image, buffer, quality);
    if (!encoded)
    {
        ErrorStringObject(FormatString("Failed to encode to %s", codec == 0 ? "PNG" : "JPG"), GetInstanceID());
        return false;
    }
    return true;
}
