/*
 * Implements what downloads have in common: reference counting, error text, recognising streamed
 * archives among the received bytes, and callbacks once a download is done. FeedWebStream looks at
 * the first bytes and, if the registered handler makes a stream of them, passes on all data from
 * byte 0. From then on IsDone, GetError and IsCached answer through that stream instead of the
 * plain transfer. CallWhenDone polls IsDone from a delayed call that holds its own reference, so
 * the download outlives its other users until the call is gone.
 */
#include "Runtime/Network/WWW.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Network/iPhoneWWW.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/WebDownloadAccess.h"
#include "Runtime/Serialize/SerializedFileFormat.h"

namespace
{
// Kept as a plain pointer and not owned: nothing here deletes it.
WebArchiveHandler* g_ArchiveHandler = nullptr;

// The signatures of streamed archives with their terminating zero byte.
constexpr size_t kSignatureBytes = 9;
// Compares at most nine bytes, so a shorter input matches if it is the beginning of a signature:
// "Tev" gives true, and so would no bytes at all. The caller therefore tests the size as well. The
// ninth byte compared is the literal's own zero, so "TevloWebX" is refused.
bool StartsLikeArchive(const uint8_t* bytes, uint64_t size)
{
    const size_t n = size_t(std::min<uint64_t>(size, kSignatureBytes));
    for (const char* signature : {"TevloWeb", "TevloRaw"})
        if (std::memcmp(bytes, signature, n) == 0)
            return true;
    return false;
}

// Travels as the user data of the delayed call and holds one reference to the download.
// WhenDoneCleanup is what gives up both.
struct WhenDoneRegistration
{
    WWW* download;
    void (*callback)(Object* object, void* userData);
    Object* object;
    void* userData;
    void (*cleanup)(void* userData);
};

// Compares addresses, so a cancel removes this one registration and leaves others with the same
// owner and function alone.
int MatchesRegistration(void* recordUserData, void* userData) { return recordUserData == userData ? 1 : 0; }

// The release may destroy the download, so the caller's cleanup must not rely on it. The
// registration goes last because its fields are read until then.
void WhenDoneCleanup(void* userData)
{
    auto* registration = static_cast<WhenDoneRegistration*>(userData);
    registration->download->Release();
    if (registration->cleanup != nullptr)
        registration->cleanup(registration->userData);
    TEVLO_DELETE(registration, kMemNetwork);
}

// `request` must have been a WWW* when it became a void*: the cast back adjusts no address.
void CoroutineCallWhenDone(void* request, void (*callback)(Object*, void*), Object* target, void* userData, void (*cleanup)(void*))
{
    static_cast<WWW*>(request)->CallWhenDone(callback, target, userData, cleanup);
}

// Other engine parts reach downloads through this table: it is filled as
// soon as the web requests are linked in.
const bool g_DownloadAccessInstalled = [] {
    // The lambda runs during static initialisation; the bool exists only to have something to
    // initialise.
    WebDownloadAccess access;
    access.retain = [](WWW* d) { d->Retain(); };
    access.release = [](WWW* d) { d->Release(); };
    access.lockData = [](WWW* d) { d->LockPartialData(); };
    access.unlockData = [](WWW* d) { d->UnlockPartialData(); };
    access.data = [](WWW* d) { return d->GetPartialData(); };
    access.size = [](WWW* d) { return d->GetPartialSize(); };
    access.expectedSize = [](WWW* d) { return d->GetExpectedSize(); };
    access.isDownloadingDone = [](WWW* d) { return d->IsDownloadingDone(); };
    access.url = [](WWW* d) { return d->GetUrl(); };
    SetWebDownloadAccess(access);
    return true;
}();
} // namespace

void InstallWWWCoroutineHooks()
{
    CoroutineWebRequestHooks hooks;
    hooks.callWhenDone = &CoroutineCallWhenDone;
    hooks.pollCallback = &WWW::CallWhenDonePoll;
    SetCoroutineWebRequestHooks(hooks);
}

void SetWebArchiveHandler(WebArchiveHandler* handler) { g_ArchiveHandler = handler; }
WebArchiveHandler* GetWebArchiveHandler() { return g_ArchiveHandler; }

WWW::WWW(bool cached, int cacheVersion, uint32_t crc) : m_Cached(cached), m_CacheVersion(cacheVersion), m_RequestedCRC(crc) {}

