#pragma once
#include <cstdint>
#include <vector>
#include "Platform/GLES/GLESHeaders.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/VBO.h"

class GfxDeviceGLES;
class DataBufferGLES30;

// The largest quad chunk: its indices must stay within 16 bits.
enum { kDynamicQuadLimitGLES = 16380 };

// Round-robin GL buffers of one target that transient data is written
// through, so that the CPU does not rewrite a buffer a queued draw reads.
struct DynamicBufferRingGLES2
{
    GLenum target = GL_ARRAY_BUFFER;
    std::vector<GLuint> names;
    std::vector<size_t> sizes;
    bool mapMode = false;
    size_t next = 0;
    size_t current = 0;
    UInt8* staging = nullptr;
    size_t capacity = 0;
    size_t pending = 0;
    bool mapped = false;

    void Create(GLenum target, size_t count, size_t size, bool mapMode);
    void Destroy();
    void* Reserve(size_t size);
    void Commit(size_t size);
    GLuint GetCurrent() const { return names.empty() ? 0 : names[current]; }
    // The outside-allocation records of the ring's GL storage.
    void RecordStorage(GLuint name, size_t bytes);
    void ForgetStorage();
};

class DynamicGLES2VBO : public DynamicVBO
{
public:
    explicit DynamicGLES2VBO(GfxDeviceGLES& device);
    ~DynamicGLES2VBO() override;
    bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode, void** outVertices,
        void** outIndices) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelBindings& channels) override;
    void Recreate() override;

    // Transient memory for the vertex buffers' quad conversion and custom
    // indices; forceGL puts the data in a GL buffer whatever the caps say.
    void* GetDynamicStagingMemoryGLES2(GLenum target, size_t size, bool forceGL);
    // The GL buffer that now holds the data, 0 for client memory.
    GLuint CommitDynamicStagingGLES2(size_t size, bool forceGL);
    const UInt8* GetClientVertices() const { return m_ClientVertices; }
    bool UsesClientVertices() const { return m_ClientVertices != nullptr; }
    GLuint GetQuadIndexBufferName() const { return m_QuadBuffer; }

private:
    DynamicBufferRingGLES2* ChooseRing(DynamicBufferRingGLES2& small, DynamicBufferRingGLES2& large, size_t request);
    static UInt8* Grow(UInt8*& buffer, size_t& capacity, size_t size);

    GfxDeviceGLES& m_Device;
    DynamicBufferRingGLES2 m_SmallVertex, m_LargeVertex, m_SmallIndex, m_LargeIndex;
    DynamicBufferRingGLES2* m_VertexRing = nullptr;
    DynamicBufferRingGLES2* m_IndexRing = nullptr;
    DynamicBufferRingGLES2* m_PendingRing = nullptr;
    UInt16* m_QuadIndices = nullptr;
    GLuint m_QuadBuffer = 0;
    UInt8* m_ClientVertices = nullptr;
    size_t m_ClientVertexCapacity = 0;
    UInt8* m_ClientIndices = nullptr;
    size_t m_ClientIndexCapacity = 0;
    UInt32 m_MaxVertices = 0;
    UInt32 m_MaxIndices = 0;
    UInt32 m_Offsets[kShaderChannelCount] = {};
};

class DynamicGLES3VBO : public DynamicVBO
{
public:
    explicit DynamicGLES3VBO(GfxDeviceGLES& device);
    ~DynamicGLES3VBO() override;
    bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode, void** outVertices,
        void** outIndices) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelBindings& channels) override;
    void Recreate() override;

    bool IsVertexChunkInBuffer() const { return m_VertexBuffer != nullptr; }
    // The quad indices for v vertices (v / 4 quads), grown when needed.
    DataBufferGLES30* GetQuadIndexBufferGLES3(UInt32 vertices);

private:
    void ReleaseChunkBuffers();

    GfxDeviceGLES& m_Device;
    std::vector<UInt8, StlAllocatorWithLabel<UInt8, kMemGfxDevice>> m_Vertices;
    std::vector<UInt8, StlAllocatorWithLabel<UInt8, kMemGfxDevice>> m_Indices;
    DataBufferGLES30* m_VertexBuffer = nullptr;
    DataBufferGLES30* m_IndexBuffer = nullptr;
    bool m_VertexMapped = false;
    bool m_IndexMapped = false;
    UInt32 m_MaxVertices = 0;
    UInt32 m_MaxIndices = 0;
    DataBufferGLES30* m_QuadBuffer = nullptr;
    UInt32 m_QuadBufferQuads = 0;
};

// The interleaved chunk layout: byte offset of each present channel in
// channel order and the stride.
UInt32 GetChunkLayoutGLES(UInt32 channelMask, UInt32 offsets[kShaderChannelCount]);
