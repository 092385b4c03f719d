/*
 * Creates, fills and deletes GL textures for engine texture IDs, and maps engine formats to GL
 * ones for ES 2.0 and ES 3.0. An upload checks its arguments, decides from a format table and the
 * device caps whether a level goes as it is, is decoded or is converted, then binds the texture on
 * unit 0 and sends levels while the source data lasts. Names live in a shared ID map, and a record
 * of the bytes per texture is dropped before an upload and written again after it. Decoding and
 * conversion go through a scratch buffer that lives for one call. The last functions choose
 * formats for render surfaces and readback.
 */
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"
#include <algorithm>
#include <cstring>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
// Both format tables have this many rows and are indexed by the engine's format number. A format
// numbered 60 or above needs a larger count first, or filling its row would write past the array.
constexpr int kFormatRowCount = 60;
// A level count past this would shift sizes by 32 or more.
constexpr int kMaxMipCount = 32;

// Has to hold before a format is used as a table index; negative numbers fail it as well as those
// from 60 up.
bool IsFormatInTables(int format) { return format >= 0 && format < kFormatRowCount; }

// ---- texture names and accounting

GLuint EnsureGLTextureName(TextureID texture)
{
    TextureIDMap& map = GetTextureIDMap();
    auto it = map.find(texture);
    // A record with a null value counts as no name, because 0 is GL's default texture and never a
    // generated name. Such a record is filled in below rather than returned.
    if (it != map.end() && it->second != nullptr)
        return GLuint(reinterpret_cast<uintptr_t>(it->second));
    GLuint name = 0;
    gGL.GenTextures(1, &name);
    // The map's pointer holds the GL name itself as a number, not an address, so it must never be
    // dereferenced or freed. Readers cast it back through uintptr_t.
    map[texture] = reinterpret_cast<void*>(uintptr_t(name));
    return name;
}

// Builds a key for the allocation tracker from the ID alone: ID 7 becomes the pointer value 7. It
// points at no memory and serves only to match a registration with its later removal.
void* AllocationKey(TextureID texture) { return reinterpret_cast<void*>(intptr_t(texture)); }

void ForgetTextureMemory(TextureID texture)
{
    // ID 0 is left out here and in RecordTextureMemory alike, so the two stay paired. Uploads call
    // this before they record a new size, which keeps a texture uploaded twice from being
    // registered twice.
    if (texture != 0)
    {
        UnregisterExternalAllocation(AllocationKey(texture));
        ForgetTextureMemoryBytes(texture);
    }
}

void RecordTextureMemory(TextureID texture, uint64_t bytes)
{
    if (texture != 0)
    {
        // The byte count goes to two places, the external allocation tracker and the per-texture
        // record; ForgetTextureMemory clears both, so a change to one function needs the same
        // change in the other.
        RegisterExternalAllocation(AllocationKey(texture), size_t(bytes), nullptr, __FILE__, __LINE__);
        RecordTextureMemoryBytes(texture, bytes);
    }
}

// Uploads leave the texture on unit 0.
void BindForUpload(GLenum target, GLuint name)
{
    gGL.ActiveTexture(GL_TEXTURE0);
    gGL.BindTexture(target, name);
    // Source rows are tightly packed. With GL's default alignment of 4, an RGB24 row of 3 pixels
    // (9 bytes) would be read as 12 bytes long, and each following row would start 3 bytes too
    // late.
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// A zeroed scratch buffer that grows only when a larger level needs it.
class ScratchBuffer
{
public:
    ~ScratchBuffer()
    {
        if (m_Data != nullptr)
            TEVLO_FREE(kMemGfxDevice, m_Data);
    }
    // Returns at least `bytes` zeroed bytes, or null when the size overflowed or memory ran out.
    // The object keeps ownership, so the pointer lasts until the next call that grows the buffer
    // or until the object is destroyed.
    uint8_t* Get(uint64_t bytes)
    {
        if (bytes == kImageSizeOverflow || bytes > uint64_t(SIZE_MAX))
            return nullptr;
        // Growing frees the old block before taking the new one, so earlier contents are lost and
        // both blocks never exist at once. Callers must not carry data from one Get to the next.
        if (bytes > m_Size || m_Data == nullptr)
        {
            if (m_Data != nullptr)
                TEVLO_FREE(kMemGfxDevice, m_Data);
            m_Data = static_cast<uint8_t*>(TEVLO_MALLOC_NULL(kMemGfxDevice, std::max<uint64_t>(bytes, 16)));
            // A failed allocation resets the size to 0, so that the next call tries again instead
            // of trusting a size with no block behind it.
            m_Size = m_Data != nullptr ? bytes : 0;
        }
        // Clears on reuse too, so pixels of an earlier, larger level cannot show through where a
        // decoder writes nothing.
        if (m_Data != nullptr)
            std::memset(m_Data, 0, size_t(std::max<uint64_t>(bytes, 1)));
        return m_Data;
    }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
};

// Halves once per level and stops at 1: a width of 100 gives 12 at level 3 and 1 at level 7, where
// the shift alone gives 0. The level must stay below 32, which kMaxMipCount ensures for the
// uploads.
int LevelSize(int size, int level) { return std::max(size >> level, 1); }
// Gives the pixel size of whole 4-pixel blocks: 5 becomes 8, and 8 stays 8.
int RoundUp4(int v) { return (v + 3) & ~3; }

// Levels past the 1x1 level would be refused by GL anyway.
int MipChainLength(int width, int height, int depth = 1)
{
    // The largest side decides the length, since the others stay at 1 once they reach it. 256 x 64
    // gives 9 levels (256 down to 1), and a side of 5 gives 3 (5, 2, 1).
    int size = std::max(width, std::max(height, depth));
    int count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}

// A limit of 0 or less switches the device limit off, which the ES 2.0 2D upload uses because it
// drops large levels instead. A mip count below 1 passes, so callers decide what an empty chain
// means.
bool CheckTextureSize(const char* what, int width, int height, int depth, int mipCount, int limit)
{
    if (width <= 0 || height <= 0 || depth <= 0 || mipCount > kMaxMipCount || (limit > 0 && (width > limit || height > limit || depth > limit)))
    {
        ErrorString(FormatString("%s of %d x %d x %d with %d mip levels cannot be uploaded (device limit %d), nothing uploaded", what, width,
                                 height, depth, mipCount, limit));
        return false;
    }
    return true;
}

// Only logs; the caller has to stop its loop, because the offset of each later level depends on
// the one that was cut short.
void ReportShortData(int level, uint64_t srcSize)
{
    ErrorString(FormatString("Texture data ends before mip level %d (%llu bytes given), the remaining levels are not uploaded", level,
                             static_cast<unsigned long long>(srcSize)));
}

// Decodes into buf, laid out decodeWidth pixels a row, then packs the rows to
// width pixels: GL reads the level tightly packed.
bool DecodeLevel(int format, int width, int height, const uint8_t* src, uint64_t srcSize, int decodeWidth, int decodeHeight, uint8_t* buf)
{
    // ETC1 blocks are ETC2 RGB blocks, so the ETC2 decoder reads them as they are.
    const int decodeFormat = format == kTexFormatETC_RGB4 ? kTexFormatETC2_RGB : format;
    const bool ok = DecompressPVRTCAndETC2Image(decodeFormat, width, height, src, size_t(srcSize), decodeWidth, decodeHeight, buf);
    // Packing runs from the top row down within the same buffer. At width 6 and decode width 8,
    // row 1 moves from byte 32 to byte 24; the two ranges overlap, hence memmove. Going from the
    // bottom up could overwrite rows that have not moved yet. Row 0 is already in place.
    if (decodeWidth != width)
        for (int y = 1; y < height; ++y)
            std::memmove(buf + size_t(y) * size_t(width) * 4, buf + size_t(y) * size_t(decodeWidth) * 4, size_t(width) * 4);
    return ok;
}

// Alpha16 is outside the blitter's formats; its ES 2.0 fallback Alpha8 keeps
// the high byte of each little-endian value.
bool CanConvertFrom(int format) { return IsAnyImageFormat(format) || format == kTexFormatAlpha16; }

// Converts one tightly packed level or slice into dst, which must hold width x height pixels of
// dstFormat. On false, dst has not been written.
bool ConvertLevel(int srcFormat, const uint8_t* src, int width, int height, int dstFormat, uint8_t* dst)
{
    if (srcFormat == kTexFormatAlpha16)
    {
        if (dstFormat != kTexFormatAlpha8)
            return false;
        const size_t count = size_t(width) * size_t(height);
        // Takes the second byte of each pair: the value 0x8012 is stored as 12 80, and 80 is kept.
        // The low byte is lost.
        for (size_t i = 0; i < count; ++i)
            dst[i] = src[i * 2 + 1];
        return true;
    }
    // The cast only serves ImageRef, which takes a writable pointer. This view is used just as the
    // source of the blit.
    ImageRef source(width, height, GetRowBytesFromWidthAndFormat(width, srcFormat), srcFormat, const_cast<uint8_t*>(src));
    ImageRef dest(width, height, GetRowBytesFromWidthAndFormat(width, dstFormat), dstFormat, dst);
    if (!source.HasPixels() || !dest.HasPixels())
        return false;
    dest.BlitFrom(source, kBlitModeCopy);
    return true;
}

// GL takes sizes as a signed 32-bit GLsizei. A larger value would turn negative in the cast, so
// this has to be checked before a byte count goes to a compressed upload.
bool FitsGLSize(uint64_t bytes) { return bytes != kImageSizeOverflow && bytes <= uint64_t(INT32_MAX); }

// ---- ES 2.0 format table

struct FormatRowGLES2
{
    // For uncompressed rows this is both the internal and the transfer format, which ES 2.0
    // requires to match; for compressed rows it is the internal format. 0 means that the format
    // cannot be uploaded directly and needs its fallback.
    GLint format;
    // Used in place of `format` for sRGB textures. It repeats the linear value where the texture
    // just stays linear, and is 0 where the table has no sRGB form, which the uploads report as
    // not supported.
    GLint srgbFormat;
    // Pixel transfer type; 0 in the compressed rows, whose upload call takes no type.
    GLenum type;
    int fallback; // 0: RGBA32
};

const FormatRowGLES2* GetFormatTableGLES2()
{
    // Static storage starts as zeros, so a format with no line below has no GL format and falls
    // back to RGBA32.
    static FormatRowGLES2 rows[kFormatRowCount] = {};
    static bool filled = false;
    if (!filled)
    {
        rows[kTexFormatAlpha8] = {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
        // Without native support ARGB4444 swizzles to RGBA4444: same size, no precision lost.
        // (Through RGBA32 the blitter widens each 4-bit channel by a shift, so
        // full intensity would sample as 240.)
        rows[kTexFormatARGB4444] = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, kTexFormatRGBA4444};
        rows[kTexFormatRGB24] = {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0};
        rows[kTexFormatRGBA32] = {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0};
        rows[kTexFormatARGB32] = {0, 0, 0, kTexFormatRGBA32};
        // ARGBFloat holds four 32-bit floats alpha first, which no half-float transfer reads.
        rows[kTexFormatARGBFloat] = {0, 0, 0, kTexFormatRGBA32};
        rows[kTexFormatRGB565] = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
        rows[kTexFormatBGR24] = {0, 0, 0, kTexFormatRGB24};
        rows[kTexFormatAlpha16] = {0, 0, 0, kTexFormatAlpha8};
        rows[kTexFormatDXT1] = {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0};
        rows[kTexFormatDXT3] = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0};
        rows[kTexFormatDXT5] = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0};
        rows[kTexFormatRGBA4444] = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
        // The BGRA extension takes GL_BGRA_EXT as the internal format too.
        rows[kTexFormatBGRA32] = {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
        rows[kTexFormatPVRTC_RGB2] = {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 0};
        rows[kTexFormatPVRTC_RGBA2] = {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 0};
        rows[kTexFormatPVRTC_RGB4] = {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 0};
        rows[kTexFormatPVRTC_RGBA4] = {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0};
        rows[kTexFormatETC_RGB4] = {GL_ETC1_RGB8_OES, 0, 0, 0};
        rows[kTexFormatATC_RGB4] = {GL_ATC_RGB_AMD, 0, 0, 0};
        rows[kTexFormatATC_RGBA8] = {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, 0};
        filled = true;
    }
    return rows;
}

