// Packets from the network are outside input: packets of any identifier and
// any bytes reach a server and a client network manager, each already joined
// over the virtual network, from the listed player (or the server) and from
// a sender never connected. Nothing may crash or read outside a packet, and
// the server lists no more players than the kit has connections.
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
void Ignore(void*, const char*, bool, int32_t) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NetKit::VirtualNetwork network;
    NetworkManager server(network.CreatePeer("127.0.0.1"));
    NetworkManager client(network.CreatePeer("127.0.0.2"));
    server.SetMessageObserver(&Ignore, nullptr);
    client.SetMessageObserver(&Ignore, nullptr);
    if (!server.StartServer(4, 25000) || client.Connect("127.0.0.1", 25000, "") != 0)
        abort();
    for (int frame = 0; frame < 4; ++frame)
    {
        server.NetworkUpdate();
        client.NetworkUpdate();
    }
    if (!client.IsClient())
        abort();
    const NetKit::SystemAddress stranger = NetKit::MakeAddress("127.0.0.66", 4321);

    // Each packet: a control byte (bit 0: to the client; bit 1: from the
    // stranger), a length byte, then that many bytes (what is left when
    // fewer remain). A first byte taken from the engine's identifiers makes
    // the handlers' paths easy to reach.
    size_t at = 0;
    while (at + 2 <= size)
    {
        const uint8_t control = data[at];
        size_t length = data[at + 1];
        at += 2;
        if (length > size - at)
            length = size - at;
        std::vector<uint8_t> bytes(data + at, data + at + length);
        at += length;
        if (!bytes.empty() && (control & 4) != 0)
            bytes[0] = uint8_t(127 + bytes[0] % 10);
        NetworkManager& target = (control & 1) != 0 ? client : server;
        const NetKit::SystemAddress from = (control & 2) != 0 ? stranger
                                           : (control & 1) != 0 ? server.GetPeer().GetInternalID()
                                                                : client.GetPeer().GetInternalID();
        network.Inject(target.GetPeer().GetInternalID(), from, bytes.data(), bytes.size());
        target.NetworkUpdate();
        if (server.GetPlayerCount() > server.GetPeer().NumberOfConnections())
            abort();
    }
    return 0;
}
