#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// An HTTP/1.1 server inside the test process, on 127.0.0.1 at a port the
// system picks, serving the routes the web-request tests ask for. Each
// connection is answered on a thread of its own and closed after one
// response. Every request is recorded, so a test can see what reached it.
//
//   /echo                the request back as text: the request line, the
//                        header lines as they came, an empty line, the body
//   /len/N?chunk=c       N bytes (byte i is 'a' + i % 26) with their length
//                        declared, written c bytes at a time (default 4096)
//   /nolength/N          the same N bytes, chunked, no length declared
//   /status/C            status C and its reason, no body
//   /auth                401 with a basic challenge until the request carries
//                        the credential of SetCredential; then "authorized"
//   /digest?algorithm=a&stale=1
//                        the same with a digest challenge (realm "tests",
//                        qop "auth", algorithm MD5 or SHA-256, a fresh nonce
//                        each time): "authorized" once the request's digest
//                        response is the one worked out from a nonce this
//                        server gave and the password; with stale every
//                        credential is turned away as stale, without end
//   /ntlm                the same with the connection-bound NTLM exchange:
//                        the negotiation is answered with a challenge on a
//                        connection kept open, and the answer on it is
//                        checked as the second version of the response
//   /redirect?hops=n&to=u  302 to /redirect?hops=n-1&to=u, and at 0 to u
//   /drip                declares 1,000,000 bytes, sends 4 and then nothing
//                        until the client goes
//   /declared-huge       declares 5 GiB, sends 1 KiB and closes
//   /endless             chunked bytes until the client goes
//   /archive/NAME?split=c&hold=k&cut=n
//                        the bytes SetArchive gave NAME, their length
//                        declared, written c bytes at a time (default 4096);
//                        with hold the last k bytes wait for ReleaseHeld (or
//                        the client going; with keep=1 only the client going
//                        lets it go); with cut only the first n bytes
//                        are sent before the connection closes
//
// A test adds routes of its own with AddRoute. An https server makes a
// certificate authority and a server certificate for 127.0.0.1 and
// "localhost" when it starts; the authority's certificate lies in a file of
// its own for the client to trust, removed with the server.
struct ssl_ctx_st;
class TestHttpServer
{
public:
    struct Request
    {
        std::string method;
        std::string target; // path and query as the request line gave them
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The first value of a header, compared without case; empty if absent.
        std::string Header(const std::string& name) const;
    };

    enum class Scheme
    {
        Http,
        Https,
    };
    explicit TestHttpServer(Scheme scheme = Scheme::Http);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool IsListening() const { return m_Port != 0; }
    int GetPort() const { return m_Port; }
    // "http://127.0.0.1:<port>" (https for an https server) followed by
    // `path`.
    std::string Url(const std::string& path) const;
    // The PEM file of the authority that signed an https server's
    // certificate; empty for http.
    const std::string& GetAuthorityFile() const { return m_AuthorityFile; }

    // What a route of the test's own answers: status 200 and `body` as
    // text/plain, unless it sets another status.
    struct Reply
    {
        int status = 200;
        std::string body;
        // Header lines sent besides the type and the length, each ending
        // "\r\n".
        std::string headers;
    };
    using Route = std::function<Reply(const Request& request)>;
    // Requests whose path is `path` go to `route`, on the connection's
    // thread; routes are added before the requests that use them.
    void AddRoute(const std::string& path, Route route);

    // The user and password /auth accepts (default "tevlo", "s3cret").
    void SetCredential(const std::string& user, const std::string& password);

    std::vector<Request> GetRequests() const;
    size_t GetRequestCount() const;
    // Waits until `count` requests have been recorded (or the server stops);
    // the wait has no time limit of its own: ctest's bounds the run.
    void WaitForRequests(size_t count) const;

    // What /archive/NAME serves.
    void SetArchive(const std::string& name, const std::string& bytes);
    // Lets the tails held now go; later requests hold theirs again.
    void ReleaseHeld();
    // How many responses are waiting with a held tail.
    size_t GetHeldCount() const;
    // Waits until `count` responses are waiting with a held tail (or the
    // server stops); like WaitForRequests, without a time limit of its own.
    void WaitForHeld(size_t count) const;

    // The body of /len/N: byte i is 'a' + i % 26.
    static std::string PatternBytes(size_t count);

private:
    void AcceptLoop();
    void Serve(int client);
    // Closes a connection after the client has gone.
    void Finish(int client);
    bool MakeTls();
    void Record(const Request& request);

    ssl_ctx_st* m_Tls = nullptr;
    std::string m_AuthorityFile;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_Acceptor;
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Recorded;
    std::vector<Request> m_Requests;
    std::vector<std::thread> m_Workers;
    std::vector<int> m_Clients;
    std::map<std::string, Route> m_Routes;
    std::map<std::string, std::string> m_Archives;
    uint64_t m_ReleaseGeneration = 0;
    size_t m_Held = 0;
    mutable std::condition_variable m_HeldChanged;
    std::set<std::string> m_Nonces; // the digest challenges' nonces given out
    std::string m_User = "tevlo";
    std::string m_Password = "s3cret";
};
