/*
 * Keeps an observed component in step across the network: its state is packed into a bit stream on
 * the sending side, then unpacked, checked and applied on the receiving side. SendState sorts
 * players into those due a first full state and those due an update, PackState writes a header and
 * hands the body to SerializeObserved, and ReceiveState runs that same dispatch with a reading
 * StatePacker. In delta mode the last sent and last received states are the baselines, so an
 * initial state must come before updates. The manager a view is assigned and the one it is listed
 * with are tracked separately.
 */
#include "Runtime/Network/NetworkView.h"
#include <cmath>
#include <cstring>
#include <type_traits>
#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

using NetKit::BitStream;
using NetKit::SystemAddress;

namespace
{
constexpr int kTransformClassID = 4;
constexpr int kRigidbodyClassID = 54;
constexpr int kAnimationClassID = 111;
constexpr int kMonoBehaviourClassID = 114;

// While this is null, SerializeObserved reports an observed MonoBehaviour as unsupported.
NetworkScriptStateSerializer g_ScriptSerializer = nullptr;

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Shared ending of the component serializers, used once a read has been applied or a write has
// been packed. Refusals are returned before this point.
NetworkStateResult Outcome(const StatePacker& packer)
{
    return packer.HasChanged() ? NetworkStateResult::kChanged : NetworkStateResult::kUnchanged;
}

// The serialized view ID: its ID and type; the level prefix is the loading
// level's.
struct TransferredViewID
{
    uint32_t id = 0;
    uint32_t type = 0;
    static const char* GetTypeString() { return "NetworkViewID"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(type, "m_Type");
    }
};
} // namespace

void SetNetworkScriptStateSerializer(NetworkScriptStateSerializer serializer)
{
    g_ScriptSerializer = serializer;
}

// One function serves both directions, so the order of values is the same for sender and receiver
// by construction. The static_cast relies on SerializeObserved having checked the class ID first.
NetworkStateResult SerializeTransformState(Component& component, StatePacker& packer)
{
    Transform& transform = static_cast<Transform&>(component);
    // Position, rotation and scale in a row, with their thresholds, read
    // from the transform one by one: copies of the three records first
    // would be read back across their seams, which stalls every pack.
    static constexpr float kThresholds[10] = {0.00001f, 0.00001f, 0.00001f, 0.0001f, 0.0001f,
                                              0.0001f,  0.0001f,  0.00001f, 0.00001f, 0.00001f};
    const Vector3f& localPosition = transform.GetLocalPosition();
    const Quaternionf& localRotation = transform.GetLocalRotation();
    const Vector3f& localScale = transform.GetLocalScale();
    // Slots 0 to 2 are position, 3 to 6 rotation and 7 to 9 scale. The threshold table and the
    // unpacking below depend on this order, so a change here must be made in all three places.
    float values[10] = {localPosition.x, localPosition.y, localPosition.z, localRotation.x, localRotation.y,
                        localRotation.z, localRotation.w, localScale.x,    localScale.y,    localScale.z};
    packer.Serialize(values, kThresholds, 10);
    if (!packer.IsReading())
        return Outcome(packer);
    const Vector3f position(values[0], values[1], values[2]);
    Quaternionf rotation(values[3], values[4], values[5], values[6]);
    const Vector3f scale(values[7], values[8], values[9]);
    // The whole state is checked before the setter runs, so a refused packet leaves the transform
    // as it was.
    if (!packer.IsOk() || !IsFinite(position) || !IsFinite(rotation) || !IsFinite(scale))
        return NetworkStateResult::kRefused;
    // Rotation is brought back to unit length because its four components travel separately, each
    // with its own tolerance. For example (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1). A
    // length under 0.00001 would make the division meaningless, so identity is used instead.
    const float length = Magnitude(rotation);
    rotation = length < 0.00001f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : rotation / length;
    transform.SetLocalPositionRotationScale(position, rotation, scale);
    return Outcome(packer);
}

