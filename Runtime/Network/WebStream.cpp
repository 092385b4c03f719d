/*
 * Turns a downloading web archive into decoded files while its bytes still arrive. The main thread
 * copies received bytes into fixed-size pooled buffers and queues them; each stream's worker takes
 * them off, parses the header from the first one and passes the rest to a reader for memory or the
 * disk cache. Once a frame the main thread compares the reader's progress with the level ends in
 * the header, publishes completed levels and offers bytes again that found no buffer. The list
 * mutex guards links, reference counts, feeders and the reader pointer, while a queue mutex per
 * stream guards its chunks. It is never taken while a queue mutex is held.
 */
#include "Runtime/Network/WebStream.h"
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Core/StartupCallbacks.h"
#include "Runtime/Network/FileStreamDiskCache.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
// The list of live records: a sentinel whose links close the ring.
Mutex g_ListLock;
struct ListHead
{
    // The chain ends in null on both sides, and both ends are null when no record is listed.
    WebStream* first = nullptr;
    WebStream* last = nullptr;
};

// Every record not yet freed, listed or not; under the list mutex.
std::vector<WebStream*> g_LiveStreams;
// Records whose download still has bytes for them; under the list mutex.
std::vector<WebStream*> g_PendingFeeds;

// Spare buffers for reuse. After shutdown the pool is closed: buffers still
// coming back from live records are freed.
std::mutex g_PoolLock;
std::vector<uint8_t*> g_FreeBuffers;
bool g_PoolOpen = true;

// Reuses the buffer returned last, with its old contents, and allocates outside the pool lock. The
// result can be null, which TakeBuffer handles.
uint8_t* AllocateBuffer()
{
    {
        std::lock_guard<std::mutex> lock(g_PoolLock);
        if (!g_FreeBuffers.empty())
        {
            uint8_t* buffer = g_FreeBuffers.back();
            g_FreeBuffers.pop_back();
            return buffer;
        }
    }
    return static_cast<uint8_t*>(AllocateWebArchiveMemory(kWebStreamBufferSize));
}

void FreeBuffer(uint8_t* buffer)
{
    {
        std::lock_guard<std::mutex> lock(g_PoolLock);
        // At most four buffers, 524288 bytes, stay pooled; any further one is freed below, outside
        // the lock.
        if (g_PoolOpen && g_FreeBuffers.size() < size_t(kWebStreamSpareBuffers))
        {
            g_FreeBuffers.push_back(buffer);
            return;
        }
    }
    FreeWebArchiveMemory(buffer);
}

void ShutdownWebStreams()
{
    // Joins the workers first, so none is still decoding when the shared dictionary is freed.
    WebStream::StaticDestroy();
    FreeSharedWebArchiveDictionary();
}
// The initializer exists for its side effect: the callbacks are registered while this file's
// globals are constructed.
int g_Registered = RegisterStartupAndShutdownCallbacks(0, &WebStream::StaticInitialize, &ShutdownWebStreams, 0);
} // namespace

// The list's ends live in the record type so that the links stay private.
static ListHead g_List;

void WebStream::StaticInitialize()
{
    std::lock_guard<std::mutex> lock(g_PoolLock);
    // StaticDestroy closes the pool, so a start after a shutdown has to open it again.
    g_PoolOpen = true;
}

void WebStream::StaticDestroy()
{
    // Decide under the list mutex, wait outside it: a worker may need the
    // mutex to make its reader. Records that downloads still hold stay
    // alive, unlisted; their last release frees them.
    std::vector<WebStream*> stopping;
    g_ListLock.Lock();
    for (WebStream* stream = g_List.first; stream != nullptr;)
    {
        WebStream* next = stream->m_Next;
        // Unlist recognises a listed record by its links and the list's first entry. With all of
        // them null, the later Release finds nothing to unhook.
        stream->m_Previous = stream->m_Next = nullptr;
        stream = next;
    }
    g_List.first = g_List.last = nullptr;
    // Records that left the list may still be finishing their archive.
    for (WebStream* stream : g_LiveStreams)
    {
        // Every worker is told to quit before the first one is joined, so they wind down side by
        // side.
        stream->SignalWorker(true, false);
        stopping.push_back(stream);
        ++stream->m_RefCount; // kept alive while its worker is joined
    }
    for (WebStream* stream : g_PendingFeeds)
        stream->m_FeedPending = false;
    // The flags were cleared directly because SetFeedPending would erase from the vector during
    // the loop over it.
    g_PendingFeeds.clear();
    g_ListLock.Unlock();
    for (WebStream* stream : stopping)
    {
        stream->m_Worker.WaitForExit(true);
        // Gives back the reference taken above; a record nobody else holds is freed here, and its
        // queued buffers go to the pool that is emptied next.
        stream->Release();
    }
    std::lock_guard<std::mutex> lock(g_PoolLock);
    for (uint8_t* buffer : g_FreeBuffers)
        FreeWebArchiveMemory(buffer);
    g_FreeBuffers.clear();
    g_PoolOpen = false;
}

