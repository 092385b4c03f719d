/*
 * Drives UrlConnection against an in-process HTTP server and checks both ends of the exchange:
 * what the connection reports and what the server received. A Recorder collects the events, and
 * RunToEnd pumps on the test's own thread until the finishing or failing event sets its done flag,
 * then cancels the connection. The recorder is passed by pointer, so it has to outlive its
 * connection. The counts of opened sockets and active connections belong to UrlConnection as a
 * whole and not to one transfer, so tests compare the socket count before and after.
 */
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Platform/Host/NetworkPolicy.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Platform/Host/UrlConnection.h"

namespace
{
// Everything a connection reported, in order.
class Recorder : public UrlConnectionEvents
{
public:
    // A second response would overwrite these fields but add another log entry, so comparing the
    // log also shows that one response was reported.
    void OnResponse(bool isHttp, int s, const std::vector<std::pair<std::string, std::string>>& h, int64_t declared) override
    {
        log.push_back("response " + std::to_string(s));
        http = isHttp;
        status = s;
        headers = h;
        declaredLength = declared;
    }
    // Data is left out of the log, since the number of pieces it arrives in can vary; the tests
    // compare the joined bytes instead.
    void OnData(const char* bytes, size_t length) override { body.append(bytes, length); }
    void OnUploadProgress(int64_t written, int64_t expected) override { uploaded = written, uploadTotal = expected; }
    void OnFinished() override
    {
        log.push_back("finished");
        done = true;
    }
    void OnFailure(const std::string& e) override
    {
        log.push_back("failure");
        error = e;
        done = true;
    }
    // Counts the challenge before deciding, so a declined one is counted too. With an empty user
    // it returns false and leaves the output strings untouched.
    bool OnCredentialChallenge(const std::string& url, std::string& u, std::string& p) override
    {
        ++challenges;
        if (user.empty())
            return false;
        u = user;
        p = password;
        return true;
    }

    std::vector<std::string> log;
    bool http = false, done = false;
    int status = 0, challenges = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    int64_t declaredLength = 0, uploaded = 0, uploadTotal = 0;
    std::string body, error, user, password;
};

// Pumps until the recorder has its last event; ctest's time limit bounds a
// transfer that never ends.
void RunToEnd(UrlConnection* connection, Recorder& recorder)
{
    // Both OnFinished and OnFailure set done, so either outcome ends the loop. The yield gives the
    // server's threads a chance to run between pumps.
    while (!recorder.done)
        UrlConnection::PumpAll(), std::this_thread::yield();
    // Cancel comes after the last event as well, and the pointer is not used again; later checks
    // expect the active count to be zero by then.
    connection->Cancel();
}

// Compares names without case and returns the first match; an absent header and one with an empty
// value both give "".
std::string HeaderValue(const Recorder& r, const char* name)
{
    for (const auto& [key, value] : r.headers)
        if (strcasecmp(key.c_str(), name) == 0)
            return value;
    return "";
}
} // namespace

TEST(UrlConnection, GetAndPostReachTheServer)
{
    TestHttpServer server;
    ASSERT_TRUE(server.IsListening());
    Recorder get;
    // With chunk=7 the server makes 714 full writes and a last one of 2 bytes, so the body must be
    // joined from many small pieces. The unused x=1 shows that the query reaches the server whole.
    RunToEnd(UrlConnection::Start({"GET", server.Url("/len/5000?chunk=7&x=1"), {{"X-Test", "one"}}, ""}, &get), get);
    EXPECT_EQ(get.log, (std::vector<std::string>{"response 200", "finished"}));
    EXPECT_TRUE(get.http);
    EXPECT_EQ(get.declaredLength, 5000);
    EXPECT_EQ(get.body, TestHttpServer::PatternBytes(5000));
    EXPECT_EQ(HeaderValue(get, "Content-Length"), "5000");

    Recorder post;
    const std::string body(200000, 'p');
    RunToEnd(UrlConnection::Start({"POST", server.Url("/echo"), {{"Content-Type", "application/x-www-form-urlencoded"}}, body}, &post), post);
    EXPECT_EQ(post.status, 200);
    EXPECT_EQ(post.uploaded, 200000);
    EXPECT_EQ(post.uploadTotal, 200000);
    // The GET has ended before the POST starts, so index 0 is the GET and index 1 the POST.
    const auto requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/len/5000?chunk=7&x=1");
    EXPECT_EQ(requests[0].Header("X-Test"), "one");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, body);
    // libcurl can add "Expect: 100-continue" to a large POST; the empty value shows that none was
    // sent.
    EXPECT_EQ(requests[1].Header("Expect"), "");
}

