#include "Runtime/GfxDevice/NullGfxDevice.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void Multiply(const float* left, const float* right, float* result)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += left[k * 4 + r] * right[c * 4 + k];
            result[c * 4 + r] = sum;
        }
}

// A vertex buffer that keeps its CPU copy (so mapping works as on the
// buffered back ends) and counts what it would draw.
class NullVBO : public BufferedVBO
{
public:
    explicit NullVBO(NullGfxDevice& device) : m_Device(device) {}

    void UpdateVertexData(const VertexBufferData& buffer) override { BufferVertexData(buffer); }
    void UpdateIndexData(const IndexBufferData& buffer) override { m_IndexCount = buffer.count > 0 ? buffer.count : 0; }
    void DrawVBO(const ChannelBindings&, UInt32, UInt32 indexCount, GfxPrimitiveType topology, UInt32, UInt32 vertexCount) override
    {
        m_Device.BeforeDrawCall(false);
        m_Device.CountDraw(int32_t(indexCount), int32_t(vertexCount), topology);
    }
    void DrawCustomIndexed(const ChannelBindings&, void*, UInt32 indexCount, GfxPrimitiveType topology, UInt32, UInt32,
        UInt32 drawVertexCount) override
    {
        m_Device.BeforeDrawCall(false);
        m_Device.CountDraw(int32_t(indexCount), int32_t(drawVertexCount), topology);
    }
    bool IsVertexBufferLost() const override { return false; }

private:
    NullGfxDevice& m_Device;
    int32_t m_IndexCount = 0;
};

class NullDynamicVBO : public DynamicVBO
{
public:
    explicit NullDynamicVBO(NullGfxDevice* device) : m_Device(device) {}

    bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode, void** outVertices,
        void** outIndices) override
    {
        if (m_LendedChunk || renderMode < 0 || renderMode >= kDrawModeCount)
            return false;
        const uint64_t stride = uint64_t(VBO::GetDefaultVertexStride(channelMask));
        const uint64_t vertexBytes = stride * maxVertices;
        const uint64_t indexBytes = uint64_t(maxIndices) * sizeof(UInt16);
        // The sizes are the caller's; refuse what no chunk could hold.
        if (vertexBytes > (uint64_t(1) << 30) || indexBytes > (uint64_t(1) << 30))
            return false;
        m_Vertices.resize(size_t(vertexBytes));
        m_Indices.resize(size_t(maxIndices));
        if (outVertices != nullptr)
            *outVertices = m_Vertices.data();
        if (outIndices != nullptr)
            *outIndices = maxIndices > 0 ? m_Indices.data() : nullptr;
        m_LastChunkChannels = channelMask;
        m_LastChunkStride = UInt32(stride);
        m_MaxVertices = maxVertices;
        m_MaxIndices = maxIndices;
        m_LastRenderMode = renderMode;
        m_LendedChunk = true;
        return true;
    }
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override
    {
        if (!m_LendedChunk)
            return;
        m_LendedChunk = false;
        // More than was reserved was never written into the chunk.
        m_LastChunkVertices = std::min(actualVertices, m_MaxVertices);
        m_LastChunkIndices = std::min(actualIndices, m_MaxIndices);
    }
    void DrawChunk(const ChannelBindings&) override
    {
        if (m_LendedChunk || m_LastChunkVertices == 0)
            return;
        const bool indexed = RenderModeNeedsIndices(m_LastRenderMode);
        if (indexed && m_LastChunkIndices == 0)
            return;
        GfxPrimitiveType topology = kPrimitiveTriangles;
        switch (m_LastRenderMode)
        {
        case kDrawTriangleStrip:
        case kDrawIndexedTriangleStrip: topology = kPrimitiveTriangleStrip; break;
        case kDrawQuads: topology = kPrimitiveQuads; break;
        case kDrawIndexedLines: topology = kPrimitiveLines; break;
        case kDrawIndexedPoints: topology = kPrimitivePoints; break;
        default: topology = kPrimitiveTriangles; break;
        }
        if (m_Device == nullptr)
            return;
        m_Device->BeforeDrawCall(false);
        const int32_t count = int32_t(indexed ? m_LastChunkIndices : m_LastChunkVertices);
        m_Device->CountDraw(count, int32_t(m_LastChunkVertices), topology);
    }

