#pragma once
#include <cstring>
#include <map>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandArgs.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

class ThreadedDynamicVBO;
class GfxDisplayList;

// The encoders and forwarders of every queued and synchronous operation,
// generated from the operation list: the real device's operation when the
// client is not serializing, else the operation's command. The client below
// adds its own bookkeeping in front of the ones it shadows.
class GfxDeviceClientForwarders : public GfxDevice
{
public:
    bool IsSerializing() const { return m_Serializing; }
    bool IsThreaded() const { return m_Threaded; }
    // Commands go here: the main queue, or the open recording.
    StreamBuffer& GetCurrentStream();
    GfxThreadableDevice* GetRealDevice() const { return m_Real; }

#define GFX_CLIENT_FORWARD_Queued(order, command, ret, name, params, args) \
    ret name params override { Queued<order, command>(&GfxDevice::name) args; }
#define GFX_CLIENT_FORWARD_Sync(order, command, ret, name, params, args) \
    ret name params override { return Sync<order, command>(&GfxDevice::name) args; }
#define GFX_CLIENT_FORWARD_Create(order, command, ret, name, params, args)
#define GFX_CLIENT_FORWARD_Local(order, command, ret, name, params, args)
#define GFX_CLIENT_FORWARD_Special(order, command, ret, name, params, args)
#define GFX_DEVICE_OP(order, command, kind, impl, ret, name, params, args) GFX_CLIENT_FORWARD_##kind(order, command, ret, name, params, args)
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef GFX_DEVICE_OP
#undef GFX_CLIENT_FORWARD_Queued
#undef GFX_CLIENT_FORWARD_Sync
#undef GFX_CLIENT_FORWARD_Create
#undef GFX_CLIENT_FORWARD_Local
#undef GFX_CLIENT_FORWARD_Special

protected:
    template<int Order, UInt32 Command, class... P>
    struct QueuedCall
    {
        GfxDeviceClientForwarders& client;
        void (GfxDevice::*method)(P...);
        void operator()(P... args)
        {
            if (!client.m_Serializing)
            {
                (client.m_Real->*method)(GfxDirect<P>(args)...);
                return;
            }
            StreamBuffer& s = client.BeginCommand(Command);
            gfxargs::Encode<Order, false, P...>(s, std::index_sequence_for<P...>{}, args...);
            client.EndCommand(Command);
        }
    };
    template<int Order, UInt32 Command, class... P>
    QueuedCall<Order, Command, P...> Queued(void (GfxDevice::*method)(P...))
    {
        return {*this, method};
    }

    template<int Order, UInt32 Command, class R, class... P>
    struct SyncCall
    {
        GfxDeviceClientForwarders& client;
        R (GfxDevice::*method)(P...);
        R operator()(P... args)
        {
            if (!client.m_Serializing)
                return (client.m_Real->*method)(GfxDirect<P>(args)...);
            if constexpr (std::is_void_v<R>)
            {
                if (!client.CanWaitForReply(Command))
                    return;
                StreamBuffer& s = client.BeginCommand(Command);
                gfxargs::Encode<Order, true, P...>(s, std::index_sequence_for<P...>{}, args...);
                client.EndSyncCommand();
            }
            else
            {
                R result = GfxSyncDefault<R>();
                if (!client.CanWaitForReply(Command))
                    return result;
                StreamBuffer& s = client.BeginCommand(Command);
                gfxargs::Encode<Order, true, P...>(s, std::index_sequence_for<P...>{}, args...);
                gfxstream::Write<R*>(s, &result);
                client.EndSyncCommand();
                return result;
            }
        }
    };
    template<int Order, UInt32 Command, class R, class... P>
    SyncCall<Order, Command, R, P...> Sync(R (GfxDevice::*method)(P...))
    {
        return {*this, method};
    }
    template<class R>
    static R GfxSyncDefault()
    {
        if constexpr (std::is_same_v<R, GfxIntPair>)
            return GfxIntPair{1, 1};
        else
            return R{};
    }

public:
    // The stream of the command being written, after its id.
    StreamBuffer& BeginCommand(UInt32 command);
    // Resource lifetimes go to the main queue even while a recording is
    // open: a list may be played any number of times, or never.
    StreamBuffer& BeginQueueCommand(UInt32 command);

protected:
    // Publishes the commands the worker must see at once.
    void EndCommand(UInt32 command);
    // Publishes and waits for the worker's answer.
    void EndSyncCommand();
    // A synchronous command cannot be answered while a recording is open or
    // without a worker thread: it is refused with an error instead of
    // waiting for ever.
    bool CanWaitForReply(UInt32 command);

