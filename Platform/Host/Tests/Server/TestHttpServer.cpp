/*
 * Runs a small HTTP or HTTPS server on the loopback interface, with one thread accepting
 * connections and one worker thread per connection. A worker reads a request, records it, answers
 * from a route the test registered or from a built-in path, and then closes the connection.
 * Routes, archives, credentials, recorded requests and the list of open sockets are shared under
 * one mutex; two condition variables let a test wait for requests to arrive or for downloads to be
 * held back. The destructor stops the threads in a fixed order: acceptor first, then the open
 * connections, then the workers. The helpers ahead of the class build and check the wire formats:
 * digest, NTLM, chunks and certificates.
 */
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <nettle/base64.h>
#include <nettle/hmac.h>
#include <nettle/md4.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace
{
// One accepted connection, plain or over TLS.
struct Peer
{
    // The socket stays open when a Peer goes away: Serve frees the TLS object and Finish closes
    // the socket. A null tls means a plain connection.
    int socket;
    SSL* tls;

    ssize_t Recv(char* buffer, size_t size) const
    {
        if (tls == nullptr)
            return ::recv(socket, buffer, size, 0);
        // SSL_read takes an int length, so the size is capped at 1 GiB. Its zero and negative
        // results both become -1; callers stop on anything not above zero.
        const int n = SSL_read(tls, buffer, int(std::min<size_t>(size, 1u << 30)));
        return n > 0 ? n : -1;
    }
    ssize_t Send(const char* data, size_t size) const
    {
        // MSG_NOSIGNAL turns a write to a departed client into an error result. Without it SIGPIPE
        // would by default end the whole test process.
        if (tls == nullptr)
            return ::send(socket, data, size, MSG_NOSIGNAL);
        const int n = SSL_write(tls, data, int(std::min<size_t>(size, 1u << 30)));
        return n > 0 ? n : -1;
    }
};

// One send may take only part of the data, so the loop moves on by what was accepted. False means
// the connection failed, possibly after some bytes had gone out.
bool SendAll(const Peer& peer, const char* data, size_t length)
{
    while (length > 0)
    {
        const ssize_t n = peer.Send(data, length);
        if (n <= 0)
            return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

bool SendAll(const Peer& peer, const std::string& text) { return SendAll(peer, text.data(), text.size()); }


// The sizes are compared first because std::equal reads as many characters from `b` as `a` has.
// The casts keep tolower away from negative char values, for which it is undefined.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
}

// Statuses without a case get the word "Status", so /status/503 starts with "HTTP/1.1 503 Status".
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

// Builds the status line and headers up to the blank line. A header passed in must bring its own
// "\r\n", or it would run into the blank line that ends the head.
std::string Head(int status, const std::string& headers)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nConnection: close\r\n" + headers + "\r\n";
}

std::string Base64(const std::string& text)
{
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Three bytes make 24 bits, read as four 6-bit digits: "a:b" is 0x613a62, giving 24, 19, 41,
    // 34 and so "YTpi". The condition leaves one or two bytes over for the branches below.
    for (; i + 2 < text.size(); i += 3)
    {
        const uint32_t v = (uint8_t(text[i]) << 16) | (uint8_t(text[i + 1]) << 8) | uint8_t(text[i + 2]);
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
    }
    if (i + 1 == text.size())
    {
        // One byte left fills two digits, the second padded with zero bits: "a" becomes "YQ==".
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

// The digest of `text` under a digest challenge's algorithm name, in
// lowercase hex; empty for an algorithm the server does not offer.
std::string DigestHex(const std::string& algorithm, const std::string& text)
{
    const EVP_MD* md = algorithm == "MD5" ? EVP_md5() : algorithm == "SHA-256" ? EVP_sha256() : nullptr;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The algorithm name comes from the client's query, so an unknown one is an expected case. The
    // empty result is what the digest route tests for before it compares anything.
    if (md == nullptr || EVP_Digest(text.data(), text.size(), digest, &size, md, nullptr) != 1)
        return "";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i)
    {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// The parameters of a digest credential ("name=value" or name="value",
// separated by commas), after the scheme's name.
std::map<std::string, std::string> DigestParams(const std::string& text)
{
    std::map<std::string, std::string> params;
    size_t at = 0;
    while (at < text.size())
    {
        // Skips the separators between parameters; running out of text, or of "=" signs, ends the
        // parse with what was found so far.
        at = text.find_first_not_of(" ,", at);
        if (at == std::string::npos)
            break;
        const size_t equals = text.find('=', at);
        if (equals == std::string::npos)
            break;
        const std::string name = text.substr(at, equals - at);
        std::string value;
        at = equals + 1;
        if (at < text.size() && text[at] == '"')
        {
            // In a quoted value a backslash takes the next character literally, so a quoted a\"b
            // gives a"b and commas do not end the value. The increment after the loop steps over
            // the closing quote.
            for (++at; at < text.size() && text[at] != '"'; ++at)
            {
                if (text[at] == '\\' && at + 1 < text.size())
                    ++at;
                value += text[at];
            }
            ++at;
        }
        else
        {
            // An unquoted value such as nc=00000001 runs to the next comma or the end of the text.
            const size_t end = std::min(text.find(',', at), text.size());
            value = text.substr(at, end - at);
            at = end;
        }
        // A repeated name keeps its last value.
        params[name] = value;
    }
    return params;
}

std::string Base64Decoded(const std::string& text)
{
    base64_decode_ctx context;
    base64_decode_init(&context);
    // The macro gives an upper bound for the decoded size; the string is cut to the real length at
    // the end. Malformed or unfinished input gives an empty string, which NtlmAnswerHolds then
    // refuses for lack of a signature.
    std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
    size_t length = out.size();
    if (base64_decode_update(&context, &length, reinterpret_cast<uint8_t*>(out.data()), text.size(), text.c_str()) != 1 ||
        base64_decode_final(&context) != 1)
        return "";
    out.resize(length);
    return out;
}

// Returns the 16 raw bytes, not hex, because NTLM uses the result both as the next key and as the
// proof.
std::string HmacMd5(const std::string& key, const std::string& data)
{
    hmac_md5_ctx context;
    hmac_md5_set_key(&context, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
    hmac_md5_update(&context, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
    std::string digest(MD5_DIGEST_SIZE, '\0');
    hmac_md5_digest(&context, digest.size(), reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}

// Latin text as the little-endian UTF-16 of NTLM messages, and back.
std::string Utf16(const std::string& text)
{
    // Each byte gets a zero high byte, "ab" becoming 61 00 62 00. That is right only for text with
    // one byte per character.
    std::string out;
    for (char c : text)
        out += {c, '\0'};
    return out;
}
// Keeps the low byte of each unit and ignores an odd byte at the end.
std::string FromUtf16(const std::string& units)
{
    std::string out;
    for (size_t i = 0; i + 1 < units.size(); i += 2)
        out += units[i];
    return out;
}

// Reads zero when fewer than four bytes are left, so callers can look into a short message without
// checking first. The bytes 02 01 00 00 read as 258.
uint32_t Le32(const std::string& bytes, size_t at)
{
    return at + 4 <= bytes.size() ? uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16 |
            uint32_t(uint8_t(bytes[at + 3])) << 24
                                  : 0;
}
// Writes the lowest `bytes` bytes, least significant first: PutLe(48, 4) is 30 00 00 00.
std::string PutLe(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
    return out;
}

// The bytes a security buffer of an NTLM message (length, room, offset at
// `at`) points to; empty when it points outside the message.
std::string NtlmField(const std::string& message, size_t at)
{
    // The length is a 16-bit value, so the mask drops the "room" half that was read with it. The
    // end is worked out in 64 bits, since an offset near the 32-bit limit plus a length would wrap
    // and pass the check.
    const uint32_t length = Le32(message, at) & 0xffff;
    const uint32_t offset = Le32(message, at + 4);
    return at + 8 <= message.size() && uint64_t(offset) + length <= message.size() ? message.substr(offset, length) : "";
}

// The challenge message: unicode, extended session security and the
// target's name and information (with which a client answers with the
// second version of the response), and the server's eight challenge bytes.
std::string NtlmChallenge(const std::string& serverChallenge)
{
    const std::string target = Utf16("TESTS");
    // One entry (the domain's name), then the list's end.
    const std::string info = PutLe(2, 2) + PutLe(uint32_t(target.size()), 2) + target + PutLe(0, 4);
    const uint32_t flags = 0x00000001 | 0x00000004 | 0x00000200 | 0x00010000 | 0x00080000 | 0x00800000;
    // The fixed part is 8 signature, 4 type, 8 name buffer, 4 flags, 8 challenge, 8 zero bytes and
    // 8 information buffer: 48 bytes. The name therefore starts at 48 and the information at 58,
    // and the message is 76 bytes long. A field added to the header has to change this number too,
    // or both offsets point to the wrong place.
    const uint32_t header = 48;
    // The explicit length 8 keeps the zero that ends the signature; a plain C string would lose
    // it.
    return std::string("NTLMSSP\0", 8) + PutLe(2, 4) + PutLe(uint32_t(target.size()), 2) + PutLe(uint32_t(target.size()), 2) + PutLe(header, 4) +
        PutLe(flags, 4) + serverChallenge + std::string(8, '\0') + PutLe(uint32_t(info.size()), 2) + PutLe(uint32_t(info.size()), 2) +
        PutLe(header + uint32_t(target.size()), 4) + target + info;
}

// Whether an authenticate message holds the second-version response of
// `user` with `password` to `serverChallenge`: the proof is the keyed hash,
// under the hash of the password, user and domain, of the challenge and
// the client's blob.
bool NtlmAnswerHolds(const std::string& message, const std::string& serverChallenge, const std::string& user, const std::string& password)
{
    // Type 3 is the authenticate message. The buffers at 20, 28 and 36 are the response, the
    // domain and the user name.
    if (message.compare(0, 8, std::string("NTLMSSP\0", 8)) != 0 || Le32(message, 8) != 3)
        return false;
    const std::string response = NtlmField(message, 20);
    const std::string domain = NtlmField(message, 28);
    // The first 16 bytes of the response are the proof and the rest is the client's blob, so a
    // response of 16 bytes or fewer has nothing to check. The user name is compared with its case
    // as sent.
    if (response.size() <= 16 || FromUtf16(NtlmField(message, 36)) != user)
        return false;
    md4_ctx md4;
    md4_init(&md4);
    const std::string units = Utf16(password);
    md4_update(&md4, units.size(), reinterpret_cast<const uint8_t*>(units.data()));
    std::string passwordHash(MD4_DIGEST_SIZE, '\0');
    md4_digest(&md4, passwordHash.size(), reinterpret_cast<uint8_t*>(passwordHash.data()));
    std::string upper = user;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // The user name goes into the hash in upper case, the domain exactly as the client sent it.
    // Changing the case of the domain here would make correct answers fail.
    const std::string key = HmacMd5(passwordHash, Utf16(upper) + domain);
    return HmacMd5(key, serverChallenge + response.substr(16)) == response.substr(0, 16);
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
        // A parameter without "=" compares as a whole and has an empty value, the same result as a
        // missing one. The first match wins.
        if (pair.substr(0, equals) == name)
        {
            std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
            std::string decoded;
            for (size_t i = 0; i < value.size(); ++i)
            {
                if (value[i] == '%' && i + 2 < value.size())
                {
                    // Reads the two characters after the percent sign as hex, so "%2F" becomes "/"
                    // and the "%26" written by the redirect route becomes "&".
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

// Without a "?" find gives npos and the whole target is returned.
std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

// The caller must have checked that `path` starts with `prefix`. Anything but 1 to 12 digits
// counts as 0, which also keeps stoull within its range: "/len/30" gives 30, "/len/3x" gives 0.
uint64_t NumberAfter(const std::string& path, const std::string& prefix)
{
    const std::string digits = path.substr(prefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 12)
        return 0;
    return std::stoull(digits);
}

// Frames bytes for chunked transfer, with the size in hex: 26 bytes get the line "1a". Empty input
// would give the chunk that ends the body.
std::string Chunk(const std::string& bytes)
{
    char size[32];
    std::snprintf(size, sizeof(size), "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
}
// A key and certificate made at run time: the test's own authority, and the
// server's certificate for 127.0.0.1 and "localhost" signed by it.
EVP_PKEY* NewKey() { return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"); }

// The context tells OpenSSL which certificates the "hash" and "keyid" values are computed from.
// X509_add_ext stores a copy, so the extension is freed whether or not it was added.
bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A null issuer makes a self-signed authority, otherwise a server certificate signed with
// `issuerKey`. The caller owns the result; null means that a step failed.
X509* NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial)
{
    X509* certificate = X509_new();
    if (certificate == nullptr)
        return nullptr;
    const bool authority = issuer == nullptr;
    // The field counts from zero, so 2 means version 3, the one that has extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Starts an hour in the past, so a small clock difference does not make the certificate "not
    // yet valid". It runs out after seven days, far longer than a test run.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(certificate, authority ? name : X509_get_subject_name(issuer));
    X509* signer = authority ? certificate : issuer;
    // The order matters: the public key must be set before "hash" can be taken of it, and the
    // authority's own key identifier must be present before "keyid:always" looks it up in the
    // issuer, which for the authority is the same certificate.
    bool ok = AddExtension(certificate, signer, NID_basic_constraints, authority ? "critical,CA:TRUE" : "critical,CA:FALSE") &&
        AddExtension(certificate, signer, NID_key_usage, authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature") &&
        AddExtension(certificate, signer, NID_subject_key_identifier, "hash") &&
        AddExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
    // Clients match an address against the IP entries of the alternative names, so both the
    // address and the host name are listed.
    if (!authority)
        ok = ok && AddExtension(certificate, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
            AddExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
    // Signing comes last because the signature covers everything set above.
    if (!ok || X509_sign(certificate, authority ? key : issuerKey, EVP_sha256()) == 0)
    {
        X509_free(certificate);
        return nullptr;
    }
    return certificate;
}

bool WritePem(const std::string& path, X509* certificate)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    const bool written = PEM_write_X509(file, certificate) == 1;
    // fclose flushes the buffer, so its result counts as well: a full disk may show up only here.
    return std::fclose(file) == 0 && written;
}

// Reads one request from `peer`; false when the client went before its
// header ended.
bool ReadRequest(const Peer& peer, TestHttpServer::Request& request)
{
    std::string raw;
    char buffer[16384];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = raw.find("\r\n\r\n")) == std::string::npos)
    {
        const ssize_t n = peer.Recv(buffer, sizeof(buffer));
        // Stops a header that has grown past 1 MiB without its blank line, so a client cannot make
        // the buffer grow without end.
        if (n <= 0 || raw.size() > (1u << 20))
            return false;
        raw.append(buffer, size_t(n));
    }
    const std::string head = raw.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 + 1);
    request.method = requestLine.substr(0, space1);
    // For "GET /len/5 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // 4 on.
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    while (lineEnd != std::string::npos)
    {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        // A line without a colon is skipped, and the loop condition still ends the loop if it was
        // the last one.
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    // A client that sent this header may hold its body back until it hears the interim answer, so
    // it has to go out before the body is read.
    if (EqualNoCase(request.Header("Expect"), "100-continue"))
        SendAll(peer, std::string("HTTP/1.1 100 Continue\r\n\r\n"));
    const std::string lengthText = request.Header("Content-Length");
    const size_t length = lengthText.empty() ? 0 : size_t(std::stoull(lengthText));
    // The reads above may have gone past the header; those bytes are the start of the body.
    request.body = raw.substr(headerEnd + 4);
    while (request.body.size() < length)
    {
        const ssize_t n = peer.Recv(buffer, sizeof(buffer));
        // A client that leaves in the middle of its body still yields a request, with the shorter
        // body.
        if (n <= 0)
            break;
        request.body.append(buffer, size_t(n));
    }
    return true;
}

} // namespace

// Replaces an archive of the same name. A download already under way is not affected, because
// Serve works on its own copy of the bytes.
void TestHttpServer::SetArchive(const std::string& name, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Archives[name] = bytes;
}

void TestHttpServer::ReleaseHeld()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Each held download remembers the generation it started waiting in, so a release frees those
    // held now and not one that is held afterwards.
    ++m_ReleaseGeneration;
    m_HeldChanged.notify_all();
}

size_t TestHttpServer::GetHeldCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Held;
}

// Waits for exactly `count` held downloads, so it serves for the number falling as well as rising.
// It also returns when the server stops, and then the count may differ.
void TestHttpServer::WaitForHeld(size_t count) const
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_HeldChanged.wait(lock, [&] { return m_Held == count || m_Stopping; });
}

// Names are compared without regard to case. The first match wins, and a missing header reads as
// empty.
std::string TestHttpServer::Request::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (EqualNoCase(key, name))
            return value;
    return "";
}

// On a failure the constructor returns early and no acceptor thread is started; the destructor
// copes with such a half-built server.
TestHttpServer::TestHttpServer(Scheme scheme)
{
    if (scheme == Scheme::Https && !MakeTls())
        return;
    m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_Listener < 0)
        return;
    const int yes = 1;
    ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    // The port is left at zero, so the system picks a free one and getsockname tells which. The
    // socket already listens before the thread starts, so a client may connect as soon as the
    // constructor returns.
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

// The flag is set first, so that each thread woken below sees it. Shutting down the listener ends
// a blocking accept.
TestHttpServer::~TestHttpServer()
{
    m_Stopping = true;
    if (m_Listener >= 0)
        ::shutdown(m_Listener, SHUT_RDWR);
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Ends reads and writes that workers are blocked in. The lock is released before the joins
        // because the workers need it in Finish.
        for (int client : m_Clients)
            ::shutdown(client, SHUT_RDWR);
        m_HeldChanged.notify_all();
    }
    m_Recorded.notify_all();
    // The acceptor has been joined, so no more workers are added and the list can be walked
    // without the lock.
    for (std::thread& worker : m_Workers)
        worker.join();
    if (m_Listener >= 0)
        ::close(m_Listener);
    // The context and the listener go only after the threads that use them have ended.
    SSL_CTX_free(m_Tls);
    if (!m_AuthorityFile.empty())
    {
        // The error_code form does not throw on a file system error, which must not leave a
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(m_AuthorityFile).parent_path(), error);
    }
}

// Makes an authority and a server certificate signed by it, writes the authority's certificate to
// a file and sets up the server context. False on any failure; what was already stored in members
// is cleaned up by the destructor.
bool TestHttpServer::MakeTls()
{
    EVP_PKEY* authorityKey = NewKey();
    EVP_PKEY* serverKey = NewKey();
    X509* authority = authorityKey != nullptr ? NewCertificate(authorityKey, "Tevlo test authority", nullptr, nullptr, 1) : nullptr;
    X509* server = authority != nullptr && serverKey != nullptr ? NewCertificate(serverKey, "127.0.0.1", authority, authorityKey, 2) : nullptr;
    bool ok = server != nullptr;
    if (ok)
    {
        // The authority's certificate in a folder of its own, for the client
        // to trust; its key never leaves memory.
        const char* root = std::getenv("TEVLO_TEST_TMP");
        std::string folder = std::string(root != nullptr ? root : "/tmp") + "/tevlo-tls-XXXXXX";
        // mkdtemp makes only the last folder, so its parent has to exist first. It then replaces
        // the X's in the string itself.
        std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
        ok = ::mkdtemp(folder.data()) != nullptr;
        if (ok)
        {
            // Set before the write, so the destructor removes the folder even if the write fails.
            m_AuthorityFile = folder + "/authority.pem";
            ok = WritePem(m_AuthorityFile, authority);
        }
    }
    if (ok)
    {
        m_Tls = SSL_CTX_new(TLS_server_method());
        ok = m_Tls != nullptr && SSL_CTX_use_certificate(m_Tls, server) == 1 && SSL_CTX_use_PrivateKey(m_Tls, serverKey) == 1;
    }
    // The context holds its own references to the certificate and key, so these can be released on
    // success too. The free functions accept null, which covers the paths where a step failed.
    X509_free(server);
    X509_free(authority);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(authorityKey);
    return ok;
}

// The path must bring its leading slash. The address form matches the IP entry in the server's
// certificate.
std::string TestHttpServer::Url(const std::string& path) const
{
    return std::string(m_Tls != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
}

void TestHttpServer::AddRoute(const std::string& path, Route route)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Routes[path] = std::move(route);
}

void TestHttpServer::SetCredential(const std::string& user, const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_User = user;
    m_Password = password;
}

// Returns a copy, so the caller can look through it while workers go on recording.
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

// Unlike WaitForHeld this is satisfied by `count` or more, as recorded requests are not taken
// away. It returns early when the server stops.
void TestHttpServer::WaitForRequests(size_t count) const
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Recorded.wait(lock, [&] { return m_Requests.size() >= count || m_Stopping; });
}

// Repeats the alphabet, so byte 27 is 'b' and a test can work out the expected content from the
// position alone.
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
            // An accept interrupted by a signal is tried again; other errors end the loop.
            if (m_Stopping || errno != EINTR)
                break;
            continue;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Checked again under the lock, since the server may have begun to stop while accept was
        // returning. A connection taken here is listed before its worker starts, so the destructor
        // can shut it down and Finish can find it.
        if (m_Stopping)
        {
            ::close(client);
            break;
        }
        m_Clients.push_back(client);
        m_Workers.emplace_back([this, client] { Serve(client); });
    }
}

// The mutex is released before the notify, so a woken waiter does not run straight into it.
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
    Peer peer{client, nullptr};
    if (m_Tls != nullptr)
    {
        peer.tls = SSL_new(m_Tls);
        // SSL_set_fd leaves the socket to its owner, so after SSL_free it is still open for Finish
        // to close.
        if (peer.tls == nullptr || SSL_set_fd(peer.tls, client) != 1 || SSL_accept(peer.tls) != 1)
        {
            // A client that does not trust the certificate goes here.
            SSL_free(peer.tls);
            ERR_clear_error();
            Finish(client);
            return;
        }
    }
    Request request;
    char buffer[16384];
    const bool complete = ReadRequest(peer, request);
    // Recorded before the reply goes out, so a test that has its answer will also find its
    // request.
    if (complete)
        Record(request);

    const std::string path = PathOf(request.target);
    Route route;
    {
        // The route is copied and then called without the lock. Under the lock, a handler that
        // calls back into the server, say GetRequestCount, would deadlock. A registered route
        // takes precedence over the built-in paths below.
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto found = m_Routes.find(path);
        if (found != m_Routes.end())
            route = found->second;
    }
    // An incomplete request gets no answer; the connection just goes on to be closed.
    if (!complete)
    {
    }
    else if (route)
    {
        const Reply reply = route(request);
        SendAll(peer, Head(reply.status, "Content-Type: text/plain\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n" + reply.headers) +
            reply.body);
    }
    else if (path == "/echo")
    {
        std::string text = request.method + " " + request.target + "\n";
        for (const auto& [name, value] : request.headers)
            text += name + ": " + value + "\n";
        text += "\n" + request.body;
        SendAll(peer, Head(200, "Content-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) + "\r\n") + text);
    }
    else if (path.rfind("/len/", 0) == 0)
    {
        const size_t count = NumberAfter(path, "/len/");
        // The "chunk" parameter sets how many bytes go into one send: /len/30?chunk=8 sends 8, 8,
        // 8 and 6. The minimum of 1 keeps the loop moving when zero is asked for.
        size_t chunk = 4096;
        if (const std::string c = QueryValue(request.target, "chunk"); !c.empty() && c.find_first_not_of("0123456789") == std::string::npos)
            chunk = std::max<size_t>(1, std::stoull(c));
        const std::string bytes = PatternBytes(count);
        if (SendAll(peer, Head(200, "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(count) + "\r\n")))
            for (size_t at = 0; at < count; at += chunk)
                if (!SendAll(peer, bytes.data() + at, std::min(chunk, count - at)))
                    break;
    }
    else if (path.rfind("/nolength/", 0) == 0)
    {
        const std::string bytes = PatternBytes(NumberAfter(path, "/nolength/"));
        std::string reply = Head(200, "Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n");
        // 5000 bytes go out as chunks of 4096 and 904, with size lines "1000" and "388"; the zero
        // chunk after the loop ends the body, as there is no Content-Length to tell the client.
        for (size_t at = 0; at < bytes.size(); at += 4096)
            reply += Chunk(bytes.substr(at, 4096));
        reply += "0\r\n\r\n";
        SendAll(peer, reply);
    }
    else if (path.rfind("/status/", 0) == 0)
    {
        const int status = int(NumberAfter(path, "/status/"));
        // A 304 has no body by definition, so it goes out without a length.
        SendAll(peer, Head(status, status == 304 ? "" : "Content-Length: 0\r\n"));
    }
    else if (path == "/auth")
    {
        std::string expected;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            expected = "Basic " + Base64(m_User + ":" + m_Password);
        }
        if (request.Header("Authorization") == expected)
            SendAll(peer, Head(200, "Content-Length: 10\r\n") + "authorized");
        else
            SendAll(peer, Head(401, "WWW-Authenticate: Basic realm=\"tests\"\r\nContent-Length: 6\r\n") + "denied");
    }
    else if (path == "/digest")
    {
        // The response is worked out again from the nonce this server gave,
        // the realm, the method, the URI and the password it knows.
        std::string algorithm = QueryValue(request.target, "algorithm");
        if (algorithm.empty())
            algorithm = "MD5";
        const bool stale = QueryValue(request.target, "stale") == "1";
        const std::string authorization = request.Header("Authorization");
        bool valid = false;
        if (authorization.rfind("Digest ", 0) == 0)
        {
            // Not const, because operator[] adds an empty value for a parameter that is missing,
            // and the checks below then refuse it.
            auto params = DigestParams(authorization.substr(7));
            std::lock_guard<std::mutex> lock(m_Mutex);
            const std::string ha1 = DigestHex(algorithm, m_User + ":tests:" + m_Password);
            const std::string ha2 = DigestHex(algorithm, request.method + ":" + request.target);
            const std::string expected = DigestHex(algorithm, ha1 + ":" + params["nonce"] + ":" + params["nc"] + ":" + params["cnonce"] + ":auth:" + ha2);
            // The test for an empty `ha1` is needed: under an unknown algorithm the expected value
            // is empty as well and would equal a missing response. The nonce must be one handed
            // out earlier by this server; nonces stay in the set, so a client may use one for
            // several requests.
            valid = !ha1.empty() && params["username"] == m_User && params["realm"] == "tests" && params["uri"] == request.target &&
                params["qop"] == "auth" && m_Nonces.count(params["nonce"]) == 1 && !params["cnonce"].empty() && params["response"] == expected;
        }
        if (valid && !stale)
            SendAll(peer, Head(200, "Content-Length: 10\r\n") + "authorized");
        else
        {
            unsigned char random[16];
            RAND_bytes(random, sizeof(random));
            std::string nonce;
            for (unsigned char byte : random)
            {
                char pair[3];
                std::snprintf(pair, sizeof(pair), "%02x", byte);
                nonce += pair;
            }
            {
                // Stored before the challenge is sent, so the client's next connection, served by
                // another worker, finds it.
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Nonces.insert(nonce);
            }
            // With stale the server turns every credential away as out of
            // date, asking for it once more, without end.
            const std::string challenge = "Digest realm=\"tests\", qop=\"auth\", algorithm=" + algorithm + ", nonce=\"" + nonce + "\", opaque=\"0pq\"" +
                (stale && authorization.rfind("Digest ", 0) == 0 ? ", stale=true" : "");
            SendAll(peer, Head(401, "WWW-Authenticate: " + challenge + "\r\nContent-Length: 6\r\n") + "denied");
        }
    }
    else if (path == "/ntlm")
    {
        // The scheme is bound to its connection: the challenge goes with the
        // connection kept open and the answer comes on it.
        std::string serverChallenge(8, '\0');
        // New for this connection, so an answer made for another connection's challenge does not
        // hold here.
        RAND_bytes(reinterpret_cast<unsigned char*>(serverChallenge.data()), 8);
        std::string user, password;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            user = m_User;
            password = m_Password;
        }
        auto messageOf = [](const Request& r) {
            const std::string authorization = r.Header("Authorization");
            return authorization.rfind("NTLM ", 0) == 0 ? Base64Decoded(authorization.substr(5)) : std::string();
        };
        std::string message = messageOf(request);
        // Type 1 is the client's opening message. Anything else skips the exchange and goes
        // straight to the check, where it is refused with a bare "NTLM" challenge.
        if (message.size() >= 12 && Le32(message, 8) == 1)
        {
            const std::string challenge = "WWW-Authenticate: NTLM " + Base64(NtlmChallenge(serverChallenge)) + "\r\n";
            Request answer;
            message.clear();
            // Written without Head, whose "Connection: close" would make the client drop the
            // connection that the answer has to come on.
            if (SendAll(peer, "HTTP/1.1 401 Unauthorized\r\n" + challenge + "Content-Length: 6\r\n\r\ndenied") && ReadRequest(peer, answer))
            {
                Record(answer);
                if (PathOf(answer.target) == "/ntlm")
                    message = messageOf(answer);
            }
        }
        if (NtlmAnswerHolds(message, serverChallenge, user, password))
            SendAll(peer, Head(200, "Content-Length: 10\r\n") + "authorized");
        else
            SendAll(peer, Head(401, "WWW-Authenticate: NTLM\r\nContent-Length: 6\r\n") + "denied");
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
            // The target is escaped again because it becomes a parameter of the next redirect; a
            // bare "&" would end it early. With hops=2 and to=/a the client is sent to hops=1,
            // then hops=0, then /a: three redirects in all.
            for (char c : to)
                escaped += c == ':' ? std::string("%3A") : c == '/' ? std::string("%2F") : c == '&' ? std::string("%26") : std::string(1, c);
            location = "/redirect?hops=" + std::to_string(left - 1) + "&to=" + escaped;
        }
        SendAll(peer, Head(302, "Location: " + location + "\r\nContent-Length: 0\r\n"));
    }
    else if (path == "/drip")
    {
        // Four of the million bytes declared, then nothing until the client
        // goes (or the server stops): the download stays in flight for as
        // long as the test holds it.
        if (SendAll(peer, Head(200, "Content-Length: 1000000\r\n") + "drip"))
            while (!m_Stopping && peer.Recv(buffer, sizeof(buffer)) > 0)
            {
            }
    }
    else if (path.rfind("/archive/", 0) == 0)
    {
        std::string bytes;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // 9 is the length of "/archive/".
            auto it = m_Archives.find(path.substr(9));
            if (it != m_Archives.end())
                bytes = it->second, found = true;
        }
        auto number = [&](const char* name, size_t fallback) {
            const std::string v = QueryValue(request.target, name);
            return !v.empty() && v.find_first_not_of("0123456789") == std::string::npos ? size_t(std::stoull(v)) : fallback;
        };
        const size_t chunk = std::max<size_t>(1, number("split", 4096));
        // "hold" is how many bytes at the end wait for a release and "cut" is where sending stops
        // for good. The header still declares the full size, so a cut shows up at the client as a
        // broken download. Both are limited to the archive's size, which keeps the subtraction
        // below from wrapping.
        const size_t hold = std::min(number("hold", 0), bytes.size());
        const size_t send = std::min(number("cut", bytes.size()), bytes.size());
        if (!found)
            SendAll(peer, Head(404, "Content-Length: 0\r\n"));
        else if (SendAll(peer, Head(200, "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n")))
        {
            // With 100 bytes, hold=30 and cut=80, the first 70 go out at once and 10 more after
            // the release. With cut=50 the first part already covers everything to send, and
            // nothing is held.
            const size_t first = std::min(send, bytes.size() - hold);
            bool sent = true;
            for (size_t at = 0; sent && at < first; at += chunk)
                sent = SendAll(peer, bytes.data() + at, std::min(chunk, first - at));
            if (sent && first < send)
            {
                // The tail waits for the test (or the client going away).
                std::unique_lock<std::mutex> lock(m_Mutex);
                ++m_Held;
                m_HeldChanged.notify_all();
                const uint64_t generation = m_ReleaseGeneration;
                // With keep=1 a release is ignored, and only the client leaving or the server
                // stopping ends the wait.
                const bool keep = QueryValue(request.target, "keep") == "1";
                while ((keep || m_ReleaseGeneration == generation) && !m_Stopping)
                {
                    // Waits in steps of 20 ms because a client closing its socket does not signal
                    // the condition variable. The wait gives up the mutex, so other workers and
                    // the test carry on.
                    m_HeldChanged.wait_for(lock, std::chrono::milliseconds(20));
                    char probe;
                    // Peeks without blocking and without taking a byte from the stream. Zero means
                    // the client has closed its side; no data yet gives -1 and the wait goes on.
                    if (::recv(client, &probe, 1, MSG_DONTWAIT | MSG_PEEK) == 0)
                        break;
                }
                --m_Held;
                m_HeldChanged.notify_all();
                // Sending can block, so the lock is given up first; ReleaseHeld and the destructor
                // need it.
                lock.unlock();
                for (size_t at = first; sent && at < send; at += chunk)
                    sent = SendAll(peer, bytes.data() + at, std::min(chunk, send - at));
            }
        }
    }
    else if (path == "/declared-huge")
    {
        // Declares 5 GiB, more than 32 bits can hold, but sends 1024 bytes before closing.
        SendAll(peer, Head(200, "Content-Length: 5368709120\r\n") + std::string(1024, 'h'));
    }
    else if (path == "/endless")
    {
        if (SendAll(peer, Head(200, "Transfer-Encoding: chunked\r\n")))
        {
            const std::string chunk = Chunk(std::string(65536, 'e'));
            // Ends when a send fails, because the client has gone or the destructor has shut the
            // socket down, or when the stop flag is seen.
            while (!m_Stopping && SendAll(peer, chunk))
            {
            }
        }
    }
    else
        SendAll(peer, Head(404, "Content-Length: 0\r\n"));

    if (peer.tls != nullptr)
    {
        // Tells the client that the TLS stream ended on purpose. This comes before Finish, which
        // closes the sending side of the socket.
        SSL_shutdown(peer.tls);
        SSL_free(peer.tls);
        ERR_clear_error();
    }
    Finish(client);
}

void TestHttpServer::Finish(int client)
{
    ::shutdown(client, SHUT_WR);
    // Let the client close first, so the last bytes are never reset away.
    char buffer[4096];
    // Closing a socket with unread data can reset the connection and lose the reply, so what the
    // client still sends is read and dropped until it closes. The destructor's shutdown ends this
    // wait as well.
    while (::recv(client, buffer, sizeof(buffer), 0) > 0)
    {
    }
    // Taken off the list and closed under one lock. Otherwise the system could give the number to
    // a new socket while it is still listed, and the destructor would shut down the wrong one.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Clients.erase(std::remove(m_Clients.begin(), m_Clients.end(), client), m_Clients.end());
    ::close(client);
}
