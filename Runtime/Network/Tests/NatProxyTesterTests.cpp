#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Platform/NetworkKit/NatPlugins.h"
#include "Platform/Host/NetworkPolicy.h"
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/TestMain/LogCapture.h"

using NetKit::BitStream;
using NetKit::SystemAddress;

namespace
{
const bool g_NatClassesRegistered = (RegisterNetworkClasses(), true);

struct NatHeard
{
    std::vector<std::string> messages;
    static void Observe(void* context, const char* message, bool hasArgument, int32_t argument)
    {
        static_cast<NatHeard*>(context)->messages.push_back(
            hasArgument ? std::string(message) + " " + std::to_string(argument) : std::string(message));
    }
};

std::vector<uint8_t> BytesOf(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// A facilitator on the virtual network. It knows the peers connected to it
// by their GUIDs; a punch-through request is answered as `outcome` says:
// the target missing (69), the connection to it lost (71), the attempt
// failed on both sides (73), or done, each side then hearing 74 from the
// other's own address.
struct FakeFacilitator
{
    enum Outcome
    {
        kSucceed,
        kFail,
        kLose
    };
    NetKit::VirtualNetwork& network;
    std::unique_ptr<NetKit::NetworkPeer> peer;
    std::map<uint64_t, std::pair<SystemAddress, NetKit::NetworkGUID>> connected;
    Outcome outcome = kSucceed;
    int requests = 0;

    explicit FakeFacilitator(NetKit::VirtualNetwork& net) : network(net), peer(net.CreatePeer("127.0.0.1"))
    {
        EXPECT_TRUE(peer->Startup(16, NetworkManager::kDefaultFacilitatorPort));
    }
    SystemAddress Address() const { return peer->GetInternalID(); }

    void Pump()
    {
        while (NetKit::Packet* packet = peer->Receive())
        {
            const SystemAddress from = packet->systemAddress;
            if (packet->data[0] == NetKit::kIdNewIncomingConnection)
                connected[packet->guid.g] = {from, packet->guid};
            BitStream in(packet->data, packet->length);
            NetKit::NetworkGUID target;
            if (packet->data[0] == NetKit::kIdNatPunchthroughRequest && NetKit::ReadPunchthroughRequest(in, target))
            {
                ++requests;
                Answer(from, packet->guid, target);
            }
            peer->DeallocatePacket(packet);
        }
    }

    void Answer(const SystemAddress& from, const NetKit::NetworkGUID& fromGUID, const NetKit::NetworkGUID& target)
    {
        BitStream out;
        auto found = connected.find(target.g);
        if (found == connected.end() || outcome == kLose)
        {
            out.Write(uint8_t(found == connected.end() ? NetKit::kIdNatTargetNotConnected
                                                       : NetKit::kIdNatConnectionToTargetLost));
            out.Write(target.g);
            peer->Send(out, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, from, false);
            return;
        }
        const auto [targetAddress, targetGUID] = found->second;
        if (outcome == kFail)
        {
            for (bool initiator : {true, false})
            {
                BitStream failed;
                failed.Write(uint8_t(NetKit::kIdNatPunchthroughFailed));
                failed.WriteBit(initiator);
                peer->Send(failed, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, initiator ? from : targetAddress,
                           false);
            }
            return;
        }
        const uint8_t toInitiator[] = {NetKit::kIdNatPunchthroughSucceeded, 1};
        const uint8_t toTarget[] = {NetKit::kIdNatPunchthroughSucceeded, 0};
        network.Inject(from, targetAddress, toInitiator, 2, targetGUID);
        network.Inject(targetAddress, from, toTarget, 2, fromGUID);
    }
};

// A hosting server and a client that reaches it by punch-through, both
// connected to the facilitator.
struct NatGame
{
    NetKit::VirtualNetwork network;
    FakeFacilitator facilitator{network};
    NetworkManager server{network.CreatePeer("127.0.0.1")};
    NetworkManager client{network.CreatePeer("127.0.0.2")};
    NatHeard serverHeard, clientHeard;

    NatGame()
    {
        server.SetMessageObserver(&NatHeard::Observe, &serverHeard);
        client.SetMessageObserver(&NatHeard::Observe, &clientHeard);
        EXPECT_TRUE(server.StartServer(8, 25000));
        for (NetworkManager* m : {&server, &client})
            m->SetFacilitatorAddress(facilitator.Address());
        EXPECT_TRUE(server.GetPeer().Connect("127.0.0.1", NetworkManager::kDefaultFacilitatorPort, "", {}));
        Frames();
        for (NetworkManager* m : {&server, &client})
            m->SetDebugLevel(1);
    }

    // What the script side does to reach the server through the facilitator.
    void StartPunchThrough(const NetKit::NetworkGUID& target)
    {
        client.SetUseNAT(true);
        client.SetNATTarget(target);
        client.SetNATConnectPending(true);
        if (!client.GetPeer().IsActive())
        {
            EXPECT_TRUE(client.GetPeer().Startup(4, 0));
        }
        EXPECT_TRUE(client.GetPeer().Connect("127.0.0.1", NetworkManager::kDefaultFacilitatorPort, "", {}));
    }

    void Frames(int count = 4)
    {
        for (int i = 0; i < count; ++i)
        {
            facilitator.Pump();
            server.NetworkUpdate();
            client.NetworkUpdate();
        }
    }
};
} // namespace

TEST(NatPunchThrough, TheFacilitatorsSuccessConnectsTheClientToItsTarget)
{
    NatGame game;
    LogCapture log;
    const NetKit::NetworkGUID target = game.server.GetPeer().GetMyGUID();
    game.StartPunchThrough(target);
    game.Frames(8);
    EXPECT_EQ(game.facilitator.requests, 1);
    EXPECT_TRUE(log.Contains("Doing NAT punch through to " + target.ToString() + " using 127.0.0.1:50005\n"));
    EXPECT_TRUE(log.Contains("Successfully performed NAT punchthrough to 127.0.0.1:25000\n"));
    EXPECT_TRUE(log.Contains("Successfully accepted NAT punchthrough connection from 127.0.0.2:"));
    ASSERT_TRUE(game.client.IsClient());
    EXPECT_EQ(game.client.GetOwnPlayerID(), 1);
    EXPECT_FALSE(game.client.IsNATConnectPending());
    EXPECT_FALSE(game.client.UsesNAT()) << "the connect the punch-through led to ends the use of NAT";
    EXPECT_FALSE(game.client.GetNATClient().IsAttached());
    // A done connect does not time out later.
    game.network.AdvanceTime(7000);
    game.Frames();
    EXPECT_EQ(game.clientHeard.messages, (std::vector<std::string>{"OnConnectedToServer"}));
    EXPECT_EQ(game.serverHeard.messages, (std::vector<std::string>{"OnPlayerConnected 1"}));
}

TEST(NatPunchThrough, FailuresReachScriptsAndAPendingConnectTimesOutAfterFiveSeconds)
{
    const struct
    {
        const char* what;
        FakeFacilitator::Outcome outcome;
        bool knownTarget;
        std::string clientLogged;
        std::vector<std::string> clientHeard;
        const char* serverLogged;
    } rows[] = {
        {"target not connected", FakeFacilitator::kSucceed, false, "not connected to NAT facilitator 127.0.0.1:50005\n",
         {"OnFailedToConnect 69"}, nullptr},
        {"connection to the target lost", FakeFacilitator::kLose, true, "Connection to target ", {"OnFailedToConnect 71"},
         nullptr},
        {"attempt failed", FakeFacilitator::kFail, true, "Initiating NAT punchthrough attempt to target ",
         {"OnFailedToConnect 73"}, "Receiving NAT punchthrough attempt from target "},
    };
    for (const auto& row : rows)
    {
        NatGame game;
        game.facilitator.outcome = row.outcome;
        LogCapture log;
        NetKit::NetworkGUID target = game.server.GetPeer().GetMyGUID();
        if (!row.knownTarget)
            target.g ^= 0x1234;
        game.StartPunchThrough(target);
        game.Frames();
        EXPECT_TRUE(log.Contains(row.clientLogged)) << row.what;
        EXPECT_EQ(game.clientHeard.messages, row.clientHeard) << row.what;
        if (row.serverLogged != nullptr)
        {
            EXPECT_TRUE(log.Contains(row.serverLogged)) << row.what;
        }
        EXPECT_TRUE(game.serverHeard.messages.empty()) << row.what << ": the target side tells no script";
        EXPECT_FALSE(game.client.IsClient());

        // Nothing answered the pending connect: after more than 5 s it fails.
        game.network.AdvanceTime(5000);
        game.Frames(1);
        EXPECT_EQ(game.clientHeard.messages.size(), 1u) << row.what << ": not at 5 s";
        game.network.AdvanceTime(1000);
        LogCapture timeout;
        game.Frames(1);
        EXPECT_TRUE(timeout.Contains("Unable to connect internally to NAT target(s), no response.")) << row.what;
        EXPECT_EQ(game.clientHeard.messages.back(), "OnFailedToConnect -5") << row.what;
        EXPECT_FALSE(game.client.IsNATConnectPending());
        game.Frames();
        EXPECT_EQ(game.clientHeard.messages.size(), 2u) << row.what << ": once";
    }
}

// Success and pong lead to a connect only from the target being waited for.
TEST(NatPunchThrough, OnlyTheAwaitedTargetCompletesTheConnect)
{
    NatGame game;
    LogCapture log;
    const NetKit::NetworkGUID target = game.server.GetPeer().GetMyGUID();
    game.client.SetNATTarget(target);
    ASSERT_TRUE(game.client.GetPeer().Startup(4, 0));
    const SystemAddress clientAddress = game.client.GetPeer().GetInternalID();
    const SystemAddress stranger = NetKit::MakeAddress("127.0.0.66", 4000);
    NetKit::NetworkGUID strangerGUID;
    strangerGUID.g = 77;
    const uint8_t success[] = {NetKit::kIdNatPunchthroughSucceeded, 1};
    const uint8_t pong[] = {NetKit::kIdPong};

    // Not pending: neither connects; the pong is a plain log line at any
    // debug level.
    game.client.SetDebugLevel(0);
    game.network.Inject(clientAddress, game.server.GetPeer().GetInternalID(), success, 2, target);
    game.network.Inject(clientAddress, game.server.GetPeer().GetInternalID(), pong, 1, target);
    game.Frames();
    EXPECT_TRUE(log.Contains("Received pong from"));
    EXPECT_EQ(game.client.GetPeer().GetConnectionState(game.server.GetPeer().GetInternalID()), NetKit::kIsNotConnected);

    // Pending: a stranger's success and pong are refused.
    game.client.SetNATConnectPending(true);
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>(success, success + 2), std::vector<uint8_t>(pong, pong + 1)})
    {
        log.Clear();
        game.network.Inject(clientAddress, stranger, bytes.data(), bytes.size(), strangerGUID);
        game.Frames(1);
        EXPECT_TRUE(log.Contains("which is not the NAT target being connected to"));
        EXPECT_TRUE(game.client.IsNATConnectPending());
        EXPECT_EQ(game.client.GetPeer().GetConnectionState(stranger), NetKit::kIsNotConnected);
    }
    // The target's pong connects.
    game.network.Inject(clientAddress, game.server.GetPeer().GetInternalID(), pong, 1, target);
    game.Frames();
    EXPECT_FALSE(game.client.IsNATConnectPending());
    EXPECT_EQ(game.client.GetOwnPlayerID(), 1);
}

