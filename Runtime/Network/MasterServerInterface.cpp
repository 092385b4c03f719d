/*
 * Registers a running game with a master server and fetches lists of other hosts from it.
 * Registration rows travel over the network manager's peer, host list queries over a peer that
 * this class owns, and each has its own database client and pending flag. A request made without a
 * connection starts one, sets its flag and returns; ProcessPacket repeats the request when the
 * connection is accepted. NetworkUpdate sends changed host rows, shuts down an idle query peer and
 * hands that peer's packets to ProcessPacket. Outcomes reach game objects as events with a number.
 */
#include "Runtime/Network/MasterServerInterface.h"
#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include "Platform/Host/NetworkPolicy.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageIdentifiers.h"

using NetKit::BitStream;
using NetKit::DatabaseCell;
using NetKit::SystemAddress;

namespace
{
constexpr uint8_t kMasterProtocolVersion[3] = {2, 0, 0};
constexpr int kMasterIntArgument = 100000;
constexpr uint8_t kMsgRowIdentifier = 200;
constexpr uint8_t kMsgRedirect = 201;
constexpr uint8_t kMsgMessage = 202;

NetKit::LightweightDatabaseClient::SendOptions MasterDatabaseSend()
{
    return {NetKit::kPriorityHigh, NetKit::kReliableOrdered, 0};
}

// A text from the master server as a log line shows it: control bytes and
// bytes past ASCII escaped, at most `limit` characters of the original.
std::string EscapedMasterText(const std::string& text, size_t limit)
{
    // A newline becomes \x0A, and a backslash is doubled so that text which already reads \x0A
    // cannot pass for an escaped byte. The limit counts original characters, so the result can be
    // up to four times as long, plus the dots.
    std::string shown;
    const size_t count = text.size() < limit ? text.size() : limit;
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\')
            shown += "\\\\";
        else if (c < 0x20 || c >= 0x7F)
            shown += FormatString("\\x%02X", c);
        else
            shown += char(c);
    }
    if (count < text.size())
        shown += "...";
    return shown;
}

bool MasterCellHasText(const DatabaseCell& cell)
{
    return !cell.isEmpty && cell.type == NetKit::kCellText && !cell.text.empty();
}
} // namespace

MasterServerInterface* GetMasterServerInterfacePtr()
{
    Object* manager = GetManagerTable().GetManagerIfExists(kMasterServerInterfaceSlot);
    // The slot may be empty or hold another class; only an exact class match makes the cast below
    // valid.
    if (manager == nullptr || manager->GetClassID() != MasterServerInterface::kClassID ||
        IsStandInClass(MasterServerInterface::kClassID))
        return nullptr;
    return static_cast<MasterServerInterface*>(manager);
}

int CollectInterfaceAddresses(const ifaddrs* list, char (*buffer)[16])
{
    // The buffer must have ten slots of 16 bytes. Clearing it first also ends each text: the
    // longest dotted address has 15 characters, and the memcpy below copies no terminator.
    std::memset(buffer, 0, 10 * 16);
    int count = 0;
    for (const ifaddrs* entry = list; entry != nullptr && count < 10; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const in_addr* address = &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if (inet_ntop(AF_INET, address, text, sizeof(text)) == nullptr)
        {
            ErrorString(FormatString("%s: inet_ntop failed!\n", entry->ifa_name != nullptr ? entry->ifa_name : ""));
            continue;
        }
        if (std::strcmp(text, "127.0.0.1") == 0 ||
            !NetworkPolicy::AllowsAddress(entry->ifa_addr, sizeof(sockaddr_in), text))
            continue;
        std::memcpy(buffer[count], text, std::strlen(text));
        ++count;
    }
    return count;
}

int GetInterfaceAddresses(char (*buffer)[16])
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        std::memset(buffer, 0, 10 * 16);
        ErrorString(FormatString("Error getting interface addresses: %s", std::strerror(errno)));
        return 0;
    }
    const int count = CollectInterfaceAddresses(list, buffer);
    freeifaddrs(list);
    return count;
}

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QueryPeer(CreateNetworkManagerPeer())
{
}