private:
    NullGfxDevice* m_Device;
    std::vector<UInt8> m_Vertices;
    std::vector<UInt16> m_Indices;
    UInt32 m_MaxVertices = 0;
    UInt32 m_MaxIndices = 0;
};

struct NullTextureCombiners
{
    int32_t count;
};

class NullRenderSurface : public RenderSurfaceBase
{
};
}

template<>
DynamicVBO& GfxNullResult<DynamicVBO&>()
{
    static NullDynamicVBO s_Dynamic(nullptr);
    return s_Dynamic;
}

template<class Desc, class State>
const State* NullGfxDevice::StateCache<Desc, State>::Get(const Desc& desc)
{
    auto it = states.find(desc);
    if (it != states.end())
        return it->second;
    State* state = TEVLO_NEW(State, kMemGfxDevice)(desc);
    states.emplace(desc, state);
    return state;
}

template<class Desc, class State>
NullGfxDevice::StateCache<Desc, State>::~StateCache()
{
    for (auto& entry : states)
        TEVLO_DELETE(entry.second, kMemGfxDevice);
}

NullGfxDevice::NullGfxDevice()
{
    m_Renderer = kGfxRendererNone;
    m_UsesOpenGLTextureCoords = false;
    std::memcpy(m_World, kIdentity, sizeof(m_World));
    std::memcpy(m_DeviceProjection, kIdentity, sizeof(m_DeviceProjection));
    std::memset(&m_CurrentVertex, 0, sizeof(m_CurrentVertex));
    m_CurrentVertex.color[0] = m_CurrentVertex.color[1] = m_CurrentVertex.color[2] = m_CurrentVertex.color[3] = 1.0f;
    m_DynamicVBO = TEVLO_NEW(NullDynamicVBO, kMemGfxDevice)(this);

    RenderSurfaceBase* color = TEVLO_NEW(NullRenderSurface, kMemGfxDevice)();
    RenderSurfaceBase* depth = TEVLO_NEW(NullRenderSurface, kMemGfxDevice)();
    color->backBuffer = depth->backBuffer = true;
    depth->colorSurface = false;
    color->width = depth->width = m_Stats.GetScreenWidth();
    color->height = depth->height = m_Stats.GetScreenHeight();
    SetBackBufferColorSurface(color);
    SetBackBufferDepthSurface(depth);
    m_ActiveColor[0] = color;
    m_ActiveDepth = depth;
    InvalidateState();
}

NullGfxDevice::~NullGfxDevice()
{
    TEVLO_DELETE(m_DynamicVBO, kMemGfxDevice);
    RenderSurfaceBase* color = GetBackBufferColorSurface();
    RenderSurfaceBase* depth = GetBackBufferDepthSurface();
    TEVLO_DELETE(color, kMemGfxDevice);
    TEVLO_DELETE(depth, kMemGfxDevice);
}

void NullGfxDevice::InvalidateState()
{
    m_FogParams.fogMode = kFogUnknown;
    m_FogParams.color[0] = m_FogParams.color[1] = m_FogParams.color[2] = m_FogParams.color[3] = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    m_CurrentBlend = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentRaster = nullptr;
}

void NullGfxDevice::Clear(UInt32, const float[4], float, int32_t) {}

const DeviceBlendState* NullGfxDevice::CreateBlendState(const BlendStateDesc& state) { return m_BlendStates.Get(state); }
const DeviceDepthState* NullGfxDevice::CreateDepthState(const DepthStateDesc& state) { return m_DepthStates.Get(state); }
const DeviceStencilState* NullGfxDevice::CreateStencilState(const StencilStateDesc& state) { return m_StencilStates.Get(state); }
const DeviceRasterState* NullGfxDevice::CreateRasterState(const RasterStateDesc& state) { return m_RasterStates.Get(state); }

