#pragma once
#include <atomic>
#include <string>
#include <thread>
#include <vector>

// One form posted to an "http://host[:port]/path" address over a plain TCP
// connection on a thread of its own; nothing waits for it and its answer is
// never read. Release (or the destructor) waits for the thread, which gives
// up after a few seconds without progress.
class FormPost
{
public:
    struct Header
    {
        std::string name;
        std::string value;
    };
    // False (and nothing started) when the address is not an http address
    // with a host.
    bool Start(const std::string& url, const std::string& body, const std::vector<Header>& headers);
    void Release();
    ~FormPost() { Release(); }
    // True once the thread has finished, sent or not (tests).
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    bool WasSent() const { return m_Sent.load(std::memory_order_acquire); }

    // The address split into host, port and path; false when it is not a
    // plain http address.
    static bool SplitUrl(const std::string& url, std::string& host, std::string& port, std::string& path);

private:
    std::thread m_Thread;
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Sent{false};
};