namespace
{
// A relay proxy on the virtual network: a server connects to it and asks
// for relay service (136); a client connects to it and asks to join a
// server (132); after that it wraps whatever the client sends as 135 for the
// server and unwraps the server's 134 for the client.
struct FakeProxy
{
    std::unique_ptr<NetKit::NetworkPeer> peer;
    uint16_t relayPort = 40000;
    SystemAddress server;
    std::vector<SystemAddress> clients;
    std::vector<std::vector<uint8_t>> toClients;
    int prefixedStates = 0;
    int unmarkedStates = 0;
    int refusedJoins = 0;

    explicit FakeProxy(NetKit::VirtualNetwork& network) : peer(network.CreatePeer("127.0.0.1"))
    {
        EXPECT_TRUE(peer->Startup(16, NetworkManager::kDefaultProxyPort));
    }
    SystemAddress Address() const { return peer->GetInternalID(); }
    bool IsClient(const SystemAddress& a) const
    {
        for (const SystemAddress& c : clients)
            if (c == a)
                return true;
        return false;
    }
    void Send(const SystemAddress& to, const BitStream& out)
    {
        peer->Send(out, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, to, false);
    }
    static bool IsStateMessage(const uint8_t* data, size_t length)
    {
        const uint8_t identifier = data[0] == NetKit::kIdTimestamp && length > 9 ? data[9] : data[0];
        return identifier == kNetMsgStateUpdate || identifier == kNetMsgInitialState;
    }
    void Relay(const SystemAddress& client, const uint8_t* data, size_t length)
    {
        BitStream out;
        out.Write(uint8_t(kNetMsgProxyRelayed));
        NetKit::WriteSystemAddress(out, client);
        out.WriteBytes(data, length);
        Send(server, out);
    }

