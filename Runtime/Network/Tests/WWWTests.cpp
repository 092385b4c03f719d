#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Network/iPhoneWWW.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"

namespace
{
// The host's side of a transfer as the download sees it: what it was asked
// to start, and bytes the test hands in.
struct FakeDelegate
{
    iPhoneWWW* download = nullptr;
    std::string method, url, body;
    WWWHeaderList headers;
    std::vector<uint8_t> bytes;
    bool aborted = false;
};

class FakeHost : public WWWDelegateHost
{
public:
    void* StartWWWGet(iPhoneWWW* download, const WWWHeaderList& headers, const char* url) override
    {
        return Make(download, "GET", headers, url, "");
    }
    void* StartWWWPost(iPhoneWWW* download, const WWWHeaderList& headers, const char* url, const char* data, int length) override
    {
        return Make(download, "POST", headers, url, std::string(data, size_t(length)));
    }
    void DestroyWWWDelegate(void* delegate) override { delete static_cast<FakeDelegate*>(delegate); }
    const uint8_t* GetWWWDelegateBytes(void* d) override { return Of(d).bytes.empty() ? nullptr : Of(d).bytes.data(); }
    uint64_t GetWWWDelegateLength(void* d) override { return Of(d).bytes.size(); }
    const char* GetWWWDelegateURL(void* d) override { return Of(d).url.c_str(); }
    void AbortWWWDelegate(void* d) override { Of(d).aborted = true; }
    // The tests deliver every event themselves.
    void PumpWWWDelegates() override {}

    FakeDelegate* last = nullptr;

private:
    static FakeDelegate& Of(void* d) { return *static_cast<FakeDelegate*>(d); }
    void* Make(iPhoneWWW* download, const char* method, const WWWHeaderList& headers, const char* url, const std::string& body)
    {
        last = new FakeDelegate{download, method, url, body, headers, {}};
        return last;
    }
};

class WWWTest : public ::testing::Test
{
protected:
    void SetUp() override { SetWWWDelegateHost(&host); }
    void TearDown() override { SetWWWDelegateHost(nullptr); }
    FakeHost host;
};

std::string HeaderOf(const WWWHeaderList& headers, const char* name)
{
    for (const auto& [key, value] : headers)
        if (key == name)
            return value;
    return "<none>";
}
} // namespace

TEST_F(WWWTest, CreateAddsTheVersionToWebUrlsAndPostsOnlyABody)
{
    const char body[] = "a=1";
    const struct
    {
        const char* url;
        const char* post;
        int length;
        const char* version;
        const char* method;
    } cases[] = {
        {"http://127.0.0.1/", nullptr, -1, "4.6.6f2", "GET"},
        {"https://127.0.0.1/", body, 3, "4.6.6f2", "POST"},
        {"httpx", body, 0, "4.6.6f2", "GET"},      // the first four characters decide
        {"htt", nullptr, -1, "<none>", "GET"},    // three characters
        {"file:///x", body, -5, "<none>", "GET"}, // a negative length is no body
        {"HTTP://127.0.0.1/", nullptr, 0, "<none>", "GET"},
    };
    for (const auto& c : cases)
    {
        WWW* download = WWW::Create(c.url, c.post, c.length, {{"X-Tevlo-Version", "mine"}, {"A", "1"}});
        ASSERT_NE(host.last, nullptr);
        EXPECT_EQ(HeaderOf(host.last->headers, "X-Tevlo-Version"), c.version == std::string("<none>") ? "mine" : c.version) << c.url;
        EXPECT_EQ(HeaderOf(host.last->headers, "A"), "1");
        EXPECT_EQ(host.last->method, c.method) << c.url;
        EXPECT_EQ(host.last->body, std::string(c.method) == "POST" ? "a=1" : "") << c.url;
        EXPECT_EQ(download->GetReferenceCount(), 1);
        download->Release();
        host.last = nullptr;
    }
}

