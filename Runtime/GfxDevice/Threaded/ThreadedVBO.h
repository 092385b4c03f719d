#pragma once
#include <atomic>
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

class GfxDeviceClient;

// The real buffer behind a proxy. The worker stores it when it creates the
// buffer; commands carry the cell, not the buffer.
struct ThreadedVBOCell
{
    std::atomic<VBO*> vbo{nullptr};
};

// The buffer the main thread holds when a client stands in front of the
// device: answers sizes and flags at once, keeps a CPU copy of the streams
// it may map, and forwards every change and draw to the real buffer,
// directly or as a command.
class ThreadedVBO : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& client);
    ~ThreadedVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelBindings& channels, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology, UInt32 firstVertex,
        UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelBindings& channels, void* indices, UInt32 indexCount, GfxPrimitiveType topology, UInt32 vertexRangeBegin,
        UInt32 vertexRangeEnd, UInt32 drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    bool IsIndexBufferLost() const override;
    void SetDiscardCPUCopy(bool discard) override { m_DropCPUCopy = discard; }
    void SetVertexStreamMode(unsigned stream, StreamMode mode) override;
    void SetIndicesDynamic(bool dynamic) override;
    // The proxy's own sizes: the real buffer belongs to the render thread.
    int32_t GetRuntimeMemorySize() const override { return m_VertexDataSize + m_IndexDataSize; }
    void MarkBuffersLost() override;
    void FinishUpdates() override;
    void ReleaseBuffers() override;

    ThreadedVBOCell* GetCell() const { return m_Cell; }
    // The real buffer for calls on the main thread (the client not
    // serializing): the one made directly, or the cell's.
    VBO* GetDirectBuffer() const;

private:
    bool Serializing() const;
    GfxDeviceClient& m_Client;
    ThreadedVBOCell* m_Cell;
    VBO* m_Real = nullptr;
    int32_t m_VertexDataSize = 0;
    int32_t m_IndexDataSize = 0;
    bool m_DropCPUCopy = false;
    bool m_VertexBufferLost = false;
    bool m_IndexBufferLost = false;
};

// The per-frame dynamic buffer of a threaded client: chunks are staged on the
// main thread and sent whole when released.
class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode, void** outVertices,
        void** outIndices) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelBindings& channels) override;

private:
    GfxDeviceClient& m_Client;
    GfxDynamicArray<UInt8> m_Vertices;
    GfxDynamicArray<UInt16> m_Indices;
    // The chunk's mode draws through indices: released without any it
    // draws nothing.
    bool m_ChunkWithIndices = false;
    bool m_ChunkToDraw = false;
};

// The worker's side of the buffer commands.
class GfxDeviceWorker;
class GfxThreadableDevice;
bool ReplayVBOCommand(UInt32 command, GfxDeviceWorker& worker, GfxThreadableDevice& device, StreamBuffer& stream);

// The per-object scale vector and inverse scale that the render loops write
// into the client's own built-in values between draws (no device operation
// carries them): each draw command takes them along to the real device.
struct GfxObjectScaleRecord
{
    float vector[4];
    float inverseScale;
};
class GfxDevice;
GfxObjectScaleRecord GetObjectScaleRecord(const GfxDevice& client);
void ApplyObjectScaleRecord(GfxDevice& device, const GfxObjectScaleRecord& record);

// The fixed part of a draw command.
struct GfxVBODrawRecord
{
    ThreadedVBOCell* cell;
    ChannelBindings channels;
    UInt32 firstIndexByte;
    UInt32 indexCount;
    GfxPrimitiveType topology;
    UInt32 firstVertex;
    UInt32 vertexCount;
    GfxObjectScaleRecord scale;
};
struct GfxVBOCustomDrawRecord
{
    ThreadedVBOCell* cell;
    ChannelBindings channels;
    UInt32 indexCount;
    GfxPrimitiveType topology;
    UInt32 vertexRangeBegin;
    UInt32 vertexRangeEnd;
    UInt32 drawVertexCount;
    GfxObjectScaleRecord scale;
};
struct GfxDynamicChunkRecord
{
    UInt32 channelMask;
    UInt32 stride;
    UInt32 vertexCount;
    UInt32 indexCount;
    DynamicVBORenderMode renderMode;
};
