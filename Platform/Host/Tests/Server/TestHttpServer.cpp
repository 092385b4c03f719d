#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstring>

namespace
{
bool SendAll(int socket, const char* data, size_t length)
{
    while (length > 0)
    {
        const ssize_t n = ::send(socket, data, length, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}
bool SendAll(int socket, const std::string& text) { return SendAll(socket, text.data(), text.size()); }

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
}

const char* Reason(int status)
{
    switch (status)
    {
    case 200: return "OK";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

std::string Head(int status, const std::string& headers)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nConnection: close\r\n" + headers + "\r\n";
}

std::string Base64(const std::string& text)
{
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3)
    {
        const uint32_t v = (uint8_t(text[i]) << 16) | (uint8_t(text[i + 1]) << 8) | uint8_t(text[i + 2]);
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
    }
    if (i + 1 == text.size())
    {
        const uint32_t v = uint8_t(text[i]) << 16;
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], '=', '='};
    }
    else if (i + 2 == text.size())
    {
        const uint32_t v = (uint8_t(text[i]) << 16) | (uint8_t(text[i + 1]) << 8);
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
    }
    return out;
}

// The value of `name` in the query of `target`, without decoding beyond
// "%3A" and "%2F" (what the tests put into a redirect target).
std::string QueryValue(const std::string& target, const std::string& name)
{
    const size_t question = target.find('?');
    if (question == std::string::npos)
        return "";
    std::string query = target.substr(question + 1);
    size_t at = 0;
    while (at <= query.size())
    {
        size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(at, end - at);
        const size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name)
        {
            std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
            std::string decoded;
            for (size_t i = 0; i < value.size(); ++i)
            {
                if (value[i] == '%' && i + 2 < value.size())
                {
                    decoded += char(std::stoi(value.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                }
                else
                    decoded += value[i];
            }
            return decoded;
        }
        at = end + 1;
    }
    return "";
}

std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

uint64_t NumberAfter(const std::string& path, const std::string& prefix)
{
    const std::string digits = path.substr(prefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 12)
        return 0;
    return std::stoull(digits);
}

std::string Chunk(const std::string& bytes)
{
    char size[32];
    std::snprintf(size, sizeof(size), "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
}
} // namespace

void TestHttpServer::SetArchive(const std::string& name, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Archives[name] = bytes;
}

void TestHttpServer::ReleaseHeld()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_ReleaseGeneration;
    m_HeldChanged.notify_all();
}

size_t TestHttpServer::GetHeldCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Held;
}

std::string TestHttpServer::Request::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (EqualNoCase(key, name))
            return value;
    return "";
}

TestHttpServer::TestHttpServer()
{
    m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_Listener < 0)
        return;
    const int yes = 1;
    ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_Listener, 64) != 0 ||
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    m_Port = ntohs(address.sin_port);
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    m_Stopping = true;
    if (m_Listener >= 0)
        ::shutdown(m_Listener, SHUT_RDWR);
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (int client : m_Clients)
            ::shutdown(client, SHUT_RDWR);
    }
    m_Recorded.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
    if (m_Listener >= 0)
        ::close(m_Listener);
}

std::string TestHttpServer::Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

void TestHttpServer::SetCredential(const std::string& user, const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_User = user;
    m_Password = password;
}

std::vector<TestHttpServer::Request> TestHttpServer::GetRequests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

size_t TestHttpServer::GetRequestCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests.size();
}

void TestHttpServer::WaitForRequests(size_t count) const
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Recorded.wait(lock, [&] { return m_Requests.size() >= count || m_Stopping; });
}

std::string TestHttpServer::PatternBytes(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

void TestHttpServer::AcceptLoop()
{
    while (!m_Stopping)
    {
        const int client = ::accept(m_Listener, nullptr, nullptr);
        if (client < 0)
        {
            if (m_Stopping || errno != EINTR)
                break;
            continue;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Stopping)
        {
            ::close(client);
            break;
        }
        m_Clients.push_back(client);
        m_Workers.emplace_back([this, client] { Serve(client); });
    }
}

void TestHttpServer::Record(const Request& request)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(request);
    }
    m_Recorded.notify_all();
}

