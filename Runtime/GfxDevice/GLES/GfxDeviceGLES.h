#pragma once
#include <cstring>
#include <map>
#include "Platform/GLES/GLESHeaders.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/GLES/ConstantBuffersGLES.h"

class GLESDisplaySurface;
class RenderTargetsGLES2;
struct RenderTargetStateGLES30;

// State objects of the GLES devices: the description, then the GL values
// translated once when the object is made.
struct CachedBlendStateGLES : DeviceBlendState
{
    explicit CachedBlendStateGLES(const BlendStateDesc& d);
    GLenum srcColor, dstColor, srcAlpha, dstAlpha;
    GLenum colorOp, alphaOp;
    bool minMax; // an op needs the min/max equations
    bool noBlending;
    int32_t alphaTest; // engine compare value, in range
};
struct CachedDepthStateGLES : DeviceDepthState
{
    CachedDepthStateGLES(const DepthStateDesc& d, bool es3);
    GLenum glFunc;
    int32_t func; // engine compare value, in range
};
struct CachedStencilStateGLES : DeviceStencilState
{
    CachedStencilStateGLES(const StencilStateDesc& d, bool es3);
    GLenum frontFunc, frontFail, frontZFail, frontPass;
    GLenum backFunc, backFail, backZFail, backPass;
};
struct CachedRasterStateGLES : DeviceRasterState
{
    explicit CachedRasterStateGLES(const RasterStateDesc& d) : DeviceRasterState(d) {}
};

// The GL values the device last issued ("unknown" after InvalidateState, so
// that the next request always issues its call).
struct GLESStateCache
{
    int32_t blending = -1;
    int32_t srcColor = -1, dstColor = -1, srcAlpha = -1, dstAlpha = -1;
    int32_t colorOp = -1, alphaOp = -1;
    int32_t colorMask = -1;
    int8_t alphaFunc = -1;
    float alphaRef = -1.0f;
    int32_t cullMode = -1;
    float polygonOffsetFactor = -1000.0f;
    float polygonOffsetUnits = -1000.0f;
    int32_t scissor = -1;
    int32_t scissorRect[4] = {0, 0, 0, 0};
    int32_t viewport[4] = {0, 0, 0, 0};
    bool mirrored = false;
    bool userBackface = false;
    int32_t normalization = -1;
    int32_t activeTextureUnit = -1;
    int32_t program = -1;
    int32_t stencilRef = -1;
    uint32_t dirtyMatrices = 0;

    const CachedBlendStateGLES* blendState = nullptr;
    const CachedDepthStateGLES* depthState = nullptr;
    const CachedStencilStateGLES* stencilState = nullptr;
    const CachedRasterStateGLES* rasterState = nullptr;

    ConstantBuffersGLES constantBuffers;
};

enum
{
    kGLESDirtyWorld = 1,
    kGLESDirtyView = 2,
    kGLESDirtyProjection = 4,
};

struct GLESDrawState;