MasterServerInterface::MasterServerInterface(std::unique_ptr<NetKit::NetworkPeer> queryPeer)
    : GlobalGameManager(kMemNetwork, kCreateObjectDefault), m_QueryPeer(std::move(queryPeer))
{
}

MasterServerInterface::~MasterServerInterface()
{
    // The manager holds a pointer back to this object, which must not outlive it.
    if (m_LinkedManager != nullptr)
        m_LinkedManager->SetMasterServer(nullptr);
    if (m_QueryPeer != nullptr)
        m_QueryPeer->Shutdown(0, 0, NetKit::kPriorityLow);
}

template<class TransferFunction>
void MasterServerInterface::TransferFields(TransferFunction& transfer)
{
    // Only the base class's fields are transferred; the address, the port and the registration
    // state are not saved.
    GlobalGameManager::Transfer(transfer);
}

TEVLO_IMPLEMENT_TRANSFERS(MasterServerInterface);

void MasterServerInterface::SetNetworkManager(NetworkManager* manager)
{
    // The link runs both ways, so the old manager's back pointer is cleared before the new one is
    // set.
    if (m_LinkedManager != nullptr && m_LinkedManager != manager)
        m_LinkedManager->SetMasterServer(nullptr);
    m_LinkedManager = manager;
    if (manager != nullptr)
        manager->SetMasterServer(this);
}

NetworkManager* MasterServerInterface::GetNetworkManager() const
{
    return m_LinkedManager != nullptr ? m_LinkedManager : GetNetworkManagerPtr();
}

double MasterServerInterface::Now() const
{
    // Seconds on the query peer's clock. The registration timer uses it as well as the query
    // timer, so the query peer must exist even for a game that only registers.
    return double(m_QueryPeer->GetTimeMS()) / 1000.0;
}

void MasterServerInterface::Event(const MessageDescriptor& message, int32_t value)
{
    // With a manager the event goes out through it; without one the value is wrapped as an integer
    // message and sent to all active game objects.
    if (NetworkManager* manager = GetNetworkManager())
    {
        manager->SendMessageToEveryone(message, true, value);
        return;
    }
    MessageData data(kMasterIntArgument, intptr_t(value));
    SendMessageToAllActiveGameObjects(message, data);
}

void MasterServerInterface::Info(const std::string& text) const
{
    NetworkManager* manager = GetNetworkManager();
    if (manager != nullptr && manager->GetDebugLevel() >= 1)
        LogString(text);
}

void MasterServerInterface::NetworkError(const std::string& text) const
{
    NetworkManager* manager = GetNetworkManager();
    // Unlike in Info, the text is shown even without a manager; a negative debug level silences
    // it.
    if (manager == nullptr || manager->GetDebugLevel() >= 0)
        ErrorString(text);
}

std::string MasterServerInterface::AddressText() const
{
    return GetMasterServerAddress().ToString();
}

bool MasterServerInterface::ResolveMasterServer()
{
    // Zero stands for not resolved yet, which is why a lookup that yields zero counts as a
    // failure. A found address is kept until a redirect replaces it or quitting resets it.
    if (m_Address != 0)
        return true;
    uint32_t resolved = 0;
    if (m_Host.empty() || !NetKit::ResolveHostAddress(m_Host, resolved) || resolved == 0)
    {
        ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or "
                    "set the address to something accessible to you.");
        return false;
    }
    m_Address = resolved;
    return true;
}