NetworkStateResult SerializeRigidbodyState(Component& component, StatePacker& packer)
{
    // Without a physics module there is nothing to read from or write to, so the state is refused
    // rather than reported as unsupported.
    IPhysics* physics = GetPhysicsInterface();
    if (physics == nullptr)
        return NetworkStateResult::kRefused;
    // The physics module takes its own class through the interface.
    Rigidbody& body = reinterpret_cast<Rigidbody&>(component);
    RigidBodyState state;
    // The current state is fetched when receiving too, so the record handed back to the physics
    // module starts from the body's own values and not from blanks.
    physics->GetRigidBodyState(body, state);
    packer.Serialize(state.position, 0.00001f);
    packer.Serialize(state.rotation, 0.0001f);
    packer.Serialize(state.velocity, 0.00001f);
    packer.Serialize(state.angularVelocity, 0.00001f);
    if (!packer.IsReading())
        return Outcome(packer);
    if (!packer.IsOk() || !IsFinite(state.position) || !IsFinite(state.rotation) || !IsFinite(state.velocity) ||
        !IsFinite(state.angularVelocity))
        return NetworkStateResult::kRefused;
    physics->SetRigidBodyState(body, state);
    return Outcome(packer);
}

// Works on a byte buffer of fixed-size records, one per networked animation state. The count comes
// from the local Animation and is not written to the stream, so both ends need the same number of
// states for the values to line up.
NetworkStateResult SerializeAnimationState(Component& component, StatePacker& packer)
{
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProviderInterface();
    if (provider == nullptr)
        return NetworkStateResult::kRefused;
    Animation& animation = reinterpret_cast<Animation&>(component);
    const int count = provider->GetNetworkedAnimationStateCount(animation);
    if (count <= 0)
        return NetworkStateResult::kUnchanged;
    // Within a record this code uses byte 0 as the enabled flag, bytes 4 to 7 as the weight and
    // bytes 8 to 11 as the time. Other bytes go back to the provider as it filled them in.
    std::vector<uint8_t> records(size_t(count) * IAnimationStateNetworkProvider::kRecordSize);
    provider->RetrieveNetworkedAnimationState(animation, records.data(), count);
    for (int i = 0; i < count; ++i)
    {
        uint8_t* record = records.data() + size_t(i) * IAnimationStateNetworkProvider::kRecordSize;
        bool enabled = record[0] != 0;
        float weight, time;
        // The floats are copied out and back with memcpy because the buffer is plain bytes, which
        // may not be accessed through a float pointer.
        std::memcpy(&weight, record + 4, 4);
        std::memcpy(&time, record + 8, 4);
        packer.Serialize(enabled);
        packer.Serialize(weight, 0.01f);
        packer.Serialize(time, 0.01f);
        // Leaving in the middle of the loop is harmless to the animation: the records are a local
        // copy, and they are assigned only after the last one has been read.
        if (packer.IsReading() && (!std::isfinite(weight) || !std::isfinite(time)))
            return NetworkStateResult::kRefused;
        record[0] = enabled ? 1 : 0;
        std::memcpy(record + 4, &weight, 4);
        std::memcpy(record + 8, &time, 4);
    }
    if (!packer.IsReading())
        return Outcome(packer);
    if (!packer.IsOk())
        return NetworkStateResult::kRefused;
    provider->AssignNetworkedAnimationState(animation, records.data(), count);
    return Outcome(packer);
}

NetworkView::NetworkView(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

NetworkView::~NetworkView()
{
    // The manager holds a reference to a listed view, so the view takes itself off the list before
    // it goes away.
    Unlink();
}

template<class TransferFunction>
void NetworkView::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    // A remap pass is concerned with object references such as m_Observed. The view ID is made of
    // plain integers, so it is left out.
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        // The local copy is filled from the member so that the same Transfer call serves writing
        // and reading. Only a binary read copies the result back, and m_ViewID.levelPrefix is left
        // untouched by it.
        TransferredViewID id{m_ViewID.id, m_ViewID.type};
        transfer.Transfer(id, "m_ViewID");
        if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        {
            m_ViewID.id = id.id;
            m_ViewID.type = id.type;
            // A mode the view does not know sends nothing.
            if (m_StateSynchronization < kNetworkStateSyncOff || m_StateSynchronization > kNetworkStateSyncUnreliable)
                m_StateSynchronization = kNetworkStateSyncOff;
        }
    }
}
TEVLO_IMPLEMENT_TRANSFERS(NetworkView);

