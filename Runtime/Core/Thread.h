#pragma once
#include <atomic>
#include <cstddef>
#include <ctime>
#include <pthread.h>
#include "Runtime/Core/Mutex.h"

enum ThreadPriority : int
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// The one way engine threads are started: ThreadEntry gives every thread its
// temporary allocator before the body runs and releases it afterwards.
// Destroying a Thread neither stops nor joins it; owners call WaitForExit.
class Thread
{
public:
    using EntryFunction = void* (*)(void* userData);
    using ThreadID = pthread_t;

    Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0 takes the platform default. The processor is recorded only:
    // threads are not pinned on this platform.
    void Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }

    void SignalQuit() { m_ShouldQuit.store(true, std::memory_order_release); }
    bool IsQuitSignaled() const { return m_ShouldQuit.load(std::memory_order_acquire); }
    void WaitForExit(bool signalQuit = true);

    // Ignored unless the thread is running and the value changes.
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }

    // Not copied: the text must outlive the thread. Set it before Run.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    int GetProcessor() const { return m_Processor; }

    static void Sleep(double seconds);
    static ThreadID GetCurrentThreadID() { return pthread_self(); }
    static void InitializeMainThreadID();
    static bool CurrentThreadIsMainThread();

private:
    static void* ThreadEntry(void* self);
    void Join();
    void ApplyPriority();

    // Guards the handle: the thread itself may join (and so drop the handle)
    // while its creator is still finishing Run.
    Mutex m_HandleLock;
    pthread_t m_Thread;
    bool m_HasThread;
    int m_DefaultPriority;
    int m_Processor;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_ShouldQuit;
    ThreadPriority m_Priority;
    const char* m_Name;
};

// The scheduling priority a thread priority maps to within a policy's range,
// given the priority the platform chose for the thread at creation.
int ThreadPriorityToSchedulingPriority(int priority, int minPriority, int maxPriority, int defaultPriority);
// The interval Thread::Sleep asks the platform for (microsecond resolution).
timespec ThreadSleepInterval(double seconds);
