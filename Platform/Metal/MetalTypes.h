#pragma once
#include <cstddef>
#include <cstdint>

// Enumerations and plain records of our Metal layer. The values are the
// layer's own, except the three pixel formats the shell names by number (80,
// 252, 253) and the texture types (2, 4, 5, 7) the device code writes as
// numbers.

enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatR8Unorm_sRGB = 11,
    MTLPixelFormatR16Unorm = 20,
    MTLPixelFormatR16Float = 25,
    MTLPixelFormatRG16Float = 65,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatA1BGR5Unorm = 41,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatR32Uint = 53,
    MTLPixelFormatR32Float = 55,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGB10A2Unorm = 90,
    MTLPixelFormatRG11B10Float = 92,
    MTLPixelFormatRG32Uint = 103,
    MTLPixelFormatRG32Float = 105,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Uint = 123,
    MTLPixelFormatRGBA32Float = 125,
    MTLPixelFormatPVRTC_RGB_2BPP = 160,
    MTLPixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    MTLPixelFormatPVRTC_RGB_4BPP = 162,
    MTLPixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    MTLPixelFormatPVRTC_RGBA_2BPP = 164,
    MTLPixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
    MTLPixelFormatPVRTC_RGBA_4BPP = 166,
    MTLPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    MTLPixelFormatEAC_R11Unorm = 170,
    MTLPixelFormatEAC_R11Snorm = 172,
    MTLPixelFormatEAC_RG11Unorm = 174,
    MTLPixelFormatEAC_RG11Snorm = 176,
    MTLPixelFormatEAC_RGBA8 = 178,
    MTLPixelFormatEAC_RGBA8_sRGB = 179,
    MTLPixelFormatETC2_RGB8 = 180,
    MTLPixelFormatETC2_RGB8_sRGB = 181,
    MTLPixelFormatETC2_RGB8A1 = 182,
    MTLPixelFormatETC2_RGB8A1_sRGB = 183,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
};

// How a pixel format stores its texels: plain texels of bytesPerBlock bytes
// (block 1 x 1), or compressed blocks.
struct MTLPixelFormatInfo
{
    bool valid = false;
    int blockWidth = 1;
    int blockHeight = 1;
    int bytesPerBlock = 0;
    int minBlocksX = 1; // PVRTC levels hold at least 2 x 2 blocks
    int minBlocksY = 1;
    bool compressed = false;
    bool depth = false;
    bool stencil = false;
    bool integer = false;
    bool renderable = false;
    bool filterable = false;
};
MTLPixelFormatInfo MTLGetPixelFormatInfo(MTLPixelFormat format);
const char* MTLPixelFormatName(MTLPixelFormat format);
// Bytes of one level of w x h texels in rows of blocks (64-bit).
uint64_t MTLLevelRowBytes(MTLPixelFormat format, int width);
uint64_t MTLLevelBytes(MTLPixelFormat format, int width, int height);

enum MTLTextureType : uint32_t
{
    MTLTextureType1D = 0,
    MTLTextureType2D = 2,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureType3D = 7,
};

enum MTLBlendFactor : uint32_t
{
    MTLBlendFactorZero = 0,
    MTLBlendFactorOne,
    MTLBlendFactorSourceColor,
    MTLBlendFactorOneMinusSourceColor,
    MTLBlendFactorSourceAlpha,
    MTLBlendFactorOneMinusSourceAlpha,
    MTLBlendFactorDestinationColor,
    MTLBlendFactorOneMinusDestinationColor,
    MTLBlendFactorDestinationAlpha,
    MTLBlendFactorOneMinusDestinationAlpha,
    MTLBlendFactorSourceAlphaSaturated,
};

enum MTLBlendOperation : uint32_t
{
    MTLBlendOperationAdd = 0,
    MTLBlendOperationSubtract,
    MTLBlendOperationReverseSubtract,
    MTLBlendOperationMin,
    MTLBlendOperationMax,
};

enum MTLColorWriteMask : uint32_t
{
    MTLColorWriteMaskNone = 0,
    MTLColorWriteMaskAlpha = 1,
    MTLColorWriteMaskBlue = 2,
    MTLColorWriteMaskGreen = 4,
    MTLColorWriteMaskRed = 8,
    MTLColorWriteMaskAll = 15,
};

enum MTLCompareFunction : uint32_t
{
    MTLCompareFunctionNever = 0,
    MTLCompareFunctionLess,
    MTLCompareFunctionEqual,
    MTLCompareFunctionLessEqual,
    MTLCompareFunctionGreater,
    MTLCompareFunctionNotEqual,
    MTLCompareFunctionGreaterEqual,
    MTLCompareFunctionAlways,
};

