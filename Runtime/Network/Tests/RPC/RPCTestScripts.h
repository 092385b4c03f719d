#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/RPCArguments.h"
#include "ScriptApi/Maths/MathTypes.h"

class GameObject;
struct ScriptClass;

// Scripts with RPC methods of every parameter type, for the RPC tests and
// the RPC fuzzer, in an assembly "RPCTests.dll" with its own RPC attribute
// and network value types.
namespace RPCTestScripts
{
// What the scripts' RPC methods saw.
struct Seen
{
    std::vector<std::string> calls;
    bool b = false;
    int32_t i = 0;
    float f = 0;
    std::string text;
    int32_t player = 0;
    NetworkViewID viewID;
    TevloEngine::Vector3 v{};
    TevloEngine::Quaternion q{};
    std::vector<int32_t> ints;
    std::vector<uint8_t> bools;
    NetworkMessageInfo info;
    std::vector<int32_t> counters;
};
extern Seen g_Seen;
// Run by RPCReceiver's Throws before it throws, when set.
extern void (*g_BeforeThrowing)();

// RPCReceiver: Everything (every parameter type), Counted, Moved (int,
// Vector3, string), Throws (throws),
// NotMarked (no RPC attribute), TakesDouble (a type RPCs cannot take).
extern ScriptClass* g_Receiver;
// RPCSecond: Counted, Throws and NotMarked, each an RPC.
extern ScriptClass* g_Second;
extern RPCScriptClasses g_Classes;
// StateCounter: OnSerializeNetworkView counts up on the sender and sends the
// count; UseKeptStream uses the stream after the call.
extern ScriptClass* g_StateCounter;
// EngineRPCUser: Pinged, marked with the engine assembly's RPC attribute.
extern ScriptClass* g_EngineRPCUser;
// ConnectionListener: OnPlayerConnected takes a NetworkPlayer of the engine
// assembly, OnPlayerDisconnected an int.
extern ScriptClass* g_ConnectionListener;

void RegisterRPCTestClasses(ScriptImage* image);
// Starts the script bridge with the test assembly and installs its classes
// for the RPC reading; false with the reason.
bool StartRPCTestScripts(std::string& error);
// A game object with the scripts, in order.
GameObject& MakeReceiver(const std::vector<ScriptClass*>& scripts);
} // namespace RPCTestScripts
