#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include "Runtime/Core/Thread.h"
#include "Runtime/Network/FileStream.h"
#include "Runtime/Network/WebStreamHeader.h"

class WWW;

// Bytes travel to the worker in buffers of this size, at most
// kWebStreamMaxBuffersInFlight of them per stream; the pool keeps
// kWebStreamSpareBuffers for reuse.
constexpr uint32_t kWebStreamBufferSize = 131072;
constexpr int kWebStreamMaxBuffersInFlight = 9;
constexpr int kWebStreamSpareBuffers = 4;
constexpr const char* kWebStreamLengthError = "Bad file length.";
// A level whose data would end past the archive's data could never be
// complete: the stream fails with this instead of waiting for it.
constexpr const char* kWebStreamLevelEndError = "Invalid Tevlo Web File (A level ends past the data).";

// One streamed web archive decoded while it downloads: the download hands it
// every received byte, a worker thread of its own parses the header and feeds
// a reader, and the per-frame update counts the levels whose data are
// complete. Records live in one global list under one mutex; the lock order
// is that mutex, then the persistent manager's, then a reader's file list.
class WebStream
{
public:
    // A record with no reference yet: the creator retains it. A cache URL
    // (null or empty: none) sends the archive into the asset cache.
    static WebStream* Create(const char* cacheURL, int cacheVersion, uint32_t crc);

    void Retain();
    // The last release stops the worker and frees the record.
    void Release();

    // Main thread. Queues what fits in the buffers this stream may hold and
    // returns how many bytes it took; the caller hands over the rest later.
    // `isDone` counts only once every byte was taken.
    size_t FeedData(const uint8_t* bytes, size_t length, bool isDone);
    bool IsDone() const;
    // Waits for the worker to end, then updates once.
    void WaitAndUpdate();
    // The per-frame step: every listed record's update.
    static void UpdateAll();

    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire); }
    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    int GetLevelsComplete() const { return m_LevelsComplete.load(std::memory_order_acquire); }
    std::string GetError() const;
    bool HasCacheURL() const;
    uint32_t GetCompleteFileSize() const { return IsHeaderParsed() ? m_Header.completeFileSize : 0; }
    // Valid once the header is parsed; it does not change afterwards.
    const WebStreamHeader& GetHeader() const { return m_Header; }
    void SetThreadPriority(int priority);
    // Each decoded file of the archive is opened by the persistent manager
    // from its blocks as its level completes.
    void SetRegisterFiles(bool registerFiles) { m_RegisterFiles.store(registerFiles, std::memory_order_release); }
    // Released with the record; a consumer that keeps the download alive
    // as long as the stream sets it.
    void SetOwnerDownload(WWW* download);
    // The reader kind, or -1 before there is a reader.
    int GetReaderKind() const;

    // The download whose bytes this stream still has to take: the per-frame
    // step hands them over. Cleared when the download lets the stream go.
    void SetFeeder(WWW* download);
    // Hands over what downloads still hold for their streams.
    static void FeedPending();

    static void StaticInitialize();
    static void StaticDestroy();

private:
    struct Chunk
    {
        uint32_t filled;
        uint8_t* buffer;
    };

    WebStream(const char* cacheURL, int cacheVersion, uint32_t crc);
    ~WebStream();
    static void* WorkerEntry(void* self);
    void Work();
    bool ProcessChunk(const Chunk& chunk);
    void CreateReader(bool cached);
    void Fail(const std::string& error);
    void CheckLengthAndFinish();
    // A level ends past the data size the reader knows by now.
    bool LevelsEndPastTheData() const;
    void Update();
    uint8_t* TakeBuffer();
    void ReturnBuffer(uint8_t* buffer);
    void Unlist();
    void SignalWorker(bool quit, bool complete);
    void SetFeedPending(bool pending);

    // List links, under the list mutex; both null when not listed.
    WebStream* m_Previous = nullptr;
    WebStream* m_Next = nullptr;
    std::atomic<int> m_BuffersInFlight{0};
    std::string m_CacheURL;
    int m_CacheVersion;
    std::atomic<int> m_LevelsComplete{0};
    int m_RefCount = 0;
    uint64_t m_BytesProcessed = 0;
    uint32_t m_RequestedCRC;
    std::atomic<bool> m_RegisterFiles{false};
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_HeaderParsed{false};
    std::atomic<bool> m_Quit{false};
    std::atomic<bool> m_DownloadComplete{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Failed{false};
    mutable std::mutex m_ErrorLock;
    std::string m_Error;
    WebStreamHeader m_Header;
    Thread m_Worker;
    // Made and replaced by the worker under the list mutex; the per-frame
    // update reads it under the same mutex.
    std::unique_ptr<FileStream> m_Reader;
    // Whether the reader has had data yet (worker only).
    bool m_ReaderFed = false;
    std::mutex m_QueueLock;
    std::condition_variable m_QueueChanged;
    std::deque<Chunk> m_Queue;
    WWW* m_OwnerDownload = nullptr;
    WWW* m_Feeder = nullptr;
    bool m_FeedPending = false;
};

// The web-stream step in the player loop and the downloads' archive module.
void InstallWebStreams();
