// Packets from the network are outside input: packets of any identifier and
// any bytes reach a server and a client network manager, each already joined
// over the virtual network, from the listed player (or the server) and from
// a sender never connected. Both peers hold the same scene: a view whose
// scripts take RPCs of every parameter type, views observing a transform and
// a script's state, and a prefab of three views the instantiation may clone,
// so that the bytes reach the RPC, state and instantiation paths behind the
// view lookup. Nothing may crash or read outside a packet, the server lists
// no more players than the kit has connections, and no player holds more
// view-ID batches than the cap lets it ask for.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/Tests/RPC/RPCTestScripts.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

using NetKit::BitStream;
using namespace RPCTestScripts;

namespace
{
void Ignore(void*, const char*, bool, int32_t) {}

const char* const kRPCNames[] = {"Everything",
                                 "Counted",
                                 "Throws",
                                 "NotMarked",
                                 "TakesDouble",
                                 "Missing",
                                 "__RPCNetworkInstantiate",
                                 "__RPCNetworkDestroy",
                                 "__RPCRequestViewIDBatch",
                                 "__RPCReceiveViewIDBatch"};
const size_t kRPCNameCount = sizeof(kRPCNames) / sizeof(kRPCNames[0]);
const size_t kInstantiateName = 6;

// The views both peers hold: the RPC receiver, a transform under reliable
// delta, a script's state unreliably, and a transform under an allocated
// view ID of the first client's batches.
const NetworkViewID kViewIDs[] = {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 60, 0}};
const size_t kViewCount = sizeof(kViewIDs) / sizeof(kViewIDs[0]);

GUID PrefabGUID()
{
    GUID guid;
    guid.data[0] = 0xABCD;
    guid.data[3] = 7;
    return guid;
}

NetworkView& AddView(GameObject& go, NetworkManager& manager, const NetworkViewID& id, int32_t mode, Component* observed)
{
    std::string error;
    auto* view = static_cast<NetworkView*>(AddComponentOfClassOrScript(go, NetworkView::kClassID, nullptr, &error));
    if (view == nullptr)
        abort();
    view->SetStateSynchronization(mode);
    view->SetObserved(observed);
    view->SetManager(&manager);
    view->SetViewID(id);
    return *view;
}

struct Peer
{
    std::unique_ptr<NetworkManager> manager;
    std::vector<GameObject*> objects;
};

void BuildScene(Peer& peer, GameObject& prefab)
{
    NetworkManager& m = *peer.manager;
    m.SetMessageObserver(&Ignore, nullptr);
    for (const char* name : {"Everything", "Counted", "Throws", "NotMarked", "TakesDouble"})
        m.RegisterScriptRPC(name);
    NetworkManager::AssetToPrefab prefabs;
    prefabs[PrefabGUID()] = PPtr<GameObject>(&prefab);
    m.SetAssetToPrefab(prefabs);

    GameObject& receiver = MakeReceiver({g_Receiver, g_Second});
    AddView(receiver, m, kViewIDs[0], kNetworkStateSyncOff, nullptr);
    GameObject& cube = CreateGameObject("Cube", "Transform", nullptr);
    AddView(cube, m, kViewIDs[1], kNetworkStateSyncReliableDeltaCompressed, cube.QueryTransform());
    GameObject& counter = MakeReceiver({g_StateCounter});
    AddView(counter, m, kViewIDs[2], kNetworkStateSyncUnreliable, counter.QueryComponent(MonoBehaviour::kClassID));
    GameObject& ball = CreateGameObject("Ball", "Transform", nullptr);
    AddView(ball, m, kViewIDs[3], kNetworkStateSyncUnreliable, ball.QueryTransform());
    peer.objects = {&receiver, &cube, &counter, &ball};
}

// Every game object that is not one of the kept prefab's: the scenes and
// whatever the packets instantiated.
void DestroyAllBut(GameObject* prefab)
{
    std::vector<Object*> found;
    Object::FindObjectsOfType(GameObject::kClassID, &found, false);
    // Destroying a hierarchy takes its children with it: look each one up
    // again by its ID.
    std::vector<int> ids;
    for (Object* o : found)
        ids.push_back(o->GetInstanceID());
    for (int id : ids)
    {
        GameObject* go = InstanceIDToObjectOfClass<GameObject>(id);
        if (go == nullptr)
            continue;
        Transform* t = go->QueryTransform();
        if (go == prefab || (t != nullptr && t->GetParent() != nullptr))
            continue;
        DestroyGameObjectHierarchy(*go);
    }
}

GameObject* g_Prefab = nullptr;

// The kit's RPC message around a parameter stream.
std::vector<uint8_t> RPCMessage(const char* name, const BitStream& parameters)
{
    const std::string text(name);
    BitStream out;
    out.Write(uint8_t(NetKit::kIdRemoteProcedureCall));
    out.Write(uint8_t(text.size()));
    out.WriteBytes(text.data(), text.size());
    out.Write(uint64_t(1000));
    out.Write(uint32_t(parameters.GetNumberOfBitsUsed()));
    out.WriteBitsFrom(parameters.GetData(), parameters.GetNumberOfBitsUsed());
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}

