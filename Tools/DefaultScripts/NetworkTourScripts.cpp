/*
 * Exercises networking between a server and its clients with the same scripts in every process,
 * each choosing its part by asking the network manager. The server moves a cube along a known
 * curve, counts up a serialized number and, when the first player connects, sends one remote call
 * and instantiates one prefab. Each client checks what arrives and adds it to a process-wide
 * record, which the director polls until there is enough evidence, then reports and quits. The
 * server in turn quits once the expected number of players has disconnected, so the clients have
 * to finish first.
 */
#include "Tools/DefaultScripts/NetworkTourScripts.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/StringCodec.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Core/NetworkScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"

namespace
{
using L = NetworkTourLayout;
namespace TE = TevloEngine;

void Report(const std::string& line)
{
    LogString("NetworkTour: " + line);
}

// Nine significant digits are enough to tell any two floats apart, so the log shows the exact
// value received: 0.1f is written as 0.100000001.
std::string Exact(double value)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

std::string ViewText(uint32_t prefix, uint32_t id, uint32_t type)
{
    return std::to_string(prefix) + "/" + std::to_string(id) + "/" + std::to_string(type);
}

::MonoBehaviour* Native(TE::MonoBehaviour* script)
{
    return ScriptingObjectToObjectOrNull<::MonoBehaviour>(script);
}

GameObject* NativeGameObject(TE::MonoBehaviour* script)
{
    ::MonoBehaviour* native = Native(script);
    // Null is passed along each step from script to behaviour, object and view, so callers need to
    // test only the final result.
    return native != nullptr ? native->GetGameObjectPtr() : nullptr;
}

NetworkView* ViewOf(TE::MonoBehaviour* script)
{
    GameObject* go = NativeGameObject(script);
    return go != nullptr ? go->QueryComponentOfType<NetworkView>() : nullptr;
}

void Quit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication();
}

// What this process saw; one tour runs in a process.
struct Seen
{
    int cubePositions = 0;
    double cubeMaxError = 0.0;
    int counterValues = 0;
    int32_t lastCounter = 0;
    // Starts true and can only fall, so a single value out of order shows in the final report
    // however many good ones follow.
    bool counterInOrder = true;
    int rpcs = 0;
    int clones = 0;
    int connected = 0;
    int disconnected = 0;
    // Two latches for two roles: sent is used by the server so that the call and the clone go out
    // once, done by a client so that it reports once.
    bool sent = false;
    bool done = false;
};
Seen g_Seen;

bool IsServer()
{
    NetworkManager* network = GetNetworkManagerPtr();
    return network != nullptr && network->IsServer();
}

bool IsClient()
{
    NetworkManager* network = GetNetworkManagerPtr();
    return network != nullptr && network->IsClient();
}

// The server places the cube at (t, sin t, cos t). Since x carries t itself, a client can check y
// and z against x alone, with no shared clock: x = 0 demands y = 0 and z = 1.
struct NetworkTourCube : TE::MonoBehaviour
{
    // m_Frames advances on the server only; m_Watching and the last position serve the receiving
    // side.
    int32_t m_Frames;
    int32_t m_Watching;
    float m_LastX, m_LastY, m_LastZ;

    void Update()
    {
        GameObject* go = NativeGameObject(this);
        Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
        if (transform == nullptr)
            return;
        if (IsServer())
        {
            ++m_Frames;
            const float t = float(m_Frames) * L::kCubeStep;
            // Computed in double and then narrowed, as the check on the other side also works in
            // double; what remains is the rounding to float.
            transform->SetLocalPosition(Vector3f(t, float(std::sin(double(t))), float(std::cos(double(t)))));
            return;
        }
        const Vector3f p = transform->GetLocalPosition();
        // The first position seen is only a starting point. It may be where the scene put the cube
        // and not something the server sent, so it is neither counted nor checked.
        if (m_Watching == 0)
        {
            m_Watching = 1;
            m_LastX = p.x, m_LastY = p.y, m_LastZ = p.z;
            return;
        }
        // Frames in which nothing new arrived leave the position exactly the same. Skipping them
        // makes cubePositions count changes, not frames.
        if (p.x == m_LastX && p.y == m_LastY && p.z == m_LastZ)
            return;
        m_LastX = p.x, m_LastY = p.y, m_LastZ = p.z;
        // Every position that arrived lies on the server's path.
        const double error = std::max(std::fabs(double(p.y) - std::sin(double(p.x))), std::fabs(double(p.z) - std::cos(double(p.x))));
        // A NaN would lose the comparison in std::max and vanish, so an error that is not finite
        // is turned into a huge number that stays visible.
        g_Seen.cubeMaxError = std::max(g_Seen.cubeMaxError, std::isfinite(error) ? error : 1e30);
        ++g_Seen.cubePositions;
    }
};

