/*
 * Supplies script classes whose methods record how they were called, or raise an error on purpose,
 * so that a test can compare what an RPC or engine message delivered with what was sent.
 * RegisterRPCTestClasses binds the C++ structs to script classes; StartRPCTestScripts hands it to
 * the script bridge as a callback, and the class pointers stay null until it has run. A test then
 * attaches those classes to a game object through MakeReceiver. The methods share one global,
 * g_Seen, which nothing here clears, so calls and counters keep growing until the caller resets
 * it.
 */
#include "Runtime/Network/Tests/RPC/RPCTestScripts.h"
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "ScriptApi/Core/NetworkScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace RPCTestScripts
{
Seen g_Seen;
void (*g_BeforeThrowing)() = nullptr;

namespace
{
// Holds no data. RegisterRPCTestClasses derives its script class from corlib's attribute class and
// marks the RPC methods with it.
struct TestRPC : ScriptObject
{
};

void ConstructNothing(ScriptObject*) {}

struct RPCReceiver : TevloEngine::MonoBehaviour
{
    void Everything(bool b, int32_t i, float f, ScriptString* text, NetworkPlayer player, NetworkViewID viewID,
                    TevloEngine::Vector3 v, TevloEngine::Quaternion q, ScriptArrayOf<int32_t>* ints,
                    ScriptArrayOf<bool>* bools, NetworkMessageInfo info)
    {
        g_Seen.calls.push_back("Everything");
        g_Seen.b = b;
        g_Seen.i = i;
        g_Seen.f = f;
        // Assigning from c_str() copies the characters before the temporary UTF-8 string dies at
        // the end of the statement. It also stops at the first null character, so a text of "ab",
        // null, "cd" is recorded as "ab".
        g_Seen.text = ScriptStringToUtf8(text).c_str();
        g_Seen.player = player.playerID;
        g_Seen.viewID = viewID;
        g_Seen.v = v;
        g_Seen.q = q;
        g_Seen.ints.assign(ints->Data(), ints->Data() + ScriptArrayLength(ints));
        // The elements are read as bytes, not as bool, so the record keeps exactly what was
        // stored: an element holding 2 would show up as 2, not as true.
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(bools->Data());
        g_Seen.bools.assign(raw, raw + ScriptArrayLength(bools));
        g_Seen.info = info;
    }
    void Counted(int32_t i)
    {
        // The entry names its class because RPCSecond has a Counted too; the order of the entries
        // tells which script ran first.
        g_Seen.calls.push_back("first Counted");
        g_Seen.i = i;
    }
    // What the network benchmark calls: the arguments of a move.
    void Moved(int32_t i, TevloEngine::Vector3 v, ScriptString* text)
    {
        // Adds nothing to g_Seen.calls, so calling this many times does not grow the vector.
        g_Seen.i = i;
        g_Seen.v = v;
        // Here f is only a flag: 1 when a string arrived, 0 when the reference was null. The
        // characters are not read.
        g_Seen.f = text != nullptr ? 1.0f : 0.0f;
    }
    void Throws(int32_t)
    {
        // The hook runs while the call is still in progress, so a test can change state in the
        // middle of an RPC. This method leaves no entry in calls.
        if (g_BeforeThrowing != nullptr)
            g_BeforeThrowing();
        ScriptRaiseNullReference("thrown on purpose");
    }
    // Registered without the attribute, so an entry from here means that the method was called
    // although nothing marks it as an RPC.
    void NotMarked(int32_t) { g_Seen.calls.push_back("NotMarked"); }
    void TakesDouble(double) { g_Seen.calls.push_back("TakesDouble"); }
};

// Shares three method names with RPCReceiver, so with both on one object a name has two
// candidates. NotMarked carries the attribute here but not there, and the "second" in each entry
// keeps the two apart.
struct RPCSecond : TevloEngine::MonoBehaviour
{
    void Counted(int32_t) { g_Seen.calls.push_back("second Counted"); }
    void Throws(int32_t i)
    {
        g_Seen.calls.push_back("second Throws");
        g_Seen.i = i;
    }
    void NotMarked(int32_t) { g_Seen.calls.push_back("second NotMarked"); }
};

// Writes a counter as its view's state, and keeps the stream it was given.
struct StateCounter : TevloEngine::MonoBehaviour
{
    int32_t count;
    TevloEngine::BitStream* kept;
    void OnSerializeNetworkView(TevloEngine::BitStream* stream, TevloEngine::NetworkMessageInfo info)
    {
        // Only the pointer is kept and the stream is not owned, which lets UseKeptStream try it
        // once the call is over.
        kept = stream;
        // Only the writing side counts up; Serializei then sends count or replaces it with what
        // arrived. With both sides at 0, the first message makes the sender's count 1 and the
        // receiver's 1, and each side appends a 1 to counters.
        if (!stream->get_isReading())
            ++count;
        stream->Serializei(&count);
        g_Seen.counters.push_back(count);
        // The engine's view ID is a different type from the native one, so it is rebuilt field by
        // field. The timestamp and sender in g_Seen.info are left as they were.
        g_Seen.info.viewID = ::NetworkViewID{info.m_ViewID.m_LevelPrefix, info.m_ViewID.m_ID, info.m_ViewID.m_Type};
    }
    // The stream after the call: raises the null-reference error.
    void UseKeptStream() { kept->Serializei(&count); }
};

// A method marked with the engine's own RPC attribute.
struct EngineRPCUser : TevloEngine::MonoBehaviour
{
    void Pinged(int32_t) { g_Seen.calls.push_back("Pinged"); }
};

// Connection messages: the player as the engine's NetworkPlayer, and as an int.
struct ConnectionListener : TevloEngine::MonoBehaviour
{
    void OnPlayerConnected(TevloEngine::NetworkPlayer player) { g_Seen.calls.push_back("connected " + std::to_string(player.index)); }
    void OnPlayerDisconnected(int32_t player) { g_Seen.calls.push_back("disconnected " + std::to_string(player)); }
};

} // namespace

ScriptClass* g_ConnectionListener = nullptr;
ScriptClass* g_EngineRPCUser = nullptr;
ScriptClass* g_StateCounter = nullptr;
ScriptClass* g_Receiver = nullptr;
ScriptClass* g_Second = nullptr;
RPCScriptClasses g_Classes;

// The attribute and the value types come first, because the methods below are marked with rpc and
// Everything takes the value types as parameters. The engine's own class slots must be filled
// before this runs: MonoBehaviour's is the parent of every script here, and the slots of Vector3
// and Quaternion are copied into g_Classes.
void RegisterRPCTestClasses(ScriptImage* image)
{
    ScriptClass* rpc = ScriptClassBuilder<TestRPC>(image, "RPCTests", "RPC", ScriptGetCorlib().attributeClass)
                           .SelfMethod<&ConstructNothing>(".ctor");
    ScriptClass* player = ScriptClassBuilder<NetworkPlayer>(image, "RPCTests", "NetworkPlayer", nullptr)
                              .Field("index", &NetworkPlayer::playerID);
    ScriptClass* viewID = ScriptClassBuilder<NetworkViewID>(image, "RPCTests", "NetworkViewID", nullptr)
                              .Field("m_LevelPrefix", &NetworkViewID::levelPrefix)
                              .Field("m_ID", &NetworkViewID::id)
                              .Field("m_Type", &NetworkViewID::type);
    ScriptClass* info = ScriptClassBuilder<NetworkMessageInfo>(image, "RPCTests", "NetworkMessageInfo", nullptr)
                            .Field("m_TimeStamp", &NetworkMessageInfo::timestamp)
                            .Field("m_Sender", &NetworkMessageInfo::sender)
                            .Field("m_ViewID", &NetworkMessageInfo::viewID);
    g_Receiver = ScriptClassBuilder<RPCReceiver>(image, "RPCTests", "RPCReceiver",
                                                 ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
                     .Method<&RPCReceiver::Everything>("Everything").MethodAttribute(rpc)
                     .Method<&RPCReceiver::Counted>("Counted").MethodAttribute(rpc)
                     .Method<&RPCReceiver::Moved>("Moved").MethodAttribute(rpc)
                     .Method<&RPCReceiver::Throws>("Throws").MethodAttribute(rpc)
                     .Method<&RPCReceiver::NotMarked>("NotMarked")
                     .Method<&RPCReceiver::TakesDouble>("TakesDouble").MethodAttribute(rpc);
    g_Second = ScriptClassBuilder<RPCSecond>(image, "RPCTests", "RPCSecond",
                                             ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
                   .Method<&RPCSecond::Counted>("Counted").MethodAttribute(rpc)
                   .Method<&RPCSecond::Throws>("Throws").MethodAttribute(rpc)
                   .Method<&RPCSecond::NotMarked>("NotMarked").MethodAttribute(rpc);
    g_StateCounter = ScriptClassBuilder<StateCounter>(image, "RPCTests", "StateCounter",
                                                      ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
                         .Field("count", &StateCounter::count)
                         .Field("kept", &StateCounter::kept)
                         .Method<&StateCounter::OnSerializeNetworkView>("OnSerializeNetworkView")
                         .Method<&StateCounter::UseKeptStream>("UseKeptStream");
    // Marked with the engine's attribute class and not with rpc, so Pinged does not carry the
    // class stored in g_Classes.rpcAttribute.
    g_EngineRPCUser = ScriptClassBuilder<EngineRPCUser>(image, "RPCTests", "EngineRPCUser",
                                                        ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
                          .Method<&EngineRPCUser::Pinged>("Pinged").MethodAttribute(ScriptClassSlot<TevloEngine::RPC>::klass);
    g_ConnectionListener = ScriptClassBuilder<ConnectionListener>(image, "RPCTests", "ConnectionListener",
                                                                  ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
                               .Method<&ConnectionListener::OnPlayerConnected>("OnPlayerConnected")
                               .Method<&ConnectionListener::OnPlayerDisconnected>("OnPlayerDisconnected");
    g_Classes.rpcAttribute = rpc;
    g_Classes.networkPlayer = player;
    g_Classes.networkViewID = viewID;
    g_Classes.vector3 = ScriptClassSlot<TevloEngine::Vector3>::klass;
    g_Classes.quaternion = ScriptClassSlot<TevloEngine::Quaternion>::klass;
    g_Classes.networkMessageInfo = info;
}

bool StartRPCTestScripts(std::string& error)
{
    const TestScriptAssembly assemblies[] = {{"RPCTests.dll", &RegisterRPCTestClasses}};
    // A null result returns before anything is installed, with the reason left in error.
    if (StartScriptBridgeForTests(assemblies, 1, error) == nullptr)
        return false;
    // The address of g_Classes is passed on, which works because it is a global that the
    // registration callback fills.
    SetRPCScriptClassesForTests(&g_Classes);
    return true;
}

GameObject& MakeReceiver(const std::vector<ScriptClass*>& scripts)
{
    // The null pointer ends the variable list of component names. With an empty scripts vector the
    // object has just its Transform.
    GameObject& go = CreateGameObjectWithComponentList("Receiver", true, 0, "Transform", nullptr);
    for (ScriptClass* script : scripts)
    {
        std::string error;
        AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, script, &error);
    }
    return go;
}
} // namespace RPCTestScripts
