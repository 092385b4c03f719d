// The legacy network's hot paths beside their floors:
// - the delta packing of 500 transform views for one send, beside the same
//   500 poses in plain arrays delta-packed by hand into a byte buffer;
// - receiving an (int, Vector3, string) RPC on a script method, beside
//   finding the same method by name and invoking it through the script
//   runtime (and, for scale, the invocation alone);
// - messages through the kit's peers over ENet on 127.0.0.1, beside raw
//   ENet sends and services between two hosts of its own.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/EnetPeer.h"
#include "Platform/NetworkKit/StringCodec.h"
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RPCArguments.h"
#include "Runtime/Network/Tests/RPC/RPCTestScripts.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

namespace
{
constexpr int kViews = 500;
constexpr int kMessages = 1000;

void Quiet(void*, const char*, bool, int32_t) {}

NetworkView& AddView(GameObject& go, NetworkManager& manager, const NetworkViewID& id, int32_t mode)
{
    std::string error;
    auto* view = static_cast<NetworkView*>(AddComponentOfClassOrScript(go, NetworkView::kClassID, nullptr, &error));
    if (view == nullptr)
        std::abort();
    view->SetStateSynchronization(mode);
    view->SetManager(&manager);
    view->SetViewID(id);
    return *view;
}

// 500 cubes, each observed by a reliable delta view, moving a little every
// send: each view's state packed against the last one sent.
struct TransformViews
{
    NetKit::VirtualNetwork network;
    NetworkManager manager{network.CreatePeer("127.0.0.1")};
    std::vector<GameObject*> objects;
    std::vector<NetworkView*> views;
    std::vector<Transform*> transforms;
    std::vector<PackedState> sent;

    TransformViews()
    {
        manager.SetMessageObserver(&Quiet, nullptr);
        for (int i = 0; i < kViews; ++i)
        {
            GameObject& go = CreateGameObject("Cube", "Transform", nullptr);
            objects.push_back(&go);
            views.push_back(&AddView(go, manager, NetworkViewID{0, uint32_t(i + 1), 1}, kNetworkStateSyncReliableDeltaCompressed));
            transforms.push_back(go.QueryTransform());
        }
        sent.resize(kViews);
    }
    ~TransformViews()
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
    }
    void Move(int step)
    {
        for (int i = 0; i < kViews; ++i)
            transforms[size_t(i)]->SetLocalPosition(Vector3f(float(i), 0.01f * float(step % 100), float(step % 7)));
    }
};

void BM_DeltaPackTransformViews(benchmark::State& state)
{
    NameBaseline(state, "BM_DeltaPackPosesByHand", 3.0);
    TransformViews scene;
    NetKit::BitStream stream;
    PackedState next;
    int step = 0;
    for (auto _ : state)
    {
        scene.Move(++step);
        for (int i = 0; i < kViews; ++i)
        {
            stream.Reset();
            PackedState& last = scene.sent[size_t(i)];
            next.clear();
            scene.views[size_t(i)]->PackState(stream, &next, last.data(), int(last.size()), 127);
            last.swap(next);
        }
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kViews);
}
BENCHMARK(BM_DeltaPackTransformViews);

// A transform's ten values in plain memory: position, rotation, scale.
struct Pose
{
    float values[10];
};
constexpr Pose kRestPose{{0, 0, 0, 0, 0, 0, 1, 1, 1, 1}};
// The transform view's change thresholds of the ten.
constexpr float kPoseThresholds[10] = {0.00001f, 0.00001f, 0.00001f, 0.0001f, 0.0001f,
                                       0.0001f,  0.0001f,  0.00001f, 0.00001f, 0.00001f};

void MovePose(Pose& pose, int i, int step)
{
    pose.values[0] = float(i);
    pose.values[1] = 0.01f * float(step % 100);
    pose.values[2] = float(step % 7);
}

// Bits written by hand into a plain byte buffer, laid out as the kit's
// stream lays them: each byte filled from its top bit, values highest bit
// first; they gather in a word stored 32 bits at a time.
class HandBits
{
public:
    explicit HandBits(uint8_t* out) : m_Start(out), m_Out(out) {}
    void Put(uint32_t value, int count)
    {
        m_Pending = (m_Pending << count) | value;
        m_Count += count;
        if (m_Count >= 32)
        {
            m_Count -= 32;
            const uint32_t word = uint32_t(m_Pending >> m_Count);
            m_Out[0] = uint8_t(word >> 24);
            m_Out[1] = uint8_t(word >> 16);
            m_Out[2] = uint8_t(word >> 8);
            m_Out[3] = uint8_t(word);
            m_Out += 4;
        }
    }
    // The bytes written, the last one padded with zero bits.
    size_t Finish()
    {
        for (; m_Count >= 8; m_Count -= 8)
            *m_Out++ = uint8_t(m_Pending >> (m_Count - 8));
        if (m_Count != 0)
            *m_Out++ = uint8_t(m_Pending << (8 - m_Count));
        m_Count = 0;
        return size_t(m_Out - m_Start);
    }

private:
    uint8_t* m_Start;
    uint8_t* m_Out;
    uint64_t m_Pending = 0;
    int m_Count = 0;
};

