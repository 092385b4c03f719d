/*
 * Connects script networking types to the engine's state packer. Registration builds the script
 * classes and installs SerializeScriptState, which runs a script's OnSerializeNetworkView with a
 * temporary BitStream. The handler's Serialize calls go through that stream to the packer, which
 * both writes and reads, so one handler serves both directions. The stream is bound for that
 * single call, and the packer's state afterwards decides the result.
 */
#include "ScriptApi/Core/NetworkScriptClasses.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/GameObject.h"

namespace TevloEngine
{
namespace
{
const char* const kNetworkNs = "TevloEngine";

// The script types of the connection messages' one int32 argument: a handler
// may take the code as its message's own type (OnDisconnectedFromServer,
// OnFailedToConnect, OnMasterServerEvent and the master server's two). The
// codes are the network kit's and the engine's numbers, so no value is named.
enum class NetworkDisconnection : int32_t
{
};
// The enum has no named members, but its int32_t base lets it hold any code the engine sends.
enum class NetworkConnectionError : int32_t
{
};
enum class MasterServerEvent : int32_t
{
};

// Gives a class a callable .ctor that leaves its fields as they were allocated.
void ConstructNothing(ScriptObject*) {}

// The Serialize functions below call this before touching their value, so an unbound stream raises
// and leaves the caller's variable unchanged.
StatePacker& BitStreamPacker(BitStream* self)
{
    if (self == nullptr || self->m_Ptr == nullptr)
        ScriptRaiseNullReference("The BitStream is not bound to a network state; it is valid only inside OnSerializeNetworkView.");
    return *static_cast<StatePacker*>(self->m_Ptr);
}

void BitStreamSerializeBool(BitStream* self, bool* value)
{
    StatePacker& packer = BitStreamPacker(self);
    // The packer works on a local by reference, and the result is copied back in both directions.
    // When writing, the script's value goes out; when reading, the local is replaced by the
    // received one.
    bool v = *value;
    packer.Serialize(v);
    *value = v;
}

void BitStreamSerializeVector(BitStream* self, Vector3* value, float maximumDelta)
{
    StatePacker& packer = BitStreamPacker(self);
    // The script and engine vectors are separate types, so the components are copied across and
    // back.
    Vector3f v(value->x, value->y, value->z);
    packer.Serialize(v, maximumDelta);
    *value = Vector3{v.x, v.y, v.z};
}

void BitStreamSerializeRotation(BitStream* self, Quaternion* value, float maximumDelta)
{
    StatePacker& packer = BitStreamPacker(self);
    Quaternionf q(value->x, value->y, value->z, value->w);
    packer.Serialize(q, maximumDelta);
    *value = Quaternion{q.x, q.y, q.z, q.w};
}

void BitStreamSerializeViewID(BitStream* self, NetworkViewID* value)
{
    StatePacker& packer = BitStreamPacker(self);
    ::NetworkViewID id{value->m_LevelPrefix, value->m_ID, value->m_Type};
    // The three fields are converted one by one and must stay in the order prefix, id, type on
    // both sides.
    packer.Serialize(id);
    *value = NetworkViewID{id.levelPrefix, id.id, id.type};
}

// A script's state: what its OnSerializeNetworkView writes or reads through
// a stream bound to the packer for the call alone.
NetworkStateResult SerializeScriptState(::MonoBehaviour& script, StatePacker& packer, const ::NetworkMessageInfo& info)
{
    GameObject* go = script.GetGameObjectPtr();
    ScriptObject* instance = script.GetInstance();
    ScriptClass* klass = script.GetClass();
    // An inactive object or a script without an instance has nothing to send, so this leaves
    // before a stream is allocated.
    if (go == nullptr || !go->IsActive() || instance == nullptr || klass == nullptr)
        return NetworkStateResult::kUnchanged;
    // The search covers base classes, so an inherited handler counts too.
    ScriptingMethodPtr method = FindMethodInClassHierarchy(klass, "OnSerializeNetworkView");
    if (method == nullptr)
        return NetworkStateResult::kUnchanged;
    auto* stream = static_cast<BitStream*>(ScriptObjectNew(::ScriptClassSlot<BitStream>::klass));
    if (stream == nullptr)
        return NetworkStateResult::kRefused;
    // The packer belongs to the caller and the stream only borrows its address.
    stream->m_Ptr = &packer;
    // Passed by address below, so this local must live until Invoke returns.
    NetworkMessageInfo scriptInfo{info.timestamp, info.sender, {info.viewID.levelPrefix, info.viewID.id, info.viewID.type}};
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContext = script.GetInstanceID();
    invocation.Arguments().AddObject(stream);
    invocation.Arguments().AddStruct(&scriptInfo);
    ScriptingObjectPtr exception = nullptr;
    // Lets a handler declare fewer parameters than the two supplied, for example the stream alone.
    // It has to run before CheckArguments, which judges the adjusted list.
    invocation.AdjustArgumentCountToMethod();
    if (invocation.CheckArguments())
        invocation.Invoke(&exception);
    // The stream may outlive the call in a script's hands: it forgets the packer.
    stream->m_Ptr = nullptr;
    // Tested before HasChanged, so a read that failed partway is refused even if some values had
    // already changed.
    if (packer.IsReading() && !packer.IsOk())
        return NetworkStateResult::kRefused;
    // The handler's return value plays no part: if it serializes the same values as before, the
    // packer reports no change and the state counts as unchanged.
    return packer.HasChanged() ? NetworkStateResult::kChanged : NetworkStateResult::kUnchanged;
}
} // namespace

TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_BIT_STREAM_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetNetworkBindings, TEVLO_BIT_STREAM_MEMBERS)

