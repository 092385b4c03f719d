#pragma once
#include <memory>
#include "Platform/NetworkKit/NetworkPeer.h"

namespace NetKit
{
// A peer over ENet, bound to 127.0.0.1. The kit's reliabilities map onto
// ENet's packets per ordering channel (reliable kinds onto reliable
// packets, sequenced onto ENet's sequenced unreliable ones, plain
// unreliable onto unsequenced ones); priorities are not kept apart. Our own
// handshake runs over ENet's connection: the connecting side sends its GUID
// and password, the other side answers with its result and GUID, and only
// then do data packets pass. Nothing runs on a thread of its own: sends
// flush at once, and Receive services the host.
std::unique_ptr<NetworkPeer> CreateEnetPeer();
} // namespace NetKit
