#include "Runtime/Network/iPhoneWWW.h"
#include <algorithm>
#include <cstdio>
#include "Runtime/Player/HostInput.h"

namespace
{
WWWDelegateHost* g_DelegateHost = nullptr;
} // namespace

void SetWWWDelegateHost(WWWDelegateHost* host) { g_DelegateHost = host; }
WWWDelegateHost* GetWWWDelegateHost() { return g_DelegateHost; }
void PumpWWWDelegateHost()
{
    if (WWWDelegateHost* host = g_DelegateHost)
        host->PumpWWWDelegates();
}

iPhoneWWW::iPhoneWWW(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion,
    uint32_t crc)
    : WWW(cached, cacheVersion, crc), m_Url(url)
{
    m_StartTime = GetTimeSinceStartup();
    WWWHeaderList list;
    list.reserve(headers.size());
    for (const auto& entry : headers)
        list.push_back(entry);
    if (g_DelegateHost == nullptr)
    {
        m_HostError = kWWWNoHostError;
        m_Done = true;
        return;
    }
    if (postData != nullptr && postLength > 0)
        m_Delegate = g_DelegateHost->StartWWWPost(this, list, url, postData, postLength);
    else
        m_Delegate = g_DelegateHost->StartWWWGet(this, list, url);
    if (m_Delegate == nullptr && !m_Done)
    {
        m_HostError = kWWWStartError;
        m_Done = true;
    }
}

iPhoneWWW::~iPhoneWWW()
{
    if (m_Delegate != nullptr && g_DelegateHost != nullptr)
        g_DelegateHost->DestroyWWWDelegate(m_Delegate);
}

void iPhoneWWW::OnHTTPError(int status, const char* reason)
{
    m_Done = true;
    char prefix[9];
    std::snprintf(prefix, sizeof(prefix), "%d: ", status);
    m_HostError = std::string(prefix) + (reason != nullptr ? reason : "");
}

void iPhoneWWW::OnResponse(int status, uint64_t expectedLength, const char* headerText)
{
    m_ResponseReceived = true;
    m_ExpectedLength = expectedLength;
    if (headerText != nullptr)
        m_ResponseHeaders = headerText;
}

void iPhoneWWW::OnData(uint64_t received, uint64_t expected)
{
    m_TimeRemaining = EstimateTimeRemaining(received, expected, m_StartTime);
    FeedWebStream(false);
}

void iPhoneWWW::OnFailure(const char* error)
{
    m_Done = true;
    m_HostError = error != nullptr ? error : "";
    FeedWebStream(true);
}

void iPhoneWWW::OnFinished()
{
    m_Done = true;
    FeedWebStream(true);
}

void iPhoneWWW::OnUploadProgress(int64_t written, int64_t expected)
{
    if (expected > 0)
        m_UploadProgress = std::clamp(float(written) / float(expected), 0.0f, 1.0f);
}

const uint8_t* iPhoneWWW::GetData() { return m_Delegate != nullptr ? g_DelegateHost->GetWWWDelegateBytes(m_Delegate) : nullptr; }
const uint8_t* iPhoneWWW::GetPartialData() { return GetData(); }
uint64_t iPhoneWWW::GetSize() { return m_Delegate != nullptr ? g_DelegateHost->GetWWWDelegateLength(m_Delegate) : 0; }
uint64_t iPhoneWWW::GetPartialSize() { return GetSize(); }

double iPhoneWWW::GetTimeRemaining() { return m_Done ? 0.0 : m_TimeRemaining; }

void iPhoneWWW::Cancel()
{
    if (m_Done)
        return;
    if (m_Delegate != nullptr)
        g_DelegateHost->AbortWWWDelegate(m_Delegate);
    // Ended here: a coroutine waiting for it resumes, and it says why.
    m_Done = true;
    if (GetError() == nullptr)
        m_HostError = kWWWCancelledError;
    FeedWebStream(true);
}

float iPhoneWWW::GetProgress()
{
    if (m_Done)
        return 1.0f;
    if (m_ExpectedLength == 0)
        return 0.0f;
    LockPartialData();
    const uint64_t received = GetPartialSize();
    UnlockPartialData();
    return std::clamp(float(double(received) / double(m_ExpectedLength)), 0.0f, 1.0f);
}

float iPhoneWWW::GetUploadProgress() { return m_ResponseReceived ? 1.0f : float(m_UploadProgress); }

const char* iPhoneWWW::GetError()
{
    if (!m_HostError.empty())
        return m_HostError.c_str();
    return WWW::GetError();
}

const char* iPhoneWWW::GetUrl() { return m_Delegate != nullptr ? g_DelegateHost->GetWWWDelegateURL(m_Delegate) : m_Url.c_str(); }

void iPhoneWWW::WaitForWebStream()
{
    if (GetWebStream() != nullptr && GetWebArchiveHandler() != nullptr)
        GetWebArchiveHandler()->WaitAndUpdate(GetWebStream());
}

uint64_t iPhoneWWW::GetExpectedSize()
{
    if (m_ExpectedLength != 0)
        return m_ExpectedLength;
    if (GetWebStream() != nullptr && GetWebArchiveHandler() != nullptr)
        return GetWebArchiveHandler()->GetCompleteFileSize(GetWebStream());
    return 0;
}