// Control bit 3 wraps the bytes in the kit's RPC framing: the first byte
// names the RPC, the rest is its parameter stream. With bit 4 the stream
// starts where the handler gets past its first check: a scene view's ID
// for the script RPCs, the group and the prefab's GUID for an
// instantiation. Bit 4 alone makes a state message (bit 5: the initial
// state) for a scene view. Without either the bytes go as they are.
std::vector<uint8_t> Frame(uint8_t control, const uint8_t* bytes, size_t length)
{
    if ((control & 24) == 0 || length == 0)
        return std::vector<uint8_t>(bytes, bytes + length);
    const uint8_t pick = bytes[0];
    ++bytes;
    --length;
    BitStream s;
    if ((control & 8) != 0)
    {
        const size_t name = pick % kRPCNameCount;
        if ((control & 16) != 0)
        {
            if (name == kInstantiateName)
            {
                StatePacker packer(s, false);
                int32_t group = int32_t((pick >> 4) % 4);
                packer.Serialize(group);
                const GUID guid = PrefabGUID();
                for (uint32_t word : guid.data)
                {
                    int32_t value = int32_t(word);
                    packer.Serialize(value);
                }
                // Bit 5: the whole prefab at the origin, and 0 to 3 view
                // IDs (bits 6 and 7 of the first byte) to come.
                if ((control & 32) != 0)
                {
                    uint8_t component = 255;
                    Vector3f position(0.0f, 0.0f, 0.0f);
                    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
                    int32_t count = int32_t(pick >> 6);
                    packer.Serialize(component);
                    packer.Serialize(position);
                    packer.Serialize(rotation);
                    packer.Serialize(count);
                }
            }
            else
                WriteNetworkViewID(kViewIDs[(pick >> 4) % kViewCount], s);
        }
        s.WriteBytes(reinterpret_cast<const char*>(bytes), length);
        return RPCMessage(kRPCNames[name], s);
    }
    s.Write(uint8_t((control & 32) != 0 ? kNetMsgInitialState : kNetMsgStateUpdate));
    WriteNetworkViewID(kViewIDs[pick % kViewCount], s);
    s.WriteBytes(reinterpret_cast<const char*>(bytes), length);
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The network classes are registered before the runtime starts.
    RegisterNetworkClasses();
    StartRuntimeForFuzzing();
    std::string error;
    if (!StartRPCTestScripts(error))
        abort();
    // A root with a view and a child with two: three views depth first.
    g_Prefab = &CreateGameObject("Crate", "Transform", "NetworkView", nullptr);
    GameObject& lid = CreateGameObject("Lid", "Transform", "NetworkView", "NetworkView", nullptr);
    lid.QueryTransform()->SetParent(g_Prefab->QueryTransform());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NetKit::VirtualNetwork network;
    Peer server{std::make_unique<NetworkManager>(network.CreatePeer("127.0.0.1")), {}};
    Peer client{std::make_unique<NetworkManager>(network.CreatePeer("127.0.0.2")), {}};
    BuildScene(server, *g_Prefab);
    BuildScene(client, *g_Prefab);
    NetworkManager& s = *server.manager;
    NetworkManager& c = *client.manager;
    if (!s.StartServer(4, 25000) || c.Connect("127.0.0.1", 25000, "") != 0)
        abort();
    for (int frame = 0; frame < 4; ++frame)
    {
        network.AdvanceTime(100);
        s.NetworkUpdate();
        c.NetworkUpdate();
    }
    if (!c.IsClient())
        abort();
    const NetKit::SystemAddress stranger = NetKit::MakeAddress("127.0.0.66", 4321);

    // Each packet: a control byte (bit 0: to the client; bit 1: from the
    // stranger; bit 2: the first byte taken from the engine's identifiers;
    // bits 3 to 5: the framing above), a length byte, then that many bytes
    // (what is left when fewer remain).
    size_t at = 0;
    while (at + 2 <= size)
    {
        const uint8_t control = data[at];
        size_t length = data[at + 1];
        at += 2;
        if (length > size - at)
            length = size - at;
        std::vector<uint8_t> bytes = Frame(control, data + at, length);
        at += length;
        if (!bytes.empty() && (control & 4) != 0 && (control & 24) == 0)
            bytes[0] = uint8_t(127 + bytes[0] % 10);
        NetworkManager& target = (control & 1) != 0 ? c : s;
        const NetKit::SystemAddress from = (control & 2) != 0 ? stranger
                                           : (control & 1) != 0 ? s.GetPeer().GetInternalID()
                                                                : c.GetPeer().GetInternalID();
        network.Inject(target.GetPeer().GetInternalID(), from, bytes.data(), bytes.size());
        network.AdvanceTime(10);
        target.NetworkUpdate();
        // What the target answered reaches the other side too.
        (&target == &s ? c : s).NetworkUpdate();
        if (s.GetPlayerCount() > s.GetPeer().NumberOfConnections())
            abort();
        // However often it asks, a player holds at most the cap of batches.
        if (s.GetViewIDAllocator().CountBatchesOf(1) > NetworkManager::kMaxBatchesPerPlayer)
            abort();
    }
    client.manager.reset();
    server.manager.reset();
    DestroyAllBut(g_Prefab);
    g_Seen = Seen();
    return 0;
}
