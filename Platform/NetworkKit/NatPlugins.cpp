/*
 * Builds the two NAT requests and sends each reliably to one connected server. True means only
 * that the peer took the request; the outcome arrives later as a packet of its own.
 */
#include "Platform/NetworkKit/NatPlugins.h"
#include "Platform/NetworkKit/NetworkPeer.h"

namespace NetKit
{
bool NatPunchthroughClient::OpenNAT(const NetworkGUID& target, const SystemAddress& facilitator)
{
    if (m_Peer == nullptr || !m_Peer->IsActive() || target.IsUnassigned())
        return false;
    BitStream request;
    request.Write(kIdNatPunchthroughRequest);
    request.Write(target.g);
    return m_Peer->Send(request, kPriorityHigh, kReliableOrdered, 0, facilitator, false);
}

bool NatTypeDetectionClient::DetectNATType(const SystemAddress& server)
{
    if (m_Peer == nullptr || !m_Peer->IsActive())
        return false;
    BitStream request;
    request.Write(kIdNatTypeDetectionRequest);
    return m_Peer->Send(request, kPriorityHigh, kReliableOrdered, 0, server, false);
}

// `target` is written only on success, and its `systemIndex` is left as it was, since the message
// carries just the 64-bit GUID.
bool ReadPunchthroughRequest(BitStream& in, NetworkGUID& target)
{
    uint8_t identifier = 0;
    uint64_t g = 0;
    if (!in.Read(identifier) || identifier != kIdNatPunchthroughRequest || !in.Read(g))
        return false;
    target.g = g;
    return true;
}
} // namespace NetKit
