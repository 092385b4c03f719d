#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/StringCodec.h"
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/Tests/RPC/RPCTestScripts.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/TestMain/LogCapture.h"

using NetKit::BitStream;
using NetKit::SystemAddress;
using namespace RPCTestScripts;

namespace
{
const bool g_NetworkClassesRegistered = (RegisterNetworkClasses(), true);

void Unheard(void*, const char*, bool, int32_t) {}

size_t CountCalls(const char* call)
{
    return size_t(std::count(g_Seen.calls.begin(), g_Seen.calls.end(), std::string(call)));
}

// The kit's RPC message as any sender could write it.
std::vector<uint8_t> RPCMessage(const std::string& name, const BitStream& parameters)
{
    BitStream out;
    out.Write(uint8_t(NetKit::kIdRemoteProcedureCall));
    out.Write(uint8_t(name.size()));
    out.WriteBytes(name.data(), name.size());
    out.Write(uint64_t(1000));
    out.Write(uint32_t(parameters.GetNumberOfBitsUsed()));
    out.WriteBitsFrom(parameters.GetData(), parameters.GetNumberOfBitsUsed());
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}

BitStream IntArgument(int32_t value)
{
    BitStream s;
    s.Write(value);
    return s;
}

// A server and clients on the virtual network; every peer has the same
// scene object: a receiver script under a view with scene ID 1.
struct RPCGame
{
    NetKit::VirtualNetwork network;
    std::vector<std::unique_ptr<NetworkManager>> managers;
    std::vector<GameObject*> objects;
    std::vector<NetworkView*> views;
    GameObject* prefab = nullptr;
    GUID prefabGUID;

    RPCGame()
    {
        EXPECT_TRUE(g_NetworkClassesRegistered);
        g_Seen = Seen{};
        NetworkManager& server = Add("127.0.0.1");
        EXPECT_TRUE(server.StartServer(8, 25000));
        prefab = &MakePrefab();
        prefabGUID.data[0] = 0xABCD;
        prefabGUID.data[3] = 7;
    }
    ~RPCGame()
    {
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
        for (GameObject* clone : Clones())
            DestroyGameObjectHierarchy(*clone);
    }
    NetworkManager& Server() { return *managers[0]; }

    NetworkManager& Add(const char* address)
    {
        managers.push_back(std::make_unique<NetworkManager>(network.CreatePeer(address)));
        NetworkManager& m = *managers.back();
        m.SetMessageObserver(&Unheard, nullptr);
        m.RegisterScriptRPC("Counted");
        m.RegisterScriptRPC("Everything");
        GameObject& go = MakeReceiver({g_Receiver});
        objects.push_back(&go);
        NetworkView& view = AddView(go, m);
        view.SetViewID(NetworkViewID{0, 1, 1});
        views.push_back(&view);
        return m;
    }
    NetworkManager& Join(const char* address)
    {
        NetworkManager& m = Add(address);
        if (prefab != nullptr)
        {
            NetworkManager::AssetToPrefab prefabs;
            prefabs[prefabGUID] = PPtr<GameObject>(prefab);
            m.SetAssetToPrefab(prefabs);
        }
        EXPECT_EQ(m.Connect("127.0.0.1", 25000, ""), 0);
        Frames();
        return m;
    }
    static NetworkView& AddView(GameObject& go, NetworkManager& m)
    {
        std::string error;
        auto* view = static_cast<NetworkView*>(AddComponentOfClassOrScript(go, NetworkView::kClassID, nullptr, &error));
        view->SetStateSynchronization(kNetworkStateSyncOff);
        view->SetManager(&m);
        return *view;
    }
    // A root with a view, and a child with two: three views depth first.
    GameObject& MakePrefab()
    {
        GameObject& root = CreateGameObject("Crate", "Transform", "NetworkView", nullptr);
        GameObject& child = CreateGameObject("Lid", "Transform", "NetworkView", "NetworkView", nullptr);
        child.QueryTransform()->SetParent(root.QueryTransform());
        objects.push_back(&root);
        NetworkManager::AssetToPrefab prefabs;
        GUID guid;
        guid.data[0] = 0xABCD;
        guid.data[3] = 7;
        prefabs[guid] = PPtr<GameObject>(&root);
        Server().SetAssetToPrefab(prefabs);
        return root;
    }
    std::vector<GameObject*> Clones() const
    {
        std::vector<Object*> found;
        Object::FindObjectsOfType(GameObject::kClassID, &found, false);
        std::vector<GameObject*> clones;
        for (Object* o : found)
            if (std::string(static_cast<GameObject*>(o)->GetName()) == "Crate(Clone)")
                clones.push_back(static_cast<GameObject*>(o));
        return clones;
    }
    void Frames(int count = 4)
    {
        for (int i = 0; i < count; ++i)
            for (auto& m : managers)
                m->NetworkUpdate();
    }
    void Inject(NetworkManager& to, const SystemAddress& from, const std::vector<uint8_t>& bytes)
    {
        network.Inject(to.GetPeer().GetInternalID(), from, bytes.data(), bytes.size());
        to.NetworkUpdate();
    }
};

BitStream RPCStream(const NetworkViewID& id, uint32_t mode, const BitStream& arguments, bool relay = false, int32_t target = 0)
{
    BitStream s;
    WriteNetworkViewID(id, s);
    s.WriteBits(mode, 3);
    if ((mode & 3) == 3)
    {
        s.Write(relay);
        if (relay)
            s.Write(target);
    }
    s.WriteBitsFrom(arguments.GetData(), arguments.GetNumberOfBitsUsed());
    return s;
}
} // namespace