void NullGfxDevice::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    m_CurrentBlend = state;
    m_AlphaRef = alphaRef;
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFAlphaTestRef, alphaRef, alphaRef, alphaRef, alphaRef);
}

void NullGfxDevice::SetRasterState(const DeviceRasterState* state) { m_CurrentRaster = state; }
void NullGfxDevice::SetDepthState(const DeviceDepthState* state) { m_CurrentDepth = state; }

void NullGfxDevice::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    m_CurrentStencil = state;
    m_StencilRef = stencilRef;
}

void NullGfxDevice::SetWorldMatrix(const float matrix[16]) { std::memcpy(m_World, matrix, sizeof(m_World)); }

void NullGfxDevice::SetViewMatrix(const float matrix[16])
{
    SetBuiltinViewMatrix(matrix);
    std::memcpy(m_World, kIdentity, sizeof(m_World));
}

void NullGfxDevice::SetProjectionMatrix(const float matrix[16])
{
    SetBuiltinProjectionMatrix(matrix);
    UpdateDeviceProjection();
}

void NullGfxDevice::SetInvertProjectionMatrix(bool enable)
{
    GfxDevice::SetInvertProjectionMatrix(enable);
    UpdateDeviceProjection();
}

void NullGfxDevice::UpdateDeviceProjection()
{
    std::memcpy(m_DeviceProjection, m_BuiltinParamValues.matrices[kShaderMatProj], sizeof(m_DeviceProjection));
    CalculateDeviceProjection(m_DeviceProjection, m_UsesOpenGLTextureCoords, false);
}

void NullGfxDevice::GetWorldViewMatrix(float outMatrix[16]) const
{
    Multiply(m_BuiltinParamValues.matrices[kShaderMatView], m_World, outMatrix);
}

void NullGfxDevice::SetNormalizationBackface(int32_t mode, bool oddNegativeScale)
{
    m_NormalizationMode = mode;
    m_OddNegativeScale = oddNegativeScale;
}

void NullGfxDevice::SetFFLighting(bool, bool, int32_t) {}

void NullGfxDevice::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess)
{
    std::memcpy(m_BuiltinParamValues.vectors[kShaderVecFFMatAmbient], ambient, sizeof(float) * 4);
    std::memcpy(m_BuiltinParamValues.vectors[kShaderVecFFMatDiffuse], diffuse, sizeof(float) * 4);
    std::memcpy(m_BuiltinParamValues.vectors[kShaderVecFFMatSpecular], specular, sizeof(float) * 4);
    std::memcpy(m_BuiltinParamValues.vectors[kShaderVecFFMatEmission], emissive, sizeof(float) * 4);
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFMatShininess, shininess, shininess, shininess, shininess);
}

void NullGfxDevice::SetColor(const float color[4]) { std::memcpy(m_BuiltinParamValues.vectors[kShaderVecFFColor], color, sizeof(float) * 4); }

void NullGfxDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
}

void NullGfxDevice::GetViewport(int32_t outValues[4]) const { std::memcpy(outValues, m_Viewport, sizeof(m_Viewport)); }

void NullGfxDevice::SetScissorRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_ScissorRect[0] = x;
    m_ScissorRect[1] = y;
    m_ScissorRect[2] = width;
    m_ScissorRect[3] = height;
    m_ScissorEnabled = true;
}

void NullGfxDevice::GetScissorRect(int32_t outValues[4]) const { std::memcpy(outValues, m_ScissorRect, sizeof(m_ScissorRect)); }

TextureCombinersHandle NullGfxDevice::CreateTextureCombiners(
    int32_t count, const TextureCombinerDesc*, const Prismcode::PropertySheet*, bool, bool)
{
    if (count < 0 || count > gGraphicsCaps.textureUnitLimit)
        return nullptr;
    NullTextureCombiners* combiners = TEVLO_NEW(NullTextureCombiners, kMemGfxDevice)();
    combiners->count = count;
    return combiners;
}

