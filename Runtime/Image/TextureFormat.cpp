/*
 * Answers questions about a texture format number: which class it belongs to, how many bytes an
 * image or mip chain takes, and how the blitter should read its pixels. The functions keep no
 * state and take plain ints, so unknown numbers get a neutral answer such as 0, false or an empty
 * descriptor. Mip chain sizes are sums of CalculateImageSize, whose checked 64-bit products come
 * from MulAdd, and an overflow travels up as kImageSizeOverflow. Much of the classification relies
 * on enum values being contiguous, so a new format means revisiting the ranges here.
 */
#include "Runtime/Image/TextureFormat.h"
#include <algorithm>
#include "Runtime/Image/ImageBlitter.h"

namespace
{
// Indexed directly by the format number. 0 marks both unassigned numbers and formats whose pixels
// have no byte size of their own.
const uint8_t kBytesPerPixel[kTexFormatTotalCount] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2,  // 0-9
    0, 0, 0, 2, 4, 0, 0, 8, 0, 0,   // 10-19
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 50-59
};

// a * b * c + add, then / div, in 64 bits; false on overflow. Factors are never negative.
bool MulAdd(uint64_t a, uint64_t b, uint64_t c, uint64_t add, uint64_t div, uint64_t& out)
{
    // Each step is checked, so an overflow before the division counts as failure even if the
    // quotient would have fitted. On failure out is left untouched.
    uint64_t ab, abc, sum;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc) || __builtin_add_overflow(abc, add, &sum))
        return false;
    out = sum / div;
    return true;
}

int HighestBit(uint32_t v)
{
    // __builtin_clz is undefined for 0, hence the separate case; its -1 lets CalculateMipMapCount3
    // arrive at 0 levels.
    return v == 0 ? -1 : 31 - __builtin_clz(v);
}
} // namespace

// The RGB and RGBA runs list the same six block sizes in the same order, so one table serves both.
// ASTC_RGBA_10x10 is 58 - 54 = 4, which selects 10.
int AstcBlockSize(int format)
{
    static const int kSizes[6] = {4, 5, 6, 8, 10, 12};
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGB_12x12)
        return kSizes[format - kTexFormatASTC_RGB_4x4];
    if (format >= kTexFormatASTC_RGBA_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        return kSizes[format - kTexFormatASTC_RGBA_4x4];
    return 0;
}

int GetBytesFromTextureFormat(int format)
{
    // Callers pass raw numbers, and this check keeps them inside the table.
    if (format < 0 || format >= kTexFormatTotalCount)
        return 0;
    return kBytesPerPixel[format];
}

int GetRowBytesFromWidthAndFormat(int width, int format)
{
    // A row that does not fit the 32-bit field counts as no row at all.
    const int64_t bytes = int64_t(width) * GetBytesFromTextureFormat(format);
    // Only a result outside the int range becomes 0; a negative width that fits comes back as a
    // negative row size.
    return (bytes < INT32_MIN || bytes > INT32_MAX) ? 0 : int(bytes);
}

bool IsValidTextureFormat(int format)
{
    // The gaps are 0, 15, 16, 18 to 29 and 37.
    return (format >= 1 && format <= 14) || format == kTexFormatRGBAHalf || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 59);
}

bool IsCompressedTextureFormat(int format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 59);
}

bool IsAnyImageFormat(int format)
{
    // Alpha16 (9) is missing on purpose of this test: it is valid and has two bytes per pixel, but
    // it is not addressed as an image.
    return (format >= 1 && format <= 8) || format == kTexFormatRGBA4444 || format == kTexFormatBGRA32 ||
           format == kTexFormatRGBAHalf;
}

bool IsFloatTextureFormat(int format)
{
    return format == kTexFormatARGBFloat || format == kTexFormatRGBAHalf;
}

bool IsSoftwareDecompressedTextureFormat(int format)
{
    // ETC_RGB4 (34) and the EAC formats (41 to 44) lie outside both ranges and so have no software
    // fallback.
    return (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4) ||
           (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8);
}

TextureFormatFallback GetTextureFormatFallback(int format)
{
    // The two groups do not overlap, so the order of the tests does not affect the result. Valid
    // formats in neither group, such as DXT1 or Alpha16, end at kFallbackNone.
    if (IsAnyImageFormat(format))
        return kFallbackConvert;
    if (IsSoftwareDecompressedTextureFormat(format))
        return kFallbackDecompress;
    return kFallbackNone;
}