// One method serves both directions, with the stream telling which. The writer raises the count
// before each write, so successive states carry growing numbers, and the reader uses that to
// notice repeats and reordering.
struct NetworkTourCounter : TE::MonoBehaviour
{
    int32_t m_Count;

    void OnSerializeNetworkView(TE::BitStream* stream, TE::NetworkMessageInfo)
    {
        if (stream->get_isWriting())
        {
            ++m_Count;
            stream->Serializei(&m_Count);
            return;
        }
        int32_t value = 0;
        stream->Serializei(&value);
        // The first value may be anything, since a client can join late. After that, gaps are fine
        // but standing still is not: 4 then 6 keeps the flag, 6 then 6 clears it.
        if (g_Seen.counterValues > 0 && value <= g_Seen.lastCounter)
            g_Seen.counterInOrder = false;
        g_Seen.lastCounter = value;
        m_Count = value;
        ++g_Seen.counterValues;
    }
};

struct NetworkTourReceiver : TE::MonoBehaviour
{
    // The parameters have to stay in the order in which WriteTourArguments writes them. Everything
    // received goes into one log line, which makes a shifted or damaged argument visible by its
    // value.
    void TourArguments(bool b, int32_t i, float f, ScriptString* s, TE::NetworkPlayer player, TE::NetworkViewID view, TE::Vector3 v,
        TE::Quaternion q, ScriptArrayOf<int32_t>* ints, ScriptArrayOf<bool>* bools, TE::NetworkMessageInfo info)
    {
        std::string line = std::string("rpc ") + L::kRPCName + " b=" + (b ? "1" : "0") + " i=" + std::to_string(i) + " f=" + Exact(f) +
            " s=" + ScriptStringToUtf8(s).c_str() + " player=" + std::to_string(player.index) +
            " view=" + ViewText(view.m_LevelPrefix, view.m_ID, view.m_Type) + " v=" + Exact(v.x) + "," + Exact(v.y) + "," + Exact(v.z) +
            " q=" + Exact(q.x) + "," + Exact(q.y) + "," + Exact(q.z) + "," + Exact(q.w) + " ints=";
        for (uintptr_t k = 0; k < ScriptArrayLength(ints); ++k)
            line += (k > 0 ? "," : "") + std::to_string(ints->Data()[k]);
        line += " bools=";
        // Read as bytes and not as bool, so that the log shows what is really stored: a stray 2 is
        // printed as 2 and not as true.
        const uint8_t* raw = bools != nullptr ? reinterpret_cast<const uint8_t*>(bools->Data()) : nullptr;
        for (uintptr_t k = 0; k < ScriptArrayLength(bools); ++k)
            line += std::string(k > 0 ? "," : "") + std::to_string(int(raw[k]));
        line += " sender=" + std::to_string(info.m_Sender) + " target=" +
            ViewText(info.m_ViewID.m_LevelPrefix, info.m_ViewID.m_ID, info.m_ViewID.m_Type);
        Report(line);
        ++g_Seen.rpcs;
    }
};

