#include "Runtime/Core/JobScheduler.h"
#include <algorithm>
#include <chrono>
#include <new>
#include <sched.h>
#include <unistd.h>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ProcessorCount.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Core/Thread.h"

// How the pieces cooperate without a lock on the hot path:
// - A group's pending count holds the owner's reference plus one per
//   unfinished job; it is -1 while the group is free.
// - Jobs are claimed by compare-and-swap on the next job index; a job record
//   is complete before the job count that covers it is raised.
// - A worker counts itself into the active worker count of the group it
//   works on (under the lock), and a group is reset only when that count is
//   0, so a worker reading a group without the lock never sees it reset.
// - Wake-ups: a worker that is awake without a job (looking for one, or
//   signalled and about to) is counted as searching. A submitter wakes one
//   sleeping worker when no worker is searching; a searching worker that
//   claims a job wakes one more while unclaimed jobs are left that the
//   searching workers do not cover. Workers join one after the other for as
//   long as each finds work, so a group of small jobs that the waiting
//   thread finishes alone costs one wake-up, not one per worker.

struct JobScheduler::Job
{
    JobFunction function;
    void* userData;
    void** result;
};

// The counters that different threads write sit on cache lines of their own:
// the claimers' next index, the submitter's count and the pending count that
// both change would otherwise bounce one line between every processor.
struct JobScheduler::JobGroup
{
    alignas(64) std::atomic<int32_t> pending{-1};
    int32_t activeWorkers = 0; // guarded by the scheduler lock
    alignas(64) std::atomic<int32_t> nextJob{0};
    alignas(64) std::atomic<int32_t> jobCount{0};
    // Job records; size is the count given to BeginGroup. Written only in
    // BeginGroup, under the lock, while no worker is in the group.
    Job* jobs = nullptr;
    int32_t jobsSize = 0;
    int32_t jobsCapacity = 0;
    Semaphore done;
};

