/*
 * Declares the holders of the Metal device's buffer memory: a ring of constant buffers, the
 * buffers of a single mesh, and scratch memory for geometry streamed each frame. The ring and the
 * streaming class both take a current and a completed frame number, because memory that the GPU
 * may still read must not be overwritten. The two vertex buffer classes keep a reference to the
 * device, which therefore has to outlive them.
 */
#pragma once
#include <atomic>
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/GfxDevice/VBO.h"

class GfxDeviceMetal;

// The four rotating constant buffers that hold per-draw shader constants.
class MetalConstantRing
{
public:
    enum
    {
        // Sizes both m_Buffers and m_FrameTags, so a buffer and its frame tag share one index from
        // 0 to 3.
        kBufferCount = 4,
        kBufferSize = 524288,
    };
    void Reset();
    // Stores the bare pointer without taking a reference, so the owner must keep the device alive
    // as long as the ring uses it.
    void SetDevice(MTLDevice* device) { m_Device = device; }
    void SetFrame(int32_t frameNumber);
    // The release store lets a thread that loads the value with acquire order also see what was
    // written before the call. The field is atomic so that the number can come from a thread other
    // than the drawing one.
    void SetCompletedFrame(int32_t frameNumber) { m_CompletedFrame.store(frameNumber, std::memory_order_release); }
    void NextBuffer();
    void BeginBlock();
    void Reserve(int32_t kind, int32_t size);
    void EndBlock();
    void CarryForward();
    void Bind(int32_t kind, MTLRenderCommandEncoder& encoder);

    // The current block's bytes for a kind and how many were reserved for it
    // (null and 0 when nothing was).
    UInt8* StageData(int32_t kind, int32_t& outSize) const;
    int32_t GetBlockStart() const { return m_BlockStart; }
    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetCurrentIndex() const { return m_Current; }
    // Hands out the ring's own slot, not a new reference. A caller that needs the buffer for
    // longer should copy the MTLRef.
    const MTLRef<MTLBuffer>& GetCurrentBuffer() const { return m_Buffers[m_Current]; }
    const MTLRef<MTLBuffer>& GetBuffer(int i) const { return m_Buffers[i]; }
    int32_t GetFrameTag(int i) const { return m_FrameTags[i]; }

private:
    MTLDevice* m_Device = nullptr;
    int32_t m_BlockStart = 0;
    int32_t m_StageOffsets[6] = {};
    int32_t m_StageSizes[6] = {};
    int32_t m_BlockSize = 0;
    MTLRef<MTLBuffer> m_Buffers[kBufferCount];
    UInt8* m_Contents = nullptr;
    // Starts on the last slot, index 3, not on slot 0.
    int32_t m_Current = kBufferCount - 1;
    int32_t m_FrameNumber = 0;
    std::atomic<int32_t> m_CompletedFrame{0};
    int32_t m_FrameTags[kBufferCount] = {};
};

// Buffers of one mesh.
class MetalVBO : public VBO
{
public:
    explicit MetalVBO(GfxDeviceMetal& device) : m_Device(device) {}
    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelBindings& channels, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology, UInt32 firstVertex,
        UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelBindings& channels, void* indices, UInt32 indexCount, GfxPrimitiveType topology,
        UInt32 vertexRangeBegin, UInt32 vertexRangeEnd, UInt32 drawVertexCount) override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return false; }
    int32_t GetRuntimeMemorySize() const override;

    const MTLRef<MTLBuffer>& GetStreamBuffer(int s) const { return m_StreamBuffers[s]; }
    const MTLRef<MTLBuffer>& GetIndexBuffer() const { return m_IndexBuffer; }

private:
    bool BindAndPrepare(const ChannelBindings& channels);

    GfxDeviceMetal& m_Device;
    MTLRef<MTLBuffer> m_StreamBuffers[kMaxVertexStreams];
    MTLRef<MTLBuffer> m_IndexBuffer;
    ChannelInfo m_Channels[kShaderChannelCount];
    int32_t m_IndexLength = 0;
    int32_t m_VertexCount = 0;
    UInt32 m_StrideMask = 0;
};

// The streaming buffer: per-frame vertex and index scratch memory.
class DynamicMetalVBO : public DynamicVBO
{
public:
    enum
    {
        kVertexBufferSize = 1048576,
        kIndexBufferSize = 65536,
        // At four vertices a quad this comes to 65520 vertices, just below the 65536 that a 16-bit
        // index can address.
        kQuadIndexQuads = 16380,
    };
    explicit DynamicMetalVBO(GfxDeviceMetal& device) : m_Device(device) {}
    bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode, void** outVertices,
        void** outIndices) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelBindings& channels) override;
    void SetFrame(int32_t frameNumber, int32_t completedFrame);
    // Copies immediate-mode vertices into the frame's memory and draws them.
    void DrawImmediate(GfxPrimitiveType type, int32_t texCoordCount, const ChannelBindings& channels, int32_t vertexCount,
        const void* vertices);
    const MTLRef<MTLBuffer>& GetQuadIndexBuffer();
    const MetalScratchBuffer& GetVertexRecord(int i) const { return m_VertexRecords[i]; }

private:
    GfxDeviceMetal& m_Device;
    MetalScratchBuffer m_IndexRecords[3];
    MetalScratchBuffer m_VertexRecords[3];
    // Points into this object's own array, as does m_CurrentVertex, so a memberwise copy would go
    // on using the records of its source.
    MetalScratchBuffer* m_CurrentIndex = &m_IndexRecords[0];
    MetalScratchBuffer* m_CurrentVertex = &m_VertexRecords[0];
    int32_t m_VertexOffset = 0;
    int32_t m_IndexOffset = 0;
    UInt32 m_MaxVertices = 0;
    UInt32 m_MaxIndices = 0;
    MTLRef<MTLBuffer> m_QuadIndexBuffer;
};