TEST_F(WWWTest, EventsBecomeProgressErrorsAndDone)
{
    WWW* download = WWW::Create("http://127.0.0.1/x", nullptr, -1, {});
    auto& www = *static_cast<iPhoneWWW*>(download);
    FakeDelegate& d = *host.last;
    EXPECT_FALSE(www.IsDone());
    EXPECT_EQ(www.GetError(), nullptr);
    www.OnUploadProgress(1, 4);
    EXPECT_FLOAT_EQ(www.GetUploadProgress(), 0.25f);
    // A declared 5 GiB stays 64-bit; progress never passes 1.
    www.OnResponse(200, 5ull << 30, "Content-Length: 5368709120\n");
    EXPECT_FLOAT_EQ(www.GetUploadProgress(), 1.0f);
    EXPECT_EQ(www.GetExpectedSize(), 5ull << 30);
    d.bytes.assign(1u << 20, 'x');
    www.OnData(d.bytes.size(), 5ull << 30);
    EXPECT_NEAR(www.GetProgress(), 1.0 / 5120, 1e-6);
    EXPECT_EQ(www.GetResponseHeaders(), "Content-Length: 5368709120\n");
    www.OnResponse(200, 10, nullptr);
    EXPECT_FLOAT_EQ(www.GetProgress(), 1.0f);
    EXPECT_EQ(www.GetResponseHeaders(), "Content-Length: 5368709120\n") << "a null text keeps the last";

    // The status text keeps at most eight characters before the reason.
    www.OnHTTPError(123456789, "Odd");
    EXPECT_STREQ(www.GetError(), "12345678Odd");
    www.OnHTTPError(404, "Not Found");
    EXPECT_STREQ(www.GetError(), "404: Not Found");
    EXPECT_TRUE(www.IsDone());
    EXPECT_EQ(www.GetTimeRemaining(), 0.0);
    // Cancel after done changes nothing.
    www.Cancel();
    EXPECT_FALSE(d.aborted);
    EXPECT_STREQ(www.GetError(), "404: Not Found");
    download->Release();
}

TEST_F(WWWTest, CancelEndsTheDownloadAndKeepsItsBytes)
{
    WWW* download = WWW::Create("http://127.0.0.1/drip", nullptr, -1, {});
    host.last->bytes = {'a', 'b'};
    download->Cancel();
    EXPECT_TRUE(host.last->aborted);
    EXPECT_TRUE(download->IsDone());
    EXPECT_STREQ(download->GetError(), "Download was cancelled.");
    EXPECT_EQ(download->GetSize(), 2u);
    download->Release();

    // Without the shell nothing is sent, and the download says so at once.
    SetWWWDelegateHost(nullptr);
    WWW* alone = WWW::Create("http://127.0.0.1/", nullptr, -1, {});
    EXPECT_TRUE(alone->IsDone());
    EXPECT_STREQ(alone->GetError(), kWWWNoHostError);
    EXPECT_EQ(alone->GetData(), nullptr);
    EXPECT_STREQ(alone->GetUrl(), "http://127.0.0.1/");
    alone->Release();
}

