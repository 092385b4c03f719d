/*
 * Checks the life of an AsyncOperation: its default answers, its completion callback and cleanup,
 * and its reference count. A test subclass records its own destruction in globals, and a Calls
 * record passed as user data counts what the callback and cleanup did. Each test that creates an
 * operation owns its first reference and must release it. The destruction counter is never reset,
 * so tests compare it with a value read beforehand.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Runtime/Player/AsyncOperation.h"

namespace
{
// Atomic because the last release, and with it the destructor, may happen on another thread.
std::atomic<int> g_Destroyed{0};
std::atomic<pthread_t> g_DestroyedOn{};

class TestOperation : public AsyncOperation
{
public:
    ~TestOperation() override
    {
        g_DestroyedOn.store(pthread_self());
        g_Destroyed.fetch_add(1);
    }
    bool IsDone() override { return m_Done; }
    float GetProgress() override { return m_Done ? 1.0f : 0.5f; }
    bool m_Done = false;
};

// Must outlive the pending callback, because the operation is handed its bare address.
struct Calls
{
    int callbacks = 0;
    int cleanups = 0;
    Object* target = nullptr;
    AsyncOperation* reenter = nullptr;
};

void Callback(Object* target, void* userData)
{
    Calls& calls = *static_cast<Calls*>(userData);
    // Counted before re-entering, so a nested run that got through would show up as a second call.
    // Without a guard in the operation, this would recurse without end.
    ++calls.callbacks;
    calls.target = target;
    if (calls.reenter != nullptr)
        calls.reenter->RunCompletionCallback();
}

void Cleanup(void* userData)
{
    ++static_cast<Calls*>(userData)->cleanups;
}

// The caller owns the object and destroys it with DestroyImmediate.
Object* MakeTarget()
{
    // The one class set-up of the player's tests: a second one would
    // register every class twice.
    EnsurePlayerTestClasses();
    return Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
}

std::vector<std::string> g_Errors;
void CollectErrors(const std::string& condition, const std::string&, int type)
{
    // Other log types are dropped, so unrelated messages cannot disturb the expected count.
    if (type == kLogTypeError)
        g_Errors.push_back(condition);
}
}

TEST(AsyncOperation, BaseAnswersOfAFreshOperation)
{
    TestOperation* operation = new TestOperation();
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    EXPECT_FALSE(operation->HasCompletionCallback());
    EXPECT_EQ(operation->GetPriority(), 0);
    operation->SetPriority(5);
    // The base class ignores the setters: priority stays 0 after setting 5, and scene activation
    // stays allowed.
    EXPECT_EQ(operation->GetPriority(), 0);
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    operation->SetAllowSceneActivation(false);
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.5f);
    const int before = g_Destroyed.load();
    // A new operation starts with one reference, so this single release destroys it.
    operation->Release();
    EXPECT_EQ(g_Destroyed.load(), before + 1);
}

TEST(AsyncOperation, CompletionRunsAtMostOnceAndSkipsAGoneTarget)
{
    enum TargetKind { kLive, kDestroyed, kNone };
    struct Case
    {
        const char* name;
        TargetKind target;
        bool reenter;
        int callbacks;
    };
    const Case cases[] = {
        {"live target", kLive, false, 1},
        {"target destroyed before completion", kDestroyed, false, 0},
        {"no target", kNone, false, 0},
        {"callback that completes the operation again", kLive, true, 1},
    };
    for (const Case& c : cases)
    {
        TestOperation* operation = new TestOperation();
        Calls calls;
        calls.reenter = c.reenter ? operation : nullptr;
        Object* target = c.target == kNone ? nullptr : MakeTarget();
        operation->SetCompletionCallback(&Callback, target, &calls, &Cleanup);
        EXPECT_TRUE(operation->HasCompletionCallback()) << c.name;
        if (c.target == kDestroyed)
        {
            Object::DestroyImmediate(target);
            // The pointer is dangling after the destruction. Null is also what calls.target must
            // still hold, as the callback is never run for this case.
            target = nullptr;
        }
        operation->RunCompletionCallback();
        // The repeated call and the cleanup after it must find nothing pending. The cleanup count
        // of 1 holds in all cases, including those where the callback is skipped, so user data is
        // released either way.
        operation->RunCompletionCallback();
        operation->RunCompletionCleanup();
        EXPECT_EQ(calls.callbacks, c.callbacks) << c.name;
        EXPECT_EQ(calls.cleanups, 1) << c.name;
        EXPECT_EQ(calls.target, target) << c.name;
        EXPECT_FALSE(operation->HasCompletionCallback()) << c.name;
        Object::DestroyImmediate(target);
        operation->Release();
    }
}

TEST(AsyncOperation, AbandonedAndClearedCallbacks)
{
    Object* target = MakeTarget();
    TestOperation* operation = new TestOperation();

    // Nothing pending: neither runs anything.
    operation->RunCompletionCallback();
    operation->RunCompletionCleanup();

    // Abandoned while a waiter is attached: only the cleanup, once.
    Calls abandoned;
    operation->SetCompletionCallback(&Callback, target, &abandoned, &Cleanup);
    operation->RunCompletionCleanup();
    operation->RunCompletionCleanup();
    // Cleaning up also discards the callback, so a late completion has nothing to run.
    operation->RunCompletionCallback();
    EXPECT_EQ(abandoned.callbacks, 0);
    EXPECT_EQ(abandoned.cleanups, 1);

    // A waiter that goes away clears its callback without running it.
    Calls cleared;
    operation->SetCompletionCallback(&Callback, target, &cleared, &Cleanup);
    // Clearing skips the cleanup too, so the waiter keeps responsibility for its user data.
    operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(operation->HasCompletionCallback());
    operation->RunCompletionCallback();
    EXPECT_EQ(cleared.callbacks, 0);
    EXPECT_EQ(cleared.cleanups, 0);

    // A callback without cleanup.
    Calls plain;
    // The cleanup is optional and completion has to cope with null.
    operation->SetCompletionCallback(&Callback, target, &plain, nullptr);
    operation->RunCompletionCallback();
    EXPECT_EQ(plain.callbacks, 1);
    EXPECT_EQ(plain.target, target);

    operation->Release();
    Object::DestroyImmediate(target);
}

TEST(AsyncOperation, ReleasingBelowZeroIsCaught)
{
    g_Errors.clear();
    SetLogCallback(&CollectErrors, false);
    // A bare counter is used because a real operation would be destroyed at zero, and its count
    // could not be read after that.
    std::atomic<int> count{2};
    EXPECT_EQ(ReleaseReference(count), kReferenceStillHeld);
    EXPECT_EQ(ReleaseReference(count), kReferenceReleasedLast);
    EXPECT_EQ(count.load(), 0);
    EXPECT_TRUE(g_Errors.empty());
    // The count goes 2, 1, 0 and then stays at 0 instead of becoming -1, with one error logged.
    EXPECT_EQ(ReleaseReference(count), kReferenceReleasedBelowZero);
    EXPECT_EQ(count.load(), 0);
    // Removed before the ASSERT, which would otherwise leave the collector installed if it ended
    // the test early.
    SetLogCallback(nullptr, false);
    ASSERT_EQ(g_Errors.size(), 1u);
    EXPECT_EQ(g_Errors[0], "An asynchronous operation was released more often than it was retained.");
}

TEST(AsyncOperation, HoldersOnSeveralThreadsAndTheLastReleaseDestroysThere)
{
    TestOperation* operation = new TestOperation();
    const int before = g_Destroyed.load();
    std::vector<std::thread> holders;
    for (int t = 0; t < 4; ++t)
        holders.emplace_back([operation] {
            // Four threads make 5000 balanced pairs each. The test's own reference keeps the count
            // at 1 or more throughout, so none of these releases may destroy the operation.
            for (int i = 0; i < 5000; ++i)
            {
                operation->Retain();
                operation->Release();
            }
        });
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    EXPECT_EQ(g_Destroyed.load(), before);

    // The main thread hands its reference over; the finalizer-like thread
    // drops the last one and the operation dies there.
    operation->Retain();
    operation->Release();
    operation->Retain();
    pthread_t finalizer{};
    std::thread last([operation, &finalizer] {
        finalizer = pthread_self();
        operation->Release();
        operation->Release();
    });
    // Joining also makes the thread's write to finalizer visible here, so that variable needs no
    // atomic.
    last.join();
    EXPECT_EQ(g_Destroyed.load(), before + 1);
    // pthread_t is an opaque type, so ids are compared with pthread_equal and not with ==.
    EXPECT_TRUE(pthread_equal(g_DestroyedOn.load(), finalizer));
}
