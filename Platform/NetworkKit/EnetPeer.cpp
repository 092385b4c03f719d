/*
 * Runs a network peer over an ENet host, adding its own handshake, password check and connection
 * events. Startup creates the host and a sender thread; Receive services the socket, moves
 * connections through their states and hands out queued packets one at a time. Once ENet connects,
 * the connecting side sends a request frame and the other side answers with a reply frame; data
 * passes after acceptance. Send queues packets and wakes the sender thread to flush them. One
 * mutex covers the host, the connections and the queue, and Shutdown stops the thread before it
 * destroys the host.
 */
#include "Platform/NetworkKit/EnetPeer.h"
#include <arpa/inet.h>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <enet/enet.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/random.h>
#include <thread>
#include <vector>
#include "Platform/Host/NetworkPolicy.h"
#include "Runtime/Core/MemoryManager.h"

namespace NetKit
{
namespace
{
// The first byte of every datagram we send over ENet.
enum Frame : uint8_t
{
    // The caller's bytes follow, at least one of them.
    kFrameData = 0,
    // Followed by the sender's GUID in 8 bytes, a password length byte and the password.
    kFrameConnectRequest = 1,
    // Followed by a result code and the replier's GUID, 10 bytes in all with the frame byte.
    kFrameConnectReply = 2,
    // No body. It marks the disconnect that follows as deliberate.
    kFrameNotice = 3,
};

// Peer slots beyond the connection limit, so that a full peer can still
// answer "no free connections" and connect out itself.
constexpr int kSpareSlots = 4;

void InitializeEnetOnce()
{
    // Several peers may be constructed, even on different threads; the library is initialised for
    // the first of them.
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}


SystemAddress FromEnet(const ENetAddress& address)
{
    // ENet keeps the host in network byte order but the port in host order, so the host alone is
    // swapped.
    return SystemAddress{ntohl(address.host), address.port};
}

uint64_t RandomGUID()
{
    uint64_t value = 0;
    // Zero and the unassigned value are reserved, so the loop draws again on either. If getrandom
    // fails or comes up short, the clock supplies the number.
    while (value == 0 || value == kUnassignedGUID.g)
        if (getrandom(&value, sizeof(value), 0) != sizeof(value))
            value = GetTimeMS() * 6364136223846793005ull + 1442695040888963407ull;
    return value;
}

void PutU64(std::vector<uint8_t>& out, uint64_t value)
{
    // Highest byte first, whatever the machine's own order; GetU64 reads it back the same way.
    for (int i = 7; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Reads 8 bytes without a check, so callers test the frame length first.
uint64_t GetU64(const uint8_t* in)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | in[i];
    return value;
}

enet_uint32 FlagsFor(PacketReliability reliability)
{
    switch (reliability)
    {
    case kUnreliable:
        return ENET_PACKET_FLAG_UNSEQUENCED;
    case kUnreliableSequenced:
        // Without flags ENet still numbers unreliable packets per channel and drops those that
        // arrive late.
        return 0;
    case kReliable:
    case kReliableOrdered:
    case kReliableSequenced:
        // ENet delivers reliable packets in order within a channel, so the three kinds need no
        // distinction here.
        return ENET_PACKET_FLAG_RELIABLE;
    }
    return ENET_PACKET_FLAG_RELIABLE;
}

// The public calls that use the host or the connections lock m_Lock, and the private helpers they
// call expect it to be held. The mutex is not recursive, so a helper must not call a public method
// that locks. StopSender and SendQueued are different: they take the lock themselves. Pointers to
// connections point into a vector and last until it is next changed.
class EnetPeer final : public NetworkPeer
{
public:
    EnetPeer() { InitializeEnetOnce(); }
    ~EnetPeer() override
    {
        // This has to join the sender thread, since destroying a std::thread that is still
        // joinable ends the program.
        Shutdown(0, 0, kPriorityLow);
        DropReady();
    }

    bool Startup(int maxConnections, uint16_t port) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Host != nullptr || maxConnections < 1)
            return false;
        // Loopback unless the user's network setting names another address.
        in_addr bind{};
        // inet_pton takes a numeric IPv4 address and leaves it in network order, as ENet wants it.
        if (inet_pton(AF_INET, NetworkPolicy::GetBindAddress().c_str(), &bind) != 1)
            return false;
        ENetAddress address{};
        address.host = bind.s_addr;
        address.port = port;
        // A limit of 8 gives 12 ENet slots. The limit itself is applied when a connection request
        // is judged, not by ENet.
        m_Host = enet_host_create(&address, size_t(maxConnections + kSpareSlots), kOrderingChannels, 0, 0);
        if (m_Host == nullptr)
            return false;
        ENetAddress bound{};
        // The bound address is read back because port 0 lets the system choose one, and m_Own must
        // hold the real port.
        if (enet_socket_get_address(m_Host->socket, &bound) != 0)
        {
            // Without this the host would stay set and a later Startup would be refused.
            enet_host_destroy(m_Host);
            m_Host = nullptr;
            return false;
        }
        m_Own = FromEnet(bound);
        m_Max = maxConnections;
        m_GUID.g = RandomGUID();
        m_GUID.systemIndex = 0;
        // An earlier Shutdown leaves this true, and the new thread would then return at once. Both
        // flags are set before the thread starts.
        m_StopSender = false;
        m_Unflushed = false;
        m_Sender = std::thread([this] { SendQueued(); });
        return true;
    }

