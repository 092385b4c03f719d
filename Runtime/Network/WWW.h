#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class Object;
class WebStream;
class WWW;

// Request headers: name to value, sorted by name.
using WWWHeaders = std::map<std::string, std::string>;

// The largest body a download takes, declared or received; past it the
// download ends with kWWWTooLargeError.
constexpr uint64_t kWWWDefaultMaxDownloadSize = 256ull << 20;
constexpr const char* kWWWTooLargeError = "Download exceeds the maximum size.";
constexpr const char* kWWWCancelledError = "Download was cancelled.";
// The largest streamed-archive header the download waits for.
constexpr uint64_t kWWWMaxArchiveHeaderSize = 131072;
constexpr const char* kWWWArchiveHeaderError = "Invalid Tevlo Web File (Can't parse header).";

// What the streamed-archive module does with a download whose first bytes
// carry an archive signature ("TevloWeb" or "TevloRaw" and a zero byte).
// Until that module registers one, every download stays a plain download.
// Main thread only.
class WebArchiveHandler
{
public:
    struct HeaderResult
    {
        enum Kind
        {
            kNeedMore, // the header needs `needed` bytes in all
            kComplete,  // `stream` decodes the archive from byte 0 on
            kFailed,    // `error` says why
            kNotArchive // a plain download for good
        };
        Kind kind = kNeedMore;
        uint64_t needed = 0;
        WebStream* stream = nullptr;
        std::string error;
    };
    virtual ~WebArchiveHandler() = default;
    virtual HeaderResult ParseHeader(WWW& download, const uint8_t* bytes, uint64_t size) = 0;
    // Returns the bytes the stream took; the download offers the rest again
    // on a later call. `downloadDone` counts once every byte was taken.
    virtual uint64_t FeedData(WebStream* stream, const uint8_t* bytes, uint64_t size, bool downloadDone) = 0;
    virtual bool IsDone(WebStream* stream) = 0;
    // The failed stream's text, null while it has not failed.
    virtual const char* GetError(WebStream* stream) = 0;
    virtual uint64_t GetCompleteFileSize(WebStream* stream) = 0;
    virtual bool HasCacheUrl(WebStream* stream) = 0;
    virtual void SetThreadPriority(WebStream* stream, int priority) = 0;
    virtual void WaitAndUpdate(WebStream* stream) = 0;
    virtual void Release(WebStream* stream) = 0;
};
void SetWebArchiveHandler(WebArchiveHandler* handler);
WebArchiveHandler* GetWebArchiveHandler();

// One HTTP GET or POST of one URL, shared by reference count: its received
// bytes, progress, error text and response headers may be read by any engine
// part while the transfer runs. The host download (iPhoneWWW) is the one
// implementation; WWW::Create builds it.
class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // A new download with one reference. URLs starting "http" get the
    // "X-Tevlo-Version" header (the caller's value is replaced). A POST only
    // for post bytes of positive length; otherwise a GET.
    static WWW* Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached = false,
        int cacheVersion = 0, uint32_t crc = 0);

    void Retain();
    // The call that drops the last reference deletes the download; any
    // thread may make it.
    void Release();
    int GetReferenceCount() const { return m_RefCount.load(); }

    // The stream's done test when the bytes are an archive, else the
    // transfer's.
    bool IsDone();
    // `callback` (object, userData) once, on the main thread, in the first
    // frame pass after the download is done, polled by a delayed call that
    // `object` owns (0: none). `cleanup` (userData) runs whenever that call
    // goes, with or without the callback having run.
    void CallWhenDone(void (*callback)(Object* object, void* userData), Object* object, void* userData, void (*cleanup)(void* userData));
    // The delayed call's function: the coroutine layer cancels polls by it.
    static void CallWhenDonePoll(Object* object, void* userData);

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual uint64_t GetSize() = 0;
    virtual uint64_t GetPartialSize() = 0;
    virtual double GetTimeRemaining() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Null when there is no error.
    virtual const char* GetError();
    virtual void SetError(const std::string& error);
    virtual const char* GetUrl() = 0;
    virtual std::string GetResponseHeaders();
    virtual bool IsDataComplete() = 0;
    virtual void WaitForWebStream() = 0;
    // 1: the data may be read.
    virtual int GetSecurityPolicy() { return 1; }
    // 1 plain, 2 cached.
    virtual int GetType() = 0;
    virtual WebStream* GetWebStream() { return m_WebStream; }
    virtual bool IsCached();
    virtual void SetThreadPriority(int priority);
    virtual bool IsDownloadingDone() = 0;
    // Hands newly received bytes to the archive machinery; the host calls it
    // whenever bytes arrive and when the transfer ends.
    virtual void FeedWebStream(bool isDone);
    virtual uint64_t GetExpectedSize() = 0;

    // What a stream made from this download is created with.
    int GetCacheVersion() const { return m_CacheVersion; }
    uint32_t GetRequestedCRC() const { return m_RequestedCRC; }

protected:
    WWW(bool cached, int cacheVersion, uint32_t crc);
    virtual ~WWW();
    // The base error text, without consulting the stream.
    const std::string& GetBaseError() const { return m_Error; }
    // The failed stream's text with " URL: " and the URL, kept as the base
    // error; null while no stream has failed.
    const char* GetStreamError();

private:
    WebStream* m_WebStream = nullptr;
    bool m_ArchiveCheckDone = false;
    // The bytes the last header parse asked for: no new parse before then.
    uint64_t m_ArchiveBytesNeeded = 0;
    uint64_t m_BytesFed = 0;
    std::string m_Error;
    bool m_Cached;
    int m_CacheVersion;
    uint32_t m_RequestedCRC;
    int m_WorkerPriority = 2;
    std::atomic<int> m_RefCount{1};
};

// Lets a coroutine that yields a download resume once it is done.
void InstallWWWCoroutineHooks();

// Seconds left at the rate seen so far since `startTime` (seconds on the
// real-time clock); 0 when nothing is expected or all has come.
double EstimateTimeRemaining(uint64_t received, uint64_t expected, double startTime);
double EstimateTimeRemaining(uint64_t received, uint64_t expected, double startTime, double now);
