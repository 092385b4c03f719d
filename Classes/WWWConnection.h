#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/Host/UrlConnection.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Network/iPhoneWWW.h"

// The delegate of one download's URL connection: it collects the received
// bytes, turns the response into status, expected length and header text,
// answers credential challenges, honours an abort, and forwards every event
// to the download it carries as user data. An application may substitute its
// own delegate and request classes by name (the two settings below), from a
// table of classes registered by name.
class TevloWWWConnectionDelegate : public UrlConnectionEvents
{
public:
    using DataBuffer = std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemNetwork>>;

    // A new delegate of the class ConnectionDelegateClassName names, looked
    // up at every call; null (after the assertion "You MUST subclass
    // TevloWWWConnectionDelegate") when no such class is registered.
    static TevloWWWConnectionDelegate* NewDelegateWithURL(const std::string& url, void* udata);
    static TevloWWWConnectionDelegate* NewDelegateWithCStringURL(const char* url, void* udata);
    // A request from the class RequestProviderClassName names, looked up on
    // the first call and kept; false (after the assertion "You MUST implement
    // TevloWWWRequestProvider protocol") when no such class is registered.
    static bool NewRequestForHTTPMethod(const char* method, const std::string& url, const WWWHeaderList& headers, UrlRequest& request);

    TevloWWWConnectionDelegate() = default;
    ~TevloWWWConnectionDelegate() override;
    TevloWWWConnectionDelegate(const TevloWWWConnectionDelegate&) = delete;
    TevloWWWConnectionDelegate& operator=(const TevloWWWConnectionDelegate&) = delete;

    // Takes user name and password out of `url` into their fields.
    virtual bool InitWithURL(const std::string& url, void* udata);
    // The URL without user name and password; everything else (port, path,
    // query, fragment) stays.
    std::string ExtractUserPassFromUrl(const std::string& url);
    // Lets the URL, the headers, the connection and the bytes go.
    void Cleanup();

    void* GetUdata() const { return m_Udata; }
    void SetUdata(void* udata) { m_Udata = udata; }
    UrlConnection* GetConnection() const { return m_Connection; }
    void SetConnection(UrlConnection* connection);
    const std::string& GetUrl() const { return m_Url; }
    const std::string& GetUser() const { return m_User; }
    const std::string& GetPassword() const { return m_Password; }
    const std::string& GetResponseHeader() const { return m_ResponseHeader; }
    int GetStatus() const { return m_Status; }
    uint64_t GetEstimatedLength() const { return m_EstimatedLength; }
    int GetRetryCount() const { return m_RetryCount; }
    const DataBuffer* GetData() const { return m_HasData ? &m_Data : nullptr; }
    bool GetShouldAbort() const { return m_ShouldAbort; }
    void SetShouldAbort(bool abort) { m_ShouldAbort = abort; }
    // Sets the abort flag and stops the connection at once: no event follows.
    void Abort();

    // The connection's events.
    void OnResponse(bool isHttp, int status, const std::vector<std::pair<std::string, std::string>>& headers, int64_t declaredLength) override;
    void OnData(const char* bytes, size_t length) override;
    void OnUploadProgress(int64_t written, int64_t expected) override;
    void OnFinished() override;
    void OnFailure(const std::string& error) override;
    bool OnCredentialChallenge(const std::string& url, std::string& user, std::string& password) override;

private:
    iPhoneWWW* Download() const { return static_cast<iPhoneWWW*>(m_Udata); }
    void CancelConnection();
    void FailTooLarge();

    void* m_Udata = nullptr;
    UrlConnection* m_Connection = nullptr;
    std::string m_Url;
    std::string m_User;
    std::string m_Password;
    std::string m_ResponseHeader;
    int m_Status = 200;
    uint64_t m_EstimatedLength = 0;
    int m_RetryCount = 0;
    DataBuffer m_Data;
    bool m_HasData = false;
    bool m_ShouldAbort = false;
};

// A delegate for servers whose certificates the platform's own validation
// accepts; it adds nothing to the base.
class TevloWWWConnectionSelfSignedCertDelegate : public TevloWWWConnectionDelegate
{
};

// Builds the request of every download.
class TevloWWWRequestProvider
{
public:
    virtual ~TevloWWWRequestProvider() = default;
    virtual UrlRequest AllocRequestForHTTPMethod(const char* method, const std::string& url, const WWWHeaderList& headers) = 0;
};

// The URL, the method and every header field; nothing else.
class TevloWWWRequestDefaultProvider : public TevloWWWRequestProvider
{
public:
    UrlRequest AllocRequestForHTTPMethod(const char* method, const std::string& url, const WWWHeaderList& headers) override;
};

// The settings an application may change before its first download.
extern const char* ConnectionDelegateClassName;
extern const char* RequestProviderClassName;
// The classes those settings may name; the three above are registered.
using WWWConnectionDelegateFactory = TevloWWWConnectionDelegate* (*)();
using WWWRequestProviderFactory = TevloWWWRequestProvider* (*)();
void RegisterWWWConnectionDelegateClass(const std::string& name, WWWConnectionDelegateFactory factory);
void RegisterWWWRequestProviderClass(const std::string& name, WWWRequestProviderFactory factory);
// Forgets the kept request provider, so the setting is read again (tests).
void ResetWWWRequestProvider();

// The largest body a download takes (default kWWWDefaultMaxDownloadSize).
void SetMaxDownloadSize(uint64_t bytes);
uint64_t GetMaxDownloadSize();

// The shell's URL connections as the downloads reach them, and their step
// of the frame.
void InstallWebRequests();
void PumpWebRequests();