WWW::~WWW()
{
    if (m_WebStream != nullptr && g_ArchiveHandler != nullptr)
        g_ArchiveHandler->Release(m_WebStream);
}

WWW* WWW::Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion, uint32_t crc)
{
    // Works on a copy so that the caller's map stays unchanged. The prefix test covers "https" too
    // and is case-sensitive.
    WWWHeaders copy = headers;
    if (url != nullptr && std::strlen(url) >= 4 && std::strncmp(url, "http", 4) == 0)
        copy["X-Tevlo-Version"] = kSerializedFileEngineVersion;
    return TEVLO_NEW(iPhoneWWW, kMemNetwork)(url != nullptr ? url : "", postData, postLength, copy, cached, cacheVersion, crc);
}

void WWW::Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }

void WWW::Release()
{
    // fetch_sub returns the count before the subtraction: with two holders the first release sees
    // 2 and returns, the second sees 1 and destroys.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // The destructor is virtual: the host download's runs first.
    void* block = dynamic_cast<void*>(this);
    // `block` is the start of the complete object, found while its dynamic type still exists;
    // after the destructor that lookup would no longer be valid. The label must match the one used
    // in Create.
    this->~WWW();
    FreeWithLabel(block, kMemNetwork);
}

bool WWW::IsDone()
{
    // An archive may still be decoding after its last byte has arrived, so the stream decides and
    // not the transfer.
    if (m_WebStream != nullptr && g_ArchiveHandler != nullptr)
        return g_ArchiveHandler->IsDone(m_WebStream);
    return IsDownloadingDone();
}

const char* WWW::GetError()
{
    // A stored error wins and stays, so the handler is not asked again once GetStreamError has
    // kept its text.
    if (!m_Error.empty())
        return m_Error.c_str();
    return GetStreamError();
}

const char* WWW::GetStreamError()
{
    if (m_WebStream == nullptr || g_ArchiveHandler == nullptr)
        return nullptr;
    const char* failure = g_ArchiveHandler->GetError(m_WebStream);
    if (failure == nullptr || *failure == '\0')
        return nullptr;
    // Kept in the member because the caller gets a pointer into it, which holds only until the
    // error text next changes.
    m_Error = std::string(failure) + " URL: " + GetUrl();
    return m_Error.c_str();
}

// An empty text clears the stored error, and GetError then asks the stream again.
void WWW::SetError(const std::string& error) { m_Error = error; }

std::string WWW::GetResponseHeaders() { return ""; }

bool WWW::IsCached()
{
    if (m_WebStream != nullptr && g_ArchiveHandler != nullptr)
        return g_ArchiveHandler->HasCacheUrl(m_WebStream);
    return m_Cached;
}

void WWW::SetThreadPriority(int priority)
{
    // Remembered even without a stream, since FeedWebStream applies it to one created later.
    m_WorkerPriority = priority;
    if (m_WebStream != nullptr && g_ArchiveHandler != nullptr)
        g_ArchiveHandler->SetThreadPriority(m_WebStream, priority);
}

