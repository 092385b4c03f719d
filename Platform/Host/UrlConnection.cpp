#include "Platform/Host/UrlConnection.h"
#include <curl/curl.h>
#include <sys/socket.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include "Platform/Host/NetworkPolicy.h"

struct UrlConnection::State
{
    UrlConnection handle{this};
    UrlRequest request;
    UrlConnectionEvents* events = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;  // of the attempt in progress
    std::string host; // its host, as the policy was asked about it
    int redirects = 0;
    bool sendCredential = false;
    std::string user, password;

    // The attempt in progress.
    enum class Next
    {
        kUndecided,
        kDeliver,
        kRedirect,
        kChallenge
    };
    Next next = Next::kUndecided;
    std::vector<std::pair<std::string, std::string>> headers;
    int64_t lastUploaded = -1;
    std::string refusal; // a refused socket address
    char errorBuffer[CURL_ERROR_SIZE] = {};

    bool pendingFailure = false;
    std::string failure;
    bool ended = false;    // the owner has had its last event
    bool released = false; // the owner called Cancel
};

// File-local, named so the compile batches never mix these with a neighbour's.
namespace UrlConnectionLayer
{
CURLM* g_Multi = nullptr;
// Empty: the system's certificate store.
std::string g_TrustedCertificates;
std::vector<UrlConnection::State*> g_Connections;
std::atomic<uint64_t> g_OpenedSockets{0};
bool g_InPump = false;

CURLM* Multi()
{
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        g_Multi = curl_multi_init();
    });
    return g_Multi;
}

void Free(UrlConnection::State* state)
{
    if (state->easy != nullptr)
    {
        curl_multi_remove_handle(Multi(), state->easy);
        curl_easy_cleanup(state->easy);
    }
    curl_slist_free_all(state->headerList);
    g_Connections.erase(std::remove(g_Connections.begin(), g_Connections.end(), state), g_Connections.end());
    delete state;
}

// The owner's last event has come: the transfer's handle goes now, the
// record when the owner lets it go.
void End(UrlConnection::State* state)
{
    state->ended = true;
    state->events = nullptr;
    if (state->easy != nullptr)
    {
        curl_multi_remove_handle(Multi(), state->easy);
        curl_easy_cleanup(state->easy);
        state->easy = nullptr;
    }
}

void Fail(UrlConnection::State* state, const std::string& error)
{
    UrlConnectionEvents* events = state->events;
    End(state);
    if (events != nullptr)
        events->OnFailure(error);
}

bool Live(const UrlConnection::State* state) { return state->events != nullptr && !state->released; }

// Scheme and host of `url`, or curl's text of why it is no URL.
bool ParseUrl(const std::string& url, std::string& clean, std::string& scheme, std::string& host, std::string& error)
{
    CURLU* parsed = curl_url();
    CURLUcode code = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
    char* part = nullptr;
    if (code == CURLUE_OK)
    {
        // A credential goes only through the challenge, never in the URL.
        curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
        curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
        code = curl_url_get(parsed, CURLUPART_SCHEME, &part, 0);
    }
    if (code == CURLUE_OK)
    {
        scheme = part;
        curl_free(part);
        code = curl_url_get(parsed, CURLUPART_HOST, &part, 0);
    }
    if (code == CURLUE_OK)
    {
        host = part;
        curl_free(part);
        code = curl_url_get(parsed, CURLUPART_URL, &part, 0);
    }
    if (code == CURLUE_OK)
    {
        clean = part;
        curl_free(part);
    }
    else
        error = curl_url_strerror(code);
    curl_url_cleanup(parsed);
    return code == CURLUE_OK;
}

// The policy's and the scheme's word on `url`; an empty answer lets it go.
std::string CheckTarget(const std::string& url, std::string& clean, std::string& host)
{
    std::string scheme, error;
    if (!ParseUrl(url, clean, scheme, host, error))
        return error;
    if (scheme != "http" && scheme != "https")
        return "Protocol \"" + scheme + "\" not supported or disabled in libcurl";
    if (!NetworkPolicy::AllowsHost(host))
        return NetworkPolicy::RefusedHostError(host);
    return "";
}

