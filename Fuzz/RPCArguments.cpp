// An RPC's parameter stream is outside input: any bytes reach the script
// methods of a game object through the RPC lookup and argument reading, for
// a method with every parameter type, one that throws, one without the RPC
// attribute and one whose parameter type an RPC cannot take. Nothing may
// crash, read outside the stream or overrun the call's argument storage.
#include <cstdint>
#include <cstdlib>
#include <string>
#include "Fuzz/FuzzRuntime.h"
#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/Network/RPCArguments.h"
#include "Runtime/Network/Tests/RPC/RPCTestScripts.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
GameObject* g_Target = nullptr;
const char* const kMethods[] = {"Everything", "Counted", "Throws", "NotMarked", "TakesDouble", "Missing"};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Without the player runtime the engine classes are not registered and
    // the receiver would get no scripts at all.
    StartRuntimeForFuzzing();
    std::string error;
    if (!RPCTestScripts::StartRPCTestScripts(error))
        abort();
    g_Target = &RPCTestScripts::MakeReceiver({RPCTestScripts::g_Receiver, RPCTestScripts::g_Second});
    if (g_Target->GetComponentCount() != 3)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the method; the rest is the parameter stream.
    const char* method = kMethods[data[0] % (sizeof(kMethods) / sizeof(kMethods[0]))];
    NetKit::BitStream stream(data + 1, size - 1);
    RPCCallInfo call;
    call.senderPlayerID = 1;
    call.timestamp = 1.0;
    call.viewID = NetworkViewID{0, 7, 0};
    CallRPCOnScripts(*g_Target, method, stream, call);
    if (stream.GetReadOffset() > stream.GetNumberOfBitsUsed())
        abort();
    RPCTestScripts::g_Seen = RPCTestScripts::Seen();
    return 0;
}