// Returns 0 both for a number outside the table and for a row without a direct GL format, so
// callers test for a value above 0.
GLint GLFormatGLES2(int format, bool sRGB)
{
    if (!IsFormatInTables(format))
        return 0;
    const FormatRowGLES2& row = GetFormatTableGLES2()[format];
    return sRGB ? row.srgbFormat : row.format;
}

// sRGB on ES 2.0 needs the extension; without it the texture stays linear.
bool UseSRGBGLES2(int colorSpace) { return (colorSpace == 1 || colorSpace == 2) && gGraphicsCaps.hasSRGB; }

// ---- ES 3.0 format table

enum FormatKindGLES3
{
    // Must stay 0: the table starts zeroed, and a row that nothing fills has to read as
    // unsupported.
    kKindNone = 0,
    kKindPlain = 1,
    kKindConverted = 2,
    kKindCompressed = 3
};

struct FormatRowGLES3
{
    int kind;
    // Sized internal format for most uncompressed rows. Converted rows leave it and the next three
    // fields at 0, since the upload takes all of them from the fallback's row.
    GLenum internal;
    GLenum srgbInternal; // 0: same as linear
    GLenum format;
    GLenum type;
    // Table index of the format to convert to, meaningful for converted rows only. It is 0
    // elsewhere, which is still a valid index, so a row may be looked up through it before the
    // kind is known.
    int fallback;
};

