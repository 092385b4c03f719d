#include "Runtime/Core/StreamBuffer.h"
#include <algorithm>
#include <chrono>
#include <new>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Core/Semaphore.h"

static_assert(sizeof(StreamBuffer::Cursor) == 5 * sizeof(uint32_t), "a cursor is five 32-bit words, in memory shared with other code as well");
static_assert(alignof(StreamBuffer::Cursor) <= 4);

namespace
{
constexpr uint32_t kDefaultGrowStep = 8192;
constexpr int kBufferAlignment = 16;
constexpr uint32_t kChunkMarker = 1234;

double GetTimeSinceStartup()
{
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ClearCursor(StreamBuffer::Cursor& cursor)
{
    cursor.position = 0;
    cursor.limit = 0;
    cursor.wrapCount = 0;
    cursor.publishedPosition.store(0, std::memory_order_relaxed);
    cursor.publishedWrapCount.store(0, std::memory_order_relaxed);
}

void AddWaitTime(std::atomic<double>& total, double seconds)
{
    // Only the waiting side adds to its own total.
    total.store(total.load(std::memory_order_relaxed) + seconds, std::memory_order_relaxed);
}
}

StreamBuffer::StreamBuffer()
    : m_Reader(&m_Cursors[0])
    , m_Writer(&m_Cursors[1])
    , m_Mutex(nullptr)
    , m_SpaceSemaphore(nullptr)
    , m_DataSemaphore(nullptr)
{
    SetDefaults();
    ResetCursors();
}

StreamBuffer::~StreamBuffer()
{
    Destroy();
}

void StreamBuffer::SetDefaults()
{
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_GrowStep = kDefaultGrowStep;
    m_Reader = &m_Cursors[0];
    m_Writer = &m_Cursors[1];
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_ReadWaitTime.store(0.0);
    m_WriteWaitTime.store(0.0);
    m_ReaderHolds = false;
    m_HoldPosition = 0;
    m_HoldWrapCount = 0;
    m_OwnsBuffer = false;
}

void StreamBuffer::ResetCursors()
{
    ClearCursor(*m_Reader);
    ClearCursor(*m_Writer);
    m_Writer->limit = m_BufferSize;
    m_ReaderHolds = false;
}

void StreamBuffer::CreateSynchronisation()
{
    m_Mutex = TEVLO_NEW(Mutex, kMemUtility)();
    m_SpaceSemaphore = TEVLO_NEW(Semaphore, kMemUtility)();
    m_DataSemaphore = TEVLO_NEW(Semaphore, kMemUtility)();
}

void StreamBuffer::Create(Mode mode, uint32_t size)
{
    Destroy();
    m_Mode = mode;
    m_Reader = &m_Cursors[0];
    m_Writer = &m_Cursors[1];
    if (size != 0)
    {
        m_Buffer = static_cast<uint8_t*>(TEVLO_MALLOC_ALIGNED(kMemUtility, size, kBufferAlignment));
        m_OwnsBuffer = true;
    }
    m_BufferSize = size;
    ResetCursors();
    if (mode == kModeThreaded)
        CreateSynchronisation();
}

void StreamBuffer::CreateWithMemory(Mode mode, uint32_t memorySize, void* memory)
{
    Destroy();
    if (memory == nullptr || memorySize < kCallerMemoryHeaderSize || reinterpret_cast<uintptr_t>(memory) % alignof(Cursor) != 0)
    {
        ErrorString("StreamBuffer: the memory given cannot hold the stream's cursors");
        return;
    }
    m_Mode = mode;
    uint8_t* bytes = static_cast<uint8_t*>(memory);
    m_Reader = new (bytes) Cursor();
    m_Writer = new (bytes + sizeof(Cursor)) Cursor();
    m_Buffer = bytes + kCallerMemoryHeaderSize;
    m_BufferSize = memorySize - uint32_t(kCallerMemoryHeaderSize);
    m_OwnsBuffer = false;
    ResetCursors();
    if (mode == kModeThreaded)
        CreateSynchronisation();
}

void StreamBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    Destroy();
    m_Mode = kModeReadOnly;
    // Never written through: the writer's limit stays 0.
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    m_BufferSize = size;
    m_OwnsBuffer = false;
    ClearCursor(*m_Reader);
    ClearCursor(*m_Writer);
    m_Reader->limit = size;
    m_ReaderHolds = false;
}

void StreamBuffer::Reset()
{
    ResetCursors();
}

void StreamBuffer::Destroy()
{
    // The synchronisation objects exist even for a threaded stream created
    // without a buffer, so they are released whether or not there is one.
    if (m_Buffer == nullptr && m_Mutex == nullptr)
        return;
    if (m_OwnsBuffer && m_Buffer != nullptr)
        TEVLO_FREE(kMemUtility, m_Buffer);
    ClearCursor(*m_Reader);
    ClearCursor(*m_Writer);
    TEVLO_DELETE(m_Mutex, kMemUtility);
    TEVLO_DELETE(m_SpaceSemaphore, kMemUtility);
    TEVLO_DELETE(m_DataSemaphore, kMemUtility);
    m_Mutex = nullptr;
    m_SpaceSemaphore = nullptr;
    m_DataSemaphore = nullptr;
    SetDefaults();
}

