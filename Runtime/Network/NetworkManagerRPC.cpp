// The network manager's remote procedure calls: script RPCs with their
// relay and buffer, and the four internal calls that instantiate, destroy
// and hand out view-ID batches.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RPCArguments.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

using NetKit::BitStream;
using NetKit::SystemAddress;

namespace
{
// The kit finds a call's handler by these names, so the sender and the receiver must use the same
// strings. The instantiate name also marks records in the RPC buffer, which replays them by name.
constexpr const char* kInstantiateRPC = "__RPCNetworkInstantiate";
constexpr const char* kDestroyRPC = "__RPCNetworkDestroy";
constexpr const char* kRequestBatchRPC = "__RPCRequestViewIDBatch";
constexpr const char* kReceiveBatchRPC = "__RPCReceiveViewIDBatch";
constexpr int kRPCScriptComponentClassID = 114;
// Component index that selects the whole game object. Other values index the prefab's component
// list, so component 255 cannot be named.
constexpr uint8_t kWholeGameObject = 255;

// The parameter bits of a kit RPC as a stream of exactly those bits.
BitStream ParameterStream(const NetKit::RPCParameters& call)
{
    // With no input or zero bits the stream stays empty, so a handler's first read fails and the
    // handler takes its error path.
    BitStream stream;
    if (call.input != nullptr && call.numberOfBitsOfData != 0)
        stream.WriteBitsFrom(call.input, call.numberOfBitsOfData);
    return stream;
}

// Copies all bits from bit 0, not just the unread ones, however far the source has been read. The
// copy owns its bits and starts at read offset 0, so a half-parsed packet can be parsed again,
// passed on or buffered.
BitStream Rewound(const BitStream& stream)
{
    BitStream copy;
    copy.WriteBitsFrom(stream.GetData(), stream.GetNumberOfBitsUsed());
    return copy;
}

// Turns a member handler into the plain function pointer the kit stores. The cast relies on
// userData being the manager itself, so each registration using this must pass `this` as its last
// argument.
template<void (NetworkManager::*Handler)(NetKit::RPCParameters&)>
void Dispatch(NetKit::RPCParameters* call)
{
    (static_cast<NetworkManager*>(call->userData)->*Handler)(*call);
}

// Must hold before a group is used as a shift count in a 32-bit mask: a negative or too large
// shift is undefined behaviour.
bool IsGroup(int32_t group)
{
    return group >= 0 && group < NetworkView::kMaxGroups;
}

// Depth first: a game object's views in component order, then its children.
// Assigning: a view past the IDs given sets the count to -1 and stops this
// level. Counting: the count grows by one per view.
void AssignNetworkViewIDs(Transform& transform, const NetworkViewID*& cursor, int& count, bool assign,
                          NetworkManager& manager)
{
    // Sender and receiver pair IDs with views purely by position in this walk. Changing the order
    // on one side would give the views different IDs on the two peers without any error.
    GameObject& go = transform.GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Component& component = go.GetComponentAtIndex(i);
        if (!component.IsDerivedFromClassID(NetworkView::kClassID))
            continue;
        // Counting leaves the cursor alone, which is why NetworkInstantiate can pass a null one.
        if (!assign)
        {
            ++count;
            continue;
        }
        // Tested before the cursor is read, so a prefab with more views than IDs does not read
        // past the array. The -1 also makes later views in sibling branches stop here, and it
        // tells the caller there were too few IDs rather than too many.
        if (count <= 0)
        {
            count = -1;
            return;
        }
        NetworkView& view = static_cast<NetworkView&>(component);
        view.SetManager(&manager);
        view.SetViewID(*cursor);
        ++cursor;
        --count;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        AssignNetworkViewIDs(transform.GetChild(i), cursor, count, assign, manager);
}

// Calls OnNetworkInstantiate on the scripts of the clone, parents before children. It runs script
// code, so the caller does this last, when views have their IDs and the objects are awake.
void SendOnNetworkInstantiate(Transform& transform, const RPCCallInfo& call)
{
    GameObject& go = transform.GetGameObject();
    // The component count is asked for again on each pass, since a script called in the loop may
    // change the list.
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Component& component = go.GetComponentAtIndex(i);
        if (component.GetClassID() != kRPCScriptComponentClassID || IsStandInClass(kRPCScriptComponentClassID))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        // A script component without an instance is reported and skipped; the remaining components
        // still get their call.
        if (behaviour.GetInstance() == nullptr)
        {
            ErrorStringObject(FormatString("Network instantiated object, %s, has a missing script component attached", go.GetName()),
                              go.GetInstanceID());
            continue;
        }
        ScriptClass* klass = behaviour.GetClass();
        ScriptMethod* method = klass != nullptr ? FindMethodInClassHierarchy(klass, "OnNetworkInstantiate") : nullptr;
        if (method == nullptr)
            continue;
        // The callback has no arguments from the network; what it can learn about the sender and
        // time comes through `call`.
        BitStream empty;
        InvokeRPCWithArguments(behaviour, method, empty, call);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        SendOnNetworkInstantiate(transform.GetChild(i), call);
}

// Rejects NaN and infinity, which would otherwise go straight from the packet into the clone's
// transform. Finite values of any size pass.
bool IsFiniteRPCVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFiniteRPCRotation(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
} // namespace

// All four are registered whatever the peer's role, because the handlers test the role themselves:
// a batch request is served only on a server, and a received batch is accepted only on a client.
void NetworkManager::RegisterInternalRPCs()
{
    m_Peer->RegisterRPC(kInstantiateRPC, &Dispatch<&NetworkManager::RPCNetworkInstantiate>, this);
    m_Peer->RegisterRPC(kReceiveBatchRPC, &Dispatch<&NetworkManager::RPCReceiveViewIDBatch>, this);
    m_Peer->RegisterRPC(kRequestBatchRPC, &Dispatch<&NetworkManager::RPCRequestViewIDBatch>, this);
    m_Peer->RegisterRPC(kDestroyRPC, &Dispatch<&NetworkManager::RPCNetworkDestroy>, this);
}

void NetworkManager::RegisterScriptRPC(const char* name)
{
    // A name that already has a handler keeps it, so repeated registration does nothing, and a
    // script method cannot replace an internal call registered before it.
    if (name == nullptr || name[0] == '\0' || m_Peer->IsRPCRegistered(name))
        return;
    // Script RPCs share one handler, which tells them apart by the function name in the call.
    m_Peer->RegisterRPC(name, &Dispatch<&NetworkManager::ReceiveScriptRPC>, this);
}

// The stream must already stand at the first argument, past the view ID, mode and any relay bit.
// The timestamp is in seconds, while the kit's clock counts milliseconds: callers divide by 1000,
// so 1500 becomes 1.5. A view without a game object is passed over silently.
void NetworkManager::RunRPCLocally(NetworkView& view, const char* name, BitStream& stream, int32_t senderPlayerID,
                                   double timestamp)
{
    RPCCallInfo info;
    info.senderPlayerID = senderPlayerID;
    info.timestamp = timestamp;
    info.viewID = view.GetViewID();
    info.networkViewInstanceID = view.GetInstanceID();
    if (GameObject* go = view.GetGameObjectPtr())
        CallRPCOnScripts(*go, name, stream, info);
}

// Parses the header, then either forwards the call to one player or relays it and runs it here.
// The header is the view ID, 3 mode bits and, for mode 3 only, a relay bit, followed by a target
// player ID if that bit is set. What remains are the script's arguments.
void NetworkManager::ReceiveScriptRPC(NetKit::RPCParameters& call)
{
    const char* name = call.functionName;
    BitStream own;
    // The outermost call takes the shared stream; a call arriving while a script runs uses `own`.
    // Sharing it there would overwrite arguments the outer call may still be reading.
    const bool reuse = !m_ReceivingParameters;
    BitStream& in = reuse ? m_ReceivedParameters : own;
    struct Release
    {
        bool& inUse;
        bool held;
        // Clears the flag on every return path, but only for the call that claimed the shared
        // stream. If a nested call cleared it, a second nested call would reuse the stream while
        // the outer one still needs it.
        ~Release()
        {
            if (held)
                inUse = false;
        }
    } release{m_ReceivingParameters, reuse};
    m_ReceivingParameters = true;
    in.Reset();
    if (call.input != nullptr && call.numberOfBitsOfData != 0)
        in.WriteBitsFrom(call.input, call.numberOfBitsOfData);
    NetworkViewID viewID;
    uint32_t mode = 0;
    if (!ReadNetworkViewID(viewID, in) || !in.ReadBits(mode, 3))
    {
        NetworkError(FormatString("Received RPC '%s' from %s without its view ID and mode", name, call.sender.ToString().c_str()));
        return;
    }
    if (LogsTraffic())
        NetworkLog(FormatString("Received RPC '%s'- mode %d - sender %s", name, int(mode & 3), call.sender.ToString().c_str()));
    // Example: a client's call to player 4 arrives at the server with relay bit 1 and target 4.
    // The server sends it on with relay bit 0 and no target, so player 4 falls through to the
    // local run below.
    if ((mode & 3) == kRPCTargetPlayer)
    {
        bool relay = false;
        if (!in.ReadBit(relay))
        {
            NetworkError(FormatString("Received RPC '%s' without its relay bit", name));
            return;
        }
        if (relay)
        {
            // Only a server relays, and only for a player of its own whose
            // receive groups hold the view's group.
            int32_t target = -1;
            // The target is read last, only once role and sender have passed, which also leaves
            // the read offset exactly at the arguments for the copy below.
            if (m_PeerType != kServer || FindPlayer(call.sender) == nullptr || !in.Read(target))
            {
                NetworkError(FormatString("Ignored a relay of RPC '%s' from %s", name, call.sender.ToString().c_str()));
                return;
            }
            NetworkView* view = FindView(viewID);
            if (view == nullptr)
                return;
            if (!MayReceiveGroup(call.sender, view->GetGroup()))
            {
                NetworkInfo(FormatString("RPC %s is ignored since the group of the network view is disabled.", name));
                return;
            }
            if (LogsTraffic())
                NetworkLog(FormatString("Relay RPC to specifc target - player ID %d", target));
            // Rebuilds the header with the relay bit cleared, so the receiver runs the call rather
            // than trying to relay it, then copies only the unread bits, which are the arguments.
            BitStream out;
            WriteNetworkViewID(viewID, out);
            out.WriteBits(mode, 3);
            out.Write0();
            out.WriteBitsFrom(in.GetData(), in.GetNumberOfUnreadBits(), in.GetReadOffset());
            SendRPCToPlayer(name, out, target);
            // Returning here skips both the local run and PerformRPCRelay, so a forwarded call
            // does not enter the buffer even when its mode has the buffered bit.
            return;
        }
    }
    // Searches directly instead of through FindView, so that a miss logs one message naming the
    // RPC. Synchronised views come first and the first match wins.
    NetworkView* view = nullptr;
    for (const std::vector<NetworkView*>* list : {&m_SyncViews, &m_NonSyncViews})
        for (NetworkView* candidate : *list)
            if (view == nullptr && candidate->GetViewID() == viewID)
                view = candidate;
    if (view == nullptr)
    {
        ErrorString(FormatString("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                                 viewID.ToString().c_str()));
        return;
    }
    // The group check also refuses senders that are not players; the branch inside only picks the
    // message, an error for a stranger and plain information for a disabled group.
    if (!MayReceiveGroup(call.sender, view->GetGroup()))
    {
        if (FindPlayer(call.sender) == nullptr)
            NetworkError(FormatString("Ignored RPC '%s' from %s, which is not a connected player", name,
                                      call.sender.ToString().c_str()));
        else
            NetworkInfo(FormatString("RPC %s is ignored since the group of the network view is disabled.", name));
        return;
    }
    // Relaying comes before the local run because the script may destroy the view, whose group is
    // needed here. The relay takes the stream as const, so the read offset still stands at the
    // arguments for the run that follows.
    PerformRPCRelay(name, mode, viewID, view->GetGroup(), call.remoteTimestamp, call.sender, in);
    RunRPCLocally(*view, name, in, GetPlayerID(call.sender), double(call.remoteTimestamp) / 1000.0);
}

// Server-side distribution of a call that came from a player. Mode 5 (others, buffered) is
// broadcast and stored; mode 4 (server, buffered) is only stored for later joiners. On a client
// this does nothing.
void NetworkManager::PerformRPCRelay(const char* name, uint32_t mode, const NetworkViewID& viewID, int32_t group,
                                     uint64_t timestamp, const SystemAddress& sender, const BitStream& stream)
{
    if (LogsTraffic())
        NetworkLog(FormatString("Relay RPC - name: %s - mode %d - sender %s", name, int(mode & 3), sender.ToString().c_str()));
    if (m_PeerType != kServer)
        return;
    const uint32_t target = mode & 3;
    // The sender is excluded because it already has the effect: for target 2, SendRPC ran the call
    // there at once. Passing its timestamp keeps the original time instead of stamping the call
    // with the server's clock.
    if (target == kRPCTargetOthers || target == kRPCTargetAll)
        BroadcastRPC(name, stream, NetKit::kPriorityHigh, sender, group, &timestamp);
    if ((mode & kRPCBuffered) != 0)
        AddRPCToBuffer(name, GetPlayerID(sender), viewID, group, stream);
}

void NetworkManager::BroadcastRPC(const char* name, const BitStream& stream, NetKit::PacketPriority priority,
                                  const SystemAddress& excluded, int32_t group, const uint64_t* timestamp)
{
    // Guards the shift by `group` below. An invalid group sends nothing and logs nothing.
    if (!IsGroup(group))
        return;
    // Walks a copy of the player list, so a change to m_Players during the sends cannot invalidate
    // the loop.
    for (const NetworkPlayerEntry& player : std::vector<NetworkPlayerEntry>(m_Players))
    {
        // Each player's sendGroups has one bit per group: group 3 needs bit value 8. Players
        // already disconnecting are left out.
        if (player.address == excluded || player.disconnecting || (player.sendGroups & (1u << uint32_t(group))) == 0)
            continue;
        if (!RPCToPlayer(name, stream, priority, player, timestamp))
            NetworkError(FormatString(player.relayedThroughProxy ? "Couldn't send RPC function '%s' through proxy\n"
                                                                 : "Couldn't send RPC function '%s'\n",
                                      name));
    }
}

// Sends to exactly one player by ID. It takes no group, so unlike BroadcastRPC it does not consult
// the player's send mask.
void NetworkManager::SendRPCToPlayer(const char* name, const BitStream& stream, int32_t playerID)
{
    const NetworkPlayerEntry* player = nullptr;
    for (const NetworkPlayerEntry& entry : m_Players)
        if (entry.playerID == playerID)
            player = &entry;
    if (player == nullptr)
    {
        NetworkError(FormatString("Couldn't relay RPC call '%s' because the player %d is not connected", name, playerID));
        return;
    }
    const bool sent = RPCToPlayer(name, stream, NetKit::kPriorityHigh, *player);
    if (sent && player->relayedThroughProxy)
        NetworkLog(FormatString("Server sending proxied relay specific target RPC '%s' to %s", name,
                                player->address.ToString().c_str()));
    if (!sent)
        NetworkError(FormatString("Couldn't relay RPC call '%s'", name));
}

bool NetworkManager::AddRPCToBuffer(const char* name, int32_t senderPlayerID, const NetworkViewID& viewID, int32_t group,
                                    const BitStream& stream)
{
    // The cost of a record is its stream bytes plus the name without terminator: 20 bytes for
    // `Fire` cost 24. RemoveRPCs subtracts the same sum, so change both together or the running
    // total drifts.
    const size_t bytes = stream.GetNumberOfBytesUsed() + std::strlen(name);
    if (m_RPCBuffer.size() >= size_t(kMaxBufferedRPCs) || m_RPCBufferBytes + bytes > kMaxBufferedRPCBytes)
    {
        NetworkError(FormatString("The RPC buffer is full: '%s' was not buffered.", name));
        return false;
    }
    BufferedRPC record;
    record.name = name;
    record.viewID = viewID;
    record.sender = senderPlayerID;
    record.group = group;
    // The caller's stream may be the shared receive stream, which the next call resets, so the
    // record needs a full copy, header included. A joining player then parses it like a live call.
    record.stream = Rewound(stream);
    m_RPCBuffer.push_back(std::move(record));
    m_RPCBufferBytes += bytes;
    NetworkInfo(FormatString("Added RPC '%s' to buffer.", name));
    return true;
}

void NetworkManager::SendBufferedRPCs(const NetworkPlayerEntry& player)
{
    // One time for the whole replay: the calls are this moment's, not the
    // moments they were first made.
    const uint64_t now = m_Peer->GetTimeMS();
    // Records go out in the order they were added, so a buffered instantiate precedes later calls
    // on the views it creates. A failed send is logged and the replay goes on with the next
    // record.
    for (const BufferedRPC& record : m_RPCBuffer)
        if (!RPCToPlayer(record.name.c_str(), record.stream, NetKit::kPriorityHigh, player, &now))
            ErrorString(player.relayedThroughProxy ? "Couldn't send buffered RPCs to proxied client"
                                                   : "Couldn't send buffered RPCs to client");
}

// On a client this only asks the server; the buffer is edited in the branch below. A record goes
// when player, view and group all match. Player -1 and a zero view ID match everything, but the
// mask has no such wildcard: 0 removes nothing and 0xFFFFFFFF covers every group.
void NetworkManager::RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (m_PeerType == kClient)
    {
        BitStream out;
        out.Write(uint8_t(kNetMsgRemoveRPCs));
        out.Write(playerID);
        WriteNetworkViewID(viewID, out);
        out.Write(groupMask);
        if (m_Peer->Send(out, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, m_ServerAddress, false))
            NetworkInfo("Sent remove RPCs player command to server");
        else
            NetworkError("Failed to send remove RPCs command to network");
        return;
    }
    int removed = 0;
    for (auto it = m_RPCBuffer.begin(); it != m_RPCBuffer.end();)
    {
        const bool groupMatch = IsGroup(it->group) && (groupMask & (1u << uint32_t(it->group))) != 0;
        const bool viewMatch = viewID.IsZero() || it->viewID == viewID;
        const bool playerMatch = playerID == -1 || it->sender == playerID;
        if (!(groupMatch && viewMatch && playerMatch))
        {
            ++it;
            continue;
        }
        NetworkInfo(FormatString("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", it->name.c_str(),
                                 it->viewID.ToString().c_str(), it->sender, it->group));
        // The min keeps the unsigned total from wrapping below zero.
        m_RPCBufferBytes -= std::min(m_RPCBufferBytes, it->stream.GetNumberOfBytesUsed() + it->name.size());
        // Erasing in place keeps the other records in order, which the replay depends on; swapping
        // in the last element would not.
        it = m_RPCBuffer.erase(it);
        ++removed;
    }
    NetworkInfo(FormatString("%d RPC function were removed with RemoveRPC", removed));
}

// Wire form after the identifier byte: player ID, view ID, group mask, in the order the client
// branch of RemoveRPCs writes them. A command that ends early is dropped whole, before any record
// is touched.
void NetworkManager::HandleRemoveRPCs()
{
    const NetKit::Packet& packet = *m_CurrentPacket;
    if (FindPlayer(packet.systemAddress) == nullptr)
    {
        NetworkError(FormatString("Ignored a remove RPCs command from %s, which is not a connected player",
                                  packet.systemAddress.ToString().c_str()));
        return;
    }
    BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    int32_t playerID = -1;
    NetworkViewID viewID;
    uint32_t mask = 0;
    if (!in.Read(playerID) || !ReadNetworkViewID(viewID, in) || !in.Read(mask))
    {
        NetworkError("Received a short remove RPCs command.");
        return;
    }
    RemoveRPCs(playerID, viewID, mask);
}

// Adapts ready-made arguments to the writer form. The const_cast only fits the stream through the
// void pointer; the lambda makes it const again and does not write to it.
bool NetworkManager::SendRPC(NetworkView& view, const char* name, uint32_t mode, int32_t targetPlayer,
                             const BitStream& arguments)
{
    auto copy = [](void* context, BitStream& stream) {
        const BitStream& from = *static_cast<const BitStream*>(context);
        stream.WriteBitsFrom(from.GetData(), from.GetNumberOfBitsUsed());
    };
    return SendRPC(view, name, mode, targetPlayer, copy, const_cast<BitStream*>(&arguments));
}

bool NetworkManager::SendRPC(NetworkView& view, const char* name, uint32_t mode, int32_t targetPlayer,
                             RPCArgumentWriter write, void* context)
{
    if (m_PeerType == kDisconnected)
        return false;
    // Only 3 mode bits travel, so higher bits are dropped here to make the local decisions match
    // what the receiver reads.
    mode &= 7;
    const uint32_t target = mode & 3;
    BitStream stream;
    WriteNetworkViewID(view.GetViewID(), stream);
    stream.WriteBits(mode, 3);
    // The relay bit is 1 from a client, which can reach another player only through the server,
    // and 0 from a server, which sends directly. The target ID follows only in the first case,
    // matching the order in ReceiveScriptRPC.
    if (target == kRPCTargetPlayer)
        stream.Write(m_PeerType == kClient);
    if (target == kRPCTargetPlayer && m_PeerType == kClient)
        stream.Write(targetPlayer);
    // Remembers where the arguments begin, so the local run can skip the header.
    const size_t header = stream.GetNumberOfBitsUsed();
    if (write != nullptr)
        write(context, stream);
    bool sent = true;
    // A client sends every target to the server, which decides from the mode who else gets it.
    if (m_PeerType == kClient)
        sent = m_Peer->RPC(name, stream, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, m_ServerAddress, false);
    else
    {
        // The unassigned address excludes no one, since the call starts here and not at a player.
        if (target == kRPCTargetOthers || target == kRPCTargetAll)
            BroadcastRPC(name, stream, NetKit::kPriorityHigh, NetKit::kUnassignedSystemAddress, view.GetGroup());
        else if (target == kRPCTargetPlayer)
            SendRPCToPlayer(name, stream, targetPlayer);
        // On a server the return value reflects only whether buffering worked; failures to reach
        // single players are logged where they happen. The stored sender is the server's own
        // player ID.
        if ((mode & kRPCBuffered) != 0)
            sent = AddRPCToBuffer(name, m_OwnPlayerID, view.GetViewID(), view.GetGroup(), stream);
    }
    // Runs here for `all`, and for `server` when this peer is the server. A client's `all` runs at
    // once without waiting for the server, whose broadcast leaves the caller out, so it does not
    // run twice.
    if (target == kRPCTargetAll || (target == kRPCTargetServer && m_PeerType == kServer))
    {
        BitStream local = Rewound(stream);
        local.SetReadOffset(header);
        RunRPCLocally(view, name, local, m_OwnPlayerID, double(m_Peer->GetTimeMS()) / 1000.0);
    }
    return sent;
}

// Creates the clone here, then on a server relays the call and buffers it for later joiners. The
// group is read ahead just for the permission check, so the stream is rewound before the full
// parse.
void NetworkManager::RPCNetworkInstantiate(NetKit::RPCParameters& call)
{
    BitStream in = ParameterStream(call);
    int32_t group = 0;
    if (!in.Read(group) || !IsGroup(group))
    {
        NetworkError(FormatString("Received a Network.Instantiate from %s without a valid group", call.sender.ToString().c_str()));
        return;
    }
    if (!MayReceiveGroup(call.sender, group))
    {
        NetworkInfo("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    BitStream stream = Rewound(in);
    bool unreadable = false;
    ReceiveNetworkInstantiate(stream, call.sender, call.remoteTimestamp, &unreadable);
    // A stream that cannot be read is not passed on; one naming a prefab this
    // peer lacks still reaches the players who have it, and later joiners.
    if (unreadable)
        return;
    // Sent on as `all` plus buffered, a fixed mode, since the instantiate stream carries none. The
    // record is filed under a default view ID, not under the IDs of the views it creates.
    PerformRPCRelay(kInstantiateRPC, kRPCTargetAll | kRPCBuffered, NetworkViewID{}, group, call.remoteTimestamp, call.sender,
                    Rewound(in));
}

// Used both for packets and for this peer's own instantiation. The field order must mirror
// NetworkInstantiate: group, four GUID words, component index, position, rotation, ID count, then
// the IDs.
GameObject* NetworkManager::ReceiveNetworkInstantiate(BitStream& stream, const SystemAddress& sender, uint64_t timestamp,
                                                      bool* unreadable)
{
    if (unreadable != nullptr)
        *unreadable = false;
    StatePacker packer(stream, true);
    int32_t group = 0;
    int32_t words[4] = {0, 0, 0, 0};
    uint8_t componentIndex = 0;
    Vector3f position;
    Quaternionf rotation;
    int32_t count = 0;
    packer.Serialize(group);
    for (int32_t& word : words)
        packer.Serialize(word);
    packer.Serialize(componentIndex);
    packer.Serialize(position);
    packer.Serialize(rotation);
    packer.Serialize(count);
    // Each compact view ID takes at least 16 bits.
    if (!packer.IsOk() || count < 0 || count > kMaxViewIDsPerInstantiate ||
        uint64_t(count) * 16u > stream.GetNumberOfUnreadBits() || !IsFiniteRPCVector(position) || !IsFiniteRPCRotation(rotation))
    {
        NetworkError(FormatString("Received a Network.Instantiate from %s that cannot be read", sender.ToString().c_str()));
        if (unreadable != nullptr)
            *unreadable = true;
        return nullptr;
    }
    std::vector<NetworkViewID> viewIDs(static_cast<size_t>(count));
    for (NetworkViewID& id : viewIDs)
        if (!ReadNetworkViewID(id, stream))
        {
            NetworkError(FormatString("Received a Network.Instantiate from %s that cannot be read", sender.ToString().c_str()));
            if (unreadable != nullptr)
                *unreadable = true;
            return nullptr;
        }
    GUID guid;
    for (int i = 0; i < 4; ++i)
        guid.data[i] = uint32_t(words[i]);
    auto found = m_AssetToPrefab.find(guid);
    if (found == m_AssetToPrefab.end())
    {
        NetworkError("Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return nullptr;
    }
    GameObject* prefab = found->second;
    if (prefab == nullptr)
    {
        NetworkError("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    // A component index clones from that component; the result is then traced back to its game
    // object so the view walk covers the whole clone.
    if (componentIndex != kWholeGameObject)
    {
        if (int(componentIndex) >= prefab->GetComponentCount())
        {
            NetworkError("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = &prefab->GetComponentAtIndex(componentIndex);
    }
    // Holds the cloned objects until AwakeClonedObjects, leaving a gap in which the views can be
    // given their IDs.
    TempRemapTable table;
    Object* clone = InstantiateObjectAt(*source, position, rotation, table);
    GameObject* cloneObject = nullptr;
    if (clone != nullptr && clone->IsDerivedFromClassID(GameObject::kClassID))
        cloneObject = static_cast<GameObject*>(clone);
    else if (Component* component = DynamicCastToComponent(clone))
        cloneObject = component->GetGameObjectPtr();
    Transform* root = cloneObject != nullptr ? cloneObject->QueryTransform() : nullptr;
    // Without a transform there is no hierarchy to walk: no IDs are assigned and no callback is
    // sent, but the clone must still be woken.
    if (root == nullptr)
    {
        AwakeClonedObjects(table);
        return cloneObject;
    }
    const NetworkViewID* cursor = viewIDs.data();
    int left = count;
    AssignNetworkViewIDs(*root, cursor, left, true, *this);
    // Three IDs for two views leave 1; one ID for two views leaves -1. Either is logged, yet the
    // clone is kept and woken.
    if (left != 0)
        NetworkError("Network.Instantiate received non-matching number of view id's as contained in prefab");
    // The views have their IDs before anything wakes.
    AwakeClonedObjects(table);
    RPCCallInfo call;
    call.senderPlayerID = GetPlayerID(sender);
    // An instantiation made here passes the peer's own address as sender, so the player ID is
    // taken from the manager instead of the list lookup.
    if (sender == m_Peer->GetInternalID())
        call.senderPlayerID = m_OwnPlayerID;
    call.timestamp = double(timestamp) / 1000.0;
    SendOnNetworkInstantiate(*root, call);
    return cloneObject;
}

GameObject* NetworkManager::NetworkInstantiate(GameObject& prefab, const Vector3f& position, const Quaternionf& rotation,
                                               int32_t group)
{
    if (m_PeerType == kDisconnected || !IsGroup(group))
        return nullptr;
    GUID guid;
    if (!FindPrefabGUID(prefab.GetInstanceID(), guid))
    {
        NetworkError(FormatString("The prefab %s is not listed for network instantiation.", prefab.GetName()));
        return nullptr;
    }
    // Counts the views on the prefab with the same walk that later assigns them, so the count
    // matches the clone's needs.
    Transform* prefabRoot = prefab.QueryTransform();
    int count = 0;
    const NetworkViewID* none = nullptr;
    if (prefabRoot != nullptr)
        AssignNetworkViewIDs(*prefabRoot, none, count, false, *this);
    if (count > kMaxViewIDsPerInstantiate)
        return nullptr;
    // A server hands itself a batch when it runs out.
    if (m_PeerType == kServer && m_ViewIDAllocator.CountFree() < count)
    {
        const int32_t index = m_ViewIDAllocator.AllocateBatchForPlayer(m_OwnPlayerID);
        m_ViewIDAllocator.freeRanges.emplace_back(index * m_ViewIDAllocator.batchSize, m_ViewIDAllocator.batchSize);
    }
    if (m_ViewIDAllocator.CountFree() < count)
    {
        NetworkError("Network.Instantiate found too few free view IDs.");
        return nullptr;
    }
    BitStream stream;
    StatePacker packer(stream, false);
    // Serialize takes variables it can also fill when reading, hence the local copies of the
    // parameters.
    int32_t g = group;
    packer.Serialize(g);
    for (uint32_t word : guid.data)
    {
        int32_t value = int32_t(word);
        packer.Serialize(value);
    }
    uint8_t whole = kWholeGameObject;
    packer.Serialize(whole);
    Vector3f p = position;
    Quaternionf q = rotation;
    packer.Serialize(p);
    packer.Serialize(q);
    int32_t n = count;
    packer.Serialize(n);
    for (int i = 0; i < count; ++i)
    {
        NetworkViewID id;
        // CountFree was checked against the count above, so TakeViewID does not return -1 in this
        // loop.
        id.id = uint32_t(m_ViewIDAllocator.TakeViewID());
        packer.Serialize(id);
    }
    // The local clone is built from the very bits that will be sent, so both sides follow the same
    // path. If it fails here, nothing goes out.
    BitStream local = Rewound(stream);
    GameObject* clone = ReceiveNetworkInstantiate(local, m_Peer->GetInternalID(), m_Peer->GetTimeMS());
    if (clone == nullptr)
        return nullptr;
    // A client sends only to the server, whose handler relays and buffers the call. A server does
    // both itself, because its own call does not pass through that handler.
    if (m_PeerType == kClient)
        m_Peer->RPC(kInstantiateRPC, stream, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, m_ServerAddress, false);
    else
    {
        BroadcastRPC(kInstantiateRPC, stream, NetKit::kPriorityHigh, NetKit::kUnassignedSystemAddress, group);
        AddRPCToBuffer(kInstantiateRPC, m_OwnPlayerID, NetworkViewID{}, group, stream);
    }
    return clone;
}

// The group is read and the message sent before the objects are destroyed, since the view goes
// with them. When disconnected, only the local destruction happens.
void NetworkManager::NetworkDestroy(const NetworkViewID& viewID)
{
    NetworkView* view = FindView(viewID);
    if (view == nullptr)
        return;
    const int32_t group = view->GetGroup();
    BitStream stream;
    WriteNetworkViewID(viewID, stream);
    if (m_PeerType == kClient)
        m_Peer->RPC(kDestroyRPC, stream, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, m_ServerAddress, false);
    else if (m_PeerType == kServer)
        BroadcastRPC(kDestroyRPC, stream, NetKit::kPriorityHigh, NetKit::kUnassignedSystemAddress, group);
    if (GameObject* go = view->GetGameObjectPtr())
        DestroyGameObjectHierarchy(*go);
}

void NetworkManager::RPCNetworkDestroy(NetKit::RPCParameters& call)
{
    BitStream in = ParameterStream(call);
    NetworkViewID viewID;
    if (FindPlayer(call.sender) == nullptr || !ReadNetworkViewID(viewID, in))
    {
        NetworkError(FormatString("Ignored a Network.Destroy from %s", call.sender.ToString().c_str()));
        return;
    }
    NetworkLog(FormatString("Network destroying view ID '%s'", viewID.ToString().c_str()));
    // The group is saved before the view is destroyed, for the broadcast below. If the view is
    // unknown here, the call still goes out, under group 0, because other players may have the
    // object.
    int32_t group = 0;
    NetworkView* view = FindView(viewID);
    if (view != nullptr)
    {
        group = view->GetGroup();
        if (GameObject* go = view->GetGameObjectPtr())
            DestroyGameObjectHierarchy(*go);
    }
    else
        NetworkError(FormatString("Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                                  viewID.ToString().c_str()));
    // The view ID has been read from `in`, so the full bits are restored for the other players.
    // The sender is left out: NetworkDestroy already destroyed its copy.
    if (m_PeerType == kServer)
        BroadcastRPC(kDestroyRPC, Rewound(in), NetKit::kPriorityHigh, call.sender, group);
}

void NetworkManager::RPCRequestViewIDBatch(NetKit::RPCParameters& call)
{
    // On a peer that is not a server the ID is forced to -1, so one test refuses both a wrong role
    // and an unknown sender.
    const int32_t playerID = m_PeerType == kServer ? GetPlayerID(call.sender) : -1;
    if (playerID == -1)
    {
        NetworkError("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // The first test caps a player at 64 batches, 3200 IDs at size 50. The second keeps every ID
    // of the new batch within int32; it multiplies in 64 bits so that the check itself cannot
    // overflow.
    if (m_ViewIDAllocator.CountBatchesOf(playerID) >= kMaxBatchesPerPlayer ||
        int64_t(m_ViewIDAllocator.batchOwners.size() + 1) * m_ViewIDAllocator.batchSize > int64_t(INT32_MAX))
    {
        NetworkError(FormatString("Player %d asked for more view-ID batches than a player may hold.", playerID));
        return;
    }
    // The owner is recorded before the reply is sent, so a failed send leaves the batch assigned
    // and its index is not handed out again.
    const int32_t index = m_ViewIDAllocator.AllocateBatchForPlayer(playerID);
    BitStream reply;
    reply.Write(uint32_t(index));
    if (RPCToPlayer(kReceiveBatchRPC, reply, NetKit::kPriorityHigh, *FindPlayer(call.sender)))
        NetworkLog(FormatString("Sent batch %d of size %d to %d\n", index, m_ViewIDAllocator.batchSize, playerID));
    else
        NetworkError("Failed to send RPC batch to client!");
}

void NetworkManager::RPCReceiveViewIDBatch(NetKit::RPCParameters& call)
{
    BitStream in = ParameterStream(call);
    uint32_t index = 0;
    // Only the server this client is connected to may grant batches. The product test keeps the
    // 32-bit multiplication in AddBatch from overflowing: at size 50 the highest accepted index is
    // 42949672.
    if (m_PeerType != kClient || call.sender != m_ServerAddress || !in.Read(index) ||
        int64_t(index) * int64_t(m_ViewIDAllocator.batchSize) > int64_t(INT32_MAX) ||
        m_ViewIDAllocator.batches.size() >= size_t(kMaxBatchesPerPlayer))
    {
        NetworkError("Failed receiving RPC batch index");
        return;
    }
    m_ViewIDAllocator.AddBatch(int32_t(index));
    // The count stops at zero, so a batch that was not requested cannot make it negative.
    if (m_ViewIDAllocator.outstandingRequests > 0)
        --m_ViewIDAllocator.outstandingRequests;
}