    void Pump()
    {
        while (NetKit::Packet* packet = peer->Receive())
        {
            const SystemAddress from = packet->systemAddress;
            BitStream in(packet->data, packet->length);
            const uint8_t identifier = packet->data[0];
            if (identifier == kNetMsgProxyServerInit)
            {
                server = from;
                BitStream answer;
                answer.Write(uint8_t(kNetMsgProxyServerInit));
                answer.Write(int32_t(2));
                answer.Write(relayPort);
                Send(from, answer);
            }
            else if (identifier == kNetMsgProxyClientInitRequest)
            {
                // Only a join to the server this proxy relays for.
                in.IgnoreBytes(1 + 4);
                SystemAddress target;
                if (!NetKit::ReadSystemAddress(in, target) || target != server)
                {
                    ++refusedJoins;
                    peer->DeallocatePacket(packet);
                    continue;
                }
                clients.push_back(from);
                const uint8_t request[] = {kNetMsgClientInitRequest, 0, 0, 0, 1};
                Relay(from, request, sizeof(request));
            }
            else if (identifier == kNetMsgProxyRelayToClient && from == server)
            {
                in.IgnoreBytes(1);
                SystemAddress client;
                if (NetKit::ReadSystemAddress(in, client) && packet->length > 7)
                {
                    toClients.emplace_back(packet->data + 7, packet->data + packet->length);
                    Send(client, BitStream(packet->data + 7, packet->length - 7));
                }
            }
            else if (IsClient(from) && identifier == kNetMsgProxyRelayToServer)
            {
                // A client's state comes marked for the server: pass on what
                // follows the mark.
                ++prefixedStates;
                Relay(from, packet->data + 1, packet->length - 1);
            }
            else if (IsClient(from) && IsStateMessage(packet->data, packet->length))
                ++unmarkedStates; // a state without the mark is not the proxy's to pass on
            else if (IsClient(from) && !NetKit::IsTransportEventIdentifier(identifier))
                Relay(from, packet->data, packet->length);
            peer->DeallocatePacket(packet);
        }
    }
};

struct ProxyGame
{
    NetKit::VirtualNetwork network;
    FakeProxy proxy{network};
    NetworkManager server{network.CreatePeer("127.0.0.1")};
    NetworkManager client{network.CreatePeer("127.0.0.2")};
    NatHeard serverHeard, clientHeard;
    std::vector<GameObject*> objects;

