/*
 * Decodes PNG and JPEG data from memory into storage supplied by the caller's DecodeTarget, and
 * encodes an image as JPEG into an EncodedImageBuffer. The public functions own the library
 * records and work memory; ReadPNG, ReadJPEG and WriteJPEG set the recovery point and run the
 * library, which calls back into the small source, destination and error hooks. Control returns to
 * the public function on success and on error alike, and cleanup happens there. The files store
 * the top row first and images the bottom row first, so rows are reversed in both directions.
 */
#include "Runtime/Image/ImageDecode.h"
#include <png.h>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Image/TextureFormat.h"

// Both libraries leave by longjmp: the functions that set a recovery point
// hold only plain values, and everything they allocate is recorded in a
// caller-owned record that the caller frees whatever way they return.

namespace
{
// A read cursor over the caller's bytes, which are not copied and must outlive the decode.
struct PNGMemorySource
{
    const uint8_t* next;
    size_t remaining;
};

// png_error does not return, so the copy below runs only when enough bytes are left.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PNGMemorySource*>(png_get_io_ptr(png));
    // A short read is an error: libpng would otherwise decode whatever the
    // output buffer held before.
    if (length > source->remaining)
        png_error(png, "read past the end of the data");
    std::memcpy(out, source->next, length);
    source->next += length;
    source->remaining -= length;
}

// Takes the place of libpng's default handler, which prints warnings to stderr.
void IgnorePNGWarning(png_structp, png_const_charp) {}

// Lives in the caller's frame and is filled as ReadPNG goes, so after a jump the caller still sees
// what was created. Locals of ReadPNG changed after setjmp could not be relied on for that.
struct PNGDecodeState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
};

bool ReadPNG(PNGDecodeState& state, PNGMemorySource& source, const DecodeTarget& target)
{
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &IgnorePNGWarning);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr)
        return false;
    // Must come before the first call that can raise an error, since the default error handler
    // jumps to this point.
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_set_read_fn(state.png, &source, &ReadFromMemory);
    // Larger pictures fail while the header is read, before any storage is requested. The lower
    // bound of 1 keeps a negative maxSide from turning into a huge unsigned limit.
    png_set_user_limits(state.png, png_uint_32(std::max(target.maxSide, 1)), png_uint_32(std::max(target.maxSide, 1)));
    png_read_info(state.png, state.info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    // From here to the update call, the requests bring each PNG variant to eight bits a channel in
    // the order A, R, G, B. Sixteen-bit samples lose their low byte, and palettes, low-depth greys
    // and tRNS transparency are expanded.
    png_set_strip_16(state.png);
    png_set_packing(state.png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(state.png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
        png_set_expand(state.png);
    if (png_get_valid(state.png, state.info, PNG_INFO_tRNS))
        png_set_expand(state.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(state.png);
    // Files with alpha have it moved in front of the colour; files without get a 255 there from
    // the filler, so they come out opaque.
    png_set_swap_alpha(state.png);
    png_set_filler(state.png, 255, PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    // Gamma is corrected only when the file states its own. A file value of 0.5 times 2.0 is 1,
    // which leaves the samples as they are.
    if (png_get_gAMA(state.png, state.info, &fileGamma) && fileGamma > 0.0)
        png_set_gamma(state.png, 2.0, fileGamma);
    // Asks libpng to merge interlaced passes itself; the result is 7 for an interlaced file and 1
    // otherwise. It has to precede the update, after which the row size reflects the
    // transformations.
    const int passes = png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);

    if (width == 0 || height == 0 || width > 0x3FFFFFFF || height > 0x3FFFFFFF)
        return false;
    // Every transformation above ends in four bytes a pixel; anything else
    // would overrun the target's rows.
    if (png_get_rowbytes(state.png, state.info) != size_t(width) * 4)
        return false;
    ImageRef image;
    if (target.prepare == nullptr || !target.prepare(target.context, int(width), int(height), kTexFormatARGB32, image))
        return false;
    // libpng writes width * 4 bytes through each row pointer without knowing the target's size, so
    // the view returned by the callback must match. Wider strides are fine.
    if (!image.HasPixels() || image.GetWidth() != int(width) || image.GetHeight() != int(height) || image.GetRowBytes() < int64_t(width) * 4)
        return false;
    // Kept in the state and not in a local, so that the caller can free it when a later read jumps
    // out.
    state.rows = static_cast<png_bytep*>(TEVLO_MALLOC_NULL(kMemTexture, sizeof(png_bytep) * size_t(height)));
    if (state.rows == nullptr)
        return false;
    // The first row of the file goes to the highest image row: with height 3, file rows 0, 1, 2
    // land in rows 2, 1, 0.
    for (png_uint_32 i = 0; i < height; ++i)
        state.rows[i] = image.GetRowPtr(int(height - 1 - i));
    // Each pass goes over the same rows again and adds to the pixels left by the earlier ones.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(state.png, state.rows, nullptr, height);
    // Reads the chunks after the picture; an error in them still makes the decode fail.
    png_read_end(state.png, nullptr);
    return true;
}

// libjpeg's memory source: the fabricated end-of-image marker lets data that
// ends early finish as the library does for a premature end.
struct JPEGMemorySource
{
    // Must stay the first member: the library holds a pointer to it, and FillInputBuffer casts
    // that back to the whole record.
    jpeg_source_mgr manager;
    JOCTET endMarker[2];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Called once the real bytes are used up. Returning TRUE says that data is available, here the two
// marker bytes; FALSE would ask libjpeg to suspend.
boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JPEGMemorySource*>(info->src);
    WARNMS(info, JWRN_JPEG_EOF);
    source->endMarker[0] = 0xFF;
    source->endMarker[1] = JPEG_EOI;
    source->manager.next_input_byte = source->endMarker;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
}

// With 40 bytes left, a skip of 100 drops them and goes on at the made-up end marker, while a skip
// of 10 just moves the cursor.
void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    // A marker longer than the data left ends the data rather than looping
    // over the two-byte marker: skipping into it would lose the end marker.
    if (size_t(count) > source->bytes_in_buffer)
    {
        source->bytes_in_buffer = 0;
        (void)source->fill_input_buffer(info);
        return;
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void JpegMemorySource(j_decompress_ptr info, const uint8_t* data, size_t size)
{
    // The permanent pool belongs to the decompressor, so jpeg_destroy_decompress releases this
    // record too.
    if (info->src == nullptr)
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JPEGMemorySource)));
    jpeg_source_mgr* source = info->src;
    source->init_source = &InitSource;
    source->fill_input_buffer = &FillInputBuffer;
    source->skip_input_data = &SkipInputData;
    source->resync_to_restart = &jpeg_resync_to_restart;
    source->term_source = &TermSource;
    source->next_input_byte = data;
    source->bytes_in_buffer = size;
}

// The manager comes first because JumpBackOnError casts info->err back to this type. The recovery
// buffer must be set by setjmp before the library is called.
struct JPEGErrorManager
{
    jpeg_error_mgr manager;
    jmp_buf recovery;
};

// libjpeg requires error_exit not to return, and its default version ends the process.
void JumpBackOnError(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JPEGErrorManager*>(info->err)->recovery, 1);
}

