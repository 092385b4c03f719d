/*
 * Plays small multiplayer games in memory and checks how a NetworkView's state travels, who may
 * send it and how it is stored. A fixture joins a server and two clients on one virtual network,
 * and each test gives peers their own copy of a view, tied together by an equal view ID. Setting a
 * Transform on one peer, advancing the clock and updating the managers should then move the copies
 * elsewhere. Other tests skip the send path and hand packed bytes straight to a view or to a
 * peer's queue, so that they can be cut short or carry another sender's address. The last test
 * runs one Transfer method through three transfer types to compare the layout, the bytes written
 * and the values read back.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/TestMain/LogCapture.h"

using NetKit::SystemAddress;

namespace
{
// The comma operator drops the call's result and keeps true, so registration runs during static
// initialisation, before a test creates a component by the name "NetworkView".
const bool g_ViewClassesRegistered = (RegisterNetworkClasses(), true);

// Takes the managers' messages and does nothing with them, so the tests depend on state and log
// lines alone.
void QuietObserver(void*, const char*, bool, int32_t) {}

// A server and two clients on the virtual network, each with its own copy
// of the scene's objects.
struct ViewGame
{
    // Declared ahead of the managers because members are built in order and destroyed in reverse:
    // the peers come from this network, and it outlives the managers that hold them.
    NetKit::VirtualNetwork network;
    NetworkManager server{network.CreatePeer("127.0.0.1")};
    NetworkManager client{network.CreatePeer("127.0.0.2")};
    NetworkManager other{network.CreatePeer("127.0.0.3")};
    // Root objects the fixture must destroy; the references MakeView returns are valid only until
    // then.
    std::vector<GameObject*> objects;

    ViewGame()
    {
        EXPECT_TRUE(g_ViewClassesRegistered);
        // Installed before the server starts, so that the connection messages of the set-up are
        // covered too.
        for (NetworkManager* m : {&server, &client, &other})
            m->SetMessageObserver(&QuietObserver, nullptr);
        EXPECT_TRUE(server.StartServer(8, 25000));
        // The clients join one after the other with frames in between, which fixes client as
        // player 1 and other as player 2. Tests rely on this when they use player number 1 or the
        // second entry of the server's player list.
        EXPECT_EQ(client.Connect("127.0.0.1", 25000, ""), 0);
        Frames();
        EXPECT_EQ(other.Connect("127.0.0.1", 25000, ""), 0);
        Frames();
        EXPECT_EQ(client.GetOwnPlayerID(), 1);
        EXPECT_EQ(other.GetOwnPlayerID(), 2);
    }
    ~ViewGame()
    {
        // A destructor's body runs before its members are destroyed, so the views go while the
        // managers they were given still exist.
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
    }

    // Updates the peers in a fixed order, server first. A client's state needs more than one round
    // to reach the other client, because the server has already had its turn in the round in which
    // the client sends. The clock does not move here.
    void Frames(int count = 4)
    {
        for (int i = 0; i < count; ++i)
            for (NetworkManager* m : {&server, &client, &other})
                m->NetworkUpdate();
    }
    // One send interval later, and the frames that carry it.
    void SendInterval()
    {
        network.AdvanceTime(100);
        Frames();
    }

    // Makes one peer's copy of a view. Calling it with the same ID for several managers is what
    // links the copies. The observed component is never set, so the check at the end shows that a
    // new view picks its own object's Transform.
    NetworkView& MakeView(NetworkManager& manager, const NetworkViewID& id, int32_t sync = kNetworkStateSyncReliableDeltaCompressed)
    {
        // The component names form a variable argument list, and the nullptr marks its end.
        GameObject& go = CreateGameObject("Cube", "Transform", "NetworkView", nullptr);
        objects.push_back(&go);
        NetworkView& view = *static_cast<NetworkView*>(go.QueryComponent(NetworkView::kClassID));
        view.SetStateSynchronization(sync);
        view.SetManager(&manager);
        view.SetViewID(id);
        EXPECT_EQ(view.GetObserved(), go.QueryComponent(Transform::kClassID));
        return view;
    }
};

Transform& TransformOf(NetworkView& view)
{
    return *static_cast<Transform*>(view.GetGameObject().QueryComponent(Transform::kClassID));
}

// Counts only entries with the error bit in their mode, so information lines in the same capture
// do not disturb an exact count.
size_t ViewErrors(const LogCapture& log)
{
    size_t errors = 0;
    for (const auto& entry : log.LogEntries())
        errors += (entry.mode & kLogModeError) != 0 ? 1 : 0;
    return errors;
}

void ExpectNearVector(const Vector3f& a, const Vector3f& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

// The server's scene view reaches both clients as an initial state and then
// as deltas; a drift below the threshold is not sent until it adds up, and
// the sender keeps its reference meanwhile.
TEST(NetworkViews, AServerTransformReachesEveryClientAndADriftIsSentOnceItAddsUp)
{
    ViewGame game;
    const NetworkViewID id{0, 1, 1};
    NetworkView& sent = game.MakeView(game.server, id);
    NetworkView& seen = game.MakeView(game.client, id);
    NetworkView& seenToo = game.MakeView(game.other, id);
    // The same scene view has an owner on the server, which is the server's own peer, but none on
    // the client's copy.
    EXPECT_EQ(sent.GetOwnerAddress(), game.server.GetPeer().GetInternalID());
    EXPECT_FALSE(seen.HasOwner());
    EXPECT_EQ(game.server.FindView(id), &sent);

    TransformOf(sent).SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    game.SendInterval();
    EXPECT_TRUE(seen.HasReceivedInitialState());
    ExpectNearVector(TransformOf(seen).GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f), 1e-5f);
    ExpectNearVector(TransformOf(seenToo).GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f), 1e-5f);

    TransformOf(sent).SetLocalPosition(Vector3f(-4.5f, 0.25f, 8.0f));
    game.SendInterval();
    ExpectNearVector(TransformOf(seen).GetLocalPosition(), Vector3f(-4.5f, 0.25f, 8.0f), 1e-5f);

    // A copy by value, so it can be compared after later sends. The threshold lies between the two
    // offsets used below: 0.000005 stays unsent and 0.00002 goes out. Floats near 4.5 are about
    // 0.0000005 apart, so both offsets survive rounding, and EXPECT_FLOAT_EQ, which allows four
    // such steps, would notice even the smaller one.
    const PackedState reference = sent.GetLastSentState();
    TransformOf(sent).SetLocalPosition(Vector3f(-4.5f + 0.000005f, 0.25f, 8.0f));
    game.SendInterval();
    EXPECT_EQ(sent.GetLastSentState(), reference);
    EXPECT_FLOAT_EQ(TransformOf(seen).GetLocalPosition().x, -4.5f);
    // Both offsets count from -4.5. Had the sender taken the unsent drift as its new reference,
    // the difference here would be 0.000015 instead of 0.00002.
    TransformOf(sent).SetLocalPosition(Vector3f(-4.5f + 0.00002f, 0.25f, 8.0f));
    game.SendInterval();
    EXPECT_NE(sent.GetLastSentState(), reference);
    EXPECT_NEAR(TransformOf(seen).GetLocalPosition().x, -4.5f + 0.00002f, 1e-6f);
}

// A client's own view goes to the server, which passes it on to the other
// client; a player out of scope hears nothing until it is back in scope.
TEST(NetworkViews, AClientsViewGoesThroughTheServerAndScopeHoldsStatesBack)
{
    ViewGame game;
    // The first ID of the client's first batch.
    const NetworkViewID id{0, uint32_t(game.client.GetViewIDAllocator().batches[0] * 50), 0};
    NetworkView& owned = game.MakeView(game.client, id);
    NetworkView& relayed = game.MakeView(game.server, id);
    NetworkView& seen = game.MakeView(game.other, id);
    EXPECT_EQ(owned.GetOwnerAddress(), game.client.GetPeer().GetInternalID());
    // The server works out the owner from the ID's batch, so its copy names player 1's address
    // although the view was made locally.
    EXPECT_EQ(relayed.GetOwnerAddress(), game.server.GetPlayerAddress(1));
    EXPECT_EQ(game.server.GetViewIDOwner(id), 1);

    // Scope is kept by the player's initIndex, which is a different number from the player ID.
    // Entry 1 is the second client to join.
    const int otherIndex = game.server.GetPlayers()[1].initIndex;
    // Set on the server's copy, since it is the server that passes the state on. The server itself
    // must still apply what the owner sends, as the next checks show.
    relayed.SetScope(otherIndex, false);
    TransformOf(owned).SetLocalPosition(Vector3f(5.0f, 6.0f, 7.0f));
    game.SendInterval();
    ExpectNearVector(TransformOf(relayed).GetLocalPosition(), Vector3f(5.0f, 6.0f, 7.0f), 1e-5f);
    EXPECT_FALSE(seen.HasReceivedInitialState());

    // The Transform has not moved since, so the state that arrives now is the initial one still
    // owed to this player, not a change.
    relayed.SetScope(otherIndex, true);
    game.SendInterval();
    EXPECT_TRUE(seen.HasReceivedInitialState());
    ExpectNearVector(TransformOf(seen).GetLocalPosition(), Vector3f(5.0f, 6.0f, 7.0f), 1e-5f);
}

// A delta update before any initial state is dropped by a reliable view and
// taken by an unreliable one; a state that runs short or holds a value that
// is no number changes nothing.
TEST(NetworkViews, UpdatesWithoutAnInitialStateAndBadStatesAreDropped)
{
    ViewGame game;
    // The source shares ID 3 with the unreliable view, while the reliable view has ID 4. That does
    // no harm, because the bytes are handed to each view directly and the ID is read off
    // beforehand.
    NetworkView& source = game.MakeView(game.server, NetworkViewID{0, 3, 1}, kNetworkStateSyncUnreliable);
    NetworkView& reliable = game.MakeView(game.client, NetworkViewID{0, 4, 1});
    NetworkView& unreliable = game.MakeView(game.other, NetworkViewID{0, 3, 1}, kNetworkStateSyncUnreliable);
    TransformOf(source).SetLocalPosition(Vector3f(9.0f, 0.0f, 0.0f));

    NetKit::BitStream update;
    ASSERT_TRUE(source.PackState(update, nullptr, nullptr, 0, 127));
    // Opens a new stream over the same bytes for each reader and moves it past the 10 bytes of
    // header and the view ID, because ReceiveState expects to start right after the ID.
    auto positioned = [&update]() {
        NetKit::BitStream in(update.GetData(), update.GetNumberOfBytesUsed());
        in.IgnoreBytes(10);
        NetworkViewID ignored;
        EXPECT_TRUE(ReadNetworkViewID(ignored, in));
        return in;
    };
    {
        LogCapture log;
        NetKit::BitStream in = positioned();
        EXPECT_FALSE(reliable.ReceiveState(in, NetworkMessageInfo{}, 127));
        EXPECT_TRUE(log.Contains("but no initial state has ever been sent. Ignoring message."));
        EXPECT_FLOAT_EQ(TransformOf(reliable).GetLocalPosition().x, 0.0f);
    }
    {
        NetKit::BitStream in = positioned();
        EXPECT_TRUE(unreliable.ReceiveState(in, NetworkMessageInfo{}, 127));
        // This accepted 9 is also the value that the refused states below must leave in place.
        EXPECT_FLOAT_EQ(TransformOf(unreliable).GetLocalPosition().x, 9.0f);
    }

    struct Case
    {
        const char* what;
        float x;
        size_t cut;
    };
    // Each row has one reason to be refused: the first two are full length with a bad x, and the
    // last has a valid x but lacks its final 3 bytes.
    const Case cases[] = {
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
        {"infinite", std::numeric_limits<float>::infinity(), 0},
        {"short", 1.0f, 3},
    };
    for (const Case& c : cases)
    {
        TransformOf(source).SetLocalPosition(Vector3f(c.x, 0.0f, 0.0f));
        NetKit::BitStream bad;
        source.PackState(bad, nullptr, nullptr, 0, 128);
        NetKit::BitStream in(bad.GetData(), bad.GetNumberOfBytesUsed() - c.cut);
        in.IgnoreBytes(10);
        NetworkViewID ignored;
        ASSERT_TRUE(ReadNetworkViewID(ignored, in));
        // Opened after the packing, so that the single error counted below comes from receiving.
        LogCapture log;
        EXPECT_FALSE(unreliable.ReceiveState(in, NetworkMessageInfo{}, 128)) << c.what;
        EXPECT_FLOAT_EQ(TransformOf(unreliable).GetLocalPosition().x, 9.0f) << c.what;
        EXPECT_EQ(ViewErrors(log), 1u) << c.what;
    }
}

// The server takes a view's state only from the player that owns it; a
// client only from its server; a disabled view is not there at all.
TEST(NetworkViews, StateFromAnyoneButTheOwnerChangesNothing)
{
    ViewGame game;
    // A batch spans 50 IDs, so batch 3, for example, would begin at ID 150.
    const NetworkViewID id{0, uint32_t(game.client.GetViewIDAllocator().batches[0] * 50), 0};
    NetworkView& owned = game.MakeView(game.client, id);
    NetworkView& onServer = game.MakeView(game.server, id);
    NetworkView& onOther = game.MakeView(game.other, id);
    TransformOf(owned).SetLocalPosition(Vector3f(2.0f, 0.0f, 0.0f));
    game.SendInterval();
    ASSERT_FLOAT_EQ(TransformOf(onServer).GetLocalPosition().x, 2.0f);

    // The same message as the owner would send, from someone else.
    NetworkView& forger = game.MakeView(game.other, NetworkViewID{0, 77, 1});
    TransformOf(forger).SetLocalPosition(Vector3f(-50.0f, 0.0f, 0.0f));
    NetKit::BitStream fake;
    // The view takes the victim's ID only now, just before packing, so the bytes name a view that
    // belongs to player 1.
    forger.SetViewID(id);
    forger.PackState(fake, nullptr, nullptr, 0, 128);
    struct Row
    {
        const char* who;
        NetworkManager* to;
        SystemAddress from;
        NetworkView* target;
        float unchanged;
        const char* logged;
    };
    // The expected log text tells which check refused the message. A client is connected only to
    // the server, so a fellow player's address is turned away like a stranger's, before ownership
    // matters. The last row has the right sender but a view the receiver owns itself.
    const Row rows[] = {
        {"another player to the server", &game.server, game.other.GetPeer().GetInternalID(), &onServer, 2.0f,
         "which does not own it"},
        {"an unknown sender to the server", &game.server, NetKit::MakeAddress("127.0.0.9", 4000), &onServer, 2.0f,
         "ignored it because the channel 0 is disabled."},
        {"another player to a client", &game.other, game.client.GetPeer().GetInternalID(), &onOther, 2.0f,
         "ignored it because the channel 0 is disabled."},
        {"a client to its own view", &game.client, game.server.GetPeer().GetInternalID(), &owned, 2.0f,
         "this players owns"},
    };
    game.SendInterval();
    for (const Row& row : rows)
    {
        LogCapture log;
        // The refusal of a sender that is not a player is an info line.
        row.to->SetDebugLevel(1);
        // Places the bytes in the receiver's queue under the chosen address, with no peer sending
        // them. Only the receiver is updated afterwards.
        game.network.Inject(row.to->GetPeer().GetInternalID(), row.from, fake.GetData(), fake.GetNumberOfBytesUsed());
        row.to->NetworkUpdate();
        row.to->SetDebugLevel(0);
        EXPECT_FLOAT_EQ(TransformOf(*row.target).GetLocalPosition().x, row.unchanged) << row.who;
        EXPECT_TRUE(log.Contains(row.logged)) << row.who;
    }
    // A view nobody has: the lookup's own line, then the state's.
    {
        NetKit::BitStream nobody;
        forger.SetViewID(NetworkViewID{0, 9999, 0});
        forger.PackState(nobody, nullptr, nullptr, 0, 128);
        LogCapture log;
        // The sender is a connected player, so the message passes the sender check and gets as far
        // as the lookup.
        game.network.Inject(game.server.GetPeer().GetInternalID(), game.client.GetPeer().GetInternalID(), nobody.GetData(),
                            nobody.GetNumberOfBytesUsed());
        game.server.NetworkUpdate();
        EXPECT_TRUE(log.Contains("not found during lookup"));
        EXPECT_TRUE(log.Contains("but the NetworkView doesn't exist"));
    }

    onServer.SetEnabled(false);
    {
        LogCapture log;
        EXPECT_EQ(game.server.FindView(id), nullptr);
        EXPECT_TRUE(log.Contains("not found during lookup"));
    }
}

// A disconnect forgets every view's initial states, so a later game sends
// them again in full.
TEST(NetworkViews, DisconnectForgetsInitialStatesAndANewPlayerStartsInScope)
{
    ViewGame game;
    NetworkView& sent = game.MakeView(game.server, NetworkViewID{0, 1, 1});
    game.SendInterval();
    // Taken while the player is still listed, because the same index is asked about again after
    // the disconnect.
    const int index = game.server.GetPlayers()[0].initIndex;
    EXPECT_TRUE(sent.IsInitialStateSent(index));
    game.server.Disconnect(0, true);
    EXPECT_FALSE(sent.IsInitialStateSent(index));
    EXPECT_FALSE(sent.HasOwner());
    // Nothing has called SetScope on this view, so this reads the default for an index.
    EXPECT_TRUE(sent.IsInScope(7));
    // Groups run from 0 to 31, one for each bit of a 32-bit mask. A refused value leaves the old
    // group in place.
    EXPECT_FALSE(sent.SetGroup(32));
    EXPECT_FALSE(sent.SetGroup(-1));
    EXPECT_EQ(sent.GetGroup(), 0);
}

// The stored fields after the behaviour's: the synchronisation, the observed
// component and the view ID's number and type; a synchronisation the view
// does not know loads as off.
TEST(NetworkViews, TheStoredFieldsRoundTripInOrder)
{
    ViewGame game;
    NetworkView& written = game.MakeView(game.server, NetworkViewID{0, 7, 1}, kNetworkStateSyncUnreliable);
    TypeTree tree;
    TypeTreeTransfer describe(0, tree, &written, sizeof(NetworkView));
    describe.BeginField("Base", "NetworkView", &written, 0);
    written.Transfer(describe);
    describe.EndField();
    struct Case
    {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"m_StateSynchronization", "int"},
        {"m_Observed", "PPtr<Component>"},
        {"m_ViewID", "NetworkViewID"},
        {"m_ViewID.m_ID", "unsigned int"},
        {"m_ViewID.m_Type", "unsigned int"},
    };
    for (const Case& c : cases)
    {
        const TypeTree* node = FindTypeTreeNodeByPath(tree, c.path);
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), c.type) << c.path;
    }
    // Walks back from the end, so the check holds however many fields the behaviour stores in
    // front.
    auto it = tree.m_Children.end();
    EXPECT_EQ(std::string((--it)->m_Name.c_str()), "m_ViewID");
    EXPECT_EQ(std::string((--it)->m_Name.c_str()), "m_Observed");
    EXPECT_EQ(std::string((--it)->m_Name.c_str()), "m_StateSynchronization");

    // The writer's scope closes after CompleteWriting, so the bytes are complete before they are
    // copied below.
    ByteVector bytes;
    {
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(storage);
        written.Transfer(write);
        write.GetCachedWriter().CompleteWriting();
    }
    for (int32_t stored : {2, 9})
    {
        // Each round patches a fresh copy. Counted from the end there are five 4-byte values: the
        // synchronisation, two for the observed pointer, and the view ID's number and type. In a
        // 100-byte record the synchronisation would start at 80.
        ByteVector copy = bytes;
        // The synchronisation follows the behaviour's fields.
        const size_t at = copy.size() - 4 * 5;
        std::memcpy(copy.data() + at, &stored, 4);
        // Read back into the same view, so its game object stays its own.
        NetworkView& read = written;
        // Overwrites the number with 1, so the 7 expected below can only have come from the stored
        // bytes.
        read.SetViewID(NetworkViewID{0, 1, 1});
        MemoryCacheReader reader(copy);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(reader, 0, copy.size());
        read.Transfer(transfer);
        transfer.GetCachedReader().EndRead();
        // 2 is a known mode and is kept; 9 is not, and becomes off.
        EXPECT_EQ(read.GetStateSynchronization(), stored == 2 ? kNetworkStateSyncUnreliable : kNetworkStateSyncOff) << stored;
        EXPECT_EQ(read.GetViewID().id, 7u);
        EXPECT_EQ(read.GetViewID().type, 1u);
        EXPECT_EQ(read.GetObserved(), read.GetGameObject().QueryComponent(Transform::kClassID));
    }
}
