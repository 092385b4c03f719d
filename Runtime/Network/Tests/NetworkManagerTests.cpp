#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Core/LogAssert.h"
#include "Tools/TestMain/LogCapture.h"

using NetKit::SystemAddress;

namespace
{
struct Heard
{
    std::vector<std::string> messages;
    static void Observe(void* context, const char* message, bool hasArgument, int32_t argument)
    {
        static_cast<Heard*>(context)->messages.push_back(hasArgument ? std::string(message) + " " + std::to_string(argument)
                                                                     : std::string(message));
    }
};

// What a refused packet must leave as it was.
struct Snapshot
{
    int32_t peerType, ownID, highestID;
    std::vector<std::pair<int32_t, SystemAddress>> players;
    std::vector<bool> initIndices;
    std::vector<int32_t> batches;
    SystemAddress server;

    explicit Snapshot(const NetworkManager& m)
        : peerType(m.GetPeerType()), ownID(m.GetOwnPlayerID()), highestID(m.GetHighestPlayerID()),
          initIndices(m.GetInitIndexSet()), batches(m.GetViewIDAllocator().batches), server(m.GetServerAddress())
    {
        for (const NetworkPlayerEntry& p : m.GetPlayers())
            players.emplace_back(p.playerID, p.address);
    }
    bool operator==(const Snapshot& o) const
    {
        return peerType == o.peerType && ownID == o.ownID && highestID == o.highestID && players == o.players &&
               initIndices == o.initIndices && batches == o.batches && server == o.server;
    }
};

struct Game
{
    NetKit::VirtualNetwork network;
    NetworkManager server{network.CreatePeer("127.0.0.1")};
    Heard serverHeard;
    std::vector<std::unique_ptr<NetworkManager>> clients;
    std::vector<std::unique_ptr<Heard>> clientHeard;

    Game()
    {
        server.SetMessageObserver(&Heard::Observe, &serverHeard);
        EXPECT_TRUE(server.StartServer(8, 25000));
    }

    NetworkManager& AddClient(const char* address)
    {
        clients.push_back(std::make_unique<NetworkManager>(network.CreatePeer(address)));
        clientHeard.push_back(std::make_unique<Heard>());
        clients.back()->SetMessageObserver(&Heard::Observe, clientHeard.back().get());
        EXPECT_EQ(clients.back()->Connect("127.0.0.1", 25000, ""), 0);
        return *clients.back();
    }

    void Frames(int count = 4)
    {
        for (int i = 0; i < count; ++i)
        {
            server.NetworkUpdate();
            for (auto& client : clients)
                client->NetworkUpdate();
        }
    }

    void Inject(NetworkManager& to, const SystemAddress& from, std::vector<uint8_t> bytes)
    {
        network.Inject(to.GetPeer().GetInternalID(), from, bytes.data(), bytes.size());
    }
};

std::vector<uint8_t> Int32(std::vector<uint8_t> bytes, int32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(uint32_t(value) >> shift));
    return bytes;
}

std::vector<uint8_t> ClientInit(int32_t size, int32_t count, std::vector<int32_t> batches)
{
    std::vector<uint8_t> bytes{kNetMsgClientInit};
    bytes = Int32(bytes, 1);
    bytes = Int32(bytes, 0);
    bytes = Int32(bytes, 5);
    bytes = Int32(bytes, size);
    bytes = Int32(bytes, count);
    for (int32_t b : batches)
        bytes = Int32(bytes, b);
    return bytes;
}

size_t Errors(const LogCapture& log)
{
    size_t errors = 0;
    for (const auto& entry : log.LogEntries())
        errors += (entry.mode & kLogModeError) != 0 ? 1 : 0;
    return errors;
}
} // namespace

