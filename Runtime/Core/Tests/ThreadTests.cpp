#include <gtest/gtest.h>
#include <atomic>
#include <climits>
#include <cstring>
#include <sched.h>
#include "Runtime/Core/Benaphore.h"
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Core/Semaphore.h"
#include "Runtime/Core/Thread.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
struct QuitLoopData
{
    Thread* thread = nullptr;
    Semaphore roundDone;
    std::atomic<int> rounds{0};
};

void* LoopUntilQuit(void* data)
{
    QuitLoopData* loop = static_cast<QuitLoopData*>(data);
    while (!loop->thread->IsQuitSignaled())
    {
        loop->rounds.fetch_add(1);
        loop->roundDone.Signal();
        sched_yield();
    }
    return nullptr;
}

struct IdentityData
{
    std::atomic<int> identity{0};
    Semaphore recorded;
};

void* RecordIdentity(void* data)
{
    IdentityData* record = static_cast<IdentityData*>(data);
    record->identity.store(Thread::CurrentThreadIsMainThread() ? 1 : 2);
    record->recorded.Signal();
    return nullptr;
}

// Blocks until a thread that has already started (its memory set up) has
// also finished its clean-up: after that it touches nothing of the engine.
void WaitForThreadEnd(int threadsBefore)
{
    GetMemoryManager().WaitForThreadsHoldingMemoryAtMost(threadsBefore);
}
}

TEST(Thread, RunsBodyOffTheMainThreadAndStopsOnQuit)
{
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());

    Thread thread;
    QuitLoopData loop;
    loop.thread = &thread;
    thread.Run(&LoopUntilQuit, &loop, 256 * 1024, 3);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.GetProcessor(), 3);
    for (int i = 0; i < 3; ++i)
        loop.roundDone.WaitForSignal();
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_GE(loop.rounds.load(), 3);

    // A joined thread may be run again, and the quit flag starts clear.
    IdentityData record;
    thread.Run(&RecordIdentity, &record);
    thread.WaitForExit(false);
    EXPECT_EQ(record.identity.load(), 2);
    EXPECT_FALSE(thread.IsQuitSignaled());
}

TEST(Thread, WaitForExitWithoutQuitLetsTheBodyFinish)
{
    Thread thread;
    IdentityData record;
    const int threadsBefore = GetMemoryManager().GetThreadsHoldingMemory();
    thread.Run(&RecordIdentity, &record);
    record.recorded.WaitForSignal();
    WaitForThreadEnd(threadsBefore);
    ASSERT_FALSE(thread.IsRunning());
    // Finished already: only the join remains.
    thread.WaitForExit(true);
    EXPECT_EQ(record.identity.load(), 2);
    EXPECT_FALSE(thread.IsQuitSignaled());
}

namespace
{
struct SelfJoinData
{
    Thread thread;
    Semaphore joined;
};

void* JoinSelf(void* data)
{
    SelfJoinData* self = static_cast<SelfJoinData*>(data);
    // At once: the creator may still be inside Run.
    self->thread.WaitForExit(false);
    self->joined.Signal();
    return nullptr;
}
}

TEST(Thread, JoiningItselfLogsBothMessagesAndReturns)
{
    LogCapture capture;
    SelfJoinData self;
    Thread& thread = self.thread;
    thread.SetName("SelfJoiner");
    const int threadsBefore = GetMemoryManager().GetThreadsHoldingMemory();
    thread.Run(&JoinSelf, &self);
    self.joined.WaitForSignal();
    // Detached, nobody can join it: its end is seen through its clean-up,
    // which must be over before the test (or the process) moves on.
    WaitForThreadEnd(threadsBefore);
    // The handle is gone: a second join has nothing to do and logs nothing.
    thread.WaitForExit(false);

    char joinError[64];
    snprintf(joinError, sizeof(joinError), "Error joining threads: %d", EDEADLK);
    const std::vector<std::string> expected = { "***Thread 'SelfJoiner' tried to join itself!***", joinError };
    EXPECT_EQ(capture.Take(), expected);
}

TEST(Thread, FailedCreationIsReportedAndNeverJoined)
{
    LogCapture capture;
    Thread thread;
    std::atomic<int> identity{0};
    // No system can map a stack this large.
    thread.Run(&RecordIdentity, &identity, size_t(1) << 60);
    EXPECT_FALSE(thread.IsRunning());
    thread.WaitForExit(true);
    const std::vector<std::string> messages = capture.Take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error creating thread: ", 0), 0u) << messages[0];
    EXPECT_EQ(identity.load(), 0);
}

