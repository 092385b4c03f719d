/*
 * Checks which hosts and resolved addresses the network policy lets through, first with an empty
 * setting and then with a few hosts added. Names are tested as text through AllowsHost; addresses
 * go through AllowsAddress together with the name they were resolved from. The allowed list is
 * global to the process, so each test changes it through a scope object that restores it.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include "Platform/Host/NetworkPolicy.h"

namespace
{
// The setting is the process's own: each test leaves it as it found it.
struct AllowedHostsScope
{
    // The old list is copied in the initializer, before the body replaces it; the destructor puts
    // that copy back, also when a test returns early.
    explicit AllowedHostsScope(std::vector<std::string> hosts) : saved(NetworkPolicy::GetAllowedHosts())
    {
        NetworkPolicy::SetAllowedHosts(std::move(hosts));
    }
    ~AllowedHostsScope() { NetworkPolicy::SetAllowedHosts(saved); }
    std::vector<std::string> saved;
};

// Text that does not parse fails the test at once, so a typing mistake here is not taken for a
// refusal by the policy.
sockaddr_in V4(const char* text)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    EXPECT_EQ(inet_pton(AF_INET, text, &address.sin_addr), 1) << text;
    return address;
}

sockaddr_in6 V6(const char* text)
{
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    EXPECT_EQ(inet_pton(AF_INET6, text, &address.sin6_addr), 1) << text;
    return address;
}
} // namespace

TEST(NetworkPolicy, OnlyTheMachineItselfPassesByDefault)
{
    // An empty list, so whatever passes below passes as the machine itself and not through the
    // setting.
    AllowedHostsScope none({});
    const struct
    {
        const char* host;
        bool allowed;
    } rows[] = {
        {"127.0.0.1", true},
        {"127.255.255.254", true},
        {"127.1.2.3", true},
        {"::1", true},
        {"[::1]", true},
        {"0:0:0:0:0:0:0:1", true},
        {"::ffff:127.0.0.1", true},
        {"localhost", true},
        {"LocalHost", true},
        {"localhost.", true},
        {"", false},
        {"[]", false},
        {"128.0.0.1", false},
        {"126.255.255.255", false},
        {"10.0.0.1", false},
        {"0.0.0.0", false},
        {"::", false},
        {"::2", false},
        {"::ffff:10.0.0.1", false},
        {"example.org", false},
        {"localhost.example.org", false},
        {"sub.localhost", false},
        // Forms a resolver reads as 127.0.0.1 without being dotted decimal.
        {"127.1", false},
        {"2130706433", false},
        {"0x7f.0.0.1", false},
        {"0177.0.0.1", false},
        {"::1%lo", false},
        {"127.0.0.1 ", false},
        {"[127.0.0.1]", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(NetworkPolicy::AllowsHost(row.host), row.allowed) << "'" << row.host << "'";
    // The length counts 9 letters, the zero byte and 12 more characters. Without it the string
    // would end at the zero and be plain localhost, which is allowed.
    EXPECT_FALSE(NetworkPolicy::AllowsHost(std::string("localhost\0.example.org", 22)));
}

TEST(NetworkPolicy, TheSettingAddsHostsAndTheirAddresses)
{
    // Written with capitals and a closing dot, yet it matches build.example: neither makes a
    // difference.
    AllowedHostsScope some({"Build.Example.", "10.1.2.3"});
    EXPECT_TRUE(NetworkPolicy::AllowsHost("build.example"));
    EXPECT_TRUE(NetworkPolicy::AllowsHost("10.1.2.3"));
    EXPECT_FALSE(NetworkPolicy::AllowsHost("other.example"));
    EXPECT_TRUE(NetworkPolicy::AllowsHost("127.0.0.1")) << "loopback stays allowed";

    const sockaddr_in outside = V4("10.9.9.9");
    const sockaddr_in loop = V4("127.0.0.5");
    const sockaddr_in6 loop6 = V6("::1");
    const sockaddr_in6 outside6 = V6("2001:db8::1");
    const auto* o = reinterpret_cast<const sockaddr*>(&outside);
    // An address outside the machine passes only if its name is on the list. A loopback address
    // passes under any name, as the calls further down show.
    EXPECT_TRUE(NetworkPolicy::AllowsAddress(o, sizeof(outside), "build.example"));
    EXPECT_FALSE(NetworkPolicy::AllowsAddress(o, sizeof(outside), "other.example")) << "a name that resolved outside";
    EXPECT_FALSE(NetworkPolicy::AllowsAddress(o, sizeof(outside), "localhost")) << "localhost that resolved outside";
    EXPECT_TRUE(NetworkPolicy::AllowsAddress(reinterpret_cast<const sockaddr*>(&loop), sizeof(loop), "anything"));
    EXPECT_TRUE(NetworkPolicy::AllowsAddress(reinterpret_cast<const sockaddr*>(&loop6), sizeof(loop6), "localhost"));
    EXPECT_FALSE(NetworkPolicy::AllowsAddress(reinterpret_cast<const sockaddr*>(&outside6), sizeof(outside6), "localhost"));
    // A short or missing address is never loopback.
    EXPECT_FALSE(NetworkPolicy::AllowsAddress(reinterpret_cast<const sockaddr*>(&loop), sizeof(loop) - 4, "localhost"));
    // Even a listed name does not help when there is no address to judge.
    EXPECT_FALSE(NetworkPolicy::AllowsAddress(nullptr, 0, "build.example"));
    EXPECT_EQ(NetworkPolicy::RefusedHostError("example.org"), "Connection refused by the network policy: example.org");
}
