/*
 * Simulates a network inside one process, without sockets. Each started peer is bound to an
 * address in the network's map; Deliver looks the target up there, may lose the datagram on
 * request, and hands it to the target's Accept, which only queues it. The work happens in the
 * target's own Receive: it handles the inbox, lets overdue connects fail and returns one packet. A
 * handshake therefore takes a Receive on the server and then one on the client. Peers hold a
 * reference to the network, which must outlive them.
 */
#include "Platform/NetworkKit/VirtualNetwork.h"
#include <cstring>
#include <deque>
#include <string>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

namespace NetKit
{
namespace
{
// Data carries a payload and the others manage connections. Notice and Lost both end one and
// differ only in the event the receiver reports.
enum class Kind
{
    Data,
    ConnectRequest,
    ConnectReply,
    Notice,
    Lost,
};


// Connection events reach the caller as packets of a single byte, so they are read just like data,
// by the first byte.
Packet* NewEventPacket(const SystemAddress& from, const NetworkGUID& guid, uint8_t identifier)
{
    return AllocatePacket(from, guid, &identifier, 1);
}
} // namespace

// One message in flight. Which fields count depends on the kind: `bytes` is the payload of Data
// but the password of a ConnectRequest, `code` matters for a ConnectReply, and reliability,
// channel and sequence matter for Data.
struct VirtualNetwork::Datagram
{
    Kind kind = Kind::Data;
    SystemAddress from;
    NetworkGUID guid;
    PacketReliability reliability = kReliableOrdered;
    int channel = 0;
    uint64_t sequence = 0;
    uint8_t code = 0;
    // Marks packets made by Inject, which skip the loss count as well as the receiver's checks for
    // a connection and for event identifiers.
    bool injected = false;
    std::vector<uint8_t> bytes;
};

// A target moves from m_Pending to m_Connections when its accepting reply is handled; on the
// accepting side it enters m_Connections directly. Datagrams wait in m_Inbox until Receive turns
// them into packets in m_Ready.
class VirtualPeer final : public NetworkPeer
{
public:
    VirtualPeer(VirtualNetwork& network, uint32_t address) : m_Network(network), m_Address(address) {}
    ~VirtualPeer() override
    {
        // Unbinding is essential here, or the network's map would keep a pointer to a destroyed
        // peer.
        if (m_Active)
            Shutdown(0, 0, kPriorityLow);
        DropReady();
    }

    bool Startup(int maxConnections, uint16_t port) override
    {
        if (m_Active || maxConnections < 1)
            return false;
        SystemAddress own{m_Address, port};
        // Bind writes the chosen port into `own` when the port was 0. The members are set only
        // after it succeeds, so a failed start leaves the peer as it was.
        if (!m_Network.Bind(this, own))
            return false;
        m_Own = own;
        m_Max = maxConnections;
        m_GUID.g = m_Network.NextGUID();
        m_GUID.systemIndex = 0;
        m_Active = true;
        return true;
    }

    bool IsActive() const override { return m_Active; }

    void Shutdown(int blockMs, int orderingChannel, PacketPriority priority) override
    {
        if (!m_Active)
            return;
        // Loops over a copy, because CloseConnection erases from m_Connections. This must come
        // before m_Own is reset, since the other side finds its connection by the sender address
        // in the notice.
        for (auto& [address, connection] : std::map<SystemAddress, Connection>(m_Connections))
            CloseConnection(address, true, orderingChannel, priority);
        m_Network.Unbind(this);
        m_Active = false;
        m_Pending.clear();
        m_Inbox.clear();
        m_Sequences.clear();
        DropReady();
        m_Own = kUnassignedSystemAddress;
        m_GUID = kUnassignedGUID;
    }

    bool Connect(const std::string& host, uint16_t port, const std::string& password,
                 const ConnectOptions& options) override
    {
        uint32_t resolved = 0;
        if (!m_Active || !ResolveHostAddress(host, resolved))
            return false;
        const SystemAddress target{resolved, port};
        // Refuses a connect to itself, to a connected system and to one that is still pending.
        if (target == m_Own || m_Connections.count(target) != 0 || m_Pending.count(target) != 0)
            return false;
        const int attempts = options.attempts < 1 ? 1 : options.attempts;
        const int interval = options.intervalMs < 0 ? 0 : options.intervalMs;
        // The request is sent just once; attempts and interval only set the deadline. At time 0, 3
        // attempts of 100 ms give 300. The casts keep the product from overflowing an int.
        m_Pending[target] = m_Network.GetTime() + uint64_t(attempts) * uint64_t(interval);
        VirtualNetwork::Datagram request;
        request.kind = Kind::ConnectRequest;
        request.from = m_Own;
        request.guid = m_GUID;
        request.bytes.assign(password.begin(), password.end());
        // If nobody is bound at the target, the request vanishes and the call still returns true.
        // The deadline then ends the attempt.
        m_Network.Deliver(target, std::move(request));
        return true;
    }