TEST(NetworkHandshake, AClientGetsItsPlayerIDAndBatchesAndIndicesAreReused)
{
    Game game;
    NetworkManager& first = game.AddClient("127.0.0.2");
    game.Frames();
    EXPECT_TRUE(first.IsClient());
    EXPECT_EQ(first.GetOwnPlayerID(), 1);
    EXPECT_EQ(game.server.GetHighestPlayerID(), 1);
    // (100 - 1) / 50 + 1 batches of 50.
    EXPECT_EQ(first.GetViewIDAllocator().batchSize, 50);
    EXPECT_EQ(first.GetViewIDAllocator().batches, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(first.GetSendGroups(), 0xFFFFFFFFu);
    ASSERT_EQ(first.GetPlayerCount(), 1);
    EXPECT_EQ(first.GetPlayers()[0].playerID, 0) << "a client's one player is the server";
    EXPECT_EQ(first.GetServerAddress(), game.server.GetPeer().GetInternalID());
    EXPECT_EQ(game.serverHeard.messages, (std::vector<std::string>{"OnPlayerConnected 1"}));
    EXPECT_EQ(game.clientHeard[0]->messages, (std::vector<std::string>{"OnConnectedToServer"}));

    NetworkManager& second = game.AddClient("127.0.0.3");
    game.Frames();
    EXPECT_EQ(second.GetOwnPlayerID(), 2);
    EXPECT_EQ(second.GetViewIDAllocator().batches, (std::vector<int32_t>{2, 3}));
    ASSERT_EQ(game.server.GetPlayerCount(), 2);
    EXPECT_EQ(game.server.GetPlayers()[1].initIndex, 1);

    // The first leaves; the second keeps its index, and the freed one goes
    // to the next player, whose ID is new.
    first.Disconnect(0, true);
    game.Frames();
    EXPECT_EQ(game.serverHeard.messages.back(), "OnPlayerDisconnected 1");
    ASSERT_EQ(game.server.GetPlayerCount(), 1);
    EXPECT_EQ(game.server.GetPlayers()[0].initIndex, 1);
    NetworkManager& third = game.AddClient("127.0.0.4");
    game.Frames();
    EXPECT_EQ(third.GetOwnPlayerID(), 3);
    EXPECT_EQ(game.server.GetPlayers()[1].initIndex, 0);

    // The server going ends the clients' games.
    game.server.Disconnect(0, true);
    game.Frames();
    EXPECT_EQ(second.GetPeerType(), kDisconnected);
    EXPECT_EQ(game.clientHeard[1]->messages.back(), "OnDisconnectedFromServer 19");
    EXPECT_EQ(second.GetPlayerCount(), 0);
}

TEST(NetworkHandshake, KitFailuresAndStrayIdentifiersAreReported)
{
    NetKit::VirtualNetwork network;
    NetworkManager client(network.CreatePeer("127.0.0.2"));
    Heard heard;
    client.SetMessageObserver(&Heard::Observe, &heard);
    ASSERT_EQ(client.Connect("127.0.0.1", 25999, ""), 0) << "nobody listens there";
    network.AdvanceTime(6000);
    LogCapture log;
    client.NetworkUpdate();
    EXPECT_TRUE(log.Contains("The connection request to 127.0.0.1:25999 failed. Are you sure the server can be connected to?"));
    EXPECT_EQ(heard.messages, (std::vector<std::string>{"OnFailedToConnect 15"}));

    const SystemAddress somebody = NetKit::MakeAddress("127.0.0.9", 4000);
    const struct
    {
        std::vector<uint8_t> bytes;
        const char* logged;
    } rows[] = {
        // A timestamp prefix on a packet of at most 9 bytes is not looked behind.
        {{27, 0, 0, 0, 0, 0, 0, 0, 131}, "Unhandled message 27 from 127.0.0.9:4000"},
        {{27, 0, 0, 0, 0, 0, 0, 0, 0, 200}, "Unhandled message 200 from 127.0.0.9:4000"},
        {{17}, "New incoming connection but not a server."},
        {{26}, "A packet has been tampered with in transit."},
        {{11, 3, 'a'}, "Malformed RPC packet"},
    };
    for (const auto& row : rows)
    {
        LogCapture rowLog;
        network.Inject(client.GetPeer().GetInternalID(), somebody, row.bytes.data(), row.bytes.size());
        client.NetworkUpdate();
        EXPECT_TRUE(rowLog.Contains(row.logged)) << row.logged;
        EXPECT_EQ(rowLog.Messages().size(), 1u) << row.logged;
    }
}

// Every row: a sender, a packet, the manager it reaches. The packet is
// refused with one error line and that manager's state stays as it was.
TEST(NetworkSpoofs, RefusedPacketsChangeNothing)
{
    Game game;
    NetworkManager& client = game.AddClient("127.0.0.2");
    game.Frames();
    ASSERT_TRUE(client.IsClient());
    const SystemAddress listed = client.GetPeer().GetInternalID();
    const SystemAddress stranger = NetKit::MakeAddress("127.0.0.66", 1234);
    const SystemAddress serverAddress = game.server.GetPeer().GetInternalID();
    enum Target
    {
        kToServer,
        kToClient
    };
    const struct
    {
        const char* what;
        Target target;
        SystemAddress from;
        std::vector<uint8_t> bytes;
        size_t errors = 1;
    } rows[] = {
        {"a repeated handshake from a listed player", kToServer, listed, Int32({kNetMsgClientInitRequest}, 1)},
        {"a handshake from a system never connected", kToServer, stranger, Int32({kNetMsgClientInitRequest}, 1)},
        {"a handshake without its version", kToServer, listed, {kNetMsgClientInitRequest, 0, 0}},
        {"a second initialisation from the server", kToClient, serverAddress, ClientInit(50, 2, {7, 8})},
        {"an initialisation from someone else", kToClient, stranger, ClientInit(50, 2, {7, 8})},
        {"a client's init request to a client", kToClient, serverAddress, Int32({kNetMsgClientInitRequest}, 1)},
        // The view lookup's own error, then the state's.
        {"a state update for no view", kToClient, serverAddress, {kNetMsgStateUpdate, 0x40, 0x05}, 2},
        {"a state update cut before its view ID", kToServer, listed, {kNetMsgStateUpdate, 0x40}},
        {"a timestamped state update cut short", kToServer, listed, {27, 0, 0, 0, 0, 0, 0, 0, 0, kNetMsgStateUpdate}},
    };
    for (const auto& row : rows)
    {
        NetworkManager& target = row.target == kToServer ? game.server : client;
        const Snapshot before(target);
        LogCapture log;
        game.Inject(target, row.from, row.bytes);
        target.NetworkUpdate();
        EXPECT_TRUE(Snapshot(target) == before) << row.what;
        EXPECT_EQ(Errors(log), row.errors) << row.what;
    }
}

TEST(NetworkSpoofs, AJoiningClientTakesOnlyAGoodInitialisationFromItsServer)
{
    Game game;
    NetworkManager& client = game.AddClient("127.0.0.2");
    // The client's request is accepted and its init request sent; the
    // server has not answered yet.
    game.server.NetworkUpdate();
    client.NetworkUpdate();
    ASSERT_EQ(client.GetServerAddress(), game.server.GetPeer().GetInternalID());
    ASSERT_EQ(client.GetPeerType(), kDisconnected);
    const SystemAddress server = game.server.GetPeer().GetInternalID();
    const struct
    {
        const char* what;
        SystemAddress from;
        std::vector<uint8_t> bytes;
        size_t errors = 1;
    } rows[] = {
        {"from another address", NetKit::MakeAddress("127.0.0.66", 1), ClientInit(50, 1, {0})},
        {"batch size 0", server, ClientInit(0, 1, {0})},
        {"batch size past 2^20", server, ClientInit((1 << 20) + 1, 1, {0})},
        {"65 batches", server, ClientInit(50, 65, std::vector<int32_t>(65, 1))},
        {"more batches than the bytes hold", server, ClientInit(50, 3, {0, 1})},
        {"a negative count", server, ClientInit(50, -1, {})},
        {"an index whose IDs pass INT32_MAX", server, ClientInit(1 << 20, 1, {4096})},
        {"a negative index", server, ClientInit(50, 1, {-1})},
        {"cut short", server, {kNetMsgClientInit, 0, 0, 0, 1, 0, 0}},
    };
    for (const auto& row : rows)
    {
        const Snapshot before(client);
        LogCapture log;
        game.Inject(client, row.from, row.bytes);
        client.NetworkUpdate();
        EXPECT_TRUE(Snapshot(client) == before) << row.what;
        EXPECT_EQ(Errors(log), 1u) << row.what;
    }
    // The server's own answer is still taken.
    game.Frames();
    EXPECT_TRUE(client.IsClient());
    EXPECT_EQ(client.GetOwnPlayerID(), 1);
}

TEST(NetworkManagerPump, AFloodWaitsForLaterFrames)
{
    Game game;
    const SystemAddress somebody = NetKit::MakeAddress("127.0.0.9", 4000);
    for (int i = 0; i < 1500; ++i)
        game.Inject(game.server, somebody, {200});
    LogCapture log;
    game.server.NetworkUpdate();
    EXPECT_EQ(log.Take().size(), size_t(NetworkManager::kMaxPacketsPerFrame));
    game.server.NetworkUpdate();
    EXPECT_EQ(log.Take().size(), 1500u - NetworkManager::kMaxPacketsPerFrame);
}

TEST(NetworkManagerPump, StateIsSentAtTheSendRateAndOddRatesFollowTheSameRule)
{
    Game game;
    game.AddClient("127.0.0.2");
    game.Frames();
    ASSERT_EQ(game.server.GetPlayerCount(), 1);
    game.network.AdvanceTime(1000);
    game.server.NetworkUpdate();
    const int sends = game.server.GetStateSendCount();
    EXPECT_GE(sends, 1);
    game.network.AdvanceTime(10); // under 1/15 s
    game.server.NetworkUpdate();
    EXPECT_EQ(game.server.GetStateSendCount(), sends);
    game.network.AdvanceTime(70);
    game.server.NetworkUpdate();
    EXPECT_EQ(game.server.GetStateSendCount(), sends + 1);

    // now > last + 1 / rate: 0 and not-a-number never send, a negative or
    // infinite rate sends every frame; none of them is worth a log line.
    const struct
    {
        float rate;
        int sends;
    } rows[] = {
        {0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-1.0f, 3},
        {std::numeric_limits<float>::infinity(), 3},
    };
    for (const auto& row : rows)
    {
        game.server.SetSendrate(row.rate);
        LogCapture log;
        const int before = game.server.GetStateSendCount();
        for (int frame = 0; frame < 3; ++frame)
        {
            game.network.AdvanceTime(1000);
            game.server.NetworkUpdate();
        }
        EXPECT_EQ(game.server.GetStateSendCount(), before + row.sends) << row.rate;
        EXPECT_TRUE(log.Messages().empty()) << row.rate;
    }

    // No player, no state.
    NetKit::VirtualNetwork network;
    NetworkManager alone(network.CreatePeer());
    ASSERT_TRUE(alone.StartServer(4, 0));
    network.AdvanceTime(5000);
    alone.NetworkUpdate();
    EXPECT_EQ(alone.GetStateSendCount(), 0);
}
