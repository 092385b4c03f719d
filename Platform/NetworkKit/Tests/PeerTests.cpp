/*
 * Runs one set of NetworkPeer tests against two transports, an in-memory VirtualNetwork and ENet
 * on loopback sockets, and adds a few tests tied to one of them. The fixture builds the Transport
 * that the test parameter names; a test then creates peers from it, starts them, connects them and
 * pumps until the awaited events or data have come in. Peers make progress through Receive, so
 * whatever one side sends shows up only after the other side has been drained. Packets are copied
 * into Received records, which the tests then search by their first byte.
 */
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>
#include "Platform/Host/NetworkPolicy.h"
#include "Platform/NetworkKit/EnetPeer.h"
#include "Platform/NetworkKit/NetworkPeer.h"
#include "Platform/NetworkKit/VirtualNetwork.h"

using namespace NetKit;

namespace
{
// A copy of one packet that outlives it. Drain gives the packet back to its peer right after
// taking the bytes, so tests look at this copy and never at the packet's own data.
struct Received
{
    SystemAddress from;
    NetworkGUID guid;
    std::vector<uint8_t> bytes;
    // An empty payload reads as identifier 0, so Has and Find can look at an entry without
    // checking its length first.
    uint8_t Id() const { return bytes.empty() ? 0 : bytes[0]; }
};

// One transport under test: peers, and a way to let the network move until
// a condition holds. ENet's packets cross real sockets on 127.0.0.1, so its
// pump waits for the next datagram on the peers' sockets; the bound of each
// wait only lets ENet's own timers (an unanswered connect) run out.
constexpr int kTrafficBoundMs = 50;
class Transport
{
public:
    virtual ~Transport() = default;
    virtual std::unique_ptr<NetworkPeer> Create() = 0;
    // Lets time pass for connect attempts that nobody answers.
    virtual void LetAttemptsRunOut() = 0;
    virtual bool IsVirtual() const = 0;

    // Takes every packet `peer` has until `until` is true of what it got.
    bool PumpUntil(NetworkPeer& peer, std::vector<Received>& got, const std::function<bool()>& until,
                   std::vector<NetworkPeer*> others = {}, int rounds = 2000)
    {
        // With the default 2000 rounds and waits of at most 50 ms, real sockets get up to about
        // 100 seconds before the pump gives up. A condition that comes true ends the loop in the
        // same round.
        for (int round = 0; round < rounds; ++round)
        {
            // The others go first because a connect needs both ends: the server has to take the
            // request before the client can see an answer. What they receive is thrown away, so a
            // test that wants the events of both ends uses PumpBoth instead.
            for (NetworkPeer* other : others)
                Drain(*other, nullptr);
            Drain(peer, &got);
            if (until())
                return true;
            // The virtual network has no wait to offer, since a datagram lies in the target's
            // inbox as soon as it is sent. Rounds 0 to 5 leave room for requests and answers to
            // cross; after that the pump gives up rather than spin on a clock that does not move
            // here.
            if (!IsVirtual())
            {
                std::vector<NetworkPeer*> all = others;
                all.push_back(&peer);
                WaitForEnetTraffic(all, kTrafficBoundMs);
            }
            else if (round > 4)
                return false;
        }
        return false;
    }

    bool PumpBoth(NetworkPeer& a, std::vector<Received>& gotA, NetworkPeer& b, std::vector<Received>& gotB,
                  const std::function<bool()>& until)
    {
        for (int round = 0; round < 2000; ++round)
        {
            // With the client as `a`, an answer takes two rounds on the virtual network: `b` takes
            // the request in round 0, after `a` was drained, and `a` sees the reply in round 1.
            Drain(a, &gotA);
            Drain(b, &gotB);
            if (until())
                return true;
            if (!IsVirtual())
                WaitForEnetTraffic({&a, &b}, kTrafficBoundMs);
            else if (round > 4)
                return false;
        }
        return false;
    }