// Everything's arguments: one of every type, the arrays' elements from a
// byte boundary of the stream they are written into.
void WriteEverything(void*, BitStream& s)
{
    s.Write(true);
    s.Write(int32_t(-9));
    s.Write(2.5f);
    NetKit::EncodeString("h\xc3\xa9llo \"quoted\"", s);
    s.Write(int32_t(7));
    WriteNetworkViewID(NetworkViewID{2, 1500, 1}, s);
    for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.6f, 0.0f, 0.8f})
        s.Write(value);
    s.Write(int32_t(3));
    s.AlignWriteToByteBoundary();
    for (int32_t value : {100, -101, 2147483647})
        s.WriteBytes(&value, 4);
    s.Write(int32_t(3));
    s.AlignWriteToByteBoundary();
    const uint8_t bools[] = {0, 1, 1};
    s.WriteBytes(bools, 3);
}

// The header before the arguments (a view ID and three mode bits) leaves
// them off a byte boundary: written into the call's own stream, the arrays
// still read as sent, on a client and, buffered, on a later joiner.
TEST(NetworkRPC, ArgumentsOfEveryTypeWrittenIntoTheCallArriveAsSent)
{
    RPCGame game;
    game.Join("127.0.0.2");
    ASSERT_TRUE(game.Server().SendRPC(*game.views[0], "Everything", kRPCTargetOthers | kRPCBuffered, 0, &WriteEverything, nullptr));
    game.Frames();
    for (int joiner = 0; joiner < 2; ++joiner)
    {
        SCOPED_TRACE(joiner == 0 ? "the first client" : "the later joiner");
        ASSERT_EQ(CountCalls("Everything"), 1u);
        EXPECT_TRUE(g_Seen.b);
        EXPECT_EQ(g_Seen.i, -9);
        EXPECT_EQ(g_Seen.f, 2.5f);
        EXPECT_EQ(g_Seen.text, "h\xc3\xa9llo \"quoted\"");
        EXPECT_EQ(g_Seen.player, 7);
        EXPECT_EQ(g_Seen.viewID, (NetworkViewID{2, 1500, 1}));
        EXPECT_EQ(g_Seen.q.y, 0.6f);
        EXPECT_EQ(g_Seen.ints, (std::vector<int32_t>{100, -101, 2147483647}));
        EXPECT_EQ(g_Seen.bools, (std::vector<uint8_t>{0, 1, 1}));
        EXPECT_EQ(g_Seen.info.sender, 0);
        g_Seen = Seen{};
        if (joiner == 0)
            game.Join("127.0.0.3");
    }
}

