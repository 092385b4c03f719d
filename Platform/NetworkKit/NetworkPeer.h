#pragma once
#include <cstdint>
#include <map>
#include <string>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/NetworkKitTypes.h"

namespace NetKit
{
// What a named RPC's handler receives.
struct RPCParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    uint64_t remoteTimestamp = 0;
    const char* functionName = "";
    void* userData = nullptr;
};

using RPCHandler = void (*)(RPCParameters* parameters);

// How long the kit waits on a connect, and how often it asks: the peer gives
// up after attempts × interval without an answer (identifier 15).
struct ConnectOptions
{
    int attempts = 12;
    int intervalMs = 500;
};

// One endpoint of the kit. The transports implement every operation of the
// peer itself; the named RPCs are built here, over Send, the same for all of
// them.
//
// Connecting: the connecting side gets 14 when the other side accepted, 15
// when nobody answered, 16 when the other side holds a connection from it
// already, 18 when it is full and 23 when the password did not match; the
// accepting side gets 17. A connection closed with notice gives 19 on the
// other side, one that went silent 20. Received packets stay the peer's
// until DeallocatePacket.
class NetworkPeer
{
public:
    virtual ~NetworkPeer() = default;

    // Listens on `port` of the loopback address (0: any free port) and
    // accepts up to `maxConnections`. False when the address is refused or
    // taken.
    virtual bool Startup(int maxConnections, uint16_t port) = 0;
    virtual bool IsActive() const = 0;
    // Closes every connection (with notice), waiting up to `blockMs` for the
    // notices to leave, and stops; the received packets not yet taken go.
    virtual void Shutdown(int blockMs, int orderingChannel, PacketPriority priority) = 0;

    // False when the call itself fails (not started, a host the policy
    // refuses or that does not resolve, a connection to it under way).
    virtual bool Connect(const std::string& host, uint16_t port, const std::string& password,
                         const ConnectOptions& options) = 0;
    virtual void CloseConnection(const SystemAddress& target, bool sendNotice, int orderingChannel,
                                 PacketPriority priority) = 0;
    virtual ConnectionState GetConnectionState(const SystemAddress& target) const = 0;
    virtual int NumberOfConnections() const = 0;
    virtual int MaximumNumberOfPeers() const = 0;

    // With `broadcast`, to every connected system but `target` (which may be
    // unassigned); else to `target` alone. False when nothing could go, and
    // for data that starts with a connection event's identifier.
    virtual bool Send(const uint8_t* data, size_t length, PacketPriority priority, PacketReliability reliability,
                      int orderingChannel, const SystemAddress& target, bool broadcast) = 0;
    virtual Packet* Receive() = 0;
    virtual void DeallocatePacket(Packet* packet) = 0;

    virtual void SetIncomingPassword(const std::string& password) = 0;
    virtual std::string GetIncomingPassword() const = 0;

    // This peer's own address as others on the machine reach it.
    virtual SystemAddress GetInternalID() const = 0;
    virtual NetworkGUID GetMyGUID() const = 0;
    // The GUID a connected system gave; unassigned for any other address.
    virtual NetworkGUID GetGuidFromSystemAddress(const SystemAddress& address) const = 0;

    // The peer's clock in milliseconds (the virtual network's test clock for
    // its peers).
    virtual uint64_t GetTimeMS() const = 0;

    bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, int orderingChannel,
              const SystemAddress& target, bool broadcast)
    {
        return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, orderingChannel, target,
                    broadcast);
    }

    // Named RPCs. A call travels as identifier 11, the name, the sender's
    // clock and the parameter bits; DispatchRPC runs the handler the name was
    // registered with and answers an error text, empty on success. A relay
    // passes the original sender's clock as `timestamp`; null is this peer's
    // clock now.
    void RegisterRPC(const std::string& name, RPCHandler handler, void* userData = nullptr);
    void UnregisterRPC(const std::string& name);
    bool IsRPCRegistered(const std::string& name) const { return m_RPCs.count(name) != 0; }
    bool RPC(const std::string& name, const uint8_t* bits, uint32_t bitCount, PacketPriority priority,
             PacketReliability reliability, int orderingChannel, const SystemAddress& target, bool broadcast,
             const uint64_t* timestamp = nullptr);
    bool RPC(const std::string& name, const BitStream& parameters, PacketPriority priority,
             PacketReliability reliability, int orderingChannel, const SystemAddress& target, bool broadcast,
             const uint64_t* timestamp = nullptr)
    {
        return RPC(name, parameters.GetData(), uint32_t(parameters.GetNumberOfBitsUsed()), priority, reliability,
                   orderingChannel, target, broadcast, timestamp);
    }
    // The same call wrapped for a relay: `wrapperId`, the final receiver's
    // address in the kit's form, then the RPC message, sent to `proxy`.
    bool RPCThroughProxy(const std::string& name, const BitStream& parameters, PacketPriority priority,
                         PacketReliability reliability, int orderingChannel, const SystemAddress& proxy,
                         uint8_t wrapperId, const SystemAddress& finalReceiver, const uint64_t* timestamp = nullptr);
    std::string DispatchRPC(const uint8_t* data, size_t length, const SystemAddress& sender);

private:
    struct Registration
    {
        RPCHandler handler;
        void* userData;
    };
    void WriteRPCMessage(BitStream& out, const std::string& name, const uint8_t* bits, uint32_t bitCount,
                         const uint64_t* timestamp) const;

    std::map<std::string, Registration> m_RPCs;
};

// An RPC name travels as a byte count and bytes.
inline constexpr size_t kMaxRPCNameLength = 255;
// The longest parameter stream an RPC carries.
inline constexpr uint32_t kMaxRPCParameterBits = 8u * 1024u * 1024u;

// A system address inside a message: the complement of the address as 32
// bits, then the port as 16.
void WriteSystemAddress(BitStream& stream, const SystemAddress& address);
bool ReadSystemAddress(BitStream& stream, SystemAddress& address);

// Host names: only what the network policy allows, and only to addresses it
// allows; "localhost" and IPv4 literals start no lookup.
bool ResolveHostAddress(const std::string& host, uint32_t& addressOut);

// A packet the transports hand out: its bytes copied, freed with FreePacket.
Packet* AllocatePacket(const SystemAddress& from, const NetworkGUID& guid, const uint8_t* data, size_t length);
void FreePacket(Packet* packet);

// The kit's clock, in milliseconds from an arbitrary start.
uint64_t GetTimeMS();
} // namespace NetKit
