#include "Platform/Host/UrlConnection.h"
#include <curl/curl.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
    // A local file read through the layer: no sockets, no policy, no redirects.
    bool isFile = false;
    bool sendCredential = false;
    std::string user, password;
    // The schemes the challenge offered that the credential may answer.
    long authSchemes = 0;
    // Challenges seen in this attempt while the credential was on it.
    int challengesSeen = 0;
    // The transfer was stopped after the owner had the answer to the
    // credential, before libcurl could offer it again: it ends as finished.
    bool endedAtAnswer = false;

    // The attempt in progress.
    enum class Next
    {
        kUndecided,
        kDeliver,
        kRedirect,
        kChallenge,
        // A challenge that libcurl may answer itself: it is the response
        // only if no other follows in this attempt.
        kAwaitAnswer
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
// The schemes a user name and password are answered with. Never the ones
// libcurl answers from the machine's own identity (a Kerberos ticket, a
// helper program's logon): a server must not get those for asking.
constexpr long kAnsweredSchemes = CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM;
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
    state->user.clear();
    state->password.clear();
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

// Scheme and host of `url`, or curl's text of why it is no URL. A file
// URL may have no host.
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
        if (code == CURLUE_NO_HOST && scheme == "file")
        {
            host.clear();
            code = CURLUE_OK;
            part = nullptr;
        }
    }
    if (code == CURLUE_OK)
    {
        if (part != nullptr)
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
// A file URL (only where `fileAllowed`) names a file of this machine: it is
// read, not sent anywhere, so the network policy has no say in it.
std::string CheckTarget(const std::string& url, std::string& clean, std::string& host, bool fileAllowed = false, bool* isFile = nullptr)
{
    std::string scheme, error;
    if (!ParseUrl(url, clean, scheme, host, error))
        return error;
    if (scheme == "file" && fileAllowed)
    {
        // libcurl reads a folder as an empty file, and opening a pipe waits
        // for a writer that may never come, on the thread that pumps every
        // request: only a regular file is read.
        CURLU* parsed = curl_url();
        char* path = nullptr;
        std::string local;
        if (curl_url_set(parsed, CURLUPART_URL, clean.c_str(), 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK)
            local = path;
        curl_free(path);
        curl_url_cleanup(parsed);
        struct stat info;
        if (!local.empty() && stat(local.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return "Couldn't read file " + local + (S_ISDIR(info.st_mode) ? " (a folder)" : " (not a regular file)");
        if (isFile != nullptr)
            *isFile = true;
        return "";
    }
    if (scheme != "http" && scheme != "https")
        return "Protocol \"" + scheme + "\" not supported or disabled in libcurl";
    if (!NetworkPolicy::AllowsHost(host))
        return NetworkPolicy::RefusedHostError(host);
    return "";
}

bool DeliverResponse(UrlConnection::State* state);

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
        long offered = 0;
        curl_easy_getinfo(state->easy, CURLINFO_HTTPAUTH_AVAIL, &offered);
        std::string user, password;
        if ((offered & kAnsweredSchemes) != 0 && state->events->OnCredentialChallenge(state->url, user, password))
        {
            state->user = user;
            state->password = password;
            state->authSchemes = offered & kAnsweredSchemes;
            state->next = UrlConnection::State::Next::kChallenge;
            return length;
        }
        if (!Live(state))
            return 0;
    }
    else if (status == 401 && has("WWW-Authenticate"))
    {
        // The credential's attempt meets a challenge. The first: libcurl
        // answers it with the credential when it has not sent it yet (a
        // scheme that needs the server's challenge first), and then another
        // response follows; when it has, this is the server's answer. A
        // second is the answer, however the server words it (one that calls
        // every credential stale would be answered without end): the
        // transfer ends with it, and the credential has gone once.
        if (++state->challengesSeen == 1)
        {
            state->next = UrlConnection::State::Next::kAwaitAnswer;
            return length;
        }
        if (DeliverResponse(state))
            state->endedAtAnswer = true;
        return 0;
    }
    return DeliverResponse(state) ? length : 0;
}

// The response of the attempt goes to the owner; false when the owner let
// the connection go.
bool DeliverResponse(UrlConnection::State* state)
{
    state->next = UrlConnection::State::Next::kDeliver;
    long status = 0;
    curl_easy_getinfo(state->easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t declared = -1;
    curl_easy_getinfo(state->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    // A coded body is decoded before the owner sees it: the length the
    // server declares is that of the coded bytes, which says nothing of the
    // bytes that will arrive.
    for (const auto& [name, value] : state->headers)
        if (strcasecmp(name.c_str(), "Content-Encoding") == 0 && strcasecmp(value.c_str(), "identity") != 0)
            declared = -1;
    state->events->OnResponse(true, int(status), state->headers, int64_t(declared));
    return Live(state);
}

size_t OnBody(char* bytes, size_t size, size_t count, void* user)
{
    auto* state = static_cast<UrlConnection::State*>(user);
    const size_t length = size * count;
    if (!Live(state))
        return 0;
    // A file has no response of its own: its bytes are the body.
    if (state->isFile && state->next == UrlConnection::State::Next::kUndecided)
    {
        state->next = UrlConnection::State::Next::kDeliver;
        state->events->OnResponse(false, 200, {}, -1);
        if (!Live(state))
            return 0;
    }
    // libcurl passes on no body of a challenge it answers: this one is the
    // server's answer.
    if (state->next == UrlConnection::State::Next::kAwaitAnswer && !DeliverResponse(state))
        return 0;
    // A redirect's or a challenge's own body is not wanted: the attempt ends.
    if (state->next != UrlConnection::State::Next::kDeliver)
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
    state->challengesSeen = 0;
    state->endedAtAnswer = false;
    state->lastUploaded = -1;
    state->refusal.clear();
    state->errorBuffer[0] = '\0';

    CURL* easy = state->easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, state);
    curl_easy_setopt(easy, CURLOPT_URL, state->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, state->isFile ? "file" : "http,https");
    // Every coding libcurl can decode is offered; the owner gets the body
    // decoded.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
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
        // One scheme alone goes with the first request where it can (basic
        // does); otherwise libcurl waits for the challenge and answers the
        // strongest scheme offered.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, state->authSchemes);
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
    state->authSchemes = 0;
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
    if (result == CURLE_OK || state->endedAtAnswer)
    {
        UrlConnectionEvents* events = state->events;
        if (state->next == UrlConnection::State::Next::kUndecided)
            events->OnResponse(false, 200, {}, -1);
        // A challenge without a body that nothing followed: the answer.
        else if (state->next == UrlConnection::State::Next::kAwaitAnswer)
            DeliverResponse(state);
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
    std::string refusal = UrlConnectionLayer::CheckTarget(request.url, state->url, state->host, true, &state->isFile);
    // A line break in a header would end it and start another the caller
    // never meant: such a request goes nowhere.
    for (const auto& [name, value] : request.headers)
        if (refusal.empty() && (name.find_first_of("\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos))
            refusal = "The request header \"" + name.substr(0, name.find_first_of("\r\n")) + "\" holds a line break; nothing was sent.";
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
