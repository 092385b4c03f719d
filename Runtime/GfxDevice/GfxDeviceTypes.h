#pragma once
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/TransformType.h"

// The records and enumerations that cross the graphics device interface.
// Enumeration values are stored in records and travel in the threaded command
// stream, so none of them may be renumbered.

typedef uint8_t UInt8;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;

// Types the interface names: the shader system's sheets and texture
// environments, which the device only passes on, and this layer's records
// that have headers of their own.
namespace Prismcode
{
class PropertySheet;
class TexEnv;
struct StateValue;
struct StateColor;
struct TextureBinding; // the 80-byte per-stage texture binding record
}
struct TextureCombinerDesc; // one 56-byte texture-combiner stage description
struct GpuProgramSet;
class GpuProgram;
class GpuProgramParameters;
struct CreateGpuProgramOutput;
class ShaderPropertyBlock;
class ImageRef;
struct SkinMeshInfo;
struct SpriteVertex;
struct BoneInfluence;
class GPUSkinningInfo;
class VBO;
class DynamicVBO;
struct VertexBufferData;
struct IndexBufferData;
struct ChannelBindings;
struct ColorRGBA32;
class RenderSurfaceBase;

enum GfxCompareFunc : int32_t
{
    kFuncDisabled = 0,
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGEqual = 7,
    kFuncAlways = 8,
    kFuncCount
};

enum GfxBlendMode : int32_t
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
    kBlendCount
};

// Descriptions may carry values up to 20; back ends translate 0-4 only.
enum GfxBlendOp : int32_t
{
    kBlendOpAdd = 0,
    kBlendOpSub = 1,
    kBlendOpRevSub = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpCount
};

enum GfxStencilOp : int32_t
{
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpIncrSat = 3,
    kStencilOpDecrSat = 4,
    kStencilOpInvert = 5,
    kStencilOpIncrWrap = 6,
    kStencilOpDecrWrap = 7,
    kStencilOpCount
};

enum GfxCullMode : int32_t
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
    kCullCount
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
    kPrimitiveTypeCount
};

enum GfxFogMode : int32_t
{
    kFogUnknown = -1, // forces the next EnableFog through to the API
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
    kFogModeCount
};

enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
};

enum TextureFilterMode : int32_t
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

enum TextureWrapMode : int32_t
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
};

enum ImmediateShapeType : int32_t
{
    kShapeCube = 0,
    kShapeDodecahedron = 1,
};

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};


// Shader stage kinds; a pass has at most one program of each.
enum ShaderType : int32_t
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6,
};

// Renderer ids kept by every device (10 is accepted wherever 8 is, for
// program text).
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNone = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES20Desktop = 10,
    kGfxRendererOpenGLES30 = 11,
    kGfxRendererMetal = 16,
};

enum
{
    kMaxSupportedTextureUnits = 8,
    kMaxSupportedTextureCoords = 8,
    kMaxSupportedRenderTargets = 4,
    kMaxSupportedVertexLights = 8,
};

// Handles. Texture ids are issued from 11 on; ids up to 10 are never issued.
typedef int32_t TextureID;
typedef int32_t ComputeBufferID;
typedef RenderSurfaceBase* RenderSurfaceHandle;
typedef void* TextureCombinersHandle;
typedef void* ComputeProgramHandle;
typedef void* ConstantBufferHandle;

// The neutral description: One, Zero, One, Zero, Add, Add, all channels, no
// alpha test, no alpha-to-mask.
struct BlendStateDesc
{
    int32_t srcBlend = kBlendOne;
    int32_t dstBlend = kBlendZero;
    int32_t srcBlendAlpha = kBlendOne;
    int32_t dstBlendAlpha = kBlendZero;
    int32_t blendOp = kBlendOpAdd;
    int32_t blendOpAlpha = kBlendOpAdd;
    // Bit value 8 red, 4 green, 2 blue, 1 alpha.
    int32_t renderTargetWriteMask = 15;
    int32_t alphaTest = kFuncDisabled;
    // Only the first byte of the last slot is meaningful; the rest stays zero
    // so that whole-record comparison and hashing work.
    bool alphaToMask = false;
    uint8_t padding[3] = {0, 0, 0};
};

struct DepthStateDesc
{
    bool depthWrite = true;
    uint8_t padding[3] = {0, 0, 0};
    int32_t depthFunc = kFuncLEqual; // 0 turns the depth test off
};

