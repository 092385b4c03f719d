/*
 * Runs the master server client against a fake master server on a virtual network, then checks the
 * database message format and the collection of interface addresses. The Lobby fixture joins a
 * hosting server, a client and the fake; Frames gives each a turn, and tests move the clock with
 * AdvanceTime to reach timeouts and refresh times. Results are read from three places: the
 * requests the fake recorded, the script messages gathered by LobbyHeard, and the log lines held
 * by a LogCapture. Replies the fake would not produce, such as malformed ones, are injected as raw
 * bytes under the master server's address.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Platform/NetworkKit/LightweightDatabase.h"
#include "Platform/NetworkKit/StringCodec.h"
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Tools/TestMain/LogCapture.h"

using NetKit::BitStream;
using NetKit::DatabaseCell;
using NetKit::SystemAddress;

namespace
{
// Records the messages sent to scripts as single strings, the argument after a space, as in
// "OnMasterServerEvent 3". Tests can then compare the whole history, order included.
struct LobbyHeard
{
    std::vector<std::string> messages;
    // Static because the manager takes a plain function and a context pointer; the context must be
    // the LobbyHeard registered with it.
    static void Observe(void* context, const char* message, bool hasArgument, int32_t argument)
    {
        static_cast<LobbyHeard*>(context)->messages.push_back(hasArgument ? std::string(message) + " " + std::to_string(argument)
                                                                     : std::string(message));
    }
    // Matches whole strings, argument included, so "OnMasterServerEvent 4" does not count event 3.
    size_t Count(const std::string& message) const
    {
        size_t n = 0;
        for (const std::string& m : messages)
            n += m == message ? 1 : 0;
        return n;
    }
};

// The master server's columns before the eight a host registers, and the
// one after them.
const char* const kOwnColumns[] = {"Row", "Updated", "Sender", "Sender port"};
// The order is part of the test: it pairs with `types` in EmptyHostTable, with the cells of an
// update request and with the cell numbers used below.
const char* const kHostColumns[] = {"NAT", "Game name", "Connected players", "Player limit", "Password protected",
                                    "IP address", "Port", "Comment"};

// Builds 4 + 8 + 1 = 13 columns. The host's eight take indices 4 to 11, which puts the IP address
// at 9 and the port at 10; the server text is at 12.
NetKit::DatabaseTable EmptyHostTable()
{
    NetKit::DatabaseTable table;
    for (const char* name : kOwnColumns)
        table.columns.push_back({name, NetKit::kCellNumber});
    // The loop made all four own columns numeric, but the sender is an address in text form.
    table.columns[2].type = NetKit::kCellText;
    const NetKit::DatabaseCellType types[] = {NetKit::kCellNumber, NetKit::kCellText,   NetKit::kCellNumber,
                                              NetKit::kCellNumber, NetKit::kCellNumber, NetKit::kCellBinary,
                                              NetKit::kCellNumber, NetKit::kCellText};
    for (int i = 0; i < 8; ++i)
        table.columns.push_back({kHostColumns[i], types[i]});
    table.columns.push_back({"Server text", NetKit::kCellText});
    return table;
}

// Lays addresses out in 16-byte slots padded with zeros, so the second one starts at byte 16.
// `size` must cover 16 bytes for each address passed; a larger size leaves zero slots at the end.
std::vector<uint8_t> AddressSlots(std::vector<std::string> addresses, size_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    // An address of 16 characters or more fills its slot and leaves no terminating zero.
    for (size_t i = 0; i < addresses.size(); ++i)
        std::memcpy(bytes.data() + i * 16, addresses[i].data(), addresses[i].size() < 16 ? addresses[i].size() : 16);
    return bytes;
}

// Makes a full row whose cells line up with EmptyHostTable. The parameters cover the fields that
// the tests spoil one at a time; the rest are fixed valid values.
NetKit::DatabaseRow HostRow(uint32_t id, const std::string& name, std::vector<uint8_t> ip, double port,
                            const std::string& serverText)
{
    NetKit::DatabaseRow row;
    row.rowID = id;
    row.cells = {DatabaseCell::Number(id),     DatabaseCell::Number(0),   DatabaseCell::Text("127.0.0.1"),
                 DatabaseCell::Number(1),      DatabaseCell::Number(1),   DatabaseCell::Text(name),
                 DatabaseCell::Number(2),      DatabaseCell::Number(8),   DatabaseCell::Number(0),
                 DatabaseCell::Binary(ip),     DatabaseCell::Number(port), DatabaseCell::Text("a comment"),
                 DatabaseCell::Text(serverText)};
    // An empty text stands for a missing one here: the cell becomes a default cell, not a text
    // cell of length 0.
    if (serverText.empty())
        row.cells[12] = DatabaseCell();
    return row;
}

// The message is one identifier byte followed by the serialized table, the same form Pump sends.
std::vector<uint8_t> HostListReply(const NetKit::DatabaseTable& table)
{
    BitStream out;
    out.Write(uint8_t(NetKit::kIdDatabaseQueryReply));
    NetKit::SerializeTable(table, out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}

// A master server on the virtual network: it keeps one table per game type,
// gives every new row an identifier (200) and answers queries with the
// table (78). Where a row carries no address of its own, it lists the
// address it saw the row come from, as a master server behind a translator
// would.
struct FakeMasterServer
{
    std::unique_ptr<NetKit::NetworkPeer> peer;
    // Game type, then row identifier. The inner map is ordered, so replies list rows by rising
    // identifier.
    std::map<std::string, std::map<uint32_t, NetKit::DatabaseRow>> tables;
    std::vector<NetKit::DatabaseUpdateRequest> updates;
    std::vector<NetKit::DatabaseRemoveRequest> removals;
    std::vector<NetKit::DatabaseQueryRequest> queries;
    // The first row gets 1000, a number the tests check for.
    uint32_t nextID = 1000;
    // Counts requests that could not be read and updates without exactly eight cells. A test that
    // expects well-formed traffic checks that it stays 0.
    int refused = 0;
    // When false, new rows are still stored but their identifier is not sent back.
    bool answerIdentifiers = true;

    FakeMasterServer(NetKit::VirtualNetwork& network, uint16_t port)
        : peer(network.CreatePeer("127.0.0.1"))
    {
        EXPECT_TRUE(peer->Startup(16, port));
    }

    void Send(const SystemAddress& to, const BitStream& message)
    {
        peer->Send(message, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, to, false);
    }

    // Handles everything that has arrived, choosing the case by the packet's first byte. Accepted
    // requests are recorded before they are answered, so tests can inspect what was asked.
    void Pump()
    {
        while (NetKit::Packet* packet = peer->Receive())
        {
            BitStream in(packet->data, packet->length);
            switch (packet->data[0])
            {
            case NetKit::kIdDatabaseUpdateRow:
            {
                NetKit::DatabaseUpdateRequest request;
                if (!NetKit::ReadUpdateRequest(in, request) || request.cells.size() != 8)
                {
                    // This break leaves the switch, not the loop, so the packet is still handed
                    // back below.
                    ++refused;
                    break;
                }
                updates.push_back(request);
                // An update with an identifier replaces that row; one without it adds a row under
                // the next number, 1000 and then 1001.
                uint32_t id = request.hasRowID ? request.rowID : nextID++;
                NetKit::DatabaseRow row;
                row.rowID = id;
                // These four cells, the eight from the request and the text added below make the
                // 13 that EmptyHostTable declares.
                row.cells = {DatabaseCell::Number(id), DatabaseCell::Number(0),
                             DatabaseCell::Text(packet->systemAddress.ToString(false)),
                             DatabaseCell::Number(packet->systemAddress.port)};
                for (const NetKit::DatabaseUpdateCell& cell : request.cells)
                    row.cells.push_back(cell.cell);
                // Cell 9 is the IP address: four own cells, then the sixth of the host's.
                if (row.cells[9].binary.empty())
                    row.cells[9] = DatabaseCell::Binary(AddressSlots({packet->systemAddress.ToString(false)}, 16));
                row.cells.push_back(DatabaseCell::Text("row " + std::to_string(id)));
                tables[request.tableName][id] = row;
                // A refresh gets no reply, since its sender already holds the identifier.
                if (!request.hasRowID && answerIdentifiers)
                {
                    BitStream reply;
                    reply.Write(uint8_t(200));
                    reply.Write(id);
                    Send(packet->systemAddress, reply);
                }
                break;
            }
            case NetKit::kIdDatabaseQueryRequest:
            {
                NetKit::DatabaseQueryRequest request;
                if (!NetKit::ReadQueryRequest(in, request))
                {
                    ++refused;
                    break;
                }
                queries.push_back(request);
                BitStream reply;
                // Tested with count, because indexing the map would create the game type and hide
                // that it was unknown.
                if (tables.count(request.tableName) == 0)
                    reply.Write(uint8_t(NetKit::kIdDatabaseUnknownTable));
                else
                {
                    NetKit::DatabaseTable table = EmptyHostTable();
                    for (const auto& [id, row] : tables[request.tableName])
                        table.rows.push_back(row);
                    reply.Write(uint8_t(NetKit::kIdDatabaseQueryReply));
                    NetKit::SerializeTable(table, reply);
                }
                Send(packet->systemAddress, reply);
                break;
            }
            case NetKit::kIdDatabaseRemoveRow:
            {
                NetKit::DatabaseRemoveRequest request;
                if (NetKit::ReadRemoveRequest(in, request))
                {
                    removals.push_back(request);
                    // The game type stays after its last row is erased, so a later query gets an
                    // empty table instead of the unknown-type reply.
                    tables[request.tableName].erase(request.rowID);
                }
                else
                    ++refused;
                break;
            }
            default:
                break;
            }
            peer->DeallocatePacket(packet);
        }
    }
};

// A hosting server with its lobby manager, a client that only looks up
// hosts, and the master server, all on one virtual network.
struct Lobby
{
    // Declared first, so it is built before the peers created from it and destroyed after them.
    NetKit::VirtualNetwork network;
    FakeMasterServer master{network, MasterServerInterface::kDefaultPort};
    NetworkManager server{network.CreatePeer("127.0.0.1")};
    MasterServerInterface serverLobby{network.CreatePeer("127.0.0.1")};
    NetworkManager client{network.CreatePeer("127.0.0.2")};
    MasterServerInterface clientLobby{network.CreatePeer("127.0.0.2")};
    // One recorder for each manager, so a test can tell which side's scripts were told.
    LobbyHeard serverHeard, clientHeard;

    // Starts the game server but registers nothing and sends no query; each test begins from an
    // idle lobby.
    Lobby()
    {
        server.SetMessageObserver(&LobbyHeard::Observe, &serverHeard);
        client.SetMessageObserver(&LobbyHeard::Observe, &clientHeard);
        serverLobby.SetNetworkManager(&server);
        clientLobby.SetNetworkManager(&client);
        serverLobby.SetMasterServerHost("127.0.0.1");
        clientLobby.SetMasterServerHost("127.0.0.1");
        EXPECT_TRUE(server.StartServer(8, 25000));
    }

    // The master is pumped first, so a request sent during one turn is answered in the next at the
    // earliest. Connecting, sending and getting the reply takes several turns, hence the default
    // of four.
    void Frames(int count = 4)
    {
        for (int i = 0; i < count; ++i)
        {
            master.Pump();
            server.NetworkUpdate();
            serverLobby.NetworkUpdate();
            client.NetworkUpdate();
            clientLobby.NetworkUpdate();
        }
    }

    // Runs enough turns for the row to arrive and, unless the fake withholds it, for the
    // identifier to come back.
    void Register(const std::string& name = "Dungeon")
    {
        serverLobby.RegisterHost("tevlo-test", name, "first floor");
        Frames();
    }

    // The bytes reach the client's query peer as if the master server had sent them. The peer must
    // already be active, so tests make a query first.
    void InjectToQueryPeer(const std::vector<uint8_t>& bytes)
    {
        network.Inject(clientLobby.GetQueryPeer().GetInternalID(), clientLobby.GetMasterServerAddress(), bytes.data(),
                       bytes.size());
    }
};

// Counts the log lines that contain the fragment, for checks that a line came once and was not
// repeated.
size_t LobbyLogCount(const LogCapture& log, const std::string& fragment)
{
    size_t n = 0;
    for (const std::string& m : log.Messages())
        n += m.find(fragment) != std::string::npos ? 1 : 0;
    return n;
}
} // namespace

TEST(MasterServer, RegistrationSendsTheHostRowAndTakesTheIdentifier)
{
    Lobby lobby;
    LogCapture log;
    lobby.serverLobby.RegisterHost("tevlo-test", "Dungeon", "first floor");
    // RegisterHost returns before anything is sent; the row leaves during the turns below.
    EXPECT_TRUE(lobby.serverLobby.IsRegistrationPending()) << "the row waits for the connection";
    lobby.Frames();
    EXPECT_FALSE(lobby.serverLobby.IsRegistrationPending());
    EXPECT_TRUE(lobby.serverLobby.IsRegistered());
    EXPECT_EQ(lobby.serverLobby.GetHostIdentifier(), 1000);
    // Comparing the whole list also shows that no other event was sent.
    EXPECT_EQ(lobby.serverHeard.messages, (std::vector<std::string>{"OnMasterServerEvent 3"}));
    ASSERT_EQ(lobby.master.updates.size(), 1u);
    const NetKit::DatabaseUpdateRequest& update = lobby.master.updates[0];
    EXPECT_EQ(update.tableName, "tevlo-test");
    EXPECT_EQ(std::vector<uint8_t>(update.version, update.version + 3), (std::vector<uint8_t>{2, 0, 0}));
    EXPECT_EQ(update.updateMode, 1);
    EXPECT_FALSE(update.hasRowID);
    ASSERT_EQ(update.cells.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(update.cells[i].columnName, kHostColumns[i]);
    // The host counts itself: a server started for 8 connections registers 1 connected player and
    // a limit of 9. The address cell is empty, which is why the fake fills in the one it saw.
    const std::vector<DatabaseCell> expected = {
        DatabaseCell::Number(0), DatabaseCell::Text("Dungeon"), DatabaseCell::Number(1), DatabaseCell::Number(9),
        DatabaseCell::Number(0), DatabaseCell::Binary({}),      DatabaseCell::Number(25000),
        DatabaseCell::Text("first floor")};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(update.cells[i].cell == expected[i]) << kHostColumns[i];
    // This machine reports no interface address the policy allows.
    EXPECT_EQ(LobbyLogCount(log, "Could not retrieve internal IP address. Host registration failed."), 1u);

    // Not before the manager runs, nor without a type or a name.
    NetworkManager idle(lobby.network.CreatePeer("127.0.0.5"));
    LobbyHeard idleHeard;
    idle.SetMessageObserver(&LobbyHeard::Observe, &idleHeard);
    MasterServerInterface idleLobby(lobby.network.CreatePeer("127.0.0.5"));
    idleLobby.SetNetworkManager(&idle);
    idleLobby.SetMasterServerHost("127.0.0.1");
    LogCapture refusals;
    idleLobby.RegisterHost("", "x", "");
    idleLobby.RegisterHost("t", "", "");
    idleLobby.RegisterHost("t", "x", "");
    // The manager is not running in any of the three calls, yet the first two give 0 and 1. So the
    // type is checked first, then the name, and the running state last.
    EXPECT_EQ(idleHeard.messages, (std::vector<std::string>{"OnMasterServerEvent 0", "OnMasterServerEvent 1",
                                                            "OnMasterServerEvent 2"}));
    EXPECT_TRUE(refusals.Contains("It's not possible to register a host until it is running."));

    // Unregistering removes the row.
    lobby.server.Disconnect(0, true);
    lobby.Frames();
    ASSERT_EQ(lobby.master.removals.size(), 1u);
    EXPECT_EQ(lobby.master.removals[0].rowID, 1000u);
    EXPECT_EQ(lobby.master.removals[0].tableName, "tevlo-test");
    EXPECT_FALSE(lobby.serverLobby.IsRegistered());
    EXPECT_EQ(lobby.serverLobby.GetHostIdentifier(), -1);
    // The fake could read each request, and the update had its eight cells.
    EXPECT_EQ(lobby.master.refused, 0);
}

// A host that disconnects before its identifier came still asks for its
// row to be removed, under the identifier it holds: -1.
TEST(MasterServer, UnregisteringBeforeTheIdentifierRemovesRowMinusOne)
{
    Lobby lobby;
    // The row is stored under 1000, but the host is not told, so it still holds -1.
    lobby.master.answerIdentifiers = false;
    lobby.Register();
    ASSERT_EQ(lobby.master.updates.size(), 1u);
    EXPECT_EQ(lobby.serverLobby.GetHostIdentifier(), -1);
    lobby.server.Disconnect(0, true);
    lobby.Frames();
    ASSERT_EQ(lobby.master.removals.size(), 1u);
    // The identifier travels unsigned, so -1 arrives as 0xFFFFFFFF.
    EXPECT_EQ(lobby.master.removals[0].rowID, 0xFFFFFFFFu);
    EXPECT_EQ(lobby.master.removals[0].tableName, "tevlo-test");
}

// Follows one host along the clock: registered at 0 s, a repeated registration at 1 s, a refresh
// at 10.5 s, and a quiet check at 21.5 s.
TEST(MasterServer, RowsAreRefreshedOnlyWhenChangedAndNotTooSoon)
{
    Lobby lobby;
    LogCapture log;
    lobby.Register();
    ASSERT_EQ(lobby.master.updates.size(), 1u);

    // A second registration within 2 s is ignored.
    lobby.network.AdvanceTime(1000);
    lobby.serverLobby.RegisterHost("tevlo-test", "Another", "");
    lobby.Frames();
    EXPECT_EQ(lobby.master.updates.size(), 1u);
    // The name of the ignored call must not replace the registered one, or a later refresh would
    // send it.
    EXPECT_EQ(lobby.serverLobby.GetGameName(), "Dungeon");

    // A player joins: not sent before the update rate has passed, then with
    // the identifier and the new count.
    ASSERT_EQ(lobby.client.Connect("127.0.0.1", 25000, ""), 0);
    lobby.Frames();
    ASSERT_EQ(lobby.server.GetPlayerCount(), 1);
    // The count has changed, but just 1 s has passed since the row was sent.
    EXPECT_EQ(lobby.master.updates.size(), 1u);
    // Together with the earlier second this makes 10.5 s, past the default update rate of 10 s.
    lobby.network.AdvanceTime(9500);
    lobby.Frames();
    ASSERT_EQ(lobby.master.updates.size(), 2u);
    EXPECT_TRUE(lobby.master.updates[1].hasRowID);
    EXPECT_EQ(lobby.master.updates[1].rowID, 1000u);
    // Cell 2 holds the connected players: the host and the client that joined.
    EXPECT_TRUE(lobby.master.updates[1].cells[2].cell == DatabaseCell::Number(2));

    // Past the update rate, an unchanged row is not sent again.
    lobby.network.AdvanceTime(11000);
    lobby.Frames();
    EXPECT_EQ(lobby.master.updates.size(), 2u);
    // The first registration logged this error; the refresh did not log it again.
    EXPECT_EQ(LobbyLogCount(log, "Could not retrieve internal IP address"), 1u);

    // An update rate of 0 never refreshes.
    lobby.serverLobby.SetUpdateRate(0);
    // Leaving changes the player count, so the row does differ. That makes the rate of 0 the
    // reason nothing is sent, even after 30 s.
    lobby.client.Disconnect(0, true);
    lobby.network.AdvanceTime(30000);
    lobby.Frames();
    EXPECT_EQ(lobby.master.updates.size(), 2u);
}

// A player joins and 60 s pass, which would refresh a row with a longer name, as the test above
// shows. Here the count of updates stays at 1.
TEST(MasterServer, AOneCharacterGameNameIsRegisteredButNeverRefreshed)
{
    Lobby lobby;
    LogCapture log;
    lobby.Register("D");
    ASSERT_EQ(lobby.master.updates.size(), 1u);
    ASSERT_EQ(lobby.client.Connect("127.0.0.1", 25000, ""), 0);
    lobby.Frames();
    lobby.network.AdvanceTime(60000);
    lobby.Frames();
    EXPECT_EQ(lobby.master.updates.size(), 1u);
}

// Follows the query peer through its life: it opens for a query, is reused for the next, closes
// when idle and opens again for a third.
TEST(MasterServer, AQueryListsTheRegisteredHostsAndTheQueryPeerClosesWhenIdle)
{
    Lobby lobby;
    LogCapture log;
    lobby.Register();
    lobby.clientLobby.QueryHostList("tevlo-test");
    EXPECT_TRUE(lobby.clientLobby.IsQueryPending());
    // A second query while the first connects only notes its time.
    lobby.clientLobby.QueryHostList("tevlo-test");
    lobby.Frames();
    // Two calls were made while connecting, but one request went out.
    ASSERT_EQ(lobby.master.queries.size(), 1u);
    EXPECT_EQ(lobby.master.queries[0].tableName, "tevlo-test");
    EXPECT_EQ(lobby.clientHeard.messages, (std::vector<std::string>{"OnMasterServerEvent 4"}));
    ASSERT_EQ(lobby.clientLobby.GetHostList().size(), 1u);
    const HostData& host = lobby.clientLobby.GetHostList()[0];
    EXPECT_EQ(host.gameType, "tevlo-test");
    EXPECT_EQ(host.gameName, "Dungeon");
    EXPECT_EQ(host.connectedPlayers, 1);
    EXPECT_EQ(host.playerLimit, 9);
    EXPECT_FALSE(host.passwordProtected);
    // The host registered an empty address cell; this is the address the fake saw the row come
    // from.
    EXPECT_EQ(host.IP, (std::vector<std::string>{"127.0.0.1"}));
    EXPECT_EQ(host.port, 25000);
    EXPECT_EQ(host.comment, "first floor");
    // The text the fake adds to the row, which shows that the last column is read as well.
    EXPECT_EQ(host.serverText, "row 1000");

    // A connected query peer asks at once.
    lobby.network.AdvanceTime(5000);
    lobby.clientLobby.QueryHostList("tevlo-test");
    lobby.Frames();
    EXPECT_EQ(lobby.master.queries.size(), 2u);

    // 20 s after the last query the peer of a device that does not host
    // closes; the hosting server's lobby keeps its own open.
    lobby.network.AdvanceTime(19000);
    lobby.Frames();
    EXPECT_TRUE(lobby.clientLobby.GetQueryPeer().IsActive());
    lobby.network.AdvanceTime(1500);
    lobby.Frames();
    EXPECT_FALSE(lobby.clientLobby.GetQueryPeer().IsActive());

    // An unknown game type.
    LogCapture unknown;
    lobby.clientLobby.QueryHostList("no-such-game");
    lobby.Frames();
    // The spelling is the one that is logged, so the text must match it letter for letter.
    EXPECT_TRUE(unknown.Contains("Unkown game type"));
}

// Sends the client one table after another, each with a single row, so a fault in one case cannot
// hide behind a good row.
TEST(MasterServer, MalformedHostRowsAreRejectedOneByOne)
{
    Lobby lobby;
    LogCapture setup;
    // Opens the query peer, which the injected replies need. The game type is unknown to the fake
    // at this point, so no host is listed yet.
    lobby.clientLobby.QueryHostList("tevlo-test");
    lobby.Frames();
    ASSERT_TRUE(lobby.clientLobby.GetQueryPeer().IsActive());

    const char* malformed = "Received malformed data in the host list from the master server\n";
    // Sixteen characters fill a slot completely, so the reader has to stop at the slot's end and
    // not look for a zero.
    const std::string sixteen = "123.123.123.1234";
    // `hosts` is the list's size after the reply, and a null `logged` means that nothing at all
    // may be logged. The 40-byte case is special: the host is still listed, but without addresses
    // and with an error.
    const struct
    {
        const char* what;
        NetKit::DatabaseRow row;
        size_t hosts;
        std::vector<std::string> addresses;
        const char* logged;
    } rows[] = {
        {"a good row", HostRow(1, "Good", AddressSlots({"127.0.0.1"}, 16), 25000, "t"), 1, {"127.0.0.1"}, nullptr},
        {"IP size 32", HostRow(1, "Two", AddressSlots({"127.0.0.1", "127.0.0.7"}, 32), 25000, "t"), 1,
         {"127.0.0.1", "127.0.0.7"}, nullptr},
        {"IP size 32, second slot empty", HostRow(1, "One", AddressSlots({"127.0.0.1"}, 32), 25000, "t"), 1, {"127.0.0.1"},
         nullptr},
        {"a slot filled to its end", HostRow(1, "Full", AddressSlots({sixteen}, 16), 25000, "t"), 1, {sixteen}, nullptr},
        {"IP size 40", HostRow(1, "Forty", AddressSlots({"127.0.0.1"}, 40), 25000, "t"), 1, {},
         "Malformed data inside IP information packet. Size was 40.000000"},
        {"no server text", HostRow(1, "NoText", AddressSlots({"127.0.0.1"}, 16), 25000, ""), 0, {}, malformed},
        {"port 0", HostRow(1, "NoPort", AddressSlots({"127.0.0.1"}, 16), 0, "t"), 0, {}, malformed},
        {"no address", HostRow(1, "NoIP", {}, 25000, "t"), 0, {}, malformed},
        {"no game name", HostRow(1, "", AddressSlots({"127.0.0.1"}, 16), 25000, "t"), 0, {}, malformed},
    };
    for (const auto& row : rows)
    {
        // A fresh table for each case; the reply replaces the host list, so hosts from the case
        // before do not count.
        NetKit::DatabaseTable table = EmptyHostTable();
        table.rows.push_back(row.row);
        LogCapture log;
        lobby.InjectToQueryPeer(HostListReply(table));
        lobby.Frames(1);
        ASSERT_EQ(lobby.clientLobby.GetHostList().size(), row.hosts) << row.what;
        if (row.hosts == 1)
        {
            EXPECT_EQ(lobby.clientLobby.GetHostList()[0].IP, row.addresses) << row.what;
        }
        if (row.logged != nullptr)
        {
            EXPECT_TRUE(log.Contains(row.logged)) << row.what;
        }
        else
        {
            EXPECT_EQ(log.Messages().size(), 0u) << row.what;
        }
        // Scripts are told that a list arrived even when its one row was rejected.
        EXPECT_EQ(lobby.clientHeard.messages.back(), "OnMasterServerEvent 4") << row.what;
    }

    // Rows past 1024 are dropped with the malformed-data error.
    NetKit::DatabaseTable many = EmptyHostTable();
    // Six rows too many, yet the check below expects a single log line for all of them.
    for (uint32_t i = 0; i < 1030; ++i)
        many.rows.push_back(HostRow(i, "Host", AddressSlots({"127.0.0.1"}, 16), 25000, "t"));
    LogCapture manyLog;
    lobby.InjectToQueryPeer(HostListReply(many));
    lobby.Frames(1);
    EXPECT_EQ(lobby.clientLobby.GetHostList().size(), 1024u);
    EXPECT_EQ(LobbyLogCount(manyLog, "Received malformed data in the host list"), 1u);

    // A reply cut short leaves the list empty, and still tells scripts.
    std::vector<uint8_t> cut = HostListReply(many);
    // The reader gets half of a valid reply. The list held 1024 hosts before, so finding it empty
    // shows that the old list is dropped too.
    cut.resize(cut.size() / 2);
    // Earlier replies sent the same event, so the count before the cut reply is kept and compared.
    const size_t events = lobby.clientHeard.Count("OnMasterServerEvent 4");
    lobby.InjectToQueryPeer(cut);
    lobby.Frames(1);
    EXPECT_TRUE(lobby.clientLobby.GetHostList().empty());
    EXPECT_EQ(lobby.clientHeard.Count("OnMasterServerEvent 4"), events + 1);
}

// Sends the same kind of redirect to both sides: first to the client's query peer, then to the
// peer of the hosting server. Each has to move to the second master server by itself.
TEST(MasterServer, ARedirectMovesQueriesAndHostUpdatesToAnAllowedAddress)
{
    Lobby lobby;
    LogCapture log;
    // It is not part of the Lobby, so Frames does not pump it; the loops below do.
    FakeMasterServer second(lobby.network, 23470);
    lobby.server.SetDebugLevel(1);
    lobby.Register();
    lobby.clientLobby.QueryHostList("tevlo-test");
    lobby.Frames();
    ASSERT_EQ(lobby.master.queries.size(), 1u);

    // Builds a redirect: the identifier, then address and port of the new master server, then
    // address and port of the facilitator.
    auto redirect = [](const char* master, uint16_t masterPort, const char* facilitator, uint16_t facilitatorPort) {
        BitStream out;
        out.Write(uint8_t(201));
        // Both addresses are written with all their bits inverted, so the receiver has to invert
        // them back.
        out.Write(uint32_t(~NetKit::MakeAddress(master, 0).binaryAddress));
        out.Write(masterPort);
        out.Write(uint32_t(~NetKit::MakeAddress(facilitator, 0).binaryAddress));
        out.Write(facilitatorPort);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    };

    // Away from this machine: ignored with an error.
    LogCapture refused;
    lobby.InjectToQueryPeer(redirect("10.1.2.3", 23466, "127.0.0.1", 50005));
    lobby.Frames(1);
    EXPECT_TRUE(refused.Contains("Ignored a redirect from the master server to 10.1.2.3:23466"));
    EXPECT_EQ(lobby.clientLobby.GetMasterServerAddress(), NetKit::MakeAddress("127.0.0.1", 23466));
    // The refused redirect changes neither the address nor the connection.
    EXPECT_TRUE(lobby.clientLobby.GetQueryPeer().IsActive());

    // A client asks the new master server again.
    std::vector<uint8_t> toSecond = redirect("127.0.0.1", 23470, "127.0.0.1", 50010);
    lobby.InjectToQueryPeer(toSecond);
    for (int i = 0; i < 4; ++i)
    {
        second.Pump();
        lobby.Frames(1);
    }
    EXPECT_EQ(lobby.clientLobby.GetMasterServerAddress(), NetKit::MakeAddress("127.0.0.1", 23470));
    // No new QueryHostList call was made; the client repeated its earlier query by itself.
    ASSERT_EQ(second.queries.size(), 1u);
    EXPECT_EQ(second.queries[0].tableName, "tevlo-test");
    EXPECT_EQ(lobby.client.GetFacilitatorAddress(), NetKit::MakeAddress("127.0.0.1", 50010));

    // A server sends its row there, and the old master server's goodbye
    // ends nothing.
    ASSERT_EQ(lobby.client.Connect("127.0.0.1", 25000, ""), 0);
    lobby.Frames();
    ASSERT_EQ(lobby.server.GetPlayerCount(), 1);
    lobby.network.AdvanceTime(3000);
    // The host's row goes out through the server's own peer, so the redirect is injected there and
    // not into a query peer.
    lobby.network.Inject(lobby.server.GetPeer().GetInternalID(), lobby.serverLobby.GetMasterServerAddress(),
                         toSecond.data(), toSecond.size());
    for (int i = 0; i < 6; ++i)
    {
        second.Pump();
        lobby.Frames(1);
    }
    EXPECT_EQ(lobby.serverLobby.GetMasterServerAddress(), NetKit::MakeAddress("127.0.0.1", 23470));
    // The server keeps the old address, which lets it tell that master server's goodbye from a
    // player's.
    EXPECT_EQ(lobby.server.GetOldMasterServerAddress(), NetKit::MakeAddress("127.0.0.1", 23466));
    ASSERT_EQ(second.updates.size(), 1u);
    EXPECT_EQ(second.updates[0].cells[1].cell.text, "Dungeon");
    EXPECT_EQ(lobby.serverLobby.GetHostIdentifier(), 1000) << "the second master server's first identifier";
    EXPECT_TRUE(log.Contains("Redirecting master server host updates to 127.0.0.1:23470"));
    const uint8_t goodbye[] = {19};
    lobby.network.Inject(lobby.server.GetPeer().GetInternalID(), NetKit::MakeAddress("127.0.0.1", 23466), goodbye, 1);
    lobby.Frames(1);
    // The player is still connected and the server still runs after the goodbye.
    EXPECT_EQ(lobby.server.GetPlayerCount(), 1);
    EXPECT_EQ(lobby.server.GetPeerType(), kServer);
}

// Injects one short message after another and expects exactly one log line for each, then cuts the
// connection.
TEST(MasterServer, MessagesEventsAndFailuresOfTheMasterServer)
{
    Lobby lobby;
    LogCapture setup;
    lobby.clientLobby.QueryHostList("tevlo-test");
    lobby.Frames();
    ASSERT_TRUE(lobby.clientLobby.GetQueryPeer().IsActive());

    // The length is passed apart from the text, so a case can announce more bytes than it sends.
    auto message = [](uint32_t length, const std::string& text) {
        BitStream out;
        out.Write(uint8_t(202));
        out.Write(length);
        out.WriteBytes(text.data(), text.size());
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    };
    const std::string longText(2000, 'a');
    // The cases pin how server text is logged: a control character appears as an escape, so a
    // newline becomes \x0A, and 2000 characters are cut to 1024 followed by "...". A length of 100
    // with 5 bytes behind it is malformed. A null `heard` means that script messages are not
    // checked.
    const struct
    {
        std::vector<uint8_t> bytes;
        std::string logged;
        const char* heard;
    } rows[] = {
        {message(5, "hello"), "Message from master server: hello", nullptr},
        {message(6, std::string("be\x01l\n!", 6)), "Message from master server: be\\x01l\\x0A!", nullptr},
        {message(2000, longText), "Message from master server: " + std::string(1024, 'a') + "...", nullptr},
        {message(100, "short"), "Received a malformed message from the master server.", nullptr},
        {message(0xFFFFFFFFu, ""), "Received a malformed message from the master server.", nullptr},
        {{200, 0, 0}, "Received a short row identifier from the master server.", nullptr},
        {{201, 1, 2, 3}, "Received a short redirect from the master server.", nullptr},
        {{79}, "Unkown game type", nullptr},
        {{80}, "Incorrect master server password", nullptr},
        {{77}, "Unknown message from master server (127.0.0.1:23466) 77", nullptr},
        {{22}, "Temporarily banned from the master server", "OnFailedToConnectToMasterServer 22"},
    };
    for (const auto& row : rows)
    {
        LogCapture log;
        lobby.InjectToQueryPeer(row.bytes);
        lobby.Frames(1);
        // An ASSERT, since the next line reads the first message and needs it to exist.
        ASSERT_EQ(log.Messages().size(), 1u) << row.logged;
        EXPECT_EQ(log.Messages()[0], row.logged);
        if (row.heard != nullptr)
        {
            EXPECT_EQ(lobby.clientHeard.messages.back(), row.heard);
        }
    }

    // The master server going away.
    lobby.network.Sever(lobby.clientLobby.GetQueryPeer().GetInternalID(), lobby.clientLobby.GetMasterServerAddress());
    LogCapture lost;
    lobby.Frames(1);
    EXPECT_TRUE(lost.Contains("Connection with master server lost"));
    EXPECT_EQ(lobby.clientHeard.messages.back(), "OnDisconnectedFromMasterServer 20");
}

// Builds its own network instead of a Lobby, because no master server may be listening here.
TEST(MasterServer, NoHostNoLookupAndNobodyListening)
{
    NetKit::VirtualNetwork network;
    NetworkManager manager(network.CreatePeer("127.0.0.1"));
    LobbyHeard heard;
    manager.SetMessageObserver(&LobbyHeard::Observe, &heard);
    MasterServerInterface lobby(network.CreatePeer("127.0.0.1"));
    lobby.SetNetworkManager(&manager);
    const char* cannot = "Cannot resolve master server address, you must be connected to the internet before using it "
                         "or set the address to something accessible to you.";
    {
        // A capture of its own for each step, so the same error from the other step cannot satisfy
        // the check.
        LogCapture log;
        lobby.QueryHostList("tevlo-test");
        EXPECT_TRUE(log.Contains(cannot)) << "the host setting is empty by default";
        EXPECT_FALSE(lobby.GetQueryPeer().IsActive());
    }
    {
        LogCapture log;
        lobby.SetMasterServerHost("master.example.com");
        lobby.QueryHostList("tevlo-test");
        EXPECT_TRUE(log.Contains(cannot)) << "names the policy refuses are not looked up";
    }
    // Nobody at the master server's port: 12 attempts 500 ms apart, then 15.
    lobby.SetMasterServerHost("127.0.0.1");
    LogCapture log;
    lobby.QueryHostList("tevlo-test");
    ASSERT_TRUE(lobby.IsQueryPending());
    // 12 attempts at 500 ms make exactly 6000 ms, after which a single update must report the
    // failure.
    network.AdvanceTime(6000);
    lobby.NetworkUpdate();
    EXPECT_TRUE(log.Contains("Failed to connect to master server at 127.0.0.1:23466"));
    // Twelve attempts lead to one message to scripts.
    EXPECT_EQ(heard.messages, (std::vector<std::string>{"OnFailedToConnectToMasterServer 15"}));
    EXPECT_FALSE(lobby.IsQueryPending()) << "a later query may try again";

    // The quit hook resets the settings.
    lobby.SetUpdateRate(3);
    lobby.SetDedicatedServer(true);
    lobby.NetworkOnApplicationQuit();
    EXPECT_EQ(lobby.GetUpdateRate(), 10);
    EXPECT_FALSE(lobby.GetDedicatedServer());
    // The host is unresolved again, while the port returns to its default.
    EXPECT_EQ(lobby.GetMasterServerAddress(), (SystemAddress{0, 23466}));
    EXPECT_FALSE(lobby.GetQueryPeer().IsActive());
}

TEST(LightweightDatabase, TablesAndRequestsRoundTripAndShortOnesFail)
{
    NetKit::DatabaseTable table = EmptyHostTable();
    table.rows.push_back(HostRow(7, "Seven", AddressSlots({"127.0.0.1"}, 16), 25000, "t"));
    // This row has two address slots and a default cell in place of its server text, so the round
    // trip covers an empty cell as well.
    table.rows.push_back(HostRow(8, "Eight", AddressSlots({"127.0.0.1", "127.0.0.2"}, 32), 25001, ""));
    BitStream out;
    NetKit::SerializeTable(table, out);
    BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
    NetKit::DatabaseTable read;
    ASSERT_TRUE(NetKit::DeserializeTable(in, read));
    ASSERT_EQ(read.rows.size(), 2u);
    ASSERT_EQ(read.columns.size(), 13u);
    EXPECT_EQ(read.columns[9].name, "IP address");
    // Compares all 26 cells, 13 in each of the two rows.
    for (size_t r = 0; r < 2; ++r)
        for (size_t c = 0; c < 13; ++c)
            EXPECT_TRUE(read.rows[r].cells[c] == table.rows[r].cells[c]) << r << " " << c;
    // Every cut of it fails and leaves an empty table.
    for (size_t cut = 0; cut < out.GetNumberOfBytesUsed(); cut += 7)
    {
        BitStream shortStream(out.GetData(), cut);
        NetKit::DatabaseTable partial;
        EXPECT_FALSE(NetKit::DeserializeTable(shortStream, partial)) << cut;
        EXPECT_TRUE(partial.rows.empty() && partial.columns.empty());
    }
    // A row count past the bits left is refused before anything is reserved.
    BitStream huge;
    // A table with one numeric column named "c" that claims 0xFFFFFFFF rows and ends there.
    huge.Write(uint8_t(1));
    NetKit::EncodeString("c", huge);
    huge.Write(uint8_t(NetKit::kCellNumber));
    huge.Write(uint32_t(0xFFFFFFFFu));
    BitStream hugeIn(huge.GetData(), huge.GetNumberOfBytesUsed());
    EXPECT_FALSE(NetKit::DeserializeTable(hugeIn, read));
}

TEST(InterfaceAddresses, UpIPv4InterfacesTheNetworkPolicyAllowsAtMostTen)
{
    // Twelve loopback aliases besides 127.0.0.1, one interface down, one
    // without an address and one elsewhere.
    std::vector<sockaddr_in> addresses;
    std::vector<std::string> texts = {"127.0.0.1", "127.0.0.50", "10.0.0.7", "127.0.0.51"};
    for (int i = 2; i < 14; ++i)
        texts.push_back("127.0.0." + std::to_string(i));
    // Sized once, before the loop takes pointers into both vectors; growing either one later would
    // leave those pointers dangling.
    addresses.resize(texts.size());
    std::vector<ifaddrs> list(texts.size() + 1);
    for (size_t i = 0; i < texts.size(); ++i)
    {
        addresses[i].sin_family = AF_INET;
        inet_pton(AF_INET, texts[i].c_str(), &addresses[i].sin_addr);
        list[i].ifa_name = const_cast<char*>("lo");
        // All entries share one name, so the flags and the address are what decide.
        list[i].ifa_flags = texts[i] == "127.0.0.50" ? 0 : IFF_UP;
        list[i].ifa_addr = reinterpret_cast<sockaddr*>(&addresses[i]);
        // Links the vector's entries into the chained form the function expects. There is one
        // entry more than there are texts, so the last index is valid too.
        list[i].ifa_next = &list[i + 1];
    }
    list[texts.size()].ifa_name = const_cast<char*>("none");
    list[texts.size()].ifa_flags = IFF_UP;
    // An interface may have no address at all; reading its family without a null test would crash.
    list[texts.size()].ifa_addr = nullptr;
    list[texts.size()].ifa_next = nullptr;
    // Ten slots of 16 bytes, enough for the longest dotted IPv4 text, 15 characters, and its zero.
    char buffer[10][16];
    ASSERT_EQ(CollectInterfaceAddresses(list.data(), buffer), 10);
    EXPECT_STREQ(buffer[0], "127.0.0.51") << "127.0.0.1, a down one and one the policy refuses are left out";
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(std::string(buffer[i]), "127.0.0." + std::to_string(i + 1));
}