    ProxyGame()
    {
        EXPECT_TRUE(g_NatClassesRegistered);
        server.SetMessageObserver(&NatHeard::Observe, &serverHeard);
        client.SetMessageObserver(&NatHeard::Observe, &clientHeard);
        EXPECT_TRUE(server.StartServer(8, 25000));
        for (NetworkManager* m : {&server, &client})
        {
            m->SetProxyAddress(proxy.Address());
            m->SetUseProxy(true);
        }
    }
    ~ProxyGame()
    {
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
    }
    void Frames(int count = 4)
    {
        for (int i = 0; i < count; ++i)
        {
            proxy.Pump();
            server.NetworkUpdate();
            client.NetworkUpdate();
        }
    }
    void ServerJoinsProxy()
    {
        EXPECT_TRUE(server.GetPeer().Connect("127.0.0.1", NetworkManager::kDefaultProxyPort, "", {}));
        Frames();
    }
    NetworkView& MakeView(NetworkManager& manager, const NetworkViewID& id)
    {
        GameObject& go = CreateGameObject("Cube", "Transform", "NetworkView", nullptr);
        objects.push_back(&go);
        NetworkView& view = *static_cast<NetworkView*>(go.QueryComponent(NetworkView::kClassID));
        view.SetStateSynchronization(kNetworkStateSyncReliableDeltaCompressed);
        view.SetManager(&manager);
        view.SetViewID(id);
        return view;
    }
};

Transform& TransformOfView(NetworkView& view)
{
    return *static_cast<Transform*>(view.GetGameObject().QueryComponent(Transform::kClassID));
}
} // namespace

TEST(RelayProxy, TheProxysAnswerInitializesTheServerAndPortZeroFails)
{
    for (uint16_t port : {uint16_t(40000), uint16_t(0)})
    {
        ProxyGame game;
        game.proxy.relayPort = port;
        game.server.SetDebugLevel(2);
        LogCapture log;
        game.ServerJoinsProxy();
        EXPECT_TRUE(log.Contains("Proxy version 2"));
        if (port != 0)
        {
            EXPECT_EQ(game.serverHeard.messages, (std::vector<std::string>{"OnServerInitialized -2"}));
            EXPECT_EQ(game.server.GetRelayPort(), 40000);
            EXPECT_TRUE(log.Contains("Successfully initialized relay service from proxy server. Using port 40000."));
        }
        else
        {
            EXPECT_EQ(game.serverHeard.messages, (std::vector<std::string>{"OnServerInitialized -1"}));
            EXPECT_EQ(game.server.GetRelayPort(), 0);
            EXPECT_TRUE(log.Contains("Failed to initialize relay service from proxy server. No available ports reported."));
        }
    }
    // Without proxy use the server does not ask.
    ProxyGame game;
    game.server.SetUseProxy(false);
    LogCapture log;
    game.ServerJoinsProxy();
    EXPECT_TRUE(log.Contains("Connected to proxy server but proxy support not enabled."));
    EXPECT_TRUE(game.serverHeard.messages.empty());
}

