#pragma once
#include <atomic>
#include <cstddef>

class Object;

// Work that the player starts now and that finishes later, possibly on
// another thread. Several holders (the queue that runs it, the script object
// that shows it, a coroutine that waits for it) keep it alive independently,
// from different threads, through an atomic reference count; the last
// release destroys it on whichever thread that is.
//
// One completion callback can be pending. It is addressed to its target by
// instance ID, so a target destroyed in the meantime is noticed; the
// callback, its cleanup and their fields are used on the main thread only.
class AsyncOperation
{
public:
    using CompletionCallback = void (*)(Object* target, void* userData);
    using CompletionCleanup = void (*)(void* userData);

    // Starts with one reference, the creator's.
    AsyncOperation();
    // A pending callback's cleanup is not run here.
    virtual ~AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int priority) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool allow) {}

    void Retain();
    // Destroys the operation when this was the last reference.
    void Release();
    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    // A null callback (with nulls for the rest) clears a pending one without
    // running anything.
    void SetCompletionCallback(CompletionCallback callback, Object* target, void* userData, CompletionCleanup cleanup);
    // Runs the pending callback (when its target still exists) and then its
    // cleanup, each at most once.
    void RunCompletionCallback();
    // Runs only the cleanup of a pending callback: for an operation abandoned
    // before it finished.
    void RunCompletionCleanup();
    bool HasCompletionCallback() const { return m_CompletionCallback != nullptr; }

    // Operations live under the memory manager.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);

private:
    std::atomic<int> m_ReferenceCount;
    CompletionCallback m_CompletionCallback = nullptr;
    CompletionCleanup m_CompletionCleanup = nullptr;
    void* m_UserData = nullptr;
    int m_CompletionTarget = 0;
};

// The step behind AsyncOperation::Release, on any reference count: the
// count is lowered with full barriers. A release that would take it below
// zero (a holder releasing twice) is reported, and the count stays at zero.
enum ReferenceReleaseResult
{
    kReferenceStillHeld,
    kReferenceReleasedLast,
    kReferenceReleasedBelowZero,
};
ReferenceReleaseResult ReleaseReference(std::atomic<int>& count);