// One view's state message packed by hand: the header the packer writes
// (identifier, 64-bit time stamp, state identifier, the short form of a scene
// view ID: two 0 bits, the 4-bit level prefix 0 and the 10-bit ID), then
// each value compared with the one last sent, written as a 0 bit when it
// moved less than its threshold, else a 1 bit and its 32 bits; the values
// then count as sent. Answers the bytes written.
size_t PackPoseByHand(const Pose& pose, Pose& sent, uint64_t time, uint16_t id, uint8_t* buffer)
{
    HandBits bits(buffer);
    bits.Put(NetKit::kIdTimestamp, 8);
    bits.Put(uint32_t(time >> 32), 32);
    bits.Put(uint32_t(time), 32);
    bits.Put(127, 8);
    bits.Put(id, 16);
    for (int k = 0; k < 10; ++k)
    {
        const float now = pose.values[k];
        if (kPoseThresholds[k] > std::fabs(now - sent.values[k]))
        {
            bits.Put(0, 1);
            continue;
        }
        uint32_t raw;
        std::memcpy(&raw, &now, 4);
        bits.Put(1, 1);
        bits.Put(raw, 32);
        sent.values[k] = now;
    }
    return bits.Finish();
}

// The hand-written packing writes the bytes the views write and records the
// state they record, message for message: against no state sent yet, after
// moves, and with nothing moved.
bool HandPackingMatchesTheViews()
{
    TransformViews scene;
    scene.network.AdvanceTime(0x0123456789Aull);
    std::vector<Pose> poses(size_t(kViews), kRestPose);
    std::vector<Pose> sent(static_cast<size_t>(kViews));
    NetKit::BitStream stream;
    PackedState next;
    uint8_t buffer[64];
    for (int step : {1, 2, 2, 9})
    {
        scene.Move(step);
        for (int i = 0; i < kViews; ++i)
        {
            PackedState& last = scene.sent[size_t(i)];
            next.clear();
            scene.views[size_t(i)]->PackState(stream, &next, last.data(), int(last.size()), 127);
            last.swap(next);
            MovePose(poses[size_t(i)], i, step);
            const size_t length = PackPoseByHand(poses[size_t(i)], sent[size_t(i)], scene.network.GetTime(),
                                                 uint16_t(i + 1), buffer);
            if (length != stream.GetNumberOfBytesUsed() || std::memcmp(buffer, stream.GetData(), length) != 0 ||
                last.size() != sizeof(Pose) || std::memcmp(last.data(), &sent[size_t(i)], sizeof(Pose)) != 0)
                return false;
        }
    }
    return true;
}