TEST(RelayProxy, AClientJoinsThroughTheProxyAndRPCsAndStatesAreRelayedBothWays)
{
    ProxyGame game;
    LogCapture log;
    game.ServerJoinsProxy();
    game.client.SetDebugLevel(1);
    // The client reaches the proxy, which joins it to the server.
    ASSERT_EQ(game.client.Connect("127.0.0.1", 25000, ""), 0);
    EXPECT_TRUE(log.Contains("Sent connect request to proxy at 127.0.0.1:10746"));
    game.Frames(8);
    EXPECT_EQ(game.proxy.refusedJoins, 0) << "the join names the server";
    ASSERT_TRUE(game.client.IsClient()) << log.AllText();
    EXPECT_EQ(game.client.GetOwnPlayerID(), 1);
    EXPECT_EQ(game.client.GetServerAddress(), game.proxy.Address());
    ASSERT_EQ(game.server.GetPlayerCount(), 1);
    const NetworkPlayerEntry relayed = game.server.GetPlayers()[0];
    EXPECT_TRUE(relayed.relayedThroughProxy);
    EXPECT_EQ(relayed.address, game.client.GetPeer().GetInternalID());
    ASSERT_FALSE(game.proxy.toClients.empty());
    EXPECT_EQ(game.proxy.toClients[0][0], kNetMsgClientInit) << "the initialisation went wrapped";

    // An RPC each way: the client asks for a view-ID batch, the server's
    // grant comes back through the proxy.
    const size_t batches = game.client.GetViewIDAllocator().batches.size();
    ASSERT_TRUE(game.client.GetPeer().RPC("__RPCRequestViewIDBatch", BitStream(), NetKit::kPriorityHigh,
                                          NetKit::kReliableOrdered, 0, game.client.GetServerAddress(), false));
    game.Frames();
    EXPECT_EQ(game.client.GetViewIDAllocator().batches.size(), batches + 1);
    EXPECT_EQ(game.server.GetViewIDAllocator().CountBatchesOf(1), int32_t(batches + 1));

    // States each way: the server's scene view reaches the client, the
    // client's own view reaches the server.
    NetworkView& serverScene = game.MakeView(game.server, NetworkViewID{0, 1, 1});
    NetworkView& clientScene = game.MakeView(game.client, NetworkViewID{0, 1, 1});
    const NetworkViewID clientOwned{0, 50, 0};
    NetworkView& clientOwn = game.MakeView(game.client, clientOwned);
    NetworkView& serverCopy = game.MakeView(game.server, clientOwned);
    EXPECT_EQ(serverCopy.GetOwnerAddress(), relayed.address);
    TransformOfView(serverScene).SetPosition(Vector3f(1.5f, 2.0f, -3.0f));
    TransformOfView(clientOwn).SetPosition(Vector3f(-4.0f, 0.25f, 8.0f));
    for (int i = 0; i < 3; ++i)
    {
        game.network.AdvanceTime(100);
        game.Frames();
    }
    const Vector3f atClient = TransformOfView(clientScene).GetPosition();
    EXPECT_FLOAT_EQ(atClient.x, 1.5f);
    EXPECT_FLOAT_EQ(atClient.z, -3.0f);
    const Vector3f atServer = TransformOfView(serverCopy).GetPosition();
    EXPECT_FLOAT_EQ(atServer.x, -4.0f);
    EXPECT_FLOAT_EQ(atServer.z, 8.0f);
    // The client marked each of its states for the proxy; the server's, sent
    // wrapped, carry no mark.
    EXPECT_GT(game.proxy.prefixedStates, 0);
    EXPECT_EQ(game.proxy.unmarkedStates, 0);
    for (const std::vector<uint8_t>& message : game.proxy.toClients)
        EXPECT_NE(message[0], kNetMsgProxyRelayToServer);

    // The proxy reports the client gone.
    const uint8_t gone[] = {NetKit::kIdDisconnectionNotification};
    game.proxy.Relay(relayed.address, gone, 1);
    game.Frames();
    EXPECT_EQ(game.server.GetPlayerCount(), 0);
    EXPECT_EQ(game.serverHeard.messages.back(), "OnPlayerDisconnected 1");
}

// Only the configured proxy may speak as one: the same messages from any
// other sender, and relayed messages for players the proxy does not relay,
// change nothing.
TEST(RelayProxy, OnlyTheConfiguredProxyActsAsOne)
{
    ProxyGame game;
    game.ServerJoinsProxy();
    // A directly connected player beside the proxy.
    NetworkManager direct(game.network.CreatePeer("127.0.0.3"));
    direct.SetMessageObserver([](void*, const char*, bool, int32_t) {}, nullptr);
    ASSERT_EQ(direct.Connect("127.0.0.1", 25000, ""), 0);
    for (int i = 0; i < 4; ++i)
    {
        game.Frames(1);
        direct.NetworkUpdate();
    }
    ASSERT_EQ(game.server.GetPlayerCount(), 1);
    const SystemAddress directAddress = direct.GetPeer().GetInternalID();
    const SystemAddress stranger = NetKit::MakeAddress("127.0.0.66", 4000);

    auto relayed = [](const SystemAddress& client, std::vector<uint8_t> inner) {
        BitStream out;
        out.Write(uint8_t(kNetMsgProxyRelayed));
        NetKit::WriteSystemAddress(out, client);
        out.WriteBytes(inner.data(), inner.size());
        return BytesOf(out);
    };
    const std::vector<uint8_t> join = {kNetMsgClientInitRequest, 0, 0, 0, 1};
    const std::vector<uint8_t> leave = {NetKit::kIdDisconnectionNotification};
    const struct
    {
        const char* what;
        SystemAddress from;
        std::vector<uint8_t> bytes;
        const char* logged;
    } rows[] = {
        {"a stranger's relayed join", stranger, relayed(NetKit::MakeAddress("127.0.0.9", 5000), join),
         "which is not the proxy server"},
        {"a stranger's relay answer", stranger, {kNetMsgProxyServerInit, 0, 0, 0, 2, 0x9C, 0x40},
         "which is not the proxy server"},
        {"the proxy speaking for a direct player", game.proxy.Address(), relayed(directAddress, leave),
         "which is not a player relayed through the proxy"},
        {"the proxy joining a listed player again", game.proxy.Address(), relayed(directAddress, join),
         "which is not a player relayed through the proxy"},
        {"a relayed message without its inner bytes", game.proxy.Address(),
         relayed(directAddress, {}),
         "Received a short relayed message from the proxy server."},
        {"a short relay answer", game.proxy.Address(), {kNetMsgProxyServerInit, 0, 0},
         "Received a short answer from the proxy server."},
    };
    for (const auto& row : rows)
    {
        const std::vector<NetworkPlayerEntry> before = game.server.GetPlayers();
        const uint16_t relayPort = game.server.GetRelayPort();
        const size_t heard = game.serverHeard.messages.size();
        LogCapture log;
        game.network.Inject(game.server.GetPeer().GetInternalID(), row.from, row.bytes.data(), row.bytes.size());
        game.Frames(1);
        EXPECT_TRUE(log.Contains(row.logged)) << row.what << ": " << log.AllText();
        EXPECT_EQ(log.Messages().size(), 1u) << row.what;
        ASSERT_EQ(game.server.GetPlayerCount(), int(before.size())) << row.what;
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(game.server.GetPlayers()[i].address, before[i].address) << row.what;
        EXPECT_EQ(game.server.GetRelayPort(), relayPort) << row.what;
        EXPECT_EQ(game.serverHeard.messages.size(), heard) << row.what;
    }
}