TEST(EstimateTimeRemaining, EdgeCases)
{
    const struct
    {
        uint64_t received, expected;
        double start, now, seconds;
    } cases[] = {
        {50, 100, 0.0, 1.0, 1.0},
        {25, 100, 0.0, 1.0, 3.0},
        {10, 100, 5.0, 5.0, 0.9},        // elapsed is at least 0.1 s
        {10, 100, 5.0, 4.0, 0.9},        // a clock that went back too
        {0, 100, 0.0, 1.0, 0.0},         // no rate yet
        {100, 0, 0.0, 1.0, 0.0},         // nothing expected
        {200, 100, 0.0, 1.0, 0.0},       // more came than was declared
        {1ull << 32, 3ull << 32, 0.0, 2.0, 4.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EstimateTimeRemaining(c.received, c.expected, c.start, c.now), c.seconds, 1e-9) << c.received << " of " << c.expected;
}

namespace
{
std::vector<std::string> g_Calls;
void Done(Object*, void* userData) { g_Calls.push_back(std::string("done:") + static_cast<const char*>(userData)); }
void Cleaned(void* userData) { g_Calls.push_back(std::string("cleanup:") + static_cast<const char*>(userData)); }
} // namespace

TEST_F(WWWTest, CallWhenDoneFiresInTheNextFrameOrOnlyCleansUp)
{
    EnsurePlayerTestClasses();
    ManagerTable& table = GetManagerTable();
    Object* saved = table.GetManagerIfExists(kDelayedCallManagerSlot);
    auto* manager = static_cast<DelayedCallManager*>(Object::Produce(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    table.SetManager(kDelayedCallManagerSlot, manager);
    int frame = 1;
    static int* s_Frame = &frame;
    SetDelayedCallTimeSource({[] { return 0.0; }, [] { return *s_Frame; }});
    Object* owner = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
    Object* doomed = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
    g_Calls.clear();

    WWW* finished = WWW::Create("http://127.0.0.1/a", nullptr, -1, {});
    static_cast<iPhoneWWW*>(finished)->OnFinished();
    finished->CallWhenDone(&Done, owner, const_cast<char*>("finished"), &Cleaned);
    EXPECT_EQ(finished->GetReferenceCount(), 2);
    WWW* running = WWW::Create("http://127.0.0.1/b", nullptr, -1, {});
    running->CallWhenDone(&Done, doomed, const_cast<char*>("running"), &Cleaned);

    manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(g_Calls.empty()) << "not in the frame it was asked in";
    frame = 2;
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"done:finished", "cleanup:finished"}));
    EXPECT_EQ(finished->GetReferenceCount(), 1);
    g_Calls.clear();
    frame = 3;
    manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(g_Calls.empty());

    // The owner goes first: the clean-up runs, the callback never.
    Object::DestroyImmediate(doomed);
    static_cast<iPhoneWWW*>(running)->OnFinished();
    frame = 4;
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"cleanup:running"});
    EXPECT_EQ(running->GetReferenceCount(), 1);
    EXPECT_EQ(manager->GetRecordCount(), 0u);

    finished->Release();
    running->Release();
    Object::DestroyImmediate(owner);
    Object::DestroyImmediate(manager);
    table.SetManager(kDelayedCallManagerSlot, saved);
    SetDelayedCallTimeSource({});
}

