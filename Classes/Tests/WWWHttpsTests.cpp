// Downloads over TLS to the test server's https side: the certificate and
// its authority are made when the server starts, and the URL layer trusts
// that authority alone; verification stays on.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include "Classes/WWWConnection.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Platform/Host/UrlConnection.h"
#include "Runtime/Network/WWW.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
class WWWHttps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsListening());
        ASSERT_TRUE(plain.IsListening());
        ASSERT_FALSE(server.GetAuthorityFile().empty());
        InstallWebRequests();
        UrlConnection::SetTrustedCertificates(server.GetAuthorityFile());
    }
    void TearDown() override { UrlConnection::SetTrustedCertificates(""); }

    // Pumps until done; ctest's time limit bounds a download that never ends.
    static WWW* Get(const std::string& url, const char* post = nullptr, int length = -1)
    {
        WWW* download = WWW::Create(url.c_str(), post, length, {{"Content-Type", "text/plain"}});
        while (!download->IsDone())
            PumpWebRequests(), std::this_thread::yield();
        return download;
    }
    static std::string Bytes(WWW* d) { return d->GetData() != nullptr ? std::string(reinterpret_cast<const char*>(d->GetData()), d->GetSize()) : ""; }
    static std::string Error(WWW* d) { return d->GetError() != nullptr ? d->GetError() : "<none>"; }

    TestHttpServer server{TestHttpServer::Scheme::Https};
    TestHttpServer plain;
};
} // namespace

TEST_F(WWWHttps, RoutesAnswerOverTls)
{
    ASSERT_EQ(server.Url("/x").rfind("https://127.0.0.1:", 0), 0u);
    // The version header goes on https URLs too, with the posted body.
    WWW* echo = Get(server.Url("/echo"), "a=1", 3);
    EXPECT_EQ(Error(echo), "<none>");
    EXPECT_EQ(Bytes(echo).rfind("POST /echo\n", 0), 0u) << Bytes(echo);
    echo->Release();
    TestHttpServer::Request request = server.GetRequests().back();
    EXPECT_EQ(request.Header("X-Tevlo-Version"), "4.6.6f2");
    EXPECT_EQ(request.body, "a=1");

    WWW* bytes = Get(server.Url("/len/200000?chunk=3000&q=1"));
    EXPECT_EQ(Error(bytes), "<none>");
    EXPECT_EQ(Bytes(bytes), TestHttpServer::PatternBytes(200000));
    EXPECT_EQ(bytes->GetExpectedSize(), 200000u);
    EXPECT_EQ(bytes->GetProgress(), 1.0f);
    bytes->Release();
    EXPECT_EQ(server.GetRequests().back().target, "/len/200000?chunk=3000&q=1");

    WWW* missing = Get(server.Url("/status/404"));
    EXPECT_EQ(Error(missing), "404: Not Found");
    missing->Release();

    // From https to an http loopback server: followed, and the version
    // header goes there as well.
    std::string to = plain.Url("/len/5");
    for (std::string::size_type at; (at = to.find(':')) != std::string::npos;)
        to.replace(at, 1, "%3A");
    WWW* redirected = Get(server.Url("/redirect?hops=2&to=" + to));
    EXPECT_EQ(Error(redirected), "<none>");
    EXPECT_EQ(Bytes(redirected), TestHttpServer::PatternBytes(5));
    redirected->Release();
    ASSERT_EQ(plain.GetRequestCount(), 1u);
    EXPECT_EQ(plain.GetRequests()[0].Header("X-Tevlo-Version"), "4.6.6f2");
}

TEST_F(WWWHttps, TheCredentialGoesOnceOverTls)
{
    LogCapture log;
    const std::string url = "https://tevlo:s3cret@127.0.0.1:" + std::to_string(server.GetPort()) + "/auth";
    WWW* download = Get(url);
    EXPECT_EQ(Error(download), "<none>");
    EXPECT_EQ(Bytes(download), "authorized");
    download->Release();
    const auto requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic dGV2bG86czNjcmV0");
    EXPECT_FALSE(log.Contains("s3cret"));
}

TEST_F(WWWHttps, ACertificateOfAnotherAuthorityIsRefused)
{
    // Trusting another server's authority, or the system's store alone,
    // leaves this server's certificate unverified: no request gets through.
    TestHttpServer other{TestHttpServer::Scheme::Https};
    ASSERT_TRUE(other.IsListening());
    for (const std::string& trusted : {other.GetAuthorityFile(), std::string()})
    {
        UrlConnection::SetTrustedCertificates(trusted);
        WWW* download = Get(server.Url("/len/10"));
        EXPECT_NE(Error(download).find("certificate"), std::string::npos) << Error(download);
        EXPECT_EQ(download->GetSize(), 0u);
        download->Release();
    }
    EXPECT_EQ(server.GetRequestCount(), 0u);
}