// The record starts with a count of zero and is already listed when its worker starts. The caller
// must Retain it before any Release; until the worker has made a reader, Update passes over it.
WebStream* WebStream::Create(const char* cacheURL, int cacheVersion, uint32_t crc)
{
    WebStream* stream = TEVLO_NEW(WebStream, kMemFile)(cacheURL, cacheVersion, crc);
    {
        Mutex::AutoLock lock(g_ListLock);
        g_LiveStreams.push_back(stream);
        stream->m_Previous = g_List.last;
        if (g_List.last != nullptr)
            g_List.last->m_Next = stream;
        else
            g_List.first = stream;
        g_List.last = stream;
    }
    stream->m_Worker.SetName("WebStream");
    stream->m_Worker.Run(&WorkerEntry, stream);
    return stream;
}

WebStream::WebStream(const char* cacheURL, int cacheVersion, uint32_t crc)
    : m_CacheURL(cacheURL != nullptr ? cacheURL : ""), m_CacheVersion(cacheVersion), m_RequestedCRC(crc)
{
}

// Runs only from Release, after the worker was joined, so the queue and the reader are touched
// without their locks. Chunks the worker never took give their buffers back here.
WebStream::~WebStream()
{
    m_Reader.reset();
    for (const Chunk& chunk : m_Queue)
        ReturnBuffer(chunk.buffer);
    m_Queue.clear();
    if (m_OwnerDownload != nullptr)
        m_OwnerDownload->Release();
}

void WebStream::Retain()
{
    Mutex::AutoLock lock(g_ListLock);
    ++m_RefCount;
}

// Must not be called with the list mutex held or from the record's own worker: it joins that
// worker, which may itself need the mutex to publish its reader.
void WebStream::Release()
{
    {
        Mutex::AutoLock lock(g_ListLock);
        if (--m_RefCount > 0)
            return;
        // Leaving the list and the pending feeds under the same lock as the last count keeps
        // UpdateAll and FeedPending from picking up a record about to be freed.
        Unlist();
        m_Feeder = nullptr;
        SetFeedPending(false);
    }
    SignalWorker(true, false);
    m_Worker.WaitForExit(true);
    {
        Mutex::AutoLock lock(g_ListLock);
        g_LiveStreams.erase(std::find(g_LiveStreams.begin(), g_LiveStreams.end(), this));
    }
    // The destructor is called by hand because the memory carries a label and has to go back under
    // the one Create used.
    this->~WebStream();
    FreeWithLabel(this, kMemFile);
}

// The caller holds the list mutex. Calling it for an unlisted record does nothing.
void WebStream::Unlist()
{
    // A record alone in the list has two null links as well, so only the comparison with the first
    // entry tells it from an unlisted one.
    const bool listed = m_Previous != nullptr || m_Next != nullptr || g_List.first == this;
    if (!listed)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        g_List.first = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    else
        g_List.last = m_Previous;
    m_Previous = m_Next = nullptr;
}

// Raises flags and never lowers them; false leaves a flag as it is. Setting them under the queue
// mutex stops the worker from testing its condition just before the change and then sleeping
// through the notification.
void WebStream::SignalWorker(bool quit, bool complete)
{
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        if (quit)
            m_Quit.store(true, std::memory_order_release);
        if (complete)
            m_DownloadComplete.store(true, std::memory_order_release);
    }
    m_QueueChanged.notify_all();
}

