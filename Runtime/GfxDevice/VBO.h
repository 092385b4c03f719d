#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum { kMaxVertexStreams = 4 };

enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2, // four bytes
    kChannelFormatByte = 3,
};

// Where one channel lives: its stream, its offset in the stream's vertex,
// its format and component count (0: the channel is absent).
struct ChannelInfo
{
    UInt8 stream = 0;
    UInt8 offset = 0;
    UInt8 format = 0;
    UInt8 dimension = 0;
    bool IsValid() const { return dimension != 0; }
};

struct StreamInfo
{
    UInt32 channelMask = 0;
    UInt32 offset = 0;
    UInt16 frequency = 0;
    UInt8 stride = 0;
    UInt8 dividerOp = 0;
};

enum StreamMode
{
    kStreamModeNoAccess = 0, // static
    kStreamModeDynamic = 1,
    kStreamModeWritePersist = 2, // dynamic, rewritten often
    kStreamModeCount
};

struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    UInt8* buffer = nullptr;
    int32_t bufferSize = 0;
    int32_t vertexCount = 0;
};

struct IndexBufferData
{
    void* indices = nullptr; // UInt16 indices
    int32_t count = 0;
    UInt32 hasTopologies = 0; // passed through to the back end unchanged
};

struct VertexStreamData
{
    UInt8* buffer = nullptr;
    UInt32 channelMask = 0;
    int32_t stride = 0;
    int32_t vertexCount = 0;
};

// A mesh's vertex and index data in device buffers. Made by CreateVBO, kept
// in its device's list until DeleteVBO (the list node unlinks itself when the
// buffer is destroyed).
class VBO : public ListElement
{
public:
    VBO();
    virtual ~VBO();

    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const IndexBufferData& buffer) = 0;
    virtual void DrawVBO(const ChannelBindings& channels, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology,
        UInt32 firstVertex, UInt32 vertexCount) = 0;
    virtual void DrawCustomIndexed(const ChannelBindings& channels, void* indices, UInt32 indexCount, GfxPrimitiveType topology,
        UInt32 vertexRangeBegin, UInt32 vertexRangeEnd, UInt32 drawVertexCount) = 0;
    virtual void Recreate() {}
    virtual bool MapVertexStream(VertexStreamData& outData, unsigned stream) = 0;
    virtual void UnmapVertexStream(unsigned stream) = 0;
    virtual bool IsVertexStreamMapped(unsigned stream) const { return stream < kMaxVertexStreams && m_IsStreamMapped[stream]; }
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    virtual void UnbufferVertexData() {}
    virtual void SetDiscardCPUCopy(bool discard) {}
    virtual void SetVertexStreamMode(unsigned stream, StreamMode mode);
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    virtual int32_t GetRuntimeMemorySize() const = 0;
    virtual void MarkBuffersLost() {}
    virtual void FinishUpdates() {}
    virtual void ReleaseBuffers() {}

    StreamMode GetVertexStreamMode(unsigned stream) const
    {
        return stream < kMaxVertexStreams ? StreamMode(m_StreamModes[stream]) : kStreamModeNoAccess;
    }
    bool GetIndicesDynamic() const { return m_IndicesDynamic; }
    // Set by the mesh that owns the buffer when it is made; the devices of
    // this build only keep it.
    void SetBufferFlag(bool flag) { m_BufferFlag = flag ? 1 : 0; }
    bool GetBufferFlag() const { return m_BufferFlag != 0; }
    const StreamInfo& GetStream(unsigned stream) const { return m_Streams[stream]; }

    // Some stream with channels has this mode.
    bool HasStreamWithMode(StreamMode mode) const;

    // The default layout of the dynamic buffer and of dynamic batching.
    static int GetDefaultChannelSize(int channel);
    static int GetDefaultChannelDimension(int channel);
    static int GetDefaultChannelFormat(int channel);
    // The packed stride of a default-layout vertex holding the channels of mask.
    static int GetDefaultVertexStride(UInt32 channelMask);
    // Writes (a, b, c, a, c, d) for each quad that fits the destination;
    // returns the number of quads written.
    static size_t ConvertQuadsToTriangles(UInt16* destination, size_t destinationBytes, const UInt16* quadIndices, size_t quadCount);

