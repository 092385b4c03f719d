#pragma once
#include <cstdint>
#include <vector>
#include "Platform/NetworkKit/NetworkKitTypes.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

namespace NetKit
{
class BitStream;
}
class NetworkManager;
class MonoBehaviour;

enum NetworkStateSynchronization : int32_t
{
    kNetworkStateSyncOff = 0,
    kNetworkStateSyncReliableDeltaCompressed = 1,
    kNetworkStateSyncUnreliable = 2,
};

// What reading one observed component's state came to.
enum class NetworkStateResult
{
    kUnchanged,
    kChanged,
    // The stream ran out, or a value was not a finite number: nothing taken.
    kRefused,
};

// The component through which a game object takes part in the legacy
// network: its view ID names it on every peer, its game object receives the
// RPCs sent to that ID, and it synchronises the state of one observed
// component (a Transform, a Rigidbody, an Animation or a script) from its
// owner to the other peers, a full initial state to each player first and
// delta updates after it.
class NetworkView : public Behaviour
{
public:
    TEVLO_CLASS(NetworkView, Behaviour)
    NetworkView(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkView() override;

    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();
    void AddToManager() override;
    void RemoveFromManager() override;

    // The manager the view is listed with: the one of slot 13 unless one was
    // given (tests run several managers in one process).
    NetworkManager* GetManager() const;
    void SetManager(NetworkManager* manager);
    // The manager goes away before the view.
    void ForgetManager(const NetworkManager* manager);

    void SetViewID(const NetworkViewID& viewID);
    const NetworkViewID& GetViewID() const { return m_ViewID; }
    const NetKit::SystemAddress& GetOwnerAddress() const { return m_Owner; }
    bool HasOwner() const { return !(m_Owner.binaryAddress == 0 && m_Owner.port == 0); }
    int32_t GetGroup() const { return m_Group; }
    // Groups outside 0..31 are refused.
    bool SetGroup(int32_t group);
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int32_t mode);
    Component* GetObserved() const { return m_Observed; }
    void SetObserved(Component* observed) { m_Observed = observed; }

    void SendState(const NetKit::SystemAddress& address, bool broadcast);
    void SendToAllButOwner() { SendState(m_Owner, true); }
    // The whole state message into `stream`; true when the observed state
    // changed (always for a state without a reference).
    bool PackState(NetKit::BitStream& stream, PackedState* newState, const uint8_t* previousState, int previousLength,
                   uint8_t identifier);
    // `stream` is positioned after the view ID. False when the message was
    // dropped; the view's states are then as they were.
    bool ReceiveState(NetKit::BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier);

    bool IsInScope(int initIndex);
    void SetScope(int initIndex, bool inScope);
    bool IsInitialStateSent(int initIndex) const;
    void SetInitialStateSent(int initIndex, bool sent);
    void ClearInitialState();
    // A new player at `initIndex`: no initial state sent yet, in scope.
    void OnNewPlayerIndex(int initIndex);
    bool HasReceivedInitialState() const { return m_InitialStateReceived; }
    const PackedState& GetLastSentState() const { return m_LastSentState; }

    static constexpr int kMaxGroups = 32;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    NetworkStateResult SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info, bool& supported);
    void Link();
    void Unlink();

    NetworkViewID m_ViewID;
    PPtr<Component> m_Observed;
    NetKit::SystemAddress m_Owner{0, 0};
    int32_t m_Group = 0;
    int32_t m_StateSynchronization = kNetworkStateSyncReliableDeltaCompressed;
    PackedState m_LastSentState;
    PackedState m_LastReceivedState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    bool m_InitialStateReceived = false;
    NetworkManager* m_Manager = nullptr;
    NetworkManager* m_ListedWith = nullptr;
};

// The state of a script component: what its OnSerializeNetworkView writes or
// reads through a script bit stream bound to the packer. The script layer
// installs it; without it a script is not synchronised.
using NetworkScriptStateSerializer = NetworkStateResult (*)(MonoBehaviour& script, StatePacker& packer,
                                                           const NetworkMessageInfo& info);
void SetNetworkScriptStateSerializer(NetworkScriptStateSerializer serializer);

// The observed component serializers.
NetworkStateResult SerializeTransformState(Component& transform, StatePacker& packer);
NetworkStateResult SerializeRigidbodyState(Component& rigidbody, StatePacker& packer);
NetworkStateResult SerializeAnimationState(Component& animation, StatePacker& packer);