// True means that a row can be sent now. False covers both failure and a connection that is still
// being made; in the latter case the pending flag makes ProcessPacket call RegisterHost again once
// the connection is accepted.
bool MasterServerInterface::IsConnectedForRegistration()
{
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr || !ResolveMasterServer())
        return false;
    NetKit::NetworkPeer& peer = manager->GetPeer();
    const SystemAddress master = GetMasterServerAddress();
    if (peer.IsActive() && peer.GetConnectionState(master) == NetKit::kIsConnected)
        return true;
    // A connection under way answers when it is made (14).
    if (peer.IsActive() && peer.GetConnectionState(master) == NetKit::kIsConnecting)
    {
        m_RegistrationPending = true;
        return false;
    }
    if (!peer.IsActive() || !peer.Connect(master.ToString(false), m_Port, "", NetKit::ConnectOptions{12, 500}))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        Event(kOnFailedToConnectToMasterServer, -5);
        return false;
    }
    Info(FormatString("Attempting to connect to master server at %s:%d", master.ToString(false).c_str(), int(m_Port)));
    m_RegistrationPending = true;
    return false;
}

bool MasterServerInterface::RebuildHostRow()
{
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return false;
    char addresses[10][16];
    const int count = GetInterfaceAddresses(addresses);
    // Said once per registration: the periodic check runs every frame once
    // the update rate has passed and the row stays the same.
    if (count == 0 && !m_AddressErrorShown)
    {
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
        m_AddressErrorShown = true;
    }
    // Each address takes a fixed slot of 16 bytes, padded with zeros: two addresses make 32 bytes.
    // ReadHostList takes them apart by the same width.
    std::vector<uint8_t> slots(size_t(count) * 16, 0);
    for (int i = 0; i < count; ++i)
        std::memcpy(slots.data() + size_t(i) * 16, addresses[i], 16);
    // A host that is not dedicated plays too and counts itself: 3 connected with a limit of 8 is
    // published as 4 of 9, for a dedicated server as 3 of 8.
    const int extra = m_DedicatedServer ? 0 : 1;
    // These eight columns stand in the same order as cells 4 to 11 that ReadHostList reads.
    std::vector<NetKit::DatabaseUpdateCell> row = {
        {DatabaseCell::Number(manager->UsesNAT() ? 1.0 : 0.0), "NAT"},
        {DatabaseCell::Text(m_GameName), "Game name"},
        {DatabaseCell::Number(double(manager->GetPlayerCount() + extra)), "Connected players"},
        {DatabaseCell::Number(double(manager->GetMaxConnections() + extra)), "Player limit"},
        {DatabaseCell::Number(manager->HasIncomingPassword() ? 1.0 : 0.0), "Password protected"},
        {DatabaseCell::Binary(std::move(slots)), "IP address"},
        {DatabaseCell::Number(double(manager->GetOwnPort())), "Port"},
        {DatabaseCell::Text(m_Comment), "Comment"},
    };
    // The row is compared with the last one kept in m_HostRow. Clearing m_HostRow elsewhere makes
    // the sizes differ, which forces the next update out.
    bool same = row.size() == m_HostRow.size();
    for (size_t i = 0; same && i < row.size(); ++i)
        same = row[i].cell == m_HostRow[i].cell && row[i].columnName == m_HostRow[i].columnName;
    if (same)
        return false;
    m_HostRow = std::move(row);
    return true;
}

void MasterServerInterface::SendUpdateRow(bool withIdentifier)
{
    // With the identifier the update is for the row the master server already knows; without it,
    // zero is passed and the row goes as a new one.
    if (!m_RegistrationClient.UpdateRow(kMasterProtocolVersion, m_GameType, "", 1, withIdentifier,
                                        withIdentifier ? uint32_t(m_HostIdentifier) : 0u, m_HostRow,
                                        GetMasterServerAddress(), MasterDatabaseSend()))
        NetworkError("Failed to send the host row to the master server.");
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    // Calls while a connection is pending or within two seconds of the last sent row are dropped
    // without an event. An attempt that only starts a connection does not set the time, so the
    // repeat from ProcessPacket is not held back by it.
    if (m_RegistrationPending || Now() - m_LastUpdateTime < 2.0)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        Event(kOnMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        Event(kOnMasterServerEvent, 1);
        return;
    }
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr || manager->GetOwnPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        Event(kOnMasterServerEvent, 2);
        return;
    }
    // Kept before the connection is tested, since ProcessPacket repeats the registration from
    // these members.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    m_AddressErrorShown = false;
    m_RegistrationClient.Attach(&manager->GetPeer());
    if (!IsConnectedForRegistration())
        return;
    // The result is ignored: an explicit registration sends the row even when it has not changed.
    RebuildHostRow();
    m_LastUpdateTime = Now();
    SendUpdateRow(false);
    m_Registered = true;
    manager->LogAtLevel(2, FormatString("Sent host registration to master server, registering a %sNAT assisted game as\n "
                                        "\"%s\", %d, %d, %s, \"%s\"",
                                        manager->UsesNAT() ? "" : "non-", m_GameName.c_str(),
                                        manager->GetPlayerCount() + (m_DedicatedServer ? 0 : 1),
                                        manager->GetMaxConnections() + (m_DedicatedServer ? 0 : 1),
                                        manager->HasIncomingPassword() ? "password protected" : "not password protected",
                                        m_Comment.c_str()));
}