    // Calls Receive until it yields nothing more. With a null `got` the packets are discarded, but
    // the peer still does its work, such as answering connect requests.
    static void Drain(NetworkPeer& peer, std::vector<Received>* got)
    {
        while (Packet* packet = peer.Receive())
        {
            if (got != nullptr)
                got->push_back({packet->systemAddress, packet->guid,
                                std::vector<uint8_t>(packet->data, packet->data + packet->length)});
            peer.DeallocatePacket(packet);
        }
    }
};

// The peers made here keep a reference to `network`, so they must be gone before the transport is.
// In the fixture this holds because peers are locals of the test body while the transport is a
// member.
class VirtualTransport : public Transport
{
public:
    std::unique_ptr<NetworkPeer> Create() override { return network.CreatePeer(); }
    // Far past the 300 ms that Quick grants, so an unanswered connect is overdue at the peer's
    // next Receive.
    void LetAttemptsRunOut() override { network.AdvanceTime(10000); }
    bool IsVirtual() const override { return true; }
    VirtualNetwork network;
};

class EnetTransport : public Transport
{
public:
    std::unique_ptr<NetworkPeer> Create() override { return CreateEnetPeer(); }
    // Nothing to move by hand: the waits in PumpUntil let real time pass, and ENet's timers run
    // out during them.
    void LetAttemptsRunOut() override {}
    bool IsVirtual() const override { return false; }
};

bool Has(const std::vector<Received>& got, uint8_t id)
{
    for (const Received& r : got)
        if (r.Id() == id)
            return true;
    return false;
}

// Returns the first match or null. The pointer leads into `got`, so it lasts only until that
// vector grows or is cleared; take it once the pumping is done.
const Received* Find(const std::vector<Received>& got, uint8_t id)
{
    for (const Received& r : got)
        if (r.Id() == id)
            return &r;
    return nullptr;
}

// Short limits, so that a connect without an answer fails soon: 3 attempts of 100 ms give a
// VirtualPeer a deadline 300 ms after the call.
ConnectOptions Quick()
{
    ConnectOptions options;
    options.attempts = 3;
    options.intervalMs = 100;
    return options;
}

class NetworkPeerTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // Every parameter other than "virtual" ends up on ENet, so a third transport needs a
        // branch here as well as a value in the instantiation.
        if (std::string(GetParam()) == "virtual")
            transport = std::make_unique<VirtualTransport>();
        else
            transport = std::make_unique<EnetTransport>();
    }

    // A server listening with `limit` connections and a client connected to it.
    void Connect(NetworkPeer& server, NetworkPeer& client, const std::string& password = "")
    {
        ASSERT_TRUE(client.Connect("127.0.0.1", server.GetInternalID().port, password, Quick()));
        std::vector<Received> clientGot, serverGot;
        // Waits for the client's side alone and discards what the server received, its
        // new-connection event included. Tests that rely on the server's count therefore pump the
        // server themselves until the count is right.
        ASSERT_TRUE(transport->PumpUntil(client, clientGot, [&] { return Has(clientGot, kIdConnectionRequestAccepted); }, {&server}));
    }

    std::unique_ptr<Transport> transport;
};
} // namespace

