/*
 * Declares the vertex-buffer classes of the GLES devices and the helpers they share for feeding
 * mesh channels to GL attribute arrays. GLES2VBO manages raw GL buffer names and can also report
 * that it draws from its source vertices or indices, while GLES3VBO keeps up to three
 * DataBufferGLES30 objects for a vertex stream. Both take mesh data through UpdateVertexData and
 * UpdateIndexData and keep a reference to their device, so the device must stay alive as long as
 * they are used.
 */
#pragma once
#include <cstdint>
#include <vector>
#include "Platform/GLES/GLESHeaders.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/VBO.h"

// Forward declarations suffice because the header names these types only in references and
// pointers; code that calls into them needs the full headers.
class GfxDeviceGLES;
class DataBufferGLES30;

// One source channel as GL reads it: from a GL buffer at an offset, or from
// client memory (buffer 0) at an address.
struct VertexChannelSourceGLES
{
    GLuint buffer = 0;
    const void* pointer = nullptr;
    GLint components = 0;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    bool normalizedByte = false; // format 2 or 3 (ES 3.0 normalises these)
};

// Enables and feeds the attribute arrays of the bindings' slots from the
// present channels (bit n of presentMask: channel n), texture-coordinate
// generation inputs included, and disables the rest.
void SetupVertexAttribsGLES(GfxDeviceGLES& device, const ChannelBindings& bindings, const VertexChannelSourceGLES channels[kShaderChannelCount],
    UInt32 presentMask);
// Disables every attribute array the vertex-buffer code enabled.
void ResetVertexAttribStateGLES(GfxDeviceGLES& device);
GLenum GetPrimitiveModeGLES(GfxPrimitiveType type);

// The layout checks of mesh data, shared by both buffer kinds: every present
// channel lies inside its stream's vertex and its stream inside the data.
bool ValidateVertexLayoutGLES(const VertexBufferData& data);
// Every index in [0, vertexCount).
bool IndicesInRangeGLES(const UInt16* indices, size_t count, UInt32 vertexCount);

// Vertex and index storage are tracked separately, so one of them can be in a GL buffer while the
// other is still read from memory.
class GLES2VBO : public BufferedVBO
{
public:
    explicit GLES2VBO(GfxDeviceGLES& device);
    ~GLES2VBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelBindings& channels, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology, UInt32 firstVertex,
        UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelBindings& channels, void* indices, UInt32 indexCount, GfxPrimitiveType topology,
        UInt32 vertexRangeBegin, UInt32 vertexRangeEnd, UInt32 drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    // A name of 0 alone is no loss, since a mesh that was not uploaded has zero names too. Loss
    // needs both signs: m_VerticesInBuffers is true and the current slot holds 0.
    bool IsVertexBufferLost() const override { return m_VerticesInBuffers && m_VertexBuffers[m_CurrentBuffer] == 0; }
    bool IsIndexBufferLost() const override { return m_IndicesInBuffer && m_IndexBuffer == 0; }
    bool IsUsingSourceVertices() const override { return m_VertexBuffers[0] == 0; }
    bool IsUsingSourceIndices() const override { return m_IndexBuffer == 0; }
    void UnloadSourceVertices() { UnbufferVertexData(); }
    int32_t GetRuntimeMemorySize() const override { return 0; }
    // Kept apart from ReleaseBuffers because a lost context takes its buffer names with it:
    // deleting an old name in a new context could hit another buffer that got the same number.
    void MarkBuffersLost() override;
    void ReleaseBuffers() override;

    GLuint GetVertexBufferName(int i) const { return m_VertexBuffers[i]; }
    int GetCurrentBufferIndex() const { return m_CurrentBuffer; }
    bool AreVerticesInBuffers() const { return m_VerticesInBuffers; }

private:
    bool IsDynamic() const { return HasStreamWithMode(kStreamModeWritePersist); }
    bool ShouldUseVertexBuffer() const;
    bool ShouldUseIndexBuffer() const;
    void UploadVertexBuffers(bool full);
    void UploadIndexBuffer();
    // With indexBuffer 0, indices is an address in client memory; with a bound element buffer,
    // glDrawElements reads the same argument as a byte offset.
    void Draw(const ChannelBindings& channels, GLuint indexBuffer, const void* indices, UInt32 indexCount, GfxPrimitiveType type,
        UInt32 vertexCount);

    GfxDeviceGLES& m_Device;
    bool m_Valid = false;
    // Indices are 16 bits wide, so they can address vertices 0 to 65535 at most.
    std::vector<UInt16, StlAllocatorWithLabel<UInt16, kMemVertexData>> m_Indices;
    UInt16 m_MaxIndex = 0;
    // m_CurrentBuffer selects one of these and must stay in 0 to 2. GL does not hand out 0 as a
    // buffer name, so 0 marks an empty slot.
    GLuint m_VertexBuffers[3] = {0, 0, 0};
    int m_CurrentBuffer = 0;
    GLuint m_IndexBuffer = 0;
    size_t m_IndexBufferSize = 0;
    size_t m_VertexBufferSize = 0;
    GLenum m_VertexUsage = GL_STATIC_DRAW;
    bool m_VerticesInBuffers = false;
    bool m_IndicesInBuffer = false;
    bool m_WholeBufferMapping = false;
};

// Derives from VBO and not from BufferedVBO, so it has its own stream copies, channel table and
// vertex count.
class GLES3VBO : public VBO
{
public:
    explicit GLES3VBO(GfxDeviceGLES& device);
    ~GLES3VBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelBindings& channels, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology, UInt32 firstVertex,
        UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelBindings& channels, void* indices, UInt32 indexCount, GfxPrimitiveType topology,
        UInt32 vertexRangeBegin, UInt32 vertexRangeEnd, UInt32 drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return false; }
    bool IsUsingSourceIndices() const override { return true; }
    int32_t GetRuntimeMemorySize() const override;
    void ReleaseBuffers() override;

    DataBufferGLES30* GetStreamBuffer(unsigned stream) const;

private:
    // One vertex stream with its own current index, so it can move on to another of its buffers
    // while the other streams stay where they are.
    struct Stream
    {
        UInt32 channelMask = 0;
        UInt32 stride = 0;
        int current = 0;
        DataBufferGLES30* buffers[3] = {nullptr, nullptr, nullptr};
        std::vector<UInt8, StlAllocatorWithLabel<UInt8, kMemVertexData>> copy;
        bool mappedInGL = false;
    };
    void Draw(const ChannelBindings& channels, DataBufferGLES30* indexBuffer, size_t indexOffset, UInt32 indexCount, GfxPrimitiveType type,
        UInt32 vertexCount);
    void FreeStreams();

    GfxDeviceGLES& m_Device;
    bool m_Valid = false;
    // Indexed by stream number, so a stream argument has to be below kMaxVertexStreams.
    Stream m_StreamData[kMaxVertexStreams];
    ChannelInfo m_Channels[kShaderChannelCount];
    UInt32 m_VertexCount = 0;
    std::vector<UInt16, StlAllocatorWithLabel<UInt16, kMemVertexData>> m_Indices;
    UInt16 m_MaxIndex = 0;
    DataBufferGLES30* m_IndexBuffer = nullptr;
};
