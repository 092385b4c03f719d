#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <string>
#include <thread>
#include "Classes/HardwareStatsReport.h"
#include "Platform/Host/FormPost.h"
#include "Platform/Host/Preferences.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/PlayerSettings.h"

namespace
{
// A server on a loopback port that takes one connection and keeps all it
// is sent until the client closes.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // A client that never comes ends the wait instead of hanging the test.
        timeval timeout{10, 0};
        ::setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (m_Socket < 0 || ::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_Socket, 1) != 0 ||
            ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port = ntohs(address.sin_port);
        m_Thread = std::thread([this] {
            const int client = ::accept(m_Socket, nullptr, nullptr);
            if (client < 0)
                return;
            timeval timeout{10, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            char buffer[4096];
            for (ssize_t n; (n = ::recv(client, buffer, sizeof(buffer), 0)) > 0;)
                received.append(buffer, size_t(n));
            ::close(client);
        });
    }
    ~LoopbackServer()
    {
        Wait();
        if (m_Socket >= 0)
            ::close(m_Socket);
    }
    // After the client closed: what arrived is complete.
    void Wait()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/report"; }

    int port = 0;
    std::string received;

private:
    int m_Socket = -1;
    std::thread m_Thread;
};

HardwareReportValues Sample()
{
    HardwareReportValues v;
    v.os = "Linux 6.1";
    v.cpu = "x86_64";
    v.gfxName = "llvmpipe";
    v.gfxVendor = "Mesa/X.org";
    v.gfxVersion = "OpenGL ES 3.2 Mesa 22.3.6";
    v.gfxDriver = "Mesa 22.3.6";
    v.cpuCount = 8;
    v.ramMB = 16000;
    v.vramMB = 256;
    v.screenWidth = 640;
    v.screenHeight = 1136;
    v.platform = 8;
    v.flags = 7;
    v.appId = "com.Company.ProductName";
    v.uuid = "0123abcd";
    v.model = "Desktop";
    v.engineVersion = "4.6.6f2";
    v.build = "0.0.0";
    return v;
}

// The player settings and the done marker of a test, put back after it.
class HardwareReportSend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetManagerTable().GetManagerIfExists(kPlayerSettingsSlot);
        GetManagerTable().SetManager(kPlayerSettingsSlot, &settings);
        GetPreferenceStore().DeleteKey("StatsDone");
    }
    void TearDown() override
    {
        ReleaseHardwareStatsReport();
        SetHardwareReportSettings({});
        GetPreferenceStore().DeleteKey("StatsDone");
        GetManagerTable().SetManager(kPlayerSettingsSlot, m_Previous);
    }
    PlayerSettings settings{kMemBaseObject, kCreateObjectDefault};

private:
    Object* m_Previous = nullptr;
};
} // namespace