void TestHttpServer::Serve(int client)
{
    std::string raw;
    char buffer[16384];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = raw.find("\r\n\r\n")) == std::string::npos)
    {
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0 || raw.size() > (1u << 20))
            break;
        raw.append(buffer, size_t(n));
    }
    Request request;
    bool complete = headerEnd != std::string::npos;
    if (complete)
    {
        const std::string head = raw.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t space1 = requestLine.find(' ');
        const size_t space2 = requestLine.find(' ', space1 + 1);
        request.method = requestLine.substr(0, space1);
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        while (lineEnd != std::string::npos)
        {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        if (EqualNoCase(request.Header("Expect"), "100-continue"))
            SendAll(client, std::string("HTTP/1.1 100 Continue\r\n\r\n"));
        const std::string lengthText = request.Header("Content-Length");
        const size_t length = lengthText.empty() ? 0 : size_t(std::stoull(lengthText));
        request.body = raw.substr(headerEnd + 4);
        while (request.body.size() < length)
        {
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            request.body.append(buffer, size_t(n));
        }
        Record(request);
    }

    const std::string path = PathOf(request.target);
    if (!complete)
    {
    }
    else if (path == "/echo")
    {
        std::string text = request.method + " " + request.target + "\n";
        for (const auto& [name, value] : request.headers)
            text += name + ": " + value + "\n";
        text += "\n" + request.body;
        SendAll(client, Head(200, "Content-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) + "\r\n") + text);
    }
    else if (path.rfind("/len/", 0) == 0)
    {
        const size_t count = NumberAfter(path, "/len/");
        size_t chunk = 4096;
        if (const std::string c = QueryValue(request.target, "chunk"); !c.empty() && c.find_first_not_of("0123456789") == std::string::npos)
            chunk = std::max<size_t>(1, std::stoull(c));
        const std::string bytes = PatternBytes(count);
        if (SendAll(client, Head(200, "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(count) + "\r\n")))
            for (size_t at = 0; at < count; at += chunk)
                if (!SendAll(client, bytes.data() + at, std::min(chunk, count - at)))
                    break;
    }
    else if (path.rfind("/nolength/", 0) == 0)
    {
        const std::string bytes = PatternBytes(NumberAfter(path, "/nolength/"));
        std::string reply = Head(200, "Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n");
        for (size_t at = 0; at < bytes.size(); at += 4096)
            reply += Chunk(bytes.substr(at, 4096));
        reply += "0\r\n\r\n";
        SendAll(client, reply);
    }
    else if (path.rfind("/status/", 0) == 0)
    {
        const int status = int(NumberAfter(path, "/status/"));
        SendAll(client, Head(status, status == 304 ? "" : "Content-Length: 0\r\n"));
    }
    else if (path == "/auth")
    {
        std::string expected;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            expected = "Basic " + Base64(m_User + ":" + m_Password);
        }
        if (request.Header("Authorization") == expected)
            SendAll(client, Head(200, "Content-Length: 10\r\n") + "authorized");
        else
            SendAll(client, Head(401, "WWW-Authenticate: Basic realm=\"tests\"\r\nContent-Length: 6\r\n") + "denied");
    }
    else if (path == "/redirect")
    {
        const std::string hops = QueryValue(request.target, "hops");
        const int left = hops.empty() ? 0 : std::stoi(hops);
        std::string to = QueryValue(request.target, "to");
        std::string location = to;
        if (left > 0)
        {
            std::string escaped;
            for (char c : to)
                escaped += c == ':' ? std::string("%3A") : c == '/' ? std::string("%2F") : c == '&' ? std::string("%26") : std::string(1, c);
            location = "/redirect?hops=" + std::to_string(left - 1) + "&to=" + escaped;
        }
        SendAll(client, Head(302, "Location: " + location + "\r\nContent-Length: 0\r\n"));
    }
    else if (path == "/drip")
    {
        // Four of the million bytes declared, then nothing until the client
        // goes (or the server stops): the download stays in flight for as
        // long as the test holds it.
        if (SendAll(client, Head(200, "Content-Length: 1000000\r\n") + "drip"))
            while (!m_Stopping && ::recv(client, buffer, sizeof(buffer), 0) > 0)
            {
            }
    }
    else if (path.rfind("/archive/", 0) == 0)
    {
        std::string bytes;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            auto it = m_Archives.find(path.substr(9));
            if (it != m_Archives.end())
                bytes = it->second, found = true;
        }
        auto number = [&](const char* name, size_t fallback) {
            const std::string v = QueryValue(request.target, name);
            return !v.empty() && v.find_first_not_of("0123456789") == std::string::npos ? size_t(std::stoull(v)) : fallback;
        };
        const size_t chunk = std::max<size_t>(1, number("split", 4096));
        const size_t hold = std::min(number("hold", 0), bytes.size());
        const size_t send = std::min(number("cut", bytes.size()), bytes.size());
        if (!found)
            SendAll(client, Head(404, "Content-Length: 0\r\n"));
        else if (SendAll(client, Head(200, "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n")))
        {
            const size_t first = std::min(send, bytes.size() - hold);
            bool sent = true;
            for (size_t at = 0; sent && at < first; at += chunk)
                sent = SendAll(client, bytes.data() + at, std::min(chunk, first - at));
            if (sent && first < send)
            {
                // The tail waits for the test (or the client going away).
                std::unique_lock<std::mutex> lock(m_Mutex);
                ++m_Held;
                const uint64_t generation = m_ReleaseGeneration;
                const bool keep = QueryValue(request.target, "keep") == "1";
                while ((keep || m_ReleaseGeneration == generation) && !m_Stopping)
                {
                    m_HeldChanged.wait_for(lock, std::chrono::milliseconds(20));
                    char probe;
                    if (::recv(client, &probe, 1, MSG_DONTWAIT | MSG_PEEK) == 0)
                        break;
                }
                --m_Held;
                lock.unlock();
                for (size_t at = first; sent && at < send; at += chunk)
                    sent = SendAll(client, bytes.data() + at, std::min(chunk, send - at));
            }
        }
    }
    else if (path == "/declared-huge")
    {
        SendAll(client, Head(200, "Content-Length: 5368709120\r\n") + std::string(1024, 'h'));
    }
    else if (path == "/endless")
    {
        if (SendAll(client, Head(200, "Transfer-Encoding: chunked\r\n")))
        {
            const std::string chunk = Chunk(std::string(65536, 'e'));
            while (!m_Stopping && SendAll(client, chunk))
            {
            }
        }
    }
    else
        SendAll(client, Head(404, "Content-Length: 0\r\n"));

    ::shutdown(client, SHUT_WR);
    // Let the client close first, so the last bytes are never reset away.
    while (::recv(client, buffer, sizeof(buffer), 0) > 0)
    {
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Clients.erase(std::remove(m_Clients.begin(), m_Clients.end(), client), m_Clients.end());
    ::close(client);
}
