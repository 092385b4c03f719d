/*
 * Runs one end of a multiplayer session over a network peer: it starts a server or connects as a
 * client, directly, through a relay proxy or after a NAT punch-through. NetworkUpdate drives it
 * each frame: it drains received packets, gives those from the master server to
 * MasterServerInterface, dispatches the rest by identifier byte, then sends view state. Handlers
 * take their input from m_CurrentPacket, which is set only while a packet is processed. A client
 * joins in two steps: an accepted connection makes it send a request, and the server's
 * RegisterPlayer answers with a player ID and view-ID batches, which HandleClientInit takes before
 * the client counts as connected. m_Players is the shared record of the other ends and decides
 * whose messages are accepted, while Disconnect ends the session and returns its state to idle
 * through ResetState.
 */
#include "Runtime/Network/NetworkManager.h"
#include <climits>
#include <cmath>
#include <set>
#include <type_traits>
#include "Platform/NetworkKit/EnetPeer.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Mono/ScriptMessageCache.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Ping.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

using NetKit::BitStream;
using NetKit::SystemAddress;

namespace
{
// A client writes this into its direct initialisation request. The server reads it and logs it in
// RegisterPlayer, and no branch there depends on its value.
constexpr int32_t kProtocolVersion = 1;
// The pseudo class of an int32 message argument.
constexpr int kIntArgument = 100000;

// Shared by the connects to servers, proxies and facilitators in this file, so a change here
// alters the retry behaviour of all of them.
NetKit::ConnectOptions DefaultConnect()
{
    return NetKit::ConnectOptions{12, 500};
}

// Null selects the ENet peer. The pointer is read each time a peer is made, so setting it later
// leaves existing peers as they are.
NetworkPeerFactory g_PeerFactory = nullptr;


// An asset GUID as stored: four unsigned words.
struct TransferredGUID
{
    // The words are four separate fields, not an array, so each is transferred under its own name,
    // and a reader has to take them in the same order.
    uint32_t data[4] = {0, 0, 0, 0};
    static const char* GetTypeString() { return "GUID"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};

struct PrefabPair
{
    TransferredGUID first;
    PPtr<GameObject> second;
    static const char* GetTypeString() { return "pair"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The prefab map as stored: a count, then (GUID, reference) pairs in key order.
struct PrefabMapField
{
    // Filled only for the length of one transfer. The lasting map is m_AssetToPrefab, which
    // TransferFields copies into and out of this vector.
    std::vector<PrefabPair> pairs;
    static const char* GetTypeString() { return "map"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.TransferVector(pairs);
    }
};
} // namespace

std::unique_ptr<NetKit::NetworkPeer> CreateNetworkManagerPeer()
{
    return g_PeerFactory != nullptr ? g_PeerFactory() : NetKit::CreateEnetPeer();
}

void SetNetworkPeerFactory(NetworkPeerFactory factory)
{
    g_PeerFactory = factory;
}

NetworkManager* GetNetworkManagerPtr()
{
    Object* manager = GetManagerTable().GetManagerIfExists(kNetworkManagerSlot);
    if (manager == nullptr || manager->GetClassID() != NetworkManager::kClassID || IsStandInClass(NetworkManager::kClassID))
        return nullptr;
    return static_cast<NetworkManager*>(manager);
}

namespace
{
// Every script method with the RPC attribute the script caches have seen: a
// manager made later registers them too.
std::set<std::string>& KnownScriptRPCs()
{
    // Built on first use, so the set exists whenever the hook or a manager's constructor first
    // asks for it.
    static std::set<std::string> names;
    return names;
}

void OnScriptRPCMethod(const char* name)
{
    // The name is stored whether or not a manager exists. The set drops a repeated name, but an
    // existing manager is still asked to register it on each call.
    KnownScriptRPCs().insert(name);
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RegisterScriptRPC(name);
}

void InstallScriptRPCHook()
{
    SetRPCMethodCallback(&OnScriptRPCMethod);
}

void RemoveScriptRPCHook()
{
    // The callback goes before the names, so nothing refills the set afterwards. A manager made
    // after this registers only the internal RPCs until the hook is installed and methods are seen
    // again.
    SetRPCMethodCallback(nullptr);
    KnownScriptRPCs().clear();
}
} // namespace

void RegisterNetworkClasses()
{
    // The script RPC hook has no class of its own, so it is installed and removed with
    // NetworkView's class.
    RegisterEngineClasses({EngineClass<NetworkManager>(), EngineClass<MasterServerInterface>(),
                           EngineClass<NetworkView>({.initialize = &InstallScriptRPCHook, .cleanup = &RemoveScriptRPCHook})});
}

NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Peer(CreateNetworkManagerPeer())
{
    RegisterInternalRPCs();
    for (const std::string& name : KnownScriptRPCs())
        RegisterScriptRPC(name.c_str());
    // Ends in ResetState, so a new manager starts from the same idle values as one that has just
    // left a session.
    Disconnect(0, true);
}

// The manager takes ownership of the peer. It must not be null, because Disconnect at the end of
// this constructor already calls it.
NetworkManager::NetworkManager(std::unique_ptr<NetKit::NetworkPeer> peer)
    : GlobalGameManager(kMemNetwork, kCreateObjectDefault), m_Peer(std::move(peer))
{
    RegisterInternalRPCs();
    for (const std::string& name : KnownScriptRPCs())
        RegisterScriptRPC(name.c_str());
    Disconnect(0, true);
}

// One body serves loading, saving and reference remapping. The branches are chosen at compile time
// by the type of the transfer, so each direction gets only the steps it needs.
template<class TransferFunction>
void NetworkManager::TransferFields(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        // Only the prefab references are visited.
        for (auto& entry : m_AssetToPrefab)
            transfer.Transfer(entry.second, "second");
    }
    else
    {
        transfer.Transfer(m_DebugLevel, "m_DebugLevel");
        transfer.Transfer(m_Sendrate, "m_Sendrate");
        PrefabMapField field;
        // A read starts from an empty field. The other transfers need the current entries copied
        // in first, since they pass through the temporary vector and not through the map itself.
        if constexpr (!std::is_same_v<TransferFunction, BinaryReadTransfer>)
            for (const auto& [guid, prefab] : m_AssetToPrefab)
            {
                PrefabPair pair;
                for (int i = 0; i < 4; ++i)
                    pair.first.data[i] = guid.data[i];
                pair.second = prefab;
                field.pairs.push_back(pair);
            }
        transfer.Transfer(field, "m_AssetToPrefab");
        if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        {
            // What was read replaces the old entries and is not merged with them. The reverse
            // index m_PrefabToAsset is not touched here: AwakeFromLoad rebuilds it once loading is
            // done.
            m_AssetToPrefab.clear();
            for (const PrefabPair& pair : field.pairs)
            {
                GUID guid;
                for (int i = 0; i < 4; ++i)
                    guid.data[i] = pair.first.data[i];
                m_AssetToPrefab.emplace(guid, pair.second);
            }
        }
    }
}

TEVLO_IMPLEMENT_TRANSFERS(NetworkManager);

// Has to run after the fields are read, because FindPrefabGUID searches only the index that is
// built here.
void NetworkManager::AwakeFromLoad(int awakeMode)
{
    GlobalGameManager::AwakeFromLoad(awakeMode);
    RebuildPrefabMap();
}

// Derives the index from prefab instance ID to GUID. It has to run after m_AssetToPrefab is
// replaced, or lookups keep answering from the old entries.
void NetworkManager::RebuildPrefabMap()
{
    m_PrefabToAsset.clear();
    // In key order: a prefab listed twice keeps its first GUID.
    for (const auto& [guid, prefab] : m_AssetToPrefab)
        m_PrefabToAsset.emplace(prefab.GetInstanceID(), guid);
}

void NetworkManager::SetAssetToPrefab(const AssetToPrefab& prefabs)
{
    m_AssetToPrefab = prefabs;
    RebuildPrefabMap();
}

// On a miss guid is left as the caller passed it, so only the returned bool tells whether it may
// be used.
bool NetworkManager::FindPrefabGUID(int prefabInstanceID, GUID& guid) const
{
    auto it = m_PrefabToAsset.find(prefabInstanceID);
    if (it == m_PrefabToAsset.end())
        return false;
    guid = it->second;
    return true;
}

NetworkManager::~NetworkManager()
{
    // Joins the ping thread before any member it could depend on is destroyed.
    m_PingThread.WaitForExit(false);
    // Each ping still queued holds the reference QueuePing took, which is given back here. One
    // that was already started has left the queue and is not in this loop.
    for (PingTime* ping : m_PingQueue)
        ping->Release();
    m_PingQueue.clear();
    // Only a linked master server interface keeps a pointer back to this manager. The one found
    // through its slot is not told.
    if (m_MasterServer != nullptr)
        m_MasterServer->SetNetworkManager(nullptr);
    // Walks a copy, so the loop stays valid if ForgetManager makes the view leave m_AllViews.
    for (NetworkView* view : std::vector<NetworkView*>(m_AllViews))
        view->ForgetManager(this);
    if (m_Peer != nullptr)
        m_Peer->Shutdown(0, 0, NetKit::kPriorityLow);
}

// Puts the view in exactly one of the two send lists and also in m_AllViews. The lists hold plain
// pointers and no duplicate check is made, so each view is to be added once and removed before it
// is destroyed.
void NetworkManager::AddView(NetworkView& view, bool synchronised)
{
    (synchronised ? m_SyncViews : m_NonSyncViews).push_back(&view);
    m_AllViews.push_back(&view);
}

// Looks through all three lists, so the caller need not know whether the view was added as
// synchronised. A view that is in none of them is ignored.
void NetworkManager::RemoveView(NetworkView& view)
{
    for (std::vector<NetworkView*>* list : {&m_SyncViews, &m_NonSyncViews, &m_AllViews})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (*it == &view)
            {
                // The erase invalidates the iterator, so the inner loop has to end here. One entry
                // per list is removed.
                list->erase(it);
                break;
            }
}

// A linear search, synchronised views first. A miss is logged here as an error, so this is not a
// quiet way to test whether a view exists.
NetworkView* NetworkManager::FindView(const NetworkViewID& viewID) const
{
    for (const std::vector<NetworkView*>* list : {&m_SyncViews, &m_NonSyncViews})
        for (NetworkView* view : *list)
            if (view->GetViewID() == viewID)
                return view;
    NetworkError(FormatString("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str()));
    return nullptr;
}

bool NetworkManager::IsViewIDMine(const NetworkViewID& viewID) const
{
    // The own ID is 0 on a server, the number the server assigned on a client, and -1 after
    // ResetState.
    return GetViewIDOwner(viewID) == m_OwnPlayerID;
}

int32_t NetworkManager::GetViewIDOwner(const NetworkViewID& viewID) const
{
    return m_ViewIDAllocator.FindOwner(viewID);
}

// Maps a level to one of the three log methods, which then filter by m_DebugLevel. With a debug
// level of 1, levels 0 and 1 are shown and level 2 is dropped.
void NetworkManager::LogAtLevel(int level, const std::string& text) const
{
    if (level <= 0)
        NetworkError(text);
    else if (level == 1)
        NetworkInfo(text);
    else
        NetworkLog(text);
}

void NetworkManager::NetworkError(const std::string& text) const
{
    // A negative debug level silences these errors as well. Messages that must appear at every
    // level call ErrorString directly.
    if (m_DebugLevel >= 0)
        ErrorString(text);
}

void NetworkManager::NetworkInfo(const std::string& text) const
{
    if (m_DebugLevel >= 1)
        LogString(text);
}

void NetworkManager::NetworkLog(const std::string& text) const
{
    if (m_DebugLevel >= 2)
        LogString(text);
}

void NetworkManager::SendMessageToEveryone(const MessageDescriptor& message, bool hasArgument, int32_t argument)
{
    // An observer replaces delivery: while one is set it gets the message's name and argument, and
    // no game object receives the message.
    if (m_Observer != nullptr)
    {
        m_Observer(m_ObserverContext, message.name, hasArgument, argument);
        return;
    }
    // Stays default-constructed for a message without an argument. Otherwise the pseudo class
    // marks the stored value as a plain integer.
    MessageData data;
    if (hasArgument)
        data = MessageData(kIntArgument, intptr_t(argument));
    SendMessageToAllActiveGameObjects(message, data);
}

void NetworkManager::SetSendrate(float rate)
{
    m_Sendrate = rate;
}

uint16_t NetworkManager::GetOwnPort() const
{
    // Answers 0 while the peer is not running.
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

bool NetworkManager::HasIncomingPassword() const
{
    return !m_Peer->GetIncomingPassword().empty();
}

bool NetworkManager::StartServer(int connections, uint16_t port)
{
    // A peer that is already active is refused, also when it runs as a client, so a session has to
    // be ended with Disconnect before a server can start. On failure no member here has changed.
    if (m_Peer->IsActive() || !m_Peer->Startup(connections, port))
        return false;
    m_PeerType = kServer;
    // The server is player 0. Clients get theirs from ++m_HighestPlayerID, which counts up from 0
    // after a reset, so the first client is player 1.
    m_OwnPlayerID = 0;
    // One bit per group, so all 32 groups are sent until some are switched off.
    m_SendGroups = 0xFFFFFFFFu;
    m_MaxConnections = connections;
    // Keeps the current batch size and starts the IDs afresh. Both player arguments are 0 because
    // the server is also the owner here; a client passes two different IDs in HandleClientInit.
    m_ViewIDAllocator.Reset(m_ViewIDAllocator.batchSize, m_MinimumAllocatableViewIDs, 0, 0);
    return true;
}

namespace
{
// An unset address keeps its port; only the address itself is looked up.
bool ResolveHostAddress(SystemAddress& address, const std::string& host, const char* message)
{
    // 0xFFFFFFFF stands for an address that is not looked up yet. Once resolved it is kept, so
    // later calls return here without another lookup until NetworkOnApplicationQuit sets the
    // marker again.
    if (address.binaryAddress != 0xFFFFFFFFu)
        return true;
    uint32_t resolved = 0;
    // A lookup that yields the marker value itself counts as a failure, because storing it would
    // leave the address looking unset.
    if (host.empty() || !NetKit::ResolveHostAddress(host, resolved) || resolved == 0xFFFFFFFFu)
    {
        ErrorString(message);
        return false;
    }
    address.binaryAddress = resolved;
    return true;
}
} // namespace

bool NetworkManager::ResolveFacilitatorAddress()
{
    return ResolveHostAddress(m_FacilitatorAddress, m_FacilitatorHost,
                              "Cannot resolve facilitator address, make sure you are connected to the internet before "
                              "using NAT punchthrough.");
}

bool NetworkManager::ResolveProxyAddress()
{
    return ResolveHostAddress(m_ProxyAddress, m_ProxyHost,
                              "Cannot resolve proxy address, make sure you are connected to the internet before "
                              "connecting to a server.");
}

bool NetworkManager::ResolveTesterAddress()
{
    return ResolveHostAddress(m_TesterAddress, m_TesterHost,
                              "Cannot resolve connection tester address, make sure you are connected to the internet "
                              "before testing the connection.");
}

// Returns 0 once the request is sent, -2 when the proxy cannot be resolved or asked, and -3 for
// the other failures. 0 does not mean connected: the role stays disconnected until
// HandleConnectionAccepted and then HandleClientInit have run.
int NetworkManager::Connect(const std::string& address, int port, const std::string& password)
{
    // HandleConnectionAccepted refuses an acceptance unless this is set, so it has to be set
    // before the request goes out.
    m_ConnectingAsClient = true;
    // A connect ends the use of NAT: when a punch-through ran, it is what
    // brought this client here.
    if (m_NATClient.IsAttached())
        m_NATClient.Detach();
    m_UseNAT = false;
    // The peer may already be running, as when a NAT handler calls this on the peer that did the
    // punch-through. It is then used as it is and not started again.
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0))
    {
        ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                    "connections.");
        return -3;
    }
    if (m_UseProxy)
    {
        // The proxy joins this client to the server named here.
        uint32_t server = 0;
        // The port is checked while it is still an int. Cast first, 65536 would become 0 and pass
        // as a different port.
        if (port < 0 || port > 65535 || !NetKit::ResolveHostAddress(address, server))
        {
            ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                        "existing connections.");
            return -3;
        }
        if (!ResolveProxyAddress() ||
            !m_Peer->Connect(m_ProxyAddress.ToString(false), m_ProxyAddress.port, m_ProxyPassword, DefaultConnect()))
        {
            ErrorString(FormatString("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
            return -2;
        }
        NetworkInfo(FormatString("Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str()));
        // Holds the real server for now, since HandleConnectionAccepted writes it into the request
        // to the proxy. HandleClientInit later replaces it with the proxy's own address.
        m_ServerAddress = SystemAddress{server, uint16_t(port)};
        if (!password.empty())
            m_ConnectPassword = password;
        NetworkInfo("Running as client. No player ID set yet.");
        return 0;
    }
    // Unlike the proxy path, this one does not set m_ServerAddress. HandleConnectionAccepted fills
    // it in from the system that answers.
    if (port < 0 || port > 65535 || !m_Peer->Connect(address, uint16_t(port), password, DefaultConnect()))
    {
        ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                    "connections.");
        return -3;
    }
    // Kept for the NAT handlers, which connect again with it. They pass this very member as the
    // argument, so clearing the member earlier in this method would empty password too.
    m_ConnectPassword = password;
    NetworkInfo("Running as client. No player ID set yet.");
    return 0;
}

// Clears what belongs to one session and leaves the peer, the NAT and proxy settings and the debug
// level alone. The view-ID allocator is not reset here either: StartServer and HandleClientInit do
// that when the next session begins.
void NetworkManager::ResetState()
{
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    // With no group bit set SendStates skips every view. Starting a server or finishing a join
    // turns all groups on again.
    m_SendGroups = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = NetKit::kUnassignedSystemAddress;
    m_ConnectPassword.clear();
    m_OwnPlayerID = -1;
    m_HighestPlayerID = 0;
    // Lies before the peer's clock starts, so the first send is not held back at ordinary rates:
    // at a rate of 10 it is due after -1.0 + 0.1 = -0.9 seconds.
    m_LastSendTime = -1.0;
    m_InitIndices.clear();
    m_NATConnectPending = false;
    m_RPCBuffer.clear();
    m_RPCBufferBytes = 0;
    for (NetworkView* view : m_AllViews)
        view->ClearInitialState();
}

// Attaches the NAT client to the peer while NAT is wanted. The client gets a plain pointer, so the
// peer has to outlive the attachment.
void NetworkManager::SetUseNAT(bool use)
{
    m_UseNAT = use;
    if (use)
        m_NATClient.Attach(m_Peer.get());
    else
        m_NATClient.Detach();
}

void NetworkManager::SetNATConnectPending(bool pending)
{
    m_NATConnectPending = pending;
    // Kept in whole seconds, the unit in which NetworkUpdate checks for the timeout.
    m_NATConnectStart = m_Peer->GetTimeMS() / 1000u;
}

void NetworkManager::QueuePing(PingTime* ping)
{
    if (ping == nullptr)
        return;
    // The queue holds its own reference, so the caller may release the ping at once.
    ping->Retain();
    m_PingQueue.push_back(ping);
}

void NetworkManager::SetConnectionTester(std::unique_ptr<ConnectionTester> tester)
{
    m_Tester = std::move(tester);
    // -1 until the new tester is first updated, so a result from the previous one is not reported
    // for it. Passing null removes the tester.
    m_TesterStatus = -1;
}

// Holds only while a packet is being processed. Both forms of an unset proxy are excluded: the
// unassigned address, and the 0xFFFFFFFF marker that still carries a port. Without this a packet
// could match a proxy that was never set.
bool NetworkManager::IsFromProxy() const
{
    return m_CurrentPacket != nullptr && !m_ProxyAddress.IsUnassigned() &&
           m_ProxyAddress.binaryAddress != 0xFFFFFFFFu && m_CurrentPacket->systemAddress == m_ProxyAddress;
}

bool NetworkManager::SendToPlayer(const NetworkPlayerEntry& player, const BitStream& stream,
                                  NetKit::PacketPriority priority, NetKit::PacketReliability reliability)
{
    if (!player.relayedThroughProxy)
        return m_Peer->Send(stream, priority, reliability, 0, player.address, false);
    // This peer has no connection of its own to a relayed player. The message therefore goes to
    // the proxy, prefixed with an identifier and the player's address so that the proxy knows
    // where to pass it on.
    BitStream wrapped;
    wrapped.Write(uint8_t(kNetMsgProxyRelayToClient));
    NetKit::WriteSystemAddress(wrapped, player.address);
    // Copies by bits, because a stream may end in the middle of a byte and padding it would change
    // the message.
    wrapped.WriteBitsFrom(stream.GetData(), stream.GetNumberOfBitsUsed());
    return m_Peer->Send(wrapped, priority, reliability, 0, m_ProxyAddress, false);
}

// Both routes use reliable ordered delivery on channel 0. The relayed one names the proxy as the
// destination and passes the player's address along inside the call.
bool NetworkManager::RPCToPlayer(const char* name, const BitStream& stream, NetKit::PacketPriority priority,
                                 const NetworkPlayerEntry& player, const uint64_t* timestamp)
{
    if (!player.relayedThroughProxy)
        return m_Peer->RPC(name, stream, priority, NetKit::kReliableOrdered, 0, player.address, false, timestamp);
    return m_Peer->RPCThroughProxy(name, stream, priority, NetKit::kReliableOrdered, 0, m_ProxyAddress,
                                   kNetMsgProxyRelayToClient, player.address, timestamp);
}

MasterServerInterface* NetworkManager::GetMasterServer() const
{
    // A linked interface wins over the one in the manager slot. The result can be null, so callers
    // check it.
    return m_MasterServer != nullptr ? m_MasterServer : GetMasterServerInterfacePtr();
}

void NetworkManager::ChangeFacilitator(const SystemAddress& address)
{
    // Copied, because m_FacilitatorAddress is overwritten below while the old value is still
    // needed. The connection state is likewise read before the close changes it.
    const SystemAddress current = m_FacilitatorAddress;
    const bool wasConnected = m_Peer->IsActive() && m_Peer->GetConnectionState(current) == NetKit::kIsConnected;
    m_Peer->CloseConnection(current, true, 0, NetKit::kPriorityLow);
    // Lets HandleDisconnection recognise the old facilitator's goodbye on a server, so that it is
    // not taken for a lost player.
    m_OldFacilitatorAddress = current;
    // Set before the connect, since HandleConnectionAccepted compares the sender with this field.
    // A new connection is made only if the old one was up.
    m_FacilitatorAddress = address;
    if (wasConnected &&
        !m_Peer->Connect(address.ToString(false), address.port, "", DefaultConnect()))
        ErrorString("Internal problem connecting to new facilitator address");
}

void NetworkManager::Disconnect(int blockMs, bool resetPasswords)
{
    // Comes before the shutdown because the registration with the master server runs over this
    // same peer, which cannot send once it is closed.
    if (MasterServerInterface* masterServer = GetMasterServer())
    {
        masterServer->UnregisterHost();
        masterServer->DisconnectQueryPeer();
    }
    // Read before ResetState clears the role. It also keeps the constructors, which come through
    // here with no session, from announcing a disconnect.
    const bool wasRunning = m_PeerType == kServer || m_PeerType == kClient;
    m_Peer->Shutdown(blockMs, 0, NetKit::kPriorityLow);
    // Sent after the shutdown but before ResetState, so scripts that handle it still find the old
    // role and player list.
    if (wasRunning)
        SendMessageToEveryone(kOnDisconnectedFromServer, true, NetKit::kIdDisconnectionNotification);
    // The incoming password lives in the peer, not in the fields ResetState clears, so with false
    // it carries over to the next server.
    if (resetPasswords)
        m_Peer->SetIncomingPassword("");
    ResetState();
}

void NetworkManager::NetworkOnApplicationQuit()
{
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    SetUseNAT(false);
    // The marker address makes the next use look the host up again, also if the previous address
    // was set by hand. The same goes for the tester and the proxy below.
    m_FacilitatorAddress = SystemAddress{0xFFFFFFFFu, kDefaultFacilitatorPort};
    m_TesterAddress = SystemAddress{0xFFFFFFFFu, kDefaultTesterPort};
    m_MaxConnections = 0;
    m_Tester.reset();
    m_TesterStatus = -1;
    m_PingThread.WaitForExit(false);
    m_ProxyAddress = SystemAddress{0xFFFFFFFFu, kDefaultProxyPort};
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

int32_t NetworkManager::GetPlayerID(const SystemAddress& address) const
{
    const NetworkPlayerEntry* entry = FindPlayer(address);
    // -1 stands for an address that is not in the player list.
    return entry != nullptr ? entry->playerID : -1;
}

SystemAddress NetworkManager::GetPlayerAddress(int32_t playerID) const
{
    for (const NetworkPlayerEntry& entry : m_Players)
        if (entry.playerID == playerID)
            return entry.address;
    return NetKit::kUnassignedSystemAddress;
}

// The pointer leads into m_Players, so it is good only until an entry is added or removed. Code
// that may trigger either has to search again.
const NetworkPlayerEntry* NetworkManager::FindPlayer(const SystemAddress& address) const
{
    for (const NetworkPlayerEntry& entry : m_Players)
        if (entry.address == address)
            return &entry;
    return nullptr;
}

bool NetworkManager::MayReceiveGroup(const SystemAddress& address, int group) const
{
    const NetworkPlayerEntry* entry = FindPlayer(address);
    // The range check comes before the shift, since shifting by a negative count or by 32 is
    // undefined. Group 5 tests bit 0x20. An address that is not a player may use no group, which
    // also turns away its state updates.
    return entry != nullptr && group >= 0 && group < 32 && (entry->receiveGroups & (1u << group)) != 0;
}

bool NetworkManager::MaySendGroup(const SystemAddress& address, int group) const
{
    const NetworkPlayerEntry* entry = FindPlayer(address);
    // Unlike MayReceiveGroup, an unknown address is reported here before it is refused.
    if (entry == nullptr)
    {
        NetworkInfo(FormatString("NetworkPlayer instance not found for address %s, probably not connected",
                                 address.ToString().c_str()));
        return false;
    }
    return group >= 0 && group < 32 && (entry->sendGroups & (1u << group)) != 0;
}

void NetworkManager::NetworkUpdate()
{
    m_CurrentPacket = nullptr;
    // Both sides are whole seconds, so the real wait is from just over 5 up to 6 seconds. Begun at
    // 10900 ms it is stored as 10 and ends at 16000 ms, when 16 > 15.
    if (m_NATConnectPending && m_Peer->GetTimeMS() / 1000u > m_NATConnectStart + 5u)
    {
        m_NATConnectPending = false;
        NetworkError("Unable to connect internally to NAT target(s), no response.");
        SendMessageToEveryone(kOnFailedToConnect, true, -5);
    }
    if (m_Tester != nullptr)
        m_TesterStatus = m_Tester->Update();
    // One ping runs at a time, and the others wait in the queue in the order they came.
    if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
    {
        // The last ping's thread has ended: join it before the next starts.
        m_PingThread.WaitForExit(false);
        PingTime* ping = m_PingQueue.front();
        m_PingQueue.pop_front();
        m_PingThread.Run(&PingThreadMain, ping);
    }
    // A flood waits for later frames instead of holding this one.
    for (int handled = 0; handled < kMaxPacketsPerFrame && m_MessageQueueRunning && m_Peer->IsActive(); ++handled)
    {
        // The loop condition is tested again before each packet, because the handling of one may
        // pause the message queue or shut the peer down. Packets not yet received then stay with
        // the peer.
        NetKit::Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        MasterServerInterface* masterServer = GetMasterServer();
        // The registration uses this peer, so the master server's answers arrive among the
        // players' packets and have to be picked out by address before the general dispatch.
        if (masterServer != nullptr && masterServer->IsMasterServerAddress(packet->systemAddress))
            masterServer->ProcessPacket(*packet);
        else
            ProcessPacket(*packet);
        // The packet belongs to the peer and is given back here after handling. A handler must not
        // keep a pointer into its data.
        m_Peer->DeallocatePacket(packet);
    }
    m_CurrentPacket = nullptr;
    // A handler may have ended the session during the loop, in which case there is nobody to send
    // state to.
    if (!m_Peer->IsActive())
        return;
    SendStates();
}

void NetworkManager::SendStates()
{
    // The rule itself says what odd rates do: 0 or not a number never sends,
    // a negative or infinite rate sends every frame.
    const double now = double(m_Peer->GetTimeMS()) / 1000.0;
    // The next send is timed from this frame, not from when it was due, so the real rate falls to
    // whole frames. A rate of 20 needs more than 50 ms: at a steady 30 frames a second that is
    // every second frame, about 15 sends.
    if (now > m_LastSendTime + 1.0 / double(m_Sendrate) && !m_Players.empty())
    {
        // Counts rounds of sending, not views or packets. It rises even if every view is skipped
        // below.
        ++m_StateSends;
        const SystemAddress own = m_Peer->GetInternalID();
        // A copy, so that a view added or removed while state is being sent does not disturb the
        // loop.
        for (NetworkView* view : std::vector<NetworkView*>(m_SyncViews))
        {
            const int group = view->GetGroup();
            // The bounds are tested first because the shift is defined only for 0 to 31.
            if (group < 0 || group > 31 || (m_SendGroups & (1u << uint32_t(group))) == 0)
                continue;
            if (m_PeerType == kClient)
            {
                // A client sends only the views it owns, and only to the server. m_ServerAddress
                // is the proxy's address when the session is relayed.
                if (view->GetOwnerAddress() == own)
                    view->SendState(m_ServerAddress, false);
            }
            else if (m_PeerType == kServer)
                view->SendToAllButOwner();
        }
        m_LastSendTime = now;
    }
}

void NetworkManager::ProcessPacket(const NetKit::Packet& packet)
{
    // Has to come before the first byte is read.
    if (packet.length == 0)
    {
        NetworkError(FormatString("Received an empty packet from %s", packet.systemAddress.ToString().c_str()));
        return;
    }
    uint8_t identifier = packet.data[0];
    // A timestamped packet has the timestamp identifier in byte 0, eight bytes of time, and the
    // real identifier in byte 9, so it needs at least 10 bytes. A shorter one keeps the timestamp
    // identifier and ends up as an unhandled message.
    if (identifier == NetKit::kIdTimestamp && packet.length > 9)
        identifier = packet.data[9];
    m_CurrentPacket = &packet;
    ProcessPacket(identifier);
    // The pointer must not outlast this call, as the caller returns the packet to the peer
    // straight afterwards.
    m_CurrentPacket = nullptr;
}

// Needs m_CurrentPacket to be set. A case that breaks out of the switch, such as a server-only
// message on a client, shares the unhandled-message error at the end, while a case that returns
// has dealt with the packet.
void NetworkManager::ProcessPacket(uint8_t identifier)
{
    const NetKit::Packet& packet = *m_CurrentPacket;
    // Formatted only for the lines that name it.
    const auto sender = [&packet] { return packet.systemAddress.ToString(); };
    switch (identifier)
    {
    case NetKit::kIdInternalPing:
        return;
    case NetKit::kIdRemoteProcedureCall:
    {
        // Gets the whole packet, timestamp included. An empty string means the call went through.
        const std::string error = m_Peer->DispatchRPC(packet.data, packet.length, packet.systemAddress);
        if (!error.empty())
            NetworkError(error);
        return;
    }
    case NetKit::kIdConnectionRequestAccepted:
        HandleConnectionAccepted();
        return;
    case NetKit::kIdConnectionAttemptFailed:
        ErrorString(FormatString("The connection request to %s failed. Are you sure the server can be connected to?",
                                 sender().c_str()));
        // Scripts receive the packet's identifier as the reason for the failure, and the cases
        // below do the same.
        SendMessageToEveryone(kOnFailedToConnect, true, identifier);
        return;
    case NetKit::kIdAlreadyConnected:
        NetworkError(FormatString("Failed to connect to %s because this system is already connected. This can occur "
                                  "when the network connection is disconnected too quickly for the remote system to "
                                  "receive the disconnect notification, for example when using Network.Disconnect(0).",
                                  sender().c_str()));
        SendMessageToEveryone(kOnFailedToConnect, true, identifier);
        return;
    case NetKit::kIdNewIncomingConnection:
        // Tested before the role, so a tester's probe is not closed as an unexpected connection
        // when no server is running.
        if (packet.systemAddress == m_TesterAddress)
        {
            // The tester reached this server from outside.
            if (m_Tester != nullptr && m_Tester->IsTesting())
            {
                m_Tester->FinishWith(ConnectionTester::kPublicIPIsConnectable);
                m_TesterStatus = ConnectionTester::kPublicIPIsConnectable;
            }
            return;
        }
        // A connection alone makes no player. The entry is created when the client's
        // initialisation request arrives.
        if (m_PeerType == kServer)
            NetworkInfo(FormatString("New connection established (%s)", sender().c_str()));
        else
        {
            m_Peer->CloseConnection(packet.systemAddress, true, 0, NetKit::kPriorityLow);
            NetworkError("New incoming connection but not a server.");
        }
        return;
    case NetKit::kIdNoFreeIncomingConnections:
        ErrorString("The system we attempted to connect to is not accepting new connections.");
        SendMessageToEveryone(kOnFailedToConnect, true, identifier);
        return;
    case NetKit::kIdDisconnectionNotification:
    case NetKit::kIdConnectionLost:
        HandleDisconnection(identifier);
        return;
    case NetKit::kIdRSAPublicKeyMismatch:
        ErrorString("We preset an RSA public key which does not match what the system we connected to is using.");
        SendMessageToEveryone(kOnFailedToConnect, true, identifier);
        return;
    case NetKit::kIdConnectionBanned:
        ErrorString("We are banned from the system we attempted to connect to.");
        SendMessageToEveryone(kOnFailedToConnect, true, identifier);
        return;
    case NetKit::kIdInvalidPassword:
        if (packet.systemAddress == m_ProxyAddress)
            ErrorString("The proxy server is using a password and has refused our connection because we did not set it "
                        "correctly.");
        else
            ErrorString("The remote system is using a password and has refused our connection because we did not set the "
                        "correct password.");
        SendMessageToEveryone(kOnFailedToConnect, true, identifier);
        return;
    case NetKit::kIdModifiedPacket:
        ErrorString("A packet has been tampered with in transit.");
        return;
    case kNetMsgStateUpdate:
    case kNetMsgInitialState:
        // HandleStateMessage reads from m_Scratch and not from the packet, so HandleProxyRelayed
        // can give it the inner message of a relayed one.
        m_Scratch = BitStream(packet.data, packet.length);
        HandleStateMessage(packet.systemAddress);
        return;
    case NetKit::kIdPong:
        HandlePong();
        return;
    case NetKit::kIdNatTargetNotConnected:
    case NetKit::kIdNatConnectionToTargetLost:
    case NetKit::kIdNatPunchthroughFailed:
    case NetKit::kIdNatPunchthroughSucceeded:
        HandleNATResult(identifier);
        return;
    case kNetMsgProxyRelayed:
        if (m_PeerType != kServer)
            break;
        HandleProxyRelayed();
        return;
    case kNetMsgProxyServerInit:
        if (m_PeerType != kServer)
            break;
        HandleProxyServerInit();
        return;
    case kNetMsgClientInit:
        HandleClientInit();
        return;
    case kNetMsgClientInitRequest:
        HandleClientInitRequest();
        return;
    case kNetMsgRemoveRPCs:
        if (m_PeerType != kServer)
            break;
        HandleRemoveRPCs();
        return;
    default:
        break;
    }
    NetworkError(FormatString("Unhandled message %d from %s", int(identifier), sender().c_str()));
}

// Sorts an acceptance by who sent it: the facilitator, the proxy of a server, or the system this
// client wants to join. The order matters, because a facilitator must not be taken for the game
// server.
void NetworkManager::HandleConnectionAccepted()
{
    const NetKit::Packet& packet = *m_CurrentPacket;
    const SystemAddress from = packet.systemAddress;
    if (from == m_FacilitatorAddress)
    {
        NetworkInfo(FormatString("Connected to facilitator at %s\n", from.ToString().c_str()));
        // Reaching the facilitator is only the first half for a client, which now asks it to open
        // the way to the target. A server just stays connected so that others can be introduced to
        // it.
        if (m_UseNAT && m_PeerType != kServer)
        {
            NetworkInfo(FormatString("Doing NAT punch through to %s using %s\n", m_NATTarget.ToString().c_str(),
                                     from.ToString().c_str()));
            if (!m_NATClient.OpenNAT(m_NATTarget, from))
                NetworkError(FormatString("Failed to start the NAT punch through to %s", m_NATTarget.ToString().c_str()));
        }
        return;
    }
    if (from == m_ProxyAddress && m_PeerType == kServer)
    {
        if (!m_UseProxy)
        {
            ErrorString("Connected to proxy server but proxy support not enabled.");
            return;
        }
        BitStream init;
        init.Write(uint8_t(kNetMsgProxyServerInit));
        init.Write(int32_t(1));
        if (!m_Peer->Send(init, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, from, false))
            ErrorString("Failed to send server init to proxy server.");
        else
            NetworkInfo(FormatString("Sending init req. to proxy server at %s", from.ToString().c_str()));
        return;
    }
    // Only the server this client asked for becomes its server.
    if (m_PeerType != kDisconnected || !m_ConnectingAsClient)
    {
        NetworkError(FormatString("Unexpected connection acceptance from %s", from.ToString().c_str()));
        return;
    }
    // Asks to be let in. The role stays disconnected after this, because HandleClientInit accepts
    // its answer only in that state.
    BitStream request;
    if (m_UseProxy)
    {
        // The proxy was reached: it joins this client to the server.
        request.Write(uint8_t(kNetMsgProxyClientInitRequest));
        request.Write(int32_t(1));
        NetKit::WriteSystemAddress(request, m_ServerAddress);
        // A bit says whether a password follows. If one does, its length and then its bytes are
        // written, so an empty password costs a single bit.
        request.WriteBit(!m_ConnectPassword.empty());
        if (!m_ConnectPassword.empty())
        {
            request.Write(uint32_t(m_ConnectPassword.size()));
            request.WriteBytes(m_ConnectPassword.data(), m_ConnectPassword.size());
        }
        request.WriteBit(m_UseNAT);
        request.Write(int32_t(1));
        NetworkInfo(FormatString("Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str()));
    }
    else
    {
        // HandleClientInit accepts the initialisation only from this address, so it is recorded
        // before the request is sent.
        m_ServerAddress = from;
        request.Write(uint8_t(kNetMsgClientInitRequest));
        request.Write(kProtocolVersion);
    }
    if (!m_Peer->Send(request, NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0, from, false))
        ErrorString("Failed to send client init to server.");
    NetworkInfo(FormatString("Connected to %s\n", from.ToString().c_str()));
}

// Hands out the lowest free index and grows the list only when none is free: with used, free, used
// it gives 1, and with three used it gives 3. RemovePlayer frees an index again, so the numbers
// stay small, unlike player IDs.
int32_t NetworkManager::AllocateInitIndex()
{
    for (size_t i = 0; i < m_InitIndices.size(); ++i)
        if (!m_InitIndices[i])
        {
            m_InitIndices[i] = true;
            // Views are told about a reused index as well as a new one, since what they hold for
            // it may belong to the player who left.
            for (NetworkView* view : m_AllViews)
                view->OnNewPlayerIndex(int(i));
            return int32_t(i);
        }
    m_InitIndices.push_back(true);
    for (NetworkView* view : m_AllViews)
        view->OnNewPlayerIndex(int(m_InitIndices.size() - 1));
    return int32_t(m_InitIndices.size() - 1);
}

void NetworkManager::HandleClientInitRequest()
{
    const NetKit::Packet& packet = *m_CurrentPacket;
    if (m_PeerType != kServer)
    {
        NetworkError(FormatString("Unhandled message %d from %s", int(kNetMsgClientInitRequest),
                                  packet.systemAddress.ToString().c_str()));
        return;
    }
    // One handshake per connection: a repeat would add the player again.
    if (FindPlayer(packet.systemAddress) != nullptr)
    {
        NetworkError(FormatString("Ignored a repeated initialisation request from %s",
                                  packet.systemAddress.ToString().c_str()));
        return;
    }
    // Only a system the kit connected gets a player.
    if (m_Peer->GetConnectionState(packet.systemAddress) != NetKit::kIsConnected)
    {
        NetworkError(FormatString("Ignored an initialisation request from %s, which is not connected",
                                  packet.systemAddress.ToString().c_str()));
        return;
    }
    BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    int32_t version = 0;
    // Fails when the message ends too early, before any player has been created.
    if (!in.Read(version))
    {
        NetworkError(FormatString("Received a short initialisation request from %s",
                                  packet.systemAddress.ToString().c_str()));
        return;
    }
    // The last argument records that this player is reached directly, which is what SendToPlayer
    // and RPCToPlayer later go by.
    RegisterPlayer(packet.systemAddress, packet.guid.ToString(), version, false);
}

// Adds a player for both direct and relayed clients. The caller has already made sure that the
// address is not a player yet, as nothing here looks for a duplicate.
void NetworkManager::RegisterPlayer(const SystemAddress& address, const std::string& guid, int32_t version, bool relayed)
{
    const int32_t batchSize = m_ViewIDAllocator.batchSize;
    // Rounds up to whole batches: a minimum of 100 with batches of 50 gives 99 / 50 + 1 = 2, and
    // 101 gives 3. A minimum of 0 still gives 1, because -1 / 50 truncates to 0.
    const int32_t count = (m_MinimumAllocatableViewIDs - 1) / batchSize + 1;
    // Checked before anything is changed, so a refusal uses up no player ID, index or batch.
    if (count < 1 || count > kMaxBatchesPerMessage)
    {
        NetworkError("Too many view-ID batches for a new player.");
        return;
    }

    // Counts up for the whole session and does not go back when a player leaves, so an old ID
    // cannot come to mean somebody else.
    const int32_t playerID = ++m_HighestPlayerID;
    NetworkLog(FormatString("Network protocol version %d connected", version));
    NetworkPlayerEntry entry;
    entry.playerID = playerID;
    entry.initIndex = AllocateInitIndex();
    entry.address = address;
    entry.guid = guid;
    entry.relayedThroughProxy = relayed;
    if (relayed)
        NetworkInfo(FormatString("Registering new proxied client %s", address.ToString().c_str()));
    m_Players.push_back(entry);

    BitStream reply;
    // The order of these fields is the one HandleClientInit reads: identifier, a number it skips,
    // the server's ID, the new player's ID, batch size, batch count, then the batch indices. Both
    // ends have to change together.
    reply.Write(uint8_t(kNetMsgClientInit));
    reply.Write(int32_t(1));
    reply.Write(m_OwnPlayerID);
    reply.Write(playerID);
    reply.Write(batchSize);
    reply.Write(count);
    // The batches are reserved for the player as they are written, 32 bits each, which is the size
    // the client checks the count against.
    for (int32_t i = 0; i < count; ++i)
        reply.Write(m_ViewIDAllocator.AllocateBatchForPlayer(playerID));
    NetworkLog(FormatString("Allocated %d batches of size %d for player %d", count, batchSize, playerID));
    if (SendToPlayer(m_Players.back(), reply, NetKit::kPriorityHigh, NetKit::kReliableOrdered))
        NetworkInfo(FormatString("Sent initalization to player %d", playerID));
    else
        ErrorString("Failed to send initialization message to new client");
    // Follows the initialisation, because the client gets its own ID and its view IDs from that
    // message and needs them before other calls make sense.
    SendBufferedRPCs(m_Players.back());
    // Comes last, so scripts that react find the player listed and already initialised.
    SendMessageToEveryone(kOnPlayerConnected, true, playerID);
}

void NetworkManager::HandleClientInit()
{
    const NetKit::Packet& packet = *m_CurrentPacket;
    // Once, and only from the server this client is joining.
    // Through the proxy, the initialisation comes from the proxy.
    const SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    // The role test makes a second initialisation fail, since the first one sets it to client. The
    // unassigned test covers a peer that has not asked to join anything.
    if (m_PeerType != kDisconnected || expected.IsUnassigned() || packet.systemAddress != expected)
    {
        NetworkError(FormatString("Ignored an initialisation from %s, which is not the server being joined",
                                  packet.systemAddress.ToString().c_str()));
        return;
    }
    BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    int32_t ignored = 0, serverPlayerID = 0, ownPlayerID = 0, batchSize = 0, count = 0;
    if (!in.Read(ignored) || !in.Read(serverPlayerID) || !in.Read(ownPlayerID) || !in.Read(batchSize) ||
        !in.Read(count))
    {
        NetworkError("Received a short initialisation from the server.");
        return;
    }
    // Done before the vector is made, so its size is bounded by what really arrived: a count of 2
    // needs 64 unread bits. The product is 64-bit so that it cannot wrap.
    if (batchSize < 1 || batchSize > kMaxBatchSize || count < 0 || count > kMaxBatchesPerMessage ||
        uint64_t(count) * 32u > in.GetNumberOfUnreadBits())
    {
        NetworkError(FormatString("Received an initialisation with %d batches of size %d, which cannot be taken.",
                                  count, batchSize));
        return;
    }
    // All indices are read and checked before the allocator is touched, so a bad one leaves this
    // client as it was.
    std::vector<int32_t> batches(size_t(count), 0);
    for (int32_t& index : batches)
    {
        // The result needs no test, since the count was already compared with the unread bits.
        in.Read(index);
        // Keeps index times size within an int32. With batches of 2, index 1073741823 gives
        // 2147483646 and passes, while 1073741824 gives 2147483648 and is refused.
        if (index < 0 || int64_t(index) * int64_t(batchSize) > int64_t(INT32_MAX))
        {
            NetworkError(FormatString("Received an initialisation with batch %d of size %d, which cannot be taken.",
                                      index, batchSize));
            return;
        }
    }
    // The reset has to come before the batches are added, or it would discard them.
    m_ViewIDAllocator.Reset(batchSize, m_MinimumAllocatableViewIDs, serverPlayerID, ownPlayerID);
    for (int32_t index : batches)
        m_ViewIDAllocator.AddBatch(index);
    // A client's list starts with this one entry. Behind a proxy it carries the proxy's address,
    // which is where the server's messages come from, so lookups by sender still find the server.
    NetworkPlayerEntry server;
    server.playerID = serverPlayerID;
    server.initIndex = 0;
    server.address = packet.systemAddress;
    server.guid = packet.guid.ToString();
    m_Players.push_back(server);
    m_OwnPlayerID = ownPlayerID;
    m_PeerType = kClient;
    // From here on the proxy stands in for the server: state goes to it, and updates are accepted
    // only from it.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    m_SendGroups = 0xFFFFFFFFu;
    // Sent once the ID, role and send groups are set, so scripts can use the network from within
    // their handler.
    SendMessageToEveryone(kOnConnectedToServer, false);
    NetworkInfo(FormatString("Set player ID to %d\n", ownPlayerID));
}

// The order of the tests decides what a lost connection means. Helpers such as the tester,
// facilitator and proxy are sorted out first, and only what remains counts as a player or as the
// server.
void NetworkManager::HandleDisconnection(uint8_t identifier)
{
    const NetKit::Packet& packet = *m_CurrentPacket;
    // A server that moved on from a master server or facilitator hears their
    // goodbyes without ending anything; the tester's come and go.
    if (packet.systemAddress == m_TesterAddress)
        return;
    if (m_PeerType == kServer && (packet.systemAddress == m_OldMasterServerAddress ||
                                  packet.systemAddress == m_OldFacilitatorAddress))
        return;
    // The current facilitator is still needed for new clients, so a server connects to it again
    // and keeps its session.
    if (m_PeerType == kServer && packet.systemAddress == m_FacilitatorAddress)
    {
        if (m_Peer->Connect(m_FacilitatorAddress.ToString(false), m_FacilitatorAddress.port, "", DefaultConnect()))
            LogString("Connection lost to NAT facilitator, reconnecting.\n");
        else
            ErrorString(FormatString("Failed to reconnect to NAT facilitator at %s\n",
                                     m_FacilitatorAddress.ToString().c_str()));
        return;
    }
    if (packet.systemAddress == m_ProxyAddress)
    {
        NetworkLog(FormatString("Lost connection to proxy server at %s", packet.systemAddress.ToString().c_str()));
        if (m_PeerType == kClient)
        {
            // Told before the role changes, so scripts still see themselves as a client. The peer
            // itself is not shut down here.
            SendMessageToEveryone(kOnDisconnectedFromServer, true, identifier);
            m_PeerType = kDisconnected;
            m_Players.clear();
        }
        return;
    }
    if (m_PeerType == kServer)
    {
        NetworkInfo(FormatString("A client has disconnected from this server. Player ID %d, IP %s",
                                 GetPlayerID(packet.systemAddress), packet.systemAddress.ToString().c_str()));
        RemovePlayer(packet.systemAddress);
        return;
    }
    if (m_PeerType == kClient)
    {
        // Only the server's going ends this client's game.
        if (packet.systemAddress != m_ServerAddress)
            return;
        LogString("The server has disconnected from the client. Most likely the server has shut down.");
        SendMessageToEveryone(kOnDisconnectedFromServer, true, identifier);
        // Only the role and the player list are cleared. The remaining session fields wait for
        // ResetState, which Disconnect calls.
        m_PeerType = kDisconnected;
        m_Players.clear();
    }
}

void NetworkManager::RemovePlayer(const SystemAddress& address)
{
    const int32_t playerID = GetPlayerID(address);
    if (playerID == -1)
    {
        ErrorString("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // Marks the entry but keeps it, so scripts handling the message below can still look up the
    // player's address and ID.
    for (NetworkPlayerEntry& entry : m_Players)
        if (entry.address == address)
            entry.disconnecting = true;
    SendMessageToEveryone(kOnPlayerDisconnected, true, playerID);
    // Searches afresh, because a script handling the message may have changed m_Players and left
    // an earlier iterator invalid. If the list was emptied meanwhile, nothing is left to do.
    for (auto it = m_Players.begin(); it != m_Players.end(); ++it)
        if (it->address == address)
        {
            // The bounds are checked because a Disconnect called from the script message clears
            // m_InitIndices.
            if (it->initIndex >= 0 && size_t(it->initIndex) < m_InitIndices.size())
                m_InitIndices[size_t(it->initIndex)] = false;
            m_Players.erase(it);
            return;
        }
}

// Checks a state update and hands it to its view. sender is a parameter and not the packet's
// address, since for a relayed update it is the client behind the proxy.
void NetworkManager::HandleStateMessage(const SystemAddress& sender)
{
    BitStream& in = m_Scratch;
    uint8_t identifier = 0;
    in.Read(identifier);
    // -1 tells the view that the update carried no time.
    double timestamp = -1.0;
    if (identifier == NetKit::kIdTimestamp)
    {
        uint64_t time = 0;
        if (!in.Read(time) || !in.Read(identifier))
        {
            NetworkError("Received a short state update.");
            return;
        }
        // From milliseconds to seconds, so 2500 becomes 2.5.
        timestamp = double(time) / 1000.0;
    }
    NetworkViewID viewID;
    if (!ReadNetworkViewID(viewID, in))
    {
        NetworkError("Received a state update without a view ID.");
        return;
    }
    NetworkView* view = FindView(viewID);
    if (view == nullptr)
    {
        NetworkError(FormatString("Received state update for view id' %s' but the NetworkView doesn't exist",
                                  viewID.ToString().c_str()));
        return;
    }
    // Also stops senders that are not in the player list, since MayReceiveGroup answers false for
    // them.
    if (!MayReceiveGroup(sender, view->GetGroup()))
    {
        NetworkInfo(FormatString("Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                                 viewID.ToString().c_str(), view->GetGroup()));
        return;
    }
    if (m_PeerType == kClient)
    {
        // The owner's own copy is the authoritative one, so a client takes no state for a view it
        // owns, not even from the server.
        if (view->HasOwner())
        {
            NetworkError("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (sender != m_ServerAddress)
        {
            NetworkError(FormatString("State update was received from someone else than the server. Packet was ignored. "
                                      "Sender was %s",
                                      sender.ToString().c_str()));
            return;
        }
    }
    else if (m_PeerType == kServer && view->GetOwnerAddress() != sender)
    {
        // A player may only speak for the views it owns.
        NetworkError(FormatString("State update for view '%s' from %s, which does not own it. Packet was ignored.",
                                  viewID.ToString().c_str(), sender.ToString().c_str()));
        return;
    }
    NetworkMessageInfo info;
    info.timestamp = timestamp;
    info.sender = GetPlayerID(sender);
    info.viewID = viewID;
    // The stream now stands just after the view ID, so the view reads only its own data. The
    // identifier tells it whether this is an update or an initial state.
    view->ReceiveState(in, info, identifier);
}

void NetworkManager::HandleNATResult(uint8_t identifier)
{
    const NetKit::Packet& packet = *m_CurrentPacket;
    const std::string sender = packet.systemAddress.ToString();
    BitStream in(packet.data, packet.length);
    // Skips the timestamp identifier and the eight bytes of time. The next step then skips the
    // real identifier in either case.
    if (packet.data[0] == NetKit::kIdTimestamp)
        in.IgnoreBytes(9);
    in.IgnoreBytes(1);
    switch (identifier)
    {
    case NetKit::kIdNatTargetNotConnected:
    case NetKit::kIdNatConnectionToTargetLost:
    {
        NetKit::NetworkGUID target;
        // A break from here or from the other short reads leads to the common error below the
        // switch, while complete messages return.
        if (!in.Read(target.g))
            break;
        if (identifier == NetKit::kIdNatTargetNotConnected)
            ErrorString(FormatString("NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(),
                                     sender.c_str()));
        else
            ErrorString(FormatString("Connection to target %s lost\n", target.ToString().c_str()));
        SendMessageToEveryone(kOnFailedToConnect, true, identifier);
        return;
    }
    case NetKit::kIdNatPunchthroughFailed:
    {
        bool initiator = false;
        if (!in.ReadBit(initiator))
            break;
        // Scripts hear of the failure only on the side that was trying to connect. The receiving
        // side just logs it.
        if (initiator)
        {
            ErrorString(FormatString("Initiating NAT punchthrough attempt to target %s failed\n",
                                     packet.guid.ToString().c_str()));
            SendMessageToEveryone(kOnFailedToConnect, true, identifier);
        }
        else
            ErrorString(FormatString("Receiving NAT punchthrough attempt from target %s failed\n",
                                     packet.guid.ToString().c_str()));
        return;
    }
    case NetKit::kIdNatPunchthroughSucceeded:
    {
        uint8_t initiated = 0;
        if (!in.Read(initiated))
            break;
        // The other side opened the way and will connect to this peer, so there is nothing to
        // start here.
        if (initiated == 0)
        {
            NetworkInfo(FormatString("Successfully accepted NAT punchthrough connection from %s\n", sender.c_str()));
            return;
        }
        // Only the target this peer is waiting for becomes its server.
        if (!m_NATConnectPending || m_NATTarget.IsUnassigned() || packet.guid != m_NATTarget)
        {
            NetworkError(FormatString("Ignored a NAT punch through success from %s, which is not the NAT target being "
                                      "connected to",
                                      sender.c_str()));
            return;
        }
        NetworkInfo(FormatString("Successfully performed NAT punchthrough to %s\n", sender.c_str()));
        // Cleared before connecting, so the timeout in NetworkUpdate does not fire and a later
        // pong does not connect a second time.
        m_NATConnectPending = false;
        m_ServerAddress = packet.systemAddress;
        Connect(packet.systemAddress.ToString(false), packet.systemAddress.port, m_ConnectPassword);
        return;
    }
    default:
        return;
    }
    NetworkError(FormatString("Received a short NAT punch through result %d from %s", int(identifier), sender.c_str()));
}

// A second way to reach a NAT target: if it answers directly while an attempt is pending, this
// client connects to the address the pong came from. Whichever of pong and punch-through success
// arrives first clears the pending flag.
void NetworkManager::HandlePong()
{
    const NetKit::Packet& packet = *m_CurrentPacket;
    LogString(FormatString("Received pong from %s", packet.systemAddress.ToString().c_str()));
    if (!m_NATConnectPending)
        return;
    // Other systems may answer as well, so the sender is matched by GUID, which does not depend on
    // the address it answered from.
    if (m_NATTarget.IsUnassigned() || packet.guid != m_NATTarget)
    {
        NetworkError(FormatString("Ignored a pong from %s, which is not the NAT target being connected to",
                                  packet.systemAddress.ToString().c_str()));
        return;
    }
    m_NATConnectPending = false;
    Connect(packet.systemAddress.ToString(false), packet.systemAddress.port, m_ConnectPassword);
}

void NetworkManager::HandleProxyServerInit()
{
    const NetKit::Packet& packet = *m_CurrentPacket;
    if (!IsFromProxy())
    {
        NetworkError(FormatString("Ignored a proxy server answer from %s, which is not the proxy server",
                                  packet.systemAddress.ToString().c_str()));
        return;
    }
    BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    int32_t version = 0;
    uint16_t port = 0;
    if (!in.Read(version) || !in.Read(port))
    {
        NetworkError("Received a short answer from the proxy server.");
        return;
    }
    NetworkLog(FormatString("Proxy version %d", version));
    // Port 0 means that the proxy had none to give. Scripts learn the outcome from the argument:
    // -2 for a working relay, -1 for none.
    if (port != 0)
    {
        m_RelayPort = port;
        NetworkLog(FormatString("Successfully initialized relay service from proxy server. Using port %u.", unsigned(port)));
        SendMessageToEveryone(kOnServerInitialized, true, -2);
    }
    else
    {
        NetworkLog("Failed to initialize relay service from proxy server. No available ports reported.");
        SendMessageToEveryone(kOnServerInitialized, true, -1);
    }
}

void NetworkManager::HandleProxyRelayed()
{
    const NetKit::Packet& packet = *m_CurrentPacket;
    if (!IsFromProxy())
    {
        NetworkError(FormatString("Ignored a relayed message from %s, which is not the proxy server",
                                  packet.systemAddress.ToString().c_str()));
        return;
    }
    // An outer timestamp moves everything by nine bytes: the identifier of the time and its eight
    // bytes.
    const size_t offset = packet.data[0] == NetKit::kIdTimestamp ? 9 : 0;
    BitStream in(packet.data, packet.length);
    in.IgnoreBytes(offset + 1);
    SystemAddress client;
    // The client's message must be there: at least its identifier.
    if (!NetKit::ReadSystemAddress(in, client) || packet.length < offset + 8)
    {
        NetworkError("Received a short relayed message from the proxy server.");
        return;
    }
    // Before the client's message come the relay identifier, one byte, and the client's address,
    // six bytes. Without a timestamp the inner message starts at byte 7, so the shortest valid
    // packet has 8 bytes; with one it has 17.
    const uint8_t* inner = packet.data + offset + 7;
    const size_t innerLength = packet.length - offset - 7;
    uint8_t innerIdentifier = inner[0];
    // The inner message can carry a timestamp of its own, laid out as in ProcessPacket, whether or
    // not the outer one has one.
    if (innerIdentifier == NetKit::kIdTimestamp && innerLength > 9)
        innerIdentifier = inner[9];
    const NetworkPlayerEntry* player = FindPlayer(client);
    // The proxy speaks only for the players it relays, and introduces only
    // new ones.
    if (innerIdentifier == kNetMsgClientInitRequest ? player != nullptr : (player == nullptr || !player->relayedThroughProxy))
    {
        NetworkError(FormatString("Ignored relayed message %d for %s, which is not a player relayed through the proxy",
                                  int(innerIdentifier), client.ToString().c_str()));
        return;
    }
    // Handles the same kinds of message as the direct dispatch, but on behalf of client. Passing
    // packet.systemAddress here instead would credit them to the proxy.
    switch (innerIdentifier)
    {
    case NetKit::kIdRemoteProcedureCall:
    {
        // Gets only the inner bytes and the client's address, so the call looks as if the player
        // had sent it directly.
        const std::string error = m_Peer->DispatchRPC(inner, innerLength, client);
        if (!error.empty())
            ErrorString(FormatString("Error receiving proxy RPC: %s", error.c_str()));
        return;
    }
    // This peer holds no connection to a relayed player, so its leaving arrives as a message
    // inside the relay.
    case NetKit::kIdDisconnectionNotification:
        NetworkInfo(FormatString("A proxied client has disconnected from this server. Player ID %d, IP %s",
                                 GetPlayerID(client), client.ToString().c_str()));
        RemovePlayer(client);
        return;
    case kNetMsgStateUpdate:
    case kNetMsgInitialState:
        // Asked first so that the text is not formatted for every update when it would not be
        // shown.
        if (LogsTraffic())
            NetworkLog(FormatString("State update from client %s, through proxy", client.ToString().c_str()));
        m_Scratch = BitStream(inner, innerLength);
        HandleStateMessage(client);
        return;
    case kNetMsgClientInitRequest:
    {
        BitStream request(inner, innerLength);
        request.IgnoreBytes(1);
        int32_t version = 0;
        if (!request.Read(version))
        {
            NetworkError(FormatString("Received a short relayed initialisation request for %s", client.ToString().c_str()));
            return;
        }
        NetworkLog(FormatString("Proxy version %d", version));
        // Marks the player as relayed, so that replies go back through the proxy and the test
        // above accepts its later messages.
        RegisterPlayer(client, packet.guid.ToString(), version, true);
        return;
    }
    default:
        ErrorString(FormatString("Unhandled relayed message %d from %s", int(innerIdentifier), client.ToString().c_str()));
        return;
    }
}
