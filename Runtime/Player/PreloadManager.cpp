/*
 * Runs queued operations one at a time on a loading thread and finishes them on the main thread.
 * UpdatePreloadingSingleStep starts the thread when there is work; Run picks an operation,
 * performs it and, if it asks for integration, waits until a later step has done that. The
 * operation then moves to m_Finished, from where RunCompletionCallbacks calls back and drops the
 * queue's reference. m_QueueLock guards both lists and m_Processing. The main thread must keep
 * stepping, or an operation that waits for integration holds up the rest.
 */
#include "Runtime/Player/PreloadManager.h"
#include <algorithm>
#include <chrono>
#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
PreloadManager* g_PreloadManager = nullptr;
constexpr size_t kLoadingThreadStackSize = 0x80000;
// Reading a scene takes more temporary memory than a worker's default stack.
constexpr size_t kLoadingThreadTempStackSize = 0x40000;
}

float PreloadManager::GetIntegrationBudgetMilliseconds(int priority)
{
    switch (priority)
    {
        case kLowPriority: return 2.0f;
        case kBelowNormalPriority: return 4.0f;
        case kNormalPriority: return 10.0f;
        case kHighPriority: return 50.0f;
        default: return 4.0f;
    }
}

// Expects a non-empty queue, since index 0 is the answer even without entries. The strict
// comparison keeps the earlier entry on a tie: priorities 1, 4, 4 give index 1.
int PreloadManager::PickNextOperation(const std::vector<PreloadManagerOperation*>& queue)
{
    int best = 0;
    for (int i = 1; i < int(queue.size()); ++i)
        if (queue[size_t(i)]->GetPriority() > queue[size_t(best)]->GetPriority())
            best = i;
    return best;
}

PreloadManager::PreloadManager()
{
    m_Thread.SetName("TevloPreload");
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueLock);
    operation->Retain();
    m_Queue.push_back(operation);
    m_WorkAvailable.Signal();
}

void PreloadManager::UpdateMainThread()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueLock);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->GetMustCompleteNextFrame();
        if (m_Processing != nullptr)
            mustComplete = mustComplete || m_Processing->GetMustCompleteNextFrame();
    }
    // One operation that must complete by the next frame turns this step into a wait for the whole
    // queue, not just for itself.
    if (mustComplete)
        WaitUntilIdle();
    else
        UpdatePreloadingSingleStep(false);
}

void PreloadManager::UpdatePreloadingSingleStep(bool force)
{
    // These devices have one core: without a pause the loading thread
    // barely runs while the main thread polls it.
    const DeviceGeneration generation = GetHostDeviceGeneration();
    if (generation == kGeniPhone3GS || generation == kGeniPhone4)
    {
        ++m_LoadingThreadYields;
        Thread::Sleep(0.001);
    }
    // The thread starts lazily, and the quit check keeps the steps made by Stop from starting it
    // again.
    if (!m_Thread.IsRunning() && !m_Thread.IsQuitSignaled())
    {
        bool hasWork;
        {
            Mutex::AutoLock lock(m_QueueLock);
            hasWork = !m_Queue.empty();
        }
        if (hasWork)
        {
            m_ScriptDomain = ScriptingDomainGetCurrent();
            m_Thread.Run(&PreloadManager::RunThread, this, kLoadingThreadStackSize, 1);
        }
    }

    if (GetEngineServices().uploadQueuedTextures != nullptr)
        GetEngineServices().uploadQueuedTextures();
    if (GetEngineServices().updateProceduralLoadBatch != nullptr)
        GetEngineServices().updateProceduralLoadBatch(force);
    if (PersistentManager* persistent = GetPersistentManager())
        persistent->IntegrateThreadedObjects(GetIntegrationBudgetMilliseconds(m_Thread.GetPriority()) / 1000.0f);

    PreloadManagerOperation* awaiting = m_AwaitingIntegration.load(std::memory_order_seq_cst);
    // An operation that holds back scene activation stays parked here, and the loading thread with
    // it, unless force is set.
    if (awaiting != nullptr && (force || awaiting->GetAllowSceneActivation()))
    {
        // Cleared first, so that a step entered again from IntegrateMainThread can't integrate the
        // same operation twice.
        m_AwaitingIntegration.store(nullptr, std::memory_order_seq_cst);
        awaiting->IntegrateMainThread();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_IntegrationDone.Signal();
    }

    RunCompletionCallbacks();
}

void PreloadManager::RunCompletionCallbacks()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        Mutex::AutoLock lock(m_QueueLock);
        // Swapping the list out lets the callbacks run without the lock, so they can queue further
        // operations.
        finished.swap(m_Finished);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->RunCompletionCallback();
        operation->Release();
    }
}

bool PreloadManager::IsLoadingOrQueued()
{
    // A held processing lock means an operation is being performed; the m_Processing check below
    // covers the gaps before that lock is taken and while it is released for integration.
    if (m_ProcessingLock.IsLocked())
        return true;
    Mutex::AutoLock lock(m_QueueLock);
    return m_Processing != nullptr || !m_Queue.empty();
}

