#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "Classes/WWWConnection.h"
#include "Platform/Host/NetworkPolicy.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Platform/Host/UrlConnection.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Network/iPhoneWWW.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Downloads through the shell's delegate, the URL layer and libcurl to the
// server in this process; the test pumps the frames itself.
class WWWDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsListening());
        InstallWebRequests();
    }
    void TearDown() override { SetMaxDownloadSize(kWWWDefaultMaxDownloadSize); }

    // Pumps until done; ctest's time limit bounds a download that never ends.
    static void Finish(WWW* download)
    {
        while (!download->IsDone())
            PumpWebRequests(), std::this_thread::yield();
    }
    WWW* Get(const std::string& path, const WWWHeaders& headers = {})
    {
        WWW* download = WWW::Create(server.Url(path).c_str(), nullptr, -1, headers);
        Finish(download);
        return download;
    }
    static std::string Bytes(WWW* download)
    {
        return download->GetData() != nullptr ? std::string(reinterpret_cast<const char*>(download->GetData()), download->GetSize()) : "";
    }
    static std::string Error(WWW* download) { return download->GetError() != nullptr ? download->GetError() : "<none>"; }

    TestHttpServer server;
};
} // namespace

TEST_F(WWWDownload, BodiesArriveWithTheirSizesAndProgress)
{
    // Declared: progress is received / declared on the way.
    WWW* download = WWW::Create(server.Url("/len/300000?chunk=1000&q=a%20b").c_str(), nullptr, -1, {});
    std::vector<float> progress;
    while (!download->IsDone())
    {
        PumpWebRequests();
        const float p = download->GetProgress();
        if (progress.empty() || progress.back() != p)
            progress.push_back(p);
    }
    EXPECT_EQ(Error(download), "<none>");
    EXPECT_EQ(Bytes(download), TestHttpServer::PatternBytes(300000));
    EXPECT_EQ(download->GetExpectedSize(), 300000u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(download->GetTimeRemaining(), 0.0);
    EXPECT_EQ(download->GetUploadProgress(), 1.0f);
    EXPECT_NE(download->GetResponseHeaders().find("Content-Length: 300000\n"), std::string::npos);
    EXPECT_EQ(server.GetRequests().back().target, "/len/300000?chunk=1000&q=a%20b");
    download->Release();

    // Chunked, no length: 0 until done, then 1.
    WWW* chunked = WWW::Create(server.Url("/nolength/20000").c_str(), nullptr, -1, {});
    while (!chunked->IsDone())
    {
        EXPECT_EQ(chunked->GetProgress(), 0.0f);
        PumpWebRequests();
    }
    EXPECT_EQ(chunked->GetProgress(), 1.0f);
    EXPECT_EQ(chunked->GetExpectedSize(), 0u);
    EXPECT_EQ(Bytes(chunked), TestHttpServer::PatternBytes(20000));
    chunked->Release();
}

TEST_F(WWWDownload, TheVersionHeaderAndTheBodyReachTheServer)
{
    const std::string form = "name=tevlo&score=10";
    const struct
    {
        const char* post;
        int length;
        const char* method;
    } cases[] = {
        {form.c_str(), int(form.size()), "POST"},
        {form.c_str(), 0, "GET"},
        {nullptr, -1, "GET"},
    };
    for (const auto& c : cases)
    {
        WWW* download = WWW::Create(server.Url("/echo").c_str(), c.post, c.length,
            {{"X-Tevlo-Version", "caller"}, {"Content-Type", "application/x-www-form-urlencoded"}});
        Finish(download);
        EXPECT_EQ(Error(download), "<none>");
        const TestHttpServer::Request request = server.GetRequests().back();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.Header("X-Tevlo-Version"), "4.6.6f2");
        EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
        if (std::string(c.method) == "POST")
        {
            EXPECT_EQ(request.body, form);
            EXPECT_EQ(request.Header("Content-Length"), std::to_string(form.size()));
            EXPECT_EQ(download->GetUploadProgress(), 1.0f);
        }
        else
            EXPECT_EQ(request.body, "");
        EXPECT_EQ(Bytes(download).rfind(std::string(c.method) + " /echo\n", 0), 0u) << Bytes(download);
        download->Release();
    }
}