// Libraries messages go nowhere: a broken file is reported by the caller's
// false, and fuzzing would otherwise print for every input.
void OutputNothing(j_common_ptr) {}

void SetupErrorManager(JPEGErrorManager& errors)
{
    // Fills in the whole table of handlers, so the two replacements have to come after it.
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &JumpBackOnError;
    errors.manager.output_message = &OutputNothing;
}

bool ReadJPEG(jpeg_decompress_struct& info, JPEGErrorManager& errors, const uint8_t* data, size_t size, const DecodeTarget& target)
{
    // Set before jpeg_create_decompress because that call can already raise an error.
    if (setjmp(errors.recovery))
        return false;
    jpeg_create_decompress(&info);
    JpegMemorySource(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // A progressive file holds its whole picture as coefficients: refuse
    // sizes the target cannot take before they are allocated.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > JDIMENSION(std::max(target.maxSide, 0)) ||
        info.image_height > JDIMENSION(std::max(target.maxSide, 0)))
        return false;
    jpeg_start_decompress(&info);
    const JDIMENSION width = info.output_width;
    const JDIMENSION height = info.output_height;
    // Grey files give one component and ordinary colour files three; four-component files such as
    // CMYK are refused.
    const int components = info.output_components;
    if (components != 1 && components != 3)
        return false;
    if (width == 0 || height == 0 || width != info.image_width || height != info.image_height)
        return false;
    if (width > 0x3FFFFFFF || height > 0x3FFFFFFF)
        return false;
    // The size of a decoded row, which for grey is a third of what the target row needs.
    const size_t stride = size_t(width) * size_t(components);
    ImageRef image;
    if (target.prepare == nullptr || !target.prepare(target.context, int(width), int(height), kTexFormatRGB24, image))
        return false;
    if (!image.HasPixels() || image.GetWidth() != int(width) || image.GetHeight() != int(height) || image.GetRowBytes() < int64_t(width) * 3)
        return false;
    // Taken from the library's image pool, so it needs no release of its own, even after a jump.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, JDIMENSION(stride), 1);
    while (info.output_scanline < height)
    {
        // Read before the call below, which advances output_scanline.
        const JDIMENSION line = info.output_scanline;
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            return false;
        uint8_t* dest = image.GetRowPtr(int(height - 1 - line));
        const uint8_t* src = row[0];
        // This library delivers R, G, B: colour rows copy straight.
        if (components == 3)
            std::memcpy(dest, src, stride);
        else
            for (JDIMENSION x = 0; x < width; ++x)
                dest[x * 3] = dest[x * 3 + 1] = dest[x * 3 + 2] = src[x];
    }
    jpeg_finish_decompress(&info);
    return true;
}

