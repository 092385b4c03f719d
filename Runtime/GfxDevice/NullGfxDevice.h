#pragma once
#include <cstring>
#include <map>
#include <type_traits>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/VBO.h"

// The zero result of an operation's return type: what a device answers where
// it has nothing to say.
template<class T>
inline T GfxNullResult()
{
    if constexpr (!std::is_void_v<T>)
        return T{};
}
template<>
DynamicVBO& GfxNullResult<DynamicVBO&>();

// Every required operation with a body that does nothing and answers zero,
// generated from the operation list: the do-nothing half of the null device,
// and a base for test doubles. Real devices never derive from it: they derive
// from GfxThreadableDevice, where every required operation is pure, so one
// they forget fails to build (a table test lists what each device implements).
class GfxDeviceNullDefaults : public GfxThreadableDevice
{
public:
#define GFX_NULL_DEFAULT_Required(ret, name, params) ret name params override { return GfxNullResult<ret>(); }
#define GFX_NULL_DEFAULT_Base(ret, name, params)
#define GFX_DEVICE_OP(order, command, kind, impl, ret, name, params, args) GFX_NULL_DEFAULT_##impl(ret, name, params)
#define GFX_THREADABLE_OP(order, command, kind, impl, ret, name, params, args) GFX_NULL_DEFAULT_##impl(ret, name, params)
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef GFX_DEVICE_OP
#undef GFX_THREADABLE_OP
#undef GFX_NULL_DEFAULT_Required
#undef GFX_NULL_DEFAULT_Base
};

// The device of -batchmode and of tests: keeps every state the interface can
// be asked about, caches state objects, counts statistics, and draws nothing.
class NullGfxDevice : public GfxDeviceNullDefaults
{
public:
    NullGfxDevice();
    ~NullGfxDevice() override;

