// A script's download with a user name and password in its URL, reached as
// a script reaches it: TevloEngine.WWW and its members found by name through
// the runtime, over the shell's URL connections to the server in this
// process, which works out every credential it is sent.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include "Classes/WWWConnection.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Platform/Host/UrlConnection.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Tools/TestMain/LogCapture.h"

// Named: the test sources compile in batches.
namespace WWWScriptCredentialTests
{
class ScriptDownload
{
public:
    explicit ScriptDownload(const std::string& url)
    {
        EXPECT_NE(s_Class, nullptr);
        m_Object = ScriptingObjectNew(s_Class);
        void* arguments[] = {ScriptingStringNew(url.c_str())};
        Invoke(".ctor", arguments, 1);
    }
    ~ScriptDownload() { Invoke("Dispose"); }
    ScriptDownload(const ScriptDownload&) = delete;
    ScriptDownload& operator=(const ScriptDownload&) = delete;

    // Pumps the frames until the script sees it done; ctest's time limit
    // bounds a download that never ends.
    void Finish()
    {
        for (;;)
        {
            ScriptingObjectPtr done = Invoke("get_isDone");
            if (done == nullptr || *static_cast<bool*>(ScriptObjectUnbox(done)))
                return;
            PumpWebRequests();
            std::this_thread::yield();
        }
    }
    std::string Text(const char* getter)
    {
        auto* text = static_cast<ScriptingStringPtr>(Invoke(getter));
        return text != nullptr ? ScriptingStringToCoreString(text) : "<null>";
    }

    static ScriptingClassPtr s_Class;

private:
    ScriptingObjectPtr Invoke(const char* name, void** arguments = nullptr, int count = 0)
    {
        ScriptingMethodPtr method = ScriptingClassFindMethod(s_Class, name, count, 0);
        EXPECT_NE(method, nullptr) << name;
        ScriptingObjectPtr exception = nullptr;
        ScriptingObjectPtr result = method != nullptr ? ScriptingInvokeMethod(method, m_Object, arguments, &exception) : nullptr;
        EXPECT_EQ(exception, nullptr) << name;
        return result;
    }
    ScriptingObjectPtr m_Object = nullptr;
};
ScriptingClassPtr ScriptDownload::s_Class = nullptr;
} // namespace WWWScriptCredentialTests
using WWWScriptCredentialTests::ScriptDownload;

// Right and wrong passwords for each scheme; the server counts the requests.
// A digest credential waits for the challenge of its own request and NTLM
// negotiates first, so three reach the server where basic needs two.
TEST(WWWScriptCredentials, EachSchemeIsAnsweredOnceAndAWrongPasswordEndsWithTheServersError)
{
    InstallWebRequests();
    ScriptDownload::s_Class = FindScriptingClass("TevloEngine.dll", "TevloEngine", "WWW");
    ASSERT_NE(ScriptDownload::s_Class, nullptr);
    const struct
    {
        const char* path;
        const char* password;
        const char* text;
        const char* error;
        size_t requests;
        const char* answer; // how the last request begins its credential
    } cases[] = {
        {"/auth", "s3cret", "authorized", "<null>", 2, "Basic "},
        {"/auth", "wrong", "", "401: Unauthorized", 2, "Basic "},
        {"/digest", "s3cret", "authorized", "<null>", 3, "Digest "},
        {"/digest?algorithm=SHA-256", "s3cret", "authorized", "<null>", 3, "Digest "},
        {"/digest", "wrong", "", "401: Unauthorized", 3, "Digest "},
        // A server that calls every credential stale gets it once.
        {"/digest?stale=1", "s3cret", "", "401: Unauthorized", 3, "Digest "},
        // Negotiation, challenge and answer on one connection.
        {"/ntlm", "s3cret", "authorized", "<null>", 3, "NTLM "},
        {"/ntlm", "wrong", "", "401: Unauthorized", 3, "NTLM "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " with " + c.password);
        TestHttpServer server;
        ASSERT_TRUE(server.IsListening());
        LogCapture log;
        {
            ScriptDownload download("http://tevlo:" + std::string(c.password) + "@127.0.0.1:" + std::to_string(server.GetPort()) + c.path);
            download.Finish();
            EXPECT_EQ(download.Text("get_error"), c.error);
            EXPECT_EQ(download.Text("get_text"), c.text);
        }
        const auto requests = server.GetRequests();
        ASSERT_EQ(requests.size(), c.requests);
        EXPECT_EQ(requests[0].Header("Authorization"), "");
        EXPECT_EQ(requests.back().Header("Authorization").rfind(c.answer, 0), 0u) << requests.back().Header("Authorization");
        EXPECT_FALSE(log.Contains(c.password));
        EXPECT_EQ(UrlConnection::GetActiveCount(), 0u);
    }
}
