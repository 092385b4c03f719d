/*
 * Turns texture coordinates into byte offsets and decodes, stores, downsamples or moves the pixels
 * found there. Single and bilinear reads fold the coordinate into the image first and then take
 * either the uncompressed or the DXT path, while rectangle reads and writes reject coordinates
 * outside the image. DXT decoding works on whole 4x4 blocks, so block order and partial edge
 * blocks shape most of the offset arithmetic. No mutable state is shared between calls. The pixel
 * functions get no buffer length, so the caller must pass dimensions and a format that match the
 * bytes behind the pointer.
 */
#include "Runtime/Image/ImageOperations.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/SaturatingConversion.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
const char* const kUnsupportedReadFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char* const kUnsupportedWriteFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
const ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);

bool IsDXT(int format) { return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5; }

// Assembles the value low byte first, so the bytes 34 12 read as 0x1234 whatever the host byte
// order, and the pointer needs no alignment.
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Blocks per row: a width that is not a multiple of 4 still has a partial
// block at the end of each row.
int64_t BlocksPerRow(int width) { return (int64_t(std::max(width, 0)) + 3) / 4; }

// One pixel of an uncompressed format, as the formats store their channels.
bool ReadUncompressedPixel(const uint8_t* p, int format, ColorRGBA32& out)
{
    // Channels a format lacks are filled in: Alpha8 reads as white with the stored alpha, and the
    // RGB formats read as opaque.
    switch (format)
    {
    case kTexFormatAlpha8: out = ColorRGBA32(255, 255, 255, p[0]); return true;
    case kTexFormatRGB24: out = ColorRGBA32(p[0], p[1], p[2], 255); return true;
    case kTexFormatRGBA32: out = ColorRGBA32(p[0], p[1], p[2], p[3]); return true;
    case kTexFormatARGB32: out = ColorRGBA32(p[1], p[2], p[3], p[0]); return true;
    case kTexFormatBGRA32: out = ColorRGBA32(p[2], p[1], p[0], p[3]); return true;
    case kTexFormatRGB565:
    {
        const uint32_t w = ReadU16(p);
        // The top bits are repeated in the freed low bits so that the full range is reached: red
        // 31 becomes 248 | 7 = 255, red 16 becomes 128 | 4 = 132, and 0 stays 0.
        const uint32_t r = (w >> 11) & 31, g = (w >> 5) & 63, b = w & 31;
        out = ColorRGBA32(uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255);
        return true;
    }
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
    {
        // A channel in a byte's low nibble widens by 17, one in the high
        // nibble keeps its low four bits zero.
        const uint32_t w = ReadU16(p);
        // Each name gives the highest bit of its nibble. ARGB4444 0xA123 has n15 = 10, n11 = 1, n7
        // = 2 and n3 = 3, which gives alpha 160, red 17, green 32 and blue 51.
        const uint32_t n15 = (w >> 12) & 15, n11 = (w >> 8) & 15, n7 = (w >> 4) & 15, n3 = w & 15;
        if (format == kTexFormatARGB4444)
            out = ColorRGBA32(uint8_t(n11 * 17), uint8_t(n7 * 16), uint8_t(n3 * 17), uint8_t(n15 * 16));
        else
            out = ColorRGBA32(uint8_t(n15 * 16), uint8_t(n11 * 17), uint8_t(n7 * 16), uint8_t(n3 * 17));
        return true;
    }
    // Leaves the output untouched, so a caller must either look at the result or have checked the
    // format beforehand.
    default: return false;
    }
}

// A channel value as a byte: 0 below 0 (and for NaN), 255 above 1, else
// the truncation of value × 255 + 0.5.
uint8_t ToByte(float v, int scale = 255)
{
    // Written as a negated comparison because a comparison with NaN is false; v < 0 would let NaN
    // through to the conversion.
    if (!(v >= 0.0f))
        return 0;
    if (v > 1.0f)
        return uint8_t(scale);
    // The scale is the largest value of the target channel, so the same rounding serves 5- and
    // 6-bit channels: 0.5 with scale 31 gives 15.5 + 0.5 = 16, and 1.0 gives 31.5, which truncates
    // to 31.
    return uint8_t(FloatToIntSaturated(v * float(scale) + 0.5f, 0, scale, 0));
}

