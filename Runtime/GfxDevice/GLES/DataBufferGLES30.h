#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>
#include "Platform/GLES/GLESHeaders.h"

class BufferManagerGLES30;

// The key under which a GL buffer's storage is registered as an outside
// allocation: its name with the two top bits set, apart from texture IDs.
void* GLBufferAccountingKeyGLES(GLuint name);

// What a buffer is for; each binding has its own GL target, usage and pool.
enum DataBufferBindingGLES30 : int32_t
{
    kDataBufferStaticVertex = 0,
    kDataBufferDynamicVertex = 1,
    kDataBufferTransformFeedback = 2,
    kDataBufferStaticIndex = 3,
    kDataBufferDynamicIndex = 4,
    kDataBufferStaticUniform = 5,
    kDataBufferDynamicUniform = 6,
    kDataBufferBindingCount = 7,
};

// One GL buffer object of the ES 3.0 device. Every call that touches GL
// binds the buffer to its target, does its work and unbinds the target.
class DataBufferGLES30
{
public:
    DataBufferGLES30(BufferManagerGLES30& manager, size_t size, int32_t binding);
    ~DataBufferGLES30();
    DataBufferGLES30(const DataBufferGLES30&) = delete;
    DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

    void Upload(size_t size, const void* data);
    void Reserve(size_t size);
    void Update(size_t offset, size_t size, const void* data);
    void* Map(size_t offset, size_t size, GLbitfield access);
    void FlushMapped(size_t offset, size_t size);
    void Unmap();
    void RecordUpdate();
    void RecordUse();
    bool IsInUse() const;
    // Gives the buffer back to the pool (or deletes it when its binding has
    // no pool); the caller must not touch it afterwards.
    void Release();

    GLuint GetName() const { return m_Name; }
    size_t GetSize() const { return m_Size; }
    int32_t GetBinding() const { return m_Binding; }
    GLenum GetTarget() const { return m_Target; }
    GLenum GetUsage() const { return m_Usage; }
    bool IsAllocated() const { return m_Allocated; }
    uint32_t GetUsedFrame() const { return m_UsedFrame; }
    uint32_t GetUpdatedFrame() const { return m_UpdatedFrame; }
    uint32_t GetAllocatedFrame() const { return m_AllocatedFrame; }
    // Buffer objects alive in the process (tests count leaks with it).
    static size_t GetLiveCount();

private:
    friend class BufferManagerGLES30;
    uint32_t CurrentFrame() const;

    BufferManagerGLES30& m_Manager;
    GLuint m_Name = 0;
    size_t m_Size = 0;
    int32_t m_Binding = 0;
    GLenum m_Target = GL_COPY_WRITE_BUFFER;
    GLenum m_Usage = GL_DYNAMIC_DRAW;
    bool m_Allocated = false;
    uint32_t m_AllocatedFrame = 0;
    uint32_t m_UpdatedFrame = 0;
    uint32_t m_UsedFrame = 0;
    // The pool's generation when the buffer was made: names of an older one
    // died with their context.
    uint32_t m_Generation = 0;
};

// The process-wide pool of ES 3.0 buffers: a released buffer stays out of
// reuse while the GPU may read it (its frame and the next), then serves a
// request of a similar size, and is deleted when it idles too long.
class BufferManagerGLES30
{
public:
    BufferManagerGLES30() = default;
    ~BufferManagerGLES30();
    BufferManagerGLES30(const BufferManagerGLES30&) = delete;
    BufferManagerGLES30& operator=(const BufferManagerGLES30&) = delete;

    DataBufferGLES30* AcquireBuffer(size_t size, int32_t binding);
    void ReleaseBuffer(DataBufferGLES30* buffer);
    void AdvanceFrame();
    // Forgets every buffer without GL calls (the context and its names are
    // gone). Buffers still held elsewhere are dropped when they come back.
    void Clear();
    // Deletes every pooled and in-flight buffer with its GL name.
    void DeleteAll();

    uint32_t GetFrame() const { return m_Frame; }
    uint32_t GetGeneration() const { return m_Generation; }
    size_t GetInFlightCount() const { return m_InFlight.size(); }
    size_t GetPooledCount(int32_t binding) const;
    bool IsPooled(const DataBufferGLES30* buffer) const;
    bool IsInFlight(const DataBufferGLES30* buffer) const;

private:
    void Pool(DataBufferGLES30* buffer);
    void Destroy(DataBufferGLES30* buffer, bool deleteName);

    uint32_t m_Frame = 0;
    uint32_t m_Generation = 0;
    std::vector<DataBufferGLES30*> m_InFlight;
    std::multimap<size_t, DataBufferGLES30*> m_Pools[kDataBufferBindingCount];
};

BufferManagerGLES30& GetBufferManagerGLES30();
