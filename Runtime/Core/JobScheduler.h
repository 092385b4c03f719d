#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Benaphore.h"
#include "Runtime/Core/Semaphore.h"

class Thread;

// Pool of worker threads for independent pieces of work. A caller reserves a
// job group, submits up to the reserved number of jobs to it and waits for the
// group exactly once; while waiting it runs the group's unclaimed jobs itself.
// With no workers every job runs inside SubmitJob.
class JobScheduler
{
public:
    using JobFunction = void* (*)(void* userData);

    JobScheduler(int workerCount, int groupCount, int processorBase);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // The group ID, or -1 when every group is in use.
    int BeginGroup(int jobCount);
    // False for an invalid group ID and for jobs beyond the count given to
    // BeginGroup. `result`, when not null, receives the job's return value.
    bool SubmitJob(int groupID, JobFunction function, void* userData, void** result);
    void WaitForGroup(int groupID);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }
    // Jobs the group can take without its job array growing; 0 for an invalid
    // ID. Asked by the group's owner, between BeginGroup and WaitForGroup.
    int GetGroupJobCapacity(int groupID) const;
    // Sleeping workers woken for jobs so far, and the workers asleep (or on
    // their way to sleep) now: what job groups cost in wake-ups, for tests
    // and benchmarks.
    int64_t GetWakeCount() const { return m_WakeCount.load(std::memory_order_relaxed); }
    int GetIdleWorkerCount() const { return m_IdleCount.load(); }

    struct Job;
    struct JobGroup;

private:
    static void* WorkerLoop(void* scheduler);
    bool FetchNextJob(int& currentGroup, Job& job);
    bool ClaimJob(JobGroup& group, Job& job);
    void ExecuteJob(JobGroup& group, const Job& job);
    // Wakes one sleeping worker when fewer workers search than `unclaimed`.
    void WakeIdleWorker(int unclaimed);
    int UnclaimedJobCount() const;
    bool TakeBackIdle();
    int TryBeginGroup(int jobCount, bool strict);

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_WorkerCount;
    Thread* m_Workers;
    std::atomic<bool> m_Quit;
    Benaphore m_Lock;
    Semaphore m_WorkerSemaphore;
    // Each worker signals it once its thread (and its memory) is set up.
    Semaphore m_StartedSemaphore;
    std::atomic<int32_t> m_IdleCount;
    std::atomic<int32_t> m_PreferredGroup;
    // Workers awake without a job: looking for one, or signalled to.
    std::atomic<int32_t> m_SearchingCount;
    std::atomic<int64_t> m_WakeCount;
};

// Workers for a host with the given number of processors: one processor is
// left to the thread that submits, at most 128 workers.
int JobSchedulerWorkerCountForProcessors(int processorCount);

void CreateJobScheduler();
// The same with a given number of workers (0: jobs run on the thread that
// waits for them).
void CreateJobScheduler(int workerCount);
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();
