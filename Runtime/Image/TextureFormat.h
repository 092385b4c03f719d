#pragma once
#include <cstdint>

struct BlitPixelFormat;

// Pixel formats of textures. The numbers are stored in serialized textures and
// handed to scripts, so they never change.
enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRGBAHalf = 17,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatATF_RGB_DXT1 = 38,
    kTexFormatATF_RGBA_JPG = 39,
    kTexFormatATF_RGB_JPG = 40,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatTotalCount = 60
};

// Returned by the size calculations when the byte count does not fit in 64
// bits; callers treat it as "no such image" and allocate nothing.
constexpr uint64_t kImageSizeOverflow = ~uint64_t(0);

int GetBytesFromTextureFormat(int format);
int GetRowBytesFromWidthAndFormat(int width, int format);
bool IsValidTextureFormat(int format);
// Compressed, container and block formats: 10 to 12, 30 to 36, 38 to 59.
bool IsCompressedTextureFormat(int format);
// The formats an ImageRef can address pixel by pixel (and the blitter convert).
bool IsAnyImageFormat(int format);
// The floating-point image formats (ARGBFloat, RGBAHalf).
bool IsFloatTextureFormat(int format);
// The compressed formats that DecompressPVRTCAndETC2Image turns into RGBA32.
bool IsSoftwareDecompressedTextureFormat(int format);
int GetTextureFormatBlockSize(int format);
int GetTextureFormatMinMipSize(int format);
// Texels on a side of an ASTC format's block; 0 for every other format.
int AstcBlockSize(int format);
inline int GetImageMarginBytes() { return 16; }

// Byte sizes, computed in 64 bits. Negative sizes count as 0; a result that
// would not fit gives kImageSizeOverflow.
uint64_t CalculateImageSize(int width, int height, int format);
uint64_t CalculateImageSizeWith32BitRGB(int width, int height, int format);
uint64_t CalculateMipLevelsSize(int width, int height, int format, int levelCount);
uint64_t CalculateImageMipMapSize(int width, int height, int format);
int CalculateMipMapCount3(int width, int height, int depth);

// How a device that lacks a format natively can still take it.
enum TextureFormatFallback
{
    kFallbackNone = 0,       // nothing the engine can do (no pixels, or no decoder)
    kFallbackConvert = 1,    // an image format: convert through the blitter
    kFallbackDecompress = 2  // decode to RGBA32 in software
};
TextureFormatFallback GetTextureFormatFallback(int format);

void MakeBlitPixelFormat(BlitPixelFormat& out, int format);