TEST_P(NetworkPeerTest, StartsOnLoopbackAndConnectsWithTheKitsEvents)
{
    auto server = transport->Create();
    auto client = transport->Create();
    EXPECT_FALSE(client->Connect("127.0.0.1", 1, "", Quick())) << "not started";
    // Port 0 asks for a free port. The number handed out is read back through GetInternalID below
    // and must no longer be 0.
    ASSERT_TRUE(server->Startup(4, 0));
    EXPECT_FALSE(server->Startup(4, 0)) << "started twice";
    ASSERT_TRUE(client->Startup(1, 0));
    EXPECT_TRUE(server->IsActive());
    EXPECT_EQ(server->GetInternalID().ToString(false), "127.0.0.1");
    EXPECT_NE(server->GetInternalID().port, 0);
    EXPECT_EQ(server->MaximumNumberOfPeers(), 4);

    // The policy refuses other hosts before anything is sent.
    EXPECT_FALSE(client->Connect("10.1.2.3", 5000, "", Quick()));
    EXPECT_FALSE(client->Connect("nowhere.invalid", 5000, "", Quick()));

    const uint16_t port = server->GetInternalID().port;
    ASSERT_TRUE(client->Connect("localhost", port, "", Quick()));
    // The text differs from the call above, but both hosts resolve to the same address and port,
    // so this is a second connect to a target that is still pending.
    EXPECT_FALSE(client->Connect("127.0.0.1", port, "", Quick())) << "a connect under way";
    std::vector<Received> clientGot, serverGot;
    // Both event lists matter here, so neither side may be drained into nothing as PumpUntil would
    // do with the server.
    ASSERT_TRUE(transport->PumpBoth(*client, clientGot, *server, serverGot, [&] {
        return Has(clientGot, kIdConnectionRequestAccepted) && Has(serverGot, kIdNewIncomingConnection);
    }));

    // Find cannot return null for these two, because the pump ended successfully only once both
    // identifiers were present.
    const Received* accepted = Find(clientGot, kIdConnectionRequestAccepted);
    EXPECT_EQ(accepted->from, server->GetInternalID());
    EXPECT_EQ(accepted->guid, server->GetMyGUID());
    const Received* incoming = Find(serverGot, kIdNewIncomingConnection);
    EXPECT_EQ(incoming->from, client->GetInternalID());
    EXPECT_EQ(server->GetGuidFromSystemAddress(client->GetInternalID()), client->GetMyGUID());
    EXPECT_EQ(client->GetConnectionState(server->GetInternalID()), kIsConnected);
    EXPECT_EQ(server->NumberOfConnections(), 1);
    // Asking about an address without a connection is allowed and yields the unassigned GUID.
    EXPECT_TRUE(server->GetGuidFromSystemAddress(MakeAddress("127.0.0.1", 1)).IsUnassigned());
}

namespace
{
// Puts the process's network setting back at the end of a test.
struct SavedNetworkSetting
{
    // The policy belongs to the whole process, so a changed value would leak into later tests. The
    // values are read at construction, which means the object has to exist before the first
    // change; its destructor also runs when ASSERT or GTEST_SKIP leaves the test early.
    std::vector<std::string> hosts = NetworkPolicy::GetAllowedHosts();
    std::string bind = NetworkPolicy::GetBindAddress();
    ~SavedNetworkSetting()
    {
        NetworkPolicy::SetAllowedHosts(hosts);
        NetworkPolicy::SetBindAddress(bind);
    }
};
} // namespace

TEST(EnetPeerSetting, TheUserSettingMovesTheBindAndAdmitsANamedHost)
{
    SavedNetworkSetting saved;
    // A second loopback address to listen on.
    NetworkPolicy::Settings settings;
    settings.hasBindAddress = true;
    settings.bindAddress = "127.0.0.2";
    NetworkPolicy::Apply(settings);
    auto server = CreateEnetPeer();
    ASSERT_TRUE(server->Startup(4, 0));
    EXPECT_EQ(server->GetInternalID().ToString(false), "127.0.0.2");
    // The server is already bound and stays on 127.0.0.2. Only the client, started after this
    // line, picks up the default address again.
    NetworkPolicy::SetBindAddress(NetworkPolicy::kDefaultBindAddress);
    auto client = CreateEnetPeer();
    ASSERT_TRUE(client->Startup(1, 0));
    EXPECT_EQ(client->GetInternalID().ToString(false), "127.0.0.1");
    ASSERT_TRUE(client->Connect("127.0.0.2", server->GetInternalID().port, "", Quick()));
    EnetTransport transport;
    std::vector<Received> clientGot;
    // Either outcome ends the wait, so a refused connect is reported by the check below at once
    // instead of after all the rounds.
    transport.PumpUntil(*client, clientGot, [&] { return Has(clientGot, kIdConnectionRequestAccepted) || Has(clientGot, kIdConnectionAttemptFailed); },
        {server.get()});
    EXPECT_TRUE(Has(clientGot, kIdConnectionRequestAccepted));

    // A name that is not "localhost" is refused before any lookup, until the
    // setting lists it.
    const std::string name = NetworkPolicy::LoopbackOnlyHostName(AF_INET);
    // Skipping gives up just the part about names; the bind and connect checks above have already
    // run.
    if (name.empty())
        GTEST_SKIP() << "this machine's name does not resolve to loopback alone";
    uint32_t address = 0;
    EXPECT_FALSE(ResolveHostAddress(name, address));
    // Starts from fresh settings, so the bind address applied at the top of the test is not
    // carried into this call.
    settings = NetworkPolicy::Settings();
    settings.hasAllowedHosts = true;
    settings.allowedHosts = {name};
    NetworkPolicy::Apply(settings);
    ASSERT_TRUE(ResolveHostAddress(name, address)) << name;
    EXPECT_EQ(address >> 24, 127u);
}

