/*
 * Implements a Metal device in host memory: textures and buffers are byte vectors, and calls are
 * checked, logged and carried out on the CPU. The device makes resources, pipelines and queues; a
 * queue makes command buffers, and these make encoders, one open at a time. Encoders change
 * texture memory while they encode, so commit only queues the buffer, and completion runs its
 * handlers and lets its drawables go. Misuse goes to MTLDevice::ReportError, except that pipeline
 * and library failures come back through the caller's MTLError. The device's command log is the
 * record of what was encoded, in order.
 */
#include "Platform/Metal/MetalObjects.h"
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Half.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
// Starts at 1 because the command log writes 0 where an object is absent.
std::atomic<uint64_t> g_NextObjectID{1};

// Declared apart from its definition because GCC does not take a trailing attribute on a
// definition. The attribute lets the compiler check arguments against the format string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...)
{
    // vsnprintf stops at the buffer's size and still ends the string, so a longer message is cut
    // to 511 characters.
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

// Rounds up: CeilDiv(10, 4) = 13 / 4 = 3. b must not be 0.
uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }
}

MTLObject::MTLObject() : m_ID(g_NextObjectID.fetch_add(1)) {}

// ---- Pixel and vertex formats

MTLPixelFormatInfo MTLGetPixelFormatInfo(MTLPixelFormat format)
{
    MTLPixelFormatInfo i;
    // For formats stored texel by texel: bytesPerBlock is then the size of one texel. The block
    // dimensions and minimum counts keep the defaults of the record.
    auto plain = [&](int bytes, bool renderable, bool filterable, bool integer = false) {
        i.valid = true;
        i.bytesPerBlock = bytes;
        i.renderable = renderable;
        i.filterable = filterable;
        i.integer = integer;
    };
    // For block-compressed formats. minBlocks is the smallest number of blocks a level holds in
    // each direction, however few texels it has. renderable is not set here.
    auto block = [&](int bw, int bh, int bytes, int minBlocks) {
        i.valid = true;
        i.compressed = true;
        i.blockWidth = bw;
        i.blockHeight = bh;
        i.bytesPerBlock = bytes;
        i.minBlocksX = i.minBlocksY = minBlocks;
        i.filterable = true;
    };
    switch (format)
    {
    case MTLPixelFormatA8Unorm:
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB: plain(1, true, true); break;
    case MTLPixelFormatR16Unorm:
    case MTLPixelFormatR16Float:
    case MTLPixelFormatB5G6R5Unorm:
    case MTLPixelFormatA1BGR5Unorm:
    case MTLPixelFormatABGR4Unorm: plain(2, true, true); break;
    case MTLPixelFormatR32Float:
    case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatRGB10A2Unorm:
    case MTLPixelFormatRG11B10Float: plain(4, true, true); break;
    case MTLPixelFormatR32Uint: plain(4, true, false, true); break;
    case MTLPixelFormatRG32Float:
    case MTLPixelFormatRGBA16Float: plain(8, true, true); break;
    case MTLPixelFormatRG32Uint: plain(8, true, false, true); break;
    case MTLPixelFormatRGBA32Float: plain(16, true, true); break;
    case MTLPixelFormatRGBA32Uint: plain(16, true, false, true); break;
    // The block sizes follow from the bit rates: 8 bytes are 64 bits, which over 8 x 4 texels is 2
    // bits a texel and over 4 x 4 texels is 4. PVRTC levels hold at least 2 x 2 blocks.
    case MTLPixelFormatPVRTC_RGB_2BPP:
    case MTLPixelFormatPVRTC_RGB_2BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_2BPP:
    case MTLPixelFormatPVRTC_RGBA_2BPP_sRGB: block(8, 4, 8, 2); break;
    case MTLPixelFormatPVRTC_RGB_4BPP:
    case MTLPixelFormatPVRTC_RGB_4BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_4BPP:
    case MTLPixelFormatPVRTC_RGBA_4BPP_sRGB: block(4, 4, 8, 2); break;
    case MTLPixelFormatEAC_R11Unorm:
    case MTLPixelFormatEAC_R11Snorm:
    case MTLPixelFormatETC2_RGB8:
    case MTLPixelFormatETC2_RGB8_sRGB:
    case MTLPixelFormatETC2_RGB8A1:
    case MTLPixelFormatETC2_RGB8A1_sRGB: block(4, 4, 8, 1); break;
    case MTLPixelFormatEAC_RG11Unorm:
    case MTLPixelFormatEAC_RG11Snorm:
    case MTLPixelFormatEAC_RGBA8:
    case MTLPixelFormatEAC_RGBA8_sRGB: block(4, 4, 16, 1); break;
    case MTLPixelFormatDepth32Float:
        // Marked renderable, yet the colour attachment checks refuse it because they also look at
        // the depth and stencil flags.
        plain(4, true, true);
        i.depth = true;
        break;
    case MTLPixelFormatStencil8:
        plain(1, true, false, true);
        i.stencil = true;
        break;
    default: break;
    }
    return i;
}

const char* MTLPixelFormatName(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatInvalid: return "Invalid";
    case MTLPixelFormatBGRA8Unorm: return "BGRA8Unorm";
    case MTLPixelFormatBGRA8Unorm_sRGB: return "BGRA8Unorm_sRGB";
    case MTLPixelFormatRGBA8Unorm: return "RGBA8Unorm";
    case MTLPixelFormatRGBA8Unorm_sRGB: return "RGBA8Unorm_sRGB";
    case MTLPixelFormatRGBA16Float: return "RGBA16Float";
    case MTLPixelFormatRGBA32Float: return "RGBA32Float";
    case MTLPixelFormatDepth32Float: return "Depth32Float";
    case MTLPixelFormatStencil8: return "Stencil8";
    default: return "other";
    }
}

uint64_t MTLLevelRowBytes(MTLPixelFormat format, int width)
{
    const MTLPixelFormatInfo i = MTLGetPixelFormatInfo(format);
    if (!i.valid || width <= 0)
        return 0;
    // An ETC2_RGB8 level 10 texels wide needs 3 blocks, so a row is 24 bytes. A row here is a row
    // of blocks, which for uncompressed formats is a row of texels.
    const uint64_t blocks = std::max<uint64_t>(CeilDiv(uint64_t(width), uint64_t(i.blockWidth)), uint64_t(i.minBlocksX));
    return blocks * uint64_t(i.bytesPerBlock);
}

uint64_t MTLLevelBytes(MTLPixelFormat format, int width, int height)
{
    const MTLPixelFormatInfo i = MTLGetPixelFormatInfo(format);
    if (!i.valid || height <= 0)
        return 0;
    // A 4 x 4 level in 4-bit PVRTC has one block by its texels but is stored as 2 x 2: two rows of
    // 16 bytes, 32 in all. Depth and slices are for the caller to multiply in.
    const uint64_t rows = std::max<uint64_t>(CeilDiv(uint64_t(height), uint64_t(i.blockHeight)), uint64_t(i.minBlocksY));
    return rows * MTLLevelRowBytes(format, width);
}

// Bytes that one vertex attribute reads; the bounds checks of pipelines and draws add this to the
// attribute's offset. An unlisted format gives 0.
int MTLVertexFormatSize(MTLVertexFormat format)
{
    switch (format)
    {
    case MTLVertexFormatUChar2: return 2;
    case MTLVertexFormatUChar3: return 3;
    case MTLVertexFormatUChar4:
    case MTLVertexFormatUChar4Normalized: return 4;
    case MTLVertexFormatHalf2: return 4;
    case MTLVertexFormatHalf3: return 6;
    case MTLVertexFormatHalf4: return 8;
    case MTLVertexFormatFloat: return 4;
    case MTLVertexFormatFloat2: return 8;
    case MTLVertexFormatFloat3: return 12;
    case MTLVertexFormatFloat4: return 16;
    default: return 0;
    }
}

const char* MTLCommandKindName(MTLCommandKind kind)
{
    // Indexed by the value of the kind, so this list has to stay in the order of the
    // MTLCommandKind enum. A new kind needs its name at the same place.
    static const char* const names[] = {"BeginRenderPass", "ColorAttachment", "DepthAttachment", "StencilAttachment", "SetViewport",
        "SetScissorRect", "SetRenderPipelineState", "SetDepthStencilState", "SetStencilReferenceValue", "SetCullMode",
        "SetFrontFacingWinding", "SetDepthBias", "SetTriangleFillMode", "SetVertexBuffer", "SetFragmentBuffer", "SetVertexTexture",
        "SetFragmentTexture", "SetVertexSamplerState", "SetFragmentSamplerState", "DrawPrimitives", "DrawIndexedPrimitives",
        "EndRenderPass", "BeginBlit", "CopyTexture", "GenerateMipmaps", "EndBlit", "PresentDrawable", "Commit", "Completed"};
    // The cast to unsigned turns a negative value into a large one, so one comparison covers both
    // ends.
    return unsigned(kind) < sizeof(names) / sizeof(names[0]) ? names[kind] : "?";
}

