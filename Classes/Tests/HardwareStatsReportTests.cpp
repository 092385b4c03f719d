/*
 * Checks the hardware report from its text helpers up to the POST that a local HTTP server
 * receives. The escaping, trimming, flags, digest and form tests are plain calls on fixed input.
 * The sending tests need a fixture, because they share state that outlives a test: the report
 * settings, the player settings slot, the pending request and the "StatsDone" preference. Such a
 * test sets an endpoint and a salt, sends, pumps the request to its end, reads the outcome while
 * the request is still held, and then releases it.
 */
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include "Classes/HardwareStatsReport.h"
#include "Classes/WWWConnection.h"
#include "Platform/Host/Preferences.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/PlayerSettings.h"

namespace
{
// Pumps the report's request until it ends; ctest's time limit bounds one
// that never does.
void FinishReport()
{
    // Call this only after a send that returned true: the callers dereference the pending report
    // next, and a failed ASSERT here leaves this helper but not the calling test.
    WWW* report = GetPendingHardwareStatsReport();
    ASSERT_NE(report, nullptr);
    while (!report->IsDone())
        PumpWebRequests(), std::this_thread::yield();
}

HardwareReportValues Sample()
{
    // The version ends with the driver text and the vendor holds a slash, so a form built from
    // this record shows both trimming and escaping.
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
    // The old manager is saved before the slot is overwritten, and a marker left by an earlier run
    // is removed, since it would make every send return false.
    void SetUp() override
    {
        InstallWebRequests();
        m_Previous = GetManagerTable().GetManagerIfExists(kPlayerSettingsSlot);
        GetManagerTable().SetManager(kPlayerSettingsSlot, &settings);
        GetPreferenceStore().DeleteKey("StatsDone");
    }
    void TearDown() override
    {
        ReleaseHardwareStatsReport();
        SetHardwareReportSettings({});
        GetPreferenceStore().DeleteKey("StatsDone");
        // The slot holds the address of a fixture member, so it must be put back before the
        // fixture is destroyed.
        GetManagerTable().SetManager(kPlayerSettingsSlot, m_Previous);
    }
    PlayerSettings settings{kMemBaseObject, kCreateObjectDefault};

private:
    Object* m_Previous = nullptr;
};
} // namespace

TEST(HardwareStatsReport, FormValuesAreEscaped)
{
    // Escaping works on bytes, not characters: the two UTF-8 bytes of the accented letter give two
    // escapes, and a lone 0xE9, which is not valid UTF-8, still gives one. A space becomes '+', so
    // a real '+' has to become %2b. Hex digits are lowercase.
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
    // The driver text goes together with the one character before it: found at index 14 in the
    // first row, it is cut from index 13, leaving no trailing space. Text after it stays, as
    // "(core)" shows. A match at index 0 or 1 leaves the version whole.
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
    // These four bits are set whatever the arguments. The third or the fourth argument alone adds
    // nothing to them.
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
        // Edits a copy, so each check differs from the sample by its own edit alone.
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
    // Replaced rather than appended to, so that the text differs with or without its driver part:
    // "OpenGL ES 3.1" against "OpenGL ES 3.2".
    EXPECT_TRUE(changed([](HardwareReportValues& w) { w.gfxVersion = "OpenGL ES 3.1 Mesa 22.3.6"; }));
    EXPECT_FALSE(changed([](HardwareReportValues& w) { w.ramMB = 1; w.model = "x"; w.appId = "y"; w.screenWidth = 1; }));
}

TEST(HardwareStatsReport, TheFormListsTheFieldsInOrder)
{
    const std::string form = BuildHardwareReportForm(Sample(), "salt");
    const std::string digest = ComputeHardwareReportDigest("salt", Sample());
    // The version is sent trimmed while the driver keeps its own field. The digest is computed
    // rather than written out, so this test fixes the field order and not the hash value.
    EXPECT_EQ(form, "os=Linux+6.1&cpu=x86_64&gfxname=llvmpipe&gfxvendor=Mesa%2fX.org&gfxversion=OpenGL+ES+3.2&gfxdriver=Mesa+22.3.6"
                    "&cpucount=8&ram=16000&vram=256&screen=640+x+1136&platform=8&flags=7&hash=" +
                        digest + "&appId=com.Company.ProductName&uuid=0123abcd&model=Desktop&tevlo=4.6.6f2&build=0.0.0");
}