const FormatRowGLES3* GetFormatTableGLES3()
{
    static FormatRowGLES3 rows[kFormatRowCount] = {};
    static bool filled = false;
    if (!filled)
    {
        rows[kTexFormatAlpha8] = {kKindPlain, GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
        // The engine's ARGB4444 keeps alpha in the top nibble; GL's 4444 has red there.
        rows[kTexFormatARGB4444] = {kKindConverted, 0, 0, 0, 0, kTexFormatRGBA4444};
        rows[kTexFormatRGB24] = {kKindPlain, GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0};
        rows[kTexFormatRGBA32] = {kKindPlain, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0};
        rows[kTexFormatARGB32] = {kKindConverted, 0, 0, 0, 0, kTexFormatRGBA32};
        // ARGBFloat holds four 32-bit floats alpha first, which no half-float transfer reads.
        rows[kTexFormatARGBFloat] = {kKindConverted, 0, 0, 0, 0, kTexFormatRGBA32};
        rows[kTexFormatRGB565] = {kKindPlain, GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
        rows[kTexFormatBGR24] = {kKindConverted, 0, 0, 0, 0, kTexFormatRGB24};
        // Each 16-bit value is loaded as a luminance and alpha pair. Stored low byte first, its
        // high byte lands in alpha, so sampling alpha gives the value at 8-bit precision without a
        // conversion pass.
        rows[kTexFormatAlpha16] = {kKindPlain, GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 0};
        rows[kTexFormatDXT1] = {kKindCompressed, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0, 0};
        rows[kTexFormatDXT3] = {kKindCompressed, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, 0};
        rows[kTexFormatDXT5] = {kKindCompressed, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, 0};
        rows[kTexFormatRGBA4444] = {kKindPlain, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
        // No GL format takes BGRA bytes on every ES 3.0 driver: swizzle to RGBA.
        rows[kTexFormatBGRA32] = {kKindConverted, 0, 0, 0, 0, kTexFormatRGBA32};
        rows[kTexFormatPVRTC_RGB2] = {kKindCompressed, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 0, 0};
        rows[kTexFormatPVRTC_RGBA2] = {kKindCompressed, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 0, 0};
        rows[kTexFormatPVRTC_RGB4] = {kKindCompressed, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 0, 0};
        rows[kTexFormatPVRTC_RGBA4] = {kKindCompressed, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0, 0};
        // ETC2 RGB reads ETC1 blocks unchanged.
        rows[kTexFormatETC_RGB4] = {kKindCompressed, GL_COMPRESSED_RGB8_ETC2, 0, 0, 0, 0};
        rows[kTexFormatATC_RGB4] = {kKindCompressed, GL_ATC_RGB_AMD, 0, 0, 0, 0};
        rows[kTexFormatATC_RGBA8] = {kKindCompressed, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, 0, 0};
        rows[37] = {kKindPlain, GL_BGRA_EXT, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
        // The GL formats are listed in the order of the engine's enumerators from kTexFormatEAC_R
        // on. The loop adds i to the first one, so reordering either list would pair formats
        // wrongly; the ETC2 and ASTC loops below depend on the same thing.
        const GLenum eac[4] = {GL_COMPRESSED_R11_EAC, GL_COMPRESSED_SIGNED_R11_EAC, GL_COMPRESSED_RG11_EAC, GL_COMPRESSED_SIGNED_RG11_EAC};
        for (int i = 0; i < 4; ++i)
            rows[kTexFormatEAC_R + i] = {kKindCompressed, eac[i], 0, 0, 0, 0};
        const GLenum etc2[3] = {GL_COMPRESSED_RGB8_ETC2, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_RGBA8_ETC2_EAC};
        for (int i = 0; i < 3; ++i)
            rows[kTexFormatETC2_RGB + i] = {kKindCompressed, etc2[i], 0, 0, 0, 0};
        // ASTC encodes RGB and RGBA in the same kind of block, and GL has one format per block
        // size, so the engine's RGB and RGBA variants share each entry.
        const GLenum astc[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, GL_COMPRESSED_RGBA_ASTC_6x6_KHR,
                                GL_COMPRESSED_RGBA_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
        for (int i = 0; i < 6; ++i)
        {
            rows[kTexFormatASTC_RGB_4x4 + i] = {kKindCompressed, astc[i], 0, 0, 0, 0};
            rows[kTexFormatASTC_RGBA_4x4 + i] = {kKindCompressed, astc[i], 0, 0, 0, 0};
        }
        // The other image formats (half floats among them) go through the blitter.
        for (int f = 0; f < kFormatRowCount; ++f)
            if (rows[f].kind == kKindNone && IsAnyImageFormat(f))
                rows[f] = {kKindConverted, 0, 0, 0, 0, kTexFormatRGBA32};
        // Set last, once the rows are complete. The catch-all loop above has to stay after the
        // explicit rows, because it claims each image format still marked kKindNone for conversion
        // to RGBA32.
        filled = true;
    }
    return rows;
}

// What is done with a texture on this device, as opposed to the table's kind, which is fixed per
// format: a compressed format leads to kPathCompressed or kPathDecompress depending on the caps.
enum UploadPathGLES3
{
    kPathNone,
    kPathPlain,
    kPathCompressed,
    kPathDecompress,
    kPathConvert
};

void PrintConversionWarningGLES3(int format, int fallback)
{
    ConsolePrintf("WARNING: no native support for texture format %d, converting to %d!\n", format, fallback);
}

// Resolves table kind and device support into one path. DXT1 without device support gives
// kPathDecompress, BGRA32 gives kPathConvert, RGBA32 gives kPathPlain, and a number outside the
// table gives kPathNone. Decompressing and converting log a warning on each call, so callers ask
// once per texture rather than once per level.
UploadPathGLES3 ChooseUploadPathGLES3(int format)
{
    if (!IsFormatInTables(format))
        return kPathNone;
    const FormatRowGLES3& row = GetFormatTableGLES3()[format];
    if (row.kind == kKindCompressed && !gGraphicsCaps.IsTextureFormatSupported(format))
    {
        ConsolePrintf("WARNING: %s compressed texture format not supported, decompressing!\n", GetCompressedFormatFamilyName(format));
        return kPathDecompress;
    }
    if (row.kind == kKindConverted)
    {
        PrintConversionWarningGLES3(format, row.fallback);
        return kPathConvert;
    }
    if (row.kind == kKindCompressed)
        return kPathCompressed;
    if (row.kind == kKindPlain)
        return kPathPlain;
    return kPathNone;
}

void ReportFormatNotSupported(int format) { ErrorString(FormatString("Format not supported: %u!", unsigned(format))); }

// Falls back to the linear format when the row has no sRGB one, so an sRGB request for RGB565
// uploads as linear instead of failing.
GLenum InternalFormatGLES3(const FormatRowGLES3& row, bool sRGB) { return sRGB && row.srgbInternal != 0 ? row.srgbInternal : row.internal; }

struct LevelsResult
{
    // Size of what was sent to GL, not of the source: converted levels count in the fallback
    // format and decoded ones as RGBA32.
    uint64_t bytes = 0;
    // Levels uploaded without a gap from level 0, so the highest usable level is this minus one.
    int levels = 0;
};

// Uploads `levelCount` levels from the base size down; stops at the first
// level that the remaining source does not hold.
LevelsResult UploadLevelsGLES3(UploadPathGLES3 path, GLenum target, int format, bool sRGB, int width, int height, int levelCount,
                               const uint8_t* src, uint64_t srcSize)
{
    LevelsResult result;
    // The format must already have passed ChooseUploadPathGLES3, which checks it against the
    // table; it is used as an index here without another test.
    const FormatRowGLES3& row = GetFormatTableGLES3()[format];
    const FormatRowGLES3& fallbackRow = GetFormatTableGLES3()[row.fallback];
    // One buffer sized for the base level serves the whole chain, since later levels are never
    // larger. A 6 x 6 compressed texture is decoded as 8 x 8 RGBA32, which takes 256 bytes.
    ScratchBuffer buffer;
    uint8_t* scratch = nullptr;
    if (path == kPathDecompress)
        scratch = buffer.Get(CalculateImageSize(RoundUp4(width), RoundUp4(height), kTexFormatRGBA32));
    else if (path == kPathConvert)
        scratch = buffer.Get(CalculateImageSize(width, height, row.fallback));
    if ((path == kPathDecompress || path == kPathConvert) && scratch == nullptr)
    {
        ErrorString(FormatString("Texture of %d x %d does not fit in memory, nothing uploaded", width, height));
        return result;
    }

    uint64_t offset = 0;
    for (int i = 0; i < levelCount; ++i)
    {
        const int w = LevelSize(width, i);
        const int h = LevelSize(height, i);
        const uint64_t levelSize = CalculateImageSize(w, h, format);
        // `srcSize - offset` cannot wrap, because offset only grows by sizes that passed this same
        // test. Writing it as a sum, offset + levelSize, could overflow for huge sizes and let a
        // bad level through. The overflow marker is tested first.
        if (levelSize == kImageSizeOverflow || levelSize > srcSize - offset || !FitsGLSize(levelSize))
        {
            ReportShortData(i, srcSize);
            break;
        }
        const uint8_t* level = src + offset;
        switch (path)
        {
        case kPathDecompress:
        {
            const int dw = RoundUp4(w), dh = RoundUp4(h);
            // Get cleared the buffer once, but it is shared by all levels. Without this, a decode
            // that fails part of the way would show pixels of the level before it.
            std::memset(scratch, 0, size_t(dw) * size_t(dh) * 4);
            if (!DecodeLevel(format, w, h, level, levelSize, dw, dh, scratch))
                ErrorString(FormatString("Decompressing level %d failed!", i));
            gGL.TexImage2D(target, i, sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch);
            // Counts the block-rounded size: a 2 x 2 level sends 16 bytes but is recorded as 4 x 4
            // RGBA32, 64 bytes.
            result.bytes += CalculateImageSize(dw, dh, kTexFormatRGBA32);
            break;
        }
        case kPathCompressed:
            gGL.CompressedTexImage2D(target, i, InternalFormatGLES3(row, sRGB), w, h, 0, GLsizei(levelSize), level);
            result.bytes += levelSize;
            break;
        case kPathPlain:
            gGL.TexImage2D(target, i, GLint(InternalFormatGLES3(row, sRGB)), w, h, 0, row.format, row.type, level);
            result.bytes += levelSize;
            break;
        case kPathConvert:
            ConvertLevel(format, level, w, h, row.fallback, scratch);
            // Formats and type come from the fallback's row, since the scratch buffer now holds
            // pixels of that format. The converted row itself has zeros there.
            gGL.TexImage2D(target, i, GLint(InternalFormatGLES3(fallbackRow, sRGB)), w, h, 0, fallbackRow.format, fallbackRow.type, scratch);
            result.bytes += CalculateImageSize(w, h, row.fallback);
            break;
        case kPathNone: break;
        }
        // Advances by the size in the source format, whatever was sent to GL, because the next
        // level follows directly in the source.
        offset += levelSize;
        ++result.levels;
    }
    return result;
}

uint64_t SourceLevelSize(int width, int height, int format, int level)
{
    return CalculateImageSize(LevelSize(width, level), LevelSize(height, level), format);
}
} // namespace

GLuint EnsureGLTextureNameGLES(TextureID texture) { return EnsureGLTextureName(texture); }

GLuint GetGLTextureNameGLES(TextureID texture)
{
    // Searches with find, so asking about an unknown texture adds no empty record to the map. This
    // is the lookup for code that must not create a name, unlike EnsureGLTextureNameGLES.
    TextureIDMap& map = GetTextureIDMap();
    auto it = map.find(texture);
    return it != map.end() ? GLuint(reinterpret_cast<uintptr_t>(it->second)) : 0;
}

void DeleteGLTextureGLES(TextureID texture)
{
    // The name is fetched first because RemoveTextureIDRecord takes away the record it comes from.
    // The memory and ID records are dropped even when there is no GL name or no delete entry
    // point, so nothing stays registered for a texture that is gone.
    const GLuint name = GetGLTextureNameGLES(texture);
    if (name != 0 && gGL.DeleteTextures != nullptr)
        gGL.DeleteTextures(1, &name);
    ForgetTextureMemory(texture);
    RemoveTextureIDRecord(texture);
}

// ---- ES 2.0

UploadFormatGLES2 GetUploadFormatGLES2(int format)
{
    // Three outcomes: a supported format comes back unchanged; an unsupported DXT5 becomes RGBA32
    // with decompress set; ARGB32 becomes RGBA32 with both flags false. Callers recognise that
    // last case, a blitter conversion, by the format differing while decompress is false.
    UploadFormatGLES2 result{format, IsCompressedTextureFormat(format), false};
    // Both tests are needed. The table says whether GL can name the format at all, and the caps
    // say whether this device accepts it.
    if (GLFormatGLES2(format, false) > 0 && gGraphicsCaps.IsTextureFormatSupported(format))
        return result;
    const int fallback = IsFormatInTables(format) ? GetFormatTableGLES2()[format].fallback : 0;
    result.format = fallback != 0 ? fallback : kTexFormatRGBA32;
    // `compressed` describes what will be sent to GL, so it is cleared once the data is to be
    // decoded. Leaving it set would send RGBA32 pixels to the compressed upload call.
    if (result.compressed)
    {
        result.compressed = false;
        result.decompress = true;
        if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
            ConsolePrintf("WARNING: PVRTC texture format is not supported, decompressing texture\n");
        else if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
            ConsolePrintf("WARNING: DXT texture format is not supported, decompressing texture\n");
        else if (format == kTexFormatETC_RGB4)
            ConsolePrintf("WARNING: ETC texture format is not supported, decompressing texture\n");
        else if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
            ConsolePrintf("WARNING: ATC texture format is not supported, decompressing texture\n");
    }
    return result;
}

// Returns the GL format, or 0 when there is none, and puts the number of bytes GL expects for one
// level in outSize. An uncompressed format gets size 0.
GLint GetCompressedFormatAndSizeGLES2(int format, bool sRGB, int width, int height, uint64_t& outSize)
{
    const uint64_t w = uint64_t(std::max(width, 0)), h = uint64_t(std::max(height, 0));
    // Partly covered 4 x 4 blocks count whole: 10 x 6 pixels is 3 x 2 = 6 blocks, 48 bytes for
    // DXT1 and 96 for DXT5. The 64-bit operands keep large sizes from overflowing.
    const uint64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC_RGB4:
    case kTexFormatATC_RGB4: outSize = blocks * 8; break;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8: outSize = blocks * 16; break;
    case kTexFormatPVRTC_RGB2:
    // PVRTC has a minimum size of two blocks each way. A 4 x 4 level at 2 bits per pixel is
    // counted as 16 x 8, so 32 bytes; the 4-bit case below counts it as 8 x 8, also 32 bytes.
    case kTexFormatPVRTC_RGBA2: outSize = (std::max<uint64_t>(w, 16) * std::max<uint64_t>(h, 8) * 2 + 7) / 8; break;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4: outSize = (std::max<uint64_t>(w, 8) * std::max<uint64_t>(h, 8) * 4 + 7) / 8; break;
    default: outSize = 0; break;
    }
    return GLFormatGLES2(format, sRGB);
}

void UploadTexture2DGLES2(TextureID texture, TextureDimension dimension, const uint8_t* srcData, uint64_t srcSize, int width,
                          int height, int format, int mipCount, int skipMipLevels, int colorSpace)
{
    if (dimension != kTexDim2D)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", int(dimension)));
        return;
    }
    if (!IsFormatInTables(format))
    {
        ReportFormatNotSupported(format);
        return;
    }
    // The size limit drops levels here instead of refusing the texture.
    if (!CheckTextureSize("Texture", width, height, 1, mipCount, 0) || srcData == nullptr)
        return;

    const UploadFormatGLES2 upload = GetUploadFormatGLES2(format);
    // Tells a blitter conversion from decoding. Compressed blocks are left out, since ConvertLevel
    // works on pixels and cannot read them.
    const bool convert = !upload.decompress && upload.format != format;
    if (convert && !CanConvertFrom(format))
    {
        ReportFormatNotSupported(format);
        return;
    }
    // Clamped to at least 1 so that the size test has a level to look at even when mipCount is 0.
    // With a limit of 2048, an 8192 x 8192 texture with one level is refused, while a full chain
    // passes and starts at its 2048 level.
    const int lastLevel = std::clamp(mipCount, 1, MipChainLength(width, height)) - 1;
    if (LevelSize(width, lastLevel) > gGraphicsCaps.textureSizeLimit || LevelSize(height, lastLevel) > gGraphicsCaps.textureSizeLimit)
    {
        // Not even the smallest level fits the device.
        CheckTextureSize("Texture", width, height, 1, mipCount, gGraphicsCaps.textureSizeLimit);
        return;
    }
    // The checks above come first, so a refused upload leaves the old texture and its memory
    // record as they were. From here on the old record is gone, and each way out has to write a
    // new one.
    ForgetTextureMemory(texture);
    BindForUpload(GL_TEXTURE_2D, EnsureGLTextureName(texture));
    // A texture without levels still gets its name and binding, with 0 bytes recorded and no
    // storage.
    if (mipCount < 1)
    {
        RecordTextureMemory(texture, 0);
        return;
    }
    mipCount = std::min(mipCount, MipChainLength(width, height));
    // Capped at mipCount - 1, so the last level is not skipped by request.
    const int skipped = std::clamp(skipMipLevels, 0, mipCount - 1);
    const bool sRGB = UseSRGBGLES2(colorSpace);
    const FormatRowGLES2& uploadRow = GetFormatTableGLES2()[upload.format];
    const int limit = gGraphicsCaps.textureSizeLimit;

    ScratchBuffer buffer;
    uint64_t total = 0, offset = 0;
    // GL levels count separately from source levels. With two levels skipped, source level 2
    // becomes GL level 0; using i instead would leave GL without a base level.
    int glLevel = 0;
    int w = width, h = height;
    for (int i = 0; i < mipCount; ++i, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
    {
        const uint64_t levelSize = CalculateImageSize(w, h, format);
        if (levelSize == kImageSizeOverflow || levelSize > srcSize - offset)
        {
            ReportShortData(i, srcSize);
            break;
        }
        const uint8_t* src = srcData + offset;
        total += levelSize;
        // Moves on before the skip test, since skipped levels still take room in the source. In an
        // 8 x 8 RGBA32 chain, level 1 starts at byte 256 and level 2 at 320, whether or not level
        // 0 was uploaded.
        offset += levelSize;
        if (i < skipped || w > limit || h > limit)
            continue;

        const uint8_t* data = src;
        if (upload.decompress)
        {
            const int dw = std::max(w, 4), dh = std::max(h, 4);
            uint8_t* buf = buffer.Get(CalculateImageSize(dw, dh, upload.format));
            if (buf == nullptr)
                break;
            std::memset(buf, 0, size_t(dw) * size_t(dh) * 4);
            if (!DecodeLevel(format, w, h, src, levelSize, dw, dh, buf))
                ErrorString(FormatString("Decompressing level %d failed!", i));
            if (format == kTexFormatDXT3 || format == kTexFormatDXT5)
            {
                ConsolePrintf("swapping DXT channels\n");
                for (size_t p = 0; p < size_t(w) * size_t(h); ++p)
                {
                    std::swap(buf[p * 4 + 0], buf[p * 4 + 3]);
                    std::swap(buf[p * 4 + 1], buf[p * 4 + 2]);
                }
            }
            data = buf;
        }
        else if (convert)
        {
            // May return the same block as for the level before, which is fine because TexImage2D
            // has copied the pixels by the time it returns.
            uint8_t* buf = buffer.Get(CalculateImageSize(w, h, upload.format));
            if (buf == nullptr || !ConvertLevel(format, src, w, h, upload.format, buf))
                break;
            data = buf;
        }

        if (upload.compressed)
        {
            // The offset already points past this level, so the check below takes levelSize off
            // again to measure the source from where the level starts.
            uint64_t glSize = 0;
            const GLint internal = GetCompressedFormatAndSizeGLES2(upload.format, sRGB, w, h, glSize);
            if (internal <= 0)
            {
                ReportFormatNotSupported(upload.format);
                break;
            }
            // GL reads glSize bytes of the level, which may round up past what was counted.
            if (glSize > srcSize - (offset - levelSize) || !FitsGLSize(glSize))
            {
                ReportShortData(i, srcSize);
                break;
            }
            gGL.CompressedTexImage2D(GL_TEXTURE_2D, glLevel, GLenum(internal), w, h, 0, GLsizei(glSize), data);
        }
        else
        {
            const GLint glFormat = sRGB ? uploadRow.srgbFormat : uploadRow.format;
            if (glFormat <= 0)
            {
                ReportFormatNotSupported(upload.format);
                break;
            }
            // The same value is passed as internal format and transfer format, as ES 2.0 and its
            // sRGB extension demand. A sized format such as GL_RGBA8 would not do here.
            gGL.TexImage2D(GL_TEXTURE_2D, glLevel, glFormat, w, h, 0, GLenum(glFormat), uploadRow.type, data);
        }
        ++glLevel;
    }
    // Limits sampling to the levels that were sent. A chain that ends early would otherwise be
    // incomplete under mipmapped filtering and sample as black. The glLevel test avoids a maximum
    // level of -1.
    if (gGraphicsCaps.hasMipMaxLevel && glLevel > 0)
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, glLevel - 1);
    if (glLevel == 0 && mipCount > 0)
        ErrorString(FormatString("No level of the %d x %d texture was uploaded", width, height));
    RecordTextureMemory(texture, total);
}

namespace
{
// A w x h rectangle of a compressed format that the device lacks, decoded
// into tightly packed RGBA32; null after an error.
uint8_t* DecodeRectangle(ScratchBuffer& buffer, int format, const uint8_t* srcData, uint64_t srcSize, int width, int height)
{
    // The pixels stay in the caller's ScratchBuffer, which must outlive the GL call that reads
    // them. Only missing memory gives null: a failed decode is logged and the buffer still
    // returned.
    uint8_t* buf = buffer.Get(CalculateImageSize(RoundUp4(width), RoundUp4(height), kTexFormatRGBA32));
    if (buf == nullptr)
        return nullptr;
    if (!DecodeLevel(format, width, height, srcData, srcSize, RoundUp4(width), RoundUp4(height), buf))
        ErrorString("Decompressing texture data failed!");
    return buf;
}

bool CheckSubRectangle(int mipLevel, int x, int y, int width, int height, int format, uint64_t srcSize, const uint8_t* srcData)
{
    // Compares the data with what the rectangle needs in its source format; more data than that is
    // accepted. Position is only checked for negative values, as a rectangle reaching past the
    // level's edge is refused by GL itself.
    const uint64_t needed = CalculateImageSize(width, height, format);
    if (srcData == nullptr || mipLevel < 0 || mipLevel >= kMaxMipCount || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        needed == kImageSizeOverflow || needed > srcSize || !FitsGLSize(needed))
    {
        ErrorString(FormatString("Texture rectangle %d x %d at (%d, %d) of level %d does not match its %llu bytes of data, nothing uploaded",
                                 width, height, x, y, mipLevel, static_cast<unsigned long long>(srcSize)));
        return false;
    }
    return true;
}
} // namespace

void UploadTextureSubData2DGLES2(TextureID texture, const uint8_t* srcData, uint64_t srcSize, int mipLevel, int x, int y, int width,
                                 int height, int format, int colorSpace)
{
    if (!IsFormatInTables(format))
    {
        ReportFormatNotSupported(format);
        return;
    }
    const UploadFormatGLES2 upload = GetUploadFormatGLES2(format);
    const GLuint name = GetGLTextureNameGLES(texture);
    // The texture needs a name from an earlier upload, since a rectangle can only replace storage
    // that exists. Without one the call returns with no message.
    if (name == 0 || !CheckSubRectangle(mipLevel, x, y, width, height, format, srcSize, srcData))
        return;
    BindForUpload(GL_TEXTURE_2D, name);
    const bool sRGB = UseSRGBGLES2(colorSpace);
    ScratchBuffer buffer;
    const uint8_t* data = srcData;
    // Compressed blocks cannot go through the blitter: a format the device
    // lacks is decoded, one it has goes as a compressed rectangle.
    if (upload.decompress)
        data = DecodeRectangle(buffer, format, srcData, srcSize, width, height);
    else if (upload.format != format)
    {
        uint8_t* buf = buffer.Get(CalculateImageSize(width, height, upload.format));
        // No memory and a failed conversion both end as null, so the single check below covers
        // them together with the decoded case.
        data = buf != nullptr && ConvertLevel(format, srcData, width, height, upload.format, buf) ? buf : nullptr;
    }
    if (data == nullptr)
    {
        ReportFormatNotSupported(format);
        return;
    }
    if (upload.compressed)
    {
        uint64_t glSize = 0;
        // The format passed to GL must match the one the texture was created with, so the color
        // space given here has to be that of the full upload.
        const GLint internal = GetCompressedFormatAndSizeGLES2(upload.format, sRGB, width, height, glSize);
        if (internal <= 0 || glSize > srcSize)
        {
            ReportFormatNotSupported(upload.format);
            return;
        }
        gGL.CompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(internal), GLsizei(glSize), data);
        return;
    }
    const FormatRowGLES2& row = GetFormatTableGLES2()[upload.format];
    // Has to be the same choice as in the full upload: ES 2.0 expects the rectangle's format to
    // match the texture's, including its sRGB form.
    const GLint glFormat = sRGB ? row.srgbFormat : row.format;
    if (glFormat <= 0)
    {
        ReportFormatNotSupported(upload.format);
        return;
    }
    gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(glFormat), row.type, data);
}