TEST_P(NetworkPeerTest, RefusalsComeBackAsTheirIdentifiers)
{
    auto server = transport->Create();
    ASSERT_TRUE(server->Startup(1, 0));
    server->SetIncomingPassword("open sesame");
    EXPECT_EQ(server->GetIncomingPassword(), "open sesame");
    const uint16_t port = server->GetInternalID().port;

    // The order of the rows matters. The server has a single slot, the first two rows must not use
    // it up, and the third takes it. The fourth repeats the right password, so that the full
    // server and not the password decides the answer.
    struct Row
    {
        const char* what;
        std::string password;
        uint8_t expected;
    } rows[] = {
        {"wrong password", "guess", kIdInvalidPassword},
        {"no password", "", kIdInvalidPassword},
        {"right password", "open sesame", kIdConnectionRequestAccepted},
        {"server full", "open sesame", kIdNoFreeIncomingConnections},
    };
    // Keeps every client alive until the end of the test. If the accepted one were destroyed after
    // its row, its slot would be free again and the last row would be let in.
    std::vector<std::unique_ptr<NetworkPeer>> clients;
    for (const Row& row : rows)
    {
        clients.push_back(transport->Create());
        NetworkPeer& client = *clients.back();
        ASSERT_TRUE(client.Startup(1, 0));
        ASSERT_TRUE(client.Connect("127.0.0.1", port, row.password, Quick())) << row.what;
        std::vector<Received> got;
        // Stops at any of the three answers, so a wrong one fails right away under the row's name
        // instead of as a timeout.
        const bool answered = transport->PumpUntil(client, got, [&] {
            return Has(got, kIdInvalidPassword) || Has(got, kIdConnectionRequestAccepted) ||
                   Has(got, kIdNoFreeIncomingConnections);
        }, {server.get()});
        ASSERT_TRUE(answered) << row.what;
        EXPECT_TRUE(Has(got, row.expected)) << row.what;
    }
    EXPECT_EQ(server->NumberOfConnections(), 1);
}

TEST_P(NetworkPeerTest, AConnectNobodyAnswersFails)
{
    // Starting a listener and shutting it down yields a port number that was just valid and now
    // has nobody behind it.
    auto listener = transport->Create();
    ASSERT_TRUE(listener->Startup(1, 0));
    const uint16_t unusedPort = listener->GetInternalID().port;
    listener->Shutdown(0, 0, kPriorityLow);
    auto client = transport->Create();
    ASSERT_TRUE(client->Startup(1, 0));
    ASSERT_TRUE(client->Connect("127.0.0.1", unusedPort, "", Quick()));
    // Has to be checked before the pump, since the Receive that reports the failure also takes the
    // target off the pending list.
    EXPECT_EQ(client->GetConnectionState(MakeAddress("127.0.0.1", unusedPort)), kIsConnecting);
    transport->LetAttemptsRunOut();
    std::vector<Received> got;
    ASSERT_TRUE(transport->PumpUntil(*client, got, [&] { return Has(got, kIdConnectionAttemptFailed); }));
    EXPECT_EQ(Find(got, kIdConnectionAttemptFailed)->from, MakeAddress("127.0.0.1", unusedPort));
    EXPECT_EQ(client->GetConnectionState(MakeAddress("127.0.0.1", unusedPort)), kIsNotConnected);
}