    bool IsActive() const override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Host != nullptr;
    }

    void Shutdown(int blockMs, int orderingChannel, PacketPriority priority) override
    {
        // Comes before the lock: the sender needs m_Lock to wake and return, so joining it with
        // the lock held would deadlock.
        StopSender();
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Host == nullptr)
            return;
        bool any = false;
        for (Connection& connection : m_Connections)
            if (connection.state == State::Connected)
            {
                // The notice is queued first; disconnect_later lets queued packets go out before
                // the disconnect.
                SendFrame(connection.peer, kFrameNotice, nullptr, 0);
                enet_peer_disconnect_later(connection.peer, 0);
                connection.state = State::Closing;
                any = true;
            }
        // With a block time of 0 this is the one chance for the notices to leave before the host
        // is destroyed.
        enet_host_flush(m_Host);
        // Give the notices time to be acknowledged, up to the block time.
        if (any && blockMs > 0)
        {
            const uint64_t until = GetTimeMS() + uint64_t(blockMs);
            ENetEvent event;
            // Services in slices of at most 10 ms and ends early once no connection is closing.
            // That includes connections CloseConnection had already begun to close.
            while (GetTimeMS() < until && HasClosing())
            {
                const int got = enet_host_service(m_Host, &event, 10);
                // Data that arrives now is thrown away, but each received packet still has to be
                // freed.
                if (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
                if (got > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)
                    Forget(event.peer);
            }
        }
        // This frees the ENet peers too, so the connections that point at them are cleared next.
        enet_host_destroy(m_Host);
        m_Host = nullptr;
        m_Connections.clear();
        // Packets not yet received are lost here; those already handed out still belong to the
        // caller.
        DropReady();
        m_Own = kUnassignedSystemAddress;
        m_GUID = kUnassignedGUID;
    }