// Answers from a fixed list with an exact, case-sensitive comparison. A null name is simply not
// found.
bool MTLBundleHasClassNamed(const char* name)
{
    static const char* const classes[] = {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
        "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
        "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
        "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor",
        "MTLTextureDescriptor"};
    if (name == nullptr)
        return false;
    for (const char* c : classes)
        if (std::strcmp(c, name) == 0)
            return true;
    return false;
}

// ---- Buffers

MTLBuffer::MTLBuffer(MTLDevice&, size_t length) : m_Bytes(length, 0) {}

// ---- Textures

MTLTextureDescriptor MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormat format, uint64_t width, uint64_t height,
    bool mipmapped)
{
    MTLTextureDescriptor d;
    d.pixelFormat = format;
    d.width = width;
    d.height = height;
    if (mipmapped)
    {
        // Counts the halvings of the larger side down to 1: 256 x 64 halves eight times, which
        // gives 9 levels. Without mipmapped the descriptor's default count stays.
        uint64_t levels = 1;
        for (uint64_t s = std::max(width, height); s > 1; s >>= 1)
            ++levels;
        d.mipmapLevelCount = levels;
    }
    return d;
}

// Allocates one zeroed byte vector per slice and level, ordered by slice first. In a cube with 3
// levels, face 2 at level 1 is entry 2 * 3 + 1 = 7. The depth layers of a 3D level lie one after
// another in the same vector, and the sample count adds no memory.
MTLTexture::MTLTexture(MTLDevice& device, const MTLTextureDescriptor& desc) : m_Device(device), m_Desc(desc)
{
    const uint64_t slices = sliceCount();
    m_Storage.resize(slices * m_Desc.mipmapLevelCount);
    for (uint64_t s = 0; s < slices; ++s)
        for (uint64_t l = 0; l < m_Desc.mipmapLevelCount; ++l)
            m_Storage[s * m_Desc.mipmapLevelCount + l].assign(
                MTLLevelBytes(m_Desc.pixelFormat, int(levelWidth(l)), int(levelHeight(l))) * levelDepth(l), 0);
}

// A cube counts its six faces as slices. A 3D texture has one slice because its layers belong to
// the level and shrink with it.
uint64_t MTLTexture::sliceCount() const
{
    if (m_Desc.textureType == MTLTextureTypeCube)
        return 6 * m_Desc.arrayLength;
    if (m_Desc.textureType == MTLTextureType3D)
        return 1;
    return m_Desc.arrayLength;
}
// Halves per level but never below 1: a width of 5 gives 5, 2, 1, 1. The level is capped at 63
// because shifting a 64-bit value by 64 or more is undefined.
uint64_t MTLTexture::levelWidth(uint64_t level) const { return std::max<uint64_t>(m_Desc.width >> std::min<uint64_t>(level, 63), 1); }
uint64_t MTLTexture::levelHeight(uint64_t level) const { return std::max<uint64_t>(m_Desc.height >> std::min<uint64_t>(level, 63), 1); }
uint64_t MTLTexture::levelDepth(uint64_t level) const
{
    return m_Desc.textureType == MTLTextureType3D ? std::max<uint64_t>(m_Desc.depth >> std::min<uint64_t>(level, 63), 1) : 1;
}
uint64_t MTLTexture::levelRowBytes(uint64_t level) const { return MTLLevelRowBytes(m_Desc.pixelFormat, int(levelWidth(level))); }

// Level and slice are clamped to the last valid ones instead of refused. A render pass that names
// a level out of range has already reported it, and can then carry on without indexing past the
// vector. The clamp needs at least one level and one slice, which newTextureWithDescriptor
// demands.
MTLVector<uint8_t>& MTLTexture::storage(uint64_t level, uint64_t slice)
{
    level = std::min<uint64_t>(level, m_Desc.mipmapLevelCount - 1);
    slice = std::min<uint64_t>(slice, sliceCount() - 1);
    return m_Storage[slice * m_Desc.mipmapLevelCount + level];
}

// Gatekeeper for CopyRegion, which does its block arithmetic without checking again. The first
// problem found is reported under the name in what, and false means that nothing may be copied.
bool MTLTexture::CheckRegion(const char* what, const MTLRegion& r, uint64_t level, uint64_t slice)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(m_Desc.pixelFormat);
    if (!info.valid)
    {
        m_Device.ReportError(Format("%s: texture has an invalid pixel format", what));
        return false;
    }
    if (m_Desc.sampleCount > 1)
    {
        m_Device.ReportError(Format("%s: multisample textures have no CPU access", what));
        return false;
    }
    if (level >= m_Desc.mipmapLevelCount || slice >= sliceCount())
    {
        m_Device.ReportError(Format("%s: level %llu or slice %llu out of range", what, (unsigned long long)level, (unsigned long long)slice));
        return false;
    }
    const uint64_t w = levelWidth(level), h = levelHeight(level), d = levelDepth(level);
    if (r.size.width == 0 || r.size.height == 0 || r.size.depth == 0 || r.origin.x + r.size.width > w || r.origin.y + r.size.height > h ||
        r.origin.z + r.size.depth > d || r.origin.x > w || r.origin.y > h)
    {
        m_Device.ReportError(Format("%s: region (%llu,%llu,%llu %llux%llux%llu) outside level %llu of %llux%llux%llu", what,
            (unsigned long long)r.origin.x, (unsigned long long)r.origin.y, (unsigned long long)r.origin.z,
            (unsigned long long)r.size.width, (unsigned long long)r.size.height, (unsigned long long)r.size.depth,
            (unsigned long long)level, (unsigned long long)w, (unsigned long long)h, (unsigned long long)d));
        return false;
    }
    // The origin must lie on a block corner, and a size that is no multiple of the block is
    // accepted only up to the level's edge. In a level 10 wide with 4-wide blocks, x 8 with width
    // 2 passes because it ends at 10; x 4 with width 2 does not.
    if (info.compressed &&
        (r.origin.x % info.blockWidth != 0 || r.origin.y % info.blockHeight != 0 ||
            (r.size.width % info.blockWidth != 0 && r.origin.x + r.size.width != w) ||
            (r.size.height % info.blockHeight != 0 && r.origin.y + r.size.height != h)))
    {
        m_Device.ReportError(Format("%s: region is not aligned to the format's blocks", what));
        return false;
    }
    return true;
}

// Copies between client memory and one level, a row of blocks at a time; write chooses the
// direction. Call it only after CheckRegion has passed: the subtractions below rely on the
// region's origin being inside the level.
void MTLTexture::CopyRegion(bool write, const MTLRegion& r, uint64_t level, uint64_t slice, uint8_t* bytes, uint64_t bytesPerRow,
    uint64_t bytesPerImage)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(m_Desc.pixelFormat);
    const uint64_t bx = r.origin.x / info.blockWidth, by = r.origin.y / info.blockHeight;
    uint64_t blocksX = CeilDiv(r.size.width, info.blockWidth), blocksY = CeilDiv(r.size.height, info.blockHeight);
    const uint64_t levelRow = levelRowBytes(level);
    // The row count comes from the level's byte size, so it includes the minimum block count: for
    // a 4 x 4 level in 4-bit PVRTC, 32 / 16 = 2. The max avoids dividing by 0.
    const uint64_t levelRows = MTLLevelBytes(m_Desc.pixelFormat, int(levelWidth(level)), int(levelHeight(level))) / std::max<uint64_t>(levelRow, 1);
    // Small compressed levels hold more blocks than their texels need.
    blocksX = std::min(std::max(blocksX, uint64_t(info.minBlocksX)), levelRow / info.bytesPerBlock - bx);
    blocksY = std::min(std::max(blocksY, uint64_t(info.minBlocksY)), levelRows - by);
    // tight is what one row of the region really holds. The client's rows may be further apart
    // than this but not closer, and 0 asks for rows without gaps.
    const uint64_t tight = blocksX * info.bytesPerBlock;
    if (bytesPerRow == 0)
        bytesPerRow = tight;
    if (bytesPerRow < tight)
    {
        m_Device.ReportError(Format("%s: bytesPerRow %llu is below the region's row size %llu", write ? "replaceRegion" : "getBytes",
            (unsigned long long)bytesPerRow, (unsigned long long)tight));
        return;
    }
    // The distance between depth layers in client memory. It only matters when the region is
    // deeper than 1.
    if (bytesPerImage == 0)
        bytesPerImage = bytesPerRow * blocksY;
    MTLVector<uint8_t>& store = storage(level, slice);
    const uint64_t imageBytes = levelRow * levelRows;
    for (uint64_t z = 0; z < r.size.depth; ++z)
        for (uint64_t y = 0; y < blocksY; ++y)
        {
            // Layer, then block row, then block column. The steps are those of the whole level on
            // this side and the client's own on the other, so a part of a level can be copied from
            // a packed buffer.
            uint8_t* texels = store.data() + (r.origin.z + z) * imageBytes + (by + y) * levelRow + bx * info.bytesPerBlock;
            uint8_t* client = bytes + z * bytesPerImage + y * bytesPerRow;
            if (write)
                std::memcpy(texels, client, tight);
            else
                std::memcpy(client, texels, tight);
        }
}