// Gives 4 for the formats stored in 4x4 blocks that are listed here and 1 for the rest, which
// includes PVRTC and ASTC.
int GetTextureFormatBlockSize(int format)
{
    switch (format)
    {
    case kTexFormatDXT1: case kTexFormatDXT3: case kTexFormatDXT5:
    case kTexFormatETC_RGB4: case kTexFormatATC_RGB4: case kTexFormatATC_RGBA8:
        return 4;
    default:
        return (format >= kTexFormatEAC_R && format <= kTexFormatETC2_RGBA8) ? 4 : 1;
    }
}

int GetTextureFormatMinMipSize(int format)
{
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    // 34 to 36 are ETC_RGB4 and the two ATC formats.
    if ((format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= 34 && format <= 36) ||
        (format >= kTexFormatEAC_R && format <= kTexFormatETC2_RGBA8))
        return 4;
    return 1;
}

// Size of a single level. Block formats count whole blocks, PVRTC counts bits after raising the
// size to its minimum, and the others multiply pixels by bytes.
uint64_t CalculateImageSize(int width, int height, int format)
{
    // Clamping comes before the cast, because a negative int would turn into an enormous unsigned
    // value.
    const uint64_t w = uint64_t(std::max(width, 0));
    const uint64_t h = uint64_t(std::max(height, 0));
    uint64_t out = 0;
    bool ok = true;
    switch (format)
    {
    case kTexFormatDXT3: case kTexFormatDXT5: case kTexFormatATC_RGBA8:
        ok = MulAdd((h + 3) / 4, (w + 3) / 4, 16, 0, 1, out);
        break;
    case kTexFormatDXT1: case kTexFormatATC_RGB4:
        ok = MulAdd((h + 3) / 4, (w + 3) / 4, 8, 0, 1, out);
        break;
    case kTexFormatPVRTC_RGB2: case kTexFormatPVRTC_RGBA2:
        // Two bits per pixel on at least 16x8, with the 7 rounding up to whole bytes: 1x1 gives
        // (16 * 2 * 8 + 7) / 8 = 32.
        ok = MulAdd(std::max<uint64_t>(w, 16), 2, std::max<uint64_t>(h, 8), 7, 8, out);
        break;
    case kTexFormatPVRTC_RGB4: case kTexFormatPVRTC_RGBA4:
        ok = MulAdd(std::max<uint64_t>(w, 8), 4, std::max<uint64_t>(h, 8), 7, 8, out);
        break;
    // Whole 4x4 blocks: a 10x10 level is 3x3 blocks, not 100 texels' worth.
    case kTexFormatETC_RGB4: case kTexFormatEAC_R: case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB: case kTexFormatETC2_RGBA1:
        ok = MulAdd((h + 3) / 4, (w + 3) / 4, 8, 0, 1, out);
        break;
    case kTexFormatEAC_RG: case kTexFormatEAC_RG_SIGNED: case kTexFormatETC2_RGBA8:
        ok = MulAdd((h + 3) / 4, (w + 3) / 4, 16, 0, 1, out);
        break;
    // These containers report 0 whatever their dimensions; that is a plain size, distinct from
    // kImageSizeOverflow.
    case kTexFormatATF_RGB_DXT1: case kTexFormatATF_RGBA_JPG: case kTexFormatATF_RGB_JPG:
        out = 0;
        break;
    default:
        // A non-zero block side means ASTC, at 16 bytes per block: 13x13 in 12x12 blocks is 2 * 2
        // * 16 = 64. Unknown formats fall through to a byte count of 0 and get size 0.
        if (int n = AstcBlockSize(format))
            ok = MulAdd((w + n - 1) / n, (h + n - 1) / n, 16, 0, 1, out);
        else
            ok = MulAdd(h, w, uint64_t(GetBytesFromTextureFormat(format)), 0, 1, out);
        break;
    }
    return ok ? out : kImageSizeOverflow;
}