namespace
{
// This order is also the order of the faces in the source data, as face i is read at i *
// faceDataSize. Changing it would put images on the wrong sides.
const GLenum kCubeFaces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                              GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

bool CheckCubeData(int faceDataSize, int faceSize, int mipCount, uint64_t srcSize, const uint8_t* srcData)
{
    if (!CheckTextureSize("Cube map", faceSize, faceSize, 1, mipCount, gGraphicsCaps.cubeMapSizeLimit))
        return false;
    // The product is taken in 64 bits: six faces of 400000000 bytes come to 2400000000, which a
    // 32-bit int cannot hold. Passing here means that each face's start and full length lie within
    // the source.
    if (srcData == nullptr || faceDataSize < 0 || uint64_t(faceDataSize) * 6 > srcSize)
    {
        ErrorString(FormatString("Cube map data of %llu bytes does not hold six faces of %d bytes, nothing uploaded",
                                 static_cast<unsigned long long>(srcSize), faceDataSize));
        return false;
    }
    return true;
}
} // namespace

void UploadTextureCubeGLES2(TextureID texture, const uint8_t* srcData, uint64_t srcSize, int faceDataSize, int faceSize, int format,
                            int mipCount, int colorSpace)
{
    if (!IsFormatInTables(format))
    {
        ReportFormatNotSupported(format);
        return;
    }
    if (!CheckCubeData(faceDataSize, faceSize, mipCount, srcSize, srcData))
        return;
    const UploadFormatGLES2 upload = GetUploadFormatGLES2(format);
    const bool convert = !upload.decompress && upload.format != format;
    if (convert && !CanConvertFrom(format))
    {
        ReportFormatNotSupported(format);
        return;
    }
    ForgetTextureMemory(texture);
    BindForUpload(GL_TEXTURE_CUBE_MAP, EnsureGLTextureName(texture));
    // A count of 0 or less makes the level loops below do nothing, and the texture is recorded
    // with 0 bytes.
    mipCount = std::min(mipCount, MipChainLength(faceSize, faceSize));
    const bool sRGB = UseSRGBGLES2(colorSpace);
    const FormatRowGLES2& uploadRow = GetFormatTableGLES2()[upload.format];
    ScratchBuffer buffer;
    uint64_t total = 0;
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* faceData = srcData + uint64_t(face) * uint64_t(faceDataSize);
        // Restarts for each face, because faces lie at fixed distances of faceDataSize. A face
        // whose data runs short ends only its own level loop, and the next one still starts in the
        // right place.
        uint64_t offset = 0;
        int s = faceSize;
        for (int level = 0; level < mipCount; ++level, s = std::max(s / 2, 1))
        {
            const uint64_t levelSize = CalculateImageSize(s, s, format);
            // Measured against the face rather than the whole source, so a chain that is too long
            // cannot run on into the next face's pixels.
            if (levelSize == kImageSizeOverflow || levelSize > uint64_t(faceDataSize) - offset)
            {
                ReportShortData(level, uint64_t(faceDataSize));
                break;
            }
            const uint8_t* src = faceData + offset;
            const uint8_t* data = src;
            if (upload.decompress)
            {
                const int ds = std::max(s, 4);
                uint8_t* buf = buffer.Get(CalculateImageSize(ds, ds, upload.format));
                if (buf == nullptr)
                    break;
                std::memset(buf, 0, size_t(ds) * size_t(ds) * 4);
                if (!DecodeLevel(format, s, s, src, levelSize, ds, ds, buf))
                    ErrorString(FormatString("Decompressing level %d failed!", level));
                data = buf;
            }
            else if (convert)
            {
                uint8_t* buf = buffer.Get(CalculateImageSize(s, s, upload.format));
                if (buf == nullptr || !ConvertLevel(format, src, s, s, upload.format, buf))
                    break;
                data = buf;
            }
            if (upload.compressed)
            {
                uint64_t glSize = 0;
                const GLint internal = GetCompressedFormatAndSizeGLES2(upload.format, sRGB, s, s, glSize);
                if (internal <= 0 || glSize > uint64_t(faceDataSize) - offset || !FitsGLSize(glSize))
                {
                    ReportFormatNotSupported(upload.format);
                    break;
                }
                gGL.CompressedTexImage2D(kCubeFaces[face], level, GLenum(internal), s, s, 0, GLsizei(glSize), data);
            }
            else
            {
                const GLint glFormat = sRGB ? uploadRow.srgbFormat : uploadRow.format;
                if (glFormat <= 0)
                {
                    ReportFormatNotSupported(upload.format);
                    break;
                }
                gGL.TexImage2D(kCubeFaces[face], level, glFormat, s, s, 0, GLenum(glFormat), uploadRow.type, data);
            }
            total += levelSize;
            // Moved on only after the level is uploaded, unlike in the 2D upload, so within this
            // loop body offset is still the start of the current level.
            offset += levelSize;
        }
    }
    RecordTextureMemory(texture, total);
}