// TourArguments' arguments, in its parameters' order, written into the
// call's stream (the arrays align within it).
void WriteTourArguments(void*, NetKit::BitStream& s)
{
    // No names or markers are written between the values here, so a change in order or width has
    // to be made in TourArguments too.
    s.Write(L::kRPCBool);
    s.Write(L::kRPCInt);
    s.Write(L::kRPCFloat);
    NetKit::EncodeString(L::kRPCString, s);
    s.Write(L::kRPCPlayer);
    WriteNetworkViewID(NetworkViewID{L::kRPCViewPrefix, L::kRPCViewID, L::kRPCViewType}, s);
    for (float value : L::kRPCVector)
        s.Write(value);
    for (float value : L::kRPCRotation)
        s.Write(value);
    // Arrays: the count, then the elements in memory order from a byte boundary.
    s.Write(int32_t(std::size(L::kRPCInts)));
    // The padding follows the count, so the elements start on a whole byte however many bits came
    // before: 37 bits used would be filled up to 40.
    s.AlignWriteToByteBoundary();
    for (int32_t value : L::kRPCInts)
        s.WriteBytes(&value, sizeof(value));
    s.Write(int32_t(std::size(L::kRPCBools)));
    s.AlignWriteToByteBoundary();
    for (bool value : L::kRPCBools)
    {
        // Written as an explicit 0 or 1 in one byte, which is how TourArguments reads the array
        // back.
        const uint8_t byte = value ? 1 : 0;
        s.WriteBytes(&byte, 1);
    }
}

struct NetworkTourDirector : TE::MonoBehaviour
{
    void OnPlayerConnected(TE::NetworkPlayer player)
    {
        Report("server player connected " + std::to_string(player.index));
        ++g_Seen.connected;
        if (g_Seen.sent)
            return;
        // Set before the attempt, so a failed send is not repeated for the next player; the report
        // below shows it as 0. The call is buffered for players who connect later.
        g_Seen.sent = true;
        NetworkManager* network = GetNetworkManagerPtr();
        NetworkView* view = ViewOf(this);
        // Without a manager or a view on this object the call is skipped and counts as not sent.
        const bool rpc = network != nullptr && view != nullptr &&
            network->SendRPC(*view, L::kRPCName, kRPCTargetOthers | kRPCBuffered, 0, &WriteTourArguments, nullptr);
        GameObject* clone = nullptr;
        // Takes whichever prefab comes first in the map, so the tour relies on the data holding
        // the one it wants there. An empty map or a null entry leaves clone null.
        if (network != nullptr && !network->GetAssetToPrefab().empty())
            if (GameObject* prefab = network->GetAssetToPrefab().begin()->second)
                clone = network->NetworkInstantiate(*prefab, Vector3f(L::kCloneX, L::kCloneY, L::kCloneZ), Quaternionf(0, 0, 0, 1), 0);
        Report(std::string("server sent rpc ") + (rpc ? "1" : "0") + " instantiated " + (clone != nullptr ? "1" : "0"));
    }

    void OnPlayerDisconnected(TE::NetworkPlayer player)
    {
        Report("server player disconnected " + std::to_string(player.index));
        // Counts disconnections, not distinct players: one client that left and came back would
        // count twice.
        if (++g_Seen.disconnected == L::kClients)
        {
            Report("server done");
            Quit();
        }
    }

    void OnConnectedToServer()
    {
        NetworkManager* network = GetNetworkManagerPtr();
        // -1 stands for having no network manager to ask.
        Report("connected to server as player " + std::to_string(network != nullptr ? network->GetOwnPlayerID() : -1));
    }

    void Update()
    {
        // Waits until every kind of traffic has been seen: the remote call, the clone, and enough
        // cube positions and counter values. They may arrive in any order, and while one is
        // lacking the client goes on polling without a report.
        if (g_Seen.done || !IsClient() || g_Seen.rpcs == 0 || g_Seen.clones == 0 || g_Seen.cubePositions < L::kCubeUpdates ||
            g_Seen.counterValues < L::kCounterUpdates)
            return;
        // Set before quitting, so that a further Update after the request does not report again.
        g_Seen.done = true;
        Report("client cube " + std::to_string(g_Seen.cubePositions) + " maxerror " + Exact(g_Seen.cubeMaxError) + " counter " +
            std::to_string(g_Seen.counterValues) + " inorder " + (g_Seen.counterInOrder ? "1" : "0") + " rpcs " + std::to_string(g_Seen.rpcs) +
            " clones " + std::to_string(g_Seen.clones));
        Report("client done");
        Quit();
    }
};