TEST(UrlConnection, RedirectsAreFollowedHereAndChecked)
{
    TestHttpServer server;
    // hops=4 passes through hops 4, 3, 2, 1 and 0, which is five redirects, and then /len/10: six
    // requests. hops=5 also makes six requests, but the sixth answer is one redirect too many.
    // Without hops the first answer already points at the target, so a refused target leaves one
    // request. The targets are percent-encoded to fit inside the query.
    const struct
    {
        std::string url;
        std::string error; // empty: the target's body arrives
        size_t requests;
    } cases[] = {
        {server.Url("/redirect?hops=4&to=/len/10"), "", 6},
        {server.Url("/redirect?hops=5&to=/len/10"), "Too many redirects (more than 5).", 6},
        {server.Url("/redirect?to=http%3A%2F%2F192.0.2.1%2Fx"), NetworkPolicy::RefusedHostError("192.0.2.1"), 1},
        {server.Url("/redirect?to=http%3A%2F%2Fexample.invalid%2Fx"), NetworkPolicy::RefusedHostError("example.invalid"), 1},
        {server.Url("/redirect?to=ftp%3A%2F%2F127.0.0.1%2Fx"), "Protocol \"ftp\" not supported or disabled in libcurl", 1},
    };
    // The server is shared by the cases, so its request count accumulates: 6, 12, 13, 14, 15.
    size_t seen = 0;
    for (const auto& c : cases)
    {
        const uint64_t sockets = UrlConnection::GetOpenedSocketCount();
        Recorder r;
        RunToEnd(UrlConnection::Start({"GET", c.url, {}, ""}, &r), r);
        EXPECT_EQ(r.error, c.error) << c.url;
        // A failing case logs "failure" alone: the 302 answers followed on the way are not
        // reported as responses.
        if (c.error.empty())
            EXPECT_EQ(r.body, TestHttpServer::PatternBytes(10));
        else
            EXPECT_EQ(r.log, std::vector<std::string>{"failure"}) << c.url;
        // One socket per request the server saw: a refused target opens none.
        EXPECT_EQ(UrlConnection::GetOpenedSocketCount() - sockets, c.requests) << c.url;
        seen += c.requests;
        EXPECT_EQ(server.GetRequestCount(), seen) << c.url;
    }
}

TEST(UrlConnection, RefusedAndMalformedUrlsFailBeforeAnySocket)
{
    // No server is started, as these URLs must fail before connecting. The IPv6 row expects the
    // host in the error to keep its brackets and lose its port.
    const struct
    {
        const char* url;
        std::string error;
    } cases[] = {
        {"http://192.0.2.7/", NetworkPolicy::RefusedHostError("192.0.2.7")},
        {"http://example.invalid/", NetworkPolicy::RefusedHostError("example.invalid")},
        {"https://[2001:db8::1]:8443/", NetworkPolicy::RefusedHostError("[2001:db8::1]")},
        {"not a url", "Bad scheme"},
        {"http://", "No host part in the URL"},
        {"ftp://127.0.0.1/x", "Protocol \"ftp\" not supported or disabled in libcurl"},
    };
    for (const auto& c : cases)
    {
        const uint64_t sockets = UrlConnection::GetOpenedSocketCount();
        Recorder r;
        UrlConnection* connection = UrlConnection::Start({"GET", c.url, {}, ""}, &r);
        // The caller needs the returned pointer before events arrive, so even a URL that is
        // refused at once reports its failure during a later pump.
        EXPECT_TRUE(r.log.empty()) << "nothing is reported from inside Start";
        RunToEnd(connection, r);
        EXPECT_EQ(r.log, std::vector<std::string>{"failure"}) << c.url;
        EXPECT_EQ(r.error, c.error) << c.url;
        EXPECT_EQ(UrlConnection::GetOpenedSocketCount(), sockets) << c.url;
    }
    EXPECT_EQ(UrlConnection::GetActiveCount(), 0u);
}

