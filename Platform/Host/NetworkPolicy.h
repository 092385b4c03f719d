#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct sockaddr;

// Which hosts this process may talk to. By default only the machine itself:
// the loopback addresses 127.0.0.0/8 and ::1 and the name "localhost". One
// setting adds hosts (names or address literals); only the user's network
// setting (the player reads it) sets it. Web requests check a URL's host before any name lookup and every
// address again when its socket opens; the network kit binds, connects and
// pings through the same answers. Safe to call from any thread.
namespace NetworkPolicy
{
// The host as a URL or a caller gives it: a name, an IPv4 literal in dotted
// decimal, or an IPv6 literal with or without its brackets. Names are
// compared without regard to case or a trailing dot. Any other form of
// address (a short or hexadecimal IPv4 form, a zone index) is refused
// unless the setting names it.
bool AllowsHost(const std::string& host);

// A socket address about to be connected to or bound for `host`: a
// loopback address always passes; any other only when the setting added
// `host`.
bool AllowsAddress(const sockaddr* address, size_t length, const std::string& host);

// 127.0.0.0/8, ::1, or an IPv4-mapped loopback address.
bool IsLoopbackAddress(const sockaddr* address, size_t length);
// A host text that stands for this machine: "localhost" or a loopback
// literal (no setting consulted).
bool IsLoopbackHost(const std::string& host);
// This machine's own name when every address of `family` (AF_INET,
// AF_UNSPEC, ...) it resolves to is a loopback one, as a Debian hosts file
// has it; else empty.
std::string LoopbackOnlyHostName(int family);

// The setting: the hosts allowed beside the machine itself; empty unless
// set.
void SetAllowedHosts(std::vector<std::string> hosts);
std::vector<std::string> GetAllowedHosts();

// The error of a refused host: "Connection refused by the network policy:
// <host>".
std::string RefusedHostError(const std::string& host);

// The IPv4 address the network manager's peer binds to: kDefaultBindAddress
// unless set. Setting it is the user's own say that the game may listen
// there; it does not widen the hosts above.
constexpr const char* kDefaultBindAddress = "127.0.0.1";
void SetBindAddress(const std::string& address);
std::string GetBindAddress();

// The user's network setting, as the settings file and the player's options
// give it; a part left out keeps what the policy has.
struct Settings
{
    bool hasAllowedHosts = false;
    std::vector<std::string> allowedHosts;
    bool hasBindAddress = false;
    std::string bindAddress;
};
// The file's text: one setting a line, "#" starts a comment:
//   allow <host> [<host> ...]   hosts a game may reach besides this machine
//   bind <IPv4 address>         where the network manager listens
// False, with `error` naming the line, for anything else.
bool ParseSettings(const std::string& text, Settings& settings, std::string& error);
// A comma-separated host list as an option gives it; false for an empty
// host in it.
bool ParseHostList(const std::string& text, std::vector<std::string>& hosts);
// True for a bind address the peer can take: an IPv4 literal in dotted
// decimal.
bool IsValidBindAddress(const std::string& address);
void Apply(const Settings& settings);
} // namespace NetworkPolicy