void NullGfxDevice::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    if (textureCombiners != nullptr)
        TEVLO_DELETE(static_cast<NullTextureCombiners*>(textureCombiners), kMemGfxDevice);
    textureCombiners = nullptr;
}

bool NullGfxDevice::IsShaderActive(ShaderType type) const { return type >= 0 && type < kShaderTypeCount && m_ActiveShaders[type]; }

void NullGfxDevice::SetShadersThreadable(const ChannelBindings*, GpuProgram* const programs[kShaderTypeCount],
    const GpuProgramParameters* const[kShaderTypeCount], const UInt8* const[kShaderTypeCount])
{
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_ActiveShaders[i] = programs != nullptr && programs[i] != nullptr;
}

int NullGfxDevice::GetLightLimit() const { return std::clamp(gGraphicsCaps.lightLimit, 0, int(kMaxSupportedVertexLights)); }

void NullGfxDevice::DisableLights(int32_t startLight)
{
    const int limit = GetLightLimit();
    for (int i = std::clamp(startLight, 0, limit); i < limit; ++i)
    {
        m_LightEnabled[i] = false;
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + i, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

void NullGfxDevice::SetLight(int32_t light, const GfxVertexLight& data)
{
    if (light < 0 || light >= GetLightLimit())
        return;
    m_LightEnabled[light] = true;
    SetupVertexLightParams(light, data);
}

void NullGfxDevice::SetAmbient(const float ambient[4])
{
    std::memcpy(m_BuiltinParamValues.vectors[kShaderVecLightModelAmbient], ambient, sizeof(float) * 4);
}

void NullGfxDevice::EnableFog(const GfxFogParams& fog) { m_FogParams = fog; }
void NullGfxDevice::DisableFog() { m_FogParams.fogMode = kFogDisabled; }

VBO* NullGfxDevice::CreateVBO()
{
    VBO* vbo = TEVLO_NEW(NullVBO, kMemGfxDevice)(*this);
    RegisterVBO(vbo);
    return vbo;
}

void NullGfxDevice::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    UnregisterVBO(vbo);
    TEVLO_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO& NullGfxDevice::GetDynamicVBO() { return *m_DynamicVBO; }

RenderSurfaceHandle NullGfxDevice::CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
    int32_t depth, TextureDimension dim, int32_t format, UInt32 createFlags)
{
    RenderSurfaceBase* surface = TEVLO_NEW(NullRenderSurface, kMemGfxDevice)();
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->depth = depth;
    surface->dim = dim;
    surface->format = format;
    surface->flags = createFlags;
    surface->colorSurface = true;
    if (textureID != 0)
        RegisterTextureUpload(textureID);
    return surface;
}

RenderSurfaceHandle NullGfxDevice::CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
    TextureDimension dim, int32_t depthFormat, UInt32 createFlags)
{
    RenderSurfaceBase* surface = TEVLO_NEW(NullRenderSurface, kMemGfxDevice)();
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->depth = depthFormat;
    surface->dim = dim;
    surface->flags = createFlags;
    surface->colorSurface = false;
    return surface;
}

void NullGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    if (rs == nullptr || rs->backBuffer)
        return;
    // Destroying an active target makes the back buffer active again.
    bool activeColor = false;
    for (RenderSurfaceHandle active : m_ActiveColor)
        activeColor = activeColor || active == rs;
    if (activeColor)
    {
        std::fill(std::begin(m_ActiveColor), std::end(m_ActiveColor), nullptr);
        m_ActiveColor[0] = GetBackBufferColorSurface();
        m_ActiveDepth = GetBackBufferDepthSurface();
    }
    if (m_ActiveDepth == rs)
        m_ActiveDepth = GetBackBufferDepthSurface();
    TEVLO_DELETE(rs, kMemGfxDevice);
    rs = nullptr;
}