    void CloseConnection(const SystemAddress& target, bool sendNotice, int, PacketPriority) override
    {
        // Giving up a pending connect tells nobody, and a reply that still arrives is ignored
        // because Handle no longer finds the entry.
        m_Pending.erase(target);
        if (m_Connections.erase(target) == 0)
            return;
        VirtualNetwork::Datagram notice;
        // The other side hears of the end either way: as a disconnection with notice, as a lost
        // connection without. This side gets no event of its own.
        notice.kind = sendNotice ? Kind::Notice : Kind::Lost;
        notice.from = m_Own;
        notice.guid = m_GUID;
        m_Network.Deliver(target, std::move(notice));
    }

    ConnectionState GetConnectionState(const SystemAddress& target) const override
    {
        if (m_Connections.count(target) != 0)
            return kIsConnected;
        if (m_Pending.count(target) != 0)
            return kIsConnecting;
        return kIsNotConnected;
    }

    int NumberOfConnections() const override { return int(m_Connections.size()); }
    int MaximumNumberOfPeers() const override { return m_Max; }

    bool Send(const uint8_t* data, size_t length, PacketPriority, PacketReliability reliability, int orderingChannel,
              const SystemAddress& target, bool broadcast) override
    {
        // The length is tested before the identifier, so data[0] is never read from an empty
        // message.
        if (!m_Active || length == 0 || orderingChannel < 0 || orderingChannel >= kOrderingChannels ||
            IsTransportEventIdentifier(data[0]))
            return false;
        bool sent = false;
        for (const auto& [address, connection] : m_Connections)
        {
            // The target means opposite things in the two modes. With connections A and B and
            // target A, a broadcast goes to B alone and a normal send to A alone.
            if (broadcast ? address == target : address != target)
                continue;
            VirtualNetwork::Datagram datagram;
            datagram.kind = Kind::Data;
            datagram.from = m_Own;
            datagram.guid = m_GUID;
            datagram.reliability = reliability;
            datagram.channel = orderingChannel;
            // One counter serves every target and channel. Receivers compare for newer or older
            // only, so gaps do no harm.
            datagram.sequence = ++m_SendSequence;
            datagram.bytes.assign(data, data + length);
            m_Network.Deliver(address, std::move(datagram));
            sent = true;
        }
        // True means that a connection matched, not that the datagram arrived; one lost in Deliver
        // still counts as sent.
        return sent;
    }

    Packet* Receive() override
    {
        if (!m_Active)
            return nullptr;
        // The inbox comes before the deadlines, so a reply that is already waiting still wins over
        // a deadline that has passed.
        while (!m_Inbox.empty())
        {
            VirtualNetwork::Datagram datagram = std::move(m_Inbox.front());
            m_Inbox.pop_front();
            Handle(datagram);
        }
        const uint64_t now = m_Network.GetTime();
        for (auto it = m_Pending.begin(); it != m_Pending.end();)
        {
            // A deadline of 300 holds at 299 and fails at 300.
            if (now >= it->second)
            {
                m_Ready.push_back(NewEventPacket(it->first, kUnassignedGUID, kIdConnectionAttemptFailed));
                it = m_Pending.erase(it);
            }
            else
                ++it;
        }
        if (m_Ready.empty())
            return nullptr;
        // From here on the caller owns the packet and returns it through DeallocatePacket.
        Packet* packet = m_Ready.front();
        m_Ready.pop_front();
        return packet;
    }

    void DeallocatePacket(Packet* packet) override
    {
        if (packet == nullptr)
            return;
        FreePacket(packet);
    }

    void SetIncomingPassword(const std::string& password) override { m_Password = password; }
    std::string GetIncomingPassword() const override { return m_Password; }
    SystemAddress GetInternalID() const override { return m_Own; }
    NetworkGUID GetMyGUID() const override { return m_GUID; }

    NetworkGUID GetGuidFromSystemAddress(const SystemAddress& address) const override
    {
        auto found = m_Connections.find(address);
        return found == m_Connections.end() ? kUnassignedGUID : found->second.guid;
    }

    uint64_t GetTimeMS() const override { return m_Network.GetTime(); }

