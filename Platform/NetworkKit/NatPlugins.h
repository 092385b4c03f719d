#pragma once
#include <cstdint>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/NetworkKitTypes.h"

namespace NetKit
{
class NetworkPeer;

// Our own small requests of the two NAT services. A facilitator answers a
// punch-through request with 69 (the target is not connected to it), 71
// (the connection to the target was lost), 73 (the attempt failed; one bit:
// this side initiated) or 74 (it succeeded; byte 1: this side initiated),
// the success coming from the target's own address. A NAT-type server
// answers a detection request with 108, the type in byte 1.
inline constexpr uint8_t kIdNatPunchthroughRequest = 67;
inline constexpr uint8_t kIdNatTypeDetectionRequest = 107;

// The punch-through client plug-in: attached to one peer, it asks a
// facilitator (a system that peer is connected to) to open the way to a
// target known by its GUID.
class NatPunchthroughClient
{
public:
    void Attach(NetworkPeer* peer) { m_Peer = peer; }
    void Detach() { m_Peer = nullptr; }
    NetworkPeer* GetPeer() const { return m_Peer; }
    bool IsAttached() const { return m_Peer != nullptr; }
    // False when not attached or the request cannot go.
    bool OpenNAT(const NetworkGUID& target, const SystemAddress& facilitator);

private:
    NetworkPeer* m_Peer = nullptr;
};

// The NAT-type detection plug-in: asks a server of that service, which the
// peer is connected to, what kind of translation sits in front of it.
class NatTypeDetectionClient
{
public:
    void Attach(NetworkPeer* peer) { m_Peer = peer; }
    void Detach() { m_Peer = nullptr; }
    NetworkPeer* GetPeer() const { return m_Peer; }
    bool DetectNATType(const SystemAddress& server);

private:
    NetworkPeer* m_Peer = nullptr;
};

// The server side's reader of a punch-through request (for the fakes that
// stand in for a facilitator).
bool ReadPunchthroughRequest(BitStream& in, NetworkGUID& target);
} // namespace NetKit
