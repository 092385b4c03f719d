#pragma once
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/NatPlugins.h"
#include "Platform/NetworkKit/NetworkPeer.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Thread.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class ConnectionTester;
class GameObject;
class MasterServerInterface;
class MessageDescriptor;
class NetworkView;
class PingTime;

// One connected player; on a client the only entry is the server.
struct NetworkPlayerEntry
{
    int32_t playerID = -1;
    int32_t initIndex = 0;
    NetKit::SystemAddress address;
    uint32_t receiveGroups = 0xFFFFFFFFu;
    uint32_t sendGroups = 0xFFFFFFFFu;
    bool disconnecting = false;
    bool relayedThroughProxy = false;
    std::string guid;
};

// The view-ID batches a peer may hand out: batch b holds the IDs
// b × size .. b × size + size - 1.
struct NetworkViewIDAllocator
{
    int32_t batchSize = 50;
    int32_t minimumAvailable = 100;
    int32_t serverPlayerID = 0;
    int32_t ownPlayerID = 0;
    std::vector<int32_t> batches;
    // Server side: the player each batch handed out belongs to.
    std::vector<int32_t> batchOwners;
    // The view IDs this peer may still hand out: (first, count).
    std::vector<std::pair<int32_t, int32_t>> freeRanges;
    int32_t outstandingRequests = 0;

    int32_t AllocateBatchForPlayer(int32_t playerID)
    {
        batchOwners.push_back(playerID);
        return int32_t(batchOwners.size() - 1);
    }

    void AddBatch(int32_t index)
    {
        batches.push_back(index);
        freeRanges.emplace_back(index * batchSize, batchSize);
    }
    int32_t CountFree() const
    {
        int64_t total = 0;
        for (const auto& range : freeRanges)
            total += range.second;
        return total > INT32_MAX ? INT32_MAX : int32_t(total);
    }
    // The next free view ID, or -1 when none is left.
    int32_t TakeViewID()
    {
        while (!freeRanges.empty() && freeRanges.front().second <= 0)
            freeRanges.erase(freeRanges.begin());
        if (freeRanges.empty())
            return -1;
        const int32_t id = freeRanges.front().first++;
        --freeRanges.front().second;
        return id;
    }
    int32_t CountBatchesOf(int32_t playerID) const
    {
        int32_t count = 0;
        for (int32_t owner : batchOwners)
            count += owner == playerID ? 1 : 0;
        return count;
    }

    // The player a view ID belongs to: scene IDs are the server's; an
    // allocated ID is its batch's.
    int32_t FindOwner(const NetworkViewID& viewID) const
    {
        if (viewID.type == 1)
            return serverPlayerID;
        if (batchSize <= 0)
            return -1;
        const int64_t batch = int64_t(viewID.id) / batchSize;
        if (batches.empty())
            return batch < int64_t(batchOwners.size()) ? batchOwners[size_t(batch)] : -1;
        for (int32_t own : batches)
            if (own == batch)
                return ownPlayerID;
        return serverPlayerID;
    }

    void Reset(int32_t size, int32_t minimum, int32_t serverPlayer, int32_t ownPlayer)
    {
        batchSize = size;
        minimumAvailable = minimum;
        serverPlayerID = serverPlayer;
        ownPlayerID = ownPlayer;
        batches.clear();
        freeRanges.clear();
        outstandingRequests = 0;
    }
};

// A call the server replays to every player that joins later.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int32_t sender = -1;
    int32_t group = 0;
    NetKit::BitStream stream;
};

// RPC modes: the target in bits 0-1, bit 2 buffered.
enum RPCMode : uint32_t
{
    kRPCTargetServer = 0,
    kRPCTargetOthers = 1,
    kRPCTargetAll = 2,
    kRPCTargetPlayer = 3,
    kRPCBuffered = 4,
};

enum NetworkPeerType : int32_t
{
    kDisconnected = 0,
    kServer = 1,
    kClient = 2,
};

// Engine message identifiers on the kit.
enum NetworkMessageIdentifier : uint8_t
{
    kNetMsgStateUpdate = 127,
    kNetMsgInitialState = 128,
    kNetMsgClientInit = 129,
    kNetMsgRemoveRPCs = 130,
    kNetMsgClientInitRequest = 131,
    kNetMsgProxyClientInitRequest = 132,
    kNetMsgProxyRelayToServer = 133,
    kNetMsgProxyRelayToClient = 134,
    kNetMsgProxyRelayed = 135,
    kNetMsgProxyServerInit = 136,
};