// As with the source record, the manager must be first for the hooks' casts. The work buffer
// belongs to EncodeImageToJPG and the output to its caller.
struct JPEGDestination
{
    jpeg_destination_mgr manager;
    JOCTET* buffer;
    size_t bufferSize;
    EncodedImageBuffer* output;
};

constexpr size_t kJPEGWorkBufferSize = 65535;

void InitDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<JPEGDestination*>(info->dest);
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = dest->bufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<JPEGDestination*>(info->dest);
    // The whole buffer is written whatever free_in_buffer says, because libjpeg does not keep that
    // count current when it calls this hook. A failed append becomes a library error and so ends
    // in WriteJPEG's recovery point.
    if (!dest->output->Append(dest->buffer, dest->bufferSize))
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = dest->bufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<JPEGDestination*>(info->dest);
    // Only the used part is left to write: an output of 150000 bytes goes out as two full buffers
    // of 65535 and a last piece of 18930.
    const size_t pending = dest->bufferSize - dest->manager.free_in_buffer;
    if (!dest->output->Append(dest->buffer, pending))
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
}

bool WriteJPEG(jpeg_compress_struct& info, JPEGErrorManager& errors, JPEGDestination& destination, const ImageRef& rgb, int quality)
{
    if (setjmp(errors.recovery))
        return false;
    jpeg_create_compress(&info);
    info.dest = &destination.manager;
    destination.manager.init_destination = &InitDestination;
    destination.manager.empty_output_buffer = &EmptyOutputBuffer;
    destination.manager.term_destination = &TermDestination;
    info.image_width = JDIMENSION(rgb.GetWidth());
    info.image_height = JDIMENSION(rgb.GetHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, which must be set before, and they reset the quality,
    // which must be set after.
    jpeg_set_defaults(&info);
    // FALSE lets quantisation values exceed 255 at low qualities instead of holding them to the
    // baseline range.
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    for (int y = rgb.GetHeight() - 1; y >= 0; --y)
    {
        JSAMPROW row = rgb.GetRowPtr(y);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the last partial buffer through TermDestination, so the output is complete only
    // after this call.
    jpeg_finish_compress(&info);
    return true;
}
} // namespace

bool DecodePNGIntoImage(const uint8_t* data, size_t size, const DecodeTarget& target)
{
    // The signature is only looked at here; the cursor below starts at byte 0 because libpng reads
    // it again.
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    PNGMemorySource source{data, size};
    PNGDecodeState state;
    const bool decoded = ReadPNG(state, source, target);
    // The info pointer is still null if its creation failed, and then only the read structure is
    // destroyed.
    if (state.png != nullptr)
        png_destroy_read_struct(&state.png, state.info != nullptr ? &state.info : nullptr, nullptr);
    if (state.rows != nullptr)
        TEVLO_FREE(kMemTexture, state.rows);
    return decoded;
}

bool DecodeJPEGIntoImage(const uint8_t* data, size_t size, const DecodeTarget& target)
{
    if (data == nullptr || size < 2)
        return false;
    jpeg_decompress_struct info;
    // The zeroed record lets jpeg_destroy_decompress run even when creation itself failed, as it
    // finds no memory manager to release.
    std::memset(&info, 0, sizeof(info));
    JPEGErrorManager errors;
    SetupErrorManager(errors);
    info.err = &errors.manager;
    const bool decoded = ReadJPEG(info, errors, data, size, target);
    jpeg_destroy_decompress(&info);
    return decoded;
}

bool EncodeImageToJPG(const ImageRef& image, EncodedImageBuffer& output, int quality)
{
    if (!image.HasPixels() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return false;
    // The encoder takes three-byte RGB rows, so other layouts are converted into this temporary
    // copy first and the caller's image stays unchanged.
    Image rgb(image.GetWidth(), image.GetHeight(), kTexFormatRGB24);
    if (!rgb.HasPixels())
        return false;
    rgb.BlitFrom(image, kBlitModeCopy);
    JOCTET* work = static_cast<JOCTET*>(TEVLO_MALLOC_NULL(kMemTexture, kJPEGWorkBufferSize));
    if (work == nullptr)
        return false;
    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof(info));
    JPEGErrorManager errors;
    SetupErrorManager(errors);
    info.err = &errors.manager;
    JPEGDestination destination;
    std::memset(&destination, 0, sizeof(destination));
    destination.buffer = work;
    destination.bufferSize = kJPEGWorkBufferSize;
    destination.output = &output;
    const bool encoded = WriteJPEG(info, errors, destination, rgb, std::clamp(quality, 0, 100));
    // Runs after success and after a jump alike; the work buffer is freed only once the compressor
    // that points to it is gone.
    jpeg_destroy_compress(&info);
    TEVLO_FREE(kMemTexture, work);
    return encoded && output.GetSize() > 0;
}