    // Only queues and never handles, so a peer's maps do not change while another peer is sending.
    // The comparisons below rely on the unreliable kinds coming first in PacketReliability.
    void Accept(VirtualNetwork::Datagram&& datagram)
    {
        // An unreliable datagram may overtake the unreliable one before it.
        if (m_Network.m_Reorder && datagram.kind == Kind::Data && datagram.reliability <= kUnreliableSequenced &&
            !m_Inbox.empty() && m_Inbox.back().kind == Kind::Data && m_Inbox.back().reliability <= kUnreliableSequenced)
        {
            m_Inbox.insert(m_Inbox.end() - 1, std::move(datagram));
            return;
        }
        m_Inbox.push_back(std::move(datagram));
    }

private:
    struct Connection
    {
        NetworkGUID guid;
    };

    void Handle(VirtualNetwork::Datagram& datagram)
    {
        switch (datagram.kind)
        {
        case Kind::Data:
        {
            const bool connected = m_Connections.count(datagram.from) != 0;
            if (!connected && !datagram.injected)
                return;
            // Send refuses these identifiers as well. Only injected data can pose as a connection
            // event.
            if (!datagram.injected && !datagram.bytes.empty() && IsTransportEventIdentifier(datagram.bytes[0]))
                return;
            if (datagram.reliability == kUnreliableSequenced || datagram.reliability == kReliableSequenced)
            {
                // A new entry starts at 0 and senders count from 1, so the first datagram passes.
                // The key includes the channel, so a newer message on one channel does not outdate
                // another's.
                uint64_t& newest = m_Sequences[{datagram.from, datagram.channel}];
                if (datagram.sequence <= newest)
                    return;
                newest = datagram.sequence;
            }
            // For a connected sender the stored GUID is used, so an injected packet with that
            // address carries the real peer's GUID, whatever GUID was passed to Inject.
            m_Ready.push_back(AllocatePacket(datagram.from, connected ? m_Connections[datagram.from].guid : datagram.guid,
                                        datagram.bytes.data(), datagram.bytes.size()));
            return;
        }
        case Kind::ConnectRequest:
        {
            uint8_t code = kIdConnectionRequestAccepted;
            // The order decides which refusal is given: a wrong password on a full server is
            // reported as a wrong password.
            if (m_Connections.count(datagram.from) != 0)
                code = kIdAlreadyConnected;
            else if (std::string(datagram.bytes.begin(), datagram.bytes.end()) != m_Password)
                code = kIdInvalidPassword;
            else if (int(m_Connections.size()) >= m_Max)
                code = kIdNoFreeIncomingConnections;
            if (code == kIdConnectionRequestAccepted)
            {
                // This side counts as connected at once, before the other has handled the reply.
                m_Connections[datagram.from] = Connection{datagram.guid};
                m_Ready.push_back(NewEventPacket(datagram.from, datagram.guid, kIdNewIncomingConnection));
            }
            VirtualNetwork::Datagram reply;
            reply.kind = Kind::ConnectReply;
            reply.from = m_Own;
            reply.guid = m_GUID;
            reply.code = code;
            m_Network.Deliver(datagram.from, std::move(reply));
            return;
        }
        case Kind::ConnectReply:
        {
            // A reply counts only while the connect is pending, so one that comes after the
            // deadline or a CloseConnection changes nothing.
            if (m_Pending.erase(datagram.from) == 0)
                return;
            if (datagram.code == kIdConnectionRequestAccepted)
                m_Connections[datagram.from] = Connection{datagram.guid};
            // The code is itself an event identifier, so refusals and acceptance reach the caller
            // the same way.
            m_Ready.push_back(NewEventPacket(datagram.from, datagram.guid, datagram.code));
            return;
        }
        case Kind::Notice:
        case Kind::Lost:
        {
            // Without a connection there is no event, so when both sides close at the same time,
            // neither reports the other's notice.
            if (m_Connections.erase(datagram.from) == 0)
                return;
            m_Ready.push_back(NewEventPacket(datagram.from, datagram.guid,
                                             datagram.kind == Kind::Notice ? kIdDisconnectionNotification
                                                                           : kIdConnectionLost));
            return;
        }
        }
    }

    void DropReady()
    {
        for (Packet* packet : m_Ready)
            DeallocatePacket(packet);
        m_Ready.clear();
    }

