/*
 * Holds the parts of the kit that don't depend on a transport: addresses as text and on the wire,
 * host look-up under the network policy, packet memory, and remote calls. An outgoing call is laid
 * out by WriteRPCMessage and leaves through the peer's Send; an incoming one goes to DispatchRPC,
 * which checks the same layout and runs the handler registered under its name.
 */
#include "Platform/NetworkKit/NetworkPeer.h"
#include <arpa/inet.h>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>
#include "Platform/Host/NetworkPolicy.h"
#include "Runtime/Core/MemoryManager.h"

namespace NetKit
{
std::string SystemAddress::ToString(bool withPort) const
{
    char text[32];
    const uint32_t a = binaryAddress;
    if (withPort)
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255, port);
    else
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
    return text;
}

bool ParseIPv4(const std::string& text, uint32_t& addressOut)
{
    in_addr parsed{};
    // inet_pton returns 1 only for a full dotted address; otherwise `addressOut` keeps its old
    // value.
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return false;
    addressOut = ntohl(parsed.s_addr);
    return true;
}

// Text that doesn't parse leaves the port unset too, so the result is unassigned as a whole.
SystemAddress MakeAddress(const char* dotted, uint16_t port)
{
    SystemAddress address;
    uint32_t value = 0;
    if (ParseIPv4(dotted, value))
    {
        address.binaryAddress = value;
        address.port = port;
    }
    return address;
}

std::string NetworkGUID::ToString() const
{
    if (IsUnassigned())
        return "UNASSIGNED_NETWORK_GUID";
    char text[32];
    std::snprintf(text, sizeof(text), "%" PRIu64, g);
    return text;
}

void WriteSystemAddress(BitStream& stream, const SystemAddress& address)
{
    stream.Write(uint32_t(~address.binaryAddress));
    stream.Write(address.port);
}

bool ReadSystemAddress(BitStream& stream, SystemAddress& address)
{
    // 32 bits of address and 16 of port: checking both at once means a short stream leaves
    // `address` untouched.
    if (stream.GetNumberOfUnreadBits() < 48)
        return false;
    uint32_t complemented = 0;
    uint16_t port = 0;
    stream.Read(complemented);
    stream.Read(port);
    address.binaryAddress = ~complemented;
    address.port = port;
    return true;
}

bool ResolveHostAddress(const std::string& host, uint32_t& addressOut)
{
    // The policy comes first, so a refused name never reaches the resolver.
    if (!NetworkPolicy::AllowsHost(host))
        return false;
    if (host == "localhost" || host == "localhost.")
    {
        addressOut = 0x7F000001u;
        return true;
    }
    uint32_t literal = 0;
    if (ParseIPv4(host, literal))
    {
        addressOut = literal;
        return true;
    }
    // A name the setting added: the first IPv4 answer the policy allows.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0)
        return false;
    bool found = false;
    for (addrinfo* r = results; r != nullptr && !found; r = r->ai_next)
    {
        // An allowed name may still resolve to an address that isn't, so each answer is checked on
        // its own and refused ones are passed over.
        if (r->ai_family != AF_INET || !NetworkPolicy::AllowsAddress(r->ai_addr, r->ai_addrlen, host))
            continue;
        addressOut = ntohl(reinterpret_cast<const sockaddr_in*>(r->ai_addr)->sin_addr.s_addr);
        found = true;
    }
    freeaddrinfo(results);
    return found;
}

// Copies the bytes, so the caller keeps its buffer. The packet must go back through FreePacket,
// which uses the same memory label.
Packet* AllocatePacket(const SystemAddress& from, const NetworkGUID& guid, const uint8_t* data, size_t length)
{
    Packet* packet = TEVLO_NEW(Packet, kMemNetwork)();
    packet->systemAddress = from;
    packet->guid = guid;
    packet->length = uint32_t(length);
    packet->bitSize = uint32_t(length * 8);
    // At least one byte is requested, so an empty packet also has a block of its own to free.
    packet->data = static_cast<uint8_t*>(TEVLO_MALLOC(kMemNetwork, length == 0 ? 1 : length));
    if (length != 0)
        std::memcpy(packet->data, data, length);
    return packet;
}

void FreePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    // The data goes first, as its pointer lives in the packet.
    TEVLO_FREE(kMemNetwork, packet->data);
    TEVLO_DELETE(packet, kMemNetwork);
}

