#pragma once
#include <cstdint>

// Which devices the user has let content use, and which request waits for an
// answer. The devices are bits: 1 the web camera, 2 the microphone. Nothing
// in the player raises a request, so the pending mask stays 0 and the
// answers only exist for the script API; the state is kept exact all the same
// so that a dialog can be added above it.
enum UserAuthorizationDevice : uint32_t
{
    kUserAuthorizationWebCam = 1,
    kUserAuthorizationMicrophone = 2,
};

class UserAuthorizationManager
{
public:
    using Completion = void (*)(void* context);

    // Devices allowed so far; both at start.
    uint32_t GetAuthorizedMask() const { return m_AuthorizedMask; }
    // Devices of the waiting request; 0 when none waits. Scripts read this as
    // the request mode.
    uint32_t GetPendingRequestMask() const { return m_PendingRequestMask; }
    bool IsAuthorized(uint32_t devices) const { return (m_AuthorizedMask & devices) == devices; }

    // Starts a request for `devices`; `completion` runs once when it is
    // answered. A request still waiting is answered as refused first, so its
    // completion is never lost.
    void Request(uint32_t devices, Completion completion, void* context);
    // Only a reply of exactly 1 allows the pending devices; any other value
    // refuses them. The pending request is cleared and its completion run.
    void ReplyToRequest(int reply);

    // Back to the start state (tests, and a settings reset).
    void Reset(uint32_t authorizedMask = kUserAuthorizationWebCam | kUserAuthorizationMicrophone);

private:
    uint32_t m_AuthorizedMask = kUserAuthorizationWebCam | kUserAuthorizationMicrophone;
    uint32_t m_PendingRequestMask = 0;
    Completion m_Completion = nullptr;
    void* m_CompletionContext = nullptr;
};

// The one record of the process; main thread only (GUI events and script
// calls use it).
UserAuthorizationManager& GetUserAuthorizationManager();