size_t OnHeaderLine(char* text, size_t size, size_t count, void* user)
{
    auto* state = static_cast<UrlConnection::State*>(user);
    const size_t length = size * count;
    if (!Live(state))
        return 0;
    std::string line(text, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.rfind("HTTP/", 0) == 0)
    {
        // Each response of the attempt (an interim 100 among them) starts afresh.
        state->headers.clear();
        state->next = UrlConnection::State::Next::kUndecided;
        return length;
    }
    if (!line.empty())
    {
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
        {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t") + 1);
            state->headers.emplace_back(line.substr(0, colon), value);
        }
        return length;
    }
    long status = 0;
    curl_easy_getinfo(state->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200)
        return length;
    auto has = [&](const char* name) {
        return std::any_of(state->headers.begin(), state->headers.end(), [&](const auto& h) { return strcasecmp(h.first.c_str(), name) == 0; });
    };
    if (status >= 300 && status < 400 && status != 304 && has("Location"))
    {
        state->next = UrlConnection::State::Next::kRedirect;
        return length;
    }
    if (status == 401 && has("WWW-Authenticate") && !state->sendCredential)
    {
        std::string user, password;
        if (state->events->OnCredentialChallenge(state->url, user, password))
        {
            state->user = user;
            state->password = password;
            state->next = UrlConnection::State::Next::kChallenge;
            return length;
        }
        if (!Live(state))
            return 0;
    }
    state->next = UrlConnection::State::Next::kDeliver;
    curl_off_t declared = -1;
    curl_easy_getinfo(state->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    state->events->OnResponse(true, int(status), state->headers, int64_t(declared));
    return Live(state) ? length : 0;
}

size_t OnBody(char* bytes, size_t size, size_t count, void* user)
{
    auto* state = static_cast<UrlConnection::State*>(user);
    const size_t length = size * count;
    // A redirect's or a challenge's own body is not wanted: the attempt ends.
    if (!Live(state) || state->next != UrlConnection::State::Next::kDeliver)
        return 0;
    state->events->OnData(bytes, length);
    return Live(state) ? length : 0;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    auto* state = static_cast<UrlConnection::State*>(user);
    if (!Live(state))
        return 1;
    if (uploadTotal > 0 && uploaded != state->lastUploaded)
    {
        state->lastUploaded = uploaded;
        state->events->OnUploadProgress(uploaded, uploadTotal);
    }
    return Live(state) ? 0 : 1;
}

curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    auto* state = static_cast<UrlConnection::State*>(user);
    if (!NetworkPolicy::AllowsAddress(&address->addr, address->addrlen, state->host))
    {
        state->refusal = NetworkPolicy::RefusedHostError(state->host);
        return CURL_SOCKET_BAD;
    }
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        ++g_OpenedSockets;
    return socket;
}

// One attempt at the state's URL: a fresh set of options every time, so a
// redirect or a challenge leaves nothing of the attempt before.
void Begin(UrlConnection::State* state)
{
    if (state->easy == nullptr)
        state->easy = curl_easy_init();
    else
    {
        curl_multi_remove_handle(Multi(), state->easy);
        curl_easy_reset(state->easy);
    }
    curl_slist_free_all(state->headerList);
    state->headerList = nullptr;
    state->headers.clear();
    state->next = UrlConnection::State::Next::kUndecided;
    state->lastUploaded = -1;
    state->refusal.clear();
    state->errorBuffer[0] = '\0';

    CURL* easy = state->easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, state);
    curl_easy_setopt(easy, CURLOPT_URL, state->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy turns off the ones the environment names.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!g_TrustedCertificates.empty())
    {
        // That file alone, not the system's store beside it.
        curl_easy_setopt(easy, CURLOPT_CAINFO, g_TrustedCertificates.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, state);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, state);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, state);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, state);
    for (const auto& [name, value] : state->request.headers)
        state->headerList = curl_slist_append(state->headerList, (name + ": " + value).c_str());
    // The body goes at once, without waiting for a "continue".
    state->headerList = curl_slist_append(state->headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state->headerList);
    if (state->request.method == "POST")
    {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(state->request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state->request.body.data());
    }
    else
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    if (state->sendCredential)
    {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, state->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, state->password.c_str());
    }
    curl_multi_add_handle(Multi(), easy);
}

