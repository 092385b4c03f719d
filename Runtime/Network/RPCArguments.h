#pragma once
#include <cstdint>
#include "Runtime/Network/NetworkViewID.h"

namespace NetKit
{
class BitStream;
}
class GameObject;
class Component;
class MonoBehaviour;
class Object;
class LinearBlockAllocator;
struct ScriptClass;
struct ScriptMethod;

// The script classes an RPC's parameters are told apart by, besides the
// primitive type codes, and the attribute an RPC method must carry.
struct RPCScriptClasses
{
    ScriptClass* rpcAttribute = nullptr;
    ScriptClass* networkPlayer = nullptr;
    ScriptClass* networkViewID = nullptr;
    ScriptClass* vector3 = nullptr;
    ScriptClass* quaternion = nullptr;
    ScriptClass* networkMessageInfo = nullptr;
};
// The engine assembly's classes.
RPCScriptClasses GetRPCScriptClasses();
// Tests run with classes of their own.
void SetRPCScriptClassesForTests(const RPCScriptClasses* classes);

// An RPC call as it reached this peer: who sent it, when, and for which view.
struct RPCCallInfo
{
    // The sending player, -1 when the sender is not a player.
    int32_t senderPlayerID = -1;
    // The sender's clock in seconds.
    double timestamp = 0.0;
    NetworkViewID viewID;
    // The network view the call targets: the log context of every error.
    int networkViewInstanceID = 0;
};

// Reads the arguments of `method` from `stream` by its parameter types into
// `storage`; `args` gets one pointer per parameter (the value for value
// types, the object for strings and arrays). False on a parameter type an
// RPC cannot take, a stream that runs out, an array count the stream cannot
// hold, or a float that is not finite. `keep` receives a collector handle
// for each object made, for the caller to free after the call.
bool UnpackRPCArguments(const ScriptMethod& method, const RPCScriptClasses& classes, NetKit::BitStream& stream,
                        const RPCCallInfo& call, LinearBlockAllocator& storage, void** args, uint32_t* keep,
                        int& keptCount);

// 1: the component's script has the method with the RPC attribute; 0: not
// on this script; -1: refused, with its error logged.
int FindRPCMethod(Component& component, const char* name, ScriptMethod*& method, int logContext);
// Unpacks and calls; 1 when the method ran without an exception. A method
// that returns an enumerator runs on as a coroutine.
int InvokeRPCWithArguments(MonoBehaviour& behaviour, ScriptMethod* method, NetKit::BitStream& stream,
                           const RPCCallInfo& call);
// The first script component of the game object whose call of `name`
// succeeds; an error when none has the method.
bool CallRPCOnScripts(GameObject& gameObject, const char* name, NetKit::BitStream& stream, const RPCCallInfo& call);
