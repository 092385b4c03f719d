/*
 * Runs the engine side of the script WWW class against a recording host instead of a network. The
 * fixture installs the host, InitWWW ends in one of its start calls, and the host keeps the
 * request together with the engine's download pointer. A test then plays the network by filling
 * the recorded bytes and calling OnResponse and OnFinished through that pointer, and reads the
 * outcome from the script object. Results have to be read before DestroyWWW, after which the
 * getters raise.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Network/iPhoneWWW.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/WWWApi.h"

namespace TE = TevloEngine;

namespace
{
// The shell's side as the bindings reach it: what was started, and the
// bytes a test hands in.
struct StartedTransfer
{
    // Borrowed from the engine: the tests report the response and the end of the transfer through
    // it.
    iPhoneWWW* download;
    std::string method, body;
    WWWHeaderList headers;
    std::vector<uint8_t> bytes;
    bool aborted = false;
};

class RecordingHost : public WWWDelegateHost
{
public:
    void* StartWWWGet(iPhoneWWW* download, const WWWHeaderList& headers, const char* url) override { return Add(download, "GET", headers, ""); }
    void* StartWWWPost(iPhoneWWW* download, const WWWHeaderList& headers, const char* url, const char* data, int length) override
    {
        // The body is copied by length, so it may hold zero bytes and needs no terminator.
        return Add(download, "POST", headers, std::string(data, size_t(length)));
    }
    // Frees the record made in Add, so last dangles from here until the next start call.
    void DestroyWWWDelegate(void* d) override { delete static_cast<StartedTransfer*>(d); }
    const uint8_t* GetWWWDelegateBytes(void* d) override { return Of(d).bytes.empty() ? nullptr : Of(d).bytes.data(); }
    uint64_t GetWWWDelegateLength(void* d) override { return Of(d).bytes.size(); }
    const char* GetWWWDelegateURL(void* d) override { return "http://127.0.0.1/"; }
    void AbortWWWDelegate(void* d) override { Of(d).aborted = true; }
    // The tests deliver every event themselves.
    void PumpWWWDelegates() override {}

    StartedTransfer* last = nullptr;

private:
    static StartedTransfer& Of(void* d) { return *static_cast<StartedTransfer*>(d); }
    void* Add(iPhoneWWW* download, const char* method, const WWWHeaderList& headers, const std::string& body)
    {
        last = new StartedTransfer{download, method, body, headers, {}};
        return last;
    }
};

ScriptArrayOf<ScriptString*>* Strings(const std::vector<const char*>& texts)
{
    auto* array = static_cast<ScriptArrayOf<ScriptString*>*>(ScriptArrayNew(ScriptGetCorlib().stringClass, texts.size()));
    // A null text becomes a null element, which is how a test passes a header without a value.
    for (size_t i = 0; i < texts.size(); ++i)
        array->Data()[i] = texts[i] != nullptr ? ScriptStringNew(texts[i]) : nullptr;
    return array;
}

ScriptArrayOf<uint8_t>* Bytes(const std::string& text)
{
    auto* array = static_cast<ScriptArrayOf<uint8_t>*>(ScriptArrayNew(ScriptGetCorlib().byteClass, text.size()));
    std::copy(text.begin(), text.end(), array->Data());
    return array;
}

std::string Text(ScriptArrayOf<uint8_t>* bytes)
{
    // Null gets a text of its own so that a comparison can tell it from an empty array.
    return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes->Data()), ScriptArrayLength(bytes)) : "<null>";
}

class WWWBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetTestMonoManager();
        SetWWWDelegateHost(&host);
    }
    // The host is a member of the fixture, so the global pointer to it is cleared before the
    // fixture is destroyed.
    void TearDown() override { SetWWWDelegateHost(nullptr); }
    TE::WWW* NewWWW() { return static_cast<TE::WWW*>(ScriptObjectNew(ScriptClassSlot<TE::WWW>::klass)); }
    RecordingHost host;
};
} // namespace

TEST(WWWBindingHeaders, PairsAreTakenInOrderAndAnOddNameIsLeftOut)
{
    GetTestMonoManager();
    const struct
    {
        std::vector<const char*> flat;
        WWWHeaders map;
    } cases[] = {
        {{"A", "1", "A", "2"}, {{"A", "2"}}},
        {{"A", "1", "B"}, {{"A", "1"}}},
        {{"B", "2", "A", "1"}, {{"A", "1"}, {"B", "2"}}},
        {{"A"}, {}},
        {{}, {}},
        {{"A", nullptr}, {{"A", ""}}},
    };
    // For A, 1, A, 2 the second pair overwrites the first and leaves A=2. For A, 1, B the three
    // entries make one pair and B is dropped. A null value reads as empty text.
    for (const auto& c : cases)
        EXPECT_EQ(PairScriptHeaders(Strings(c.flat)), c.map) << c.flat.size();
    EXPECT_EQ(PairScriptHeaders(nullptr), WWWHeaders{});
}

TEST_F(WWWBindings, ANullBodyIsAGetAndAnEmptyOneToo)
{
    const struct
    {
        ScriptArrayOf<uint8_t>* body;
        const char* method;
        const char* sent;
    } cases[] = {
        {nullptr, "GET", ""},
        {Bytes(""), "GET", ""},
        {Bytes("a=1"), "POST", "a=1"},
    };
    // The length picks the method: Bytes("") is not null but still gives a GET, while the three
    // bytes of a=1 give a POST.
    for (const auto& c : cases)
    {
        TE::WWW* www = NewWWW();
        www->InitWWW(ScriptStringNew("http://127.0.0.1/echo"), c.body, Strings({"X-A", "1"}));
        ASSERT_NE(www->m_Ptr, nullptr);
        EXPECT_EQ(host.last->method, c.method);
        EXPECT_EQ(host.last->body, c.sent);
        // The test passes X-A alone; the version header is added on the way to the host.
        EXPECT_EQ(host.last->headers, (WWWHeaderList{{"X-A", "1"}, {"X-Tevlo-Version", "4.6.6f2"}}));
        www->DestroyWWW(false);
    }
}

TEST_F(WWWBindings, BytesErrorsAndDisposal)
{
    TE::WWW* www = NewWWW();
    www->InitWWW(ScriptStringNew("http://127.0.0.1/len/3"), nullptr, nullptr);
    StartedTransfer& transfer = *host.last;
    transfer.bytes = {'a', 'b'};
    // Two bytes have already arrived here, yet get_bytes must not show a partial body.
    EXPECT_FALSE(www->get_isDone());
    EXPECT_EQ(Text(www->get_bytes()), "") << "an empty array, not null, before done";
    transfer.bytes.push_back('c');
    transfer.download->OnResponse(200, 3, "Content-Length: 3\n");
    transfer.download->OnFinished();
    EXPECT_TRUE(www->get_isDone());
    ScriptArrayOf<uint8_t>* copy = www->get_bytes();
    EXPECT_EQ(Text(copy), "abc");
    // The script gets its own copy, which does not depend on the host's buffer staying alive.
    EXPECT_NE(static_cast<void*>(copy->Data()), static_cast<void*>(transfer.bytes.data()));
    EXPECT_EQ(www->get_error(), nullptr);
    EXPECT_EQ(ScriptingStringArgToCpp(www->get_responseHeadersString()), "Content-Length: 3\n");
    // This test's engine has no audio module: a download gives no clip (the
    // audio module's own tests and the player's web tour make them).
    EXPECT_EQ(www->GetAudioClipInternal(false, false, false, TE::AudioType{}), nullptr);

    www->DestroyWWW(false);
    EXPECT_EQ(www->m_Ptr, nullptr);
    const std::string disposed = "System.NullReferenceException: WWW class has already been disposed.";
    EXPECT_EQ(RaisedBy([&] { www->get_isDone(); }), disposed);
    EXPECT_EQ(RaisedBy([&] { www->get_error(); }), disposed);
    EXPECT_EQ(RaisedBy([&] { www->get_bytes(); }), disposed);
    EXPECT_EQ(RaisedBy([&] { www->get_responseHeadersString(); }), disposed);
    EXPECT_EQ(RaisedBy([&] { www->GetAudioClipInternal(true, true, true, TE::AudioType{}); }), disposed);
    EXPECT_EQ(RaisedBy([&] { www->DestroyWWW(true); }), "") << "a second destroy does nothing";

    // Destroying with cancel stops the transfer before the reference goes.
    TE::WWW* cancelled = NewWWW();
    cancelled->InitWWW(ScriptStringNew("http://127.0.0.1/drip"), nullptr, nullptr);
    auto* download = static_cast<::WWW*>(cancelled->m_Ptr);
    // The extra reference keeps the download and the host's record alive past DestroyWWW, so the
    // abort flag and the error can still be read.
    download->Retain();
    cancelled->DestroyWWW(true);
    EXPECT_TRUE(host.last->aborted);
    EXPECT_STREQ(download->GetError(), kWWWCancelledError);
    // The script object's reference is gone; the one left is the test's own.
    EXPECT_EQ(download->GetReferenceCount(), 1);
    download->Release();
}
