/*
 * Decides whether a host name or socket address may be used, and keeps the address to listen on.
 * AllowsHost judges the text before a lookup and AllowsAddress the resolved address afterwards;
 * both accept loopback first and fall back on the allowed list. That list and the bind address are
 * globals behind one mutex, replaced through the setters. Settings text goes through ParseSettings
 * into a Settings value, which changes nothing until Apply hands it to those setters.
 */
#include "Platform/Host/NetworkPolicy.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Guards both globals below. It is not recursive, so no function may call another that locks it
// while holding it.
std::mutex g_PolicyMutex;
std::vector<std::string> g_PolicyAllowedHosts;
std::string g_PolicyBindAddress = NetworkPolicy::kDefaultBindAddress;

// The host as the policy compares it: brackets gone from an IPv6 literal,
// lower case, and a name's trailing dot gone.
std::string NormalizePolicyHost(const std::string& host)
{
    // The bracket test asks for a colon, so "[::1]" becomes "::1" while "[name]" keeps its
    // brackets. Only ASCII letters are lowered, independent of the locale. One dot is dropped, so
    // "LocalHost." becomes "localhost", and a lone "." stays.
    std::string text = host;
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']' && text.find(':') != std::string::npos)
        text = text.substr(1, text.size() - 2);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (text.size() > 1 && text.back() == '.' && text.find(':') == std::string::npos)
        text.pop_back();
    return text;
}

bool IsLoopbackIPv4(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

bool IsLoopbackIPv6(const in6_addr& address)
{
    static const unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (std::memcmp(address.s6_addr, kLoopback, 16) == 0)
        return true;
    // ::ffff:127.x.y.z reaches the IPv4 loopback through a dual-stack socket.
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(address.s6_addr, kMapped, 12) == 0 && address.s6_addr[12] == 127;
}

bool IsAllowedBySetting(const std::string& normalized)
{
    // An empty host never matches, even when the list holds an empty entry.
    if (normalized.empty())
        return false;
    std::lock_guard<std::mutex> lock(g_PolicyMutex);
    // Entries are stored as they were given and normalized here, so both sides of the comparison
    // have the same form.
    for (const std::string& allowed : g_PolicyAllowedHosts)
        if (NormalizePolicyHost(allowed) == normalized)
            return true;
    return false;
}
} // namespace

namespace NetworkPolicy
{
bool IsLoopbackHost(const std::string& host)
{
    const std::string text = NormalizePolicyHost(host);
    if (text == "localhost")
        return true;
    // inet_pton takes only complete literals and looks nothing up, so any other name falls through
    // to false.
    in_addr v4;
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return IsLoopbackIPv4(v4);
    in6_addr v6;
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1)
        return IsLoopbackIPv6(v6);
    return false;
}

bool AllowsHost(const std::string& host)
{
    // inet_pton reads a C string and would stop at an embedded null, judging only the text before
    // it.
    if (host.empty() || host.find('\0') != std::string::npos)
        return false;
    return IsLoopbackHost(host) || IsAllowedBySetting(NormalizePolicyHost(host));
}

bool IsLoopbackAddress(const sockaddr* address, size_t length)
{
    if (address == nullptr)
        return false;
    // The length must cover the family's whole structure before the cast reads its address field.
    if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in))
        return IsLoopbackIPv4(reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
    if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6))
        return IsLoopbackIPv6(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}

std::string LoopbackOnlyHostName(int family)
{
    char name[256] = {};
    // One byte is held back so that the zeroed buffer stays terminated. A host called "localhost"
    // gives the empty result too, as IsLoopbackHost already accepts that name.
    if (gethostname(name, sizeof(name) - 1) != 0 || std::string(name).empty() || std::string(name) == "localhost")
        return "";
    addrinfo hints{};
    hints.ai_family = family;
    addrinfo* results = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &results) != 0)
        return "";
    // Starting from whether there are results keeps an empty list from counting as all loopback.
    // One outside address among several makes the answer empty.
    bool loopback = results != nullptr;
    for (addrinfo* r = results; r != nullptr; r = r->ai_next)
        loopback = loopback && IsLoopbackAddress(r->ai_addr, r->ai_addrlen);
    freeaddrinfo(results);
    return loopback ? name : "";
}