    // Sever reads m_Connections and m_GUID directly.
    friend class VirtualNetwork;
    VirtualNetwork& m_Network;
    uint32_t m_Address;
    SystemAddress m_Own;
    NetworkGUID m_GUID;
    bool m_Active = false;
    int m_Max = 0;
    // Not cleared by Shutdown, so it still applies after a restart.
    std::string m_Password;
    std::map<SystemAddress, Connection> m_Connections;
    // Holds the network time at which each attempt fails, not a duration.
    std::map<SystemAddress, uint64_t> m_Pending;
    std::map<std::pair<SystemAddress, int>, uint64_t> m_Sequences;
    std::deque<VirtualNetwork::Datagram> m_Inbox;
    std::deque<Packet*> m_Ready;
    // Runs on across Shutdown. Receivers keep the newest number by address, so a peer restarted on
    // the same port would have its sequenced data dropped if it counted from 1 again.
    uint64_t m_SendSequence = 0;
};

VirtualNetwork::VirtualNetwork() = default;
VirtualNetwork::~VirtualNetwork() = default;

std::unique_ptr<NetworkPeer> VirtualNetwork::CreatePeer(const char* address)
{
    uint32_t value = 0x7F000001u;
    ParseIPv4(address, value);
    return std::make_unique<VirtualPeer>(*this, value);
}

VirtualPeer* VirtualNetwork::Find(const SystemAddress& address) const
{
    auto found = m_Peers.find(address);
    return found == m_Peers.end() ? nullptr : found->second;
}

bool VirtualNetwork::Bind(VirtualPeer* peer, SystemAddress& address)
{
    if (address.port == 0)
    {
        // Ports handed out as the system would: from the ephemeral range,
        // a freed one not again at once.
        for (int tries = 0; tries < 16384 && address.port == 0; ++tries)
        {
            // Covers 49152 to 65535, because 49152 + 16383 is the highest port. The counter moves
            // on with each try, so 16384 tries visit every port once before Bind gives up.
            const uint16_t port = uint16_t(49152 + (m_NextPort++ % 16384));
            if (m_Peers.count({address.binaryAddress, port}) == 0)
                address.port = port;
        }
        if (address.port == 0)
            return false;
    }
    if (m_Peers.count(address) != 0)
        return false;
    m_Peers[address] = peer;
    return true;
}

// Searches by peer, not by address, and returns right after the erase because the iterator is no
// longer valid then.
void VirtualNetwork::Unbind(VirtualPeer* peer)
{
    for (auto it = m_Peers.begin(); it != m_Peers.end(); ++it)
        if (it->second == peer)
        {
            m_Peers.erase(it);
            return;
        }
}

void VirtualNetwork::Deliver(const SystemAddress& to, Datagram&& datagram)
{
    if (datagram.kind == Kind::Data && datagram.reliability <= kUnreliableSequenced && !datagram.injected)
    {
        // Counts for the whole network, across senders, and also while loss is off. With a setting
        // of 3, the datagrams numbered 3, 6, 9 and so on are dropped.
        ++m_UnreliableCount;
        if (m_LoseEveryNth > 0 && m_UnreliableCount % uint64_t(m_LoseEveryNth) == 0)
        {
            ++m_Lost;
            return;
        }
    }
    // An unknown target swallows the datagram without telling the sender, much as UDP would.
    if (VirtualPeer* peer = Find(to))
        peer->Accept(std::move(datagram));
}

void VirtualNetwork::Inject(const SystemAddress& to, const SystemAddress& from, const uint8_t* data, size_t length,
                            const NetworkGUID& guid)
{
    Datagram datagram;
    datagram.kind = Kind::Data;
    datagram.from = from;
    datagram.guid = guid;
    // Ordered reliability keeps injected packets clear of reordering and of the sequence check, so
    // they arrive in the order they were injected.
    datagram.reliability = kReliableOrdered;
    datagram.injected = true;
    datagram.bytes.assign(data, data + length);
    Deliver(to, std::move(datagram));
}

// Queues a Lost datagram on each side that has the connection, instead of erasing it. Data already
// in an inbox is thus still delivered first, and the connection counts change only on the next
// Receive.
void VirtualNetwork::Sever(const SystemAddress& a, const SystemAddress& b)
{
    VirtualPeer* first = Find(a);
    VirtualPeer* second = Find(b);
    // Each side learns it on its own next receive.
    auto lose = [](VirtualPeer* at, VirtualPeer* other, const SystemAddress& otherAddress) {
        if (at == nullptr || at->m_Connections.count(otherAddress) == 0)
            return;
        Datagram lost;
        lost.kind = Kind::Lost;
        lost.from = otherAddress;
        // If the other peer is no longer bound, the GUID stored with the connection stands in for
        // it.
        lost.guid = other != nullptr ? other->m_GUID : at->m_Connections[otherAddress].guid;
        at->Accept(std::move(lost));
    };
    lose(first, second, b);
    lose(second, first, a);
}
} // namespace NetKit