TEST_P(NetworkPeerTest, ReliableOrderedDataArrivesInOrderAndBroadcastLeavesOneOut)
{
    auto server = transport->Create();
    auto a = transport->Create();
    auto b = transport->Create();
    ASSERT_TRUE(server->Startup(4, 0));
    ASSERT_TRUE(a->Startup(1, 0));
    ASSERT_TRUE(b->Startup(1, 0));
    Connect(*server, *a);
    Connect(*server, *b);
    std::vector<Received> serverGot;
    // Connect waited for the clients only, so this makes sure the server counts both before data
    // starts to flow.
    ASSERT_TRUE(transport->PumpUntil(*server, serverGot, [&] { return server->NumberOfConnections() == 2; }));

    for (uint8_t i = 0; i < 100; ++i)
    {
        const uint8_t message[] = {kIdUserPacketEnum, i};
        ASSERT_TRUE(a->Send(message, 2, kPriorityHigh, kReliableOrdered, 3, server->GetInternalID(), false));
    }
    // Removes the connection events gathered so far. The server has not been drained since the
    // sends, so no message is lost, and entry i below is exactly message i.
    serverGot.clear();
    ASSERT_TRUE(transport->PumpUntil(*server, serverGot, [&] { return serverGot.size() >= 100; }));
    for (uint8_t i = 0; i < 100; ++i)
    {
        EXPECT_EQ(serverGot[i].bytes, (std::vector<uint8_t>{kIdUserPacketEnum, i}));
        EXPECT_EQ(serverGot[i].from, a->GetInternalID());
    }

    const uint8_t hello[] = {kIdUserPacketEnum + 1, 'h'};
    // With the broadcast flag set, the target names the one system to leave out, so `b` gets the
    // message and `a` does not.
    ASSERT_TRUE(server->Send(hello, 2, kPriorityHigh, kReliableOrdered, 0, a->GetInternalID(), true));
    std::vector<Received> bGot, aGot;
    ASSERT_TRUE(transport->PumpUntil(*b, bGot, [&] { return Has(bGot, kIdUserPacketEnum + 1); }));
    // The condition is never true on purpose, and the result is ignored: this gives a wrongly sent
    // copy up to 20 rounds to arrive. At 50 ms each that is about a second on ENet.
    transport->PumpUntil(*a, aGot, [] { return false; }, {}, 20);
    EXPECT_FALSE(Has(aGot, kIdUserPacketEnum + 1)) << "the excluded system got the broadcast";

    // Data may not pose as the transport's own connection events.
    for (uint8_t event : {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26})
    {
        const uint8_t forged[] = {event, 0};
        EXPECT_FALSE(a->Send(forged, 2, kPriorityHigh, kReliableOrdered, 0, server->GetInternalID(), false)) << int(event);
    }
    // The RPC identifier passes as ordinary data, because RPC messages themselves travel through
    // the peers as data packets.
    const uint8_t notAnEvent[] = {kIdRemoteProcedureCall, 0};
    EXPECT_TRUE(a->Send(notAnEvent, 2, kPriorityHigh, kReliableOrdered, 0, server->GetInternalID(), false));
    // Valid channels run from 0 to kOrderingChannels - 1, so the constant itself is the first
    // value refused.
    EXPECT_FALSE(a->Send(hello, 2, kPriorityHigh, kReliableOrdered, kOrderingChannels, server->GetInternalID(), false));
    // A message needs at least its identifier byte.
    EXPECT_FALSE(a->Send(hello, 0, kPriorityHigh, kReliableOrdered, 0, server->GetInternalID(), false));
    EXPECT_FALSE(a->Send(hello, 2, kPriorityHigh, kReliableOrdered, 0, MakeAddress("127.0.0.1", 9), false))
        << "not connected there";
}

TEST_P(NetworkPeerTest, ClosingWithNoticeGivesTheOtherSideDisconnection)
{
    auto server = transport->Create();
    auto client = transport->Create();
    ASSERT_TRUE(server->Startup(2, 0));
    ASSERT_TRUE(client->Startup(1, 0));
    Connect(*server, *client);
    std::vector<Received> serverGot;
    ASSERT_TRUE(transport->PumpUntil(*server, serverGot, [&] { return server->NumberOfConnections() == 1; }));
    client->CloseConnection(server->GetInternalID(), true, 0, kPriorityLow);
    // The client stays in the pump while its notice is under way. On the virtual network the
    // notice already waits in the server's inbox.
    ASSERT_TRUE(transport->PumpUntil(*server, serverGot, [&] { return Has(serverGot, kIdDisconnectionNotification); }, {client.get()}));
    EXPECT_EQ(Find(serverGot, kIdDisconnectionNotification)->from, client->GetInternalID());
    EXPECT_EQ(server->NumberOfConnections(), 0);
}