    // What the player prints at start-up.
    const char* GetRendererName() const { return "Null Device"; }
    const char* GetVendorName() const { return "Tevlo"; }
    const char* GetVersionName() const { return "NullGfxDevice 1.0"; }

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
    void SetUserBackfaceMode(bool enable) override { m_UserBackfaceMode = enable; }
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_World; }
    const float* GetViewMatrix() const override { return m_BuiltinParamValues.matrices[kShaderMatView]; }
    const float* GetProjectionMatrix() const override { return m_BuiltinParamValues.matrices[kShaderMatProj]; }
    const float* GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }
    void SetNormalizationBackface(int32_t mode, bool oddNegativeScale) override;
    void SetInvertProjectionMatrix(bool enable) override;

    void SetFFLighting(bool on, bool separateSpecular, int32_t colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GetViewport(int32_t outValues[4]) const override;
    void SetScissorRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(int32_t outValues[4]) const override;

    TextureCombinersHandle CreateTextureCombiners(int32_t count, const TextureCombinerDesc* texEnvs,
        const Prismcode::PropertySheet* props, bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    bool IsShaderActive(ShaderType type) const override;

    void DisableLights(int32_t startLight) override;
    void SetLight(int32_t light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples, int32_t depth,
        TextureDimension dim, int32_t format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
        TextureDimension dim, int32_t depthFormat, UInt32 createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel, int32_t face) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    int32_t GetCurrentTargetWidth() const override;
    int32_t GetCurrentTargetHeight() const override;

    void UploadTexture2D(TextureID texture, TextureDimension dimension, const UInt8* srcData, int32_t srcSize, int32_t width,
        int32_t height, int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t skipMipLevels, int32_t usageMode,
        int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t mipLevel, int32_t x, int32_t y,
        int32_t width, int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t faceDataSize, int32_t size,
        int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height, int32_t depth,
        int32_t format, int32_t mipCount, UInt32 uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    bool ShouldPresentAtEndOfFrame() const override { return true; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override;
    bool IsValidState() override { return true; }

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    void BeforeDrawCall(bool immediateMode) override { ++m_BeforeDrawCalls; }

    void SetTextureCombinersThreadable(const TextureCombinersHandle& textureCombiners, const Prismcode::TextureBinding* texEnvData,
        const float texColors[][4]) override
    {
    }
    void SetShadersThreadable(const ChannelBindings* channels, GpuProgram* const programs[kShaderTypeCount],
        const GpuProgramParameters* const params[kShaderTypeCount], const UInt8* const paramsBuffer[kShaderTypeCount]) override;

    // What the null device was asked, for tests and the headless player.
    struct ImmediateVertexRecord
    {
        float position[3];
        float normal[3];
        float color[4];
        float texCoords[kMaxSupportedTextureCoords][3];
    };
    struct ImmediateBatch
    {
        GfxPrimitiveType type = kPrimitiveTriangles;
        std::vector<ImmediateVertexRecord> vertices;
    };
    const ImmediateBatch& GetLastImmediateBatch() const { return m_LastImmediate; }
    int GetPresentedFrameCount() const { return m_PresentedFrames; }
    int GetBeforeDrawCallCount() const { return m_BeforeDrawCalls; }
    const DeviceBlendState* GetCurrentBlendState() const { return m_CurrentBlend; }
    const DeviceDepthState* GetCurrentDepthState() const { return m_CurrentDepth; }
    const DeviceStencilState* GetCurrentStencilState() const { return m_CurrentStencil; }
    const DeviceRasterState* GetCurrentRasterState() const { return m_CurrentRaster; }
    float GetAlphaRef() const { return m_AlphaRef; }
    int32_t GetStencilRef() const { return m_StencilRef; }
    int32_t GetNormalizationMode() const { return m_NormalizationMode; }
    bool GetOddNegativeScale() const { return m_OddNegativeScale; }
    bool IsLightEnabled(int light) const { return light >= 0 && light < kMaxSupportedVertexLights && m_LightEnabled[light]; }
    int GetLightLimit() const;

    // Counts a draw of the immediate, buffer or dynamic paths.
    void CountDraw(int32_t indexOrVertexCount, int32_t vertexCount, GfxPrimitiveType topology)
    {
        m_Stats.AddDrawCall(indexOrVertexCount, vertexCount, topology);
    }

private:
    template<class Desc, class State>
    struct StateCache
    {
        struct Less
        {
            bool operator()(const Desc& a, const Desc& b) const { return std::memcmp(&a, &b, sizeof(Desc)) < 0; }
        };
        std::map<Desc, State*, Less> states;
        const State* Get(const Desc& desc);
        ~StateCache();
    };

    void UpdateDeviceProjection();
    void RegisterTextureUpload(TextureID texture);

    StateCache<BlendStateDesc, DeviceBlendState> m_BlendStates;
    StateCache<DepthStateDesc, DeviceDepthState> m_DepthStates;
    StateCache<StencilStateDesc, DeviceStencilState> m_StencilStates;
    StateCache<RasterStateDesc, DeviceRasterState> m_RasterStates;
    const DeviceBlendState* m_CurrentBlend = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    float m_AlphaRef = 0.0f;
    int32_t m_StencilRef = 0;
    bool m_UserBackfaceMode = false;
    bool m_Wireframe = false;

    float m_World[16];
    float m_DeviceProjection[16];
    int32_t m_NormalizationMode = 0;
    bool m_OddNegativeScale = false;

    int32_t m_Viewport[4] = {0, 0, 0, 0};
    int32_t m_ScissorRect[4] = {0, 0, 0, 0};
    bool m_ScissorEnabled = false;
    bool m_LightEnabled[kMaxSupportedVertexLights] = {};
    bool m_ActiveShaders[kShaderTypeCount] = {};

    RenderSurfaceHandle m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceHandle m_ActiveDepth = nullptr;

    ImmediateBatch m_Immediate;
    ImmediateBatch m_LastImmediate;
    ImmediateVertexRecord m_CurrentVertex;
    bool m_InImmediate = false;

    DynamicVBO* m_DynamicVBO = nullptr;
    int m_PresentedFrames = 0;
    int m_BeforeDrawCalls = 0;
};
