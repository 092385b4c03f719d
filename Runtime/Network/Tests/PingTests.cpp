#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Ping.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// A socket that behaves by the target's last byte: .1 answers, .2 times out,
// .3 receives nothing, .4 sends short, .5 refuses the connect; with
// g_RefuseOpen set, the socket cannot be made at all. Opens and closes are
// counted to show that every path closes what it opened.
std::atomic<bool> g_RefuseOpen{false};
std::atomic<int> g_Opened{0};
std::atomic<int> g_Closed{0};

class SeamSocket final : public PingSocket
{
public:
    int Open() override
    {
        if (g_RefuseOpen.load())
        {
            errno = EACCES;
            return -1;
        }
        m_Open = true;
        g_Opened.fetch_add(1);
        return 3;
    }
    int SetReceiveTimeout(int seconds) override { return seconds == 1 ? 0 : -1; }
    int Connect(uint32_t address) override
    {
        m_Behaviour = int(address & 0xFF);
        if (m_Behaviour == 5)
        {
            errno = ECONNREFUSED;
            return -1;
        }
        return 0;
    }
    long Send(const uint8_t* bytes, size_t length) override
    {
        if (length == 64)
            std::memcpy(m_Request, bytes, 64);
        return m_Behaviour == 4 ? long(length / 2) : long(length);
    }
    long Receive(uint8_t* bytes, size_t capacity) override
    {
        if (m_Behaviour == 2)
        {
            errno = EAGAIN;
            return -1;
        }
        if (m_Behaviour == 3)
            return 0;
        // The echo reply: the request with type 0.
        std::memcpy(bytes, m_Request, capacity < 64 ? capacity : 64);
        bytes[0] = 0;
        return long(capacity < 64 ? capacity : 64);
    }
    int Close() override
    {
        if (m_Open)
            g_Closed.fetch_add(1);
        m_Open = false;
        return 0;
    }

private:
    bool m_Open = false;
    int m_Behaviour = 1;
    uint8_t m_Request[64] = {};
};

std::unique_ptr<PingSocket> MakeSeamSocket()
{
    return std::make_unique<SeamSocket>();
}

struct SeamInstalled
{
    SeamInstalled()
    {
        g_RefuseOpen = false;
        g_Opened = 0;
        g_Closed = 0;
        SetPingSocketFactory(&MakeSeamSocket);
    }
    ~SeamInstalled() { SetPingSocketFactory(nullptr); }
};

// One ping through a manager: the frame update starts it, the quit hook
// waits for its thread.
void RunPing(NetworkManager& manager, PingTime* ping)
{
    manager.QueuePing(ping);
    manager.NetworkUpdate();
    manager.NetworkOnApplicationQuit();
}
} // namespace

TEST(Ping, TheInternetChecksumOfTheEchoRequest)
{
    uint8_t zeros[64] = {};
    zeros[0] = 8;
    const uint16_t sum = InternetChecksum(zeros, sizeof(zeros));
    std::memcpy(zeros + 2, &sum, 2);
    EXPECT_EQ(zeros[2], 0xF7);
    EXPECT_EQ(zeros[3], 0xFF);

    uint8_t request[64];
    BuildEchoRequest(request);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[1], 0);
    EXPECT_EQ(request[2], 0x4E);
    EXPECT_EQ(request[3], 0xAE);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(request[i], 0);
    for (int i = 8; i < 63; ++i)
        EXPECT_EQ(request[i], 'X');
    EXPECT_EQ(request[63], 0);
    // A packet that carries its checksum sums to zero.
    EXPECT_EQ(InternetChecksum(request, sizeof(request)), 0);

    // An odd last byte is added alone; carries fold back in.
    const uint8_t odd[] = {0x01, 0x02, 0x03};
    uint16_t expected = uint16_t(~uint16_t(0x0201 + 0x03));
    EXPECT_EQ(InternetChecksum(odd, 3), expected);
    const uint8_t ones[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00};
    EXPECT_EQ(InternetChecksum(ones, sizeof(ones)), uint16_t(~uint16_t(0x0001)));
    EXPECT_EQ(InternetChecksum(nullptr, 0), 0xFFFF);
}