// A manager set on this view takes precedence over the global one. The result can be null, which
// callers here have to check.
NetworkManager* NetworkView::GetManager() const
{
    return m_Manager != nullptr ? m_Manager : GetNetworkManagerPtr();
}

// Moves a view between managers. Unlink goes first and works on the manager the view is listed
// with; Link goes last because it looks up the newly assigned one. With a null argument the view
// falls back to the global manager.
void NetworkView::SetManager(NetworkManager* manager)
{
    const bool listed = m_ListedWith != nullptr;
    Unlink();
    m_Manager = manager;
    if (listed || IsAddedToManager())
        Link();
}

// Drops pointers to the given manager without calling RemoveView on it, unlike Unlink. Pointers to
// a different manager are kept.
void NetworkView::ForgetManager(const NetworkManager* manager)
{
    if (m_ListedWith == manager)
        m_ListedWith = nullptr;
    if (m_Manager == manager)
        m_Manager = nullptr;
}

// Does nothing if the view is already listed, so repeated calls do not add it twice. Without a
// manager the view stays unlisted, and a later call can try again.
void NetworkView::Link()
{
    if (m_ListedWith != nullptr)
        return;
    NetworkManager* manager = GetManager();
    if (manager == nullptr)
        return;
    // The flag tells the manager whether this view synchronizes state. It is passed at this moment
    // only, which is why SetStateSynchronization relinks when the answer changes.
    manager->AddView(*this, m_StateSynchronization != kNetworkStateSyncOff);
    m_ListedWith = manager;
}

// Uses m_ListedWith and not GetManager, since the assigned or global manager may have changed
// after the view was listed.
void NetworkView::Unlink()
{
    if (m_ListedWith == nullptr)
        return;
    m_ListedWith->RemoveView(*this);
    m_ListedWith = nullptr;
}

void NetworkView::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    // Scene views keep their stored ID in the player; a scene loaded from a
    // file stamps the level prefix on it.
    if ((awakeMode & kDidLoadFromDisk) == kDidLoadFromDisk && m_ViewID.type == 1)
        if (NetworkManager* manager = GetManager())
            m_ViewID.levelPrefix = uint32_t(manager->GetLevelPrefix());
}

// Picks the Transform of the same game object as the default target, but keeps a target that is
// already set.
void NetworkView::Reset()
{
    Behaviour::Reset();
    if (m_Observed.IsNull() && GetGameObjectPtr() != nullptr)
        m_Observed = GetGameObject().QueryComponent(kTransformClassID);
}

void NetworkView::AddToManager()
{
    Link();
}

void NetworkView::RemoveFromManager()
{
    Unlink();
}

// The group is used as a bit position in a player's 32-bit sendGroups mask in SendState, so a
// value outside 0 to 31 must not be stored. On failure the old group stays.
bool NetworkView::SetGroup(int32_t group)
{
    if (group < 0 || group >= kMaxGroups)
    {
        ErrorString(FormatString("Network group %d is outside 0 to 31.", group));
        return false;
    }
    m_Group = group;
    return true;
}

