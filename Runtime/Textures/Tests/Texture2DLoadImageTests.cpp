// Texture2D.LoadImage over PNG and JPEG bytes: valid files of every kind,
// broken ones, and what the texture holds afterwards.
#include <cmath>
#include "Runtime/Image/ImageDecode.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Textures/Tests/ImageFileTestData.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"

using namespace texturetest;
using namespace imagefiletest;

namespace
{
// Returns the address of a pixel in the top mip level, or null when the texture gives no image.
// Row 0 is the bottom of the picture, and x and y are not range checked. The pointer leads into
// the texture's own pixels, so read it before that texture is loaded again.
const uint8_t* PixelAt(Texture2D& texture, int x, int y)
{
    ImageRef image;
    if (!texture.GetImageReference(image, 0, 0))
        return nullptr;
    return image.GetRowPtr(y) + x * GetBytesFromTextureFormat(image.GetFormat());
}

// A failed load leaves an 8 x 8 RGB24 picture with white at (0, 0) and red at (3, 0). The ASSERT
// checks leave only this helper; the calling test goes on with its next case.
void ExpectPlaceholder(Texture2D& texture, const std::string& name)
{
    ASSERT_EQ(texture.GetDataWidth(), 8) << name;
    ASSERT_EQ(texture.GetDataHeight(), 8) << name;
    ASSERT_EQ(texture.GetTextureFormat(), kTexFormatRGB24) << name;
    const uint8_t* white = PixelAt(texture, 0, 0);
    const uint8_t* red = PixelAt(texture, 3, 0);
    ASSERT_NE(white, nullptr) << name;
    EXPECT_EQ(white[0] + white[1] + white[2], 3 * 255) << name;
    EXPECT_EQ(red[0], 255) << name;
    EXPECT_EQ(red[1] + red[2], 0) << name;
}

Bytes Truncated(Bytes file, size_t size)
{
    // The smaller of both sizes is used, so a short file is never padded with zeros.
    file.resize(std::min(size, file.size()));
    return file;
}

Bytes FlipByte(Bytes file, size_t at)
{
    // XOR with a non-zero value changes the byte whatever it held. The position must lie inside
    // the file.
    file[at] ^= 0x5A;
    return file;
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

// Collects broken and unusual files in one table and loads each twice. A failed load must leave
// the placeholder, a successful one the listed size and format.
TEST(Texture2DLoadImage, InvalidAndUnusualFilesTable)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    const Bytes rgb = MakePNG({});
    // The offsets returned for chunks point at the length field: the type follows at +4, the data
    // at +8 and the CRC right after the data.
    const size_t ihdr = FindChunk(rgb, "IHDR");
    const size_t idat = FindChunk(rgb, "IDAT");
    const size_t iend = FindChunk(rgb, "IEND");
    const Bytes jpeg = MakeJPEG({});
    const size_t sof = FindMarker(jpeg, 0xC0);
    const size_t sos = FindMarker(jpeg, 0xDA);
    Bytes twelveBit = jpeg;
    // Marker offsets point at the 0xFF byte. Two marker bytes and two length bytes precede the
    // sample precision, hence +4.
    twelveBit[sof + 4] = 12;
    Bytes badRestart = MakeJPEG({16, 16, 3, JCS_RGB, false, 1, 0});
    const size_t dri = FindMarker(badRestart, 0xDD);
    // Restart markers out of order: the library resynchronises.
    for (size_t i = dri + 6; i + 1 < badRestart.size(); ++i)
        if (badRestart[i] == 0xFF && badRestart[i + 1] >= 0xD0 && badRestart[i + 1] <= 0xD7)
            badRestart[i + 1] = uint8_t(0xD0 + ((badRestart[i + 1] + 3) & 7));
    // An APP1 whose length runs past the end of the data.
    Bytes hugeApp1 = Truncated(MakeJPEG({16, 8, 3, JCS_RGB, false, 0, 60000}), 600);
    // A depth of 4 allows 16 palette entries. The block below rebuilds the file with only two,
    // copying everything around the PLTE chunk unchanged.
    Bytes paletteShort = MakePNG({4, 4, 4, PNG_COLOR_TYPE_PALETTE});
    {
        const size_t plte = FindChunk(paletteShort, "PLTE");
        // Two entries for indices up to 15.
        Bytes edited(paletteShort.begin(), paletteShort.begin() + plte);
        const uint8_t header[8] = {0, 0, 0, 6, 'P', 'L', 'T', 'E'};
        const size_t start = edited.size();
        edited.insert(edited.end(), header, header + 8);
        for (int i = 0; i < 6; ++i)
            edited.push_back(uint8_t(i * 40));
        // Reserves the four CRC bytes, which the next call fills in. Without a matching CRC the
        // file would be testing the checksum and not the short palette.
        edited.insert(edited.end(), 4, 0);
        FixChunkCRC(edited, start);
        const uint32_t oldLength = 16 * 3;
        // Skips the old chunk completely: 12 bytes of length, type and CRC plus 48 bytes of
        // colours, 60 in all.
        edited.insert(edited.end(), paletteShort.begin() + plte + 12 + oldLength, paletteShort.end());
        paletteShort = edited;
    }

    struct Case
    {
        std::string name;
        Bytes data;
        bool loaded;
        // Compared only when the load succeeds, so the failing cases leave these at 0.
        int width, height, format;
    };
    // IHDR edits at offset 0 replace the width, 0x2711 being 10001 and 0x0F4241 being 1000001;
    // edits at offset 8 replace the depth and colour type. The IDAT CRC is found from the low two
    // length bytes, which is enough for a chunk below 65536 bytes. sof + 19 ends a three-component
    // frame header, 2 marker bytes plus 17. A JPEG cut in the middle of its scan still loads,
    // while a cut PNG does not.
    std::vector<Case> cases = {
        {"empty", {}, false, 0, 0, 0},
        {"one byte", {0x89}, false, 0, 0, 0},
        {"seven bytes", Truncated(rgb, 7), false, 0, 0, 0},
        {"signature only", Truncated(rgb, 8), false, 0, 0, 0},
        {"truncated IHDR", Truncated(rgb, ihdr + 14), false, 0, 0, 0},
        {"truncated IDAT", Truncated(rgb, idat + 14), false, 0, 0, 0},
        {"no IEND", Truncated(rgb, iend), false, 0, 0, 0},
        {"bad IHDR CRC", FlipByte(rgb, ihdr + 8 + 13), false, 0, 0, 0},
        {"bad IDAT CRC", FlipByte(rgb, idat + 8 + (size_t(rgb[idat + 2]) << 8 | rgb[idat + 3])), false, 0, 0, 0},
        {"corrupt IDAT data", FlipByte(rgb, idat + 10), false, 0, 0, 0},
        {"width 0", WithIHDR(rgb, 0, {0, 0, 0, 0}), false, 0, 0, 0},
        {"width 10001", WithIHDR(rgb, 0, {0, 0, 0x27, 0x11}), false, 0, 0, 0},
        {"width over the library limit", WithIHDR(rgb, 0, {0, 0x0F, 0x42, 0x41}), false, 0, 0, 0},
        {"palette at depth 16", WithIHDR(rgb, 8, {16, 3}), false, 0, 0, 0},
        {"RGB at depth 4", WithIHDR(rgb, 8, {4, 2}), false, 0, 0, 0},
        {"palette shorter than the indices", paletteShort, true, 4, 4, kTexFormatARGB32},
        {"JPEG SOI only", {0xFF, 0xD8}, false, 0, 0, 0},
        {"JPEG SOI and garbage", {0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78, 0x9A}, false, 0, 0, 0},
        {"JPEG truncated after SOF", Truncated(jpeg, sof + 19), false, 0, 0, 0},
        {"JPEG truncated mid-scan", Truncated(jpeg, sos + (jpeg.size() - sos) / 2), true, 16, 8, kTexFormatRGB24},
        {"JPEG progressive", MakeJPEG({16, 8, 3, JCS_RGB, true}), true, 16, 8, kTexFormatRGB24},
        {"JPEG grey", MakeJPEG({16, 8, 1, JCS_GRAYSCALE}), true, 16, 8, kTexFormatRGB24},
        {"JPEG CMYK", MakeJPEG({16, 8, 4, JCS_CMYK}), false, 0, 0, 0},
        {"JPEG 12-bit", twelveBit, false, 0, 0, 0},
        {"JPEG 65500x1", MakeJPEG({65500, 1, 3, JCS_RGB}), false, 0, 0, 0},
        {"JPEG bad restart markers", badRestart, true, 16, 16, kTexFormatRGB24},
        {"JPEG huge APP1 past the end", hugeApp1, false, 0, 0, 0},
        {"PNG trailing garbage", Concat(rgb, {1, 2, 3}), true, 4, 4, kTexFormatARGB32},
    };
    const int colorTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_PALETTE, PNG_COLOR_TYPE_GRAY_ALPHA,
                              PNG_COLOR_TYPE_RGB_ALPHA};
    for (int colorType : colorTypes)
        for (int depth : {1, 2, 4, 8, 16})
        {
            // PNG allows every depth for grey, up to 8 for palettes, and 8 or 16 for the rest.
            // Width 5 makes the rows at depths 1, 2 and 4 end inside a byte: 5, 10 and 20 bits.
            const bool valid = colorType == PNG_COLOR_TYPE_GRAY || (colorType == PNG_COLOR_TYPE_PALETTE ? depth <= 8 : depth >= 8);
            if (!valid)
                continue;
            const std::string name = "colour type " + std::to_string(colorType) + " depth " + std::to_string(depth);
            cases.push_back({name, MakePNG({5, 3, depth, colorType}), true, 5, 3, kTexFormatARGB32});
            // The two colour types with an alpha channel are left out, as PNG forbids a tRNS chunk
            // there.
            if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_PALETTE)
                cases.push_back({name + " tRNS", MakePNG({5, 3, depth, colorType, false, true}), true, 5, 3, kTexFormatARGB32});
        }
    // Narrow interlaced images have empty passes: the second Adam7 pass starts at column 4, so it
    // has no pixels up to width 4. Width 9 is the first with two pixels per row in the first pass.
    for (int width = 1; width <= 9; ++width)
        cases.push_back({"Adam7 width " + std::to_string(width), MakePNG({width, 3, 8, PNG_COLOR_TYPE_RGB, true}), true, width, 3,
                         kTexFormatARGB32});
    cases.push_back({"gAMA 0", WithIHDR(MakePNG({4, 4, 8, PNG_COLOR_TYPE_RGB, false, false, 0.5}), 0, {0, 0, 0, 4}), true, 4, 4,
                     kTexFormatARGB32});
    {
        // Replaces the data of the case just added, so this block has to stay directly behind that
        // push_back. The CRC is computed again after zeroing, so that the decoder meets the gamma
        // value 0 and not a checksum error.
        Bytes zeroGamma = MakePNG({4, 4, 8, PNG_COLOR_TYPE_RGB, false, false, 0.5});
        const size_t gama = FindChunk(zeroGamma, "gAMA");
        std::memset(&zeroGamma[gama + 8], 0, 4);
        FixChunkCRC(zeroGamma, gama);
        cases.back().data = zeroGamma;
    }

    for (const Case& c : cases)
        for (bool sameSize : {false, true})
        {
            // The second round starts with a texture that already has the file's size and format,
            // so both the resizing and the reusing path are run. Failing cases start from 4 x 4 in
            // both rounds, which differs from the 8 x 8 placeholder.
            Texture2D* texture = objects.Make2D(sameSize && c.loaded ? c.width : 4, sameSize && c.loaded ? c.height : 4,
                                                sameSize && c.loaded ? c.format : kTexFormatARGB32);
            LogCapture log;
            const bool loaded = texture->LoadImage(c.data.data(), c.data.size(), false, false);
            EXPECT_EQ(loaded, c.loaded) << c.name;
            if (!loaded)
            {
                ExpectPlaceholder(*texture, c.name);
                continue;
            }
            EXPECT_EQ(texture->GetDataWidth(), c.width) << c.name;
            EXPECT_EQ(texture->GetDataHeight(), c.height) << c.name;
            EXPECT_EQ(texture->GetTextureFormat(), c.format) << c.name;
            EXPECT_NE(PixelAt(*texture, c.width - 1, c.height - 1), nullptr) << c.name;
        }
    // A null pointer with a size is read by neither decoder.
    Texture2D* texture = objects.Make2D(4, 4, kTexFormatARGB32);
    EXPECT_FALSE(texture->LoadImage(nullptr, 4096, false, false));
    ExpectPlaceholder(*texture, "null with a size");
}