TEST_P(NetworkPeerTest, NamedRPCsCarryTheirBitsAndSender)
{
    auto server = transport->Create();
    auto client = transport->Create();
    ASSERT_TRUE(server->Startup(2, 0));
    ASSERT_TRUE(client->Startup(1, 0));
    Connect(*server, *client);

    struct Seen
    {
        std::string name;
        SystemAddress sender;
        uint32_t bits = 0;
        uint32_t value = 0;
        int calls = 0;
    } seen;
    // The handler captures nothing and reaches `seen` through userData. Its input is counted in
    // bits, so the byte length is rounded up: 11 bits give (11 + 7) / 8 = 2 bytes.
    server->RegisterRPC("Move", [](RPCParameters* p) {
        Seen& s = *static_cast<Seen*>(p->userData);
        s.name = p->functionName;
        s.sender = p->sender;
        s.bits = p->numberOfBitsOfData;
        BitStream in(p->input, (p->numberOfBitsOfData + 7) / 8);
        in.ReadBits(s.value, 11);
        ++s.calls;
    }, &seen);
    EXPECT_TRUE(server->IsRPCRegistered("Move"));

    BitStream parameters;
    // 0x5A5 is 1445 and fits in 11 bits, whose largest value is 2047. A length that is no multiple
    // of 8 shows that the exact bit count crosses the network, not just a number of bytes.
    parameters.WriteBits(0x5A5, 11);
    ASSERT_TRUE(client->RPC("Move", parameters, kPriorityHigh, kReliableOrdered, 0, server->GetInternalID(), false));
    // Nobody registered this name on the server. Sending still succeeds, because the sender cannot
    // know that; the error appears when the server dispatches.
    ASSERT_TRUE(client->RPC("Jump", parameters, kPriorityHigh, kReliableOrdered, 0, server->GetInternalID(), false));
    std::vector<Received> got;
    ASSERT_TRUE(transport->PumpUntil(*server, got, [&] {
        int calls = 0;
        for (const Received& r : got)
            calls += r.Id() == kIdRemoteProcedureCall ? 1 : 0;
        return calls >= 2;
    }));
    std::vector<std::string> errors;
    // Receiving an RPC does not run it: the message comes out as a packet, and the handler is
    // called only from DispatchRPC. Both calls used the same ordered channel, so the results stand
    // in sending order.
    for (const Received& r : got)
        if (r.Id() == kIdRemoteProcedureCall)
            errors.push_back(server->DispatchRPC(r.bytes.data(), r.bytes.size(), r.from));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "");
    EXPECT_NE(errors[1].find("Jump"), std::string::npos) << errors[1];
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.name, "Move");
    EXPECT_EQ(seen.sender, client->GetInternalID());
    EXPECT_EQ(seen.bits, 11u);
    EXPECT_EQ(seen.value, 0x5A5u);
}

