/*
 * Keeps the rendering state of one Metal device and turns engine draw requests into calls on the
 * current render encoder. A draw path binds its vertex buffers, looks up a vertex descriptor,
 * binds the default attribute buffer if that descriptor asks for it, and then calls PrepareDraw,
 * which must return true before the encoder is used. The key structs index maps of finished Metal
 * objects, so a repeated combination of state is looked up and not built again. Frame numbers
 * passed in at frame start and on completion tell the constant ring and the scratch buffers
 * whether older memory may still be in use by the GPU.
 */
#pragma once
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Metal/MetalBuffers.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/GfxDevice/Metal/MetalFixedFunction.h"
#include "Runtime/GfxDevice/Metal/MetalPrograms.h"
#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/VBO.h"

// Byte-wise ordering of plain keys.
template<class Key>
struct MetalBytewiseLess
{
    // Padding takes part in the comparison, so a key has to be zero-filled before its fields are
    // set, or equal keys may miss each other in the map. Floats are compared by bit pattern, which
    // makes 0.0 and -0.0 two entries. The order has no numeric meaning: on a little-endian machine
    // 256 sorts before 1, because its lowest byte is 0.
    bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) < 0; }
};

// Key of the pipeline cache. With 64-bit pointers the members fill 72 bytes without a gap: 32 for
// the pointers, 32 for the eight integers, 2 for the flags and 6 of named padding. A new member
// should keep that property, because the bytes are compared as they lie.
struct MetalPipelineKey
{
    // This pointer and the three after it are told apart by address, not by content. An entry has
    // meaning only while the objects live: a new program placed at a freed address would match the
    // old entry.
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    const void* vertexDescriptor;
    const DeviceBlendState* blend;
    int32_t colorFormats[4];
    int32_t depthFormat;
    int32_t stencilFormat;
    int32_t fogMode;
    int32_t sampleCount;
    UInt8 depthWrite;
    UInt8 hasStencil;
    // Named, so that it is cleared and copied like the other members; compiler-made tail padding
    // could hold stray bytes that memcmp would see.
    UInt8 padding[6];
};

// Key of the depth-stencil cache, 24 bytes with 64-bit pointers. The same pair of states yields
// separate entries for the two values of invertProjection.
struct MetalDepthStencilKey
{
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    UInt8 invertProjection;
    UInt8 padding[7];
};

// Vertex-descriptor cache entries.
struct MetalVertexDescriptorEntry
{
    MTLRef<MTLVertexDescriptor> descriptor;
    // When this is set, the draw path calls BindDefaultAttributeBuffer before PrepareDraw, because
    // the descriptor then takes some input from that buffer and not from the geometry's own
    // streams.
    bool needsDefaultBuffer = false;
};

// Key for vertex descriptors of mesh and dynamic geometry. Whatever changes the resulting
// descriptor has to be in here, or two draws with different needs would share one entry.
struct MetalVertexDescriptorKey
{
    ChannelBindings channels;
    ChannelInfo layout[kShaderChannelCount];
    // One byte per stream, stream 0 lowest. Strides of 32 and 12 in streams 0 and 1 give 0x0C20. A
    // stride must therefore stay below 256, and an absent stream leaves its byte at zero.
    UInt32 strideMask;
    // Texture-coordinate generation can make a draw need position or normal beyond what the
    // channel bindings ask for, so both masks separate entries whose channels are equal.
    UInt32 texGenPositionMask;
    UInt32 texGenNormalMask;
    // The inputs (bit per input slot) the bound vertex program declares.
    UInt32 inputMask;
};

// Key for immediate-mode descriptors. It carries no channel layout and no strides, since the
// layout of MetalImmediateVertex is fixed.
struct MetalImmediateDescriptorKey
{
    int32_t texCoordCount;
    int32_t sourceMask;
    int32_t texGenPositionMask;
    int32_t texGenNormalMask;
    UInt32 inputMask;
    bool operator<(const MetalImmediateDescriptorKey& o) const
    {
        // Five four-byte members fill the 20 bytes without padding, so comparing the whole object
        // reads nothing undefined. A member of another size would need explicit padding.
        return std::memcmp(this, &o, sizeof(*this)) < 0;
    }
};