// Compares single pixels with the generator's sample values. PNG files load as ARGB32, so byte 0
// is alpha and bytes 1 to 3 are red, green and blue.
TEST(Texture2DLoadImage, DecodedPixels)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    // The 2 x 2 start size matches none of the files, so every load has to resize. EXPECT is used
    // because a lambda that returns a value cannot contain ASSERT.
    auto load = [&](const Bytes& file) {
        Texture2D* texture = objects.Make2D(2, 2, kTexFormatARGB32);
        EXPECT_TRUE(texture->LoadImage(file.data(), file.size(), false, false));
        return texture;
    };
    // Grey with tRNS: the transparent value has alpha 0, others are opaque.
    Texture2D* grey = load(MakePNG({5, 3, 8, PNG_COLOR_TYPE_GRAY, false, true}));
    // The file's first row is the texture's last.
    EXPECT_EQ(PixelAt(*grey, 0, 2)[0], 0);
    // Texture row 2 of 3 is file row 0. Grey is copied into all three colour channels, so bytes 1
    // and 3 hold the same sample.
    EXPECT_EQ(PixelAt(*grey, 1, 2)[0], 255);
    EXPECT_EQ(PixelAt(*grey, 1, 2)[1], SampleValue(1, 0, 0, 8));
    EXPECT_EQ(PixelAt(*grey, 1, 2)[3], SampleValue(1, 0, 0, 8));
    // 16-bit RGB: opaque, the high bytes.
    Texture2D* deep = load(MakePNG({5, 3, 16, PNG_COLOR_TYPE_RGB}));
    const uint8_t* p = PixelAt(*deep, 2, 0);
    EXPECT_EQ(p[0], 255);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(p[1 + c], SampleValue(2, 2, c, 16) >> 8);
    // Palette of depth 4: the palette's colours.
    Texture2D* palette = load(MakePNG({5, 3, 4, PNG_COLOR_TYPE_PALETTE}));
    // Palette entry i has the colour (i, 255 - i, i * 3 modulo 256), so the index can be checked
    // in each channel.
    const unsigned index = SampleValue(3, 0, 0, 4);
    p = PixelAt(*palette, 3, 2);
    EXPECT_EQ(p[1], index);
    EXPECT_EQ(p[2], 255 - index);
    EXPECT_EQ(p[3], (index * 3) & 0xFF);
    // Interlaced decodes the same as plain.
    Texture2D* plain = load(MakePNG({7, 5, 8, PNG_COLOR_TYPE_RGB_ALPHA}));
    Texture2D* adam7 = load(MakePNG({7, 5, 8, PNG_COLOR_TYPE_RGB_ALPHA, true}));
    // Compares all 7 * 5 * 4 = 140 bytes, so a pixel put in the wrong place by any pass shows up.
    EXPECT_EQ(std::memcmp(plain->GetRawImageData(), adam7->GetRawImageData(), 7 * 5 * 4), 0);
    // gAMA 0.45455 with screen gamma 2.0 brightens mid values; no gAMA keeps them.
    Texture2D* ungamma = load(MakePNG({4, 4, 8, PNG_COLOR_TYPE_RGB}));
    Texture2D* gamma = load(MakePNG({4, 4, 8, PNG_COLOR_TYPE_RGB, false, false, 0.45455}));
    const unsigned raw = SampleValue(3, 3, 2, 8);
    EXPECT_EQ(PixelAt(*ungamma, 3, 0)[3], raw);
    // The exponent is 1 / (0.45455 * 2.0), about 1.1, so a sample of 128 would come out near
    // 119.5. The tolerance of 1.5 leaves room for rounding in the decoder.
    const double expected = 255.0 * std::pow(raw / 255.0, 1.0 / (0.45455 * 2.0));
    EXPECT_NEAR(PixelAt(*gamma, 3, 0)[3], expected, 1.5);
}