    GfxThreadableDevice* m_Real = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
    bool m_Threaded = false;
    bool m_Serializing = false;
    int32_t m_RecordDepth = 0;
    DisplayListContext m_Contexts[2]; // [0] the main queue's state, [1] the recording
    StreamBuffer m_Queue;
    StreamBuffer m_Sink; // where commands go once the worker has failed
};

class GfxDeviceClient : public GfxDeviceClientForwarders
{
public:
    // threaded: commands go into a ring the worker's thread replays. remote:
    // the ring lies in externalMemory (bufferSize bytes, the stream's two
    // cursors first), its reader is outside this process, and there is no
    // worker and no real device.
    GfxDeviceClient(bool threaded, size_t bufferSize, bool remote = false, void* externalMemory = nullptr);
    ~GfxDeviceClient() override;

    // Starts the worker over a device the caller made (the worker owns it
    // from now on) and adopts it; ownThread false keeps the worker on the
    // calling thread (display lists only).
    void AdoptRealDevice(GfxThreadableDevice* device, bool ownThread);
    // Adopts the device the worker started: the client takes its renderer
    // and back-buffer surfaces and tells it, on the main thread, that it
    // was created.
    void AdoptStartedDevice(GfxThreadableDevice* device);
    // A remote client's set-up: the renderer and clip-space properties of a
    // device that is not here, and the capabilities its reader answers.
    void StartRemote();
    bool IsRemote() const { return m_Remote; }
    // The reader's answer to a read-back: its chunks in order. False when
    // the exchange could not be completed (no space, no answer, a length
    // beyond the chunk).
    bool ReadbackFromReader(GfxDynamicArray<UInt8>& out, UInt32 chunkSize);

    bool BeginRecording();
    // False, with no list, when the recording held an operation a list
    // cannot replay. The recorded operations take effect once either way.
    bool EndRecording(GfxDisplayList** outList);

    GfxDeviceWorker& GetWorker() { return *m_Worker; }
    bool HasWorker() const { return m_Worker != nullptr; }
    int32_t GetRecordDepth() const { return m_RecordDepth; }
    StreamBuffer& GetQueue() { return m_Queue; }
    DisplayListContext& GetCurrentContext() { return m_Contexts[m_RecordDepth]; }
    void SetCachedFogMode(GfxFogMode mode) { m_FogParams.fogMode = mode; }
    void SetCachedFogParams(const GfxFogParams& fog) { m_FogParams = fog; }
    void SetActiveShaders(const bool active[kShaderTypeCount]);
    void MarkRecordFailed() { m_Contexts[m_RecordDepth].recordFailed = m_RecordDepth > 0 ? true : m_Contexts[m_RecordDepth].recordFailed; }

