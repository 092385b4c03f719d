#pragma once
#include <cstdint>

struct ScriptImage;

// The network tour's layout, shared by the data builder, the tour's scripts
// and the check that reads the players' logs. One player serves, others
// join it over loopback; each prints what it saw as "NetworkTour: " lines.
struct NetworkTourLayout
{
    // The scene's objects and their scene view IDs (type 1).
    static constexpr const char* kCubeName = "Network Cube";
    static constexpr uint32_t kCubeViewID = 1;
    static constexpr const char* kCounterName = "Network Counter";
    static constexpr uint32_t kCounterViewID = 2;
    static constexpr const char* kReceiverName = "Network Receiver";
    static constexpr uint32_t kReceiverViewID = 3;
    // Where the cube stands in the scene: off the server's path, so that a
    // client tells its first received position from the stored one.
    static constexpr float kCubeStartX = -5.0f;
    // The server moves the cube to (t, sin t, cos t), t = frames / 30.
    static constexpr float kCubeStep = 1.0f / 30.0f;
    // How far a received position may stand from that path.
    static constexpr double kCubeTolerance = 1e-5;

    // The prefab the server instantiates over the network, in the shared
    // assets, and its asset GUID in the network manager's prefab map.
    static constexpr const char* kPrefabName = "Network Clone";
    static constexpr uint32_t kPrefabGUID[4] = {0x6e657474u, 0x6f757231u, 0x70726566u, 0x61623031u};
    static constexpr float kCloneX = 2.0f, kCloneY = 3.0f, kCloneZ = 4.0f;

    // The buffered RPC the server sends when its first player joins:
    // NetworkTourReceiver.TourArguments, an argument of every type.
    static constexpr const char* kRPCName = "TourArguments";
    static constexpr bool kRPCBool = true;
    static constexpr int32_t kRPCInt = -123456789;
    static constexpr float kRPCFloat = 0.1f;
    static constexpr const char* kRPCString = "tour \"text\" \xc3\xa9";
    static constexpr int32_t kRPCPlayer = 7;
    static constexpr uint32_t kRPCViewPrefix = 2, kRPCViewID = 1500, kRPCViewType = 1;
    static constexpr float kRPCVector[3] = {1.5f, -2.25f, 1e-3f};
    static constexpr float kRPCRotation[4] = {0.0f, 0.6f, 0.0f, 0.8f};
    static constexpr int32_t kRPCInts[3] = {2147483647, -8, 0};
    static constexpr bool kRPCBools[4] = {true, false, false, true};

    // A client is done once it saw the RPC, the clone and at least this many
    // cube positions and counter values.
    static constexpr int kCubeUpdates = 12;
    static constexpr int kCounterUpdates = 12;
    // The server ends after this many players left.
    static constexpr int kClients = 2;
};

// Registers "NetworkTourScripts.dll":
//  - NetworkTourCube, on the cube whose view observes its Transform: on the
//    server it moves the cube each frame; on a client it checks each
//    position that arrives against the path and counts it.
//  - NetworkTourCounter, observed by its view: OnSerializeNetworkView writes
//    a counter that counts up on the server and reads it on a client,
//    noting whether each value exceeds the last.
//  - NetworkTourReceiver, with the RPC method TourArguments (bool, int,
//    float, string, NetworkPlayer, NetworkViewID, Vector3, Quaternion, int[],
//    bool[], NetworkMessageInfo), which prints every argument exactly
//    ("NetworkTour: rpc TourArguments <arguments>").
//  - NetworkTourDirector: on the server, "NetworkTour: server player
//    connected <id>" and "... disconnected <id>"; on the first connection a
//    buffered TourArguments to the others and a network instantiation of the
//    prefab ("NetworkTour: server sent rpc <1|0> instantiated <1|0>"); after
//    kClients players left, "NetworkTour: server done" and a quit. On a
//    client, "NetworkTour: connected to server as player <id>"; once it has
//    everything, "NetworkTour: client cube <n> maxerror <e> counter <n>
//    inorder <1|0>" and "NetworkTour: client done", then a quit.
//  - NetworkTourClone, on the prefab: "NetworkTour: clone awake view <id>"
//    and "NetworkTour: clone instantiated view <id> sender <player>".
// Registers once.
ScriptImage* RegisterNetworkTourScriptsAssembly();
constexpr const char* kNetworkTourScriptsAssembly = "NetworkTourScripts.dll";
constexpr const char* kNetworkTourCubeClassName = "NetworkTourCube";
constexpr const char* kNetworkTourCounterClassName = "NetworkTourCounter";
constexpr const char* kNetworkTourReceiverClassName = "NetworkTourReceiver";
constexpr const char* kNetworkTourDirectorClassName = "NetworkTourDirector";
constexpr const char* kNetworkTourCloneClassName = "NetworkTourClone";