    // True means the attempt has begun. Its outcome arrives later as an event from Receive, which
    // has to be called for the attempt to progress.
    bool Connect(const std::string& host, uint16_t port, const std::string& password,
                 const ConnectOptions& options) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        uint32_t resolved = 0;
        // The password's length travels in one byte, hence the limit of 255.
        if (m_Host == nullptr || !ResolveHostAddress(host, resolved) || password.size() > 255)
            return false;
        const SystemAddress target{resolved, port};
        sockaddr_in check{};
        check.sin_family = AF_INET;
        check.sin_port = htons(port);
        check.sin_addr.s_addr = htonl(resolved);
        // Asked before ENet sends anything to the target.
        if (!NetworkPolicy::AllowsAddress(reinterpret_cast<sockaddr*>(&check), sizeof(check), host))
            return false;
        // One connection per address, and one that is still closing counts too.
        if (target == m_Own || FindByAddress(target) != nullptr)
            return false;
        ENetAddress address{};
        address.host = htonl(resolved);
        address.port = port;
        ENetPeer* peer = enet_host_connect(m_Host, &address, kOrderingChannels, 0);
        // ENet returns null when it has no free peer slot.
        if (peer == nullptr)
            return false;
        const int attempts = options.attempts < 1 ? 1 : options.attempts;
        const int interval = options.intervalMs < 1 ? 1 : options.intervalMs;
        // The attempts become one overall time limit: 6 attempts at 500 ms give 3000 ms. Values
        // below 1 count as 1.
        const enet_uint32 total = enet_uint32(attempts) * enet_uint32(interval);
        // The same minimum and maximum make ENet give up at about that time; the 0 keeps its
        // default retry limit. Handle restores the defaults on connecting.
        enet_peer_timeout(peer, 0, total, total);
        Connection connection;
        connection.peer = peer;
        connection.address = target;
        connection.state = State::Connecting;
        connection.outgoing = true;
        // Kept until ENet connects, when Handle puts it in the request frame.
        connection.password = password;
        m_Connections.push_back(connection);
        // Sends the connect at once instead of at the next Receive.
        enet_host_flush(m_Host);
        return true;
    }

    // Closes politely if the connection is up and a notice is wanted. Anything else, such as a
    // pending attempt or a second call while closing, is cut off at once.
    void CloseConnection(const SystemAddress& target, bool sendNotice, int, PacketPriority) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        Connection* connection = FindByAddress(target);
        if (connection == nullptr)
            return;
        if (sendNotice && connection->state == State::Connected)
        {
            SendFrame(connection->peer, kFrameNotice, nullptr, 0);
            enet_peer_disconnect_later(connection->peer, 0);
            // The entry stays, reported as disconnecting, until Receive sees ENet's disconnect
            // event.
            connection->state = State::Closing;
            enet_host_flush(m_Host);
            return;
        }
        // Without notice the other side only finds the silence.
        enet_peer_reset(connection->peer);
        // A reset raises no ENet event on this side, so the entry has to be removed here.
        Forget(connection->peer);
    }

    ConnectionState GetConnectionState(const SystemAddress& target) const override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const Connection* connection = FindByAddress(target);
        if (connection == nullptr)
            return kIsNotConnected;
        switch (connection->state)
        {
        // The steps of the handshake all look the same to the caller, for incoming connections
        // too.
        case State::Connecting:
        case State::AwaitingReply:
        case State::AwaitingRequest:
            return kIsConnecting;
        case State::Connected:
            return kIsConnected;
        case State::Closing:
            return kIsDisconnecting;
        }
        return kIsNotConnected;
    }

    int NumberOfConnections() const override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return CountConnected();
    }

    // Takes no lock, because its callers already hold m_Lock; locking again would deadlock.
    int CountConnected() const
    {
        int count = 0;
        for (const Connection& connection : m_Connections)
            count += connection.state == State::Connected ? 1 : 0;
        return count;
    }

    int MaximumNumberOfPeers() const override { return m_Max; }

    bool Send(const uint8_t* data, size_t length, PacketPriority, PacketReliability reliability, int orderingChannel,
              const SystemAddress& target, bool broadcast) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The length is tested before data[0] is read. Payloads that begin with a transport event
        // identifier are refused, since the receiver could not tell them from events.
        if (m_Host == nullptr || length == 0 || orderingChannel < 0 || orderingChannel >= kOrderingChannels ||
            IsTransportEventIdentifier(data[0]))
            return false;
        // One extra byte for the frame type. The same packet is shared by all the recipients of a
        // broadcast.
        ENetPacket* packet = enet_packet_create(nullptr, length + 1, FlagsFor(reliability));
        if (packet == nullptr)
            return false;
        packet->data[0] = kFrameData;
        std::memcpy(packet->data + 1, data, length);
        bool sent = false;
        for (Connection& connection : m_Connections)
        {
            if (connection.state != State::Connected)
                continue;
            // In a broadcast the target is the one left out; otherwise it is the one that gets the
            // packet.
            if (broadcast ? connection.address == target : connection.address != target)
                continue;
            if (enet_peer_send(connection.peer, enet_uint8(orderingChannel), packet) == 0)
                sent = true;
        }
        // Each successful enet_peer_send adds a reference, and ENet frees the packet when the last
        // one goes. With none, it is still ours to free.
        if (packet->referenceCount == 0)
            enet_packet_destroy(packet);
        // The peer's sender thread puts it on the wire at once, with whatever
        // else was queued while it woke: a burst of sends leaves in a few
        // datagrams instead of one each.
        if (sent)
        {
            // Set under the lock that the sender's wait uses, so the wake-up cannot be lost.
            m_Unflushed = true;
            m_Wake.notify_one();
        }
        return sent;
    }

    // Also drives the handshakes, time-outs and disconnects, so it has to be called regularly even
    // when no data is expected. The caller gives the packet back through DeallocatePacket.
    Packet* Receive() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Host == nullptr)
            return nullptr;
        ENetEvent event;
        // A timeout of 0 takes what is there without waiting. One event may queue a packet or
        // none, so all are handled before the queue is looked at.
        while (m_Host != nullptr && enet_host_service(m_Host, &event, 0) > 0)
            Handle(event);
        if (m_Ready.empty())
            return nullptr;
        Packet* packet = m_Ready.front();
        m_Ready.pop_front();
        return packet;
    }

    // Takes no lock, which lets DropReady call it while m_Lock is held.
    void DeallocatePacket(Packet* packet) override
    {
        if (packet == nullptr)
            return;
        FreePacket(packet);
    }

    void SetIncomingPassword(const std::string& password) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Compared when a request arrives, so a change leaves accepted connections alone.
        m_Password = password;
    }
    std::string GetIncomingPassword() const override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Password;
    }
    SystemAddress GetInternalID() const override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Own;
    }
    NetworkGUID GetMyGUID() const override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_GUID;
    }

    NetworkGUID GetGuidFromSystemAddress(const SystemAddress& address) const override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const Connection* connection = FindByAddress(address);
        // During the handshake and while closing, the answer is the unassigned GUID.
        return connection != nullptr && connection->state == State::Connected ? connection->guid : kUnassignedGUID;
    }

    uint64_t GetTimeMS() const override { return NetKit::GetTimeMS(); }

