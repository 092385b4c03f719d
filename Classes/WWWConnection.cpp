/*
 * Connects the engine's downloads to the platform's URL connections. A download starts, reads and
 * stops its transfer through g_ShellHost, which makes a delegate and a request from classes
 * registered by name and starts a connection that reports to the delegate. While PumpWebRequests
 * runs, the delegate's On... methods collect the bytes, apply the size limit and pass the events
 * on to the download. Starting, pumping, aborting and destroying share one mutex, while the byte
 * buffer is guarded by the download's own partial-data lock. InstallWebRequests has to run first,
 * since it puts the host in place.
 */
#include "Classes/WWWConnection.h"
#include <algorithm>
#include <map>
#include <mutex>
#include "Platform/Host/NetworkPolicy.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Network/WebStream.h"

// Read for each new delegate, so pointing it at another registered name affects the downloads
// started after that.
const char* ConnectionDelegateClassName = "TevloWWWConnectionDelegate";
// Read only at the first request and again after ResetWWWRequestProvider, because the provider is
// built once and shared.
const char* RequestProviderClassName = "TevloWWWRequestDefaultProvider";

namespace
{
constexpr size_t kMaxReserve = 1u << 20;
uint64_t g_MaxDownloadSize = kWWWDefaultMaxDownloadSize;
TevloWWWRequestProvider* g_RequestProvider = nullptr;
// Held while connections are started, pumped or let go: the last reference
// to a download may drop on another thread (an audio clip's reader), and its
// delegate must not go while the pump delivers to it.
std::recursive_mutex g_ConnectionsMutex;
// Kept apart from the pointer so that a failed look-up is remembered too: a provider class
// registered after one is not found until ResetWWWRequestProvider.
bool g_RequestProviderLooked = false;

// The table is a local static, built at the first call, so registering from another file's static
// initializer works in whatever order the files are initialized.
std::map<std::string, WWWConnectionDelegateFactory>& DelegateClasses()
{
    static std::map<std::string, WWWConnectionDelegateFactory> classes = {
        {"TevloWWWConnectionDelegate", [] { return TEVLO_NEW(TevloWWWConnectionDelegate, kMemNetwork)(); }},
        {"TevloWWWConnectionSelfSignedCertDelegate",
            []() -> TevloWWWConnectionDelegate* { return TEVLO_NEW(TevloWWWConnectionSelfSignedCertDelegate, kMemNetwork)(); }},
    };
    return classes;
}

std::map<std::string, WWWRequestProviderFactory>& ProviderClasses()
{
    static std::map<std::string, WWWRequestProviderFactory> classes = {
        {"TevloWWWRequestDefaultProvider", []() -> TevloWWWRequestProvider* { return TEVLO_NEW(TevloWWWRequestDefaultProvider, kMemNetwork)(); }},
    };
    return classes;
}

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
        // Both digits must be present and valid, otherwise the '%' is copied as it stands:
        // "p%40ss" gives 4 * 16 + 0 = 64, so "p@ss", while "50%" and "%4" stay unchanged. A '+' is
        // not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0)
        {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// Where the authority of `url` starts and ends; npos without "://".
bool FindAuthority(const std::string& url, size_t& start, size_t& end)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return false;
    start = scheme + 3;
    end = url.find_first_of("/?#", start);
    if (end == std::string::npos)
        end = url.size();
    return true;
}

std::string SchemeOf(const std::string& url)
{
    const size_t scheme = url.find("://");
    std::string text = scheme == std::string::npos ? "" : url.substr(0, scheme);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string HostOf(const std::string& url)
{
    size_t start, end;
    if (!FindAuthority(url, start, end))
        return "";
    std::string authority = url.substr(start, end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    // A bracketed IPv6 address has colons of its own, so it is cut at the bracket, before the port
    // search: "[::1]:8080" gives "[::1]", brackets kept. Without a closing bracket npos + 1 wraps
    // to 0 and the host is empty.
    if (!authority.empty() && authority[0] == '[')
        return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

const char* ReasonPhrase(int status)
{
    static const std::map<int, const char*> phrases = {
        {100, "Continue"}, {101, "Switching Protocols"}, {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {204, "No Content"},
        {206, "Partial Content"}, {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
        {304, "Not Modified"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"}, {400, "Bad Request"}, {401, "Unauthorized"},
        {403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"}, {408, "Request Timeout"},
        {409, "Conflict"}, {410, "Gone"}, {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"},
        {414, "URI Too Long"}, {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {429, "Too Many Requests"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"},
        {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
    };
    auto it = phrases.find(status);
    return it != phrases.end() ? it->second : "Unknown Status";
}

// The cast back from void* holds because Start hands out the pointer as exactly this base type.
TevloWWWConnectionDelegate* AsDelegate(void* delegate) { return static_cast<TevloWWWConnectionDelegate*>(delegate); }

// The entry points the downloads start, read and stop their transfers by.
class ShellWWWDelegateHost : public WWWDelegateHost
{
public:
    void* StartWWWGet(iPhoneWWW* download, const WWWHeaderList& headers, const char* url) override
    {
        return Start(download, headers, url, "GET", nullptr, 0);
    }
    void* StartWWWPost(iPhoneWWW* download, const WWWHeaderList& headers, const char* url, const char* postData, int postLength) override
    {
        return Start(download, headers, url, "POST", postData, postLength);
    }
    void DestroyWWWDelegate(void* delegate) override
    {
        std::lock_guard<std::recursive_mutex> lock(g_ConnectionsMutex);
        // Cleanup still uses the download, to lock its partial data, so the download must outlive
        // this call. The mutex keeps the pump from delivering to the delegate while it goes away.
        AsDelegate(delegate)->Cleanup();
        TEVLO_DELETE(AsDelegate(delegate), kMemNetwork);
    }
    const uint8_t* GetWWWDelegateBytes(void* delegate) override
    {
        const auto* data = AsDelegate(delegate)->GetData();
        return data != nullptr ? data->data() : nullptr;
    }
    uint64_t GetWWWDelegateLength(void* delegate) override
    {
        const auto* data = AsDelegate(delegate)->GetData();
        return data != nullptr ? data->size() : 0;
    }
    const char* GetWWWDelegateURL(void* delegate) override { return AsDelegate(delegate)->GetUrl().c_str(); }
    void AbortWWWDelegate(void* delegate) override
    {
        std::lock_guard<std::recursive_mutex> lock(g_ConnectionsMutex);
        AsDelegate(delegate)->Abort();
    }
    void PumpWWWDelegates() override { PumpWebRequests(); }

private:
    static void* Start(iPhoneWWW* download, const WWWHeaderList& headers, const char* url, const char* method, const char* postData, int postLength)
    {
        // Held to the end, so the pump cannot deliver anything before SetConnection has stored the
        // new connection. The delegate returned belongs to the caller, who gives it back through
        // DestroyWWWDelegate.
        std::lock_guard<std::recursive_mutex> lock(g_ConnectionsMutex);
        TevloWWWConnectionDelegate* delegate = TevloWWWConnectionDelegate::NewDelegateWithCStringURL(url, download);
        if (delegate == nullptr)
            return nullptr;
        WWWHeaderList fields = headers;
        // The pointer decides, not the length: a POST with null data sends neither body nor
        // length, while an empty non-null body still sends "Content-Length: 0".
        if (postData != nullptr)
        {
            // The caller's own length is dropped in whatever case it is spelled, so the request
            // carries one length, that of the body: "content-length: 3" with 10 bytes of data
            // leaves only "Content-Length: 10".
            fields.erase(std::remove_if(fields.begin(), fields.end(), [](const auto& f) { return strcasecmp(f.first.c_str(), "Content-Length") == 0; }),
                fields.end());
            fields.emplace_back("Content-Length", std::to_string(postLength));
        }
        UrlRequest request;
        if (!TevloWWWConnectionDelegate::NewRequestForHTTPMethod(method, delegate->GetUrl(), fields, request))
        {
            TEVLO_DELETE(delegate, kMemNetwork);
            return nullptr;
        }
        // The length is passed along, so zero bytes inside the data do not end the body.
        if (postData != nullptr)
            request.body.assign(postData, size_t(postLength));
        delegate->SetConnection(UrlConnection::Start(request, delegate));
        return delegate;
    }
};
ShellWWWDelegateHost g_ShellHost;
} // namespace

// Registering a name again replaces its factory, the built-in ones included.
void RegisterWWWConnectionDelegateClass(const std::string& name, WWWConnectionDelegateFactory factory) { DelegateClasses()[name] = factory; }
void RegisterWWWRequestProviderClass(const std::string& name, WWWRequestProviderFactory factory) { ProviderClasses()[name] = factory; }

// Clearing the flag makes the next request look the provider's name up again and build a new one.
void ResetWWWRequestProvider()
{
    TEVLO_DELETE(g_RequestProvider, kMemNetwork);
    g_RequestProvider = nullptr;
    g_RequestProviderLooked = false;
}

// The limit is read at each response and each chunk, so a change also applies to transfers already
// running.
void SetMaxDownloadSize(uint64_t bytes) { g_MaxDownloadSize = bytes; }
uint64_t GetMaxDownloadSize() { return g_MaxDownloadSize; }

void InstallWebRequests()
{
    SetWWWDelegateHost(&g_ShellHost);
    // Downloads that carry a streamed archive decode it as it arrives.
    InstallWebStreams();
}
void PumpWebRequests()
{
    // The mutex is recursive, so a callback delivered here may start, abort or destroy a download
    // on this same thread without blocking itself.
    std::lock_guard<std::recursive_mutex> lock(g_ConnectionsMutex);
    UrlConnection::PumpAll();
}

TevloWWWConnectionDelegate* TevloWWWConnectionDelegate::NewDelegateWithURL(const std::string& url, void* udata)
{
    auto it = DelegateClasses().find(ConnectionDelegateClassName != nullptr ? ConnectionDelegateClassName : "");
    if (it == DelegateClasses().end())
    {
        AssertString("You MUST subclass TevloWWWConnectionDelegate");
        return nullptr;
    }
    TevloWWWConnectionDelegate* delegate = it->second();
    // A factory may return null, which is passed on without an assertion; a delegate that fails to
    // initialize is deleted here, so the caller gets either a ready one or null.
    if (delegate != nullptr && !delegate->InitWithURL(url, udata))
    {
        TEVLO_DELETE(delegate, kMemNetwork);
        return nullptr;
    }
    return delegate;
}

TevloWWWConnectionDelegate* TevloWWWConnectionDelegate::NewDelegateWithCStringURL(const char* url, void* udata)
{
    return NewDelegateWithURL(url != nullptr ? url : "", udata);
}

bool TevloWWWConnectionDelegate::NewRequestForHTTPMethod(const char* method, const std::string& url, const WWWHeaderList& headers, UrlRequest& request)
{
    // Looked up once: requests start on the main thread only.
    if (!g_RequestProviderLooked)
    {
        g_RequestProviderLooked = true;
        auto it = ProviderClasses().find(RequestProviderClassName != nullptr ? RequestProviderClassName : "");
        if (it != ProviderClasses().end())
            g_RequestProvider = it->second();
    }
    // Without a provider each request asserts and fails, and `request` is left as it was.
    if (g_RequestProvider == nullptr)
    {
        AssertString("You MUST implement TevloWWWRequestProvider protocol");
        return false;
    }
    request = g_RequestProvider->AllocRequestForHTTPMethod(method, url, headers);
    return true;
}

UrlRequest TevloWWWRequestDefaultProvider::AllocRequestForHTTPMethod(const char* method, const std::string& url, const WWWHeaderList& headers)
{
    UrlRequest request;
    request.method = method;
    request.url = url;
    request.headers = headers;
    return request;
}

// Cancels a connection that is still set, so that it does not go on reporting to a deleted object.
TevloWWWConnectionDelegate::~TevloWWWConnectionDelegate() { CancelConnection(); }

bool TevloWWWConnectionDelegate::InitWithURL(const std::string& url, void* udata)
{
    m_RetryCount = 0;
    // From here on m_Url has no user or password in it; these are kept only in m_User and
    // m_Password, for OnCredentialChallenge.
    m_Url = ExtractUserPassFromUrl(url);
    m_Udata = udata;
    return true;
}

std::string TevloWWWConnectionDelegate::ExtractUserPassFromUrl(const std::string& url)
{
    size_t start, end;
    if (!FindAuthority(url, start, end))
        return url;
    // The last '@' of the authority ends the user part, so a password with a plain '@' stays
    // whole. The search may run on to before the authority, hence the test against start.
    const size_t at = url.rfind('@', end - 1);
    if (at == std::string::npos || at < start)
        return url;
    const std::string userInfo = url.substr(start, at - start);
    const size_t colon = userInfo.find(':');
    m_User = PercentDecode(userInfo.substr(0, colon));
    m_Password = colon == std::string::npos ? "" : PercentDecode(userInfo.substr(colon + 1));
    return url.substr(0, start) + url.substr(at + 1);
}

void TevloWWWConnectionDelegate::Cleanup()
{
    m_Url.clear();
    m_ResponseHeader.clear();
    // The transfer is stopped before the buffer goes, and the buffer is replaced under the
    // download's lock because another thread may be reading it.
    CancelConnection();
    if (Download() != nullptr)
        Download()->LockPartialData();
    m_Data = DataBuffer();
    m_HasData = false;
    if (Download() != nullptr)
        Download()->UnlockPartialData();
}

void TevloWWWConnectionDelegate::SetConnection(UrlConnection* connection)
{
    // An earlier connection is cancelled when another takes its place; setting the same one again
    // leaves it running.
    if (m_Connection != nullptr && m_Connection != connection)
        m_Connection->Cancel();
    m_Connection = connection;
}

void TevloWWWConnectionDelegate::CancelConnection()
{
    if (m_Connection != nullptr)
        m_Connection->Cancel();
    // Cleared so that a repeated call does nothing: Abort, Cleanup and the destructor may all come
    // through here for one delegate.
    m_Connection = nullptr;
}

void TevloWWWConnectionDelegate::Abort()
{
    // The flag outlasts the cancel: if a chunk still reaches OnData, whatever connection is set by
    // then is cancelled there.
    m_ShouldAbort = true;
    CancelConnection();
}

void TevloWWWConnectionDelegate::FailTooLarge()
{
    CancelConnection();
    Download()->OnFailure(kWWWTooLargeError);
}

void TevloWWWConnectionDelegate::OnResponse(bool isHttp, int status, const std::vector<std::pair<std::string, std::string>>& headers, int64_t declaredLength)
{
    m_Status = 200;
    bool hasHeaderText = false;
    bool httpError = false;
    if (isHttp)
    {
        std::string text;
        text.reserve(1024);
        // One "name: value" line per field, in the order received; a repeated name keeps a line
        // for each value.
        for (const auto& [name, value] : headers)
            text += name + ": " + value + "\n";
        m_ResponseHeader = text;
        hasHeaderText = true;
        m_Status = status;
        // An unknown or negative length becomes 0, which passes the limit check below; OnData then
        // applies the limit to the bytes that really arrive.
        m_EstimatedLength = declaredLength > 0 ? uint64_t(declaredLength) : 0;
        // One unsigned test covers both ends of 200 to 299: 299 gives 99 and passes, 301 gives 101
        // and fails, and 100 gives -100, which wraps to a huge number and fails.
        if (unsigned(m_Status - 200) > 99)
        {
            httpError = true;
            Download()->OnHTTPError(m_Status, ReasonPhrase(m_Status));
            CancelConnection();
        }
    }
    // Also called after an HTTP error, so the download gets the status and headers of a refused
    // request; its connection is already cancelled by then.
    Download()->OnResponse(m_Status, m_EstimatedLength, hasHeaderText ? m_ResponseHeader.c_str() : nullptr);
    // Skipped after an HTTP error so that the download is not told of a second failure. A length
    // equal to the limit is accepted.
    if (!httpError && m_EstimatedLength > g_MaxDownloadSize)
        FailTooLarge();
}

void TevloWWWConnectionDelegate::OnData(const char* bytes, size_t length)
{
    // Tested before anything is appended, so the buffer never passes the limit: with a limit of
    // 100 and 90 bytes held, a chunk of 10 fits and one of 11 fails the download.
    if (m_Data.size() + length > g_MaxDownloadSize)
    {
        FailTooLarge();
        return;
    }
    // Appending can move the whole buffer, so it is done under the lock that readers on other
    // threads take.
    Download()->LockPartialData();
    if (!m_HasData)
    {
        // The declared length is the server's word: never more than 1 MiB
        // up front, the buffer grows past that as bytes come.
        m_Data.reserve(m_EstimatedLength != 0 ? size_t(std::min<uint64_t>(m_EstimatedLength, kMaxReserve)) : 1024);
        m_HasData = true;
    }
    m_Data.insert(m_Data.end(), reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + length);
    const uint64_t received = m_Data.size();
    // Released before the download is told, so that its handler can take the lock itself; the
    // count was read while the lock was held.
    Download()->UnlockPartialData();
    Download()->OnData(received, m_EstimatedLength);
    // Catches an abort asked for during the handler above.
    if (m_ShouldAbort)
        CancelConnection();
}

void TevloWWWConnectionDelegate::OnUploadProgress(int64_t written, int64_t expected) { Download()->OnUploadProgress(written, expected); }

void TevloWWWConnectionDelegate::OnFinished() { Download()->OnFinished(); }

void TevloWWWConnectionDelegate::OnFailure(const std::string& error) { Download()->OnFailure(error.c_str()); }

bool TevloWWWConnectionDelegate::OnCredentialChallenge(const std::string& url, std::string& user, std::string& password)
{
    // Each challenge counts, even one that is refused: after a first challenge over plain http to
    // a remote host, a second over https gets no answer either.
    const int answered = m_RetryCount++;
    // A credential from the URL goes once, and only where nobody between
    // can read it: over https, or to this machine.
    const bool safe = SchemeOf(url) == "https" || NetworkPolicy::IsLoopbackHost(HostOf(url));
    // A second challenge means that the credential sent was not accepted, so it is not repeated. A
    // URL with a user but no password gives no answer at all.
    if (answered != 0 || m_User.empty() || m_Password.empty() || !safe)
        return false;
    user = m_User;
    password = m_Password;
    return true;
}