// A float that is not a number, sent in a call, reaches the client's script.
void WriteEverythingNaN(void*, BitStream& s)
{
    s.Write(true);
    s.Write(int32_t(-9));
    s.Write(std::numeric_limits<float>::quiet_NaN());
    NetKit::EncodeString("x", s);
    s.Write(int32_t(7));
    WriteNetworkViewID(NetworkViewID{2, 1500, 1}, s);
    for (float value : {std::numeric_limits<float>::infinity(), 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        s.Write(value);
    s.Write(int32_t(0));
    s.AlignWriteToByteBoundary();
    s.Write(int32_t(0));
}

TEST(NetworkRPC, FloatsThatAreNotFiniteArriveAsSent)
{
    RPCGame game;
    game.Join("127.0.0.2");
    ASSERT_TRUE(game.Server().SendRPC(*game.views[0], "Everything", kRPCTargetOthers, 0, &WriteEverythingNaN, nullptr));
    game.Frames();
    ASSERT_EQ(CountCalls("Everything"), 1u);
    EXPECT_TRUE(std::isnan(g_Seen.f));
    EXPECT_EQ(g_Seen.v.x, std::numeric_limits<float>::infinity());
}

// A server's call to the others runs on every client and, buffered, on a
// client that joins later; a client's buffered call to the server runs
// there, is kept for joiners and is relayed to nobody.
TEST(NetworkRPC, CallsAreRelayedAndBufferedCallsReachPlayersWhoJoinLater)
{
    RPCGame game;
    game.Join("127.0.0.2");
    ASSERT_TRUE(game.Server().SendRPC(*game.views[0], "Counted", kRPCTargetOthers | kRPCBuffered, 0, IntArgument(5)));
    game.Frames();
    EXPECT_EQ(CountCalls("first Counted"), 1u);
    EXPECT_EQ(g_Seen.i, 5);

    NetworkManager& client = *game.managers[1];
    ASSERT_TRUE(client.SendRPC(*game.views[1], "Counted", kRPCTargetServer | kRPCBuffered, 0, IntArgument(8)));
    game.Frames();
    EXPECT_EQ(CountCalls("first Counted"), 2u);
    EXPECT_EQ(g_Seen.i, 8);
    ASSERT_EQ(game.Server().GetRPCBuffer().size(), 2u);
    EXPECT_EQ(game.Server().GetRPCBuffer()[1].sender, 1);

    // The joiner hears both buffered calls in order, and nothing else.
    g_Seen.calls.clear();
    game.Join("127.0.0.3");
    EXPECT_EQ(CountCalls("first Counted"), 2u);
    EXPECT_EQ(g_Seen.i, 8);

    // Removing player 1's calls in every group leaves the server's.
    client.RemoveRPCs(1, NetworkViewID{}, 0xFFFFFFFFu);
    game.Frames();
    ASSERT_EQ(game.Server().GetRPCBuffer().size(), 1u);
    EXPECT_EQ(game.Server().GetRPCBuffer()[0].sender, 0);
}

TEST(NetworkRPC, RemovalMatchesGroupViewAndPlayer)
{
    RPCGame game;
    NetworkManager& server = game.Server();
    struct Case
    {
        const char* what;
        int32_t player;
        NetworkViewID view;
        uint32_t mask;
        bool removed;
    };
    const Case cases[] = {
        {"any player, any view, group 2", -1, NetworkViewID{}, 1u << 2, true},
        {"a mask without group 2", -1, NetworkViewID{}, ~(1u << 2), false},
        {"the sender and the view", 3, NetworkViewID{0, 9, 0}, 1u << 2, true},
        {"another player", 4, NetworkViewID{}, 0xFFFFFFFFu, false},
        {"another view", -1, NetworkViewID{0, 10, 0}, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases)
    {
        server.RemoveRPCs(-1, NetworkViewID{}, 0xFFFFFFFFu);
        ASSERT_TRUE(server.AddRPCToBuffer("Counted", 3, NetworkViewID{0, 9, 0}, 2, IntArgument(1)));
        server.RemoveRPCs(c.player, c.view, c.mask);
        EXPECT_EQ(server.GetRPCBuffer().empty(), c.removed) << c.what;
    }
}

// One row per mend of the calls: the sender, what it sends, and what must
// stay as it was.
// A call received while a script runs another (its method handles a packet
// of its own) leaves the first call's arguments as they were: after the
// first script throws, the second script still reads them from the start.
TEST(NetworkRPC, ACallReceivedDuringAnotherLeavesItsArgumentsAlone)
{
    RPCGame game;
    NetworkManager& client = game.Join("127.0.0.2");
    client.RegisterScriptRPC("Throws");
    GameObject& go = MakeReceiver({g_Receiver, g_Second});
    game.objects.push_back(&go);
    RPCGame::AddView(go, client).SetViewID(NetworkViewID{0, 2, 1});

    static NetworkManager* s_Client;
    static NetKit::Packet s_Inner;
    static std::vector<uint8_t> s_InnerBytes;
    s_Client = &client;
    s_InnerBytes = RPCMessage("Counted", RPCStream(NetworkViewID{0, 1, 1}, kRPCTargetOthers, IntArgument(7)));
    s_Inner = NetKit::Packet{};
    s_Inner.systemAddress = game.Server().GetPeer().GetInternalID();
    s_Inner.guid = game.Server().GetPeer().GetMyGUID();
    s_Inner.data = s_InnerBytes.data();
    s_Inner.length = uint32_t(s_InnerBytes.size());
    s_Inner.bitSize = s_Inner.length * 8;
    g_BeforeThrowing = [] {
        g_BeforeThrowing = nullptr;
        s_Client->ProcessPacket(s_Inner);
    };

    // Arguments of another length than the inner call's, and a string.
    BitStream arguments = IntArgument(42);
    NetKit::EncodeString("the outer call's own bytes", arguments);
    const std::vector<uint8_t> outer = RPCMessage("Throws", RPCStream(NetworkViewID{0, 2, 1}, kRPCTargetOthers, arguments));
    NetKit::Packet packet;
    packet.systemAddress = s_Inner.systemAddress;
    packet.guid = s_Inner.guid;
    packet.data = const_cast<uint8_t*>(outer.data());
    packet.length = uint32_t(outer.size());
    packet.bitSize = packet.length * 8;
    g_Seen.calls.clear();
    {
        LogCapture log;
        client.ProcessPacket(packet);
        EXPECT_TRUE(log.Contains("thrown on purpose"));
    }
    g_BeforeThrowing = nullptr;
    EXPECT_EQ(g_Seen.calls, (std::vector<std::string>{"first Counted", "second Throws"}));
    EXPECT_EQ(g_Seen.i, 42) << "the second script read the inner call's arguments";
}

TEST(NetworkRPC, SpoofedAndOversizedCallsChangeNothing)
{
    RPCGame game;
    NetworkManager& client = game.Join("127.0.0.2");
    NetworkManager& other = game.Join("127.0.0.3");
    NetworkManager& server = game.Server();
    const SystemAddress clientAddress = client.GetPeer().GetInternalID();
    const SystemAddress stranger = NetKit::MakeAddress("127.0.0.50", 999);
    const NetworkViewID scene{0, 1, 1};

    // A relay to player 2 asked of a client by a fellow client, and of the
    // server by a stranger.
    const std::vector<uint8_t> relay = RPCMessage("Counted", RPCStream(scene, 3, IntArgument(66), true, 2));
    g_Seen.calls.clear();
    game.Inject(client, other.GetPeer().GetInternalID(), relay);
    game.Inject(server, stranger, relay);
    game.Frames();
    EXPECT_EQ(CountCalls("first Counted"), 0u);

    // A call from a stranger runs nowhere and buffers nothing.
    game.Inject(server, stranger, RPCMessage("Counted", RPCStream(scene, kRPCTargetAll | kRPCBuffered, IntArgument(67))));
    game.Frames();
    EXPECT_EQ(CountCalls("first Counted"), 0u);
    EXPECT_TRUE(server.GetRPCBuffer().empty());

    // The buffer's caps: 1024 records, 256 KiB.
    {
        LogCapture log;
        for (int i = 0; i < NetworkManager::kMaxBufferedRPCs; ++i)
            ASSERT_TRUE(server.AddRPCToBuffer("Counted", 1, scene, 0, IntArgument(i)));
        EXPECT_FALSE(server.AddRPCToBuffer("Counted", 1, scene, 0, IntArgument(0)));
        EXPECT_TRUE(log.Contains("The RPC buffer is full"));
        server.RemoveRPCs(-1, NetworkViewID{}, 0xFFFFFFFFu);
        BitStream big;
        std::vector<uint8_t> bytes(200 * 1024, 1);
        big.WriteBytes(bytes.data(), bytes.size());
        EXPECT_TRUE(server.AddRPCToBuffer("Counted", 1, scene, 0, big));
        EXPECT_FALSE(server.AddRPCToBuffer("Counted", 1, scene, 0, big));
        EXPECT_EQ(server.GetRPCBuffer().size(), 1u);
        server.RemoveRPCs(-1, NetworkViewID{}, 0xFFFFFFFFu);
    }

    // Instantiations whose view-ID count, group or values cannot be taken.
    auto instantiate = [&](int32_t group, int32_t count, int32_t idsWritten, float x) {
        BitStream s;
        StatePacker packer(s, false);
        packer.Serialize(group);
        for (uint32_t word : game.prefabGUID.data)
        {
            int32_t v = int32_t(word);
            packer.Serialize(v);
        }
        uint8_t whole = 255;
        packer.Serialize(whole);
        Vector3f p(x, 0.0f, 0.0f);
        Quaternionf q(0.0f, 0.0f, 0.0f, 1.0f);
        packer.Serialize(p);
        packer.Serialize(q);
        packer.Serialize(count);
        for (int32_t i = 0; i < idsWritten; ++i)
        {
            NetworkViewID id{0, uint32_t(50 + i), 0};
            packer.Serialize(id);
        }
        return RPCMessage("__RPCNetworkInstantiate", s);
    };
    struct Row
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Row rows[] = {
        {"more view IDs than bits", instantiate(0, 3, 1, 0.0f)},
        {"more than 1024 view IDs", instantiate(0, 1025, 1025, 0.0f)},
        {"a negative count", instantiate(0, -1, 0, 0.0f)},
        {"group 32", instantiate(32, 3, 3, 0.0f)},
        {"group -1", instantiate(-1, 3, 3, 0.0f)},
        {"a position that is no number", instantiate(0, 3, 3, std::numeric_limits<float>::quiet_NaN())},
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        game.Inject(server, clientAddress, row.bytes);
        EXPECT_TRUE(game.Clones().empty()) << row.what;
        EXPECT_TRUE(server.GetRPCBuffer().empty()) << row.what;
        EXPECT_GE(log.Count(), 1u) << row.what;
    }

    // At most 64 batches a player.
    const size_t before = server.GetViewIDAllocator().batchOwners.size();
    const std::vector<uint8_t> request = RPCMessage("__RPCRequestViewIDBatch", BitStream{});
    for (int i = 0; i < 70; ++i)
        game.Inject(server, clientAddress, request);
    EXPECT_EQ(server.GetViewIDAllocator().CountBatchesOf(1), NetworkManager::kMaxBatchesPerPlayer);
    EXPECT_EQ(server.GetViewIDAllocator().batchOwners.size(), before + 62u);
    // A batch handed out by someone other than the server is not taken.
    const size_t own = other.GetViewIDAllocator().batches.size();
    BitStream batch;
    batch.Write(uint32_t(9));
    game.Inject(other, clientAddress, RPCMessage("__RPCReceiveViewIDBatch", batch));
    EXPECT_EQ(other.GetViewIDAllocator().batches.size(), own);
}

// The server's instantiation makes the clone on every peer with the same
// view IDs, and a client that joins later gets it from the buffer; three
// views with two IDs report the mismatch once and set the first two depth
// first.
TEST(NetworkRPC, InstantiationGivesEveryPeerTheCloneWithItsViewIDs)
{
    RPCGame game;
    game.Join("127.0.0.2");
    GameObject* clone = game.Server().NetworkInstantiate(*game.prefab, Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 0);
    ASSERT_NE(clone, nullptr);
    game.Frames();
    game.Join("127.0.0.3");
    const std::vector<GameObject*> clones = game.Clones();
    ASSERT_EQ(clones.size(), 3u);
    std::vector<std::vector<NetworkViewID>> ids;
    for (GameObject* c : clones)
    {
        std::vector<NetworkViewID> these;
        these.push_back(static_cast<NetworkView*>(c->QueryComponent(NetworkView::kClassID))->GetViewID());
        GameObject& lid = c->QueryTransform()->GetChild(0).GetGameObject();
        for (int i = 0; i < lid.GetComponentCount(); ++i)
            if (lid.GetComponentAtIndex(i).IsDerivedFromClassID(NetworkView::kClassID))
                these.push_back(static_cast<NetworkView&>(lid.GetComponentAtIndex(i)).GetViewID());
        ASSERT_EQ(these.size(), 3u);
        EXPECT_NE(these[0], these[1]);
        EXPECT_NE(these[1], these[2]);
        const Vector3f p = c->QueryTransform()->GetPosition();
        EXPECT_NEAR(p.x, 1.0f, 1e-5f);
        EXPECT_NEAR(p.z, 3.0f, 1e-5f);
        ids.push_back(these);
    }
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(ids[1], ids[2]);

    // Two IDs for three views.
    BitStream s;
    StatePacker packer(s, false);
    int32_t group = 0;
    packer.Serialize(group);
    for (uint32_t word : game.prefabGUID.data)
    {
        int32_t v = int32_t(word);
        packer.Serialize(v);
    }
    uint8_t whole = 255;
    packer.Serialize(whole);
    Vector3f p;
    Quaternionf q(0.0f, 0.0f, 0.0f, 1.0f);
    packer.Serialize(p);
    packer.Serialize(q);
    int32_t count = 2;
    packer.Serialize(count);
    NetworkViewID a{0, 300, 0}, b{0, 301, 0};
    packer.Serialize(a);
    packer.Serialize(b);
    LogCapture log;
    GameObject* partial = game.Server().ReceiveNetworkInstantiate(s, game.managers[1]->GetPeer().GetInternalID(), 0);
    ASSERT_NE(partial, nullptr);
    EXPECT_TRUE(log.Contains("non-matching number of view id's"));
    EXPECT_EQ(static_cast<NetworkView*>(partial->QueryComponent(NetworkView::kClassID))->GetViewID(), a);
    GameObject& lid = partial->QueryTransform()->GetChild(0).GetGameObject();
    EXPECT_EQ(static_cast<NetworkView&>(lid.GetComponentAtIndex(1)).GetViewID(), b);
    EXPECT_TRUE(static_cast<NetworkView&>(lid.GetComponentAtIndex(2)).GetViewID().IsZero());
}

// A server that cannot make the clone itself (the asset is not in its map,
// or the component index is past the prefab's) still relays the
// instantiation to the other players and buffers it for later joiners.
TEST(NetworkRPC, AnInstantiationTheServerCannotMakeIsStillRelayedAndBuffered)
{
    RPCGame game;
    NetworkManager& client = game.Join("127.0.0.2");
    game.Join("127.0.0.3");
    NetworkManager& server = game.Server();
    server.SetAssetToPrefab(NetworkManager::AssetToPrefab{});
    {
        LogCapture log;
        ASSERT_NE(client.NetworkInstantiate(*game.prefab, Vector3f(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 0), nullptr);
        game.Frames();
        EXPECT_TRUE(log.Contains("asset couldn't be found in the project"));
    }
    EXPECT_EQ(game.Clones().size(), 2u) << "the sender's clone and the other client's";
    EXPECT_EQ(server.GetRPCBuffer().size(), 1u);

    BitStream s;
    StatePacker packer(s, false);
    int32_t group = 0;
    packer.Serialize(group);
    for (uint32_t word : game.prefabGUID.data)
    {
        int32_t v = int32_t(word);
        packer.Serialize(v);
    }
    uint8_t component = 200;
    packer.Serialize(component);
    Vector3f p;
    Quaternionf q(0.0f, 0.0f, 0.0f, 1.0f);
    packer.Serialize(p);
    packer.Serialize(q);
    int32_t count = 0;
    packer.Serialize(count);
    NetworkManager::AssetToPrefab prefabs;
    prefabs[game.prefabGUID] = PPtr<GameObject>(game.prefab);
    server.SetAssetToPrefab(prefabs);
    LogCapture log;
    game.Inject(server, client.GetPeer().GetInternalID(), RPCMessage("__RPCNetworkInstantiate", s));
    EXPECT_TRUE(log.Contains("component index is out of bounds"));
    EXPECT_EQ(server.GetRPCBuffer().size(), 2u);
}

// A destroy reaches every peer; one for a view nobody has is reported by
// the lookup and the destroy, and the server still passes it on. A stranger's
// destroy, and a stranger's instantiation, are refused.
TEST(NetworkRPC, DestroysReachEveryPeerAndAMissingViewIsStillRelayed)
{
    RPCGame game;
    NetworkManager& client = game.Join("127.0.0.2");
    game.Join("127.0.0.3");
    NetworkManager& server = game.Server();
    GameObject* clone = server.NetworkInstantiate(*game.prefab, Vector3f(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 0);
    ASSERT_NE(clone, nullptr);
    game.Frames();
    ASSERT_EQ(game.Clones().size(), 3u);
    const NetworkViewID id = static_cast<NetworkView*>(clone->QueryComponent(NetworkView::kClassID))->GetViewID();

    const SystemAddress stranger = NetKit::MakeAddress("127.0.0.50", 999);
    BitStream destroy;
    WriteNetworkViewID(id, destroy);
    {
        LogCapture log;
        game.Inject(server, stranger, RPCMessage("__RPCNetworkDestroy", destroy));
        game.Frames();
        EXPECT_EQ(game.Clones().size(), 3u);
        EXPECT_TRUE(log.Contains("Ignored a Network.Destroy from"));
    }

    client.NetworkDestroy(id);
    game.Frames();
    EXPECT_TRUE(game.Clones().empty());

    BitStream missing;
    WriteNetworkViewID(NetworkViewID{0, 4321, 0}, missing);
    LogCapture log;
    game.Inject(server, client.GetPeer().GetInternalID(), RPCMessage("__RPCNetworkDestroy", missing));
    game.Frames();
    size_t lookups = 0, destroys = 0;
    for (const std::string& m : log.Messages())
    {
        lookups += m.find("not found during lookup") != std::string::npos ? 1 : 0;
        destroys += m.find("Couldn't perform remote Network.Destroy") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lookups, 2u) << "the server and, relayed, the other client";
    EXPECT_EQ(destroys, 2u);

    // A stranger's instantiation is one of a group it may not send in.
    BitStream s;
    StatePacker packer(s, false);
    int32_t group = 0;
    packer.Serialize(group);
    server.SetDebugLevel(1);
    LogCapture info;
    game.Inject(server, stranger, RPCMessage("__RPCNetworkInstantiate", s));
    server.SetDebugLevel(0);
    EXPECT_TRUE(info.Contains("Network.Instantiate was ignored since the group of the network view is disabled."));
    EXPECT_TRUE(game.Clones().empty());
}

// A view observing a script sends what its OnSerializeNetworkView writes:
// the counter arrives in order. The stream the script kept raises the
// null-reference error once the call is over.
TEST(NetworkScriptState, AScriptsCounterArrivesInOrderAndAKeptStreamIsNoLongerBound)
{
    RPCGame game;
    NetworkManager& client = game.Join("127.0.0.2");
    std::vector<MonoBehaviour*> counters;
    for (NetworkManager* m : {&game.Server(), &client})
    {
        GameObject& go = MakeReceiver({g_StateCounter});
        game.objects.push_back(&go);
        NetworkView& view = RPCGame::AddView(go, *m);
        view.SetStateSynchronization(kNetworkStateSyncReliableDeltaCompressed);
        view.SetObserved(go.QueryComponent(MonoBehaviour::kClassID));
        view.SetViewID(NetworkViewID{0, 2, 1});
        counters.push_back(static_cast<MonoBehaviour*>(go.QueryComponent(MonoBehaviour::kClassID)));
    }
    g_Seen.counters.clear();
    for (int i = 0; i < 3; ++i)
    {
        game.network.AdvanceTime(100);
        game.Frames();
    }
    EXPECT_EQ(g_Seen.counters, (std::vector<int32_t>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(g_Seen.info.viewID, (NetworkViewID{0, 2, 1}));

    ScriptingInvocation invocation(FindMethodInClassHierarchy(g_StateCounter, "UseKeptStream"));
    invocation.object = counters[1]->GetInstance();
    invocation.logException = false;
    ScriptingObjectPtr exception = nullptr;
    invocation.Invoke(&exception);
    EXPECT_NE(exception, nullptr);
}

// The script cache tells the network of every method with the engine's RPC
// attribute: the manager in the manager slot registers it with its peer, and
// a manager made later registers it as well.
TEST(NetworkScriptState, MethodsWithTheRPCAttributeAreRegisteredWithThePeer)
{
    NetKit::VirtualNetwork network;
    NetworkManager manager(network.CreatePeer("127.0.0.1"));
    Object* previous = GetManagerTable().GetManagerIfExists(kNetworkManagerSlot);
    GetManagerTable().SetManager(kNetworkManagerSlot, &manager);
    GameObject& go = MakeReceiver({g_EngineRPCUser});
    GetManagerTable().SetManager(kNetworkManagerSlot, previous);
    EXPECT_TRUE(manager.GetPeer().IsRPCRegistered("Pinged"));
    NetworkManager later(network.CreatePeer("127.0.0.2"));
    EXPECT_TRUE(later.GetPeer().IsRPCRegistered("Pinged"));
    EXPECT_FALSE(later.GetPeer().IsRPCRegistered("Counted"));
    DestroyGameObjectHierarchy(go);
}

// The server's connection messages reach the scripts of every active game
// object with the player; a handler may take it as a NetworkPlayer or as an
// int, and hears the same player.
TEST(NetworkScriptState, ConnectionMessagesReachHandlersOfANetworkPlayerOrAnInt)
{
    RPCGame game;
    GameObject& listener = MakeReceiver({g_ConnectionListener});
    game.objects.push_back(&listener);
    game.Server().SetMessageObserver(nullptr, nullptr);
    NetworkManager& client = game.Join("127.0.0.2");
    client.Disconnect(0, false);
    game.Frames();
    EXPECT_EQ(g_Seen.calls, (std::vector<std::string>{"connected 1", "disconnected 1"}));
}

// Three peers and the server between them: a call the server relays to the
// others carries the sender's clock, not the server's; a call relayed to one
// player, and a buffered call replayed to a joiner, are the server's own
// sends and carry its clock at that moment.
TEST(NetworkRPC, RelayedCallsKeepTheSendersTimestamp)
{
    RPCGame game;
    NetworkManager& a = game.Join("127.0.0.2");
    game.Join("127.0.0.3");
    game.network.AdvanceTime(1000);
    ASSERT_TRUE(a.SendRPC(*game.views[1], "Everything", kRPCTargetOthers | kRPCBuffered, 0, &WriteEverything, nullptr));
    game.network.AdvanceTime(4000); // the server relays at 5 s
    game.Frames();
    ASSERT_EQ(CountCalls("Everything"), 2u) << "the server and the other client";
    EXPECT_EQ(g_Seen.info.timestamp, 1.0) << "the last to run it is the other client, after the relay";

    // To one player through the server: stamped when the server sends it.
    g_Seen = Seen{};
    ASSERT_TRUE(a.SendRPC(*game.views[1], "Everything", kRPCTargetPlayer, 2, &WriteEverything, nullptr));
    game.network.AdvanceTime(2000);
    game.Frames();
    ASSERT_EQ(CountCalls("Everything"), 1u);
    EXPECT_EQ(g_Seen.info.timestamp, 7.0);

    // A joiner hears the buffered call with the time of the replay.
    g_Seen = Seen{};
    game.network.AdvanceTime(2000);
    game.Join("127.0.0.4");
    ASSERT_EQ(CountCalls("Everything"), 1u);
    EXPECT_EQ(g_Seen.info.timestamp, 9.0);
}