uint64_t GetTimeMS()
{
    using namespace std::chrono;
    // The steady clock doesn't jump when the wall clock is set, but its start is arbitrary: use
    // the values for differences, not as dates.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void NetworkPeer::RegisterRPC(const std::string& name, RPCHandler handler, void* userData)
{
    if (name.empty() || name.size() > kMaxRPCNameLength || handler == nullptr)
        return;
    // Registering a name again replaces its handler and user data.
    m_RPCs[name] = Registration{handler, userData};
}

void NetworkPeer::UnregisterRPC(const std::string& name)
{
    m_RPCs.erase(name);
}

// Checks nothing itself: both callers bound the name and the bit count first, and the name's
// length has to fit its single byte.
void NetworkPeer::WriteRPCMessage(BitStream& out, const std::string& name, const uint8_t* bits,
                                  uint32_t bitCount, const uint64_t* timestamp) const
{
    out.Write(uint8_t(kIdRemoteProcedureCall));
    out.Write(uint8_t(name.size()));
    out.WriteBytes(name.data(), name.size());
    out.Write(timestamp != nullptr ? *timestamp : GetTimeMS());
    out.Write(bitCount);
    if (bitCount != 0)
        out.WriteBitsFrom(bits, bitCount);
}

bool NetworkPeer::RPC(const std::string& name, const uint8_t* bits, uint32_t bitCount, PacketPriority priority,
                      PacketReliability reliability, int orderingChannel, const SystemAddress& target, bool broadcast,
                      const uint64_t* timestamp)
{
    if (name.empty() || name.size() > kMaxRPCNameLength || bitCount > kMaxRPCParameterBits)
        return false;
    BitStream message;
    WriteRPCMessage(message, name, bits, bitCount, timestamp);
    return Send(message, priority, reliability, orderingChannel, target, broadcast);
}

bool NetworkPeer::RPCThroughProxy(const std::string& name, const BitStream& parameters, PacketPriority priority,
                                  PacketReliability reliability, int orderingChannel, const SystemAddress& proxy,
                                  uint8_t wrapperId, const SystemAddress& finalReceiver, const uint64_t* timestamp)
{
    const uint32_t bitCount = uint32_t(parameters.GetNumberOfBitsUsed());
    if (name.empty() || name.size() > kMaxRPCNameLength || bitCount > kMaxRPCParameterBits)
        return false;
    BitStream message;
    // The wrapper takes 7 whole bytes (1 of identifier, 6 of address), so the call behind it still
    // starts on a byte boundary, as DispatchRPC needs once they are stripped.
    message.Write(wrapperId);
    WriteSystemAddress(message, finalReceiver);
    WriteRPCMessage(message, name, parameters.GetData(), bitCount, timestamp);
    return Send(message, priority, reliability, orderingChannel, proxy, false);
}

// Returns an empty string when a handler ran, otherwise the reason none did.
std::string NetworkPeer::DispatchRPC(const uint8_t* data, size_t length, const SystemAddress& sender)
{
    // The header is whole bytes (identifier, name length, name, 64-bit
    // timestamp, 32-bit bit count, big-endian), so it is read in place.
    if (data == nullptr || length < 2 || data[0] != kIdRemoteProcedureCall || data[1] == 0)
        return "Malformed RPC packet: no name";
    const size_t nameLength = data[1];
    if (length - 2 < nameLength)
        return "Malformed RPC packet: the name is cut short";
    char name[kMaxRPCNameLength + 1];
    std::memcpy(name, data + 2, nameLength);
    name[nameLength] = '\0';
    // For a 3-letter name this is 2 + 3 + 8 + 4 = 17 bytes, and the parameters start at byte 17.
    const size_t header = 2 + nameLength + 8 + 4;
    if (length < header)
        return std::string("Malformed RPC packet for '") + name + "': its parameters are cut short";
    uint64_t timestamp = 0;
    for (size_t i = 0; i < 8; ++i)
        timestamp = (timestamp << 8) | data[2 + nameLength + i];
    uint32_t bitCount = 0;
    for (size_t i = 0; i < 4; ++i)
        bitCount = (bitCount << 8) | data[2 + nameLength + 8 + i];
    // Refuses a count larger than the bytes behind the header: 2 bytes carry at most 16 bits.
    // Surplus bytes are ignored.
    if (bitCount > (length - header) * 8)
        return std::string("Malformed RPC packet for '") + name + "': its parameters are cut short";
    auto found = m_RPCs.find(std::string(name, nameLength));
    if (found == m_RPCs.end())
        return std::string("Unknown RPC '") + name + "': no handler is registered under that name";
    // The handler reads its parameters from byte 0 of a buffer of their own,
    // with the bits past them clear.
    const size_t bytes = (size_t(bitCount) + 7) / 8;
    // Parameters of up to 256 bytes stay on the stack, and only longer ones allocate.
    uint8_t small[256];
    std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemNetwork>> large;
    uint8_t* parameters = small;
    if (bytes > sizeof(small))
    {
        large.resize(bytes);
        parameters = large.data();
    }
    if (bytes != 0)
    {
        std::memcpy(parameters, data + header, bytes);
        // With 13 bits, 2 bytes are copied and the mask is 0xF8, which keeps the last byte's top 5
        // bits.
        if ((bitCount & 7) != 0)
            parameters[bytes - 1] &= uint8_t(0xFFu << (8 - (bitCount & 7)));
    }
    // The name and parameter buffers end with this function, so a handler must copy what it wants
    // to keep.
    RPCParameters call;
    call.input = parameters;
    call.numberOfBitsOfData = bitCount;
    call.sender = sender;
    call.remoteTimestamp = timestamp;
    call.functionName = name;
    call.userData = found->second.userData;
    found->second.handler(&call);
    return std::string();
}
} // namespace NetKit