void MTLTexture::replaceRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const void* bytes, uint64_t bytesPerRow,
    uint64_t bytesPerImage)
{
    if (bytes == nullptr)
    {
        m_Device.ReportError("replaceRegion: null bytes");
        return;
    }
    // The const_cast is for the shared signature of CopyRegion; with write true the client's bytes
    // are only read.
    if (CheckRegion("replaceRegion", region, level, slice))
        CopyRegion(true, region, level, slice, const_cast<uint8_t*>(static_cast<const uint8_t*>(bytes)), bytesPerRow, bytesPerImage);
}

void MTLTexture::replaceRegion(const MTLRegion& region, uint64_t level, const void* bytes, uint64_t bytesPerRow)
{
    // Slice 0, with layers packed without gaps.
    replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
}

void MTLTexture::getBytes(void* bytes, uint64_t bytesPerRow, const MTLRegion& region, uint64_t level)
{
    if (bytes == nullptr)
    {
        m_Device.ReportError("getBytes: null destination");
        return;
    }
    // Reads slice 0 only. The destination must have room for bytesPerRow times the region's block
    // rows, which cannot be checked here.
    if (CheckRegion("getBytes", region, level, 0))
        CopyRegion(false, region, level, 0, static_cast<uint8_t*>(bytes), bytesPerRow, 0);
}

// ---- Host-side texel helpers

namespace
{
uint8_t UnormByte(double v)
{
    // Written as a negated test so that NaN ends up here as well and gives 0.
    if (!(v > 0.0))
        return 0;
    if (v >= 1.0)
        return 255;
    // Adding a half rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    return uint8_t(v * 255.0 + 0.5);
}
}

// v is in red, green, blue, alpha order whatever the format. Only the first bytes of out are
// written, as many as the format's texel has. False means there is no encoding for the format, and
// out is then unchanged.
bool MTLEncodeTexel(MTLPixelFormat format, const double v[4], uint8_t out[16])
{
    float f[4] = {float(v[0]), float(v[1]), float(v[2]), float(v[3])};
    switch (format)
    {
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
        out[0] = UnormByte(v[2]), out[1] = UnormByte(v[1]), out[2] = UnormByte(v[0]), out[3] = UnormByte(v[3]);
        return true;
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
        for (int i = 0; i < 4; ++i)
            out[i] = UnormByte(v[i]);
        return true;
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB: out[0] = UnormByte(v[0]); return true;
    // The single stored channel is alpha, so the fourth value is taken and not the first.
    case MTLPixelFormatA8Unorm: out[0] = UnormByte(v[3]); return true;
    case MTLPixelFormatRGBA16Float:
    {
        uint16_t h[4];
        ConvertFloatsToHalves(f, h, 4);
        std::memcpy(out, h, 8);
        return true;
    }
    case MTLPixelFormatRGBA32Float: std::memcpy(out, f, 16); return true;
    case MTLPixelFormatRG32Float: std::memcpy(out, f, 8); return true;
    case MTLPixelFormatR32Float:
    case MTLPixelFormatDepth32Float: std::memcpy(out, f, 4); return true;
    // Keeps the low 8 bits, so a clear value of 257 is stored as 1.
    case MTLPixelFormatStencil8: out[0] = uint8_t(uint32_t(v[0]) & 0xFF); return true;
    default: return false;
    }
}

// Writes one colour over the whole level, including the layers of a 3D texture. Compressed formats
// and those MTLEncodeTexel cannot encode are filled with zero bytes, whatever the value.
void MTLFillTextureLevel(MTLTexture& texture, uint64_t level, uint64_t slice, const double value[4])
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(texture.pixelFormat());
    uint8_t texel[16] = {};
    MTLVector<uint8_t>& store = texture.storage(level, slice);
    if (info.compressed || !MTLEncodeTexel(texture.pixelFormat(), value, texel))
    {
        std::fill(store.begin(), store.end(), uint8_t(0));
        return;
    }
    for (size_t i = 0; i + info.bytesPerBlock <= store.size(); i += info.bytesPerBlock)
        std::memcpy(store.data() + i, texel, info.bytesPerBlock);
}

// Overwrites a level with a fixed byte pattern. Render passes use it for contents they declare not
// needed, so that code which reads them anyway gets a steady, recognisable result and not
// leftovers that happen to look right.
void MTLPoisonTextureLevel(MTLTexture& texture, uint64_t level, uint64_t slice)
{
    MTLVector<uint8_t>& store = texture.storage(level, slice);
    std::fill(store.begin(), store.end(), uint8_t(kMTLPoisonByte));
}

// ---- Libraries

MTLRef<MTLFunction> MTLLibrary::newFunctionWithName(const std::string& name) const
{
    // Each call makes a new function object from the stored record, so two lookups of one name
    // give different object IDs. Null when the name is missing.
    for (const MTLFunctionInfo& f : m_Functions)
        if (f.name == name)
            return MTLMake<MTLFunction>(f);
    return nullptr;
}

// ---- Encoders

bool MTLCommandEncoder::CheckOpen(const char* call)
{
    // Called first by the encoding methods. Once endEncoding has run, a call is reported and
    // dropped before it changes state or the log.
    if (!m_Ended)
        return true;
    Device().ReportError(Format("%s called after endEncoding", call));
    return false;
}

// m_Buffer is a plain reference, so the second member holds a shared one to keep the command
// buffer alive as long as the encoder.
MTLCommandEncoder::MTLCommandEncoder(MTLCommandBuffer& buffer) : m_Buffer(buffer), m_RetainedBuffer(buffer.weak_from_this().lock()) {}

MTLDevice& MTLCommandEncoder::Device() { return m_Buffer.device(); }

// Appends an entry and stamps it with the buffer and the encoder. Callers fill in the rest through
// the returned reference, and do so before another entry is appended, as the reference points into
// the device's log.
MTLCommand& MTLCommandEncoder::Log(MTLCommandKind kind)
{
    MTLCommand& c = Device().AppendCommand(kind);
    c.commandBuffer = m_Buffer.objectID();
    c.encoder = objectID();
    return c;
}

// Begins the pass: for each attachment present it logs, checks and then carries out the load
// action, so clears reach the texture now and not at commit. Problems are reported but do not stop
// the pass, and later calls can still be encoded. m_Pass keeps its own copy of the descriptor for
// the draws and for endEncoding.
MTLRenderCommandEncoder::MTLRenderCommandEncoder(MTLCommandBuffer& buffer, const MTLRenderPassDescriptor& pass)
    : MTLCommandEncoder(buffer), m_Pass(pass)
{
    MTLDevice& device = Device();
    Log(kMTLCmdBeginRenderPass);
    // Set by the first attachment checked and compared with the others. Width 0 can stand for
    // "none yet" because levelWidth never returns less than 1.
    uint64_t width = 0, height = 0, samples = 0;
    auto checkSize = [&](const MTLRenderPassAttachmentDescriptor& a, const char* what) {
        const uint64_t w = a.texture->levelWidth(a.level), h = a.texture->levelHeight(a.level), s = a.texture->sampleCount();
        if (width == 0)
            width = w, height = h, samples = s;
        else if (w != width || h != height || s != samples)
            device.ReportError(Format("render pass: %s attachment size or sample count differs from the others", what));
        if (a.level >= a.texture->mipmapLevelCount() || a.slice >= a.texture->sliceCount())
            device.ReportError(Format("render pass: %s attachment level or slice out of range", what));
    };
    // Clear fills the level and DontCare overwrites it with the poison pattern; for a load the
    // texture is left as it is.
    auto load = [&](MTLRenderPassAttachmentDescriptor& a, const double clear[4]) {
        if (a.loadAction == MTLLoadActionClear)
            MTLFillTextureLevel(*a.texture, a.level, a.slice, clear);
        else if (a.loadAction == MTLLoadActionDontCare)
            MTLPoisonTextureLevel(*a.texture, a.level, a.slice);
    };
    for (int i = 0; i < kMTLMaxColorAttachments; ++i)
    {
        MTLRenderPassColorAttachmentDescriptor& a = m_Pass.colorAttachments[i];
        if (!a.texture)
            continue;
        MTLCommand& c = Log(kMTLCmdColorAttachment);
        c.index = i;
        c.object = a.texture->objectID();
        c.object2 = a.resolveTexture ? a.resolveTexture->objectID() : 0;
        c.load = a.loadAction;
        c.store = a.storeAction;
        // The log entry has no fields of its own for level and slice; they travel in offset and
        // start.
        c.offset = int64_t(a.level);
        c.start = int64_t(a.slice);
        c.values[0] = a.clearColor.red, c.values[1] = a.clearColor.green, c.values[2] = a.clearColor.blue, c.values[3] = a.clearColor.alpha;
        const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(a.texture->pixelFormat());
        if (!info.renderable || info.depth || info.stencil)
            device.ReportError(Format("render pass: colour attachment %d has a format that is not colour-renderable", i));
        checkSize(a, "colour");
        // A resolve needs a source with two or more samples and a single-sample target of the same
        // pixel format.
        if (a.storeAction == MTLStoreActionMultisampleResolve &&
            (a.texture->sampleCount() < 2 || !a.resolveTexture || a.resolveTexture->sampleCount() != 1 ||
                a.resolveTexture->pixelFormat() != a.texture->pixelFormat()))
            device.ReportError(Format("render pass: colour attachment %d resolves without a matching single-sample resolve texture", i));
        const double clear[4] = {a.clearColor.red, a.clearColor.green, a.clearColor.blue, a.clearColor.alpha};
        load(a, clear);
    }
    if (m_Pass.depthAttachment.texture)
    {
        MTLRenderPassDepthAttachmentDescriptor& a = m_Pass.depthAttachment;
        MTLCommand& c = Log(kMTLCmdDepthAttachment);
        c.object = a.texture->objectID();
        c.load = a.loadAction;
        c.store = a.storeAction;
        c.values[0] = a.clearDepth;
        if (!MTLGetPixelFormatInfo(a.texture->pixelFormat()).depth)
            device.ReportError("render pass: depth attachment has no depth format");
        checkSize(a, "depth");
        // MTLEncodeTexel takes a depth value from the first element, so the others do not matter.
        // The stencil clear below uses the same place.
        const double clear[4] = {a.clearDepth, 0, 0, 0};
        load(a, clear);
    }
    if (m_Pass.stencilAttachment.texture)
    {
        MTLRenderPassStencilAttachmentDescriptor& a = m_Pass.stencilAttachment;
        MTLCommand& c = Log(kMTLCmdStencilAttachment);
        c.object = a.texture->objectID();
        c.load = a.loadAction;
        c.store = a.storeAction;
        c.values[0] = a.clearStencil;
        if (!MTLGetPixelFormatInfo(a.texture->pixelFormat()).stencil)
            device.ReportError("render pass: stencil attachment has no stencil format");
        checkSize(a, "stencil");
        const double clear[4] = {double(a.clearStencil), 0, 0, 0};
        load(a, clear);
    }
}