void MasterServerInterface::SendHostUpdate()
{
    // The connection is tested first. RebuildHostRow stores the new row as the last one, so
    // rebuilding it without being able to send would make the change look already published.
    if (!IsConnectedForRegistration() || !RebuildHostRow())
        return;
    m_LastUpdateTime = Now();
    // -1 means that the master server has not given this host an identifier yet.
    if (m_HostIdentifier != -1)
    {
        SendUpdateRow(true);
        Info(FormatString("Sent host update to master server with identifier %d", m_HostIdentifier));
    }
    else
    {
        SendUpdateRow(false);
        Info("Sent new host update to master server");
    }
    m_Registered = true;
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // The time is taken even when a query is pending, so repeated calls keep NetworkUpdate from
    // closing the query peer as idle.
    m_LastQueryTime = Now();
    if (m_QueryPending)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    if (!ResolveMasterServer())
        return;
    const SystemAddress master = GetMasterServerAddress();
    if (m_QueryPeer->IsActive() && m_QueryPeer->GetConnectionState(master) == NetKit::kIsConnected)
    {
        if (!m_QueryClient.QueryTable(kMasterProtocolVersion, m_GameType, "", master, MasterDatabaseSend()))
            NetworkError("Failed to send the host list query to the master server.");
        return;
    }
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 0))
    {
        Event(kOnFailedToConnectToMasterServer, -2);
        return;
    }
    m_QueryClient.Attach(m_QueryPeer.get());
    if (!m_QueryPeer->Connect(master.ToString(false), m_Port, "", NetKit::ConnectOptions{12, 500}))
    {
        if (m_QueryPeer->NumberOfConnections() < m_QueryPeer->MaximumNumberOfPeers())
        {
            ErrorString("Internal error while attempting to connect to master server.");
            Event(kOnFailedToConnectToMasterServer, -3);
        }
        else
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        return;
    }
    m_QueryPending = true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* manager = GetNetworkManager())
    {
        NetKit::NetworkPeer& peer = manager->GetPeer();
        // The removal needs the game type and the identifier, so it comes before they are cleared
        // below. Without a connection only the local state is reset.
        if (m_Address != 0 && peer.IsActive() && peer.GetConnectionState(GetMasterServerAddress()) == NetKit::kIsConnected)
            m_RegistrationClient.RemoveRow(m_GameType, "", uint32_t(m_HostIdentifier), GetMasterServerAddress(),
                                           MasterDatabaseSend());
        if (manager->IsServer())
            m_RegistrationClient.Detach();
    }
    m_HostIdentifier = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
    m_HostRow.clear();
}

void MasterServerInterface::DisconnectQueryPeer()
{
    m_QueryPeer->Shutdown(200, 0, NetKit::kPriorityLow);
    m_QueryClient.Detach();
}