protected:
    StreamInfo m_Streams[kMaxVertexStreams];
    UInt8 m_StreamModes[kMaxVertexStreams];
    bool m_IsStreamMapped[kMaxVertexStreams];
    UInt8 m_BufferFlag = 0;
    bool m_IndicesDynamic = false;
};

// A VBO that keeps a CPU copy of its vertex streams: one block aligned to 32
// bytes, each stream on a 16-byte boundary.
class BufferedVBO : public VBO
{
public:
    BufferedVBO();
    ~BufferedVBO() override;

    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    void UnbufferVertexData() override;
    int32_t GetRuntimeMemorySize() const override { return int32_t(m_AllocatedSize); }

    // Copy every stream / the dynamic streams into the CPU copy. False (and
    // the copy emptied) when the data does not describe a valid layout: a
    // stream running past the data, or sizes beyond what the buffer can hold.
    bool BufferVertexData(const VertexBufferData& buffer);
    bool BufferDynamicVertexData(const VertexBufferData& buffer);

    UInt8* GetVertexStreamData(unsigned stream) const;
    UInt8* GetChannelPointer(int channel, int& outStride) const;
    void GetChannelPointers(UInt8* pointers[kShaderChannelCount], int strides[kShaderChannelCount]) const;
    void GetChannelOffsets(size_t offsets[kShaderChannelCount], int strides[kShaderChannelCount]) const;

    size_t GetBufferedDataSize() const { return m_DataSize; }
    size_t GetAllocatedSize() const { return m_AllocatedSize; }
    int32_t GetBufferedVertexCount() const { return m_VertexCount; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetBufferedStream(unsigned stream) const { return m_BufferedStreams[stream]; }

protected:
    enum CopyModes
    {
        kCopyStatic = 1 << kStreamModeNoAccess,
        kCopyDynamic = 1 << kStreamModeDynamic,
        kCopyWritePersist = 1 << kStreamModeWritePersist,
        kCopyAll = kCopyStatic | kCopyDynamic | kCopyWritePersist,
    };
    bool CopyVertexStreams(const VertexBufferData& buffer, unsigned modesToCopy);
    void FreeCopy();

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_BufferedStreams[kMaxVertexStreams];
    UInt8* m_VertexData = nullptr;
    size_t m_DataSize = 0;
    int32_t m_VertexCount = 0;
    size_t m_AllocatedSize = 0;
};

enum DynamicVBORenderMode
{
    kDrawIndexedTriangles = 0,
    kDrawTriangleStrip = 1,
    kDrawQuads = 2,
    kDrawIndexedTriangleStrip = 3,
    kDrawIndexedLines = 4,
    kDrawIndexedPoints = 5,
    kDrawIndexedTriangles2 = 6,
    kDrawModeCount
};

// Geometry rebuilt for every draw: GetChunk, write at most the maxima,
// ReleaseChunk with the counts written, then DrawChunk.
class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    virtual bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode,
        void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) = 0;
    virtual void DrawChunk(const ChannelBindings& channels) = 0;
    virtual void Recreate() {}

    static bool RenderModeNeedsIndices(DynamicVBORenderMode mode) { return mode != kDrawTriangleStrip && mode != kDrawQuads; }

protected:
    UInt32 m_LastChunkChannels = 0;
    UInt32 m_LastChunkStride = 0;
    UInt32 m_LastChunkVertices = 0;
    UInt32 m_LastChunkIndices = 0;
    DynamicVBORenderMode m_LastRenderMode = kDrawIndexedTriangles;
    bool m_LendedChunk = false;
};
