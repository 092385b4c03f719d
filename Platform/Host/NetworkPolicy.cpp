#include "Platform/Host/NetworkPolicy.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>

namespace
{
std::mutex g_PolicyMutex;
std::vector<std::string> g_PolicyAllowedHosts;

// The host as the policy compares it: brackets gone from an IPv6 literal,
// lower case, and a name's trailing dot gone.
std::string NormalizePolicyHost(const std::string& host)
{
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
    if (normalized.empty())
        return false;
    std::lock_guard<std::mutex> lock(g_PolicyMutex);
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
    if (host.empty() || host.find('\0') != std::string::npos)
        return false;
    return IsLoopbackHost(host) || IsAllowedBySetting(NormalizePolicyHost(host));
}

bool IsLoopbackAddress(const sockaddr* address, size_t length)
{
    if (address == nullptr)
        return false;
    if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in))
        return IsLoopbackIPv4(reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
    if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6))
        return IsLoopbackIPv6(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}

bool AllowsAddress(const sockaddr* address, size_t length, const std::string& host)
{
    if (IsLoopbackAddress(address, length))
        return true;
    return address != nullptr && (address->sa_family == AF_INET || address->sa_family == AF_INET6) && IsAllowedBySetting(NormalizePolicyHost(host));
}

void SetAllowedHosts(std::vector<std::string> hosts)
{
    std::lock_guard<std::mutex> lock(g_PolicyMutex);
    g_PolicyAllowedHosts = std::move(hosts);
}

std::vector<std::string> GetAllowedHosts()
{
    std::lock_guard<std::mutex> lock(g_PolicyMutex);
    return g_PolicyAllowedHosts;
}

std::string RefusedHostError(const std::string& host) { return "Connection refused by the network policy: " + host; }
} // namespace NetworkPolicy