// Copies a rectangle of the bound framebuffer into the image at destX, destY. Returns false for a
// format outside the switch or an image without pixels; a rectangle entirely outside the image is
// a success with nothing to do.
bool ReadbackImageGLES2(ImageRef& image, int x, int y, int width, int height, int destX, int destY)
{
    const int format = image.GetFormat();
    int bpp = 0;
    switch (format)
    {
    case kTexFormatAlpha8: bpp = 1; break;
    case kTexFormatRGB24: bpp = 3; break;
    case kTexFormatRGBA32:
    case kTexFormatARGB32: bpp = 4; break;
    case kTexFormatRGB565: bpp = 2; break;
    default: return false;
    }
    if (!image.HasPixels())
        return false;
    // Clip the rectangle to the image: the destination is written only inside it.
    if (destX < 0)
    {
        // Moves the source by the part cut off, so the remaining pixels keep their places. With
        // destX = -3, x = 10 and width = 20, the read becomes x = 13, width = 17 at column 0.
        x -= destX;
        width += destX;
        destX = 0;
    }
    if (destY < 0)
    {
        y -= destY;
        height += destY;
        destY = 0;
    }
    // Runs after the negative offsets are gone, since it relies on destX being 0 or more. A
    // rectangle wholly to the right of the image ends with a width of 0 or less.
    width = std::min(width, image.GetWidth() - destX);
    height = std::min(height, image.GetHeight() - destY);
    if (width <= 0 || height <= 0)
        return true;

    GLint savedFramebuffer = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    // Makes GL write rows with no padding. With the default of 4, a 5-pixel RGB24 row (15 bytes)
    // would take 16 and shift the rows after it.
    gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    uint8_t* dest = image.GetRowPtr(destY) + int64_t(destX) * bpp;
    GLint readFormat = 0, readType = 0;
    // ES 2.0 promises only RGBA with unsigned bytes plus one more pair that the driver names here.
    // Reading straight into the image is possible only when its format is that pair.
    gGL.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gGL.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    const FormatRowGLES2& row = GetFormatTableGLES2()[format];
    // The full-width test matters because ES 2.0 cannot set a row length for reads: GL writes rows
    // back to back, and a narrower rectangle would run over pixels beside it.
    if (row.format > 0 && readFormat == row.format && GLenum(readType) == row.type && width == image.GetWidth())
        gGL.ReadPixels(x, y, width, height, GLenum(readFormat), GLenum(readType), dest);
    else
    {
        ScratchBuffer buffer;
        uint8_t* buf = buffer.Get(CalculateImageSize(width, height, kTexFormatRGBA32));
        if (buf != nullptr)
        {
            gGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buf);
            ImageRef source(width, height, width * 4, kTexFormatRGBA32, buf);
            // Takes the image's own row size, so each row of a narrow rectangle lands one full
            // image row below the last. The source above is packed at width * 4.
            ImageRef target(width, height, image.GetRowBytes(), format, dest);
            target.BlitFrom(source, kBlitModeCopy);
        }
    }
    gGL.BindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFramebuffer));
    return true;
}