// Blocks are stored row after row from the bottom. At width 10 a row has 3 blocks, so pixel (9, 5)
// lies in block 3 * 1 + 2 = 5, which for DXT1 starts at byte 40. The coordinates must already lie
// inside the image.
const uint8_t* DXTBlockAt(const uint8_t* data, int width, int format, int x, int y)
{
    const int64_t index = BlocksPerRow(width) * (y / 4) + x / 4;
    return data + index * GetCompressedBlockBytes(format);
}

// Decodes a full block to return one pixel, which suits scattered samples; GetImagePixels decodes
// block by block for rectangles instead.
ColorRGBA32 ReadDXTPixel(const uint8_t* data, int width, int format, int x, int y)
{
    ColorRGBA32 block[16];
    DecodeDXTBlock(format, DXTBlockAt(data, width, format, x, y), block);
    return block[(y % 4) * 4 + x % 4];
}

// Results are ints because the palette sums exceed a byte: 2 * 255 + 255 = 765 before the
// division.
void Expand565(uint16_t c, int out[3])
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    out[0] = r << 3 | r >> 2;
    out[1] = g << 2 | g >> 4;
    out[2] = b << 3 | b >> 2;
}

// Decodes the 8 colour bytes that the three DXT formats share: two 565 endpoints, then a 2-bit
// palette index per pixel. DecodeDXTBlock allows the three-colour mode for DXT1 and forbids it for
// DXT3 and DXT5, whose alpha is stored separately.
void DecodeColorBlock(const uint8_t* block, bool allowThreeColor, ColorRGBA32 out[16])
{
    const uint16_t c0 = ReadU16(block), c1 = ReadU16(block + 2);
    int e0[3], e1[3];
    Expand565(c0, e0);
    Expand565(c1, e1);
    ColorRGBA32 palette[4];
    palette[0] = ColorRGBA32(uint8_t(e0[0]), uint8_t(e0[1]), uint8_t(e0[2]), 255);
    palette[1] = ColorRGBA32(uint8_t(e1[0]), uint8_t(e1[1]), uint8_t(e1[2]), 255);
    // The order of the raw 16-bit endpoints selects the mode, so they must be compared before
    // expansion. Equal endpoints count as three-colour when that mode is allowed.
    if (c0 > c1 || !allowThreeColor)
    {
        // The two extra colours lie at one and two thirds between the endpoints; channel values
        // 255 and 0 give 170 and 85.
        palette[2] = ColorRGBA32(uint8_t((2 * e0[0] + e1[0]) / 3), uint8_t((2 * e0[1] + e1[1]) / 3), uint8_t((2 * e0[2] + e1[2]) / 3), 255);
        palette[3] = ColorRGBA32(uint8_t((e0[0] + 2 * e1[0]) / 3), uint8_t((e0[1] + 2 * e1[1]) / 3), uint8_t((e0[2] + 2 * e1[2]) / 3), 255);
    }
    else
    {
        palette[2] = ColorRGBA32(uint8_t((e0[0] + e1[0]) / 2), uint8_t((e0[1] + e1[1]) / 2), uint8_t((e0[2] + e1[2]) / 2), 255);
        // In three-colour mode index 3 means transparent black, the one case in which this
        // function yields an alpha other than 255.
        palette[3] = ColorRGBA32(0, 0, 0, 0);
    }
    // Pixel i has its index at bits 2i and 2i + 1, so a first index byte of 0xE4 gives the first
    // four pixels palette entries 0, 1, 2 and 3.
    const uint32_t bits = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(bits >> (2 * i)) & 3];
}
} // namespace

// Takes 64 bits so that a bilinear caller can pass the neighbour of a saturated coordinate without
// overflow.
int WrapImageCoordinate(int64_t c, int size, bool clamp)
{
    // Also keeps the modulo below from dividing by zero.
    if (size <= 0)
        return 0;
    if (clamp)
        return int(std::clamp<int64_t>(c, 0, size - 1));
    // The remainder takes the sign of the dividend, so a negative one is shifted up by the size:
    // for size 4, -1 gives remainder -1 and then 3, and -4 gives 0.
    int64_t r = c % size;
    if (r < 0)
        r += size;
    return int(r);
}

