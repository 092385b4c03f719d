// Answers from a master server are outside input: host-list replies in the
// table format (78), row identifiers (200), redirects (201), messages (202)
// and any other bytes reach a hosting server's lobby (through the network
// manager's peer, registered with the master server) and a client's lobby
// (through its query peer), each from the master server's address. Nothing
// may crash or read outside a packet; a host list holds at most 1024 hosts,
// each address at most 16 characters, and a redirect never moves either
// lobby to an address the network policy refuses.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Platform/Host/NetworkPolicy.h"
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
void Ignore(void*, const char*, bool, int32_t) {}

const uint8_t kIdentifiers[] = {78, 200, 201, 202, 14, 15, 16, 19, 20, 22, 79, 80};

void Check(const MasterServerInterface& lobby)
{
    if (lobby.GetHostList().size() > MasterServerInterface::kMaxHostRows)
        abort();
    for (const HostData& host : lobby.GetHostList())
        for (const std::string& ip : host.IP)
            if (ip.empty() || ip.size() > 16)
                abort();
    const NetKit::SystemAddress master = lobby.GetMasterServerAddress();
    if (master.binaryAddress != 0 && !NetworkPolicy::AllowsHost(master.ToString(false)))
        abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NetKit::VirtualNetwork network;
    std::unique_ptr<NetKit::NetworkPeer> masterPeer = network.CreatePeer("127.0.0.1");
    if (!masterPeer->Startup(8, MasterServerInterface::kDefaultPort))
        abort();
    NetworkManager server(network.CreatePeer("127.0.0.1"));
    NetworkManager client(network.CreatePeer("127.0.0.2"));
    server.SetMessageObserver(&Ignore, nullptr);
    client.SetMessageObserver(&Ignore, nullptr);
    MasterServerInterface serverLobby(network.CreatePeer("127.0.0.1"));
    MasterServerInterface clientLobby(network.CreatePeer("127.0.0.2"));
    serverLobby.SetNetworkManager(&server);
    clientLobby.SetNetworkManager(&client);
    serverLobby.SetMasterServerHost("127.0.0.1");
    clientLobby.SetMasterServerHost("127.0.0.1");
    if (!server.StartServer(4, 25000))
        abort();
    serverLobby.RegisterHost("fuzz", "Fuzz game", "");
    clientLobby.QueryHostList("fuzz");
    for (int frame = 0; frame < 3; ++frame)
    {
        while (NetKit::Packet* packet = masterPeer->Receive())
            masterPeer->DeallocatePacket(packet);
        server.NetworkUpdate();
        serverLobby.NetworkUpdate();
        clientLobby.NetworkUpdate();
    }
    if (!serverLobby.IsRegistered() || !clientLobby.GetQueryPeer().IsActive())
        abort();

    // Each packet: a control byte (bit 0: to the client's query peer, else
    // to the server's peer; bit 1: the first byte taken from the lobby's
    // identifiers by the next byte, else given as is), a length byte, then
    // that many bytes (what is left when fewer remain).
    size_t at = 0;
    while (at + 2 <= size)
    {
        const uint8_t control = data[at++];
        size_t length = data[at++];
        std::vector<uint8_t> bytes;
        if ((control & 2) != 0 && at < size)
            bytes.push_back(kIdentifiers[data[at++] % sizeof(kIdentifiers)]);
        if (length > size - at)
            length = size - at;
        bytes.insert(bytes.end(), data + at, data + at + length);
        at += length;
        if (bytes.empty())
            continue;
        const bool toClient = (control & 1) != 0;
        MasterServerInterface& lobby = toClient ? clientLobby : serverLobby;
        const NetKit::SystemAddress to =
            toClient ? clientLobby.GetQueryPeer().GetInternalID() : server.GetPeer().GetInternalID();
        if (!to.IsUnassigned())
            network.Inject(to, lobby.GetMasterServerAddress(), bytes.data(), bytes.size());
        network.AdvanceTime(700);
        server.NetworkUpdate();
        serverLobby.NetworkUpdate();
        client.NetworkUpdate();
        clientLobby.NetworkUpdate();
        Check(serverLobby);
        Check(clientLobby);
    }
    return 0;
}