// The legacy multiplayer game over one kit peer: the per-frame pump, the
// engine's connection handshake on top of the kit's connection, the player
// list with its init indices, and connection events for scripts. Everything
// it reads from a packet is checked against the bytes there; a refused
// packet logs one error and leaves the manager as it was.
//
// The manager of slot 13: the class factory makes it with a peer from the
// peer factory (ENet on loopback unless a test installs another).
class NetworkManager : public GlobalGameManager
{
public:
    TEVLO_CLASS(NetworkManager, GlobalGameManager)
    NetworkManager(MemoryLabel label, ObjectCreationMode mode);
    // A manager outside the object model, over a peer of the caller's.
    explicit NetworkManager(std::unique_ptr<NetKit::NetworkPeer> peer);
    ~NetworkManager() override;

    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();
    void OnFrameUpdate() override { NetworkUpdate(); }
    void OnPlayerQuit() override { NetworkOnApplicationQuit(); }

    struct GUIDLess
    {
        bool operator()(const GUID& a, const GUID& b) const
        {
            for (int i = 0; i < 4; ++i)
                if (a.data[i] != b.data[i])
                    return a.data[i] < b.data[i];
            return false;
        }
    };
    using AssetToPrefab = std::map<GUID, PPtr<GameObject>, GUIDLess>;
    // The prefabs network instantiation may create, by asset GUID.
    const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }
    void SetAssetToPrefab(const AssetToPrefab& prefabs);
    // The asset GUID of a prefab by its instance ID; false when not listed.
    bool FindPrefabGUID(int prefabInstanceID, GUID& guid) const;

    // The per-frame update: at most kMaxPacketsPerFrame packets, the rest
    // wait for the next frame; then the state send at the send rate.
    void NetworkUpdate();
    void NetworkOnApplicationQuit();

    // A server on the loopback address: own player ID 0, send groups all.
    bool StartServer(int connections, uint16_t port);
    int Connect(const std::string& address, int port, const std::string& password);
    void Disconnect(int blockMs, bool resetPasswords);

    // Player queries.
    int32_t GetPlayerID(const NetKit::SystemAddress& address) const;
    NetKit::SystemAddress GetPlayerAddress(int32_t playerID) const;
    const NetworkPlayerEntry* FindPlayer(const NetKit::SystemAddress& address) const;
    bool MayReceiveGroup(const NetKit::SystemAddress& address, int group) const;
    bool MaySendGroup(const NetKit::SystemAddress& address, int group) const;
    int GetPlayerCount() const { return int(m_Players.size()); }
    std::vector<NetworkPlayerEntry> GetPlayers() const { return m_Players; }

    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int32_t GetPeerType() const { return m_PeerType; }
    int32_t GetOwnPlayerID() const { return m_OwnPlayerID; }
    int32_t GetHighestPlayerID() const { return m_HighestPlayerID; }
    NetKit::SystemAddress GetServerAddress() const { return m_ServerAddress; }
    const NetworkViewIDAllocator& GetViewIDAllocator() const { return m_ViewIDAllocator; }
    const std::vector<bool>& GetInitIndexSet() const { return m_InitIndices; }
    uint32_t GetSendGroups() const { return m_SendGroups; }
    uint16_t GetOwnPort() const;
    bool HasIncomingPassword() const;
    NetKit::NetworkPeer& GetPeer() { return *m_Peer; }

    // The views: those that synchronise state, those that do not, and all.
    void AddView(NetworkView& view, bool synchronised);
    void RemoveView(NetworkView& view);
    const std::vector<NetworkView*>& GetSynchronisedViews() const { return m_SyncViews; }
    const std::vector<NetworkView*>& GetUnsynchronisedViews() const { return m_NonSyncViews; }
    const std::vector<NetworkView*>& GetAllViews() const { return m_AllViews; }
    // The synchronised views first; a miss logs an error.
    NetworkView* FindView(const NetworkViewID& viewID) const;
    bool IsViewIDMine(const NetworkViewID& viewID) const;
    int32_t GetViewIDOwner(const NetworkViewID& viewID) const;
    int32_t GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(int32_t prefix) { m_LevelPrefix = prefix; }

    // The three log levels: errors always, information from level 1, the
    // rest from level 2.
    void LogAtLevel(int level, const std::string& text) const;
    void ReportNetworkError(const std::string& text) const { NetworkError(text); }

    // Remote procedure calls. A script method with the RPC attribute is
    // registered by name; calls arrive through the kit's RPCs.
    void RegisterScriptRPC(const char* name);
    // Relays carry the sender's timestamp; a broadcast without one is
    // stamped with this peer's clock.
    void PerformRPCRelay(const char* name, uint32_t mode, const NetworkViewID& viewID, int32_t group, uint64_t timestamp,
                         const NetKit::SystemAddress& sender, const NetKit::BitStream& stream);
    void BroadcastRPC(const char* name, const NetKit::BitStream& stream, NetKit::PacketPriority priority,
                      const NetKit::SystemAddress& excluded, int32_t group, const uint64_t* timestamp = nullptr);
    void SendRPCToPlayer(const char* name, const NetKit::BitStream& stream, int32_t playerID);
    // False when the buffer is full (its record or byte cap).
    bool AddRPCToBuffer(const char* name, int32_t senderPlayerID, const NetworkViewID& viewID, int32_t group,
                        const NetKit::BitStream& stream);
    void SendBufferedRPCs(const NetworkPlayerEntry& player);
    void RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<BufferedRPC>& GetRPCBuffer() const { return m_RPCBuffer; }
    // The sending side: the call's stream (view ID, mode, the target player
    // for mode 3, then the arguments) goes to the server from a client, to
    // the players from a server (buffered there with mode bit 4); target 2
    // also runs here. False when nothing could be sent.
    bool SendRPC(NetworkView& view, const char* name, uint32_t mode, int32_t targetPlayer,
                 const NetKit::BitStream& arguments);
    // The same with the arguments written by `write` straight into the
    // call's stream after its header, so that what aligns to a byte boundary
    // there (an array's elements) aligns as the receiver reads it.
    using RPCArgumentWriter = void (*)(void* context, NetKit::BitStream& stream);
    bool SendRPC(NetworkView& view, const char* name, uint32_t mode, int32_t targetPlayer, RPCArgumentWriter write,
                 void* context);

    // Network instantiation and destruction.
    // Null when the clone could not be made; `unreadable` (when given) tells
    // a stream that cannot be read from a prefab this peer cannot make.
    GameObject* ReceiveNetworkInstantiate(NetKit::BitStream& stream, const NetKit::SystemAddress& sender,
                                          uint64_t timestamp, bool* unreadable = nullptr);
    // The sending side: the prefab must be listed in the prefab map; its
    // views get view IDs from this peer's free ranges. The clone, or null.
    GameObject* NetworkInstantiate(GameObject& prefab, const Vector3f& position, const Quaternionf& rotation, int32_t group);
    void NetworkDestroy(const NetworkViewID& viewID);

    static constexpr int kMaxBufferedRPCs = 1024;
    static constexpr size_t kMaxBufferedRPCBytes = 256 * 1024;
    static constexpr int32_t kMaxViewIDsPerInstantiate = 1024;
    static constexpr int32_t kMaxBatchesPerPlayer = 64;

    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    float GetSendrate() const { return m_Sendrate; }
    void SetSendrate(float rate);
    void SetMinimumAllocatableViewIDs(int32_t minimum) { m_MinimumAllocatableViewIDs = minimum; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    // The times the state send ran (views are sent from it).
    int GetStateSendCount() const { return m_StateSends; }

    // What the master server interface reads and changes.
    bool UsesNAT() const { return m_UseNAT; }
    // Setting it attaches the punch-through client to the peer.
    void SetUseNAT(bool use);
    int32_t GetMaxConnections() const { return m_MaxConnections; }
    // Moves to a new facilitator: the connection to the current one closes
    // (it becomes the old facilitator, whose notices a server ignores), and
    // when it was connected the peer connects to the new one.
    void ChangeFacilitator(const NetKit::SystemAddress& address);
    NetKit::SystemAddress GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    void SetFacilitatorAddress(const NetKit::SystemAddress& address) { m_FacilitatorAddress = address; }
    NetKit::SystemAddress GetOldFacilitatorAddress() const { return m_OldFacilitatorAddress; }
    // A server ignores this address's disconnection notices.
    void SetOldMasterServerAddress(const NetKit::SystemAddress& address) { m_OldMasterServerAddress = address; }
    NetKit::SystemAddress GetOldMasterServerAddress() const { return m_OldMasterServerAddress; }
    // The master server interface: the one in slot 14 unless one is linked.
    void SetMasterServer(MasterServerInterface* masterServer) { m_MasterServer = masterServer; }
    MasterServerInterface* GetMasterServer() const;

    // NAT punch-through: the target server by its GUID, and the connect to
    // it that a facilitator's success or the target's pong completes (a
    // pending connect fails after 5 s of the kit's clock).
    void SetNATTarget(const NetKit::NetworkGUID& target) { m_NATTarget = target; }
    NetKit::NetworkGUID GetNATTarget() const { return m_NATTarget; }
    void SetNATConnectPending(bool pending);
    bool IsNATConnectPending() const { return m_NATConnectPending; }
    const NetKit::NatPunchthroughClient& GetNATClient() const { return m_NATClient; }
    static constexpr uint16_t kDefaultFacilitatorPort = 50005;

    // The default hosts of the facilitator, the relay proxy and the
    // connection tester: settings, empty unless the deployment names them.
    // While an address is unset its host is resolved by name (only names the
    // network policy allows); a host that cannot be resolved logs its error
    // and leaves the address unset.
    void SetFacilitatorHost(const std::string& host) { m_FacilitatorHost = host; }
    const std::string& GetFacilitatorHost() const { return m_FacilitatorHost; }
    void SetProxyHost(const std::string& host) { m_ProxyHost = host; }
    const std::string& GetProxyHost() const { return m_ProxyHost; }
    void SetTesterHost(const std::string& host) { m_TesterHost = host; }
    const std::string& GetTesterHost() const { return m_TesterHost; }
    bool ResolveFacilitatorAddress();
    bool ResolveProxyAddress();
    bool ResolveTesterAddress();

    // The relay proxy: only the configured address may act as one.
    static constexpr uint16_t kDefaultProxyPort = 10746;
    void SetProxyAddress(const NetKit::SystemAddress& address) { m_ProxyAddress = address; }
    NetKit::SystemAddress GetProxyAddress() const { return m_ProxyAddress; }
    void SetUseProxy(bool use) { m_UseProxy = use; }
    bool UsesProxy() const { return m_UseProxy; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    // To one player: wrapped as 134 and sent to the proxy when the player
    // is relayed through it.
    bool SendToPlayer(const NetworkPlayerEntry& player, const NetKit::BitStream& stream, NetKit::PacketPriority priority,
                      NetKit::PacketReliability reliability);
    bool RPCToPlayer(const char* name, const NetKit::BitStream& stream, NetKit::PacketPriority priority,
                     const NetworkPlayerEntry& player, const uint64_t* timestamp = nullptr);

    // The connection tester: made by its caller, polled every frame, deleted
    // by the quit hook.
    static constexpr uint16_t kDefaultTesterPort = 10737;
    void SetTesterAddress(const NetKit::SystemAddress& address) { m_TesterAddress = address; }
    NetKit::SystemAddress GetTesterAddress() const { return m_TesterAddress; }
    void SetConnectionTester(std::unique_ptr<ConnectionTester> tester);
    ConnectionTester* GetConnectionTester() const { return m_Tester.get(); }
    int32_t GetTesterStatus() const { return m_TesterStatus; }

    // Pings, one at a time on the manager's ping thread, the next one started
    // by the frame update once the thread is idle. The queue takes a
    // reference of its own.
    void QueuePing(PingTime* ping);
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }
    bool IsPingRunning() const { return m_PingThread.IsRunning(); }

    // An engine message to every active game object (or the observer), with
    // an int32 argument or none.
    void SendMessageToEveryone(const MessageDescriptor& message, bool hasArgument, int32_t argument = 0);

    // Scripts hear of connection events through every active game object;
    // an observer set here hears them instead.
    using MessageObserver = void (*)(void* context, const char* message, bool hasArgument, int32_t argument);
    void SetMessageObserver(MessageObserver observer, void* context)
    {
        m_Observer = observer;
        m_ObserverContext = context;
    }

    static constexpr int kMaxPacketsPerFrame = 1024;
    static constexpr int32_t kMaxBatchSize = 1 << 20;
    static constexpr int32_t kMaxBatchesPerMessage = 64;

    // The handler of one packet (the pump's, and the tests').
    void ProcessPacket(const NetKit::Packet& packet);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void RebuildPrefabMap();
    void ProcessPacket(uint8_t identifier);
    void HandleConnectionAccepted();
    void HandleClientInitRequest();
    void RegisterPlayer(const NetKit::SystemAddress& address, const std::string& guid, int32_t version, bool relayed);
    void HandleNATResult(uint8_t identifier);
    void HandlePong();
    void HandleProxyServerInit();
    void HandleProxyRelayed();
    bool IsFromProxy() const;
    void HandleClientInit();
    void HandleDisconnection(uint8_t identifier);
    void HandleStateMessage(const NetKit::SystemAddress& sender);
    void HandleRemoveRPCs();
    void ReceiveScriptRPC(NetKit::RPCParameters& call);
    void RPCNetworkInstantiate(NetKit::RPCParameters& call);
    void RPCNetworkDestroy(NetKit::RPCParameters& call);
    void RPCRequestViewIDBatch(NetKit::RPCParameters& call);
    void RPCReceiveViewIDBatch(NetKit::RPCParameters& call);
    void RegisterInternalRPCs();
    void RunRPCLocally(NetworkView& view, const char* name, NetKit::BitStream& stream, int32_t senderPlayerID,
                       double timestamp);
    void RemovePlayer(const NetKit::SystemAddress& address);
    int32_t AllocateInitIndex();
    void SendStates();
    void ResetState();

    void NetworkError(const std::string& text) const;
    void NetworkInfo(const std::string& text) const;
    void NetworkLog(const std::string& text) const;
    // Whether traffic lines are logged: callers on hot paths test it before
    // formatting a line that would be dropped.
    bool LogsTraffic() const { return m_DebugLevel >= 2; }

    std::unique_ptr<NetKit::NetworkPeer> m_Peer;
    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    double m_LastSendTime = -1.0;
    int32_t m_PeerType = kDisconnected;
    int32_t m_OwnPlayerID = -1;
    int32_t m_HighestPlayerID = 0;
    int32_t m_MinimumAllocatableViewIDs = 100;
    const NetKit::Packet* m_CurrentPacket = nullptr;
    int32_t m_LevelPrefix = 0;
    NetKit::BitStream m_Scratch;
    // The parameters of the script RPC being received, kept so their bytes
    // are not allocated again for every call; a call received while one
    // runs (from its script) takes a stream of its own.
    NetKit::BitStream m_ReceivedParameters;
    bool m_ReceivingParameters = false;
    NetKit::SystemAddress m_ServerAddress;
    std::string m_ConnectPassword;
    std::vector<NetworkPlayerEntry> m_Players;
    int m_DebugLevel = 0;
    NetworkViewIDAllocator m_ViewIDAllocator;
    uint32_t m_SendGroups = 0;
    bool m_ConnectingAsClient = false;
    std::vector<bool> m_InitIndices;
    int m_StateSends = 0;
    MessageObserver m_Observer = nullptr;
    void* m_ObserverContext = nullptr;
    AssetToPrefab m_AssetToPrefab;
    std::map<int32_t, GUID> m_PrefabToAsset;
    std::vector<NetworkView*> m_SyncViews;
    std::vector<NetworkView*> m_NonSyncViews;
    std::vector<NetworkView*> m_AllViews;
    std::vector<BufferedRPC> m_RPCBuffer;
    size_t m_RPCBufferBytes = 0;
    bool m_UseNAT = false;
    int32_t m_MaxConnections = 0;
    NetKit::SystemAddress m_FacilitatorAddress{0xFFFFFFFFu, 50005};
    std::string m_FacilitatorHost;
    std::string m_ProxyHost;
    std::string m_TesterHost;
    NetKit::SystemAddress m_OldFacilitatorAddress;
    NetKit::SystemAddress m_OldMasterServerAddress;
    MasterServerInterface* m_MasterServer = nullptr;
    NetKit::NatPunchthroughClient m_NATClient;
    NetKit::NetworkGUID m_NATTarget;
    bool m_NATConnectPending = false;
    uint64_t m_NATConnectStart = 0;
    NetKit::SystemAddress m_ProxyAddress{0xFFFFFFFFu, kDefaultProxyPort};
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    NetKit::SystemAddress m_TesterAddress{0xFFFFFFFFu, kDefaultTesterPort};
    std::unique_ptr<ConnectionTester> m_Tester;
    int32_t m_TesterStatus = -1;
    Thread m_PingThread;
    std::deque<PingTime*> m_PingQueue;
};

// A peer from the peer factory: what the managers of the class factory run on.
std::unique_ptr<NetKit::NetworkPeer> CreateNetworkManagerPeer();

// Where the managers made by the class factory get their peer; null restores
// ENet on loopback.
using NetworkPeerFactory = std::unique_ptr<NetKit::NetworkPeer> (*)();
void SetNetworkPeerFactory(NetworkPeerFactory factory);

NetworkManager* GetNetworkManagerPtr();

// Gives the object model the network's classes; before the class tables are
// built.
void RegisterNetworkClasses();
