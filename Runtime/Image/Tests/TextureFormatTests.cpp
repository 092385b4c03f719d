/*
 * Checks the byte-size arithmetic, format classification and blit descriptors of TextureFormat,
 * then the ImageRef and Image classes built on top of them. The format tests compare pure
 * functions with hand-computed numbers, while the image tests look at pointers and pixel bytes to
 * see when a buffer is kept, replaced or dropped. Formats are passed as plain ints, so unassigned
 * numbers such as 15 can be tried as well. The tests share no state, but inside a test the steps
 * often build on the image left by the previous one.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// One row of the size table; format is an int rather than the enum so that numbers without an
// enumerator fit too.
struct SizeCase
{
    int width, height, format;
    uint64_t expected;
};

TEST(TextureFormat, ImageSizesByFormatClass)
{
    // Block formats round up to whole blocks: 5x5 in ASTC 4x4 is 2x2 blocks of 16 bytes, so 64.
    // PVRTC instead raises the size to a minimum, which is why even 0x0 gives 32 bytes in RGB4,
    // while 0x4 in DXT1 has no blocks and gives 0.
    const SizeCase cases[] = {
        {1, 1, kTexFormatDXT1, 8},          {1, 1, kTexFormatDXT5, 16},         {1, 1, kTexFormatPVRTC_RGB2, 32},
        {1, 1, kTexFormatPVRTC_RGB4, 32},   {1, 1, kTexFormatETC_RGB4, 8},      {1, 1, kTexFormatETC2_RGBA8, 16},
        {5, 5, kTexFormatASTC_RGB_4x4, 64}, {5, 5, kTexFormatETC2_RGB, 32},     {77, 33, kTexFormatATF_RGB_JPG, 0},
        {8, 8, kTexFormatATC_RGB4, 32},     {13, 13, kTexFormatASTC_RGBA_12x12, 64},
        {3, 2, kTexFormatRGB24, 18},        {3, 2, kTexFormatARGBFloat, 96},    {3, 2, 15, 0},
        {0, 4, kTexFormatDXT1, 0},          {0, 0, kTexFormatPVRTC_RGB4, 32},   {0, 7, kTexFormatRGBA32, 0},
        {-5, 4, kTexFormatRGBA32, 0},       {10, 10, kTexFormatETC_RGB4, 72},   {10, 10, kTexFormatEAC_RG, 144},
        {6, 2, kTexFormatEAC_R, 16},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.expected) << c.width << "x" << c.height << " format " << c.format;
    // 24-bit formats are counted at four bytes per pixel here, so 3x2 gives 24 instead of 18;
    // RGB565 keeps its two bytes.
    EXPECT_EQ(CalculateImageSizeWith32BitRGB(3, 2, kTexFormatRGB24), 24u);
    EXPECT_EQ(CalculateImageSizeWith32BitRGB(3, 2, kTexFormatBGR24), 24u);
    EXPECT_EQ(CalculateImageSizeWith32BitRGB(3, 2, kTexFormatRGB565), 12u);
}

TEST(TextureFormat, SizesNeverWrapAround)
{
    // Beyond 32 bits the sizes stay exact; beyond 64 they report overflow.
    EXPECT_EQ(CalculateImageSize(65536, 65536, kTexFormatARGBFloat), uint64_t(65536) * 65536 * 16);
    // About 2^62 pixels of 16 bytes would need 2^66 bytes.
    EXPECT_EQ(CalculateImageSize(INT32_MAX, INT32_MAX, kTexFormatARGBFloat), kImageSizeOverflow);
    // The largest PVRTC product still fits: (2^31 - 1)^2 * 4 is 2^64 - 2^34 + 4, which leaves room
    // for the rounding 7.
    EXPECT_EQ(CalculateImageSize(INT32_MAX, INT32_MAX, kTexFormatPVRTC_RGBA4), (uint64_t(INT32_MAX) * 4 * INT32_MAX + 7) / 8);
    // Level 0 already overflows, and the sum has to pass that on instead of adding the marker as
    // if it were a size.
    EXPECT_EQ(CalculateMipLevelsSize(INT32_MAX, INT32_MAX, kTexFormatARGBFloat, 3), kImageSizeOverflow);
    // 2^29 blocks on each side at 16 bytes make 2^62 bytes, a real size.
    EXPECT_NE(CalculateImageSize(INT32_MAX, INT32_MAX, kTexFormatDXT5), kImageSizeOverflow);
}

TEST(TextureFormat, MipChains)
{
    // Nine levels from 256 down to 1 hold 87381 pixels of 4 bytes.
    EXPECT_EQ(CalculateImageMipMapSize(256, 256, kTexFormatRGBA32), 349524u);
    EXPECT_EQ(CalculateMipMapCount3(256, 1, 1), 9);
    // The larger side decides: the highest set bit of 300 is bit 8, so there are 9 levels.
    EXPECT_EQ(CalculateMipMapCount3(300, 200, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount3(0, 0, 0), 0);
    EXPECT_EQ(CalculateMipMapCount3(1, 1, 1024), 11);
    EXPECT_EQ(CalculateMipLevelsSize(4, 4, kTexFormatRGBA32, 0), 0u);
    EXPECT_EQ(CalculateMipLevelsSize(0, 4, kTexFormatRGBA32, 3), 0u);
    // Non-square chains keep every level at least one pixel wide; 40 levels shift by at most 31.
    EXPECT_EQ(CalculateMipLevelsSize(4, 1, kTexFormatAlpha8, 4), 4u + 2 + 1 + 1);
    EXPECT_EQ(CalculateMipLevelsSize(1, 1, kTexFormatAlpha8, 40), 40u);
    // Block formats count their minimum per level.
    EXPECT_EQ(CalculateMipLevelsSize(8, 8, kTexFormatDXT1, 4), 32u + 8 + 8 + 8);
}

// Restates the format ranges as bare numbers, independent of the enum and the predicates, so a
// changed range in either shows up. The loop runs past both ends of the enum to cover the
// out-of-range answers.
TEST(TextureFormat, FormatFacts)
{
    for (int f = -1; f <= 61; ++f)
    {
        const bool valid = (f >= 1 && f <= 14) || f == 17 || (f >= 30 && f <= 36) || (f >= 38 && f <= 59);
        const bool compressed = (f >= 10 && f <= 12) || (f >= 30 && f <= 36) || (f >= 38 && f <= 59);
        const bool image = (f >= 1 && f <= 8) || f == 13 || f == 14 || f == 17;
        EXPECT_EQ(IsValidTextureFormat(f), valid) << f;
        EXPECT_EQ(IsCompressedTextureFormat(f), compressed) << f;
        EXPECT_EQ(IsAnyImageFormat(f), image) << f;
        // Not an equivalence: the remaining formats are the uncompressed ones, and their byte
        // counts are checked elsewhere.
        if (compressed || !valid)
        {
            EXPECT_EQ(GetBytesFromTextureFormat(f), 0) << f;
        }
        // The upload path's decision: convertible pixels, a software decoder, or nothing.
        const TextureFormatFallback expected =
            image ? kFallbackConvert : ((f >= 30 && f <= 33) || (f >= 45 && f <= 47)) ? kFallbackDecompress : kFallbackNone;
        EXPECT_EQ(GetTextureFormatFallback(f), expected) << f;
    }
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(3, kTexFormatRGB24), 9);
    // A row of nearly 2^35 bytes does not fit an int and is reported as 0.
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(INT32_MAX, kTexFormatARGBFloat), 0);
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatAlpha16), 2);
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatRGBAHalf), 8);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatETC2_RGBA8), 4);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatPVRTC_RGB4), 1);
    // ASTC formats answer 1 here; their block side comes from AstcBlockSize.
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatASTC_RGB_8x8), 1);
    EXPECT_EQ(GetTextureFormatMinMipSize(kTexFormatPVRTC_RGBA2), 16);
    EXPECT_EQ(GetTextureFormatMinMipSize(kTexFormatPVRTC_RGB4), 8);
    EXPECT_EQ(GetTextureFormatMinMipSize(kTexFormatATC_RGBA8), 4);
    EXPECT_EQ(GetTextureFormatMinMipSize(kTexFormatASTC_RGB_4x4), 1);
}

TEST(TextureFormat, BlitDescriptors)
{
    // The same descriptor is reused throughout, so each call must replace what the previous format
    // left in it.
    BlitPixelFormat f;
    MakeBlitPixelFormat(f, kTexFormatAlpha8);
    EXPECT_EQ(f.flags, 0x88000008u);
    EXPECT_EQ(f.aMask, 0xFFu);
    // Alpha8 has neither red nor blue, yet they differ: red is explicitly set to 0, while blue
    // keeps 255, the value for an absent channel.
    EXPECT_EQ(f.highBit[kBlitChannelR], 0);
    EXPECT_EQ(f.highBit[kBlitChannelB], 255);
    EXPECT_EQ(f.highBit[kBlitChannelA], 7);
    EXPECT_EQ(f.BytesPerPixel(), 1);

    MakeBlitPixelFormat(f, kTexFormatRGB565);
    EXPECT_EQ(f.bitCount[kBlitChannelG], 6);
    EXPECT_EQ(f.highBit[kBlitChannelR], 15);
    EXPECT_EQ(f.highBit[kBlitChannelA], 255);
    EXPECT_EQ(f.bitCount[kBlitChannelA], 0);

    MakeBlitPixelFormat(f, kTexFormatARGBFloat);
    EXPECT_EQ(f.BytesPerPixel(), 16);
    // For float formats the masks number whole components, not bits: alpha has mask 1 and is
    // component 0, blue has mask 8 and is component 3.
    EXPECT_EQ(f.highBit[kBlitChannelA], 0);
    EXPECT_EQ(f.highBit[kBlitChannelB], 3);
    EXPECT_FALSE(f.IsInteger());

    MakeBlitPixelFormat(f, kTexFormatDXT1);
    // A format without a pixel layout must clear the ARGBFloat description still held in f.
    EXPECT_EQ(f.flags, 0u);
    EXPECT_EQ(f.rMask | f.gMask | f.bMask | f.aMask, 0u);
}

// An ImageRef keeps its size but drops the pointer when its format is not an image format, and
// operations on it then do nothing. Alpha16 is the subtle case: it has a byte count of 2, but
// IsAnyImageFormat leaves it out.
TEST(ImageRef, PointerKeptOnlyForAddressableImages)
{
    uint8_t pixels[64] = {};
    EXPECT_TRUE(ImageRef(2, 2, 8, kTexFormatRGBA32, pixels).HasPixels());
    for (int format : {int(kTexFormatAlpha16), int(kTexFormatDXT1), 15})
    {
        ImageRef ref(2, 2, 8, format, pixels);
        EXPECT_FALSE(ref.HasPixels()) << format;
        EXPECT_EQ(ref.GetWidth(), 2);
        ref.ClearImage(ColorRGBA32(1, 2, 3, 4), 3);
        ref.FlipImageY();
        ref.BlitFrom(ImageRef(2, 2, 8, kTexFormatRGBA32, pixels));
    }
    // The clear above carries the non-zero bytes 1 to 4, so a write through the refused pointer
    // would show here.
    for (uint8_t b : pixels)
        EXPECT_EQ(b, 0);
    EXPECT_FALSE(ImageRef(0, 2, 8, kTexFormatRGBA32, pixels).HasPixels());
}

// A sub-image shares the source's memory and row stride; only the start pointer and the size
// change.
TEST(ImageRef, SubImagesAreClampedToTheSource)
{
    uint8_t pixels[20 * 10] = {};
    const ImageRef source(20, 10, 20, kTexFormatAlpha8, pixels);

    ImageRef sub = ImageRef::MakeSubImage(source, -5, 2, 10, 3);
    EXPECT_EQ(sub.GetImageData(), pixels + 2 * 20);
    EXPECT_EQ(sub.GetWidth(), 5);  // columns 0 to 4: the width counts from the requested x
    EXPECT_EQ(sub.GetHeight(), 3);
    EXPECT_EQ(sub.GetRowBytes(), 20);

    // Columns 15 to 24 are cut at 20 and rows 8 to 17 at 10, leaving 5 by 2.
    sub = ImageRef::MakeSubImage(source, 15, 8, 10, 10);
    EXPECT_EQ(sub.GetWidth(), 5);
    EXPECT_EQ(sub.GetHeight(), 2);
    EXPECT_EQ(sub.GetImageData(), pixels + 8 * 20 + 15);

    EXPECT_FALSE(ImageRef::MakeSubImage(source, 30, 0, 5, 5).HasPixels());
    // Position plus size exceeds an int here, so the clamping must not depend on a wrapped sum.
    EXPECT_FALSE(ImageRef::MakeSubImage(source, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX).HasPixels());
    EXPECT_FALSE(ImageRef::MakeSubImage(ImageRef(), 0, 0, 5, 5).HasPixels());
}

TEST(Image, BufferReplacement)
{
    Image image(64, 64, kTexFormatRGBA32);
    ASSERT_TRUE(image.HasPixels());
    EXPECT_EQ(uintptr_t(image.GetImageData()) % 16, 0u);
    uint8_t* first = image.GetImageData();
    // With false as the last argument, a smaller image reuses the buffer at the same address.
    EXPECT_TRUE(image.SetImage(32, 32, kTexFormatRGBA32, false));
    EXPECT_EQ(image.GetImageData(), first);
    // The stride follows the new width, 32 * 4, and does not stay at the old 256.
    EXPECT_EQ(image.GetRowBytes(), 128);

    Image other(64, 64, kTexFormatRGBA32);
    uint8_t* second = other.GetImageData();
    EXPECT_TRUE(other.SetImage(32, 32, kTexFormatRGBA32, true));
    ASSERT_TRUE(other.HasPixels());
    (void)second;  // reallocated: the allocator may hand back the same address

    // A format without pixel access drops the buffer.
    EXPECT_FALSE(other.SetImage(32, 32, kTexFormatDXT5, false));
    EXPECT_FALSE(other.HasPixels());
    EXPECT_EQ(other.GetFormat(), kTexFormatDXT5);
}

TEST(Image, OversizedImagesAreRefusedWithoutABuffer)
{
    LogCapture log;
    Image image(4, 4, kTexFormatRGBA32);
    EXPECT_FALSE(image.SetImage(INT32_MAX, INT32_MAX, kTexFormatARGBFloat, false));
    // The refused resize also gives up the earlier 4x4 buffer, so no stale pixels remain under the
    // new size.
    EXPECT_FALSE(image.HasPixels());
    EXPECT_TRUE(log.Contains("Image size is too large"));
    // 2^60 pixels of 4 bytes are 2^62 bytes, which fits in 64 bits, so this refusal cannot come
    // from kImageSizeOverflow. A row alone is 2^32 bytes, too many for an int.
    Image huge(1 << 30, 1 << 30, kTexFormatRGBA32);
    EXPECT_FALSE(huge.HasPixels());
}

TEST(Image, ReformatBlitsOnlyWhenSomethingChanges)
{
    Image image(2, 1, kTexFormatRGBA32);
    const uint8_t px[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::memcpy(image.GetImageData(), px, 8);
    uint8_t* before = image.GetImageData();
    image.ReformatIfNeeded(2, 1, kTexFormatRGBA32);
    // An unchanged address shows that a matching size and format left the buffer alone.
    EXPECT_EQ(image.GetImageData(), before);

    image.ReformatIfNeeded(2, 1, kTexFormatRGB24);
    ASSERT_TRUE(image.HasPixels());
    // The alpha bytes 40 and 80 disappear and the pixels close up to three bytes each.
    const uint8_t expected[6] = {10, 20, 30, 50, 60, 70};
    EXPECT_EQ(std::memcmp(image.GetImageData(), expected, 6), 0);

    // Scaling from itself: 2 -> 4 by point sampling.
    image.ReformatImage(image, 4, 1, kTexFormatRGB24, kBlitModePointScale);
    // Target columns 0 and 1 take source pixel 0, columns 2 and 3 take pixel 1. As source and
    // target are the same object, the old pixels must stay readable until the blit is done.
    const uint8_t scaled[12] = {10, 20, 30, 10, 20, 30, 50, 60, 70, 50, 60, 70};
    EXPECT_EQ(std::memcmp(image.GetImageData(), scaled, 12), 0);
}

TEST(ImageRef, ClearTakesColourBytesInRGBAOrder)
{
    Image image(2, 2, kTexFormatBGRA32);
    image.ClearImage(ColorRGBA32(1, 2, 3, 4), 3);
    // BGRA32 stores blue first, so the colour (1, 2, 3, 4) lands in memory as 3, 2, 1, 4.
    const uint8_t expected[4] = {3, 2, 1, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(image.GetImageData() + i * 4, expected, 4), 0);
}
} // namespace