TEST_F(WWWDownload, ErrorStatusesAndBadInputEndWithAClearError)
{
    const std::string refused = NetworkPolicy::RefusedHostError("192.0.2.1");
    SetMaxDownloadSize(1u << 20);
    const struct
    {
        std::string url;
        std::string error;
    } cases[] = {
        {server.Url("/status/304"), "304: Not Modified"},
        {server.Url("/status/404"), "404: Not Found"},
        {server.Url("/status/500"), "500: Internal Server Error"},
        {server.Url("/declared-huge"), kWWWTooLargeError},
        {server.Url("/endless"), kWWWTooLargeError},
        {"http://192.0.2.1/x", refused},
        {server.Url("/redirect?to=http%3A%2F%2F192.0.2.1%2Fx"), refused},
        {server.Url("/redirect?hops=5&to=/len/1"), "Too many redirects (more than 5)."},
        {"http://", "No host part in the URL"},
    };
    for (const auto& c : cases)
    {
        WWW* download = WWW::Create(c.url.c_str(), nullptr, -1, {});
        Finish(download);
        EXPECT_EQ(Error(download), c.error) << c.url;
        EXPECT_EQ(download->GetProgress(), 1.0f);
        EXPECT_LE(download->GetSize(), 1u << 20) << c.url;
        // What came before the end stays readable.
        if (c.url.find("/endless") != std::string::npos)
        {
            EXPECT_EQ(Bytes(download).find_first_not_of('e'), std::string::npos);
        }
        download->Release();
    }
    // A 5 GiB declaration against the default cap: refused before any buffer.
    SetMaxDownloadSize(kWWWDefaultMaxDownloadSize);
    WWW* huge = Get("/declared-huge");
    EXPECT_EQ(Error(huge), kWWWTooLargeError);
    EXPECT_EQ(huge->GetExpectedSize(), 5ull << 30);
    EXPECT_EQ(huge->GetSize(), 0u);
    huge->Release();
    // A redirect inside the five hops gets there.
    WWW* redirected = Get("/redirect?hops=4&to=/len/10");
    EXPECT_EQ(Error(redirected), "<none>");
    EXPECT_EQ(Bytes(redirected), TestHttpServer::PatternBytes(10));
    redirected->Release();
}

TEST_F(WWWDownload, TheCredentialGoesOnceAndIsNeverShown)
{
    LogCapture log;
    const std::string base = "http://tevlo:s3cret@127.0.0.1:" + std::to_string(server.GetPort());
    WWW* download = WWW::Create((base + "/auth?x=1#part").c_str(), nullptr, -1, {});
    Finish(download);
    EXPECT_EQ(Error(download), "<none>");
    EXPECT_EQ(Bytes(download), "authorized");
    // The query stays; only user and password leave the URL.
    EXPECT_STREQ(download->GetUrl(), ("http://127.0.0.1:" + std::to_string(server.GetPort()) + "/auth?x=1#part").c_str());
    download->Release();
    auto requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("Authorization"), "");
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic dGV2bG86czNjcmV0");
    EXPECT_EQ(requests[1].target, "/auth?x=1");

    // A rejected credential is not offered again.
    const std::string wrongUrl = "http://tevlo:wrong@127.0.0.1:" + std::to_string(server.GetPort()) + "/auth";
    WWW* wrong = WWW::Create(wrongUrl.c_str(), nullptr, -1, {});
    Finish(wrong);
    EXPECT_EQ(Error(wrong), "401: Unauthorized");
    EXPECT_EQ(server.GetRequestCount(), 4u);
    wrong->Release();
    EXPECT_FALSE(log.Contains("s3cret"));
    EXPECT_FALSE(log.Contains("wrong"));
}

TEST_F(WWWDownload, CancelStopsEveryEventAndEndsTheDownload)
{
    WWW* download = WWW::Create(server.Url("/drip").c_str(), nullptr, -1, {});
    while (download->GetSize() < 3)
        PumpWebRequests(), std::this_thread::yield();
    download->Cancel();
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(Error(download), kWWWCancelledError);
    const uint64_t kept = download->GetSize();
    for (int i = 0; i < 100; ++i)
        PumpWebRequests();
    EXPECT_EQ(download->GetSize(), kept);
    EXPECT_EQ(UrlConnection::GetActiveCount(), 0u);
    download->Release();
}