void Redirect(UrlConnection::State* state)
{
    char* target = nullptr;
    curl_easy_getinfo(state->easy, CURLINFO_REDIRECT_URL, &target);
    long status = 0;
    curl_easy_getinfo(state->easy, CURLINFO_RESPONSE_CODE, &status);
    if (target == nullptr)
    {
        Fail(state, "Redirect without a target.");
        return;
    }
    if (++state->redirects > UrlConnection::kMaxRedirects)
    {
        Fail(state, "Too many redirects (more than " + std::to_string(UrlConnection::kMaxRedirects) + ").");
        return;
    }
    std::string clean, host;
    const std::string refusal = CheckTarget(target, clean, host);
    if (!refusal.empty())
    {
        Fail(state, refusal);
        return;
    }
    // As browsers do: a POST answered by 301, 302 or 303 goes on as a GET.
    if (status == 303 || ((status == 301 || status == 302) && state->request.method == "POST"))
    {
        state->request.method = "GET";
        state->request.body.clear();
        state->request.headers.erase(std::remove_if(state->request.headers.begin(), state->request.headers.end(),
                                         [](const auto& h) { return strcasecmp(h.first.c_str(), "Content-Length") == 0; }),
            state->request.headers.end());
    }
    state->url = clean;
    state->host = host;
    // A credential belongs to the server that asked for it.
    state->sendCredential = false;
    state->user.clear();
    state->password.clear();
    Begin(state);
}

void Complete(UrlConnection::State* state, CURLcode result)
{
    if (!Live(state))
    {
        End(state);
        return;
    }
    switch (state->next)
    {
    case UrlConnection::State::Next::kRedirect: Redirect(state); return;
    case UrlConnection::State::Next::kChallenge:
        state->sendCredential = true;
        Begin(state);
        return;
    default: break;
    }
    if (result == CURLE_OK)
    {
        UrlConnectionEvents* events = state->events;
        if (state->next == UrlConnection::State::Next::kUndecided)
            events->OnResponse(false, 200, {}, -1);
        if (!Live(state))
        {
            End(state);
            return;
        }
        End(state);
        events->OnFinished();
        return;
    }
    std::string error = !state->refusal.empty() ? state->refusal : state->errorBuffer[0] != '\0' ? state->errorBuffer : curl_easy_strerror(result);
    Fail(state, error);
}
} // namespace UrlConnectionLayer

void UrlConnection::SetTrustedCertificates(const std::string& pemFile) { UrlConnectionLayer::g_TrustedCertificates = pemFile; }


UrlConnection* UrlConnection::Start(const UrlRequest& request, UrlConnectionEvents* events)
{
    UrlConnectionLayer::Multi();
    auto* state = new State;
    state->request = request;
    state->events = events;
    UrlConnectionLayer::g_Connections.push_back(state);
    const std::string refusal = UrlConnectionLayer::CheckTarget(request.url, state->url, state->host);
    if (!refusal.empty())
    {
        state->pendingFailure = true;
        state->failure = refusal;
    }
    else
        UrlConnectionLayer::Begin(state);
    return &state->handle;
}

void UrlConnection::Cancel()
{
    State* state = m_State;
    state->released = true;
    state->events = nullptr;
    // Inside the pump a callback may be on the stack: the pump frees it.
    if (!UrlConnectionLayer::g_InPump)
        UrlConnectionLayer::Free(state);
}

void UrlConnection::PumpAll()
{
    if (UrlConnectionLayer::g_Connections.empty())
        return;
    UrlConnectionLayer::g_InPump = true;
    const std::vector<State*> snapshot = UrlConnectionLayer::g_Connections;
    for (State* state : snapshot)
        if (state->pendingFailure && !state->ended)
        {
            state->pendingFailure = false;
            if (UrlConnectionLayer::Live(state))
                UrlConnectionLayer::Fail(state, state->failure);
            else
                UrlConnectionLayer::End(state);
        }
    int running = 0;
    curl_multi_perform(UrlConnectionLayer::Multi(), &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(UrlConnectionLayer::Multi(), &queued))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        State* state = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &state);
        if (state != nullptr)
            UrlConnectionLayer::Complete(state, message->data.result);
    }
    // Redirects and challenges start their next attempt at once.
    curl_multi_perform(UrlConnectionLayer::Multi(), &running);
    UrlConnectionLayer::g_InPump = false;
    const std::vector<State*> after = UrlConnectionLayer::g_Connections;
    for (State* state : after)
        if (state->released)
            UrlConnectionLayer::Free(state);
}

size_t UrlConnection::GetActiveCount()
{
    return size_t(std::count_if(UrlConnectionLayer::g_Connections.begin(), UrlConnectionLayer::g_Connections.end(), [](const State* s) { return !s->ended && !s->released; }));
}

uint64_t UrlConnection::GetOpenedSocketCount() { return UrlConnectionLayer::g_OpenedSockets.load(); }
