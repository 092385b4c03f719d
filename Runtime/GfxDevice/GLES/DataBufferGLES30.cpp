#include "Runtime/GfxDevice/GLES/DataBufferGLES30.h"
#include <atomic>
#include <algorithm>
#include <cstring>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

void* GLBufferAccountingKeyGLES(GLuint name) { return reinterpret_cast<void*>(static_cast<uintptr_t>(name | 0xC0000000u)); }

namespace
{
struct BindingInfo
{
    GLenum target;
    GLenum usage;
};
const BindingInfo kBindings[kDataBufferBindingCount] = {
    {GL_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_STATIC_COPY},
    {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
};

bool IsValidBinding(int32_t binding)
{
    return static_cast<uint32_t>(binding) < static_cast<uint32_t>(kDataBufferBindingCount);
}

void* AccountingKey(GLuint name) { return GLBufferAccountingKeyGLES(name); }

// Idle frames plus a size term: large buffers go sooner.
constexpr float kEvictIdle = 59.0f;
constexpr float kSizeDivisor = 6000.0f;
constexpr float kSizeTermLimit = 50.0f;
} // namespace

namespace
{
std::atomic<size_t> g_LiveBuffers{0};
}

size_t DataBufferGLES30::GetLiveCount() { return g_LiveBuffers.load(std::memory_order_relaxed); }

DataBufferGLES30::DataBufferGLES30(BufferManagerGLES30& manager, size_t size, int32_t binding)
    : m_Manager(manager)
    , m_Size(size)
    , m_Binding(binding)
    , m_Generation(manager.GetGeneration())
{
    g_LiveBuffers.fetch_add(1, std::memory_order_relaxed);
    if (IsValidBinding(binding))
    {
        m_Target = kBindings[binding].target;
        m_Usage = kBindings[binding].usage;
    }
    else
    {
        ConsolePrintf("ERROR: Invalid DataBufferGLES30 binding: %d\n", binding);
        ConsolePrintf("ERROR: Invalid DataBufferGLES30 usage: %d\n", binding);
        m_Target = GL_COPY_WRITE_BUFFER;
        m_Usage = GL_DYNAMIC_DRAW;
    }
    if (gGL.GenBuffers != nullptr)
        gGL.GenBuffers(1, &m_Name);
}

DataBufferGLES30::~DataBufferGLES30()
{
    g_LiveBuffers.fetch_sub(1, std::memory_order_relaxed);
    if (m_Name == 0)
        return;
    if (m_Allocated)
        UnregisterExternalAllocation(AccountingKey(m_Name));
    if (gGL.DeleteBuffers != nullptr)
        gGL.DeleteBuffers(1, &m_Name);
}

uint32_t DataBufferGLES30::CurrentFrame() const { return m_Manager.GetFrame(); }

void DataBufferGLES30::Upload(size_t size, const void* data)
{
    gGL.BindBuffer(m_Target, m_Name);
    gGL.BufferData(m_Target, static_cast<GLsizeiptr>(size), data, m_Usage);
    gGL.BindBuffer(m_Target, 0);
    if (m_Allocated)
        UnregisterExternalAllocation(AccountingKey(m_Name));
    m_Size = size;
    m_AllocatedFrame = CurrentFrame();
    m_Allocated = true;
    RegisterExternalAllocation(AccountingKey(m_Name), size, nullptr, __FILE__, __LINE__);
}

void DataBufferGLES30::Reserve(size_t size)
{
    if (!m_Allocated || m_Size < size)
        Upload(size, nullptr);
}

void DataBufferGLES30::Update(size_t offset, size_t size, const void* data)
{
    if (!m_Allocated)
    {
        if (offset == 0 && size == m_Size)
        {
            Upload(size, data);
            RecordUpdate();
            return;
        }
        Upload(m_Size, nullptr);
    }
    // A range outside the storage would be a GL error at best; refuse it.
    if (offset > m_Size || size > m_Size - offset)
    {
        ErrorString("DataBufferGLES30::Update: range outside the buffer");
        return;
    }
    gGL.BindBuffer(m_Target, m_Name);
    if (gGraphicsCaps.useMapBufferRangeUpdates && gGL.MapBufferRange != nullptr)
    {
        void* mapped = gGL.MapBufferRange(m_Target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
            GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (mapped != nullptr)
            std::memcpy(mapped, data, size);
        gGL.UnmapBuffer(m_Target);
    }
    else
    {
        gGL.BufferSubData(m_Target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
    }
    gGL.BindBuffer(m_Target, 0);
    RecordUpdate();
}

void* DataBufferGLES30::Map(size_t offset, size_t size, GLbitfield access)
{
    if (!m_Allocated)
        Upload(m_Size, nullptr);
    if (gGL.MapBufferRange == nullptr || offset > m_Size || size > m_Size - offset)
        return nullptr;
    gGL.BindBuffer(m_Target, m_Name);
    void* pointer = gGL.MapBufferRange(m_Target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), access);
    gGL.BindBuffer(m_Target, 0);
    return pointer;
}

void DataBufferGLES30::FlushMapped(size_t offset, size_t size)
{
    if (gGL.FlushMappedBufferRange == nullptr)
        return;
    gGL.BindBuffer(m_Target, m_Name);
    gGL.FlushMappedBufferRange(m_Target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size));
    gGL.BindBuffer(m_Target, 0);
}

void DataBufferGLES30::Unmap()
{
    if (gGL.UnmapBuffer == nullptr)
        return;
    gGL.BindBuffer(m_Target, m_Name);
    gGL.UnmapBuffer(m_Target);
    gGL.BindBuffer(m_Target, 0);
    RecordUpdate();
}

void DataBufferGLES30::RecordUpdate() { m_UpdatedFrame = CurrentFrame(); }
void DataBufferGLES30::RecordUse() { m_UsedFrame = CurrentFrame(); }
bool DataBufferGLES30::IsInUse() const { return CurrentFrame() - m_UsedFrame < 2; }
void DataBufferGLES30::Release() { m_Manager.ReleaseBuffer(this); }

BufferManagerGLES30::~BufferManagerGLES30() { Clear(); }

DataBufferGLES30* BufferManagerGLES30::AcquireBuffer(size_t size, int32_t binding)
{
    if (IsValidBinding(binding))
    {
        auto& pool = m_Pools[binding];
        auto it = pool.lower_bound(size);
        // Twice the request in 64 bits: a size near the top of the range
        // must not wrap into accepting any buffer.
        if (it != pool.end() && static_cast<unsigned __int128>(it->first) < static_cast<unsigned __int128>(size) * 2)
        {
            DataBufferGLES30* buffer = it->second;
            pool.erase(it);
            return buffer;
        }
    }
    return TEVLO_NEW(DataBufferGLES30, kMemGfxDevice)(*this, size, binding);
}

void BufferManagerGLES30::ReleaseBuffer(DataBufferGLES30* buffer)
{
    if (buffer == nullptr)
        return;
    // A buffer made before the pool was cleared holds a name of the lost
    // context: it is dropped, never pooled for reuse.
    if (buffer->m_Generation != m_Generation)
    {
        Destroy(buffer, false);
        return;
    }
    // A buffer of no binding has no pool: delete it instead of filing it
    // under a table slot that does not exist.
    if (!IsValidBinding(buffer->m_Binding))
    {
        Destroy(buffer, true);
        return;
    }
    if (m_Frame - buffer->m_UsedFrame < 2)
        m_InFlight.push_back(buffer);
    else
        Pool(buffer);
}

void BufferManagerGLES30::Pool(DataBufferGLES30* buffer)
{
    m_Pools[buffer->m_Binding].emplace(buffer->m_Size, buffer);
}

void BufferManagerGLES30::Destroy(DataBufferGLES30* buffer, bool deleteName)
{
    if (!deleteName)
    {
        if (buffer->m_Allocated && buffer->m_Name != 0)
            UnregisterExternalAllocation(AccountingKey(buffer->m_Name));
        buffer->m_Allocated = false;
        buffer->m_Name = 0;
    }
    TEVLO_DELETE(buffer, kMemGfxDevice);
}

void BufferManagerGLES30::AdvanceFrame()
{
    ++m_Frame;
    for (size_t i = 0; i < m_InFlight.size();)
    {
        DataBufferGLES30* buffer = m_InFlight[i];
        if (m_Frame - buffer->m_UsedFrame > 1)
        {
            m_InFlight[i] = m_InFlight.back();
            m_InFlight.pop_back();
            Pool(buffer);
        }
        else
        {
            ++i;
        }
    }
    if (m_Frame % 10 != 0)
        return;
    for (auto& pool : m_Pools)
    {
        for (auto it = pool.begin(); it != pool.end();)
        {
            DataBufferGLES30* buffer = it->second;
            const float idle = static_cast<float>(m_Frame - buffer->m_UsedFrame) +
                std::min(static_cast<float>(buffer->m_Size) / kSizeDivisor, kSizeTermLimit);
            if (idle >= kEvictIdle)
            {
                it = pool.erase(it);
                Destroy(buffer, true);
            }
            else
            {
                ++it;
            }
        }
    }
}

void BufferManagerGLES30::Clear()
{
    ++m_Generation;
    for (DataBufferGLES30* buffer : m_InFlight)
        Destroy(buffer, false);
    m_InFlight.clear();
    for (auto& pool : m_Pools)
    {
        for (auto& entry : pool)
            Destroy(entry.second, false);
        pool.clear();
    }
}

void BufferManagerGLES30::DeleteAll()
{
    for (DataBufferGLES30* buffer : m_InFlight)
        Destroy(buffer, true);
    m_InFlight.clear();
    for (auto& pool : m_Pools)
    {
        for (auto& entry : pool)
            Destroy(entry.second, true);
        pool.clear();
    }
}

size_t BufferManagerGLES30::GetPooledCount(int32_t binding) const
{
    return IsValidBinding(binding) ? m_Pools[binding].size() : 0;
}

bool BufferManagerGLES30::IsPooled(const DataBufferGLES30* buffer) const
{
    for (const auto& pool : m_Pools)
        for (const auto& entry : pool)
            if (entry.second == buffer)
                return true;
    return false;
}

bool BufferManagerGLES30::IsInFlight(const DataBufferGLES30* buffer) const
{
    return std::find(m_InFlight.begin(), m_InFlight.end(), buffer) != m_InFlight.end();
}

BufferManagerGLES30& GetBufferManagerGLES30()
{
    // Never freed: buffers may be returned during static destruction.
    static BufferManagerGLES30* manager = TEVLO_NEW(BufferManagerGLES30, kMemGfxDevice)();
    return *manager;
}