TEST(HardwareStatsReport, FormValuesAreEscaped)
{
    const struct
    {
        std::string text, escaped;
    } cases[] = {
        {"640 x 1136", "640+x+1136"},
        {"A&B/C", "A%26B%2fC"},
        {"caf\xc3\xa9", "caf%c3%a9"},
        {"\xe9", "%e9"},
        {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        {"tab\there~", "tab%09here~"},
        {"plain-text_1.2(x)*,$", "plain-text_1.2(x)*,$"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlEncodeFormValue(c.text), c.escaped) << c.text;
}

TEST(HardwareStatsReport, TheDriverTextLeavesTheVersion)
{
    const struct
    {
        const char* version;
        const char* driver;
        const char* trimmed;
    } cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"OpenGL ES 3.2 Mesa 22.3.6 (core)", "Mesa 22.3.6", "OpenGL ES 3.2 (core)"},
        {"Mesa 22.3.6 OpenGL ES", "Mesa 22.3.6", "Mesa 22.3.6 OpenGL ES"},   // at the start
        {"xMesa 1", "Mesa 1", "xMesa 1"},                                   // at index 1
        {"OpenGL ES 2.0", "Mesa 22.3.6", "OpenGL ES 2.0"},                   // not there
        {"OpenGL ES 2.0", "", "OpenGL ES 2.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimGraphicsVersion(c.version, c.driver), c.trimmed) << c.version;
}

TEST(HardwareStatsReport, FlagsAndTheDigest)
{
    const uint32_t base = (1u << 30) | (1u << 6) | (1u << 7) | (1u << 11);
    EXPECT_EQ(ComputeHardwareReportFlags(false, false, false, true), base);
    EXPECT_EQ(ComputeHardwareReportFlags(true, true, true, true), base | (1u << 24) | (1u << 25) | 1u);
    EXPECT_EQ(ComputeHardwareReportFlags(false, false, true, false), base);

    const HardwareReportValues v = Sample();
    const std::string digest = ComputeHardwareReportDigest("salt", v);
    EXPECT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Each of its seven inputs changes it; the other fields do not.
    auto changed = [&](auto edit) {
        HardwareReportValues w = v;
        edit(w);
        return ComputeHardwareReportDigest("salt", w) != digest;
    };
    EXPECT_NE(ComputeHardwareReportDigest("other", v), digest);
    EXPECT_TRUE(changed([](HardwareReportValues& w) { w.uuid += "1"; }));
    EXPECT_TRUE(changed([](HardwareReportValues& w) { w.os += "1"; }));
    EXPECT_TRUE(changed([](HardwareReportValues& w) { w.cpu += "1"; }));
    EXPECT_TRUE(changed([](HardwareReportValues& w) { w.gfxName += "1"; }));
    EXPECT_TRUE(changed([](HardwareReportValues& w) { w.gfxVendor += "1"; }));
    EXPECT_TRUE(changed([](HardwareReportValues& w) { w.gfxVersion = "OpenGL ES 3.1 Mesa 22.3.6"; }));
    EXPECT_FALSE(changed([](HardwareReportValues& w) { w.ramMB = 1; w.model = "x"; w.appId = "y"; w.screenWidth = 1; }));
}

TEST(HardwareStatsReport, TheFormListsTheFieldsInOrder)
{
    const std::string form = BuildHardwareReportForm(Sample(), "salt");
    const std::string digest = ComputeHardwareReportDigest("salt", Sample());
    EXPECT_EQ(form, "os=Linux+6.1&cpu=x86_64&gfxname=llvmpipe&gfxvendor=Mesa%2fX.org&gfxversion=OpenGL+ES+3.2&gfxdriver=Mesa+22.3.6"
                    "&cpucount=8&ram=16000&vram=256&screen=640+x+1136&platform=8&flags=7&hash=" +
                        digest + "&appId=com.Company.ProductName&uuid=0123abcd&model=Desktop&tevlo=4.6.6f2&build=0.0.0");
}

TEST(HardwareStatsReport, AddressesThePostTakes)
{
    const struct
    {
        const char* url;
        bool ok;
        const char* host;
        const char* port;
        const char* path;
    } cases[] = {
        {"http://127.0.0.1:8080/report", true, "127.0.0.1", "8080", "/report"},
        {"http://stats.example/a/b?c=1", true, "stats.example", "80", "/a/b?c=1"},
        {"http://host", true, "host", "80", "/"},
        {"https://host/x", false, "", "", ""},
        {"http://:80/x", false, "", "", ""},
        {"http://host:port/x", false, "", "", ""},
        {"http://host/x y", false, "", "", ""},
        {"http://host/x\r\nInjected: 1", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const auto& c : cases)
    {
        std::string host, port, path;
        ASSERT_EQ(FormPost::SplitUrl(c.url, host, port, path), c.ok) << c.url;
        if (c.ok)
        {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
            EXPECT_EQ(path, c.path);
        }
    }
}

TEST_F(HardwareReportSend, OffWithoutAServiceSetOrWhenTheSettingsSayNo)
{
    // The settings are empty by default: nothing sent, nothing marked.
    EXPECT_FALSE(SendHardwareStatsReport());
    EXPECT_FALSE(GetPreferenceStore().HasKey("StatsDone"));
    SetHardwareReportSettings({"http://127.0.0.1:9/report", ""});
    EXPECT_FALSE(SendHardwareStatsReport());
    settings.enableHWStatistics = false;
    SetHardwareReportSettings({"http://127.0.0.1:9/report", "salt"});
    EXPECT_FALSE(SendHardwareStatsReport());
    EXPECT_FALSE(GetPreferenceStore().HasKey("StatsDone"));
    // Already done on this installation.
    settings.enableHWStatistics = true;
    GetPreferenceStore().SetString("StatsDone", "yes");
    EXPECT_FALSE(SendHardwareStatsReport());
}

TEST_F(HardwareReportSend, ThePostReachesALoopbackServerOnce)
{
    LoopbackServer server;
    ASSERT_NE(server.port, 0);
    SetHardwareReportSettings({server.Url(), "salt of twenty-eight letters"});
    // Anything but "yes" lets it go.
    GetPreferenceStore().SetString("StatsDone", "no");
    ASSERT_TRUE(SendHardwareStatsReport());
    EXPECT_EQ(GetPreferenceStore().GetString("StatsDone", ""), "yes");
    ReleaseHardwareStatsReport();
    server.Wait();
    const std::string& r = server.received;
    EXPECT_EQ(r.rfind("POST /report HTTP/1.1\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << r;
    const size_t body = r.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    const std::string form = r.substr(body + 4);
    EXPECT_NE(r.find("\r\nContent-Length: " + std::to_string(form.size()) + "\r\n"), std::string::npos) << r;
    EXPECT_EQ(form.rfind("os=", 0), 0u) << form;
    EXPECT_NE(form.find("&tevlo=4.6.6f2&build="), std::string::npos) << form;
    // Marked: the next start sends nothing.
    EXPECT_FALSE(SendHardwareStatsReport());
}

TEST_F(HardwareReportSend, AServerThatIsNotThereEndsThePostQuietly)
{
    // Nothing listens on port 1: the connection is refused, nothing is
    // retried, and the installation counts as done.
    SetHardwareReportSettings({"http://127.0.0.1:1/report", "salt"});
    EXPECT_TRUE(SendHardwareStatsReport());
    ReleaseHardwareStatsReport();
    EXPECT_EQ(GetPreferenceStore().GetString("StatsDone", ""), "yes");
    EXPECT_FALSE(SendHardwareStatsReport());
}