void PreloadManager::WaitUntilIdle() { WaitUntilIdle(0.0, nullptr, nullptr); }

void PreloadManager::WaitUntilIdle(double interval, void (*step)(void* user), void* user)
{
    if (!IsLoadingOrQueued())
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::duration period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval > 0.0 ? interval : 0.0));
    Clock::time_point nextStep = Clock::now() + period;
    do
    {
        UpdatePreloadingSingleStep(false);
        PersistentManager* persistent = GetPersistentManager();
        if (persistent == nullptr || !persistent->HasThreadLoadedObjects())
            Thread::Sleep(0.02);
        if (step != nullptr && IsLoadingOrQueued() && Clock::now() >= nextStep)
        {
            step(user);
            // Steps that fell due while one ran are dropped.
            nextStep += period;
            // With an interval of 0.5 s, a step due at 0.5 that ends at 1.7 moves the next one to
            // 2.2, not to 1.0.
            if (const Clock::time_point now = Clock::now(); nextStep <= now)
                nextStep = now + period;
        }
    } while (IsLoadingOrQueued());
    // Whatever finished during the last step gets its callback now, not a
    // frame later.
    RunCompletionCallbacks();
}

void* PreloadManager::RunThread(void* userData)
{
    static_cast<PreloadManager*>(userData)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    ResizeThreadTempStack(kLoadingThreadTempStackSize);
    ScriptingThreadPtr scriptThread = nullptr;
    if (m_ScriptDomain != nullptr)
        scriptThread = ScriptingThreadAttach();
    m_ScriptDomain = nullptr;

    while (!m_Thread.IsQuitSignaled())
    {
        m_QueueLock.Lock();
        if (m_Queue.empty())
        {
            // Surplus signals only cost an extra round through this check, so
            // the semaphore lives as long as the manager and a signal from the
            // main thread can never meet a semaphore being replaced.
            m_QueueLock.Unlock();
            m_WorkAvailable.WaitForSignal();
            continue;
        }
        const int index = PickNextOperation(m_Queue);
        PreloadManagerOperation* operation = m_Queue[size_t(index)];
        // Set under the same lock hold that removes the operation from the queue, so
        // IsLoadingOrQueued can't find it in neither place.
        m_Processing = operation;
        m_Queue.erase(m_Queue.begin() + index);
        m_QueueLock.Unlock();

        m_ProcessingLock.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            // Published before the wait: the main thread takes the pointer, integrates and
            // signals. The processing lock is free meanwhile, but m_Processing stays set.
            m_AwaitingIntegration.store(operation, std::memory_order_seq_cst);
            m_ProcessingLock.Unlock();
            m_IntegrationDone.WaitForSignal();
            m_ProcessingLock.Lock();
        }
        m_QueueLock.Lock();
        // Both changes share one lock hold, so once the manager looks idle the operation has
        // already reached m_Finished.
        m_Finished.push_back(operation);
        m_Processing = nullptr;
        m_QueueLock.Unlock();
        m_ProcessingLock.Unlock();
    }

    if (scriptThread != nullptr)
        ScriptingThreadDetach(scriptThread);
}

void PreloadManager::Stop()
{
    // Run checks the quit flag only between operations, so the current one is completed first. The
    // forced steps integrate it even if activation is held back, and the signal wakes a thread
    // waiting on an empty queue; without them this loop might not end.
    m_Thread.SignalQuit();
    while (m_Thread.IsRunning())
    {
        UpdatePreloadingSingleStep(true);
        m_WorkAvailable.Signal();
        Thread::Sleep(0.01);
    }
    m_Thread.WaitForExit(true);
    RunCompletionCallbacks();

    std::vector<PreloadManagerOperation*> queued;
    {
        Mutex::AutoLock lock(m_QueueLock);
        queued.swap(m_Queue);
        m_Finished.clear();
    }
    // Outside the lock: a clean-up may release the last reference and the
    // operation's destructor may call back into the player.
    for (PreloadManagerOperation* operation : queued)
    {
        // These never started, so they get the clean-up instead of the completion callback.
        operation->RunCompletionCleanup();
        operation->Release();
    }
    m_ScriptDomain = nullptr;
}

PreloadManager& GetPreloadManager()
{
    if (g_PreloadManager == nullptr)
        g_PreloadManager = TEVLO_NEW(PreloadManager, kMemManager)();
    return *g_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr() { return g_PreloadManager; }

void ReleasePreloadManager()
{
    if (g_PreloadManager == nullptr)
        return;
    PreloadManager* manager = g_PreloadManager;
    // Cleared before the delete, so GetPreloadManagerPtr answers null to callbacks run by the
    // destructor's Stop.
    g_PreloadManager = nullptr;
    TEVLO_DELETE(manager, kMemManager);
}

void StopPreloadManager()
{
    if (g_PreloadManager != nullptr)
        g_PreloadManager->Stop();
}