    // Operations with client bookkeeping or a hand-written encoding.
    void InvalidateState() override;
    // External code works on the real device (it is reached through
    // GetRealGfxDevice), so the client has nothing to forget.
    void BeginExternalRendering() override {}
    void EndExternalRendering() override {}
    void SetMaxBufferedFrames(int32_t frames) override;
    void Clear(UInt32 clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    const DeviceBlendState* CreateBlendState(const BlendStateDesc& state) override;
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& state) override;
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& state) override;
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& state) override;
    void RecordSetBlendState(const DeviceBlendState* state, const Prismcode::StateValue& alphaRef, const Prismcode::PropertySheet* props) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_World; }
    const float* GetViewMatrix() const override { return m_BuiltinParamValues.matrices[kShaderMatView]; }
    const float* GetProjectionMatrix() const override { return m_Projection; }
    const float* GetDeviceProjectionMatrix() const override { return m_BuiltinParamValues.matrices[kShaderMatProj]; }
    void SetLODFade(float value) override;
    void RecordSetMaterial(const Prismcode::StateColor& ambient, const Prismcode::StateColor& diffuse, const Prismcode::StateColor& specular,
        const Prismcode::StateColor& emissive, const Prismcode::StateValue& shininess, const Prismcode::PropertySheet* props) override;
    void RecordSetColor(const Prismcode::StateColor& color, const Prismcode::PropertySheet* props) override;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GetViewport(int32_t outValues[4]) const override { memcpy(outValues, m_Viewport, sizeof(m_Viewport)); }
    void SetScissorRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    void GetScissorRect(int32_t outValues[4]) const override { memcpy(outValues, m_Scissor, sizeof(m_Scissor)); }

    TextureCombinersHandle CreateTextureCombiners(int32_t count, const TextureCombinerDesc* texEnvs, const Prismcode::PropertySheet* props,
        bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Prismcode::PropertySheet* props) override;
    void SetTextureTransform(int32_t unit, TextureDimension dim, int32_t texGen, bool identity, const float matrix[16]) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetMaterialProperties(const ShaderPropertyBlock& block) override;
    void DestroySubProgram(GpuProgramSet* subprogram) override;
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(GpuProgramSet* const programs[kShaderTypeCount], const Prismcode::PropertySheet* props) override;
    bool IsShaderActive(ShaderType type) const override;

    void DisableLights(int32_t startLight) override;
    void SetLight(int32_t light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void RecordEnableFog(GfxFogMode fogMode, const Prismcode::StateValue& fogStart, const Prismcode::StateValue& fogEnd,
        const Prismcode::StateValue& fogDensity, const Prismcode::StateColor& fogColor, const Prismcode::PropertySheet* props) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    void BeginSkinning(int32_t maxSkinCount) override;
    bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo) override;
    void EndSkinning() override;
    void BeginStaticBatching(const ChannelBindings& channels, GfxPrimitiveType topology) override;
    void StaticBatchMesh(UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices, int32_t firstIndexByte, int32_t indexCount) override;
    void EndStaticBatching(VBO& vbo, const float matrix[16], int32_t transformType, int32_t sourceChannels) override;
    void BeginDynamicBatching(const ChannelBindings& channels, UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices, UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices,
        UInt32 firstIndexByte, UInt32 indexCount) override;
    void EndDynamicBatching(int32_t transformType) override;
    void DynamicBatchSprite(const float matrix[16], const SpriteVertex* vertices, UInt32 vertexCount, const UInt16* indices, UInt32 indexCount,
        ColorRGBA32 color) override;
    void AddBatchingStats(int32_t batchedTris, int32_t batchedVerts, int32_t batchedCalls) override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int32_t boneCount, const float poses[][16]) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples, int32_t depth,
        TextureDimension dim, int32_t format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples, TextureDimension dim,
        int32_t depthFormat, UInt32 createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel, int32_t face) override;
    void SetRenderTargetsWithFlags(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel, int32_t face,
        UInt32 flags) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    void IgnoreNextUnresolveOnActiveTargets() override;
    void IgnoreNextUnresolveOnSurface(RenderSurfaceHandle rs) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    bool IsRenderTargetConfigValid(int32_t width, int32_t height, int32_t format) const override;

    void UploadTexture2D(TextureID texture, TextureDimension dimension, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height,
        int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t skipMipLevels, int32_t usageMode, int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t mipLevel, int32_t x, int32_t y, int32_t width,
        int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t faceDataSize, int32_t size, int32_t format,
        int32_t mipCount, UInt32 uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height, int32_t depth, int32_t format,
        int32_t mipCount, UInt32 uploadFlags) override;
    GfxIntPair GetTexturePresentationSizes(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) override;
    void UploadTextureRawData(int32_t a, int32_t b, int32_t c, int32_t d, const void* data, int32_t size, int32_t e) override;

    bool ShouldPresentAtEndOfFrame() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override
    {
        CallGfxBeforePresentHook(*this);
        PresentToTarget(nullptr);
    }
    void PresentToTarget(const GfxPresentTarget* target) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    int32_t GetDefaultRenderTextureFormat() const override;
    int32_t GetDefaultHDRRenderTextureFormat() const override;
    void ResetDynamicResources() override;
    UInt32 InsertCPUFence() override;
    UInt32 GetNextCPUFence() override;
    void WaitOnCPUFence(UInt32 fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateEnd() override;

    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int32_t unit) const override;
    bool IsNormalRequiredForTexGen(int32_t unit) const override;
    bool IsPositionRequiredForTexGenAny() const override;
    bool IsNormalRequiredForTexGenAny() const override;

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void ReloadResources() override {}
    void* CreateExternalTextureRecord(void* nativeTexture) override;
    void RegisterNativeTexture(TextureID texture, void* record) override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID id) override;
    void* GetTextureRecord(TextureID id) override;

    void SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size) override;
    ComputeProgramHandle CreateComputeProgram(const UInt8* code, size_t codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& cpHandle) override;
    void CreateComputeConstantBuffers(unsigned count, const UInt32* sizes, ConstantBufferHandle* outCBs) override;
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs) override;
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, UInt32 cbDirty, size_t dataSize, const UInt8* data,
        const UInt32* cbSizes, const UInt32* cbOffsets, const int32_t* bindPoints) override;
    void UpdateComputeResources(unsigned texCount, const TextureID* textures, const int32_t* texBindPoints, unsigned samplerCount,
        const UInt32* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers, const int32_t* inBufferBindPoints, unsigned outBufferCount,
        const ComputeBufferID* outBuffers, const TextureID* outTextures, const UInt32* outBufferBindPoints) override;
    void DestroyComputeBuffer(ComputeBufferID handle) override;
    void DispatchComputeProgram(ComputeProgramHandle cpHandle, UInt32 threadsX, UInt32 threadsY, UInt32 threadsZ) override;

