#pragma once
#include <cstdint>
#include <memory>
#include "Platform/NetworkKit/NatPlugins.h"
#include "Platform/NetworkKit/NetworkPeer.h"

class NetworkManager;

// Asks a connection tester what kind of address translation sits in front
// of this device. Its own peer connects to the tester; once connected, test
// kind 1 asks for the NAT type, any other positive kind asks the tester to
// connect in to the network manager's port. The status (-1 until a result)
// is what the manager reports; a test not finished after 60 s on the kit's
// clock ends with -2.
class ConnectionTester
{
public:
    // The tester's answers in statuses.
    enum Status : int32_t
    {
        kError = -2,
        kUndetermined = -1,
        kPublicIPIsConnectable = 2,
        kPublicIPPortBlocked = 3,
        kLimitedNATPunchthroughPortRestricted = 5,
        kLimitedNATPunchthroughSymmetric = 6,
        kNATPunchthroughFullCone = 7,
        kNATPunchthroughAddressRestrictedCone = 8,
    };
    static constexpr uint8_t kNetMsgTesterRequest = 253;
    static constexpr uint8_t kNetMsgTesterPortBlocked = 254;
    static constexpr double kTimeoutSeconds = 60.0;

    // The peer starts and connects to `tester`; a peer that cannot leaves
    // the status at -2.
    ConnectionTester(NetworkManager& manager, std::unique_ptr<NetKit::NetworkPeer> peer,
                     const NetKit::SystemAddress& tester, int32_t testKind);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Once a frame: the time-out, then the tester's packets. The status.
    int32_t Update();
    void StartTest();
    // The tester connected in to this server (the manager saw it).
    void FinishWith(int32_t status);

    int32_t GetStatus() const { return m_Status; }
    bool IsTesting() const { return m_TestKind > 0; }
    const NetKit::SystemAddress& GetTesterAddress() const { return m_TesterAddress; }
    NetKit::NetworkPeer& GetPeer() { return *m_Peer; }

    // A NAT type as the tester reports it, in a status; -2 for a type it
    // does not have.
    static int32_t StatusOfNATType(int natType);

private:
    void Stop(int32_t status);
    double Now() const;

    NetworkManager& m_Manager;
    int32_t m_Status = kUndetermined;
    int32_t m_TestKind = 0;
    std::unique_ptr<NetKit::NetworkPeer> m_Peer;
    NetKit::NatTypeDetectionClient m_NATTypeDetection;
    NetKit::SystemAddress m_TesterAddress;
    double m_StartTime = 0.0;
};