void MasterServerInterface::NetworkUpdate()
{
    if (m_QueryPeer == nullptr)
        return;
    // Runs only for a registered host with a positive update rate and a name of at least two
    // characters. With a rate of 10 the check starts more than ten seconds after the last sent
    // row, and SendHostUpdate sends only a changed one.
    if (m_UpdateRate > 0 && m_Registered && Now() - m_LastUpdateTime > double(m_UpdateRate) && m_GameName.size() >= 2 &&
        !m_RegistrationPending)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    // A query peer unused for over 20 seconds is shut down unless a host is registered or
    // registering. The next QueryHostList starts it again, which needs the pending flag cleared.
    if (!m_Registered && !m_RegistrationPending && Now() - m_LastQueryTime > 20.0)
    {
        m_QueryPeer->Shutdown(50, 0, NetKit::kPriorityLow);
        m_QueryClient.Detach();
        m_QueryPending = false;
        return;
    }
    // The packet limit bounds the work of one frame. The peer is tested again each time because a
    // redirect handled in ProcessPacket can shut it down.
    for (int handled = 0; handled < NetworkManager::kMaxPacketsPerFrame && m_QueryPeer->IsActive(); ++handled)
    {
        NetKit::Packet* packet = m_QueryPeer->Receive();
        if (packet == nullptr)
            break;
        ProcessPacket(*packet);
        m_QueryPeer->DeallocatePacket(packet);
    }
}

void MasterServerInterface::NetworkOnApplicationQuit()
{
    m_QueryPeer->Shutdown(100, 0, NetKit::kPriorityLow);
    m_QueryClient.Detach();
    m_RegistrationClient.Detach();
    m_HostList.clear();
    // Back to the defaults. m_Host is left as it is, so the next use resolves the address from it
    // again.
    m_Port = kDefaultPort;
    m_Address = 0;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationPending = false;
    m_QueryPending = false;
    m_Registered = false;
    m_HostIdentifier = -1;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
    m_HostRow.clear();
}

void MasterServerInterface::ProcessPacket(const NetKit::Packet& packet)
{
    // The identifier is read from data[0], so a packet without bytes must stop here.
    if (packet.length == 0)
    {
        NetworkError(FormatString("Received an empty packet from the master server at %s",
                                  packet.systemAddress.ToString().c_str()));
        return;
    }
    NetworkManager* manager = GetNetworkManager();
    const std::string master = packet.systemAddress.ToString();
    const uint8_t identifier = packet.data[0];
    BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    switch (identifier)
    {
    case NetKit::kIdConnectionRequestAccepted:
        Info(FormatString("Connected to master server at %s", master.c_str()));
        if (m_RegistrationPending)
        {
            // The flag is cleared first, because RegisterHost returns at once while it is set. The
            // texts are copied because RegisterHost takes references and assigns the same members.
            m_RegistrationPending = false;
            const std::string type = m_GameType, name = m_GameName, comment = m_Comment;
            RegisterHost(type, name, comment);
        }
        if (m_QueryPending)
        {
            m_QueryPending = false;
            QueryHostList(m_GameType);
        }
        return;
    case NetKit::kIdConnectionAttemptFailed:
        ErrorString(FormatString("Failed to connect to master server at %s", master.c_str()));
        Event(kOnFailedToConnectToMasterServer, 15);
        m_RegistrationPending = false;
        m_Registered = false;
        m_QueryPending = false;
        return;
    case NetKit::kIdAlreadyConnected:
        NetworkError("Already connected to the master server, the server probably hasn't cleaned up because of an "
                     "abrupt disconnection.");
        Event(kOnFailedToConnectToMasterServer, 16);
        m_QueryPending = false;
        return;
    case NetKit::kIdDisconnectionNotification:
        Info("Disconnected from master server");
        Event(kOnDisconnectedFromMasterServer, 19);
        m_QueryPending = false;
        return;
    case NetKit::kIdConnectionLost:
        // A server registers again by itself: SendHostUpdate starts a new connection if there is
        // none, and the row follows when it is accepted. Otherwise the loss is only logged and
        // reported with an event.
        if (manager != nullptr && manager->IsServer())
        {
            Info("Lost connection to master server, reconnecting and resending host info");
            m_RegistrationPending = false;
            m_Registered = false;
            // The row goes again in full once the connection is back.
            m_HostRow.clear();
            SendHostUpdate();
        }
        else
        {
            ErrorString("Connection with master server lost");
            Event(kOnDisconnectedFromMasterServer, 20);
            m_QueryPending = false;
        }
        return;
    case NetKit::kIdConnectionBanned:
        ErrorString("Temporarily banned from the master server");
        Event(kOnFailedToConnectToMasterServer, 22);
        return;
    case NetKit::kIdDatabaseQueryReply:
        Info("Incoming host list query response from master server.");
        // The list is filled before the event, so a receiver can read it right away.
        ReadHostList(in);
        Event(kOnMasterServerEvent, 4);
        return;
    case NetKit::kIdDatabaseUnknownTable:
        ErrorString("Unkown game type");
        return;
    case NetKit::kIdDatabaseIncorrectPassword:
        ErrorString("Incorrect master server password");
        return;
    case kMsgRowIdentifier:
    {
        uint32_t value = 0;
        if (!in.Read(value))
        {
            NetworkError("Received a short row identifier from the master server.");
            return;
        }
        Info(FormatString("Received identifier %u from master server", value));
        Event(kOnMasterServerEvent, 3);
        // Stored signed so that -1 can stand for none; SendUpdateRow and UnregisterHost cast it
        // back to unsigned.
        m_HostIdentifier = int32_t(value);
        return;
    }
    case kMsgRedirect:
        HandleRedirect(in, packet);
        return;
    case kMsgMessage:
        HandleMessage(in);
        return;
    default:
        NetworkError(FormatString("Unknown message from master server (%s) %d", master.c_str(), int(identifier)));
        return;
    }
}