// The parameter text doubles as the suffix of the test name, and GoogleTest allows only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Transports, NetworkPeerTest, ::testing::Values("virtual", "enet"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The dispatcher reads outside input: every cut of a good RPC message and
// every overstated count gives an error text, never a call.
TEST(NetworkKitRPC, ACutOrOverstatedMessageIsAnErrorNotACall)
{
    VirtualNetwork network;
    auto peer = network.CreatePeer();
    ASSERT_TRUE(peer->Startup(1, 0));
    // Static, so that the handler can count without a capture. The reset on the next line matters
    // when the test is run repeatedly in one process.
    static int calls = 0;
    calls = 0;
    peer->RegisterRPC("Fire", [](RPCParameters*) { ++calls; });

    // Builds the message by hand: 1 identifier byte, 1 byte of name length, 4 of name, an 8-byte
    // value, a 4-byte bit count and 20 bits of payload in 3 bytes, 21 bytes in total.
    BitStream good;
    good.Write(uint8_t(kIdRemoteProcedureCall));
    good.Write(uint8_t(4));
    good.WriteBytes("Fire", 4);
    good.Write(uint64_t(1234));
    good.Write(uint32_t(20));
    good.WriteBits(0xFFFFF, 20);
    const std::vector<uint8_t> bytes(good.GetData(), good.GetData() + good.GetNumberOfBytesUsed());
    // Tries lengths 0 to 20. Even the longest cut is short, since it leaves 2 payload bytes, or 16
    // of the 20 announced bits.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_NE(peer->DispatchRPC(bytes.data(), cut, peer->GetInternalID()), "") << "cut at " << cut;
    EXPECT_EQ(calls, 0);

    std::vector<uint8_t> overstated = bytes;
    // Index 17 is the last and lowest byte of the bit count. The 3 payload bytes hold 24 bits, so
    // 25 is the smallest count that cannot be met.
    overstated[1 + 1 + 4 + 8 + 3] = 25; // one bit more than the message's bytes hold
    EXPECT_NE(peer->DispatchRPC(overstated.data(), overstated.size(), peer->GetInternalID()), "");
    std::vector<uint8_t> longName = bytes;
    // Announces a name of 200 bytes where only 19 bytes follow.
    longName[1] = 200;
    EXPECT_NE(peer->DispatchRPC(longName.data(), longName.size(), peer->GetInternalID()), "");
    EXPECT_EQ(calls, 0);
    // The untouched message has to work, which shows that the errors above came from the damage
    // and not from the way the message was built.
    EXPECT_EQ(peer->DispatchRPC(bytes.data(), bytes.size(), peer->GetInternalID()), "");
    EXPECT_EQ(calls, 1);
}

TEST(NetworkKitRPC, TheProxyVariantWrapsTheCallForTheRelay)
{
    VirtualNetwork network;
    auto proxy = network.CreatePeer("127.0.0.9");
    auto server = network.CreatePeer();
    ASSERT_TRUE(proxy->Startup(2, 10746));
    ASSERT_TRUE(server->Startup(2, 0));
    ASSERT_TRUE(server->Connect("127.0.0.9", 10746, "", ConnectOptions{}));
    // The proxy must be drained first: it takes the request and queues the reply, which the server
    // then handles. The other way round, the server would still be waiting for its answer when it
    // sends the RPC.
    Transport::Drain(*proxy, nullptr);
    Transport::Drain(*server, nullptr);

    BitStream parameters;
    parameters.Write(int32_t(7));
    // No peer exists at this address. It only travels inside the wrapped message as the final
    // receiver.
    const SystemAddress client = MakeAddress("127.0.0.5", 4321);
    ASSERT_TRUE(server->RPCThroughProxy("Hit", parameters, kPriorityHigh, kReliableOrdered, 0, proxy->GetInternalID(),
                                        134, client));
    Packet* packet = proxy->Receive();
    ASSERT_NE(packet, nullptr);
    // The wrapper takes 7 bytes, 1 for the identifier and 6 for the receiver's address and port,
    // and the inner message must follow.
    ASSERT_GT(packet->length, 7u);
    EXPECT_EQ(packet->data[0], 134);
    BitStream wrapped(packet->data, packet->length);
    wrapped.IgnoreBytes(1);
    SystemAddress finalReceiver;
    ASSERT_TRUE(ReadSystemAddress(wrapped, finalReceiver));
    EXPECT_EQ(finalReceiver, client);
    // From byte 7 on, the inner bytes are a plain RPC message.
    static int32_t got = 0;
    proxy->RegisterRPC("Hit", [](RPCParameters* p) {
        BitStream in(p->input, (p->numberOfBitsOfData + 7) / 8);
        in.Read(got);
    });
    // Does what a relay's receiver would see: the 7 wrapper bytes are cut off and the rest is
    // dispatched unchanged.
    EXPECT_EQ(proxy->DispatchRPC(packet->data + 7, packet->length - 7, client), "");
    EXPECT_EQ(got, 7);
    proxy->DeallocatePacket(packet);
}
