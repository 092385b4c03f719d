/*
 * Pins down the behavior of the virtual network itself: loss, reordering, injected packets,
 * severed connections and reconnecting. Most of the work is done by Pair, which offers a server
 * and a client already connected, and by DrainAll, which both collects packets and makes a peer
 * handle its inbox. Sent data waits in the receiver's inbox until that drain, which is what lets a
 * test queue several messages and then see what loss or reordering did to them.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Platform/NetworkKit/VirtualNetwork.h"

using namespace NetKit;

namespace
{
// Copies each payload before the packet goes back to the peer. If `from` is given, its entries
// line up by index with the returned payloads.
std::vector<std::vector<uint8_t>> DrainAll(NetworkPeer& peer, std::vector<SystemAddress>* from = nullptr)
{
    std::vector<std::vector<uint8_t>> got;
    while (Packet* packet = peer.Receive())
    {
        got.emplace_back(packet->data, packet->data + packet->length);
        if (from != nullptr)
            from->push_back(packet->systemAddress);
        peer.DeallocatePacket(packet);
    }
    return got;
}

// The network is declared before the peers and so destroyed after them, which is required because
// a peer's destructor still unbinds itself there.
struct Pair
{
    VirtualNetwork network;
    std::unique_ptr<NetworkPeer> server = network.CreatePeer();
    std::unique_ptr<NetworkPeer> client = network.CreatePeer("127.0.0.2");
    Pair()
    {
        server->Startup(4, 25000);
        client->Startup(1, 0);
        client->Connect("127.0.0.1", 25000, "", ConnectOptions{});
        // The server goes first, as its drain accepts the request and queues the reply that the
        // client's drain then handles. Both drains also remove the connection events, so a test
        // starts with empty queues.
        DrainAll(*server);
        DrainAll(*client);
    }
    void Send(uint8_t value, PacketReliability reliability)
    {
        const uint8_t message[] = {kIdUserPacketEnum, value};
        client->Send(message, 2, kPriorityHigh, reliability, 0, server->GetInternalID(), false);
    }
};

// Picks the number that Pair::Send put in the second byte; a payload without one counts as 0.
std::vector<uint8_t> Values(const std::vector<std::vector<uint8_t>>& got)
{
    std::vector<uint8_t> values;
    for (const auto& bytes : got)
        values.push_back(bytes.size() > 1 ? bytes[1] : 0);
    return values;
}
} // namespace

// The expected lists follow from Deliver and Accept. Losing every 2nd of 1, 2, 3, 4 leaves 1, 3.
// With reordering, each newcomer slips in before the last one queued: 1, then 2 1, then 2 3 1,
// then 2 3 4 1. In sequenced mode the 1 comes after the 4 and is dropped as outdated.
TEST(VirtualNetwork, LossAndReorderingTouchOnlyUnreliableDatagrams)
{
    const struct
    {
        const char* what;
        PacketReliability reliability;
        int loseEvery;
        bool reorder;
        std::vector<uint8_t> expected;
    } rows[] = {
        {"reliable under loss", kReliableOrdered, 2, false, {1, 2, 3, 4}},
        {"reliable under reordering", kReliableOrdered, 0, true, {1, 2, 3, 4}},
        {"unreliable, every 2nd lost", kUnreliable, 2, false, {1, 3}},
        {"unreliable, reordered", kUnreliable, 0, true, {2, 3, 4, 1}},
        {"sequenced, reordered: the older ones drop", kUnreliableSequenced, 0, true, {2, 3, 4}},
        {"sequenced, in order", kUnreliableSequenced, 0, false, {1, 2, 3, 4}},
    };
    for (const auto& row : rows)
    {
        // A new network for each row, so the count of unreliable datagrams and the sequence
        // numbers start over.
        Pair pair;
        pair.network.SetLoseEveryNthUnreliable(row.loseEvery);
        pair.network.SetReorderUnreliable(row.reorder);
        // Nothing is drained between the sends, because reordering needs an earlier datagram still
        // in the inbox.
        for (uint8_t i = 1; i <= 4; ++i)
            pair.Send(i, row.reliability);
        EXPECT_EQ(Values(DrainAll(*pair.server)), row.expected) << row.what;
    }
}

TEST(VirtualNetwork, InjectedPacketsCarryTheSenderTheTestGives)
{
    Pair pair;
    // A packet claiming to come from a system that never connected.
    const SystemAddress stranger = MakeAddress("127.0.0.77", 5555);
    const uint8_t forged[] = {131, 0, 0, 0, 1};
    pair.network.Inject(pair.server->GetInternalID(), stranger, forged, sizeof(forged));
    // And one claiming to be the connected client.
    pair.network.Inject(pair.server->GetInternalID(), pair.client->GetInternalID(), forged, 1);
    std::vector<SystemAddress> from;
    const auto got = DrainAll(*pair.server, &from);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(from[0], stranger);
    EXPECT_EQ(got[0], std::vector<uint8_t>(forged, forged + 5));
    EXPECT_EQ(from[1], pair.client->GetInternalID());
    EXPECT_EQ(got[1].size(), 1u);
}

TEST(VirtualNetwork, ASeveredConnectionIsLostOnBothSidesAndTheClockIsTheTests)
{
    Pair pair;
    pair.network.AdvanceTime(1500);
    EXPECT_EQ(pair.server->GetTimeMS(), 1500u);
    EXPECT_EQ(pair.client->GetTimeMS(), 1500u);
    pair.network.Sever(pair.server->GetInternalID(), pair.client->GetInternalID());
    // Sever only queues the loss. The connection counts checked below drop to 0 because these
    // drains handle it.
    const auto serverGot = DrainAll(*pair.server);
    const auto clientGot = DrainAll(*pair.client);
    ASSERT_EQ(serverGot.size(), 1u);
    ASSERT_EQ(clientGot.size(), 1u);
    EXPECT_EQ(serverGot[0][0], kIdConnectionLost);
    EXPECT_EQ(clientGot[0][0], kIdConnectionLost);
    EXPECT_EQ(pair.server->NumberOfConnections(), 0);
    EXPECT_EQ(pair.client->NumberOfConnections(), 0);
    // Data from a system no longer connected is not delivered.
    pair.Send(9, kReliableOrdered);
    EXPECT_TRUE(DrainAll(*pair.server).empty());
}

TEST(VirtualNetwork, ASecondConnectFromAConnectedSystemIsAlreadyConnected)
{
    Pair pair;
    // The server's side still holds the connection the client dropped silently.
    pair.client->Shutdown(0, 0, kPriorityLow);
    DrainAll(*pair.server); // the notice of the shutdown
    // Port 0 hands out the next port of the range, so the client returns under a new address,
    // which is why the last check reads the port again.
    ASSERT_TRUE(pair.client->Startup(1, 0));
    ASSERT_TRUE(pair.client->Connect("127.0.0.1", 25000, "", ConnectOptions{}));
    DrainAll(*pair.server);
    auto got = DrainAll(*pair.client);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0], kIdConnectionRequestAccepted);
    // The server never called Connect, but accepting the client gave it the same kind of
    // connection entry, and Connect refuses a target that has one.
    ASSERT_TRUE(pair.server->Connect("127.0.0.2", pair.client->GetInternalID().port, "", ConnectOptions{}) == false)
        << "already connected there";
}