TEST_F(WWWTest, ReferencesDropOnAnyThread)
{
    WWW* download = WWW::Create("http://127.0.0.1/", nullptr, -1, {});
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        download->Retain();
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([download] { download->Release(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(download->GetReferenceCount(), 1);
    std::thread last([download] { download->Release(); });
    last.join();
}

namespace
{
// The streamed-archive module as the download sees it: headers that need a
// set number of bytes, then a stream that records what it is fed.
class FakeArchives : public WebArchiveHandler
{
public:
    HeaderResult ParseHeader(WWW&, const uint8_t* bytes, uint64_t size) override
    {
        parsedAt.push_back(size);
        HeaderResult result;
        if (size < needed)
        {
            result.needed = needed;
            return result;
        }
        result.kind = HeaderResult::kComplete;
        result.stream = reinterpret_cast<WebStream*>(&fed);
        return result;
    }
    uint64_t FeedData(WebStream*, const uint8_t* bytes, uint64_t size, bool done) override
    {
        fed.append(reinterpret_cast<const char*>(bytes), size_t(size));
        fedDone = done;
        return size;
    }
    bool IsDone(WebStream*) override { return streamDone; }
    const char* GetError(WebStream*) override { return error.empty() ? nullptr : error.c_str(); }
    uint64_t GetCompleteFileSize(WebStream*) override { return 4242; }
    bool HasCacheUrl(WebStream*) override { return false; }
    void SetThreadPriority(WebStream*, int) override {}
    void WaitAndUpdate(WebStream*) override {}
    void Release(WebStream*) override { ++released; }

    uint64_t needed = 0;
    std::vector<uint64_t> parsedAt;
    std::string fed, error;
    bool fedDone = false, streamDone = false;
    int released = 0;
};

class WWWArchiveCheck : public WWWTest
{
protected:
    void SetUp() override
    {
        WWWTest::SetUp();
        SetWebArchiveHandler(&archives);
        download = static_cast<iPhoneWWW*>(WWW::Create("http://127.0.0.1/a.pack", nullptr, -1, {}));
        transfer = host.last;
    }
    void TearDown() override
    {
        download->Release();
        SetWebArchiveHandler(nullptr);
        WWWTest::TearDown();
    }
    void Arrive(const std::string& bytes)
    {
        transfer->bytes.insert(transfer->bytes.end(), bytes.begin(), bytes.end());
        download->OnData(transfer->bytes.size(), 0);
    }
    FakeArchives archives;
    iPhoneWWW* download = nullptr;
    FakeDelegate* transfer = nullptr;
};
} // namespace

TEST_F(WWWArchiveCheck, NineBytesDecideAndAHeaderParsesOnlyOnceItsBytesAreThere)
{
    archives.needed = 100;
    Arrive("Tevlo");
    EXPECT_TRUE(archives.parsedAt.empty()) << "a signature's prefix waits";
    Arrive(std::string("Web\0", 4) + std::string(11, 'h'));
    EXPECT_EQ(archives.parsedAt, std::vector<uint64_t>{20});
    Arrive(std::string(30, 'h'));
    Arrive(std::string(30, 'h'));
    EXPECT_EQ(archives.parsedAt, std::vector<uint64_t>{20}) << "no parse before the 100 bytes it asked for";
    Arrive(std::string(20, 'h'));
    EXPECT_EQ(archives.parsedAt, (std::vector<uint64_t>{20, 100}));
    // The stream gets every byte from the first, then only new ones.
    EXPECT_EQ(archives.fed.size(), 100u);
    EXPECT_EQ(archives.fed.substr(0, 9), std::string("TevloWeb\0", 9));
    Arrive("tail");
    EXPECT_EQ(archives.fed.size(), 104u);
    EXPECT_EQ(download->GetExpectedSize(), 4242u) << "no declared length: the archive's size";
    // The stream decides when the download is done, and its failure is the
    // download's error with the URL.
    download->OnFinished();
    EXPECT_TRUE(archives.fedDone);
    EXPECT_FALSE(download->IsDone());
    archives.streamDone = true;
    archives.error = "CRC mismatch";
    EXPECT_TRUE(download->IsDone());
    EXPECT_STREQ(download->GetError(), "CRC mismatch URL: http://127.0.0.1/a.pack");
}

TEST_F(WWWArchiveCheck, PlainBytesAndOversizedHeaders)
{
    // Not a signature in the first nine bytes: plain for good.
    Arrive("TevloWez\0 and more");
    Arrive("TevloWeb");
    EXPECT_TRUE(archives.parsedAt.empty());
    EXPECT_TRUE(archives.fed.empty());
    download->Release();

    // A header that asks for more than 128 KiB fails at once.
    download = static_cast<iPhoneWWW*>(WWW::Create("http://127.0.0.1/b.pack", nullptr, -1, {}));
    transfer = host.last;
    archives.needed = kWWWMaxArchiveHeaderSize + 1;
    Arrive(std::string("TevloRaw\0", 9) + "xx");
    EXPECT_EQ(archives.parsedAt.size(), 1u);
    EXPECT_TRUE(download->IsDone());
    EXPECT_TRUE(transfer->aborted);
    EXPECT_STREQ(download->GetError(), kWWWArchiveHeaderError);
    download->Release();

    // Without the archive module a signature changes nothing.
    SetWebArchiveHandler(nullptr);
    download = static_cast<iPhoneWWW*>(WWW::Create("http://127.0.0.1/c.pack", nullptr, -1, {}));
    transfer = host.last;
    Arrive(std::string("TevloWeb\0", 9) + "body");
    download->OnFinished();
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(download->GetError(), nullptr);
    EXPECT_EQ(download->GetExpectedSize(), 0u);
}