// Returns a copy, since the worker may be storing an error at the same moment.
std::string WebStream::GetError() const
{
    std::lock_guard<std::mutex> lock(m_ErrorLock);
    return m_Error;
}

// Can turn from true to false: ProcessChunk clears the URL when the cache refuses the archive and
// decoding moves to memory.
bool WebStream::HasCacheURL() const
{
    Mutex::AutoLock lock(g_ListLock);
    return !m_CacheURL.empty();
}

int WebStream::GetReaderKind() const
{
    Mutex::AutoLock lock(g_ListLock);
    return m_Reader != nullptr ? m_Reader->GetKind() : -1;
}

void WebStream::SetThreadPriority(int priority) { m_Worker.SetPriority(ThreadPriority(priority)); }

void WebStream::SetOwnerDownload(WWW* download)
{
    // Retained before the old one is released, so setting the same download again cannot drop its
    // last reference.
    if (download != nullptr)
        download->Retain();
    WWW* old = m_OwnerDownload;
    m_OwnerDownload = download;
    if (old != nullptr)
        old->Release();
}

// The pointer is borrowed, not retained. The download has to clear it with null before it goes
// away, which also takes the record off the pending feeds.
void WebStream::SetFeeder(WWW* download)
{
    Mutex::AutoLock lock(g_ListLock);
    m_Feeder = download;
    if (download == nullptr)
        SetFeedPending(false);
}

void WebStream::SetFeedPending(bool pending)
{
    // The flag mirrors membership in g_PendingFeeds. This test prevents duplicate entries and
    // guarantees that the search below finds the record. The caller holds the list mutex.
    if (pending == m_FeedPending)
        return;
    m_FeedPending = pending;
    if (pending)
        g_PendingFeeds.push_back(this);
    else
        g_PendingFeeds.erase(std::find(g_PendingFeeds.begin(), g_PendingFeeds.end(), this));
}

// The first error wins. Its text is stored before the flag, so whoever sees HasFailed also finds
// the message.
void WebStream::Fail(const std::string& error)
{
    {
        std::lock_guard<std::mutex> lock(m_ErrorLock);
        if (m_Error.empty())
            m_Error = error;
    }
    m_Failed.store(true, std::memory_order_release);
}

bool WebStream::IsDone() const
{
    if (HasFailed())
        return true;
    // Without a requested CRC, being ready is enough, even while later levels still load. With
    // one, the whole archive must have gone through the reader first. Finishing alone does not
    // suffice, because readiness is set by Update on a later pass.
    if (m_RequestedCRC == 0 || IsFinished())
        return IsReady();
    return false;
}

// ---- feeding, on the main thread

