#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;

// What scripts of the legacy network see: the RPC attribute, the value types
// that RPCs and instantiation hand to scripts, and the bit stream through
// which OnSerializeNetworkView reads and writes a view's state.
namespace TevloEngine
{
struct RPC : ScriptObject
{
};

// Laid out as the engine's own NetworkPlayer, NetworkViewID and
// NetworkMessageInfo, which the RPC arguments write in place.
struct NetworkPlayer
{
    int32_t index;
};

struct NetworkViewID
{
    uint32_t m_LevelPrefix;
    uint32_t m_ID;
    uint32_t m_Type;
};

struct NetworkMessageInfo
{
    double m_TimeStamp;
    int32_t m_Sender;
    NetworkViewID m_ViewID;
};

struct BitStream;

// Each Serialize reads or writes one value through the state packer the
// stream is bound to while OnSerializeNetworkView runs; a stream used after
// that raises the null-reference error.
#define TEVLO_BIT_STREAM_MEMBERS(X) \
    X(BitStream, Call, Private, void, Serializeb, (bool* value), (value), { BitStreamSerializeBool(self, value); }) \
    X(BitStream, Call, Private, void, Serializei, (int32_t* value), (value), { BitStreamPacker(self).Serialize(*value); }) \
    X(BitStream, Call, Private, void, Serializef, (float* value, float maximumDelta), (value, maximumDelta), \
        { BitStreamPacker(self).Serialize(*value, maximumDelta); }) \
    X(BitStream, Call, Private, void, INTERNAL_CALL_Serializev, (Vector3* value, float maximumDelta), (value, maximumDelta), \
        { BitStreamSerializeVector(self, value, maximumDelta); }) \
    X(BitStream, Call, Private, void, INTERNAL_CALL_Serializeq, (Quaternion* value, float maximumDelta), (value, maximumDelta), \
        { BitStreamSerializeRotation(self, value, maximumDelta); }) \
    X(BitStream, Call, Private, void, INTERNAL_CALL_Serializen, (NetworkViewID* value), (value), \
        { BitStreamSerializeViewID(self, value); }) \
    X(BitStream, Call, Public, bool, get_isReading, (), (), { return BitStreamPacker(self).IsReading(); }) \
    X(BitStream, Call, Public, bool, get_isWriting, (), (), { return !BitStreamPacker(self).IsReading(); })

struct BitStream : ScriptObject
{
    // The state packer while bound, else null.
    void* m_Ptr;
    TEVLO_BIT_STREAM_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};

TEVLO_BIT_STREAM_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

InternalCallGroup GetNetworkBindings();
void RegisterNetworkScriptClasses(ScriptImage* image);
} // namespace TevloEngine