// One immediate-mode vertex, 76 bytes.
struct MetalImmediateVertex
{
    // Position starts at byte 0, normal at 12, color at 24, and the four coordinate sets at 28,
    // 40, 52 and 64. A descriptor for this vertex has to use the same offsets.
    float position[3];
    float normal[3];
    UInt8 color[4];
    float texCoords[4][3];
};
// Immediate drawing copies vertexCount times this size into scratch memory in one block, so the
// stride in the immediate descriptor must be the same number. A changed member has to be matched
// there.
static_assert(sizeof(MetalImmediateVertex) == 76);

// The first value equals the length of texCoords in MetalImmediateVertex; the two have to change
// together.
enum { kMetalImmediateTexCoords = 4, kMetalImmediateFlushVertices = 2043 };

class Image;

// Owns the state objects, the caches and the device-wide buffers, while the Metal device, the
// encoder and the current scratch buffer live in the shared context reached through
// GetMetalContext(). A new Metal encoder starts without bindings, so the cached bindings kept here
// describe one encoder and must be reset when another is opened.
class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    GfxDeviceMetal();
    ~GfxDeviceMetal() override;

    const char* GetRendererName() const { return m_RendererName.c_str(); }

    // ---- Device, frames, targets (7.210)
    void InvalidateState() override;
    void Clear(UInt32 clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    // The request is dropped, and the getter answers false whatever was set. Code that saves and
    // restores this flag therefore restores false.
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    // The matrix getters that return a pointer expose live storage inside the device. A caller
    // that needs the old matrix after a later Set call has to copy the 16 floats first.
    const float* GetWorldMatrix() const override { return m_World; }
    // View and projection are kept in the built-in shader parameters themselves, without a second
    // copy that could drift apart. The device projection has an array of its own.
    const float* GetViewMatrix() const override { return m_BuiltinParamValues.matrices[kShaderMatView]; }
    const float* GetProjectionMatrix() const override { return m_BuiltinParamValues.matrices[kShaderMatProj]; }
    const float* GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }
    void SetNormalizationBackface(int32_t mode, bool oddNegativeScale) override;
    void SetFFLighting(bool on, bool separateSpecular, int32_t colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GetViewport(int32_t outValues[4]) const override;
    void SetScissorRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void DisableScissor() override;
    // The tracked state, not a constant false: the forward loop saves and restores an outer scissor by this answer.
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(int32_t outValues[4]) const override;
    void DisableLights(int32_t startLight) override;
    void SetLight(int32_t light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void SetRenderTargets(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel, int32_t face) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int32_t GetCurrentTargetWidth() const override;
    int32_t GetCurrentTargetHeight() const override;
    void SetSurfaceFlags(RenderSurfaceHandle, UInt32, UInt32) override {}
    void ReloadResources() override {}
    bool ShouldPresentAtEndOfFrame() const override { return true; }
    bool IsValidState() override { return true; }
    bool IsCombinerModeSupported(const TextureCombinerDesc&) override { return true; }
    void BeginFrame() override;
    // Ends the frame for state tracking alone. Showing the result is the separate job of
    // PresentFrame, which callers are told to use by ShouldPresentAtEndOfFrame.
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override;
    void FinishRendering() override {}
    void* GetNativeGfxDevice() override;
    // No GPU skinning: callers skin on the CPU.
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    // As no skinning info is handed out, this call and the three after it have nothing to act on
    // and stay empty.
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int32_t, const float[][16]) override {}

    // ---- Render state (7.211)
    const DeviceBlendState* CreateBlendState(const BlendStateDesc& state) override;
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& state) override;
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& state) override;
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;

    // ---- Buffers (7.212)
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    // ---- Programs (7.214)
    void SetShadersThreadable(const ChannelBindings* channels, GpuProgram* const programs[kShaderTypeCount],
        const GpuProgramParameters* const params[kShaderTypeCount], const UInt8* const paramsBuffer[kShaderTypeCount]) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroySubProgram(GpuProgramSet* subprogram) override;
    void BeforeDrawCall(bool immediateMode) override;

    // ---- Textures (7.215)
    void SetTexture(ShaderType shaderType, int32_t unit, int32_t samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int32_t anisoLevel,
        bool hasMipMap, int32_t colorSpace) override;
    void SetTextureTransform(int32_t unit, TextureDimension dim, int32_t texGen, bool identity, const float matrix[16]) override;
    void SetTextureName(TextureID texture, const char* name) override;
    TextureCombinersHandle CreateTextureCombiners(int32_t count, const TextureCombinerDesc* texEnvs, const Prismcode::PropertySheet* props,
        bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Prismcode::PropertySheet* props) override;
    void SetTextureCombinersThreadable(const TextureCombinersHandle& textureCombiners, const Prismcode::TextureBinding* texEnvData,
        const float texColors[][4]) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height,
        int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t skipMipLevels, int32_t usageMode, int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t mipLevel, int32_t x, int32_t y,
        int32_t width, int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t faceDataSize, int32_t size, int32_t format,
        int32_t mipCount, UInt32 uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height, int32_t depth,
        int32_t format, int32_t mipCount, UInt32 uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID id) override;
    void SetTextureForID(TextureID tid, void* nativeTex) override;
    // A native texture is bound as SetTextureForID binds it.
    void RegisterNativeTexture(TextureID texture, void* record) override;
    bool IsPositionRequiredForTexGen(int32_t unit) const override;
    bool IsNormalRequiredForTexGen(int32_t unit) const override;
    bool IsPositionRequiredForTexGenAny() const override;
    bool IsNormalRequiredForTexGenAny() const override;

    // ---- Immediate mode (7.216)
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    // ---- Surfaces and read-backs (7.217)
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples, int32_t depth,
        TextureDimension dim, int32_t format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples, TextureDimension dim,
        int32_t depthFormat, UInt32 createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, UInt8* rgba32) override;
    bool ReadbackImage(ImageRef& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX, int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int32_t x, int32_t y, int32_t width, int32_t height) override;

    // ---- Internal operations shared by the parts
    void SetFrameNumber(int32_t frameNumber);
    // The ring holds this number in an atomic and loads it with acquire order when it moves to
    // another buffer. A number set too early would let the ring overwrite constants that the GPU
    // is still reading.
    void SetCompletedFrame(int32_t frameNumber) { m_ConstantRing.SetCompletedFrame(frameNumber); }
    // Opens a pass when none is open; false (with an error) when the current
    // pass was ended and no new target was set.
    bool EnsureRenderPass();
    void BeginRenderPass(UInt32 clearFlags, const float color[4], int32_t stencil, float depth);
    void EndCurrentRenderEncoder();
    void SetRenderTargetDescriptor(const MetalRenderTargetDesc& desc);
    // The stream is the index also used in the stride mask, and the offset is in bytes. Dynamic
    // geometry is bound to stream 0 at the offset of its chunk, so its indices can count from
    // zero.
    void SetVertexBuffer(const MTLRef<MTLBuffer>& buffer, int32_t offset, int32_t stream);
    void BindDefaultAttributeBuffer();
    // The per-draw preparation every draw path calls; false skips the draw.
    bool PrepareDraw(const MetalVertexDescriptorEntry* entry, const ChannelBindings& channels);
    void SetupFixedFunctionPrograms(const ChannelBindings& channels);
    // The result can be null; draw paths check it before reading needsDefaultBuffer and pass it on
    // to PrepareDraw. Entries of a std::map keep their address when others are inserted, so a
    // pointer stays good across further lookups.
    const MetalVertexDescriptorEntry* GetVertexDescriptor(const ChannelBindings& channels, const ChannelInfo layout[kShaderChannelCount],
        UInt32 strideMask);
    const MetalVertexDescriptorEntry* GetVertexDescriptorForDefaultLayout(const ChannelBindings& channels, UInt32 channelMask);
    const MetalVertexDescriptorEntry* GetImmediateVertexDescriptor(int32_t texCoordCount, UInt32 sourceMask);
    // Index scratch memory of the current frame; null (with an error) above
    // its capacity.
    UInt16* AllocateIndexScratch(int32_t indexCount, int32_t& outBytes);
    void DrawImmediate(GfxPrimitiveType type, int32_t texCoordCount, const ChannelBindings& channels, int32_t vertexCount,
        const MetalImmediateVertex* vertices);

    MTLDevice& GetMTLDevice() { return *GetMetalContext().device; }
    MetalConstantRing& GetConstantRing() { return m_ConstantRing; }
    MetalTextureRecord* FindTextureRecord(TextureID id) const;
    const MetalFixedFunctionKey& GetLastFixedFunctionKey() const { return m_LastFFKey; }
    // Has to be used together with GetFogWriteOffset, read after the last EnableFog: a change of
    // fog moves the offset to a new record and leaves the buffer the same.
    const MTLRef<MTLBuffer>& GetFogBuffer() const { return m_FogBuffer; }
    int32_t GetFogWriteOffset() const { return m_FogWriteOffset; }
    const MTLRenderPipelineState* GetLastPipelineState() const { return m_LastPipeline; }
    const MTLDepthStencilState* GetLastDepthStencilState() const { return m_LastDepthStencil.get(); }
    size_t GetPipelineCacheSize() const { return m_PipelineCache.size(); }
    size_t GetDepthStencilCacheSize() const { return m_DepthStencilCache.size(); }
    GpuProgramMetal* GetBoundProgram(ShaderType kind) const { return m_Programs[kind]; }
    // Draw paths fetch this after PrepareDraw has succeeded. A pointer kept from before could
    // belong to an encoder that has since been ended.
    MTLRenderCommandEncoder* GetEncoder() const { return GetMetalContext().renderEncoder.get(); }
    // Points at the live field, so a value read through it later reflects a later change of
    // material.
    const float* GetMaterialShininess() const { return &m_FFMaterial.shininess; }
    int32_t GetActiveLightCount() const { return m_LightCount; }
    // Gives write access to the unit's state. The index is used as it stands and must lie in 0 to
    // kMaxSupportedTextureUnits - 1.
    MetalTextureUnitState& GetTextureUnit(int unit) { return m_TextureUnits[unit]; }
    int32_t GetTextureStageCount() const { return m_TextureStageCount; }

    // Fixed-function state, read by the key builder.
    struct FFMaterial
    {
        // Until a material is set, the defaults describe a white diffuse surface with black
        // ambient, specular and emission, each with alpha 1.
        float ambient[4] = {0, 0, 0, 1};
        float diffuse[4] = {1, 1, 1, 1};
        float specular[4] = {0, 0, 0, 1};
        float emission[4] = {0, 0, 0, 1};
        float shininess = 0.0f;
    };
    const FFMaterial& GetFFMaterial() const { return m_FFMaterial; }