TEST(Thread, SetPriorityActsOnlyOnRunningThreadsWithANewValue)
{
    Thread idle;
    idle.SetPriority(kLowPriority);
    EXPECT_EQ(idle.GetPriority(), kNormalPriority);

    LogCapture capture;
    Thread thread;
    QuitLoopData loop;
    loop.thread = &thread;
    thread.Run(&LoopUntilQuit, &loop);
    thread.SetPriority(kNormalPriority);
    thread.SetPriority(kBelowNormalPriority);
    EXPECT_EQ(thread.GetPriority(), kBelowNormalPriority);
    thread.SetPriority(kHighPriority);
    EXPECT_EQ(thread.GetPriority(), kHighPriority);
    thread.WaitForExit(true);
    // Under the time-sharing policy every priority is the same scheduling
    // priority, so nothing was written and nothing failed.
    EXPECT_TRUE(capture.Take().empty());
}

TEST(Thread, PriorityMapping)
{
    struct Case { int priority, min, max, def, expected; };
    const Case cases[] = {
        { kHighPriority, 15, 47, 31, 47 },
        { kNormalPriority, 15, 47, 31, 31 },
        { kBelowNormalPriority, 15, 47, 31, 23 },
        { kBelowNormalPriority, 16, 47, 31, 23 },
        { kLowPriority, 15, 47, 31, 15 },
        { 3, 15, 47, 31, 15 },
        { 7, 15, 47, 31, 15 },
        { kBelowNormalPriority, 1, 99, 0, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreadPriorityToSchedulingPriority(c.priority, c.min, c.max, c.def), c.expected)
            << "priority " << c.priority << " min " << c.min << " default " << c.def;
}

TEST(Thread, SleepInterval)
{
    struct Case { double seconds; long sec, nsec; };
    const Case cases[] = {
        { 1.5, 1, 500000000 },
        { 0.0000004, 0, 0 },
        { 0.0000016, 0, 1000 },
        { 0.25, 0, 250000000 },
        { 3.0, 3, 0 },
        // Single precision rounds this up to 34: the remainder must not go
        // negative, or the platform would not sleep at all.
        { 33.9999985, 33, 999999000 },
    };
    for (const Case& c : cases)
    {
        const timespec interval = ThreadSleepInterval(c.seconds);
        EXPECT_EQ(long(interval.tv_sec), c.sec) << c.seconds;
        EXPECT_EQ(interval.tv_nsec, c.nsec) << c.seconds;
    }
    EXPECT_LT(ThreadSleepInterval(-2.5).tv_sec, 0);
}

TEST(Semaphore, SignalBeforeWaitIsKept)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();

    std::atomic<bool> woken{false};
    Thread waiter;
    struct Data { Semaphore* semaphore; std::atomic<bool>* woken; } data{ &semaphore, &woken };
    waiter.Run([](void* p) -> void* {
        Data* d = static_cast<Data*>(p);
        d->semaphore->WaitForSignal();
        d->woken->store(true);
        return nullptr;
    }, &data);
    Thread::Sleep(0.01);
    EXPECT_FALSE(woken.load());
    semaphore.Signal();
    waiter.WaitForExit(false);
    EXPECT_TRUE(woken.load());
}

TEST(Benaphore, ExcludesContendersAndHandsOverOnUnlock)
{
    Benaphore lock;
    struct Data
    {
        Benaphore* lock;
        int counter = 0; // guarded by the benaphore only
    } data{ &lock };
    auto body = [](void* p) -> void* {
        Data* d = static_cast<Data*>(p);
        for (int i = 0; i < 20000; ++i)
        {
            d->lock->Lock();
            ++d->counter;
            d->lock->Unlock();
        }
        return nullptr;
    };
    Thread a, b;
    a.Run(body, &data);
    b.Run(body, &data);
    body(&data);
    a.WaitForExit(false);
    b.WaitForExit(false);
    EXPECT_EQ(data.counter, 60000);

    // Afterwards the lock is free again and uncontended use does not block.
    lock.Lock();
    lock.Unlock();
}