// Formats not listed fall through to 16, including uncompressed ones, so the answer means
// something only for a block format.
int GetCompressedBlockBytes(int format)
{
    switch (format)
    {
    case kTexFormatDXT1: case kTexFormatETC_RGB4: case kTexFormatATC_RGB4: case kTexFormatEAC_R: case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB: case kTexFormatETC2_RGBA1:
        return 8;
    default:
        return 16;
    }
}

bool DecodeDXTBlock(int format, const uint8_t* block, ColorRGBA32 out[16])
{
    if (format == kTexFormatDXT1)
    {
        DecodeColorBlock(block, true, out);
        return true;
    }
    if (format != kTexFormatDXT3 && format != kTexFormatDXT5)
        return false;
    // Colour sits in the second half of the block. It has to be decoded first because it writes
    // alpha 255 into the 16 pixels, which the alpha steps below then replace.
    DecodeColorBlock(block + 8, false, out);
    if (format == kTexFormatDXT3)
    {
        // Two pixels share a byte, the even one in the low nibble. The byte 0x4F gives 15 * 17 =
        // 255 and then 4 * 17 = 68.
        for (int i = 0; i < 16; ++i)
            out[i].a = uint8_t(((block[i / 2] >> ((i % 2) * 4)) & 15) * 17);
        return true;
    }
    const int a0 = block[0], a1 = block[1];
    int alpha[8] = {a0, a1};
    // The order of the endpoints picks the table. With a0 = 255 and a1 = 0, six steps are
    // interpolated in sevenths, from alpha[2] = 1530 / 7 = 218 down to alpha[7] = 36.
    if (a0 > a1)
        for (int i = 2; i < 8; ++i)
            alpha[i] = ((8 - i) * a0 + (i - 1) * a1) / 7;
    else
    {
        // With a0 not above a1 there are four steps in fifths, and the last two entries are fixed
        // at 0 and 255. Endpoints 0 and 255 give 51, 102, 153 and 204.
        for (int i = 2; i < 6; ++i)
            alpha[i] = ((6 - i) * a0 + (i - 1) * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // Sixteen 3-bit indices take 48 bits and some of them straddle bytes, so they are gathered
    // into one 64-bit value, low byte first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i].a = uint8_t(alpha[(bits >> (3 * i)) & 7]);
    return true;
}

bool DecompressImageToRGBA32(int format, int width, int height, const uint8_t* source, size_t sourceSize, int destWidth,
                             int destHeight, uint8_t* dest)
{
    // Formats other than DXT, including ones that cannot be decoded, are left entirely to the
    // other decoder and its return value.
    if (!IsDXT(format))
    {
        // ETC1 blocks are ETC2 RGB blocks.
        const int decodeFormat = format == kTexFormatETC_RGB4 ? kTexFormatETC2_RGB : format;
        return DecompressPVRTCAndETC2Image(decodeFormat, width, height, source, sourceSize, destWidth, destHeight, dest);
    }
    // An empty source or destination counts as success with nothing written, and is tested before
    // the pointers, so null is accepted here.
    if (width <= 0 || height <= 0 || destWidth <= 0 || destHeight <= 0)
        return true;
    // The whole source image must be present even when the destination is smaller, because the
    // loop below decodes each block of the source.
    const uint64_t needed = CalculateImageSize(width, height, format);
    if (source == nullptr || dest == nullptr || needed == kImageSizeOverflow || sourceSize < needed)
    {
        ErrorString("Compressed texture data is too short for its size");
        return false;
    }
    const int blockBytes = GetCompressedBlockBytes(format);
    const int64_t columns = BlocksPerRow(width), rows = BlocksPerRow(height);
    ColorRGBA32 block[16];
    for (int64_t by = 0; by < rows; ++by)
        for (int64_t bx = 0; bx < columns; ++bx)
        {
            DecodeDXTBlock(format, source + (by * columns + bx) * blockBytes, block);
            for (int py = 0; py < 4; ++py)
            {
                const int64_t y = by * 4 + py;
                // Texels beyond the destination are dropped. A source and destination 5 wide have
                // two block columns, and the second contributes just its first texel to a row. A
                // destination larger than the source's blocks keeps its old bytes there.
                if (y >= destHeight)
                    break;
                for (int px = 0; px < 4; ++px)
                {
                    const int64_t x = bx * 4 + px;
                    if (x >= destWidth)
                        break;
                    // Copies the colour's four bytes as they lie in memory, so the output depends
                    // on ColorRGBA32 keeping its channels in r, g, b, a order.
                    std::memcpy(dest + (y * destWidth + x) * 4, &block[py * 4 + px], 4);
                }
            }
        }
    return true;
}

void GetImagePixel(ColorRGBA32& out, const uint8_t* data, int width, int height, int format, bool clamp, int x, int y)
{
    // Set before the checks so that the early return already answers white.
    out = kOpaqueWhite;
    if (data == nullptr || width <= 0 || height <= 0)
        return;
    x = WrapImageCoordinate(x, width, clamp);
    y = WrapImageCoordinate(y, height, clamp);
    if (IsDXT(format))
    {
        out = ReadDXTPixel(data, width, format, x, y);
        return;
    }
    // The compressed and zero-size tests come first and short-circuit the pixel read, since an
    // offset built from bpp would be meaningless for such formats.
    const int bpp = GetBytesFromTextureFormat(format);
    if (IsCompressedTextureFormat(format) || bpp == 0 ||
        !ReadUncompressedPixel(data + (int64_t(y) * width + x) * bpp, format, out))
    {
        out = kOpaqueWhite;
        ErrorString(kUnsupportedReadFormat);
    }
}

void GetImagePixelBilinear(ColorRGBAf& out, const uint8_t* data, int width, int height, int format, bool clamp, float u, float v)
{
    out = ColorRGBAf(1, 1, 1, 1);
    if (data == nullptr || width <= 0 || height <= 0)
        return;
    // There is no half-texel shift: texel i sits at u = i / width. At width 4, u = 0.5 hits column
    // 2 exactly, and u = 1 gives column 4, which repeats to 0 or clamps to 3.
    float fx = u * float(width), fy = v * float(height);
    // Coordinates that are not numbers, or that no integer holds, sample
    // the first texel instead of converting undefined values.
    if (!std::isfinite(fx))
        fx = 0.0f;
    if (!std::isfinite(fy))
        fy = 0.0f;
    const float floorX = std::floor(fx), floorY = std::floor(fy);
    // Held in 64 bits because ix + 1 and iy + 1 are formed below and the saturated value may
    // already be the largest int.
    const int64_t ix = FloorToIntSaturated(fx), iy = FloorToIntSaturated(fy);
    const float wx = std::clamp(fx - floorX, 0.0f, 1.0f), wy = std::clamp(fy - floorY, 0.0f, 1.0f);

    const bool dxt = IsDXT(format);
    // Narrower than what GetImagePixel reads: the 16-bit formats log an error here and leave the
    // result white.
    const bool bilinearFormat = format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
                                format == kTexFormatARGB32 || format == kTexFormatBGRA32;
    if (!dxt && !bilinearFormat)
    {
        ErrorString(kUnsupportedReadFormat);
        return;
    }
    ColorRGBAf c[4];
    // When the 2x2 footprint lies inside the image no wrapping is needed, and GetImagePixels
    // decodes each touched block once instead of once per sample. Images one texel wide or high
    // take the other path.
    if (dxt && ix >= 0 && iy >= 0 && ix + 2 <= width && iy + 2 <= height)
    {
        ColorRGBAf block[4];
        GetImagePixels(data, width, height, format, int(ix), int(iy), 2, 2, block);
        c[0] = block[0]; c[1] = block[1]; c[2] = block[2]; c[3] = block[3];
    }
    else
    {
        // Same order as a 2x2 read by GetImagePixels: lower left, lower right, upper left, upper
        // right. The weights below depend on it. Each corner wraps separately, so with repeat the
        // right-hand neighbour of the last column is column 0.
        const int64_t coords[4][2] = {{ix, iy}, {ix + 1, iy}, {ix, iy + 1}, {ix + 1, iy + 1}};
        const int bpp = GetBytesFromTextureFormat(format);
        for (int i = 0; i < 4; ++i)
        {
            const int sx = WrapImageCoordinate(coords[i][0], width, clamp);
            const int sy = WrapImageCoordinate(coords[i][1], height, clamp);
            ColorRGBA32 p;
            if (dxt)
                p = ReadDXTPixel(data, width, format, sx, sy);
            else
                ReadUncompressedPixel(data + (int64_t(sy) * width + sx) * bpp, format, p);
            c[i] = p.ToColorRGBAf();
        }
    }
    // Blends along x in both rows, then along y. With wx = 0.25 and wy = 0.5 the four weights are
    // 0.375, 0.125, 0.375 and 0.125, which add up to 1.
    out = (c[0] * (1 - wx) + c[1] * wx) * (1 - wy) + (c[2] * (1 - wx) + c[3] * wx) * wy;
}

bool GetImagePixels(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                    ColorRGBAf* out)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Sums in 64 bits: script values near INT_MAX must not wrap past the test.
    std::string bounds;
    // These tests do not exclude one another; a later failure overwrites the text, so one message
    // is logged, for the last test that failed.
    if (x < 0)
        bounds = FormatString("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        bounds = FormatString("Texture rectangle is out of bounds (%d < 0)", y);
    if (int64_t(x) + blockWidth > width)
        bounds = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (int64_t(y) + blockHeight > height)
        bounds = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (!bounds.empty())
    {
        ErrorString(bounds);
        return false;
    }
    // Null buffers fail without a log entry, unlike the argument errors above.
    if (data == nullptr || out == nullptr)
        return false;
    if (IsDXT(format))
    {
        // Each block row the rectangle touches is decoded once.
        const int64_t firstColumn = x / 4, lastColumn = (int64_t(x) + blockWidth - 1) / 4;
        // Width in texels of the touched block columns. For x = 3 and blockWidth = 6 the columns
        // are 0 to 2, so span is 12 and the scratch buffer holds 12 * 4 = 48 colours: one row of
        // blocks, reused for each block row.
        const int64_t span = (lastColumn - firstColumn + 1) * 4;
        ColorRGBA32* row = static_cast<ColorRGBA32*>(TEVLO_MALLOC(kMemTempAlloc, size_t(span * 4) * sizeof(ColorRGBA32)));
        for (int64_t by = y / 4; by <= (int64_t(y) + blockHeight - 1) / 4; ++by)
        {
            for (int64_t bx = firstColumn; bx <= lastColumn; ++bx)
            {
                ColorRGBA32 block[16];
                DecodeDXTBlock(format, data + (BlocksPerRow(width) * by + bx) * GetCompressedBlockBytes(format), block);
                for (int py = 0; py < 4; ++py)
                    for (int px = 0; px < 4; ++px)
                        row[py * span + (bx - firstColumn) * 4 + px] = block[py * 4 + px];
            }
            for (int py = 0; py < 4; ++py)
            {
                const int64_t iy = by * 4 + py;
                // The first and last block rows may reach below or above the rectangle; those
                // texel rows were decoded but have no place in the output.
                if (iy < y || iy >= int64_t(y) + blockHeight)
                    continue;
                for (int64_t ix = x; ix < int64_t(x) + blockWidth; ++ix)
                    out[(iy - y) * blockWidth + (ix - x)] = row[py * span + ix - firstColumn * 4].ToColorRGBAf();
            }
        }
        TEVLO_FREE(kMemTempAlloc, row);
        return true;
    }
    // Checked once up front, so the loop can ignore the result of ReadUncompressedPixel. A format
    // added here must be handled there too.
    const bool supported = format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
                           format == kTexFormatARGB32 || format == kTexFormatRGB565 || format == kTexFormatBGRA32;
    if (!supported)
    {
        ErrorString(kUnsupportedReadFormat);
        return false;
    }
    // Rows are taken as tightly packed, width * bpp bytes apart, with no padding at their ends.
    const int bpp = GetBytesFromTextureFormat(format);
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
        {
            ColorRGBA32 p;
            ReadUncompressedPixel(data + ((int64_t(y) + j) * width + x + i) * bpp, format, p);
            out[int64_t(j) * blockWidth + i] = p.ToColorRGBAf();
        }
    return true;
}

bool SetImagePixels(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                    int64_t colorCount, const ColorRGBAf* colors)
{
    // Every check precedes the first write, so a rejected call changes nothing. BGRA32 and DXT can
    // be read but are refused here.
    const bool supported = format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
                           format == kTexFormatARGB32 || format == kTexFormatRGB565;
    if (!supported)
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Multiplied in 64 bits so that large sides cannot overflow; colours beyond the rectangle's
    // area are ignored.
    if (int64_t(blockWidth) * blockHeight > colorCount || colors == nullptr)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    if (data == nullptr)
        return false;
    const int bpp = GetBytesFromTextureFormat(format);
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
        {
            const ColorRGBAf& c = colors[int64_t(j) * blockWidth + i];
            uint8_t* p = data + ((int64_t(y) + j) * width + x + i) * bpp;
            // The default branch stands for RGB565, the one supported format without its own case.
            // A format added to the check above without a case would be written as 565.
            switch (format)
            {
            case kTexFormatAlpha8: p[0] = ToByte(c.a); break;
            case kTexFormatRGB24: p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); break;
            case kTexFormatRGBA32: p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); p[3] = ToByte(c.a); break;
            case kTexFormatARGB32: p[0] = ToByte(c.a); p[1] = ToByte(c.r); p[2] = ToByte(c.g); p[3] = ToByte(c.b); break;
            default:
            {
                // Packs red into the top five bits: pure red is 31 << 11 = 0xF800, stored as 00
                // F8, the low-byte-first order ReadU16 expects.
                const uint16_t w = uint16_t(ToByte(c.r, 31) << 11 | ToByte(c.g, 63) << 5 | ToByte(c.b, 31));
                p[0] = uint8_t(w & 0xFF);
                p[1] = uint8_t(w >> 8);
                break;
            }
            }
        }
    return true;
}