enum MTLStencilOperation : uint32_t
{
    MTLStencilOperationKeep = 0,
    MTLStencilOperationZero,
    MTLStencilOperationReplace,
    MTLStencilOperationIncrementClamp,
    MTLStencilOperationDecrementClamp,
    MTLStencilOperationInvert,
    MTLStencilOperationIncrementWrap,
    MTLStencilOperationDecrementWrap,
};

enum MTLCullMode : uint32_t
{
    MTLCullModeNone = 0,
    MTLCullModeFront,
    MTLCullModeBack,
};

enum MTLWinding : uint32_t
{
    MTLWindingClockwise = 0,
    MTLWindingCounterClockwise,
};

enum MTLTriangleFillMode : uint32_t
{
    MTLTriangleFillModeFill = 0,
    MTLTriangleFillModeLines,
};

enum MTLPrimitiveType : uint32_t
{
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine,
    MTLPrimitiveTypeLineStrip,
    MTLPrimitiveTypeTriangle,
    MTLPrimitiveTypeTriangleStrip,
};

enum MTLIndexType : uint32_t
{
    MTLIndexTypeUInt16 = 0,
    MTLIndexTypeUInt32,
};

// The device code writes these as numbers: DontCare 0, Load 1, Clear 2;
// DontCare 0, Store 1, MultisampleResolve 2.
enum MTLLoadAction : uint32_t
{
    MTLLoadActionDontCare = 0,
    MTLLoadActionLoad = 1,
    MTLLoadActionClear = 2,
};

enum MTLStoreAction : uint32_t
{
    MTLStoreActionDontCare = 0,
    MTLStoreActionStore = 1,
    MTLStoreActionMultisampleResolve = 2,
};

enum MTLSamplerMinMagFilter : uint32_t
{
    MTLSamplerMinMagFilterNearest = 0,
    MTLSamplerMinMagFilterLinear,
};

enum MTLSamplerMipFilter : uint32_t
{
    MTLSamplerMipFilterNotMipmapped = 0,
    MTLSamplerMipFilterNearest,
    MTLSamplerMipFilterLinear,
};

enum MTLSamplerAddressMode : uint32_t
{
    MTLSamplerAddressModeClampToEdge = 0,
    MTLSamplerAddressModeRepeat = 2,
};

enum MTLVertexFormat : uint32_t
{
    MTLVertexFormatInvalid = 0,
    MTLVertexFormatUChar2,
    MTLVertexFormatUChar3,
    MTLVertexFormatUChar4,
    MTLVertexFormatUChar4Normalized,
    MTLVertexFormatHalf2,
    MTLVertexFormatHalf3,
    MTLVertexFormatHalf4,
    MTLVertexFormatFloat,
    MTLVertexFormatFloat2,
    MTLVertexFormatFloat3,
    MTLVertexFormatFloat4,
};
// Bytes one attribute of the format reads (0 for invalid).
int MTLVertexFormatSize(MTLVertexFormat format);

// The device code writes the step functions as numbers: 0 constant, 1 per
// vertex.
enum MTLVertexStepFunction : uint32_t
{
    MTLVertexStepFunctionConstant = 0,
    MTLVertexStepFunctionPerVertex = 1,
};

// Buffer, texture and sampler argument tables hold 31 entries.
enum { kMTLMaxBindIndex = 31 };
// Vertex descriptors hold 31 attributes and 31 layouts.
enum { kMTLMaxVertexAttributes = 31 };
enum { kMTLMaxColorAttachments = 4 };

struct MTLOrigin
{
    uint64_t x = 0, y = 0, z = 0;
};
struct MTLSize
{
    uint64_t width = 0, height = 0, depth = 0;
};
struct MTLRegion
{
    MTLOrigin origin;
    MTLSize size;
};
inline MTLRegion MTLRegionMake3D(uint64_t x, uint64_t y, uint64_t z, uint64_t w, uint64_t h, uint64_t d)
{
    MTLRegion r;
    r.origin = {x, y, z};
    r.size = {w, h, d};
    return r;
}
inline MTLRegion MTLRegionMake2D(uint64_t x, uint64_t y, uint64_t w, uint64_t h) { return MTLRegionMake3D(x, y, 0, w, h, 1); }

struct MTLViewport
{
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};
struct MTLScissorRect
{
    uint64_t x = 0, y = 0, width = 0, height = 0;
};
struct MTLClearColor
{
    double red = 0, green = 0, blue = 0, alpha = 0;
};
inline MTLClearColor MTLClearColorMake(double r, double g, double b, double a) { return MTLClearColor{r, g, b, a}; }

// The byte written over attachment contents a pass is told it need not load
// or store, so a missing load or store action shows in read-backs.
enum { kMTLPoisonByte = 0xCD };
