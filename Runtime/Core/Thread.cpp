#include "Runtime/Core/Thread.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/MemoryManager.h"

// Priorities on Linux. The engine's four priorities are placed inside the
// scheduling priority range of the thread's policy. Unprivileged threads run
// under the time-sharing policy, whose range is the single value 0, so there
// every priority maps to 0 and no scheduling call is made: the threads keep
// the platform's default. A process that was granted a real-time policy
// (round-robin or FIFO) gets the full mapping: high is the policy maximum,
// normal the priority the thread was created with, below normal halfway
// between minimum and that, low the minimum. Nice values are deliberately not
// used: without privileges a thread may raise its nice value but never lower
// it again, so a temporary low priority would become permanent.

namespace
{
void LogThreadError(const char* format, int error)
{
    char message[64];
    snprintf(message, sizeof(message), format, error);
    ErrorString(message);
}
}

int ThreadPriorityToSchedulingPriority(int priority, int minPriority, int maxPriority, int defaultPriority)
{
    switch (priority)
    {
        case kHighPriority: return maxPriority;
        case kNormalPriority: return defaultPriority;
        case kBelowNormalPriority: return minPriority + (defaultPriority - minPriority) / 2;
        default: return minPriority;
    }
}

timespec ThreadSleepInterval(double seconds)
{
    float whole = float(seconds);
    if (seconds < 0.0)
        whole -= 0.99999994f;
    timespec interval;
    interval.tv_sec = time_t(whole);
    interval.tv_nsec = long((seconds - double(interval.tv_sec)) * 1000000.0) * 1000;
    // Rounding to single precision can land just above a large argument,
    // which would leave a negative remainder the platform refuses outright.
    if (interval.tv_nsec < 0 && interval.tv_sec > 0)
    {
        interval.tv_sec -= 1;
        interval.tv_nsec += 1000000000L;
    }
    return interval;
}

Thread::Thread()
    : m_Thread()
    , m_HasThread(false)
    , m_DefaultPriority(0)
    , m_Processor(-1)
    , m_UserData(nullptr)
    , m_EntryPoint(nullptr)
    , m_Running(false)
    , m_ShouldQuit(false)
    , m_Priority(kNormalPriority)
    , m_Name(nullptr)
{
}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    m_ShouldQuit.store(false, std::memory_order_release);
    m_UserData = userData;
    m_EntryPoint = entry;
    m_Processor = processor;
    m_Running.store(true, std::memory_order_release);

    pthread_attr_t attr;
    pthread_attr_t* attrPtr = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, stackSize);
        attrPtr = &attr;
    }
    Mutex::AutoLock lock(m_HandleLock);
    pthread_t handle;
    const int result = pthread_create(&handle, attrPtr, &Thread::ThreadEntry, this);
    if (attrPtr != nullptr)
        pthread_attr_destroy(attrPtr);
    if (result != 0)
    {
        // Nothing was started: there is nothing to join and nothing running.
        m_Running.store(false, std::memory_order_release);
        LogThreadError("Error creating thread: %d", result);
        return;
    }
    m_Thread = handle;
    m_HasThread = true;

    int policy = 0;
    sched_param param;
    m_DefaultPriority = 0;
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;
    if (m_Priority != kNormalPriority)
        ApplyPriority();
}

void* Thread::ThreadEntry(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    if (thread->m_Name != nullptr)
    {
        // The platform keeps at most 15 characters of a thread name.
        char shortName[16];
        strncpy(shortName, thread->m_Name, sizeof(shortName) - 1);
        shortName[sizeof(shortName) - 1] = '\0';
        pthread_setname_np(pthread_self(), shortName);
    }
    ThreadInitializeMemory();
    void* result = thread->m_EntryPoint(thread->m_UserData);
    // After this store the owner may destroy the Thread: touch it no more.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    ThreadCleanupMemory();
    return result;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    Join();
    m_Running.store(false, std::memory_order_release);
}

void Thread::Join()
{
    pthread_t handle;
    {
        Mutex::AutoLock lock(m_HandleLock);
        if (!m_HasThread)
            return;
        handle = m_Thread;
        m_HasThread = false;
        m_Thread = pthread_t();
    }
    if (pthread_equal(handle, pthread_self()))
    {
        char message[256];
        snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***", m_Name != nullptr ? m_Name : "(null)");
        ErrorString(message);
        // A join of the calling thread can only fail with a deadlock error.
        // With the handle dropped nobody can join the thread any more, so it
        // is detached to give its resources back when it ends.
        LogThreadError("Error joining threads: %d", EDEADLK);
        pthread_detach(handle);
        return;
    }
    const int result = pthread_join(handle, nullptr);
    if (result != 0)
        LogThreadError("Error joining threads: %d", result);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (!IsRunning() || priority == m_Priority)
        return;
    m_Priority = priority;
    Mutex::AutoLock lock(m_HandleLock);
    if (m_HasThread)
        ApplyPriority();
}

void Thread::ApplyPriority()
{
    int policy = 0;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
    {
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");
        return;
    }
    const int minPriority = sched_get_priority_min(policy);
    const int maxPriority = sched_get_priority_max(policy);
    const int target = ThreadPriorityToSchedulingPriority(m_Priority, minPriority, maxPriority, m_DefaultPriority);
    if (target == param.sched_priority)
        return;
    param.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
}

void Thread::Sleep(double seconds)
{
    timespec interval = ThreadSleepInterval(seconds);
    // Signals (the garbage collector stops threads with them) cut the sleep
    // short; sleep on for the rest.
    while (nanosleep(&interval, &interval) != 0 && errno == EINTR)
    {
    }
}

void Thread::InitializeMainThreadID()
{
    SetCurrentThreadAsMainThread();
}

bool Thread::CurrentThreadIsMainThread()
{
    return ::CurrentThreadIsMainThread();
}