// What the ES 2.0 and ES 3.0 devices share; each twin adds its differences.
class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    ~GfxDeviceGLES() override;

    // Draw set-up and fixed-function state (DrawSetupGLES.cpp).
    void SetFFLighting(bool on, bool separateSpecular, int32_t colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetAmbient(const float ambient[4]) override;
    void DisableLights(int32_t startLight) override;
    void SetLight(int32_t light, const GfxVertexLight& data) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    void SetTexture(ShaderType shaderType, int32_t unit, int32_t samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int32_t anisoLevel,
        bool hasMipMap, int32_t colorSpace) override;
    void SetTextureTransform(int32_t unit, TextureDimension dim, int32_t texGen, bool identity, const float matrix[16]) override;
    TextureCombinersHandle CreateTextureCombiners(int32_t count, const TextureCombinerDesc* texEnvs, const Prismcode::PropertySheet* props,
        bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Prismcode::PropertySheet* props) override;
    void SetTextureCombinersThreadable(const TextureCombinersHandle& textureCombiners, const Prismcode::TextureBinding* texEnvData,
        const float texColors[][4]) override;
    void SetShadersThreadable(const ChannelBindings* channels, GpuProgram* const programs[kShaderTypeCount],
        const GpuProgramParameters* const params[kShaderTypeCount], const UInt8* const paramsBuffer[kShaderTypeCount]) override;
    bool IsShaderActive(ShaderType type) const override;
    // Programs made here create their uniform-block buffers on this device.
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override;
    // Builds a GLSL program's fog variant and fills that fog mode's list.
    void CreateShaderParameters(GpuProgramSet* program, GfxFogMode fogMode) override;
    // The shader system frees the set after this: nothing of it may stay
    // current.
    void DestroySubProgram(GpuProgramSet* subprogram) override;
    bool IsPositionRequiredForTexGen(int32_t unit) const override;
    bool IsNormalRequiredForTexGen(int32_t unit) const override;
    bool IsPositionRequiredForTexGenAny() const override;
    bool IsNormalRequiredForTexGenAny() const override;
    void BeforeDrawCall(bool immediateMode) override;
    void* GetNativeTexturePointer(TextureID id) override;
    // Vertex buffers (VertexBufferGLES.cpp, DynamicVBOGLES.cpp).
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    // Immediate mode (ImmediateModeGLES.cpp).
    void ImmediateVertex(float x, float y, float z) override;
    // The bytes of one immediate-mode vertex as this device uploads it.
    size_t ImmediateVertexBytes() const;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    // What the GLES devices do not have: sRGB writes, wireframe, texture
    // labels and surface flags.
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetTextureName(TextureID, const char*) override {}
    void SetSurfaceFlags(RenderSurfaceHandle, UInt32, UInt32) override {}
    // The projection is never flipped here: the shaders' projection and the
    // matrix behind the MVP stay the same matrix.
    void SetInvertProjectionMatrix(bool) override {}

    GLESDrawState& GetDrawState() { return *m_Draw; }
    const GLESDrawState& GetDrawState() const { return *m_Draw; }
    // What the vertex buffers report before a draw.
    void SetVertexColorBound(bool bound);
    void SetDrawPrimitiveType(int32_t type);
    // Unit 0 was rebound behind the cache (texture uploads).
    void ForgetTextureUnitBinding(int32_t unit);
    // Empties the generated-program caches (resource reloads, destruction).
    void ClearFixedFunctionPrograms();

    void InvalidateState() override;
    void Clear(UInt32 clearFlags, const float color[4], float depth, int32_t stencil) override;
    const DeviceBlendState* CreateBlendState(const BlendStateDesc& state) override;
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& state) override;
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& state) override;
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetNormalizationBackface(int32_t mode, bool oddNegativeScale) override;

    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_World; }
    const float* GetViewMatrix() const override { return m_BuiltinParamValues.matrices[kShaderMatView]; }
    const float* GetProjectionMatrix() const override { return m_BuiltinParamValues.matrices[kShaderMatProj]; }
    const float* GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }

    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GetViewport(int32_t outValues[4]) const override;
    void SetScissorRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissor == 1; }
    void GetScissorRect(int32_t outValues[4]) const override;

    bool ShouldPresentAtEndOfFrame() const override { return true; }
    void PresentFrame() override;
    void FinishRendering() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void EndExternalRendering() override { InvalidateState(); }
    // Texture uploads (TexturesGLES.cpp).
    void DeleteTexture(TextureID texture) override;
    RenderSurfaceHandle GetBackBufferColorSurface() const override { return m_BackBufferColor; }

    bool IsES3() const { return m_IsES3; }
    const GLESStateCache& GetStateCache() const { return m_State; }
    ConstantBuffersGLES& GetConstantBuffers() { return m_State.constantBuffers; }
    // The render-target side the state code asks about; the surfaces of the
    // render-target code set it.
    void SetActiveTargetHasColor(bool hasColor) { m_ActiveTargetHasColor = hasColor; }
    void SetActiveTargetSamples(int32_t samples) { m_ActiveTargetSamples = samples; }
    // Render targets (RenderTargetsGLES.cpp). Binds a texture on unit 0 for
    // the render-surface code, keeping the unit cache right.
    void BindTextureUnit0GLES(GLenum target, GLuint name);
    // Binds the active target where its binding was deferred (ES 2.0); every
    // clear, draw and read-back calls it first.
    virtual void EnsureRenderTargetBound() {}