private:
    // An outgoing connection goes from Connecting through AwaitingReply to Connected, an incoming
    // one from AwaitingRequest to Connected. Closing entries wait for ENet's disconnect event.
    enum class State
    {
        Connecting,      // ENet's connect is under way (outgoing)
        AwaitingReply,   // our request went out (outgoing)
        AwaitingRequest, // ENet connected in; the request has not come yet
        Connected,
        Closing,
    };

    struct Connection
    {
        // Belongs to the ENet host and goes away with it.
        ENetPeer* peer = nullptr;
        SystemAddress address;
        // Filled in when the handshake succeeds.
        NetworkGUID guid;
        State state = State::Connecting;
        bool outgoing = false;
        // Set by a notice frame; it decides between a disconnection and a lost connection when
        // ENet reports the end.
        bool noticed = false;
        std::string password;
    };

    Connection* FindByPeer(ENetPeer* peer)
    {
        for (Connection& connection : m_Connections)
            if (connection.peer == peer)
                return &connection;
        return nullptr;
    }

    Connection* FindByAddress(const SystemAddress& address)
    {
        for (Connection& connection : m_Connections)
            if (connection.address == address)
                return &connection;
        return nullptr;
    }

    const Connection* FindByAddress(const SystemAddress& address) const
    {
        // The cast is sound because the other overload changes nothing.
        return const_cast<EnetPeer*>(this)->FindByAddress(address);
    }

    bool HasClosing() const
    {
        for (const Connection& connection : m_Connections)
            if (connection.state == State::Closing)
                return true;
        return false;
    }

    void Forget(ENetPeer* peer)
    {
        for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it)
            if (it->peer == peer)
            {
                m_Connections.erase(it);
                // Erasing invalidates the iterator, so the loop must not go on.
                return;
            }
    }

    // Control frames go reliably on channel 0, where ENet keeps them in order.
    void SendFrame(ENetPeer* peer, uint8_t frame, const uint8_t* body, size_t length)
    {
        ENetPacket* packet = enet_packet_create(nullptr, length + 1, ENET_PACKET_FLAG_RELIABLE);
        if (packet == nullptr)
            return;
        packet->data[0] = frame;
        if (length != 0)
            std::memcpy(packet->data + 1, body, length);
        // ENet owns the packet once it is queued; after a failure it is freed here.
        if (enet_peer_send(peer, 0, packet) != 0)
            enet_packet_destroy(packet);
    }

    // An event is a one-byte packet in the same queue as data, so the caller sees an acceptance
    // before the data that follows it.
    void Event(const SystemAddress& from, const NetworkGUID& guid, uint8_t identifier)
    {
        m_Ready.push_back(AllocatePacket(from, guid, &identifier, 1));
    }

    void Handle(ENetEvent& event)
    {
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
        {
            Connection* connection = FindByPeer(event.peer);
            if (connection != nullptr && connection->outgoing)
            {
                // Back to the usual time-outs for the life of the connection.
                enet_peer_timeout(event.peer, 0, 0, 0);
                std::vector<uint8_t> body;
                // The body for the password "abc" is 8 + 1 + 3 = 12 bytes, 13 with the frame byte,
                // which is the length HandleReceive checks for.
                PutU64(body, m_GUID.g);
                body.push_back(uint8_t(connection->password.size()));
                body.insert(body.end(), connection->password.begin(), connection->password.end());
                SendFrame(event.peer, kFrameConnectRequest, body.data(), body.size());
                connection->state = State::AwaitingReply;
                enet_host_flush(m_Host);
                return;
            }
            // No event yet: the caller hears of an incoming connection once its request is
            // accepted.
            Connection incoming;
            incoming.peer = event.peer;
            incoming.address = FromEnet(event.peer->address);
            incoming.state = State::AwaitingRequest;
            m_Connections.push_back(incoming);
            return;
        }
        case ENET_EVENT_TYPE_RECEIVE:
            // The ENet packet is freed right after this, so nothing may keep a pointer into it.
            HandleReceive(event.peer, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            return;
        case ENET_EVENT_TYPE_DISCONNECT:
        {
            Connection* connection = FindByPeer(event.peer);
            if (connection == nullptr)
                return;
            // Each end raises one event at most. An incoming connection that was not accepted, or
            // one in Closing, ends silently.
            if (connection->state == State::Connected)
                Event(connection->address, connection->guid,
                      connection->noticed ? kIdDisconnectionNotification : kIdConnectionLost);
            else if (connection->outgoing && connection->state != State::Closing)
                Event(connection->address, kUnassignedGUID, kIdConnectionAttemptFailed);
            // ENet reuses its peer slots, so a stale entry would be found again for the next
            // connection in that slot.
            Forget(event.peer);
            return;
        }
        case ENET_EVENT_TYPE_NONE:
            return;
        }
    }

    void HandleReceive(ENetPeer* peer, const uint8_t* data, size_t length)
    {
        Connection* connection = FindByPeer(peer);
        if (connection == nullptr || length == 0)
            return;
        switch (data[0])
        {
        case kFrameData:
            // The same identifier test as in Send, so a remote payload cannot pass for a transport
            // event.
            if (connection->state == State::Connected && length > 1 && !IsTransportEventIdentifier(data[1]))
                m_Ready.push_back(AllocatePacket(connection->address, connection->guid, data + 1, length - 1));
            return;
        case kFrameConnectRequest:
        {
            // Ten bytes are the frame type, the GUID and the length byte, so data[9] is read only
            // when it exists. A 5-character password needs exactly 15.
            if (connection->state != State::AwaitingRequest || length < 10 || length != 10 + size_t(data[9]))
                return;
            const uint64_t guid = GetU64(data + 1);
            const std::string password(reinterpret_cast<const char*>(data + 10), data[9]);
            uint8_t code = kIdConnectionRequestAccepted;
            // The first failing test decides the reply: a GUID already connected, then the
            // password, then the limit. A wrong password on a full peer is thus reported as a
            // wrong password.
            for (const Connection& other : m_Connections)
                if (&other != connection && other.state == State::Connected && other.guid.g == guid)
                    code = kIdAlreadyConnected;
            if (code == kIdConnectionRequestAccepted && password != m_Password)
                code = kIdInvalidPassword;
            else if (code == kIdConnectionRequestAccepted && CountConnected() >= m_Max)
                code = kIdNoFreeIncomingConnections;
            std::vector<uint8_t> body;
            body.push_back(code);
            PutU64(body, m_GUID.g);
            // A refusal is sent too, so the other side learns the reason.
            SendFrame(peer, kFrameConnectReply, body.data(), body.size());
            if (code == kIdConnectionRequestAccepted)
            {
                connection->guid.g = guid;
                connection->guid.systemIndex = uint16_t(connection - m_Connections.data());
                connection->state = State::Connected;
                Event(connection->address, connection->guid, kIdNewIncomingConnection);
            }
            else
            {
                connection->state = State::Closing;
                // Waits for the queued reply to go out; an immediate disconnect could drop it.
                enet_peer_disconnect_later(peer, 0);
            }
            enet_host_flush(m_Host);
            return;
        }
        case kFrameConnectReply:
        {
            // A reply has a fixed size of 1 + 1 + 8 bytes and counts just once, while one is
            // awaited.
            if (connection->state != State::AwaitingReply || length != 10)
                return;
            const uint8_t code = data[1];
            NetworkGUID guid;
            guid.g = GetU64(data + 2);
            guid.systemIndex = uint16_t(connection - m_Connections.data());
            if (code == kIdConnectionRequestAccepted)
            {
                connection->guid = guid;
                connection->state = State::Connected;
                Event(connection->address, guid, kIdConnectionRequestAccepted);
                return;
            }
            // An unknown code is ignored and the connection goes on waiting.
            if (code != kIdAlreadyConnected && code != kIdInvalidPassword && code != kIdNoFreeIncomingConnections)
                return;
            // The refusing side disconnects next; Closing keeps that from adding a failed-attempt
            // event to the one raised here.
            connection->state = State::Closing;
            Event(connection->address, guid, code);
            return;
        }
        case kFrameNotice:
            // The event itself waits for the disconnect, so the caller is told once.
            if (connection->state == State::Connected)
                connection->noticed = true;
            return;
        default:
            return;
        }
    }

    // The sender thread: flushes the host whenever a send queued something,
    // until the peer shuts down.
    void SendQueued()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        for (;;)
        {
            // The wait releases m_Lock while it sleeps. The condition also covers a send made
            // before the wait began.
            m_Wake.wait(lock, [this] { return m_Unflushed || m_StopSender; });
            // Stopping wins over a pending flush; Shutdown flushes the host itself.
            if (m_StopSender)
                return;
            m_Unflushed = false;
            if (m_Host != nullptr)
                enet_host_flush(m_Host);
        }
    }

    void StopSender()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // No thread was started, or it has been joined already.
            if (!m_Sender.joinable())
                return;
            m_StopSender = true;
        }
        m_Wake.notify_all();
        // The lock was released at the end of the block above, so the sender can take it and
        // return.
        m_Sender.join();
    }

    void DropReady()
    {
        for (Packet* packet : m_Ready)
            DeallocatePacket(packet);
        m_Ready.clear();
    }

    // Null while the peer is not running.
    ENetHost* m_Host = nullptr;
    SystemAddress m_Own;
    NetworkGUID m_GUID;
    int m_Max = 0;
    std::string m_Password;
    std::vector<Connection> m_Connections;
    // Owns its packets until Receive hands them out.
    std::deque<Packet*> m_Ready;
    // Guards the host and everything above against the sender thread.
    mutable std::mutex m_Lock;
    // Used with m_Lock; signalled by Send and StopSender.
    std::condition_variable m_Wake;
    std::thread m_Sender;
    bool m_Unflushed = false;
    bool m_StopSender = false;