void WWW::FeedWebStream(bool isDone)
{
    if (!m_ArchiveCheckDone)
    {
        // The lock is held for as long as `bytes` is used, including the parse; the result is
        // acted on after unlocking.
        LockPartialData();
        const uint8_t* bytes = GetPartialData();
        const uint64_t size = GetPartialSize();
        WebArchiveHandler::HeaderResult result;
        bool parse = false;
        // The first nine bytes decide; a header asked for parses again only
        // once the bytes it needs are there (or the download is over).
        if (size == 0 || (size < kSignatureBytes && !isDone))
            ;
        else if (!StartsLikeArchive(bytes, size) || size < kSignatureBytes || g_ArchiveHandler == nullptr)
            m_ArchiveCheckDone = true;
        else if (size >= m_ArchiveBytesNeeded || isDone)
        {
            // Example: at 9 matching bytes the handler asks for 60, so max(60, 10) is stored and a
            // call with 40 bytes does not parse. The size + 1 makes sure that a repeated parse
            // sees at least one new byte, unless the download is over.
            parse = true;
            result = g_ArchiveHandler->ParseHeader(*this, bytes, size);
        }
        UnlockPartialData();
        if (parse)
        {
            if (result.kind == WebArchiveHandler::HeaderResult::kNotArchive)
                m_ArchiveCheckDone = true;
            else if (result.kind == WebArchiveHandler::HeaderResult::kComplete && result.stream != nullptr)
            {
                // The stream belongs to this download until the destructor releases it. Nothing
                // has been fed yet, so the block below offers it the header bytes as well, in this
                // same call.
                m_WebStream = result.stream;
                g_ArchiveHandler->SetThreadPriority(m_WebStream, m_WorkerPriority);
                m_ArchiveCheckDone = true;
            }
            else if (result.kind == WebArchiveHandler::HeaderResult::kNeedMore && isDone && result.needed <= kWWWMaxArchiveHeaderSize)
            {
                // The download ended inside a header the stream could have
                // taken: what arrived is a plain download's bytes.
                m_ArchiveCheckDone = true;
            }
            else if (result.kind == WebArchiveHandler::HeaderResult::kFailed || result.needed > kWWWMaxArchiveHeaderSize)
            {
                m_ArchiveCheckDone = true;
                // The handler's own text is used only for a failure that has one. A header asking
                // for more than 131072 bytes gets the general text, even if the download is
                // already over.
                SetError(result.kind == WebArchiveHandler::HeaderResult::kFailed && !result.error.empty() ? result.error : kWWWArchiveHeaderError);
                if (!isDone)
                    Cancel();
                return;
            }
            else
                m_ArchiveBytesNeeded = std::max<uint64_t>(result.needed, size + 1);
        }
    }
    // Example: with 1000 bytes received and 600 fed, 400 are offered; if the stream takes 300, the
    // next call starts at 900. The call is made even with nothing new, so the stream still learns
    // that the download is done.
    if (m_WebStream != nullptr)
    {
        LockPartialData();
        const uint64_t size = GetPartialSize();
        // A stream takes what its buffers allow; the rest is offered again.
        m_BytesFed += g_ArchiveHandler->FeedData(m_WebStream, GetPartialData() + m_BytesFed, size - m_BytesFed, isDone);
        UnlockPartialData();
    }
}

void WWW::CallWhenDone(void (*callback)(Object*, void*), Object* object, void* userData, void (*cleanup)(void*))
{
    auto* registration = TEVLO_NEW(WhenDoneRegistration, kMemNetwork){this, callback, object, userData, cleanup};
    // Balanced by the Release in WhenDoneCleanup, so it must come before any path that leads
    // there.
    Retain();
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
    {
        // Without a manager nothing can poll: the callback never runs, but the caller's cleanup
        // does.
        WhenDoneCleanup(registration);
        return;
    }
    manager->Schedule(&CallWhenDonePoll, object != nullptr ? object->GetInstanceID() : 0, 0.0f, registration, -1.0f, &WhenDoneCleanup,
        kRunDynamicFrameRate | kWaitForNextFrame);
}

void WWW::CallWhenDonePoll(Object* object, void* userData)
{
    auto* registration = static_cast<WhenDoneRegistration*>(userData);
    if (!registration->download->IsDone())
        return;
    // Read before the callback, which may destroy the object, because the cancel still needs its
    // ID.
    const int owner = registration->object != nullptr ? registration->object->GetInstanceID() : 0;
    registration->callback(object, registration->userData);
    // The clean-up runs from the cancel and frees the registration.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->Cancel(owner, &CallWhenDonePoll, &MatchesRegistration, registration);
}

// Elapsed time counts as at least 0.1 seconds, which avoids dividing by zero and an extreme rate
// at the start. Example: 200 of 1000 bytes in 4 seconds is 50 per second, so 800 / 50 gives 16
// seconds.
double EstimateTimeRemaining(uint64_t received, uint64_t expected, double startTime, double now)
{
    const double elapsed = std::max(now - startTime, 0.1);
    // Must come before the division: it keeps the unsigned difference from wrapping and the rate
    // from being 0.
    if (expected <= received || received == 0)
        return 0.0;
    const double rate = double(received) / elapsed;
    return double(expected - received) / rate;
}

double EstimateTimeRemaining(uint64_t received, uint64_t expected, double startTime)
{
    return EstimateTimeRemaining(received, expected, startTime, GetTimeSinceStartup());
}