void NetworkView::SetStateSynchronization(int32_t mode)
{
    if (mode < kNetworkStateSyncOff || mode > kNetworkStateSyncUnreliable)
        return;
    // Relinking is needed only when the mode crosses between off and on. Going from one sending
    // mode to another leaves the manager's flag as it was.
    const bool relink = m_ListedWith != nullptr && (mode != kNetworkStateSyncOff) != (m_StateSynchronization != kNetworkStateSyncOff);
    if (relink)
        Unlink();
    // The new mode is stored between Unlink and Link because Link reads it to compute the flag.
    m_StateSynchronization = mode;
    if (relink)
        Link();
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetManager();
    if (manager != nullptr)
    {
        manager->LogAtLevel(2, FormatString("Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                                            m_ViewID.ToString().c_str(), viewID.ToString().c_str()));
        // The owner is the local peer for an ID of its own. For other IDs only a server can look
        // up the address; a client records an unassigned one.
        if (manager->IsViewIDMine(viewID))
            m_Owner = manager->GetPeer().GetInternalID();
        else if (manager->IsServer())
            m_Owner = manager->GetPlayerAddress(manager->GetViewIDOwner(viewID));
        else
            m_Owner = SystemAddress{0, 0};
        // A server's own player has no address in its list.
        if (m_Owner.IsUnassigned())
            m_Owner = SystemAddress{0, 0};
        m_Scope.resize(manager->GetInitIndexSet().size(), true);
    }
    // Stored last, so that the log line above can still print the old ID. Without a manager this
    // is the only thing that changes.
    m_ViewID = viewID;
}

// Not const, because asking about an unknown index adds it. With 2 entries, asking for index 5
// grows the list to 6, and indices 2 to 5 start in scope.
bool NetworkView::IsInScope(int initIndex)
{
    if (initIndex < 0)
        return false;
    if (size_t(initIndex) >= m_Scope.size())
        m_Scope.resize(size_t(initIndex) + 1, true);
    return m_Scope[size_t(initIndex)];
}

void NetworkView::SetScope(int initIndex, bool inScope)
{
    if (initIndex < 0)
        return;
    NetworkManager* manager = GetManager();
    const bool grown = size_t(initIndex) >= m_Scope.size();
    if (grown)
        m_Scope.resize(size_t(initIndex) + 1, false);
    m_Scope[size_t(initIndex)] = inScope;
    if (manager != nullptr)
        manager->LogAtLevel(1, FormatString(grown ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
                                            initIndex, inScope ? "in" : "out of", m_ViewID.ToString().c_str()));
}

// An index past the end counts as not sent, so the list need not cover each player.
bool NetworkView::IsInitialStateSent(int initIndex) const
{
    return initIndex >= 0 && size_t(initIndex) < m_InitialStateSent.size() && m_InitialStateSent[size_t(initIndex)];
}

void NetworkView::SetInitialStateSent(int initIndex, bool sent)
{
    if (initIndex < 0)
        return;
    if (size_t(initIndex) >= m_InitialStateSent.size())
    {
        // Clearing an index that is not in the list needs no growth, since a missing entry already
        // reads as not sent.
        if (!sent)
            return;
        m_InitialStateSent.resize(size_t(initIndex) + 1, false);
    }
    else if (NetworkManager* manager = GetManager())
        manager->LogAtLevel(1, FormatString("Initial state being sent to index %d", initIndex));
    m_InitialStateSent[size_t(initIndex)] = sent;
}

void NetworkView::ClearInitialState()
{
    m_InitialStateSent.clear();
    m_Owner = SystemAddress{0, 0};
}

// Player indices can be taken over by a newcomer. The sent flag is cleared so that SendState gives
// this player a full initial state, and scope is set back to true so that an earlier exclusion at
// the same index does not carry over.
void NetworkView::OnNewPlayerIndex(int initIndex)
{
    if (initIndex < 0)
        return;
    if (size_t(initIndex) < m_InitialStateSent.size())
        m_InitialStateSent[size_t(initIndex)] = false;
    if (size_t(initIndex) >= m_Scope.size())
        m_Scope.resize(size_t(initIndex) + 1, true);
    m_Scope[size_t(initIndex)] = true;
}

// Chooses the serializer by class. The supported flag is separate from the result because
// kUnchanged alone could mean either a quiet object or one with no serializer; a refusal still
// counts as supported.
NetworkStateResult NetworkView::SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info, bool& supported)
{
    supported = true;
    Component* observed = m_Observed;
    if (observed == nullptr)
    {
        supported = false;
        return NetworkStateResult::kUnchanged;
    }
    if (observed->IsDerivedFromClassID(kRigidbodyClassID) && !IsStandInClass(kRigidbodyClassID))
        return SerializeRigidbodyState(*observed, packer);
    if (observed->IsDerivedFromClassID(kTransformClassID))
        return SerializeTransformState(*observed, packer);
    if (observed->IsDerivedFromClassID(kAnimationClassID) && !IsStandInClass(kAnimationClassID))
        return SerializeAnimationState(*observed, packer);
    if (observed->IsDerivedFromClassID(kMonoBehaviourClassID) && !IsStandInClass(kMonoBehaviourClassID) &&
        g_ScriptSerializer != nullptr)
        return g_ScriptSerializer(*reinterpret_cast<MonoBehaviour*>(observed), packer, info);
    supported = false;
    return NetworkStateResult::kUnchanged;
}

// Returns true only when the serializer reports a change. The previous state is the delta
// baseline; SendState passes null for an initial state and for modes without delta.
bool NetworkView::PackState(BitStream& stream, PackedState* newState, const uint8_t* previousState, int previousLength,
                            uint8_t identifier)
{
    NetworkManager* manager = GetManager();
    stream.Reset();
    // The header's whole bytes go in at once: the stream starts empty.
    // A client behind the relay proxy marks its states for the proxy, which
    // passes them on to the server.
    uint8_t header[11];
    size_t length = 0;
    if (manager != nullptr && manager->IsClient() && manager->UsesProxy())
        header[length++] = uint8_t(kNetMsgProxyRelayToServer);
    header[length++] = uint8_t(NetKit::kIdTimestamp);
    // The time stamp in network byte order.
    const uint64_t time = manager != nullptr ? manager->GetPeer().GetTimeMS() : 0;
    // The highest byte goes first. A time of 1000 is 0x3E8, so the bytes are six zeros, then 0x03
    // and 0xE8.
    for (int shift = 56; shift >= 0; shift -= 8)
        header[length++] = uint8_t(time >> shift);
    header[length++] = identifier;
    stream.WriteBytes(header, length);
    WriteNetworkViewID(m_ViewID, stream);
    StatePacker packer(stream, newState, previousState, previousLength, false);
    NetworkMessageInfo info;
    // A packed state has no sender or arrival time yet, so both are set to -1. Among the
    // serializers, only the script one is given this info.
    info.timestamp = -1.0;
    info.sender = -1;
    info.viewID = m_ViewID;
    bool supported = false;
    const NetworkStateResult result = SerializeObserved(packer, info, supported);
    if (!supported)
    {
        if (Component* observed = m_Observed)
            ErrorStringObject(FormatString("Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                                           observed->GetClassName()),
                              GetInstanceID());
        return false;
    }
    return result == NetworkStateResult::kChanged;
}

bool NetworkView::ReceiveState(BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier)
{
    NetworkManager* manager = GetManager();
    const bool delta = m_StateSynchronization == kNetworkStateSyncReliableDeltaCompressed;
    // SendState marks initial states with 128 and updates with 127.
    const bool initial = identifier == 128;
    // A delta update can only be decoded against an earlier state, so it is dropped until an
    // initial one has arrived. Other modes carry no baseline and pass.
    if (!initial && delta && !m_InitialStateReceived)
    {
        ErrorStringObject(FormatString("Received state update for view ID %s but no initial state has ever been sent. "
                                       "Ignoring message.\n",
                                       m_ViewID.ToString().c_str()),
                          GetInstanceID());
        return false;
    }
    // Collects the decoded state apart from m_LastReceivedState, which is still being read as the
    // baseline while unpacking.
    PackedState newState;
    const uint8_t* previous = delta && !initial ? m_LastReceivedState.data() : nullptr;
    const int previousLength = delta && !initial ? int(m_LastReceivedState.size()) : 0;
    StatePacker packer(stream, delta ? &newState : nullptr, previous, previousLength, true);
    bool supported = false;
    const NetworkStateResult result = SerializeObserved(packer, info, supported);
    if (!supported)
    {
        if (m_Observed.IsNull() || static_cast<Component*>(m_Observed) == nullptr)
            LogString("Receiving state for an object whose network view exists but the observed object no longer exists");
        else
            ErrorStringObject("Network View synchronization error. Received packet but the observed class is not supported "
                              "as a synchronization type",
                              GetInstanceID());
        return false;
    }
    // A short or non-finite state is dropped whole: the view keeps its states.
    if (result == NetworkStateResult::kRefused || !packer.IsOk())
    {
        if (manager != nullptr)
            manager->ReportNetworkError(FormatString("Dropped a state update for view ID %s that holds no valid state",
                                                     m_ViewID.ToString().c_str()));
        return false;
    }
    if (initial)
        m_InitialStateReceived = true;
    if (manager != nullptr)
        manager->LogAtLevel(2, FormatString("Received state update for view ID %s\n", m_ViewID.ToString().c_str()));
    // Becomes the baseline for the next update only after the packet was accepted. The early
    // returns above keep the old one.
    if (delta)
        m_LastReceivedState = std::move(newState);
    return true;
}

// With broadcast set, a server sends to the players except the one at address; without it, only to
// that one. On a client neither the address nor the group filter applies, and scope alone decides.
void NetworkView::SendState(const SystemAddress& address, bool broadcast)
{
    NetworkManager* manager = GetManager();
    if (manager == nullptr)
        return;
    const bool server = manager->IsServer();
    std::vector<NetworkPlayerEntry> updates, initials;
    for (const NetworkPlayerEntry& player : manager->GetPlayers())
    {
        if (server)
        {
            if (broadcast ? player.address == address : player.address != address)
                continue;
            // Group 3 tests bit 8, so a player whose sendGroups is 9 (bits 0 and 3) gets the state
            // and one with 5 (bits 0 and 2) does not.
            if ((player.sendGroups & (1u << uint32_t(m_Group))) == 0)
                continue;
        }
        if (!IsInScope(player.initIndex))
            continue;
        if (IsInitialStateSent(player.initIndex))
            updates.push_back(player);
        else
        {
            initials.push_back(player);
            SetInitialStateSent(player.initIndex, true);
        }
    }
    const bool delta = m_StateSynchronization == kNetworkStateSyncReliableDeltaCompressed;
    BitStream stream;
    // Updates are packed before initial states because the initial branch replaces
    // m_LastSentState. In the opposite order the update would be compared with a state its
    // receivers have not been sent.
    if (!updates.empty())
    {
        PackedState newState;
        newState.reserve(m_LastSentState.size());
        const bool changed = delta ? PackState(stream, &newState, m_LastSentState.data(), int(m_LastSentState.size()), 127)
                                   : PackState(stream, nullptr, nullptr, 0, 127);
        if (changed)
        {
            for (const NetworkPlayerEntry& player : updates)
            {
                if (player.relayedThroughProxy)
                    manager->LogAtLevel(2, FormatString("Sending state update relay message through proxy, destination is %s",
                                                        player.address.ToString().c_str()));
                // Each delta builds on the one before, so loss or reordering would break decoding,
                // and delta mode needs reliable ordered delivery. Without delta a lost packet is
                // made up for by the next.
                if (!manager->SendToPlayer(player, stream, NetKit::kPriorityHigh,
                                           delta ? NetKit::kReliableOrdered : NetKit::kUnreliableSequenced))
                    ErrorString(player.relayedThroughProxy ? "Failed to send relayed state update" : "Failed to send state update");
            }
            manager->LogAtLevel(2, FormatString("Sending generic state update, broadcast %s, view ID '%s'\n",
                                                broadcast ? "on" : "off", m_ViewID.ToString().c_str()));
            // Replaced only when an update went out. An unchanged state sends nothing, so the
            // baseline has to stay at what the receivers were last given.
            if (delta)
                m_LastSentState = std::move(newState);
        }
    }
    if (!initials.empty())
    {
        PackedState newState;
        // PackState resets the stream, so reusing it after the updates is fine. The null baseline
        // makes this state stand alone, readable by a player with no earlier state.
        PackState(stream, delta ? &newState : nullptr, nullptr, 0, 128);
        for (const NetworkPlayerEntry& player : initials)
        {
            if (player.relayedThroughProxy)
                manager->LogAtLevel(2, FormatString("Sending initial state relay message through proxy, destination is %s",
                                                    player.address.ToString().c_str()));
            // Reliable in each mode, unlike updates, because the player is already marked as
            // served and will be sent updates from now on.
            if (!manager->SendToPlayer(player, stream, NetKit::kPriorityHigh, NetKit::kReliableOrdered))
                ErrorString(player.relayedThroughProxy ? "Failed to send relayed initial update" : "Failed to send initial update");
        }
        manager->LogAtLevel(2, FormatString("Sending generic initial state update, broadcast %s, view ID '%s'\n",
                                            broadcast ? "on" : "off", m_ViewID.ToString().c_str()));
        if (delta)
            m_LastSentState = std::move(newState);
    }
}