// The texture has the size and format of the default JPEG, so loading must replace the pixels but
// keep the mip chain and the wrap mode.
TEST(Texture2DLoadImage, SameSizeJPEGKeepsTheTextureAndRoundTrips)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* texture = objects.Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(16, 8, kTexFormatRGB24, Texture2D::kMipmapMask, 1));
    texture->SetWrapMode(kTexWrapClamp);
    const Bytes jpeg = MakeJPEG({});
    ASSERT_TRUE(texture->LoadImage(jpeg.data(), jpeg.size(), false, false));
    EXPECT_TRUE(texture->HasMipMap());
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapClamp);
    // Colour rows keep their channel order (within the codec's loss).
    const uint8_t* top = PixelAt(*texture, 4, 7);
    // Red and blue are 10 apart and the tolerance is 6, so swapped channels would put 70 where at
    // most 66 passes. The pointer stays usable further down because this texture is not loaded
    // again.
    EXPECT_NEAR(top[0], 60, 6);
    EXPECT_NEAR(top[1], 65, 6);
    EXPECT_NEAR(top[2], 70, 6);

    // Encoding as JPEG and loading it again gives the same picture, and a
    // PNG round trip is exact.
    EncodedImageBuffer encoded;
    ASSERT_TRUE(texture->EncodeTo(encoded, 1, 90));
    Texture2D* again = objects.Make2D(2, 2, kTexFormatARGB32);
    ASSERT_TRUE(again->LoadImage(encoded.GetData(), encoded.GetSize(), false, false));
    // The tolerance is wider here, since this pixel has been through lossy compression twice.
    EXPECT_NEAR(PixelAt(*again, 4, 7)[2], top[2], 8);
    EncodedImageBuffer png;
    ASSERT_TRUE(again->EncodeToPNG(png));
    Texture2D* third = objects.Make2D(2, 2, kTexFormatARGB32);
    ASSERT_TRUE(third->LoadImage(png.GetData(), png.GetSize(), false, false));
    // Red is byte 1 in the ARGB32 texture from the PNG and byte 0 in the RGB24 texture from the
    // JPEG. The comparison is with the texture that was encoded to PNG, so it can be exact.
    EXPECT_EQ(PixelAt(*third, 4, 7)[1], PixelAt(*again, 4, 7)[0]);
    // Marked non-readable, the pixels go to the device only.
    Texture2D* deviceOnly = objects.Make2D(2, 2, kTexFormatARGB32);
    ASSERT_TRUE(deviceOnly->LoadImage(png.GetData(), png.GetSize(), false, true));
    EXPECT_FALSE(deviceOnly->IsReadable());
    // Width 16 comes from the file; a failed load would show the placeholder's 8. The size stays
    // known although the pixels can no longer be read.
    EXPECT_EQ(deviceOnly->GetDataWidth(), 16);

    // An empty image encodes to nothing, without leaving the process.
    ImageRef empty;
    EncodedImageBuffer none;
    EXPECT_FALSE(EncodeImageToJPG(empty, none, 75));
}