uint32_t StreamBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_Writer->position : m_BufferSize;
}

void StreamBuffer::Publish(Cursor& cursor)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (cursor.publishedWrapCount.load(std::memory_order_relaxed) == cursor.wrapCount)
    {
        cursor.publishedPosition.store(cursor.position);
    }
    else if (m_Mutex != nullptr)
    {
        // The other side reads the pair under the mutex: it must never see a
        // position of the new lap with the old wrap count.
        Mutex::AutoLock lock(*m_Mutex);
        cursor.publishedPosition.store(cursor.position);
        cursor.publishedWrapCount.store(cursor.wrapCount);
    }
    else
    {
        cursor.publishedPosition.store(cursor.position);
        cursor.publishedWrapCount.store(cursor.wrapCount);
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void StreamBuffer::WakeReader()
{
    int32_t expected = 1;
    if (m_ReaderWaiting.compare_exchange_strong(expected, 0) && m_DataSemaphore != nullptr)
        m_DataSemaphore->Signal();
}

void StreamBuffer::WakeWriter()
{
    int32_t expected = 1;
    if (m_WriterWaiting.compare_exchange_strong(expected, 0) && m_SpaceSemaphore != nullptr)
        m_SpaceSemaphore->Signal();
}

void StreamBuffer::PublishWrites()
{
    Publish(*m_Writer);
    WakeReader();
}

void StreamBuffer::ReleaseReadSpace()
{
    Publish(*m_Reader);
    m_ReaderHolds = false;
    WakeWriter();
}

void StreamBuffer::ReleaseConsumedWhileLocked()
{
    // A reader about to wait gives back what it has consumed, up to the
    // first byte it still points into. Without this, a command longer than
    // the space the ring has left would wait for its own first fields.
    Cursor& reader = *m_Reader;
    const uint32_t position = m_ReaderHolds ? m_HoldPosition : reader.position;
    const uint32_t wrapCount = m_ReaderHolds ? m_HoldWrapCount : reader.wrapCount;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    reader.publishedPosition.store(position);
    reader.publishedWrapCount.store(wrapCount);
}

bool StreamBuffer::WaitForWriteSpace(uint64_t& start, uint64_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        // Room for the whole span even when aligning pushed its start past the
        // current end of the buffer.
        const uint64_t growth = std::max<uint64_t>(end - start, m_GrowStep);
        const uint64_t newSize = std::max<uint64_t>(uint64_t(m_BufferSize) + growth, end);
        if (newSize > UINT32_MAX)
        {
            ErrorString("StreamBuffer: the recording would exceed 4 GB");
            return false;
        }
        uint8_t* grown;
        if (m_OwnsBuffer)
        {
            grown = static_cast<uint8_t*>(TEVLO_REALLOC_ALIGNED(kMemUtility, m_Buffer, size_t(newSize), kBufferAlignment));
        }
        else
        {
            // The stream records into memory it does not own: continue in its
            // own copy.
            grown = static_cast<uint8_t*>(TEVLO_MALLOC_ALIGNED(kMemUtility, size_t(newSize), kBufferAlignment));
            if (m_Buffer != nullptr)
                memcpy(grown, m_Buffer, std::min<uint32_t>(m_Writer->position, m_BufferSize));
            m_OwnsBuffer = true;
        }
        m_Buffer = grown;
        m_BufferSize = uint32_t(newSize);
        m_Writer->limit = m_BufferSize;
        return true;
    }

    if (m_Mode != kModeThreaded || m_Mutex == nullptr)
    {
        ErrorString("StreamBuffer: write beyond the end of the buffer");
        return false;
    }
    if (end - start > m_BufferSize)
    {
        // It would wait forever for space that can never exist.
        ErrorString("StreamBuffer: value larger than the whole buffer");
        return false;
    }

    Cursor& writer = *m_Writer;
    Cursor& reader = *m_Reader;
    // The space this value needs may be held by the reader only because it
    // waits inside the command being written: what is written of it is
    // shown first, so the reader can take it and give the space back.
    Publish(writer);
    m_Mutex->Lock();
    if (end > m_BufferSize)
    {
        end -= start;
        start = 0;
        writer.position = 0;
        writer.wrapCount++;
    }
    for (;;)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const uint32_t readerPosition = reader.publishedPosition.load();
        const uint32_t readerWrap = reader.publishedWrapCount.load();
        if (readerWrap == writer.wrapCount)
            writer.limit = m_BufferSize;
        else if (writer.wrapCount == readerWrap + 1)
            writer.limit = readerPosition;
        else
            writer.limit = 0;
        if (writer.limit >= end)
            break;

        m_WriterWaiting.fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Mutex->Unlock();
        // The reader may have released space after we looked and before it
        // could see us waiting.
        if (reader.publishedPosition.load() != readerPosition || reader.publishedWrapCount.load() != readerWrap)
            WakeWriter();
        WakeReader();
        const double waitStart = GetTimeSinceStartup();
        m_SpaceSemaphore->WaitForSignal();
        AddWaitTime(m_WriteWaitTime, GetTimeSinceStartup() - waitStart);
        m_Mutex->Lock();
    }
    m_Mutex->Unlock();
    return true;
}