void CreateMipMap(uint8_t* data, int width, int height, int depth, int format)
{
    const int bpp = GetBytesFromTextureFormat(format);
    if (data == nullptr || bpp == 0 || width <= 0 || height <= 0 || depth <= 0 || !IsAnyImageFormat(format))
        return;
    const int levels = CalculateMipMapCount3(width, height, depth);
    // Allocated at the first level that has to merge slices and kept afterwards, since later
    // levels are never larger.
    uint8_t* slice = nullptr;
    uint8_t* source = data;
    int w = width, h = height, d = depth;
    for (int level = 1; level < levels; ++level)
    {
        // Levels follow each other without gaps. For a 4x2 RGBA32 image, level 1 starts at byte 32
        // and, being 2x1, puts level 2 at byte 40. The caller's buffer must hold the whole chain.
        uint8_t* dest = source + int64_t(w) * h * bpp * d;
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1), nd = std::max(d / 2, 1);
        const int64_t sliceBytes = int64_t(nw) * nh * bpp;
        if (d == 1)
        {
            ImageRef to(nw, nh, nw * bpp, format, dest);
            to.BlitFrom(ImageRef(w, h, w * bpp, format, source), kBlitModeBilinearScale);
        }
        else
        {
            // Each new slice is the average of two scaled source slices; an
            // odd last slice is left out.
            if (slice == nullptr)
                slice = static_cast<uint8_t*>(TEVLO_MALLOC(kMemTempAlloc, size_t(bpp + sliceBytes)));
            for (int j = 0; j < nd; ++j)
            {
                // The first source slice is scaled straight into its final place and the second
                // into the scratch slice, so one temporary is enough.
                uint8_t* out = dest + j * sliceBytes;
                const uint8_t* a = source + int64_t(2 * j) * w * h * bpp;
                // Stays inside the source because d is at least 2 here and nd is d / 2: a depth of
                // 5 gives two slices, from 0 with 1 and 2 with 3.
                const uint8_t* b = source + int64_t(2 * j + 1) * w * h * bpp;
                ImageRef first(nw, nh, nw * bpp, format, out);
                first.BlitFrom(ImageRef(w, h, w * bpp, format, const_cast<uint8_t*>(a)), kBlitModeBilinearScale);
                ImageRef second(nw, nh, nw * bpp, format, slice);
                second.BlitFrom(ImageRef(w, h, w * bpp, format, const_cast<uint8_t*>(b)), kBlitModeBilinearScale);
                for (int64_t k = 0; k < sliceBytes; ++k)
                    out[k] = uint8_t((int(out[k]) + int(slice[k])) / 2);
            }
        }
        // The level just written becomes the next source, so levels must be built in order.
        source = dest;
        w = nw;
        h = nh;
        d = nd;
    }
    if (slice != nullptr)
        TEVLO_FREE(kMemTempAlloc, slice);
}

