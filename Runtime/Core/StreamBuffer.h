#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class Mutex;
class Semaphore;

// Byte stream from one writer to one reader. Threaded, it is a ring shared by
// two threads that synchronise only when a side reaches the limit it last
// learned from the other. It also serves as a growable recording buffer and
// as a read-only view over recorded data. Both sides must place the same
// sequence of sizes and alignments, so that they wrap at the same points.
class StreamBuffer
{
public:
    enum Mode : int32_t
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
        kModeCallerMemory = 3,
    };

    // One side's progress; five 32-bit words, also the layout in caller memory.
    struct Cursor
    {
        uint32_t position;
        uint32_t limit;
        uint32_t wrapCount;
        std::atomic<uint32_t> publishedPosition;
        std::atomic<uint32_t> publishedWrapCount;
    };
    // Caller memory holds the reader's cursor, the writer's, then the buffer.
    static constexpr size_t kCallerMemoryHeaderSize = 2 * sizeof(Cursor);

    StreamBuffer();
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    void Create(Mode mode, uint32_t size);
    void CreateWithMemory(Mode mode, uint32_t memorySize, void* memory);
    void CreateReadOnly(const void* data, uint32_t size);
    void Reset();
    void Destroy();

    // Bytes recorded for a growable stream, else the buffer size.
    uint32_t GetCurrentSize() const;
    uint32_t GetBufferSize() const { return m_BufferSize; }
    uint8_t* GetBuffer() const { return m_Buffer; }
    Mode GetMode() const { return m_Mode; }

    // Writer side. Null when a stream without a ring or growth cannot place
    // the bytes (the refusal is logged); nothing is stored then.
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
    {
        uint64_t start = AlignOffset(m_Writer->position, alignment);
        uint64_t end = start + size;
        if (end > m_Writer->limit && !WaitForWriteSpace(start, end))
            return nullptr;
        m_Writer->position = uint32_t(end);
        return m_Buffer + start;
    }
    template<class T> void WriteValue(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (void* target = GetWriteDataPointer(sizeof(T), alignof(T)))
            memcpy(target, &value, sizeof(T));
    }
    // Makes everything written so far visible to the reader; after each
    // complete command.
    void PublishWrites();
    void WriteChunked(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Reader side. Null when the bytes are not there and cannot come (the
    // refusal is logged). The bytes stay where they are until the reader next
    // releases read space: a wait for later bytes gives back only what lies
    // before the first byte handed out here.
    const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
    {
        const void* source = ReadSpan(size, alignment);
        if (source != nullptr && !m_ReaderHolds)
        {
            // The span's own start and lap: a wait may have begun a new lap.
            m_ReaderHolds = true;
            m_HoldPosition = uint32_t(static_cast<const uint8_t*>(source) - m_Buffer);
            m_HoldWrapCount = m_Reader->wrapCount;
        }
        return source;
    }
    // Zero when the value is not there. Copied out: its bytes are free for
    // the writer as soon as the reader waits.
    template<class T> T ReadValue()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (const void* source = ReadSpan(sizeof(T), alignof(T)))
            memcpy(&value, source, sizeof(T));
        return value;
    }
    // Gives the bytes read so far back to the writer.
    void ReleaseReadSpace();
    // The reader no longer points into what it has read: a later wait may
    // give all of it back, though nothing is given back now.
    void EndReadHold() { m_ReaderHolds = false; }
    // The block must be sent with the same size, alignment and chunk size.
    // Through a threaded ring, blocks of any size pass as long as one chunk
    // (rounded up to the alignment) fits in the ring. Gives the space back
    // after each chunk, and before each piece that may have to wait.
    void ReadChunked(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Seconds each side spent blocked, for statistics.
    double GetReadWaitTime() const { return m_ReadWaitTime.load(std::memory_order_relaxed); }
    double GetWriteWaitTime() const { return m_WriteWaitTime.load(std::memory_order_relaxed); }

private:
    static uint64_t AlignOffset(uint64_t offset, uint32_t alignment)
    {
        return alignment > 1 ? (offset + alignment - 1) / alignment * alignment : offset;
    }
    bool WaitForWriteSpace(uint64_t& start, uint64_t& end);
    bool WaitForReadData(uint64_t& start, uint64_t& end);
    const void* ReadSpan(uint32_t size, uint32_t alignment)
    {
        uint64_t start = AlignOffset(m_Reader->position, alignment);
        uint64_t end = start + size;
        if (end > m_Reader->limit && !WaitForReadData(start, end))
            return nullptr;
        m_Reader->position = uint32_t(end);
        return m_Buffer + start;
    }
    void ReleaseConsumedWhileLocked();
    void Publish(Cursor& cursor);
    void WakeReader();
    void WakeWriter();
    void ResetCursors();
    void CreateSynchronisation();
    void SetDefaults();

    Mode m_Mode;
    uint8_t* m_Buffer;
    uint32_t m_BufferSize;
    uint32_t m_GrowStep;
    Cursor* m_Reader;
    Cursor* m_Writer;
    Cursor m_Cursors[2];
    Mutex* m_Mutex;
    Semaphore* m_SpaceSemaphore;
    Semaphore* m_DataSemaphore;
    std::atomic<int32_t> m_WriterWaiting;
    std::atomic<int32_t> m_ReaderWaiting;
    std::atomic<double> m_ReadWaitTime;
    std::atomic<double> m_WriteWaitTime;
    // The reader's first byte still pointed into since its last release;
    // only the reader thread touches these.
    bool m_ReaderHolds;
    uint32_t m_HoldPosition;
    uint32_t m_HoldWrapCount;
    bool m_OwnsBuffer;
};