struct StencilStateDesc
{
    bool stencilEnable = false;
    uint8_t readMask = 255;
    uint8_t writeMask = 255;
    uint8_t padding = 0;
    int32_t stencilFuncFront = kFuncAlways;
    int32_t stencilPassOpFront = kStencilOpKeep;
    int32_t stencilFailOpFront = kStencilOpKeep;
    int32_t stencilZFailOpFront = kStencilOpKeep;
    int32_t stencilFuncBack = kFuncAlways;
    int32_t stencilPassOpBack = kStencilOpKeep;
    int32_t stencilFailOpBack = kStencilOpKeep;
    int32_t stencilZFailOpBack = kStencilOpKeep;
};

struct RasterStateDesc
{
    int32_t cullMode = kCullBack;
    int32_t depthBias = 0;            // constant units
    float slopeScaledDepthBias = 0.0f; // slope factor
};

// Device state objects begin with their description; a back end may keep its
// translated API values after it. They are owned by the device for its whole
// life and compared by address.
struct DeviceBlendState
{
    explicit DeviceBlendState(const BlendStateDesc& d) : sourceState(d) {}
    BlendStateDesc sourceState;
};
struct DeviceDepthState
{
    explicit DeviceDepthState(const DepthStateDesc& d) : sourceState(d) {}
    DepthStateDesc sourceState;
};
struct DeviceStencilState
{
    explicit DeviceStencilState(const StencilStateDesc& d) : sourceState(d) {}
    StencilStateDesc sourceState;
};
struct DeviceRasterState
{
    explicit DeviceRasterState(const RasterStateDesc& d) : sourceState(d) {}
    RasterStateDesc sourceState;
};

struct GfxFogParams
{
    int32_t fogMode = kFogDisabled;
    float color[4] = {0, 0, 0, 0};
    float start = 0.0f;
    float end = 0.0f;
    float density = 0.0f;
};

struct GfxVertexLight
{
    float position[4] = {0, 0, 0, 1}; // for a directional light its direction in x, y, z
    float spotDirection[4] = {0, 0, 1, 0};
    float color[4] = {0, 0, 0, 0};
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = -1.0f; // degrees; 0 or less is not a spot light
    int32_t type = 0;        // 1 directional
};
enum { kLightDirectional = 1 };

// These records are copied byte for byte into the threaded command stream;
// they hold no pointers, so their sizes are the same on every target.
static_assert(sizeof(BlendStateDesc) == 36);
static_assert(sizeof(DepthStateDesc) == 8);
static_assert(sizeof(StencilStateDesc) == 36);
static_assert(sizeof(RasterStateDesc) == 12);
static_assert(sizeof(GfxFogParams) == 32);
static_assert(sizeof(GfxVertexLight) == 64);

inline const char* GetGfxPrimitiveTypeName(GfxPrimitiveType type)
{
    switch (type)
    {
    case kPrimitiveTriangles: return "Triangles";
    case kPrimitiveTriangleStrip: return "TriangleStrip";
    case kPrimitiveQuads: return "Quads";
    case kPrimitiveLines: return "Lines";
    case kPrimitiveLineStrip: return "LineStrip";
    case kPrimitivePoints: return "Points";
    default: return "Unknown";
    }
}

// Primitives drawn from n indices or vertices of a topology, counted as the
// statistics count triangles. Never negative: a strip of fewer than two
// vertices draws nothing.
inline int32_t GetPrimitiveCount(int32_t n, GfxPrimitiveType topology)
{
    if (n <= 0)
        return 0;
    switch (topology)
    {
    case kPrimitiveTriangles: return n / 3;
    case kPrimitiveTriangleStrip: return n > 2 ? n - 2 : 0;
    case kPrimitiveQuads: return (n / 4) * 2;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return n - 1;
    case kPrimitivePoints: return n;
    default: return 0;
    }
}

// Where PresentToTarget sends a frame instead of the device's own surface.
// Its contents belong to the back end that presents it; the threaded client
// carries the 40 bytes as they lie.
struct GfxPresentTarget
{
    uint64_t words[5] = {0, 0, 0, 0, 0};
};
static_assert(sizeof(GfxPresentTarget) == 40, "a present target travels as 40 bytes");