void PadImageBorder(ImageRef& image, int sourceWidth, int sourceHeight)
{
    // Nothing was copied into an empty rectangle, so there is no edge to repeat.
    const int bpp = GetBytesFromTextureFormat(image.GetFormat());
    if (!image.HasPixels() || bpp == 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const int width = image.GetWidth(), height = image.GetHeight();
    // A rectangle larger than the image is cut to it; the loops for that direction then do
    // nothing.
    const int sw = std::min(sourceWidth, width), sh = std::min(sourceHeight, height);
    // Extends the copied rows to the right first. With sw = 3 and width = 5, columns 3 and 4 take
    // the pixel of column 2.
    for (int y = 0; y < sh; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = sw; x < width; ++x)
            std::memcpy(row + int64_t(x) * bpp, row + int64_t(sw - 1) * bpp, size_t(bpp));
    }
    // The top row of the rectangle is repeated into the rows above it, and its last pixel fills
    // the corner. Rows are fetched through GetRowPtr because the image may have its own row pitch.
    const uint8_t* last = image.GetRowPtr(sh - 1);
    for (int y = sh; y < height; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        std::memcpy(row, last, size_t(sw) * bpp);
        for (int x = sw; x < width; ++x)
            std::memcpy(row + int64_t(x) * bpp, last + int64_t(sw - 1) * bpp, size_t(bpp));
    }
}