// Logs its view's ID at two moments, in Awake and again when the network announces the object, so
// the log shows whether the ID was already in place when Awake ran.
struct NetworkTourClone : TE::MonoBehaviour
{
    void Awake()
    {
        NetworkView* view = ViewOf(this);
        Report("clone awake view " + (view != nullptr ? view->GetViewID().ToString() : std::string("none")));
    }

    void OnNetworkInstantiate(TE::NetworkMessageInfo info)
    {
        NetworkView* view = ViewOf(this);
        GameObject* go = NativeGameObject(this);
        Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
        // The origin stands in when there is no transform, so a report of 0,0,0 can also mean that
        // none was found.
        const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        Report("clone instantiated view " + (view != nullptr ? view->GetViewID().ToString() : std::string("none")) + " sender " +
            std::to_string(info.m_Sender) + " at " + Exact(p.x) + "," + Exact(p.y) + "," + Exact(p.z));
        // Counted here and not in Awake, so a copy that merely exists in a scene does not satisfy
        // the director's wait.
        ++g_Seen.clones;
    }
};

void RegisterClasses(ScriptImage* image)
{
    // All five classes derive from the script MonoBehaviour, so its class has to exist before this
    // runs.
    ScriptClass* behaviour = ScriptClassSlot<TE::MonoBehaviour>::klass;
    ScriptClassBuilder<NetworkTourCube>(image, "", kNetworkTourCubeClassName, behaviour)
        .Field("m_Frames", &NetworkTourCube::m_Frames, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_Watching", &NetworkTourCube::m_Watching, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_LastX", &NetworkTourCube::m_LastX, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_LastY", &NetworkTourCube::m_LastY, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_LastZ", &NetworkTourCube::m_LastZ, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&NetworkTourCube::Update>("Update", kScriptMethodPrivate);
    ScriptClassBuilder<NetworkTourCounter>(image, "", kNetworkTourCounterClassName, behaviour)
        .Field("m_Count", &NetworkTourCounter::m_Count, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&NetworkTourCounter::OnSerializeNetworkView>("OnSerializeNetworkView", kScriptMethodPrivate);
    // Registered under the same constant that the director passes to SendRPC, so sender and
    // receiver can't drift apart in name. The RPC attribute marks the method as open to remote
    // calls.
    ScriptClassBuilder<NetworkTourReceiver>(image, "", kNetworkTourReceiverClassName, behaviour)
        .Method<&NetworkTourReceiver::TourArguments>(L::kRPCName, kScriptMethodPrivate)
        .MethodAttribute(ScriptClassSlot<TE::RPC>::klass);
    ScriptClassBuilder<NetworkTourDirector>(image, "", kNetworkTourDirectorClassName, behaviour)
        .Method<&NetworkTourDirector::OnPlayerConnected>("OnPlayerConnected", kScriptMethodPrivate)
        .Method<&NetworkTourDirector::OnPlayerDisconnected>("OnPlayerDisconnected", kScriptMethodPrivate)
        .Method<&NetworkTourDirector::OnConnectedToServer>("OnConnectedToServer", kScriptMethodPrivate)
        .Method<&NetworkTourDirector::Update>("Update", kScriptMethodPrivate);
    ScriptClassBuilder<NetworkTourClone>(image, "", kNetworkTourCloneClassName, behaviour)
        .Method<&NetworkTourClone::Awake>("Awake", kScriptMethodPrivate)
        .Method<&NetworkTourClone::OnNetworkInstantiate>("OnNetworkInstantiate", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterNetworkTourScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    // On failure the error text is logged and null is returned; as g_Image is still null, the next
    // call tries again.
    g_Image = ScriptRegisterAssembly(kNetworkTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kNetworkTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