// ---- ES 3.0

const char* GetCompressedFormatFamilyName(int format)
{
    // The range tests rely on the PVRTC, DXT, EAC and ETC2 enumerators each being consecutive.
    // ASTC has no entry, so its warnings read UNKNOWN.
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        return "PVRTC";
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        return "DXT";
    if (format == kTexFormatETC_RGB4)
        return "ETC1";
    if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        return "ATC";
    if (format >= kTexFormatEAC_R && format <= kTexFormatEAC_RG_SIGNED)
        return "EAC";
    if (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8)
        return "ETC2";
    return "UNKNOWN";
}

void UploadTexture2DGLES3(TextureID texture, TextureDimension dimension, const uint8_t* srcData, uint64_t srcSize, int width,
                          int height, int format, int mipCount, int skipMipLevels, int colorSpace)
{
    if (dimension != kTexDim2D)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", int(dimension)));
        return;
    }
    // GL refuses a level over its size limit and leaves the texture
    // incomplete: such a texture is refused whole, with a message.
    if (!CheckTextureSize("Texture", width, height, 1, std::max(mipCount, 1), gGraphicsCaps.textureSizeLimit) || srcData == nullptr)
        return;
    // Chosen after the size check, so a refused size does not also log a conversion warning.
    const UploadPathGLES3 path = ChooseUploadPathGLES3(format);
    if (path == kPathNone)
    {
        ReportFormatNotSupported(format);
        return;
    }
    // Reached only when the upload will go ahead; until then an earlier image and its record stay
    // valid.
    ForgetTextureMemory(texture);
    BindForUpload(GL_TEXTURE_2D, EnsureGLTextureName(texture));
    if (mipCount < 1)
    {
        RecordTextureMemory(texture, 0);
        return;
    }
    mipCount = std::min(mipCount, MipChainLength(width, height));
    // At least one level stays: skipping them all would leave the texture
    // without storage and ask GL for a negative maximum level.
    const int skip = std::clamp(skipMipLevels, 0, mipCount - 1);
    // Finds where the first wanted level starts by adding up those before it. Skipping 2 levels of
    // a 16 x 16 RGBA32 texture passes 1024 + 256 = 1280 bytes, and the 4 x 4 level becomes GL
    // level 0.
    uint64_t offset = 0;
    for (int i = 0; i < skip; ++i)
    {
        const uint64_t levelSize = SourceLevelSize(width, height, format, i);
        if (levelSize == kImageSizeOverflow || levelSize > srcSize - offset)
        {
            ReportShortData(i, srcSize);
            RecordTextureMemory(texture, 0);
            return;
        }
        offset += levelSize;
    }
    // No caps test as on ES 2.0, since sRGB textures are part of core ES 3.0.
    const bool sRGB = colorSpace == 1 || colorSpace == 2;
    const LevelsResult result = UploadLevelsGLES3(path, GL_TEXTURE_2D, format, sRGB, LevelSize(width, skip), LevelSize(height, skip),
                                                  mipCount - skip, srcData + offset, srcSize - offset);
    // GL's default maximum level is 1000, so a chain that was cut short or shortened on purpose
    // would count as incomplete with mipmapped filters. Five uploaded levels give a maximum of 4.
    if (result.levels > 0)
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, result.levels - 1);
    RecordTextureMemory(texture, result.bytes);
}

