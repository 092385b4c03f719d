/*
 * Builds small PNG and JPEG files in memory from a spec and patches their bytes, so that image
 * tests need no files on disk. MakePNG and MakeJPEG drive libpng and libjpeg into a byte vector,
 * with pixel values from fixed formulas that a test can work out again. FindChunk and FindMarker
 * give the offsets at which to edit or cut a file. WithIHDR changes header bytes and then has
 * FixChunkCRC renew the checksum, so a reader gets as far as the altered field instead of stopping
 * at a bad CRC.
 */
#pragma once
// PNG and JPEG files made at test time with the libraries themselves, and
// byte-level edits of them (chunk CRCs, header fields, truncation).
#include <png.h>
#include <zlib.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <jpeglib.h>

namespace imagefiletest
{
using Bytes = std::vector<uint8_t>;

// Depth and colour type must be a pair that PNG allows, as MakePNG returns no bytes when libpng
// refuses them. A gamma of 0 writes no gAMA chunk.
struct PNGSpec
{
    int width = 4, height = 4, bitDepth = 8, colorType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    bool trns = false;
    double gamma = 0.0;
};

inline void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Passing null instead would select libpng's own flush, which takes the io pointer for a FILE.
inline void NoFlush(png_structp) {}

// Sample k of row y, column x: a pattern every depth can hold.
inline unsigned SampleValue(int x, int y, int channel, int bitDepth)
{
    // The modulus is 2 to the bit depth: at 4 bits, x 3, y 2 and channel 1 give 21 + 26 + 29 = 76,
    // and 76 mod 16 is 12. In a palette image the value is the index, which stays below the 1 <<
    // bitDepth entries written.
    const unsigned maxValue = (1u << bitDepth) - 1;
    return unsigned(x * 7 + y * 13 + channel * 29) % (maxValue + 1);
}

inline Bytes MakePNG(const PNGSpec& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this comes before the calls that can fail.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &AppendBytes, &NoFlush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    int channels = 1;
    switch (spec.colorType)
    {
        case PNG_COLOR_TYPE_RGB: channels = 3; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
        default: break;
    }
    if (spec.colorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_color palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = png_color{png_byte(i), png_byte(255 - i), png_byte(i * 3)};
        png_set_PLTE(png, info, palette, 1 << spec.bitDepth);
    }
    if (spec.trns)
    {
        // libpng takes the alpha list for palette images and the colour for grey and RGB ones.
        // Either way pixel (0, 0) becomes transparent: its index is 0, and its 8-bit RGB colour is
        // 0, 29, 58.
        png_byte alphas[1] = {0};
        png_color_16 value{};
        value.gray = png_uint_16(SampleValue(0, 0, 0, spec.bitDepth));
        value.red = png_uint_16(SampleValue(0, 0, 0, spec.bitDepth));
        value.green = png_uint_16(SampleValue(0, 0, 1, spec.bitDepth));
        value.blue = png_uint_16(SampleValue(0, 0, 2, spec.bitDepth));
        png_set_tRNS(png, info, alphas, 1, &value);
    }
    if (spec.gamma > 0.0)
        png_set_gAMA(png, info, spec.gamma);
    png_write_info(png, info);
    // Adam7 takes seven passes, and libpng wants the whole image in each of them; it picks the
    // pixels itself.
    const int passes = png_set_interlace_handling(png);
    const size_t rowBytes = (size_t(spec.width) * channels * spec.bitDepth + 7) / 8;
    std::vector<Bytes> rows(spec.height, Bytes(rowBytes, 0));
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
            for (int c = 0; c < channels; ++c)
            {
                const unsigned v = SampleValue(x, y, c, spec.bitDepth);
                // Samples below 8 bits are packed from the high bit down: at depth 2, x 1 of a
                // grey row starts at bit 2 and is shifted left by 8 - 2 - 2 = 4. The OR relies on
                // the rows starting as zeros.
                const size_t bit = (size_t(x) * channels + c) * spec.bitDepth;
                if (spec.bitDepth == 16)
                {
                    rows[y][bit / 8] = uint8_t(v >> 8);
                    rows[y][bit / 8 + 1] = uint8_t(v);
                }
                else
                    rows[y][bit / 8] |= uint8_t(v << (8 - spec.bitDepth - bit % 8));
            }
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < spec.height; ++y)
            png_write_row(png, rows[y].data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Offset of the first chunk of the given type, or 0.
inline size_t FindChunk(const Bytes& file, const char* type)
{
    size_t at = 8;
    // A chunk takes 12 bytes besides its data: length, type and CRC. The search starts behind the
    // 8-byte signature, so an offset of 0 can only mean not found.
    while (at + 12 <= file.size())
    {
        const uint32_t length = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
        if (std::memcmp(&file[at + 4], type, 4) == 0)
            return at;
        at += 12 + size_t(length);
    }
    return 0;
}

// Rewrites the CRC of the chunk at `at` after its data were edited.
inline void FixChunkCRC(Bytes& file, size_t at)
{
    const uint32_t length = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
    // The CRC covers the type and the data but not the length: for the 13 bytes of IHDR that is 17
    // bytes, and the result goes to at + 21.
    const uLong crc = crc32(0, &file[at + 4], uInt(length + 4));
    for (int i = 0; i < 4; ++i)
        file[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
}

// The offset counts within the IHDR data: 0 is the width, 4 the height, 8 the bit depth, 9 the
// colour type. The edit must stay within those 13 bytes. The file is taken by value, so the
// caller's copy is unchanged.
inline Bytes WithIHDR(Bytes file, size_t offset, const std::vector<uint8_t>& bytes)
{
    const size_t at = FindChunk(file, "IHDR");
    for (size_t i = 0; i < bytes.size(); ++i)
        file[at + 8 + offset + i] = bytes[i];
    FixChunkCRC(file, at);
    return file;
}

struct JPEGSpec
{
    int width = 16, height = 8, components = 3;
    J_COLOR_SPACE space = JCS_RGB;
    bool progressive = false;
    int restartInterval = 0;
    size_t app1Bytes = 0;
};

// Components must match the colour space. The standard error manager ends the process on a libjpeg
// error, so there is no empty result as with MakePNG.
inline Bytes MakeJPEG(const JPEGSpec& spec)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = spec.width;
    info.image_height = spec.height;
    info.input_components = spec.components;
    info.in_color_space = spec.space;
    // The defaults depend on the input colour space and reset the other parameters, so quality,
    // progression and restart interval come after this call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (spec.progressive)
        jpeg_simple_progression(&info);
    info.restart_interval = spec.restartInterval;
    jpeg_start_compress(&info, TRUE);
    if (spec.app1Bytes > 0)
    {
        // A marker has to be written between the start and the first scanline, and holds at most
        // 65533 bytes.
        Bytes app1(spec.app1Bytes, 0x45);
        jpeg_write_marker(&info, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
    }
    Bytes row(size_t(spec.width) * spec.components);
    while (info.next_scanline < info.image_height)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t((i * 5 + info.next_scanline * 11) & 0xFF);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated the buffer because it was given null; destroying the compressor
    // leaves it to the caller, who copies and frees it.
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

// Offset of the first marker 0xFF `code`, or 0.
inline size_t FindMarker(const Bytes& file, uint8_t code)
{
    // This is a plain byte search behind the two-byte start marker, so it looks inside segment
    // data too. The 0x45 filling of APP1 cannot match.
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == code)
            return i;
    return 0;
}
} // namespace imagefiletest
