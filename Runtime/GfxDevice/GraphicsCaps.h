#pragma once
#include <cstdint>
#include <string>

// What the active graphics device can do: constructed with conservative
// defaults at start, filled by the initialisation of whichever device is
// created, completed by UpdateDerivedFlags, then read everywhere a feature
// depends on the hardware.
enum
{
    kTexFormatSupportCount = 64,     // texture format codes indexing textureFormatSupported
    kRenderTextureFormatCount = 20,  // render-texture format codes 0-19
};

enum RenderTextureFormatCode
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
};

// Every field after the description texts: numbers and flags only, so the
// record copies as bytes (the remote device client receives it that way).
struct GraphicsCapsValues
{
    GraphicsCapsValues();

    // Format codes come from data: codes outside the tables count as
    // unsupported instead of indexing past them.
    bool IsTextureFormatSupported(int format) const
    {
        return format >= 0 && format < kTexFormatSupportCount && textureFormatSupported[format];
    }
    bool IsRenderTextureFormatSupported(int format) const
    {
        return format >= 0 && format < kRenderTextureFormatCount && renderTextureFormatSupported[format];
    }

    int64_t driverVersionNumber = 0;

    int32_t shaderLevel = 20; // 20 = level 2.0, 30 = level 3.0
    float videoMemoryMB = 16.0f;
    int32_t lightLimit = 8;
    int32_t anisotropyLimit = 1;
    int32_t textureUnitLimit = 8;      // texture image units
    int32_t textureCoordLimit = 1;
    int32_t textureImageUnitLimit = 1; // fixed-function texture units
    int32_t textureSizeLimit = 256;
    int32_t cubeMapSizeLimit = 64;
    int32_t renderbufferSizeLimit = 128; // also the render-texture size limit
    int32_t colorAttachmentLimit = 1;

    bool hasFixedFunction = true;
    bool hasAnisotropy = false;
    bool hasMipLodBias = false;
    bool hasMipMaxLevel = false;
    bool hasMultisample = false;
    bool hasMultisampleTexture = false;
    // The blend capability flags.
    bool hasSelfColorBlendFactors = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSubtract = false;
    bool hasBlendMinMax = false;
    bool hasBlendLogicOps = false;
    bool hasRenderTextureMipMaps = false;

    bool textureFormatSupported[kTexFormatSupportCount];
    bool renderTextureFormatSupported[kRenderTextureFormatCount];

    bool has3DTexture = false;
    int32_t npotTextureSupport = 0;       // 1 restricted, 2 full
    int32_t npotRenderTextureSupport = 0; // 1 restricted, 2 full
    int32_t maxMRTFlag = 1;               // the Metal device sets 0
    bool hasSRGB = false;
    bool hasRenderTexture = false;
    bool hasRenderToCubemap = false;
    bool hasPackedDepthStencil = false;
    bool hasPackedDepthStencilTexture = false;
    bool hasDepthTexture = false;
    bool hasDepthStencilTexture = false;
    bool hasShadowSamplers = false;
    bool shadowCollectorFlag = true;
    bool renderLoopFlagA = true;
    bool hasGrabPass = true;
    bool clearOnDiscard = false;
    bool hasTwoSidedStencil = false;
    bool hasHalfFloatVertex = false;
    bool meshFlagA = false;
    bool renderLoopFlagB = false;

    int32_t vertexAttribLimit = 0;
    int32_t varyingVectorLimit = 0;
    int32_t sampleLimit = 0;
    int32_t vertexTextureUnitLimit = 0;
    uint32_t sampleLimitQuery = 0;
    uint32_t halfFloatType = 0;

    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isMaliEmulator = false;
    bool hasProgramBinary = false;
    bool usesGLSL300 = false;
    bool hasDebugMarker = false;
    bool useHighpInFragment = false;
    bool useMapBufferRangeUpdates = false;
    bool hasAlphaTestQCOM = false;
    bool hasKhrDebug = false;
    bool singleDynamicBuffer = false;
    bool dropTinyAlphaTest = false;
    bool useClientArraysForDynamic = false;
    bool useClientIndexArrays = false;
    bool hasDepth24 = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasDiscardFramebuffer = false;
    bool hasHalfFloatLinear = false;
    bool hasAppleMultisample = false;
    bool hasRenderToTextureMultisample = false;
    bool maskedMultisampleWorkaround = false;
    bool finishBeforeTextureReupload = false;
    bool smallDynamicInBuffers = false;
    bool hasDepthNonlinear = false;
    bool hasDrawBuffers = false;
    int32_t uniformBlockSizeLimit = 0;
    int32_t vertexUniformComponentLimit = 0;
    bool useMappedDynamicBuffers = false;
    bool gpuSkinningSupported = false;
    bool uniformBufferSkinning = false;
    bool dynamicBufferOrphaning = false;

    bool supportsDeferredLighting = false;

    // Render textures. Devices that sample a depth or shadow-map render
    // texture from the depth surface itself ("native") need no colour for
    // them; the multi-sampled-texture flag above also means an anti-aliased
    // surface is sampled directly, without a resolve surface.
    bool hasNativeDepthTexture = false;
    bool hasNativeShadowMap = false;
    bool hasRenderToCubemapMipMaps = false;
    bool hasRenderTo3DTexture = false;
    bool hasRenderTo3DMipMaps = false;
    bool hasDepthBufferAsTexture = false;
    // Rendering into a texture and sampling it agree on the vertical
    // direction: the projection is never inverted for render textures.
    bool usesNoRenderTextureFlip = false;
    bool hasFilterableHalfRenderTexture = false;
    bool hasFilterableDepthRenderTexture = false;
};

struct GraphicsCaps : GraphicsCapsValues
{
    // Called by device initialisation right after the device is created.
    void UpdateDerivedFlags();
    // The start-up support check: empty means the device is accepted.
    std::string GetUnsupportedReason() const { return std::string(); }

    std::string rendererName;
    std::string vendorName;
    std::string versionName;
    std::string fullVersion;
    std::string driverVersion;
};

extern GraphicsCaps gGraphicsCaps;

// Physical memory in megabytes for the deferred-lighting decision; 0 when it
// cannot be determined, and then asked for again on the next call. The host
// installs its query; a new query is asked afresh.
using PhysicalMemoryQuery = int32_t (*)();
void SetPhysicalMemoryQuery(PhysicalMemoryQuery query);
int32_t GetPhysicalMemoryMB();

// Whether a space-separated extension list names an extension: a name counts
// only where it starts the list or follows a space and ends the list or
// precedes a space.
bool HasExtensionWord(const char* extensionList, const char* name);

// The OpenGL ES driver's extension list, fetched on first use and kept; the GL
// layer installs the fetcher. No fetcher or no answer: every query is false
// and the next one asks again.
using GLExtensionStringQuery = const char* (*)();
void SetGLExtensionStringQuery(GLExtensionStringQuery query);
bool QueryGLExtension(const char* name);