namespace
{
using SpinTime = std::chrono::nanoseconds;
// How long a thread that ran out of jobs keeps looking before it sleeps: a
// burst of small jobs then costs no wake-up call per job, and a thread left
// without work gives its processor back soon after. A worker halves its own
// spin each time it looked in vain, down to none below the shortest, and
// takes the whole spin up again when a job woke it soon after it slept: job
// groups a frame apart then cost no spinning at all, back-to-back groups
// keep it.
constexpr SpinTime kSpinBeforeSleep = std::chrono::microseconds(30);
constexpr SpinTime kShortestSpin = std::chrono::microseconds(2);

void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Calls `done` between pauses until it answers true (then true) or the spin
// time is over (then false).
template<class Done>
bool SpinUntil(SpinTime spin, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + spin;
    for (int round = 1;; ++round)
    {
        if (done())
            return true;
        CpuPause();
        if ((round & 31) == 0 && std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

constexpr int kJobCapacityStep = 256;
// The most jobs one group's array can hold: its capacity, a whole number of
// steps, has to stay an int32_t.
constexpr int kMaxJobsPerGroup = INT32_MAX / kJobCapacityStep * kJobCapacityStep;
constexpr int kMaxWorkers = 128;
std::atomic<JobScheduler*> g_JobScheduler{nullptr};

}

int JobSchedulerWorkerCountForProcessors(int processorCount)
{
    return std::clamp(processorCount - 1, 0, kMaxWorkers);
}

JobScheduler::JobScheduler(int workerCount, int groupCount, int processorBase)
    : m_Groups(nullptr)
    , m_GroupCount(std::max(groupCount, 0))
    , m_WorkerCount(std::max(workerCount, 0))
    , m_Workers(nullptr)
    , m_Quit(false)
    , m_IdleCount(0)
    , m_PreferredGroup(0)
    , m_SearchingCount(0)
    , m_WakeCount(0)
{
    if (m_GroupCount > 0)
    {
        m_Groups = static_cast<JobGroup*>(TEVLO_MALLOC_ALIGNED(kMemThread, sizeof(JobGroup) * size_t(m_GroupCount), TevloAlignOf(alignof(JobGroup))));
        for (int i = 0; i < m_GroupCount; ++i)
            new (&m_Groups[i]) JobGroup();
    }
    if (m_WorkerCount > 0)
    {
        m_Workers = static_cast<Thread*>(TEVLO_MALLOC_ALIGNED(kMemThread, sizeof(Thread) * size_t(m_WorkerCount), TevloAlignOf(alignof(Thread))));
        for (int i = 0; i < m_WorkerCount; ++i)
        {
            Thread* worker = new (&m_Workers[i]) Thread();
            worker->SetName("TevloWorker");
            worker->Run(&JobScheduler::WorkerLoop, this, 0, processorBase >= 0 ? processorBase + i : -1);
        }
        // Return only once every worker has finished setting up its thread:
        // a worker still creating its temporary allocator must never race the
        // runtime's shutdown, which tears the allocators down.
        for (int i = 0; i < m_WorkerCount; ++i)
        {
            if (m_Workers[i].IsRunning())
                m_StartedSemaphore.WaitForSignal();
        }
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount > 0)
    {
        m_Quit.store(true, std::memory_order_seq_cst);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_WorkerSemaphore.Signal();
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(true);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].~Thread();
        TEVLO_FREE(kMemThread, m_Workers);
        m_Workers = nullptr;
    }
    for (int i = 0; i < m_GroupCount; ++i)
    {
        if (m_Groups[i].jobs != nullptr)
            TEVLO_FREE(kMemDynamicArray, m_Groups[i].jobs);
        m_Groups[i].~JobGroup();
    }
    if (m_Groups != nullptr)
        TEVLO_FREE(kMemThread, m_Groups);
    m_Groups = nullptr;
}

int JobScheduler::TryBeginGroup(int jobCount, bool strict)
{
    m_Lock.Lock();
    for (int i = 0; i < m_GroupCount; ++i)
    {
        JobGroup& group = m_Groups[i];
        if (group.pending.load() != -1 || (strict && group.activeWorkers != 0))
            continue;
        group.pending.store(1);
        // Workers still inside the group leave it on their next fetch, since
        // it has nothing left to claim.
        while (group.activeWorkers != 0)
        {
            m_Lock.Unlock();
            sched_yield();
            m_Lock.Lock();
        }
        group.nextJob.store(0);
        group.jobCount.store(0);
        const int64_t wanted = std::max<int64_t>(jobCount, 0);
        const int64_t capacity = (wanted + kJobCapacityStep - 1) / kJobCapacityStep * kJobCapacityStep;
        if (capacity > group.jobsCapacity)
        {
            group.jobs = static_cast<Job*>(ReallocateWithLabel(group.jobs, size_t(capacity) * sizeof(Job), 4, kMemDynamicArray,
                kAllocateOptionNone, __FILE__, __LINE__));
            group.jobsCapacity = int32_t(capacity);
        }
        group.jobsSize = int32_t(wanted);
        m_Lock.Unlock();
        return i;
    }
    m_Lock.Unlock();
    return -1;
}

int JobScheduler::BeginGroup(int jobCount)
{
    if (jobCount > kMaxJobsPerGroup)
    {
        ErrorString(FormatString("JobScheduler: %d jobs do not fit in one group", jobCount));
        return -1;
    }
    int groupID = TryBeginGroup(jobCount, true);
    if (groupID == -1)
        groupID = TryBeginGroup(jobCount, false);
    if (groupID == -1)
        ErrorString("JobScheduler: too many job groups");
    return groupID;
}

bool JobScheduler::SubmitJob(int groupID, JobFunction function, void* userData, void** result)
{
    if (m_WorkerCount == 0)
    {
        void* value = function(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }
    if (groupID < 0 || groupID >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return false;
    }

    JobGroup& group = m_Groups[groupID];
    // One thread fills a group, so the count cannot move under us here.
    const int32_t index = group.jobCount.load(std::memory_order_relaxed);
    if (index >= group.jobsSize)
    {
        // The job array holds exactly the count reserved by BeginGroup.
        ErrorString("JobScheduler: more jobs submitted than the job group was begun with");
        return false;
    }
    group.pending.fetch_add(1);
    group.jobs[index] = Job{ function, userData, result };
    const int32_t newCount = group.jobCount.fetch_add(1) + 1;
    if (newCount - group.nextJob.load() > 0)
        WakeIdleWorker(1);
    return true;
}

void JobScheduler::WaitForGroup(int groupID)
{
    if (groupID < 0 || groupID >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return;
    }
    JobGroup& group = m_Groups[groupID];
    if (group.pending.fetch_sub(1) - 1 != 0)
    {
        m_PreferredGroup.store(groupID, std::memory_order_relaxed);
        Job job;
        while (ClaimJob(group, job))
            ExecuteJob(group, job);
        // The last job to finish signals, on whichever thread it ran; jobs
        // still running elsewhere are usually about to end, so look for that
        // a little before sleeping on the semaphore.
        SpinUntil(kSpinBeforeSleep, [&group] { return group.pending.load(std::memory_order_acquire) == 0; });
        group.done.WaitForSignal();
    }
    group.pending.fetch_sub(1);
}

int JobScheduler::GetGroupJobCapacity(int groupID) const
{
    if (groupID < 0 || groupID >= m_GroupCount)
        return 0;
    return m_Groups[groupID].jobsCapacity;
}

bool JobScheduler::ClaimJob(JobGroup& group, Job& job)
{
    int32_t index = group.nextJob.load();
    while (index < group.jobCount.load())
    {
        if (group.nextJob.compare_exchange_weak(index, index + 1))
        {
            job = group.jobs[index];
            return true;
        }
    }
    return false;
}

void JobScheduler::ExecuteJob(JobGroup& group, const Job& job)
{
    void* value = job.function(job.userData);
    if (job.result != nullptr)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        *job.result = value;
    }
    if (group.pending.fetch_sub(1) - 1 == 0)
        group.done.Signal();
}

bool JobScheduler::FetchNextJob(int& currentGroup, Job& job)
{
    if (currentGroup != -1 && currentGroup == m_PreferredGroup.load(std::memory_order_relaxed) && ClaimJob(m_Groups[currentGroup], job))
        return true;

    m_Lock.Lock();
    if (currentGroup != -1)
        m_Groups[currentGroup].activeWorkers--;
    currentGroup = -1;
    const int start = std::clamp(m_PreferredGroup.load(std::memory_order_relaxed), 0, std::max(m_GroupCount - 1, 0));
    for (int i = 0; i < m_GroupCount; ++i)
    {
        const int index = (start + i) % m_GroupCount;
        if (ClaimJob(m_Groups[index], job))
        {
            m_Groups[index].activeWorkers++;
            m_PreferredGroup.store(index, std::memory_order_relaxed);
            currentGroup = index;
            break;
        }
    }
    m_Lock.Unlock();
    return currentGroup != -1;
}

int JobScheduler::UnclaimedJobCount() const
{
    // A hint only: a group may change under this look, and the claim decides.
    int64_t count = 0;
    for (int i = 0; i < m_GroupCount; ++i)
    {
        const JobGroup& group = m_Groups[i];
        count += std::max(group.jobCount.load(std::memory_order_acquire) - group.nextJob.load(std::memory_order_relaxed), 0);
    }
    return int(std::min<int64_t>(count, INT32_MAX));
}

void JobScheduler::WakeIdleWorker(int unclaimed)
{
    // The searching count is raised before the signal (the woken worker
    // searches from now on) and only while it stays below the jobs: two
    // threads that look at once never wake two workers for one job.
    int32_t searching = m_SearchingCount.load();
    do
    {
        if (searching >= unclaimed)
            return;
    } while (!m_SearchingCount.compare_exchange_weak(searching, searching + 1));
    if (!TakeBackIdle())
    {
        // Nobody sleeps; a worker on its way to sleep looks once more first.
        m_SearchingCount.fetch_sub(1);
        return;
    }
    m_WakeCount.fetch_add(1, std::memory_order_relaxed);
    m_WorkerSemaphore.Signal();
}

bool JobScheduler::TakeBackIdle()
{
    int32_t idle = m_IdleCount.load();
    while (idle > 0)
    {
        if (m_IdleCount.compare_exchange_weak(idle, idle - 1))
            return true;
    }
    return false;
}

void* JobScheduler::WorkerLoop(void* data)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(data);
    scheduler->m_StartedSemaphore.Signal();
    int currentGroup = -1;
    Job job;
    // Whether this worker is in the searching count.
    bool searching = false;
    SpinTime spin = kSpinBeforeSleep;
    while (!scheduler->m_Quit.load())
    {
        if (scheduler->FetchNextJob(currentGroup, job))
        {
            if (searching)
            {
                searching = false;
                scheduler->m_SearchingCount.fetch_sub(1);
                scheduler->WakeIdleWorker(scheduler->UnclaimedJobCount());
            }
            scheduler->ExecuteJob(scheduler->m_Groups[currentGroup], job);
            continue;
        }
        if (!searching)
        {
            searching = true;
            scheduler->m_SearchingCount.fetch_add(1);
        }
        if (spin > SpinTime::zero() &&
            SpinUntil(spin, [scheduler] { return scheduler->m_Quit.load(std::memory_order_relaxed) || scheduler->UnclaimedJobCount() > 0; }))
            continue;
        spin = spin / 2 < kShortestSpin ? SpinTime::zero() : spin / 2;

        // Out of the searching count before the last look: a job submitted
        // after that look sees no searcher and wakes a sleeper.
        scheduler->m_SearchingCount.fetch_sub(1);
        // The waker takes the idle count back down.
        scheduler->m_IdleCount.fetch_add(1);
        // A job submitted between the last look and the counts above saw this
        // worker searching, or no idle worker to wake: take this worker back
        // off the idle count, unless a waker already did and its signal is on
        // the way.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (scheduler->UnclaimedJobCount() > 0 && scheduler->TakeBackIdle())
        {
            scheduler->m_SearchingCount.fetch_add(1);
            continue;
        }
        const auto slept = std::chrono::steady_clock::now();
        scheduler->m_WorkerSemaphore.WaitForSignal();
        // The waker counted this worker as searching (at shutdown nobody
        // did, but then the count is read no more).
        searching = true;
        if (std::chrono::steady_clock::now() - slept < kSpinBeforeSleep)
            spin = kSpinBeforeSleep;
    }
    return nullptr;
}

void CreateJobScheduler()
{
    if (g_JobScheduler.load() != nullptr)
        return;
    const int workers = JobSchedulerWorkerCountForProcessors(GetProcessorCount());
    g_JobScheduler.store(TEVLO_NEW(JobScheduler, kMemThread)(workers, 16, -1));
}

void CreateJobScheduler(int workerCount)
{
    if (g_JobScheduler.load() != nullptr)
        return;
    g_JobScheduler.store(TEVLO_NEW(JobScheduler, kMemThread)(std::clamp(workerCount, 0, 128), 16, -1));
}

void DestroyJobScheduler()
{
    JobScheduler* scheduler = g_JobScheduler.exchange(nullptr);
    TEVLO_DELETE(scheduler, kMemThread);
}

JobScheduler* GetJobScheduler()
{
    return g_JobScheduler.load();
}