namespace
{
// A connection tester on the virtual network: asked for the NAT type it
// answers `natType` (108); asked to test the external port, it connects in
// to the asker's port, or answers 254 when `blocked`; `silent` answers
// nothing.
struct FakeTester
{
    std::unique_ptr<NetKit::NetworkPeer> peer;
    int natType = 0;
    bool blocked = false;
    bool silent = false;

    explicit FakeTester(NetKit::VirtualNetwork& network) : peer(network.CreatePeer("127.0.0.1"))
    {
        EXPECT_TRUE(peer->Startup(16, NetworkManager::kDefaultTesterPort));
    }
    SystemAddress Address() const { return peer->GetInternalID(); }
    void Pump()
    {
        while (NetKit::Packet* packet = peer->Receive())
        {
            const SystemAddress from = packet->systemAddress;
            BitStream in(packet->data, packet->length);
            uint8_t identifier = 0;
            in.Read(identifier);
            if (!silent && identifier == NetKit::kIdNatTypeDetectionRequest)
            {
                BitStream answer;
                answer.Write(uint8_t(NetKit::kIdNatTypeDetectionResult));
                answer.Write(uint8_t(natType));
                peer->Send(answer, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, from, false);
            }
            int32_t port = 0;
            if (!silent && identifier == ConnectionTester::kNetMsgTesterRequest && in.Read(port))
            {
                if (blocked)
                {
                    const uint8_t answer[] = {ConnectionTester::kNetMsgTesterPortBlocked};
                    peer->Send(answer, 1, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, from, false);
                }
                else
                    peer->Connect(from.ToString(false), uint16_t(port), "", {});
            }
            peer->DeallocatePacket(packet);
        }
    }
};

struct TesterGame
{
    NetKit::VirtualNetwork network;
    FakeTester tester{network};
    NetworkManager server{network.CreatePeer("127.0.0.1")};

    TesterGame()
    {
        server.SetMessageObserver([](void*, const char*, bool, int32_t) {}, nullptr);
        EXPECT_TRUE(server.StartServer(8, 25000));
        server.SetTesterAddress(tester.Address());
    }
    void Start(int32_t kind)
    {
        server.SetConnectionTester(
            std::make_unique<ConnectionTester>(server, network.CreatePeer("127.0.0.1"), tester.Address(), kind));
    }
    void Frames(int count = 6)
    {
        for (int i = 0; i < count; ++i)
        {
            tester.Pump();
            server.NetworkUpdate();
        }
    }
};
} // namespace

TEST(ConnectionTesterTests, NATTypesAndPortAnswersGiveTheStatuses)
{
    const struct
    {
        int natType;
        int32_t status;
    } types[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {5, -2}, {255, -2}};
    for (const auto& row : types)
    {
        TesterGame game;
        game.tester.natType = row.natType;
        LogCapture log;
        game.Start(1);
        EXPECT_EQ(game.server.GetTesterStatus(), -1);
        game.Frames();
        EXPECT_EQ(game.server.GetTesterStatus(), row.status) << "NAT type " << row.natType;
        EXPECT_FALSE(game.server.GetConnectionTester()->IsTesting());
        EXPECT_FALSE(game.server.GetConnectionTester()->GetPeer().IsActive()) << "the peer shuts down";
        EXPECT_EQ(log.Contains("Connection Tester returned invalid NAT type."), row.status == -2) << row.natType;
    }
    // The external-port test: the tester reaching this server gives 2, a
    // blocked port 3.
    for (bool blocked : {false, true})
    {
        TesterGame game;
        game.tester.blocked = blocked;
        game.Start(2);
        game.Frames();
        EXPECT_EQ(game.server.GetTesterStatus(), blocked ? 3 : 2);
        EXPECT_EQ(game.server.GetPlayerCount(), 0) << "the tester is no player";
    }
}

