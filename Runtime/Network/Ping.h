#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include "Runtime/Core/Mutex.h"

// One ICMP echo to an IPv4 address, measured on the manager's ping thread.
// The record is shared by the thread and its callers: each holds a
// reference, and the last Release deletes it. Time and done are read and
// written under the record's mutex. Every ping ends done; its time is -1
// when it failed, timed out or the target is empty or not one this process
// may reach.
class PingTime
{
public:
    // A record with one reference, the caller's.
    static PingTime* Create(const std::string& target);
    explicit PingTime(const std::string& target);
    // Only through the last Release.
    ~PingTime() = default;
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    void Retain();
    void Release();

    int32_t GetTime();
    bool GetIsDone();
    std::string GetIP();
    // The thread's result.
    void SetResult(int32_t time, bool done);

private:
    int32_t m_Time = -1;
    bool m_IsDone = false;
    int32_t m_References = 1;
    Mutex m_Mutex;
    std::string m_Target;
};

// The ones'-complement checksum of the internet protocols: the 16-bit words
// as they lie in memory summed, an odd last byte added alone, the carries
// folded in twice, complemented. Stored as it is into a header, it reads
// right on the wire.
uint16_t InternetChecksum(const uint8_t* bytes, size_t length);

// The 64-byte echo request: type 8, code 0, the checksum, identifier and
// sequence 0, 55 bytes of 'X', a zero byte.
void BuildEchoRequest(uint8_t (&packet)[64]);

// What the ping needs of the operating system: an ICMP datagram socket
// with a receive time-out, connected to the target. Each call answers what
// the system call would: -1 with errno set on failure.
class PingSocket
{
public:
    virtual ~PingSocket() = default;
    virtual int Open() = 0;
    virtual int SetReceiveTimeout(int seconds) = 0;
    virtual int Connect(uint32_t addressHostOrder) = 0;
    virtual long Send(const uint8_t* bytes, size_t length) = 0;
    virtual long Receive(uint8_t* bytes, size_t capacity) = 0;
    virtual int Close() = 0;
};
using PingSocketFactory = std::unique_ptr<PingSocket> (*)();
// Null restores the operating system's sockets.
void SetPingSocketFactory(PingSocketFactory factory);
std::unique_ptr<PingSocket> CreatePingSocket();

// The ping thread's entry, for one record: it owns one reference and
// releases it at the end.
void* PingThreadMain(void* record);