TEST_F(HardwareReportSend, OffWithoutAServiceSetOrWhenTheSettingsSayNo)
{
    // The settings are empty by default: nothing sent, nothing marked.
    EXPECT_FALSE(SendHardwareStatsReport());
    EXPECT_FALSE(GetPreferenceStore().HasKey("StatsDone"));
    // An endpoint without a salt still counts as no service.
    SetHardwareReportSettings({"http://127.0.0.1:9/report", ""});
    EXPECT_FALSE(SendHardwareStatsReport());
    settings.enableHWStatistics = false;
    SetHardwareReportSettings({"http://127.0.0.1:9/report", "salt"});
    EXPECT_FALSE(SendHardwareStatsReport());
    // A refusal leaves no marker, so a later start with the service set can still send.
    EXPECT_FALSE(GetPreferenceStore().HasKey("StatsDone"));
    // Already done on this installation.
    settings.enableHWStatistics = true;
    // Endpoint, salt and player setting now all allow a report, so the marker alone stops it.
    GetPreferenceStore().SetString("StatsDone", "yes");
    EXPECT_FALSE(SendHardwareStatsReport());
}

TEST_F(HardwareReportSend, ThePostReachesTheServiceOnceThroughTheWebRequestLayer)
{
    TestHttpServer server;
    ASSERT_TRUE(server.IsListening());
    const std::string salt = "salt of twenty-eight letters";
    SetHardwareReportSettings({server.Url("/echo"), salt});
    // Anything but "yes" lets it go.
    GetPreferenceStore().SetString("StatsDone", "no");
    ASSERT_TRUE(SendHardwareStatsReport());
    // Checked before the request is pumped: the send itself sets the marker, without waiting for
    // the outcome.
    EXPECT_EQ(GetPreferenceStore().GetString("StatsDone", ""), "yes");
    FinishReport();
    EXPECT_EQ(GetPendingHardwareStatsReport()->GetError(), nullptr);
    ASSERT_EQ(server.GetRequestCount(), 1u);
    const TestHttpServer::Request request = server.GetRequests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/echo");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    // The expected body is collected anew, so the collected values must be the same at both calls.
    EXPECT_EQ(request.body, BuildHardwareReportForm(CollectHardwareReportValues(), salt));
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
    // The request is kept until clean-up, which lets it go.
    ReleaseHardwareStatsReport();
    EXPECT_EQ(GetPendingHardwareStatsReport(), nullptr);
    // Marked: the next start sends nothing.
    EXPECT_FALSE(SendHardwareStatsReport());
    EXPECT_EQ(server.GetRequestCount(), 1u);
}

TEST_F(HardwareReportSend, AServiceThatIsNotThereOrNotAllowedEndsTheReportQuietly)
{
    // Nothing listens on port 1 of loopback; any other host is refused by
    // the network policy before it is looked up.
    const struct
    {
        // A null error means that some error is expected but its text is not fixed.
        const char* endpoint;
        const char* error;
    } cases[] = {
        {"http://127.0.0.1:1/report", nullptr},
        {"http://stats.example/report", "Connection refused by the network policy: stats.example"},
    };
    for (const auto& c : cases)
    {
        // The previous row left the marker at "yes", which would block this send.
        GetPreferenceStore().DeleteKey("StatsDone");
        SetHardwareReportSettings({c.endpoint, "salt"});
        // True means that a report was started, not delivered: even the refused host returns it,
        // and the failure shows only in the request's error.
        EXPECT_TRUE(SendHardwareStatsReport()) << c.endpoint;
        FinishReport();
        const char* error = GetPendingHardwareStatsReport()->GetError();
        ASSERT_NE(error, nullptr) << c.endpoint;
        if (c.error != nullptr)
        {
            EXPECT_STREQ(error, c.error);
        }
        // Comes after the last use of the error text, which was obtained from this request.
        ReleaseHardwareStatsReport();
        // Not retried: the installation counts as done.
        EXPECT_EQ(GetPreferenceStore().GetString("StatsDone", ""), "yes");
        EXPECT_FALSE(SendHardwareStatsReport());
    }
}