void UploadTextureSubData2DGLES3(TextureID texture, const uint8_t* srcData, uint64_t srcSize, int mipLevel, int x, int y, int width,
                                 int height, int format)
{
    // Looks at the table kind instead of calling ChooseUploadPathGLES3, so the conversion and
    // decompression warnings are printed only once the rectangle and the name have been checked.
    if (!IsFormatInTables(format) || GetFormatTableGLES3()[format].kind == kKindNone)
    {
        ReportFormatNotSupported(format);
        return;
    }
    if (!CheckSubRectangle(mipLevel, x, y, width, height, format, srcSize, srcData))
        return;
    // A texture without storage has nothing to replace a rectangle of.
    const GLuint name = GetGLTextureNameGLES(texture);
    if (name == 0)
        return;
    const FormatRowGLES3& row = GetFormatTableGLES3()[format];
    BindForUpload(GL_TEXTURE_2D, name);
    ScratchBuffer buffer;
    if (row.kind == kKindConverted)
    {
        PrintConversionWarningGLES3(format, row.fallback);
        const FormatRowGLES3& fallback = GetFormatTableGLES3()[row.fallback];
        uint8_t* buf = buffer.Get(CalculateImageSize(width, height, row.fallback));
        if (buf == nullptr || !ConvertLevel(format, srcData, width, height, row.fallback, buf))
            return;
        // Uses the fallback's transfer format, which matches the storage that the full upload
        // created for the same source format.
        gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, fallback.format, fallback.type, buf);
    }
    else if (row.kind == kKindCompressed && gGraphicsCaps.IsTextureFormatSupported(format))
        gGL.CompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.internal,
                                    GLsizei(CalculateImageSize(width, height, format)), srcData);
    else if (row.kind == kKindCompressed)
    {
        ConsolePrintf("WARNING: %s compressed texture format not supported, decompressing!\n", GetCompressedFormatFamilyName(format));
        // Decodes to RGBA32, the layout in which the full upload stores this format when the
        // device lacks it, so the rectangle fits the existing storage.
        uint8_t* buf = DecodeRectangle(buffer, format, srcData, srcSize, width, height);
        if (buf != nullptr)
            gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buf);
    }
    else
        gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.format, row.type, srcData);
}

void UploadTextureCubeGLES3(TextureID texture, const uint8_t* srcData, uint64_t srcSize, int faceDataSize, int faceSize, int format,
                            int mipCount, int colorSpace)
{
    // The count is raised to 1 for the check only; further down, a mipCount below 1 still uploads
    // nothing.
    if (!CheckCubeData(faceDataSize, faceSize, std::max(mipCount, 1), srcSize, srcData))
        return;
    const UploadPathGLES3 path = ChooseUploadPathGLES3(format);
    if (path == kPathNone)
    {
        ReportFormatNotSupported(format);
        return;
    }
    ForgetTextureMemory(texture);
    BindForUpload(GL_TEXTURE_CUBE_MAP, EnsureGLTextureName(texture));
    mipCount = std::min(mipCount, MipChainLength(faceSize, faceSize));
    const bool sRGB = colorSpace == 1 || colorSpace == 2;
    uint64_t total = 0;
    int levels = mipCount;
    for (int face = 0; face < 6; ++face)
    {
        // Each call is given only its own face's bytes, so a chain that does not fit stops at the
        // face's end rather than reading the next face.
        const LevelsResult result = UploadLevelsGLES3(path, kCubeFaces[face], format, sRGB, faceSize, faceSize, mipCount,
                                                      srcData + uint64_t(face) * uint64_t(faceDataSize), uint64_t(faceDataSize));
        total += result.bytes;
        // GL needs a level on all six faces before it can be sampled, so the shortest face
        // decides. If five faces hold 4 levels and one holds 3, the maximum level becomes 2.
        levels = std::min(levels, result.levels);
    }
    if (levels > 0)
        gGL.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, levels - 1);
    RecordTextureMemory(texture, total);
}