void MasterServerInterface::HandleMessage(BitStream& in)
{
    uint32_t length = 0;
    // The length is checked against what the packet still holds before memory is set aside for it:
    // a claim of 1000 bytes with 80 bits left exceeds 10 and is refused.
    if (!in.Read(length) || length > in.GetNumberOfUnreadBits() / 8)
    {
        NetworkError("Received a malformed message from the master server.");
        return;
    }
    if (length == 0)
        return;
    std::string text(length, '\0');
    in.ReadBytes(text.data(), length);
    LogString(FormatString("Message from master server: %s", EscapedMasterText(text, kMaxShownMessage).c_str()));
}

void MasterServerInterface::HandleRedirect(BitStream& in, const NetKit::Packet& packet)
{
    (void)packet;
    uint32_t masterInverted = 0, facilitatorInverted = 0;
    uint16_t masterPort = 0, facilitatorPort = 0;
    if (!in.Read(masterInverted) || !in.Read(masterPort) || !in.Read(facilitatorInverted) || !in.Read(facilitatorPort))
    {
        NetworkError("Received a short redirect from the master server.");
        return;
    }
    // The addresses arrive with their bits inverted: 0xFF00FF00 stands for 0x00FF00FF. Both hosts
    // are tested before anything changes, so one refused host leaves the present master server in
    // use.
    const SystemAddress newMaster{~masterInverted, masterPort};
    const SystemAddress newFacilitator{~facilitatorInverted, facilitatorPort};
    // Only to hosts this process may talk to.
    for (const SystemAddress& address : {newMaster, newFacilitator})
        if (!NetworkPolicy::AllowsHost(address.ToString(false)))
        {
            ErrorString(FormatString("Ignored a redirect from the master server to %s: %s",
                                     address.ToString().c_str(),
                                     NetworkPolicy::RefusedHostError(address.ToString(false)).c_str()));
            return;
        }
    NetworkManager* manager = GetNetworkManager();
    // Taken before m_Address changes: the old connection is closed by this address, and the
    // manager is told of it.
    const SystemAddress oldMaster = GetMasterServerAddress();
    if (manager != nullptr)
    {
        manager->ChangeFacilitator(newFacilitator);
        manager->SetOldMasterServerAddress(oldMaster);
    }
    m_Address = newMaster.binaryAddress;
    m_Port = newMaster.port;
    m_RegistrationPending = false;
    m_Registered = false;
    if (manager != nullptr && manager->IsServer())
    {
        manager->GetPeer().CloseConnection(oldMaster, true, 0, NetKit::kPriorityLow);
        Info(FormatString("Redirecting master server host updates to %s", newMaster.ToString().c_str()));
        Info(FormatString("Changing facilitator location to %s", newFacilitator.ToString().c_str()));
        // The new master server has not been sent the row, so the last one is forgotten and
        // SendHostUpdate connects and registers anew.
        m_HostRow.clear();
        SendHostUpdate();
    }
    else
    {
        Info(FormatString("Redirecting master server host list queries to %s", newMaster.ToString().c_str()));
        Info(FormatString("Changing facilitator location to %s", newFacilitator.ToString().c_str()));
        m_QueryPeer->Shutdown(200, 0, NetKit::kPriorityLow);
        m_QueryClient.Detach();
        // QueryHostList returns at once while a query is pending, so the flag is cleared first.
        // With the peer shut down, it then connects to the new address.
        m_QueryPending = false;
        QueryHostList(m_GameType);
    }
}