public:
    // The host's socket; -1 without a host.
    int Socket() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Host != nullptr ? int(m_Host->socket) : -1;
    }
    // Whether a packet already taken off the socket waits for Receive.
    bool HasReady() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return !m_Ready.empty();
    }
};
} // namespace

std::unique_ptr<NetworkPeer> CreateEnetPeer()
{
    return std::make_unique<EnetPeer>();
}

// Waits until one of the peers has something to receive. It reads nothing itself, so the caller
// still has to call Receive.
bool WaitForEnetTraffic(const std::vector<NetworkPeer*>& peers, int boundMs)
{
    std::vector<pollfd> sockets;
    for (NetworkPeer* peer : peers)
        if (auto* enet = dynamic_cast<EnetPeer*>(peer))
        {
            // A packet already off the socket would not wake the poll, so it is looked for first.
            if (enet->HasReady())
                return true;
            if (enet->Socket() >= 0)
                sockets.push_back(pollfd{enet->Socket(), POLLIN, 0});
        }
    // Without a socket to watch it returns at once instead of sleeping for the whole bound.
    if (sockets.empty())
        return false;
    // A time-out gives 0 and an error -1, and both answer false. A negative bound waits without
    // limit.
    return ::poll(sockets.data(), nfds_t(sockets.size()), boundMs) > 0;
}
} // namespace NetKit