void NullGfxDevice::SetRenderTargets(
    int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t, int32_t)
{
    const int32_t n = std::clamp(count, 0, int32_t(kMaxSupportedRenderTargets));
    bool changed = depthHandle != m_ActiveDepth;
    for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
    {
        RenderSurfaceHandle next = i < n && colorHandles != nullptr ? colorHandles[i] : nullptr;
        changed = changed || next != m_ActiveColor[i];
        m_ActiveColor[i] = next;
    }
    m_ActiveDepth = depthHandle;
    if (changed)
        m_Stats.AddRenderTargetChange();
}

RenderSurfaceHandle NullGfxDevice::GetActiveRenderColorSurface(int32_t index) const
{
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : nullptr;
}

int32_t NullGfxDevice::GetCurrentTargetWidth() const { return m_ActiveColor[0] != nullptr ? m_ActiveColor[0]->width : 0; }
int32_t NullGfxDevice::GetCurrentTargetHeight() const { return m_ActiveColor[0] != nullptr ? m_ActiveColor[0]->height : 0; }

void NullGfxDevice::RegisterTextureUpload(TextureID texture)
{
    // The null device has no texture objects; the id itself stands for one.
    if (GetTextureRecord(texture) == nullptr)
        RegisterNativeTexture(texture, reinterpret_cast<void*>(intptr_t(texture)));
}

void NullGfxDevice::UploadTexture2D(TextureID texture, TextureDimension, const UInt8*, int32_t, int32_t, int32_t, int32_t, int32_t,
    UInt32, int32_t, int32_t, int32_t)
{
    RegisterTextureUpload(texture);
}

void NullGfxDevice::UploadTextureSubData2D(TextureID texture, const UInt8*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    RegisterTextureUpload(texture);
}

void NullGfxDevice::UploadTextureCube(TextureID texture, const UInt8*, int32_t, int32_t, int32_t, int32_t, int32_t, UInt32, int32_t)
{
    RegisterTextureUpload(texture);
}

void NullGfxDevice::UploadTexture3D(TextureID texture, const UInt8*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, UInt32)
{
    RegisterTextureUpload(texture);
}

void NullGfxDevice::DeleteTexture(TextureID texture) { RemoveTextureIDRecord(texture); }

void NullGfxDevice::PresentFrame()
{
    ++m_PresentedFrames;
    CallGfxPresentHook(*this);
}

void NullGfxDevice::ImmediateBegin(GfxPrimitiveType type)
{
    m_Immediate.type = type;
    m_Immediate.vertices.clear();
    m_InImmediate = true;
}

void NullGfxDevice::ImmediateVertex(float x, float y, float z)
{
    if (!m_InImmediate)
        return;
    m_CurrentVertex.position[0] = x;
    m_CurrentVertex.position[1] = y;
    m_CurrentVertex.position[2] = z;
    m_Immediate.vertices.push_back(m_CurrentVertex);
}

void NullGfxDevice::ImmediateNormal(float x, float y, float z)
{
    m_CurrentVertex.normal[0] = x;
    m_CurrentVertex.normal[1] = y;
    m_CurrentVertex.normal[2] = z;
}

void NullGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    m_CurrentVertex.color[0] = r;
    m_CurrentVertex.color[1] = g;
    m_CurrentVertex.color[2] = b;
    m_CurrentVertex.color[3] = a;
}

void NullGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    for (auto& uv : m_CurrentVertex.texCoords)
    {
        uv[0] = x;
        uv[1] = y;
        uv[2] = z;
    }
}

void NullGfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    if (unit < 0 || unit >= kMaxSupportedTextureCoords)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_CurrentVertex.texCoords[unit][0] = x;
    m_CurrentVertex.texCoords[unit][1] = y;
    m_CurrentVertex.texCoords[unit][2] = z;
}

void NullGfxDevice::ImmediateEnd()
{
    if (!m_InImmediate)
        return;
    m_InImmediate = false;
    const int32_t n = int32_t(m_Immediate.vertices.size());
    m_LastImmediate = m_Immediate;
    m_Immediate.vertices.clear();
    if (n == 0)
        return;
    BeforeDrawCall(true);
    CountDraw(n, n, m_LastImmediate.type);
}
