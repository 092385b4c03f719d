/*
 * Implements the shared lifetime and the one-shot completion callback of an asynchronous
 * operation. Holders raise and lower an atomic count, and the release that takes it from one to
 * zero deletes the object. The callback fields are separate, plain state. Running the callback and
 * running only its cleanup both empty those fields first, so a pending callback is consumed by one
 * path or the other.
 */
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/BaseObject.h"

ReferenceReleaseResult ReleaseReference(std::atomic<int>& count)
{
    // fetch_sub returns the value before the subtraction, so when releases race only one of them
    // sees 1: from a count of 2, one thread gets 2 and the other gets 1.
    const int before = count.fetch_sub(1, std::memory_order_seq_cst);
    if (before == 1)
        return kReferenceReleasedLast;
    if (before <= 0)
    {
        // Undoes the decrement: a count of 0 went to -1 and comes back to 0.
        count.fetch_add(1, std::memory_order_seq_cst);
        ErrorString("An asynchronous operation was released more often than it was retained.");
        return kReferenceReleasedBelowZero;
    }
    return kReferenceStillHeld;
}

AsyncOperation::AsyncOperation()
    : m_ReferenceCount(1)
{
}

AsyncOperation::~AsyncOperation() = default;

void* AsyncOperation::operator new(size_t size)
{
    return TEVLO_MALLOC(kMemManager, size);
}

void AsyncOperation::operator delete(void* pointer)
{
    TEVLO_FREE(kMemManager, pointer);
}

void AsyncOperation::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    if (ReleaseReference(m_ReferenceCount) == kReferenceReleasedLast)
        delete this;
}

void AsyncOperation::SetCompletionCallback(CompletionCallback callback, Object* target, void* userData, CompletionCleanup cleanup)
{
    m_CompletionCallback = callback;
    m_CompletionTarget = target != nullptr ? target->GetInstanceID() : 0;
    m_UserData = userData;
    m_CompletionCleanup = cleanup;
}

void AsyncOperation::RunCompletionCallback()
{
    if (m_CompletionCallback == nullptr)
        return;
    // Cleared before anything runs: a callback that reaches this operation
    // again (or attaches a new callback) must not run the old one twice.
    CompletionCallback callback = m_CompletionCallback;
    CompletionCleanup cleanup = m_CompletionCleanup;
    void* userData = m_UserData;
    const int targetID = m_CompletionTarget;
    m_CompletionCallback = nullptr;
    m_CompletionCleanup = nullptr;
    m_UserData = nullptr;
    m_CompletionTarget = 0;

    // Loaded on demand, as a persistent reference would be.
    if (Object* target = InstanceIDToObject(targetID))
        callback(target, userData);
    // Runs even when the lookup found no target, so the user data still reaches its cleanup.
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::RunCompletionCleanup()
{
    if (m_CompletionCallback == nullptr)
        return;
    // Copied and cleared first here too, so a cleanup that reaches this operation again finds
    // nothing pending.
    CompletionCleanup cleanup = m_CompletionCleanup;
    void* userData = m_UserData;
    m_CompletionCallback = nullptr;
    m_CompletionCleanup = nullptr;
    m_UserData = nullptr;
    m_CompletionTarget = 0;
    if (cleanup != nullptr)
        cleanup(userData);
}
