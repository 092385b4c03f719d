#pragma once
#include <memory>
#include <vector>
#include "Platform/NetworkKit/NetworkPeer.h"

namespace NetKit
{
// A peer over ENet, bound to 127.0.0.1. The kit's reliabilities map onto
// ENet's packets per ordering channel (reliable kinds onto reliable
// packets, sequenced onto ENet's sequenced unreliable ones, plain
// unreliable onto unsequenced ones); priorities are not kept apart. Our own
// handshake runs over ENet's connection: the connecting side sends its GUID
// and password, the other side answers with its result and GUID, and only
// then do data packets pass. Sends are queued, and a thread of the peer's
// own puts them on the wire at once, together with whatever else was queued
// while it woke (so that a burst leaves in a few datagrams, not one each);
// Receive services the host on the caller's thread. Every call locks the
// peer, so the sender thread and its owner never touch the host together.
std::unique_ptr<NetworkPeer> CreateEnetPeer();
// Waits until a datagram arrives on the socket of any of these ENet peers,
// or one already holds a packet for Receive, for at most `boundMs`; false
// when none came (peers of other transports are left out). What ENet does on
// its own timers (resends, time-outs) still needs a Receive after the wait.
bool WaitForEnetTraffic(const std::vector<NetworkPeer*>& peers, int boundMs);
} // namespace NetKit
