/*
 * Builds an HTTP POST request as one string and sends it from a worker thread. Start splits the
 * address, fills in the request and hands copies to the thread, which tries the host's addresses
 * in turn and reports through two atomic flags. Start and the destructor both join the earlier
 * thread first, so an object runs one post at a time.
 */
#include "Platform/Host/FormPost.h"
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{
// Without progress for this long a connection, send or close gives up.
constexpr int kTimeoutSeconds = 5;

bool SendAll(int socket, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        // send may take only part of the bytes, hence the offset. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return; without it SIGPIPE would by default end the
        // whole process.
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// True means the system accepted all bytes for sending, not that the server has answered or
// agreed.
bool Post(const std::string& host, const std::string& port, const std::string& request)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return false;
    bool sent = false;
    // A name can resolve to several addresses, IPv6 and IPv4 alike; the first that takes the whole
    // request ends the loop. The timeouts are set anew on each socket, so waits on dead addresses
    // add up.
    for (addrinfo* a = found; a != nullptr && !sent; a = a->ai_next)
    {
        const int s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s < 0)
            continue;
        timeval timeout{kTimeoutSeconds, 0};
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        if (::connect(s, a->ai_addr, a->ai_addrlen) == 0 && SendAll(s, request))
        {
            sent = true;
            ::shutdown(s, SHUT_WR);
        }
        ::close(s);
    }
    ::freeaddrinfo(found);
    return sent;
}
} // namespace

// "localhost:8080/a" after the scheme gives "localhost", "8080" and "/a"; without port and path
// they become "80" and "/". The outputs may already be written when it returns false.
bool FormPost::SplitUrl(const std::string& url, std::string& host, std::string& port, std::string& path)
{
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0)
        return false;
    const size_t slash = url.find('/', scheme.size());
    const std::string authority = url.substr(scheme.size(), slash == std::string::npos ? std::string::npos : slash - scheme.size());
    path = slash == std::string::npos ? "/" : url.substr(slash);
    const size_t colon = authority.rfind(':');
    host = colon == std::string::npos ? authority : authority.substr(0, colon);
    port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
    if (host.empty() || port.empty() || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Nothing that could split the request line or a header.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    return true;
}

bool FormPost::Start(const std::string& url, const std::string& body, const std::vector<Header>& headers)
{
    // Assigning to a std::thread that is still joinable ends the program, so the previous one is
    // joined first. This can block the caller.
    Release();
    std::string host, port, path;
    if (!SplitUrl(url, host, port, path))
        return false;
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: " + host + (port != "80" ? ":" + port : "") + "\r\n";
    for (const Header& h : headers)
        if (h.name.find_first_of("\r\n:") == std::string::npos && h.value.find_first_of("\r\n") == std::string::npos)
            request += h.name + ": " + h.value + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    m_Done.store(false, std::memory_order_release);
    m_Sent.store(false, std::memory_order_release);
    m_Thread = std::thread([this, host, port, request] {
        // m_Sent is stored before m_Done: whoever sees IsDone return true also sees the final
        // WasSent.
        m_Sent.store(Post(host, port, request), std::memory_order_release);
        m_Done.store(true, std::memory_order_release);
    });
    return true;
}

void FormPost::Release()
{
    if (m_Thread.joinable())
        m_Thread.join();
}
