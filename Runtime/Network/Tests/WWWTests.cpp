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

    FakeDelegate* last = nullptr;

private:
    static FakeDelegate& Of(void* d) { return *static_cast<FakeDelegate*>(d); }
    void* Make(iPhoneWWW* download, const char* method, const WWWHeaderList& headers, const char* url, const std::string& body)
    {
        last = new FakeDelegate{download, method, url, body, headers};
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