private:
    friend class MetalVBO;
    friend class DynamicMetalVBO;
    friend struct MetalFixedFunctionKeyBuilder;

    void InitCaps();
    void UpdateWorldView() const;
    bool ReadPixels(Image& out, RenderSurfaceMetal* surface, int32_t x, int32_t y, int32_t width, int32_t height);
    void AfterReadback();
    MTLRef<MTLRenderPipelineState> GetPipelineState(const MetalPipelineKey& key);
    MTLRef<MTLDepthStencilState> GetDepthStencilState(const MetalDepthStencilKey& key);
    MTLRef<MTLSamplerState> GetSamplerState(UInt32 key);
    bool BindTexture(ShaderType kind, int32_t unit, int32_t samplerUnit, TextureID id);
    void UploadTextureLevel(const UInt8* src, int32_t srcFormat, int32_t width, int32_t height, MTLTexture& texture, int32_t uploadFormat,
        int32_t level, int32_t slice, int32_t z);
    MetalTextureRecord* PrepareTexture(TextureID id, MTLTextureType type, int32_t width, int32_t height, int32_t depth, int32_t format,
        int32_t levels, bool srgb, double memoryScale);
    void ClearWithQuad(UInt32 clearFlags, const float color[4], float depth);
    void ResetEncoderBindings();
    void ApplyMaterialProperties();
    MetalFixedFunctionKey BuildFixedFunctionKey(const ChannelBindings& channels) const;
    // The input slots the vertex program of the next draw declares: all for
    // a bound program, those the generated program declares otherwise.
    UInt32 GetVertexInputMask(const ChannelBindings& channels) const;

    std::string m_RendererName;

    // Transforms.
    float m_World[16];
    float m_DeviceProjection[16];
    // Mutable together with its dirty mask, so that the const getter can bring the product of
    // world and view up to date when it is asked for.
    mutable float m_WorldView[16];
    mutable UInt32 m_WorldViewDirty = 0;

    // Current state objects.
    const DeviceBlendState* m_CurrentBlend = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    // Starts at -1, which is no 8-bit stencil value, so the first real reference differs from it.
    int32_t m_StencilRef = -1;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    int32_t m_NormalizationMode = 0;
    bool m_Mirroring = false;
    bool m_UserBackface = false;
    bool m_Wireframe = false;
    bool m_ScissorEnabled = false;
    bool m_VertexColor = false;

    // Programs per kind.
    GpuProgramMetal* m_Programs[kShaderTypeCount] = {};
    const GpuProgramParameters* m_Params[kShaderTypeCount] = {};
    bool m_ActivePrograms[kShaderTypeCount] = {};
    ChannelBindings m_ImmediateChannels;
    TextureID m_BoundTextures[kShaderTypeCount][32];

    // Encoder binding caches.
    MTLRef<MTLBuffer> m_BoundVertexBuffers[kMaxVertexStreams];
    // Belongs to the buffer at the same index in the array above. A bind is redundant only if
    // buffer and offset both match, because scratch geometry often changes the offset alone.
    int32_t m_BoundVertexOffsets[kMaxVertexStreams];
    // A plain pointer that keeps nothing alive, unlike m_LastDepthStencil below, which holds a
    // reference. It is fit for comparison as long as the pipeline cache keeps the object.
    const MTLRenderPipelineState* m_LastPipeline = nullptr;
    bool m_LastPipelineSet = false;
    MTLRef<MTLDepthStencilState> m_LastDepthStencil;

    // Caches.
    template<class Desc, class State>
    using StateMap = std::map<Desc, std::unique_ptr<State>, MetalBytewiseLess<Desc>>;
    // The maps own the state objects through unique_ptr. The raw pointers handed to callers keep
    // their address as the maps grow and end with their entry. Equal descriptions share one
    // object, which lets the pipeline and depth-stencil keys compare states by address.
    StateMap<BlendStateDesc, DeviceBlendState> m_BlendStates;
    StateMap<DepthStateDesc, DeviceDepthState> m_DepthStates;
    StateMap<StencilStateDesc, DeviceStencilState> m_StencilStates;
    StateMap<RasterStateDesc, DeviceRasterState> m_RasterStates;
    std::map<MetalPipelineKey, MTLRef<MTLRenderPipelineState>, MetalBytewiseLess<MetalPipelineKey>> m_PipelineCache;
    std::map<MetalDepthStencilKey, MTLRef<MTLDepthStencilState>, MetalBytewiseLess<MetalDepthStencilKey>> m_DepthStencilCache;
    std::map<UInt32, MTLRef<MTLSamplerState>> m_SamplerCache;
    std::map<MetalVertexDescriptorKey, MetalVertexDescriptorEntry, MetalBytewiseLess<MetalVertexDescriptorKey>> m_VertexDescriptors;
    // Uses the default ordering, which calls the key's own operator<.
    std::map<MetalImmediateDescriptorKey, MetalVertexDescriptorEntry> m_ImmediateDescriptors;

    // Buffers.
    MetalConstantRing m_ConstantRing;
    MTLRef<MTLBuffer> m_DefaultAttributeBuffer;
    MTLRef<MTLBuffer> m_FogBuffer;
    // Byte offset of the newest 32-byte record. It runs from 0 to 32736 in steps of 32 and then
    // wraps, which gives 1024 records.
    int32_t m_FogWriteOffset = 0;
    // The values of the newest record as floats, before the color is narrowed to halves. EnableFog
    // compares against them to avoid writing a duplicate.
    float m_LastFogValues[8];
    // Created by the first GetDynamicVBO call, so code that touches it elsewhere has to allow for
    // null.
    DynamicMetalVBO* m_DynamicVBO = nullptr;

    // Fixed-function state.
    MetalTextureUnitState m_TextureUnits[kMaxSupportedTextureUnits];
    int32_t m_TextureStageCount = 0;
    UInt32 m_TexGenPositionMask = 0;
    UInt32 m_TexGenNormalMask = 0;
    FFMaterial m_FFMaterial;
    bool m_LightingOn = false;
    bool m_SeparateSpecular = false;
    int32_t m_ColorMaterial = 0;
    int32_t m_LightTypes[kMaxSupportedVertexLights] = {};
    int32_t m_LightCount = 0;
    MetalFixedFunctionKey m_LastFFKey{};
    // The generated programs bound by the last draw (rebuilt per draw from
    // the state) and the two program caches.
    bool m_FFBound = false;
    // Both maps take the full key but order it with their own comparer, so keys that differ in
    // ways one comparer ignores share a program in that map. The values are raw pointers: erasing
    // an entry does not free its program.
    std::map<MetalFixedFunctionKey, GpuProgramMetal*, MetalFixedFunctionVertexLess> m_FFVertexPrograms;
    std::map<MetalFixedFunctionKey, GpuProgramMetal*, MetalFixedFunctionFragmentLess> m_FFFragmentPrograms;

    // Immediate mode.
    std::vector<MetalImmediateVertex, StlAllocatorWithLabel<MetalImmediateVertex, kMemImmediateGeometry>> m_ImmediateVertices;
    MetalImmediateVertex m_CurrentVertex{};
    GfxPrimitiveType m_ImmediateType = kPrimitiveTriangles;

    int32_t m_LastFrameSeen = -1;
};
