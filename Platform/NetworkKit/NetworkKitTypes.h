#pragma once
#include <cstdint>
#include <string>

// The vocabulary of the network kit: addresses, peer identities, send
// parameters and the identifiers of the messages the kit itself produces.
namespace NetKit
{
// An IPv4 system address: the address in host byte order and the port.
struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    bool operator==(const SystemAddress& o) const { return binaryAddress == o.binaryAddress && port == o.port; }
    bool operator!=(const SystemAddress& o) const { return !(*this == o); }
    bool operator<(const SystemAddress& o) const
    {
        return binaryAddress < o.binaryAddress || (binaryAddress == o.binaryAddress && port < o.port);
    }
    bool IsUnassigned() const { return binaryAddress == 0xFFFFFFFFu && port == 0xFFFF; }
    // "a.b.c.d:port"; ToString(false) leaves the port out.
    std::string ToString(bool withPort = true) const;
};

inline constexpr SystemAddress kUnassignedSystemAddress{};

// "a.b.c.d" and a port.
SystemAddress MakeAddress(const char* dotted, uint16_t port);
// Dotted decimal only; false for anything else.
bool ParseIPv4(const std::string& text, uint32_t& addressOut);

// A peer's identity, chosen at start-up and exchanged when two peers
// connect; the index is the peer's slot on the side that holds it.
struct NetworkGUID
{
    uint64_t g = 0xFFFFFFFFFFFFFFFFull;
    uint16_t systemIndex = 0xFFFF;

    bool operator==(const NetworkGUID& o) const { return g == o.g; }
    bool operator!=(const NetworkGUID& o) const { return g != o.g; }
    bool IsUnassigned() const { return g == 0xFFFFFFFFFFFFFFFFull; }
    std::string ToString() const;
};

inline constexpr NetworkGUID kUnassignedGUID{};

enum PacketPriority : int
{
    kPriorityImmediate = 0,
    kPriorityHigh = 1,
    kPriorityMedium = 2,
    kPriorityLow = 3,
};

enum PacketReliability : int
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
    kReliableSequenced = 4,
};

// Ordering channels a peer keeps apart.
inline constexpr int kOrderingChannels = 32;

enum ConnectionState : int
{
    kIsPending = 0,
    kIsConnecting = 1,
    kIsConnected = 2,
    kIsDisconnecting = 3,
    kIsNotConnected = 4,
};

// First bytes of the packets the kit hands up, and of its own messages.
enum MessageIdentifier : uint8_t
{
    kIdInternalPing = 1,
    kIdRemoteProcedureCall = 11,
    kIdConnectionRequestAccepted = 14,
    kIdConnectionAttemptFailed = 15,
    kIdAlreadyConnected = 16,
    kIdNewIncomingConnection = 17,
    kIdNoFreeIncomingConnections = 18,
    kIdDisconnectionNotification = 19,
    kIdConnectionLost = 20,
    kIdRSAPublicKeyMismatch = 21,
    kIdConnectionBanned = 22,
    kIdInvalidPassword = 23,
    kIdModifiedPacket = 26,
    kIdTimestamp = 27,
    kIdPong = 28,
    kIdNatTargetNotConnected = 69,
    kIdNatTargetUnresponsive = 70,
    kIdNatConnectionToTargetLost = 71,
    kIdNatAlreadyInProgress = 72,
    kIdNatPunchthroughFailed = 73,
    kIdNatPunchthroughSucceeded = 74,
    kIdDatabaseQueryRequest = 75,
    kIdDatabaseUpdateRow = 76,
    kIdDatabaseRemoveRow = 77,
    kIdDatabaseQueryReply = 78,
    kIdDatabaseUnknownTable = 79,
    kIdDatabaseIncorrectPassword = 80,
    kIdNatTypeDetectionResult = 108,
    // The first identifier free for the kit's users.
    kIdUserPacketEnum = 127,
};

// The connection events only a transport reports (14 to 23, 26). A remote
// system's data that starts with one of them never passes: it could end or
// fake a connection in the receiver's eyes.
inline bool IsTransportEventIdentifier(uint8_t identifier)
{
    return (identifier >= kIdConnectionRequestAccepted && identifier <= kIdInvalidPassword) ||
           identifier == kIdModifiedPacket;
}

// One received packet: owned by the peer that handed it out until it is
// given back with DeallocatePacket.
struct Packet
{
    SystemAddress systemAddress;
    NetworkGUID guid;
    uint32_t length = 0;
    uint32_t bitSize = 0;
    uint8_t* data = nullptr;
};
} // namespace NetKit
