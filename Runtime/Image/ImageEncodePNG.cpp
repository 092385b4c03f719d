/*
 * Encodes an image as an 8-bit PNG through libpng into a growable memory buffer, which can then be
 * written to a file. The pixels are first converted to RGB24 or RGBA32, then handed over row by
 * row while a callback appends libpng's output to the buffer. A failed append raises a libpng
 * error, which jumps back into WriteRows and comes out as false; the buffer may then hold part of
 * a PNG.
 */
#include "Runtime/Image/ImageEncodePNG.h"
#include <png.h>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Image/Image.h"

EncodedImageBuffer::~EncodedImageBuffer()
{
    if (m_Data != nullptr)
        TEVLO_FREE(kMemTexture, m_Data);
}

// The old block is freed only once the new one is filled, so a failed allocation leaves the
// contents intact.
bool EncodedImageBuffer::Reserve(size_t capacity)
{
    if (capacity <= m_Capacity)
        return true;
    uint8_t* data = static_cast<uint8_t*>(TEVLO_MALLOC_NULL(kMemTexture, capacity));
    if (data == nullptr)
        return false;
    if (m_Size > 0)
        std::memcpy(data, m_Data, m_Size);
    if (m_Data != nullptr)
        TEVLO_FREE(kMemTexture, m_Data);
    m_Data = data;
    m_Capacity = capacity;
    return true;
}

// data must not point into this buffer, because Reserve may free the old block before the copy.
bool EncodedImageBuffer::Append(const void* data, size_t size)
{
    if (size > SIZE_MAX - m_Size)
        return false;
    const size_t needed = m_Size + size;
    // Doubling keeps many small appends cheap: 4000 bytes held in 4096 plus 200 more reserves
    // 8192.
    if (needed > m_Capacity && !Reserve(std::max(needed, m_Capacity > SIZE_MAX / 2 ? needed : m_Capacity * 2)))
        return false;
    if (size > 0)
        std::memcpy(m_Data + m_Size, data, size);
    m_Size = needed;
    return true;
}

namespace
{
void AppendToOutput(png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<EncodedImageBuffer*>(png_get_io_ptr(png));
    if (!output->Append(data, length))
        png_error(png, "out of memory");
}

// Passed explicitly because libpng replaces a null flush callback with its own, which treats the
// io pointer as a FILE.
void FlushNothing(png_structp) {}
void IgnoreWarning(png_structp, png_const_charp) {}

// Kept apart from the function that owns the temporary image: libpng leaves
// by longjmp, which must not cross objects with destructors.
bool WriteRows(const Image& image, bool rgb, EncodedImageBuffer& output)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &IgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Later libpng errors land here. png and info are not changed between setjmp and such a jump,
    // so both are still valid for the cleanup.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    output.Reserve(4096);
    png_set_write_fn(png, &output, &AppendToOutput, &FlushNothing);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Image rows run bottom to top while a PNG starts at the top, so the last row goes first.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool EncodeImageToPNG(const ImageRef& image, EncodedImageBuffer& output)
{
    if (!image.HasPixels())
        return false;
    const int format = image.GetFormat();
    const bool rgb = format == kTexFormatRGB24 || format == kTexFormatRGB565 || format == kTexFormatBGR24;
    Image converted(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
    if (!converted.HasPixels())
        return false;
    converted.BlitFrom(image, kBlitModeCopy);
    if (!WriteRows(converted, rgb, output))
        return false;
    return output.GetSize() > 0;
}

bool WriteImageToPNGFile(const ImageRef& image, const std::string& path)
{
    EncodedImageBuffer bytes;
    if (!EncodeImageToPNG(image, bytes))
        return false;
    return WriteWholeFile(bytes.GetData(), bytes.GetSize(), path);
}
