#pragma once

// Whether the device can reach the internet, as the shell reports it to
// scripts: 0 not reachable, 1 through the carrier's data network, 2 through a
// local-area network.
enum HostNetworkReachability : int
{
    kHostNotReachable = 0,
    kHostReachableViaCarrierDataNetwork = 1,
    kHostReachableViaLocalAreaNetwork = 2,
};

// A desktop host has no carrier network: a local-area network is reachable
// when an interface other than the loopback one is up with an address.
HostNetworkReachability GetInternetReachability();
// Replaces the answer (tests, or a shell that knows better); a value outside
// the three clears the override.
void SetInternetReachabilityOverride(int reachability);