void MTLRenderCommandEncoder::setViewport(const MTLViewport& v)
{
    if (!CheckOpen("setViewport"))
        return;
    m_Viewport = v;
    m_ViewportSet = true;
    MTLCommand& c = Log(kMTLCmdSetViewport);
    c.values[0] = v.originX, c.values[1] = v.originY, c.values[2] = v.width, c.values[3] = v.height, c.values[4] = v.znear,
    c.values[5] = v.zfar;
}

void MTLRenderCommandEncoder::setScissorRect(const MTLScissorRect& r)
{
    if (!CheckOpen("setScissorRect"))
        return;
    m_Scissor = r;
    m_ScissorSet = true;
    MTLCommand& c = Log(kMTLCmdSetScissorRect);
    c.values[0] = double(r.x), c.values[1] = double(r.y), c.values[2] = double(r.width), c.values[3] = double(r.height);
}

void MTLRenderCommandEncoder::setRenderPipelineState(const MTLRef<MTLRenderPipelineState>& state)
{
    if (!CheckOpen("setRenderPipelineState"))
        return;
    // Reported here but still stored: the null replaces the earlier pipeline, and the next draw is
    // then refused by ValidateDraw instead of using the old one.
    if (!state)
        Device().ReportError("setRenderPipelineState: null pipeline state");
    m_Pipeline = state;
    m_PipelineSet = true;
    Log(kMTLCmdSetRenderPipelineState).object = state ? state->objectID() : 0;
}

void MTLRenderCommandEncoder::setDepthStencilState(const MTLRef<MTLDepthStencilState>& state)
{
    if (!CheckOpen("setDepthStencilState"))
        return;
    m_DepthStencil = state;
    // Unlike a pipeline, a null state is accepted without an error and logged as object 0.
    Log(kMTLCmdSetDepthStencilState).object = state ? state->objectID() : 0;
}

void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    if (CheckOpen("setStencilReferenceValue"))
        Log(kMTLCmdSetStencilReferenceValue).start = value;
}
void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode)
{
    if (!CheckOpen("setCullMode"))
        return;
    m_CullMode = mode;
    Log(kMTLCmdSetCullMode).index = mode;
}
void MTLRenderCommandEncoder::setFrontFacingWinding(MTLWinding winding)
{
    if (!CheckOpen("setFrontFacingWinding"))
        return;
    m_Winding = winding;
    Log(kMTLCmdSetFrontFacingWinding).index = winding;
}
void MTLRenderCommandEncoder::setDepthBias(float depthBias, float slopeScale, float clamp)
{
    if (!CheckOpen("setDepthBias"))
        return;
    // The bias goes to the log only; the encoder keeps no copy. The fill mode and the stencil
    // reference are treated the same way.
    MTLCommand& c = Log(kMTLCmdSetDepthBias);
    c.values[0] = depthBias, c.values[1] = slopeScale, c.values[2] = clamp;
}
void MTLRenderCommandEncoder::setTriangleFillMode(MTLTriangleFillMode mode)
{
    if (CheckOpen("setTriangleFillMode"))
        Log(kMTLCmdSetTriangleFillMode).index = mode;
}

// Shared by the vertex and fragment setters; table and kind say which stage. A refused call leaves
// both the binding and the log as they were. A null buffer is allowed and empties the slot, which
// a draw reports only if its functions read that index.
bool MTLRenderCommandEncoder::SetBuffer(BufferBinding* table, MTLCommandKind kind, const MTLRef<MTLBuffer>& buffer, uint64_t offset,
    uint64_t index, const char* call)
{
    if (!CheckOpen(call))
        return false;
    if (index >= kMTLMaxBindIndex)
    {
        Device().ReportError(Format("%s: index %llu is not below %d", call, (unsigned long long)index, kMTLMaxBindIndex));
        return false;
    }
    // An offset equal to the length is accepted, since binding reads nothing. Whether attribute
    // data really fits is checked at the draw.
    if (buffer && offset > buffer->length())
    {
        Device().ReportError(
            Format("%s: offset %llu beyond the buffer's %zu bytes", call, (unsigned long long)offset, buffer->length()));
        return false;
    }
    table[index].buffer = buffer;
    table[index].offset = offset;
    MTLCommand& c = Log(kind);
    c.index = int64_t(index);
    c.offset = int64_t(offset);
    c.object = buffer ? buffer->objectID() : 0;
    return true;
}

void MTLRenderCommandEncoder::setVertexBuffer(const MTLRef<MTLBuffer>& buffer, uint64_t offset, uint64_t index)
{
    SetBuffer(m_VertexBuffers, kMTLCmdSetVertexBuffer, buffer, offset, index, "setVertexBuffer");
}
void MTLRenderCommandEncoder::setFragmentBuffer(const MTLRef<MTLBuffer>& buffer, uint64_t offset, uint64_t index)
{
    SetBuffer(m_FragmentBuffers, kMTLCmdSetFragmentBuffer, buffer, offset, index, "setFragmentBuffer");
}

namespace
{
template<class T>
bool SetTableEntry(MTLDevice& device, T* table, const T& value, uint64_t index, const char* call)
{
    // The setters put this after CheckOpen and log only when both succeed, so the log holds just
    // the bindings that took effect. A null entry is stored like any other and unbinds the index.
    if (index >= kMTLMaxBindIndex)
    {
        device.ReportError(Format("%s: index %llu is not below %d", call, (unsigned long long)index, kMTLMaxBindIndex));
        return false;
    }
    table[index] = value;
    return true;
}
}

void MTLRenderCommandEncoder::setVertexTexture(const MTLRef<MTLTexture>& texture, uint64_t index)
{
    if (CheckOpen("setVertexTexture") && SetTableEntry(Device(), m_VertexTextures, texture, index, "setVertexTexture"))
    {
        MTLCommand& c = Log(kMTLCmdSetVertexTexture);
        c.index = int64_t(index);
        c.object = texture ? texture->objectID() : 0;
    }
}
void MTLRenderCommandEncoder::setFragmentTexture(const MTLRef<MTLTexture>& texture, uint64_t index)
{
    if (CheckOpen("setFragmentTexture") && SetTableEntry(Device(), m_FragmentTextures, texture, index, "setFragmentTexture"))
    {
        MTLCommand& c = Log(kMTLCmdSetFragmentTexture);
        c.index = int64_t(index);
        c.object = texture ? texture->objectID() : 0;
    }
}
void MTLRenderCommandEncoder::setVertexSamplerState(const MTLRef<MTLSamplerState>& sampler, uint64_t index)
{
    if (CheckOpen("setVertexSamplerState") && SetTableEntry(Device(), m_VertexSamplers, sampler, index, "setVertexSamplerState"))
    {
        MTLCommand& c = Log(kMTLCmdSetVertexSamplerState);
        c.index = int64_t(index);
        c.object = sampler ? sampler->objectID() : 0;
    }
}
void MTLRenderCommandEncoder::setFragmentSamplerState(const MTLRef<MTLSamplerState>& sampler, uint64_t index)
{
    if (CheckOpen("setFragmentSamplerState") && SetTableEntry(Device(), m_FragmentSamplers, sampler, index, "setFragmentSamplerState"))
    {
        MTLCommand& c = Log(kMTLCmdSetFragmentSamplerState);
        c.index = int64_t(index);
        c.object = sampler ? sampler->objectID() : 0;
    }
}