TEST(ConnectionTesterTests, ATestWithoutAnswerEndsAfterSixtySecondsOfTheKitClock)
{
    TesterGame game;
    game.tester.silent = true;
    LogCapture log;
    game.Start(1);
    game.Frames();
    game.network.AdvanceTime(60000);
    game.Frames(1);
    EXPECT_EQ(game.server.GetTesterStatus(), -1) << "not at 60 s";
    game.network.AdvanceTime(1000);
    game.Frames(1);
    EXPECT_EQ(game.server.GetTesterStatus(), -2);
    EXPECT_TRUE(log.Contains("Timeout during connection test"));

    // Nobody at the tester's port: the connect fails.
    TesterGame nobody;
    nobody.tester.peer->Shutdown(0, 0, NetKit::kPriorityLow);
    nobody.Start(1);
    nobody.network.AdvanceTime(6500);
    nobody.Frames(2);
    EXPECT_EQ(nobody.server.GetTesterStatus(), -2);

    // The quit hook deletes the tester and restores the settings.
    game.server.NetworkOnApplicationQuit();
    EXPECT_EQ(game.server.GetConnectionTester(), nullptr);
    EXPECT_EQ(game.server.GetTesterStatus(), -1);
    EXPECT_EQ(game.server.GetTesterAddress(), (SystemAddress{0xFFFFFFFFu, 10737}));
    EXPECT_EQ(game.server.GetProxyAddress(), (SystemAddress{0xFFFFFFFFu, 10746}));
    EXPECT_EQ(game.server.GetFacilitatorAddress(), (SystemAddress{0xFFFFFFFFu, 50005}));
    EXPECT_FALSE(game.server.UsesNAT());
}

// The facilitator, proxy and tester hosts are settings, empty by default. An
// unset address is resolved from its host through the network policy: only
// loopback names unless the policy's setting allows more. The port stays.
TEST(ServiceHosts, UnsetAddressesAreResolvedFromTheirHostSettings)
{
    const struct
    {
        const char* service;
        void (NetworkManager::*setHost)(const std::string&);
        bool (NetworkManager::*resolve)();
        SystemAddress (NetworkManager::*address)() const;
        void (NetworkManager::*setAddress)(const SystemAddress&);
        uint16_t port;
        const char* cannot;
    } services[] = {
        {"facilitator", &NetworkManager::SetFacilitatorHost, &NetworkManager::ResolveFacilitatorAddress,
         &NetworkManager::GetFacilitatorAddress, &NetworkManager::SetFacilitatorAddress, 50005,
         "Cannot resolve facilitator address, make sure you are connected to the internet before using NAT "
         "punchthrough."},
        {"proxy", &NetworkManager::SetProxyHost, &NetworkManager::ResolveProxyAddress, &NetworkManager::GetProxyAddress,
         &NetworkManager::SetProxyAddress, 10746,
         "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server."},
        {"tester", &NetworkManager::SetTesterHost, &NetworkManager::ResolveTesterAddress,
         &NetworkManager::GetTesterAddress, &NetworkManager::SetTesterAddress, 10737,
         "Cannot resolve connection tester address, make sure you are connected to the internet before testing the "
         "connection."},
    };
    const struct
    {
        const char* host;
        const char* allowed; // widens the policy for this row
        bool resolves;
        const char* address;
    } hosts[] = {
        {"", nullptr, false, nullptr},
        {"service.example.com", nullptr, false, nullptr},
        {"192.0.2.7", nullptr, false, nullptr},
        {"localhost", nullptr, true, "127.0.0.1"},
        {"127.0.0.4", nullptr, true, "127.0.0.4"},
        {"192.0.2.7", "192.0.2.7", true, "192.0.2.7"},
    };
    const std::vector<std::string> allowedBefore = NetworkPolicy::GetAllowedHosts();
    for (const auto& service : services)
        for (const auto& row : hosts)
        {
            SCOPED_TRACE(std::string(service.service) + " host '" + row.host + "'");
            NetKit::VirtualNetwork network;
            NetworkManager manager(network.CreatePeer("127.0.0.1"));
            EXPECT_EQ((manager.*service.address)(), (SystemAddress{0xFFFFFFFFu, service.port})) << "unset by default";
            if (row.allowed != nullptr)
                NetworkPolicy::SetAllowedHosts({row.allowed});
            (manager.*service.setHost)(row.host);
            LogCapture log;
            EXPECT_EQ((manager.*service.resolve)(), row.resolves);
            NetworkPolicy::SetAllowedHosts(allowedBefore);
            EXPECT_EQ(log.Contains(service.cannot), !row.resolves);
            const SystemAddress expected =
                row.resolves ? NetKit::MakeAddress(row.address, service.port) : SystemAddress{0xFFFFFFFFu, service.port};
            EXPECT_EQ((manager.*service.address)(), expected);
        }
    // A set address is kept: the host is not looked at.
    for (const auto& service : services)
    {
        NetKit::VirtualNetwork network;
        NetworkManager manager(network.CreatePeer("127.0.0.1"));
        const SystemAddress set = NetKit::MakeAddress("127.0.0.9", 4000);
        (manager.*service.setAddress)(set);
        LogCapture log;
        EXPECT_TRUE((manager.*service.resolve)()) << service.service;
        EXPECT_EQ((manager.*service.address)(), set) << service.service;
        EXPECT_FALSE(log.Contains("Cannot resolve")) << service.service;
    }
    // The hosts are settings: the quit hook resets the addresses, not them.
    NetKit::VirtualNetwork network;
    NetworkManager manager(network.CreatePeer("127.0.0.1"));
    EXPECT_TRUE(manager.GetFacilitatorHost().empty() && manager.GetProxyHost().empty() &&
                manager.GetTesterHost().empty());
    manager.SetProxyHost("localhost");
    ASSERT_TRUE(manager.ResolveProxyAddress());
    manager.NetworkOnApplicationQuit();
    EXPECT_EQ(manager.GetProxyAddress(), (SystemAddress{0xFFFFFFFFu, 10746}));
    EXPECT_EQ(manager.GetProxyHost(), "localhost");
}

