/*
 * Answers whether a network is reachable by looking at the machine's interfaces, unless an
 * override is set. The override is one atomic integer, so setting and reading it need no lock, and
 * interfaces are listed anew on each call without one.
 */
#include "Platform/Host/NetworkReachability.h"
#include <atomic>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace
{
// -1 stands for no override.
std::atomic<int> g_Override{-1};

bool AnyNetworkInterfaceUp()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool up = false;
    for (const ifaddrs* a = list; a != nullptr && !up; a = a->ifa_next)
    {
        // An interface may be listed without an address, so the null test must come before the
        // family is read.
        if (a->ifa_addr == nullptr || (a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        up = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return up;
}
} // namespace

HostNetworkReachability GetInternetReachability()
{
    const int forced = g_Override.load(std::memory_order_acquire);
    if (forced >= kHostNotReachable && forced <= kHostReachableViaLocalAreaNetwork)
        return HostNetworkReachability(forced);
    return AnyNetworkInterfaceUp() ? kHostReachableViaLocalAreaNetwork : kHostNotReachable;
}

void SetInternetReachabilityOverride(int reachability)
{
    // Out-of-range values are stored as -1: 2 forces the local-area answer, 3 clears the override.
    g_Override.store(reachability >= kHostNotReachable && reachability <= kHostReachableViaLocalAreaNetwork ? reachability : -1,
        std::memory_order_release);
}
