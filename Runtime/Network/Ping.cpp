#include "Runtime/Network/Ping.h"
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include "Platform/Host/NetworkPolicy.h"
#include "Platform/NetworkKit/NetworkPeer.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"

PingTime::PingTime(const std::string& target) : m_Target(target) {}

PingTime* PingTime::Create(const std::string& target)
{
    return TEVLO_NEW(PingTime, kMemNetwork)(target);
}

void PingTime::Retain()
{
    Mutex::AutoLock lock(m_Mutex);
    ++m_References;
}

void PingTime::Release()
{
    bool last = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        last = --m_References == 0;
    }
    if (last)
        TEVLO_DELETE(this, kMemNetwork);
}

int32_t PingTime::GetTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Time;
}

bool PingTime::GetIsDone()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IsDone;
}

std::string PingTime::GetIP()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Target;
}

void PingTime::SetResult(int32_t time, bool done)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Time = time;
    m_IsDone = done;
}

uint16_t InternetChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
    {
        uint16_t word;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (i < length)
        sum += bytes[i];
    sum = (sum >> 16) + (sum & 0xFFFFu);
    sum += sum >> 16;
    return uint16_t(~sum);
}

void BuildEchoRequest(uint8_t (&packet)[64])
{
    std::memset(packet, 0, sizeof(packet));
    packet[0] = 8;
    std::memset(packet + 8, 'X', 55);
    const uint16_t checksum = InternetChecksum(packet, sizeof(packet));
    std::memcpy(packet + 2, &checksum, 2);
}

namespace
{
class SystemPingSocket final : public PingSocket
{
public:
    ~SystemPingSocket() override { Close(); }
    int Open() override
    {
        m_Socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        return m_Socket;
    }
    int SetReceiveTimeout(int seconds) override
    {
        timeval timeout{};
        timeout.tv_sec = seconds;
        return setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    int Connect(uint32_t addressHostOrder) override
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(addressHostOrder);
        if (!NetworkPolicy::AllowsAddress(reinterpret_cast<const sockaddr*>(&address), sizeof(address), ""))
        {
            errno = EACCES;
            return -1;
        }
        return connect(m_Socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    long Send(const uint8_t* bytes, size_t length) override { return long(send(m_Socket, bytes, length, 0)); }
    long Receive(uint8_t* bytes, size_t capacity) override { return long(recv(m_Socket, bytes, capacity, 0)); }
    int Close() override
    {
        if (m_Socket < 0)
            return 0;
        const int result = close(m_Socket);
        m_Socket = -1;
        return result;
    }

private:
    int m_Socket = -1;
};

std::atomic<PingSocketFactory> g_PingSocketFactory{nullptr};

void PrintSystemError(const char* prefix)
{
    const int error = errno;
    ConsolePrintfError("%s: %s\n", prefix, std::strerror(error));
}
} // namespace

void SetPingSocketFactory(PingSocketFactory factory)
{
    g_PingSocketFactory.store(factory);
}

std::unique_ptr<PingSocket> CreatePingSocket()
{
    const PingSocketFactory factory = g_PingSocketFactory.load();
    return factory != nullptr ? factory() : std::make_unique<SystemPingSocket>();
}

namespace
{
// One ping; the measured time, or -1. The socket is closed on every path.
int32_t MeasurePing(const std::string& target)
{
    if (target.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        return -1;
    }
    uint32_t address = 0;
    // An address, never a name to look up.
    if (!NetKit::ParseIPv4(target, address))
    {
        ErrorString(FormatString("Ping: %s is not an IPv4 address", target.c_str()));
        return -1;
    }
    // Only to hosts this process may reach.
    if (!NetworkPolicy::AllowsHost(target))
    {
        ErrorString(FormatString("Ping: %s", NetworkPolicy::RefusedHostError(target).c_str()));
        return -1;
    }
    std::unique_ptr<PingSocket> socket = CreatePingSocket();
    if (socket->Open() < 0)
    {
        PrintSystemError("Ping: Error creating socket");
        socket->Close();
        return -1;
    }
    if (socket->SetReceiveTimeout(1) < 0)
    {
        PrintSystemError("Ping: Error setting socket options");
        socket->Close();
        return -1;
    }
    if (socket->Connect(address) < 0)
    {
        PrintSystemError("Ping: Error during connect");
        socket->Close();
        return -1;
    }
    uint8_t request[64];
    BuildEchoRequest(request);
    const uint64_t start = NetKit::GetTimeMS();
    if (socket->Send(request, sizeof(request)) != long(sizeof(request)))
    {
        PrintSystemError("Ping: Error sending ICMP packet");
        socket->Close();
        return -1;
    }
    uint8_t reply[64];
    const long received = socket->Receive(reply, sizeof(reply));
    int32_t time = -1;
    if (received < 0)
        PrintSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0)
        LogString("Ping: Nothing to receive");
    else
    {
        const uint64_t elapsed = NetKit::GetTimeMS() - start;
        time = elapsed > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(elapsed);
    }
    if (socket->Close() < 0)
        PrintSystemError("Ping: Error closing socket");
    return time;
}
} // namespace

void* PingThreadMain(void* record)
{
    PingTime* ping = static_cast<PingTime*>(record);
    ping->SetResult(-1, false);
    const int32_t time = MeasurePing(ping->GetIP());
    // A failed ping ends done with -1 too: a script polling done would
    // otherwise wait for ever.
    ping->SetResult(time, true);
    ping->Release();
    return nullptr;
}