bool AllowsAddress(const sockaddr* address, size_t length, const std::string& host)
{
    if (IsLoopbackAddress(address, length))
        return true;
    // Only the setting is asked about the host here. If "localhost" resolved to an outside
    // address, that address would be refused unless the setting lists "localhost".
    return address != nullptr && (address->sa_family == AF_INET || address->sa_family == AF_INET6) && IsAllowedBySetting(NormalizePolicyHost(host));
}

void SetAllowedHosts(std::vector<std::string> hosts)
{
    std::lock_guard<std::mutex> lock(g_PolicyMutex);
    // Replaces the whole list; nothing is merged with the earlier hosts.
    g_PolicyAllowedHosts = std::move(hosts);
}

std::vector<std::string> GetAllowedHosts()
{
    std::lock_guard<std::mutex> lock(g_PolicyMutex);
    // The copy is made under the lock, so the caller's list does not change with later settings.
    return g_PolicyAllowedHosts;
}

std::string RefusedHostError(const std::string& host) { return "Connection refused by the network policy: " + host; }

void SetBindAddress(const std::string& address)
{
    std::lock_guard<std::mutex> lock(g_PolicyMutex);
    g_PolicyBindAddress = address;
}

std::string GetBindAddress()
{
    std::lock_guard<std::mutex> lock(g_PolicyMutex);
    return g_PolicyBindAddress;
}

bool IsValidBindAddress(const std::string& address)
{
    in_addr v4;
    return inet_pton(AF_INET, address.c_str(), &v4) == 1;
}

bool ParseHostList(const std::string& text, std::vector<std::string>& hosts)
{
    hosts.clear();
    size_t start = 0;
    for (;;)
    {
        // For "a,b" the first comma is at 1, giving "a", and the next search starts at 2, giving
        // "b". For "a," the second piece starts at the end of the text and is empty, so the list
        // is refused. After a refusal `hosts` still holds the pieces before the bad one.
        const size_t comma = text.find(',', start);
        const std::string host = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (host.empty() || host.find_first_of(" \t") != std::string::npos)
            return false;
        hosts.push_back(host);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

bool ParseSettings(const std::string& text, Settings& settings, std::string& error)
{
    size_t lineNumber = 0;
    size_t start = 0;
    // A last line without a newline sets start to size + 1, which ends the loop. Text that ends in
    // a newline gives one more, empty line, which is skipped.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Without a "#" find gives npos and the whole line is kept.
        line = line.substr(0, line.find('#'));
        std::vector<std::string> words;
        for (size_t at = 0; at < line.size();)
        {
            // The carriage return counts as a blank, so lines ending in CR LF parse alike.
            const size_t begin = line.find_first_not_of(" \t\r", at);
            if (begin == std::string::npos)
                break;
            const size_t stop = line.find_first_of(" \t\r", begin);
            words.push_back(line.substr(begin, stop == std::string::npos ? std::string::npos : stop - begin));
            at = stop == std::string::npos ? line.size() : stop;
        }
        if (words.empty())
            continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (words[0] == "allow" && words.size() >= 2)
        {
            // Hosts add up over several allow lines, whereas a later bind line replaces an earlier
            // one. Lines taken before an error stay in `settings`.
            settings.hasAllowedHosts = true;
            settings.allowedHosts.insert(settings.allowedHosts.end(), words.begin() + 1, words.end());
        }
        else if (words[0] == "bind" && words.size() == 2 && IsValidBindAddress(words[1]))
        {
            settings.hasBindAddress = true;
            settings.bindAddress = words[1];
        }
        else if (words[0] == "bind")
            return error = where + "bind needs one IPv4 address", false;
        else if (words[0] == "allow")
            return error = where + "allow needs at least one host", false;
        else
            return error = where + "unknown setting \"" + words[0] + "\" (allow or bind)", false;
    }
    return true;
}

void Apply(const Settings& settings)
{
    // The flags tell a part that was left out from one given, so an absent part leaves the
    // policy's value alone.
    if (settings.hasAllowedHosts)
        SetAllowedHosts(settings.allowedHosts);
    if (settings.hasBindAddress)
        SetBindAddress(settings.bindAddress);
}
} // namespace NetworkPolicy
