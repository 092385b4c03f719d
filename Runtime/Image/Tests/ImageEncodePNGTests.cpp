/*
 * Encodes small images to PNG in memory and decodes them again with libpng, comparing pixels, size
 * and colour type. The remaining tests cover the failure results for images without pixels and
 * unwritable paths, and the growth rule of the buffer that receives the encoded bytes.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Image/Tests/PNGTestDecode.h"

namespace
{
// Row 0 of an image is the bottom of the picture, so the file's first row
// is the image's last.
TEST(ImageEncodePNG, ImagesDecodeToTheirPixelsTopRowFirst)
{
    struct Case
    {
        int format;
        png_uint_32 colorType;
    };
    const Case cases[] = {
        {kTexFormatRGBA32, PNG_COLOR_TYPE_RGB_ALPHA},
        {kTexFormatARGB32, PNG_COLOR_TYPE_RGB_ALPHA},
        {kTexFormatRGB24, PNG_COLOR_TYPE_RGB},
        {kTexFormatBGR24, PNG_COLOR_TYPE_RGB},
    };
    // Unequal sides and three distinct rows make a swapped axis or a missing flip visible.
    const int width = 5, height = 3;
    Image source(width, height, kTexFormatRGBA32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = source.GetRowPtr(y) + x * 4;
            // Red changes with the column and green with the row, and no value passes 255: the
            // largest are 160, 160, 13 and 255.
            p[0] = uint8_t(40 * x);
            p[1] = uint8_t(80 * y);
            p[2] = uint8_t(7 + x + y);
            p[3] = uint8_t(255 - 20 * x);
        }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        Image image(width, height, c.format);
        // The sizes match, so this just converts the layout. Comparisons below go back to the RGBA
        // source, which lets one loop serve all four formats.
        image.BlitFrom(source);
        EncodedImageBuffer bytes;
        ASSERT_TRUE(EncodeImageToPNG(image, bytes));
        // The picture has 60 raw bytes at most, so this capacity is room set aside by the encoder;
        // a first Append alone allocates just what it needs.
        EXPECT_GE(bytes.GetCapacity(), 4096u);
        const DecodedPNG decoded = DecodePNGForTest(bytes.GetData(), bytes.GetSize());
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, height);
        EXPECT_EQ(decoded.colorType, c.colorType);
        const bool alpha = c.colorType == PNG_COLOR_TYPE_RGB_ALPHA;
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* d = &decoded.rgba[size_t(row * width + x) * 4];
                // With three rows, file row 0 is compared with image row 2.
                const uint8_t* s = source.GetRowPtr(height - 1 - row) + x * 4;
                EXPECT_EQ(d[0], s[0]);
                EXPECT_EQ(d[1], s[1]);
                EXPECT_EQ(d[2], s[2]);
                // RGB files store no alpha, and the decoder fills in 255.
                EXPECT_EQ(d[3], alpha ? s[3] : 255);
            }
    }
}

TEST(ImageEncodePNG, NothingIsWrittenForAnImageWithoutPixels)
{
    EncodedImageBuffer bytes;
    EXPECT_FALSE(EncodeImageToPNG(ImageRef(), bytes));
    EXPECT_EQ(bytes.GetSize(), 0u);
    EXPECT_FALSE(WriteImageToPNGFile(ImageRef(), "/nonexistent/never.png"));
    Image image(2, 2, kTexFormatRGBA32);
    // This image has pixels, so the failure comes from the folder that does not exist.
    EXPECT_FALSE(WriteImageToPNGFile(image, "/nonexistent-folder/shot.png"));
}

TEST(ImageEncodePNG, TheBufferGrowsToTwiceItsCapacityOrWhatIsNeeded)
{
    EncodedImageBuffer buffer;
    const uint8_t bytes[100] = {1, 2, 3};
    ASSERT_TRUE(buffer.Append(bytes, 10));
    EXPECT_EQ(buffer.GetCapacity(), 10u);
    ASSERT_TRUE(buffer.Append(bytes, 5));
    // 15 bytes are needed and twice 10 is 20, so doubling wins. Next, 115 exceeds twice 20, so the
    // exact need wins.
    EXPECT_EQ(buffer.GetCapacity(), 20u);
    ASSERT_TRUE(buffer.Append(bytes, 100));
    EXPECT_EQ(buffer.GetCapacity(), 115u);
    EXPECT_EQ(buffer.GetSize(), 115u);
    // The third append starts at offset 15, so its first byte, 1, must be there.
    EXPECT_EQ(buffer.GetData()[15], 1);
}
} // namespace
