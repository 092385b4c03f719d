/*
 * Turns PNG data from memory or from a file into plain RGBA pixels for tests to compare with what
 * they encoded. The file form reads everything and hands it to the memory form.
 */
#pragma once
#include <png.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Decodes PNG bytes with libpng into RGBA rows, top row of the picture
// first. Empty on failure; tests compare against what they encoded.
struct DecodedPNG
{
    int width = 0;
    int height = 0;
    png_uint_32 colorType = 0; // PNG_COLOR_TYPE_* of the file
    std::vector<uint8_t> rgba;
};

inline DecodedPNG DecodePNGForTest(const void* data, size_t size)
{
    DecodedPNG out;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return out;
    // Must be taken before the format is overwritten below, since libpng then converts to that
    // format.
    const png_uint_32 colorType = (image.format & PNG_FORMAT_FLAG_COLOR) != 0
                                      ? ((image.format & PNG_FORMAT_FLAG_ALPHA) != 0 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB)
                                      : PNG_COLOR_TYPE_GRAY;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format, so it has to be set first.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return out;
    out.width = int(image.width);
    out.height = int(image.height);
    out.colorType = colorType;
    out.rgba = std::move(pixels);
    return out;
}

inline DecodedPNG DecodePNGFileForTest(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    // A file that cannot be opened and one with no bytes both give the empty result.
    return bytes.empty() ? DecodedPNG() : DecodePNGForTest(bytes.data(), bytes.size());
}