// A reader on another thread takes the partial bytes under the lock, as the
// audio kit's file callbacks do, while the main thread pumps; references go
// on that thread too.
TEST_F(WWWDownload, PartialBytesAreReadUnderTheLockFromAnotherThread)
{
    WWW* download = WWW::Create(server.Url("/len/40000?chunk=1").c_str(), nullptr, -1, {});
    download->Retain();
    std::atomic<bool> stop{false};
    std::atomic<bool> mismatch{false};
    std::thread reader([&] {
        const std::string expected = TestHttpServer::PatternBytes(40000);
        while (!stop)
        {
            download->LockPartialData();
            const uint8_t* bytes = download->GetPartialData();
            const uint64_t size = download->GetPartialSize();
            if (size > 0 && std::string(reinterpret_cast<const char*>(bytes), size) != expected.substr(0, size))
                mismatch = true;
            download->UnlockPartialData();
        }
        download->Release();
    });
    Finish(download);
    stop = true;
    reader.join();
    EXPECT_FALSE(mismatch);
    EXPECT_EQ(download->GetSize(), 40000u);
    download->Release();
}

TEST_F(WWWDownload, TheLastReferenceMayDropOnAnotherThreadWhileTheMainThreadPumps)
{
    WWW* download = WWW::Create(server.Url("/drip").c_str(), nullptr, -1, {});
    while (download->GetSize() < 2)
        PumpWebRequests(), std::this_thread::yield();
    std::atomic<bool> released{false};
    std::thread other([&] {
        download->Release();
        released = true;
    });
    while (!released)
        PumpWebRequests();
    other.join();
    PumpWebRequests();
    EXPECT_EQ(UrlConnection::GetActiveCount(), 0u);
}

TEST(WWWConnectionDelegate, UserAndPasswordLeaveTheUrl)
{
    const struct
    {
        const char* url;
        const char* clean;
        const char* user;
        const char* password;
    } cases[] = {
        {"https://ann:pw@127.0.0.1:8443/a/b.txt?x=1&y=2#frag", "https://127.0.0.1:8443/a/b.txt?x=1&y=2#frag", "ann", "pw"},
        {"http://ann@localhost/p", "http://localhost/p", "ann", ""},
        {"http://a%40b:p%3Aw@127.0.0.1/", "http://127.0.0.1/", "a@b", "p:w"},
        {"http://127.0.0.1/a@b", "http://127.0.0.1/a@b", "", ""},
        {"http://127.0.0.1/?mail=a@b", "http://127.0.0.1/?mail=a@b", "", ""},
        {"no scheme@all", "no scheme@all", "", ""},
    };
    for (const auto& c : cases)
    {
        TevloWWWConnectionDelegate delegate;
        ASSERT_TRUE(delegate.InitWithURL(c.url, nullptr));
        EXPECT_EQ(delegate.GetUrl(), c.clean);
        EXPECT_EQ(delegate.GetUser(), c.user);
        EXPECT_EQ(delegate.GetPassword(), c.password);
        EXPECT_EQ(delegate.GetStatus(), 200);
        EXPECT_EQ(delegate.GetRetryCount(), 0);
        EXPECT_EQ(delegate.GetData(), nullptr);
    }
}

TEST(WWWConnectionDelegate, ACredentialGoesOnlyOnceAndOnlyWhereItIsSafe)
{
    const struct
    {
        const char* url;
        const char* challengedAt;
        bool offered;
    } cases[] = {
        {"http://u:p@127.0.0.1/", "http://127.0.0.1/", true},
        {"http://u:p@localhost/", "http://localhost/", true},
        {"http://u:p@[::1]:80/", "http://[::1]:80/", true},
        {"https://u:p@files.example/", "https://files.example/", true},
        {"http://u:p@files.example/", "http://files.example/", false}, // in the clear to another machine
        {"http://u:p@127.0.0.1/", "http://files.example/", false},     // a redirect took it elsewhere
        {"http://u@127.0.0.1/", "http://127.0.0.1/", false},           // no password
    };
    for (const auto& c : cases)
    {
        TevloWWWConnectionDelegate delegate;
        delegate.InitWithURL(c.url, nullptr);
        std::string user, password;
        EXPECT_EQ(delegate.OnCredentialChallenge(c.challengedAt, user, password), c.offered) << c.url << " at " << c.challengedAt;
        if (c.offered)
        {
            EXPECT_EQ(user + ":" + password, "u:p");
        }
        EXPECT_FALSE(delegate.OnCredentialChallenge(c.challengedAt, user, password)) << "a second challenge is refused";
        EXPECT_EQ(delegate.GetRetryCount(), 2);
    }
}