protected:
    explicit GfxDeviceGLES(bool es3);
    // The constructor steps after the base: the message, the resets, the
    // base record and the back-buffer surfaces.
    void ConstructCommon(const char* message, GfxDeviceRenderer renderer);
    void ApplyFrontFace();
    void InstallDepthState(bool write);

    template<class Desc, class State>
    struct StateMap
    {
        struct Less
        {
            bool operator()(const Desc& a, const Desc& b) const { return std::memcmp(&a, &b, sizeof(Desc)) < 0; }
        };
        std::map<Desc, State*, Less> states;
        ~StateMap();
    };

    bool m_IsES3;
    GLESStateCache m_State;
    StateMap<BlendStateDesc, CachedBlendStateGLES> m_BlendStates;
    StateMap<DepthStateDesc, CachedDepthStateGLES> m_DepthStates;
    StateMap<StencilStateDesc, CachedStencilStateGLES> m_StencilStates;
    StateMap<RasterStateDesc, CachedRasterStateGLES> m_RasterStates;
    bool m_ActiveTargetHasColor = true;
    int32_t m_ActiveTargetSamples = 1;
    float m_World[16];
    float m_DeviceProjection[16];
    int32_t m_Viewport[4] = {0, 0, 0, 0};
    int32_t m_Scissor[4] = {0, 0, 0, 0};
    RenderSurfaceBase m_DisplayColor;
    RenderSurfaceBase m_DisplayDepth;
    GLESDrawState* m_Draw = nullptr;
    // The draw set-up's part of InvalidateState and of the destructor.
    void InvalidateDrawState();
    void DestroyDrawState();
};

// What the back buffer is made of: the shell's framebuffer the display
// binds, its colour and depth renderbuffers (0: a texture or none), their
// size, formats and samples.
struct BackBufferGLES
{
    GLuint framebuffer = 0;
    GLuint colorRenderbuffer = 0;
    GLuint depthRenderbuffer = 0;
    int width = 0;
    int height = 0;
    GLenum colorFormat = 0;
    GLenum depthFormat = 0;
    int samples = 1;
};

class GfxDeviceGLES20 final : public GfxDeviceGLES
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ReloadResources() override;
    // Binds the active target, whose binding may have been deferred.
    void BeginExternalRendering() override { EnsureRenderTargetBound(); }
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const UInt8* srcData, int32_t srcSize, int32_t width,
        int32_t height, int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t skipMipLevels, int32_t usageMode,
        int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t mipLevel, int32_t x, int32_t y,
        int32_t width, int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t faceDataSize, int32_t size,
        int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height, int32_t depth,
        int32_t format, int32_t mipCount, UInt32 uploadFlags) override;
    bool ReadbackImage(ImageRef& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
        int32_t destY) override;
    // Render targets, frames and read-backs (RenderTargetsGLES.cpp).
    void BeginFrame() override;
    void EndFrame() override;
    void EnsureRenderTargetBound() override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples, int32_t depth,
        TextureDimension dim, int32_t format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
        TextureDimension dim, int32_t depthFormat, UInt32 createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel,
        int32_t face) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, UInt8* rgba32) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int32_t x, int32_t y, int32_t width,
        int32_t height) override;
    // The back buffer's format when render textures of it can be made, else
    // ARGB32; HDR: ARGBHalf when supported, else the default.
    int32_t GetDefaultRenderTextureFormat() const override;
    int32_t GetDefaultHDRRenderTextureFormat() const override;
    // No GPU skinning on ES 2.0: callers skin on the CPU.
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int32_t, const float[][16]) override {}
    RenderTargetsGLES2& GetRenderTargets() { return *m_Targets; }
    // The back buffer's surfaces take the rebuilt display surface.
    void SetBackBufferFromDisplay(const GLESDisplaySurface& display);
    // The same from a description of the shell's buffers; bound at once
    // with `bind`, else when next drawn into.
    void SetBackBuffer(const BackBufferGLES& buffers, bool bind);
    // After a context loss: the surfaces' framebuffers and the auxiliary names.
    void ForgetRenderTargetObjects();

