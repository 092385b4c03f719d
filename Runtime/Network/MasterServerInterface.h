#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Platform/NetworkKit/LightweightDatabase.h"
#include "Platform/NetworkKit/NetworkPeer.h"
#include "Runtime/Objects/GameManager.h"

class MessageDescriptor;
class NetworkManager;

// One host of a query's answer.
struct HostData
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> IP;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    // The master server's own text of the row.
    std::string serverText;
};

// The lobby: a running server lists its game on the master server through
// the network manager's own peer (so the master server sees its real address
// and port) and refreshes the row while it changes; a client asks for the
// hosts of a game type through a peer of this manager's own. Outcomes reach
// scripts as engine messages. The master server's host is a setting, empty
// by default: nothing is looked up until a caller names one, and only names
// the network policy allows resolve.
//
// The manager of slot 14; the class factory makes its query peer with the
// network manager's peer factory.
class MasterServerInterface : public GlobalGameManager
{
public:
    TEVLO_CLASS(MasterServerInterface, GlobalGameManager)
    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
    // A manager outside the object model, over a query peer of the caller's.
    explicit MasterServerInterface(std::unique_ptr<NetKit::NetworkPeer> queryPeer);
    ~MasterServerInterface() override;

    TEVLO_DECLARE_TRANSFERS();
    void OnFrameUpdate() override { NetworkUpdate(); }
    void OnPlayerQuit() override { NetworkOnApplicationQuit(); }

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void QueryHostList(const std::string& gameType);
    void SendHostUpdate();
    void UnregisterHost();
    void DisconnectQueryPeer();
    void ProcessPacket(const NetKit::Packet& packet);
    void NetworkUpdate();
    void NetworkOnApplicationQuit();

    // The network manager this one works with: the one in slot 13 unless a
    // test links another (which then links back).
    void SetNetworkManager(NetworkManager* manager);
    NetworkManager* GetNetworkManager() const;

    // The master server: an address (0 until resolved from the host
    // setting) and port 23466.
    static constexpr uint16_t kDefaultPort = 23466;
    void SetMasterServerHost(const std::string& host) { m_Host = host; }
    const std::string& GetMasterServerHost() const { return m_Host; }
    NetKit::SystemAddress GetMasterServerAddress() const { return {m_Address, m_Port}; }
    void SetMasterServerAddress(uint32_t address, uint16_t port)
    {
        m_Address = address;
        m_Port = port;
    }
    bool IsMasterServerAddress(const NetKit::SystemAddress& address) const
    {
        return m_Address != 0 && address.binaryAddress == m_Address && address.port == m_Port;
    }

    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    int32_t GetHostIdentifier() const { return m_HostIdentifier; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_RegistrationPending; }
    bool IsQueryPending() const { return m_QueryPending; }
    const std::string& GetGameType() const { return m_GameType; }
    const std::string& GetGameName() const { return m_GameName; }
    NetKit::NetworkPeer& GetQueryPeer() { return *m_QueryPeer; }

    // A reply's rows past this many are dropped with the malformed-data error.
    static constexpr size_t kMaxHostRows = 1024;
    // A message from the master server is shown up to this many characters.
    static constexpr size_t kMaxShownMessage = 1024;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    bool ResolveMasterServer();
    bool IsConnectedForRegistration();
    bool RebuildHostRow();
    void SendUpdateRow(bool withIdentifier);
    void ReadHostList(NetKit::BitStream& in);
    void HandleRedirect(NetKit::BitStream& in, const NetKit::Packet& packet);
    void HandleMessage(NetKit::BitStream& in);
    double Now() const;
    void Event(const MessageDescriptor& message, int32_t value);
    void Info(const std::string& text) const;
    void NetworkError(const std::string& text) const;
    std::string AddressText() const;

    std::unique_ptr<NetKit::NetworkPeer> m_QueryPeer;
    NetKit::LightweightDatabaseClient m_QueryClient;
    NetKit::LightweightDatabaseClient m_RegistrationClient;
    bool m_RegistrationPending = false;
    bool m_QueryPending = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int32_t m_HostIdentifier = -1;
    bool m_Registered = false;
    double m_LastUpdateTime = -1e9;
    double m_LastQueryTime = -1e9;
    std::string m_Host;
    uint32_t m_Address = 0;
    uint16_t m_Port = kDefaultPort;
    int32_t m_UpdateRate = 10;
    bool m_DedicatedServer = false;
    std::vector<NetKit::DatabaseUpdateCell> m_HostRow;
    NetworkManager* m_LinkedManager = nullptr;
    bool m_AddressErrorShown = false;
};

MasterServerInterface* GetMasterServerInterfacePtr();

// Dotted IPv4 texts of this device's interfaces that are up, 127.0.0.1 left
// out, at most 10 of 16 characters each; only addresses the network policy
// allows are reported (none by default). The count written.
int GetInterfaceAddresses(char (*buffer)[16]);
// The same over a list of interfaces as the system gives it.
struct ifaddrs;
int CollectInterfaceAddresses(const ifaddrs* list, char (*buffer)[16]);