// Compares the pass, the pipeline and the bound resources before anything is drawn. maxVertex is
// the highest vertex number the draw reads, and anyVertex is false for an empty draw, where that
// number means nothing. Mismatches are collected, so one draw can report several; only a missing
// pipeline or vertex descriptor returns at once, because the later checks read them.
bool MTLRenderCommandEncoder::ValidateDraw(const char* call, uint64_t maxVertex, bool anyVertex)
{
    MTLDevice& device = Device();
    if (!m_PipelineSet || !m_Pipeline)
    {
        device.ReportError(Format("%s: no render pipeline state set", call));
        return false;
    }
    bool ok = true;
    const MTLRenderPipelineDescriptor& p = m_Pipeline->descriptor;
    for (int i = 0; i < kMTLMaxColorAttachments; ++i)
    {
        // An empty slot counts as the invalid format. It therefore matches a pipeline that leaves
        // the slot unused and clashes with one that expects a colour there, and the reverse holds
        // too.
        const MTLPixelFormat passFormat = m_Pass.colorAttachments[i].texture ? m_Pass.colorAttachments[i].texture->pixelFormat() : MTLPixelFormatInvalid;
        if (passFormat != p.colorAttachments[i].pixelFormat)
        {
            device.ReportError(Format("%s: colour attachment %d is %s but the pipeline expects %s", call, i, MTLPixelFormatName(passFormat),
                MTLPixelFormatName(p.colorAttachments[i].pixelFormat)));
            ok = false;
        }
        if (m_Pass.colorAttachments[i].texture && m_Pass.colorAttachments[i].texture->sampleCount() != p.sampleCount)
        {
            device.ReportError(Format("%s: colour attachment %d sample count differs from the pipeline's", call, i));
            ok = false;
        }
    }
    // Same rule as for colours: no attachment must meet a pipeline that names no format.
    const MTLPixelFormat depthFormat = m_Pass.depthAttachment.texture ? m_Pass.depthAttachment.texture->pixelFormat() : MTLPixelFormatInvalid;
    const MTLPixelFormat stencilFormat =
        m_Pass.stencilAttachment.texture ? m_Pass.stencilAttachment.texture->pixelFormat() : MTLPixelFormatInvalid;
    if (depthFormat != p.depthAttachmentPixelFormat || stencilFormat != p.stencilAttachmentPixelFormat)
    {
        device.ReportError(Format("%s: depth or stencil attachment format differs from the pipeline's", call));
        ok = false;
    }

    // Vertex input.
    if (p.vertexFunction && !p.vertexFunction->info.attributes.empty())
    {
        if (!p.vertexDescriptor)
        {
            device.ReportError(Format("%s: the vertex function reads attributes but the pipeline has no vertex descriptor", call));
            return false;
        }
        for (int a : p.vertexFunction->info.attributes)
        {
            const MTLVertexAttributeDescriptor& attr = p.vertexDescriptor->attributes[size_t(a)];
            const uint64_t size = uint64_t(MTLVertexFormatSize(attr.format));
            const uint64_t b = attr.bufferIndex;
            if (b >= kMTLMaxBindIndex)
                continue; // refused when the pipeline was made
            const MTLVertexBufferLayoutDescriptor& layout = p.vertexDescriptor->layouts[b];
            const BufferBinding& bound = m_VertexBuffers[b];
            if (!bound.buffer)
            {
                device.ReportError(Format("%s: attribute %d reads vertex buffer %llu, which is not bound", call, a, (unsigned long long)b));
                ok = false;
                continue;
            }
            // End of the last byte read. With a stride of 20, a float2 at offset 12 and highest
            // vertex 3, it is 12 + 8 + 3 * 20 = 80, just what four vertices occupy. Without the
            // per-vertex step function the one element is read for every vertex, so no stride is
            // added.
            uint64_t end = bound.offset + attr.offset + size;
            if (layout.stepFunction == MTLVertexStepFunctionPerVertex && anyVertex)
                end += maxVertex * layout.stride;
            if (end > bound.buffer->length())
            {
                device.ReportError(Format("%s: attribute %d reads %llu bytes of buffer %llu, which holds %zu", call, a,
                    (unsigned long long)end, (unsigned long long)b, bound.buffer->length()));
                ok = false;
            }
        }
    }
    // Checks that what the function's argument table names is bound. It is run once per stage
    // against that stage's own tables, and indices outside the tables are skipped.
    auto checkTables = [&](const MTLRef<MTLFunction>& f, const BufferBinding* buffers, const MTLRef<MTLTexture>* textures,
                           const MTLRef<MTLSamplerState>* samplers, const char* stage) {
        // A pipeline may lack a fragment function, and then there is nothing to check for that
        // stage.
        if (!f)
            return;
        for (int b : f->info.buffers)
            if (b >= 0 && b < kMTLMaxBindIndex && !buffers[b].buffer)
            {
                device.ReportError(Format("%s: %s function '%s' reads buffer %d, which is not bound", call, stage, f->info.name.c_str(), b));
                ok = false;
            }
        for (int t : f->info.textures)
            if (t >= 0 && t < kMTLMaxBindIndex && !textures[t])
            {
                device.ReportError(Format("%s: %s function '%s' samples texture %d, which is not bound", call, stage, f->info.name.c_str(), t));
                ok = false;
            }
        for (int s : f->info.samplers)
            if (s >= 0 && s < kMTLMaxBindIndex && !samplers[s])
            {
                device.ReportError(Format("%s: %s function '%s' uses sampler %d, which is not bound", call, stage, f->info.name.c_str(), s));
                ok = false;
            }
    };
    checkTables(p.vertexFunction, m_VertexBuffers, m_VertexTextures, m_VertexSamplers, "vertex");
    checkTables(p.fragmentFunction, m_FragmentBuffers, m_FragmentTextures, m_FragmentSamplers, "fragment");
    return ok;
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, uint64_t vertexStart, uint64_t vertexCount)
{
    if (!CheckOpen("drawPrimitives"))
        return;
    // Logged before validation, so a draw that is refused below still shows in the log.
    MTLCommand& c = Log(kMTLCmdDrawPrimitives);
    c.index = type;
    c.start = int64_t(vertexStart);
    c.count = int64_t(vertexCount);
    // Start 6 with count 3 reads up to vertex 8. A count of 0 is handled apart because 0 + 0 - 1
    // would wrap to a huge number.
    if (ValidateDraw("drawPrimitives", vertexCount > 0 ? vertexStart + vertexCount - 1 : 0, vertexCount > 0))
        Rasterise(type, vertexCount, nullptr, 0, vertexStart);
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, uint64_t indexCount, MTLIndexType indexType,
    const MTLRef<MTLBuffer>& indexBuffer, uint64_t indexBufferOffset)
{
    if (!CheckOpen("drawIndexedPrimitives"))
        return;
    MTLCommand& c = Log(kMTLCmdDrawIndexedPrimitives);
    c.index = type;
    c.count = int64_t(indexCount);
    c.offset = int64_t(indexBufferOffset);
    c.object2 = indexBuffer ? indexBuffer->objectID() : 0;
    MTLDevice& device = Device();
    if (!indexBuffer)
    {
        device.ReportError("drawIndexedPrimitives: null index buffer");
        return;
    }
    const uint64_t size = indexType == MTLIndexTypeUInt16 ? 2 : 4;
    // Offsets count bytes, so for 32-bit indices they must be a multiple of 4 and for 16-bit ones
    // a multiple of 2.
    if (indexBufferOffset % size != 0)
    {
        device.ReportError("drawIndexedPrimitives: index buffer offset is not aligned to the index size");
        return;
    }
    // Divides the space left instead of multiplying the count, so a huge count cannot overflow.
    // With 12 bytes, offset 4 and 2-byte indices, (12 - 4) / 2 = 4 indices fit. The first test
    // keeps the subtraction from wrapping.
    if (indexBufferOffset > indexBuffer->length() || indexCount > (indexBuffer->length() - indexBufferOffset) / size)
    {
        device.ReportError(Format("drawIndexedPrimitives: %llu indices at offset %llu run past the %zu-byte index buffer",
            (unsigned long long)indexCount, (unsigned long long)indexBufferOffset, indexBuffer->length()));
        return;
    }
    // The largest index decides how far the vertex buffers are read, so the indices are scanned
    // before the draw is validated.
    uint64_t maxIndex = 0;
    const uint8_t* p = static_cast<const uint8_t*>(indexBuffer->contents()) + indexBufferOffset;
    for (uint64_t i = 0; i < indexCount; ++i)
    {
        uint32_t v;
        if (size == 2)
        {
            uint16_t s;
            // Copied out byte by byte because the contents pointer has no index type of its own.
            std::memcpy(&s, p + i * 2, 2);
            v = s;
        }
        else
            std::memcpy(&v, p + i * 4, 4);
        maxIndex = std::max<uint64_t>(maxIndex, v);
    }
    // Passes the index pointer and size on; drawPrimitives passes null, 0 and its start vertex in
    // their place.
    if (ValidateDraw("drawIndexedPrimitives", maxIndex, indexCount > 0))
        Rasterise(type, indexCount, p, size, 0);
}