void MasterServerInterface::ReadHostList(BitStream& in)
{
    // The old list goes first, so a reply that cannot be read leaves an empty list.
    m_HostList.clear();
    NetKit::DatabaseTable table;
    if (!NetKit::DeserializeTable(in, table))
        return;
    const char* malformed = "Received malformed data in the host list from the master server\n";
    if (table.rows.size() > kMaxHostRows)
    {
        ErrorString(malformed);
        table.rows.resize(kMaxHostRows);
    }
    for (const NetKit::DatabaseRow& row : table.rows)
    {
        const std::vector<DatabaseCell>& c = row.cells;
        // A usable row has at least 13 cells, with the game name in 5, the addresses in 9, a
        // nonzero port in 10 and the server text in 12. A bad row is logged and skipped while the
        // others are kept.
        const bool used = c.size() >= 13 && MasterCellHasText(c[5]) && !c[9].isEmpty && c[9].type == NetKit::kCellBinary &&
                          !c[9].binary.empty() && !c[10].isEmpty && c[10].type == NetKit::kCellNumber &&
                          c[10].number != 0.0 && MasterCellHasText(c[12]);
        if (!used)
        {
            ErrorString(malformed);
            continue;
        }
        // Converting an out-of-range double to an integer is undefined, so values are capped: 3e9
        // becomes 2147483647, while 7.9 becomes 7. NaN, which differs from itself, gives 0, as
        // does a cell that is no number.
        auto number = [](const DatabaseCell& cell) -> int32_t {
            if (cell.isEmpty || cell.type != NetKit::kCellNumber || !(cell.number == cell.number))
                return 0;
            if (cell.number >= 2147483647.0)
                return INT32_MAX;
            if (cell.number <= -2147483648.0)
                return INT32_MIN;
            return int32_t(cell.number);
        };
        HostData host;
        host.useNat = number(c[4]);
        host.gameType = m_GameType;
        host.gameName = c[5].text;
        host.connectedPlayers = number(c[6]);
        host.playerLimit = number(c[7]);
        host.passwordProtected = number(c[8]) != 0;
        const std::vector<uint8_t>& ip = c[9].binary;
        // A size that is no multiple of 16 leaves the host in the list with no addresses.
        if (ip.size() % 16 != 0)
            ErrorString(FormatString("Malformed data inside IP information packet. Size was %f", double(ip.size())));
        else
            for (size_t at = 0; at < ip.size(); at += 16)
            {
                const char* slot = reinterpret_cast<const char*>(ip.data() + at);
                // strnlen stops at 16 for a slot with no zero byte. The first empty slot ends the
                // list.
                const size_t length = strnlen(slot, 16);
                if (length == 0)
                    break;
                host.IP.emplace_back(slot, length);
            }
        host.port = number(c[10]);
        // The comment is optional, so a missing one does not cost the row.
        host.comment = !c[11].isEmpty && c[11].type == NetKit::kCellText ? c[11].text : std::string();
        host.serverText = c[12].text;
        m_HostList.push_back(std::move(host));
    }
}