// A client with the proxy in use and no proxy address reaches the proxy
// through the host setting; without a host it cannot connect at all.
TEST(ServiceHosts, AProxiedConnectResolvesTheProxyHost)
{
    ProxyGame game;
    game.ServerJoinsProxy();
    const SystemAddress unset{0xFFFFFFFFu, NetworkManager::kDefaultProxyPort};
    game.client.SetProxyAddress(unset);
    {
        LogCapture log;
        EXPECT_EQ(game.client.Connect("127.0.0.1", 25000, ""), -2);
        EXPECT_TRUE(log.Contains(
            "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server."));
        EXPECT_TRUE(log.Contains("Failed to connect to proxy server at "));
        game.Frames(8);
        EXPECT_FALSE(game.client.IsClient());
        EXPECT_TRUE(game.proxy.clients.empty()) << "nothing reached the proxy";
    }
    game.client.SetProxyHost("localhost");
    ASSERT_EQ(game.client.Connect("127.0.0.1", 25000, ""), 0);
    EXPECT_EQ(game.client.GetProxyAddress(), game.proxy.Address());
    game.Frames(8);
    ASSERT_TRUE(game.client.IsClient());
    ASSERT_EQ(game.server.GetPlayerCount(), 1);
    EXPECT_TRUE(game.server.GetPlayers()[0].relayedThroughProxy);
    EXPECT_EQ(game.clientHeard.messages, (std::vector<std::string>{"OnConnectedToServer"}));
}

// The facilitator and the tester, found through their host settings, do
// their work as if their addresses had been set.
TEST(ServiceHosts, TheFacilitatorAndTesterHostsLeadToWorkingServices)
{
    {
        NatGame game;
        game.client.SetFacilitatorAddress(SystemAddress{0xFFFFFFFFu, NetworkManager::kDefaultFacilitatorPort});
        game.client.SetFacilitatorHost("localhost");
        ASSERT_TRUE(game.client.ResolveFacilitatorAddress());
        EXPECT_EQ(game.client.GetFacilitatorAddress(), game.facilitator.Address());
        game.StartPunchThrough(game.server.GetPeer().GetMyGUID());
        game.Frames(8);
        EXPECT_EQ(game.facilitator.requests, 1);
        EXPECT_TRUE(game.client.IsClient());
    }
    TesterGame game;
    game.server.SetTesterAddress(SystemAddress{0xFFFFFFFFu, NetworkManager::kDefaultTesterPort});
    game.server.SetTesterHost("localhost");
    ASSERT_TRUE(game.server.ResolveTesterAddress());
    EXPECT_EQ(game.server.GetTesterAddress(), game.tester.Address());
    game.tester.natType = 2;
    game.server.SetConnectionTester(std::make_unique<ConnectionTester>(game.server, game.network.CreatePeer("127.0.0.1"),
                                                                       game.server.GetTesterAddress(), 1));
    game.Frames();
    EXPECT_EQ(game.server.GetTesterStatus(), 8);
}

// What the server says of the sends it routes through the proxy: a call to
// one relayed player, and the initial and later states of a view.
TEST(RelayProxy, SendsToARelayedPlayerAreLoggedAsProxied)
{
    ProxyGame game;
    game.ServerJoinsProxy();
    ASSERT_EQ(game.client.Connect("127.0.0.1", 25000, ""), 0);
    game.Frames(8);
    ASSERT_EQ(game.server.GetPlayerCount(), 1);
    const NetworkPlayerEntry relayed = game.server.GetPlayers()[0];
    ASSERT_TRUE(relayed.relayedThroughProxy);
    const std::string destination = relayed.address.ToString();
    game.server.SetDebugLevel(2);
    LogCapture log;
    game.server.SendRPCToPlayer("__RPCReceiveViewIDBatch", BitStream(), relayed.playerID);
    EXPECT_TRUE(log.Contains("Server sending proxied relay specific target RPC '__RPCReceiveViewIDBatch' to " + destination))
        << log.AllText();

    NetworkView& serverScene = game.MakeView(game.server, NetworkViewID{0, 1, 1});
    game.MakeView(game.client, NetworkViewID{0, 1, 1});
    for (int i = 0; i < 3; ++i)
    {
        TransformOfView(serverScene).SetPosition(Vector3f(float(i), 2.0f, -3.0f));
        game.network.AdvanceTime(100);
        game.Frames();
    }
    EXPECT_TRUE(log.Contains("Sending initial state relay message through proxy, destination is " + destination)) << log.AllText();
    EXPECT_TRUE(log.Contains("Sending state update relay message through proxy, destination is " + destination)) << log.AllText();
    EXPECT_FALSE(log.Contains("Failed to send"));
}