// Carries out the end of the pass: resolves first, then the poisoning of what was not to be
// stored. The order matters because a resolved source is itself poisoned unless its action is a
// plain store, and the copy has to be taken before that.
void MTLRenderCommandEncoder::ApplyStoreActions()
{
    for (int i = 0; i < kMTLMaxColorAttachments; ++i)
    {
        MTLRenderPassColorAttachmentDescriptor& a = m_Pass.colorAttachments[i];
        if (!a.texture)
            continue;
        if (a.storeAction == MTLStoreActionMultisampleResolve && a.resolveTexture &&
            a.resolveTexture->pixelFormat() == a.texture->pixelFormat())
        {
            // Samples are kept once, so a resolve is a copy.
            MTLVector<uint8_t>& from = a.texture->storage(a.level, a.slice);
            MTLVector<uint8_t>& to = a.resolveTexture->storage(0, 0);
            // The smaller of the two sizes bounds the copy, so textures of different dimensions
            // cannot run past either vector.
            std::memcpy(to.data(), from.data(), std::min(from.size(), to.size()));
        }
        if (a.storeAction != MTLStoreActionStore)
            MTLPoisonTextureLevel(*a.texture, a.level, a.slice);
    }
    // Both addresses are cast to the shared base type because the elements of a braced list must
    // have one type.
    for (MTLRenderPassAttachmentDescriptor* a : {static_cast<MTLRenderPassAttachmentDescriptor*>(&m_Pass.depthAttachment),
             static_cast<MTLRenderPassAttachmentDescriptor*>(&m_Pass.stencilAttachment)})
        if (a->texture && a->storeAction != MTLStoreActionStore)
            MTLPoisonTextureLevel(*a->texture, a->level, a->slice);
}

void MTLRenderCommandEncoder::endEncoding()
{
    if (!CheckOpen("endEncoding"))
        return;
    // Store actions come before m_Ended is set. A second call is stopped by CheckOpen, so a pass
    // is resolved and poisoned once.
    ApplyStoreActions();
    Log(kMTLCmdEndRenderPass);
    m_Ended = true;
}

MTLBlitCommandEncoder::MTLBlitCommandEncoder(MTLCommandBuffer& buffer) : MTLCommandEncoder(buffer) { Log(kMTLCmdBeginBlit); }

namespace
{
float ReadChannelFloat(const uint8_t* texel, MTLPixelFormat format, int channel, int bytesPerTexel)
{
    // Float formats have 4 bytes per channel. For the others one byte is returned as 0 to 255, not
    // scaled to 0 to 1, and the caller averages in that range.
    if (format == MTLPixelFormatRGBA32Float || format == MTLPixelFormatR32Float || format == MTLPixelFormatRG32Float)
    {
        float f;
        std::memcpy(&f, texel + channel * 4, 4);
        return f;
    }
    (void)bytesPerTexel;
    return float(texel[channel]);
}
}

// Builds levels 1 and up of every slice by averaging 2 x 2 texels of the level before. The loop
// must go upward, since each level is the source of the next. Level 0 is only read.
void MTLBlitCommandEncoder::generateMipmapsForTexture(const MTLRef<MTLTexture>& texture)
{
    if (!CheckOpen("generateMipmapsForTexture"))
        return;
    MTLDevice& device = Device();
    MTLCommand& c = Log(kMTLCmdGenerateMipmaps);
    c.object = texture ? texture->objectID() : 0;
    if (!texture)
    {
        device.ReportError("generateMipmapsForTexture: null texture");
        return;
    }
    const MTLPixelFormat format = texture->pixelFormat();
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(format);
    // Integer formats fall out through filterable, and depth is refused although it is marked
    // filterable.
    if (info.compressed || !info.filterable || info.depth || texture->sampleCount() > 1)
    {
        device.ReportError("generateMipmapsForTexture: the texture's format cannot be filtered");
        return;
    }
    const bool isFloat = format == MTLPixelFormatRGBA32Float || format == MTLPixelFormatR32Float || format == MTLPixelFormatRG32Float;
    // Names the formats with exactly one byte per channel. Packed ones such as RGB10A2Unorm have
    // the same texel size, but averaging them byte by byte would mix bits of neighbouring
    // channels.
    const bool isBytes = info.bytesPerBlock <= 4 && (format == MTLPixelFormatRGBA8Unorm || format == MTLPixelFormatRGBA8Unorm_sRGB ||
                                                        format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatBGRA8Unorm_sRGB ||
                                                        format == MTLPixelFormatR8Unorm || format == MTLPixelFormatR8Unorm_sRGB ||
                                                        format == MTLPixelFormatA8Unorm);
    const int bpp = info.bytesPerBlock;
    // RG32Float has 8 bytes and so 2 channels; for the byte formats the channel count equals the
    // texel size.
    const int channels = isFloat ? bpp / 4 : bpp;
    for (uint64_t slice = 0; slice < texture->sliceCount(); ++slice)
        for (uint64_t level = 1; level < texture->mipmapLevelCount(); ++level)
        {
            const uint64_t sw = texture->levelWidth(level - 1), sh = texture->levelHeight(level - 1);
            const uint64_t dw = texture->levelWidth(level), dh = texture->levelHeight(level);
            const MTLVector<uint8_t>& src = texture->storage(level - 1, slice);
            MTLVector<uint8_t>& dst = texture->storage(level, slice);
            for (uint64_t y = 0; y < dh; ++y)
                for (uint64_t x = 0; x < dw; ++x)
                {
                    uint8_t* out = dst.data() + (y * dw + x) * bpp;
                    // Clamping keeps the second column or row inside a source that is already 1
                    // texel wide or high. With sw 1, x0 and x1 are both 0 and the same texel is
                    // counted twice, so the average still divides by 4.
                    const uint64_t x0 = std::min(x * 2, sw - 1), x1 = std::min(x * 2 + 1, sw - 1);
                    const uint64_t y0 = std::min(y * 2, sh - 1), y1 = std::min(y * 2 + 1, sh - 1);
                    const uint8_t* t[4] = {src.data() + (y0 * sw + x0) * bpp, src.data() + (y0 * sw + x1) * bpp,
                        src.data() + (y1 * sw + x0) * bpp, src.data() + (y1 * sw + x1) * bpp};
                    if (!isFloat && !isBytes)
                    {
                        std::memcpy(out, t[0], bpp); // no box filter for packed formats: nearest
                        continue;
                    }
                    for (int ch = 0; ch < channels; ++ch)
                    {
                        // Floats take a quarter of the sum. Bytes add 2 before dividing, which
                        // rounds to nearest: 10, 11, 11 and 11 sum to 43, and 45 / 4 = 11.25 is
                        // stored as 11.
                        float sum = 0;
                        for (const uint8_t* s : t)
                            sum += ReadChannelFloat(s, format, ch, bpp);
                        if (isFloat)
                        {
                            const float v = sum * 0.25f;
                            std::memcpy(out + ch * 4, &v, 4);
                        }
                        else
                            out[ch] = uint8_t((sum + 2.0f) / 4.0f);
                    }
                }
        }
}

