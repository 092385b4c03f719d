/*
 * Checks the ETC2 decoder in two ways: against blocks whose pixels were worked out by hand, and
 * against the plain decoder in etc2ref on random data. The other tests cover its edges: clipped
 * blocks, punch-through alpha, refused input and resizing of the target image. Guard bytes of 0xEE
 * reveal writes where none belong. Several tests pick reference blocks by position, so they depend
 * on the order in which MakeReferenceBlocks adds them.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/Tests/ETC2Reference.h"
#include "Runtime/Image/Tests/ETC2ReferenceBlocks.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using etc2reference::ReferenceBlock;

TEST(ETC2Decode, EveryModeGivesTheDefinedPixels)
{
    for (const ReferenceBlock& block : etc2reference::MakeReferenceBlocks())
    {
        uint8_t out[16 * 4];
        ASSERT_TRUE(DecompressPVRTCAndETC2Image(block.format, 4, 4, block.data.data(), block.data.size(), 4, 4, out)) << block.name;
        for (int i = 0; i < 16; ++i)
        {
            const etc2reference::Pixel& e = block.expected[i];
            EXPECT_EQ(out[i * 4 + 0], e.r) << block.name << " pixel " << i % 4 << "," << i / 4;
            EXPECT_EQ(out[i * 4 + 1], e.g) << block.name << " pixel " << i % 4 << "," << i / 4;
            EXPECT_EQ(out[i * 4 + 2], e.b) << block.name << " pixel " << i % 4 << "," << i / 4;
            EXPECT_EQ(out[i * 4 + 3], e.a) << block.name << " pixel " << i % 4 << "," << i / 4;
        }
    }
}

TEST(ETC2Decode, PartialBlocksAreClippedToTheDestination)
{
    // 6x6: two blocks by two; the block pixels past column or row 5 are not written.
    const std::vector<ReferenceBlock> blocks = etc2reference::MakeReferenceBlocks();
    // Blocks are stored row by row, so the fourth one covers the bottom right corner. It is entry
    // 6, the H block, while the others are entry 0, the individual block; a decoder that mixes up
    // block positions then shows different reds.
    std::vector<uint8_t> source;
    for (int i = 0; i < 4; ++i)
        source.insert(source.end(), blocks[i == 3 ? 6 : 0].data.begin(), blocks[i == 3 ? 6 : 0].data.end());
    // The 64 extra bytes catch writes past the last row. A write past column 5 would instead land
    // at the start of the next row, where the pixel checks look.
    std::vector<uint8_t> dest(6 * 6 * 4 + 64, 0xEE);
    ASSERT_TRUE(DecompressPVRTCAndETC2Image(kTexFormatETC2_RGB, 6, 6, source.data(), source.size(), 6, 6, dest.data()));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const uint8_t* px = &dest[(y * 6 + x) * 4];
            EXPECT_EQ(px[3], 255);
            const ReferenceBlock& b = blocks[(x >= 4 && y >= 4) ? 6 : 0];
            EXPECT_EQ(px[0], b.expected[(y % 4) * 4 + x % 4].r) << x << "," << y;
        }
    for (size_t i = 6 * 6 * 4; i < dest.size(); ++i)
        ASSERT_EQ(dest[i], 0xEE);
}

TEST(ETC2Decode, PunchThroughAlphaIsZeroOrOpaque)
{
    std::mt19937 random(46);
    // 32x32 pixels are 8x8 blocks of 8 bytes. The fixed seed gives the same blocks on each run.
    std::vector<uint8_t> source(64 * 8);
    for (uint8_t& b : source)
        b = uint8_t(random());
    std::vector<uint8_t> dest(32 * 32 * 4);
    ASSERT_TRUE(DecompressPVRTCAndETC2Image(kTexFormatETC2_RGBA1, 32, 32, source.data(), source.size(), 32, 32, dest.data()));
    int transparent = 0;
    for (size_t i = 0; i < dest.size(); i += 4)
    {
        ASSERT_TRUE(dest[i + 3] == 0 || dest[i + 3] == 255);
        if (dest[i + 3] == 0)
        {
            ++transparent;
            // A transparent pixel must be black as well, so the three colour bytes are ORed and
            // compared with 0.
            EXPECT_EQ(dest[i] | dest[i + 1] | dest[i + 2], 0);
        }
    }
    // Without at least one transparent pixel, the check for black would never have run.
    EXPECT_GT(transparent, 0);
}

TEST(ETC2Decode, RefusalsLeaveTheDestination)
{
    const std::vector<ReferenceBlock> blocks = etc2reference::MakeReferenceBlocks();
    uint8_t dest[16 * 4];
    std::memset(dest, 0xEE, sizeof(dest));
    // Formats this decoder does not handle.
    for (int format : {int(kTexFormatDXT5), int(kTexFormatETC_RGB4), int(kTexFormatEAC_R), int(kTexFormatASTC_RGB_4x4), int(kTexFormatRGBA32)})
        EXPECT_FALSE(DecompressPVRTCAndETC2Image(format, 4, 4, blocks[0].data.data(), 8, 4, 4, dest)) << format;
    {
        LogCapture log;
        // One byte short of an 8x4 image's two blocks.
        std::vector<uint8_t> source(15, 0);
        // The 15 bytes hold one whole block, enough for the 4x4 destination, yet the call must
        // refuse, since the length is measured against the 8x4 source.
        EXPECT_FALSE(DecompressPVRTCAndETC2Image(kTexFormatETC2_RGB, 8, 4, source.data(), source.size(), 4, 4, dest));
        // An RGBA8 block takes 16 bytes, 8 for alpha and 8 for colour, so 15 are too few even for
        // one.
        EXPECT_FALSE(DecompressPVRTCAndETC2Image(kTexFormatETC2_RGBA8, 4, 4, source.data(), source.size(), 4, 4, dest));
        EXPECT_TRUE(log.Contains("Compressed texture data is too short for its size"));
    }
    // Refusal has to come before any pixel is written, not midway through decoding.
    for (uint8_t b : dest)
        ASSERT_EQ(b, 0xEE);
    // Nothing to decode is not a failure.
    EXPECT_TRUE(DecompressPVRTCAndETC2Image(kTexFormatETC2_RGB, 0, 4, nullptr, 0, 4, 4, dest));
    // Here the source is a complete block and the destination size is zero; that counts as success
    // too.
    EXPECT_TRUE(DecompressTextureImageToRGBA(kTexFormatETC2_RGB, 4, 4, 3, blocks[0].data.data(), 8, 0, 0, dest));
}

TEST(ETC2Decode, DecodingIntoAnImageSizesItFirst)
{
    const std::vector<ReferenceBlock> blocks = etc2reference::MakeReferenceBlocks();
    std::vector<uint8_t> source;
    for (int i = 0; i < 4; ++i)
        source.insert(source.end(), blocks[1].data.begin(), blocks[1].data.end());
    Image image(1, 1, kTexFormatAlpha8);  // an older, smaller image
    ASSERT_TRUE(DecompressTextureImage(image, kTexFormatETC2_RGB, 8, 8, source.data(), source.size()));
    EXPECT_EQ(image.GetWidth(), 8);
    EXPECT_EQ(image.GetHeight(), 8);
    EXPECT_EQ(image.GetFormat(), kTexFormatRGBA32);
    // Four copies of the differential block fill the 8x8 image, so its last pixel (7, 7) is pixel
    // (3, 3) of a block, entry 15 in row-major order. The offset is (7 * 8 + 7) * 4 = 252 bytes.
    const etc2reference::Pixel& e = blocks[1].expected[15];
    const uint8_t* px = image.GetImageData() + (7 * 8 + 7) * 4;
    EXPECT_EQ(px[0], e.r);
    EXPECT_EQ(px[1], e.g);
    EXPECT_EQ(px[2], e.b);
}
} // namespace

// Random blocks hit every mode with field values no hand-made block has;
// the decoder must agree with a plain pixel-by-pixel one on all of them.
TEST(ETC2Decode, RandomBlocksDecodeAsThePlainDecoderDoes)
{
    for (const int format : {int(kTexFormatETC2_RGB), int(kTexFormatETC2_RGBA8)})
    {
        // The side must be a multiple of 4, because the plain decoder handles whole blocks only.
        // 128 gives 1024 blocks for each format.
        constexpr int kSide = 128;
        // Seeding with the format gives each format its own data, repeatable from run to run.
        std::mt19937 random{uint32_t(format)};
        std::vector<uint8_t> source(size_t(GetDecompressionSourceSize(format, kSide, kSide)));
        for (uint8_t& b : source)
            b = uint8_t(random());
        std::vector<uint8_t> decoded(size_t(kSide) * kSide * 4), plain(decoded.size());
        ASSERT_TRUE(DecompressPVRTCAndETC2Image(format, kSide, kSide, source.data(), source.size(), kSide, kSide, decoded.data()));
        etc2ref::DecodeImage(format == kTexFormatETC2_RGBA8, kSide, kSide, source.data(), plain.data());
        // Differences are counted and reported once; an assertion on each of the 65536 bytes could
        // flood the log.
        size_t differing = 0;
        for (size_t i = 0; i < decoded.size(); ++i)
            differing += decoded[i] != plain[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "format " << format;
    }
}
