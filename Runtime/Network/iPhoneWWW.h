#pragma once
#include <atomic>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Core/Mutex.h"
#include "Runtime/Network/WWW.h"

class iPhoneWWW;

// The request headers as the host takes them: the map's entries in its order.
using WWWHeaderList = std::vector<std::pair<std::string, std::string>>;

// The host shell's URL connections, as the download drives them: the shell
// installs its implementation at start-up. A delegate is the shell's object
// for one transfer; its events reach the download's handlers below. Every
// operation is one the download needs, so an implementation that leaves one
// out does not build.
class WWWDelegateHost
{
public:
    virtual ~WWWDelegateHost() = default;
    // Null when no transfer could be started.
    virtual void* StartWWWGet(iPhoneWWW* download, const WWWHeaderList& headers, const char* url) = 0;
    // The body is copied; "Content-Length" is set to `postLength`.
    virtual void* StartWWWPost(iPhoneWWW* download, const WWWHeaderList& headers, const char* url, const char* postData, int postLength) = 0;
    // Stops the transfer and lets the delegate go.
    virtual void DestroyWWWDelegate(void* delegate) = 0;
    // The received bytes; null and 0 before the first.
    virtual const uint8_t* GetWWWDelegateBytes(void* delegate) = 0;
    virtual uint64_t GetWWWDelegateLength(void* delegate) = 0;
    // The URL without user name and password.
    virtual const char* GetWWWDelegateURL(void* delegate) = 0;
    // Stops the transfer: no event follows.
    virtual void AbortWWWDelegate(void* delegate) = 0;
    // Delivers the events of the transfers that have moved on since the last
    // call, on the calling (main) thread: a caller that waits for a download
    // inside one frame calls it between its looks.
    virtual void PumpWWWDelegates() = 0;
};
void SetWWWDelegateHost(WWWDelegateHost* host);
WWWDelegateHost* GetWWWDelegateHost();
// The installed host's PumpWWWDelegates; nothing without a host (its
// downloads end at once).
void PumpWWWDelegateHost();

// Without a host (an engine run without the shell) a download ends at once
// with this error.
constexpr const char* kWWWNoHostError = "Web requests are not available without the host shell.";
constexpr const char* kWWWStartError = "The download could not be started.";

// The download over the host's URL connections: the delegate's events become
// the state the WWW operations report. Events arrive on the main thread; the
// received bytes may be read from other threads between LockPartialData and
// UnlockPartialData, which the delegate also holds while it appends.
class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion, uint32_t crc);

    // The delegate's events.
    void OnHTTPError(int status, const char* reason);
    void OnResponse(int status, uint64_t expectedLength, const char* headerText);
    void OnData(uint64_t received, uint64_t expected);
    void OnFailure(const char* error);
    void OnFinished();
    void OnUploadProgress(int64_t written, int64_t expected);

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    uint64_t GetSize() override;
    uint64_t GetPartialSize() override;
    double GetTimeRemaining() override;
    void LockPartialData() override { m_PartialDataLock.Lock(); }
    void UnlockPartialData() override { m_PartialDataLock.Unlock(); }
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    const char* GetError() override;
    const char* GetUrl() override;
    std::string GetResponseHeaders() override { return m_ResponseHeaders; }
    bool IsDataComplete() override { return m_Done; }
    void WaitForWebStream() override;
    int GetType() override { return 1; }
    bool IsDownloadingDone() override { return m_Done; }
    uint64_t GetExpectedSize() override;

    // The host's delegate of this transfer; null when none could be made.
    void* GetHostDelegate() const { return m_Delegate; }

protected:
    ~iPhoneWWW() override;

private:
    void* m_Delegate = nullptr;
    std::string m_ResponseHeaders;
    std::string m_HostError;
    double m_StartTime = 0.0;
    double m_TimeRemaining = 0.0;
    double m_UploadProgress = 0.0;
    uint64_t m_ExpectedLength = 0;
    std::atomic<bool> m_Done{false};
    bool m_ResponseReceived = false;
    // The URL when there is no delegate to ask.
    std::string m_Url;
    Mutex m_PartialDataLock;
};