void MTLBlitCommandEncoder::copyFromTexture(const MTLRef<MTLTexture>& source, uint64_t sourceSlice, uint64_t sourceLevel,
    const MTLOrigin& sourceOrigin, const MTLSize& sourceSize, const MTLRef<MTLTexture>& destination, uint64_t destinationSlice,
    uint64_t destinationLevel, const MTLOrigin& destinationOrigin)
{
    if (!CheckOpen("copyFromTexture"))
        return;
    MTLDevice& device = Device();
    // Logged before the checks, so a refused copy leaves an entry too, with 0 for a null texture.
    MTLCommand& c = Log(kMTLCmdCopyTexture);
    c.object = source ? source->objectID() : 0;
    c.object2 = destination ? destination->objectID() : 0;
    c.values[0] = double(sourceOrigin.x), c.values[1] = double(sourceOrigin.y), c.values[2] = double(sourceSize.width),
    c.values[3] = double(sourceSize.height), c.values[4] = double(destinationOrigin.x), c.values[5] = double(destinationOrigin.y);
    if (!source || !destination)
    {
        device.ReportError("copyFromTexture: null texture");
        return;
    }
    // The copy moves raw bytes without conversion, so both sides must have the same format, and
    // both must be single-sample.
    if (source->pixelFormat() != destination->pixelFormat() || source->sampleCount() != destination->sampleCount() ||
        source->sampleCount() != 1)
    {
        device.ReportError("copyFromTexture: textures differ in pixel format or sample count");
        return;
    }
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(source->pixelFormat());
    if (info.compressed)
    {
        device.ReportError("copyFromTexture: compressed copies are not supported by this layer");
        return;
    }
    const MTLRegion from{sourceOrigin, sourceSize};
    // A copy never scales: the destination region has the source's size and its own origin.
    const MTLRegion to{destinationOrigin, sourceSize};
    const uint64_t rowBytes = sourceSize.width * uint64_t(info.bytesPerBlock);
    // Both regions are checked in full before a byte is moved, so a refused copy leaves the
    // destination unchanged.
    if (sourceSize.width == 0 || sourceSize.height == 0 || sourceSize.depth == 0 || sourceLevel >= source->mipmapLevelCount() ||
        destinationLevel >= destination->mipmapLevelCount() || sourceSlice >= source->sliceCount() ||
        destinationSlice >= destination->sliceCount() || from.origin.x + from.size.width > source->levelWidth(sourceLevel) ||
        from.origin.y + from.size.height > source->levelHeight(sourceLevel) ||
        to.origin.x + to.size.width > destination->levelWidth(destinationLevel) ||
        to.origin.y + to.size.height > destination->levelHeight(destinationLevel))
    {
        device.ReportError("copyFromTexture: region outside a texture");
        return;
    }
    // The two levels may differ in width, so each side steps by its own row size.
    const uint64_t srcRow = source->levelRowBytes(sourceLevel), dstRow = destination->levelRowBytes(destinationLevel);
    MTLVector<uint8_t>& s = source->storage(sourceLevel, sourceSlice);
    MTLVector<uint8_t>& d = destination->storage(destinationLevel, destinationSlice);
    // memmove is used because source and destination may be the same level, where a row can
    // overlap itself.
    for (uint64_t y = 0; y < sourceSize.height; ++y)
        std::memmove(d.data() + (to.origin.y + y) * dstRow + to.origin.x * info.bytesPerBlock,
            s.data() + (from.origin.y + y) * srcRow + from.origin.x * info.bytesPerBlock, rowBytes);
}

void MTLBlitCommandEncoder::endEncoding()
{
    if (!CheckOpen("endEncoding"))
        return;
    Log(kMTLCmdEndBlit);
    m_Ended = true;
}

// ---- Command buffers and queues

bool MTLCommandBuffer::CanEncode(const char* call)
{
    // Encoding is possible only before commit.
    if (m_Status != kStatusNotEnqueued)
    {
        m_Device.ReportError(Format("%s on a command buffer that was committed", call));
        return false;
    }
    // The encoder is held weakly so that the command buffer does not keep it alive; the encoder
    // holds the buffer, and a strong link back would make a cycle. One that has been released no
    // longer blocks the next.
    if (auto open = m_OpenEncoder.lock(); open && !open->isEnded())
    {
        m_Device.ReportError(Format("%s while another encoder of the command buffer is open", call));
        return false;
    }
    return true;
}

MTLRef<MTLRenderCommandEncoder> MTLCommandBuffer::renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass)
{
    if (!CanEncode("renderCommandEncoderWithDescriptor"))
        return nullptr;
    // The constructor logs the pass and performs its load actions, so the textures may have
    // changed by the time this returns.
    MTLRef<MTLRenderCommandEncoder> encoder = MTLMake<MTLRenderCommandEncoder>(*this, pass);
    m_OpenEncoder = encoder;
    return encoder;
}

MTLRef<MTLBlitCommandEncoder> MTLCommandBuffer::blitCommandEncoder()
{
    if (!CanEncode("blitCommandEncoder"))
        return nullptr;
    MTLRef<MTLBlitCommandEncoder> encoder = MTLMake<MTLBlitCommandEncoder>(*this);
    m_OpenEncoder = encoder;
    return encoder;
}

void MTLCommandBuffer::presentDrawable(const MTLRef<MTLDrawable>& drawable)
{
    if (m_Status != kStatusNotEnqueued)
    {
        m_Device.ReportError("presentDrawable on a command buffer that was committed");
        return;
    }
    // Keeps the drawable until Complete. A layer that pools drawables by reference count cannot
    // hand it out again before then.
    m_Drawables.push_back(drawable);
    MTLCommand& c = m_Device.AppendCommand(kMTLCmdPresentDrawable);
    c.commandBuffer = objectID();
    c.object = drawable && drawable->texture() ? drawable->texture()->objectID() : 0;
}

void MTLCommandBuffer::addCompletedHandler(std::function<void(MTLCommandBuffer&)> handler)
{
    // Handlers are taken only before commit, as the list is run once on completion.
    if (m_Status != kStatusNotEnqueued)
    {
        m_Device.ReportError("addCompletedHandler on a command buffer that was committed");
        return;
    }
    m_Handlers.push_back(std::move(handler));
}

void MTLCommandBuffer::commit()
{
    if (m_Status != kStatusNotEnqueued)
    {
        m_Device.ReportError("commit of a command buffer that was already committed");
        return;
    }
    // An encoder left open is reported, but the commit goes ahead.
    if (auto open = m_OpenEncoder.lock(); open && !open->isEnded())
        m_Device.ReportError("commit while an encoder of the command buffer is open");
    m_Status = kStatusCommitted;
    m_Device.AppendCommand(kMTLCmdCommit).commandBuffer = objectID();
    // The device's list takes shared ownership, so the caller may drop its reference right after
    // committing. This requires the command buffer itself to be owned by a shared reference.
    m_Device.NoteCommitted(shared_from_this());
}

void MTLCommandBuffer::waitUntilCompleted()
{
    // Without this check the loop below would complete other buffers while waiting for one that is
    // not in the list. The loop also ends when nothing is left to complete, so it cannot spin on
    // an empty list.
    if (m_Status == kStatusNotEnqueued)
    {
        m_Device.ReportError("waitUntilCompleted on a command buffer that was not committed");
        return;
    }
    // Buffers of one queue finish in order: everything committed before this
    // one completes first.
    while (m_Status != kStatusCompleted && m_Device.completeCommittedBuffers(1) == 1)
    {
    }
}

void MTLCommandBuffer::Complete()
{
    // Limits completion to once: a buffer not committed or already completed is left alone.
    if (m_Status != kStatusCommitted)
        return;
    // Set before the handlers run, so a handler that asks sees the buffer as completed and waiting
    // on it returns at once.
    m_Status = kStatusCompleted;
    m_Device.AppendCommand(kMTLCmdCompleted).commandBuffer = objectID();
    std::vector<std::function<void(MTLCommandBuffer&)>> handlers;
    // The handlers are moved to a local list, which frees them and what they captured when this
    // function returns.
    handlers.swap(m_Handlers);
    for (auto& h : handlers)
        h(*this);
    // Dropped after the handlers, so the drawables are still held while those run.
    m_Drawables.clear();
}

// A new buffer is unknown to the device until commit; dropping it before then leaves only its log
// entries.
MTLRef<MTLCommandBuffer> MTLCommandQueue::commandBuffer() { return MTLMake<MTLCommandBuffer>(m_Device); }

// ---- The device

MTLDevice::MTLDevice(std::string name) : m_Name(std::move(name)) {}
MTLDevice::~MTLDevice() = default;

// Keeps the message for later inspection and prints it. It does not interrupt anything, so the
// caller decides whether to go on.
void MTLDevice::ReportError(const std::string& message)
{
    m_Errors.push_back(message);
    ErrorString("Metal validation: " + message);
}

MTLCommand& MTLDevice::AppendCommand(MTLCommandKind kind)
{
    m_Log.push_back(MTLCommand{kind});
    return m_Log.back();
}

void MTLDevice::NoteCommitted(const MTLRef<MTLCommandBuffer>& buffer) { m_Committed.push_back(buffer); }

// Completes the oldest buffers first, up to count, or until the list is empty when count is
// negative. Returns how many were completed, which waitUntilCompleted uses to notice an empty
// list.
int MTLDevice::completeCommittedBuffers(int count)
{
    int done = 0;
    while (!m_Committed.empty() && (count < 0 || done < count))
    {
        // Taken off the list before Complete runs, because a handler may commit or complete
        // further buffers and must not meet this one again. The local reference keeps it alive
        // meanwhile. With a negative count, buffers committed by a handler are completed in the
        // same loop.
        MTLRef<MTLCommandBuffer> buffer = m_Committed.front();
        m_Committed.erase(m_Committed.begin());
        buffer->Complete();
        ++done;
    }
    return done;
}

