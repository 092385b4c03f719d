/*
 * Keeps one answered mask and at most one waiting request, and passes control back to the
 * requester through its completion callback.
 */
#include "Platform/Host/UserAuthorization.h"

void UserAuthorizationManager::Request(uint32_t devices, Completion completion, void* context)
{
    // Either field marks a waiting request, so one for no devices still counts when it has a
    // completion.
    if (m_PendingRequestMask != 0 || m_Completion != nullptr)
        ReplyToRequest(0);
    m_PendingRequestMask = devices;
    m_Completion = completion;
    m_CompletionContext = context;
}

void UserAuthorizationManager::ReplyToRequest(int reply)
{
    // Allowed devices add up over requests; a refusal takes none away.
    if (reply == 1)
        m_AuthorizedMask |= m_PendingRequestMask;
    m_PendingRequestMask = 0;
    // Cleared before the call, so a completion that starts a new request
    // keeps it.
    const Completion completion = m_Completion;
    void* const context = m_CompletionContext;
    m_Completion = nullptr;
    m_CompletionContext = nullptr;
    if (completion != nullptr)
        completion(context);
}

void UserAuthorizationManager::Reset(uint32_t authorizedMask)
{
    // A waiting completion is dropped here without being run.
    m_AuthorizedMask = authorizedMask;
    m_PendingRequestMask = 0;
    m_Completion = nullptr;
    m_CompletionContext = nullptr;
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager manager;
    return manager;
}
