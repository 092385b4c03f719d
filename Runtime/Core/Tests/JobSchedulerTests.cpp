/*
 * Drives the job scheduler through its public calls and checks results, running order, refusals
 * with their log text, and which thread ran what. The path is BeginGroup with a job count,
 * SubmitJob for the jobs, then WaitForGroup, after which the group can be handed out again. Jobs
 * are plain functions from void* to void*, so small structs carry shared state in and the return
 * value goes to an optional result slot. Tests that need a fixed interleaving hold jobs at a gate,
 * a rendezvous or a turnstile until they have seen what they need. The shared state lives on the
 * test's stack, so the wait has to come before the end of its scope.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/Thread.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The number travels inside the pointer itself, so no storage has to outlive the submission: 9
// comes in as a pointer value and 81 goes out the same way. Null counts as 0 and gives null back.
void* Square(void* data)
{
    const intptr_t value = reinterpret_cast<intptr_t>(data);
    return reinterpret_cast<void*>(value * value);
}

// The vector has no lock. That holds only because the jobs writing to it run on the submitting
// thread, in a scheduler without workers.
struct OrderLog
{
    std::vector<int> order;
};
struct OrderedJob
{
    // Not owned; all jobs of the test point at the same log.
    OrderLog* log;
    int index;
};
void* RecordOrder(void* data)
{
    OrderedJob* job = static_cast<OrderedJob*>(data);
    job->log->order.push_back(job->index);
    // The offset keeps job 0's result apart from the null that the result slots start with: job 0
    // returns 100 and job 3 returns 103.
    return reinterpret_cast<void*>(intptr_t(job->index + 100));
}
}

TEST(JobScheduler, WorkerCountFollowsProcessorCount)
{
    struct Case { int processors, workers; };
    // The count is one less than the processors, held within 0 to 128. So 8 gives 7, 0 processors
    // gives 0 instead of -1, 129 just reaches the limit and 200 stays on it.
    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 8, 7 }, { 129, 128 }, { 200, 128 } };
    for (const Case& c : cases)
        EXPECT_EQ(JobSchedulerWorkerCountForProcessors(c.processors), c.workers) << c.processors;
}

TEST(JobScheduler, WithoutWorkersJobsRunInsideSubmitInOrder)
{
    // Zero workers selects the mode in which SubmitJob runs the job itself before it returns.
    JobScheduler scheduler(0, 16, -1);
    OrderLog log;
    OrderedJob jobs[4] = { { &log, 0 }, { &log, 1 }, { &log, 2 }, { &log, 3 } };
    void* results[4] = {};
    const int group = scheduler.BeginGroup(4);
    ASSERT_GE(group, 0);
    for (int i = 0; i < 4; ++i)
    {
        // Job 2 passes no result slot, so its return value of 102 is dropped and results[2] keeps
        // its initial null.
        ASSERT_TRUE(scheduler.SubmitJob(group, &RecordOrder, &jobs[i], i == 2 ? nullptr : &results[i]));
        // Checked after each submission, not after the wait, to show that the job has already run:
        // after i = 2 the log holds three entries.
        EXPECT_EQ(log.order.size(), size_t(i + 1));
    }
    // The group ID is not looked at, and the count is not enforced: nothing
    // is stored in the group.
    EXPECT_TRUE(scheduler.SubmitJob(-1, &RecordOrder, &jobs[0], nullptr));
    scheduler.WaitForGroup(group);
    // The trailing 0 comes from the extra submission of jobs[0] under group ID -1.
    EXPECT_EQ(log.order, (std::vector<int>{ 0, 1, 2, 3, 0 }));
    EXPECT_EQ(results[0], reinterpret_cast<void*>(100));
    EXPECT_EQ(results[2], nullptr);
    EXPECT_EQ(results[3], reinterpret_cast<void*>(103));
}

TEST(JobScheduler, GroupLimitAndInvalidIDs)
{
    // Take hands over the messages gathered so far and starts afresh, so each comparison below
    // sees only what was logged since the one before.
    LogCapture capture;
    JobScheduler scheduler(2, 16, -1);
    std::vector<int> groups;
    for (int i = 0; i < 16; ++i)
        groups.push_back(scheduler.BeginGroup(1));
    // Sorting leaves the order in which IDs are given out open; only that they are 0 to 15 without
    // duplicates matters.
    std::vector<int> sorted = groups;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sorted[i], i);
    EXPECT_TRUE(capture.Take().empty());

    // With all 16 groups taken, a further begin returns -1 and logs at once. It does not block
    // until a group comes free.
    EXPECT_EQ(scheduler.BeginGroup(1), -1);
    EXPECT_EQ(capture.Take(), std::vector<std::string>{ "JobScheduler: too many job groups" });

    // These are the nearest values on either side of the valid range 0 to 15.
    for (int id : { -1, 16 })
    {
        EXPECT_FALSE(scheduler.SubmitJob(id, &Square, nullptr, nullptr));
        scheduler.WaitForGroup(id);
        // One message comes from SubmitJob and one from WaitForGroup, which returns instead of
        // hanging on an ID it does not know.
        EXPECT_EQ(capture.Take(), (std::vector<std::string>{ "Invalid job group ID", "Invalid job group ID" }));
    }

    // Empty groups finish at once and are free again afterwards.
    for (int id : groups)
        scheduler.WaitForGroup(id);
    // Sixteen begins can succeed only if every wait above gave its group back. Those groups had
    // reserved one job and received none, so a wait depends on the jobs submitted, not on the
    // number reserved.
    for (int i = 0; i < 16; ++i)
        EXPECT_GE(scheduler.BeginGroup(0), 0);
    EXPECT_TRUE(capture.Take().empty());
}

TEST(JobScheduler, CountsPastWhatAGroupCanHoldAreRefused)
{
    LogCapture capture;
    // There are just two groups, so a refused begin that held on to one would make a later begin
    // in this test return -1.
    JobScheduler scheduler(1, 2, -1);
    // Job arrays grow in steps of 256. INT_MAX - 100 is 2147483547, and the next multiple of 256
    // is 2147483648, one more than an int can hold, so the limit has to be tested before rounding
    // up.
    for (int count : { INT_MAX, INT_MAX - 100 })
    {
        EXPECT_EQ(scheduler.BeginGroup(count), -1);
        EXPECT_EQ(capture.Take(),
            std::vector<std::string>{ "JobScheduler: " + std::to_string(count) + " jobs do not fit in one group" });
    }
    // A refused count takes no group.
    const int first = scheduler.BeginGroup(1);
    const int second = scheduler.BeginGroup(1);
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    scheduler.WaitForGroup(first);
    scheduler.WaitForGroup(second);
    EXPECT_TRUE(capture.Take().empty());
}

TEST(JobScheduler, JobArraysGrowInStepsOf256AndKeepTheirCapacity)
{
    JobScheduler scheduler(1, 4, -1);
    const int group = scheduler.BeginGroup(300);
    // 300 records need two steps of 256.
    EXPECT_EQ(scheduler.GetGroupJobCapacity(group), 512);
    scheduler.WaitForGroup(group);
    const int again = scheduler.BeginGroup(0);
    // The capacity belongs to the group, so the next check means something only if the same group
    // came back.
    ASSERT_EQ(again, group);
    EXPECT_EQ(scheduler.GetGroupJobCapacity(again), 512);
    scheduler.WaitForGroup(again);
    const int third = scheduler.BeginGroup(256);
    // One step would do for 256 jobs, but the array kept from the first use is not shrunk.
    EXPECT_EQ(scheduler.GetGroupJobCapacity(third), 512);
    scheduler.WaitForGroup(third);
    // An invalid ID reads as capacity 0.
    EXPECT_EQ(scheduler.GetGroupJobCapacity(-1), 0);
}

TEST(JobScheduler, ResultsAreInPlaceWhenTheWaitReturns)
{
    JobScheduler scheduler(3, 16, -1);
    constexpr int kJobs = 1000;
    std::vector<void*> results(kJobs, nullptr);
    for (int round = 0; round < 3; ++round)
    {
        const int group = scheduler.BeginGroup(kJobs);
        ASSERT_GE(group, 0);
        // Adding the round changes the inputs each time: job 5 yields 25, then 36, then 49. Every
        // seventh job passes no result slot, and its entry must stay null.
        for (intptr_t i = 0; i < kJobs; ++i)
            ASSERT_TRUE(scheduler.SubmitJob(group, &Square, reinterpret_cast<void*>(i + round), i % 7 == 0 ? nullptr : &results[i]));
        // The results are read below without a lock, so this wait must outlast all jobs and also
        // make their writes visible to this thread.
        scheduler.WaitForGroup(group);
        for (intptr_t i = 0; i < kJobs; ++i)
        {
            const intptr_t expected = i % 7 == 0 ? 0 : (i + round) * (i + round);
            ASSERT_EQ(reinterpret_cast<intptr_t>(results[i]), expected) << "round " << round << " job " << i;
        }
        // Cleared so that a value left from this round cannot pass for a result of the next.
        std::fill(results.begin(), results.end(), nullptr);
    }
}

TEST(JobScheduler, SubmittingBeyondTheReservedCountIsRefused)
{
    LogCapture capture;
    JobScheduler scheduler(2, 16, -1);
    // Atomic because two workers and the waiting thread may run these jobs at the same time.
    std::atomic<int> runs{0};
    // The lambda captures nothing, which lets it convert to the plain function pointer a job
    // needs; the counter arrives through data instead.
    auto count = [](void* data) -> void* {
        static_cast<std::atomic<int>*>(data)->fetch_add(1);
        return nullptr;
    };
    const int group = scheduler.BeginGroup(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(scheduler.SubmitJob(group, count, &runs, nullptr));
    // The array has room for 256 records, but only 3 were reserved.
    EXPECT_FALSE(scheduler.SubmitJob(group, count, &runs, nullptr));
    scheduler.WaitForGroup(group);
    // Exactly 3 shows that the refused job was not run either.
    EXPECT_EQ(runs.load(), 3);
    EXPECT_EQ(capture.Take(), std::vector<std::string>{ "JobScheduler: more jobs submitted than the job group was begun with" });
}

namespace
{
// Shared by the two jobs of one group. The counter is atomic because it is polled without the
// lock; the lock guards only the names.
struct Rendezvous
{
    std::atomic<int> arrived{0};
    std::mutex lock;
    std::set<std::string> names;
};
void* MeetAndRecordName(void* data)
{
    Rendezvous* meeting = static_cast<Rendezvous*>(data);
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    {
        // The guard ends with this block, before the polling loop. If it were held through the
        // loop, the second job could not get past it, arrived would stay at 1 and both threads
        // would hang.
        std::lock_guard<std::mutex> guard(meeting->lock);
        meeting->names.insert(name);
    }
    // Both jobs must be running at the same time, so one of them is on a
    // worker whatever the waiting thread picks.
    meeting->arrived.fetch_add(1);
    while (meeting->arrived.load() < 2)
        Thread::Sleep(0.0001);
    return nullptr;
}
}

TEST(JobScheduler, WorkersAreNamedAndHelpTheWaitingThread)
{
    JobScheduler scheduler(2, 16, 0);
    EXPECT_EQ(scheduler.GetWorkerCount(), 2);
    Rendezvous meeting;
    const int group = scheduler.BeginGroup(2);
    scheduler.SubmitJob(group, &MeetAndRecordName, &meeting, nullptr);
    scheduler.SubmitJob(group, &MeetAndRecordName, &meeting, nullptr);
    scheduler.WaitForGroup(group);
    // The set holds a name once, so this is 1 whether one job or both ran on workers.
    EXPECT_EQ(meeting.names.count("TevloWorker"), 1u);
}

namespace
{
// Two flags for two directions: the job sets started to tell the test it is running, and the test
// sets open to let the job go.
struct Gate
{
    std::atomic<bool> started{false};
    std::atomic<bool> open{false};
};
// Occupies whichever thread runs it until the gate opens, which is how a test takes a worker out
// of play.
void* WaitAtGate(void* data)
{
    Gate* gate = static_cast<Gate*>(data);
    gate->started.store(true);
    while (!gate->open.load())
        Thread::Sleep(0.0001);
    return nullptr;
}
// Counts how many jobs ran and how many of them ran on the caller's thread. The caller field is a
// plain value, so it must be set before the first job is submitted.
struct ThreadRecord
{
    std::atomic<int> runs{0};
    std::atomic<int> onCaller{0};
    pthread_t caller;
};
void* RecordThread(void* data)
{
    ThreadRecord* record = static_cast<ThreadRecord*>(data);
    record->runs.fetch_add(1);
    if (pthread_equal(pthread_self(), record->caller))
        record->onCaller.fetch_add(1);
    return nullptr;
}
}

TEST(JobScheduler, WaitingThreadRunsOnlyItsOwnGroup)
{
    JobScheduler scheduler(1, 16, -1);
    Gate gate;
    ThreadRecord other, own;
    other.caller = own.caller = pthread_self();

    const int blocked = scheduler.BeginGroup(6);
    scheduler.SubmitJob(blocked, &WaitAtGate, &gate, nullptr);
    // Until the worker has really taken the gate job it could still pick up jobs of the second
    // group, and onCaller could end below 8.
    while (!gate.started.load())
        Thread::Sleep(0.0001);
    // The only worker is held at the gate: these stay unclaimed.
    for (int i = 0; i < 5; ++i)
        scheduler.SubmitJob(blocked, &RecordThread, &other, nullptr);

    const int mine = scheduler.BeginGroup(8);
    for (int i = 0; i < 8; ++i)
        scheduler.SubmitJob(mine, &RecordThread, &own, nullptr);
    // The worker is held, so this returns only if the calling thread runs all eight jobs itself.
    scheduler.WaitForGroup(mine);
    EXPECT_EQ(own.runs.load(), 8);
    EXPECT_EQ(own.onCaller.load(), 8);
    // The five older jobs were there for the taking, yet the waiting thread left them alone
    // because they belong to another group.
    EXPECT_EQ(other.runs.load(), 0);

    // This must come before the wait: the gate job is part of the blocked group, which cannot
    // finish while the gate is shut.
    gate.open.store(true);
    scheduler.WaitForGroup(blocked);
    EXPECT_EQ(other.runs.load(), 5);
}

namespace
{
// Jobs that hold until the test opens the turnstile; the test waits for
// the jobs' starts on the same condition.
struct Turnstile
{
    // Guards started and open; both conditions are signalled through the one condition variable.
    std::mutex lock;
    std::condition_variable changed;
    int started = 0;
    bool open = false;

    void WaitForStarts(int count)
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return started >= count; });
    }
    // The flag is set under the lock, so a job cannot check it, miss the notification and then
    // sleep for good. It stays set, so jobs that start later pass straight through.
    void Open()
    {
        std::lock_guard<std::mutex> hold(lock);
        open = true;
        changed.notify_all();
    }
    int Started()
    {
        std::lock_guard<std::mutex> hold(lock);
        return started;
    }
};
void* HoldAtTurnstile(void* data)
{
    Turnstile* turnstile = static_cast<Turnstile*>(data);
    std::unique_lock<std::mutex> hold(turnstile->lock);
    ++turnstile->started;
    // The test and the held jobs sleep on the same condition, so all are notified; waking a single
    // sleeper might pick another job instead of the test.
    turnstile->changed.notify_all();
    // Waiting releases the lock, which lets further jobs count themselves in while this one is
    // held.
    turnstile->changed.wait(hold, [&] { return turnstile->open; });
    return nullptr;
}
}

// Jobs that run until released: every job is claimed by a worker, since the
// submitting thread is not waiting yet. Each submission used to wake a
// worker for every job still unclaimed, so a burst woke the whole pool.
TEST(JobScheduler, WakesOneSleepingWorkerPerJobAtMost)
{
    struct Case { int workers, jobs; };
    // The rows cover fewer jobs than workers, as many, and more.
    const Case cases[] = { { 4, 1 }, { 4, 3 }, { 4, 4 }, { 2, 5 }, { 6, 12 } };
    for (const Case& c : cases)
    {
        // A new scheduler for each row lets the wake count start from nothing.
        JobScheduler scheduler(c.workers, 16, -1);
        // Until every worker sleeps, a searching one would take a job unwoken;
        // the scheduler has no event for that, so the test yields until the
        // count says so.
        while (scheduler.GetIdleWorkerCount() != c.workers)
            std::this_thread::yield();
        Turnstile turnstile;
        const int group = scheduler.BeginGroup(c.jobs);
        for (int i = 0; i < c.jobs; ++i)
            ASSERT_TRUE(scheduler.SubmitJob(group, &HoldAtTurnstile, &turnstile, nullptr));
        // With 6 workers and 12 jobs, six jobs start and hold their workers while the other six
        // stay queued, so six wakes are expected; with 4 workers and 1 job, one is.
        const int running = std::min(c.workers, c.jobs);
        turnstile.WaitForStarts(running);
        // Every worker that runs a job was woken for it, and no other.
        EXPECT_EQ(scheduler.GetWakeCount(), running) << c.workers << " workers, " << c.jobs << " jobs";
        turnstile.Open();
        scheduler.WaitForGroup(group);
        // Jobs that ran only after the opening are counted too, so this covers the whole group.
        EXPECT_EQ(turnstile.Started(), c.jobs);
    }
}

namespace
{
// The scheduler is shared between submitters and not owned; total and failed belong to one
// submitter each but are touched from several threads.
struct SubmitterData
{
    JobScheduler* scheduler;
    std::atomic<int64_t> total{0};
    std::atomic<bool> failed{false};
};
// Returns its own argument, so the submitter can recognise a delivered result by comparing
// addresses.
void* AddOne(void* data)
{
    static_cast<std::atomic<int64_t>*>(data)->fetch_add(1);
    return data;
}
// Has the signature of a thread function, so the test can run it on two threads and also call it
// directly.
void* SubmitRounds(void* data)
{
    SubmitterData* submitter = static_cast<SubmitterData*>(data);
    std::vector<void*> results(64);
    for (int round = 0; round < 100; ++round)
    {
        // The group size cycles through 64, 63, 62, 61 and 60, so reused groups keep changing
        // their count.
        const int group = submitter->scheduler->BeginGroup(int(results.size()) - round % 5);
        if (group < 0)
        {
            submitter->failed.store(true);
            return nullptr;
        }
        const int jobs = int(results.size()) - round % 5;
        for (int i = 0; i < jobs; ++i)
            submitter->scheduler->SubmitJob(group, &AddOne, &submitter->total, &results[i]);
        submitter->scheduler->WaitForGroup(group);
        for (int i = 0; i < jobs; ++i)
            if (results[i] != &submitter->total)
                submitter->failed.store(true);
    }
    return nullptr;
}
}

TEST(JobScheduler, GroupsFromSeveralThreadsAtOnce)
{
    // Each of the three submitters has one group open at a time, so four groups are enough for no
    // begin to be refused.
    JobScheduler scheduler(3, 4, -1);
    SubmitterData a{ &scheduler }, b{ &scheduler }, c{ &scheduler };
    Thread threadA, threadB;
    threadA.Run(&SubmitRounds, &a);
    threadB.Run(&SubmitRounds, &b);
    SubmitRounds(&c);
    // Both threads must have ended before the totals are read and before the submitter data and
    // scheduler go out of scope.
    threadA.WaitForExit(false);
    threadB.WaitForExit(false);
    // Five rounds make 64 + 63 + 62 + 61 + 60 = 310 jobs, so 100 rounds make 6200 for each
    // submitter.
    int64_t expected = 0;
    for (int round = 0; round < 100; ++round)
        expected += 64 - round % 5;
    for (SubmitterData* s : { &a, &b, &c })
    {
        EXPECT_FALSE(s->failed.load());
        EXPECT_EQ(s->total.load(), expected);
    }
}

TEST(JobScheduler, GlobalSchedulerLifetime)
{
    // Relies on no earlier test having left a global scheduler behind.
    EXPECT_EQ(GetJobScheduler(), nullptr);
    CreateJobScheduler();
    JobScheduler* scheduler = GetJobScheduler();
    ASSERT_NE(scheduler, nullptr);
    EXPECT_EQ(scheduler->GetGroupCount(), 16);
    // The worker count follows the machine, so only its range can be checked; with 0 workers the
    // job below runs inside SubmitJob.
    EXPECT_GE(scheduler->GetWorkerCount(), 0);
    EXPECT_LE(scheduler->GetWorkerCount(), 128);
    void* result = nullptr;
    const int group = scheduler->BeginGroup(1);
    EXPECT_TRUE(scheduler->SubmitJob(group, &Square, reinterpret_cast<void*>(intptr_t(9)), &result));
    scheduler->WaitForGroup(group);
    EXPECT_EQ(result, reinterpret_cast<void*>(intptr_t(81)));
    DestroyJobScheduler();
    EXPECT_EQ(GetJobScheduler(), nullptr);
    // Destroying again with no scheduler present has to be harmless.
    DestroyJobScheduler();
}