bool StreamBuffer::WaitForReadData(uint64_t& start, uint64_t& end)
{
    if (m_Mode != kModeThreaded || m_Mutex == nullptr)
    {
        ErrorString("StreamBuffer: read beyond the end of the data");
        return false;
    }
    if (end - start > m_BufferSize)
    {
        ErrorString("StreamBuffer: value larger than the whole buffer");
        return false;
    }

    Cursor& writer = *m_Writer;
    Cursor& reader = *m_Reader;
    m_Mutex->Lock();
    if (end > m_BufferSize)
    {
        end -= start;
        start = 0;
        reader.position = 0;
        reader.wrapCount++;
    }
    for (;;)
    {
        const uint32_t writerPosition = writer.publishedPosition.load();
        const uint32_t writerWrap = writer.publishedWrapCount.load();
        if (writerWrap == reader.wrapCount)
            reader.limit = writerPosition;
        else if (writerWrap == reader.wrapCount + 1)
            reader.limit = m_BufferSize;
        else
            reader.limit = 0;
        if (reader.limit >= end)
            break;

        ReleaseConsumedWhileLocked();
        m_ReaderWaiting.fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Mutex->Unlock();
        if (writer.publishedPosition.load() != writerPosition || writer.publishedWrapCount.load() != writerWrap)
            WakeReader();
        WakeWriter();
        const double waitStart = GetTimeSinceStartup();
        m_DataSemaphore->WaitForSignal();
        AddWaitTime(m_ReadWaitTime, GetTimeSinceStartup() - waitStart);
        m_Mutex->Lock();
    }
    m_Mutex->Unlock();
    return true;
}

void StreamBuffer::WriteChunked(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    // A chunk size of 0 would never advance: the block goes as one chunk.
    if (chunkSize == 0)
        chunkSize = std::max<uint32_t>(size, 1);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Every piece is published before the next one may wait for space, so the
    // reader can always take what stands between the two sides and hand the
    // space back (see ReadChunked).
    WriteValue<uint32_t>(size);
    if (size != 0)
        PublishWrites();
    for (uint32_t offset = 0; offset < size; offset += std::min(chunkSize, size - offset))
    {
        const uint32_t length = std::min(size - offset, chunkSize);
        const uint32_t span = uint32_t(AlignOffset(length, alignment));
        void* target = GetWriteDataPointer(span, alignment);
        // Without a ring the limit never moves: every later piece would be
        // refused (and reported) as well.
        if (target == nullptr && m_Mode != kModeThreaded)
            break;
        if (target != nullptr)
            memcpy(target, bytes + offset, length);
        PublishWrites();
        void* marker = GetWriteDataPointer(sizeof(uint32_t), alignof(uint32_t));
        if (marker == nullptr && m_Mode != kModeThreaded)
            break;
        if (marker != nullptr)
            memcpy(marker, &kChunkMarker, sizeof(kChunkMarker));
        PublishWrites();
    }
    PublishWrites();
}

void StreamBuffer::ReadChunked(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0)
        chunkSize = std::max<uint32_t>(size, 1);
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    // The reader already knows the size: the word is skipped.
    ReadSpan(sizeof(uint32_t), alignof(uint32_t));
    for (uint32_t offset = 0; offset < size; offset += std::min(chunkSize, size - offset))
    {
        const uint32_t length = std::min(size - offset, chunkSize);
        const uint32_t span = uint32_t(AlignOffset(length, alignment));
        // A piece that starts the next lap may be waited for by a writer
        // that needs this space: giving it back first (and again on any
        // wait) keeps the two from waiting for each other.
        ReleaseReadSpace();
        const void* source = ReadSpan(span, alignment);
        // Recorded data that ends early (a size taken from a damaged
        // recording) would otherwise be refused once per chunk, up to 4 GB.
        if (source == nullptr && m_Mode != kModeThreaded)
            return;
        if (source != nullptr && bytes != nullptr)
            memcpy(bytes + offset, source, length);
        ReleaseReadSpace();
        if (ReadSpan(sizeof(uint32_t), alignof(uint32_t)) == nullptr && m_Mode != kModeThreaded)
            return;
        ReleaseReadSpace();
    }
}