void UploadTexture3DGLES3(TextureID texture, const uint8_t* srcData, uint64_t srcSize, int width, int height, int depth, int format,
                          int mipCount)
{
    GLint limit = 0;
    // The 3D limit is asked of GL at each upload, as it differs from the 2D limit kept in the
    // caps.
    gGL.GetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    if (!CheckTextureSize("3D texture", width, height, depth, std::max(mipCount, 1), limit) || srcData == nullptr)
        return;
    if (!IsFormatInTables(format) || GetFormatTableGLES3()[format].kind == kKindNone)
    {
        ReportFormatNotSupported(format);
        return;
    }
    const FormatRowGLES3& row = GetFormatTableGLES3()[format];
    if (row.kind == kKindConverted)
        PrintConversionWarningGLES3(format, row.fallback);
    ForgetTextureMemory(texture);
    BindForUpload(GL_TEXTURE_3D, EnsureGLTextureName(texture));
    // Compressed data is turned away only after the name has been created and bound, so the
    // texture exists without storage and its 0 bytes are recorded.
    if (row.kind == kKindCompressed)
    {
        ErrorString("Compressed 3D textures are not supported!");
        RecordTextureMemory(texture, 0);
        return;
    }
    // Depth counts towards the chain length as well. A count below 1 becomes 1, so here the base
    // level is uploaded where the 2D upload would send nothing.
    mipCount = std::min(std::max(mipCount, 1), MipChainLength(width, height, depth));
    const int glFormat = row.kind == kKindConverted ? row.fallback : format;
    const FormatRowGLES3& upload = GetFormatTableGLES3()[glFormat];
    ScratchBuffer buffer;
    uint8_t* scratch = nullptr;
    if (row.kind == kKindConverted)
    {
        const uint64_t slice = CalculateImageSize(width, height, glFormat);
        // Divides instead of multiplying, because the product could wrap to a small number and
        // pass as a valid size. depth is above 0 after the size check. The base volume is the
        // largest level, so one allocation serves them all.
        scratch = slice == kImageSizeOverflow || slice > kImageSizeOverflow / uint64_t(depth) ? nullptr : buffer.Get(slice * uint64_t(depth));
        if (scratch == nullptr)
        {
            ErrorString(FormatString("3D texture of %d x %d x %d does not fit in memory, nothing uploaded", width, height, depth));
            RecordTextureMemory(texture, 0);
            return;
        }
    }
    uint64_t offset = 0, total = 0;
    int levels = 0;
    for (int i = 0; i < mipCount; ++i)
    {
        // All three sides halve together: 8 x 8 x 4 is followed by 4 x 4 x 2, 2 x 2 x 1 and 1 x 1
        // x 1.
        const int w = LevelSize(width, i), h = LevelSize(height, i), d = LevelSize(depth, i);
        const uint64_t slice = CalculateImageSize(w, h, format);
        const uint64_t levelSize = slice == kImageSizeOverflow || slice > kImageSizeOverflow / uint64_t(d) ? kImageSizeOverflow : slice * uint64_t(d);
        if (levelSize == kImageSizeOverflow || levelSize > srcSize - offset)
        {
            ReportShortData(i, srcSize);
            break;
        }
        const uint8_t* data = srcData + offset;
        if (scratch != nullptr)
        {
            const uint64_t outSlice = CalculateImageSize(w, h, glFormat);
            // The blitter works on 2D images, so a volume is converted slice by slice. Source and
            // result step by their own slice sizes, which differ when the two formats have
            // different pixel sizes.
            for (int z = 0; z < d; ++z)
                ConvertLevel(format, data + uint64_t(z) * slice, w, h, glFormat, scratch + uint64_t(z) * outSlice);
            data = scratch;
            total += outSlice * uint64_t(d);
        }
        else
            total += levelSize;
        // For converted textures the upload row is the fallback's and data points at the scratch
        // volume; otherwise both describe the source itself.
        gGL.TexImage3D(GL_TEXTURE_3D, i, GLint(upload.internal), w, h, d, 0, upload.format, upload.type, data);
        offset += levelSize;
        ++levels;
    }
    if (levels > 0)
        gGL.TexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    RecordTextureMemory(texture, total);
}

// ---- render-surface formats of ES 3.0

GLenum GetRenderTextureInternalFormatGLES3(int renderTextureFormat)
{
    // Indexed by the render texture format number. GL_NONE marks numbers without a color format
    // here, while numbers outside the table get GL_RGBA8, so callers see the two cases
    // differently. The array length and the bound below have to change together.
    static const GLenum formats[20] = {GL_RGBA8,   GL_NONE,        GL_RGBA16F,  GL_NONE,  GL_RGB565, GL_RGBA4,   GL_RGB5_A1,
                                       GL_RGBA8,   GL_RGB10_A2,    GL_R11F_G11F_B10F, GL_RGBA8, GL_RGBA32F, GL_RG32F, GL_RG16F,
                                       GL_R32F,    GL_R16F,        GL_R8,       GL_RGBA32I, GL_RG32I, GL_R32I};
    return renderTextureFormat >= 0 && renderTextureFormat < 20 ? formats[renderTextureFormat] : GL_RGBA8;
}

GLenum GetDepthInternalFormatGLES3(int depthFormat)
{
    // Format 1 is 16-bit and 2 is 24-bit depth; other values, 0 included, mean no depth buffer.
    return depthFormat == 1 ? GL_DEPTH_COMPONENT16 : depthFormat == 2 ? GL_DEPTH_COMPONENT24 : GL_NONE;
}

GLenum GetDepthStencilInternalFormatGLES3(int depthFormat)
{
    // Depth format 0 still gives a stencil-only buffer. Formats 1 and 2 share one result because
    // ES 3.0 has no format that combines 16-bit depth with stencil, so asking for stencil with
    // format 1 also raises the depth to 24 bits.
    return depthFormat == 0 ? GL_STENCIL_INDEX8 : (depthFormat == 1 || depthFormat == 2) ? GL_DEPTH24_STENCIL8 : GL_NONE;
}

// Finds the pixel format and type that GL accepts together with a sized internal format, as needed
// to allocate or fill such a texture. An unknown format gives 0 for both, which callers can test
// for.
void GetTransferFormatAndTypeGLES3(GLenum internalFormat, GLenum& outFormat, GLenum& outType)
{
    struct Row
    {
        GLenum internal, format, type;
    };
    // Keyed by sized internal format, each listed once. Integer formats need the _INTEGER transfer
    // formats, as GL rejects GL_RGBA for GL_RGBA32I. sRGB rows share format and type with their
    // linear forms, because the encoding belongs to the storage and not to the transfer.
    static const Row rows[] = {
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
        {GL_R8_SNORM, GL_RED, GL_BYTE},
        {GL_R16F, GL_RED, GL_HALF_FLOAT},
        {GL_R32F, GL_RED, GL_FLOAT},
        {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE},
        {GL_R8I, GL_RED_INTEGER, GL_BYTE},
        {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
        {GL_R16I, GL_RED_INTEGER, GL_SHORT},
        {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},
        {GL_R32I, GL_RED_INTEGER, GL_INT},
        {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
        {GL_RG8_SNORM, GL_RG, GL_BYTE},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {GL_RG32F, GL_RG, GL_FLOAT},
        {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RG8I, GL_RG_INTEGER, GL_BYTE},
        {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RG16I, GL_RG_INTEGER, GL_SHORT},
        {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
        {GL_RG32I, GL_RG_INTEGER, GL_INT},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_RGB8_SNORM, GL_RGB, GL_BYTE},
        {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
        {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
        {GL_RGB32F, GL_RGB, GL_FLOAT},
        {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE},
        {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT},
        {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT},
        {GL_RGB32I, GL_RGB_INTEGER, GL_INT},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
        {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
        {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},
        {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
        {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
    };
    for (const Row& row : rows)
        if (row.internal == internalFormat)
        {
            outFormat = row.format;
            outType = row.type;
            return;
        }
    outFormat = 0;
    outType = 0;
}

GLenum GetBackBufferInternalFormatGLES3()
{
    GLint r = 0, g = 0, b = 0, a = 0;
    // These queries describe the framebuffer bound at the time of the call, so the back buffer has
    // to be bound for the result to be about it.
    gGL.GetIntegerv(GL_RED_BITS, &r);
    gGL.GetIntegerv(GL_GREEN_BITS, &g);
    gGL.GetIntegerv(GL_BLUE_BITS, &b);
    gGL.GetIntegerv(GL_ALPHA_BITS, &a);
    struct Bits
    {
        GLint r, g, b, a;
        GLenum format;
    };
    // All four channel sizes have to match exactly. 8, 8, 8, 0 gives GL_RGB8 and 8, 8, 8, 8 gives
    // GL_RGBA8, whereas 10, 10, 10, 2 matches no row and the function returns 0.
    static const Bits table[] = {
        {4, 4, 4, 4, GL_RGBA4}, {5, 5, 5, 1, GL_RGB5_A1}, {5, 6, 5, 0, GL_RGB565}, {8, 8, 8, 0, GL_RGB8}, {8, 8, 8, 8, GL_RGBA8},
    };
    for (const Bits& bits : table)
        if (bits.r == r && bits.g == g && bits.b == b && bits.a == a)
            return bits.format;
    return 0;
}