private:
    template<class Record, class Desc, class Map, class Create>
    const Record* FindOrCreateState(Map& map, const Desc& desc, UInt32 command, Create create);
    void UpdateTexGenMasks(int32_t unit, int32_t texGen);
    void WriteBulkData(StreamBuffer& stream, const void* data, size_t size);
    void MarkSurfacesRendered();
    void SetTargets(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel, int32_t face, UInt32 flags,
        bool withFlags);
    RenderSurfaceHandle RealColor(RenderSurfaceHandle h) const;
    RenderSurfaceHandle RealDepth(RenderSurfaceHandle h) const;

    template<class Desc>
    struct BytesLess
    {
        bool operator()(const Desc& a, const Desc& b) const { return memcmp(&a, &b, sizeof(Desc)) < 0; }
    };
    std::map<BlendStateDesc, ClientBlendState*, BytesLess<BlendStateDesc>> m_BlendStates;
    std::map<DepthStateDesc, ClientDepthState*, BytesLess<DepthStateDesc>> m_DepthStates;
    std::map<StencilStateDesc, ClientStencilState*, BytesLess<StencilStateDesc>> m_StencilStates;
    std::map<RasterStateDesc, ClientRasterState*, BytesLess<RasterStateDesc>> m_RasterStates;

    ThreadedDynamicVBO* m_DynamicVBO = nullptr;
    bool m_Remote = false;
    GfxDynamicArray<UInt8> m_ReplyBytes;
    // The real back buffer's render-texture format, taken at adoption.
    int32_t m_BackBufferFormat = 0;
    float m_World[16];
    float m_Projection[16];
    mutable float m_WorldView[16];
    mutable UInt32 m_TransformDirty = 7;
    int32_t m_Viewport[4] = {};
    int32_t m_Scissor[4] = {};
    int32_t m_ScissorState = -1;
    RenderSurfaceHandle m_ActiveColor[4] = {};
    RenderSurfaceHandle m_ActiveDepth = nullptr;
    ClientRenderSurface* m_BackColor = nullptr;
    ClientRenderSurface* m_BackDepth = nullptr;
    int32_t m_OwnershipCount = 0;
    UInt32 m_FenceCounter = 0;
    UInt32 m_PresentCount = 0;
    // The queue's write wait total when the frame clock started; negative
    // when the clock was started without a queue.
    double m_FrameStartWriteWait = -1.0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_SurfaceTracking = true;
    UInt32 m_TexGenPositionMask = 0;
    UInt32 m_TexGenNormalMask = 0;
    GfxVertexLight m_Lights[8];
    float m_Ambient[4] = {};
};

// The device of a renderer by the creation flags (GfxClientFlags): the real
// device alone (kGfxClientForceReal), or a client over it, threaded or not,
// or a remote client whose queue lies in externalMemory (bufferSize bytes).
// Null when the real device cannot be made.
GfxDevice* CreateThreadedClientGfxDevice(GfxDeviceRenderer renderer, UInt32 flags, size_t bufferSize, void* externalMemory);
// Bytes of the capabilities a remote client receives from its reader: the
// record's fields after its description texts.
constexpr size_t kGfxRemoteCapabilitiesSize = sizeof(GraphicsCapsValues);
// How many times a remote client looks for its reader's answer, a
// millisecond apart, before it gives up (the reader may be gone).
void SetGfxRemoteReplyPollLimit(UInt32 polls);
// Installs CreateThreadedClientGfxDevice as the device layer's client
// creator, for the start-up setting that runs everything through the client.
void RegisterThreadedGfxClient();
// The client over a device the caller made (tests, and hosts that create
// their device themselves). threaded false: a client that forwards directly.
// Whether the client publishes the queue right after writing the command,
// so that the worker starts on it without waiting for a later one.
bool IsGfxCommandPublishedAtOnce(UInt32 commandID);

GfxDeviceClient* CreateGfxDeviceClientOver(GfxThreadableDevice* real, bool threaded, size_t bufferSize = 0);