MTLRef<MTLCommandQueue> MTLDevice::newCommandQueue() { return MTLMake<MTLCommandQueue>(*this); }

MTLRef<MTLBuffer> MTLDevice::newBufferWithLength(uint64_t length, uint32_t options)
{
    (void)options;
    // The upper limit is 2147483648 bytes, itself allowed. The counter below counts only buffers
    // that were made.
    if (length == 0 || length > (uint64_t(1) << 31))
    {
        ReportError(Format("newBufferWithLength: length %llu is not in 1..2^31", (unsigned long long)length));
        return nullptr;
    }
    ++m_BuffersCreated;
    return MTLMake<MTLBuffer>(*this, size_t(length));
}

MTLRef<MTLBuffer> MTLDevice::newBufferWithBytes(const void* bytes, uint64_t length, uint32_t options)
{
    if (bytes == nullptr)
    {
        ReportError("newBufferWithBytes: null bytes");
        return nullptr;
    }
    // The length check and its error report are left to newBufferWithLength, so a null result is
    // passed on without a second report.
    MTLRef<MTLBuffer> buffer = newBufferWithLength(length, options);
    if (buffer)
        std::memcpy(buffer->contents(), bytes, size_t(length));
    return buffer;
}

MTLRef<MTLTexture> MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& d)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(d.pixelFormat);
    uint64_t maxLevels = 1;
    // The longest chain halves the largest side down to 1; depth takes part only for 3D textures.
    // A side of 300 goes 300, 150, 75, 37, 18, 9, 4, 2, 1, which is 9 levels.
    for (uint64_t s = std::max({d.width, d.height, d.textureType == MTLTextureType3D ? d.depth : 1}); s > 1; s >>= 1)
        ++maxLevels;
    // Only the first problem is reported. These limits are what MTLTexture builds on: at least one
    // level, sizes that fit an int, and a known format.
    const char* problem = nullptr;
    if (!info.valid)
        problem = "invalid pixel format";
    else if (d.width == 0 || d.height == 0 || d.depth == 0 || d.width > 16384 || d.height > 16384 || d.depth > 2048)
        problem = "size out of range";
    else if (d.mipmapLevelCount == 0 || d.mipmapLevelCount > maxLevels)
        problem = "mipmap level count out of range";
    else if (d.arrayLength != 1)
        problem = "array textures are not supported";
    else if (d.sampleCount != 1 && d.sampleCount != 2 && d.sampleCount != 4)
        problem = "sample count must be 1, 2 or 4";
    else if ((d.sampleCount > 1) != (d.textureType == MTLTextureType2DMultisample))
        problem = "sample count does not match the texture type";
    else if (d.textureType == MTLTextureType2DMultisample && d.mipmapLevelCount != 1)
        problem = "multisample textures have one level";
    else if (d.textureType == MTLTextureTypeCube && d.width != d.height)
        problem = "cube textures are square";
    else if (d.textureType != MTLTextureType3D && d.depth != 1)
        problem = "only 3D textures have depth";
    else if (d.textureType != MTLTextureType2D && d.textureType != MTLTextureType2DMultisample && d.textureType != MTLTextureTypeCube &&
             d.textureType != MTLTextureType3D)
        problem = "unsupported texture type";
    if (problem != nullptr)
    {
        ReportError(Format("newTextureWithDescriptor: %s", problem));
        return nullptr;
    }
    ++m_TexturesCreated;
    return MTLMake<MTLTexture>(*this, d);
}

MTLRef<MTLSamplerState> MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor& d)
{
    if (d.maxAnisotropy < 1 || d.maxAnisotropy > 16)
    {
        ReportError("newSamplerStateWithDescriptor: maxAnisotropy must be 1..16");
        return nullptr;
    }
    return MTLMake<MTLSamplerState>(d);
}

// Failures go into error and not to ReportError, and creation stops at the first one. What is
// refused here, such as an attribute without a format or a bad buffer index, does not have to be
// reported again for each draw.
MTLRef<MTLRenderPipelineState> MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& d,
    std::unique_ptr<MTLError>* error)
{
    auto fail = [&](const std::string& reason) -> MTLRef<MTLRenderPipelineState> {
        if (error != nullptr)
            *error = std::make_unique<MTLError>("Pipeline state creation failed", reason);
        return nullptr;
    };
    if (!d.vertexFunction || d.vertexFunction->info.kind != MTLFunctionInfo::kVertex)
        return fail("no vertex function");
    // A null fragment function is allowed; one of the wrong kind is not.
    if (d.fragmentFunction && d.fragmentFunction->info.kind != MTLFunctionInfo::kFragment)
        return fail("the fragment function is not a fragment function");
    for (int i = 0; i < kMTLMaxColorAttachments; ++i)
    {
        const MTLRenderPipelineColorAttachmentDescriptor& a = d.colorAttachments[i];
        // The invalid format marks an unused slot, where blending would have nothing to act on.
        if (a.pixelFormat == MTLPixelFormatInvalid)
        {
            if (a.blendingEnabled)
                return fail(Format("colour attachment %d blends without a pixel format", i));
            continue;
        }
        const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(a.pixelFormat);
        if (!info.valid || !info.renderable || info.depth || info.stencil)
            return fail(Format("colour attachment %d has a format that is not colour-renderable", i));
        if (a.blendingEnabled && info.integer)
            return fail(Format("colour attachment %d blends an integer format", i));
        // The mask has one bit for each of the four channels, so 15 is its largest value.
        if (a.writeMask > 15)
            return fail(Format("colour attachment %d has an invalid write mask", i));
    }
    if (d.depthAttachmentPixelFormat != MTLPixelFormatInvalid && !MTLGetPixelFormatInfo(d.depthAttachmentPixelFormat).depth)
        return fail("the depth attachment format is not a depth format");
    if (d.stencilAttachmentPixelFormat != MTLPixelFormatInvalid && !MTLGetPixelFormatInfo(d.stencilAttachmentPixelFormat).stencil)
        return fail("the stencil attachment format is not a stencil format");
    if (d.sampleCount != 1 && d.sampleCount != 2 && d.sampleCount != 4)
        return fail("sample count must be 1, 2 or 4");
    const std::vector<int>& attributes = d.vertexFunction->info.attributes;
    // The loop below reads the descriptor without a test and so depends on this one. A function
    // without attributes needs no descriptor.
    if (!attributes.empty() && !d.vertexDescriptor)
        return fail("the vertex function reads attributes but there is no vertex descriptor");
    for (int a : attributes)
    {
        const MTLVertexAttributeDescriptor& attr = d.vertexDescriptor->attributes[size_t(a)];
        if (a >= kMTLMaxVertexAttributes || attr.format == MTLVertexFormatInvalid)
            return fail(Format("vertex attribute %d has no format", a));
        if (attr.bufferIndex >= kMTLMaxBindIndex)
            return fail(Format("vertex attribute %d reads buffer index %llu, not below %d", a, (unsigned long long)attr.bufferIndex,
                kMTLMaxBindIndex));
        const MTLVertexBufferLayoutDescriptor& layout = d.vertexDescriptor->layouts[attr.bufferIndex];
        if (layout.stepFunction == MTLVertexStepFunctionPerVertex)
        {
            if (layout.stride == 0 || layout.stride % 4 != 0)
                return fail(Format("vertex buffer layout %llu has stride %llu (needs a non-zero multiple of 4)",
                    (unsigned long long)attr.bufferIndex, (unsigned long long)layout.stride));
            // An attribute must end within one vertex: a float3 at offset 12 ends at 24, which
            // fits a stride of 24 but not one of 20.
            if (attr.offset + uint64_t(MTLVertexFormatSize(attr.format)) > layout.stride)
                return fail(Format("vertex attribute %d at offset %llu runs past its stride %llu", a, (unsigned long long)attr.offset,
                    (unsigned long long)layout.stride));
        }
        else if (layout.stepRate != 0)
            return fail(Format("constant vertex buffer layout %llu needs step rate 0", (unsigned long long)attr.bufferIndex));
    }
    // Reached only after the checks have passed, so the counter leaves failed attempts out.
    ++m_PipelinesCreated;
    return MTLMake<MTLRenderPipelineState>(d);
}

MTLRef<MTLDepthStencilState> MTLDevice::newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& d)
{
    return MTLMake<MTLDepthStencilState>(d);
}

// The middle argument is ignored. Parse errors reach the caller through error, and the counter
// rises only for a library that was made.
MTLRef<MTLLibrary> MTLDevice::newLibraryWithSource(const std::string& source, const void*, std::unique_ptr<MTLError>* error)
{
    MTLRef<MTLLibrary> library = MTLParseLibrarySource(source, error);
    if (library)
        ++m_LibrariesCreated;
    return library;
}