void RegisterNetworkScriptClasses(ScriptImage* image)
{
    ScriptClassBuilder<RPC>(image, kNetworkNs, "RPC", ScriptGetCorlib().attributeClass, kScriptClassPublic | kScriptClassSealed)
        .SelfMethod<&ConstructNothing>(".ctor");
    ScriptRegisterEnum<NetworkDisconnection>(image, kNetworkNs, "NetworkDisconnection");
    ScriptRegisterEnum<NetworkConnectionError>(image, kNetworkNs, "NetworkConnectionError");
    ScriptRegisterEnum<MasterServerEvent>(image, kNetworkNs, "MasterServerEvent");
    ScriptClassBuilder<NetworkPlayer>(image, kNetworkNs, "NetworkPlayer", nullptr)
        .Field("index", &NetworkPlayer::index, kScriptFieldPrivate);
    ScriptClassBuilder<NetworkViewID>(image, kNetworkNs, "NetworkViewID", nullptr)
        .Field("m_LevelPrefix", &NetworkViewID::m_LevelPrefix, kScriptFieldPrivate)
        .Field("m_ID", &NetworkViewID::m_ID, kScriptFieldPrivate)
        .Field("m_Type", &NetworkViewID::m_Type, kScriptFieldPrivate);
    // The field names are the script-side ones, while the member pointers supply the offsets, so
    // reordering the struct needs no edit here.
    ScriptClassBuilder<NetworkMessageInfo>(image, kNetworkNs, "NetworkMessageInfo", nullptr)
        .Field("m_TimeStamp", &NetworkMessageInfo::m_TimeStamp, kScriptFieldPrivate)
        .Field("m_Sender", &NetworkMessageInfo::m_Sender, kScriptFieldPrivate)
        .Field("m_ViewID", &NetworkMessageInfo::m_ViewID, kScriptFieldPrivate);
    ScriptClassBuilder<BitStream>(image, kNetworkNs, "BitStream", ScriptGetCorlib().objectClass, kScriptClassPublic | kScriptClassSealed)
        .Field("m_Ptr", &BitStream::m_Ptr, kScriptFieldPrivate)
        .SelfMethod<&ConstructNothing>(".ctor")
        TEVLO_BIT_STREAM_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // Installed after BitStream is registered, because the serializer creates its stream from that
    // class's slot.
    SetNetworkScriptStateSerializer(&SerializeScriptState);
}
} // namespace TevloEngine

// These structs mirror the engine's own field for field, and a change to one side alone should
// stop the build.
static_assert(sizeof(TevloEngine::NetworkPlayer) == sizeof(::NetworkPlayer));
static_assert(sizeof(TevloEngine::NetworkViewID) == sizeof(::NetworkViewID));
static_assert(sizeof(TevloEngine::NetworkMessageInfo) == sizeof(::NetworkMessageInfo));
// Equal sizes do not prove equal layout: swapping two fields can keep the total while moving
// m_ViewID, which this catches.
static_assert(offsetof(TevloEngine::NetworkMessageInfo, m_ViewID) == offsetof(::NetworkMessageInfo, viewID));