// Every ping ends done: with its time on an answer, -1 otherwise; what was
// opened is closed on every path.
TEST(Ping, AnswersTimeOutsAndRefusalsAllEndDone)
{
    SeamInstalled seam;
    NetKit::VirtualNetwork network;
    NetworkManager manager(network.CreatePeer("127.0.0.1"));
    const struct
    {
        const char* what;
        std::string target;
        bool refuseOpen;
        bool answered;
        const char* printed;
    } rows[] = {
        {"an answer", "127.0.0.1", false, true, nullptr},
        {"a time-out", "127.0.0.2", false, false, "Ping: Error receiving ICMP packet response. Possibly a timeout."},
        {"nothing received", "127.0.0.3", false, false, "Ping: Nothing to receive"},
        {"a short send", "127.0.0.4", false, false, "Ping: Error sending ICMP packet"},
        {"a refused connect", "127.0.0.5", false, false, "Ping: Error during connect"},
        {"no socket", "127.0.0.1", true, false, "Ping: Error creating socket"},
        {"an empty target", "", false, false, "No IP present in PingTime structure."},
        {"a target off this machine", "10.1.2.3", false, false, "Connection refused by the network policy: 10.1.2.3"},
        {"a name", "localhost", false, false, "Ping: localhost is not an IPv4 address"},
    };
    for (const auto& row : rows)
    {
        g_RefuseOpen = row.refuseOpen;
        LogCapture log;
        PingTime* ping = PingTime::Create(row.target);
        EXPECT_FALSE(ping->GetIsDone());
        RunPing(manager, ping);
        EXPECT_TRUE(ping->GetIsDone()) << row.what;
        if (row.answered)
        {
            EXPECT_GE(ping->GetTime(), 0) << row.what;
        }
        else
        {
            EXPECT_EQ(ping->GetTime(), -1) << row.what;
        }
        if (row.printed != nullptr)
        {
            EXPECT_TRUE(log.Contains(row.printed)) << row.what << ": " << log.AllText();
        }
        EXPECT_EQ(ping->GetIP(), row.target);
        ping->Release();
        EXPECT_EQ(g_Opened.load(), g_Closed.load()) << row.what;
    }
    EXPECT_EQ(manager.GetQueuedPingCount(), 0u);
}

// A real echo to this machine: the system may refuse ICMP sockets, so
// either outcome passes, but the ping ends done.
TEST(Ping, ARealPingToTheLoopbackAddressEndsDone)
{
    NetKit::VirtualNetwork network;
    NetworkManager manager(network.CreatePeer("127.0.0.1"));
    LogCapture log;
    PingTime* ping = PingTime::Create("127.0.0.1");
    RunPing(manager, ping);
    EXPECT_TRUE(ping->GetIsDone());
    EXPECT_GE(ping->GetTime(), -1);
    ping->Release();
}

// The ping thread and the main thread share the records: 50 pings queued,
// the caller's references dropped in random order while the thread works,
// the quit hook waiting for it with pings still queued, 200 times.
TEST(Ping, QueuedPingsAndReleasesInAnyOrderAcrossThreads)
{
    SeamInstalled seam;
    std::mt19937 random(20261220);
    for (int round = 0; round < 200; ++round)
    {
        NetKit::VirtualNetwork network;
        auto manager = std::make_unique<NetworkManager>(network.CreatePeer("127.0.0.1"));
        std::vector<PingTime*> held;
        for (int i = 0; i < 50; ++i)
        {
            PingTime* ping = PingTime::Create(i % 7 == 3 ? "127.0.0.2" : "127.0.0.1");
            manager->QueuePing(ping);
            held.push_back(ping);
        }
        std::shuffle(held.begin(), held.end(), random);
        const int framesBeforeQuit = 10 + int(random() % 40);
        for (int frame = 0; frame < framesBeforeQuit; ++frame)
        {
            manager->NetworkUpdate();
            // Look at a few records the thread may be writing, and drop one.
            for (size_t i = 0; i < held.size() && i < 3; ++i)
                if (held[i]->GetIsDone())
                {
                    EXPECT_GE(held[i]->GetTime(), -1);
                }
            if (!held.empty() && random() % 2 == 0)
            {
                held.back()->Release();
                held.pop_back();
            }
        }
        manager->NetworkOnApplicationQuit();
        EXPECT_FALSE(manager->IsPingRunning());
        const size_t queued = manager->GetQueuedPingCount();
        EXPECT_LE(queued, 50u - 1u) << "at least one ping ran";
        size_t done = 0;
        for (PingTime* ping : held)
            done += ping->GetIsDone() ? 1 : 0;
        // Those not done are exactly the ones still queued (of those held).
        EXPECT_LE(held.size() - done, queued);
        for (PingTime* ping : held)
            ping->Release();
        // The manager drops the queue's references.
        manager.reset();
        EXPECT_EQ(g_Opened.load(), g_Closed.load());
    }
}