TEST(UrlConnection, AChallengeIsAnsweredOnceAndCancelStopsEvents)
{
    TestHttpServer server;
    Recorder answered;
    answered.user = "tevlo";
    answered.password = "s3cret";
    RunToEnd(UrlConnection::Start({"GET", server.Url("/auth"), {}, ""}, &answered), answered);
    EXPECT_EQ(answered.challenges, 1);
    EXPECT_EQ(answered.status, 200);
    EXPECT_EQ(answered.body, "authorized");

    Recorder wrong;
    wrong.user = "tevlo";
    wrong.password = "wrong";
    RunToEnd(UrlConnection::Start({"GET", server.Url("/auth"), {}, ""}, &wrong), wrong);
    EXPECT_EQ(wrong.challenges, 1) << "a rejected credential is not offered again";
    EXPECT_EQ(wrong.log, (std::vector<std::string>{"response 401", "finished"}));
    auto requests = server.GetRequests();
    // Two requests for each of the two transfers: one without a credential, then one with it. In
    // the second transfer the repeated 401 is handed over as the final response.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].Header("Authorization"), "");
    EXPECT_NE(requests[1].Header("Authorization"), "");

    Recorder drip;
    UrlConnection* connection = UrlConnection::Start({"GET", server.Url("/drip"), {}, ""}, &drip);
    // /drip sends 4 of its declared 1,000,000 bytes, so waiting for 3 is sure to end while the
    // transfer is still unfinished when Cancel is called.
    while (drip.body.size() < 3)
        UrlConnection::PumpAll(), std::this_thread::yield();
    connection->Cancel();
    // These are copies, so an event arriving during the extra 50 pumps would show up as a
    // difference.
    const std::vector<std::string> log = drip.log;
    const size_t received = drip.body.size();
    for (int i = 0; i < 50; ++i)
        UrlConnection::PumpAll(), std::this_thread::yield();
    EXPECT_EQ(drip.log, log);
    EXPECT_EQ(drip.body.size(), received);
    EXPECT_EQ(UrlConnection::GetActiveCount(), 0u);
}

// The server checks the digest response against the nonce it gave and the
// password it knows. libcurl needs the challenge of the credential's own
// request before it can answer, so three requests reach the server: the
// one the challenge comes to the owner on, the one that fetches the
// challenge libcurl answers, and the answer.
TEST(UrlConnection, ADigestChallengeIsAnsweredOnceWithTheSchemeOffered)
{
    const struct
    {
        const char* path;
        const char* password;
        int status;
        const char* body;
        const char* algorithm;
        // Rows that leave this out get null and are sent as GET with an empty body.
        const char* post = nullptr;
    } cases[] = {
        {"/digest", "s3cret", 200, "authorized", "MD5"},
        {"/digest?algorithm=SHA-256", "s3cret", 200, "authorized", "SHA-256"},
        // The answer carries the body.
        {"/digest", "s3cret", 200, "authorized", "MD5", "a=1"},
        {"/digest", "wrong", 401, "", "MD5"},
        // A server that keeps challenging gets the credential once and ends
        // with its challenge, not with one request after another.
        {"/digest?stale=1", "s3cret", 401, "", "MD5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " with " + c.password);
        // A new server for each case starts with no recorded requests, which keeps the indices 0
        // to 2 below valid.
        TestHttpServer server;
        Recorder recorder;
        recorder.user = "tevlo";
        recorder.password = c.password;
        const UrlRequest request{c.post != nullptr ? "POST" : "GET", server.Url(c.path), {}, c.post != nullptr ? c.post : ""};
        RunToEnd(UrlConnection::Start(request, &recorder), recorder);
        EXPECT_EQ(recorder.challenges, 1);
        // The 401 answers to the earlier requests stay out of the log; one response is reported,
        // even where the last answer is itself a 401.
        EXPECT_EQ(recorder.log, (std::vector<std::string>{"response " + std::to_string(c.status), "finished"}));
        EXPECT_EQ(recorder.body, c.body);
        const auto requests = server.GetRequests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].Header("Authorization"), "");
        EXPECT_EQ(requests[1].Header("Authorization"), "");
        const std::string answer = requests[2].Header("Authorization");
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(answer.rfind("Digest username=\"tevlo\"", 0), 0u) << answer;
        EXPECT_NE(answer.find(std::string("algorithm=") + c.algorithm), std::string::npos) << answer;
        EXPECT_EQ(answer.find(c.password), std::string::npos) << "the password itself never goes";
        EXPECT_EQ(requests[2].method, request.method);
        EXPECT_EQ(requests[2].body, request.body);
        EXPECT_EQ(UrlConnection::GetActiveCount(), 0u);
    }
}