// The same 500 transforms held in plain arrays, moved the same way, and each
// one's state message packed by hand into a plain byte buffer, with the
// comparisons, change bits and bit offsets of the delta packing.
void BM_DeltaPackPosesByHand(benchmark::State& state)
{
    if (!HandPackingMatchesTheViews())
    {
        state.SkipWithError("the hand-written packing differs from the views'");
        return;
    }
    std::vector<Pose> poses(size_t(kViews), kRestPose);
    std::vector<Pose> sent(static_cast<size_t>(kViews));
    uint8_t buffer[64];
    int step = 0;
    for (auto _ : state)
    {
        ++step;
        for (int i = 0; i < kViews; ++i)
            MovePose(poses[size_t(i)], i, step);
        benchmark::ClobberMemory();
        for (int i = 0; i < kViews; ++i)
        {
            benchmark::DoNotOptimize(
                PackPoseByHand(poses[size_t(i)], sent[size_t(i)], uint64_t(step), uint16_t(i + 1), buffer));
            benchmark::DoNotOptimize(buffer);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kViews);
}
BENCHMARK(BM_DeltaPackPosesByHand);

// A client joined to a server on the virtual network, with the receiver
// script behind a scene view.
struct RPCScene
{
    NetKit::VirtualNetwork network;
    NetworkManager server{network.CreatePeer("127.0.0.1")};
    NetworkManager client{network.CreatePeer("127.0.0.2")};
    GameObject* receiver = nullptr;

    RPCScene()
    {
        server.SetMessageObserver(&Quiet, nullptr);
        client.SetMessageObserver(&Quiet, nullptr);
        if (!server.StartServer(4, 25000) || client.Connect("127.0.0.1", 25000, "") != 0)
            std::abort();
        for (int i = 0; i < 4; ++i)
        {
            server.NetworkUpdate();
            client.NetworkUpdate();
        }
        if (!client.IsClient())
            std::abort();
        client.RegisterScriptRPC("Moved");
        receiver = &RPCTestScripts::MakeReceiver({RPCTestScripts::g_Receiver});
        AddView(*receiver, client, NetworkViewID{0, 1, 1}, kNetworkStateSyncOff);
    }
    ~RPCScene() { DestroyGameObjectHierarchy(*receiver); }
};

NetKit::BitStream MovedArguments()
{
    NetKit::BitStream arguments;
    arguments.Write(int32_t(42));
    arguments.Write(1.0f);
    arguments.Write(2.0f);
    arguments.Write(3.0f);
    NetKit::EncodeString("a short line of text", arguments);
    return arguments;
}

void BM_ReceiveScriptRPC(benchmark::State& state)
{
    NameBaseline(state, "BM_InvokeScriptMethodByName", 20.0);
    RPCScene scene;
    // The call as the server sends it: view ID, mode (others), arguments.
    NetKit::BitStream parameters;
    WriteNetworkViewID(NetworkViewID{0, 1, 1}, parameters);
    parameters.WriteBits(kRPCTargetOthers, 3);
    NetKit::BitStream arguments = MovedArguments();
    parameters.WriteBitsFrom(arguments.GetData(), arguments.GetNumberOfBitsUsed());
    NetKit::BitStream message;
    message.Write(uint8_t(NetKit::kIdRemoteProcedureCall));
    message.Write(uint8_t(5));
    message.WriteBytes("Moved", 5);
    message.Write(uint64_t(1000));
    message.Write(uint32_t(parameters.GetNumberOfBitsUsed()));
    message.WriteBitsFrom(parameters.GetData(), parameters.GetNumberOfBitsUsed());
    std::vector<uint8_t> bytes(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    NetKit::Packet packet;
    packet.systemAddress = scene.server.GetPeer().GetInternalID();
    packet.guid = scene.server.GetPeer().GetMyGUID();
    packet.data = bytes.data();
    packet.length = uint32_t(bytes.size());
    packet.bitSize = packet.length * 8;
    RPCTestScripts::g_Seen = RPCTestScripts::Seen();
    for (auto _ : state)
        scene.client.ProcessPacket(packet);
    if (RPCTestScripts::g_Seen.i != 42)
        state.SkipWithError("the RPC did not arrive");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceiveScriptRPC);

void BM_InvokeScriptMethodDirectly(benchmark::State& state)
{
    RPCScene scene;
    auto* behaviour = static_cast<MonoBehaviour*>(scene.receiver->QueryComponent(MonoBehaviour::kClassID));
    ScriptMethod* method = FindMethodInClassHierarchy(RPCTestScripts::g_Receiver, "Moved");
    if (behaviour == nullptr || method == nullptr)
    {
        state.SkipWithError("no receiver");
        return;
    }
    int32_t i = 42;
    TevloEngine::Vector3 v{1.0f, 2.0f, 3.0f};
    ScriptString* text = ScriptStringNew("a short line of text");
    void* args[] = {&i, &v, text};
    RPCTestScripts::g_Seen = RPCTestScripts::Seen();
    for (auto _ : state)
    {
        ScriptObject* exception = nullptr;
        benchmark::DoNotOptimize(ScriptRuntimeInvoke(method, behaviour->GetInstance(), args, &exception));
    }
    if (RPCTestScripts::g_Seen.i != 42)
        state.SkipWithError("the method did not run");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InvokeScriptMethodDirectly);

// What a received call cannot skip: the method found by name on the
// receiver's class, then invoked with the three arguments already in place.
void BM_InvokeScriptMethodByName(benchmark::State& state)
{
    RPCScene scene;
    auto* behaviour = static_cast<MonoBehaviour*>(scene.receiver->QueryComponent(MonoBehaviour::kClassID));
    if (behaviour == nullptr || behaviour->GetClass() == nullptr)
    {
        state.SkipWithError("no receiver");
        return;
    }
    int32_t i = 42;
    TevloEngine::Vector3 v{1.0f, 2.0f, 3.0f};
    ScriptString* text = ScriptStringNew("a short line of text");
    void* args[] = {&i, &v, text};
    RPCTestScripts::g_Seen = RPCTestScripts::Seen();
    for (auto _ : state)
    {
        ScriptMethod* method = FindMethodInClassHierarchy(behaviour->GetClass(), "Moved");
        ScriptObject* exception = nullptr;
        benchmark::DoNotOptimize(ScriptRuntimeInvoke(method, behaviour->GetInstance(), args, &exception));
    }
    if (RPCTestScripts::g_Seen.i != 42)
        state.SkipWithError("the method did not run");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InvokeScriptMethodByName);

// kMessages small reliable messages from one kit peer to another over ENet
// on 127.0.0.1, until the last has been received.
void BM_KitMessagesOverEnet(benchmark::State& state)
{
    NameBaseline(state, "BM_RawEnetMessages", 2.0);
    std::unique_ptr<NetKit::NetworkPeer> server = NetKit::CreateEnetPeer();
    std::unique_ptr<NetKit::NetworkPeer> client = NetKit::CreateEnetPeer();
    if (!server->Startup(4, 0) || !client->Startup(1, 0) ||
        !client->Connect("127.0.0.1", server->GetInternalID().port, "", NetKit::ConnectOptions{12, 500}))
    {
        state.SkipWithError("no ENet peers on 127.0.0.1");
        return;
    }
    NetKit::SystemAddress serverAddress = server->GetInternalID();
    bool connected = false;
    for (int tries = 0; tries < 2000 && !connected; ++tries)
    {
        NetKit::WaitForEnetTraffic({server.get(), client.get()}, 5);
        while (NetKit::Packet* p = server->Receive())
            server->DeallocatePacket(p);
        while (NetKit::Packet* p = client->Receive())
        {
            connected = connected || p->data[0] == NetKit::kIdConnectionRequestAccepted;
            serverAddress = p->systemAddress;
            client->DeallocatePacket(p);
        }
    }
    if (!connected)
    {
        state.SkipWithError("the kit peers did not connect");
        return;
    }
    const uint8_t message[16] = {kNetMsgStateUpdate, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (auto _ : state)
    {
        for (int i = 0; i < kMessages; ++i)
            client->Send(message, sizeof(message), NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, serverAddress, false);
        int received = 0;
        while (received < kMessages)
        {
            NetKit::WaitForEnetTraffic({server.get(), client.get()}, 5);
            while (NetKit::Packet* p = server->Receive())
            {
                received += p->data[0] == kNetMsgStateUpdate ? 1 : 0;
                server->DeallocatePacket(p);
            }
            while (NetKit::Packet* p = client->Receive())
                client->DeallocatePacket(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    client->Shutdown(0, 0, NetKit::kPriorityLow);
    server->Shutdown(0, 0, NetKit::kPriorityLow);
}
BENCHMARK(BM_KitMessagesOverEnet)->UseRealTime();

void BM_RawEnetMessages(benchmark::State& state)
{
    enet_initialize();
    ENetAddress listen{};
    enet_address_set_host_ip(&listen, "127.0.0.1");
    listen.port = 0;
    ENetHost* server = enet_host_create(&listen, 4, 2, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    if (server == nullptr || client == nullptr)
    {
        state.SkipWithError("no ENet hosts on 127.0.0.1");
        return;
    }
    ENetAddress bound{};
    enet_socket_get_address(server->socket, &bound);
    ENetAddress target{};
    enet_address_set_host_ip(&target, "127.0.0.1");
    target.port = bound.port;
    ENetPeer* peer = enet_host_connect(client, &target, 2, 0);
    bool connected = false;
    ENetEvent event;
    for (int tries = 0; tries < 2000 && !connected; ++tries)
    {
        while (enet_host_service(server, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        while (enet_host_service(client, &event, 1) > 0)
            connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
    }
    if (!connected)
    {
        state.SkipWithError("the ENet hosts did not connect");
        return;
    }
    const uint8_t message[16] = {kNetMsgStateUpdate, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (auto _ : state)
    {
        for (int i = 0; i < kMessages; ++i)
            enet_peer_send(peer, 0, enet_packet_create(message, sizeof(message), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        int received = 0;
        while (received < kMessages)
        {
            while (enet_host_service(server, &event, 1) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    ++received;
                    enet_packet_destroy(event.packet);
                }
            while (enet_host_service(client, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    enet_peer_reset(peer);
    enet_host_destroy(client);
    enet_host_destroy(server);
}
BENCHMARK(BM_RawEnetMessages)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // The network's classes join before the runtime builds its tables.
    RegisterNetworkClasses();
    InitializePlayerRuntime();
    std::string error;
    if (!RPCTestScripts::StartRPCTestScripts(error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