bool CopyCompressedImageBlocks(int format, const uint8_t* source, size_t sourceBytes, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight, bool clearRest)
{
    // ASTC blocks are n x n texels; every other block format here is 4 x 4.
    const int64_t side = AstcBlockSize(format) != 0 ? AstcBlockSize(format) : 4;
    // Rounds up to whole blocks: with side 6, 10 texels need (10 + 5) / 6 = 2 blocks. Negative
    // sizes count as none.
    auto blocks = [side](int texels) { return (int64_t(std::max(texels, 0)) + side - 1) / side; };
    const int64_t block = GetCompressedBlockBytes(format);
    const int64_t destPitch = block * blocks(destinationWidth);
    const int64_t sourceRow = block * blocks(sourceWidth);
    const int64_t sourceRows = blocks(sourceHeight);
    const int64_t destRows = blocks(destinationHeight);
    // Compares blocks, not texels, so a 6-texel-wide source fits a 5-texel-wide 4x4-block
    // destination: both take two blocks.
    if (sourceRow > destPitch || sourceRows > destRows)
    {
        ErrorString("Compressed image blocks do not fit the destination");
        return false;
    }
    if (source == nullptr || destination == nullptr)
        return false;
    if (uint64_t(sourceRow) * uint64_t(sourceRows) > sourceBytes)
    {
        ErrorString("Compressed image blocks run past the end of their data");
        return false;
    }
    // Copied row by row because the destination's rows may be longer than the source's. The two
    // buffers must not overlap.
    for (int64_t r = 0; r < sourceRows; ++r)
    {
        uint8_t* to = destination + r * destPitch;
        std::memcpy(to, source + r * sourceRow, size_t(sourceRow));
        if (clearRest)
            std::memset(to + sourceRow, 0, size_t(destPitch - sourceRow));
    }
    if (clearRest && destRows > sourceRows)
        std::memset(destination + sourceRows * destPitch, 0, size_t((destRows - sourceRows) * destPitch));
    return true;
}

const uint8_t* ConvertDXT1ToDXT5Blocks(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    const int64_t rows = BlocksPerRow(height), columns = BlocksPerRow(width);
    // Source blocks are read without gaps, but each output row starts at the destination's own
    // pitch, which must be at least 16 bytes per source column. Blocks past the source's width are
    // left as they were.
    const int64_t pitch = 16 * BlocksPerRow(destinationWidth);
    for (int64_t r = 0; r < rows; ++r)
    {
        uint8_t* to = destination + r * pitch;
        for (int64_t c = 0; c < columns; ++c)
        {
            // Eight 0xFF bytes decode as opaque: both endpoints are 255, so the fixed 0 and 255
            // entries apply, and each index is 7, which selects 255.
            std::memset(to, 0xFF, 8);
            std::memcpy(to + 8, source, 8);
            to += 16;
            source += 8;
        }
    }
    // Having advanced 8 bytes per block, the pointer now stands just behind this image, where a
    // following one would begin.
    return source;
}
