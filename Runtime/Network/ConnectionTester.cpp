/*
 * Runs one connection test as a small state machine around its own network peer. The constructor
 * starts the peer and connects it to the tester, and Update polls for the packets that launch the
 * test or end it. A positive m_TestKind means a test is under way; Stop clears it, stores the
 * status and shuts the peer down in one go. Progress depends on Update being called regularly, as
 * it also enforces the time limit.
 */
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Network/NetworkManager.h"

ConnectionTester::ConnectionTester(NetworkManager& manager, std::unique_ptr<NetKit::NetworkPeer> peer,
                                   const NetKit::SystemAddress& tester, int32_t testKind)
    : m_Manager(manager), m_TestKind(testKind), m_Peer(std::move(peer)), m_TesterAddress(tester)
{
    // The time-out counts from here, so starting up and connecting use up part of it.
    m_StartTime = Now();
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0))
    {
        m_Manager.LogAtLevel(0, "Failed to start the connection tester's peer.");
        Stop(kError);
        return;
    }
    // The detection must be attached before StartTest can call DetectNATType, and it needs a peer
    // that has started.
    m_NATTypeDetection.Attach(m_Peer.get());
    if (!m_Peer->Connect(tester.ToString(false), tester.port, "", NetKit::ConnectOptions{12, 500}))
    {
        m_Manager.LogAtLevel(0, FormatString("Failed to connect to connection tester at %s", tester.ToString().c_str()));
        Stop(kError);
    }
}

ConnectionTester::~ConnectionTester()
{
    // Detach comes first, while the peer it was attached to is still running.
    m_NATTypeDetection.Detach();
    m_Peer->Shutdown(0, 0, NetKit::kPriorityLow);
}

double ConnectionTester::Now() const
{
    return double(m_Peer->GetTimeMS()) / 1000.0;
}

// The statuses do not follow the order of the types: 2 becomes 8, while 3 becomes 5. A type
// outside 0 to 4 gives kError, which Update stores as the test's result.
int32_t ConnectionTester::StatusOfNATType(int natType)
{
    switch (natType)
    {
    case 0:
        return kPublicIPIsConnectable;
    case 1:
        return kNATPunchthroughFullCone;
    case 2:
        return kNATPunchthroughAddressRestrictedCone;
    case 3:
        return kLimitedNATPunchthroughPortRestricted;
    case 4:
        return kLimitedNATPunchthroughSymmetric;
    default:
        return kError;
    }
}

// Clearing m_TestKind is what ends the test: IsTesting turns false, and later Update calls return
// the stored status without receiving packets.
void ConnectionTester::Stop(int32_t status)
{
    m_Status = status;
    m_TestKind = 0;
    m_Peer->Shutdown(200, 0, NetKit::kPriorityLow);
}

void ConnectionTester::FinishWith(int32_t status)
{
    Stop(status);
}

// A request that cannot be sent is only logged. m_TestKind stays positive, so without an answer
// the test ends through the time-out in Update.
void ConnectionTester::StartTest()
{
    if (m_TestKind == 1)
    {
        m_Manager.LogAtLevel(1, "Starting NAT connection test.");
        if (!m_NATTypeDetection.DetectNATType(m_TesterAddress))
            m_Manager.LogAtLevel(0, "Failed to ask the connection tester for the NAT type.");
        return;
    }
    NetKit::BitStream request;
    request.Write(kNetMsgTesterRequest);
    const int32_t port = int32_t(m_Manager.GetOwnPort());
    request.Write(port);
    if (!m_Peer->Send(request, NetKit::kPriorityHigh, NetKit::kReliable, 0, m_TesterAddress, false))
        m_Manager.LogAtLevel(0, "Failed to send the connection test request.");
    m_Manager.LogAtLevel(1, FormatString("Connection Tester requesting test on external IP and port %d", port));
}

int32_t ConnectionTester::Update()
{
    // Checked before the peer's state, so a test whose peer went inactive by itself still ends
    // with kError instead of staying undetermined.
    if (m_TestKind > 0 && Now() - m_StartTime > kTimeoutSeconds)
    {
        LogString("Timeout during connection test");
        Stop(kError);
        return m_Status;
    }
    if (!m_Peer->IsActive() || m_TestKind <= 0)
        return m_Status;
    // Handling a packet may call Stop, so the peer and m_TestKind are tested again before each
    // Receive. The packet limit bounds the work done in one frame.
    for (int handled = 0; handled < NetworkManager::kMaxPacketsPerFrame && m_Peer->IsActive() && m_TestKind > 0;
         ++handled)
    {
        NetKit::Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        const std::string sender = packet->systemAddress.ToString();
        // An empty packet has no first byte to read and is given identifier 0.
        const uint8_t identifier = packet->length > 0 ? packet->data[0] : 0;
        // Only the tester speaks for the test.
        if (packet->systemAddress != m_TesterAddress)
        {
            m_Manager.LogAtLevel(1, FormatString("Received invalid message type %d from connection tester at %s",
                                                 int(identifier), sender.c_str()));
            m_Peer->DeallocatePacket(packet);
            continue;
        }
        switch (identifier)
        {
        case NetKit::kIdConnectionRequestAccepted:
            StartTest();
            break;
        case NetKit::kIdAlreadyConnected:
            m_Manager.LogAtLevel(1, "Already connected to connection tester, attempting to trigger new test.");
            StartTest();
            break;
        case NetKit::kIdConnectionAttemptFailed:
            m_Manager.LogAtLevel(1, FormatString("Failed to connect to connection tester at %s", sender.c_str()));
            Stop(kError);
            break;
        case NetKit::kIdNoFreeIncomingConnections:
            m_Manager.LogAtLevel(0, "The connection tester is not accepting new connections, test finished.");
            Stop(kError);
            break;
        case NetKit::kIdDisconnectionNotification:
            m_Manager.LogAtLevel(1, "Disconnected from connection tester.");
            Stop(kError);
            break;
        case NetKit::kIdConnectionLost:
            m_Manager.LogAtLevel(0, "Lost connection to connection tester.");
            Stop(kError);
            break;
        case NetKit::kIdConnectionBanned:
            m_Manager.LogAtLevel(1, "The connection tester has banned this connection.");
            Stop(kError);
            break;
        case NetKit::kIdNatTypeDetectionResult:
        {
            // The type is the byte after the identifier, so a packet shorter than two bytes counts
            // as an invalid type. With data[1] at 1 the test ends with status 7.
            const int32_t status = packet->length >= 2 ? StatusOfNATType(packet->data[1]) : kError;
            if (status == kError)
                m_Manager.LogAtLevel(0, "Connection Tester returned invalid NAT type.");
            Stop(status);
            break;
        }
        // Only the blocked port is reported by packet; a port that can be reached is noticed by
        // the manager, which calls FinishWith.
        case kNetMsgTesterPortBlocked:
            Stop(kPublicIPPortBlocked);
            break;
        default:
            m_Manager.LogAtLevel(1, FormatString("Received invalid message type %d from connection tester at %s",
                                                 int(identifier), sender.c_str()));
            break;
        }
        // The cases break out of the switch instead of returning, so each handled packet is given
        // back here, even after Stop.
        m_Peer->DeallocatePacket(packet);
    }
    return m_Status;
}
