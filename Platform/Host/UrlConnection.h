#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One HTTP or HTTPS request as the URL layer sends it.
struct UrlRequest
{
    std::string method = "GET"; // "GET" or "POST"
    // Without user name or password: a credential goes only through the
    // challenge below.
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// What a connection reports, on the main thread, from inside
// UrlConnection::PumpAll. Every operation is one the owner must answer, so
// none has a default. After Cancel no event arrives any more.
class UrlConnectionEvents
{
public:
    virtual ~UrlConnectionEvents() = default;
    // The final response (after redirects and challenges): its status, its
    // header lines ("Name: value") in arrival order, and the length it
    // declares, -1 when it declares none. `isHttp` is false for a response
    // that is not an HTTP one.
    virtual void OnResponse(bool isHttp, int status, const std::vector<std::pair<std::string, std::string>>& headers, int64_t declaredLength) = 0;
    virtual void OnData(const char* bytes, size_t length) = 0;
    virtual void OnUploadProgress(int64_t written, int64_t expected) = 0;
    virtual void OnFinished() = 0;
    virtual void OnFailure(const std::string& error) = 0;
    // A server asked for a credential for `url` (the request's URL at that
    // point, after any redirects) in a scheme a user name and password
    // answer (basic, digest, NTLM). Fill `user` and `password` and answer
    // true to send them, in the strongest of the schemes offered; false
    // delivers the challenge response as it stands. The credential goes once:
    // when the server challenges it, that challenge is the response.
    virtual bool OnCredentialChallenge(const std::string& url, std::string& user, std::string& password) = 0;
};

// A transfer over libcurl's multi interface. Nothing blocks: the host shell
// calls PumpAll once per frame on the main thread, which moves every
// transfer as far as its sockets allow and delivers the events. The network
// policy is asked about the URL's host before any lookup, about every
// address when its socket opens, and about every redirect target, which the
// layer follows itself (http and https only, at most kMaxRedirects).
// Proxies from the environment are not used; server certificates are
// verified. Content codings are offered and the body arrives decoded. A
// request header holding a line break fails the request before anything
// is sent. A file URL ("file:///path", or with the host "localhost") reads
// that file of this machine: no socket, no policy; it arrives as a
// response that is not HTTP, and a missing or unreadable file, a folder or
// anything else that is not a regular file (a pipe, a device) fails.
class UrlConnection
{
public:
    static constexpr int kMaxRedirects = 5;

    // Starts `request`; its events go to `events` until Cancel. Errors
    // (a malformed URL, a refused host) arrive as OnFailure from the next
    // PumpAll, never from here.
    static UrlConnection* Start(const UrlRequest& request, UrlConnectionEvents* events);
    // Stops the transfer; no event follows, also when called from inside an
    // event. The connection is freed by the layer: the caller forgets it.
    void Cancel();

    // The transfers' step of the frame.
    static void PumpAll();
    // Transfers started and not yet ended or freed.
    static size_t GetActiveCount();
    // Sockets the layer has opened since the process started (refused
    // addresses open none).
    static uint64_t GetOpenedSocketCount();
    // The certificates that server certificates must chain to: a PEM file,
    // which then is the only one trusted, or empty (the default) for the
    // system's store. Transfers started afterwards use it.
    static void SetTrustedCertificates(const std::string& pemFile);

    struct State;

private:
    explicit UrlConnection(State* state) : m_State(state) {}
    ~UrlConnection() = default;
    State* m_State;
};
