#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include "Platform/NetworkKit/NetworkPeer.h"

namespace NetKit
{
class VirtualPeer;

// A network inside the process, for tests: peers on made-up addresses that
// reach each other through queues, a clock that moves only when the test
// moves it, switches that lose or reorder unreliable datagrams, and packets
// injected from any sender address. Nothing touches a socket. Reliable
// datagrams always arrive, and in order per channel (the kit resends what is
// lost). The network must outlive its peers.
class VirtualNetwork
{
public:
    VirtualNetwork();
    ~VirtualNetwork();
    VirtualNetwork(const VirtualNetwork&) = delete;
    VirtualNetwork& operator=(const VirtualNetwork&) = delete;

    // A peer that takes `address` (dotted IPv4) when it starts.
    std::unique_ptr<NetworkPeer> CreatePeer(const char* address = "127.0.0.1");

    uint64_t GetTime() const { return m_Time; }
    void AdvanceTime(uint64_t ms) { m_Time += ms; }

    // Every n-th unreliable datagram is lost (0: none).
    void SetLoseEveryNthUnreliable(int n) { m_LoseEveryNth = n; }
    // A new unreliable datagram overtakes the one queued before it.
    void SetReorderUnreliable(bool on) { m_Reorder = on; }
    uint64_t LostDatagrams() const { return m_Lost; }

    // A packet that reaches the peer at `to` as if `from` had sent it,
    // connected or not; a sender not connected to it is reported with
    // `guid`.
    void Inject(const SystemAddress& to, const SystemAddress& from, const uint8_t* data, size_t length,
                const NetworkGUID& guid = kUnassignedGUID);

    // The connection between the two goes silent: each side sees 20.
    void Sever(const SystemAddress& a, const SystemAddress& b);

private:
    friend class VirtualPeer;
    struct Datagram;
    VirtualPeer* Find(const SystemAddress& address) const;
    bool Bind(VirtualPeer* peer, SystemAddress& address);
    void Unbind(VirtualPeer* peer);
    void Deliver(const SystemAddress& to, Datagram&& datagram);
    uint64_t NextGUID() { return ++m_GUIDs; }

    std::map<SystemAddress, VirtualPeer*> m_Peers;
    uint64_t m_Time = 0;
    uint64_t m_GUIDs = 0x5EED000000000000ull;
    uint32_t m_NextPort = 0;
    int m_LoseEveryNth = 0;
    uint64_t m_UnreliableCount = 0;
    uint64_t m_Lost = 0;
    bool m_Reorder = false;
};
} // namespace NetKit
