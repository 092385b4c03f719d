#pragma once
#include <atomic>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Mutex.h"
#include "Runtime/Core/Semaphore.h"
#include "Runtime/Core/Thread.h"
#include "Runtime/Player/AsyncOperation.h"

// Work queued on the loading thread: Perform runs there, IntegrateMainThread
// (when HasIntegrateMainThread) runs on the main thread afterwards, while the
// loading thread waits for it.
class PreloadManagerOperation : public AsyncOperation
{
public:
    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
    int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }
    bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(std::memory_order_acquire); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow, std::memory_order_release); }

    virtual void Perform() = 0;
    virtual void IntegrateMainThread() {}
    virtual bool HasIntegrateMainThread() { return false; }
    virtual bool GetMustCompleteNextFrame() { return false; }

protected:
    // Published with release order so that a reader on another thread that
    // sees done also sees everything the operation wrote before.
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }
    void SetDone() { m_Done.store(true, std::memory_order_seq_cst); }
    // For a load that publishes its progress object by object.
    std::atomic<float>& ProgressMember() { return m_Progress; }

private:
    std::atomic<bool> m_Done{false};
    std::atomic<float> m_Progress{0.0f};
    std::atomic<int> m_Priority{0};
    std::atomic<bool> m_AllowSceneActivation{true};
};

// Owner of the loading thread "TevloPreload" and its queue of operations.
class PreloadManager
{
public:
    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Retains the operation. The thread starts at the next main-thread step.
    void AddToQueue(PreloadManagerOperation* operation);
    void UpdateMainThread();
    void UpdatePreloadingSingleStep(bool force);
    void WaitUntilIdle();
    // The same, calling `step` on this thread every `interval` seconds of
    // the wait (of the machine's clock: the load takes real time).
    void WaitUntilIdle(double interval, void (*step)(void* user), void* user);
    bool IsLoadingOrQueued();
    void RunCompletionCallbacks();
    void Stop();

    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    // Main-thread steps that slept to leave the processor to the loading
    // thread (on the single-core device generations).
    uint64_t GetLoadingThreadYieldCount() const { return m_LoadingThreadYields; }
    // Integration budget per main-thread step, by the loading thread's priority.
    static float GetIntegrationBudgetMilliseconds(int priority);
    // The operation with the greatest priority; the earliest among equals.
    static int PickNextOperation(const std::vector<PreloadManagerOperation*>& queue);

private:
    static void* RunThread(void* userData);
    void Run();

    Thread m_Thread;
    Semaphore m_IntegrationDone;
    Semaphore m_WorkAvailable;
    Mutex m_QueueLock;
    Mutex m_ProcessingLock;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Finished;
    PreloadManagerOperation* m_Processing = nullptr;
    std::atomic<PreloadManagerOperation*> m_AwaitingIntegration{nullptr};
    void* m_ScriptDomain = nullptr;
    uint64_t m_LoadingThreadYields = 0;
};

PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
void ReleasePreloadManager();
void StopPreloadManager();