uint8_t* WebStream::TakeBuffer()
{
    // fetch_add returns the old count, so one is added to include this buffer. The ninth request
    // gives 8 + 1 = 9 and passes; a tenth gives 10, is undone and gets null.
    if (m_BuffersInFlight.fetch_add(1, std::memory_order_acq_rel) + 1 > kWebStreamMaxBuffersInFlight)
    {
        m_BuffersInFlight.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    uint8_t* buffer = AllocateBuffer();
    if (buffer == nullptr)
        m_BuffersInFlight.fetch_sub(1, std::memory_order_acq_rel);
    return buffer;
}

// A buffer counts as in flight while it is queued and while the worker processes it, so this must
// follow ProcessChunk.
void WebStream::ReturnBuffer(uint8_t* buffer)
{
    m_BuffersInFlight.fetch_sub(1, std::memory_order_acq_rel);
    FreeBuffer(buffer);
}

// Splits the bytes into full chunks and one partial tail. With an empty queue, 300000 bytes become
// chunks of 131072, 131072 and 37856; the next call first adds up to 93216 bytes to the last one.
size_t WebStream::FeedData(const uint8_t* bytes, size_t length, bool isDone)
{
    size_t taken = 0;
    while (taken < length)
    {
        // A failed stream takes nothing more: the bytes are dropped.
        if (HasFailed() || m_Quit.load(std::memory_order_acquire))
        {
            // Reporting everything as taken lets the caller discard the bytes and keeps the stream
            // out of the pending feeds.
            taken = length;
            break;
        }
        Chunk chunk{0, nullptr};
        {
            std::lock_guard<std::mutex> lock(m_QueueLock);
            // The unfilled tail is taken out of the queue so that the copy can run without the
            // lock. Order holds because only the main thread appends, and the worker leaves a
            // partial chunk alone until completion is signalled, which happens after this loop.
            if (!m_Queue.empty() && m_Queue.back().filled < kWebStreamBufferSize)
            {
                chunk = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        if (chunk.buffer == nullptr)
        {
            chunk.buffer = TakeBuffer();
            if (chunk.buffer == nullptr)
                break; // the rest on a later frame
        }
        const size_t n = std::min<size_t>(kWebStreamBufferSize - chunk.filled, length - taken);
        std::memcpy(chunk.buffer + chunk.filled, bytes + taken, n);
        chunk.filled += uint32_t(n);
        taken += n;
        {
            std::lock_guard<std::mutex> lock(m_QueueLock);
            m_Queue.push_back(chunk);
        }
        m_QueueChanged.notify_all();
    }
    // A call with no bytes and isDone set completes the stream too. If some bytes found no buffer,
    // completion waits for the call that places the last of them.
    const bool complete = isDone && taken == length;
    if (complete)
        SignalWorker(false, true);
    Mutex::AutoLock lock(g_ListLock);
    SetFeedPending(m_Feeder != nullptr && !complete && taken < length);
    return taken;
}

// ---- the worker

void* WebStream::WorkerEntry(void* self)
{
    static_cast<WebStream*>(self)->Work();
    return nullptr;
}

// Ends on a quit request, after the last chunk of a complete download, or at the first chunk that
// fails. Chunks still queued then are returned by the destructor.
void WebStream::Work()
{
    for (;;)
    {
        Chunk chunk{0, nullptr};
        bool drained = false;
        {
            std::unique_lock<std::mutex> lock(m_QueueLock);
            // A partly filled chunk may still grow until the download ends.
            m_QueueChanged.wait(lock, [&] {
                if (m_Quit.load(std::memory_order_acquire))
                    return true;
                const bool complete = m_DownloadComplete.load(std::memory_order_acquire);
                if (m_Queue.empty())
                    return complete;
                // Only the tail can be partly filled, so a full front chunk can be taken at once.
                // After completion a short one is final and is taken as well.
                return complete || m_Queue.front().filled == kWebStreamBufferSize;
            });
            // Quitting comes before queued data, so a stop does not wait for the backlog to be
            // decoded.
            if (m_Quit.load(std::memory_order_acquire))
                break;
            // An empty queue ends the wait only when the download is complete, so no more data can
            // follow.
            if (m_Queue.empty())
                drained = true;
            else
            {
                chunk = m_Queue.front();
                m_Queue.pop_front();
            }
        }
        if (drained)
        {
            CheckLengthAndFinish();
            return;
        }
        const bool ok = ProcessChunk(chunk);
        ReturnBuffer(chunk.buffer);
        if (!ok)
            return;
    }
    // Reached only by quitting; there is no reader if that happened before the first chunk.
    if (m_Reader != nullptr)
        m_Reader->Abort();
}

// Sets the reader up completely before publishing it under the list mutex, where Update and
// GetReaderKind look at it. The worker reads the pointer without the mutex because it alone
// replaces it.
void WebStream::CreateReader(bool cached)
{
    std::unique_ptr<FileStream> reader;
    const bool compressed = m_Header.compressed;
    if (cached)
    {
        if (compressed)
            reader = std::make_unique<CompressedFileStreamDiskCache>(m_CacheURL, m_CacheVersion);
        else
            reader = std::make_unique<UncompressedFileStreamDiskCache>(m_CacheURL, m_CacheVersion);
    }
    else if (compressed)
        reader = std::make_unique<CompressedFileStreamMemory>();
    else
        reader = std::make_unique<UncompressedFileStream>();
    // Both uncompressed readers are addressed through UncompressedFileStream here, so the cached
    // one has to stay derived from it.
    if (!compressed)
        static_cast<UncompressedFileStream*>(reader.get())->SetExpectedSize(GetStoredDataSize(m_Header));
    reader->SetRequestedCRC(m_RequestedCRC);
    Mutex::AutoLock lock(g_ListLock);
    m_Reader = std::move(reader);
}

// Runs on the worker. A false result means that Fail was already called and the worker must end.
bool WebStream::ProcessChunk(const Chunk& chunk)
{
    const uint8_t* data = chunk.buffer;
    size_t length = chunk.filled;
    if (!IsHeaderParsed())
    {
        // The whole header lies in the first chunk.
        if (ParseWebStreamHeader(m_Header, data, data + length) != kWebStreamHeaderComplete || GetWebStreamHeaderSizeError(m_Header) != nullptr)
        {
            Fail(kWWWArchiveHeaderError);
            SignalWorker(true, false);
            return false;
        }
        // Published only after m_Header is complete: other threads read the header once they see
        // this flag, and it does not change after that.
        m_HeaderParsed.store(true, std::memory_order_release);
        // The parser has checked that headerSize fits in the chunk. A 60-byte header in a full
        // chunk leaves 131012 bytes for the reader.
        data += m_Header.headerSize;
        length -= m_Header.headerSize;
        // A stored archive's data size is known from its header alone.
        if (!m_Header.compressed && GetLastLevelEnd(m_Header) > GetStoredDataSize(m_Header))
        {
            // With a complete size of 1000 and a header of 100 there are 900 data bytes: a level
            // ending at 900 passes, one ending at 950 fails here.
            Fail(kWebStreamLevelEndError);
            SignalWorker(true, false);
            return false;
        }
    }
    if (m_Reader == nullptr)
        CreateReader(!m_CacheURL.empty());
    // The header filled the chunk exactly. The reader does not count as fed yet, so the next chunk
    // can still fall back from cache to memory.
    if (length == 0)
        return true;
    // Falling back to memory replays this chunk, which works only while it holds all the data so
    // far; the buffers of earlier chunks have already been returned.
    const bool isNew = !m_ReaderFed;
    m_ReaderFed = true;
    m_Reader->ProcessData(data, length);
    if (m_Reader->HasError())
    {
        const int kind = m_Reader->GetKind();
        if (isNew && (kind == kFileStreamCompressedDiskCache || kind == kFileStreamStoredDiskCache))
        {
            // A cache that cannot take the archive: decode it into memory.
            m_Reader->Abort();
            {
                Mutex::AutoLock lock(g_ListLock);
                m_Reader.reset();
                // Update simply returns while the reader is null, and HasCacheURL reports false
                // from here on.
                m_CacheURL.clear();
            }
            CreateReader(false);
            m_Reader->ProcessData(data, length);
        }
        if (m_Reader->HasError())
        {
            Fail(m_Reader->GetError());
            m_Reader->Abort();
            return false;
        }
    }
    m_BytesProcessed += length;
    // A compressed archive tells its data size with its first bytes.
    if (LevelsEndPastTheData())
    {
        Fail(kWebStreamLevelEndError);
        m_Reader->Abort();
        return false;
    }
    return true;
}

// False as long as the reader does not know its size, which is why the test is repeated after each
// chunk and once more at the end.
bool WebStream::LevelsEndPastTheData() const
{
    return m_Reader != nullptr && m_Reader->KnowsExpectedSize() && GetLastLevelEnd(m_Header) > m_Reader->GetExpectedSize();
}

void WebStream::CheckLengthAndFinish()
{
    if (HasFailed())
        return;
    // The size must match exactly. If no chunk ever came there is no reader and the header error
    // is reported; a parsed archive of the wrong length gets the length error.
    if (m_Reader == nullptr || !m_Reader->KnowsExpectedSize() || m_Reader->GetProcessedSize() != m_Reader->GetExpectedSize())
    {
        Fail(IsHeaderParsed() ? kWebStreamLengthError : kWWWArchiveHeaderError);
        // Stored after Fail, so a thread that sees the stream finished also sees that it failed.
        m_Finished.store(true, std::memory_order_release);
        if (m_Reader != nullptr)
            m_Reader->Abort();
        return;
    }
    if (LevelsEndPastTheData())
    {
        Fail(kWebStreamLevelEndError);
        m_Finished.store(true, std::memory_order_release);
        m_Reader->Abort();
        return;
    }
    // Finish can still raise an error, so it is checked before the stream is marked finished.
    // Update relies on that order for cached archives.
    m_Reader->Finish();
    if (m_Reader->HasError())
        Fail(m_Reader->GetError());
    m_Finished.store(true, std::memory_order_release);
}

// ---- the per-frame update, on the main thread

void WebStream::Update()
{
    // The caller holds the list mutex, which keeps the worker from replacing the reader during the
    // update.
    if (HasFailed() || m_Reader == nullptr)
        return;
    const auto& levels = m_Header.levels;
    const int levelCount = int(levels.size());
    if (levelCount == 0)
    {
        // No level to wait for: ready once the archive is whole.
        if (IsFinished())
        {
            m_Ready.store(true, std::memory_order_release);
            Unlist();
        }
        return;
    }
    int complete = m_LevelsComplete.load(std::memory_order_relaxed);
    if (complete == levelCount)
        return;
    // Levels count in order, up to the first incomplete one. With ends at 100, 250 and 400 and 300
    // bytes processed, two are complete; 250 bytes would be just enough for the second.
    const uint64_t processed = m_Reader->GetProcessedSize();
    int count = complete;
    while (count < levelCount && processed >= levels[size_t(count)].second)
        ++count;
    if (count == complete)
        return;
    const int kind = m_Reader->GetKind();
    if (kind == kFileStreamCompressedDiskCache || kind == kFileStreamStoredDiskCache)
    {
        // A cached archive publishes no level before the worker has finished it without an error.
        if (!IsFinished())
            return;
    }
    else
    {
        // Returning before the count is stored makes the next pass try the same levels again.
        if (!m_Reader->ParseDirectoryFromFirstBlock(true))
            return;
        if (m_RegisterFiles.load(std::memory_order_acquire))
        {
            PersistentManager* manager = GetPersistentManager();
            if (manager != nullptr)
            {
                manager->Lock();
                {
                    // The file list is locked inside the manager's lock, in keeping with the lock
                    // order. Each newly complete level walks the whole list again: files already
                    // open are skipped, and those without blocks get another chance.
                    Mutex::AutoLock files(m_Reader->GetFileListLock());
                    // The block storage's length counts from the first block:
                    // the file lies between its offset and its end.
                    for (const FileStreamEntry& entry : m_Reader->GetFiles())
                        if (entry.blocks != nullptr && !manager->IsStreamOpen(entry.name))
                            manager->LoadMemoryBlockStream(entry.name, entry.blocks, uint32_t(entry.offset), size_t(entry.end));
                }
                manager->Unlock();
            }
        }
    }
    // Stored after the files were registered, so whoever sees the new count can already open them.
    // With one level needed out of three, the stream becomes ready at the first.
    m_LevelsComplete.store(count, std::memory_order_release);
    m_Ready.store(count >= int(m_Header.levelsNeeded), std::memory_order_release);
    // No level is left to wait for, but the record lives on with its references and its worker may
    // still be running.
    if (count == levelCount)
        Unlist();
}

void WebStream::UpdateAll()
{
    {
        Mutex::AutoLock lock(g_ListLock);
        for (WebStream* stream = g_List.first; stream != nullptr;)
        {
            // Read before the update, which may unlist the record and clear its links.
            WebStream* next = stream->m_Next;
            stream->Update();
            stream = next;
        }
    }
    // Called after the mutex is let go, because feeding and the releases after it take the mutex
    // again.
    FeedPending();
}

void WebStream::FeedPending()
{
    // Bytes a download could not hand over for want of buffers. A record
    // that left the list may still be waiting for them, so they are found
    // through a list of their own; the download and the record are held
    // while the download feeds outside the mutex.
    std::vector<std::pair<WebStream*, WWW*>> feeds;
    {
        Mutex::AutoLock lock(g_ListLock);
        for (WebStream* stream : g_PendingFeeds)
        {
            ++stream->m_RefCount;
            // Never null here: a record is pending only while it has a feeder, and SetFeeder
            // clears both under this mutex.
            stream->m_Feeder->Retain();
            feeds.emplace_back(stream, stream->m_Feeder);
        }
    }
    for (auto& [stream, download] : feeds)
    {
        download->FeedWebStream(download->IsDownloadingDone());
        // The download goes first. Should that make it drop its own hold on the record, the
        // reference taken above keeps the record alive until the next line.
        download->Release();
        stream->Release();
    }
}

// Feeds and yields while bytes wait for buffers, and joins the worker once completion or quitting
// is signalled. If the download is still running it does not wait, since the missing bytes might
// never come while the caller blocks.
void WebStream::WaitAndUpdate()
{
    // Waiting makes sense only once every byte can reach the worker.
    while (m_Worker.IsRunning())
    {
        bool pending;
        {
            Mutex::AutoLock lock(g_ListLock);
            pending = m_FeedPending;
        }
        if (pending)
            FeedPending();
        else if (m_DownloadComplete.load(std::memory_order_acquire) || m_Quit.load(std::memory_order_acquire))
        {
            m_Worker.WaitForExit(false);
            break;
        }
        else
            break;
        std::this_thread::yield();
    }
    Mutex::AutoLock lock(g_ListLock);
    // Updating here makes the worker's progress visible to the caller without waiting for the next
    // frame.
    Update();
}

// ---- the downloads' archive module

namespace
{
// Adapts the download's handler interface to WebStream. It keeps no stream itself: ParseHeader
// takes the reference on the download's behalf and Release gives it back.
class WebStreamArchives : public WebArchiveHandler
{
public:
    HeaderResult ParseHeader(WWW& download, const uint8_t* bytes, uint64_t size) override
    {
        HeaderResult result;
        // Used only to judge the bytes and then dropped. The worker parses the header again, so
        // the bytes fed to the stream must start with it.
        WebStreamHeader header;
        const int parsed = ParseWebStreamHeader(header, bytes, bytes + size);
        if (parsed == kWebStreamHeaderNotArchive)
        {
            result.kind = HeaderResult::kNotArchive;
            return result;
        }
        // With 64 bytes at hand and a header size of 200, 200 are asked for; if no larger size is
        // known yet, the request is for 65, one more than before.
        if (parsed == kWebStreamHeaderNeedsMore)
        {
            // The header size is known once its field has arrived.
            result.needed = header.headerSize > size ? header.headerSize : size + 1;
            return result;
        }
        if (const char* error = GetWebStreamHeaderSizeError(header))
        {
            result.kind = HeaderResult::kFailed;
            result.error = error;
            return result;
        }
        // An uncached download leaves the URL empty, Create gets null, and the archive is decoded
        // into memory.
        const std::string url = download.IsCached() ? download.GetUrl() : "";
        WebStream* stream = WebStream::Create(url.empty() ? nullptr : url.c_str(), download.IsCached() ? download.GetCacheVersion() : 0,
            download.GetRequestedCRC());
        stream->Retain();
        stream->SetFeeder(&download);
        result.kind = HeaderResult::kComplete;
        result.stream = stream;
        return result;
    }
    uint64_t FeedData(WebStream* stream, const uint8_t* bytes, uint64_t size, bool downloadDone) override
    {
        return stream->FeedData(bytes, size_t(size), downloadDone);
    }
    bool IsDone(WebStream* stream) override { return stream->IsDone(); }
    const char* GetError(WebStream* stream) override
    {
        if (!stream->HasFailed())
            return nullptr;
        // Keeps the text alive after the return. The pointer holds until the next failed stream is
        // asked on the same thread.
        thread_local std::string text;
        text = stream->GetError();
        return text.c_str();
    }
    uint64_t GetCompleteFileSize(WebStream* stream) override { return stream->GetCompleteFileSize(); }
    bool HasCacheUrl(WebStream* stream) override { return stream->HasCacheURL(); }
    void SetThreadPriority(WebStream* stream, int priority) override { stream->SetThreadPriority(priority); }
    void WaitAndUpdate(WebStream* stream) override { stream->WaitAndUpdate(); }
    void Release(WebStream* stream) override
    {
        // Others may keep the record alive after this, so the borrowed download pointer has to be
        // cleared before the reference is given up.
        stream->SetFeeder(nullptr);
        stream->Release();
    }
};
WebStreamArchives g_Archives;
} // namespace

// The handler lets downloads create streams, and the loop step moves them on. Without the step,
// levels would be counted only through WaitAndUpdate.
void InstallWebStreams()
{
    SetWebArchiveHandler(&g_Archives);
    GetPlayerLoopSteps().updateWebStreams = &WebStream::UpdateAll;
}