uint64_t CalculateImageSizeWith32BitRGB(int width, int height, int format)
{
    // ARGB32 stands in only for its four bytes per pixel; the channel order plays no part in the
    // size.
    if (format == kTexFormatRGB24 || format == kTexFormatBGR24)
        format = kTexFormatARGB32;
    return CalculateImageSize(width, height, format);
}

uint64_t CalculateMipLevelsSize(int width, int height, int format, int levelCount)
{
    // Needed ahead of the loop, which raises each side to at least 1 and would otherwise give an
    // empty image a size.
    if (width <= 0 || height <= 0 || levelCount < 1)
        return 0;
    uint64_t total = 0;
    for (int i = 0; i < levelCount; ++i)
    {
        // Shifting a 32-bit int by 32 or more is undefined. At 31 any positive size is already 0
        // and is raised to 1, so further levels repeat the 1x1 size.
        const int shift = std::min(i, 31);
        const uint64_t level = CalculateImageSize(std::max(width >> shift, 1), std::max(height >> shift, 1), format);
        // The marker is tested by itself because adding it to a total of 0 would not overflow.
        if (level == kImageSizeOverflow || __builtin_add_overflow(total, level, &total))
            return kImageSizeOverflow;
    }
    return total;
}

uint64_t CalculateImageMipMapSize(int width, int height, int format)
{
    // Depth 1 keeps the level count tied to width and height: 256x256 has 9 levels.
    return CalculateMipLevelsSize(width, height, format, CalculateMipMapCount3(width, height, 1));
}

int CalculateMipMapCount3(int width, int height, int depth)
{
    // Non-positive sizes count as 0 (floor(log2 0) = -1).
    const uint32_t largest = uint32_t(std::max({width, height, depth, 0}));
    // 300 has its highest bit at 8, giving 9 levels (300, 150, 75, 37, 18, 9, 4, 2, 1); sizes of 0
    // give -1 + 1 = 0.
    return HighestBit(largest) + 1;
}

// Integer masks treat the pixel as a little-endian number, so RGBA32 has red in the lowest mask
// because it is the first byte in memory. The float and half formats use one mask bit per
// component instead: ARGBFloat gives alpha 1, the first component. The number combined with the
// flags is the bits per pixel.
void MakeBlitPixelFormat(BlitPixelFormat& out, int format)
{
    const uint32_t intColor = kBlitFormatInteger | kBlitFormatColor;
    switch (format)
    {
    case kTexFormatAlpha8:
        SetBlitPixelFormat(out, kBlitFormatInteger | kBlitFormatGrey | 8, 0, 0, 0, 0xFF);
        // This layout names bit 0 as the top of its missing R and G channels.
        out.highBit[kBlitChannelR] = 0;
        out.highBit[kBlitChannelG] = 0;
        break;
    case kTexFormatARGB4444: SetBlitPixelFormat(out, intColor | 16, 0x0F00, 0x00F0, 0x000F, 0xF000); break;
    case kTexFormatRGB24: SetBlitPixelFormat(out, intColor | 24, 0xFF, 0xFF00, 0xFF0000, 0); break;
    case kTexFormatRGBA32: SetBlitPixelFormat(out, intColor | 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000); break;
    case kTexFormatARGB32: SetBlitPixelFormat(out, intColor | 32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF); break;
    case kTexFormatARGBFloat: SetBlitPixelFormat(out, kBlitFormatFloat | kBlitFormatColor | 128, 2, 4, 8, 1); break;
    case kTexFormatRGB565: SetBlitPixelFormat(out, intColor | 16, 0xF800, 0x07E0, 0x001F, 0); break;
    case kTexFormatBGR24: SetBlitPixelFormat(out, intColor | 24, 0xFF0000, 0xFF00, 0xFF, 0); break;
    case kTexFormatRGBA4444: SetBlitPixelFormat(out, intColor | 16, 0xF000, 0x0F00, 0x00F0, 0x000F); break;
    case kTexFormatBGRA32: SetBlitPixelFormat(out, intColor | 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000); break;
    case kTexFormatRGBAHalf: SetBlitPixelFormat(out, kBlitFormatHalf | kBlitFormatColor | 64, 1, 2, 4, 8); break;
    // Assigning a fresh descriptor wipes whatever a reused one held, so formats the blitter cannot
    // read leave no old masks behind.
    default: out = BlitPixelFormat(); break;
    }
}