private:
    void InitRenderTargets();
    void ShutdownRenderTargets();
    void UpdateActiveTargetFlags();
    // Makes the first `count` auxiliary framebuffer names exist (only with
    // render-texture support).
    void EnsureAuxiliaryFramebuffers(int count);
    RenderTargetsGLES2* m_Targets = nullptr;
    GLuint m_AuxiliaryFramebuffers[2] = {0, 0};

public:
    GLuint GetAuxiliaryFramebuffer(int index) const { return m_AuxiliaryFramebuffers[index & 1]; }
};

class GfxDeviceGLES30 final : public GfxDeviceGLES
{
public:
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;
    void SetConstantBufferInfo(int32_t id, int32_t size) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ReloadResources() override;
    void BeginExternalRendering() override {}
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const UInt8* srcData, int32_t srcSize, int32_t width,
        int32_t height, int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t skipMipLevels, int32_t usageMode,
        int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t mipLevel, int32_t x, int32_t y,
        int32_t width, int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t faceDataSize, int32_t size,
        int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height, int32_t depth,
        int32_t format, int32_t mipCount, UInt32 uploadFlags) override;
    // Render targets, frames and read-backs (RenderTargetsGLES.cpp).
    void BeginFrame() override;
    void EndFrame() override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples, int32_t depth,
        TextureDimension dim, int32_t format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
        TextureDimension dim, int32_t depthFormat, UInt32 createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel,
        int32_t face) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, UInt8* rgba32) override;
    bool ReadbackImage(ImageRef& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
        int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int32_t x, int32_t y, int32_t width,
        int32_t height) override;
    RenderTargetStateGLES30& GetRenderTargets() { return *m_Targets; }
    // The back buffer's surfaces take the rebuilt display surface.
    void SetBackBufferFromDisplay(const GLESDisplaySurface& display);
    // The same from a description of the shell's buffers; with `bind` the
    // viewport also covers it.
    void SetBackBuffer(const BackBufferGLES& buffers, bool bind);
    // Transform-feedback skinning (TransformFeedbackSkinningGLES.cpp).
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int32_t boneCount, const float poses[][16]) override;

private:
    void InitRenderTargets();
    void ShutdownRenderTargets();
    void MakeCurrent(struct FramebufferGLES30* record);
    bool CaptureRegion(int x, int y, int width, int height, UInt8* dest, int64_t rowBytes);
    RenderTargetStateGLES30* m_Targets = nullptr;
};

// Bind the shell's context, fill gGraphicsCaps and make the device; the
// caller owns it.
GfxDevice* CreateGfxDeviceGLES20();
GfxDevice* CreateGfxDeviceGLES30();
// After a context loss: forget the render-target GL objects without GL calls.
void ForgetRenderTargetObjectsGLES2(GfxDeviceGLES20& device);
void ForgetRenderTargetObjectsGLES30(GfxDeviceGLES30& device);
// The shell rebuilt the main display surface (a new size, another
// rendering resolution): the back buffer's colour and depth surfaces are
// made over its renderbuffers at its size and formats, its framebuffer is
// what the back buffer binds, and the back buffer becomes the active target
// with a viewport over all of it. The surfaces keep their identity, so every
// holder of the back buffer's handles (cameras, the threaded client's
// records) keeps drawing into the back buffer.
void SetAndBindBackBufferSurfacesGLES2(GfxDeviceGLES20& device, const GLESDisplaySurface& display);
void SetAndBindBackBufferSurfacesGLES30(GfxDeviceGLES30& device, const GLESDisplaySurface& display);
// The one of the two the device's renderer takes; false for another device.
bool SetAndBindBackBufferSurfacesGLES(GfxDevice& device, const GLESDisplaySurface& display);
// Installs both creators in the device selection, and the host queries the
// capability detection reads.
void RegisterGLESDeviceCreators();