TEST(WWWConnectionDelegate, ClassNamesResolveThroughTheTable)
{
    InstallWebRequests();
    LogCapture log;
    const char* savedDelegate = ConnectionDelegateClassName;
    ConnectionDelegateClassName = "NoSuchDelegate";
    EXPECT_EQ(TevloWWWConnectionDelegate::NewDelegateWithCStringURL("http://127.0.0.1/", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("You MUST subclass TevloWWWConnectionDelegate"));
    WWW* refused = WWW::Create("http://127.0.0.1/", nullptr, -1, {});
    EXPECT_TRUE(refused->IsDone());
    EXPECT_STREQ(refused->GetError(), kWWWStartError);
    refused->Release();
    ConnectionDelegateClassName = "TevloWWWConnectionSelfSignedCertDelegate";
    TevloWWWConnectionDelegate* subclass = TevloWWWConnectionDelegate::NewDelegateWithCStringURL("http://127.0.0.1/", nullptr);
    EXPECT_NE(dynamic_cast<TevloWWWConnectionSelfSignedCertDelegate*>(subclass), nullptr);
    TEVLO_DELETE(subclass, kMemNetwork);
    ConnectionDelegateClassName = savedDelegate;

    const char* savedProvider = RequestProviderClassName;
    RequestProviderClassName = "NoSuchProvider";
    ResetWWWRequestProvider();
    UrlRequest request;
    EXPECT_FALSE(TevloWWWConnectionDelegate::NewRequestForHTTPMethod("GET", "http://127.0.0.1/", {}, request));
    EXPECT_TRUE(log.Contains("You MUST implement TevloWWWRequestProvider protocol"));
    RequestProviderClassName = savedProvider;
    ResetWWWRequestProvider();
    ASSERT_TRUE(TevloWWWConnectionDelegate::NewRequestForHTTPMethod("POST", "http://127.0.0.1/", {{"A", "1"}}, request));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://127.0.0.1/");
    EXPECT_EQ(request.headers, (WWWHeaderList{{"A", "1"}}));
}

TEST(WWWConnectionDelegate, ANonHttpResponseLeavesStatus200AndNoHeaders)
{
    InstallWebRequests();
    WWW* download = WWW::Create("http://192.0.2.1/", nullptr, -1, {});
    TevloWWWConnectionDelegate delegate;
    delegate.InitWithURL("http://192.0.2.1/", download);
    delegate.OnResponse(false, 0, {{"Ignored", "1"}}, 77);
    EXPECT_EQ(delegate.GetStatus(), 200);
    EXPECT_EQ(delegate.GetResponseHeader(), "");
    EXPECT_EQ(delegate.GetEstimatedLength(), 0u);
    EXPECT_EQ(download->GetResponseHeaders(), "");
    EXPECT_EQ(download->GetUploadProgress(), 1.0f);
    download->Release();
}

TEST_F(WWWDownload, AHeaderWithALineBreakIsRefusedAndNothingIsSent)
{
    const struct
    {
        const char* name;
        const char* value;
        const char* shown; // the name as the error gives it
    } cases[] = {
        {"X-Count", "1\r\nX-Injected: yes", "X-Count"},
        {"X-Count", "1\nX-Injected: yes", "X-Count"},
        {"X-Count", "1\r", "X-Count"},
        {"X-Injected: yes\r\nX-Count", "1", "X-Injected: yes"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        const size_t requests = server.GetRequestCount();
        const uint64_t sockets = UrlConnection::GetOpenedSocketCount();
        WWW* download = Get("/echo", {{c.name, c.value}});
        EXPECT_EQ(Error(download), std::string("The request header \"") + c.shown + "\" holds a line break; nothing was sent.");
        EXPECT_EQ(download->GetSize(), 0u);
        EXPECT_EQ(server.GetRequestCount(), requests);
        EXPECT_EQ(UrlConnection::GetOpenedSocketCount(), sockets);
        download->Release();
    }
    // The same value without the break goes out as one header.
    WWW* plain = Get("/echo", {{"X-Count", "1 X-Injected: yes"}});
    EXPECT_EQ(Error(plain), "<none>");
    EXPECT_EQ(server.GetRequests().back().Header("X-Count"), "1 X-Injected: yes");
    EXPECT_EQ(server.GetRequests().back().Header("X-Injected"), "");
    plain->Release();
}

TEST_F(WWWDownload, CodedBodiesArriveDecoded)
{
    // Text that codes small, as a server's pages do.
    std::string body;
    for (int i = 0; body.size() < 200000; ++i)
        body += "line " + std::to_string(i % 500) + " of the page\n";
    body.resize(200000);
    // The zlib stream (deflate) and the gzip wrapping of the same bytes.
    auto code = [&](int windowBits) {
        z_stream stream{};
        EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
        std::string out(deflateBound(&stream, uLong(body.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(body.data());
        stream.avail_in = uInt(body.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    };
    const std::string gzip = code(15 + 16), zlib = code(15);
    ASSERT_LT(gzip.size(), body.size() / 10);
    server.AddRoute("/gzip", [&](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, gzip, "Content-Encoding: gzip\r\n"}; });
    server.AddRoute("/deflate", [&](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, zlib, "Content-Encoding: deflate\r\n"}; });
    for (const char* path : {"/gzip", "/deflate"})
    {
        SCOPED_TRACE(path);
        WWW* download = WWW::Create(server.Url(path).c_str(), nullptr, -1, {});
        std::vector<float> progress;
        while (!download->IsDone())
        {
            PumpWebRequests();
            progress.push_back(download->GetProgress());
        }
        EXPECT_EQ(Error(download), "<none>");
        EXPECT_EQ(download->GetSize(), body.size());
        EXPECT_EQ(Bytes(download), body);
        // The coded length the server declared is no measure of the body.
        EXPECT_EQ(download->GetExpectedSize(), 0u);
        EXPECT_TRUE(std::all_of(progress.begin(), progress.end() - 1, [](float p) { return p == 0.0f; }));
        EXPECT_EQ(progress.back(), 1.0f);
        const std::string offered = server.GetRequests().back().Header("Accept-Encoding");
        EXPECT_NE(offered.find("gzip"), std::string::npos) << offered;
        EXPECT_NE(offered.find("deflate"), std::string::npos) << offered;
        download->Release();
    }
}

TEST_F(WWWDownload, AFileURLReadsTheLocalFile)
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = std::string(root != nullptr ? root : "/tmp") + "/www-file-" + std::to_string(::getpid());
    DeleteFileOrDirectory(folder);
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    const std::string bytes = TestHttpServer::PatternBytes(300000);
    ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), folder + "/data.bin"));
    ASSERT_TRUE(WriteWholeFile("", 0, folder + "/empty"));
    // No host may be reached by the network, and none is: a file is not
    // network traffic.
    const std::vector<std::string> allowed = NetworkPolicy::GetAllowedHosts();
    const uint64_t sockets = UrlConnection::GetOpenedSocketCount();
    const struct
    {
        std::string url;
        std::string bytes;
    } files[] = {
        {"file://" + folder + "/data.bin", bytes},
        {"file://localhost" + folder + "/data.bin", bytes},
        {"file://" + folder + "/empty", ""},
    };
    for (const auto& f : files)
    {
        SCOPED_TRACE(f.url);
        WWW* download = WWW::Create(f.url.c_str(), nullptr, -1, {});
        Finish(download);
        EXPECT_EQ(Error(download), "<none>");
        EXPECT_EQ(Bytes(download), f.bytes);
        EXPECT_EQ(download->GetResponseHeaders(), "");
        EXPECT_EQ(download->GetExpectedSize(), 0u);
        EXPECT_EQ(download->GetProgress(), 1.0f);
        download->Release();
    }
    // A file that is not there, or cannot be read, and another machine's.
    // A pipe would keep the request waiting for a writer.
    ASSERT_TRUE(CreateDirectoryRecursive(folder + "/folder"));
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    const struct
    {
        std::string url;
        std::string error;
    } failures[] = {
        {"file://" + folder + "/missing.bin", "Couldn't open file " + folder + "/missing.bin"},
        {"file://" + folder + "/folder", "Couldn't read file " + folder + "/folder (a folder)"},
        {"file://" + folder + "/pipe", "Couldn't read file " + folder + "/pipe (not a regular file)"},
        {"file://files.example/data.bin", "Bad file:// URL"},
    };
    for (const auto& f : failures)
    {
        WWW* download = WWW::Create(f.url.c_str(), nullptr, -1, {});
        Finish(download);
        EXPECT_EQ(Error(download), f.error) << f.url;
        EXPECT_EQ(download->GetSize(), 0u) << f.url;
        download->Release();
    }
    EXPECT_EQ(UrlConnection::GetOpenedSocketCount(), sockets);
    EXPECT_EQ(NetworkPolicy::GetAllowedHosts(), allowed);
    DeleteFileOrDirectory(folder);
}
